#pragma once
// The vegetation change dialog "植生変更" without its window: it moves the patch picked in a
// section editor across the section and changes its size, density and tree type, in memory:
// in the picked editor's list, in the other editor's copy of the patch and in the open plan
// views. The editors' save writes the patches to the work database.
#include "valmora/sections/rules/sectionstate.h"
#include "valmora/shell/rules/shellstate.h"

#include "platform/jet/jet.h"
#include "valmora/interp/rules/plan.h"

#include <functional>
#include <string>
#include <vector>

namespace sections {

// UpdSyoku: the patch's values into its 植生テーブル row, bound, inside the caller's
// transaction. 植生長さ is never written.
void UpdSyoku(jet::Database& work, const VegetationPatch& patch);
// True when `patch` holds a value UpdSyoku writes that differs from the patch of its
// record in `stored`, or has no patch there.
bool PatchEdited(const VegetationPatch& patch, const std::vector<VegetationPatch>& stored);

// CopKeiToHei / CopGenToHei: the first plan view entry of the patch's レコード情報 takes its
// 横断位置 and 植生幅; its index, -1 when the view does not hold the patch. The entry keeps
// its length, which the view cut to the part it draws.
int CopyToPlanList(std::vector<plan::PlanVegetation>& list, const VegetationPatch& patch);

// What the dialog asks of the windows around it.
struct VegetationChangeHost {
    // The editor of a kind redrawn, the patch of that index drawn in red (-1 none).
    std::function<void(SectionKind, int highlighted)> Redraw;
    // CanSyoKu / CanSyoKuG: the editor's picked patch back in green.
    std::function<void(SectionKind)> Unhighlight;
    // The changed patch into the open plan views.
    std::function<void(const VegetationPatch&)> CopyToViews;
    std::function<void()> SetMenuState;
};

class VegetationChange {
public:
    VegetationChange(SectionsState& sections, ShellState& shell, VegetationChangeHost host);

    static const std::vector<std::string>& Directions(); // 左, 右
    static const std::vector<std::string>& Densities();  // 疎 1, 密 2
    static const std::vector<std::string>& TreeTypes();  // 低木 1, 中木 2, 高木 3

    // The fields: Combo1, Text1 to Text4, Combo2, Combo3.
    std::string direction = "左";
    std::string move, width, branch, height;
    std::string density, treeType;
    // Typing or a choice sets it; activation and OK clear it. OK acts only when it is set.
    bool changed = false;

    // Fm10_Disp: the fields from the picked patch; the move and its direction stay.
    void Disp();
    // ChkSyoEdt: every text numeric, an empty one counting as 0.
    bool Check() const;
    // ＯＫ: true when a patch changed. The dialog stays open and the patch picked.
    [[nodiscard]] bool Ok();
    // キャンセル: the picks of both editors dropped and the tool ended; changes made stay.
    void Cancel();
    // The patch the dialog edits and its editor's kind; null when none is picked.
    const VegetationPatch* Picked(SectionKind& kind);

private:
    // The kind whose picked patch the dialog edits: planned first.
    OpenSection* picked(SectionKind& kind);

    SectionsState& sections_;
    ShellState& shell_;
    VegetationChangeHost host_;
    // The texts Disp showed: a box still reading the same number is not written.
    std::string shownWidth_, shownHeight_, shownBranch_;
};

} // namespace sections
