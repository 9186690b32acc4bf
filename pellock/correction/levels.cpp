/*
 * Lets a user correct two kinds of water level record: traces with a left and a right bank level
 * (flag 7), and observations with a peak, an interval and a series of values (flag 8). Each editor
 * keeps a model with a current row, and Open has to run before anything is shown or changed. New
 * and Modify parse the boxes, refuse a distance already used by the same kind on the river, write
 * in one transaction and reopen on the record. KansokuEditor also holds the current record's
 * series in memory, reloads it with each move, and stores it back whole after an edit.
 */
#include "levels.h"

#include "boxchecks.h"
#include "commandtrap.h"
#include "importer.h"
#include "kindsupport.h"
#include "modulemain.h"
#include "numbers.h"

namespace pellock {

namespace {

// Whether another record of the kind has the distance on the river.
bool sameDistanceElsewhere(PellockState& state, int flag, const std::string& river, float distance,
                           std::optional<std::int32_t> except)
{
    // The query narrows by kind and river, and the loop compares the distance as float on both
    // sides. Modify passes its own id as the exception, so a record can keep its distance.
    auto rows = state.gdbMaster->openRecordset(
        "SELECT レコード情報, 距離標 FROM 河川マスターテーブル WHERE 情報管理フラグ = ? AND 支流名 = ?",
        jet::RecordsetType::Snapshot, {flag, river});
    for (; !rows.isEOF(); rows.MoveNext())
        if ((!except || rows["レコード情報"].toLong() != *except) && rows["距離標"].toSingle() == distance)
            return true;
    return false;
}

// The typed date as stored ("" stays empty), or nothing after the refusal.
std::optional<std::string> dateOrRefuse(const std::string& text)
{
    if (text.empty())
        return std::string();
    auto date = TypedDate(text);
    // A failed conversion leaves date empty, so returning it after the refusal tells the caller to
    // stop. An empty box is different: it returns an empty string, which counts as a valid result.
    if (!date)
        ModuleMain::Refuse("発生日時が日付に変換できません");
    return date;
}

// A null field is shown as an empty box.
std::string stored(const jet::Value& v) { return v.isNull() ? "" : v.toString(); }

// Deletes the river's records of one kind after a count and a confirmation. The count uses flag
// while the deletion is left to kind, so callers must pass a matching pair: 7 with
// TraceLevelImport, 8 with ObservedLevelImport.
bool deleteAllOf(PellockState& state, const std::string& river, int flag, ImportKind&& kind)
{
    jet::Database& master = *state.gdbMaster;
    if (master.scalar("SELECT COUNT(*) FROM 河川マスターテーブル WHERE 支流名 = ? AND 情報管理フラグ = ?", {river, flag}).toLong() == 0)
        return ModuleMain::Refuse("削除するデータがありません。");
    if (!ConfirmDeleteAll(river))
        return false;
    InWorkspaceTransaction(state, [&] { kind.DeleteRiver(master, river); });
    return true;
}

} // namespace

// Right-aligns the level in ten characters so that values line up in a fixed-width list. The six
// characters of 12.500 get four spaces in front; a text of ten or more is returned whole, not cut.
std::string SuiiStr(float value)
{
    const std::string text = numbers::Format(value, "0.000");
    return text.size() >= 10 ? text : std::string(10 - text.size(), ' ') + text;
}

KonsekiEditor::KonsekiEditor(PellockState& state, std::string river, std::string mainRiver)
    : state_(state), selectedRiver_(std::move(river)), mainRiver_(std::move(mainRiver)), model_(state, "Q_その他痕跡")
{
}

void KonsekiEditor::Open(float distance)
{
    reopenShowing(std::nullopt);
    // The move comes after reopening, since Reopen loads the rows that are searched for the
    // distance.
    model_.MoveToDistance(distance);
}

void KonsekiEditor::reopenShowing(std::optional<std::int32_t> id)
{
    model_.Reopen(selectedRiver_);
    if (id)
        model_.MoveToId(*id);
    // New, the duplicate check and DeleteAll use this name, so with no row it falls back to the
    // selected river.
    riverName_ = model_.HasCurrent() ? model_.Current()["支流名"].toString() : selectedRiver_;
}

KonsekiBoxes KonsekiEditor::Boxes() const
{
    if (!model_.HasCurrent())
        return {};
    const auto& row = model_.Current();
    return {SingleText(row["距離標"]), SingleText(row["左岸痕跡水位"]), SingleText(row["右岸痕跡水位"]),
            stored(row["発生日時"]), stored(row["発生理由"])};
}

void KonsekiEditor::Up() { model_.Up(); }
void KonsekiEditor::Down() { model_.Down(); }

// Converts the boxes in a fixed order (distance, left, right, date) and stops at the first
// refusal, so the user sees one message at a time. The distance is returned beside the level
// because it goes into the master row, while the rest goes into the trace record.
std::optional<std::pair<float, TraceLevel>> KonsekiEditor::checked(KonsekiBoxes& b) const
{
    if (b.distance.empty())
        return ModuleMain::Refuse("入力項目が不足しています。"), std::nullopt;
    ZeroIfEmpty({&b.left, &b.right});
    const auto distance = NumberOrRefuse(b.distance, "距離標が数値ではありません");
    if (!distance)
        return std::nullopt;
    const auto left = NumberOrRefuse(b.left, "左岸痕跡水位が数値ではありません");
    if (!left)
        return std::nullopt;
    const auto right = NumberOrRefuse(b.right, "右岸痕跡水位が数値ではありません");
    if (!right)
        return std::nullopt;
    const auto date = dateOrRefuse(b.happened);
    if (!date)
        return std::nullopt;
    return std::pair{float(*distance), TraceLevel{std::nullopt, float(*left), float(*right), *date, b.reason}};
}

bool KonsekiEditor::New(KonsekiBoxes boxes)
{
    return trapped("cmdNew_Click", [&] {
        auto values = checked(boxes);
        if (!values)
            return false;
        // The 7 here, in the insert below, in Modify and in DeleteAll must be the same flag, or
        // new records would escape the duplicate check.
        if (sameDistanceElsewhere(state_, 7, riverName_, values->first, std::nullopt))
            return ModuleMain::Refuse("同じ距離標の情報が存在します。この情報は追加できません。");
        std::int32_t id = 0;
        model_.InTransaction([&] {
            jet::Database& master = *state_.gdbMaster;
            // Takes the highest id plus one inside the transaction that also inserts. The master
            // row and the trace level share this id, which ties them together.
            id = MaxRecInfo(master, "Q_痕跡レコ情MAX") + 1;
            InsertMasterRow(master, {id, riverName_, mainRiver_, 7, values->first, std::nullopt});
            InsertTraceLevel(master, id, values->second);
        });
        reopenShowing(id);
        return true;
    });
}

bool KonsekiEditor::Modify(KonsekiBoxes boxes)
{
    return trapped("cmdRef_Click", [&] {
        if (!model_.HasCurrent())
            return ModuleMain::Refuse("修正するデータがありません。");
        auto values = checked(boxes);
        if (!values)
            return false;
        // Read before the write and the reopening, because the id is needed afterwards to find the
        // same record again, even if its distance has changed.
        const std::int32_t id = model_.CurrentId();
        if (sameDistanceElsewhere(state_, 7, riverName_, values->first, id))
            return ModuleMain::Refuse("同じ距離標の情報が存在します。この情報は修正できません。");
        model_.InTransaction([&] {
            jet::Database& master = *state_.gdbMaster;
            MoveMasterRow(master, id, riverName_, values->first);
            UpdateTraceLevel(master, id, values->second);
        });
        reopenShowing(id);
        return true;
    });
}

bool KonsekiEditor::Delete()
{
    return trapped("cmdDel_Click", [&] {
        // The model calls the first function with the id to delete and the second with the id to
        // show next. If it has none, the model is reopened without a move.
        return model_.DeleteCurrent([&](std::int32_t id) { DeleteTraceRecord(*state_.gdbMaster, id); },
                                    [&](std::optional<std::int32_t> next) { reopenShowing(next); });
    });
}

bool KonsekiEditor::DeleteAll()
{
    return trapped("AllDel_Button_Click", [&] { return deleteAllOf(state_, riverName_, 7, TraceLevelImport()); });
}

KansokuEditor::KansokuEditor(PellockState& state, std::string river, std::string mainRiver)
    : state_(state), selectedRiver_(std::move(river)), mainRiver_(std::move(mainRiver)), model_(state, "Q_その他観測")
{
}

void KansokuEditor::Open(float distance)
{
    reopenShowing(std::nullopt);
    model_.MoveToDistance(distance);
    // reopenShowing has already loaded a series, but for the row that was current before the move
    // by distance. Loading again makes series_ belong to the row now shown.
    loadSeries();
}

void KansokuEditor::reopenShowing(std::optional<std::int32_t> id)
{
    model_.Reopen(selectedRiver_);
    if (id)
        model_.MoveToId(*id);
    riverName_ = model_.HasCurrent() ? model_.Current()["支流名"].toString() : selectedRiver_;
    loadSeries();
}

// Refills series_ for the current record. It has to run after every change of row, because the
// value edits write series_ back under the id of the current record, and a stale series would end
// up on the wrong one.
void KansokuEditor::loadSeries()
{
    // Cleared before the check, so series_ is empty when there is no record. ModifyValue and
    // DeleteValue test only for an empty series and rely on this.
    series_.clear();
    if (!model_.HasCurrent())
        return;
    auto q = state_.gdbMaster->queryDef("Q_水位情報");
    q.setParameter("recinfo", model_.CurrentId());
    for (auto rows = q.openRecordset(jet::RecordsetType::Snapshot); !rows.isEOF(); rows.MoveNext())
        series_.push_back(rows["水位"].toSingle());
}

KansokuBoxes KansokuEditor::Boxes() const
{
    if (!model_.HasCurrent())
        return {};
    const auto& row = model_.Current();
    // Null and numbers other than 1 and 2 are shown as kind 0.
    const long kind = row["水位・ハイドロ"].isNull() ? 0 : row["水位・ハイドロ"].toLong();
    return {SingleText(row["距離標"]), kind == 1 || kind == 2 ? int(kind) : 0, stored(row["発生日時"]),
            SingleText(row["ピーク水位"]), SingleText(row["インターバル"]), stored(row["発生理由"])};
}

void KansokuEditor::Up()
{
    model_.Up();
    loadSeries();
}

void KansokuEditor::Down()
{
    model_.Down();
    loadSeries();
}

// Works like the trace check but also demands an interval above zero. The values member is not
// filled here, so a caller that wants to keep the series must add it, as Modify does.
std::optional<std::pair<float, ObservedLevel>> KansokuEditor::checked(KansokuBoxes& b) const
{
    if (b.distance.empty())
        return ModuleMain::Refuse("入力項目が不足しています。"), std::nullopt;
    ZeroIfEmpty({&b.peak, &b.interval});
    const auto distance = NumberOrRefuse(b.distance, "距離標が数値ではありません");
    if (!distance)
        return std::nullopt;
    const auto date = dateOrRefuse(b.happened);
    if (!date)
        return std::nullopt;
    const auto peak = NumberOrRefuse(b.peak, "ピーク水位が数値ではありません");
    if (!peak)
        return std::nullopt;
    const auto interval = NumberOrRefuse(b.interval, "インターバルが数値ではありません");
    if (!interval)
        return std::nullopt;
    // This test comes after the parsing, so a text that is no number gets its own message, while 0
    // and -5 both end here.
    if (*interval <= 0)
        return ModuleMain::Refuse("インターバルが０以下です"), std::nullopt;
    ObservedLevel o;
    o.kind = b.kind;
    o.happened = *date;
    o.peak = float(*peak);
    o.interval = float(*interval);
    o.reason = b.reason;
    return std::pair{float(*distance), o};
}

bool KansokuEditor::New(KansokuBoxes boxes)
{
    return trapped("cmdNew_Click", [&] {
        auto values = checked(boxes);
        if (!values)
            return false;
        if (sameDistanceElsewhere(state_, 8, riverName_, values->first, std::nullopt))
            return ModuleMain::Refuse("同じ距離標の情報が存在します。この情報は追加できません。");
        std::int32_t id = 0;
        model_.InTransaction([&] {
            jet::Database& master = *state_.gdbMaster;
            id = MaxRecInfo(master, "Q_観測レコ情MAX") + 1;
            // Flag 8 keeps observations apart from traces, so an observation and a trace may stand
            // at the same distance on one river.
            InsertMasterRow(master, {id, riverName_, mainRiver_, 8, values->first, std::nullopt});
            InsertObservedLevel(master, id, values->second);
        });
        reopenShowing(id);
        return true;
    });
}

bool KansokuEditor::Modify(KansokuBoxes boxes)
{
    return trapped("cmdRef_Click", [&] {
        if (!model_.HasCurrent())
            return ModuleMain::Refuse("修正するデータがありません。");
        auto values = checked(boxes);
        if (!values)
            return false;
        const std::int32_t id = model_.CurrentId();
        if (sameDistanceElsewhere(state_, 8, riverName_, values->first, id))
            return ModuleMain::Refuse("同じ距離標の情報が存在します。この情報は修正できません。");
        // checked() returns a record without a series, so the loaded one is put in before the
        // update receives it.
        values->second.values = series_;
        model_.InTransaction([&] {
            jet::Database& master = *state_.gdbMaster;
            MoveMasterRow(master, id, riverName_, values->first);
            UpdateObservedLevel(master, id, values->second);
        });
        reopenShowing(id);
        return true;
    });
}

bool KansokuEditor::Delete()
{
    return trapped("cmdDel_Click", [&] {
        return model_.DeleteCurrent([&](std::int32_t id) { DeleteObservedRecord(*state_.gdbMaster, id); },
                                    [&](std::optional<std::int32_t> next) { reopenShowing(next); });
    });
}

bool KansokuEditor::DeleteAll()
{
    return trapped("AllDel_Button_Click", [&] { return deleteAllOf(state_, riverName_, 8, ObservedLevelImport()); });
}

// Replaces the whole series of the current record in one transaction, then reopens on the same id,
// which reloads series_ from the database. Callers must have made sure that there is a current
// record.
void KansokuEditor::storeSeries(const std::vector<float>& values)
{
    const std::int32_t id = model_.CurrentId();
    model_.InTransaction([&] { ReplaceSeries(*state_.gdbMaster, id, values); });
    reopenShowing(id);
}

bool KansokuEditor::InsertValue(const std::string& text, int selected)
{
    return trapped("cmdWaterInp_Click", [&] {
        if (!model_.HasCurrent())
            return ModuleMain::Refuse("追加するデータがありません。");
        if (text.empty())
            return ModuleMain::Refuse("追加するデータがありません。");
        // The sign is tested before the cast, as -1 turned into std::size_t would be a huge
        // number. The same order is used in the two methods below.
        if (!series_.empty() && (selected < 0 || std::size_t(selected) >= series_.size()))
            return ModuleMain::Refuse("データの挿入場所を選んで下さい。");
        const auto value = NumberOrRefuse(text, "水位が数値ではありません");
        if (!value)
            return false;
        // The edit is made on a copy, so if storing throws, series_ still holds what was loaded.
        // ModifyValue and DeleteValue do the same.
        std::vector<float> values = series_;
        values.insert(values.begin() + (series_.empty() ? 0 : selected), float(*value));
        storeSeries(values);
        return true;
    });
}

bool KansokuEditor::ModifyValue(const std::string& text, int selected)
{
    return trapped("cmdWaterRef_Click", [&] {
        if (series_.empty())
            return ModuleMain::Refuse("修正するデータがありません。");
        // The position comes from the caller's list, so it must match the order in which
        // loadSeries read the values.
        if (selected < 0 || std::size_t(selected) >= series_.size())
            return ModuleMain::Refuse("修正するデータを選んで下さい。");
        const auto value = NumberOrRefuse(text, "水位が数値ではありません");
        if (!value)
            return false;
        std::vector<float> values = series_;
        values[std::size_t(selected)] = float(*value);
        storeSeries(values);
        return true;
    });
}

bool KansokuEditor::DeleteValue(int selected)
{
    return trapped("cmdWaterDel_Click", [&] {
        if (series_.empty())
            return ModuleMain::Refuse("削除するデータがありません。");
        if (selected < 0 || std::size_t(selected) >= series_.size())
            return ModuleMain::Refuse("削除するデータを選んで下さい。");
        // The user is asked only once a valid value is selected, and a refusal leaves both the
        // table and series_ untouched.
        if (!ConfirmDelete())
            return false;
        std::vector<float> values = series_;
        // Later values move up one place: removing position 1 from 1.0, 1.5, 2.0 leaves 2.0 at
        // position 1, so an earlier selection no longer points at the same value.
        values.erase(values.begin() + selected);
        storeSeries(values);
        return true;
    });
}

} // namespace pellock
