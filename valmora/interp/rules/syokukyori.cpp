// Vegetation stretches and the dead-water zones below them, as distance ranges.
#include "valmora/interp/rules/autodanmen.h"

#include "shared/store/dbaccess.h"
#include "platform/msg/msg.h"
#include "shared/common/messages.h"
#include "valmora/interp/rules/worktables.h"

#include <cmath>
#include <stdexcept>

namespace AutoDanmen {
using namespace tables;

// `e` is the stretch's lower end in km, `w` its width in metres. For 12.5 and 30, half is 10 m, 10
// / tan 5° is 114.3 m, and the zone ends at 12.3857. A width under 10 would put the end upstream
// of `e`, so the caller asks only above its threshold.
float App_GetSisuiEnd(float e, float w)
{
    // Half the width beyond 10 m, spread at 5 degrees; every step held as a single.
    const float angle = 0.0872664600610733f;
    const float half = (w - 10.0f) / 2.0f;
    const float length = half / std::tan(angle);
    const float km = length / 1000.0f;
    return e - km;
}

bool App_GetSyokuKyoriDB(Databases db)
{
    return mdlMsgBox::Trapped("AutoDanmen App_GetSyokuKyoriDB", "エラー", [&] {
        mdlDb::DeleteQueryIfExists(db.result, "Delete SyokuKyori");
        if (!App_ClearTable("植生距離テーブル", "Delete SyokuKyori", db.result)) {
            msg::box("植生距離テーブルのクリアに失敗しました", msg::Exclamation, "エラー");
            return false;
        }
        // Ids can repeat across kinds in the master, so flag 5 keeps a river section that shares a
        // vegetation record's id out of the join.
        auto rs = db.work.openRecordset("SELECT m.支流名, m.距離標, v.レコード情報, v.植生長さ, v.植生幅 FROM 河川マスターテーブル AS m "
                                        "INNER JOIN 植生テーブル AS v ON m.レコード情報 = v.レコード情報 "
                                        "WHERE m.情報管理フラグ = 5 ORDER BY m.距離標",
                                        jet::RecordsetType::Snapshot);
        if (rs.isEOF()) {
            msg::box("本河川には植生データが存在しません", msg::Exclamation, "エラー");
            return false;
        }
        jet::Transaction resultTrans(db.result);
        for (; !rs.isEOF(); rs.MoveNext()) {
            // A Null distance or length ends the run before the commit, while a Null width only
            // means no dead-water zone.
            if (rs.field(1).isNull() || rs.field(3).isNull())
                throw jet::Error(94, "Null の使い方が不正です。");
            const float s = rs.field(1).toSingle();
            const float e = s - rs.field(3).toSingle() / 1000.0f;
            float d = e;
            // The margin lets a width stored a hair over 10, such as 10.00005, count as 10.
            if (!rs.field(4).isNull() && rs.field(4).toSingle() > 10.0001f) {
                d = App_GetSisuiEnd(e, rs.field(4).toSingle());
                if (d == -999.0f)
                    d = e;
            }
            // The start is stored as read; the two ends are rounded only here, after the zone was
            // computed from the unrounded `e`.
            db.result.execute("INSERT INTO 植生距離テーブル (河川名, 植生始まり, 植生終わり, 死水域終わり, レコード情報) VALUES (?, ?, ?, ?, ?)",
                              {rs.field(0), s, RoundKm3(e), RoundKm3(d), rs.field(2)});
        }
        mdlMsgBox::NotDurableWarning(resultTrans.commit());
        return true;
    });
}

} // namespace AutoDanmen
