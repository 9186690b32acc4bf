/*
 * Runs the automatic insertion of cross sections for one river: it loads the river's range, checks
 * the typed interval, registers it and places preview sections where vegetation stretches cross
 * it. Choosing a river fills river_ and the range that App_CheckInputData tests against; that
 * check fills gsngInsStart and gsngInsEnd, which the later steps read instead of the boxes.
 * cmdOK_Click goes through input check, section data, registration and placement in that order,
 * and the first refusal ends the run. Placement works inside one transaction, while the
 * registration is written before it and stays when placement fails.
 */
#include "valmora/interp/rules/insertdanmen.h"

#include "shared/common/basString2.h"
#include "shared/store/dbaccess.h"
#include "shared/store/distance.h"
#include "shared/common/messages.h"
#include "shared/common/numbers.h"
#include "shared/common/quantities.h"
#include "shared/store/workmdb.h"

#include <algorithm>
#include <cmath>

namespace {

const char* const CrLf = "\r\n";

void error(const std::string& text)
{
    msg::box(text, msg::Exclamation, std::string("エラー"));
}

// A box checked as a number before it is read.
double typed(const std::string& text) { return numbers::Convert(text).value_or(0.0); }

// Reals go through the single-precision text, so a distance shows in the grid without the extra
// digits of a double. Null becomes an empty cell.
std::string cellText(const jet::Value& v)
{
    if (v.isNull())
        return "";
    if (v.isReal())
        return numbers::SingleText(v.toSingle());
    return v.toString();
}

// The columns a usable section must hold, with their messages.
struct Required {
    const char* column;
    const char* message;
};

} // namespace

// The index database, the mode and the done flag are kept as references, so they must outlive this
// object, and a mode changed by the program later counts at the next run.
frmInsertDanmenRules::frmInsertDanmenRules(AutoDanmen::Databases db, jet::Database& index, SectionKind kind, std::int16_t& insertMode,
                                           std::int16_t& naisoDone)
    : db_(db), index_(index), kind_(kind), insertMode_(insertMode), naisoDone_(naisoDone)
{
}

std::vector<std::string> frmInsertDanmenRules::Rivers()
{
    std::vector<std::string> rivers;
    for (auto rs = index_.openRecordset("SELECT 支流河川名 FROM 計算区間測量年度テーブル ORDER BY rowid", jet::RecordsetType::Snapshot);
         !rs.isEOF(); rs.MoveNext())
        rivers.push_back(rs.field(0).toString());
    return rivers;
}

// Clearing river_ as well makes cmdOK_Click do nothing until a river is chosen again.
void frmInsertDanmenRules::Show2()
{
    txtStartKukan.clear();
    txtEndKukan.clear();
    txtKyori.clear();
    deadZone = 1;
    grid.clear();
    river_.clear();
}

void frmInsertDanmenRules::dblstRiver_Click(const std::string& river)
{
    river_ = river;
    // Zeroed before the read, so a river whose range cannot be read is left with 0 to 0, within
    // which no interval with a length fits.
    gsngKukanMin = 0;
    gsngKukanMax = 0;
    try {
        if (!AutoDanmen::App_SetRiverKukanDB(db_, kind_, river))
            return;
        auto range = db_.result.openRecordset("SELECT 最小値, 最大値 FROM 河川計算区間テーブル", jet::RecordsetType::Snapshot);
        // Without a row the range stays at 0 to 0 and the boxes keep their text, but the
        // registered intervals are still listed.
        if (!range.isEOF()) {
            if (range.field(0).isNull() || range.field(1).isNull()) {
                error("選択河川計算区間の最大値、最小値が取得出来ませんでした。");
                return;
            }
            gsngKukanMin = range.field(0).toSingle();
            gsngKukanMax = range.field(1).toSingle();
            // A successful read overwrites From and To with the whole range, so a caller that
            // wants other ends sets them after this call.
            txtStartKukan = numbers::SingleText(gsngKukanMin);
            txtEndKukan = numbers::SingleText(gsngKukanMax);
        }
        grid.clear();
        for (auto rs = db_.work.openRecordset("SELECT 区間始め, 区間終わり, 内挿距離, 死水域を考慮する FROM [断面内挿区間テーブル] "
                                              "WHERE [河川名] = ? ORDER BY [区間始め]",
                                              jet::RecordsetType::Snapshot, {river});
             !rs.isEOF(); rs.MoveNext())
            grid.push_back({cellText(rs.field(0)), cellText(rs.field(1)), cellText(rs.field(2)), cellText(rs.field(3))});
    } catch (...) {
        mdlMsgBox::MsgWarning("実行中にエラー (No." + std::to_string(msg::trappedError().number) +
                              ") が発生しました。frmInsertDanmendblstRiver_Click");
    }
}

