#include "shared/store/structurefit.h"

#include "shared/common/numbers.h"

#include <cmath>

namespace store {

int StructureParameterOf(int kind, int item) { return kind == 2 && item == 7 ? 5 : item; }

std::optional<StructureOnSection> StructureMisfitAt(jet::Database& db, const std::string& river, double km, int kind,
                                                    const std::array<float, 7>& PSTR)
{
    struct Kind {
        int flag;
        const char* points;
        const char* name;
    };
    static const Kind kinds[] = {{2, "計画横断面図座標テーブル", "計画断面"}, {3, "現況横断面図座標テーブル", "現況断面"}};
    for (const Kind& k : kinds) {
        auto c = db.openCursor(std::string("SELECT m.距離標, m.測量年度, MIN(p.高さ), MAX(p.高さ) FROM 河川マスターテーブル AS m "
                                           "INNER JOIN ") +
                                   k.points +
                                   " AS p ON p.レコード情報 = m.レコード情報 WHERE m.支流名 = ? AND m.情報管理フラグ = ? AND "
                                   "m.距離標 >= ? AND m.距離標 <= ? GROUP BY m.レコード情報 ORDER BY m.距離標, m.測量年度",
                               {river, k.flag, km - eng::kStructureReach - 1e-6, km + eng::kStructureReach + 1e-6});
        while (c.next()) {
            // The engines place a structure by the marks as singles.
            if (!(std::abs(c.value(0).toSingle() - float(km)) <= eng::kStructureReach))
                continue;
            const eng::SectionHeights heights{c.value(2).toSingle(), c.value(3).toSingle()};
            eng::StructureFault fault = eng::StructureFaultOf(kind, PSTR, heights);
            if (fault.parameter == 0)
                continue;
            const std::string year = c.value(1).isNull() ? std::string() : " " + c.value(1).toString() + "年";
            const std::string text = std::string("河川構造物の高さまたは幅が断面に合いません: ") + k.name + year + " 距離標 " +
                                     numbers::Format(c.value(0).toSingle(), "0.000") + " " + fault.text;
            return StructureOnSection{std::move(fault), text};
        }
    }
    return std::nullopt;
}

} // namespace store
