/*
 * Changes the vegetation patch selected in either section and carries the result to the other
 * places that show it. Disp fills the boxes and remembers the shown texts; Ok runs Check, compares
 * the boxes with those texts and writes only edited values into the patch. It then places the
 * patch again, marks the section as changed, updates the copy in the other kind's open editor and
 * calls the host. The host's callbacks are optional and are tested before each call. The database
 * is touched only by UpdSyoku, which the dialog itself does not call.
 */
#include "valmora/sections/rules/sectionvegetation.h"

#include "shared/common/numbers.h"
#include "shared/common/quantities.h"
#include "shared/common/storedvalue.h"
#include "valmora/sections/rules/sectiondraw.h"
#include "valmora/sections/rules/sectionpointer.h"

#include "platform/msg/msg.h"

#include <algorithm>
#include <cmath>
#include <tuple>

namespace sections {

// Writes the same six fields that PatchEdited compares; a field added to one must be added to the
// other, or its edits go unnoticed or unsaved. The length is in neither.
void UpdSyoku(jet::Database& work, const VegetationPatch& v)
{
    work.execute("UPDATE 植生テーブル SET 横断位置 = ?, 植生幅 = ?, 植生高さ = ?, 枝下高さ = ?, 繁茂タイプ = ?, 樹タイプ = ? "
                 "WHERE レコード情報 = ?",
                 {v.position, v.width, v.height, v.branch, int(v.density), int(v.treeType), v.recordId});
}

// Compares exactly, without a tolerance. A patch whose record id is not among the stored ones
// counts as edited.
bool PatchEdited(const VegetationPatch& v, const std::vector<VegetationPatch>& stored)
{
    for (const VegetationPatch& s : stored)
        if (s.recordId == v.recordId)
            return s.position != v.position || s.width != v.width || s.height != v.height || s.branch != v.branch ||
                   s.density != v.density || s.treeType != v.treeType;
    return true;
}

// Takes over position and width only, into the first entry with the patch's record id, and returns
// its index, or -1 when the list has none.
int CopyToPlanList(std::vector<plan::PlanVegetation>& list, const VegetationPatch& patch)
{
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].RecordId == patch.recordId) {
            list[i].LateralPos = patch.position;
            list[i].Width = patch.width;
            return int(i);
        }
    return -1;
}

VegetationChange::VegetationChange(SectionsState& sections, ShellState& shell, VegetationChangeHost host)
    : sections_(sections), shell_(shell), host_(std::move(host))
{
}

const std::vector<std::string>& VegetationChange::Directions()
{
    static const std::vector<std::string> items{"左", "右"};
    return items;
}

const std::vector<std::string>& VegetationChange::Densities()
{
    static const std::vector<std::string> items{"疎", "密"};
    return items;
}

const std::vector<std::string>& VegetationChange::TreeTypes()
{
    static const std::vector<std::string> items{"低木", "中木", "高木"};
    return items;
}

namespace {

// The second test catches an index left over from a longer patch list, so callers may index
// patches without checking again.
bool designates(const OpenSection& s) { return s.selectedPatch >= 0 && std::size_t(s.selectedPatch) < s.patches.size(); }

// The 1-based code of a list text, 0 for a text not in the list.
int codeOf(const std::vector<std::string>& items, const std::string& text)
{
    for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i] == text)
            return int(i + 1);
    return 0;
}

// Code 3 of the tree types gives 高木. A code outside the list gives the fallback; Disp passes the
// current text, so the box then stays as it is.
std::string itemOf(const std::vector<std::string>& items, int code, const std::string& otherwise)
{
    return code >= 1 && std::size_t(code) <= items.size() ? items[std::size_t(code - 1)] : otherwise;
}


} // namespace

// Planned is looked at first and wins when both sections have a selection. kind is set only when a
// section is found.
OpenSection* VegetationChange::picked(SectionKind& kind)
{
    for (SectionKind k : {SectionKind::Planned, SectionKind::Present})
        if (designates(sections_.of(k))) {
            kind = k;
            return &sections_.of(k);
        }
    return nullptr;
}

// The pointer leads into the section's own patch vector and is void once that vector is reloaded
// or resized.
const VegetationPatch* VegetationChange::Picked(SectionKind& kind)
{
    OpenSection* s = picked(kind);
    return s ? &s->patches[std::size_t(s->selectedPatch)] : nullptr;
}

void VegetationChange::Disp()
{
    SectionKind kind{};
    OpenSection* s = picked(kind);
    if (!s)
        return;
    const VegetationPatch& v = s->patches[std::size_t(s->selectedPatch)];
    // Every digit the column holds, so that a box left alone is known as such.
    width = shownWidth_ = numbers::ShortestText(float(v.width));
    height = shownHeight_ = numbers::ShortestText(float(v.height));
    branch = shownBranch_ = numbers::ShortestText(float(v.branch));
    density = itemOf(Densities(), v.density, density);
    treeType = itemOf(TreeTypes(), v.treeType, treeType);
}

