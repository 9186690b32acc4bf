#pragma once
// Fixed-column records as the engines read and write them (Fortran edit rules).
// Files are CP932; text handed to and from these functions is UTF-8.
#include <cstdio>
#include <iosfwd>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace eng {

// Input that cannot be read: the message names the file, the line and the columns.
class InputError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A line of results carrying a value too wide for its field (LineWriter): the message names the
// file, the line, the columns and the values. A writer that knows where the value came from
// names that input too.
class FieldOverflow : public InputError {
public:
    using InputError::InputError;
};

// One line of a fixed-column file, kept as its CP932 bytes (without CR LF).
// Columns are 1-based; a line shorter than a field reads as padded with blanks.
// The lines of a file share the file's text and name; copies share them too.
class FixedRecord {
public:
    FixedRecord() = default;
    FixedRecord(std::string bytes, std::string source = {}, int lineNo = 0);
    // Line `lineNo` of a file: `bytes` lie in the memory that `text` keeps.
    FixedRecord(std::shared_ptr<const void> text, std::string_view bytes, std::shared_ptr<const std::string> source,
                int lineNo);

    std::string_view bytes() const { return bytes_; }
    const std::string& source() const;
    int lineNo() const { return lineNo_; }

    // Field bytes, blank-padded to `width`.
    std::string raw(int col, int width) const;
    // Field as UTF-8, blank-padded as in the file (a cut double-byte character reads as '?').
    std::string text(int col, int width) const;
    // Field as UTF-8 without trailing blanks.
    std::string trimmed(int col, int width) const;
    // From `col` to the end of the line, as UTF-8 without trailing blanks (paths, titles).
    std::string rest(int col = 1) const;
    bool isBlank(int col, int width) const;

    // Iw: blanks count as nothing, an all-blank field is 0.
    int integer(int col, int width) const;
    // Fw.d: a field without a decimal point carries `implied` decimals.
    float real(int col, int width, int implied = 0) const;
    double real8(int col, int width, int implied = 0) const;

    // "<file> line <n>, columns <a>-<b>"
    std::string where(int col, int width) const;

private:
    // The field's bytes inside the line, without the padding of a short line.
    std::string_view within(int col, int width) const;

    std::shared_ptr<const void> text_;
    std::string_view bytes_;
    std::shared_ptr<const std::string> source_;
    int lineNo_ = 0;
};

// Parses a field by the Fortran rules; throws InputError built from `where` on a bad field
// (not a number, or not a finite number).
long long parseFixedInt(std::string_view field, const std::string& where);
// An integer field as an int; a value beyond int is out of range.
int parseFixedInt32(std::string_view field, const std::string& where);
double parseFixedReal(std::string_view field, int implied, const std::string& where);

// The message naming the line's first byte that is no CP932 text; empty when there is none.
std::string notCp932(const FixedRecord& record);

// A whole input file read at once.
class FixedFile {
public:
    // Throws InputError naming the file when it cannot be opened, and naming the line and column
    // of the first byte that is no CP932 text.
    static FixedFile read(const std::string& path);
    // The same with the bytes as they stand, for a reader that checks its lines itself.
    static FixedFile readBytes(const std::string& path);

    const std::string& path() const { return path_; }
    std::size_t size() const { return records_.size(); }
    const FixedRecord& operator[](std::size_t i) const { return records_[i]; }
    const std::vector<FixedRecord>& records() const { return records_; }

    bool atEnd() const { return next_ >= records_.size(); }
    // The next record; throws InputError naming the file at its end.
    const FixedRecord& next();

private:
    std::string path_;
    std::vector<FixedRecord> records_;
    std::size_t next_ = 0;
};

// Text made by the edit descriptors below: a field, or a line joined from fields and plain
// text. It keeps the fields that were filled with asterisks because their value did not fit,
// wherever the text is cut, joined or kept before it is written, so that the writer of the
// line stops the run (see LineWriter). Plain text converts to it.
class Formatted {
public:
    // A field of asterisks: its place in the text, its width and the value that did not fit.
    struct Overflow {
        std::size_t at;
        std::size_t width;
        std::string value;
    };

