/*
 * Turns a laid-out chart into shapes in a display list. Nothing is clipped, so the order of
 * drawing matters: plot box, legend and series come first, then four rectangles cover what ran
 * outside the plot area, and header, footer, axes and labels go on top of those. Tick and grid
 * positions come from StepValues and are mapped to chart units through group 1 for X and Y and
 * group 2 for Y2. One Plotter carries pen, brush, font and angle from step to step, so a step
 * inherits whatever it does not set. Locations, limits and spacings are read as they stand, so
 * Adjust has to run before QdDrawChart. PlaceOnPage is separate and only scales a picture to a
 * page.
 */
#include "valmora/chart/rules/qddraw.h"

#include "shared/common/numbers.h"

#include <algorithm>
#include <cmath>

using surface::Point;

// Solves for the first and last index inside the range instead of walking up to it, so a distant
// start costs nothing: start 0, step 0.05 and limits 1000000 to 1000000.1 give the indexes
// 20000000 to 20000002, three values.
std::vector<double> StepValues(double start, double step, double lo, double hi, bool hiIncluded)
{
    constexpr double tolerance = 1e-6; // of one step: keeps a limit that the steps meet
    std::vector<double> values;
    if (step == 0 || !std::isfinite(step) || !std::isfinite(start) || !std::isfinite(lo) || !std::isfinite(hi))
        return values;
    double first, last;
    if (step > 0) {
        first = std::ceil((lo - start) / step - tolerance);
        // In binary 0.3 / 0.1 comes out just under 3, and a plain floor would lose the value at
        // the limit; the tolerance brings it back. With hi excluded, the same quotient gives
        // ceil(3 - tolerance) - 1 = 2, which drops it.
        last = hiIncluded ? std::floor((hi - start) / step + tolerance) : std::ceil((hi - start) / step - tolerance) - 1;
    } else {
        // Dividing by a negative step swaps the roles of the limits. From 0 by -0.05 within -0.32
        // to 0.62, hi gives -12, raised to 0 below, and lo gives 6, so the values run from 0 to
        // -0.30. hiIncluded has no effect in this direction.
        first = std::ceil((hi - start) / step - tolerance);
        last = std::floor((lo - start) / step + tolerance);
    }
    // Index 0 is start itself; the values never run backwards from it, even when lo lies on its
    // other side.
    first = std::max(first, 0.0);
    // Too many values yield none at all, not the first kMaxTicks of them; exactly 5000 still pass.
    if (last < first || last - first >= kMaxTicks)
        return values;
    // The values are narrowed to single precision, which mapThrough and annotation use as well.
    for (double i = first; i <= last; ++i)
        values.push_back(static_cast<float>(start + i * step));
    return values;
}

std::vector<double> Y2TickValues(const clsQdAxis& y2)
{
    const double lo = y2.Min.Value, hi = y2.Max.Value, step = y2.NumSpacing;
    if (y2.TickOn.IsDefault)
        return StepValues(lo, step, lo, hi, true);
    // The two passes below need a positive step, since the second one negates it.
    if (step <= 0)
        return {};
    // With TickOn inside the limits both passes begin at index 0, so the result holds TickOn twice
    // and is not sorted. With TickOn outside them, one pass is empty and the other supplies the
    // values.
    std::vector<double> values = StepValues(y2.TickOn.Value, step, lo, hi, true);
    const std::vector<double> falling = StepValues(y2.TickOn.Value, -step, lo, hi, true);
    values.insert(values.end(), falling.begin(), falling.end());
    return values;
}

PrintPlacement PlaceOnPage(double pageWidth, double pageHeight, const clsQdChart& m, double w, double h)
{
    // The smaller ratio wins, so neither side passes its margin. For a 10590 x 7200 picture on
    // 11906 x 16838 with margins of 1000, the ratios are about 2.06 and 0.935, and the picture
    // becomes about 9906 x 6735. Both w and h are divisors and must not be 0.
    const float f = static_cast<float>(std::min((pageHeight - m.MarginTop - m.MarginBottom) / h,
                                                (pageWidth - m.MarginLeft - m.MarginRight) / w));
    return {static_cast<double>(m.MarginLeft), static_cast<double>(m.MarginTop), f * w, f * h};
}

namespace {

// The drawing control's state: the attributes set last apply to the next shape.
struct Plotter {
    // Borrowed, so the list has to outlive the plotter.
    surface::DisplayList& list;
    surface::Pen pen;
    surface::Brush brush{surface::kWhite, true};
    surface::Font font;
    // Applies to texts only and stays set until the next change.
    double angle = 0;

