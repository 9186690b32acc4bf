/*
 * Loads, checks, saves and deletes one bed material record, whose data lie in the river master
 * table and the bed material table under the same レコード情報. Fm18_Read fills the fields and keeps a
 * copy in shown_; Close compares the two to find what was edited. glngKasyoRecInfo names the
 * record for saving and deleting and is -1 when none is loaded.
 */
#include "valmora/features/rules/bedmaterial.h"
#include "shared/common/quantities.h"

#include "valmora/features/rules/featurecommon.h"
#include "shared/store/dbaccess.h"
#include "shared/common/bedsample.h"
#include "shared/common/messages.h"
#include "shared/common/numbers.h"
#include "platform/msg/msg.h"

#include <cmath>

using features::BoxValue;

namespace {

constexpr std::int32_t kBedMaterialViewBit = 0x4;

} // namespace

// Reads the record with the greatest distance strictly inside the bounds: of two at 4.2 and 4.7,
// the one at 4.7.
void Form18Rules::Fm18_Read(const std::string& riverName, const std::string& distanceText)
{
    const auto below = features::WithinOneKmBelow(BoxValue(distanceText));
    // Reset before the query, so that finding nothing leaves no earlier record number behind. The
    // other fields keep their values then.
    glngKasyoRecInfo = -1;
    mdlMsgBox::Trapped("Fm18_Read", msg::programTitle(), [&] {
        // Fields 0 to 3: 距離標, レコード情報, 本支流区分, 採取位置; then the boxes in order.
        auto c = work().openCursor("SELECT TOP 1 m.距離標, b.* FROM 河川マスターテーブル AS m INNER JOIN "
                                  "河床材料テーブル AS b ON m.レコード情報 = b.レコード情報 WHERE m.支流名 = ? AND "
                                  "m.距離標 > ? AND m.距離標 < ? AND m.情報管理フラグ = 4 ORDER BY m.距離標 DESC",
                                  {riverName, below.low, below.high});
        if (!c.next())
            return;
        glngKasyoRecInfo = std::int32_t(c.value(1).toLong());
        river = riverName;
        distance = features::BoxText(c.value(0).toDouble());
        const double p = c.value(3).toDouble();
        // The sign of 採取位置 carries the bank: -12.5 is shown as 右岸 and 12.5, and zero counts as 左岸.
        bank = p >= 0 ? "左岸" : "右岸";
        position = features::BoxText(std::fabs(p));
        for (int i = 0; i < kBoxes; ++i)
            material[std::size_t(i)] = features::BoxText(c.value(4 + i).toDouble());
        // Taken after all boxes are filled, as the state later edits are measured against.
        shown_ = {distance, position, bank, material};
        changed = false;
    });
}

// Stops at the first refusal: distance and position come first, then the material boxes.
bool Form18Rules::ChkKasyo() const
{
    if (!features::CheckBoxes({features::DistanceBox(distance, shown_.distance, work(), river),
                               features::QuantityBox(position, shown_.position, "採取位置", quantities::SamplePosition)}))
        return false;
    std::string refused;
    const std::string fault = bedsample::Fault(storedvalue::Style::Valmora, material, &shown_.material, &refused);
    if (!fault.empty()) {
        msg::refuse(fault, refused, msg::OkOnly, std::string(10, ' '));
        return false;
    }
    return true;
}

bool Form18Rules::Close()
{
    if (!changed)
        return true;
    if (!ChkKasyo())
        return false;
    if (features::RefuseBlankDistance(distance))
        return false;
    store::ChangedColumns sample;
    // A change of bank alone also rewrites the position, because the stored sign depends on it.
    if (bank != shown_.bank || numbers::BoxEdited(position, shown_.position))
        sample.Set("採取位置", features::SignedPosition(bank, position));
    for (int i = 0; i < kBoxes; ++i)
        sample.Box(bedsample::kColumns[i], material[std::size_t(i)], shown_.material[std::size_t(i)]);
    // Both updates belong to one action. If it is not stored, the view bit stays set and the
    // caller gets false.
    const bool saved = mdlDb::RunAction(ws(), "Fm18 Cmd1", [&] {
        sample.Update(work(), "河床材料テーブル", "レコード情報 = ?", {glngKasyoRecInfo});
        features::MoveRecord(work(), 4, glngKasyoRecInfo, distance, shown_.distance);
    }, {&work()}).stored();
    if (!saved)
        return false;
    state_.OpenViewFlags &= ~kBedMaterialViewBit;
    return true;
}

// Drops the record and its edits in memory without touching the database.
void Form18Rules::Forget()
{
    glngKasyoRecInfo = -1;
    changed = false;
    state_.OpenViewFlags &= ~kBedMaterialViewBit;
}

// Removes the material row first and then its master row, in one action. Declining the question
// returns false with nothing deleted.
bool Form18Rules::Delete()
{
    if (!mdlMsgBox::Confirm("削除していいですか。"))
        return false;
    const bool deleted = mdlDb::RunAction(ws(), "Fm18 Cmd2", [&] {
        work().execute("DELETE FROM 河床材料テーブル WHERE レコード情報 = ?", {glngKasyoRecInfo});
        work().execute("DELETE FROM 河川マスターテーブル WHERE 情報管理フラグ = 4 AND レコード情報 = ?", {glngKasyoRecInfo});
    }, {&work()}).stored();
    if (!deleted)
        return false;
    state_.OpenViewFlags &= ~kBedMaterialViewBit;
    return true;
}
