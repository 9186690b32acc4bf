#pragma once
// The index map behind every screen: the bank lines of every river of the calculation
// range in plan, each river's name and whole-km labels at the chosen pitch, as a display
// list in the picture's twips; Form3's surface paints it.
#include "valmora/ground/surface/displaylist.h"
#include "platform/jet/jet.h"
#include "shared/store/sectionkind.h"

#include <optional>
#include <string>

struct IndexMapTransform {
    double maxX = 0, maxY = 0, minX = 0, minY = 0;
    double s = 0, x0 = 0, y0 = 0;
    double W = 0, H = 0;
    double px(double X) const { return s * X - x0; }
    double py(double Y) const { return H - (s * Y - y0); }
};

namespace IndexMap {
// Extents and scale from the surveyed piles of a section table of the work database for a
// picture of W x H twips: the map fits inside a margin (on a picture large enough for one)
// and is centred. A pile that is Null or at 0,0 is a placeholder and stays out of the
// extents; a table without surveyed piles leaves the transform as it was. An axis without
// extent takes the other's scale; a single place is centred. Errors are shown
// ("…GetIdxMax") and do not reach the caller: false after the box, the transform as it was.
[[nodiscard]] bool GetIdxMax(jet::Database& work, const std::string& sectionTable, double W, double H, IndexMapTransform& t);

// The map of the rivers of 計算区間測量年度テーブル for the section kind (none draws
// nothing). A river without sections of the kind is passed over;
// a placeholder pile breaks its bank line on both sides. A database error ends the drawing
// with the common error box; what was drawn until then is kept.
surface::DisplayList DrawIdx(jet::Database& index, jet::Database& work, std::optional<SectionKind> danmenKind, int pitch, double W, double H,
                             IndexMapTransform& t);
} // namespace IndexMap
