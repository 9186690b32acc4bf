/*
 * Runs the roughness edit as a small state machine over copies of the section's points.
 * SectionEditMode tells picking from the final run, and clickState_ goes from 0 to 1 on a press
 * and to 2 when the timer makes it a single click. A picked mark closes the run that began at
 * rangeStart_ + 1, and Ok gives that run its value. marks_ and assigned_ run parallel to the
 * section's points, and finish hands the assigned values to the section in one call. Both finish
 * and Cancel go through end, which drops the edit's state.
 */
#include "valmora/sections/rules/sectionroughness.h"
#include "shared/common/quantities.h"

#include "shared/common/basString2.h"
#include "shared/common/messages.h"
#include "platform/files/discard.h"
#include "platform/msg/msg.h"
#include "shared/common/numbers.h"
#include "valmora/sections/rules/sectiondraw.h"
#include "platform/text/trim.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace sections {

namespace {
const char* const kApplyQuestion = "粗度係数の変更を実行します。";
} // namespace

RoughnessEdit::RoughnessEdit(SectionEditor& editor) : editor_(editor), shell_(editor.Shell()) {}

// The kinds use separate mode pairs, 4 and 5 for planned, 6 and 7 for present, so the one
// SectionEditMode in the shell also tells whose edit is running.
int RoughnessEdit::pickMode() const { return editor_.Kind() == SectionKind::Planned ? 4 : 6; }
int RoughnessEdit::finalMode() const { return editor_.Kind() == SectionKind::Planned ? 5 : 7; }
std::int32_t RoughnessEdit::flagBit() const { return editor_.Kind() == SectionKind::Planned ? 0x8000 : 0x10000; }

bool RoughnessEdit::Active() const { return Picking() || shell_.SectionEditMode == finalMode(); }
bool RoughnessEdit::Picking() const { return shell_.SectionEditMode == pickMode(); }

void RoughnessEdit::drawBare(surface::DisplayList& list) const
{
    DrawSectionAndPatches(editor_.Section(), list);
}

void RoughnessEdit::Start(surface::DisplayList& list)
{
    shell_.SectionEditMode = std::int16_t(pickMode());
    clickState_ = 0;
    rangeStart_ = rangeStartBackup_ = -1;
    picked_ = -1;
    changedMarks_.clear();
    marks_.clear();
    for (const auto& p : editor_.Section().points)
        marks_.push_back({p.x, p.y, p.roughness});
    assigned_.assign(marks_.size(), false);
    drawBare(list);
}

// Starts from a limit of twice the picture width and shrinks it with every nearer mark; a tie
// keeps the lower index. With six marks only 1 to 4 are tried, and with two or fewer the result is
// -1.
int RoughnessEdit::Nearest(double x, double y) const
{
    // The first and last points cannot start a run.
    int best = -1;
    double bound = 2 * editor_.Section().transform.W;
    for (int i = 1; i + 1 < int(marks_.size()); ++i) {
        const double d = std::hypot(marks_[std::size_t(i)].x - x, marks_[std::size_t(i)].y - y);
        if (d < bound) {
            bound = d;
            best = i;
        }
    }
    return best;
}

bool RoughnessEdit::Press()
{
    // A press counts only in state 0, so a second press before the first is settled starts no
    // second timer.
    if (!Picking() || clickState_ != 0)
        return false;
    clickState_ = 1;
    return true;
}

RoughnessEdit::Pick RoughnessEdit::TimerElapsed(double x, double y, surface::DisplayList& list)
{
    // A double click in the meantime turned the edit into its final run.
    if (!Picking() || clickState_ != 1)
        return Pick::None;
    clickState_ = 2;
    picked_ = Nearest(x, y);
    if (picked_ < 0)
        return Pick::None;
    // Runs are given in index order: a pick before the end of the last finished run is refused
    // before its mark is drawn or the dialog's flag is set.
    if (picked_ < rangeStart_) {
        msg::box("粗度係数の編集順序が間違っています。");
        return Pick::Refused;
    }
    const RoughnessMark& m = marks_[std::size_t(picked_)];
    DrawRoughnessMark(m.x, m.y, surface::Rgb(255, 0, 0), list);
    shell_.OpenViewFlags |= flagBit();
    return Pick::Open;
}

void RoughnessEdit::DoubleClick()
{
    if (!Picking())
        return;
    shell_.SectionEditMode = std::int16_t(finalMode());
    shell_.OpenViewFlags |= flagBit();
}

void RoughnessEdit::RightClick(surface::DisplayList& list)
{
    if (!Picking())
        return;
    if (picked_ >= 0) {
        const RoughnessMark& m = marks_[std::size_t(picked_)];
        DrawRoughnessMark(m.x, m.y, surface::kWhite, list);
    }
    clickState_ = 0;
}

// With rangeStart_ 2 and mark 5 picked, the run is marks 3 to 4: Single shows its last mark, 4,
// while Final shows the first mark still open, 3.
int RoughnessEdit::dialogMark(DialogKind kind) const
{
    const int mark = kind == DialogKind::Single ? picked_ - 1 : rangeStart_ + 1;
    return mark >= 0 && mark < int(marks_.size()) ? mark : -1;
}

