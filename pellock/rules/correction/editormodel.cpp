/*
 * Keeps an editor's place in a river's list of records. EditorModel owns the recordset, whose
 * cursor is the current record, so methods that scan it must put the cursor back. RecordBrowser
 * drives the model and, after a move or a re-read, refreshes the river name before calling
 * shown(). The list is empty until Reopen has run.
 */
#include "pellock/rules/correction/editormodel.h"

#include "shared/common/messages.h"
#include "pellock/rules/correction/boxchecks.h"
#include "pellock/rules/registration/kindsupport.h"
#include "pellock/rules/registration/modulemain.h"
#include "shared/common/numbers.h"


namespace pellock {

namespace {
// A query without rows gives rows_ a valid recordset before a river is known, so HasCurrent() is
// false rather than undefined.
jet::Recordset emptyRows(jet::Database& db) { return db.openRecordset("SELECT 1 WHERE 0", jet::RecordsetType::Snapshot); }
} // namespace

EditorModel::EditorModel(PellockState& state, std::string query)
    : state_(state), query_(std::move(query)), rows_(emptyRows(*state.gdbMaster))
{
}

void EditorModel::Reopen(const std::string& river, std::optional<int> year)
{
    rows_ = RiverRecords(*state_.gdbMaster, query_, river, year);
}

void EditorModel::MoveToDistance(float distance)
{
    if (!HasCurrent())
        return;
    // The whole list is scanned, and the last match in list order wins: rows at 0, 1 and 2.5 with
    // distance 2 leave `at` at 1. Rows without a distance are passed over.
    long at = 0;
    for (rows_.MoveFirst(); !rows_.isEOF(); rows_.MoveNext())
        if (!rows_["距離標"].isNull() && rows_["距離標"].toSingle() <= distance)
            at = rows_.AbsolutePosition();
    // The scan has run off the end, so the place is reached again by counting from the first row.
    rows_.MoveFirst();
    for (long i = 0; i < at; ++i)
        rows_.MoveNext();
}

std::int32_t EditorModel::CurrentId() const { return std::int32_t(rows_.field("レコード情報").toLong()); }

void EditorModel::Up()
{
    if (!HasCurrent())
        return;
    rows_.MoveNext();
    // Stepping past the last row would leave no current record.
    if (rows_.isEOF())
        rows_.MoveLast();
}

void EditorModel::Down()
{
    if (!HasCurrent())
        return;
    rows_.MovePrevious();
    if (rows_.isBOF())
        rows_.MoveFirst();
}

void EditorModel::MoveToId(std::int32_t id)
{
    // Taken before the scan, which loses the place when the id is not found.
    const long here = Position();
    for (rows_.MoveFirst(); !rows_.isEOF(); rows_.MoveNext())
        if (CurrentId() == id)
            return;
    rows_.MoveFirst();
    for (long i = 0; i < here && !rows_.isEOF(); ++i)
        rows_.MoveNext();
}

std::optional<std::int32_t> EditorModel::NeighbourId()
{
    if (!HasCurrent() || Count() < 2)
        return std::nullopt;
    // The cursor is restored below because DeleteCurrent reads CurrentId() right after this call.
    // In a list of three, rows 0 and 1 give the next row's id, and row 2 gives that of row 1.
    const long here = Position();
    if (here + 1 < Count())
        rows_.MoveNext();
    else
        rows_.MovePrevious();
    const std::int32_t id = CurrentId();
    rows_.MoveFirst();
    for (long i = 0; i < here; ++i)
        rows_.MoveNext();
    return id;
}

bool RangeTaken(jet::Database& master, const std::string& query, const std::string& river, float start, float end,
                std::optional<std::int32_t> except)
{
    // Both ends must match exactly as Singles; ranges that merely overlap, such as 1 to 3 and 2 to
    // 4, are not taken.
    for (auto rows = RiverRecords(master, query, river); !rows.isEOF(); rows.MoveNext())
        if ((!except || rows["レコード情報"].toLong() != *except) && rows["区間始点"].toSingle() == start &&
            rows["区間終点"].toSingle() == end)
            return true;
    return false;
}

bool KeepsNull(const EditorModel& model, bool modify, const char* column, const std::string& box)
{
    // HasCurrent() comes before the column is read, since there is no field to read without a
    // record.
    return modify && box.empty() && model.HasCurrent() && model.Current()[column].isNull();
}

std::string SingleText(const jet::Value& value)
{
    if (value.isNull())
        return "";
    return numbers::ShortestText(value.toSingle());
}

bool EditorModel::DeleteCurrent(const std::function<void(std::int32_t id)>& remove,
                                const std::function<void(std::optional<std::int32_t> next)>& show)
{
    if (!HasCurrent())
        return ModuleMain::Refuse("削除するデータがありません。");
    if (!ConfirmDelete())
        return false;
    // Both ids are read while the old list still stands. The neighbour is kept as an id, not a
    // position, because positions shift once the row is gone.
    const auto next = NeighbourId();
    const std::int32_t id = CurrentId();
    {
        // A record editor's rows are the master database's.
        jet::Transaction trans(state_.gwsMain, {&*state_.gdbMaster});
        remove(id);
        mdlMsgBox::NotDurableWarning(trans.commit());
    }
    // Runs after the transaction's block has closed, so the list is re-read from committed rows.
    show(next);
    return true;
}

// `river` is moved from first, so riverName_ copies selectedRiver_; this relies on selectedRiver_
// being declared before it.
RecordBrowser::RecordBrowser(PellockState& state, std::string query, std::string river, std::optional<int> year)
    : state_(state), selectedRiver_(std::move(river)), year_(year), riverName_(selectedRiver_),
      model_(state, std::move(query))
{
}

void RecordBrowser::Up()
{
    model_.Up();
    refreshRiverName();
    shown();
}

void RecordBrowser::Down()
{
    model_.Down();
    refreshRiverName();
    shown();
}

void RecordBrowser::openAt(float distance)
{
    model_.Reopen(selectedRiver_, year_);
    model_.MoveToDistance(distance);
    refreshRiverName();
    shown();
}

void RecordBrowser::reopenShowing(std::optional<std::int32_t> id)
{
    model_.Reopen(selectedRiver_, year_);
    if (id && model_.HasCurrent()) {
        model_.MoveToId(*id);
        // MoveToId stays on the first row after a Reopen when the id is missing, so a differing id
        // means not found, and Up() then walks to the last row.
        if (model_.CurrentId() != *id)
            while (model_.Position() + 1 < model_.Count())
                model_.Up();
    }
    refreshRiverName();
    shown();
}

void RecordBrowser::refreshRiverName()
{
    riverName_ = model_.HasCurrent() ? model_.Current()["支流名"].toString() : selectedRiver_;
}

} // namespace pellock