    void setPen(const clsQdLineStyle& style)
    {
        // Clamping keeps the cast within the line styles 0 to 4; a Pattern of 7 is drawn as 4.
        pen = {style.Color, static_cast<double>(style.Width), static_cast<surface::LineStyle>(std::clamp<int>(style.Pattern, 0, 4))};
    }
    void setFont(const QdFontRef& f) { font = {f->Name, f->Size}; }
    void line(Point a, Point b) { list.Add(surface::Line{a, b, pen}); }
    void box(Point a, Point b) { list.AddRectangle(a, b, pen, brush); }
    void text(Point at, const std::string& s) { list.Add(surface::Text{at, s, font, angle, surface::kBlack}); }
    void textEndingAt(Point at, const std::string& s) { list.Add(surface::Text{at, s, font, angle, surface::kBlack, true}); }
};

Point toPoint(const clsQdPoint& p) { return {p.X, p.Y}; }

std::string annotation(double v, const std::string& format)
{
    return format.empty() ? numbers::Text(static_cast<float>(v)) : numbers::Format(static_cast<float>(v), format);
}

void drawLegend(clsQdChart& cht, Plotter& d)
{
    const clsQdLocation& legend = cht.Legend.Location;
    const double u = cht.Unit;
    // Only the colour is replaced; width and style remain those of the plot box.
    d.pen.colour = surface::kWhite;
    d.brush = {surface::kWhite, true};
    d.box({double(legend.Left), double(legend.Top)}, {double(legend.Right()), double(legend.Bottom())});
    // Counts the entries shown across both groups, so a series left out of the legend leaves no
    // empty row.
    int k = 0;
    for (colQdChartGroup& group : cht.ChartGroups)
        for (clsQdData& series : group) {
            if (!series.LegendIsShowing)
                continue;
            d.setPen(series.LineStyle);
            // Rows are 20 units high, with the sample line in the middle and the text at the top.
            // With u = 1 and Top = 135, the second row has its line at 165 and its text at 155.
            const double y = legend.Top + (k + 0.5) * 20 * u;
            const double endX = legend.Left + legend.Width / 2.0;
            d.line({double(legend.Left), y}, {endX, y});
            d.setFont(cht.Legend.Font());
            d.text({endX + 30 * u, legend.Top + k * 20 * u}, series.Key);
            ++k;
        }
}

void drawSeries(colQdChartGroup& group, clsQdData& series, Plotter& d)
{
    // These writes stay in the chart, so the legend has to be drawn earlier to show the series
    // with its own colour and width. Only the pattern survives to tell the curves apart.
    series.LineStyle.Color = 0;
    series.LineStyle.Width = 0;
    d.pen = {surface::kBlack, 0, static_cast<surface::LineStyle>(std::clamp<int>(series.LineStyle.Pattern, 0, 4))};
    surface::Polyline line;
    line.pen = d.pen;
    clsQdPoint mapped; // a point that cannot be mapped keeps the previous one's place
    for (std::int32_t i = 0; i < series.NumPoints(); ++i) {
        group.DataCoordToCoord(series.Series(i), mapped);
        line.points.push_back(toPoint(mapped));
    }
    d.list.Add(std::move(line));
}

void drawTitle(const clsQdAxis& axis, Plotter& d)
{
    d.angle = axis.Title.Angle;
    d.text({double(axis.Title.Location.Left), double(axis.Title.Location.Top)}, axis.Title.Text);
    // Leaves the angle ready for the tick annotations, which is why the title is drawn before
    // them.
    d.angle = axis.AnnotationRotation;
}

clsQdPoint mapThrough(const colQdChartGroup& group, double x, double y)
{
    // A fresh point for each call: a value that cannot be mapped yields the default point, not the
    // previous position.
    clsQdPoint p;
    group.DataCoordToCoord({static_cast<float>(x), static_cast<float>(y)}, p);
    return p;
}

} // namespace

