/*
 * Lets the user place an interpolated cross-section a typed number of metres up or down a river
 * from the displayed section. Open stores the section kind and place, reads the surrounding
 * stretch into view and draws it. Command1_Click turns the typed offset into a river distance,
 * refuses places outside the stretch, and hands the bracketing pair to create. That writes the new
 * section to the work database in one transaction, then renews the affected rows in the result
 * database. The view is re-read after a success, because both the range check and the choice of
 * neighbours depend on its section list.
 */
#include "valmora/interp/rules/naisotool.h"

#include "valmora/interp/rules/autodanmen.h"
#include "shared/store/distance.h"
#include "shared/common/messages.h"
#include "shared/common/numbers.h"
#include "valmora/interp/rules/planread.h"
#include "shared/store/workmdb.h"
#include "valmora/interp/rules/worktables.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>

namespace {

using AutoDanmen::tables::columnList;

const char* const kTenBlanks = "          ";

// The decimal a single-precision mark stands for (0.4f is 0.4): the shortest text that
// reads back as the same single, read as a double.
double MarkValue(double km)
{
    // The text is not null-terminated, so end marks where the parse must stop; 32 characters are
    // enough for the shortest form of any single. Since value starts as km, a failed parse returns
    // the input unchanged.
    char text[32];
    const char* end = std::to_chars(text, text + sizeof text, float(km)).ptr;
    double value = km;
    std::from_chars(text, end, value);
    return value;
}

// X_base + (X_other − X_base)·t; Null when either value is missing, so that a failed value
// is never stored as a number.
jet::Value Interpolate(const jet::Value& base, const jet::Value& other, double t)
{
    // With base 10, other 12 and t 0.25 the result is 10.5. At t = 0 it is the base itself, so the
    // caller's choice of base decides which neighbour t is measured from.
    if (base.isNull() || other.isNull())
        return {};
    const double b = base.toDouble();
    return float(b + (other.toDouble() - b) * t);
}

// A bracketing neighbour read from the work database: its section row and points.
struct Neighbour {
    std::vector<std::string> names;
    std::vector<jet::Value> values;
    std::vector<std::vector<jet::Value>> points; // 順序, 座標コード, 距離, 高さ, 粗度係数
    // Looks a column up by its name. An unknown column gives Null just as an empty one does, so
    // Interpolate then yields Null instead of failing.
    jet::Value operator[](const std::string& name) const
    {
        const auto it = std::find(names.begin(), names.end(), name);
        return it == names.end() ? jet::Value() : values[std::size_t(it - names.begin())];
    }
    // The lowest point carrying a roughness coefficient; without one, the lowest point.
    double LowestRough() const
    {
        // Two minima are kept in one pass, because whether any point has a usable coefficient is
        // known only at the end. For a point at 3.0 with no coefficient and one at 4.0 with 0.03,
        // the result is 4.0, not 3.0.
        std::optional<double> rough, any;
        for (const auto& p : points) {
            const double z = p[3].toDouble();
            any = any ? std::min(*any, z) : z;
            if (!p[4].isNull() && p[4].toDouble() >= 0.0001)
                rough = rough ? std::min(*rough, z) : z;
        }
        return rough ? *rough : any.value_or(0);
    }
    // The distance between the bank piles in metres; Null when a pile is missing.
    jet::Value PileWidth() const
    {
        const jet::Value lx = (*this)["左岸杭座標(X)"], ly = (*this)["左岸杭座標(Y)"];
        const jet::Value rx = (*this)["右岸杭座標(X)"], ry = (*this)["右岸杭座標(Y)"];
        if (lx.isNull() || ly.isNull() || rx.isNull() || ry.isNull())
            return {};
        // The factor 1000 turns kilometre coordinates into metres: piles 0.03 km apart in X and
        // 0.04 km in Y give 50.
        return std::hypot(1000 * (lx.toDouble() - rx.toDouble()), 1000 * (ly.toDouble() - ry.toDouble()));
    }
};

// Finds the section through the master table by river, flag and distance window, and takes the
// first match. Gives nothing when there is no such section or when it has no points; create then
// stops before writing.
std::optional<Neighbour> ReadNeighbour(jet::Database& work, const std::string& table, const std::string& points,
                                       const std::string& river, double km, int flag)
{
    const std::string T = jet::quoteName(table);
    const store::DistanceWindow w = store::WindowAt(km);
    // Selecting every column of the section table, with the names taken from the recordset, lets
    // create copy a row without knowing the full column list.
    auto rs = work.openRecordset("SELECT " + T + ".* FROM 河川マスターテーブル INNER JOIN " + T + " ON 河川マスターテーブル.レコード情報 = " +
                                     T + ".レコード情報 WHERE 河川マスターテーブル.支流名 = ? AND " +
                                     store::AtDistanceSql("河川マスターテーブル.距離標") + " AND 情報管理フラグ = ?",
                                 jet::RecordsetType::Snapshot, {river, w.low, w.high, flag});
    if (rs.isEOF())
        return std::nullopt;
    Neighbour n;
    for (int i = 0; i < rs.fieldCount(); ++i) {
        n.names.push_back(rs.fieldName(i));
        n.values.push_back(rs.field(i));
    }
    // No sort is needed: LowestRough scans every point whatever the order, and 順序 travels with its
    // point into the copy.
    for (auto p = work.openRecordset("SELECT 順序, 座標コード, 距離, 高さ, 粗度係数 FROM " + jet::quoteName(points) +
                                         " WHERE レコード情報 = ?",
                                     jet::RecordsetType::Snapshot, {n["レコード情報"]});
         !p.isEOF(); p.MoveNext())
        n.points.push_back({p.field(0), p.field(1), p.field(2), p.field(3), p.field(4)});
    // Without points LowestRough would answer 0, and the new section's heights would be shifted
    // towards a level that nobody measured.
    if (n.points.empty())
        return std::nullopt;
    return n;
}

} // namespace

