#pragma once
// A structure held to the sections it stands on, where it is typed or imported: the rule the
// engines stop on (`eng::StructureFaultOf`), applied to the river's sections of either kind and
// of every survey year within the engines' reach of its distance mark, since a run may take any
// of them. A structure where no section stands yet is held to nothing more than its own items.
#include "engines/common/structurefit.h"
#include "platform/jet/jet.h"

#include <array>
#include <optional>
#include <string>

namespace store {

struct StructureOnSection {
    eng::StructureFault fault; // its parameter, PSTR(1) .. PSTR(7)
    // "河川構造物の高さまたは幅が断面に合いません: 計画断面 2004年 距離標 9.000 堰天端高=1 最深河床高=14"
    std::string text;
};

// The first section of the river (in a database in the master layout) within the reach of km
// that does not hold a structure of the kind (構造物フラグ 1 to 4) with the parameters PSTR;
// nothing when each holds it or none is there.
std::optional<StructureOnSection> StructureMisfitAt(jet::Database& db, const std::string& river, double km, int kind,
                                                    const std::array<float, 7>& PSTR);

// The parameter PSTR(n) of the engines that holds the column 項目１ .. 項目７ of a structure of the
// kind: 項目７, the number of piers, is the fifth of a pier; every other item its own.
int StructureParameterOf(int kind, int item);

} // namespace store
