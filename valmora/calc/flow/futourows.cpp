/*
 * Turns the fixed-width result files of a flow run into list rows, applies an edit to a row, and
 * writes data7311 and data7312 back. For the flow list data7311 is read first, because it creates
 * the rows; the other two files then fill columns of those rows by line number. A section is held
 * twice, as display texts in Rows[n - 1] and as raw fields in line n of the Dat arrays. An edit is
 * checked and computed on a copy before it goes into both, and a save writes the arrays alone.
 */
#include "valmora/calc/flow/futourows.h"
#include "engines/common/workfields.h"

#include "shared/common/runoutcome.h"
#include "shared/casefields/casefields.h"
#include "shared/common/quantities.h"
#include "shared/common/storedvalue.h"
#include "shared/common/basString2.h"
#include "platform/text/cp932.h"
#include "platform/msg/errors.h"
#include "platform/files/files.h"
#include "platform/files/replace.h"
#include "platform/files/lines.h"
#include "shared/common/messages.h"
#include "shared/common/numbers.h"
#include "valmora/calc/document/runoptions.h"
#include "platform/text/trim.h"

#include <algorithm>
#include <fstream>
#include <stdexcept>

namespace {

// Field widths (bytes) of a section line of each file.
const std::vector<int> kFields7311 = {4, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10};
const std::vector<int> kFields7312 = {19, 10, 10, 10, 10};
// Fields 1 to 6 feed the velocity list, 7 and 8 the bed heights of the flow list.
const std::vector<int> kFields7313 = {19, 10, 10, 10, 10, 10, 10, 10, 10, 50};

// A Single, so that the bend formula in recompute stays in single precision throughout.
constexpr float kGravity = 9.80665f;

// The lines of a CP932 text file, CR LF or LF.
class LineReader {
public:
    explicit LineReader(const std::string& path) : in_(files::resolve(path), std::ios::binary)
    {
        if (!in_)
            throw msg::error(msg::ErrFileNotFound, " " + path);
    }
    bool next(std::string& line)
    {
        if (!files::ReadLine(in_, line))
            return false;
        ++number;
        return true;
    }
    int number = 0;

private:
    std::ifstream in_;
};

// Gives exactly one field per width, so callers index without checking. A short line ends in empty
// fields: 39 bytes against 19, 10, 10, 10, 10 fill the first three and leave two empty. Bytes past
// the last width are dropped, and a save does not bring them back.
std::vector<std::string> splitFields(const std::string& line, const std::vector<int>& widths)
{
    std::vector<std::string> fields;
    std::size_t at = 0;
    for (int w : widths) {
        fields.push_back(at < line.size() ? line.substr(at, std::size_t(w)) : std::string());
        at += std::size_t(w);
    }
    return fields;
}

// A field read as a Single; a field that is no number stops the reader.
float single(const std::string& field, const std::string& path, int line)
{
    const std::string text = cp932::toUtf8(field);
    const auto value = numbers::Convert(text);
    // Throwing rather than taking 0 stops the read at the damaged line, which the error names.
    if (!value)
        throw msg::error(msg::ErrTypeMismatch, " " + path + " " + std::to_string(line) + " 行 \"" + text + "\"");
    return float(*value);
}

// The list text is formatted anew from the number, so it can differ from the bytes kept in the Dat
// arrays: "2.00" in the file is listed as "2.000".
std::string shown(const std::string& field, const std::string& path, int line)
{
    return basString2::Format10Col3(single(field, path, line));
}

std::string trimmedText(const std::string& field)
{
    return text::Trim(cp932::toUtf8(field));
}

float value(const std::string& text) { return float(numbers::Val(text)); }

// The texts an edit of a row writes: the edited field, the bend and the calculation level.
struct EditedTexts {
    std::string field, bend, level;
};

EditedTexts recompute(KekkaFutou2Rows::Row cells, int col, double newValue)
{
    using namespace eng::fields;
    EditedTexts t;
    // The radius and the sandbar in the fields the engine writes them in, so the list reads its
    // own files back as the engine's.
    t.field = eng::write(col == FutouCol::Radius ? ResultRadius : ResultLevel, newValue).text();
    // The bend and level below are computed from the text as written, not from newValue, so they
    // agree with what a later read of the file finds.
    cells[std::size_t(col)] = t.field;
    const float width = value(cells[FutouCol::Width]);
    const float velocity = value(cells[FutouCol::Velocity]);
    const float radius = value(cells[FutouCol::Radius]);
    // A straight reach (radius 0) has no superelevation.
    const float bend = radius == 0.0f ? 0.0f : width * velocity * velocity / (2.0f * kGravity * radius);
    t.bend = basString2::Format10Col3(bend);
    // Summed in double: a single keeps no millimetre of a level of 10000 m.
    const double rise = std::max(double(bend), numbers::Val(cells[FutouCol::Sandbar]));
    // The rise is the larger of bend and sandbar, not their sum. It is added to the engine's own
    // level and not to the previous calculation level, so repeated edits do not pile up.
    t.level = eng::write(ResultLevel, numbers::Val(cells[FutouCol::Level]) + rise).text();
    return t;
}

// A result file: a title line, then a line a section, each split into `widths` and handed to
// `row` with its line number. An error shows the box tagged with `tag`.
template <class Title, class Row>
std::int16_t readResultFile(const std::string& path, const std::vector<int>& widths, const char* tag, Title title,
                            Row row)
{
    try {
        LineReader in(path);
        std::string line;
        // An empty file runs neither callback and still returns 0.
        if (in.next(line))
            title(line);
        while (in.next(line))
            row(splitFields(line, widths), in.number);
        return 0;
    } catch (const std::exception&) {
        clsDebug::Shared().MsgBox_ErrMsg(tag);
        return -1;
    }
}

// data7313.dat is missing from results older than the file.
bool hasData7313(const std::string& path)
{
    if (files::exists(path))
        return true;
    mdlMsgBox::MsgWarning("計算結果が Ver.3.1 以前の形式です。不等流計算を実行し直してください。");
    return false;
}

// The index in the rows of a file line that adds to rows already listed.
std::size_t listedRow(std::size_t rows, const std::string& path, int lineNo)
{
    if (std::size_t(lineNo - 1) > rows)
        throw msg::error(msg::ErrBadRowNumber, " " + path + " " + std::to_string(lineNo) + " 行");
    return std::size_t(lineNo - 2);
}

} // namespace

