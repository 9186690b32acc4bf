#pragma once
// What the nine river data text files share: CP932 lines, the leading river columns,
// 10-column numbers, and the writing of a whole file. Columns are counted in CP932 bytes
// when reading and writing alike.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace riverfile {

// A river name's field: 19 bytes of CP932, as wide as the master's name columns.
constexpr std::size_t RiverNameBytes = 19;

// The file's bytes, read in one piece; throws msg::NumberedError (53) naming the file when
// it cannot be opened.
std::string ReadWhole(const std::string& path);

// The lines of the file's bytes; CR LF, CR or LF ends a line. Bytes stay CP932.
std::vector<std::string> SplitLines(std::string_view bytes);

// The lines of the file, split where its bytes lie rather than from a copy of them (a
// section file runs to tens of megabytes); throws as ReadWhole does.
std::vector<std::string> ReadLines(const std::string& path);

// The lines of a file that carry records, each with its number in the file: an empty
// line carries none (many editors leave one at the end of a file), so it is left out.
struct RecordLines {
    std::vector<std::string> lines;
    std::vector<long> lineNos;
    long fileLines = 0; // the file's lines, empty ones counted
};
RecordLines WithoutEmptyLines(std::vector<std::string> lines);

// Where the lines that can start a record end: lines of blanks alone after the last line
// with anything else start none (an editor leaves such a line at the end of a file). A
// record begun before that place may still take them as its own lines.
std::size_t RecordsEnd(const std::vector<std::string>& lines);

// A 10-column number as read: blank (reads as zero), a number, or not numeric.
struct NumberField {
    bool numeric = true;
    double value = 0;
    float single() const { return float(value); }
};

// Fields of one record line, cut at CP932 byte columns (the first column is 1).
class FieldCutter {
public:
    explicit FieldCutter(std::string cp932Line) : line_(std::move(cp932Line)) {}

    // Column 1; a blank or missing character reads "0".
    std::string Division() const;
    // Columns 2-20 without trailing blanks.
    std::string RiverName() const;
    // A text field without trailing blanks; "" where the line does not reach.
    std::string Text(std::size_t firstColumn, std::size_t width) const;
    // A number field; one that the line does not reach, or exactly `width` blanks,
    // reads as zero, a shorter run of blanks is not numeric, nor is a number beyond the
    // range of a Single.
    NumberField Number(std::size_t firstColumn, std::size_t width = 10) const;
    // Whether the line reaches the column: a field it stops short of is missing, not blank.
    bool Reaches(std::size_t column) const { return line_.size() >= column; }

private:
    std::optional<std::string> text(std::size_t firstColumn, std::size_t width) const;
    std::string line_;
};

// The number field of a line as FieldCutter::Number reads it, without copying the line.
NumberField NumberAt(std::string_view line, std::size_t firstColumn, std::size_t width = 10);


// Where a value is written, for the message when it does not fit.
struct FieldPlace {
    std::string river;
    std::string distance;
    std::string field;
};

// "#####0.000" right-aligned in 10 columns, with more decimals where the single value has them
// (0.0345, not 0.035). A value whose text is wider keeps fewer decimals when that still reads
// back as the same single value; otherwise, and for a value not 0 that the columns would write
// as 0, the write fails naming the value, river, distance and field. Nothing is ever cut.
std::string Real10(float value, const FieldPlace& place);
// "#########0" right-aligned in 10 columns; every 16-bit value fits.
std::string Int10(long value);
// The river name padded to 19 CP932 bytes (a double-byte character never split).
std::string RiverField(const std::string& name);

// Writes the lines (UTF-8, each ending CR LF) as CP932 into a temporary file beside the
// target and renames it over the target, keeping an existing target's mode; throws
// msg::NumberedError naming the file when it cannot, leaving the target as it was.
void ReplaceFile(const std::string& path, const std::vector<std::string>& lines);

} // namespace riverfile