NaisoTool::NaisoTool(Databases db, std::function<std::optional<SectionKind>()> documentKind) : db_(std::move(db)), documentKind_(std::move(documentKind)) {}

// The table and flag must be set before Fm12_Read, which passes them to ReadStretch. An insert
// index and offset left from an earlier use are dropped here. On false nothing has been drawn, so
// the picture still holds its former content.
bool NaisoTool::Open(const NaisoKind& kind, const std::string& river, const std::string& distance)
{
    gstrNaiTable = kind.table;
    kind_ = kind.kind;
    gintNaiFlag = std::int16_t(sectionkind::ToFlag(kind_));
    caption = kind.caption;
    gstrNaiKasen = river;
    gstrNaiKyori = distance;
    gintNaiInsIndex = -1;
    offset.clear();
    Fm12_Read(gstrNaiKasen, gstrNaiKyori);
    if (!HasSection())
        return false;
    Fm12_Disp();
    return true;
}

// Builds the new plan in a local PlanView and moves it into view only once every step has
// succeeded, so view never holds a half-converted plan. When the stretch can't be read or a step
// fails, the old list stays but PlanTargetIndex becomes -1, and callers must check HasSection
// before using it.
void NaisoTool::Fm12_Read(const std::string& sKasen, const std::string& sKyori)
{
    sKasen_ = sKasen;
    sKyori_ = sKyori;
    if (!mdlMsgBox::Trapped("Fm12_Read", msg::programTitle(), [&] {
        jet::Database& work = db_.work();
        const double km = numbers::Val(sKyori);
        plan::PlanView read;
        if (!plan::ReadStretch(work, {gstrNaiTable, gintNaiFlag, 0.001, 10.001}, sKasen, km, read)) {
            view.PlanTargetIndex = -1;
            return;
        }
        plan::FitPlanTransform(read, kPicWidth, kPicHeight);
        plan::ConvertPlanSections(read);
        plan::CalcPlanRatio(read);
        if (read.PlanSectionCount() >= 2)
            plan::PlaceVegetation(read, plan::ReadVegetationRows(work, sKasen));
        view = std::move(read);
    }))
        view.PlanTargetIndex = -1;
}

