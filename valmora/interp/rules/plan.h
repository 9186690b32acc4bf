#pragma once
// The plan view model every plan drawing shares: the listed sections, vegetation and
// structures of a stretch, the fit of pile coordinates onto a picture, the ratio of picture
// units to metres along the river, and the drawing of a stretch into a display list.
// No Qt and no database: readers fill a PlanView, the drawing only reads it.
#include "valmora/ground/surface/displaylist.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace plan {

struct XY {
    double x = 0;
    double y = 0;
    bool operator==(const XY&) const = default;
};
struct Segment {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

struct PlanSection {
    std::optional<double> LeftPileX, LeftPileY, RightPileX, RightPileY;
    double PicLeftX = 0, PicLeftY = 0, PicRightX = 0, PicRightY = 0;
    double Kyori = 0; // 距離標, km
    std::uint8_t LeftShisui = 0;  // bit 1: contraction ("S"), bit 2: expansion ("K")
    std::uint8_t RightShisui = 0;
    std::int32_t RecordId = 0;
    XY PicLeft() const { return {PicLeftX, PicLeftY}; }
    XY PicRight() const { return {PicRightX, PicRightY}; }
};

struct PlanVegetation {
    int AnchorIndex = 1;
    double StartOffset = 0; // km above the anchor section
    double LateralPos = 0;  // m; negative: measured from the right pile
    double Length = 0;      // m
    double Width = 0;       // m
    std::int32_t RecordId = 0;
};

// A vegetation row of the river as the readers give it, in descending 距離標.
struct VegetationRow {
    double Kyori = 0;      // km
    double Length = 0;     // 植生長さ, m
    double LateralPos = 0; // 横断位置, m
    double Width = 0;      // 植生幅, m
    std::int32_t RecordId = 0;
};

struct PlanViewTransform {
    double PlanScale = 0, PlanOffsetX = 0, PlanOffsetY = 0, PlanPicWidth = 0, PlanPicHeight = 0;
    double HeiCnvX(double x) const { return PlanScale * x - PlanOffsetX; }
    double HeiCnvY(double y) const { return PlanPicHeight - (PlanScale * y - PlanOffsetY); }
};

constexpr int kMaxPlanVegetation = 44;
constexpr int kMaxPlanStructures = 10;

// One view's complete state; each view (planned, present, the interpolated-section tool)
// owns one.
struct PlanView {
    std::vector<PlanSection> PlanSectionList;
    int PlanTargetIndex = -1;
    std::vector<PlanVegetation> PlanVegetationList;
    std::vector<PlanSection> PlanStructureList; // Kyori and the picture positions only
    PlanViewTransform transform;
    double PlanRatio = 0;
    int PlanSectionCount() const { return static_cast<int>(PlanSectionList.size()); }
};

// Geometry routines. A degenerate input (zero-length segment, 0 m, parallel lines) gives
// no result rather than a point that could be mistaken for one.
std::optional<double> GetKyoriHi(const Segment& s, double metres);
std::optional<XY> GetOdanXY(const Segment& s, double d);
std::optional<XY> ClcShisui(const Segment& s, double metres, double degrees);
std::optional<XY> GetKoutenXY(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4);

// Read-time steps, in the order a read calls them.
void HeiZhyChkK(PlanView& view);
// Fits the transform to the listed piles on a picture of the given inner size. An axis
// without extent takes the other axis's scale and is centred; a single point is centred at
// scale 1. False only when nothing is listed. The piles fill at most 1/margin of each axis.
bool FitPlanTransform(PlanView& view, double picWidth, double picHeight, double margin = 1.2);
void ConvertPlanSections(PlanView& view);
void CalcPlanRatio(PlanView& view);
void PlaceVegetation(PlanView& view, const std::vector<VegetationRow>& rows);
// The structures' distances, at most kMaxPlanStructures of them.
void ListStructures(PlanView& view, const std::vector<double>& kyori);

// The drawing. Pen widths are in twips (one pixel is 15).
struct PictureSize {
    double outerWidth = 0, outerHeight = 0; // the picture control's outer size, for the bar
};
// Draws the zone of a bank ('L'/'R') and kind ('S'/'K') at listed section i.
using ZoneDrawer = std::function<void(int i, char bank, char kind, surface::DisplayList& out)>;
// Sections, bank lines, labels, and, through `zone` when given, the dead-water zones of the
// sections between the first and the last.
void HeiZhyDraw(const PlanView& view, surface::DisplayList& out, const ZoneDrawer& zone = {});
void HeiScaleDraw(const PlanView& view, const PictureSize& picture, surface::DisplayList& out);
void HeiSyoDraw(const PlanView& view, surface::DisplayList& out);
void HeiKasDraw(PlanView& view, surface::DisplayList& out);

// The band rows of one vegetation entry: each row's two edges where the band crosses a line.
struct BandRow {
    XY a, b;
};
std::vector<BandRow> VegetationBandRows(const PlanView& view, const PlanVegetation& e);

} // namespace plan