bool VegetationChange::Check() const
{
    // A size is checked as its quantity once typed; an untouched one keeps what the patch holds.
    // The move is no stored value: the position it gives is checked as the patch is moved.
    const std::tuple<const std::string*, const std::string*, const char*, const quantities::Quantity*> fields[] = {
        {&move, nullptr, "移動距離", nullptr},
        {&width, &shownWidth_, "幅", &quantities::Size},
        {&branch, &shownBranch_, "枝下長さ", &quantities::Offset},
        {&height, &shownHeight_, "高さ", &quantities::TreeHeight}};
    // move has neither a shown text nor a quantity. The test of quantity has to come before the
    // comparison with *shown, which would otherwise go through a null pointer.
    for (const auto& [text, shown, name, quantity] : fields) {
        // An empty field counts as 0 here and passes; text that is no number comes back as NaN.
        const double value = storedvalue::Typed(numbers::EmptyToZero(*text));
        std::string message;
        if (std::isnan(value))
            message = std::string(name) + " 数値チェックエラー";
        else if (!text->empty()) // an empty field keeps the patch's value
            message = quantity && numbers::BoxEdited(*text, *shown)
                          ? quantities::Message(storedvalue::Style::Valmora, name, quantities::Check(*quantity, value),
                                                *quantity, value)
                          : storedvalue::Message(storedvalue::Style::Valmora, name,
                                                 storedvalue::Check(value, storedvalue::Column::Single));
        // An empty message means the field was accepted. The first bad field ends the check, so
        // the user sees one box at a time.
        if (!message.empty()) {
            msg::box(message, msg::OkOnly, std::string(10, ' '));
            return false;
        }
    }
    return true;
}

bool VegetationChange::Ok()
{
    if (!changed || !Check())
        return false;
    SectionKind kind{};
    OpenSection* s = picked(kind);
    if (s) {
        const int index = s->selectedPatch;
        VegetationPatch& v = s->patches[std::size_t(index)];
        // The move goes first because it alone can still be refused; no other field of the patch
        // has been changed by then.
        if (!move.empty()) {
            const double d = storedvalue::Typed(move);
            // A patch moved across 0 is afterwards measured from the other bank.
            VegetationPatch moved = v;
            // Worked on a copy so that Centre can be tried out. With references 10 and 90,
            // position 5 moved left by 8 becomes -3, and its centre goes from 15 to 87.
            moved.position = direction == "左" ? v.position - d : v.position + d;
            // A patch off the section's points can be neither drawn on it nor picked again.
            if (!s->points.empty()) {
                // Looks for the extremes by distance, since the points are kept in 順序 order. A
                // centre exactly on either end is accepted.
                const auto [low, high] = std::minmax_element(s->points.begin(), s->points.end(),
                                                             [](const SectionPoint& a, const SectionPoint& b) {
                                                                 return a.distance < b.distance;
                                                             });
                const double centre = moved.Centre();
                if (centre < low->distance || centre > high->distance) {
                    const auto m = [](double x) { return numbers::Format(x, "0.000"); };
                    msg::box("移動距離 数値有効範囲エラー\r\n移動後の位置 " + m(centre) + " m が断面の範囲 " + m(low->distance) +
                                 " ～ " + m(high->distance) + " m を外れます。",
                             msg::OkOnly, std::string(10, ' '));
                    return false;
                }
            }
            v.position = moved.position;
        }
        // Only a box that was changed changes its value; the others keep the stored one.
        if (!width.empty() && numbers::BoxEdited(width, shownWidth_))
            v.width = storedvalue::Typed(width);
        if (!height.empty() && numbers::BoxEdited(height, shownHeight_))
            v.height = storedvalue::Typed(height);
        if (!branch.empty() && numbers::BoxEdited(branch, shownBranch_))
            v.branch = storedvalue::Typed(branch);
        // Code 0, a text not in the list, leaves the patch's value alone.
        if (const int code = codeOf(Densities(), density))
            v.density = std::uint8_t(code);
        if (const int code = codeOf(TreeTypes(), treeType))
            v.treeType = std::int16_t(code);
        // Comes after all the assignments, so that the patch is placed with its new position and
        // sizes.
        PlacePatch(v, s->points, s->transform);
        s->pointsChanged = true;
        if (host_.Redraw)
            host_.Redraw(kind, index);

        const SectionKind other = sectionkind::Other(kind);
        OpenSection& o = sections_.of(other);
        // Only an open editor of the other kind holds a copy worth updating. Its patch is found by
        // record id, as the two lists need not have the same order.
        if (shell_.OpenViewFlags & Info(other).editorBit)
            for (VegetationPatch& copy : o.patches)
                if (copy.recordId == v.recordId) {
                    // The other section keeps its own banks and bed: the patch stands on it.
                    copy.position = v.position;
                    copy.length = v.length;
                    copy.width = v.width;
                    copy.height = v.height;
                    copy.branch = v.branch;
                    copy.density = v.density;
                    copy.treeType = v.treeType;
                    PlacePatch(copy, o.points, o.transform);
                    if (host_.Redraw)
                        host_.Redraw(other, -1);
                    break;
                }
        if (host_.CopyToViews)
            host_.CopyToViews(v);
    }
    // Cleared so that a second OK does not move the patch again by the same distance. With no
    // patch picked the boxes are reset too, but the result is false.
    move.clear();
    changed = false;
    return s != nullptr;
}

// Ends the selection in both sections, whichever held it. Unhighlight is called while
// selectedPatch still names the patch. Changes made by an earlier Ok are not taken back.
void VegetationChange::Cancel()
{
    for (SectionKind k : {SectionKind::Planned, SectionKind::Present}) {
        if (host_.Unhighlight)
            host_.Unhighlight(k);
        sections_.of(k).selectedPatch = -1;
    }
    shell_.SectionEditMode = modes::None;
    shell_.OpenViewFlags &= ~kVegetationDialogBit;
    if (host_.SetMenuState)
        host_.SetMenuState();
}

} // namespace sections
