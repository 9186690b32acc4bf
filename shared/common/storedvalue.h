#pragma once
// The one check of a number a form or an editor is about to store: finite, within its
// column's type, and within the range its kind allows. The check names the field in the
// program's own words, so that every form refuses a value the same way.
#include <initializer_list>
#include <limits>
#include <string>
#include <string_view>

namespace storedvalue {

// The Jet type of the column the value goes into.
enum class Column { Byte, Integer, Long, Single, Double };

// What the value's kind allows beyond its type: distances on the river's range, widths
// above 0, counts and lengths from 0 up.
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

enum class Fault { None, NotNumber, BeyondColumn, Negative, OutOfRange, NotWhole, WrittenAsZero, NotAsTyped };

// NotNumber for a value that is no number (NaN); BeyondColumn for one that is infinite or
// does not fit the column's type; Negative for one below a range that starts at 0;
// OutOfRange for any other value outside the range. A quantity's check adds NotWhole, a
// fraction of a whole quantity, WrittenAsZero, a value its engine field writes as 0, and
// NotAsTyped, a value of a quantity that places records which its field writes as another.
Fault Check(double value, Column column, const Range& range = Range::Any());

// A box's text read by numbers::Convert, NaN when it is no number, so that Check and
// FirstFault refuse it as NotNumber with the other faults of the field.
double Typed(std::string_view text);

// The words each program uses for a refused field.
enum class Style {
    Valmora, // "<field> 数値チェックエラー", "<field> 数値有効範囲エラー", "<field> 数値桁数エラー (0 と書かれます)",
             // "<field> 数値桁数エラー (小数点以下の桁数が多すぎます)"
    Pellock, // "<field>が数値ではありません", "<field>が保存できる範囲を超えています",
             // "<field>が負の値です", "<field>が有効範囲外です", "<field>が整数ではありません",
             // "<field>が小さすぎて 0 と書かれます", "<field>の小数点以下の桁数が多すぎます"
};

struct Field {
    std::string name;
    double value;
    Column column;
    Range range = Range::Any();
};

// The message for the first field that may not be stored, in the program's words; "" when
// every field may be.
std::string FirstFault(Style style, std::initializer_list<Field> fields);
std::string Message(Style style, const std::string& field, Fault fault);

} // namespace storedvalue