void QdDrawChart(clsQdChart& cht, surface::DisplayList& list)
{
    const double u = cht.Unit;
    const clsQdLocation& chart = cht.Location;
    list.mapping = {surface::Mapping::Kind::User, double(chart.Left), double(chart.Top), double(chart.Width), double(chart.Height)};
    Plotter d{list, {}, {surface::kWhite, true}, {}, 0};
    const clsQdLocation& plot = cht.ChartArea.PlotArea.Location;
    const double pl = plot.Left, pt = plot.Top, pr = plot.Right(), pb = plot.Bottom();
    const double cl = chart.Left, ct = chart.Top, cr = chart.Right(), cb = chart.Bottom();
    const surface::Colour background = cht.ChartArea.Interior.BackgroundColor;

    d.pen = {surface::kBlack, 1, surface::LineStyle::Solid};
    d.brush = {background, true};
    d.box({pl, pt}, {pr, pb});

    drawLegend(cht, d);
    for (colQdChartGroup& group : cht.ChartGroups)
        for (clsQdData& series : group)
            drawSeries(group, series, d);

    // The series may reach beyond the plot area when the limits are narrower than the data. These
    // four bands, above, below, left and right, cover everything in the chart except the plot, so
    // they must follow the series and precede whatever is written outside it.
    d.pen = {background, 0, surface::LineStyle::Solid};
    d.brush = {background, true};
    d.box({cl, ct}, {cr, pt});
    d.box({cl, pb}, {cr, cb});
    d.box({cl, pt}, {pl, pb});
    d.box({pr, pt}, {cr, pb});

    for (clsQdLabel* label : {&cht.Header.Label, &cht.Footer.Label}) {
        d.pen.colour = label->Color;
        d.brush = {surface::kWhite, true};
        // The footer's font, set last, also serves the axis titles and annotations, as none of
        // them sets a font.
        d.setFont(label->Font());
        const std::string text = label == &cht.Header.Label ? "\r\n      " + label->Text : label->Text;
        d.text({double(label->Location.Left), double(label->Location.Top)}, text);
    }

    const colQdChartGroup& group1 = cht.Group("1");
    const colQdChartGroup& group2 = cht.Group("2");
    const clsQdAxis& x = cht.Axis("X");
    const clsQdAxis& y = cht.Axis("Y");
    const clsQdAxis& y2 = cht.Axis("Y2");

    if (x.IsShowing) {
        d.setPen(x.LineStyle);
        d.line({pl, pb}, {pr, pb});
        drawTitle(x, d);
        for (double v : StepValues(x.Min.Value, x.NumSpacing, x.Min.Value, x.Max.Value, true)) {
            const clsQdPoint p = mapThrough(group1, v, y.Min.Value);
            d.line(toPoint(p), {p.X, p.Y + u * x.LabelLineLength});
            d.text({p.X - 3 * u, p.Y + 45 * u}, annotation(v, x.LabelFormat));
        }
        if (x.GridLines.IsShowing) {
            d.setPen(x.GridLines.LineStyle);
            const double s = x.GridLines.Spacing;
            // The grid starts one spacing inside and leaves out the maximum, because the box
            // already draws the edges: limits 1 to 44 with spacing 1 give lines at 2 to 43.
            for (double v : StepValues(x.Min.Value + s, s, x.Min.Value, x.Max.Value, false)) {
                const double px = mapThrough(group1, v, y.Min.Value).X;
                d.line({px, pb}, {px, pt});
            }
        }
    }

    if (y.IsShowing) {
        d.setPen(y.LineStyle);
        d.line({pl, pb}, {pl, pt});
        drawTitle(y, d);
        for (double v : StepValues(y.Min.Value, y.NumSpacing, y.Min.Value, y.Max.Value, true)) {
            const clsQdPoint p = mapThrough(group1, x.Min.Value, v);
            d.line(toPoint(p), {p.X - u * y.LabelLineLength, p.Y});
            // Ending before the tick, however many digits the level has (a river at 1,500 m).
            d.textEndingAt({p.X - u * y.LabelLineLength - 3 * u, p.Y - 7.5 * u}, annotation(v, y.LabelFormat));
        }
        if (y.GridLines.IsShowing) {
            d.setPen(y.GridLines.LineStyle);
            const double s = y.GridLines.Spacing;
            for (double v : StepValues(y.Min.Value + s, s, y.Min.Value, y.Max.Value, false)) {
                const double py = mapThrough(group1, x.Min.Value, v).Y;
                d.line({pl, py}, {pr, py});
            }
        }
    }

    if (y2.IsShowing) {
        d.setPen(y2.LineStyle);
        d.line({pr, pb}, {pr, pt});
        drawTitle(y2, d);
        // Shared by the regular ticks and the base line, so that both get the same mark and
        // annotation.
        auto tick = [&](double v) {
            const clsQdPoint p = mapThrough(group2, x.Max.Value, v);
            d.line(toPoint(p), {p.X + u * y2.LabelLineLength, p.Y});
            d.text({p.X + 12 * u, p.Y - 7.5 * u}, annotation(v, y2.LabelFormat));
        };
        for (double v : Y2TickValues(y2))
            tick(v);
        const double base = y2.BaseLine.Value;
        if (!y2.BaseLine.IsDefault && base >= y2.Min.Value && base <= y2.Max.Value) {
            // Runs before the pen changes, so the mark keeps the axis style and only the line
            // across the plot takes the grid style. The base is annotated even if it falls between
            // two ticks.
            tick(base);
            d.setPen(y2.GridLines.LineStyle);
            const double py = mapThrough(group2, x.Max.Value, base).Y;
            d.line({pl, py}, {pr, py});
        }
        if (y2.GridLines.IsShowing) {
            d.setPen(y2.GridLines.LineStyle);
            const double s = y2.GridLines.Spacing;
            for (double v : StepValues(y2.Min.Value + s, s, y2.Min.Value, y2.Max.Value, false)) {
                // Only the height is used, so it does not matter which X value is mapped.
                const double py = mapThrough(group2, x.Min.Value, v).Y;
                d.line({pl, py}, {pr, py});
            }
        }
    }

    for (clsQdChartLabel& label : cht.ChartLabels) {
        d.setPen(label.LineStyle);
        const double lx = label.AttachCoord.X;
        // AttachCoord is already in chart units and is not mapped. For (400, 500) and an Offset of
        // 20 the stem runs from 495 up to 475, and the text starts at (395, 475).
        const double low = label.AttachCoord.Y - 5.0;
        const double high = low - label.Offset;
        d.line({lx, low}, {lx, high});
        d.angle = label.Label.Angle;
        d.setFont(label.Label.Font());
        d.text({lx - 5, high}, label.Label.Text);
    }
}