// The order must match the FutouCol indexes, since headings are looked up by column number.
const char* const FutouHeadings[FutouCol::Count] = {
    "ｾｸﾞﾒﾝﾄ",         "距離標(km)",     "計画高水位(m)", "現況堤防高左岸(m)", "現況堤防高右岸(m)",
    "余裕高(m)",      "不等流計算水位(m)", "水深(m)",     "平均河床高(m)",   "最深河床高(m)",
    "堤間幅(m)",      "曲率半径(m)",    "湾曲(m)",       "砂州(m)",         "計算水位(m)",
    "流量(m3/s)",     "河積(m2)",       "平均流速(m/s)", "フルード数"};

std::string FutouHeading(int col, SectionKind kind)
{
    if (kind == SectionKind::Planned && (col == FutouCol::CrownLeft || col == FutouCol::CrownRight))
        return col == FutouCol::CrownLeft ? "計画堤防高左岸(m)" : "計画堤防高右岸(m)";
    return FutouHeadings[col];
}

// The braces fill the struct by position and all three members are strings, so a swapped pair
// would still compile.
FutouResultPaths FutouResultPathsIn(const std::string& caseDir)
{
    return {runoutcome::Data7311Dat(caseDir), caseDir + "/Data7312.Dat", caseDir + "/Data7313.Dat"};
}

FutouResultPaths FutouResultPathsOf(const clsResult& result)
{
    return {result.PathData7311Dat(), result.PathData7312Dat(), result.PathData7313Dat()};
}

