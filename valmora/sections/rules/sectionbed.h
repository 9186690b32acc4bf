#pragma once
// Bed raising and bed excavation of a section editor. A raise replaces the part of the
// low-water channel below a clicked level by a flat bed; an excavation lowers every point
// between two picked points by a depth running linearly from one drop to the other. Both
// change the scratch copy at once and mark the points changed, so that 保存 writes them.
#include "valmora/sections/rules/sectioneditor.h"

#include "valmora/ground/surface/displaylist.h"

#include <functional>
#include <string>

namespace sections {

class BedEdit {
public:
    explicit BedEdit(SectionEditor& editor);

    enum class Raise { None, Declined, Raised, Failed };
    enum class Pick { None, First, Same, Ready };

    // 河床上昇: the raise mode. 河床掘削: the excavation mode, both kinds' picks from the first.
    void StartRaise();
    void StartExcavation();

    // EdKasyoGen / EdKasyoKei: the raise for a click at (x, y) on the picture. None keeps
    // the raise mode for another click; the other answers end it. `ticked` runs once the
    // picked level is marked, before the question, so that the picture can show the mark.
    Raise EdKasyo(double x, double y, surface::DisplayList& list, const std::function<void()>& ticked = {});

    // SrcKokGen / SrcKokKei: the point nearest to (x, y), -1 when none lies within twice
    // the picture's width.
    int SrcKok(double x, double y) const;
    // GenKokDraw / KeiKokDraw: the plus-shaped pick mark.
    void KokDraw(double x, double y, surface::Colour colour, surface::DisplayList& list) const;

    // A left click in the excavation mode. Ready: two different points are picked, ordered,
    // and the excavation dialog is to be shown (its OpenViewFlags bit is set).
    Pick ExcavationPick(double x, double y, surface::DisplayList& list);
    // A right click in the excavation mode: the last pick undone.
    void UndoPick(surface::DisplayList& list);

    // The dialog's ＯＫ with the texts of 左点降下距離 and 右点降下距離: true when the
    // dialog closes (the section was lowered and re-read).
    [[nodiscard]] bool ExcavateOk(const std::string& leftDrop, const std::string& rightDrop);
    // The dialog's キャンセル: the section unchanged, the mode ended.
    void ExcavateCancel();
    // Scale_Change: the open section re-read from its scratch rows by record id, so that the
    // picture fits it again; the panel and the water line are kept.
    void ScaleChange();

    // Fm34_DIsp / Fm33_DIsp: the texts the dialog starts with.
    static const char* InitialDrop() { return "0.000"; }
    std::string DialogCaption() const;

private:
    std::int32_t dialogBit() const;
    // ClcGenSyoKok / ClcKeiSyoKok: the patch outlines on the current transform.
    void placePatches();

    SectionEditor& editor_;
    ShellState& shell_;
};

} // namespace sections
