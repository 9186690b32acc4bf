/*
 * Changes the bed of the open section in two ways: a raise made by one click and a question, and
 * an excavation made by two picks and a dialog. Each writes the scratch rows first and alters the
 * points in memory only after that succeeds, so a failed write leaves those points alone.
 * Vegetation patches are then placed again, since they depend on the points. The shell state
 * carries the running mode (2 raise, 3 excavation, -1 ended) and a bit that blocks picking while
 * the excavation dialog is open.
 */
#include "valmora/sections/rules/sectionbed.h"

#include "shared/common/messages.h"
#include "shared/common/numbers.h"
#include "valmora/sections/rules/sectiondraw.h"

#include <cmath>
#include <utility>

namespace sections {

namespace {

constexpr surface::Colour kRed = surface::Rgb(255, 0, 0);

bool planned(const SectionEditor& e) { return e.Kind() == SectionKind::Planned; }

Segment segment(const std::vector<SectionPoint>& p, std::size_t a)
{
    return {p[a].x, p[a].y, p[a + 1].x, p[a + 1].y};
}

} // namespace

BedEdit::BedEdit(SectionEditor& editor) : editor_(editor), shell_(editor.Shell()) {}

std::int32_t BedEdit::dialogBit() const { return planned(editor_) ? 0x20000 : 0x40000; }

std::string BedEdit::DialogCaption() const { return planned(editor_) ? "計画河道河床掘削" : "現況河道河床掘削"; }

void BedEdit::placePatches()
{
    OpenSection& s = editor_.Section();
    for (VegetationPatch& v : s.patches)
        PlacePatch(v, s.points, s.transform);
}

void BedEdit::StartRaise() { shell_.SectionEditMode = 2; }

void BedEdit::StartExcavation()
{
    shell_.SectionEditMode = 3;
    editor_.Sections().planned.excavation.position = 0;
    editor_.Sections().present.excavation.position = 0;
}

BedEdit::Raise BedEdit::EdKasyo(double x, double y, surface::DisplayList& list, const std::function<void()>& ticked)
{
    OpenSection& s = editor_.Section();
    const std::vector<SectionPoint>& p = s.points;
    const int n = int(p.size());
    // Takes a segment index, not a point index: segment a runs from point a to a + 1. A channel
    // from point 1 to point 6 therefore owns segments 1 to 5.
    const auto inChannel = [&](int index) { return s.lowWaterStart <= index && index < s.lowWaterEnd; };

    int i = -1;
    double bed = 0;
    for (int a = 0; a + 1 < n; ++a)
        if (const auto c = ChkCrossV(segment(p, std::size_t(a)), x)) {
            i = a;
            bed = c->y;
            break;
        }
    // Picture y grows downwards, so y > bed means a click under the bed.
    if (i < 0 || y > bed || !inChannel(i))
        return Raise::None;
    // Walks left from the clicked segment to the first one that meets the level. k is that
    // segment's right end, the first point to be dropped.
    int k = -1;
    double xl = 0;
    for (int a = i; a >= 1; --a)
        if (const auto c = ChkCrossH(segment(p, std::size_t(a - 1)), y)) {
            k = a;
            xl = c->x;
            break;
        }
    if (k < 0 || !inChannel(k - 1))
        return Raise::None;
    // The same walk to the right; j is the left end of the segment met, the last point to be
    // dropped. Since k <= i < j, at least two points go, and the section never gains points.
    int j = -1;
    double xr = 0;
    for (int a = i + 1; a <= n - 2; ++a)
        if (const auto c = ChkCrossH(segment(p, std::size_t(a)), y)) {
            j = a;
            xr = c->x;
            break;
        }
    if (j < 0 || !inChannel(j))
        return Raise::None;

    const double half = planned(editor_) ? 50 : 100;
    AddLine(list, {x - half, y}, {x + half, y}, kRed);
    if (ticked)
        ticked();
    if (msg::box("これでいいですか。", msg::YesNo + msg::Question, std::string("確認")) != msg::Yes) {
        // White over the same line wipes the red mark.
        AddLine(list, {x - half, y}, {x + half, y}, surface::kWhite);
        shell_.SectionEditMode = -1;
        return Raise::Declined;
    }

    // Points k to j give way to the two ends of the flat bed.
    const SectionViewTransform& t = s.transform;
    // The ends are found in picture coordinates and converted back to distance and height. Each
    // takes its roughness from a dropped point, because the flow area skips segments that start
    // without one.
    const auto flatEnd = [&](const SectionPoint& replaced, double at) {
        SectionPoint q;
        q.code = 0;
        q.distance = t.XCnvDan(at);
        q.height = t.YCnvDan(y);
        q.roughness = replaced.roughness;
        q.x = at;
        q.y = y;
        return q;
    };
    // With 8 points, k = 2 and j = 5, points 0 and 1, the two new ends and points 6 and 7 remain:
    // 6 points. The channel's end index then drops by j - k - 1 = 2, from 6 to 4.
    std::vector<SectionPoint> next(p.begin(), p.begin() + k);
    next.push_back(flatEnd(p[std::size_t(k)], xl));
    next.push_back(flatEnd(p[std::size_t(k + 1)], xr));
    next.insert(next.end(), p.begin() + j + 1, p.end());
    shell_.SectionEditMode = -1;
    if (!editor_.ReplaceScratchPoints(next, planned(editor_) ? "EdKasyoKei" : "EdKasyoGen"))
        return Raise::Failed;
    s.points = std::move(next);
    // The channel's end point moved left with the points removed before it.
    s.lowWaterEnd = std::int16_t(s.lowWaterEnd - (j - k - 1));
    placePatches();
    s.pointsChanged = true;
    return Raise::Raised;
}

int BedEdit::SrcKok(double x, double y) const
{
    const OpenSection& s = editor_.Section();
    int best = -1;
    double bound = 2 * s.transform.W;
    for (std::size_t i = 0; i < s.points.size(); ++i) {
        const double d = std::hypot(s.points[i].x - x, s.points[i].y - y);
        // The bound shrinks to the best distance so far, and the strict comparison keeps the lower
        // index when two points are equally near.
        if (d < bound) {
            bound = d;
            best = int(i);
        }
    }
    return best;
}

void BedEdit::KokDraw(double x, double y, surface::Colour colour, surface::DisplayList& list) const
{
    // The arms start at the point itself, not at the click, so UndoPick can redraw the same mark
    // in white over it.
    const Segment left{x, y, x - 80, y}, right{x, y, x + 100, y};
    for (double angle : {0.0, 90.0})
        AddLine(list, ClcRotate(left, angle), ClcRotate(right, angle), colour);
}

BedEdit::Pick BedEdit::ExcavationPick(double x, double y, surface::DisplayList& list)
{
    // The dialog works on the two points it was opened for: no pick replaces them meanwhile.
    if (shell_.OpenViewFlags & dialogBit())
        return Pick::None;
    OpenSection& s = editor_.Section();
    ExcavationPicks& e = s.excavation;
    const int index = SrcKok(x, y);
    if (index < 0)
        return Pick::None;
    e.index[std::size_t(e.position)] = index;
    KokDraw(s.points[std::size_t(index)].x, s.points[std::size_t(index)].y, kRed, list);
    // The position stays at 1 after the second pick, so a click after Same fills the second slot
    // again.
    if (e.position == 0) {
        e.position = 1;
        return Pick::First;
    }
    if (e.index[0] == e.index[1]) {
        CheckMessageBox("左点と右点の指定が同じ位置です。");
        return Pick::Same;
    }
    // Ordered by index whatever the order of clicking: picks 5 and 2 become 2 and 5. ExcavateOk
    // refuses a pair that is not ascending.
    if (e.index[0] > e.index[1])
        std::swap(e.index[0], e.index[1]);
    shell_.OpenViewFlags |= dialogBit();
    return Pick::Ready;
}

void BedEdit::UndoPick(surface::DisplayList& list)
{
    OpenSection& s = editor_.Section();
    ExcavationPicks& e = s.excavation;
    if (e.position <= 0 || (shell_.OpenViewFlags & dialogBit()))
        return;
    --e.position;
    const int index = e.index[std::size_t(e.position)];
    if (index >= 0 && index < int(s.points.size()))
        KokDraw(s.points[std::size_t(index)].x, s.points[std::size_t(index)].y, surface::kWhite, list);
}

bool BedEdit::ExcavateOk(const std::string& leftDrop, const std::string& rightDrop)
{
    // An empty field counts as 0, so one drop may be left blank.
    const auto left = numbers::Convert(numbers::EmptyToZero(leftDrop));
    if (!left) {
        CheckMessageBox("左点降下距離 数値チェックエラー", "左点降下距離");
        return false;
    }
    const auto right = numbers::Convert(numbers::EmptyToZero(rightDrop));
    if (!right) {
        CheckMessageBox("右点降下距離 数値チェックエラー", "右点降下距離");
        return false;
    }
    const double d0 = *left, d1 = *right;
    // Each refusal names its field: there are two.
    for (const auto& [drop, field] : {std::pair{d0, "左点降下距離"}, std::pair{d1, "右点降下距離"}}) {
        if (drop < 0) {
            msg::refuse(std::string(field) + " 入力値が負になっています。", field);
            return false;
        }
        if (drop > 100) {
            msg::refuse(std::string(field) + " 入力値が大きすぎます。（100 m まで）", field);
            return false;
        }
    }
    // Two zero drops change nothing; the dialog stays open without a message.
    if (d0 == 0 && d1 == 0)
        return false;

    OpenSection& s = editor_.Section();
    const int l = s.excavation.index[0], r = s.excavation.index[1];
    if (l < 0 || r <= l || r >= int(s.points.size()))
        return false;
    // Along 距離 between the two points; where both stand at one distance (a vertical bank),
    // by point index, so that neither end is lowered by the other's drop.
    const double from = s.points[std::size_t(l)].distance, span = s.points[std::size_t(r)].distance - from;
    std::vector<double> heights;
    for (int i = l; i <= r; ++i) {
        const SectionPoint& p = s.points[std::size_t(i)];
        // f runs from 0 at the left point to 1 at the right. With drops 1 and 0.4 between 20 m and
        // 50 m, the point at 30 m has f = 1/3 and goes down by 0.8.
        const double f = span != 0 ? (p.distance - from) / span : double(i - l) / double(r - l);
        heights.push_back(p.height - d0 + (d0 - d1) * f);
    }
    const std::string table = jet::quoteName(Info(editor_.Kind()).pointTable);
    const bool ok = editor_.ScratchTransaction(planned(editor_) ? "Fm33 Cmd1" : "Fm34 Cmd1", [&](jet::Database& result) {
        // 順序 counts from 1 and the list from 0, hence i + 1.
        for (int i = l; i <= r; ++i)
            result.execute("UPDATE " + table + " SET 高さ = ? WHERE レコード情報 = ? AND 順序 = ?",
                           {heights[std::size_t(i - l)], s.recordId, i + 1});
    });
    if (!ok)
        return false;
    for (int i = l; i <= r; ++i) {
        SectionPoint& p = s.points[std::size_t(i)];
        p.height = heights[std::size_t(i - l)];
        p.y = s.transform.CnvY(p.height);
    }
    placePatches();
    s.excavation.position = 0;
    shell_.SectionEditMode = -1;
    ScaleChange();
    // Set after the re-read, so the section counts as changed whatever the read does to the flag.
    s.pointsChanged = true;
    shell_.OpenViewFlags &= ~dialogBit();
    return true;
}

void BedEdit::ExcavateCancel()
{
    // The pick position is left as it is; StartExcavation sets it back to 0.
    shell_.SectionEditMode = -1;
    shell_.OpenViewFlags &= ~dialogBit();
}

void BedEdit::ScaleChange()
{
    // By record id: a search by distance could find a neighbour while the id stays.
    mdlMsgBox::Trapped("Scale_Change", msg::programTitle(), [&] {
        // ReuseScratch keeps the lowered heights, which so far stand only in the scratch rows.
        editor_.ReadById(editor_.Section().recordId, ReadFlag::ReuseScratch);
    });
}

} // namespace sections
