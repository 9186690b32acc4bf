/*
 * Finds sharp bends in a river's bank lines, records them as expansion ('K') and contraction ('S')
 * points, and draws their dead-water zones on a plan view. The search grades the middle one of
 * three successive sections and numbers the points from 0; a list position leads back to its point
 * through that number. A zone's on/off state is held twice, as a bit in the section row and as a
 * mark in the index table, so switching writes both in one transaction. Drawing reloads the
 * surrounding sections, converts them to picture units and intersects a boundary ray with the
 * bank.
 */
#include "valmora/interp/rules/shisui.h"

#include "shared/common/messages.h"
#include "platform/msg/msg.h"
#include "shared/common/basString2.h"
#include "shared/common/numbers.h"
#include "shared/common/twips.h"
#include "shared/store/workmdb.h"

#include <cmath>

namespace shisui {

// The condition goes into the text verbatim after the river and flag placeholders, so its own
// values must be bound third and later.
std::string SectionQuery(const SectionTable& t, const std::string& top, const std::string& condition, const std::string& order)
{
    return "SELECT " + top + " 河川マスターテーブル.距離標, " + t.table + ".* FROM 河川マスターテーブル INNER JOIN " + t.table +
           " ON 河川マスターテーブル.レコード情報 = " + t.table +
           ".レコード情報 WHERE 河川マスターテーブル.支流名 = ? AND 河川マスターテーブル.情報管理フラグ = ? AND " + condition +
           " ORDER BY 河川マスターテーブル.距離標" + order;
}

namespace {

ShisuiSection ReadSection(const jet::Recordset& rs)
{
    // The values fill ShisuiSection by position, so this order must follow the order of its
    // fields.
    return {rs["左岸杭座標(X)"].toDouble(), rs["左岸杭座標(Y)"].toDouble(), rs["右岸杭座標(X)"].toDouble(),
            rs["右岸杭座標(Y)"].toDouble(), rs["距離標"].toDouble()};
}

// A pile that is Null or at 0,0 stands for "not surveyed".
bool Placeholder(const jet::Value& x, const jet::Value& y)
{
    // Both coordinates must be 0: a pile at (1.0, 0) is a real one and stays in the search.
    return x.isNull() || y.isNull() || (x.toDouble() == 0 && y.toDouble() == 0);
}

const char* SettingColumn(char bank) { return bank == 'L' ? "左岸死水域設定" : "右岸死水域設定"; }

} // namespace

SectionTable SectionTableFor(SectionKind danmenKind)
{
    return {mdlWorkMdb::DanmenTableName(danmenKind), sectionkind::ToFlag(danmenKind)};
}

int ShisuiBit(char kind) { return kind == 'S' ? 1 : 2; }

// Equivalent to testing the bit for the stored range 0 to 3: 3 has both zones on, 1 only the
// contraction, 2 only the expansion.
bool ShisuiOn(int value, char kind) { return kind == 'S' ? value % 2 == 1 : value >= 2; }

int ChkKyusyuku(XY a, XY b, XY c, char bank)
{
    const float d1x = float(b.x - a.x), d1y = float(b.y - a.y);
    const float d2x = float(c.x - b.x), d2y = float(c.y - b.y);
    const double l1 = std::hypot(d1x, d1y), l2 = std::hypot(d2x, d2y);
    // A repeated pile gives a step of no length, which has no direction and would divide by zero
    // below.
    if (l1 < 0.0001 || l2 < 0.0001)
        return 0;
    const double cosine = (double(d1x) * d2x + double(d1y) * d2y) / (l1 * l2);
    const double sine = (double(d1x) * d2y - double(d1y) * d2x) / (l1 * l2);
    // The sine's sign is the turning direction: positive is counter-clockwise with y upwards,
    // which counts for the left bank, and negative counts for the right. A straight line has sine
    // 0 and is dropped for both.
    if (bank == 'L' ? sine <= 0 : sine >= 0)
        return 0;
    // Cosine falls as the angle grows, so "at least 26°" becomes "at most cos 26°". A 10° bend has
    // cosine 0.985: above 0.899, so not grade 2, but below 0.996 (5°), so grade 1.
    if (cosine <= std::cos(0.45377222222222224))
        return 2;
    return cosine <= std::cos(0.08726388888888889) ? 1 : 0;
}

LoadedGeom App_GetCheckDanmen(jet::Database& work, SectionKind danmenKind, const std::string& river, double kyori, char kind)
{
    const SectionTable t = SectionTableFor(danmenKind);
    LoadedGeom out;
    // A distance that has passed through single precision is not exactly its decimal value (0.4
    // becomes 0.400000006), so the point is matched within 0.0001 km instead of by equality.
    auto point = work.openRecordset(SectionQuery(t, "", "河川マスターテーブル.距離標 > ? AND 河川マスターテーブル.距離標 < ?", ""),
                                    jet::RecordsetType::Snapshot, {river, t.flag, kyori - 0.0001, kyori + 0.0001});
    if (point.isEOF())
        return out;
    out.geom.Point = ReadSection(point);
    const bool expansion = kind == 'K';
    // TOP takes the nearest rows only because the sort runs away from the point: ascending when
    // looking above it, descending when looking below. Condition and suffix must therefore be
    // changed together.
    auto neighbour = work.openRecordset(
        SectionQuery(t, "TOP 1", expansion ? "河川マスターテーブル.距離標 > ?" : "河川マスターテーブル.距離標 < ?", expansion ? "" : " DESC"),
        jet::RecordsetType::Snapshot, {river, t.flag, kyori});
    auto next = work.openRecordset(
        SectionQuery(t, "TOP 3", expansion ? "河川マスターテーブル.距離標 < ?" : "河川マスターテーブル.距離標 > ?", expansion ? " DESC" : ""),
        jet::RecordsetType::Snapshot, {river, t.flag, kyori});
    // Set before the test so that the early return reports missing surroundings; up to here the
    // default status, NoPoint, applies.
    out.status = LoadStatus::NoNeighbours;
    if (neighbour.isEOF() || next.isEOF())
        return out;
    out.geom.Neighbour = ReadSection(neighbour);
    for (; !next.isEOF() && out.geom.NextSections.size() < 3; next.MoveNext())
        out.geom.NextSections.push_back(ReadSection(next));
    out.status = LoadStatus::Loaded;
    return out;
}

// Intersects the unbounded lines through p1–p2 and p3–p4, so the result may lie outside both
// segments and callers must check the range themselves. Parallel lines give none, even when they
// coincide. For (0,0)–(1,1) and (0,2)–(1,1) the slopes are 1 and −1, so x = 2 / 2 = 1 and y = 1.
std::optional<XY> App_GetKoutenXY(XY p1, XY p2, XY p3, XY p4)
{
    const bool vertical1 = p1.x == p2.x, vertical2 = p3.x == p4.x;
    if (vertical1 && vertical2)
        return std::nullopt;
    // A vertical line has no slope, so its x is taken as it stands and only y is computed from the
    // other line.
    if (vertical1)
        return XY{p1.x, (p4.y - p3.y) / (p4.x - p3.x) * (p1.x - p3.x) + p3.y};
    if (vertical2)
        return XY{p3.x, (p2.y - p1.y) / (p2.x - p1.x) * (p3.x - p1.x) + p1.y};
    const double m1 = (p2.y - p1.y) / (p2.x - p1.x), m2 = (p4.y - p3.y) / (p4.x - p3.x);
    if (m1 == m2)
        return std::nullopt;
    const double x = (m1 * p1.x - m2 * p3.x - p1.y + p3.y) / (m1 - m2);
    return XY{x, m1 * (x - p1.x) + p1.y};
}

std::optional<XY> App_ClcShisuiRay(const plan::Segment& s, double dist, double deg)
{
    if (dist == 0)
        return std::nullopt;
    // Dividing the segment by its distance in metres gives coordinate units per metre, so the same
    // formula serves pile and picture coordinates. From (0, 0) with the second point at (0, 200),
    // 200 m away, and no turn, the end is (0, −100).
    const double a = (s.x1 - s.x2) * 100 / dist, c = (s.y1 - s.y2) * 100 / dist;
    const double theta = deg * 0.017453277777777776;
    return XY{s.x1 + a * std::cos(theta) - c * std::sin(theta), s.y1 + a * std::sin(theta) + c * std::cos(theta)};
}

std::optional<Crossing> CheckCrossing(const ShisuiGeom& geom, char bank, char kind)
{
    const XY p = geom.Point.Pile(bank), n = geom.Neighbour.Pile(bank);
    const bool expansion = kind == 'K';
    const double angle = bank == 'L' ? (expansion ? -5 : 26) : (expansion ? 5 : -26);
    // The subtraction follows the side the neighbour lies on, which keeps the result positive; km
    // become metres, so 0.3 and 0.2 give 100.
    const double dist = (expansion ? geom.Neighbour.Kyori - geom.Point.Kyori : geom.Point.Kyori - geom.Neighbour.Kyori) * 1000;
    const auto e = App_ClcShisuiRay({p.x, p.y, n.x, n.y}, dist, angle);
    if (!e)
        return std::nullopt;
    Crossing out;
    auto between = [](double v, double a, double b) { return std::min(a, b) <= v && v <= std::max(a, b); };
    // Segments are tried from the nearest outwards and the first hit wins. With fewer than two
    // following sections there is no segment to try, and the result is none.
    for (std::size_t i = 0; i + 1 < geom.NextSections.size(); ++i) {
        out.ChkKyori.push_back(geom.NextSections[i].Kyori);
        const XY q = geom.NextSections[i].Pile(bank), s = geom.NextSections[i + 1].Pile(bank);
        const auto c = App_GetKoutenXY(p, *e, q, s);
        // Only the bank segment is bounded, ends included. The ray counts as an unbounded line, so
        // a crossing beyond its 100 m end is still accepted.
        if (c && between(c->x, q.x, s.x) && between(c->y, q.y, s.y)) {
            out.C = *c;
            out.g = static_cast<int>(i) + 1;
            return out;
        }
    }
    return std::nullopt;
}

// Kyori is left in km, because the ray's scale and the matching against listed sections depend on
// it.
ShisuiGeom ToPicture(const ShisuiGeom& geom, const plan::PlanViewTransform& t)
{
    auto convert = [&](ShisuiSection s) {
        s.LeftPileX = t.HeiCnvX(s.LeftPileX);
        s.LeftPileY = t.HeiCnvY(s.LeftPileY);
        s.RightPileX = t.HeiCnvX(s.RightPileX);
        s.RightPileY = t.HeiCnvY(s.RightPileY);
        return s;
    };
    ShisuiGeom out{convert(geom.Neighbour), convert(geom.Point), {}};
    for (const auto& s : geom.NextSections)
        out.NextSections.push_back(convert(s));
    return out;
}

bool SearchKyusyukuKyukaku(jet::Database& work, jet::Database& index, SectionKind danmenKind)
{
    const std::string prefix = sectionkind::ToText(danmenKind);
    auto rows = work.queryDef("Q_" + prefix + "両岸座標").openRecordset(jet::RecordsetType::Snapshot);
    auto setting = work.queryDef("Q_" + prefix + "死水域BY河川距離");
    jet::Transaction trans(index);
    // Clearing inside the transaction lets the old points go together with the new ones coming in.
    // The early return below must still commit, or the old list would remain.
    index.queryDef("Q_急拡急縮全データ削除").execute();
    if (rows.isEOF()) {
        mdlMsgBox::NotDurableWarning(trans.commit());
        return false;
    }
    auto append = index.prepare("INSERT INTO 急拡急縮地点テーブル (河川名, 距離標, 左右岸, 急拡縮, 死水域, レコード番号) "
                                "VALUES (?, ?, ?, ?, ?, ?)");
    int number = 0;
    auto addPoint = [&](const std::string& river, float kyori, char bank, char kind) {
        setting.setParameter("kasenmei", river);
        setting.setParameter("kyori", kyori);
        auto section = setting.openRecordset(jet::RecordsetType::Snapshot);
        // A point without a setting row is left out before a number is used up, so the numbering
        // has no gaps.
        if (section.isEOF())
            return;
        const bool on = ShisuiOn(section[SettingColumn(bank)].toInt(), kind);
        append.execute({river, kyori, std::string(1, bank), std::string(1, kind), on, number++});
    };
    std::string previousRiver;
    int run = 0;
    float previousKyori = 0;
    struct Piles {
        XY left, right;
    } twoBack, previous, current;
    for (; !rows.isEOF(); rows.MoveNext()) {
        const std::string river = rows["支流名"].toString();
        const bool sameRiver = river == previousRiver;
        // Updated ahead of the unsurveyed check, so that a skipped row still counts for detecting
        // a change of river.
        previousRiver = river;
        twoBack = previous;
        previous = current;
        // The bend lies at the middle section, so its distance is saved before the current row
        // overwrites it. With rows at 0.0, 0.2 and 0.4 km, the third row grades the bend at 0.2.
        const float pointKyori = previousKyori;
        const auto lx = rows["左岸杭座標(X)"], ly = rows["左岸杭座標(Y)"], rx = rows["右岸杭座標(X)"], ry = rows["右岸杭座標(Y)"];
        current = {{lx.toSingle(), ly.toSingle()}, {rx.toSingle(), ry.toSingle()}};
        previousKyori = rows["距離標"].toSingle();
        // An unsurveyed pile would make a bend that is not there: a run starts after it.
        if (Placeholder(lx, ly) || Placeholder(rx, ry)) {
            run = 0;
            continue;
        }
        // Three surveyed sections in a row from the same river are needed. A new river restarts at
        // 1 because its own row is already usable, while an unsurveyed row resets to 0.
        run = sameRiver ? run + 1 : 1;
        if (run <= 2)
            continue;
        for (char bank : {'L', 'R'}) {
            const int grade = bank == 'L' ? ChkKyusyuku(twoBack.left, previous.left, current.left, bank)
                                          : ChkKyusyuku(twoBack.right, previous.right, current.right, bank);
            // A grade 2 bend gets both rows, expansion first, so the two receive consecutive
            // numbers; grade 1 gets the expansion alone.
            if (grade >= 1)
                addPoint(river, pointKyori, bank, 'K');
            if (grade == 2)
                addPoint(river, pointKyori, bank, 'S');
        }
    }
    mdlMsgBox::NotDurableWarning(trans.commit());
    return true;
}

std::vector<std::string> ListLines(jet::Database& index)
{
    std::vector<std::string> lines;
    auto rows = index.queryDef("Q_急拡急縮地点レコード番号順").openRecordset(jet::RecordsetType::Snapshot);
    for (; !rows.isEOF(); rows.MoveNext()) {
        // A true value reads back as −1, so the test is against 0 and not for 1.
        const bool on = rows["死水域"].toLong() != 0;
        // Widths are in ANSI bytes: 曲川 takes 4 of the 19 columns, which keeps the later columns
        // aligned in a fixed-width font.
        lines.push_back(basString2::PadLeftAnsi(rows["河川名"].toString(), 19) +
                        basString2::AlignRight(numbers::Format(rows["距離標"].toDouble(), "###0.00"), 7) + "   " +
                        (rows["左右岸"].toString() == "L" ? "左岸" : "右岸") + "     " +
                        (rows["急拡縮"].toString() == "K" ? "拡" : "縮") + "     " + (on ? "○" : "×"));
    }
    return lines;
}

std::optional<ChosenPoint> PointAt(jet::Database& index, int position)
{
    auto q = index.queryDef("Q_急拡急縮地点BYレコード番号");
    // The search numbers its rows from 0 in list order, so a list position can be used directly as
    // the レコード番号.
    q.setParameter(std::size_t{0}, position);
    auto row = q.openRecordset(jet::RecordsetType::Snapshot);
    if (row.isEOF())
        return std::nullopt;
    ChosenPoint p;
    p.river = row["河川名"].toString();
    // Cuts down to 0.001 km; the small addend keeps a single-precision value just under its
    // decimal from losing a step. 0.7 is stored as 0.69999999 and would otherwise become 0.699.
    p.kyori = std::floor((row["距離標"].toDouble() + 0.00001) * 1000) / 1000;
    p.bank = row["左右岸"].toString() == "L" ? 'L' : 'R';
    p.kind = row["急拡縮"].toString() == "K" ? 'K' : 'S';
    p.shisui = row["死水域"].toLong() != 0;
    return p;
}

void ChangeShisuiValue(jet::Workspace& ws, jet::Database& work, jet::Database& index, SectionKind danmenKind,
                       const ChosenPoint& point, bool on)
{
    const SectionTable t = SectionTableFor(danmenKind);
    const std::string column = SettingColumn(point.bank);
    const int bit = ShisuiBit(point.kind);
    // The section's setting and the point's mark change together or not at all.
    jet::Transaction trans(ws, {&work, &index});
    auto rows = work.openRecordset(
        SectionQuery(t, "", "河川マスターテーブル.距離標 BETWEEN ? AND ?", ""), jet::RecordsetType::Snapshot,
        {point.river, t.flag, point.kyori - 0.0001, point.kyori + 0.0001});
    for (; !rows.isEOF(); rows.MoveNext()) {
        const int stored = rows[column].toInt();
        // Works on the stored value, leaving the other zone's bit alone: 1 with the expansion
        // switched on gives 3, and 3 with the contraction switched off gives 2. Repeating a switch
        // changes nothing.
        const int value = on ? (stored | bit) : (stored & ~bit);
        work.execute("UPDATE " + t.table + " SET " + column + " = ? WHERE レコード情報 = ?", {value, rows["レコード情報"]});
    }
    index.execute("UPDATE 急拡急縮地点テーブル SET 死水域 = ? WHERE 河川名 = ? AND 距離標 BETWEEN ? AND ? AND 左右岸 = ? AND 急拡縮 = ?",
                  {on, point.river, point.kyori - 0.0001, point.kyori + 0.0001, std::string(1, point.bank),
                   std::string(1, point.kind)});
    mdlMsgBox::NotDurableWarning(trans.commit());
}

} // namespace shisui

