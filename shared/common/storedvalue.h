#pragma once
// The check of a number a form or an editor is about to store: finite and within its column's
// type; the words that name a refused field in each program. The range a value's kind allows
// is checked by its quantity alone (shared/common/quantities.h), which every box goes through.
#include <limits>
#include <string>
#include <string_view>

namespace storedvalue {

// The Jet type of the column the value goes into.
enum class Column { Byte, Integer, Long, Single, Double };

// What a quantity allows beyond its type: distances on the river's range, widths above 0,
// counts and lengths from 0 up. Only a quantity's check compares a value with it.
struct Range {
    double low = -std::numeric_limits<double>::infinity(), high = std::numeric_limits<double>::infinity();
    bool aboveLow = false; // low itself is refused
    bool belowHigh = false; // high itself is refused

    static constexpr Range Any() { return {}; }
    static constexpr Range FromZero() { return {0.0, std::numeric_limits<double>::infinity(), false}; }
    static constexpr Range AboveZero() { return {0.0, std::numeric_limits<double>::infinity(), true}; }
    static constexpr Range Between(double low, double high) { return {low, high, false}; }
    static constexpr Range Inside(double low, double high) { return {low, high, true, true}; }
};

// NotNumber, BeyondColumn: what this check finds. The others are a quantity's: Negative for
// a value below a range that starts at 0, NotAboveZero for one of 0 or below where the range
// takes nothing up to 0, OutOfRange for any other value outside the range, NotWhole for a
// fraction of a whole quantity, WrittenAsZero for a value its engine field writes as 0,
// NotAsTyped for a value of a quantity that places records which its field writes as another.
enum class Fault { None, NotNumber, BeyondColumn, Negative, NotAboveZero, OutOfRange, NotWhole, WrittenAsZero, NotAsTyped };

// NotNumber for a value that is no number (NaN); BeyondColumn for one that is infinite or
// does not fit the column's type.
Fault Check(double value, Column column);

// A box's text read by numbers::Convert, NaN when it is no number, so that a check refuses it
// as NotNumber with the other faults of the field.
double Typed(std::string_view text);

// The words each program uses for a refused field.
enum class Style {
    Valmora, // "<field> 数値チェックエラー", "<field> 数値有効範囲エラー", "<field> 数値桁数エラー (0 と書かれます)",
             // "<field> 数値桁数エラー (小数点以下の桁数が多すぎます)",
             // "<field> 数値桁数エラー (小数点以下は 3 桁まで)"
    Pellock, // "<field>が数値ではありません", "<field>が保存できる範囲を超えています",
             // "<field>が負の値です", "<field>が０以下です", "<field>が有効範囲外です",
             // "<field>が整数ではありません", "<field>が小さすぎて 0 と書かれます",
             // "<field>の小数点以下の桁数が多すぎます", "<field>の小数点以下は 3 桁までです"
};

// `decimals`: for NotAsTyped, the decimals the field takes, named when given.
std::string Message(Style style, const std::string& field, Fault fault, int decimals = -1);

} // namespace storedvalue
