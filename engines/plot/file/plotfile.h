#pragma once
// Reading plot command files: one line decoded as a record (for listings), and the command
// reader that a renderer pulls drawing commands from (polygons gathered, positions in
// device units, the end record honoured). Fields convert like the C library's text to
// number functions: leading blanks skipped, conversion stops at the first character that
// cannot continue the number, so asterisks and blanks read as 0.
#include <array>
#include <cstdint>
#include <fstream>
#include <istream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plot {

enum class RecordCode { CL, NP, PL, SN, SY, KA, PO, PT, PW, PY, HT, CH, EL, AR, PE, FM };

// The code of a line, or nothing when columns 1-2 hold none of the sixteen.
std::optional<RecordCode> recordCode(std::string_view line);
const char* codeName(RecordCode code);

// Number conversions of the reader.
double fieldReal(std::string_view line, int col, int width);
long fieldInt(std::string_view line, int col, int width);

// One line's fields in plot units, as written. Which fields mean something depends on the
// code: CL pen/red/green/blue in i1..i4; NP pen in i1; PL x, y and pen code in i1; SY/KA
// x, y, height, angle and text; SN text; PO/PY the header's count and pen in i1, i2 and
// the point line's x, y; PT/PW/HT pen in i1 and type/width/fill code in i2.
struct PlotRecord {
    RecordCode code = RecordCode::CH;
    long i1 = 0, i2 = 0, i3 = 0, i4 = 0;
    double x = 0.0, y = 0.0, height = 0.0, angle = 0.0;
    std::string text;     // CP932 bytes
    bool hasText = false; // SY/KA/SN lines too short to hold a text are ignored by the reader
};
PlotRecord decodeRecord(RecordCode code, std::string_view line);

// Lines as the reader sees them: a line of more than 1023 bytes goes on as a further line.
constexpr std::size_t kLineBuffer = 1024;
std::vector<std::string> splitLines(std::string_view content);

// device = plot value * scale - offset; text heights are multiplied by textScale only.
struct DeviceTransform {
    double scale = 1.0;
    double offsetX = 0.0;
    double offsetY = 0.0;
    double textScale = 1.0;
};

// A command: the record with positions and heights in device units, and for PO and PY the
// points, truncated to whole device units. A drawing command whose position (or text
// height) is not a whole number of device units an int can hold, or a text whose angle is
// not a number of degrees an int can hold, is skipped by the reader.
struct PlotCommand {
    PlotRecord record;
    std::vector<std::array<long, 2>> points;
};

class PlotReader {
public:
    PlotReader(std::istream& in, DeviceTransform transform = {});
    // Opens the file; `isOpen()` tells whether that worked.
    explicit PlotReader(const std::string& path, DeviceTransform transform = {});

    bool isOpen() const { return in_ != nullptr && static_cast<bool>(*in_); }
    // The next command; false at the end of the drawing (end of file or after PL 999).
    bool next(PlotCommand& command);
    // Pen code of the PL command read just before the current one (0 before any).
    long previousPenCode() const { return previousPenCode_; }
    // Bytes of the file read so far, line ends included (for a progress figure).
    std::uint64_t position() const { return position_; }
    // Drawing commands skipped for a position out of range, and the file line of the first.
    std::size_t skippedCommands() const { return skipped_; }
    std::uint64_t firstSkippedLine() const { return firstSkippedLine_; }

private:
    bool nextLine(std::string& line);
    bool nextKnownLine(std::string& line, RecordCode& code);
    void toDevice(PlotRecord& r) const;
    void skip(std::uint64_t line);

    std::ifstream file_;
    std::istream* in_ = nullptr;
    DeviceTransform transform_;
    std::vector<std::string> pieces_; // rest of a long line still to be read
    std::optional<std::string> pending_; // line that ended a polygon: it is the next command
    std::uint64_t pendingLine_ = 0;
    std::uint64_t rawLines_ = 0;  // lines of the file read so far
    std::uint64_t lineNo_ = 0;    // file line of the line nextKnownLine gave last
    std::size_t skipped_ = 0;
    std::uint64_t firstSkippedLine_ = 0;
    bool ended_ = false;
    bool lastWasPL_ = false;
    long lastPenCode_ = 0;
    long previousPenCode_ = 0;
    std::uint64_t position_ = 0;
};

// A readable listing of a plot file, one line per line of the file (UTF-8).
std::string dumpPlotFile(std::string_view content);

} // namespace plot
