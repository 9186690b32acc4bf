#pragma once
// The vegetation editor "植生修正": the river's patches of one survey year, each shown as
// a bank and the distance from it.
#include "editormodel.h"
#include "vegetation.h"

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

class SyokuseiEditor {
public:
    // The river, main river and survey year chosen in the selector.
    SyokuseiEditor(PellockState& state, std::string river, std::string mainRiver, int year);

    void Open(float distance);
    const std::string& RiverName() const { return riverName_; }
    SyokuseiBoxes Boxes() const;
    const EditorModel& Model() const { return model_; }

    void Up();
    void Down();
    bool New(SyokuseiBoxes boxes);
    bool Modify(SyokuseiBoxes boxes);
    bool Delete();
    // 一括削除 of the river's patches of every year: true when the editor closes.
    bool DeleteAll();

private:
    struct Checked {
        float distance;
        int year;
        Patch patch;
    };
    std::optional<Checked> checked(SyokuseiBoxes& boxes) const;
    bool samePatchElsewhere(const Checked& c, std::optional<std::int32_t> except) const;
    void reopenShowing(std::optional<std::int32_t> id);

    PellockState& state_;
    std::string selectedRiver_;
    std::string mainRiver_;
    int selectedYear_;
    std::string riverName_;
    EditorModel model_;
};

} // namespace pellock