    Formatted() = default;
    Formatted(std::string text) : text_(std::move(text)) {}
    Formatted(const char* text) : text_(text) {}
    Formatted(std::string_view text) : text_(text) {}

    const std::string& text() const { return text_; }
    std::size_t size() const { return text_.size(); }
    bool overflowed() const { return !overflows_.empty(); }
    const std::vector<Overflow>& overflows() const { return overflows_; }
    // `n` bytes from `pos`; a field of asterisks cut by it is still one.
    Formatted substr(std::size_t pos, std::size_t n = std::string::npos) const;

    // The same characters, whether or not a field of them did not fit.
    friend bool operator==(const Formatted& a, std::string_view b) { return a.text_ == b; }

    Formatted& operator+=(const Formatted& more);
    friend Formatted operator+(Formatted a, const Formatted& b)
    {
        a += b;
        return a;
    }

    // `width` asterisks standing for `value`.
    static Formatted asterisks(int width, std::string value);

private:
    std::string text_;
    std::vector<Overflow> overflows_;
};

// The text as it shows (test inputs, messages); a file of results is written by a LineWriter.
std::ostream& operator<<(std::ostream& out, const Formatted& text);

// Output edit descriptors. A value too wide for its field (or not finite) gives `width`
// asterisks, marked in the result as a field that did not fit.
Formatted fmtI(long long value, int width);
// Fw.d; rounds half away from zero on the value's exact decimal expansion. With d = 0
// the number ends with its decimal point ("620.").
Formatted fmtF(double value, int width, int decimals);
// Iw and Fw.d for a label read by a person: in `width` columns when the value fits, else in as
// many as the value takes, so a label is never asterisks for a finite value.
Formatted fmtIAtLeast(long long value, int width);
Formatted fmtFAtLeast(double value, int width, int decimals);
// Fw.d for a file one engine writes for another: the value to `most` decimals, its trailing
// zeros dropped down to `decimals`, and where the width has no room for them as many as it
// has, down to `fewest`, so a field carries every digit it holds of a value its reader takes
// (Fortran reads the decimal point where it stands). Asterisks for a value that does not fit
// with `fewest` decimals.
Formatted fmtFFitted(double value, int width, int decimals, int most, int fewest);
// Ew.d: ".36000E+04" right-aligned, a minus sign when negative.
Formatted fmtE(double value, int width, int decimals);
// A real as a message names it: three decimals without padding, the E form from 1E15 up, and a
// value past the reals by name, so a value too wide for any field is named all the same.
std::string fmtPlain(double value);
// Aw: the text blank-padded on the right (cut, never inside a character) to `width` CP932 bytes.
std::string fmtA(std::string_view utf8, int width);
// Aw as Fortran writes a shorter variable: right-aligned after blanks.
std::string fmtAR(std::string_view utf8, int width);
inline std::string fmtX(int n) { return std::string(static_cast<std::size_t>(n), ' '); }

// Writes UTF-8 lines as CP932, each ended by CR LF; the file is created or replaced.
// A line that carries a field of asterisks for a value too wide for it is written, and then
// the writer throws FieldOverflow naming the line, the columns and the values: results with such
// a value are not results, and the run stops (its frame removes its outputs). A log keeps such
// lines and goes on (its messages show what went wrong).
class LineWriter {
public:
    enum class Overflow { Stops, Written };

    LineWriter() = default;
    explicit LineWriter(const std::string& path, Overflow overflow = Overflow::Stops);
    LineWriter(LineWriter&&) noexcept;
    LineWriter& operator=(LineWriter&&) noexcept;
    ~LineWriter();

    bool isOpen() const { return file_ != nullptr; }
    const std::string& path() const { return path_; }
    // Both throw InputError when the bytes cannot be written.
    void line(const Formatted& utf8);
    void close();

private:
    void putLine(std::string_view utf8);
    void put(std::string_view bytes);
    void abandon() noexcept;
    [[noreturn]] void stopOnOverflow(const Formatted& line);

    std::FILE* file_ = nullptr;
    std::string path_;
    Overflow overflow_ = Overflow::Stops;
    int lines_ = 0;
    std::unordered_map<std::string, std::string> converted_;   // CP932 of runs met before
};

} // namespace eng
