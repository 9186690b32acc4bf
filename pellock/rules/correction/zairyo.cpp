#include "pellock/rules/correction/zairyo.h"

#include "pellock/rules/correction/boxchecks.h"
#include "pellock/rules/registration/kindsupport.h"
#include "pellock/rules/registration/modulemain.h"
#include "shared/common/bedsample.h"

#include <algorithm>
#include <cmath>

namespace pellock {

ZairyoEditor::ZairyoEditor(PellockState& state, std::string river, std::string mainRiver)
    : DistanceEditor(state,
                     {.query = "Q_河床材料", .flag = 4, .remove = DeleteBedRecord,
                      .removeAll = DeletingRiver<BedMaterialImport>()},
                     {InsertBedSample, UpdateBedSample}, std::move(river), std::move(mainRiver))
{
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
    b.bank = !position.isNull() && position.toSingle() < 0 ? 1 : 0;
    b.position = position.isNull() ? "" : SingleText(std::fabs(position.toSingle()));
    for (std::size_t i = 0; i < 10; ++i)
        b.grains[i] = SingleText(row[kGrainColumns[i]]);
    b.mean = SingleText(row["平均粒径"]);
    b.representative = SingleText(row["代表粒径"]);
    b.density = SingleText(row["密度"]);
    return b;
}

std::optional<AtDistance<BedSample>> ZairyoEditor::checked(ZairyoBoxes& b, Command command) const
{
    if (b.distance.empty())
        return ModuleMain::Refuse("入力項目が不足しています。"), std::nullopt;
    // The position, then the material in the order of its columns.
    std::vector<std::string*> boxes = {&b.position};
    for (std::string& grain : b.grains)
        boxes.push_back(&grain);
    for (std::string* box : {&b.mean, &b.representative, &b.density})
        boxes.push_back(box);
    const auto name = [](std::size_t i) { return i == 0 ? std::string("採取位置") : std::string(bedsample::kColumns[i - 1]); };
    // A 修正 that leaves the box empty over a Null keeps it; it is checked as 0.
    const bool keepsPosition = KeepsNull(model_, command == Command::Modify, "採取位置", b.position);
    ZeroIfEmpty({&b.position});
    auto distance = NumberOrRefuse(b.distance, "距離標が数値ではありません", DistanceRange());
    if (!distance)
        return std::nullopt;
    const bool numbersFirst = command == Command::Modify;
    std::vector<double> values;
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        if (i > 0 && bedsample::Blank(*boxes[i]))
            return ModuleMain::Refuse(bedsample::BlankMessage(storedvalue::Style::Pellock, int(i - 1))), std::nullopt;
        auto value = NumberOrRefuse(*boxes[i], name(i) + "が数値ではありません");
        if (!value)
            return std::nullopt;
        if (!numbersFirst && *value < 0)
            return ModuleMain::Refuse(name(i) + "が負の値です"), std::nullopt;
        values.push_back(*value);
    }
    for (std::size_t i = 0; i < values.size(); ++i)
        if (values[i] < 0)
            return ModuleMain::Refuse(name(i) + "が負の値です"), std::nullopt;
    // What the material allows beyond its sign: a density above water's, a curve that does not fall.
    const std::string density = storedvalue::FirstFault(
        storedvalue::Style::Pellock,
        {{"密度", values[1 + bedsample::kDensity], storedvalue::Column::Single, bedsample::Allowed(bedsample::kDensity)}});
    if (!density.empty())
        return ModuleMain::Refuse(density), std::nullopt;
    std::array<double, bedsample::kCurveSizes> curve{};
    std::copy_n(values.begin() + 1, curve.size(), curve.begin());
    const std::string falling = bedsample::FallingSize(storedvalue::Style::Pellock, curve);
    if (!falling.empty())
        return ModuleMain::Refuse(falling), std::nullopt;
    BedSample s;
    s.division = riverCode();
    if (!s.division)
        return std::nullopt;
    if (keepsPosition)
        s.position.reset();
    else
        s.position = SignedPosition(b.bank, float(values[0]));
    for (std::size_t i = 0; i < 10; ++i)
        s.grains[i] = float(values[1 + i]);
    s.mean = float(values[11]), s.representative = float(values[12]), s.density = float(values[13]);
    return AtDistance<BedSample>{float(*distance), s};
}

} // namespace pellock
