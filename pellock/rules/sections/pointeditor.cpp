/*
 * Edits the ordered points of one section stored in the master database. Open reads the rows into
 * points_, and the list, the boxes and the order checks then work from that copy instead of the
 * tables. Update rewrites the selected row and patches the copy, while Insert and Delete shift the
 * 順序 numbers inside a transaction and read everything again. A row is addressed by its index plus
 * one, so points_ has to mirror the stored order, and Open must run before the other calls can
 * find a point.
 */
#include "pellock/rules/sections/pointeditor.h"
#include "shared/common/quantities.h"

#include "pellock/rules/correction/boxchecks.h"
#include "shared/common/messages.h"
#include "pellock/rules/registration/modulemain.h"
#include "shared/common/numbers.h"
#include "pellock/rules/sections/sectiontables.h"

namespace pellock::sections {

namespace {

// A distance may lie up to this much below its predecessor.
constexpr float Backwards = -0.5f;

// Three decimals, padded on the left to ten characters: 12.5 becomes "12.500" behind four spaces.
// Longer text is not cut. The size is tested before the subtraction because the unsigned
// difference would otherwise wrap to a huge count.
std::string right10(float value)
{
    const std::string text = numbers::Format(double(value), "0.000");
    return std::string(text.size() < 10 ? 10 - text.size() : 0, ' ') + text;
}

} // namespace

PointEditor::PointEditor(PellockState& state, SectionKind kind, std::int32_t recordId)
    : state_(state), kind_(kind), id_(recordId)
{
}

void PointEditor::Open() { reload(0); }

void PointEditor::reload(long select)
{
    points_ = ReadPoints(*state_.gdbMaster, kind_, id_);
    selected_ = points_.empty() ? -1 : std::min(select, Count() - 1);
}

std::string PointEditor::Zahyostr(const SectionPoint& p)
{
    const std::string code = std::to_string(p.code);
    // The code is padded to three characters and followed by seven spaces, so the three number
    // columns line up from row to row as long as no value outgrows its width.
    return std::string(code.size() < 3 ? 3 - code.size() : 0, ' ') + code + std::string(7, ' ') + right10(p.distance) + " " +
           right10(p.height) + " " + right10(p.roughness);
}

std::vector<std::string> PointEditor::ListLines() const
{
    std::vector<std::string> lines;
    for (const auto& p : points_)
        lines.push_back(Zahyostr(p));
    return lines;
}

void PointEditor::Select(long line)
{
    // A line out of range leaves the former selection in place, so passing -1 does not clear it.
    if (line >= 0 && line < Count())
        selected_ = line;
}

PointBoxes PointEditor::Boxes() const
{
    if (selected_ < 0)
        return {};
    const SectionPoint& p = points_[std::size_t(selected_)];
    // These texts are also the baseline against which Update decides what was edited, so they must
    // be produced the same way as the ones put on screen.
    return {std::to_string(p.code), numbers::ShortestText(p.distance), numbers::ShortestText(p.height),
            numbers::ShortestText(p.roughness)};
}

namespace {

bool Edited(const PointBoxes* shown, std::string PointBoxes::*box, const PointBoxes& typed)
{
    // Without a baseline, as in an insert, each box counts as edited and so gets its range check.
    return !shown || numbers::BoxEdited(typed.*box, shown->*box);
}

} // namespace

std::optional<SectionPoint> PointEditor::codeAndDistance(const PointBoxes& b, const PointBoxes* shown) const
{
    const std::string code = ModuleMain::Trimmed(b.code);
    // The comma operator discards what Refuse returns and makes nullopt the result; the same form
    // recurs below.
    if (code.empty())
        return ModuleMain::Refuse("座標コードが未入力です。"), std::nullopt;
    const auto typed = numbers::Convert(code);
    if (!typed)
        return ModuleMain::Refuse("座標コードが数値ではありません"), std::nullopt;
    const double value = *typed;
    if (Edited(shown, &PointBoxes::code, b))
        if (const std::string refusal = OutsideRefusal("座標コード", quantities::PointCode, value); !refusal.empty())
            return ModuleMain::Refuse(refusal), std::nullopt;
    const auto distance = NumberOrRefuse(b.distance, "距離が数値ではありません", quantities::CrossPosition, false);
    if (!distance)
        return std::nullopt;
    if (Edited(shown, &PointBoxes::distance, b))
        if (const std::string refusal = OutsideRefusal("距離", quantities::CrossPosition, *distance); !refusal.empty())
            return ModuleMain::Refuse(refusal), std::nullopt;
    SectionPoint p;
    // A code that Integer16 gives no value for becomes 0 here. In an update the column itself is
    // written only if the code box was edited.
    p.code = Integer16(value).value_or(0);
    p.distance = float(*distance);
    return p;
}

bool PointEditor::heightAndRoughness(const PointBoxes& b, const PointBoxes* shown, SectionPoint& p) const
{
    const auto height = NumberOrRefuse(b.height, "高さが数値ではありません", quantities::Level, false);
    if (!height)
        return false;
    if (Edited(shown, &PointBoxes::height, b))
        if (const std::string refusal = OutsideRefusal("高さ", quantities::Level, *height); !refusal.empty())
            return ModuleMain::Refuse(refusal);
    const auto roughness = NumberOrRefuse(b.roughness, "粗度係数が数値ではありません", quantities::Roughness, false);
    if (!roughness)
        return false;
    // Narrowed to float before the range test, so the value tested is the one that will be stored.
    const float n = float(*roughness);
    if (Edited(shown, &PointBoxes::roughness, b))
        if (const std::string refusal = OutsideRefusal("粗度係数", quantities::Roughness, n); !refusal.empty())
            return ModuleMain::Refuse(refusal);
    // The point is filled in only after both numbers have passed; a refusal leaves it as it came.
    p.height = float(*height);
    p.roughness = n;
    return true;
}

void PointEditor::setCount(jet::Database& master, int count)
{
    // Uses the caller's database handle, so that from Insert and Delete it runs while their
    // transaction is open.
    master.execute("UPDATE " + jet::quoteName(Layout(kind_).sectionTable) + " SET 座標数 = ? WHERE レコード情報 = ?", {count, id_});
}

bool PointEditor::Update(const PointBoxes& boxes)
{
    return mdlMsgBox::Trapped("CommandUpdate_Click", "警告", [&] {
        if (points_.empty())
            return ModuleMain::Refuse("更新するデータがありません。");
        if (selected_ < 0)
            return ModuleMain::Refuse("更新するデータを選んで下さい。");
        const PointBoxes shown = Boxes();
        auto p = codeAndDistance(boxes, &shown);
        if (!p)
            return false;
        const std::size_t i = std::size_t(selected_);
        // The new distance is compared with both neighbours, where they exist. After a predecessor
        // at 10.0, 9.5 passes because the difference equals the limit, and 9.4 is refused. An
        // untouched distance skips the test, so points already out of order do not block a change
        // to another box.
        if (Edited(&shown, &PointBoxes::distance, boxes) &&
            ((i > 0 && p->distance - points_[i - 1].distance < Backwards) ||
             (i + 1 < points_.size() && points_[i + 1].distance - p->distance < Backwards)))
            return ModuleMain::Refuse("距離の値が昇順になっていません");
        if (!heightAndRoughness(boxes, &shown, *p))
            return false;
        // Only the values whose boxes changed are written: the others stay as stored, to the bit.
        std::string sets;
        std::vector<jet::Value> values;
        // Adds one "column = ?" and its value together. The placeholders are filled by position,
        // so both lists must grow in step and in the same order.
        const auto set = [&](const std::string& typed, const std::string& before, const char* column, jet::Value value) {
            if (!numbers::BoxEdited(typed, before))
                return;
            sets += std::string(sets.empty() ? "" : ", ") + column + " = ?";
            values.push_back(std::move(value));
        };
        set(boxes.code, shown.code, "座標コード", int(p->code));
        set(boxes.distance, shown.distance, "距離", p->distance);
        set(boxes.height, shown.height, "高さ", p->height);
        set(boxes.roughness, shown.roughness, "粗度係数", p->roughness);
        // With no box changed the SET list would be empty and the statement invalid, so none is
        // run.
        if (!sets.empty()) {
            // The key values go last to match the WHERE clause. 順序 counts from 1: the third line
            // has index 2 and 順序 3.
            values.insert(values.end(), {id_, int(i + 1)});
            state_.gdbMaster->execute("UPDATE " + jet::quoteName(Layout(kind_).pointTable) + " SET " + sets +
                                          " WHERE レコード情報 = ? AND 順序 = ?",
                                      values);
        }
        // An update changes neither the count nor the numbering, so replacing this one entry keeps
        // the copy in step without a reload.
        points_[i] = *p;
        return true;
    });
}

bool PointEditor::Insert(const PointBoxes& boxes)
{
    return mdlMsgBox::Trapped("CommandInsert_Click", "警告", [&] {
        // An empty section has no line to choose, so only a filled one demands a selection.
        if (!points_.empty() && selected_ < 0)
            return ModuleMain::Refuse("データの挿入場所を選んで下さい。");
        // The case save and the engines take no section with more points.
        if (points_.size() >= std::size_t(sectionkind::kMaxPoints))
            return ModuleMain::Refuse("断面座標数が" + std::to_string(sectionkind::kMaxPoints) + "を超えるため挿入できません。");
        auto p = codeAndDistance(boxes, nullptr);
        if (!p)
            return false;
        if (!points_.empty()) {
            const std::size_t i = std::size_t(selected_);
            // The new point goes in front of the selected one, so its neighbours are i - 1 and i
            // itself, not i + 1 as in Update.
            if ((i > 0 && p->distance - points_[i - 1].distance < Backwards) || points_[i].distance - p->distance < Backwards)
                return ModuleMain::Refuse(kind_ == SectionKind::Planned ? "距離の値が昇順ではありません" : "距離の値が昇順になっていません");
        }
        if (!heightAndRoughness(boxes, nullptr, *p))
            return false;
        const int order = points_.empty() ? 1 : int(selected_) + 1;
        const std::string table = jet::quoteName(Layout(kind_).pointTable);
        {
            jet::Transaction trans(state_.gwsMain, {&*state_.gdbMaster});
            jet::Database& master = *state_.gdbMaster;
            // From the end, so that no two points share a number at any moment.
            for (int n = int(points_.size()); n >= order; --n)
                master.execute("UPDATE " + table + " SET 順序 = ? WHERE レコード情報 = ? AND 順序 = ?", {n + 1, id_, n});
            PointWriter(master, kind_).Insert(id_, {*p}, order);
            // points_ still holds the points from before the insert, hence the plus one.
            setCount(master, int(points_.size()) + 1);
            mdlMsgBox::NotDurableWarning(trans.commit());
        }
        // Index order - 1 is the point just inserted, which becomes the selection.
        reload(order - 1);
        return true;
    });
}

bool PointEditor::Delete()
{
    return mdlMsgBox::Trapped("CommandDelete_Click", "警告", [&] {
        if (points_.empty())
            return ModuleMain::Refuse("削除するデータがありません。");
        if (selected_ < 0)
            return ModuleMain::Refuse("削除するデータを選んで下さい。");
        if (msg::box("このデータを削除しますか？", msg::YesNo | msg::Question, std::string("確認")) != msg::Yes)
            return false;
        const int order = int(selected_) + 1;
        const std::string table = jet::quoteName(Layout(kind_).pointTable);
        {
            jet::Transaction trans(state_.gwsMain, {&*state_.gdbMaster});
            jet::Database& master = *state_.gdbMaster;
            master.execute("DELETE FROM " + table + " WHERE レコード情報 = ? AND 順序 = ?", {id_, order});
            // Upwards, the reverse of Insert: each row moves into the number just vacated.
            // Deleting 2 of 4 turns 3 into 2, then 4 into 3, and no two rows share a number on the
            // way.
            for (int n = order + 1; n <= int(points_.size()); ++n)
                master.execute("UPDATE " + table + " SET 順序 = ? WHERE レコード情報 = ? AND 順序 = ?", {n - 1, id_, n});
            setCount(master, int(points_.size()) - 1);
            mdlMsgBox::NotDurableWarning(trans.commit());
        }
        // Selects the point that followed the deleted one, or the new last point if there was
        // none.
        reload(order - 1);
        return true;
    });
}

} // namespace pellock::sections
