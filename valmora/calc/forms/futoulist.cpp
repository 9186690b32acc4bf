#include "futoulist.h"

#include "MSFlexGrid.h"
#include "basString2.h"
#include "cp932.h"
#include "errors.h"
#include "files.h"
#include "filewrite.h"
#include "messages.h"
#include "numbers.h"
#include "runoptions.h"

#include <QColor>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <stdexcept>

namespace {

const char* const kHeadings2[FutouCol::Count] = {
    "ｾｸﾞﾒﾝﾄ",         "距離標(km)",     "計画高水位(m)", "現況堤防高左岸(m)", "現況堤防高右岸(m)",
    "余裕高(m)",      "不等流計算水位(m)", "水深(m)",     "平均河床高(m)",   "最深河床高(m)",
    "堤間幅(m)",      "曲率半径(m)",    "湾曲(m)",       "砂州(m)",         "計算水位(m)",
    "流量(m3/s)",     "河積(m2)",       "平均流速(m/s)", "フルード数"};
const char* const kHeadings3[6] = {"ｾｸﾞﾒﾝﾄ",
                                   "距離標(km)",
                                   "流速<左岸堤防法面>(m/s)",
                                   "流速<低水河岸(左)>(m/s)",
                                   "流速<低水河岸(右)>(m/s)",
                                   "流速<右岸堤防法面>(m/s)"};

// Field widths (bytes) of a section line of each file.
const std::vector<int> kFields7311 = {4, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10};
const std::vector<int> kFields7312 = {19, 10, 10, 10, 10};
const std::vector<int> kFields7313 = {19, 10, 10, 10, 10, 10, 10, 10, 10, 50};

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
        if (!std::getline(in_, line))
            return false;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        ++number;
        return true;
    }
    int number = 0;

private:
    std::ifstream in_;
};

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
    if (!numbers::IsNumeric(text))
        throw msg::error(msg::ErrTypeMismatch, " " + path + " " + std::to_string(line) + " 行 \"" + text + "\"");
    return float(numbers::Val(text));
}

std::string shown(const std::string& field, const std::string& path, int line)
{
    return basString2::Format10Col3(single(field, path, line));
}

std::string trimmedText(const std::string& field)
{
    std::string t = cp932::toUtf8(field);
    t.erase(0, t.find_first_not_of(' '));
    t.erase(t.find_last_not_of(' ') + 1);
    return t;
}

void headGrid(MSFlexGrid& grid, const char* const* headings, int count)
{
    grid.clear();
    grid.Rows(1);
    grid.Cols(count);
    for (int c = 0; c < count; ++c) {
        grid.TextMatrix(0, c, headings[c]);
        grid.ColAlignmentLeft(c, c == 0);
    }
}

float cellValue(const MSFlexGrid& grid, int row, int col) { return float(numbers::Val(grid.TextMatrix(row, col))); }

