#include "pellock/rules/correction/zairyo.h"

#include "pellock/rules/correction/boxchecks.h"
#include "pellock/rules/registration/kindsupport.h"
#include "pellock/rules/registration/modulemain.h"
#include "shared/common/bedsample.h"
#include "shared/common/numbers.h"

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
    auto distance = NumberOrRefuse(b.distance, "距離標が数値ではありません", quantities::Distance);
    if (!distance)
        return std::nullopt;
    const auto position = NumberOrRefuse(b.position, "採取位置が数値ではありません", quantities::SamplePosition);
    if (!position)
        return std::nullopt;
    // The material in the order of its columns; a 修正 checks and writes only the boxes that
    // no longer read as they were shown, so a stored value left alone (a Null too) stays.
    const auto inOrder = [](const ZairyoBoxes& boxes) {
        std::array<std::string, bedsample::kValues> material;
        std::copy(boxes.grains.begin(), boxes.grains.end(), material.begin());
        material[10] = boxes.mean, material[11] = boxes.representative, material[12] = boxes.density;
        return material;
    };
    const std::array<std::string, bedsample::kValues> material = inOrder(b);
    const bool modify = command == Command::Modify && model_.HasCurrent();
    const std::array<std::string, bedsample::kValues> shown = inOrder(modify ? Boxes() : ZairyoBoxes{});
    std::string refused;
    const std::string fault = bedsample::Fault(storedvalue::Style::Pellock, material, modify ? &shown : nullptr, &refused);
    if (!fault.empty())
        return ModuleMain::Refuse(fault, refused), std::nullopt;
    std::array<std::optional<float>, bedsample::kValues> values;
    for (std::size_t i = 0; i < material.size(); ++i)
        if (!modify || numbers::BoxEdited(material[i], shown[i]))
            values[i] = float(storedvalue::Typed(material[i]));
    BedSample s;
    s.division = riverCode();
    if (!s.division)
        return std::nullopt;
    if (keepsPosition)
        s.position.reset();
    else
        s.position = SignedPosition(b.bank, float(*position));
    std::copy(values.begin(), values.begin() + 10, s.grains.begin());
    s.mean = values[10], s.representative = values[11], s.density = values[12];
    return AtDistance<BedSample>{float(*distance), s};
}

} // namespace pellock
