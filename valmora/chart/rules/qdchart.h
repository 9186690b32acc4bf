#pragma once
// The chart object model: a chart with header, footer, legend, a chart area holding the
// plot area and the axes "X", "Y" and "Y2", two groups of series ("1" on X and Y, "2" on X
// and Y2) and free labels. Positions are whole drawing units (1000 x 1000 times `Unit`,
// y downward); data are single precision, limits double. Parents own their children.
#include "valmora/ground/surface/displaylist.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using QdColour = surface::Colour;

struct QdFont {
    std::string Name = "ＭＳ Ｐゴシック";
    double Size = 9;
};
// Fonts are shared: changing one changes it wherever it was assigned.
using QdFontRef = std::shared_ptr<QdFont>;

// A point of a chart series.
struct clsQdPoint {
    float X = 0;
    float Y = 0;
};

// A rectangle of the chart, in drawing units.
struct clsQdLocation {
    std::int32_t Left = 0, Top = 0, Width = 0, Height = 0;
    std::int32_t Bottom() const { return Top + Height; }
    std::int32_t Right() const { return Left + Width; }
};

// A line's width, pattern and colour.
struct clsQdLineStyle {
    std::int32_t Width = 0; // drawing units, 0 the thinnest
    std::int16_t Pattern = 0; // 0 solid, 1 dash, 2 dot, 3 dash-dot, 4 dash-dot-dot
    QdColour Color = 0;
};

// A value layout computes unless someone fixed it (IsDefault false).
struct clsQdDerivedDouble {
    double Value = 0;
    bool IsDefault = true;
};

// A text of the chart with its font, colour and angle.
struct clsQdLabel {
    QdColour Color = 0;
    float Angle = 0;
    std::string Text;
    clsQdLocation Location; // only Left and Top place the text
    QdFontRef& Font() const; // a new default font on first use
    void SetFont(QdFontRef font) { font_ = std::move(font); }

private:
    mutable QdFontRef font_;
};

// An axis's grid lines.
struct clsQdGridLines {
    bool IsShowing = true;
    clsQdLineStyle LineStyle;
    double Spacing = 0;
};

class colQdAxes;

// A chart axis: range, ticks, labels and grid.
struct clsQdAxis {
    std::string Key;
    colQdAxes* Parent = nullptr;
    clsQdDerivedDouble BaseLine;
    clsQdDerivedDouble TickOn;
    bool IsShowing = true;
    clsQdGridLines GridLines;
    clsQdLineStyle LineStyle;
    clsQdLabel Title;
    std::int32_t LabelLineLength = 0;
    std::string LabelFormat;
    float AnnotationRotation = 0;
    std::int32_t AnnotationPlacement = 0;
    double NumSpacing = 0;
    clsQdDerivedDouble DataMin{0};
    clsQdDerivedDouble DataMax{1};
    clsQdDerivedDouble Min{0};
    clsQdDerivedDouble Max{1};
};

class colQdChartGroup;

// One data series.
class clsQdData {
public:
    std::string Key;
    colQdChartGroup* Parent = nullptr;
    bool LegendIsShowing = false;
    clsQdLineStyle LineStyle;

    // The first point whose X equals x at single precision, or none.
    clsQdPoint* MatchX(double x);
    double XMax() const;
    double XMin() const;
    double YMax() const;
    double YMin() const;
    clsQdPoint& Series(std::int32_t index); // 0-based; fails outside 0 … NumPoints - 1
    std::int32_t NumPoints() const { return static_cast<std::int32_t>(points_.size()); }
    // Re-creates all points at (0, 0); fails below 1.
    void SetNumPoints(std::int32_t n);

private:
    std::vector<clsQdPoint> points_;
};

// Elements in insertion order, reached by 1-based position or by a key held at most once.
template <class T>
class QdCollection {
public:
    int Count() const { return static_cast<int>(items_.size()); }
    T* Find(int position) const;
    T* Find(const std::string& key) const;
    T& Item(int position) const; // fails when absent
    T& Item(const std::string& key) const;
    void Remove(int position);
    void Remove(const std::string& key);

