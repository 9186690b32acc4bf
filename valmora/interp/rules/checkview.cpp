/*
 * Lets the user pick a river and a vegetation distance, then draws the plan of the sections around
 * that vegetation. The selection form rebuilds the vegetation ranges and work tables on loading,
 * fills its lists, and on OK confirms that an inserted section lies within the range before it
 * hands over to the planned or present view. The view's DataRead loads sections and vegetation and
 * fits them to the picture; DataDisp then draws from those lists, so it needs a successful read
 * first. Sections are held in ascending distance, downstream first, and the drawing steps walk
 * them by index on that assumption.
 */
#include "valmora/interp/rules/checkview.h"

#include "shared/store/distance.h"
#include "shared/common/messages.h"
#include "shared/common/numbers.h"
#include "shared/store/workmdb.h"
#include "valmora/interp/rules/worktables.h"
#include "platform/files/discard.h"

#include <cmath>

namespace checkview {

namespace {

// One pixel at 96 dots per inch: 1440 / 96 = 15. Used as the width of each pen here.
constexpr double kPixel = 15; // twips
// 1440 twips to the inch over 72 points; turns a font size into picture units.
constexpr double kTwipsPerPoint = 20;
// π/36, the 5° of the dead-water zone's spread, in single precision.
constexpr double kSpread = 0.0872664600610733;

void errorBox(const std::string& text) { msg::box(text, msg::Exclamation, std::string("エラー")); }

surface::Point P(plan::XY p) { return {p.x, p.y}; }

} // namespace

// Keeps functions that return the databases instead of the databases themselves. They are called
// again at each read, so the view follows whatever is open at that moment.
CheckView::CheckView(SectionKind kind, Databases db) : kind_(kind), db_(std::move(db)) {}

// Builds the procedure name shown in error boxes, for example "frmKeiSyokuHeimen App_KeiDataRead"
// for the planned view.
std::string CheckView::label(const char* procedure) const
{
    return std::string(FormName()) + " " + (kind_ == SectionKind::Planned ? "App_Kei" : "App_Gen") + procedure;
}

bool CheckView::DataRead(const std::string& sKasen, const std::string& sKyori)
{
    return mdlMsgBox::Trapped(label("DataRead"), msg::programTitle(), [&] {
        return read(sKasen, sKyori);
    });
}

// Works in local lists and stores them in the members only at the end, so an early return leaves
// the lists, transform and ratio of the previous read in place.
bool CheckView::read(const std::string& sKasen, const std::string& sKyori)
{
    river_ = sKasen;
    kyori_ = sKyori;
    jet::Database& work = db_.work();
    jet::Database& result = db_.result();
    const double d = numbers::Val(sKyori);
    // Distance marks are matched through a narrow window, since a floating-point value that went
    // through text need not compare equal to the stored one.
    const store::DistanceWindow at = store::WindowAt(d);
    // An aggregate query returns one row even when nothing matches, with Null in its fields, so
    // the test below is for Null and not for the end of the records. Several patches may start at
    // this distance; MIN then takes the dead-water end furthest downstream.
    auto range = result.openRecordset("SELECT MAX(植生始まり), MIN(死水域終わり) FROM 植生距離テーブル WHERE 河川名 = ? AND 植生始まり > ? "
                                      "AND 植生始まり < ?",
                                      jet::RecordsetType::Snapshot, {sKasen, at.low, at.high});
    if (range.field(0).isNull() || range.field(1).isNull()) {
        errorBox("植生－距離データの取得に失敗しました(距離標 = " + sKyori + ")");
        return false;
    }
    const double E = range.field(1).toDouble();

    const std::string S = AutoDanmen::tables::sectionWork(kind_);
    const int flag = sectionkind::ToFlag(kind_);
    std::vector<CheckSection> sections;
    // Takes the sections from the dead-water end E up to the chosen distance d; the tolerance at
    // both ends keeps sections lying exactly on them. The ascending order is a rule for the rest
    // of the class: index 0 is the section furthest downstream.
    auto rs = result.openRecordset("SELECT 距離標, " + S + ".* FROM 河川マスターワークテーブル, " + S +
                                       " WHERE 河川マスターワークテーブル.支流名 = ? AND 河川マスターワークテーブル.距離標 < ? AND "
                                       "河川マスターワークテーブル.距離標 > ? AND 河川マスターワークテーブル.レコード情報 = " +
                                       S + ".レコード情報 AND 情報管理フラグ = ? ORDER BY 距離標",
                                   jet::RecordsetType::Snapshot, {sKasen, d + store::kDistanceTolerance, E - store::kDistanceTolerance, flag});
    if (rs.isEOF()) {
        errorBox("断面データの取得に失敗しました");
        return false;
    }
    for (; !rs.isEOF(); rs.MoveNext()) {
        const jet::Value lx = rs["左岸杭座標(X)"], ly = rs["左岸杭座標(Y)"], rx = rs["右岸杭座標(X)"], ry = rs["右岸杭座標(Y)"];
        // Only the first fault found is reported. Coinciding piles are refused as well, because
        // the line between them would have no direction along which to measure lateral positions.
        const char* bad = lx.isNull()   ? "左岸杭座標(X)データが不正です。"
                          : ly.isNull() ? "左岸杭座標(Y)データが不正です"
                          : rx.isNull() ? "右岸杭座標(X)データが不正です"
                          : ry.isNull() ? "右岸杭座標(Y)データが不正です"
                          : (lx.toDouble() == rx.toDouble() && ly.toDouble() == ry.toDouble()) ? "杭座標データが不正です"
                                                                                                 : nullptr;
        if (bad) {
            errorBox(bad);
            return false;
        }
        // Checked before the section is added: the 129th is still accepted, while a 130th refuses
        // the whole view.
        if (int(sections.size()) == kMaxCheckSections) {
            errorBox("断面数が多すぎて表示できません。（" + std::to_string(kMaxCheckSections) + "断面まで）");
            return false;
        }
        CheckSection s;
        s.LeftPileX = lx.toDouble();
        s.LeftPileY = ly.toDouble();
        s.RightPileX = rx.toDouble();
        s.RightPileY = ry.toDouble();
        s.Kyori = rs["距離標"].toDouble();
        sections.push_back(s);
    }
    // Sections at 0.5 and 0.6 km give the first an interval of 100 m. SyoDraw relies on each
    // interval reaching to the next section upstream.
    for (std::size_t i = 0; i < sections.size(); ++i)
        sections[i].IntervalM = i + 1 < sections.size() ? float((sections[i + 1].Kyori - sections[i].Kyori) * 1000) : 0;
    // The scale below is measured between sections 0 and 1, so one section alone cannot be drawn.
    // No box is shown in this case.
    if (sections.size() < 2)
        return false;

    // The plan's fit, with a wider margin; one scale that keeps both axes inside the picture.
    plan::PlanView fit;
    // Copying into the plan's list keeps only the PlanSection part. The converted values are
    // assigned back through the base type below, which leaves each IntervalM as it was.
    fit.PlanSectionList.assign(sections.begin(), sections.end());
    plan::FitPlanTransform(fit, kPicWidth, kPicHeight, 1.4);
    plan::ConvertPlanSections(fit);
    for (std::size_t i = 0; i < sections.size(); ++i)
        static_cast<plan::PlanSection&>(sections[i]) = fit.PlanSectionList[i];
    const auto& s0 = sections[0];
    const auto& s1 = sections[1];
    // Sets the left piles' distance in the picture against the metres between the first two
    // sections. The one ratio serves the whole view; SyoDraw multiplies metres by it.
    const double ratio =
        plan::GetKyoriHi({s0.PicLeftX, s0.PicLeftY, s1.PicLeftX, s1.PicLeftY}, (s1.Kyori - s0.Kyori) * 1000).value_or(0);

    std::vector<CheckVegetation> vegetation;
    bool any = false;
    // Reads the vegetation records, flag 5, from the work database's river tables, upstream first.
    // The limit counts patches kept, so rows skipped for want of a section do not use it up.
    for (auto v = work.openRecordset("SELECT 距離標, 植生テーブル.* FROM 河川マスターテーブル, 植生テーブル WHERE 河川マスターテーブル.支流名 = ? "
                                     "AND 河川マスターテーブル.距離標 < ? AND 河川マスターテーブル.距離標 > ? AND "
                                     "河川マスターテーブル.レコード情報 = 植生テーブル.レコード情報 AND 情報管理フラグ = 5 ORDER BY 距離標 DESC",
                                     jet::RecordsetType::Snapshot, {sKasen, d + store::kDistanceTolerance, E - store::kDistanceTolerance});
         !v.isEOF() && int(vegetation.size()) < kMaxCheckVegetation; v.MoveNext()) {
        // Set before the section is looked for, so the result tells whether the stretch has
        // vegetation records, not whether one of them can be drawn.
        any = true;
        const double km = v["距離標"].toDouble();
        int slot = -1;
        // Stops at 1 because a patch extends downstream from its starting section, and section 0
        // has none below it.
        for (int j = int(sections.size()) - 1; j >= 1 && slot < 0; --j)
            if (store::SameDistance(sections[j].Kyori, km))
                slot = j;
        if (slot < 0)
            continue;
        const store::DistanceWindow w = store::WindowAt(km);
        // The record id is needed besides the distance, as patches starting at the same mark
        // differ in where they and their dead water end.
        auto r = result.openRecordset("SELECT 植生始まり, 植生終わり, 死水域終わり FROM 植生距離テーブル WHERE 河川名 = ? AND 植生始まり > ? "
                                      "AND 植生始まり < ? AND レコード情報 = ?",
                                      jet::RecordsetType::Snapshot, {sKasen, w.low, w.high, v["レコード情報"]});
        if (r.isEOF()) {
            errorBox("植生－距離データの取得に失敗しました (距離標 = " + numbers::SingleText(float(km)) + ")");
            return false;
        }
        CheckVegetation e;
        e.AnchorIndex = slot;
        e.StartOffset = 0;
        e.LateralPos = v["横断位置"].toDouble();
        e.Length = v["植生長さ"].toDouble();
        e.Width = v["植生幅"].toDouble();
        e.RecordId = static_cast<std::int32_t>(v["レコード情報"].toLong());
        e.SyokuStart = r.field(0).toDouble();
        e.SyokuEnd = r.field(1).toDouble();
        e.ShisuiEnd = r.field(2).toDouble();
        vegetation.push_back(e);
    }
    // From here on nothing can return early, so the lists, the transform and the ratio change
    // together.
    CheckSectionList = std::move(sections);
    CheckVegetationList = std::move(vegetation);
    transform = fit.transform;
    PlanRatio = ratio;
    return any;
}

// Draws each section from pile to pile and joins it to the next along both banks, which gives a
// ladder-like outline. The pile positions are already in picture units.
void CheckView::DanDraw(surface::DisplayList& out) const
{
    const surface::Pen pen{surface::kBlack, kPixel};
    auto line = [&](plan::XY a, plan::XY b) {
        surface::Line l;
        l.from = P(a);
        l.to = P(b);
        l.pen = pen;
        out.Add(l);
    };
    long lastLabel = 0; // metres
    for (std::size_t i = 0; i < CheckSectionList.size(); ++i) {
        const auto& s = CheckSectionList[i];
        line(s.PicLeft(), s.PicRight());
        // The distance cut to the metre; a label only where it stands clear of the last.
        const long metres = long(std::floor((s.Kyori + 0.0001) * 1000));
        // Measured from the last label drawn, not from the last section: with sections at 0, 30
        // and 60 m, the marks at 0 and 60 are labelled. The 0.0001 km added above keeps a mark
        // stored as 0.299999 from being cut to 299 m.
        if (i == 0 || metres - lastLabel > 50) {
            // 100 twips right of the left pile and 100 above the line: the text's foot, not its
            // top, there, so that the line does not run through it.
            surface::Text text;
            text.at = {s.PicLeftX + 100, s.PicLeftY - 100 - text.font.size * kTwipsPerPoint};
            text.text = numbers::Text(double(metres) / 1000);
            out.Add(text);
            lastLabel = metres;
        }
        if (i + 1 < CheckSectionList.size()) {
            line(s.PicLeft(), CheckSectionList[i + 1].PicLeft());
            line(s.PicRight(), CheckSectionList[i + 1].PicRight());
        }
    }
}

// Draws each patch in green from its starting section down to its end, then its narrowing
// dead-water zone in red. Both walks go down the list, towards smaller distances.
void CheckView::SyoDraw(surface::DisplayList& out) const
{
    const auto& list = CheckSectionList;
    // A band row of slot j: the band's two edges on the section at half width h.
    auto row = [&](const CheckVegetation& e, int j, double h) {
        const auto& s = list[std::size_t(j)];
        // The sign of the lateral position chooses the bank it is measured from. With -20 and a
        // half width of 5, the edges lie 15 and 25 m from the right pile, each multiplied by
        // PlanRatio. An edge that GetOdanXY cannot place falls back to that pile.
        const bool fromLeft = e.LateralPos >= 0;
        const plan::XY from = fromLeft ? s.PicLeft() : s.PicRight(), to = fromLeft ? s.PicRight() : s.PicLeft();
        const plan::Segment seg{from.x, from.y, to.x, to.y};
        const double p = fromLeft ? e.LateralPos : -e.LateralPos;
        return plan::BandRow{plan::GetOdanXY(seg, (p - h) * PlanRatio).value_or(from), plan::GetOdanXY(seg, (p + h) * PlanRatio).value_or(from)};
    };
    // Draws the two long edges and the closing cross line; the opening one is optional. The rows
    // must not be empty, since front and back are taken from them.
    auto draw = [&](const std::vector<plan::BandRow>& rows, surface::Colour colour, bool firstCross) {
        const surface::Pen pen{colour, kPixel};
        auto cross = [&](const plan::BandRow& r) {
            surface::Line l;
            l.from = P(r.a);
            l.to = P(r.b);
            l.pen = pen;
            out.Add(l);
        };
        if (firstCross)
            cross(rows.front());
        surface::Polyline a, b;
        a.pen = b.pen = pen;
        for (const auto& r : rows) {
            a.points.push_back(P(r.a));
            b.points.push_back(P(r.b));
        }
        out.Add(a);
        out.Add(b);
        cross(rows.back());
    };
    for (const auto& e : CheckVegetationList) {
        std::vector<plan::BandRow> patch;
        int patchEnd = -1;
        // Collects one row per section at constant width until the section at the patch's end is
        // met.
        for (int j = e.AnchorIndex; j >= 0; --j) {
            patch.push_back(row(e, j, e.Width / 2));
            if (store::SameDistance(list[std::size_t(j)].Kyori, e.SyokuEnd)) {
                patchEnd = j;
                break;
            }
        }
        // Without a section at the patch's end neither the patch nor its zone has a place.
        if (patchEnd < 0)
            continue;
        draw(patch, surface::Rgb(0, 255, 0), true);
        // Distances fall downstream, so a zone ending at or above the patch's end has no length to
        // draw.
        if (e.ShisuiEnd >= e.SyokuEnd)
            continue;
        std::vector<plan::BandRow> zone;
        double h = e.Width / 2;
        for (int j = patchEnd; j >= 0; --j) {
            // The first row keeps the patch's full half width. Each later one loses the interval
            // from section j up to the one just left, times the spread: a half width of 5 m
            // becomes about 3.25 after 20 m.
            if (j < patchEnd)
                h -= list[std::size_t(j)].IntervalM * kSpread;
            zone.push_back(row(e, j, h));
            if (store::SameDistance(list[std::size_t(j)].Kyori, e.ShisuiEnd)) {
                // No opening cross line, because the zone's first row is the patch's last, already
                // drawn in green. The zone is added only once the section at its end is reached.
                draw(zone, surface::Rgb(255, 0, 0), false);
                break;
            }
        }
    }
}

bool CheckView::DataDisp()
{
    return mdlMsgBox::Trapped(label("DataDisp"), "エラー", [&] {
        // Emptied first, so that showing the view again does not draw over the previous picture.
        picture.Clear();
        DanDraw(picture);
        SyoDraw(picture);
        txtRiver = river_;
        txtKyori = kyori_;
        return true;
    });
}

SelectSyokusei::SelectSyokusei(Databases db, std::function<jet::Database&()> index, std::function<std::optional<SectionKind>()> kind,
                               std::function<int()> insertMode)
    : db_(std::move(db)), index_(std::move(index)), kind_(std::move(kind)), insertMode_(std::move(insertMode))
{
}

// The ranges are rebuilt before the work tables, which are left alone when that fails or no kind
// is set. A failed rebuild of the work tables needs no handling here, as its message has already
// been shown.
void SelectSyokusei::Form_Load(bool savedCaseOpen)
{
    if (!savedCaseOpen)
        return;
    const AutoDanmen::Databases dbs{db_.work(), db_.result()};
    const auto kind = kind_();
    if (kind && AutoDanmen::App_GetSyokuKyoriDB(dbs))
        discard(AutoDanmen::App_SetWorkDB(dbs, *kind, insertMode_()), DiscardReason::AlreadyReported);
}

// Lists the rivers as the table gives them, without sorting or removing repeats.
std::vector<std::string> SelectSyokusei::Rivers() const
{
    std::vector<std::string> rivers;
    for (auto rs = index_().openRecordset("SELECT 支流河川名 FROM 計算区間測量年度テーブル", jet::RecordsetType::Snapshot); !rs.isEOF();
         rs.MoveNext())
        rivers.push_back(rs.field(0).toString());
    return rivers;
}

// Names the master save table that belongs to the insertion mode. Modes other than 1 and 3 have
// none, and both callers check for that before they build a query.
std::string SelectSyokusei::saveTable() const
{
    const int mode = insertMode_();
    return mode == 1 ? AutoDanmen::tables::kMasterSave : mode == 3 ? AutoDanmen::tables::kMasterNotInserted : "";
}

void SelectSyokusei::dblstRiver_Click(const std::string& river)
{
    // Emptied before anything can fail, so a message or an error leaves no distances of another
    // river behind.
    lstKyori.clear();
    mdlMsgBox::Trapped("frmSelectSyokusei dblstRiver_Click", "エラー", [&] {
        jet::Database& work = db_.work();
        const std::string save = saveTable();
        const auto kind = kind_();
        // Without an insertion mode there is no save table, so nothing was inserted.
        if (save.empty() || !kind || work.scalar("SELECT 支流名 FROM " + jet::quoteName(save) + " WHERE 支流名 = ? AND 情報管理フラグ = ?",
                                        {river, sectionkind::ToFlag(*kind)})
                                .isNull()) {
            errorBox("この河川は断面挿入が行われていません");
            return;
        }
        // DISTINCT gives one entry for patches sharing a distance. The list runs from upstream to
        // downstream.
        for (auto rs = work.openRecordset("SELECT DISTINCT 距離標 FROM 河川マスターテーブル WHERE 支流名 = ? AND 情報管理フラグ = 5 ORDER BY 距離標 DESC",
                                          jet::RecordsetType::Snapshot, {river});
             !rs.isEOF(); rs.MoveNext())
            lstKyori.push_back(numbers::SingleText(rs.field(0).toSingle()));
    });
}

// Checks the selection, the vegetation range and the presence of an inserted section in turn, and
// reads and draws the view only after that. Null tells the caller to keep the selection form.
CheckView* SelectSyokusei::cmdOk_Click(const std::string& river, const std::string& kyori, CheckView& planned, CheckView& present)
{
    if (river.empty()) {
        errorBox("河川名が選択されていません。");
        return nullptr;
    }
    if (kyori.empty()) {
        errorBox("距離標が選択されていません。");
        return nullptr;
    }
    try {
        dSyokuKyori = numbers::Val(kyori);
        const store::DistanceWindow at = store::WindowAt(dSyokuKyori);
        auto range = db_.result().openRecordset("SELECT MAX(植生始まり), MIN(死水域終わり) FROM 植生距離テーブル WHERE 河川名 = ? "
                                                "AND 植生始まり < ? AND 植生始まり > ?",
                                                jet::RecordsetType::Snapshot, {river, at.high, at.low});
        if (range.field(0).isNull()) {
            errorBox("植生距離テーブル：植生始まりデータが不正です。");
            return nullptr;
        }
        if (range.field(1).isNull()) {
            errorBox("植生距離テーブル：死水域終わりデータが不正です。");
            return nullptr;
        }
        // Widened by the tolerance at both ends, so that an inserted section lying exactly at the
        // patch's start or at the dead-water end counts.
        const double top = range.field(0).toDouble() + store::kDistanceTolerance;
        const double bottom = range.field(1).toDouble() - store::kDistanceTolerance;
        const std::string save = saveTable();
        const auto kind = kind_();
        if (save.empty() || !kind)
            return nullptr;
        if (db_.work()
                .scalar("SELECT 距離標 FROM " + jet::quoteName(save) + " WHERE 支流名 = ? AND 距離標 < ? AND 距離標 > ? AND 情報管理フラグ = ?",
                        {river, top, bottom, sectionkind::ToFlag(*kind)})
                .isNull()) {
            errorBox("この植生には断面が挿入されていません");
            return nullptr;
        }
        CheckView& view = kind == SectionKind::Planned ? planned : present;
        // No box is added here, as DataRead shows its own where it has one to show; a failed
        // drawing gets a further message below.
        if (!view.DataRead(river, kyori))
            return nullptr;
        if (!view.DataDisp()) {
            errorBox("断面データの表示に失敗しました");
            return nullptr;
        }
        // Points to one of the two views passed in, which the caller continues to own.
        return &view;
    } catch (...) {
        mdlMsgBox::RunErrorBox("frmSelectSyokusei cmdOk_Click", "エラー");
        return nullptr;
    }
}

} // namespace checkview
