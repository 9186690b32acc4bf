#pragma once
// Drawing a laid-out chart into a display list: plot box, legend, series, the mask that
// hides what runs outside the plot area, header, footer, axes and labels.
#include "valmora/ground/surface/displaylist.h"
#include "valmora/chart/rules/qdchart.h"

#include <vector>

// Draws the chart on top of what the list holds, in the chart's own units.
void QdDrawChart(clsQdChart& cht, surface::DisplayList& list);

// The values start + i * step (i = 0, 1, …) that lie within lo … hi (hi itself only when
// hiIncluded), computed from the index so that a tiny or zero step cannot run away; none
// when the step is 0 or not finite or the values would pass kMaxTicks.
constexpr int kMaxTicks = 5000;
std::vector<double> StepValues(double start, double step, double lo, double hi, bool hiIncluded);

// The values at which the Y2 ticks stand: from Min to Max by NumSpacing, or, with TickOn
// fixed, every NumSpacing through TickOn (rising first, then falling) within the limits.
std::vector<double> Y2TickValues(const clsQdAxis& y2);

// Where a picture of w x h units goes on a page of pageWidth x pageHeight: the left and
// top margins, scaled to fill the page inside the margins with its proportions kept.
struct PrintPlacement {
    double left, top, width, height;
};
PrintPlacement PlaceOnPage(double pageWidth, double pageHeight, const clsQdChart& margins, double w, double h);
