#pragma once
// The small geometry of the section pictures and the drawing of an open section into a
// display list in twips: the section line, deepest bed, axes with ticks, water line,
// coded points, vegetation patches and roughness change marks.
#include "valmora/sections/rules/sectionstate.h"

#include <optional>
#include <string>
#include <utility>

namespace sections {

struct Segment {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

namespace colours {
constexpr surface::Colour Axis = surface::Rgb(128, 0, 255);
constexpr surface::Colour NoRoughness = surface::Rgb(255, 0, 0);
constexpr surface::Colour Blue = surface::Rgb(0, 0, 255);
constexpr surface::Colour Green = surface::Rgb(0, 255, 0);
} // namespace colours

// The second end of the segment turned about the first by `angle` degrees.
surface::Point ClcRotate(const Segment& s, double angle);
// The wings of an arrowhead with its tip at (x, y): kind 0 points right, 1 up.
void ClcArrowXY(int kind, double x, double y, surface::Point& wing1, surface::Point& wing2);
// Where the segment meets the line x = q (ends included); a vertical segment gives y1.
std::optional<surface::Point> ChkCrossV(const Segment& s, double q);
// Where the segment meets the line y = p.
std::optional<surface::Point> ChkCrossH(const Segment& s, double p);

// The patch's outline over the section's points, in picture units (y downwards).
PatchOutline ClcSyokuG(const std::vector<SectionPoint>& points, double centreX, double width, double height,
                       double branch, double baseY);
// The outline of a patch from its section values through the transform.
void PlacePatch(VegetationPatch& patch, const std::vector<SectionPoint>& points, const SectionViewTransform& t);

// One line of a picture, solid unless `style` says otherwise.
void AddLine(surface::DisplayList& list, surface::Point a, surface::Point b, surface::Colour colour,
             surface::LineStyle style = surface::LineStyle::Solid);

// The section line, its deepest bed, the axes and the water line; returns the deepest bed
// height (0 when no segment has a roughness).
double DrawSection(const OpenSection& section, surface::DisplayList& list);
void DrawVerticalTicks(const SectionViewTransform& t, double ax, surface::DisplayList& list);
void DrawHorizontalTicks(const SectionViewTransform& t, double ay, surface::DisplayList& list);
void DrawPatch(const VegetationPatch& patch, surface::Colour colour, surface::DisplayList& list);
void DrawRoughnessMark(double x, double y, surface::Colour colour, surface::DisplayList& list);
// A blue X wherever the roughness changes along the section.
void MarkRoughnessChanges(const OpenSection& section, surface::DisplayList& list);
void MarkCodedPoints(const OpenSection& section, surface::DisplayList& list);

// The cursor read-out of a picture position: distance and height, "#####0.000".
std::pair<std::string, std::string> CursorText(const SectionViewTransform& t, double x, double y);

// The picture cleared and drawn with the section and its patches only; returns the deepest
// bed, 0 for a section without points.
double DrawSectionAndPatches(const OpenSection& section, surface::DisplayList& list);
// The editor's whole picture, cleared first; returns the deepest bed as the panel shows it.
std::string Redraw(const OpenSection& section, surface::DisplayList& list);

} // namespace sections
