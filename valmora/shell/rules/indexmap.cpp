#include "valmora/shell/rules/indexmap.h"

#include "platform/msg/errors.h"
#include "shared/common/messages.h"
#include "shared/common/twips.h"
#include "shared/store/workmdb.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

struct Pile {
    double X, Y;
};

// A surveyed pile, or none for a placeholder (an empty coordinate, or 0,0).
std::optional<Pile> ReadPile(const jet::Value& x, const jet::Value& y)
{
    if (x.isNull() || y.isNull())
        return std::nullopt;
    const Pile p{x.toDouble(), y.toDouble()};
    if (p.X == 0 && p.Y == 0)
        return std::nullopt;
    return p;
}

// A text in the picture's default font.
surface::Text label(surface::Point at, std::string text)
{
    surface::Text t;
    t.at = at;
    t.text = std::move(text);
    return t;
}

// Twips kept free around the map: a km label stands 150 twips right of its pile, a name
// 150 twips above it.
constexpr double LabelMargin = 600;

const char* const PileColumns = "[左岸杭座標(X)], [左岸杭座標(Y)], [右岸杭座標(X)], [右岸杭座標(Y)]";

} // namespace

namespace IndexMap {

bool GetIdxMax(jet::Database& work, const std::string& sectionTable, double W, double H, IndexMapTransform& t)
{
    return mdlMsgBox::Trapped("GetIdxMax", "警告", [&] {
        jet::Recordset rs = work.openRecordset(std::string("SELECT ") + PileColumns + " FROM " + jet::quoteName(sectionTable),
                                               jet::RecordsetType::Snapshot);
        std::optional<IndexMapTransform> e;
        for (; !rs.isEOF(); rs.MoveNext())
            for (int bank = 0; bank < 2; ++bank)
                if (const auto p = ReadPile(rs.field(2 * bank), rs.field(2 * bank + 1))) {
                    if (!e) {
                        e = IndexMapTransform{p->X, p->Y, p->X, p->Y};
                        continue;
                    }
                    e->maxX = std::max(e->maxX, p->X);
                    e->minX = std::min(e->minX, p->X);
                    e->maxY = std::max(e->maxY, p->Y);
                    e->minY = std::min(e->minY, p->Y);
                }
        if (!e)
            return true;
        // Fitted inside a margin and centred, so that the bank lines keep off the edges and the
        // names and km labels beside and above their piles stay in the picture.
        const double margin = std::min(W, H) > 4 * LabelMargin ? LabelMargin : 0;
        const double sx = e->maxX - e->minX > 0 ? (W - 2 * margin) / (e->maxX - e->minX) : 0;
        const double sy = e->maxY - e->minY > 0 ? (H - 2 * margin) / (e->maxY - e->minY) : 0;
        e->s = sx > 0 && sy > 0 ? std::min(sx, sy) : std::max(sx, sy);
        if (e->s == 0) // one place only: at one twip a unit
            e->s = 1;
        e->W = W;
        e->H = H;
        e->x0 = e->s * e->minX - (W - e->s * (e->maxX - e->minX)) / 2;
        e->y0 = e->s * e->minY - (H - e->s * (e->maxY - e->minY)) / 2;
        t = *e;
        return true;
    });
}

} // namespace IndexMap

namespace IndexMap {

surface::DisplayList DrawIdx(jet::Database& index, jet::Database& work, std::optional<SectionKind> danmenKind, int pitch, double W, double H,
                             IndexMapTransform& t)
{
    surface::DisplayList d;
    const surface::Pen pen{surface::kBlack, TwipsPerPixel};
    auto at = [&](const Pile& p) { return surface::Point{t.px(p.X), t.py(p.Y)}; };
    try {
        jet::Recordset rivers = index.openRecordset("SELECT 支流河川名 FROM 計算区間測量年度テーブル ORDER BY rowid",
                                                    jet::RecordsetType::Snapshot);
        if (rivers.isEOF())
            return d;
        if (!danmenKind)
            return d;
        const std::string table = mdlWorkMdb::DanmenTableName(*danmenKind);
        const int flag = sectionkind::ToFlag(*danmenKind);
        // Its box said why: the database is not read a second time for the same refusal.
        if (danmenKind == SectionKind::Present && !IndexMap::GetIdxMax(work, table, W, H, t))
            return d;
        const std::string T = jet::quoteName(table);
        for (; !rivers.isEOF(); rivers.MoveNext()) {
            jet::Recordset rs = work.openRecordset(
                "SELECT 河川マスターテーブル.支流名, 河川マスターテーブル.距離標, " + T + ".[左岸杭座標(X)], " + T +
                    ".[左岸杭座標(Y)], " + T + ".[右岸杭座標(X)], " + T +
                    ".[右岸杭座標(Y)] FROM 河川マスターテーブル, " + T +
                    " WHERE 河川マスターテーブル.支流名 = ? AND 河川マスターテーブル.レコード情報 = " + T +
                    ".レコード情報 AND 情報管理フラグ = ? ORDER BY 河川マスターテーブル.距離標",
                jet::RecordsetType::Snapshot, {rivers.field(0), flag});
            std::optional<Pile> left, right;
            bool named = false;
            for (bool first = true; !rs.isEOF(); rs.MoveNext(), first = false) {
                const auto nextLeft = ReadPile(rs.field(2), rs.field(3));
                const auto nextRight = ReadPile(rs.field(4), rs.field(5));
                // The name at the most downstream surveyed left pile.
                if (!named && nextLeft) {
                    const double x = t.px(nextLeft->X);
                    d.Add(label({W - x <= 1000 ? W - 1000 : x + 50, t.py(nextLeft->Y) - 150}, rs.field(0).toString()));
                    named = true;
                }
                if (!first) {
                    if (left && nextLeft)
                        d.Add(surface::Line{at(*left), at(*nextLeft), pen});
                    if (right && nextRight)
                        d.Add(surface::Line{at(*right), at(*nextRight), pen});
                    const double km = rs.field(1).toDouble();
                    const long whole = long(std::floor(km + 0.001));
                    if (nextRight && pitch != 0 && whole % pitch == 0 && km - std::floor(km) < 0.001)
                        d.Add(label({t.px(nextRight->X) + 150, t.py(nextRight->Y) - 50}, std::to_string(whole)));
                }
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
