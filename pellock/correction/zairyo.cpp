/*
 * Shows, adds, changes and deletes bed material samples, the master records with 情報管理フラグ 4. New
 * and Modify send the typed boxes through checked(), refuse a distance the river already has,
 * write in one transaction and reopen the model on the written record. riverName_ follows the
 * shown record and decides which river is searched, added to and cleared, so it is set again after
 * each move. It is empty until Open has run, so Open comes before the commands.
 */
#include "zairyo.h"

#include "boxchecks.h"
#include "commandtrap.h"
#include "importer.h"
#include "kindsupport.h"
#include "modulemain.h"
#include "numbers.h"

#include <cmath>

namespace pellock {

ZairyoEditor::ZairyoEditor(PellockState& state, std::string river, std::string mainRiver)
    : state_(state), selectedRiver_(std::move(river)), mainRiver_(std::move(mainRiver)), model_(state, "Q_河床材料")
{
}

void ZairyoEditor::Open(float distance)
{
    reopenShowing(std::nullopt);
    model_.MoveToDistance(distance);
    if (model_.HasCurrent())
        riverName_ = model_.Current()["支流名"].toString();
}

void ZairyoEditor::reopenShowing(std::optional<std::int32_t> id)
{
    model_.Reopen(selectedRiver_);
    if (id)
        model_.MoveToId(*id);
    // With no record left, the selected river stands in, so New can still add a first sample under
    // a valid name.
    riverName_ = model_.HasCurrent() ? model_.Current()["支流名"].toString() : selectedRiver_;
}

ZairyoBoxes ZairyoEditor::Boxes() const
{
    ZairyoBoxes b;
    if (!model_.HasCurrent())
        return b;
    const auto& row = model_.Current();
    b.distance = SingleText(row["距離標"]);
    // One rule wherever a record is shown: 0 is on the left bank, as the files have it.
    const jet::Value position = row["採取位置"];
    // The sign of the stored position carries the bank: -12.5 gives bank 1 here and 12.5 in the
    // position box. A null position leaves bank 0 and an empty box.
    b.bank = !position.isNull() && position.toSingle() < 0 ? 1 : 0;
    b.position = position.isNull() ? "" : SingleText(std::fabs(position.toSingle()));
    for (std::size_t i = 0; i < 10; ++i)
        b.grains[i] = SingleText(row[kGrainColumns[i]]);
    b.mean = SingleText(row["平均粒径"]);
    b.representative = SingleText(row["代表粒径"]);
    b.density = SingleText(row["密度"]);
    return b;
}

void ZairyoEditor::Up()
{
    model_.Up();
    if (model_.HasCurrent())
        riverName_ = model_.Current()["支流名"].toString();
}

void ZairyoEditor::Down()
{
    model_.Down();
    if (model_.HasCurrent())
        riverName_ = model_.Current()["支流名"].toString();
}

std::optional<std::pair<float, BedSample>> ZairyoEditor::checked(ZairyoBoxes& b, bool numbersFirst) const
{
    if (b.distance.empty())
        return ModuleMain::Refuse("入力項目が不足しています。"), std::nullopt;
    // The order fixes the indexes read back below: 0 is the position, 1 to 10 the grains, 11 the
    // mean, 12 the representative size, 13 the density. A field added in the middle shifts them.
    std::vector<std::pair<std::string*, std::string>> fields = {{&b.position, "採取位置"}};
    for (std::size_t i = 0; i < 10; ++i)
        fields.push_back({&b.grains[i], kGrainColumns[i]});
    fields.push_back({&b.mean, "平均粒径"});
    fields.push_back({&b.representative, "代表粒径"});
    fields.push_back({&b.density, "密度"});
    for (auto& [box, name] : fields)
        ZeroIfEmpty({box});
    auto distance = NumberOrRefuse(b.distance, "距離標が数値ではありません");
    if (!distance)
        return std::nullopt;
    std::vector<double> values;
    for (auto& [box, name] : fields) {
        auto value = NumberOrRefuse(*box, name + "が数値ではありません");
        if (!value)
            return std::nullopt;
        // With position "-1" and a first grain "x", New stops here on the negative position, while
        // Modify goes on and reports the grain as not a number.
        if (!numbersFirst && *value < 0)
            return ModuleMain::Refuse(name + "が負の値です"), std::nullopt;
        values.push_back(*value);
    }
    for (std::size_t i = 0; i < values.size(); ++i)
        if (values[i] < 0)
            return ModuleMain::Refuse(fields[i].second + "が負の値です"), std::nullopt;
    BedSample s;
    // The typed position is 0 or more by now, so the bank alone decides the sign.
    s.position = SignedPosition(b.bank, float(values[0]));
    for (std::size_t i = 0; i < 10; ++i)
        s.grains[i] = float(values[1 + i]);
    s.mean = float(values[11]), s.representative = float(values[12]), s.density = float(values[13]);
    return std::pair{float(*distance), s};
}

bool ZairyoEditor::sameDistanceElsewhere(float distance, std::optional<std::int32_t> except) const
{
    auto rows = state_.gdbMaster->openRecordset(
        "SELECT レコード情報, 距離標 FROM 河川マスターテーブル WHERE 情報管理フラグ = 4 AND 支流名 = ?",
        jet::RecordsetType::Snapshot, {riverName_});
    // Distances are compared as singles, the type checked() returns. Modify passes its own id as
    // `except`, or an unchanged distance would count as a duplicate of itself.
    for (; !rows.isEOF(); rows.MoveNext())
        if ((!except || rows["レコード情報"].toLong() != *except) && rows["距離標"].toSingle() == distance)
            return true;
    return false;
}

bool ZairyoEditor::New(ZairyoBoxes boxes)
{
    return trapped("cmdNew_Click", [&] {
        auto values = checked(boxes, false);
        if (!values)
            return false;
        if (sameDistanceElsewhere(values->first, std::nullopt))
            return ModuleMain::Refuse("同じ距離標の情報が存在します。この情報は追加できません。");
        std::int32_t id = 0;
        model_.InTransaction([&] {
            jet::Database& master = *state_.gdbMaster;
            // One id ties the master row to its sample: a maximum of 41 gives 42 for both. It is
            // declared outside the transaction because the reopening needs it.
            id = MaxRecInfo(master, "Q_材料レコ情MAX") + 1;
            InsertMasterRow(master, {id, riverName_, mainRiver_, 4, values->first, std::nullopt});
            InsertBedSample(master, id, values->second);
        });
        reopenShowing(id);
        return true;
    });
}

bool ZairyoEditor::Modify(ZairyoBoxes boxes)
{
    return trapped("cmdRef_Click", [&] {
        if (!model_.HasCurrent())
            return ModuleMain::Refuse("修正するデータがありません。");
        auto values = checked(boxes, true);
        if (!values)
            return false;
        const std::int32_t id = model_.CurrentId();
        if (sameDistanceElsewhere(values->first, id))
            return ModuleMain::Refuse("同じ距離標の情報が存在します。この情報は修正できません。");
        model_.InTransaction([&] {
            jet::Database& master = *state_.gdbMaster;
            MoveMasterRow(master, id, riverName_, values->first);
            UpdateBedSample(master, id, values->second);
        });
        reopenShowing(id);
        return true;
    });
}

bool ZairyoEditor::Delete()
{
    return trapped("cmdDel_Click", [&] {
        // The model gets the deletion and the reopening as callbacks; without a next id the
        // reopening moves to no particular record.
        return model_.DeleteCurrent([&](std::int32_t id) { DeleteBedRecord(*state_.gdbMaster, id); },
                                    [&](std::optional<std::int32_t> next) { reopenShowing(next); });
    });
}

bool ZairyoEditor::DeleteAll()
{
    return trapped("AllDel_Button_Click", [&] {
        jet::Database& master = *state_.gdbMaster;
        // Counting first means the confirmation is not asked for a river without samples.
        if (master.scalar("SELECT COUNT(*) FROM 河川マスターテーブル WHERE 支流名 = ? AND 情報管理フラグ = 4", {riverName_}).toLong() == 0)
            return ModuleMain::Refuse("削除するデータがありません。");
        if (!ConfirmDeleteAll(riverName_))
            return false;
        model_.InTransaction([&] { BedMaterialImport().DeleteRiver(master, riverName_); });
        return true;
    });
}

} // namespace pellock
