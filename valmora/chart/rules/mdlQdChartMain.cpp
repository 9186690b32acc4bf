/*
 * Turns a result file of fixed-column text into chart series, then lays the chart out and adds its
 * titles and labels. KasyoRes01Dat_Seek runs before SetupChart, because the layout takes its
 * limits from the series and, in mode 1, the structure labels look up a series by position. State
 * carries the mode, the structure file's path, the label font and the line pattern counter through
 * these calls. Both readers catch their own errors, show a box and return -1, leaving in the chart
 * what they had added by then.
 */
#include "valmora/chart/rules/mdlQdChartMain.h"

#include "platform/files/discard.h"
#include "platform/text/cp932.h"
#include "platform/msg/errors.h"
#include "platform/files/lines.h"
#include "shared/common/messages.h"
#include "shared/common/numbers.h"
#include "platform/text/trim.h"

#include <fstream>
#include <vector>

namespace mdlQdChartMain {

namespace {

// Lines of a CP932 text file with CR LF or LF ends, as UTF-8.
class LineFile {
public:
    explicit LineFile(const std::string& path) : path_(path), in_(path, std::ios::binary)
    {
        if (!in_)
            throw msg::error(msg::ErrFileNotFound, " " + path);
    }
    bool Next(std::string& bytes)
    {
        if (!files::ReadLine(in_, bytes))
            return false;
        ++line_;
        return true;
    }
    std::string NextRequired()
    {
        std::string bytes;
        if (!Next(bytes))
            throw msg::error(msg::ErrInputPastEnd, " " + path_);
        return bytes;
    }
    // The number in bytes from … to (1-based, both included) of the line; a field that
    // is not a number names the file, the line and the field.
    float Field(const std::string& bytes, std::size_t from, std::size_t to) const
    {
        // Columns are counted in bytes, so lines stay in CP932 until a text is cut out; converting
        // first would shift the fields behind a Japanese name. Bytes 5 to 14 are substr(4, 10).
        // The length test keeps substr from throwing on a line that ends before the field.
        const std::string field = from <= bytes.size() ? bytes.substr(from - 1, to - from + 1) : std::string();
        if (!numbers::IsNumeric(field))
            throw msg::error(msg::ErrTypeMismatch, " " + path_ + " " + std::to_string(line_) + " 行 " +
                                             std::to_string(from) + "-" + std::to_string(to) + " 桁 \"" +
                                             cp932::toUtf8(field) + "\"");
        return static_cast<float>(numbers::Val(field));
    }
    int Line() const { return line_; }

private:
    std::string path_;
    std::ifstream in_;
    int line_ = 0;
};

struct Row {
    float distance, initialBed, computedBed, frictionVelocity, tractiveForce;
};

// The section file lists the main river first and each river from its lowest distance up,
// so the main river's rows end where the distance falls back: a tributary's rows after them
// would draw back over the main river.
std::size_t MainRiverRows(const std::vector<Row>& rows)
{
    // Distances 0, 0.2, 0.4, 0, 0.1 give 3; an equal distance does not end the run, and a
    // non-empty list gives at least 1.
    std::size_t n = rows.empty() ? 0 : 1;
    while (n < rows.size() && !(rows[n].distance < rows[n - 1].distance))
        ++n;
    return n;
}

// 本支流区分 in byte 1 of a data716.dat line: '0' for the main river.
bool OnMainRiver(const std::string& line) { return !line.empty() && line[0] == '0'; }

} // namespace

std::string Caption(int mode)
{
    switch (mode) {
    case 2: return "摩擦速度(最大値)縦断図";
    case 3: return "無次元掃流力(最大値)縦断図";
    default: return "河床高縦断図";
    }
}

std::string YTitle(int mode)
{
    switch (mode) {
    case 2: return "摩擦速度(最大値) (m/s)";
    case 3: return "無次元掃流力(最大値)";
    default: return "河床高 (m)";
    }
}

int NextLinePattern(State& state)
{
    // The counter is stored one ahead and wrapped on the next call: at 4 this returns 4 and stores
    // 5, and the call after returns 0.
    const int pattern = state.LinePatternCounter % 5;
    state.LinePatternCounter = pattern + 1;
    return pattern;
}

std::string GetKeyValue(const std::string& line, const std::string& key)
{
    const std::string trimmed = text::Trim(line);
    const std::string prefix = key + "=";
    // Only a match at position 0 counts. Blanks after the equals sign stay in the value, so a
    // caller that wants none has to trim it.
    return trimmed.rfind(prefix, 0) == 0 ? trimmed.substr(prefix.size()) : std::string();
}

int KasyoRes01Dat_Seek(State& state, const std::string& path, clsQdChart& chart)
{
    try {
        LineFile file(path);
        colQdChartGroup& group1 = chart.Group("1");
        colQdChartGroup& group2 = chart.Group("2");
        std::string first;
        while (file.Next(first)) {
            // The engine writes the step right-aligned in 12 columns: the blanks are not
            // part of the label.
            const std::string loop = text::Trim(cp932::toUtf8(GetKeyValue(first, "Loop")));
            GetKeyValue(file.NextRequired(), "Sec");
            const std::string numText = GetKeyValue(file.NextRequired(), "Num");
            // The bounds are tested before the cast, which is undefined for values an int32 cannot
            // hold. A minimum of 1 also means SetNumPoints, which rejects 0, gets at least one
            // row.
            if (!numbers::IsNumeric(numText) || numbers::Val(numText) < 1 || numbers::Val(numText) > 1e7)
                throw msg::error(msg::ErrTypeMismatch, " " + path + " " + std::to_string(file.Line()) +
                                                 " 行 Num=\"" + numText + "\"");
            const auto count = static_cast<std::int32_t>(numbers::Val(numText));
            // The rows are read before the series grow, so that a count the file does not
            // hold fails on its end rather than on memory.
            std::vector<Row> rows;
            for (std::int32_t i = 0; i < count; ++i) {
                const std::string line = file.NextRequired();
                Row r{file.Field(line, 5, 14), 0, 0, 0, 0};
                if (state.Mode == 1) {
                    r.initialBed = file.Field(line, 15, 24);
                    r.computedBed = file.Field(line, 25, 34);
                } else if (state.Mode == 2) {
                    r.frictionVelocity = file.Field(line, 45, 54);
                } else {
                    r.tractiveForce = file.Field(line, 55, 64);
                }
                rows.push_back(r);
            }
            // Cut only after all Num rows are read, so that the file stands at the next step's
            // heading.
            rows.resize(MainRiverRows(rows));
            const auto points = static_cast<std::int32_t>(rows.size());

            const std::string name = loop + " 年";
            // Taken once for each step and shared by its series, so a step's bed lines and its
            // change curve have the same dashes.
            const int pattern = NextLinePattern(state);
            // The name is also the lookup key, so a step label that occurs twice in the file fails
            // in Add. SetNumPoints has to come before the points are written, since it creates
            // them.
            auto add = [&](colQdChartGroup& group, const std::string& key, bool legend) -> clsQdData& {
                clsQdData& series = group.Add(key, key);
                series.SetNumPoints(points);
                series.LineStyle.Pattern = static_cast<std::int16_t>(pattern);
                series.LegendIsShowing = legend;
                return series;
            };
            clsQdData& a = add(group1, name, true);
            // Data716DatRead relies on this order: the computed bed goes in first and the initial
            // bed second, so the last but one series of group 1 is the newest computed bed.
            if (state.Mode == 1) {
                clsQdData& b = add(group1, name + "_1", false);
                clsQdData& c = add(group2, name + "_2", false);
                for (std::int32_t i = 0; i < points; ++i) {
                    const Row& r = rows[static_cast<std::size_t>(i)];
                    a.Series(i) = {r.distance, r.computedBed};
                    b.Series(i) = {r.distance, r.initialBed};
                    c.Series(i) = {r.distance, a.Series(i).Y - b.Series(i).Y};
                }
            } else {
                for (std::int32_t i = 0; i < points; ++i) {
                    const Row& r = rows[static_cast<std::size_t>(i)];
                    a.Series(i) = {r.distance, state.Mode == 2 ? r.frictionVelocity : r.tractiveForce};
                }
            }
        }
        return 0;
    } catch (...) {
        clszvErr().MsgBox_ErrMsg("ErrorHandler_KasyoRes01Dat_Seek");
        return -1;
    }
}

void SetupChart(State& state, clsQdChart& chart, const std::string& title, const std::string& mainRiver)
{
    clsQdAxis& x = chart.Axis("X");
    clsQdAxis& y = chart.Axis("Y");
    clsQdAxis& y2 = chart.Axis("Y2");
    x.IsShowing = true;
    y.IsShowing = true;
    // A fixed limit is left alone by Adjust, so these scales start at 0 however high the smallest
    // value is.
    if (state.Mode != 1)
        y.Min = {0, false};
    if (state.Mode == 1) {
        y2.IsShowing = true;
        y2.TickOn = {0, false};
        y2.BaseLine = {0, false};
    } else {
        y2.IsShowing = false;
    }
    // IsShowing and the fixed limits have to be set by now, as Adjust skips hidden axes. The
    // labels come after it because they are placed by the limits and the legend position it
    // computes.
    chart.Adjust();
    AddChartLabels(state, chart, mainRiver);
    chart.Header.Label.Text = title;
    chart.Footer.Label.Text.clear();
    x.Title.Text = "距離標 (km)";
    x.GridLines.IsShowing = false;
    y.Title.Text = YTitle(state.Mode);
    y.GridLines.LineStyle.Pattern = 0;
    y.GridLines.LineStyle.Color = surface::Rgb(192, 192, 192);
    if (state.Mode == 1) {
        y2.Title.Text = "河床高変動量 (m)";
        y2.GridLines.IsShowing = false;
        y2.GridLines.LineStyle.Pattern = 2;
        y2.GridLines.LineStyle.Color = surface::Rgb(192, 192, 192);
    }
}

void AddChartLabels(State& state, clsQdChart& chart, const std::string& mainRiver)
{
    // Structures are labelled on the bed profile only. A failed read has shown its own box, and
    // the chart goes on with the labels it got.
    if (state.Mode == 1)
        discard(Data716DatRead(state, state.Data716Path, chart), DiscardReason::AlreadyReported);
    const std::int32_t u = chart.Unit;
    clsQdChartLabel& label = chart.ChartLabels.Add(mainRiver, "");
    label.AttachCoord = {static_cast<float>(chart.Legend.Location.Left),
                         static_cast<float>(chart.Legend.Location.Top - 25 * u)};
    label.Label.Text = mainRiver;
    // A new font, since enlarging the shared LabelFont would also enlarge the structure labels
    // that hold it.
    label.Label.SetFont(std::make_shared<QdFont>(QdFont{state.LabelFont->Name, state.LabelFont->Size + 5}));
    label.Label.Angle = 0;
    label.Offset = 0;
}

int Data716DatRead(State& state, const std::string& path, clsQdChart& chart)
{
    try {
        LineFile file(path);
        const colQdChartGroup& group1 = chart.Group("1");
        // Positions start at 1: after two steps the group holds four series, and position 3 is the
        // second step's computed bed. An empty group asks for position -1 and gets null.
        clsQdData* profile = group1.Item(group1.Count() - 1);
        if (!profile)
            throw msg::error(msg::ErrObjectNotSet);
        std::string line;
        while (file.Next(line)) {
            const float distance = file.Field(line, 41, 50);
            // The profile is the main river's: a tributary's structure has no place on it.
            if (!OnMainRiver(line))
                continue;
            // The match is exact, so a structure between two sections gets no label.
            const clsQdPoint* point = profile->MatchX(distance);
            if (!point)
                continue;
            const std::string name = cp932::toUtf8(line.size() > 20 ? line.substr(20, 20) : std::string());
            clsQdChartLabel& label = chart.ChartLabels.Add(name, "");
            group1.DataCoordToCoord({distance, point->Y}, label.AttachCoord);
            label.Label.Angle = 90;
            label.Label.Text = name;
            label.Label.SetFont(state.LabelFont);
            label.Offset = 20 * chart.Unit;
            label.LineStyle = {0, 0, 0};
        }
        return 0;
    } catch (...) {
        clszvErr().MsgBox_ErrMsg("ErrorHandler_Data716DatRead");
        return -1;
    }
}

} // namespace mdlQdChartMain
