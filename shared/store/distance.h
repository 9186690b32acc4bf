#pragma once
// Distance marks (距離標, From/To km) are single-precision kilometres: a float cannot hold
// 0.1 or 12.3, so two marks are the same place when they lie within 0.0001 km of each
// other, never when their doubles are equal. Every lookup of a section at a distance goes
// through these helpers.
#include "platform/jet/jet.h"
#include "shared/common/storedvalue.h"

#include <cstdint>
#include <string>

namespace store {

inline constexpr double kDistanceTolerance = 0.0001;

// True when the two marks are the same place.
bool SameDistance(double a, double b);

// The bounds of the place km: a mark is there when it lies strictly between them.
struct DistanceWindow {
    double low;
    double high;
};
DistanceWindow WindowAt(double km);

// "(<column> > ? AND <column> < ?)": bind WindowAt(km).low and .high.
std::string AtDistanceSql(const std::string& column);
// "(<a> > <b> - 0.0001 AND <a> < <b> + 0.0001)": two columns at the same place, for joins.
std::string SameDistanceSql(const std::string& a, const std::string& b);

// The record id of the row of a table in the master layout (河川マスターテーブル and its
// work, save and output copies) of the river and 情報管理フラグ at km; -1 when none.
std::int32_t MasterRowAt(jet::Database& db, const std::string& table, const std::string& river, int flag, double km);

// The distances a river's sections span (planned or present, in the master layout), each end
// widened by the tolerance; any distance when the river has no section.
storedvalue::Range RiverDistanceRange(jet::Database& db, const std::string& river);

} // namespace store
