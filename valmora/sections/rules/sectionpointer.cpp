/*
 * Turns mouse events on one editor's picture into actions chosen by the edit mode in the shared
 * shell state. MouseDown records the button and position, and Click, which carries neither, acts
 * on them; TimerFired later uses the same position. Left clicks go to the vegetation pick, the
 * host's bed tools or the roughness edit, where a timer separates single from double clicks. A
 * vegetation pick keeps the selected patch, its colour on the picture and the dialog's flag in
 * step.
 */
#include "valmora/sections/rules/sectionpointer.h"

#include "valmora/sections/rules/sectiondraw.h"

namespace sections {

// The editor, roughness edit, timer and picture are held by reference and must outlive this
// object. Each host callback is tested before use, so it may be left unset.
SectionPointer::SectionPointer(SectionEditor& editor, RoughnessEdit& roughness, ClickTimer& timer,
                               surface::DisplayList& picture, PointerHost host)
    : editor_(editor), shell_(editor.Shell()), roughness_(roughness), timer_(timer), picture_(picture),
      host_(std::move(host))
{
}

// The mode is shared by both editors, so without this test a click on one picture would act for
// the other.
bool SectionPointer::active() const
{
    return shell_.ActiveSectionEditor == editor_.Kind();
}

void SectionPointer::MouseDown(MouseButton button, double x, double y)
{
    button_ = button;
    x_ = x;
    y_ = y;
}

void SectionPointer::Click()
{
    if (button_ == MouseButton::Left)
        left();
    else if (button_ == MouseButton::Right)
        right();
}

void SectionPointer::left()
{
    if (!active())
        return;
    switch (shell_.SectionEditMode) {
    case modes::Vegetation:
        pickVegetation();
        break;
    case modes::Raise:
        if (host_.Raise)
            host_.Raise(x_, y_);
        break;
    case modes::Excavation:
        // A pick that returns false ends the click without the menu refresh below; an unset tool
        // still reaches it.
        if (host_.ExcavationPick && !host_.ExcavationPick(x_, y_))
            return;
        break;
    default:
        if (roughness_.Picking()) {
            // A click is single only when no second click follows within the wait.
            if (roughness_.Press()) {
                timer_.Start(kSingleClickWait);
                return;
            }
        }
        break;
    }
    if (host_.SetMenuState)
        host_.SetMenuState();
}

void SectionPointer::right()
{
    if (!active())
        return;
    if (shell_.SectionEditMode == modes::Excavation) {
        if (host_.ExcavationUndo)
            host_.ExcavationUndo();
    } else if (roughness_.Picking()) {
        roughness_.RightClick(picture_);
    }
}

// Tests the roughness edit's own picking state instead of active(), so a double click on the other
// editor's picture does nothing.
void SectionPointer::DoubleClick()
{
    if (!roughness_.Picking())
        return;
    roughness_.DoubleClick();
    if (host_.OpenRoughnessDialog)
        host_.OpenRoughnessDialog(RoughnessEdit::DialogKind::Final);
}

void SectionPointer::TimerFired()
{
    // A double click in the meantime, or another mode, leaves the click without effect.
    if (roughness_.TimerElapsed(x_, y_, picture_) == RoughnessEdit::Pick::Open && host_.OpenRoughnessDialog)
        host_.OpenRoughnessDialog(RoughnessEdit::DialogKind::Single);
}

SectionPointer::Shape SectionPointer::PointerShape() const
{
    const std::int16_t mode = shell_.SectionEditMode;
    // Modes 1 to 7 wait for a click; -1, 0 and anything above 7 show the cross.
    return mode < 1 || mode > 7 ? Shape::Crosshair : Shape::Pick;
}

SectionPointer::Readout SectionPointer::Move(double x, double y) const
{
    auto [distance, height] = CursorText(editor_.Section().transform, x, y);
    return {PointerShape(), std::move(distance), std::move(height)};
}

void SectionPointer::pickVegetation()
{
    // Must come before the hit test: it needs the old selection, and its green would cover the new
    // red if the same patch were picked again.
    Unhighlight();
    const int hit = HitPatch(x_, y_);
    OpenSection& own = editor_.Section();
    if (hit < 0) {
        // Unhighlight leaves an index outside the list untouched, so the selection is cleared here
        // as well.
        own.selectedPatch = -1;
        // The dialog goes, and with it its hold on 編集 › 植生; the pick mode stays.
        shell_.OpenViewFlags &= ~kVegetationDialogBit;
        if (host_.HideVegetationDialog)
            host_.HideVegetationDialog();
        return;
    }
    own.selectedPatch = std::int16_t(hit);
    // The dialog edits the patch of the editor picked last.
    editor_.Sections().of(editor_.Kind() == SectionKind::Planned ? SectionKind::Present : SectionKind::Planned).selectedPatch = -1;
    shell_.OpenViewFlags |= kVegetationDialogBit;
    if (host_.ShowVegetationDialog)
        host_.ShowVegetationDialog();
}

int SectionPointer::HitPatch(double x, double y)
{
    const auto& patches = editor_.Section().patches;
    for (std::size_t i = 0; i < patches.size(); ++i) {
        const PatchOutline& o = patches[i].outline;
        // The box reaches down to the right foot's level, whatever the left foot's.
        const float fy = float(y);
        // Edges count as inside, and y is compared in float on both sides. With the top at 3000,
        // left foot 5500 and right foot 5000, a click at y 5100 misses. The first hit wins where
        // patches overlap, and is drawn red at once.
        if (o[0].x <= x && x <= o[1].x && float(o[0].y) <= fy && fy <= float(o[5].y)) {
            Highlight(int(i));
            return int(i);
        }
    }
    return -1;
}

void SectionPointer::Highlight(int index)
{
    const auto& patches = editor_.Section().patches;
    if (index >= 0 && std::size_t(index) < patches.size())
        DrawPatch(patches[std::size_t(index)], surface::Rgb(255, 0, 0), picture_);
}

void SectionPointer::Unhighlight()
{
    OpenSection& s = editor_.Section();
    // Covers both no selection and an index beyond the present list, which must not be used to
    // read a patch.
    if (s.selectedPatch < 0 || std::size_t(s.selectedPatch) >= s.patches.size())
        return;
    DrawPatch(s.patches[std::size_t(s.selectedPatch)], colours::Green, picture_);
    s.selectedPatch = -1;
}

} // namespace sections