// Stops at the first fault, so a call shows one message at most. The order matters: typed() reads
// text that is no number as 0, so the numeric tests come before the comparisons, and the spacing
// test needs From below To.
bool frmInsertDanmenRules::App_CheckInputData()
{
    try {
        if (txtStartKukan.empty() || txtEndKukan.empty() || txtKyori.empty()) {
            error("入力項目が不足しています。");
            return false;
        }
        if (!numbers::IsNumeric(txtStartKukan)) {
            error("区間（From）が数値ではありません。");
            return false;
        }
        if (!numbers::IsNumeric(txtEndKukan)) {
            error("区間（To）が数値ではありません。");
            return false;
        }
        // A spacing the section builder's ten columns write as 0 would stop every save and run
        // of the case until the reach is read again.
        const double kyori = typed(txtKyori);
        // Tested as a single in the form it will be written: 0.0004 m becomes 0.000 and is
        // refused, 0.0005 becomes 0.001 and is accepted. A plain 0 is accepted, since cmdOK_Click
        // takes it as registration alone; text that is no number also reads as 0, hence the
        // separate numeric test.
        const float stored = float(kyori);
        if (!numbers::IsNumeric(txtKyori) || kyori < 0 || !quantities::FieldHolds(stored, quantities::layout::Col3.text(stored), quantities::layout::Col3.width)) {
            error("内挿距離が不正です。");
            return false;
        }
        // Set here and read by sectionsUsable, registerInterval and place, so this check has to
        // run before them. The fields change even when a later test refuses the input.
        gsngInsStart = float(typed(txtStartKukan));
        gsngInsEnd = float(typed(txtEndKukan));
        if (gsngInsStart > gsngInsEnd) {
            error(std::string("区間入力が不正です。") + CrLf + CrLf + "区間（From）＞ 区間（To）");
            return false;
        }
        if (gsngInsStart == gsngInsEnd) {
            error(std::string("区間入力が不正です。") + CrLf + CrLf + "区間（From）= 区間（To）");
            return false;
        }
        // Each end a distance mark within the river's calculation range.
        for (const auto& [v, name] : {std::pair{gsngInsStart, "区間（From）"}, std::pair{gsngInsEnd, "区間（To）"}}) {
            // The limits belong to the range: on a river from 0.1 to 12.3 km both ends pass and
            // 12.31 is refused.
            const storedvalue::Fault fault = quantities::Check(quantities::Distance, v, storedvalue::Column::Single,
                                                               storedvalue::Range::Between(gsngKukanMin, gsngKukanMax));
            // A distance such as 0.0004 km can lie between the limits and still be written as 0,
            // so it gets its own message instead of the one about the range.
            if (fault == storedvalue::Fault::WrittenAsZero) {
                error(storedvalue::Message(storedvalue::Style::Valmora, name, fault));
                return false;
            }
            if (fault != storedvalue::Fault::None) {
                error(std::string("入力区間が河川の計算範囲を超えています。") + CrLf + CrLf + "計算範囲：" +
                      numbers::SingleText(gsngKukanMin) + " ～ " + numbers::SingleText(gsngKukanMax));
                return false;
            }
        }
        const float length = gsngInsEnd - gsngInsStart;
        // The spacing is in metres, the length in kilometres. From 0.1 to 0.35 km a spacing of 250
        // m equals the length and is refused, because the first step would already land on To.
        if (float(typed(txtKyori)) / 1000.0f >= length) {
            error(std::string("指定した区間距離で断面を挿入することが出来ません。") + CrLf + CrLf +
                  "内挿距離は区間の長さ " + numbers::SingleText(length * 1000.0f) + " (m) 未満で入力してください。");
            return false;
        }
        // A vegetation record of the interval at which a fully inserted section is saved.
        const int flag = sectionkind::ToFlag(kind_);
        // The tolerance widens the open bounds, so a record exactly on From or To counts in spite
        // of rounding. The search goes downward from To, so the message names the highest occupied
        // position.
        for (auto rs = db_.work.openRecordset(
                 "SELECT m.距離標 FROM 河川マスターテーブル AS m INNER JOIN 植生テーブル AS v ON m.レコード情報 = v.レコード情報 "
                 "WHERE m.支流名 = ? AND m.距離標 > ? AND m.距離標 < ? AND m.情報管理フラグ = 5 ORDER BY m.距離標 DESC",
                 jet::RecordsetType::Snapshot,
                 {river_, double(gsngInsStart) - store::kDistanceTolerance, double(gsngInsEnd) + store::kDistanceTolerance});
             !rs.isEOF(); rs.MoveNext())
            if (store::MasterRowAt(db_.work, "河川マスター保存テーブル", river_, flag, rs.field(0).toSingle()) >= 0) {
                error(std::string("この区間内には既に断面が挿入されています。") + CrLf + CrLf + "挿入済みの位置：" +
                      numbers::SingleText(rs.field(0).toSingle()) + " (km)");
                return false;
            }
        return true;
    } catch (...) {
        mdlMsgBox::MsgWarning("実行中にエラー (No." + std::to_string(msg::trappedError().number) +
                              ") が発生しました。frmInsertDanmenApp_CheckInputData");
        return false;
    }
}

