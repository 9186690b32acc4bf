#pragma once
// The vegetation editor "植生修正": the river's patches of one survey year, each shown as
// a bank and the distance from it.
#include "pellock/rules/correction/recordeditor.h"
#include "pellock/rules/registration/vegetation.h"

#include <string>

namespace pellock {

struct SyokuseiBoxes {
    std::string distance; // Text2
    int bank = 0;         // cboHani: 0 左岸, 1 右岸
    std::string position; // Text1, 繁茂範囲
    std::string year;     // Text8
    std::string width, length, height, branches;
    int density = 0; // 繁茂タイプ: 1 疎, 2 密, 0 unset
    int tree = 0;    // 樹タイプ: 1 低木, 2 中木, 3 高木, 0 unset
};

struct SyokuseiValues {
    float distance;
    int year;
    Patch patch;
};

class SyokuseiEditor : public KindEditor<SyokuseiBoxes, SyokuseiValues> {
public:
    // The river, main river and survey year chosen in the selector.
    SyokuseiEditor(PellockState& state, std::string river, std::string mainRiver, int year);

    void Open(float distance) { openAt(distance); }
    SyokuseiBoxes Boxes() const;

private:
    std::optional<SyokuseiValues> checked(SyokuseiBoxes& boxes, Command command) const override;
    // Every value the same, of any year.
    bool taken(const SyokuseiValues& values, std::optional<std::int32_t> except) const override;
    void add(jet::Database& master, std::int32_t id, const SyokuseiValues& values) override;
    void store(jet::Database& master, std::int32_t id, SyokuseiValues& values) override;
};

} // namespace pellock
