/*
 * Edits a river's flow ranges, each stored in the master database as a flag-1 master row and a
 * distribution row under the same レコード情報. The result database holds a copy of the edited river's
 * ranges, and New and Delete read that copy to find the ends of the chain, so Open must have
 * filled it for this river first. The three commands make their checks before a transaction over
 * both databases, write the master, rebuild the copy from it and commit. The browser is reopened
 * after that, so what it shows is what was stored.
 */
#include "pellock/rules/correction/ryuryo.h"
#include "shared/common/quantities.h"

#include "pellock/rules/correction/boxchecks.h"
#include "shared/common/messages.h"
#include "pellock/rules/registration/flowdistribution.h"
#include "pellock/rules/registration/importer.h"
#include "pellock/rules/registration/modulemain.h"
#include "shared/common/numbers.h"
#include "shared/store/recordids.h"

namespace pellock {

// Starts no transaction of its own: the caller's must enclose the call, or a failure after the
// DELETE would leave the copy empty or half filled. A river without ranges leaves the table empty,
// which New takes as a chain not yet begun.
void RefreshResultCopy(PellockState& state, const std::string& river)
{
    jet::Database& result = *state.gdbResult;
    result.execute("DELETE FROM 流量配分テーブル");
    // The flag is needed beside the id because another kind's master row may carry the same id.
    // Inserting in id and rowid order makes the copy's own rowids rise the same way, and New
    // relies on that to find the last row of an id.
    auto rows = state.gdbMaster->openRecordset(
        "SELECT 流量配分テーブル.* FROM 河川マスターテーブル, 流量配分テーブル WHERE 情報管理フラグ = 1"
        " AND 河川マスターテーブル.レコード情報 = 流量配分テーブル.レコード情報 AND 河川マスターテーブル.支流名 = ?"
        " ORDER BY 流量配分テーブル.レコード情報, 流量配分テーブル.rowid",
        jet::RecordsetType::Snapshot, {river});
    for (; !rows.isEOF(); rows.MoveNext())
        result.execute("INSERT INTO 流量配分テーブル (レコード情報, 本支流区分, 区間始点, 区間終点, 流量, 水位) VALUES (?, ?, ?, ?, ?, ?)",
                       {rows["レコード情報"], rows["本支流区分"], rows["区間始点"], rows["区間終点"], rows["流量"], rows["水位"]});
}

RyuryoEditor::RyuryoEditor(PellockState& state, std::string river, std::string mainRiver)
    : RecordBrowser(state, "Q_流量配分", std::move(river)), mainRiver_(std::move(mainRiver))
{
}

void RyuryoEditor::Open()
{
    // Without an id to show, the browser starts on the first range. The transaction below names
    // the result database alone, since the master is only read here.
    reopenShowing(std::nullopt);
    {
        jet::Transaction trans(state_.gwsMain, {&*state_.gdbResult});
        RefreshResultCopy(state_, riverName_);
        mdlMsgBox::NotDurableWarning(trans.commit());
    }
}

RyuryoBoxes RyuryoEditor::Boxes() const
{
    if (!model_.HasCurrent())
        return {};
    const auto& row = model_.Current();
    return {SingleText(row["区間始点"]), SingleText(row["区間終点"]), SingleText(row["流量"]), SingleText(row["水位"])};
}

// Stops at the first check that fails, after its box, and returns nothing. The boxes come by
// reference because an empty flow is filled with zero in place; the flow check then refuses it as
// not above zero, not as missing.
std::optional<RyuryoEditor::Range> RyuryoEditor::checked(RyuryoBoxes& b, bool modify)
{
    ZeroIfEmpty({&b.flow});
    // A range without its river's name would belong to no river.
    if ((b.start.empty() && b.end.empty()) || riverName_.empty() || mainRiver_.empty())
        return ModuleMain::Refuse("入力項目が不足しています。"), std::nullopt;
    const auto start = NumberOrRefuse(b.start, "区間始点が数値ではありません", quantities::Distance);
    if (!start)
        return std::nullopt;
    const auto end = NumberOrRefuse(b.end, "区間終点が数値ではありません", quantities::Distance);
    if (!end)
        return std::nullopt;
    const auto flow = NumberOrRefuse(b.flow, "流量が数値ではありません", quantities::Discharge);
    if (!flow)
        return std::nullopt;
    // The distances are narrowed to single here because New tests the start for exact equality
    // with a stored single; 3.2 kept as a double would not equal it.
    Range range{float(*start), float(*end), float(*flow), {}};
    // There are two levels of empty: no result means the box was refused, while a result that is
    // itself empty means a stored Null is to be kept.
    const auto level = NumberOrKeptNull(model_, modify, "水位", b.level, "水位が数値ではありません", quantities::Level);
    if (!level)
        return std::nullopt;
    range.level = *level;
    return range;
}

bool RyuryoEditor::New(RyuryoBoxes boxes)
{
    return mdlMsgBox::Trapped("cmdNew_Click", "警告", [&] {
        auto range = checked(boxes, false);
        if (!range)
            return false;
        jet::Database& result = *state_.gdbResult;
        // The chain's end is the range with the highest id, not the one with the greatest
        // distance. If it ends at 4, the new range must start at exactly 4; with an empty copy any
        // start is accepted.
        jet::Value last = result.scalar("SELECT MAX(レコード情報) FROM 流量配分テーブル");
        if (!last.isNull()) {
            jet::Value lastEnd = result.scalar("SELECT 区間終点 FROM 流量配分テーブル WHERE レコード情報 = ? ORDER BY rowid DESC", {last});
            if (lastEnd.toSingle() != range->start)
                return ModuleMain::Refuse("区間始点が前レコードの区間終点と合っていません");
        }
        // A start equal to the end passes.
        if (range->start > range->end)
            return ModuleMain::Refuse("距離の入力範囲が不正です。");
        if (RangeTaken(*state_.gdbMaster, "Q_流量配分", riverName_, range->start, range->end, std::nullopt))
            return ModuleMain::Refuse("同じ距離情報が存在します。この情報は追加できません。");
        const std::optional<int> division = RiverCode(state_, riverName_);
        if (!division)
            return false;
        {
            // The distribution, and its copy in the result database.
            jet::Transaction trans(state_.gwsMain, {&*state_.gdbMaster, &*state_.gdbResult});
            // The id is drawn inside the transaction, so one that another program has just
            // committed is counted and not taken twice.
            const std::int32_t id = store::NextRecordId({{*state_.gdbMaster, store::DbKind::Master}});
            InsertFlowRange(*state_.gdbMaster, id, riverName_, mainRiver_,
                            {*division, range->start, range->end, range->flow,
                             *range->level});
            // This must follow the insert and precede the commit: it reads the new range back from
            // the master and saves the copy together with it.
            RefreshResultCopy(state_, riverName_);
            mdlMsgBox::NotDurableWarning(trans.commit());
        }
        reopenShowing(std::nullopt);
        return true;
    });
}

// The chain is not tested here, so a range may be moved to overlap or leave a gap to its
// neighbour. Passing the record's own id to RangeTaken lets a range keep its distances while its
// flow or level changes.
bool RyuryoEditor::Modify(RyuryoBoxes boxes)
{
    return mdlMsgBox::Trapped("cmdModify_Click", "警告", [&] {
        if (!model_.HasCurrent())
            return ModuleMain::Refuse("修正するデータがありません。");
        auto range = checked(boxes, true);
        if (!range)
            return false;
        if (range->start > range->end)
            return ModuleMain::Refuse("距離の入力範囲が不正です。");
        const std::int32_t id = model_.CurrentId();
        if (RangeTaken(*state_.gdbMaster, "Q_流量配分", riverName_, range->start, range->end, id))
            return ModuleMain::Refuse("同じ距離情報が存在します。この情報は修正できません。");
        // The distribution row is addressed by its own row id and not by レコード情報, so another row
        // under the same id stays as it is.
        const jet::Value rowId = model_.Current()["配分行ID"];
        {
            // The distribution, and its copy in the result database.
            jet::Transaction trans(state_.gwsMain, {&*state_.gdbMaster, &*state_.gdbResult});
            jet::Database& master = *state_.gdbMaster;
            // Only what differs from the range shown: a box left alone keeps what is stored.
            const jet::Recordset& shown = model_.Current();
            ChangedFromShown(shown, {{"支流名", riverName_}})
                .Update(master, "河川マスターテーブル", "レコード情報 = ? AND 情報管理フラグ = 1", {id});
            ChangedFromShown(shown, {{"区間始点", range->start}, {"区間終点", range->end}, {"流量", range->flow},
                                     {"水位", Given(range->level)}})
                .Update(master, "流量配分テーブル", "rowid = ?", {rowId});
            RefreshResultCopy(state_, riverName_);
            mdlMsgBox::NotDurableWarning(trans.commit());
        }
        reopenShowing(id);
        return true;
    });
}

bool RyuryoEditor::Delete()
{
    return mdlMsgBox::Trapped("cmdDelete_Click", "警告", [&] {
        if (!model_.HasCurrent())
            return ModuleMain::Refuse("削除するデータがありません");
        jet::Database& result = *state_.gdbResult;
        jet::Value last = result.scalar("SELECT MAX(レコード情報) FROM 流量配分テーブル");
        jet::Value first = result.scalar("SELECT MIN(レコード情報) FROM 流量配分テーブル");
        if (last.isNull() || first.isNull())
            return false;
        const std::int32_t id = model_.CurrentId();
        // First and last are judged by id: with 101, 102 and 103 stored, 102 is refused. When one
        // range is left it is both, and may go.
        if (id != last.toLong() && id != first.toLong())
            return ModuleMain::Refuse("このデータは削除できません");
        if (!ConfirmDelete())
            return false;
        // The neighbour is asked for while the browser still stands on the doomed record; it is
        // the record to show afterwards.
        const auto next = model_.NeighbourId();
        const jet::Value rowId = model_.Current()["配分行ID"];
        {
            // The distribution, and its copy in the result database.
            jet::Transaction trans(state_.gwsMain, {&*state_.gdbMaster, &*state_.gdbResult});
            jet::Database& master = *state_.gdbMaster;
            master.execute("DELETE FROM 河川マスターテーブル WHERE レコード情報 = ? AND 情報管理フラグ = 1", {id});
            master.execute("DELETE FROM 流量配分テーブル WHERE rowid = ?", {rowId});
            RefreshResultCopy(state_, riverName_);
            mdlMsgBox::NotDurableWarning(trans.commit());
        }
        reopenShowing(next);
        return true;
    });
}

} // namespace pellock
