#pragma once
// Sudden expansion ("K") and contraction ("S") points and their dead-water zones: the
// bend grading of the bank lines, the point search into 急拡急縮地点テーブル, the switch of
// a zone's bit in the section row, and the zone geometry the plan views draw.
#include "valmora/interp/rules/plan.h"
#include "shared/store/sectionkind.h"

#include "platform/jet/jet.h"

#include <optional>
#include <string>
#include <vector>

namespace shisui {

using plan::XY;

// The section table of a kind and its 情報管理フラグ.
struct SectionTable {
    std::string table;
    int flag = 0;
};
SectionTable SectionTableFor(SectionKind danmenKind);
// The section rows of a river (first parameter) and kind (second) joined with the master
// table, with a condition on 河川マスターテーブル.距離標 and an order suffix (" DESC" or
// empty); `top` is "" or "TOP n". The texts are fixed; every value is bound.
std::string SectionQuery(const SectionTable& t, const std::string& top, const std::string& condition, const std::string& order);

// 死水域設定 bits: 1 the contraction zone, 2 the expansion zone.
int ShisuiBit(char kind);
bool ShisuiOn(int value, char kind);

// The grade of the bend at b of the bank line a → b → c: 2 (26° or more), 1 (5° or more),
// 0; only a bend towards the bank's own side counts.
int ChkKyusyuku(XY a, XY b, XY c, char bank);

// A section as the dead-water search reads it.
struct ShisuiSection {
    double LeftPileX = 0, LeftPileY = 0, RightPileX = 0, RightPileY = 0, Kyori = 0;
    XY Pile(char bank) const { return bank == 'L' ? XY{LeftPileX, LeftPileY} : XY{RightPileX, RightPileY}; }
};
// A point's section, its neighbour (above for "K", below for "S") and up to three
// following sections (below for "K", above for "S"), nearest first.
struct ShisuiGeom {
    ShisuiSection Neighbour;
    ShisuiSection Point;
    std::vector<ShisuiSection> NextSections;
};

enum class LoadStatus { Loaded, NoPoint, NoNeighbours };
struct LoadedGeom {
    LoadStatus status = LoadStatus::NoPoint;
    ShisuiGeom geom;
};
// Loads the geometry of a point from the section table of the given kind. Shows nothing, so
// that no box opens in the middle of a drawing.
LoadedGeom App_GetCheckDanmen(jet::Database& work, SectionKind danmenKind, const std::string& river, double kyori, char kind);

std::optional<XY> App_GetKoutenXY(XY p1, XY p2, XY p3, XY p4);
// The end of the 100 m ray from the segment's first point, continuing the segment from its
// second point and turned by the angle; none for 0 m.
std::optional<XY> App_ClcShisuiRay(const plan::Segment& s, double dist, double deg);

// Where the boundary ray of a bank and kind crosses the bank line between two following
// sections: the crossing C, and g with the crossed segment running from following section
// g − 1 to g; ChkKyori the distances of the following sections examined.
struct Crossing {
    XY C;
    int g = 0;
    std::vector<double> ChkKyori;
};
std::optional<Crossing> CheckCrossing(const ShisuiGeom& geom, char bank, char kind);

// The geometry with every coordinate converted to picture units.
ShisuiGeom ToPicture(const ShisuiGeom& geom, const plan::PlanViewTransform& t);

// The point search over every river of the work database; rebuilds 急拡急縮地点テーブル in
// one transaction. False when there are no coordinate rows (the table is left empty).
[[nodiscard]] bool SearchKyusyukuKyukaku(jet::Database& work, jet::Database& index, SectionKind danmenKind);

// The list lines, in レコード番号 order; empty when the table is.
std::vector<std::string> ListLines(jet::Database& index);

struct ChosenPoint {
    std::string river;
    double kyori = 0; // rounded to 0.001 km
    char bank = 'L';
    char kind = 'K';
    bool shisui = false;
};
// The row at a list position, or none.
std::optional<ChosenPoint> PointAt(jet::Database& index, int position);

// Switches the zone of a point on or off: sets or clears its bit on the value stored in the
// section row (so a stale list cannot write a value outside 0 … 3), and sets the listed
// 死水域 to match.
void ChangeShisuiValue(jet::Workspace& ws, jet::Database& work, jet::Database& index, SectionKind danmenKind,
                       const ChosenPoint& point, bool on);

} // namespace shisui

namespace shisui {

// One zone of listed section i of a plan view, from its geometry in pile coordinates: the
// outline between the boundary ray and the bank where the ray meets the bank (red), else
// the ray itself (dotted blue).
void DrawShisuiZone(const plan::PlanView& view, int i, char bank, char kind, const ShisuiGeom& geom, surface::DisplayList& out);

// HeiZhyDraw with the zones loaded from the view's own section kind; a zone whose geometry
// cannot be loaded is left out and the drawing goes on. A zone without the sections it is
// bounded by is told once, after the drawing.
void HeiZhyDrawWithZones(const plan::PlanView& view, jet::Database& work, SectionKind danmenKind, const std::string& river,
                         surface::DisplayList& out);

} // namespace shisui
