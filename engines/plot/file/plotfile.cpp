/*
 * Reads plot files, in which a line starts with a two-letter record code followed by values in
 * fixed columns. Lines are split and cut to a maximum length, matched to a code, then decoded into
 * a PlotRecord. PlotReader hands these out one command at a time in device units, joining a
 * polygon's header with its point lines and dropping what cannot be drawn. dumpPlotFile goes
 * through the same splitting and decoding but lists the positions as written, and repeats the
 * reader's rules for polygons and the end record on its own, so a change to those rules has to be
 * made in both.
 */
#include "engines/plot/file/plotfile.h"

#include "platform/text/cp932.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

namespace plot {

namespace {

// The order must be that of RecordCode: recordCode casts a position in this table to the enum, and
// codeName indexes the table with the enum's value.
constexpr const char* kCodeNames[] = {"CL", "NP", "PL", "SN", "SY", "KA", "PO", "PT",
                                      "PW", "PY", "HT", "CH", "EL", "AR", "PE", "FM"};

// Columns count from 1. A line that ends inside the field gives the part it has, one that ends
// before it gives an empty view, which the number readers take as 0.
std::string_view field(std::string_view line, int col, int width)
{
    std::size_t start = static_cast<std::size_t>(col - 1);
    if (start >= line.size())
        return {};
    return line.substr(start, static_cast<std::size_t>(width));
}

// Spelled out because std::isspace depends on the locale and is undefined for negative char
// values, which the bytes of Japanese text can be.
bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// A number field after its leading blanks and sign, as the C library's readers take it.
struct SignedField {
    // A view into the caller's line, valid only as long as that line is.
    std::string_view rest;
    bool negative = false;
};

// One sign is taken, and blanks only before it: "- 5" leaves " 5", which has no leading digit and
// so reads as 0.
SignedField signedField(std::string_view line, int col, int width)
{
    std::string_view f = field(line, col, width);
    std::size_t i = 0;
    while (i < f.size() && isSpace(f[i]))
        ++i;
    bool negative = false;
    if (i < f.size() && (f[i] == '+' || f[i] == '-'))
        negative = f[i++] == '-';
    return {f.substr(i), negative};
}

// Text from column `col` up to, and without, the last character of the line.
void takeText(PlotRecord& r, std::string_view line, int col)
{
    // With col 37, a line of 36 characters has no text, one of 37 has an empty text (hasText is
    // still set), and one of 40 gives columns 37-39.
    std::size_t start = static_cast<std::size_t>(col - 1);
    if (line.size() < start + 1)
        return;
    r.text = std::string(line.substr(start, line.size() - 1 - start));
    r.hasText = true;
}

std::string fixed2(double v)
{
    // The largest double has 309 digits before its point; snprintf cuts such a number to the 63
    // characters that fit.
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.2f", v);
    return buf;
}

} // namespace

// The match is on the exact upper-case letters in the first two columns; nothing after them is
// looked at, so a known code does not mean that its fields are filled.
std::optional<RecordCode> recordCode(std::string_view line)
{
    if (line.size() < 2)
        return std::nullopt;
    for (std::size_t i = 0; i < std::size(kCodeNames); ++i)
        if (line.substr(0, 2) == kCodeNames[i])
            return static_cast<RecordCode>(i);
    return std::nullopt;
}

const char* codeName(RecordCode code)
{
    return kCodeNames[static_cast<std::size_t>(code)];
}

// Scans by hand for the longest leading part that is a number and hands just that to from_chars.
// Blank fields and ones without a digit give 0, and anything after the number is ignored:
// "12.5abc" reads as 12.5.
double fieldReal(std::string_view line, int col, int width)
{
    const auto [f, negative] = signedField(line, col, width);
    std::size_t i = 0;
    bool digits = false;
    while (i < f.size() && isDigit(f[i])) {
        ++i;
        digits = true;
    }
    if (i < f.size() && f[i] == '.') {
        ++i;
        while (i < f.size() && isDigit(f[i])) {
            ++i;
            digits = true;
        }
    }
    if (!digits)
        return 0.0;
    // An exponent counts only when it has digits: "1.5E+" ends before the E and reads as 1.5,
    // "1.5E+2" as 150.
    std::size_t end = i;
    if (i < f.size() && (f[i] == 'e' || f[i] == 'E')) {
        std::size_t e = i + 1;
        if (e < f.size() && (f[e] == '+' || f[e] == '-'))
            ++e;
        if (e < f.size() && isDigit(f[e])) {
            while (e < f.size() && isDigit(f[e]))
                ++e;
            end = e;
        }
    }
    double v = 0.0;
    // The error code alone tells how the number read.
    const std::errc ec = std::from_chars(f.data(), f.data() + end, v, std::chars_format::general).ec;
    if (ec == std::errc::result_out_of_range)
        v = std::numeric_limits<double>::max(); // the C library gives HUGE_VAL; keep it finite
    else if (ec != std::errc())
        v = 0.0;
    return negative ? -v : v;
}

// Stops at the first character that is no digit, so "12.7" reads as 12 and a blank field as 0. The
// fields read here have at most 8 columns, which keeps the product far inside long long.
long fieldInt(std::string_view line, int col, int width)
{
    const auto [f, negative] = signedField(line, col, width);
    long long v = 0;
    for (std::size_t i = 0; i < f.size() && isDigit(f[i]); ++i) {
        v = v * 10 + (f[i] - '0');
        if (v > std::numeric_limits<long>::max())
            v = std::numeric_limits<long>::max();
    }
    return static_cast<long>(negative ? -v : v);
}

// Fields that a code does not use keep PlotRecord's defaults. Nothing is rejected here: whether a
// text is present or a position is usable is for the callers to test.
PlotRecord decodeRecord(RecordCode code, std::string_view line)
{
    PlotRecord r;
    r.code = code;
    switch (code) {
    case RecordCode::CL:
        r.i1 = fieldInt(line, 3, 3);
        r.i2 = fieldInt(line, 6, 3);
        r.i3 = fieldInt(line, 9, 3);
        r.i4 = fieldInt(line, 12, 3);
        break;
    case RecordCode::NP:
        r.i1 = fieldInt(line, 3, 4);
        break;
    case RecordCode::PL:
        r.x = fieldReal(line, 3, 8);
        r.y = fieldReal(line, 11, 8);
        r.i1 = fieldInt(line, 19, 8);
        break;
    case RecordCode::SN:
        // The font name starts in column 4 and runs to the end of the line; unlike takeText, this
        // keeps the last character.
        if (line.size() >= 4) {
            r.text = std::string(line.substr(3));
            r.hasText = true;
        }
        break;
    case RecordCode::SY:
    case RecordCode::KA:
        r.x = fieldReal(line, 3, 8);
        r.y = fieldReal(line, 11, 8);
        r.height = fieldReal(line, 19, 8);
        r.angle = fieldReal(line, 27, 8);
        takeText(r, line, 37);
        break;
    case RecordCode::PO:
    case RecordCode::PY:
        // A polygon's header and its points share one code, so both readings of the same columns
        // are stored: the count and pen from columns 3-6 and 7-10, the point from 3-10 and 11-18.
        // Only the caller, which counts the points still due, knows which pair is meant.
        r.i1 = fieldInt(line, 3, 4);
        r.i2 = fieldInt(line, 7, 4);
        r.x = fieldReal(line, 3, 8);
        r.y = fieldReal(line, 11, 8);
        break;
    case RecordCode::PT:
    case RecordCode::PW:
    case RecordCode::HT:
        r.i1 = fieldInt(line, 3, 3);
        r.i2 = fieldInt(line, 6, 3);
        break;
    default:
        break;
    }
    return r;
}

namespace {

// Strips one trailing carriage return, then cuts the line into pieces of at most kLineBuffer - 1
// characters, each of which is later read as a line of its own. An empty line still yields one
// empty piece, so that line counts stay right.
void appendPieces(std::vector<std::string>& out, std::string line)
{
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    constexpr std::size_t piece = kLineBuffer - 1;
    if (line.empty()) {
        out.emplace_back();
        return;
    }
    for (std::size_t at = 0; at < line.size(); at += piece)
        out.push_back(line.substr(at, piece));
}

} // namespace

std::vector<std::string> splitLines(std::string_view content)
{
    std::vector<std::string> out;
    std::size_t at = 0;
    // A final newline does not open another line: "a\nb\n" gives two lines, "a\n\nb" three.
    while (at < content.size()) {
        std::size_t nl = content.find('\n', at);
        std::size_t end = nl == std::string_view::npos ? content.size() : nl;
        appendPieces(out, std::string(content.substr(at, end - at)));
        at = end + 1;
    }
    return out;
}

// Only the address is kept, so the caller's stream must outlive the reader.
PlotReader::PlotReader(std::istream& in, DeviceTransform transform) : in_(&in), transform_(transform)
{
}

// Binary mode leaves the line ends as they are, which position_ needs to count the file's bytes.
// If the file does not open, the first getline fails and next() returns false at once.
PlotReader::PlotReader(const std::string& path, DeviceTransform transform)
    : file_(path, std::ios::binary), in_(&file_), transform_(transform)
{
}

bool PlotReader::nextLine(std::string& line)
{
    if (pieces_.empty()) {
        std::string raw;
        if (!in_ || !std::getline(*in_, raw))
            return false;
        // getline drops the newline, so it is added back, except when the last line ended at the
        // end of the file without one.
        position_ += raw.size() + (in_->eof() ? 0 : 1);
        ++rawLines_;
        appendPieces(pieces_, std::move(raw));
        // Reversed so that pop_back hands the pieces out in their order in the line.
        std::reverse(pieces_.begin(), pieces_.end());
    }
    line = std::move(pieces_.back());
    pieces_.pop_back();
    // All pieces of a long line carry the number of the line they were cut from.
    lineNo_ = rawLines_;
    return true;
}

bool PlotReader::nextKnownLine(std::string& line, RecordCode& code)
{
    // A line that cut a polygon short comes back first, with its own line number, since the reader
    // may have moved on. It was recognised before it was put aside, so recordCode cannot come back
    // empty here.
    if (pending_) {
        line = std::move(*pending_);
        pending_.reset();
        lineNo_ = pendingLine_;
        code = *recordCode(line);
        return true;
    }
    while (nextLine(line)) {
        if (auto c = recordCode(line)) {
            code = *c;
            return true;
        }
    }
    return false;
}

namespace {

// Renderers keep positions as whole device units in an int; a value beyond that (or not
// finite) has no meaning on any page and must not be truncated into one.
bool fitsDevice(double v)
{
    return std::isfinite(v) && v >= double(std::numeric_limits<int>::min()) &&
           v <= double(std::numeric_limits<int>::max());
}

// Whether the command places something at its position: a pen move or stroke, or a text.
bool isPlaced(const PlotRecord& r)
{
    // Pen codes such as 777 (end of page) and 999 (end of drawing) place nothing, so a senseless
    // position on them must not get them skipped.
    if (r.code == RecordCode::PL)
        return r.i1 == 2 || r.i1 == -2 || r.i1 == 3 || r.i1 == -3;
    return r.code == RecordCode::SY || r.code == RecordCode::KA;
}

} // namespace

void PlotReader::skip(std::uint64_t line)
{
    // Only the first skipped line is remembered; the later ones just raise the count.
    if (skipped_++ == 0)
        firstSkippedLine_ = line;
}

void PlotReader::toDevice(PlotRecord& r) const
{
    // The offset is in device units, as it is taken off after scaling: with scale 10 and offset 5,
    // x = 2 becomes 15. Apply this once to a record, since a second call would scale it again.
    r.x = r.x * transform_.scale - transform_.offsetX;
    r.y = r.y * transform_.scale - transform_.offsetY;
    r.height *= transform_.textScale;
}

// Gives the next command that can be drawn, or false at the end; after false, `command` may hold a
// half-read polygon and must not be used. The pen code of the last PL returned moves to
// previousPenCode_ on the following call, so while a caller handles a command that member still
// tells the pen code before it. Skipped PL records leave no trace there.
bool PlotReader::next(PlotCommand& command)
{
    if (lastWasPL_)
        previousPenCode_ = lastPenCode_;
    lastWasPL_ = false;
    while (!ended_) {
        std::string line;
        RecordCode code;
        if (!nextKnownLine(line, code)) {
            ended_ = true;
            return false;
        }
        command = PlotCommand{decodeRecord(code, line), {}};
        PlotRecord& r = command.record;
        const std::uint64_t commandLine = lineNo_;
        // A text or font record without text is passed over without being counted as skipped.
        if ((code == RecordCode::SY || code == RecordCode::KA || code == RecordCode::SN) && !r.hasText)
            continue;
        if (code == RecordCode::PO || code == RecordCode::PY) {
            bool complete = true;
            std::optional<std::uint64_t> outOfRange;
            // A count of 0 or less reads no points and returns the polygon empty.
            for (long i = 0; i < r.i1; ++i) {
                std::string pointLine;
                RecordCode pointCode;
                if (!nextKnownLine(pointLine, pointCode)) {
                    ended_ = true;
                    return false;
                }
                // If the header announces 5 points and a PL comes after 3, the polygon is dropped
                // and the PL is the next command handled. Lines of unknown code between points do
                // not end it.
                if (pointCode != RecordCode::PO && pointCode != RecordCode::PY) {
                    pending_ = std::move(pointLine); // ends the polygon unread; it is dropped
                    pendingLine_ = lineNo_;
                    complete = false;
                    break;
                }
                PlotRecord p = decodeRecord(pointCode, pointLine);
                toDevice(p);
                // Reading goes on after a bad point, because the remaining point lines would
                // otherwise be taken for polygon headers.
                if (!fitsDevice(p.x) || !fitsDevice(p.y)) {
                    if (!outOfRange)
                        outOfRange = lineNo_;
                    continue;
                }
                // The cast truncates toward zero, 12.9 to 12, and is defined only because
                // fitsDevice came first.
                command.points.push_back({static_cast<long>(p.x), static_cast<long>(p.y)});
            }
            if (!complete)
                continue;
            if (outOfRange) {
                skip(*outOfRange);
                continue;
            }
            return true;
        }
        // Polygon headers are left out: their x and y are the count and pen columns misread as a
        // position.
        if (code == RecordCode::PL || code == RecordCode::SY || code == RecordCode::KA)
            toDevice(r);
        // A text's angle is held to an int's range of degrees too: beyond it (1E999 reads as the
        // largest double) no turn of the text means anything, and its radians are not finite.
        if (isPlaced(r) && (!fitsDevice(r.x) || !fitsDevice(r.y) || !fitsDevice(r.height) || !fitsDevice(r.angle))) {
            skip(commandLine);
            continue;
        }
        if (code == RecordCode::PL) {
            lastWasPL_ = true;
            lastPenCode_ = r.i1;
            // The end record itself is still returned; the call after it gives false. Only a file
            // the reader opened itself is closed, never the caller's stream.
            if (r.i1 == 999) {
                ended_ = true;
                if (in_ == &file_)
                    file_.close();
            }
        }
        return true;
    }
    return false;
}

// Numbers the pieces from splitLines, so a line longer than the buffer takes several numbers here
// but a single one in PlotReader.
std::string dumpPlotFile(std::string_view content)
{
    std::string out;
    int page = 1;
    long pointsDue = 0;
    bool ended = false;
    int n = 0;
    for (const std::string& line : splitLines(content)) {
        std::string number = std::to_string(++n);
        out += std::string(number.size() < 5 ? 5 - number.size() : 0, ' ') + number + "  ";
        auto code = recordCode(line);
        if (ended) {
            out += "(after the end record, not read)\n";
            continue;
        }
        if (!code) {
            out += line.empty() ? "(empty line, skipped)\n" : "(unknown code, skipped) " + cp932::toUtf8(line) + "\n";
            continue;
        }
        PlotRecord r = decodeRecord(*code, line);
        std::string d = std::string(codeName(*code)) + " ";
        std::string at = "(" + fixed2(r.x) + ", " + fixed2(r.y) + ")";
        // The same code is a point while points are due and a header otherwise.
        bool pointLine = pointsDue > 0 && (*code == RecordCode::PO || *code == RecordCode::PY);
        // A polygon of 5 followed by 2 points and then a PL is reported with 3 points missing, on
        // the PL's line.
        if (pointsDue > 0 && !pointLine) {
            d = "(polygon above dropped: " + std::to_string(pointsDue) + " points missing) " + d;
            pointsDue = 0;
        }
        switch (*code) {
        case RecordCode::CL:
            d += "pen " + std::to_string(r.i1) + " colour " + std::to_string(r.i2) + " " + std::to_string(r.i3) +
                 " " + std::to_string(r.i4);
            break;
        case RecordCode::NP:
            d += "pen " + std::to_string(r.i1);
            break;
        case RecordCode::PL:
            switch (r.i1) {
            case 3:
                d += "move " + at;
                break;
            case 2:
                d += "draw " + at;
                break;
            case -3:
                d += "move " + at + ", origin moves there";
                break;
            case -2:
                d += "draw " + at + ", origin moves there";
                break;
            case 777:
                // Pages count from 1, and the number goes up after it is printed, so the record
                // names the page it closes.
                d += "end of page " + std::to_string(page++);
                break;
            case 999:
                d += "end of drawing";
                ended = true;
                break;
            default:
                d += "pen code " + std::to_string(r.i1) + " (no effect)";
                break;
            }
            break;
        case RecordCode::SN:
            d += r.hasText ? "font \"" + cp932::toUtf8(r.text) + "\"" : "(no text, ignored)";
            break;
        case RecordCode::SY:
        case RecordCode::KA:
            if (!r.hasText)
                d += "(no text, ignored)";
            else
                d += "text " + at + " height " + fixed2(r.height) + " angle " + fixed2(r.angle) + " \"" +
                     cp932::toUtf8(r.text) + "\"";
            break;
        case RecordCode::PO:
        case RecordCode::PY:
            if (pointLine) {
                d += "  point " + at;
                --pointsDue;
            } else {
                d += (*code == RecordCode::PO ? "filled polygon of " : "polyline of ") + std::to_string(r.i1) +
                     " points" + (*code == RecordCode::PO ? ", fill pen " + std::to_string(r.i2) : "");
                // A negative count is held at 0, so that the next PO or PY line is listed as a
                // header, as PlotReader would take it.
                pointsDue = r.i1 > 0 ? r.i1 : 0;
            }
            break;
        case RecordCode::PT:
            d += "pen " + std::to_string(r.i1) + " line type " + std::to_string(r.i2);
            break;
        case RecordCode::PW:
            d += "pen " + std::to_string(r.i1) + " width " + std::to_string(r.i2);
            break;
        case RecordCode::HT:
            d += "pen " + std::to_string(r.i1) + " fill " + std::to_string(r.i2);
            break;
        default:
            d += "(ignored)";
            break;
        }
        out += d + "\n";
    }
    return out;
}

} // namespace plot