// Reads the sections of the form's kind from From to To, both ends included, and refuses the run
// at the first unusable one. It comes before registerInterval, so bad section data leaves no
// interval behind.
bool frmInsertDanmenRules::sectionsUsable()
{
    const bool planned = kind_ == SectionKind::Planned;
    const std::string table = mdlWorkMdb::DanmenTableName(kind_);
    auto rs = db_.work.openRecordset("SELECT s.* FROM 河川マスターテーブル AS m INNER JOIN " + table +
                                         " AS s ON m.レコード情報 = s.レコード情報 WHERE m.支流名 = ? AND m.距離標 BETWEEN ? AND ? "
                                         "AND m.情報管理フラグ = ? ORDER BY m.距離標",
                                     jet::RecordsetType::Snapshot,
                                     {river_, double(gsngInsStart), double(gsngInsEnd), sectionkind::ToFlag(kind_)});
    auto fail = [](const std::string& text) {
        msg::box(text + CrLf + CrLf + "処理を中断します", msg::OkOnly, std::string("エラー"));
        return false;
    };
    if (rs.isEOF())
        return fail("断面データが存在しません。");
    const std::vector<Required> required =
        planned ? std::vector<Required>{{"計画高水位", "計画高水位データが存在しません。"},
                                        {"余裕高", "余裕高データが存在しません。"},
                                        {"計画堤防天端高", "計画堤防天端高データが存在しません。"},
                                        {"計画河床高", "計画河床高データが存在しません。"}}
                : std::vector<Required>{{"計画高水位", "計画高水位データが存在しません。"},
                                        {"余裕高", "余裕高データが存在しません。"},
                                        {"左岸堤防天端高", "左岸堤防天端高データが存在しません。"},
                                        {"右岸堤防天端高", "右岸堤防天端高データが存在しません。"},
                                        {"現況河床高", "現況河床高データが存在しません。"}};
    for (; !rs.isEOF(); rs.MoveNext()) {
        // Width and piles can stand in for each other: a section is refused only when the width
        // and all four coordinates are 0. One of width 0 with piles at (0, 1) and (0.1, 1) passes.
        bool allZero = rs.field(planned ? "計画幅" : "現況川幅").toDouble() == 0;
        for (const char* pile : {"左岸杭座標(X)", "左岸杭座標(Y)", "右岸杭座標(X)", "右岸杭座標(Y)"})
            allZero = allZero && rs.field(pile).toDouble() == 0;
        if (allZero)
            return fail(planned ? "川幅データ及び杭座標データ存在しません。" : "川幅データ及び杭座標データが存在しません。");
        // Null is what stops the run here; a stored 0 counts as a value.
        for (const auto& r : required)
            if (rs.field(r.column).isNull())
                return fail(r.message);
    }
    return true;
}