// Draws a line across the river for each section with both piles, the target one twice as wide,
// then joins neighbouring piles along each bank. A bank needs only the piles of its own side, so a
// section lacking its right pile still carries the left bank line. A missing pile leaves a gap on
// both sides of that section; the line does not jump to the next one.
void NaiZhyDraw(const plan::PlanView& view, surface::DisplayList& out)
{
    constexpr double kPixel = 15; // twips
    const auto& list = view.PlanSectionList;
    // These test whether a coordinate is present, not its value, so a pile at 0 still counts.
    auto complete = [](const plan::PlanSection& s) { return s.LeftPileX && s.LeftPileY && s.RightPileX && s.RightPileY; };
    const surface::Pen thin{surface::kBlack, kPixel}, wide{surface::kBlack, 2 * kPixel};
    auto line = [&](plan::XY a, plan::XY b, const surface::Pen& pen) {
        surface::Line l;
        l.from = {a.x, a.y};
        l.to = {b.x, b.y};
        l.pen = pen;
        out.Add(l);
    };
    for (int i = 0; i < view.PlanSectionCount(); ++i) {
        // A section without its piles has no place on the plan.
        if (complete(list[i]))
            line(list[i].PicLeft(), list[i].PicRight(), i == view.PlanTargetIndex ? wide : thin);
    }
    for (int i = 0; i + 1 < view.PlanSectionCount(); ++i) {
        const auto &a = list[i], &b = list[i + 1];
        if (a.LeftPileX && a.LeftPileY && b.LeftPileX && b.LeftPileY)
            line(a.PicLeft(), b.PicLeft(), thin);
        if (a.RightPileX && a.RightPileY && b.RightPileX && b.RightPileY)
            line(a.PicRight(), b.PicRight(), thin);
    }
}

// The picture is cleared first because both draw calls add to it. shownRiver is set here and is
// the river that create searches, so a plan must be displayed before a section is inserted. The
// optional shown callback runs last and finds the picture and labels already updated.
void NaisoTool::Fm12_Disp()
{
    picture.Clear();
    NaiZhyDraw(view, picture);
    plan::HeiSyoDraw(view, picture);
    shownRiver = sKasen_;
    shownDistance = sKyori_;
    if (shown)
        shown();
}

// Turns a picture X back into a plan coordinate: with offset 50 and scale 100, pixel position 250
// gives 3. PlanScale must not be zero.
double NaisoTool::NaiXCnvDan(double px) const
{
    const auto& t = view.transform;
    return (px + t.PlanOffsetX) / t.PlanScale;
}

// Picture Y grows downwards and plan Y upwards, so the position is first taken from the picture's
// height: height 1000, py 750, offset 50 and scale 100 give 3.
double NaisoTool::NaiYCnvDan(double py) const
{
    const auto& t = view.transform;
    return (t.PlanPicHeight - py + t.PlanOffsetY) / t.PlanScale;
}

