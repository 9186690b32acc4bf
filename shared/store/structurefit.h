#pragma once
// A structure held to the sections its run reads, where it is typed: the rule the engines stop
// on (`eng::StructureFaultOf`), applied to the river's sections of the survey year and kind the
// reach computes, within the engines' reach of its distance mark. Where no reach takes the
// river (the data program knows none), a structure is held to its items' quantities alone: which
// survey it stands on is known only to the run, whose check before it starts holds it there.
#include "engines/common/structurefit.h"
#include "platform/jet/jet.h"
#include "shared/store/sectionkind.h"

#include <array>
#include <optional>
#include <string>

namespace store {

struct StructureOnSection {
    eng::StructureFault fault; // its parameter, PSTR(1) .. PSTR(7)
    // "河川構造物の高さまたは幅が断面に合いません: 現況断面 2005年 距離標 9.000 堰天端高=120 上限=114"
    std::string text;
};

// The sections a run reads of a river: its survey year and kind.
struct RunSections {
    SectionKind kind;
    int year;
};

// The survey year and kind the reach (計算区間測量年度テーブル of the index database) computes
// the river with; nothing when the reach does not take the river.
std::optional<RunSections> RunSectionsOf(jet::Database& index, const std::string& river);

// The fault of a structure of the kind (構造物フラグ 1 to 4) with the parameters PSTR on the first
// section of the river (in a database in the master layout) of the run's year and kind within
// the reach of km that does not hold it; nothing when each holds it, none stands there or no
// run is given.
std::optional<StructureOnSection> StructureMisfitAt(jet::Database& db, const std::string& river, double km, int kind,
                                                    const std::array<float, 7>& PSTR,
                                                    const std::optional<RunSections>& run);

} // namespace store
