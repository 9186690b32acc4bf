#pragma once
// The bed material editor "河床材料修正": one sample per record, shown as a bank ("左岸",
// "右岸") and the distance from it.
#include "bedmaterial.h"
#include "editormodel.h"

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

class ZairyoEditor {
public:
    ZairyoEditor(PellockState& state, std::string river, std::string mainRiver);

    // Opens the river's samples on the last one not above the chosen distance.
    void Open(float distance);
    const std::string& RiverName() const { return riverName_; }
    // The shown sample: 0 or more is the left bank, below 0 the right one.
    ZairyoBoxes Boxes() const;
    const EditorModel& Model() const { return model_; }

    void Up();
    void Down();
    bool New(ZairyoBoxes boxes);
    bool Modify(ZairyoBoxes boxes);
    bool Delete();
    // 一括削除: true when the editor closes.
    bool DeleteAll();

private:
    // New tests each field for a number and then its sign; Modify all numbers first.
    std::optional<std::pair<float, BedSample>> checked(ZairyoBoxes& boxes, bool numbersFirst) const;
    bool sameDistanceElsewhere(float distance, std::optional<std::int32_t> except) const;
    void reopenShowing(std::optional<std::int32_t> id);

    PellockState& state_;
    std::string selectedRiver_;
    std::string mainRiver_;
    std::string riverName_;
    EditorModel model_;
};

} // namespace pellock
