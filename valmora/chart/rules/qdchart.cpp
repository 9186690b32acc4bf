/*
 * Keeps the chart's parts in keyed collections and turns the extents of their data into
 * rectangles, axis limits and tick spacings. The constructor creates the groups and axes under
 * fixed keys, and the layout looks them up by those keys. A caller adds series, sizes and fills
 * them, chooses which axes show and which limits are fixed, and then calls Adjust.
 * DataCoordToCoord reads the plot rectangle and limits that Adjust leaves, so it gives drawing
 * positions only afterwards, and changed data need another Adjust.
 */
#include "valmora/chart/rules/qdchart.h"

#include "platform/msg/errors.h"
#include "valmora/chart/rules/mdlMath.h"
#include "platform/msg/trapped.h"

#include <cfloat>
#include <cmath>

namespace {

// A running minimum starts here and a maximum at its negative, so an empty set ends with its
// minimum above its maximum, which Adjust tests for.
constexpr double kHuge = 1.79769313486231e308;

[[noreturn]] void subscriptError() { throw msg::error(msg::ErrSubscriptRange); }

} // namespace

QdFontRef& clsQdLabel::Font() const
{
    // Runs on const labels too, which is why font_ is mutable; a label whose font was set to null
    // gets a fresh default here.
    if (!font_)
        font_ = std::make_shared<QdFont>();
    return font_;
}

// --- collections ---

template <class T>
T* QdCollection<T>::Find(int position) const
{
    if (position < 1 || position > Count())
        return nullptr;
    return items_[static_cast<std::size_t>(position - 1)].item.get();
}

template <class T>
T* QdCollection<T>::Find(const std::string& key) const
{
    // An empty key marks an item added without one, so it finds nothing; this also lets Append
    // take more than one such item.
    if (key.empty())
        return nullptr;
    for (const Entry& e : items_)
        if (e.key == key)
            return e.item.get();
    return nullptr;
}

template <class T>
T& QdCollection<T>::Item(int position) const
{
    if (T* item = Find(position))
        return *item;
    subscriptError();
}

template <class T>
T& QdCollection<T>::Item(const std::string& key) const
{
    if (T* item = Find(key))
        return *item;
    throw msg::error(msg::ErrInvalidCall, " " + key);
}

template <class T>
void QdCollection<T>::Remove(int position)
{
    if (!Find(position))
        subscriptError();
    items_.erase(items_.begin() + (position - 1));
}

template <class T>
void QdCollection<T>::Remove(const std::string& key)
{
    for (auto it = items_.begin(); it != items_.end(); ++it)
        if (!key.empty() && it->key == key) {
            items_.erase(it);
            return;
        }
    throw msg::error(msg::ErrInvalidCall, " " + key);
}

template <class T>
T& QdCollection<T>::Append(std::unique_ptr<T> item, const std::string& sKey)
{
    if (Find(sKey))
        throw msg::error(msg::ErrKeyInUse, " " + sKey);
    items_.push_back({std::move(item), sKey});
    // The reference outlives later additions: growing the vector moves the owning pointers, not
    // the items.
    return *items_.back().item;
}

// The member functions above are defined in this source, so a collection of another type needs its
// own line here to link.
template class QdCollection<clsQdData>;
template class QdCollection<colQdChartGroup>;
template class QdCollection<clsQdAxis>;
template class QdCollection<clsQdChartLabel>;

clsQdData& colQdChartGroup::Add(const std::string& key, const std::string& sKey)
{
    auto item = std::make_unique<clsQdData>();
    item->Key = key;
    item->Parent = this;
    return Append(std::move(item), sKey);
}

colQdChartGroup& colQdChartGroups::Add(const std::string& sKey)
{
    auto group = std::make_unique<colQdChartGroup>();
    group->Key = sKey;
    group->Parent = this;
    return Append(std::move(group), sKey);
}

