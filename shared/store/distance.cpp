/*
 * Compares distance marks through one open window, either in C++ or as SQL text whose two
 * placeholders take the bounds from WindowAt, low first.
 */
#include "shared/store/distance.h"

#include <cmath>

namespace store {

bool SameDistance(double a, double b)
{
    return a > b - kDistanceTolerance && a < b + kDistanceTolerance;
}

DistanceWindow WindowAt(double km)
{
    return {km - kDistanceTolerance, km + kDistanceTolerance};
}

std::string AtDistanceSql(const std::string& column)
{
    return "(" + column + " > ? AND " + column + " < ?)";
}

std::string SameDistanceSql(const std::string& a, const std::string& b)
{
    // The literal repeats kDistanceTolerance, so the two must change together.
    return "(" + a + " > " + b + " - 0.0001 AND " + a + " < " + b + " + 0.0001)";
}

std::int32_t MasterRowAt(jet::Database& db, const std::string& table, const std::string& river, int flag, double km)
{
    const DistanceWindow w = WindowAt(km);
    // A single 12.3 widens to about 12.3000002, which an equality test would miss but 12.2999 to
    // 12.3001 holds. With several matches, the lowest distance wins.
    const jet::Value id = db.scalar("SELECT レコード情報 FROM " + jet::quoteName(table) + " WHERE 支流名 = ? AND 情報管理フラグ = ? AND " +
                                        AtDistanceSql("距離標") + " ORDER BY 距離標",
                                    {river, flag, w.low, w.high});
    return id.isNull() ? -1 : std::int32_t(id.toLong());
}

storedvalue::Range RiverDistanceRange(jet::Database& db, const std::string& river)
{
    auto c = db.openCursor("SELECT MIN(距離標), MAX(距離標) FROM 河川マスターテーブル WHERE 支流名 = ? AND 情報管理フラグ IN (2, 3)",
                           {river});
    // Without GROUP BY the aggregates return one row even when nothing matches, so a null MIN
    // marks a river without sections.
    if (!c.next() || c.value(0).isNull())
        return storedvalue::Range::Any();
    return storedvalue::Range::Between(WindowAt(c.value(0).toDouble()).low, WindowAt(c.value(1).toDouble()).high);
}

} // namespace store
