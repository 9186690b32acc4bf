#include "shared/casefields/casefields.h"

#include "shared/common/basString2.h"
#include "platform/text/cp932.h"
#include "platform/msg/errors.h"
#include "shared/common/numbers.h"
#include "platform/msg/trapped.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <ostream>

namespace casefiles {

const jet::Value& required(const jet::Value& v, const char* field)
{
    if (v.isNull())
        throw msg::error(msg::ErrInvalidUseOfNull, field);
    return v;
}

void LineFields::setRow(std::string river, double distance)
{
    river_ = std::move(river);
    distance_ = distance;
    distanceText_.clear();
    record_.reset();
    stored_ = {};
}

void LineFields::setRecord(std::string river, const jet::Value& distance, std::int64_t record, StoredText stored)
{
    river_ = std::move(river);
    distance_ = distance.toDouble();
    // A distance that is no number is shown as it stands, not as the 0 it would read as.
    distanceText_ = distance.isText() || distance.isNull() ? "\"" + distance.toString() + "\"" : "";
    record_ = record;
    stored_ = std::move(stored);
}

std::string LineFields::take()
{
    std::string out = line_;
    line_.clear(); // keeps its room for the next line
    return out;
}

std::string LineFields::place() const
{
    const std::string screen = screen_.empty() ? "" : "入力画面 " + screen_;
    // A file of settings that belong to no river (a condition set's) names no row.
    if (river_.empty() && distanceText_.empty() && !record_ && distance_ == 0)
        return "。" + screen;
    return "。河川 " + river_ + " 距離標 " + (distanceText_.empty() ? numbers::Format(distance_, "0.000") : distanceText_) +
           (record_ ? " レコード情報 " + std::to_string(*record_) : "") + (screen.empty() ? "" : " " + screen);
}

double LineFields::number(const jet::Value& v, const char* field) const
{
    // A numeric column of a database written elsewhere may hold text: read as a box reads it
    // ("1,500" is 1500), or it is no number.
    if (!v.isText())
        return v.toDouble();
    const auto x = numbers::Convert(v.toString());
    if (!x)
        NotNumeric(field);
    return *x;
}

void LineFields::NotNumeric(const char* field) const
{
    throw msg::NumberedError(msg::ErrTypeMismatch, std::string(field) + " が数値ではありません" + place());
}

void LineFields::Fail(int number, const std::string& text) const { throw msg::NumberedError(number, text + place()); }

void LineFields::TooWide(const char* field, const std::string& shown, int width) const
{
    Fail(FieldOverflowError, std::string(field) + " の値 " + shown + " が " + std::to_string(width) + " 桁に収まりません");
}

void LineFields::WrittenAsZero(const char* field, double value, int width) const
{
    // A single's value is shown as it was typed, not as its double expansion.
    const std::string shown = double(float(value)) == value ? numbers::ShortestText(float(value)) : numbers::ShortestText(value);
    Fail(FieldOverflowError, std::string(field) + " の値 " + shown + " は " + std::to_string(width) + " 桁の欄に 0 と書かれます");
}

void LineFields::checkFits(double value, std::string_view text, int width, const char* field) const
{
    if (quantities::FieldHolds(value, text, width))
        return;
    if (std::isfinite(value) && int(text.size()) <= width)
        WrittenAsZero(field, value, width);
    // A value that is not finite has no text of its own: the database's is shown.
    if (!std::isfinite(value) && stored_)
        TooWide(field, stored_(field), width);
    TooWide(field, std::string(text.substr(std::min(text.find_first_not_of(' '), text.size()))), width);
}

LineFields& LineFields::fitted(double value, const std::string& text, int width, const char* field)
{
    checkFits(value, text, width, field);
    line_ += std::string(std::size_t(width) - text.size(), ' ') + text;
    return *this;
}

LineFields& LineFields::F(const jet::Value& v, const char* field) { return Field(quantities::layout::Fixed3, v, field); }

LineFields& LineFields::N(const jet::Value& v, const char* field) { return Field(quantities::layout::Whole, v, field); }

LineFields& LineFields::D(const jet::Value& v, const char* field)
{
    const double x = number(v, field);
    return fitted(x, numbers::Format(x, "0"), 1, field);
}

namespace {

// Format10Col3 of a single's value well inside the range where it gives three decimals:
// rounded half away from zero at three places, right-aligned in 10. The text goes to `out`
// (room for 19); 0 outside that range. A single times 10^3 is exact in a double, so the
// rounding is that of the value itself.
std::size_t formatFixed3(char* out, float v)
{
    if (!(std::fabs(v) < 90000.0f))
        return 0;
    constexpr int decimals = 3;
    static constexpr std::uint64_t kPow10[] = {1, 10, 100, 1000};
    const bool negative = v < 0; // -0 is written as 0
    const std::uint64_t units = std::uint64_t(std::llround(std::fabs(double(v)) * double(kPow10[decimals])));
    char text[24];
    char* t = text;
    if (negative)
        *t++ = '-';
    t = std::to_chars(t, text + sizeof text, units / kPow10[decimals]).ptr;
    *t++ = '.';
    const std::uint64_t fraction = units % kPow10[decimals];
    for (int i = decimals - 1; i >= 0; --i)
        *t++ = char('0' + fraction / kPow10[i] % 10);
    const std::size_t size = std::size_t(t - text);
    const std::size_t pad = size < 10 ? 10 - size : 0;
    std::memset(out, ' ', pad);
    std::memcpy(out + pad, text, size);
    return pad + size;
}

} // namespace

void LineFields::appendFormatted(int rule, float v, const char* field)
{
    std::vector<Formatted>& cache = cache_[rule == 3 ? 0 : 1];
    if (cache.empty())
        cache.resize(std::size_t(1) << 14);
    std::uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    Formatted& slot = cache[(bits * 2654435761u) >> 18];
    if (slot.size == 0 || slot.bits != bits) {
        // Offsets and levels are formatted directly; larger values take the general rules.
        // The slot changes only once the text is known to fit.
        char text[sizeof slot.text];
        std::size_t size = rule == 3 ? formatFixed3(text, v) : 0;
        std::string general;
        if (size == 0) {
            general = rule == 3 ? basString2::Format10Col3(v) : quantities::layout::Typed5Text(v);
            checkFits(v, general, 10, field);
            size = general.size();
            std::memcpy(text, general.data(), size);
        } else {
            checkFits(v, std::string_view(text, size), 10, field);
        }
        std::memcpy(slot.text, text, size);
        slot.bits = bits;
        slot.size = std::uint8_t(size);
    }
    line_.append(slot.text, slot.size);
}

LineFields& LineFields::C3(float v, const char* field)
{
    appendFormatted(3, v, field);
    return *this;
}

LineFields& LineFields::Roughness(float v, const char* field)
{
    appendFormatted(5, v, field);
    return *this;
}

LineFields& LineFields::C3(const jet::Value& v, const char* field)
{
    return Field(quantities::layout::Col3, required(v, field), field);
}

LineFields& LineFields::C8(const jet::Value& v, const char* field)
{
    const double x = number(required(v, field), field);
    return fitted(x, basString2::Format10Col8(x), 10, field);
}

LineFields& LineFields::Number(double v, const std::string& text, int width, const char* field)
{
    return fitted(v, text, width, field);
}

LineFields& LineFields::Field(const quantities::EngineField& engineField, const jet::Value& v, const char* field)
{
    const double x = number(v, field);
    return fitted(x, engineField.text(x), engineField.width, field);
}

LineFields& LineFields::Q(const quantities::Quantity& quantity, double v, const char* field)
{
    const quantities::EngineField& f = quantity.field;
    const std::string text = f.text(v);
    checkFits(v, text, f.width, field);
    if (!quantities::Accepts(quantity, v))
        Fail(FieldOverflowError, std::string(field) + " の値 " + numbers::ShortestText(float(v)) + " は " +
                                     text.substr(text.find_first_not_of(' ')) + " と書かれ、" + quantities::RangeText(quantity) +
                                     " を満たしません");
    line_ += std::string(std::size_t(f.width) - text.size(), ' ') + text;
    return *this;
}

LineFields& LineFields::I(std::int64_t v, int width, const char* field)
{
    return fitted(double(v), std::to_string(v), width, field);
}

LineFields& LineFields::R(const jet::Value& v, int width, const char* field)
{
    line_ += basString2::AlignRight(required(v, field).toString(), width);
    return *this;
}

LineFields& LineFields::P19(const jet::Value& v, const char* field)
{
    line_ += basString2::PadLeftAnsi(required(v, field).toString(), 19);
    return *this;
}

LineFields& LineFields::P19Fitted(const jet::Value& v, const char* field)
{
    const std::string text = required(v, field).toString();
    if (basString2::LenAnsi(text) > 19)
        TooWide(field, text, 19);
    return P19(v, field);
}

LineFields& LineFields::K(const jet::Value& v, int bytes)
{
    line_ += cp932::padRight(v.isNull() ? std::string(" ") : v.toString(), std::size_t(bytes));
    return *this;
}

LineFields& LineFields::T12(const jet::Value& v)
{
    if (v.isNull())
        return Blank(12);
    // Stored as "yyyy/mm/dd hh:nn:ss": its digits up to the minutes.
    std::string digits;
    for (char c : v.toString())
        if (c >= '0' && c <= '9')
            digits += c;
    if (digits.size() == 8)
        digits += "0000"; // a date without a time is midnight
    line_ += cp932::padRight(digits.substr(0, 12), 12);
    return *this;
}

LineFields& LineFields::Blank(int width)
{
    line_ += std::string(std::size_t(width), ' ');
    return *this;
}

LineFields& LineFields::Text(const std::string& text)
{
    line_ += text;
    return *this;
}

void PutDanmenNaisoKukan(jet::Database& db, std::ostream& out)
{
    jet::Recordset rs = db.openRecordset("select * from [断面内挿区間テーブル]", jet::RecordsetType::Snapshot);
    auto line = [&](const std::string& utf8) { out << cp932::fromUtf8(utf8) << "\r\n"; };
    line(std::to_string(rs.RecordCount()));
    LineFields f("断面内挿区間");
    for (; !rs.isEOF(); rs.MoveNext()) {
        f.setRow(rs["河川名"].toString(), rs["区間始め"].toDouble());
        // A name cut before a double-byte character is padded back to 19 bytes, so the
        // distance fields stay in the columns that Ruvane reads.
        f.K(rs["河川名"], 19)
            .C3(rs["区間始め"], "区間始め")
            .C3(rs["区間終わり"], "区間終わり")
            .C3(rs["内挿距離"], "内挿距離")
            .I(rs["死水域を考慮する"].toLong(), 10, "死水域を考慮する");
        line(f.take());
    }
}

} // namespace casefiles
