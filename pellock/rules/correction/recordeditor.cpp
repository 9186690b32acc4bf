/*
 * Carries out the new, modify, delete and delete-all commands that the correction editors share,
 * on one river's records in the master database. run() fixes the order for new and modify: the
 * caller's check, the search for a duplicate, the write in a transaction, then reopening on the
 * written record. What differs between editors comes in through recordKind_ and the functions
 * passed to run().
 */
#include "pellock/rules/correction/recordeditor.h"
#include "shared/store/distance.h"

#include "pellock/rules/correction/boxchecks.h"
#include "shared/common/messages.h"
#include "pellock/rules/registration/importer.h"
#include "pellock/rules/registration/modulemain.h"
#include "shared/store/recordids.h"

namespace pellock {

// The base is initialised before the members, so kind.query is read while kind is still whole;
// only then is kind moved into recordKind_.
RecordEditor::RecordEditor(PellockState& state, RecordKind kind, std::string river, std::string mainRiver,
                           std::optional<int> year)
    : RecordBrowser(state, kind.query, std::move(river), year), recordKind_(std::move(kind)), mainRiver_(std::move(mainRiver))
{
}

// Returns true only after the commit. taken() and write() run only once check() has succeeded, so
// they may rely on what it established.
bool RecordEditor::run(Command command, const std::function<bool()>& check,
                       const std::function<bool(std::optional<std::int32_t> except)>& taken,
                       const std::function<void(jet::Database& master, std::int32_t id)>& write)
{
    const bool added = command == Command::New;
    return mdlMsgBox::Trapped(added ? recordKind_.newHandler : recordKind_.modifyHandler, "警告", [&] {
        if (!added && !model_.HasCurrent())
            return ModuleMain::Refuse("修正するデータがありません。");
        if (!check())
            return false;
        // A record without its river's name would belong to no river.
        if (riverName_.empty() || mainRiver_.empty())
            return ModuleMain::Refuse("入力項目が不足しています。");
        // Stays empty for a new record, which is compared with every other. A 修正 passes its own
        // id, so that a record may keep its distance.
        std::optional<std::int32_t> id;
        if (!added)
            id = model_.CurrentId();
        if (taken(id))
            return ModuleMain::Refuse(recordKind_.sameness + (added ? "この情報は追加できません。" : "この情報は修正できません。"));
        {
            jet::Transaction trans(state_.gwsMain, {&*state_.gdbMaster});
            jet::Database& master = *state_.gdbMaster;
            // The id is drawn inside the transaction that also writes the row using it.
            if (added)
                id = store::NextRecordId({{master, store::DbKind::Master}});
            write(master, *id);
            mdlMsgBox::NotDurableWarning(trans.commit());
        }
        reopenShowing(id);
        return true;
    });
}

MasterRow RecordEditor::masterRow(std::int32_t id, std::optional<float> distance, std::optional<int> year) const
{
    return {id, riverName_, mainRiver_, recordKind_.flag, distance, year};
}

std::optional<int> RecordEditor::riverCode() const { return RiverCode(state_, riverName_); }


bool RecordEditor::distanceTaken(float distance, std::optional<std::int32_t> except, std::optional<int> year) const
{
    std::string sql = "SELECT レコード情報, 距離標 FROM 河川マスターテーブル WHERE 情報管理フラグ = ? AND 支流名 = ?";
    std::vector<jet::Value> params = {recordKind_.flag, riverName_};
    if (year) {
        sql += " AND 測量年度 = ?";
        params.push_back(*year);
    }
    for (auto rows = state_.gdbMaster->openCursor(sql, params); rows.next();)
        if ((!except || rows.value(0).toLong() != *except) && rows.value(1).toSingle() == distance)
            return true;
    return false;
}

bool RecordEditor::Delete()
{
    return mdlMsgBox::Trapped(recordKind_.deleteHandler, "警告", [&] {
        // The second function receives the record to show next, or nothing once the last one is
        // gone.
        return model_.DeleteCurrent([&](std::int32_t id) { recordKind_.remove(*state_.gdbMaster, id); },
                                    [&](std::optional<std::int32_t> next) { reopenShowing(next); });
    });
}

std::vector<std::int32_t> RecordEditor::riverRecords() const
{
    std::vector<std::int32_t> ids;
    auto rows = state_.gdbMaster->openCursor("SELECT レコード情報 FROM 河川マスターテーブル WHERE 支流名 = ? AND 情報管理フラグ = ?",
                                             {riverName_, recordKind_.flag});
    while (rows.next())
        ids.push_back(std::int32_t(rows.value(0).toLong()));
    return ids;
}

bool RecordEditor::DeleteAll()
{
    return mdlMsgBox::Trapped("AllDel_Button_Click", "警告", [&] {
        // The call is virtual: an editor that narrows riverRecords(), say to one structure type,
        // narrows this deletion too.
        const std::vector<std::int32_t> ids = riverRecords();
        if (ids.empty())
            return ModuleMain::Refuse("削除するデータがありません。");
        if (!ConfirmDeleteAll(riverName_))
            return false;
        {
            jet::Transaction trans(state_.gwsMain, {&*state_.gdbMaster});
            recordKind_.removeAll(*state_.gdbMaster, riverName_, ids);
            mdlMsgBox::NotDurableWarning(trans.commit());
        }
        return true;
    });
}

} // namespace pellock
