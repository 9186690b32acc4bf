#pragma once
// The field rules of the engines' data files. A line is built field by field; a number that
// does not fit its field is never cut, and one its field would write as 0 is never written
// as 0: it raises an error naming the screen, the field, the river and the distance, and
// the writer reports it and ends.
#include "platform/msg/errors.h"
#include "platform/jet/jet.h"
#include "shared/common/quantities.h"

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace casefiles {

// VB's "Overflow", raised for a number too wide for its field.
constexpr int FieldOverflowError = msg::ErrOverflow;
// VB's "Invalid use of Null", raised for a field that must hold a value.
constexpr int NullValueError = msg::ErrInvalidUseOfNull;

class LineFields {
public:
    LineFields() = default;
    // `screen`: where the values of the file are typed, named in the messages.
    explicit LineFields(std::string screen) : screen_(std::move(screen)) {}
    // The row the line describes, named in overflow messages.
    void setRow(std::string river, double distance);
    // The value of a field as the database holds it (a Single read back is rounded, and
    // one beyond a Single's range reads as infinite), for the messages.
    using StoredText = std::function<std::string(const char* field)>;
    // A record named by its river, its 距離標 as it stands (text included) and its row.
    void setRecord(std::string river, const jet::Value& distance, std::int64_t record, StoredText stored = {});

    // Numbers are formatted as the double they are. Text in a numeric column, a value that
    // is not finite or one too wide for its field raises an error naming the field.
    LineFields& F(const jet::Value& v, const char* field);      // quantities::layout::Fixed3
    LineFields& N(const jet::Value& v, const char* field);      // quantities::layout::Whole
    LineFields& D(const jet::Value& v, const char* field);      // "0", one column
    LineFields& C3(const jet::Value& v, const char* field);     // quantities::layout::Col3 (value required)
    LineFields& C8(const jet::Value& v, const char* field);
    // The same for a SINGLE value as stored.
    LineFields& C3(float v, const char* field);
    // A point's roughness as stored, in quantities::layout::Typed5.
    LineFields& Roughness(float v, const char* field);
    // A number in the text its file's layout gives it, right in `width`.
    LineFields& Number(double v, const std::string& text, int width, const char* field);
    // A value, Null as 0, in the text of an engine field (a quantity's, or a layout): refused
    // when it does not fit or is written as 0, not for its quantity's range, so that a stored
    // value never fails a save.
    LineFields& Field(const quantities::EngineField& engineField, const jet::Value& v, const char* field);
    // A value of a quantity in the text of its engine field: a value the quantity refuses,
    // its written text included (a porosity of 0.9996 written "1.000"), raises the error.
    LineFields& Q(const quantities::Quantity& quantity, double v, const char* field);
    // An integer right in `width`.
    LineFields& I(std::int64_t v, int width, const char* field);
    LineFields& R(const jet::Value& v, int width, const char* field); // right-aligned text (value required)
    LineFields& P19(const jet::Value& v, const char* field);    // text padded to 19 bytes, longer kept whole
    // P19 for a reader that takes 19 bytes: a longer text raises the overflow error.
    LineFields& P19Fitted(const jet::Value& v, const char* field);
    LineFields& K(const jet::Value& v, int bytes);               // text cut or padded to n bytes
    LineFields& T12(const jet::Value& v);                        // yyyymmddhhnn, or 12 blanks
    LineFields& Blank(int width);
    LineFields& Text(const std::string& text);

    // Raises the error of a numeric field that holds text.
    [[noreturn]] void NotNumeric(const char* field) const;
    // Raises the overflow error of a value, shown as it stands, too wide for its field.
    [[noreturn]] void TooWide(const char* field, const std::string& shown, int width) const;
    // Raises the error of a value that is not 0 and that its field would write as 0.
    [[noreturn]] void WrittenAsZero(const char* field, double value, int width) const;
    // Raises an error whose text is followed by the row.
    [[noreturn]] void Fail(int number, const std::string& text) const;

    const std::string& line() const { return line_; }
    std::string take();
    // Starts the next line, for a caller that has passed line() on.
    void clear() { line_.clear(); }

private:
    // Section files format hundreds of thousands of coordinates, most of them repeated
    // (offsets, roughness): each distinct value is formatted once per rule and kept in a
    // table indexed by the value's bits, where a newer value takes an older one's place.
    struct Formatted {
        std::uint32_t bits = 0;
        std::uint8_t size = 0; // 0: empty
        char text[19];
    };
    void appendFormatted(int rule, float v, const char* field);
    std::vector<Formatted> cache_[2];
    double number(const jet::Value& v, const char* field) const;
    void checkFits(double value, std::string_view text, int width, const char* field) const;
    LineFields& fitted(double value, const std::string& text, int width, const char* field);
    // "。河川 <river> 距離標 <distance>[ レコード情報 <record>][ 入力画面 <screen>]": the row, for the messages.
    std::string place() const;
    std::string screen_;
    std::string line_;
    std::string river_;
    double distance_ = 0;
    std::string distanceText_; // a distance that is no number, as it stands
    std::optional<std::int64_t> record_;
    StoredText stored_;
};

// The insertion intervals as lines of the flow engines' control files (CP932, CR LF): the
// river in the 19 bytes the engines read, then the interval's fields, each refused as a
// case file's field is when it does not fit.
void PutDanmenNaisoKukan(jet::Database& db, std::ostream& out);

// Throws the Null error naming the field when the value is Null.
const jet::Value& required(const jet::Value& v, const char* field);

} // namespace casefiles