// Returns true only when a section was created. The checks run from the cheapest to those needing
// the database, and nothing is written until create is called.
bool NaisoTool::Command1_Click()
{
    const auto kind = documentKind_();
    if (!kind) {
        msg::box("河川データが読み込まれていません。", msg::Exclamation, std::string("警告"));
        return false;
    }
    if (!HasSection())
        return false;
    const auto metres = numbers::Convert(offset);
    // Text that is not a number leaves metres empty, which does not compare equal to 0.0, so it
    // falls through to the second message. Blank input and zero get the first one.
    if (offset.empty() || metres == 0.0) {
        msg::box("内挿断面の距離を入力してください。", msg::OkOnly, std::string(kTenBlanks));
        return false;
    }
    if (!metres) {
        msg::box("内挿断面の距離 数値チェックエラー", msg::OkOnly, std::string(kTenBlanks));
        return false;
    }
    const auto& list = view.PlanSectionList;
    const int last = view.PlanSectionCount() - 1;
    // Metres become kilometres, negative for 下流 and positive for any other direction. With the
    // mark at 0.4, typing 50 for 下流 gives d = -0.05 and kTyped = 0.35.
    const double d = *metres / 1000 * (direction == "下流" ? -1 : 1);
    // The place as typed: the shown mark as the decimal it stands for plus the metres
    // entered, so that the spacings stored are the metres typed, not a difference of singles.
    const double kTyped = MarkValue(list[view.PlanTargetIndex].Kyori) + d;
    const float kN = float(kTyped);
    // Distances are singles: "the same place" is within the tolerance of every distance
    // comparison, so that a rounding hair never makes a second section at a listed place.
    auto same = [&](int i) { return store::SameDistance(kN, list[i].Kyori); };
    // The new section needs a neighbour on either side, so both ends of the stretch are excluded,
    // along with places within tolerance of them.
    if (kN >= list[last].Kyori || kN <= list[0].Kyori || same(last) || same(0)) {
        msg::box("内挿断面を作成できる範囲をはずれています。");
        return false;
    }
    if (mdlWorkMdb::IsInSyaryuNaisoRange(db_.work(), shownRiver, kN, *kind)) {
        mdlMsgBox::MsgWarning("挿入できません。\r\n" + numbers::SingleText(kN) + " (km)\r\n" +
                                  "射流による内挿断面が設定されています。射流による内挿を解除してください。",
                              0, {});
        return false;
    }
    // The list rises with distance, and up is the index of the upper neighbour: for marks 0.0, 0.2
    // and 0.4, a place at 0.35 gives 2. It is at least 1, so create may read list[up - 1].
    int up = -1;
    for (int i = last; i >= 1; --i) {
        if (same(i)) {
            msg::box("既存の断面位置に内挿断面を作成しようとしています。");
            return false;
        }
        if (list[i - 1].Kyori < kN && kN < list[i].Kyori) {
            up = i;
            break;
        }
    }
    if (up < 0)
        return false;
    gintNaiInsIndex = up;
    if (!create(up, kN, kTyped, d < 0))
        return false;
    gintNaiInsIndex = -1;
    // With the offset emptied, pressing the button again is refused rather than placing another
    // section.
    offset.clear();
    Fm12_Read(gstrNaiKasen, gstrNaiKyori);
    Fm12_Disp();
    return true;
}