clsQdAxis& colQdAxes::Add(const std::string& key, const std::string& sKey)
{
    auto axis = std::make_unique<clsQdAxis>();
    axis->Key = key;
    axis->Parent = this;
    return Append(std::move(axis), sKey);
}

clsQdChartLabel& colQdChartLabels::Add(const std::string& key, const std::string& sKey)
{
    auto label = std::make_unique<clsQdChartLabel>();
    label->Key = key;
    return Append(std::move(label), sKey);
}

// --- series ---

clsQdPoint* clsQdData::MatchX(double x)
{
    // Points hold floats: 0.1 as a double differs from the stored 0.1f, so without narrowing it
    // would not be found.
    const float wanted = static_cast<float>(x);
    for (clsQdPoint& p : points_)
        if (p.X == wanted)
            return &p;
    return nullptr;
}

clsQdPoint& clsQdData::Series(std::int32_t index)
{
    if (index < 0 || index >= NumPoints())
        subscriptError();
    return points_[static_cast<std::size_t>(index)];
}

void clsQdData::SetNumPoints(std::int32_t n)
{
    if (n < 1)
        throw msg::error(msg::ErrInvalidCall, " NumPoints");
    // Old values are lost, and pointers from MatchX or Series no longer hold.
    points_.assign(static_cast<std::size_t>(n), clsQdPoint{});
}

namespace {

template <class Value>
double extent(const std::vector<clsQdPoint>& points, Value value, bool largest)
{
    double running = largest ? -kHuge : kHuge;
    for (const clsQdPoint& p : points) {
        const float v = value(p);
        if (largest ? v > running : v < running)
            running = v;
    }
    return running;
}

template <class Extent>
double groupExtent(const colQdChartGroup& group, Extent of, bool largest)
{
    double running = largest ? -kHuge : kHuge;
    for (const clsQdData& series : group) {
        const double v = of(series);
        if (largest ? v > running : v < running)
            running = v;
    }
    return running;
}

} // namespace

double clsQdData::XMax() const { return extent(points_, [](const clsQdPoint& p) { return p.X; }, true); }
double clsQdData::XMin() const { return extent(points_, [](const clsQdPoint& p) { return p.X; }, false); }
double clsQdData::YMax() const { return extent(points_, [](const clsQdPoint& p) { return p.Y; }, true); }
double clsQdData::YMin() const { return extent(points_, [](const clsQdPoint& p) { return p.Y; }, false); }

double colQdChartGroup::XMax() const { return groupExtent(*this, [](const clsQdData& s) { return s.XMax(); }, true); }
double colQdChartGroup::XMin() const { return groupExtent(*this, [](const clsQdData& s) { return s.XMin(); }, false); }
double colQdChartGroup::YMax() const { return groupExtent(*this, [](const clsQdData& s) { return s.YMax(); }, true); }
double colQdChartGroup::YMin() const { return groupExtent(*this, [](const clsQdData& s) { return s.YMin(); }, false); }

void colQdChartGroup::DataCoordToCoord(const clsQdPoint& ptData, clsQdPoint& pt) const
{
    const clsQdChartArea& area = Parent->Parent->ChartArea;
    const clsQdLocation& plot = area.PlotArea.Location;
    const clsQdAxis& x = area.Axes.Item("X");
    // Equal limits would divide by zero. With limits 0 to 10 and a plot 850 wide from 75, X 5
    // lands at 5 * 850 / 10 + 75 = 500.
    if (x.Max.Value != x.Min.Value)
        pt.X = static_cast<float>((ptData.X - x.Min.Value) * plot.Width / (x.Max.Value - x.Min.Value) + plot.Left);
    const clsQdAxis& y = area.Axes.Item(Key == "2" ? "Y2" : "Y");
    // The height is negated because drawing Y grows downward: with limits 0 to 10, Height 835 and
    // Bottom 920, value 10 lands at 85, the top edge.
    if (y.Max.Value != y.Min.Value)
        pt.Y = static_cast<float>((ptData.Y - y.Min.Value) * -plot.Height / (y.Max.Value - y.Min.Value) + plot.Bottom());
}

