/*
 * Turns typed text into a double, checks whether a column can hold it and words the resulting
 * fault. Typed reports unreadable text as NaN, which Check recognises as NotNumber, so the two
 * work as a pair without a separate success flag. Message also words faults that Check does not
 * return, such as Negative.
 */
#include "shared/common/storedvalue.h"

#include "shared/common/numbers.h"

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>

namespace storedvalue {

namespace {

// The largest magnitude the column holds; a value is compared before any conversion, so
// that no out-of-range conversion (undefined, and a trap where traps are on) ever runs.
bool FitsColumn(double value, Column column)
{
    switch (column) {
    case Column::Byte:
        // The open bounds half a unit outside the type admit fractions that round to a value in
        // range: 255.4 passes, 255.5 does not.
        return value > -0.5 && value < 255.5;
    case Column::Integer:
        return value > double(INT16_MIN) - 0.5 && value < double(INT16_MAX) + 0.5;
    case Column::Long:
        return value > double(INT32_MIN) - 0.5 && value < double(INT32_MAX) + 0.5;
    case Column::Single:
        // A value the single would hold as 0 is refused: storing it would store another number.
        return std::fabs(value) <= double(FLT_MAX) && (value == 0.0 || float(value) != 0.0f);
    case Column::Double:
        return true;
    }
    return false;
}

} // namespace

double Typed(std::string_view text)
{
    return numbers::Convert(text).value_or(std::numeric_limits<double>::quiet_NaN());
}

Fault Check(double value, Column column)
{
    // NaN has to be caught before the next test, which would report it as BeyondColumn.
    if (std::isnan(value))
        return Fault::NotNumber;
    // The finite test matters for Double, where FitsColumn accepts everything, infinity included.
    if (!std::isfinite(value) || !FitsColumn(value, column))
        return Fault::BeyondColumn;
    return Fault::None;
}

std::string Message(Style style, const std::string& field, Fault fault, int decimals)
{
    if (fault == Fault::None)
        return {};
    // A negative decimals means no digit limit to quote, so NotAsTyped then falls through to the
    // general wording below.
    if (fault == Fault::NotAsTyped && decimals >= 0)
        return field + (style == Style::Valmora ? " 数値桁数エラー (小数点以下は " + std::to_string(decimals) + " 桁まで)"
                                                : "の小数点以下は " + std::to_string(decimals) + " 桁までです");
    if (style == Style::Valmora)
        return field + (fault == Fault::WrittenAsZero ? " 数値桁数エラー (0 と書かれます)"
                        : fault == Fault::NotAsTyped ? " 数値桁数エラー (小数点以下の桁数が多すぎます)"
                        : fault == Fault::NotNumber || fault == Fault::BeyondColumn || fault == Fault::NotWhole
                            ? " 数値チェックエラー"
                            : " 数値有効範囲エラー");
    switch (fault) {
    case Fault::NotWhole:
        return field + "が整数ではありません";
    case Fault::WrittenAsZero:
        return field + "が小さすぎて 0 と書かれます";
    case Fault::NotAsTyped:
        return field + "の小数点以下の桁数が多すぎます";
    case Fault::NotNumber:
        return field + "が数値ではありません";
    case Fault::BeyondColumn:
        return field + "が保存できる範囲を超えています";
    case Fault::Negative:
        return field + "が負の値です";
    case Fault::NotAboveZero:
        return field + "が０以下です";
    default:
        return field + "が有効範囲外です";
    }
}

} // namespace storedvalue
