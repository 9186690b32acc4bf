#pragma once
// The plan levee editor "計画堤防断面修正" and the berm editor "堤防断面" of one face. The
// berm editor keeps the face's count in the levee row equal to its berms: the renumbering,
// the berm and the count change in one transaction.
#include "pellock/rules/registration/planlevee.h"
#include "pellock/rules/correction/recordeditor.h"

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pellock {

struct KeiTeibouBoxes {
    std::string start, end;           // 区間始点, 区間終点
    std::string presentLow, plannedLow; // 現況低水路粗度係数, 計画低水路粗度係数
    std::string presentPlain[2], plannedPlain[2], crown[2], freeboard[2]; // left, right
    std::string counts[4];            // locked: faces 1 to 4
};

class BermEditor;

class KeiTeibouEditor : public KindEditor<KeiTeibouBoxes, LeveeValues> {
public:
    // The river and main river chosen in the selector.
    KeiTeibouEditor(PellockState& state, std::string river, std::string mainRiver);

    void Open() { reopenShowing(std::nullopt); }
    // The current record's values; empty boxes without one.
    KeiTeibouBoxes Boxes() const;
    // A face button (1 to 4): the berm editor of the shown record's face, opened; nothing
    // after "堤防断面データがありません。".
    std::unique_ptr<BermEditor> OpenFace(int face) const;
    // Reads the records again, standing on the same one (after the berm editor).
    void Refresh();

private:
    std::optional<LeveeValues> checked(KeiTeibouBoxes& boxes, Command command) const override;
    bool taken(const LeveeValues& values, std::optional<std::int32_t> except) const override;
    void add(jet::Database& master, std::int32_t id, const LeveeValues& values) override;
    void store(jet::Database& master, std::int32_t id, LeveeValues& values) override;
};

struct BermBoxes {
    std::string slope, height, width; // 法勾配, 小段高, 小段幅
};

class BermEditor {
public:
    // The face (1 to 4) of the plan levee record.
    BermEditor(PellockState& state, std::int32_t record, int face);

    // Reads the face's berms and selects the first line when there is one.
    void Open();
    // lblTitle: "左岸川表" ...
    std::string Title() const { return kLeveeFaces[std::size_t(face_ - 1)]; }
    // ListAllInfo: one line per berm in 順序 order.
    std::vector<std::string> ListAllInfo() const;
    std::optional<int> Selected() const { return selected_; }
    // A click on a list line: that berm becomes the shown one.
    void Select(int index);
    // The shown berm's values; empty without one.
    BermBoxes Boxes() const;

    [[nodiscard]] bool Insert(BermBoxes boxes);
    [[nodiscard]] bool Update(BermBoxes boxes);
    [[nodiscard]] bool Delete();

    // A list line: the three values "0.000" right-aligned in 10, one blank between.
    static std::string DanmenStr(const Berm& berm);

private:
    // The values of 法勾配, 小段高 and 小段幅; with `shown`, a box that still reads as shown is
    // neither checked nor written (empty), so a Null stays Null.
    using BermValues = std::array<std::optional<float>, 3>;
    std::optional<BermValues> checked(const BermBoxes& boxes, const BermBoxes* shown) const;
    void reload();
    // Sets the face's count in the levee row to the number of berms.
    void storeCount();

    PellockState& state_;
    std::int32_t record_;
    int face_;
    std::vector<Berm> berms_;       // as listed, a Null as 0
    std::vector<BermBoxes> boxes_;  // as the boxes show them, a Null empty
    std::optional<int> selected_;
    int shown_ = 0;
};

} // namespace pellock