// --- chart and layout ---

clsQdChart::clsQdChart() : Font(std::make_shared<QdFont>())
{
    // Parents are raw pointers into this object, so a copied chart would point back at the first;
    // DataCoordToCoord climbs them from group to chart.
    ChartArea.Parent = this;
    ChartArea.Axes.Parent = &ChartArea;
    ChartGroups.Parent = this;
    ChartLabels.Parent = this;
    ChartGroups.Add("1");
    ChartGroups.Add("2");
    for (const char* key : {"X", "Y", "Y2"})
        ChartArea.Axes.Add(key, key);
}

int DecimalCount(double step)
{
    // For a step of 0.22 the logarithm is about -0.66, less 1 is -1.66, rounded -2, so two
    // decimals. The step has to be above 0, as zero has no finite logarithm.
    const double k = std::nearbyint(mdlMath::Log10(step) - 1); // halves to even
    return k >= 0 ? 0 : static_cast<int>(-k);
}

namespace {

// Limits that stay apart: a flat series (all values equal) is given a span of one unit
// around its value, so that the axis has a range and a positive spacing.
void spreadFlat(double& low, double& high)
{
    if (high == low) {
        low -= 0.5;
        high += 0.5;
    }
}

void setAxisLine(clsQdAxis& axis, std::int32_t u)
{
    axis.LineStyle.Color = surface::Rgb(0, 0, 255);
    axis.LineStyle.Pattern = 0;
    axis.LineStyle.Width = 2 * u;
    // Copies the spacing, so NumSpacing has to be set before the call.
    axis.GridLines.Spacing = axis.NumSpacing;
}

} // namespace

void clsQdChart::AdjustAxis(clsQdAxis& axis)
{
    const std::int32_t u = Unit;
    double low = axis.DataMin.Value;
    double high = axis.DataMax.Value;
    spreadFlat(low, high);
    const double span = high - low;
    int n = DecimalCount(span / 20);
    const double margin = 0.05 * span;
    if (axis.Min.IsDefault)
        axis.Min.Value = mdlMath::ToDigits(low - margin, n);
    if (axis.Max.IsDefault)
        axis.Max.Value = mdlMath::ToDigits(high + margin, n);
    const double range = axis.Max.Value - axis.Min.Value;
    axis.AnnotationPlacement = 0;
    axis.AnnotationRotation = 0;
    axis.LabelLineLength = 5 * u;
    axis.Title.Angle = 0;
    axis.Title.SetFont(Font);
    // Fixed limits in the wrong order leave no spacing to compute; the drawing skips
    // ticks it cannot step through.
    if (range > 0) {
        // Counted again, since a fixed limit can make the range far wider than the data's span.
        n = DecimalCount(range / 20);
        axis.LabelFormat = n > 0 ? "0." + std::string(static_cast<std::size_t>(n), '0') : "0";
        axis.NumSpacing = mdlMath::ToDigits(range / 20, n);
    }
    setAxisLine(axis, u);
}

