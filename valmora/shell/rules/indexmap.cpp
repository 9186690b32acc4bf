#include "indexmap.h"

#include "errors.h"
#include "messages.h"

#include <algorithm>
#include <cmath>

namespace {

// The old runtime's error for arithmetic on an empty value.

double number(const jet::Value& v)
{
    if (v.isNull())
        throw msg::error(msg::ErrInvalidUseOfNull);
    return v.toDouble();
}

struct Pile {
    double X, Y;
    bool atOrigin() const { return X == 0 && Y == 0; }
};

} // namespace

namespace KadoComm {

void GetIdxMax(jet::Database& work, const std::string& sectionTable, double W, double H, IndexMapTransform& t)
{
    try {
        const std::string T = jet::quoteName(sectionTable);
        jet::Recordset rs = work.openRecordset(
            "SELECT MAX([左岸杭座標(X)]),MAX([右岸杭座標(X)]),MAX([左岸杭座標(Y)]),MAX([右岸杭座標(Y)]),"
            "MIN([左岸杭座標(X)]),MIN([右岸杭座標(X)]),MIN([左岸杭座標(Y)]),MIN([右岸杭座標(Y)]) FROM " +
                T,
            jet::RecordsetType::Snapshot);
        if (rs.isEOF())
            return;
        for (int i = 0; i < 8; ++i)
            if (rs.field(i).isNull())
                return;
        t.maxX = std::max(rs.field(0).toDouble(), rs.field(1).toDouble());
        t.maxY = std::max(rs.field(2).toDouble(), rs.field(3).toDouble());
        t.minX = std::min(rs.field(4).toDouble(), rs.field(5).toDouble());
        t.minY = std::min(rs.field(6).toDouble(), rs.field(7).toDouble());
        const double sx = t.maxX - t.minX > 0 ? W / (t.maxX - t.minX) : 0;
        const double sy = t.maxY - t.minY > 0 ? H / (t.maxY - t.minY) : 0;
        t.s = std::min(sx, sy);
        t.x0 = t.s * t.minX;
        t.y0 = t.s * t.minY;
        t.W = W;
        t.H = H;
    } catch (const std::exception&) {
        mdlMsgBox::RunErrorBox("GetIdxMax", "警告");
    }
}

} // namespace KadoComm

namespace IndexMap {

IndexMapDrawing DrawIdx(jet::Database& index, jet::Database& work, int danmenKind, int pitch, double W, double H,
                        IndexMapTransform& t)
{
    IndexMapDrawing d;
    try {
        jet::Recordset rivers = index.openRecordset("SELECT 支流河川名 FROM 計算区間測量年度テーブル ORDER BY rowid",
                                                    jet::RecordsetType::Snapshot);
        if (rivers.isEOF())
            return d;
        std::string table;
        int flag = 0;
        if (danmenKind == 1) {
            table = "計画河道断面テーブル";
            flag = 2;
        } else if (danmenKind == 2) {
            table = "現況河道断面テーブル";
            flag = 3;
            KadoComm::GetIdxMax(work, table, W, H, t);
        } else {
            return d;
        }
        const std::string T = jet::quoteName(table);
        for (; !rivers.isEOF(); rivers.MoveNext()) {
            jet::Recordset rs = work.openRecordset(
                "SELECT 河川マスターテーブル.支流名, 河川マスターテーブル.距離標, " + T + ".[左岸杭座標(X)], " + T +
                    ".[左岸杭座標(Y)], " + T + ".[右岸杭座標(X)], " + T +
                    ".[右岸杭座標(Y)] FROM 河川マスターテーブル, " + T +
                    " WHERE 河川マスターテーブル.支流名 = ? AND 河川マスターテーブル.レコード情報 = " + T +
                    ".レコード情報 AND 情報管理フラグ = ? ORDER BY 河川マスターテーブル.距離標",
                jet::RecordsetType::Snapshot, {rivers.field(0), flag});
            if (rs.isEOF())
                return d; // the rivers after it stay undrawn
            Pile left{number(rs.field(2)), number(rs.field(3))};
            Pile right{number(rs.field(4)), number(rs.field(5))};
            const double nameX = W - t.px(left.X) <= 1000 ? W - 1000 : t.px(left.X) + 50;
            d.texts.push_back({nameX, t.py(left.Y) - 150, rs.field(0).toString()});
            for (rs.MoveNext(); !rs.isEOF(); rs.MoveNext()) {
                const Pile nextLeft{number(rs.field(2)), number(rs.field(3))};
                const Pile nextRight{number(rs.field(4)), number(rs.field(5))};
                for (auto [from, to] : {std::pair{left, nextLeft}, std::pair{right, nextRight}})
                    if (!from.atOrigin() && !to.atOrigin())
                        d.lines.push_back({t.px(from.X), t.py(from.Y), t.px(to.X), t.py(to.Y)});
                const double km = number(rs.field(1));
                const long whole = long(std::floor(km + 0.001));
                if (pitch != 0 && whole % pitch == 0 && km - std::floor(km) < 0.001)
                    d.texts.push_back({t.px(nextRight.X) + 150, t.py(nextRight.Y) - 50, std::to_string(whole)});
                left = nextLeft;
                right = nextRight;
            }
        }
    } catch (const std::exception&) {
        clszvErr().MsgBox_ErrMsg("ErrorHandler_DrawIdx");
    }
    return d;
}

} // namespace IndexMap
