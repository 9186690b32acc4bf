#pragma once
// The mouse on a section editor's picture: what a click means in the tool mode set by the
// editor's buttons, the one single-click timer that tells a click from a double click, the
// cursor read-out, and the vegetation pick with its hit test and highlight.
#include "valmora/sections/rules/sectioneditor.h"
#include "valmora/sections/rules/sectionroughness.h"

#include "valmora/ground/surface/displaylist.h"

#include <functional>
#include <string>

namespace sections {

// A single-shot timer of the window; tests fire it by hand.
class ClickTimer {
public:
    virtual ~ClickTimer() = default;
    virtual void Start(int milliseconds) = 0;
};

// How long a click waits for a second click before it counts as single.
constexpr int kSingleClickWait = 200;

enum class MouseButton { Left, Right, Other };

// SectionEditMode values of the tools shared by both kinds.
namespace modes {
constexpr std::int16_t None = -1, Vegetation = 1, Raise = 2, Excavation = 3;
} // namespace modes

// OpenViewFlags bit of the vegetation change dialog.
constexpr std::int32_t kVegetationDialogBit = 0x80000;

// What a pointer event asks of the windows around the editor.
struct PointerHost {
    std::function<void()> SetMenuState;
    // The vegetation change dialog filled from the picked patch and shown / hidden.
    std::function<void()> ShowVegetationDialog;
    std::function<void()> HideVegetationDialog;
    std::function<void(RoughnessEdit::DialogKind)> OpenRoughnessDialog;
    // The bed tools: a raise at a point; an excavation pick (false when the dispatch ends
    // at once) and its undo. Unset tools do nothing.
    std::function<void(double x, double y)> Raise;
    std::function<bool(double x, double y)> ExcavationPick;
    std::function<void()> ExcavationUndo;
};

class SectionPointer {
public:
    SectionPointer(SectionEditor& editor, RoughnessEdit& roughness, ClickTimer& timer,
                   surface::DisplayList& picture, PointerHost host);

    // The picture's events, positions in twips.
    void MouseDown(MouseButton button, double x, double y);
    void Click();
    void DoubleClick();
    void TimerFired();

    // The picture's pointer: the cross of the coordinate read-out, or the pick pointer
    // while a pick mode (植生, 河床上昇, 河床掘削, 粗度係数) waits for a click.
    enum class Shape { Crosshair, Pick };
    Shape PointerShape() const;
    struct Readout {
        Shape shape;
        std::string distance, height;
    };
    Readout Move(double x, double y) const;

    // 植生: the vegetation pick.
    void StartVegetationPick() { shell_.SectionEditMode = modes::Vegetation; }
    // SrcSyoGen / SrcSyoKei: the first patch in list order whose box holds (x, y), drawn in
    // red; -1 when none.
    int HitPatch(double x, double y);
    // CanSyoKuG / CanSyoKu: the picked patch back in green and no patch picked.
    void Unhighlight();
    // GenSyoReDraw / KeiSyoReDraw.
    void Highlight(int index);

private:
    bool active() const;
    void left();
    void right();
    void pickVegetation();

    SectionEditor& editor_;
    ShellState& shell_;
    RoughnessEdit& roughness_;
    ClickTimer& timer_;
    surface::DisplayList& picture_;
    PointerHost host_;
    MouseButton button_ = MouseButton::Other;
    double x_ = 0, y_ = 0; // SectionClick
};

} // namespace sections