// Works inward from the chart: at Unit 1 the header takes 10, the footer 5, the chart area runs
// from 10 to 995, and the plot starts at 75, 85 and measures 850 x 835. The axes follow, and a
// hidden one keeps its old values.
void clsQdChart::Adjust()
{
    const std::int32_t u = Unit;
    Location = {0, 0, 1000 * u, 1000 * u};
    MarginTop = MarginLeft = MarginBottom = MarginRight = 1000;

    clsQdLabel& header = Header.Label;
    header.Location = {Location.Left, Location.Top, Location.Width, 10 * u};
    header.Color = 0;
    header.SetFont(Font);

    clsQdLabel& footer = Footer.Label;
    footer.Location.Height = 5 * u;
    footer.Location.Left = Location.Left;
    footer.Location.Top = Location.Bottom() - footer.Location.Height;
    footer.Location.Width = Location.Width;
    footer.Color = 0;
    footer.SetFont(Font);

    clsQdLocation& area = ChartArea.Location;
    area.Left = header.Location.Left;
    area.Top = header.Location.Bottom();
    area.Width = header.Location.Width;
    area.Height = footer.Location.Top - area.Top;

    clsQdLocation& plot = ChartArea.PlotArea.Location;
    plot = {area.Left + 75 * u, area.Top + 75 * u, area.Width - 150 * u, area.Height - 150 * u};

    const colQdChartGroup& group1 = Group("1");
    const colQdChartGroup& group2 = Group("2");
    // A group whose series hold no points has no extents to take.
    auto hasData = [](const colQdChartGroup& g) { return g.Count() > 0 && g.XMin() <= g.XMax(); };

    clsQdAxis& x = Axis("X");
    if (x.IsShowing) {
        // Only group 1 sets the X range, though group 2 is drawn on the same axis. Without data
        // the extents stay as they were, 0 and 1 on a new axis.
        if (hasData(group1)) {
            x.DataMin.Value = group1.XMin();
            x.DataMax.Value = group1.XMax();
        }
        double low = x.Min.IsDefault ? x.DataMin.Value : x.Min.Value;
        double high = x.Max.IsDefault ? x.DataMax.Value : x.Max.Value;
        double dataLow = x.DataMin.Value;
        double dataHigh = x.DataMax.Value;
        // A single point at 5 becomes 4.5 to 5.5 in both pairs, and the limits round to 4 and 6;
        // unspread, both would be 5.
        if (high == low) {
            spreadFlat(low, high);
            spreadFlat(dataLow, dataHigh);
        }
        const double margin = 0.05 * (high - low);
        // Whole-number limits: distances 1.2 to 21.2 have a margin of 1, so 0.2 and 22.2 become 0
        // and 22.
        if (x.Min.IsDefault)
            x.Min.Value = mdlMath::ToDigits(dataLow - margin, 0);
        if (x.Max.IsDefault)
            x.Max.Value = mdlMath::ToDigits(dataHigh + margin, 0);
        x.AnnotationPlacement = 0;
        x.AnnotationRotation = 90;
        x.LabelFormat = "0.00";
        x.LabelLineLength = 5 * u;
        x.Title.Angle = 0;
        // Under the right end of the axis, below its turned labels: beside the plot the title
        // ran off the chart.
        x.Title.Location = {plot.Right() - 110 * u, plot.Bottom() + 50 * u, 50 * u, 50 * u};
        x.NumSpacing = 1;
        setAxisLine(x, u);
    }

    clsQdAxis& y = Axis("Y");
    if (y.IsShowing) {
        if (hasData(group1)) {
            y.DataMin.Value = group1.YMin();
            y.DataMax.Value = group1.YMax();
        }
        y.Title.Location = {plot.Left - 25 * u, plot.Top - 25 * u, 50 * u, 50 * u};
        AdjustAxis(y);
    }

    clsQdAxis& y2 = Axis("Y2");
    if (y2.IsShowing) {
        if (hasData(group2)) {
            y2.DataMin.Value = group2.YMin();
            y2.DataMax.Value = group2.YMax();
        }
        y2.Title.Location = {plot.Right() - 130 * u, plot.Top - 25 * u, 50 * u, 50 * u};
        AdjustAxis(y2);
    }

    // A quarter of the plot each way; nearbyint takes halves to even, so width 850 gives 212.5 and
    // then 212. AddChartLabels places the river's name by this position.
    Legend.Location = {plot.Left + 50 * u, plot.Top + 50 * u, static_cast<std::int32_t>(std::nearbyint(plot.Width / 4.0)),
                       static_cast<std::int32_t>(std::nearbyint(plot.Height / 4.0))};
    Legend.SetFont(Font);
}