// U and D refer into view's section list, so view must not be re-read before this method returns.
// Attributes and point shapes come from the upper neighbour, while levels, width and piles are
// interpolated. Returns false if nothing was committed, and true after the commit even when
// refreshing the result copies fails.
bool NaisoTool::create(int up, float kN, double kTyped, bool downstream)
{
    const auto& list = view.PlanSectionList;
    const plan::PlanSection& U = list[up];
    const plan::PlanSection& D = list[up - 1];
    const SectionKind kind = kind_;
    const bool planned = kind == SectionKind::Planned;
    const std::string T = gstrNaiTable;
    const std::string C = mdlWorkMdb::ZahyoTableName(kind);
    const std::string river = shownRiver;
    jet::Database& work = db_.work();
    std::int32_t id = -1;
    if (!mdlMsgBox::Trapped("Fm12 Cmd1", msg::programTitle(), [&] {
        const auto down = ReadNeighbour(work, T, C, river, D.Kyori, gintNaiFlag);
        const auto upper = ReadNeighbour(work, T, C, river, U.Kyori, gintNaiFlag);
        if (!down || !upper)
            return false;
        // L is the spacing stored on the upper section, the metres down to the section below it.
        // It may differ from the difference of the two marks.
        const store::DistanceWindow wu = store::WindowAt(U.Kyori);
        const jet::Value span = work.scalar("SELECT 区間距離 FROM 河川マスターテーブル WHERE 情報管理フラグ = ? AND 支流名 = ? AND " +
                                                store::AtDistanceSql("距離標"),
                                            {gintNaiFlag, river, wu.low, wu.high});
        // The spacing divides the fraction: without it no value can be placed.
        if (span.isNull() || span.toDouble() == 0) {
            msg::box("区間距離の取得に失敗しました", msg::Exclamation, std::string("エラー"));
            return false;
        }
        const double L = span.toDouble();
        const double kUp = MarkValue(U.Kyori), kDown = MarkValue(D.Kyori);
        // Values are measured from the neighbour towards the shown section.
        const double t = downstream ? 1000 * (kUp - kTyped) / L : 1000 * (kTyped - kDown) / L;
        const Neighbour& base = downstream ? *upper : *down;
        const Neighbour& other = downstream ? *down : *upper;
        auto interpolated = [&](const std::string& column) { return Interpolate(base[column], other[column], t); };

        // The plan position: the neighbours' piles at the section's share of their distance.
        const double s = (kUp - kTyped) / (kUp - kDown);
        auto pile = [&](const std::optional<double>& u, const std::optional<double>& dn) -> jet::Value {
            if (!u || !dn)
                return {};
            return float(*u + (*dn - *u) * s);
        };

        std::vector<std::string> names;
        std::vector<jet::Value> values;
        // Overwrites a column already listed instead of adding it twice, which would make the
        // INSERT invalid. The upper section's columns are therefore copied first and the computed
        // ones set afterwards; in the reverse order the copy would win.
        auto set = [&](const std::string& name, const jet::Value& value) {
            const auto it = std::find(names.begin(), names.end(), name);
            if (it == names.end()) {
                names.push_back(name);
                values.push_back(value);
            } else {
                values[std::size_t(it - names.begin())] = value;
            }
        };
        for (std::size_t i = 0; i < upper->names.size(); ++i)
            if (upper->names[i] != "左岸死水域設定" && upper->names[i] != "右岸死水域設定")
                set(upper->names[i], upper->values[i]);
        set("左岸杭座標(X)", pile(U.LeftPileX, D.LeftPileX));
        set("左岸杭座標(Y)", pile(U.LeftPileY, D.LeftPileY));
        set("右岸杭座標(X)", pile(U.RightPileX, D.RightPileX));
        set("右岸杭座標(Y)", pile(U.RightPileY, D.RightPileY));
        const std::vector<std::string> levels =
            planned ? std::vector<std::string>{"計画高水位", "余裕高", "計画堤防天端高", "計画河床高"}
                    : std::vector<std::string>{"計画高水位", "余裕高", "左岸堤防天端高", "右岸堤防天端高", "現況河床高"};
        for (const auto& c : levels)
            set(c, interpolated(c));
        const std::string widthColumn = planned ? "計画幅" : "現況川幅";
        // Where the lower section has no positive width stored, the width is interpolated from the
        // distances between the bank piles, and becomes Null if a pile is missing.
        if ((*down)[widthColumn].toDouble() > 0)
            set(widthColumn, interpolated(widthColumn));
        else
            set(widthColumn, Interpolate(base.PileWidth(), other.PileWidth(), t));
        const double zN = base.LowestRough() + (other.LowestRough() - base.LowestRough()) * t;
        // The upper section's profile is moved vertically as a whole until its lowest point sits
        // at zN. With lowest points 12 above and 10 below and t = 0.25 from the lower, zN is 10.5
        // and shift is -1.5, so a point at 14 is stored at 12.5.
        const double shift = zN - upper->LowestRough();

        // The id is drawn over both databases because refreshResultCopies later inserts the same
        // id into the result database.
        id = AutoDanmen::NextRecordId({work, db_.result()});
        set("レコード情報", id);

        // The part towards the shown section is measured, the other is the rest of L.
        const float newSpan = downstream ? float(L - float(1000 * (kUp - kTyped))) : float(1000 * (kTyped - kDown));
        const float upperSpan = downstream ? float(1000 * (kUp - kTyped)) : float(L - newSpan);
        std::vector<std::string> masterCopied;
        for (const auto& c : AutoDanmen::tables::masterColumns())
            if (c != "距離標" && c != "区間距離" && c != "レコード情報")
                masterCopied.push_back(c);

        // The section, its points, its master row, the neighbour's spacing and its
        // supercritical-flow row: all or nothing.
        jet::Transaction trans(work);
        std::string marks;
        for (std::size_t i = 0; i < names.size(); ++i)
            marks += i ? ", ?" : "?";
        work.execute("INSERT INTO " + jet::quoteName(T) + " (" + columnList(names) + ") VALUES (" + marks + ")", values);
        // Only the height changes, and a Null height stays Null. Horizontal distances are copied
        // as they are, even though the width column was interpolated.
        for (const auto& p : upper->points)
            work.execute("INSERT INTO " + jet::quoteName(C) + " (レコード情報, 順序, 座標コード, 距離, 高さ, 粗度係数) VALUES (?, ?, ?, ?, ?, ?)",
                         {id, p[0], p[1], p[2], p[3].isNull() ? jet::Value() : jet::Value(float(p[3].toDouble() + shift)), p[4]});
        // The master row is cloned from the upper neighbour's, apart from distance, spacing and
        // id. If that row is gone, nothing is inserted and the method leaves before the commit.
        const long added = work.execute("INSERT INTO 河川マスターテーブル (" + columnList(masterCopied) +
                                            ", 距離標, 区間距離, レコード情報) SELECT " + columnList(masterCopied) +
                                            ", ?, ?, ? FROM 河川マスターテーブル WHERE 情報管理フラグ = ? AND レコード情報 = ?",
                                        {kN, newSpan, id, gintNaiFlag, U.RecordId});
        if (added == 0)
            return false;
        work.execute("UPDATE 河川マスターテーブル SET 区間距離 = ? WHERE 情報管理フラグ = ? AND レコード情報 = ?",
                     {upperSpan, gintNaiFlag, U.RecordId});
        // An ordinary section for the supercritical-flow interpolation.
        work.execute("INSERT INTO 射流内挿テーブル (レコード情報, 射流内挿断面フラグ, 射流内挿済みフラグ, 射流断面元レコード情報) "
                     "VALUES (?, 0, 0, -1)",
                     {id});
        mdlMsgBox::NotDurableWarning(trans.commit());
        return true;
    }))
        return false;
    // The section exists from here on: a failed refresh of the scratch copies is reported,
    // and the plan is still re-read, so that the next ＯＫ knows the new section.
    mdlMsgBox::Trapped("Fm12 Cmd1", msg::programTitle(), [&] {
        refreshResultCopies(work, db_.result(), C, id, U.RecordId);
    });
    return true;
}

