/*
 * Sums the area between the bed and a water level one segment at a time: a trapezoid where the
 * segment is submerged, a triangle where the level cuts it.
 */
#include "valmora/sections/rules/sectionarea.h"

#include "shared/common/numbers.h"

#include <cmath>

namespace sections {

float WetArea(double x1, double y1, double x2, double y2, double level)
{
    const double d1 = y1 - level, d2 = y2 - level, b = x2 - x1;
    double area = 0;
    if (d1 <= 0 && d2 <= 0) {
        area = (std::fabs(d1) + std::fabs(d2)) * b / 2;
    } else if (d2 < 0 && 0 <= d1) {
        // c is the submerged share of the segment. From (0, 10) to (10, 0) at level 5 it is 0.5,
        // giving -10 * 10 / 2 * 0.25 = -12.5, and fabs makes it 12.5.
        const double c = d2 / (d2 - d1);
        area = (d2 - d1) * b / 2 * c * c;
    } else if (d1 < 0 && 0 <= d2) {
        const double c = d1 / (d2 - d1);
        area = (d2 - d1) * b / 2 * c * c;
    }
    return float(std::fabs(area));
}

} // namespace sections

namespace sections {

double SectionArea(const std::vector<SectionPoint>& points, double level)
{
    double total = 0;
    // Written as i + 1 < size so that an empty list does not wrap below zero.
    for (std::size_t i = 0; i + 1 < points.size(); ++i)
        if (points[i].roughness > 0)
            total += sections::WetArea(points[i].distance, points[i].height, points[i + 1].distance,
                                          points[i + 1].height, level);
    return total;
}

std::optional<std::string> AreaText(const std::vector<SectionPoint>& points, const std::string& levelText)
{
    const auto level = numbers::Convert(levelText);
    if (!level)
        return std::nullopt;
    return numbers::Format(SectionArea(points, *level), "#####0.000");
}

} // namespace sections