// Appends to Rows but starts Dat7311 again at the title, so Rows must be empty beforehand for the
// two to stay aligned.
std::int16_t KekkaFutou2Rows::Data7311Dat_Seek(const std::string& path)
{
    return readResultFile(
        path, kFields7311, "ErrorHandler_Data7311Dat_Seek",
        [&](const std::string& line) {
            Title = cp932::toUtf8(line);
            Dat7311 = {{line}};
        },
        [&](std::vector<std::string>&& fields, int lineNo) {
            Row cells;
            cells[FutouCol::Segment] = trimmedText(fields[0]);
            // Columns 8 to 11 are skipped here; data7313 supplies the bed heights and data7312 the
            // width and radius. Fields 8, 9 and 10 are bend, sandbar and calculation level, the
            // same indexes Edit writes to.
            const int columnOfField[15] = {0,  FutouCol::Km, 2,  3,  4,  5,  6,  7,
                                           12, 13,           14, 15, 16, 17, 18};
            for (int f = 1; f <= 14; ++f)
                cells[std::size_t(columnOfField[f])] = shown(fields[std::size_t(f)], path, lineNo);
            // Both pushes come after all 14 numbers have parsed, so a bad line adds to neither
            // array.
            Rows.push_back(std::move(cells));
            Dat7311.push_back(std::move(fields));
        });
}

std::int16_t KekkaFutou2Rows::Data7312Dat_Seek(const std::string& path)
{
    return readResultFile(
        path, kFields7312, "ErrorHandler_Data7312Dat_Seek",
        [&](const std::string& line) {
            Title = cp932::toUtf8(line);
            Dat7312 = {{line}};
        },
        [&](std::vector<std::string>&& fields, int lineNo) {
            Row& cells = Rows[listedRow(Rows.size(), path, lineNo)];
            // Only checks that the distance is a number; the listed one stays that of data7311.
            single(fields[1], path, lineNo);
            cells[FutouCol::Width] = shown(fields[2], path, lineNo);
            cells[FutouCol::Radius] = shown(fields[3], path, lineNo);
            // Replaces the Froude number that field 14 of data7311 gave.
            cells[FutouCol::Froude] = shown(fields[4], path, lineNo);
            Dat7312.push_back(std::move(fields));
        });
}

std::int16_t KekkaFutou2Rows::Data7313Dat_Seek(const std::string& path)
{
    // A missing file gives 1 rather than -1, so the caller can tell it from a failed read; the bed
    // columns then stay empty.
    if (!hasData7313(path))
        return 1;
    return readResultFile(
        path, kFields7313, "ErrorHandler_Data7313Dat_Seek", [&](const std::string& line) { Dat7313 = {{line}}; },
        [&](std::vector<std::string>&& fields, int lineNo) {
            Row& cells = Rows[listedRow(Rows.size(), path, lineNo)];
            cells[FutouCol::MeanBed] = shown(fields[7], path, lineNo);
            cells[FutouCol::DeepestBed] = shown(fields[8], path, lineNo);
            Dat7313.push_back(std::move(fields));
        });
}

std::string KekkaFutou2Rows::EditRefusal(int row, int col, double newValue) const
{
    // An empty answer here does not mean the edit is possible: Edit tests column and row itself
    // before asking.
    if (!Editable(col) || row < 1 || row > int(Rows.size()))
        return {};
    const char* box = FutouHeadings[col];
    const quantities::Quantity& quantity = col == FutouCol::Radius ? quantities::BendRadius : quantities::SandbarRise;
    const storedvalue::Fault fault = quantities::Check(quantity, newValue);
    // A value its field writes as 0 is named below with its section, as the field refuses it.
    if (fault != storedvalue::Fault::None && fault != storedvalue::Fault::WrittenAsZero)
        return quantities::Message(storedvalue::Style::Valmora, box, fault, quantity, newValue) +
               (fault == storedvalue::Fault::Negative || fault == storedvalue::Fault::OutOfRange
                    ? "\r\n\r\n入力できる範囲：" + quantities::RangeText(quantity)
                    : std::string());
    const Row& cells = Rows[std::size_t(row - 1)];
    const std::size_t line = std::size_t(row);
    casefiles::LineFields fields("不等流計算結果リスト");
    // Index 0 of Dat7312 is the title, so the list's row number is the line index as it stands.
    // Without a data7312 line the river is left blank.
    fields.setRow(line < Dat7312.size() && !Dat7312[line].empty() ? trimmedText(Dat7312[line][0]) : std::string(),
                  value(cells[FutouCol::Km]));
    try {
        // A valid input can still give a result too wide for its file field: width 99999, velocity
        // 99 and radius 0.001 make a bend of 49970688000.000, 15 characters against 10.
        const EditedTexts t = recompute(cells, col, newValue);
        fields.Number(newValue, t.field, 10, box);
        // What the edit computes is rounded to its field, as the engine's own values are; it
        // must still fit there.
        for (const auto& [text, column] : {std::pair{&t.bend, FutouCol::Bend}, std::pair{&t.level, FutouCol::CalcLevel}})
            if (text->size() > 10)
                fields.TooWide(FutouHeadings[column], text::Trim(*text), 10);
    } catch (const msg::NumberedError& e) {
        return e.what();
    }
    return {};
}

