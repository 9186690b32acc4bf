#pragma once
// The bed material editor "河床材料修正": one sample per record, shown as a bank ("左岸",
// "右岸") and the distance from it.
#include "pellock/rules/registration/bedmaterial.h"
#include "pellock/rules/correction/recordeditor.h"

#include <array>
#include <string>

namespace pellock {

struct ZairyoBoxes {
    std::string distance;               // 距離標
    int bank = 0;                       // Combo1: 0 左岸, 1 右岸
    std::string position;               // distance from the bank
    std::array<std::string, 10> grains; // d10 to d100
    std::string mean, representative, density;
};

class ZairyoEditor : public DistanceEditor<ZairyoBoxes, BedSample> {
public:
    ZairyoEditor(PellockState& state, std::string river, std::string mainRiver);

    // Opens the river's samples on the last one not above the chosen distance.
    void Open(float distance) { openAt(distance); }
    // The shown sample: 0 or more is the left bank, below 0 the right one.
    ZairyoBoxes Boxes() const;

private:
    // 新規 tests each field for a number and then its sign; 修正 all numbers first.
    std::optional<AtDistance<BedSample>> checked(ZairyoBoxes& boxes, Command command) const override;
};

} // namespace pellock
