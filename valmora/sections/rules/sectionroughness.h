#pragma once
// The roughness edit of a section editor: the user picks, one click at a time, the point
// where the next roughness begins and gives the value of the run ending before it; a
// double click gives the final run. Values stay on the marks until the final OK.
// A run whose box is left as shown keeps the points that already hold its value.
#include "valmora/sections/rules/sectioneditor.h"

#include "valmora/ground/surface/displaylist.h"

#include <string>
#include <vector>

namespace sections {

struct RoughnessMark {
    double x = 0, y = 0;   // on the picture
    double roughness = 0;
};

class RoughnessEdit {
public:
    explicit RoughnessEdit(SectionEditor& editor);

    enum class Pick { None, Refused, Open };
    enum class DialogKind { Single = 0, Final = 1 };
    struct Dialog {
        std::string caption, text;
    };

    // 粗度係数: starts an edit and draws the section and its patches only.
    void Start(surface::DisplayList& list);
    // True while an edit of this editor runs (its pick or final-run mode).
    bool Active() const;
    bool Picking() const;
    // A left press on the picture: true when the single-click timer is to start.
    [[nodiscard]] bool Press();
    // The timer ran out at (x, y): the press was a single click.
    Pick TimerElapsed(double x, double y, surface::DisplayList& list);
    // A double click: the final run.
    void DoubleClick();
    // A right click: drops the pending pick.
    void RightClick(surface::DisplayList& list);
    Dialog DialogFor(DialogKind kind) const;

    // The dialog's OK: false when the dialog stays (the value was refused).
    [[nodiscard]] bool Ok(const std::string& text, surface::DisplayList& list);
    // 再設定: back to picking, the changed marks drawn again.
    void Reset(surface::DisplayList& list);
    // ｷｬﾝｾﾙ: every value of this edit dropped.
    void Cancel();
    // 保存 while the edit holds values given by single clicks: asks as the final OK does and
    // writes them into the section on yes; the edit ends either way, as 保存 ends every pick.
    // False when they could not be written (the box said why): the save does not go on.
    [[nodiscard]] bool BeforeSave();

    // The mark nearest to (x, y) among the inner marks, -1 when none.
    int Nearest(double x, double y) const;
    const std::vector<RoughnessMark>& Marks() const { return marks_; }
    int RangeStart() const { return rangeStart_; }
    int ClickState() const { return clickState_; }

private:
    // The mark whose roughness the dialog of the kind shows, -1 when none.
    int dialogMark(DialogKind kind) const;
    int pickMode() const;
    int finalMode() const;
    std::int32_t flagBit() const;
    void end();
    // Ends the edit; the values it gave go into the section and its scratch rows when `apply`.
    [[nodiscard]] bool finish(bool apply, const std::string& tag);
    void drawBare(surface::DisplayList& list) const;

    SectionEditor& editor_;
    ShellState& shell_;
    std::vector<RoughnessMark> marks_;
    // The marks a run of this edit gave a value: only those are written, so that a point
    // without roughness keeps none.
    std::vector<bool> assigned_;
    int picked_ = -1, rangeStart_ = -1, rangeStartBackup_ = -1, clickState_ = 0;
    std::vector<surface::Point> changedMarks_;
};

} // namespace sections