bool KekkaFutou2Rows::Edit(int row, int col, double newValue)
{
    try {
        if (!Editable(col) || row < 1 || row > int(Rows.size()) || !EditRefusal(row, col, newValue).empty())
            return false;
        Row& cells = Rows[std::size_t(row - 1)];
        const EditedTexts t = recompute(cells, col, newValue);
        // The references are all taken with at() before the first assignment. A missing line or
        // field therefore throws while the row is still unchanged, as when a radius is edited
        // without its data7312 line.
        auto& field = col == FutouCol::Radius ? Dat7312.at(std::size_t(row)).at(3) : Dat7311.at(std::size_t(row)).at(9);
        auto& bend = Dat7311.at(std::size_t(row)).at(8);
        auto& level = Dat7311.at(std::size_t(row)).at(10);
        // List and file array receive the same text, so a save followed by a read shows the same
        // row.
        cells[std::size_t(col)] = field = t.field;
        cells[FutouCol::Bend] = bend = t.bend;
        cells[FutouCol::CalcLevel] = level = t.level;
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// Compares the listed text, so 0.950 is marked and 0.949 is not. A row outside 1 to the row count
// throws.
bool KekkaFutou2Rows::FroudeMarked(int row) const
{
    return numbers::Val(Rows.at(std::size_t(row - 1))[FutouCol::Froude]) >= FroudeMark;
}

std::int16_t KekkaFutou2Rows::Save(const FutouResultPaths& paths)
{
    // Fields are joined without separators because they keep their padding; an edit must therefore
    // store texts of full width. Lines end in CR LF even where the file read had LF alone.
    const auto lines = [](const DatArray& rows) {
        return [&rows](std::ostream& out) {
            for (const auto& row : rows) {
                for (const auto& field : row)
                    out << field;
                out << "\r\n";
            }
        };
    };
    // The engine reads the two as one result: both are made before either is replaced.
    std::string failed;
    if (files::replaceFiles({{paths.data7311, lines(Dat7311)}, {paths.data7312, lines(Dat7312)}}, &failed) ==
        files::Replaced::Done)
        return 0;
    // errno still holds the cause of the failed replacement, so no other call may come between.
    mdlMsgBox::MsgWarning(files::notWrittenText(failed, errno));
    return -1;
}

void KekkaFutou2Rows::FinishSave(const FutouResultPaths& paths)
{
    // Must name the same pair as Save; data7313 is never written here.
    files::finishReplacing({paths.data7311, paths.data7312});
}

std::int16_t KekkaFutou3Rows::Data7313Dat_Seek(const std::string& path)
{
    // This list has no other file to draw on, so a missing one counts as a failure, unlike in the
    // flow list.
    if (!hasData7313(path))
        return -1;
    return readResultFile(
        path, kFields7313, "ErrorHandler_Data7313Dat_Seek", [&](const std::string& line) { Title = cp932::toUtf8(line); },
        [&](std::vector<std::string>&& fields, int lineNo) {
            // The segment label takes column 0, and fields 2 to 6, the distance and four
            // velocities, move down one to columns 1 to 5. No raw fields are kept, as this list is
            // not saved.
            Row cells{trimmedText(fields[1])};
            for (int f = 2; f <= 6; ++f)
                cells[std::size_t(f - 1)] = shown(fields[std::size_t(f)], path, lineNo);
            Rows.push_back(std::move(cells));
        });
}