RoughnessEdit::Dialog RoughnessEdit::DialogFor(DialogKind kind) const
{
    const std::string prefix = editor_.Kind() == SectionKind::Planned ? "計画河道粗度係数" : "現況河道粗度係数";
    const int mark = dialogMark(kind);
    const double value = mark >= 0 ? marks_[std::size_t(mark)].roughness : 0;
    return {kind == DialogKind::Single ? prefix : prefix + "－最終点", text::Trim(basString2::Format10Col5(value))};
}

bool RoughnessEdit::Ok(const std::string& text, surface::DisplayList& list)
{
    // Both checks come before any mark or state changes, so a refused value leaves the edit as it
    // was.
    const auto typed = numbers::Convert(numbers::EmptyToZero(text));
    if (!typed) {
        CheckMessageBox("粗度係数 数値チェックエラー", "粗度係数");
        return false;
    }
    const double v = *typed;
    if (!quantities::Accepts(quantities::Roughness, v)) {
        CheckMessageBox("粗度係数 数値有効範囲エラー", "粗度係数");
        return false;
    }
    // A box left as shown gives its mark's value to the digit, not the five decimals shown.
    const DialogKind kind = Picking() ? DialogKind::Single : DialogKind::Final;
    const int mark = dialogMark(kind);
    const bool edited = numbers::BoxEdited(text, DialogFor(kind).text);
    const double value = edited || mark < 0 ? v : marks_[std::size_t(mark)].roughness;
    // With an untouched box a mark that already holds the value is not flagged: in a run of 0.025,
    // 0.03, 0.03 shown as 0.03 only the first is assigned. An edited box flags the whole run.
    auto give = [&](int first, int last) {
        for (int i = first; i <= last; ++i) {
            RoughnessMark& m = marks_[std::size_t(i)];
            if (edited || m.roughness != value) {
                m.roughness = value;
                assigned_[std::size_t(i)] = true;
            }
        }
    };
    clickState_ = 0;
    if (Picking()) {
        // This must run before rangeStart_ moves. With rangeStart_ -1 and mark 4 picked, marks 0
        // to 3 get the value, rangeStart_ becomes 3 and the next run begins at mark 4.
        give(rangeStart_ + 1, picked_ - 1);
        rangeStart_ = rangeStartBackup_ = picked_ - 1;
        const RoughnessMark& m = marks_[std::size_t(picked_)];
        changedMarks_.push_back({m.x, m.y});
        DrawRoughnessMark(m.x, m.y, colours::Blue, list);
    } else {
        give(rangeStart_ + 1, int(marks_.size()) - 1);
        // A no drops the values but still ends the edit, and Ok returns true all the same.
        const bool apply = mdlMsgBox::Confirm(kApplyQuestion);
        discard(finish(apply, editor_.Kind() == SectionKind::Planned ? "Fm31 Cmd1" : "Fm32 Cmd1"), DiscardReason::AlreadyReported);
    }
    shell_.OpenViewFlags &= ~flagBit();
    return true;
}

// Values that earlier runs gave stay in marks_ and assigned_; only the pending click is undone.
void RoughnessEdit::Reset(surface::DisplayList& list)
{
    shell_.SectionEditMode = std::int16_t(pickMode());
    clickState_ = 0;
    rangeStart_ = rangeStartBackup_;
    shell_.OpenViewFlags &= ~flagBit();
    drawBare(list);
    for (const auto& p : changedMarks_)
        DrawRoughnessMark(p.x, p.y, colours::Blue, list);
}

void RoughnessEdit::Cancel()
{
    end();
    shell_.OpenViewFlags &= ~flagBit();
}

bool RoughnessEdit::BeforeSave()
{
    if (!Active())
        return true;
    // Without a given value no question is asked and finish merely ends the edit. A no also
    // returns true, so the save goes on without the values.
    const bool given = std::find(assigned_.begin(), assigned_.end(), true) != assigned_.end();
    return finish(given && mdlMsgBox::Confirm(kApplyQuestion), std::string(Info(editor_.Kind()).errorTag) + " Cmd3");
}

bool RoughnessEdit::finish(bool apply, const std::string& tag)
{
    // Filled before end() clears assigned_. A mark without a flag stays empty here, which is how
    // WriteRoughness can tell it from a mark given 0.
    std::vector<std::optional<double>> values(marks_.size());
    bool any = false;
    for (std::size_t i = 0; i < marks_.size(); ++i)
        if (apply && assigned_[i]) {
            values[i] = marks_[i].roughness;
            any = true;
        }
    end();
    shell_.OpenViewFlags &= ~flagBit();
    // One transaction: a failed row has shown its box and left the section and its scratch
    // rows as they were.
    return !any || editor_.WriteRoughness(values, tag);
}

void RoughnessEdit::end()
{
    shell_.SectionEditMode = -1;
    rangeStart_ = -1;
    clickState_ = 0;
    picked_ = -1;
    changedMarks_.clear();
    assigned_.assign(marks_.size(), false);
}

} // namespace sections