void NaisoTool::refreshResultCopies(jet::Database& work, jet::Database& result, const std::string& points, std::int32_t id,
                                    std::int32_t upper)
{
    // Only the rows this creation wrote or changed: an open editor's scratch copy of its own
    // section may hold edits not saved yet.
    const std::string T = jet::quoteName(gstrNaiTable), C = jet::quoteName(points);
    // The upper neighbour's master row is replaced too because its spacing changed; its section
    // row and points did not, so they are left alone. Deleting first keeps the inserts below from
    // producing duplicates.
    result.execute("DELETE FROM 河川マスターテーブル WHERE 情報管理フラグ = ? AND レコード情報 IN (?, ?)", {gintNaiFlag, id, upper});
    result.execute("DELETE FROM " + T + " WHERE レコード情報 = ?", {id});
    result.execute("DELETE FROM " + C + " WHERE レコード情報 = ?", {id});
    // The inserts run on the work connection, which can read the source tables, and the IN clause
    // directs the rows into the result database's file. SELECT * relies on the tables having
    // matching columns in both databases.
    const std::string in = " IN " + jet::quoteFile(result.path());
    work.execute("INSERT INTO 河川マスターテーブル" + in +
                     " SELECT * FROM 河川マスターテーブル WHERE 情報管理フラグ = ? AND レコード情報 IN (?, ?)",
                 {gintNaiFlag, id, upper});
    work.execute("INSERT INTO " + T + in + " SELECT * FROM " + T + " WHERE レコード情報 = ?", {id});
    work.execute("INSERT INTO " + C + in + " SELECT * FROM " + C + " WHERE レコード情報 = ?", {id});
}
