#pragma once
// The steps a section load shares between the editors and the viewers: the panel from the
// section's row, the points with the transform and low-water indices, the bank references
// and the vegetation patches crossing the section.
#include "sectionpanel.h"
#include "sectionstate.h"

#include "jet.h"

#include <string>
#include <vector>

namespace sections {

// The section's row: 支流名, 距離標, 区間距離, (present) 測量年度 and the section columns,
// by record id and the kind's flag; EOF when there is none.
jet::Recordset SectionRow(jet::Database& db, SectionKind kind, std::int32_t id);

// The panel of the row; a pile distance that cannot be formed keeps `previous`'s text.
Panel PanelFromRow(SectionKind kind, jet::Recordset& row, const Panel& previous);

struct Extents {
    double maxX = 0, minX = 0, maxY = 0, minY = 0;
};
// MAX and MIN of 距離 and 高さ of the section's coordinate rows; false when it has none.
bool ReadExtents(jet::Database& db, SectionKind kind, std::int32_t id, Extents& extents);
// Every coordinate row of the section in 順序 order (screen fields not set).
std::vector<SectionPoint> ReadPointRows(jet::Database& db, SectionKind kind, std::int32_t id);

// The transform for the picture and the first kMaxPoints rows on it with the low-water
// indices; false (no points) when the section has no extent.
bool PlacePoints(OpenSection& section, const std::vector<SectionPoint>& rows, const Extents& extents, double width,
                 double height);

struct BankReferences {
    double left = 0, right = 0;
};
// Present editor: the first row coded 1 or 2 from the left and 4 or 3 from the right, over
// every row. Planned editor and the viewers: the last listed point coded 1 (4), else the
// first coded 2 (3), else the end point.
BankReferences FirstCodedRows(const std::vector<SectionPoint>& rows);
BankReferences LastCodedPoints(const std::vector<SectionPoint>& points, const std::vector<SectionPoint>& rows);

// The vegetation of the river whose stretch covers the section's 距離標, at most kMaxPatches,
// placed on the section. `anyRow` tells whether the river has vegetation at all.
std::vector<VegetationPatch> ReadPatches(jet::Database& work, const std::string& river, float km,
                                         const BankReferences& references, double sectionMinimum,
                                         const OpenSection& section, bool& anyRow);

} // namespace sections