namespace shisui {

// Section i must have a listed section on its neighbour's side, below for a contraction and above
// for an expansion, since the fallback ray reads it from the list by index.
void DrawShisuiZone(const plan::PlanView& view, int i, char bank, char kind, const ShisuiGeom& pileGeom, surface::DisplayList& out)
{
    const auto& list = view.PlanSectionList;
    const int count = view.PlanSectionCount();
    const ShisuiGeom geom = ToPicture(pileGeom, view.transform);
    const bool contraction = kind == 'S';
    auto sameKyori = [](double a, double b) { return std::abs(a - b) < 1e-6; };
    auto bankPile = [&](const plan::PlanSection& s) { return bank == 'L' ? s.PicLeft() : s.PicRight(); };
    const auto crossing = CheckCrossing(geom, bank, kind);
    if (!crossing) {
        const int neighbour = contraction ? i - 1 : i + 1;
        const double angle = bank == 'L' ? (contraction ? 25 : -5) : (contraction ? -25 : 5);
        const XY from = bankPile(list[i]), towards = bankPile(list[neighbour]);
        const auto end = plan::ClcShisui({from.x, from.y, towards.x, towards.y}, std::abs(list[i].Kyori - list[neighbour].Kyori) * 1000, angle);
        if (end)
            out.Add(surface::Line{{from.x, from.y}, {end->x, end->y}, {surface::Rgb(0, 0, 255), 15, surface::LineStyle::Dot}});
        return;
    }
    const auto& next = geom.NextSections;
    const XY p = geom.Point.Pile(bank);
    // The range leaves out the outermost listed section on the zone's side, so a match means that
    // the section beyond it is shown too and the crossed segment is fully visible. With 0.0 to 0.3
    // km listed, an expansion starting its crossed segment at 0.1 km is inside; without 0.0 km
    // listed, it is not.
    const int lo = contraction ? 0 : 1, hi = contraction ? count - 2 : count - 1;
    bool inside = false;
    for (int j = lo; j <= hi; ++j)
        inside = inside || sameKyori(list[j].Kyori, next[crossing->g - 1].Kyori);
    std::vector<surface::Point> outline{{p.x, p.y}};
    int last = crossing->g - 1;
    if (inside) {
        outline.push_back({crossing->C.x, crossing->C.y});
    } else {
        // Cut at the last shown section on the zone's side.
        const auto& edge = list[contraction ? count - 1 : 0];
        const auto cut = App_GetKoutenXY(p, crossing->C, edge.PicLeft(), edge.PicRight());
        last = -1;
        for (int k = 0; k < static_cast<int>(next.size()) && last < 0; ++k)
            if (sameKyori(next[k].Kyori, edge.Kyori))
                last = k;
        // Without a cut point, or when the edge is not among the loaded following sections, the
        // outline cannot be closed and nothing is drawn.
        if (!cut || last < 0)
            return;
        outline.push_back({cut->x, cut->y});
    }
    // Returns along the bank from the section nearest the crossing or cut back towards the point.
    // With g = 1 and the crossing in view, the outline is point, C, next[0], point.
    for (int k = last; k >= 0; --k)
        outline.push_back({next[k].Pile(bank).x, next[k].Pile(bank).y});
    outline.push_back({p.x, p.y});
    out.Add(surface::Polyline{outline, {surface::Rgb(255, 0, 0), TwipsPerPixel}, false, {}});
}

// Geometry is loaded from within HeiZhyDraw's callback, zone by zone. A failed load only sets a
// flag there, so several affected zones still lead to one message; a section absent from the
// database is passed over without any.
void HeiZhyDrawWithZones(const plan::PlanView& view, jet::Database& work, SectionKind danmenKind, const std::string& river,
                         surface::DisplayList& out)
{
    bool missingNeighbours = false;
    plan::HeiZhyDraw(view, out, [&](int i, char bank, char kind, surface::DisplayList& list) {
        const auto loaded = App_GetCheckDanmen(work, danmenKind, river, view.PlanSectionList[i].Kyori, kind);
        if (loaded.status == LoadStatus::Loaded)
            DrawShisuiZone(view, i, bank, kind, loaded.geom, list);
        missingNeighbours = missingNeighbours || loaded.status == LoadStatus::NoNeighbours;
    });
    // Told once the picture is complete, so that a flagged zone never vanishes unnoticed.
    if (missingNeighbours)
        msg::box("死水域補正の対象となる断面がありません。", msg::Exclamation, std::string("  "));
}

} // namespace shisui