// Two intervals overlap when the larger start lies below the smaller end. With 1.5 to 2
// registered, 1.8 to 3 gives 1.8 < 2 and is refused; 1 to 3 gives 1.5 < 2 and is refused although
// neither of its ends lies inside; 2 to 3 gives 2 < 2, which is false, and is let in.
bool frmInsertDanmenRules::registerInterval()
{
    for (auto rs = db_.work.openRecordset("SELECT 区間始め, 区間終わり FROM 断面内挿区間テーブル WHERE 河川名 = ?",
                                          jet::RecordsetType::Snapshot, {river_});
         !rs.isEOF(); rs.MoveNext()) {
        const float a = rs.field(0).toSingle(), b = rs.field(1).toSingle();
        // Intervals may meet, not share a stretch: a second insertion there would double
        // the sections the first one inserts.
        if (std::max(a, gsngInsStart) < std::min(b, gsngInsEnd)) {
            error(std::string("断面がすでに挿入されています。") + CrLf + CrLf + "登録済みの区間：" + numbers::SingleText(a) +
                  " ～ " + numbers::SingleText(b) + " (km)");
            return false;
        }
    }
    // The numbers are read from the boxes again as doubles, not taken from the single-precision
    // fields. The transaction of App_NoInsertDanmen opens later, so its rollback does not remove
    // this row.
    db_.work.execute("INSERT INTO 断面内挿区間テーブル (河川名, 区間始め, 区間終わり, 内挿距離, 死水域を考慮する) VALUES (?, ?, ?, ?, ?)",
                     {river_, typed(txtStartKukan), typed(txtEndKukan), typed(txtKyori), deadZone});
    return true;
}

void frmInsertDanmenRules::cmdOK_Click()
{
    if (river_.empty())
        return;
    try {
        if (!App_CheckInputData())
            return;
        // place() looks up the stretches under gstrInsKasen, not river_, so it has to be set
        // before the placement.
        gstrInsKasen = river_;
        if (!sectionsUsable())
            return;
        gsngInsKyori = float(typed(txtKyori));
        if (!registerInterval())
            return;
        // A spacing of 0 is finished once registered and must not reach place(), where a step of 0
        // would never leave From. A failed placement returns here, before the done flag is set.
        if (gsngInsKyori != 0 && !App_NoInsertDanmen(deadZone))
            return;
    } catch (...) {
        mdlMsgBox::MsgWarning("実行中にエラー (No." + std::to_string(msg::trappedError().number) +
                              ") が発生しました。frmInsertDanmencmdOK_Click");
        return;
    }
    // Written through the reference, so the program sees it. A run that only registers its
    // interval sets it too.
    naisoDone_ = -1;
    msg::box("断面の挿入が終了しました。", msg::Information, std::string(" "));
    // The grid shows the new interval; From and To keep what the user typed.
    const std::string from = txtStartKukan, to = txtEndKukan;
    dblstRiver_Click(river_);
    txtStartKukan = from;
    txtEndKukan = to;
}

