/*
 * Turns the text boxes of the two level editors into checked values for the master database, and
 * edits an observed record's series one value at a time. Boxes() renders the current record as
 * text; checked() goes the other way and stops at the first box it refuses. The series commands do
 * not pass through checked(): they change a copy of series_ and hand it to storeSeries(), which
 * writes it whole and reopens the record, so that shown() reads series_ afresh.
 */
#include "pellock/rules/correction/levels.h"

#include "pellock/rules/correction/boxchecks.h"
#include "shared/common/messages.h"
#include "pellock/rules/registration/kindsupport.h"
#include "pellock/rules/registration/modulemain.h"
#include "shared/common/numbers.h"

namespace pellock {

namespace {

// The typed date as stored ("" stays empty), or nothing after the refusal.
std::optional<std::string> dateOrRefuse(const std::string& text)
{
    // An empty string is a valid answer here, meaning no date, while an empty optional means
    // refused. Callers must therefore test the optional and not the text.
    if (text.empty())
        return std::string();
    auto date = TypedDate(text);
    if (!date)
        ModuleMain::Refuse("発生日時が日付に変換できません");
    return date;
}

// Null and an empty string look the same in a box afterwards; reasonBox() is what tells them apart
// again for 発生理由.
std::string stored(const jet::Value& v) { return v.isNull() ? "" : v.toString(); }

} // namespace

std::string SuiiStr(float value)
{
    // 9 gives "9.000", five characters, and so gets five spaces in front. Text of ten characters
    // or more is returned uncut, which also keeps the unsigned 10 - size() from wrapping round.
    const std::string text = numbers::Format(value, "0.000");
    return text.size() >= 10 ? text : std::string(10 - text.size(), ' ') + text;
}

// The base class filters 河川マスターテーブル by flag 7 when it looks for equal distances and for the
// river's records, so the flag has to fit the records the query lists.
KonsekiEditor::KonsekiEditor(PellockState& state, std::string river, std::string mainRiver)
    : DistanceEditor(state,
                     {.query = "Q_その他痕跡", .flag = 7, .remove = DeleteTraceRecord,
                      .removeAll = DeletingRiver<TraceLevelImport>()},
                     {InsertTraceLevel, UpdateTraceLevel}, std::move(river), std::move(mainRiver))
{
}

KonsekiBoxes KonsekiEditor::Boxes() const
{
    if (!model_.HasCurrent())
        return {};
    const auto& row = model_.Current();
    return {SingleText(row["距離標"]), SingleText(row["左岸痕跡水位"]), SingleText(row["右岸痕跡水位"]),
            stored(row["発生日時"]), stored(row["発生理由"])};
}

namespace {

// 発生理由 as typed, but a Null left alone by a 修正 that leaves its box empty.
std::optional<std::string> reasonBox(const EditorModel& model, bool modify, const std::string& box)
{
    // Without this, a 修正 that touches nothing would replace a stored Null by an empty string.
    return KeepsNull(model, modify, "発生理由", box) ? std::nullopt : std::optional<std::string>(box);
}

} // namespace

// The order of the checks decides which message appears when several boxes are wrong. Only the
// distance must be filled in: a new record with an empty level box stores 0.
std::optional<AtDistance<TraceLevel>> KonsekiEditor::checked(KonsekiBoxes& b, Command command) const
{
    if (b.distance.empty())
        return ModuleMain::Refuse("入力項目が不足しています。"), std::nullopt;
    const bool modify = command == Command::Modify;
    const auto distance = NumberOrRefuse(b.distance, "距離標が数値ではありません", quantities::Distance);
    if (!distance)
        return std::nullopt;
    // An empty result means refused and ends the check. A Null that a 修正 keeps is not a refusal:
    // it travels on inside *left to the stored row.
    const auto left = NumberOrKeptNull(model_, modify, "左岸痕跡水位", b.left,
                                       "左岸痕跡水位が数値ではありません", quantities::Level);
    if (!left)
        return std::nullopt;
    const auto right = NumberOrKeptNull(model_, modify, "右岸痕跡水位", b.right,
                                       "右岸痕跡水位が数値ではありません", quantities::Level);
    if (!right)
        return std::nullopt;
    const auto date = dateOrRefuse(b.happened);
    if (!date)
        return std::nullopt;
    const std::optional<int> division = riverCode();
    if (!division)
        return std::nullopt;
    return AtDistance<TraceLevel>{float(*distance),
                                  TraceLevel{*division, *left, *right, *date, reasonBox(model_, modify, b.reason)}};
}

KansokuEditor::KansokuEditor(PellockState& state, std::string river, std::string mainRiver)
    : DistanceEditor(state,
                     {.query = "Q_その他観測", .flag = 8, .remove = DeleteObservedRecord,
                      .removeAll = DeletingRiver<ObservedLevelImport>()},
                     {InsertObservedLevel, UpdateObservedLevel}, std::move(river), std::move(mainRiver))
{
}

void KansokuEditor::shown()
{
    // Cleared before the test for a record, so that the values of the record shown before do not
    // linger when none is left.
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
    const long kind = row["水位・ハイドロ"].isNull() ? 0 : row["水位・ハイドロ"].toLong();
    // Null and any kind other than 1 or 2 show as 0; a stored 3, for example, selects neither
    // choice.
    return {SingleText(row["距離標"]), kind == 1 || kind == 2 ? int(kind) : 0, stored(row["発生日時"]),
            SingleText(row["ピーク水位"]), SingleText(row["インターバル"]), stored(row["発生理由"])};
}

// Each box is checked by itself. The kind is passed on as it comes, and no rule joining it to the
// interval is applied here.
std::optional<AtDistance<ObservedLevel>> KansokuEditor::checked(KansokuBoxes& b, Command command) const
{
    if (b.distance.empty())
        return ModuleMain::Refuse("入力項目が不足しています。"), std::nullopt;
    const bool modify = command == Command::Modify;
    const auto distance = NumberOrRefuse(b.distance, "距離標が数値ではありません", quantities::Distance);
    if (!distance)
        return std::nullopt;
    const auto date = dateOrRefuse(b.happened);
    if (!date)
        return std::nullopt;
    const auto peak = NumberOrKeptNull(model_, modify, "ピーク水位", b.peak,
                                       "ピーク水位が数値ではありません", quantities::ObservedLevel);
    if (!peak)
        return std::nullopt;
    // An interval a 修正 leaves as stored is kept unchecked, as every box is.
    const auto interval = NumberOrKeptNull(model_, modify, "インターバル", b.interval,
                                           "インターバルが数値ではありません", quantities::Interval);
    if (!interval)
        return std::nullopt;
    const std::optional<int> division = riverCode();
    if (!division)
        return std::nullopt;
    // Only the record's own boxes are filled in. The series is not among them, and a 修正 of the
    // record leaves its values and their count as they were.
    ObservedLevel o;
    o.division = *division;
    o.kind = b.kind;
    o.happened = *date;
    o.peak = *peak;
    o.interval = *interval;
    o.reason = reasonBox(model_, modify, b.reason);
    return AtDistance<ObservedLevel>{float(*distance), o};
}

void KansokuEditor::storeSeries(const std::vector<float>& values)
{
    const std::int32_t id = model_.CurrentId();
    {
        // The inner block ends the transaction before the record is reopened, so the reading that
        // refills series_ sees the committed values.
        jet::Transaction trans(state_.gwsMain, {&*state_.gdbMaster});
        ReplaceSeries(*state_.gdbMaster, id, values);
        mdlMsgBox::NotDurableWarning(trans.commit());
    }
    reopenShowing(id);
}

// The value goes in front of the selected one: with 1, 3 stored, inserting 2 at index 1 gives 1,
// 2, 3. Only an empty series needs no selection, and there the value becomes the first.
bool KansokuEditor::InsertValue(const std::string& text, int selected)
{
    return mdlMsgBox::Trapped("cmdWaterInp_Click", "警告", [&] {
        if (!model_.HasCurrent())
            return ModuleMain::Refuse("追加するデータがありません。");
        if (text.empty())
            return ModuleMain::Refuse("追加するデータがありません。");
        if (!series_.empty() && (selected < 0 || std::size_t(selected) >= series_.size()))
            return ModuleMain::Refuse("データの挿入場所を選んで下さい。");
        const auto value = NumberOrRefuse(text, "水位が数値ではありません", quantities::ObservedLevel);
        if (!value)
            return false;
        // The change is made on a copy, so series_ still matches the database if the write fails.
        std::vector<float> values = series_;
        values.insert(values.begin() + (series_.empty() ? 0 : selected), float(*value));
        storeSeries(values);
        return true;
    });
}

// No separate test for a current record is needed, because shown() leaves series_ empty when there
// is none.
bool KansokuEditor::ModifyValue(const std::string& text, int selected)
{
    return mdlMsgBox::Trapped("cmdWaterRef_Click", "警告", [&] {
        if (series_.empty())
            return ModuleMain::Refuse("修正するデータがありません。");
        if (selected < 0 || std::size_t(selected) >= series_.size())
            return ModuleMain::Refuse("修正するデータを選んで下さい。");
        const auto value = NumberOrRefuse(text, "水位が数値ではありません", quantities::ObservedLevel);
        if (!value)
            return false;
        std::vector<float> values = series_;
        values[std::size_t(selected)] = float(*value);
        storeSeries(values);
        return true;
    });
}

// The later values move up by one: 1, 9, 2, 3 without index 1 becomes 1, 2, 3. The question comes
// after the checks, so the user confirms only a deletion that has a target.
bool KansokuEditor::DeleteValue(int selected)
{
    return mdlMsgBox::Trapped("cmdWaterDel_Click", "警告", [&] {
        if (series_.empty())
            return ModuleMain::Refuse("削除するデータがありません。");
        if (selected < 0 || std::size_t(selected) >= series_.size())
            return ModuleMain::Refuse("削除するデータを選んで下さい。");
        if (!ConfirmDelete())
            return false;
        std::vector<float> values = series_;
        values.erase(values.begin() + selected);
        storeSeries(values);
        return true;
    });
}

} // namespace pellock