    auto begin() const { return Iter{items_.begin()}; }
    auto end() const { return Iter{items_.end()}; }

protected:
    T& Append(std::unique_ptr<T> item, const std::string& sKey); // fails on a repeated key

private:
    struct Entry {
        std::unique_ptr<T> item;
        std::string key; // "" when added without one
    };
    struct Iter {
        typename std::vector<Entry>::const_iterator it;
        T& operator*() const { return *it->item; }
        Iter& operator++() { ++it; return *this; }
        bool operator!=(const Iter& o) const { return it != o.it; }
    };
    std::vector<Entry> items_;
};

class clsQdChart;
class colQdChartGroups;

// A group of series drawn together.
class colQdChartGroup : public QdCollection<clsQdData> {
public:
    std::string Key;
    colQdChartGroups* Parent = nullptr;
    clsQdData& Add(const std::string& key, const std::string& sKey);
    // None when there is no such series.
    clsQdData* Item(int position) const { return Find(position); }
    clsQdData* Item(const std::string& key) const { return Find(key); }
    double YMin() const;
    double YMax() const;
    double XMin() const;
    double XMax() const;
    // Writes the drawing position of the data point into pt through the X axis and this
    // group's vertical axis; a coordinate whose axis has Max = Min is left as it was.
    void DataCoordToCoord(const clsQdPoint& ptData, clsQdPoint& pt) const;
};

// The chart's series groups.
class colQdChartGroups : public QdCollection<colQdChartGroup> {
public:
    clsQdChart* Parent = nullptr;
    colQdChartGroup& Add(const std::string& sKey);
};

class clsQdChartArea;

// The chart area's axes.
class colQdAxes : public QdCollection<clsQdAxis> {
public:
    clsQdChartArea* Parent = nullptr;
    clsQdAxis& Add(const std::string& key, const std::string& sKey);
};

// A free label on the chart.
struct clsQdChartLabel {
    std::string Key;
    clsQdLineStyle LineStyle;
    clsQdLabel Label;
    std::int32_t Offset = 0; // leader line length in drawing units
    clsQdPoint AttachCoord; // drawing units
};

// The chart's free labels.
class colQdChartLabels : public QdCollection<clsQdChartLabel> {
public:
    clsQdChart* Parent = nullptr;
    clsQdChartLabel& Add(const std::string& key, const std::string& sKey);
};

// A filled area's colours.
struct clsQdInterior {
    QdColour ForegroundColor = 0;
    QdColour BackgroundColor = surface::kWhite;
};

// The plotted area inside the axes.
struct clsQdPlotArea {
    clsQdLocation Location;
};

// The chart area: the axes and the plot area.
class clsQdChartArea {
public:
    clsQdChart* Parent = nullptr;
    clsQdInterior Interior;
    colQdAxes Axes;
    clsQdLocation Location;
    clsQdPlotArea PlotArea;
};

// The chart's title.
struct clsQdHeader {
    clsQdLabel Label;
};
using clsQdFooter = clsQdHeader;

// The chart's legend.
struct clsQdLegend {
    QdFontRef& Font() { return label_.Font(); }
    void SetFont(QdFontRef font) { label_.SetFont(std::move(font)); }
    clsQdLocation Location;

private:
    clsQdLabel label_; // holds the font
};

// The chart: groups, areas, labels, header and legend.
class clsQdChart {
public:
    clsQdChart();
    clsQdChart(const clsQdChart&) = delete;
    clsQdChart& operator=(const clsQdChart&) = delete;

    std::int32_t MarginBottom = 0, MarginRight = 0, MarginLeft = 0, MarginTop = 0;
    colQdChartGroups ChartGroups;
    std::int32_t Unit = 1;
    colQdChartLabels ChartLabels;
    clsQdLocation Location;
    clsQdLegend Legend;
    clsQdFooter Footer;
    clsQdChartArea ChartArea;
    clsQdHeader Header;
    QdFontRef Font;

    // Lays the chart out: rectangles, margins, data extents, automatic limits, formats and
    // spacings of the axes that show.
    void Adjust();

    clsQdAxis& Axis(const std::string& key) const { return ChartArea.Axes.Item(key); }
    colQdChartGroup& Group(const std::string& key) const { return ChartGroups.Item(key); }

private:
    void AdjustAxis(clsQdAxis& axis);
};

// The decimals shown for ticks of a positive step (0.615 → 1, 0.04 → 2, 7.5 → 0).
int DecimalCount(double step);
