#pragma once
// The steps a section load shares between the editors and the viewers: the section's row,
// the panel from it, the points with the transform and low-water indices and the vegetation
// patches crossing the section; and the step to the neighbouring section.
#include "valmora/sections/rules/sectionpanel.h"
#include "valmora/sections/rules/sectionstate.h"

#include "platform/jet/jet.h"

#include <optional>
#include <string>
#include <vector>

namespace sections {

// The section's row: 支流名, 距離標, 区間距離, (present) 測量年度 and the section columns,
// by record id and the kind's flag; none for id -1 or a record that is not there.
std::optional<jet::Recordset> SectionRow(jet::Database& db, SectionKind kind, std::int32_t id);

// The panel of the row; a pile distance that cannot be formed keeps `previous`'s text.
Panel PanelFromRow(SectionKind kind, jet::Recordset& row, const Panel& previous);

// Every coordinate row of the section in 順序 order (screen fields not set).
std::vector<SectionPoint> ReadPointRows(jet::Database& db, SectionKind kind, std::int32_t id);

// Where the vegetation's bank references come from. FirstCodedRows (present editor): the
// first row coded 1 or 2 from the left and 4 or 3 from the right, over every row.
// LastCodedPoints (planned editor and the viewers): the last listed point coded 1 (4), else
// the first row coded 2 (3), else the end point.
enum class BankRule { FirstCodedRows, LastCodedPoints };

enum class PointsLoad {
    NoRows,   // the section has no coordinate rows: no points
    NoExtent, // its distances or heights have no extent: no points
    Placed,
};

// The geometry a load builds aside in `section`: the coordinate rows of section `id` read
// from `points`, the first kMaxPoints of them placed on a picture of width x height with
// the transform and the low-water indices, and then the vegetation of `river` read from
// `work` whose stretch covers `km`, at most kMaxPatches. Without placed points the patches
// stay as they were.
PointsLoad LoadPointsAndPatches(jet::Database& points, jet::Database& work, SectionKind kind, std::int32_t id,
                                const std::string& river, float km, BankRule rule, double width, double height,
                                OpenSection& section);

enum class Direction { Upstream, Downstream };

// The first column of every row of the query, as record ids.
std::vector<std::int32_t> RecordIds(jet::Database& db, const std::string& sql, const std::vector<jet::Value>& params);

// The kind's section of `river` next to section `id` upstream (greater 距離標) or downstream,
// in the order of 距離標 and record id; none when `id` is not among them or is at that end.
std::optional<std::int32_t> NeighbourSection(jet::Database& db, SectionKind kind, const std::string& river,
                                             std::int32_t id, Direction direction);

} // namespace sections