// Works from gstrInsKasen, gsngInsStart, gsngInsEnd and gsngInsKyori, which a caller other than
// cmdOK_Click sets itself; the spacing has to be above 0. The two preparing calls run before the
// transaction opens, so what they write is not part of what a failure takes back.
bool frmInsertDanmenRules::App_NoInsertDanmen(int c)
{
    try {
        if (!AutoDanmen::App_GetSyokuKyoriDB(db_))
            return false;
        if (!AutoDanmen::App_SetWorkDB(db_, kind_, insertMode_))
            return false;
        // Every preview section of the run, or none.
        jet::Transaction trans(db_.result);
        // A false result or an exception leaves this scope without a commit, which drops the
        // sections placed so far. For an exception the handler's message comes after that.
        const bool placed = place(c);
        if (placed)
            mdlMsgBox::NotDurableWarning(trans.commit());
        return placed;
    } catch (...) {
        clszvErr().MsgBox_ErrMsg("実行中にエラー (No." + std::to_string(msg::trappedError().number) +
                                 ") が発生しました。AutoDanmen App_NoInsertDanmen");
        return false;
    }
}

bool frmInsertDanmenRules::place(int c)
{
    struct Stretch {
        float top, bottom, deadEnd;
    };
    std::vector<Stretch> stretches;
    for (auto rs = db_.result.openRecordset("SELECT 植生始まり, 植生終わり, 死水域終わり FROM 植生距離テーブル WHERE 河川名 = ? "
                                            "ORDER BY 植生始まり",
                                            jet::RecordsetType::Snapshot, {gstrInsKasen});
         !rs.isEOF(); rs.MoveNext())
        stretches.push_back({rs.field(0).toSingle(), rs.field(1).toSingle(), rs.field(2).toSingle()});
    // No stretch is a failure, not an empty success, so cmdOK_Click does not report the insertion
    // as finished.
    if (stretches.empty()) {
        error("植生距離データが存在しません");
        return false;
    }
    const AutoDanmen::InsertRange range{gstrInsKasen, gsngInsStart, gsngInsEnd};
    // A stepped position needs more than 10 m to the section on either side, which also keeps a
    // very small step from crowding sections together.
    auto neighbourFar = [](float km, float x) { return std::fabs(km - x) > 0.01f; };

    // Stepped positions inside the stretches: x = From + i·step, so that x always advances.
    const float step = gsngInsKyori / 1000.0f;
    for (long i = 0;; ++i) {
        const float x = gsngInsStart + float(i) * step;
        if (x > gsngInsEnd)
            break;
        // Positions within 10 m of To are passed over, To itself included: from 1 to 3 km in steps
        // of 200 m, the one at 3 is dropped.
        if (!(gsngInsEnd - x > 0.01f))
            continue;
        for (const auto& s : stretches) {
            // The dead water counts for stepped positions whatever c is; c only decides about a
            // section at its very end.
            if (!(s.deadEnd <= x && x <= s.top))
                continue;
            // A position without a neighbour on both sides, or too near one, is skipped without a
            // message. Only a failed App_MakeDanmen2 ends the run.
            const auto n = AutoDanmen::App_GetFrontBack(db_, kind_, range, x);
            if (n.both() && neighbourFar(n.down, x) && neighbourFar(n.up, x) && !AutoDanmen::App_MakeDanmen2(db_, kind_, range, x)) {
                error("断面の内挿に失敗しました");
                return false;
            }
        }
    }

    // The stretches' own ends that lie inside the interval.
    for (const auto& s : stretches) {
        std::vector<std::pair<float, const char*>> ends = {{s.top, "植生始まり：断面の内挿に失敗しました"},
                                                           {s.bottom, "植生終わり：断面の内挿に失敗しました"}};
        // Where the dead water ends at the stretch's own bottom, adding it would ask for the same
        // position twice.
        if (c == 1 && s.deadEnd != s.bottom)
            ends.push_back({s.deadEnd, "死水域終わり：断面の内挿に失敗しました"});
        // The 10 m rule does not apply here: an end is tried even close to a stepped section. Ends
        // outside the interval are skipped silently, so an interval up to 2.5 leaves a top at 2.65
        // alone.
        for (const auto& [x, failure] : ends)
            if (gsngInsStart <= x && x <= gsngInsEnd && AutoDanmen::App_GetFrontBack(db_, kind_, range, x).both() &&
                !AutoDanmen::App_MakeDanmen2(db_, kind_, range, x)) {
                error(failure);
                return false;
            }
    }
    return true;
}