// A result file: a title line, then a line a section, each split into `widths` and handed to
// `row` with its line number. An error shows the box tagged with `tag`.
template <class Title, class Row>
std::int16_t readResultFile(const std::string& path, const std::vector<int>& widths, const char* tag, Title title,
                            Row row)
{
    try {
        LineReader in(path);
        std::string line;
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

// The grid row of a file line that adds to rows already listed.
int listedRow(const MSFlexGrid& grid, const std::string& path, int lineNo)
{
    if (lineNo - 1 >= grid.Rows())
        throw msg::error(msg::ErrBadRowNumber, " " + path + " " + std::to_string(lineNo) + " 行");
    return lineNo - 1;
}

} // namespace

FutouResultPaths FutouResultPathsIn(const std::string& caseDir)
{
    return {caseDir + "/Data7311.Dat", caseDir + "/Data7312.Dat", caseDir + "/Data7313.Dat"};
}

std::string ListPageHeader(const std::string& caption, const std::string& title)
{
    return caption + "\r\nタイトル : " + title + "\r\n";
}

KekkaFutou2List::KekkaFutou2List(MSFlexGrid& grid) : grid_(grid)
{
    Grid.fgrdObject = &grid;
    Grid.Orientation = 2;
}

void KekkaFutou2List::DocToView(const FutouResultPaths& paths)
{
    try {
        headGrid(grid_, kHeadings2, FutouCol::Count);
        Data7311Dat_Seek(paths.data7311);
        Data7312Dat_Seek(paths.data7312);
        Data7313Dat_Seek(paths.data7313);
        MarkFroude();
    } catch (const std::exception&) {
        mdlMsgBox::MsgWarning("ErrorHandler_DocToView");
    }
}

std::int16_t KekkaFutou2List::Data7311Dat_Seek(const std::string& path)
{
    grid_.Redraw(false);
    const std::int16_t result = readResultFile(
        path, kFields7311, "ErrorHandler_Data7311Dat_Seek",
        [&](const std::string& line) {
            Title = cp932::toUtf8(line);
            Dat7311 = {{line}};
        },
        [&](std::vector<std::string>&& fields, int lineNo) {
            std::vector<std::string> cells(FutouCol::Count);
            cells[FutouCol::Segment] = trimmedText(fields[0]);
            const int columnOfField[15] = {0,  FutouCol::Km, 2,  3,  4,  5,  6,  7,
                                           12, 13,           14, 15, 16, 17, 18};
            for (int f = 1; f <= 14; ++f)
                cells[std::size_t(columnOfField[f])] = shown(fields[std::size_t(f)], path, lineNo);
            const int row = grid_.Rows();
            grid_.Rows(row + 1);
            for (int c = 0; c < FutouCol::Count; ++c)
                if (!cells[std::size_t(c)].empty())
                    grid_.TextMatrix(row, c, cells[std::size_t(c)]);
            Dat7311.push_back(std::move(fields));
        });
    grid_.Redraw(true);
    return result;
}

std::int16_t KekkaFutou2List::Data7312Dat_Seek(const std::string& path)
{
    return readResultFile(
        path, kFields7312, "ErrorHandler_Data7312Dat_Seek",
        [&](const std::string& line) {
            Title = cp932::toUtf8(line);
            Dat7312 = {{line}};
        },
        [&](std::vector<std::string>&& fields, int lineNo) {
            const int row = listedRow(grid_, path, lineNo);
            single(fields[1], path, lineNo);
            grid_.TextMatrix(row, FutouCol::Width, shown(fields[2], path, lineNo));
            grid_.TextMatrix(row, FutouCol::Radius, shown(fields[3], path, lineNo));
            grid_.TextMatrix(row, FutouCol::Froude, shown(fields[4], path, lineNo));
            Dat7312.push_back(std::move(fields));
        });
}

std::int16_t KekkaFutou2List::Data7313Dat_Seek(const std::string& path)
{
    if (!hasData7313(path))
        return -1;
    return readResultFile(
        path, kFields7313, "ErrorHandler_Data7313Dat_Seek", [&](const std::string& line) { Dat7313 = {{line}}; },
        [&](std::vector<std::string>&& fields, int lineNo) {
            const int row = listedRow(grid_, path, lineNo);
            grid_.TextMatrix(row, FutouCol::MeanBed, shown(fields[7], path, lineNo));
            grid_.TextMatrix(row, FutouCol::DeepestBed, shown(fields[8], path, lineNo));
            Dat7313.push_back(std::move(fields));
        });
}

void KekkaFutou2List::MarkFroude()
{
    for (int r = 1; r < grid_.Rows(); ++r)
        if (numbers::Val(grid_.TextMatrix(r, FutouCol::Froude)) >= FroudeMark)
            grid_.CellForeColor(r, FutouCol::Froude, QColor(255, 0, 0));
}

bool KekkaFutou2List::Edit(int row, int col, double value)
{
    try {
        if (!Editable(col) || row < 1 || row >= grid_.Rows())
            return false;
        const std::string text = basString2::Format10Col3(value);
        auto& field = col == FutouCol::Radius ? Dat7312.at(std::size_t(row)).at(3) : Dat7311.at(std::size_t(row)).at(9);
        grid_.TextMatrix(row, col, text);
        field = text;

        const float width = cellValue(grid_, row, FutouCol::Width);
        const float velocity = cellValue(grid_, row, FutouCol::Velocity);
        const float radius = cellValue(grid_, row, FutouCol::Radius);
        // A straight reach (radius 0) has no superelevation.
        const float bend = radius == 0.0f ? 0.0f : width * velocity * velocity / (2.0f * kGravity * radius);
        const std::string bendText = basString2::Format10Col3(bend);
        grid_.TextMatrix(row, FutouCol::Bend, bendText);
        Dat7311.at(std::size_t(row)).at(8) = bendText;

        const float sandbar = cellValue(grid_, row, FutouCol::Sandbar);
        const float level = cellValue(grid_, row, FutouCol::Level) + std::max(bend, sandbar);
        const std::string levelText = basString2::Format10Col3(level);
        grid_.TextMatrix(row, FutouCol::CalcLevel, levelText);
        Dat7311.at(std::size_t(row)).at(10) = levelText;
        grid_.viewport()->update();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

std::int16_t KekkaFutou2List::Dat_Save(const std::string& path, const DatArray& rows)
{
    try {
        // The engine's file is replaced whole or not at all.
        filewrite::replace(path, [&](std::ostream& out) {
            for (const auto& row : rows) {
                for (const auto& field : row)
                    out << field;
                out << "\r\n";
            }
        });
        return 0;
    } catch (const std::exception&) {
        mdlMsgBox::MsgWarning("ErrorHandler_Dat_Save");
        return -1;
    }
}

std::int16_t KekkaFutou2List::Save(const FutouResultPaths& paths)
{
    if (Dat_Save(paths.data7311, Dat7311) != 0)
        return -1;
    return Dat_Save(paths.data7312, Dat7312);
}

KekkaFutou3List::KekkaFutou3List(MSFlexGrid& grid) : grid_(grid)
{
    Grid.fgrdObject = &grid;
    Grid.Orientation = 2;
}

void KekkaFutou3List::DocToView(const std::string& data7313)
{
    try {
        headGrid(grid_, kHeadings3, 6);
        Data7313Dat_Seek(data7313);
    } catch (const std::exception&) {
        mdlMsgBox::MsgWarning("ErrorHandler_DocToView");
    }
}

std::int16_t KekkaFutou3List::Data7313Dat_Seek(const std::string& path)
{
    if (!hasData7313(path))
        return -1;
    return readResultFile(
        path, kFields7313, "ErrorHandler_Data7313Dat_Seek", [&](const std::string& line) { Title = cp932::toUtf8(line); },
        [&](std::vector<std::string>&& fields, int lineNo) {
            std::vector<std::string> cells = {trimmedText(fields[1])};
            for (int f = 2; f <= 6; ++f)
                cells.push_back(shown(fields[std::size_t(f)], path, lineNo));
            const int row = grid_.Rows();
            grid_.Rows(row + 1);
            for (int c = 0; c < 6; ++c)
                grid_.TextMatrix(row, c, cells[std::size_t(c)]);
        });
}

FutouResultPaths FutouResultPathsOf(const clsResult& result)
{
    return {result.PathData7311Dat(), result.PathData7312Dat(), result.PathData7313Dat()};
}
