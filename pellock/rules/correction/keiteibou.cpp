/*
 * Edits planned levee sections and the berms on their four faces. KeiTeibouEditor turns the
 * current record into boxes, checks them into LeveeValues and writes those; BermEditor works on
 * one face of one record and writes its berm rows directly. The two meet in the berm counts, which
 * BermEditor recounts after an insert or delete and KeiTeibouEditor only carries along, with
 * Refresh to read them again. A berm is addressed by 順序, counted from 1, while the lists here
 * index from 0, so the berm query has to return rows in that order.
 */
#include "pellock/rules/correction/keiteibou.h"
#include "shared/common/quantities.h"

#include "pellock/rules/correction/boxchecks.h"
#include "shared/common/messages.h"
#include "pellock/rules/registration/kindsupport.h"
#include "pellock/rules/registration/modulemain.h"
#include "shared/common/numbers.h"
#include "shared/store/dbaccess.h"

#include <tuple>

namespace pellock {

namespace {

// Indexed by face - 1, so face 1 is 左岸川表段数 and face 4 is 右岸川裏段数; LeveeValues' counts follow the
// same order.
const char* const kCountColumns[] = {"左岸川表段数", "左岸川裏段数", "右岸川表段数", "右岸川裏段数"};

} // namespace

KeiTeibouEditor::KeiTeibouEditor(PellockState& state, std::string river, std::string mainRiver)
    : KindEditor(state,
                 {.query = "Q_計画堤防断面", .flag = 9, .sameness = "同じ距離情報が存在します。",
                  .remove = DeleteLeveeRecord, .removeAll = DeletingRiver<PlanLeveeImport>()},
                 std::move(river), std::move(mainRiver))
{
}

KeiTeibouBoxes KeiTeibouEditor::Boxes() const
{
    KeiTeibouBoxes b;
    if (!model_.HasCurrent())
        return b;
    const auto& row = model_.Current();
    b.start = SingleText(row["区間始点"]), b.end = SingleText(row["区間終点"]);
    b.presentLow = SingleText(row["現況低水路粗度係数"]), b.plannedLow = SingleText(row["計画低水路粗度係数"]);
    // Index 0 is the left bank and 1 the right, as in the box table of checked().
    for (int s = 0; s < 2; ++s) {
        const std::string side = s == 0 ? "左岸" : "右岸";
        b.presentPlain[s] = SingleText(row["現況" + side + "高水敷粗度係数"]);
        b.plannedPlain[s] = SingleText(row["計画" + side + "高水敷粗度係数"]);
        b.crown[s] = SingleText(row[side + "天端高"]);
        b.freeboard[s] = SingleText(row[side + "余裕高"]);
    }
    // The counts are shown for reading only; checked() takes nothing from them.
    for (int f = 0; f < 4; ++f)
        b.counts[f] = row[kCountColumns[f]].isNull() ? "" : row[kCountColumns[f]].toString();
    return b;
}

std::optional<LeveeValues> KeiTeibouEditor::checked(KeiTeibouBoxes& b, Command command) const
{
    // Only the two ends are required. Any other empty box either keeps a Null or is rewritten to
    // "0" in `b`, which is why the boxes are not const.
    if (b.start.empty() || b.end.empty())
        return ModuleMain::Refuse("入力項目が不足しています。"), std::nullopt;
    LeveeValues v;
    // The ends have no way to keep a stored value unchecked: even an unchanged end is tested
    // against Distance again on a 修正.
    for (auto [box, value, name] : {std::tuple{&b.start, &v.start, "区間始点"}, {&b.end, &v.end, "区間終点"}}) {
        const auto typed = NumberOrRefuse(*box, std::string(name) + "が数値ではありません", quantities::Distance);
        if (!typed)
            return std::nullopt;
        *value = float(*typed);
    }
    struct Box {
        std::string* text;
        std::optional<float>* value;
        const char* name;   // as the refusal names it
        // Kept apart from `name` because the word order differs: the refusal says 左岸現況高水敷粗度係数, the
        // column is 現況左岸高水敷粗度係数.
        const char* column;
    };
    const Box boxes[] = {
        {&b.presentLow, &v.presentLow, "現況低水路粗度係数", "現況低水路粗度係数"},
        {&b.plannedLow, &v.plannedLow, "計画低水路粗度係数", "計画低水路粗度係数"},
        {&b.presentPlain[0], &v.presentPlain[0], "左岸現況高水敷粗度係数", "現況左岸高水敷粗度係数"},
        {&b.presentPlain[1], &v.presentPlain[1], "右岸現況高水敷粗度係数", "現況右岸高水敷粗度係数"},
        {&b.plannedPlain[0], &v.plannedPlain[0], "左岸計画高水敷粗度係数", "計画左岸高水敷粗度係数"},
        {&b.plannedPlain[1], &v.plannedPlain[1], "右岸計画高水敷粗度係数", "計画右岸高水敷粗度係数"},
        {&b.crown[0], &v.crown[0], "左岸天端高", "左岸天端高"},
        {&b.crown[1], &v.crown[1], "右岸天端高", "右岸天端高"},
        {&b.freeboard[0], &v.freeboard[0], "左岸余裕高", "左岸余裕高"},
        {&b.freeboard[1], &v.freeboard[1], "右岸余裕高", "右岸余裕高"}};
    // The quantities its import takes: roughness, then the crowns' levels, then the freeboards.
    for (std::size_t i = 0; i < std::size(boxes); ++i) {
        // The quantity follows from the position in `boxes`: 0 to 5 are roughness, 6 and 7 levels,
        // 8 and 9 freeboards, so a row added or moved there must be matched here.
        const auto typed = NumberOrKeptNull(model_, command == Command::Modify, boxes[i].column, *boxes[i].text,
                                            std::string(boxes[i].name) + "が数値ではありません",
                                            i < 6 ? quantities::Roughness : i < 8 ? quantities::Level : quantities::Freeboard);
        // An empty outer optional means refused; an empty inner one is a Null to keep and is
        // passed on as an empty value.
        if (!typed)
            return std::nullopt;
        *boxes[i].value = *typed;
    }
    // Compared after narrowing to float, as the ends are stored; equal ends are accepted.
    if (v.start > v.end)
        return ModuleMain::Refuse("距離の入力範囲が不正です。"), std::nullopt;
    return v;
}

bool KeiTeibouEditor::taken(const LeveeValues& v, std::optional<std::int32_t> except) const
{
    return RangeTaken(*state_.gdbMaster, "Q_計画堤防断面", riverName_, v.start, v.end, except);
}

void KeiTeibouEditor::add(jet::Database& master, std::int32_t id, const LeveeValues& values)
{
    // One levee is two rows under the same id, the master row and the levee row.
    InsertMasterRow(master, masterRow(id, std::nullopt));
    InsertLeveeRow(master, id, values);
}

void KeiTeibouEditor::store(jet::Database& master, std::int32_t id, LeveeValues& values)
{
    // The counts are the berm editor's: they follow the berm rows, not the boxes.
    for (int f = 0; f < 4; ++f)
        values.counts[f] = std::int16_t(model_.Current()[kCountColumns[f]].toLong());
    const jet::Recordset& shown = model_.Current();
    // The flag in the condition keeps the update off a master record of another kind.
    ChangedFromShown(shown, {{"支流名", riverName_}})
        .Update(master, "河川マスターテーブル", "レコード情報 = ? AND 情報管理フラグ = ?", {id, recordKind_.flag});
    UpdateLeveeRow(master, id, values, &shown);
}

std::unique_ptr<BermEditor> KeiTeibouEditor::OpenFace(int face) const
{
    // Berms hang on a stored record's id, so without one there is nothing to open; callers must
    // test for null.
    if (!model_.HasCurrent()) {
        ModuleMain::Refuse("堤防断面データがありません。");
        return nullptr;
    }
    // The berm editor is given the id, not the cursor, so it stays on this record even if the
    // levee editor moves. The caller owns it.
    auto berms = std::make_unique<BermEditor>(state_, model_.CurrentId(), face);
    berms->Open();
    return berms;
}

void KeiTeibouEditor::Refresh() { reopenShowing(model_.HasCurrent() ? std::optional(model_.CurrentId()) : std::nullopt); }

// `face` runs from 1 to 4, since storeCount uses face_ - 1 as an index. The state is held by
// reference and must outlive the editor.
BermEditor::BermEditor(PellockState& state, std::int32_t record, int face) : state_(state), record_(record), face_(face) {}

void BermEditor::Open()
{
    reload();
    // selected_ is the row commands act on, shown_ the row the boxes display. They part after a
    // delete, when a row is shown but none is selected.
    selected_ = berms_.empty() ? std::nullopt : std::optional(0);
    shown_ = 0;
}

void BermEditor::reload()
{
    // The two lists are rebuilt together and share their indexes: berms_ feeds the list lines,
    // boxes_ holds the exact texts that Update compares with. The selection is left alone, so a
    // caller that changes the number of rows must set it afterwards.
    berms_.clear();
    boxes_.clear();
    auto q = state_.gdbMaster->queryDef("Q_堤防小段");
    q.setParameter("recinfo", record_);
    q.setParameter("point", face_);
    for (auto rows = q.openRecordset(jet::RecordsetType::Snapshot); !rows.isEOF(); rows.MoveNext()) {
        berms_.push_back({rows["法勾配"].toSingle(), rows["小段高"].toSingle(), rows["小段幅"].toSingle()});
        boxes_.push_back({SingleText(rows["法勾配"]), SingleText(rows["小段高"]), SingleText(rows["小段幅"])});
    }
}

std::string BermEditor::DanmenStr(const Berm& berm)
{
    // Right-aligns to 10 characters, so 1.5 becomes "1.500" after five spaces. The size test
    // matters because the subtraction is unsigned and would wrap for longer text, which is kept
    // whole.
    auto field = [](float value) {
        std::string text = numbers::Format(double(value), "0.000");
        return std::string(text.size() < 10 ? 10 - text.size() : 0, ' ') + text;
    };
    return field(berm.slope) + " " + field(berm.height) + " " + field(berm.width);
}

std::vector<std::string> BermEditor::ListAllInfo() const
{
    std::vector<std::string> lines;
    for (const Berm& b : berms_)
        lines.push_back(DanmenStr(b));
    return lines;
}

void BermEditor::Select(int index)
{
    // An index outside the list leaves the earlier selection standing.
    if (index < 0 || index >= int(berms_.size()))
        return;
    selected_ = index;
    shown_ = index;
}

BermBoxes BermEditor::Boxes() const
{
    // shown_ is 0 even when there are no berms, so the empty list has to be caught before
    // indexing.
    if (boxes_.empty())
        return {};
    return boxes_[std::size_t(shown_)];
}

// Insert passes no `shown`, so all three values are checked and filled. Update passes the
// displayed texts, and a box still reading the same is skipped, its entry left empty.
std::optional<BermEditor::BermValues> BermEditor::checked(const BermBoxes& boxes, const BermBoxes* shown) const
{
    struct Box {
        const std::string BermBoxes::*text;
        const char* notNumber;
        const quantities::Quantity& quantity;
    };
    const Box order[] = {{&BermBoxes::slope, "法勾配の値が数値ではありません", quantities::BermSlope},
                         {&BermBoxes::height, "小段高の値が数値ではありません", quantities::Level},
                         {&BermBoxes::width, "小段幅の値が数値ではありません", quantities::Offset}};
    BermValues values;
    for (std::size_t i = 0; i < std::size(order); ++i) {
        const std::string& text = boxes.*order[i].text;
        if (shown && !numbers::BoxEdited(text, shown->*order[i].text))
            continue;
        // Only the slope, entry 0, changes its quantity, and only on a face that may not stand
        // upright.
        const quantities::Quantity& quantity =
            i == 0 && !MayStandUpright(face_) ? quantities::LeaningBermSlope : order[i].quantity;
        // A slope not above 0, where its face may not stand upright, in the form's own words;
        // one its file would write as 0 says so, one it could not write at all is beyond its range.
        if (quantities::Check(quantity, storedvalue::Typed(text)) == storedvalue::Fault::NotAboveZero)
            return ModuleMain::Refuse("法勾配の値が０以下になっています", RefusedBox(order[i].notNumber)), std::nullopt;
        const auto value = NumberOrRefuse(text, order[i].notNumber, quantity);
        if (!value)
            return std::nullopt;
        values[i] = float(*value);
    }
    return values;
}

void BermEditor::storeCount()
{
    // The rows are counted afresh instead of adding or taking one, so the column comes out right
    // whatever it held. Callers run this inside their transaction, after changing the rows, so
    // that rows and count are committed together.
    state_.gdbMaster->execute(std::string("UPDATE 計画堤防断面テーブル SET ") + kCountColumns[face_ - 1] +
                                  " = (SELECT COUNT(*) FROM 堤防横断面図小段テーブル WHERE レコード情報 = ? AND 小段位置 = ?)"
                                  " WHERE レコード情報 = ?",
                              {record_, face_, record_});
}

bool BermEditor::Insert(BermBoxes boxes)
{
    return mdlMsgBox::Trapped("cmdInsert_Click", "警告", [&] {
        // An empty list needs no chosen place; the first berm simply becomes number 1.
        if (!berms_.empty() && !selected_)
            return ModuleMain::Refuse("データの挿入場所を選んで下さい。");
        auto berm = checked(boxes, nullptr);
        if (!berm)
            return false;
        // The new berm takes the selected one's number and pushes it down: with index 1 selected,
        // place is 2 and the old rows 2 and 3 become 3 and 4.
        const int place = berms_.empty() ? 1 : *selected_ + 1;
        {
            jet::Transaction trans(state_.gwsMain, {&*state_.gdbMaster});
            jet::Database& master = *state_.gdbMaster;
            // The shift must come before the insert; the other way round it would move the new row
            // as well and leave its place empty.
            master.execute("UPDATE 堤防横断面図小段テーブル SET 順序 = 順序 + 1 WHERE レコード情報 = ? AND 小段位置 = ? AND 順序 >= ?",
                           {record_, face_, place});
            // All three entries can be dereferenced because checked() was called without `shown`.
            master.execute("INSERT INTO 堤防横断面図小段テーブル (レコード情報, 小段位置, 順序, 法勾配, 小段高, 小段幅) "
                           "VALUES (?, ?, ?, ?, ?, ?)",
                           {record_, face_, place, *(*berm)[0], *(*berm)[1], *(*berm)[2]});
            storeCount();
            mdlMsgBox::NotDurableWarning(trans.commit());
        }
        reload();
        // Select tests against berms_, so it must follow the reload to reach the new row.
        Select(place - 1);
        return true;
    });
}

bool BermEditor::Update(BermBoxes boxes)
{
    return mdlMsgBox::Trapped("cmdUpdate_Click", "警告", [&] {
        if (berms_.empty())
            return ModuleMain::Refuse("更新するデータがありません。");
        if (!selected_)
            return ModuleMain::Refuse("更新するデータを選んで下さい。");
        // Select sets shown_ and selected_ together, so with a selection the displayed texts are
        // those of the row being updated.
        const BermBoxes shown = boxes_[std::size_t(shown_)];
        auto berm = checked(boxes, &shown);
        if (!berm)
            return false;
        store::ChangedColumns changed;
        const char* const columns[] = {"法勾配", "小段高", "小段幅"};
        for (std::size_t i = 0; i < berm->size(); ++i)
            if ((*berm)[i])
                changed.Set(columns[i], *(*berm)[i]);
        // With no box edited nothing is written and no transaction opened, yet the command still
        // succeeds. The number of berms does not change, so no recount is needed.
        if (!changed.Empty()) {
            jet::Transaction trans(state_.gwsMain, {&*state_.gdbMaster});
            changed.Update(*state_.gdbMaster, "堤防横断面図小段テーブル", "レコード情報 = ? AND 小段位置 = ? AND 順序 = ?",
                           {record_, face_, *selected_ + 1});
            mdlMsgBox::NotDurableWarning(trans.commit());
        }
        reload();
        return true;
    });
}

bool BermEditor::Delete()
{
    return mdlMsgBox::Trapped("cmdDel_Click", "警告", [&] {
        if (berms_.empty())
            return ModuleMain::Refuse("削除するデータがありません。");
        if (!selected_)
            return ModuleMain::Refuse("削除するデータを選んで下さい。");
        if (!ConfirmDelete())
            return false;
        // The 0-based selection becomes the 1-based 順序.
        const int place = *selected_ + 1;
        {
            jet::Transaction trans(state_.gwsMain, {&*state_.gdbMaster});
            jet::Database& master = *state_.gdbMaster;
            master.execute("DELETE FROM 堤防横断面図小段テーブル WHERE レコード情報 = ? AND 小段位置 = ? AND 順序 = ?",
                           {record_, face_, place});
            // Closes the gap once the row is gone: removing 2 of 4 turns 3 and 4 into 2 and 3.
            // Without it, index + 1 would no longer find the right row.
            master.execute("UPDATE 堤防横断面図小段テーブル SET 順序 = 順序 - 1 WHERE レコード情報 = ? AND 小段位置 = ? AND 順序 > ?",
                           {record_, face_, place});
            storeCount();
            mdlMsgBox::NotDurableWarning(trans.commit());
        }
        reload();
        // Clearing the selection means another delete needs a fresh choice.
        selected_.reset();
        // Shows the row that moved into the place, or the new last one: deleting 2 of 4 gives
        // min(1, 2) = 1, deleting 4 of 4 gives min(3, 2) = 2.
        shown_ = berms_.empty() ? 0 : std::min(place - 1, int(berms_.size()) - 1);
        return true;
    });
}

} // namespace pellock
