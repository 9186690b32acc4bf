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
    // A 修正 that leaves the box empty over a Null keeps it; it is checked as 0.
    const bool keepsPosition = KeepsNull(model_, command == Command::Modify, "採取位置", b.position);
    ZeroIfEmpty({&b.position});
    auto distance = NumberOrRefuse(b.distance, "距離標が数値ではありません", DistanceRange());
    if (!distance)
        return std::nullopt;
    const auto position = NumberOrRefuse(b.position, "採取位置が数値ではありません", FormRange(FieldKind::Offset));
    if (!position)
        return std::nullopt;
    // The material in the order of its columns.
    std::array<std::string, bedsample::kValues> material;
    std::copy(b.grains.begin(), b.grains.end(), material.begin());
    material[10] = b.mean, material[11] = b.representative, material[12] = b.density;
    const std::string fault = bedsample::Fault(storedvalue::Style::Pellock, material);
    if (!fault.empty())
        return ModuleMain::Refuse(fault), std::nullopt;
    std::vector<double> values{*position};
    for (const std::string& box : material)
        values.push_back(storedvalue::Typed(box));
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
