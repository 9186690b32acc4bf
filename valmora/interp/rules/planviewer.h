#pragma once
// The plan views of planned ("計画平面図") and present ("現況平面図") sections without their
// windows: the read of a stretch around a distance, the drawing with the labels' texts,
// the steps up and down the river, and the refresh of the open views after an edit.
#include "valmora/interp/rules/plan.h"
#include "shared/store/sectionkind.h"

#include "platform/jet/jet.h"

#include <functional>
#include <string>

class PlanViewer {
public:
    PlanViewer(SectionKind kind, std::function<jet::Database&()> work);

    // The picture's inner size and the control's outer size, in twips.
    static constexpr double kPicWidth = 10000, kPicHeight = 8000;

    SectionKind kind() const { return kind_; }
    const char* Caption() const { return kind_ == SectionKind::Planned ? "計画平面図" : "現況平面図"; }
    std::int32_t OpenBit() const { return kind_ == SectionKind::Planned ? 0x400 : 0x800; }
    std::int32_t ScreenCode() const { return kind_ == SectionKind::Planned ? 5267 : 5268; }

    plan::PlanView view;
    float width = 0; // the target's 計画幅 or 現況川幅
    std::string river, distanceText; // as last read
    // Where a refresh re-reads the view (gstrHeiKasen / gstrHeiKyori and their present twins).
    std::string refreshRiver, refreshKyori;

    // Fm9_Read / Fm30_Read: PlanTargetIndex is −1 when there is no target section; the rest
    // of the state is then left as it was.
    void Read(const std::string& riverName, const std::string& distance);
    bool HasTarget() const { return view.PlanTargetIndex != -1; }

    // Fm9_Disp / Fm30_Disp: the picture and the three texts.
    surface::DisplayList picture;
    std::string shownRiver, shownDistance, shownWidth;
    void Disp();
    // Called after every Disp, so that an open window repaints. The view outlives its window:
    // the window's callback ends with it.
    std::function<void()> shown;

    // 上流 / 下流: Moved, AtEnd (nothing happens) or NotFound ("該当データがありません。").
    enum class Step { Moved, AtEnd, NotFound };
    Step StepUp() { return step(true); }
    Step StepDown() { return step(false); }

private:
    Step step(bool up);
    SectionKind kind_;
    std::function<jet::Database&()> work_;
};

inline constexpr const char* kNoDataText = "該当データがありません。";

// KadoComm.HeiReDraw: re-reads and redraws every open plan view at its remembered place; a
// view whose target has gone keeps its drawing.
void HeiReDraw(std::int32_t openViewFlags, PlanViewer& planned, PlanViewer& present);
