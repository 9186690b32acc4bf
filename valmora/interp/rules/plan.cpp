/*
 * Turns river sections with pile positions in kilometres into lines and labels on a picture
 * measured in twips. The steps share one PlanView and build on each other: HeiZhyChkK fills in
 * missing piles, FitPlanTransform derives scale and offset from them, ConvertPlanSections stores
 * picture positions, and CalcPlanRatio averages twips per metre from those. The drawing functions
 * then read the stored positions, so a changed pile or transform needs the later steps run again.
 * Sections are expected in ascending Kyori, which makes index n − 1 the lower neighbour of n.
 */
#include "valmora/interp/rules/plan.h"

#include "platform/text/cp932.h"
#include "shared/common/numbers.h"
#include "shared/common/twips.h"

#include <algorithm>
#include <cmath>

namespace plan {

namespace {

double Length(const Segment& s) { return std::hypot(s.x2 - s.x1, s.y2 - s.y1); }

XY operator+(XY a, XY b) { return {a.x + b.x, a.y + b.y}; }
XY operator-(XY a, XY b) { return {a.x - b.x, a.y - b.y}; }
XY operator*(double t, XY a) { return {t * a.x, t * a.y}; }

// The intersection of the line through p1, p2 with the line through p3, p4, or `fallback`.
XY CrossOr(XY p1, XY p2, XY p3, XY p4, XY fallback)
{
    // Parallel lines have no single crossing, so the caller's own point stands in and a band edge
    // stays where it was instead of vanishing.
    return GetKoutenXY(p1.x, p1.y, p2.x, p2.y, p3.x, p3.y, p4.x, p4.y).value_or(fallback);
}

surface::Point P(XY p) { return {p.x, p.y}; }

void AddLine(surface::DisplayList& out, XY from, XY to, const surface::Pen& pen)
{
    out.Add(surface::Line{P(from), P(to), pen});
}

} // namespace

// Picture length per real metre: a segment 500 twips long that stands for 200 m gives 2.5. Empty
// for zero metres, which would divide by zero.
std::optional<double> GetKyoriHi(const Segment& s, double metres)
{
    if (metres == 0)
        return std::nullopt;
    return Length(s) / metres;
}

// Walks d from the first end towards the second, in the segment's own unit. A negative d lands
// before the first end and a d above the length lands past the second; neither is clamped.
std::optional<XY> GetOdanXY(const Segment& s, double d)
{
    const double length = Length(s);
    if (length == 0)
        return std::nullopt;
    return XY{s.x1 + d / length * (s.x2 - s.x1), s.y1 + d / length * (s.y2 - s.y1)};
}

// Takes the direction from the second end to the first, scales it to 100 m using the segment's
// real length in metres, turns it by the angle and adds it to the first end. For (0,0)–(200,0)
// with 200 m, 0 degrees gives (−100,0) and 90 degrees gives (0,−100).
std::optional<XY> ClcShisui(const Segment& s, double metres, double degrees)
{
    if (metres == 0)
        return std::nullopt;
    const double dx = (s.x1 - s.x2) * 100 / metres;
    const double dy = (s.y1 - s.y2) * 100 / metres;
    const double theta = degrees / 180 * 3.14159265;
    return XY{s.x1 + dx * std::cos(theta) - dy * std::sin(theta), s.y1 + dx * std::sin(theta) + dy * std::cos(theta)};
}

// Treats both pairs as endless lines, so the crossing may lie outside either segment. Vertical
// lines have no slope and are handled apart; two vertical lines give no result, even when they
// coincide.
std::optional<XY> GetKoutenXY(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4)
{
    // Slopes and intercepts in single precision, as the stored positions were computed.
    if (x1 == x2) {
        if (x3 == x4)
            return std::nullopt;
        const float m2 = static_cast<float>((y4 - y3) / (x4 - x3));
        const float b2 = static_cast<float>(y3 - m2 * x3);
        return XY{x1, m2 * x1 + b2};
    }
    const float m1 = static_cast<float>((y2 - y1) / (x2 - x1));
    const float b1 = static_cast<float>(y1 - m1 * x1);
    if (x3 == x4)
        return XY{x3, m1 * x3 + b1};
    const float m2 = static_cast<float>((y4 - y3) / (x4 - x3));
    // Compared after rounding to single precision, so lines that differ by less than that also
    // count as parallel. This also keeps the divisor below from being zero.
    if (m1 == m2)
        return std::nullopt;
    const float b2 = static_cast<float>(y3 - m2 * x3);
    const double x = (static_cast<double>(b2) - b1) / (static_cast<double>(m1) - m2);
    return XY{x, m1 * x + b1};
}

// One missing coordinate replaces the piles of the whole list, since real and made-up positions
// would not fit together. Sections from 0.0 to 1.2 km become 0.4 km wide. It must run before the
// fit, which reads a missing coordinate as 0. An empty list counts as complete, so front() and
// back() are not reached.
void HeiZhyChkK(PlanView& view)
{
    auto& list = view.PlanSectionList;
    const bool incomplete = std::any_of(list.begin(), list.end(), [](const PlanSection& s) {
        return !s.LeftPileX || !s.LeftPileY || !s.RightPileX || !s.RightPileY;
    });
    if (!incomplete)
        return;
    // A straight ladder: horizontal sections a third of the stretch long, spaced by distance.
    const double length = (list.back().Kyori - list.front().Kyori) / 3;
    for (auto& s : list) {
        s.LeftPileX = 0;
        s.LeftPileY = s.Kyori;
        s.RightPileX = length;
        s.RightPileY = s.Kyori;
    }
}

// Both axes share one scale, so angles and proportions survive. The margin enlarges the span
// before dividing: 10000 twips for 2 km at margin 1.25 gives 4000 twips per km. False, with the
// transform untouched, when there are no sections.
bool FitPlanTransform(PlanView& view, double picWidth, double picHeight, double margin)
{
    const auto& list = view.PlanSectionList;
    if (list.empty())
        return false;
    double minX = list[0].LeftPileX.value_or(0), maxX = minX;
    double minY = list[0].LeftPileY.value_or(0), maxY = minY;
    for (const auto& s : list) {
        for (double x : {s.LeftPileX.value_or(0), s.RightPileX.value_or(0)}) {
            minX = std::min(minX, x);
            maxX = std::max(maxX, x);
        }
        for (double y : {s.LeftPileY.value_or(0), s.RightPileY.value_or(0)}) {
            minY = std::min(minY, y);
            maxY = std::max(maxY, y);
        }
    }
    const bool spanX = maxX > minX, spanY = maxY > minY;
    const double sx = spanX ? picWidth / ((maxX - minX) * margin) : 0;
    const double sy = spanY ? picHeight / ((maxY - minY) * margin) : 0;
    auto& t = view.transform;
    // The smaller scale lets both axes fit. An axis without extent has no scale of its own and
    // must not take part, as its 0 would win the minimum; a single point gets 1.
    if (spanX && spanY)
        t.PlanScale = std::min(sx, sy);
    else if (spanX || spanY)
        t.PlanScale = spanX ? sx : sy;
    else
        t.PlanScale = 1;
    t.PlanPicWidth = picWidth;
    t.PlanPicHeight = picHeight;
    // The corner (minX, minY) lands at (0.1 W, 0.9 H); an axis without extent is centred.
    t.PlanOffsetX = t.PlanScale * minX - (spanX ? 0.1 : 0.5) * picWidth;
    t.PlanOffsetY = t.PlanScale * minY - (spanY ? 0.1 : 0.5) * picHeight;
    return true;
}

void ConvertPlanSections(PlanView& view)
{
    const auto& t = view.transform;
    for (auto& s : view.PlanSectionList) {
        s.PicLeftX = t.HeiCnvX(s.LeftPileX.value_or(0));
        s.PicLeftY = t.HeiCnvY(s.LeftPileY.value_or(0));
        s.PicRightX = t.HeiCnvX(s.RightPileX.value_or(0));
        s.PicRightY = t.HeiCnvY(s.RightPileY.value_or(0));
    }
}

// Measured along the left piles on picture positions, so ConvertPlanSections must have run. Pairs
// closer than 100 m are skipped, and pairs whose left piles coincide do not enter the average.
// Ratios 2.5 and 3.5 give 3; with no usable pair the ratio is 0.
void CalcPlanRatio(PlanView& view)
{
    const auto& list = view.PlanSectionList;
    double sum = 0;
    int n = 0;
    for (std::size_t j = 0; j + 1 < list.size(); ++j) {
        const double km = list[j + 1].Kyori - list[j].Kyori;
        // Distances are stored in single precision: 5.1 − 5.0 is a hair under 0.1.
        if (km < 0.1 - 1e-6)
            continue;
        const double r = GetKyoriHi({list[j].PicLeftX, list[j].PicLeftY, list[j + 1].PicLeftX, list[j + 1].PicLeftY}, km * 1000)
                             .value_or(0);
        sum += r;
        if (r != 0)
            ++n;
    }
    view.PlanRatio = n != 0 ? sum / n : 0;
}

// Gives each row at most one anchor, the section at or just above its start, from which the band
// runs towards lower indices. Rows at or below the lowest section match nothing and are dropped,
// as are rows beyond the limit.
void PlaceVegetation(PlanView& view, const std::vector<VegetationRow>& rows)
{
    auto& out = view.PlanVegetationList;
    out.clear();
    const auto& list = view.PlanSectionList;
    const int count = view.PlanSectionCount();
    for (const auto& row : rows) {
        if (static_cast<int>(out.size()) >= kMaxPlanVegetation)
            break;
        const double d = row.Kyori;
        for (int n = count - 1; n >= 1; --n) {
            const double k = list[n].Kyori;
            PlanVegetation e{n, 0, row.LateralPos, row.Length, row.Width, row.RecordId};
            if (d == k) {
            } else if (k < d && k > d - row.Length / 1000) {
                // With ascending sections this is reached only for the topmost one, because a
                // lower section's gap above is matched one step earlier. A patch of 100 m starting
                // at 0.85 km over a top section at 0.80 keeps 50 m.
                e.Length = row.Length - (d - k) * 1000; // the part above section n is not drawn
            } else if (list[n - 1].Kyori < d && d < k) {
                // In kilometres, unlike Length, which is in metres: a start at 0.75 km below a
                // section at 0.80 gives 0.05.
                e.StartOffset = k - d;
            } else {
                continue;
            }
            out.push_back(e);
            break;
        }
    }
}

// Sets just the distance; HeiKasDraw works out the picture positions later.
void ListStructures(PlanView& view, const std::vector<double>& kyori)
{
    view.PlanStructureList.clear();
    for (double k : kyori) {
        if (static_cast<int>(view.PlanStructureList.size()) >= kMaxPlanStructures)
            break;
        PlanSection s;
        s.Kyori = k;
        view.PlanStructureList.push_back(s);
    }
}

// The small addition before the label is cut matters because 0.29 * 100 falls just under 29 in
// binary and would otherwise read 0.28.
void HeiZhyDraw(const PlanView& view, surface::DisplayList& out, const ZoneDrawer& zone)
{
    const auto& list = view.PlanSectionList;
    const surface::Pen thin{surface::kBlack, TwipsPerPixel};
    const surface::Pen wide{surface::kBlack, 2 * TwipsPerPixel};
    for (int i = 0; i < view.PlanSectionCount(); ++i) {
        const auto& s = list[i];
        AddLine(out, s.PicLeft(), s.PicRight(), i == view.PlanTargetIndex ? wide : thin);
        // The distance cut to 0.01 km.
        const double v = std::floor((s.Kyori + 0.0001) * 100) / 100;
        surface::Text label;
        label.at = {s.PicLeftX + 100, s.PicLeftY - 100};
        label.text = numbers::Text(v);
        out.Add(label);
        if (i + 1 < view.PlanSectionCount()) {
            AddLine(out, s.PicLeft(), list[i + 1].PicLeft(), thin);
            AddLine(out, s.PicRight(), list[i + 1].PicRight(), thin);
        }
        // Zones are requested only for sections with a neighbour on both sides. In each bank's
        // flags bit 1 asks for 'S' and bit 2 for 'K', and both may be set.
        if (zone && i > 0 && i + 1 < view.PlanSectionCount()) {
            if (s.LeftShisui & 1)
                zone(i, 'L', 'S', out);
            if (s.LeftShisui & 2)
                zone(i, 'L', 'K', out);
            if (s.RightShisui & 1)
                zone(i, 'R', 'S', out);
            if (s.RightShisui & 2)
                zone(i, 'R', 'K', out);
        }
    }
}

void HeiScaleDraw(const PlanView& view, const PictureSize& picture, surface::DisplayList& out)
{
    const surface::Pen red{surface::Rgb(255, 0, 0), TwipsPerPixel};
    // The scale is twips per kilometre, so its rounded value is the length of the 1 km bar.
    const double a = std::nearbyint(view.transform.PlanScale); // halves to even
    const double wo = picture.outerWidth, ho = picture.outerHeight;
    const XY left{wo - (a + 200), ho - 500}, right{wo - 200, ho - 500};
    AddLine(out, left, right, red);
    AddLine(out, right + XY{0, -100}, right + XY{0, 100}, red);
    AddLine(out, left + XY{0, -100}, left + XY{0, 100}, red);
    const std::string label = "１ｋｍ";
    const surface::Font font;
    // A byte of CP932 is half an em wide; one point is 20 twips.
    const double width = static_cast<double>(cp932::byteWidth(label)) * font.size * 20 / 2;
    out.Add(surface::Text{{wo - (a / 2 + 200) - width / 2, ho - 400}, label, font, 0, surface::Rgb(255, 0, 0)});
}

// Each row holds the two edge points of the band on one cross line, from the patch's start to its
// end. A non-negative LateralPos is measured from the left pile, a negative one from the right. A
// valid anchor yields at least two rows; an anchor without a lower neighbour yields none.
std::vector<BandRow> VegetationBandRows(const PlanView& view, const PlanVegetation& e)
{
    const auto& list = view.PlanSectionList;
    std::vector<BandRow> rows;
    if (e.AnchorIndex < 1 || e.AnchorIndex >= view.PlanSectionCount())
        return rows;
    const bool fromLeft = e.LateralPos >= 0;
    const double lateral = fromLeft ? e.LateralPos : -e.LateralPos;
    // Metres across the river become twips through PlanRatio. The first value is negative when
    // half the width exceeds the lateral position, which puts that edge outside the pile.
    const double d1 = (lateral - e.Width / 2) * view.PlanRatio;
    const double d2 = (lateral + e.Width / 2) * view.PlanRatio;
    auto measuring = [&](int i) { return fromLeft ? list[i].PicLeft() : list[i].PicRight(); };
    auto other = [&](int i) { return fromLeft ? list[i].PicRight() : list[i].PicLeft(); };
    // The line at fraction t of the way from section i up to section i − 1.
    auto lineBetween = [&](int i, double t) {
        return std::pair{list[i].PicLeft() + t * (list[i - 1].PicLeft() - list[i].PicLeft()),
                         list[i].PicRight() + t * (list[i - 1].PicRight() - list[i].PicRight())};
    };
    double a = e.Length;
    double off = e.StartOffset;
    for (int i = e.AnchorIndex; i >= 1; --i) {
        // The edges run parallel to the bank line of the measuring side within a stretch, and are
        // measured afresh at each section.
        const XY v = measuring(i - 1) - measuring(i);
        const Segment across{measuring(i).x, measuring(i).y, other(i).x, other(i).y};
        // A section of no length keeps both edges on its pile.
        BandRow row{GetOdanXY(across, d1).value_or(measuring(i)), GetOdanXY(across, d2).value_or(measuring(i))};
        const double km = list[i].Kyori - list[i - 1].Kyori;
        // Only the anchor section can have an offset; its row slides down the bank direction to
        // the line where the patch starts.
        if (off > 0) {
            const auto [p, q] = lineBetween(i, km != 0 ? off / km : 0);
            row.a = CrossOr(p, q, row.a, row.a + v, row.a);
            row.b = CrossOr(p, q, row.b, row.b + v, row.b);
        }
        rows.push_back(row);
        const double step = (km - off) * 1000;
        const BandRow last = rows.back();
        // The patch ends inside this stretch. With 0.2 km between sections, an offset of 0.05 km
        // and 100 m left, step is 150 and the end line lies at (0.1 + 0.05) / 0.2 = 0.75 of the
        // way.
        if (a - step < 0) {
            const auto [p, q] = lineBetween(i, km != 0 ? (a / 1000 + off) / km : 0);
            rows.push_back({CrossOr(p, q, last.a, last.a + v, last.a), CrossOr(p, q, last.b, last.b + v, last.b)});
            return rows;
        }
        a -= step;
        off = 0;
        // There is no section further down, so the band is closed on the lowest one and any
        // remaining length is not drawn.
        if (i == 1) {
            const XY p = list[0].PicLeft(), q = list[0].PicRight();
            rows.push_back({CrossOr(p, q, last.a, last.a + v, last.a), CrossOr(p, q, last.b, last.b + v, last.b)});
        }
    }
    return rows;
}

// Draws the outline: the starting cross line, both edges row by row, then the closing cross line.
void HeiSyoDraw(const PlanView& view, surface::DisplayList& out)
{
    const surface::Pen green{surface::Rgb(0, 255, 0), TwipsPerPixel};
    for (const auto& e : view.PlanVegetationList) {
        const auto rows = VegetationBandRows(view, e);
        if (rows.empty())
            continue;
        AddLine(out, rows.front().a, rows.front().b, green);
        for (std::size_t r = 0; r + 1 < rows.size(); ++r) {
            AddLine(out, rows[r].a, rows[r + 1].a, green);
            AddLine(out, rows[r].b, rows[r + 1].b, green);
        }
        AddLine(out, rows.back().a, rows.back().b, green);
    }
}

// Takes the view as mutable because it stores each structure's picture position while drawing. A
// structure outside the listed stretch, or exactly on the lowest section, is neither placed nor
// drawn.
void HeiKasDraw(PlanView& view, surface::DisplayList& out)
{
    const surface::Pen dotted{surface::Rgb(0, 0, 255), TwipsPerPixel, surface::LineStyle::Dot};
    const auto& list = view.PlanSectionList;
    for (auto& s : view.PlanStructureList) {
        for (int n = view.PlanSectionCount() - 1; n >= 1; --n) {
            const auto& at = list[n];
            const auto& above = list[n - 1];
            if (s.Kyori == at.Kyori) {
                s.PicLeftX = at.PicLeftX;
                s.PicLeftY = at.PicLeftY;
                s.PicRightX = at.PicRightX;
                s.PicRightY = at.PicRightY;
            } else if (at.Kyori >= s.Kyori && s.Kyori > above.Kyori) {
                // The condition makes the divisor positive. For 0.55 km between 0.6 and 0.4 t is
                // 0.25, a quarter of the way down from the upper section, applied to both piles.
                const double t = (at.Kyori - s.Kyori) / (at.Kyori - above.Kyori);
                s.PicLeftX = at.PicLeftX + t * (above.PicLeftX - at.PicLeftX);
                s.PicLeftY = at.PicLeftY + t * (above.PicLeftY - at.PicLeftY);
                s.PicRightX = at.PicRightX + t * (above.PicRightX - at.PicRightX);
                s.PicRightY = at.PicRightY + t * (above.PicRightY - at.PicRightY);
            } else {
                continue;
            }
            AddLine(out, s.PicLeft(), s.PicRight(), dotted);
            break;
        }
    }
}

} // namespace plan
