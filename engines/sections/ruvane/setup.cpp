// Per-section set-up: tree groups, active range, roughness change points, strips, levels.
#include "engines/common/structurefit.h"
#include "engines/sections/interp/hokan.h"
#include "engines/sections/files/messages.h"
#include "engines/sections/ruvane/ruvane.h"

#include <algorithm>
#include <cmath>

namespace ruvane {

namespace {

// Strips trailing blanks alone; tabs and leading blanks stay. A string of blanks becomes empty.
std::string trimRight(std::string s)
{
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    return s;
}

// The first crossing of `level` with the ground line of points first .. last strictly
// between xa and xb; stops the run when there is none.
float CROSS1(eng::RunFrame& frame, const sect::Section& s, int first, int last, float xa, float xb, double level)
{
    const auto& x = s.PointDistance;
    const auto& y = s.PointHeight;
    for (int k = first + 1; k <= last; ++k) {
        // The product is positive just when the level lies strictly between the two heights. A
        // flat segment or one merely touching the level is skipped, which also keeps the division
        // below away from zero. With heights 2 and 4, level 3 gives 1 and crosses halfway, while
        // level 2 gives 0.
        if ((y[z(k)] - level) * (level - y[z(k - 1)]) <= 0.0)
            continue;
        float xi = static_cast<float>(x[z(k - 1)] + (x[z(k)] - x[z(k - 1)]) * (level - y[z(k - 1)]) / (y[z(k)] - y[z(k - 1)]));
        if ((xi - xa) * (xb - xi) > 0.0f)
            return xi;
    }
    // No value is returned after this, so StopAfterLines must not come back.
    frame.WriteLog(sect::msg::cross1Log());
    frame.WriteConsole(sect::msg::cross1Console(last - first + 2));
    frame.StopAfterLines();
}

struct Extent {
    float left, right;
    double level;
};

// The higher extent A takes the overlap from the lower B; returns a split-off piece of B.
bool TRCNV(const Extent& A, Extent& B, Extent& piece)
{
    // Each bit says whether an end of one extent lies in the other: s and t for A's left and right
    // in B, p and q for B's left and right in A. For A 0..10 and B 5..15 the key is 0110, and B
    // becomes 10..15.
    int p = INOUT(A.left, A.right, B.left), q = INOUT(A.left, A.right, B.right);
    int s = INOUT(B.left, B.right, A.left), t = INOUT(B.left, B.right, A.right);
    int key = s * 8 + t * 4 + p * 2 + q;
    switch (key) {
    case 0b0110: // A covers B's left end
    case 0b1110:
        B.left = A.right;
        break;
    case 0b1001: // A covers B's right end
    case 0b1101:
        B.right = A.left;
        break;
    case 0b1100: // A inside B: B splits
        // The piece must be taken before B.right is overwritten. With A 4..6 and B 0..10, B keeps
        // 0..4 and the piece is 6..10.
        piece = Extent{A.right, B.right, B.level};
        B.right = A.left;
        return true;
    case 0b0011:
    case 0b1111:
    case 0b1011:
    case 0b0111:
        // B lies wholly within A, so its level is set to the marker that TRECHK uses to drop it.
        B.level = kNoTree;
        break;
    default:
        break;
    }
    return false;
}

} // namespace

// Returns 1 when x lies between a and b, ends included, whichever of the two is larger.
// Neighbouring intervals therefore both claim their shared end, which is why SETSOD tests strip
// midpoints.
int INOUT(float a, float b, float x)
{
    return (x - a) * (b - x) >= 0.0f ? 1 : 0;
}

// Decides whether the wake behind tree groups counts at section i, then collects the groups that
// reach it. The three lists in w and the growth types in t are filled in step, and XSXE reads them
// by one common index.
void TSET(eng::RunFrame& frame, const Model& m, int i, int r, SectionWork& w, SectionTable& t)
{
    const float cot5 = 1.0f / std::tan(5.0f * 3.14159265f / 180.0f);
    const sect::Section& sec = m.data.sections[z(i)];
    const std::string& riverName = m.data.rivers[z(r)].RiverName;
    float xkm = sect::kmOf(sec.KmLabel);

    // The model-wide switch is the default. The first range holding the section replaces it and
    // can turn the wake off, but cannot turn it on when the model has it off.
    w.DeadWaterSwitch = m.PlantDeadAreaEnabled;
    for (const InterpolationRange& row : m.ranges)
        if (row.RangeRiver == riverName && row.RangeStartKm <= xkm && xkm <= row.RangeEndKm) {
            w.DeadWaterSwitch = m.PlantDeadAreaEnabled == 1 && row.RangeDeadWaterSwitch == 1 ? 1 : 0;
            break;
        }

    // The work object is reused from section to section, so the last section's groups must be
    // cleared.
    w.SectionTreePosition.clear();
    w.SectionTreeWidth.clear();
    w.SectionTreeHeight.clear();
    t.SectionTreeGrowthType.clear();
    std::string river = trimRight(riverName);
    for (const TreeGroup& g : m.trees) {
        if (trimRight(g.TreeRiver) != river)
            continue;
        float mark = sect::kmOf(g.TreeKmLabel);
        float top = mark + 0.0001f;
        // A group runs from its mark towards smaller distances. Lengths are scaled by 0.001 to
        // match the kilometre marks, and the small margins keep a section lying exactly on an end
        // inside.
        float bottom = mark - g.TreeLength * 0.001f - 0.0001f;
        float wake = bottom;
        // The wake is the distance over which both sides, closing at 5 degrees, narrow the group
        // to a width of 10. A width of 30 gives 20 * 11.43 * 0.5, about 114 m or 0.114 km.
        if (g.TreeWidth > 10.0f && w.DeadWaterSwitch == 1)
            wake = bottom - (g.TreeWidth - 10.0f) * cot5 * 0.5f * 0.001f;
        int state = 0;
        if (xkm < top && xkm > bottom - 0.001f)
            state = 1;
        // Tested second, so a section just below the group's end that meets both conditions counts
        // as wake. The first condition also keeps the division by bottom - wake below from being
        // by zero.
        if (bottom - wake > 0.001f && xkm < bottom && xkm > wake - 0.001f)
            state = 2;
        if (state == 0)
            continue;
        if (static_cast<int>(w.SectionTreePosition.size()) >= kMaxSectionTrees)
            frame.FatalBox(sect::msg::limitBox("断面上の樹木群の数が制限を越えました。MAX=" +
                                               std::to_string(kMaxSectionTrees) + " 河川 " + river + " 距離 " +
                                               sec.KmLabel));
        float width = g.TreeWidth;
        if (state == 2) {
            // The width falls linearly from full at the group's end to 10 at the wake's end: a
            // width of 30 is 20 halfway along. The cap on the ratio holds it at 10 for a section
            // within the margin past the end.
            float ratio = (bottom - xkm) / (bottom - wake);
            width = (1.0f - std::min(ratio, 1.0f)) * (g.TreeWidth - 10.0f) + 10.0f;
        }
        // The sign carries the side: XSXE adds the channel width to a negative position, which
        // measures it back from the far end.
        w.SectionTreePosition.push_back(g.TreeSide == 0 ? g.TreePosition : -g.TreePosition);
        w.SectionTreeWidth.push_back(width);
        w.SectionTreeHeight.push_back(g.TreeHeight);
        t.SectionTreeGrowthType.push_back(g.TreeGrowthType);
    }
}

// Sets the active point range, starting from the whole section. Each bank with a dead water width
// above the tolerance moves its end to the outer point of the segment holding the cut, so that
// segment stays whole. With points at 0, 10 and 20, a left width of 12 makes the point at 10 the
// first. A cut outside the section leaves its end unchanged.
void X_AREA(const sect::Section& s, SectionWork& w)
{
    const float tol = 0.01f;
    int n = s.SectionPointCount();
    w.FirstActivePoint = 0;
    w.LastActivePoint = n - 1;
    float left = s.DeadWaterWidth[0], right = s.DeadWaterWidth[1];
    if (std::fabs(left) < tol && std::fabs(right) < tol)
        return;
    auto segmentHolding = [&](float x) {
        for (int k = 1; k < n; ++k)
            if ((x - s.PointDistance[z(k - 1)]) * (s.PointDistance[z(k)] - x) >= 0.0f)
                return k;
        return -1;
    };
    if (std::fabs(left) > tol) {
        int k = segmentHolding(left);
        if (k > 0)
            w.FirstActivePoint = k - 1;
    }
    if (std::fabs(right) > tol) {
        int k = segmentHolding(s.ChannelWidth - right);
        if (k > 0)
            w.LastActivePoint = k;
    }
}

void GET_SD(eng::RunFrame& frame, const Model& m, int r, int i, SectionWork& w)
{
    const sect::Section& s = m.data.sections[z(i)];
    const auto& rough = s.PointRoughness;
    int a = w.FirstActivePoint, b = w.LastActivePoint;
    w.RoughnessPointIndex.clear();
    w.RoughnessPointDistance.clear();
    w.RoughnessPointValue.clear();
    auto add = [&](int j) {
        w.RoughnessPointIndex.push_back(j);
        w.RoughnessPointDistance.push_back(s.PointDistance[z(j)]);
        w.RoughnessPointValue.push_back(rough[z(j)]);
    };
    if (a <= b && a >= 0 && rough[z(a)] != 0.0f)
        add(a);
    for (int j = a + 1; j <= b; ++j)
        if (rough[z(j - 1)] != rough[z(j)])
            add(j);
    // XSXE and DANSET take front() and back() of this list, so it must not be empty past this
    // point.
    if (w.RoughnessPointIndex.empty())
        frame.FatalBox(sect::msg::missingRoughness(m.data.rivers[z(r)].RiverName, s.KmLabel));
    // Closes the last span at the end of the active range; without it the last roughness would
    // have no right end.
    if (rough[z(b)] != 0.0f && w.RoughnessPointIndex.back() != b)
        add(b);
}

// Turns the groups found by TSET into left and right edges with a top level, clipped to the span
// between the first and last roughness points. Groups outside that span are dropped, and TRECHK
// then settles overlaps.
void XSXE(eng::RunFrame& frame, const Model& m, int i, SectionWork& w, const SectionTable& t)
{
    const sect::Section& s = m.data.sections[z(i)];
    int ia = w.RoughnessPointIndex.front(), ib = w.RoughnessPointIndex.back();
    std::span<const float> X(s.PointDistance);
    std::span<const double> Y(s.PointHeight);
    std::span<const float> Xa = X.subspan(z(ia), z(ib - ia + 1)), Xfrom = X.subspan(z(ia));
    std::span<const double> Ya = Y.subspan(z(ia), z(ib - ia + 1)), Yfrom = Y.subspan(z(ia));
    w.TreeExtentLeft.clear();
    w.TreeExtentRight.clear();
    w.TreeExtentLevel.clear();
    for (std::size_t n = 0; n < w.SectionTreePosition.size(); ++n) {
        float pos = w.SectionTreePosition[n];
        float xc = pos > 0.0f ? pos : pos + s.ChannelWidth;
        // Sparse groups (growth type 1) are narrowed by the discount rate.
        float f = t.SectionTreeGrowthType[n] == 1 ? 0.5f - std::fabs(m.coefficients.DiscountRate1() * 0.005f) : 0.5f;
        // For growth type 1 the rate acts as a percentage split over both sides: a rate of 20
        // gives f = 0.4, so a width of 10 covers 8.
        float xl = xc - w.SectionTreeWidth[n] * f, xr = xc + w.SectionTreeWidth[n] * f;
        if (!(xl < X[z(ib)] && X[z(ia)] < xr))
            continue;
        xl = std::max(xl, X[z(ia)]);
        xr = std::min(xr, X[z(ib)]);
        // Clipping may have moved an edge, so the centre is taken again before the ground is read
        // there.
        xc = (xl + xr) / 2.0f;
        double ground = 0.0;
        if (!sect::HOKAN(X, Y, xc, ground))
            continue;
        double top = w.SectionTreeHeight[n] + ground;
        // An edge under the ground moves to where the tree top meets it.
        double gl = 0.0, gr = 0.0;
        // The right edge is handled after this one and searches from the xl already moved, so the
        // two edges cannot cross.
        if (sect::HOKAN(Xa, Ya, xl, gl) && top <= gl)
            xl = CROSS1(frame, s, ia, ib, xl, xr, top);
        if (sect::HOKAN(Xa, Ya, xr, gr) && top <= gr)
            xr = CROSS1(frame, s, ia, ib, xl, xr, top);
        double centreGround = ground;
        sect::HOKAN(Xfrom, Yfrom, xc, centreGround);
        w.TreeExtentLeft.push_back(xl);
        w.TreeExtentRight.push_back(xr);
        w.TreeExtentLevel.push_back(w.SectionTreeHeight[n] + centreGround);
    }
    TRECHK(w);
}

// Compares the extents in pairs and lets the higher one keep the overlap; at equal levels the one
// earlier in the list keeps it. Extents marked kNoTree are passed over and left out when the lists
// are rebuilt.
void TRECHK(SectionWork& w)
{
    std::vector<Extent> e;
    for (std::size_t n = 0; n < w.TreeExtentLeft.size(); ++n)
        e.push_back({w.TreeExtentLeft[n], w.TreeExtentRight[n], w.TreeExtentLevel[n]});
    std::size_t m = e.size();
    for (std::size_t u = 0; u < m; ++u)
        for (std::size_t v = u + 1; v < e.size(); ++v) {
            if (e[u].level == kNoTree || e[v].level == kNoTree)
                continue;
            bool vHigher = e[v].level > e[u].level;
            Extent& A = vHigher ? e[v] : e[u];
            Extent& B = vHigher ? e[u] : e[v];
            Extent piece{};
            // Adding to e may move its storage, so A and B must not be used after the push.
            if (TRCNV(A, B, piece))
                e.push_back(piece);
        }
    w.TreeExtentLeft.clear();
    w.TreeExtentRight.clear();
    w.TreeExtentLevel.clear();
    for (const Extent& x : e)
        if (x.level != kNoTree) {
            w.TreeExtentLeft.push_back(x.left);
            w.TreeExtentRight.push_back(x.right);
            w.TreeExtentLevel.push_back(x.level);
        }
}

// Cuts the section into strips at tree edges and roughness points, then gives each strip its
// roughness and tree level. It needs the lists from GET_SD and XSXE, and it replaces t.strips, so
// anything stored per strip must come later.
void SETSOD(eng::RunFrame& frame, const Model& m, int i, SectionWork& w, SectionTable& t)
{
    const sect::Section& s = m.data.sections[z(i)];
    auto& L = w.TreeExtentLeft;
    auto& R = w.TreeExtentRight;
    const auto& D = w.RoughnessPointDistance;
    std::size_t extents = L.size();
    // Edges within 1.0 of a roughness point are moved onto it, which avoids very narrow strips.
    // The match is then exact, so the equality tests below work.
    for (std::size_t n = 0; n < extents; ++n)
        for (float d : D) {
            if (std::fabs(L[n] - d) <= 1.0f)
                L[n] = d;
            if (std::fabs(R[n] - d) <= 1.0f)
                R[n] = d;
        }

    std::vector<float> bounds;
    for (std::size_t n = 0; n < extents; ++n) {
        bounds.push_back(L[n]);
        bool shared = false;
        // A right edge that is also another extent's left edge is already a boundary; adding it
        // again would make a strip of zero width.
        for (std::size_t k = 0; k < extents; ++k)
            if (k != n && L[k] == R[n])
                shared = true;
        if (!shared && !(extents >= 2 && L[n] == R[n]))
            bounds.push_back(R[n]);
    }
    // A roughness point inside a tree extent makes no boundary, since the extent has one roughness
    // throughout. Points 0, 10 and 20 with an extent 8..12 give boundaries 0, 8, 12, 20 and three
    // strips.
    for (float d : D) {
        bool covered = false;
        for (std::size_t n = 0; n < extents; ++n)
            if (INOUT(L[n], R[n], d) == 1)
                covered = true;
        if (!covered)
            bounds.push_back(d);
    }
    // The boundaries were gathered extent by extent and must be in order before neighbours can
    // form strips.
    sect::BSORT(bounds);
    int strips = static_cast<int>(bounds.size()) - 1;
    if (strips > kMaxStrips) {
        frame.WriteLogAndConsole(sect::msg::stripLimit(s.KmLabel, strips), eng::Order::LogFirst);
        frame.StopAfterLines();
    }
    strips = std::max(strips, 0);
    w.StripBoundary = bounds;
    w.StripTreeLevel.assign(z(strips), kNoTree);
    t.strips.assign(z(strips), StripTable{});
    for (int k = 0; k < strips; ++k) {
        // The midpoint avoids the shared ends, where two neighbouring spans would both match.
        float xm = (bounds[z(k) + 1] + bounds[z(k)]) * 0.5f;
        StripTable& st = t.strips[z(k)];
        for (std::size_t kk = 0; kk + 1 < D.size(); ++kk)
            if (INOUT(D[kk], D[kk + 1], xm) == 1) {
                st.StripRoughness = w.RoughnessPointValue[kk];
                break;
            }
        // Runs after the roughness lookup on purpose: inside an extent the tree roughness replaces
        // the bed value.
        for (std::size_t n = 0; n < extents; ++n)
            if (INOUT(L[n], R[n], xm) == 1) {
                st.StripRoughness = m.coefficients.SubmergedTopRoughness();
                w.StripTreeLevel[z(k)] = w.TreeExtentLevel[n];
                break;
            }
        // This is reported with a strip number counted from 1, and the run goes on.
        if (st.StripRoughness <= 0.0f)
            frame.WriteLogAndConsole({sect::msg::badStripRoughness(s.KmLabel, k + 1)}, eng::Order::ConsoleFirst);
    }
}

void SETHHH(const sect::Section& s, SectionTable& t)
{
    // The point a structure is measured from, so that Pavlek holds a structure to the point the
    // boxes and the other engines hold it to.
    const double lowest = eng::StructureBase(s.PointHeight, s.PointRoughness);
    // Level k stands 0.5 * k above the base, so k = 0 is the base itself and k = 3 is 1.5 above
    // it.
    for (int k = 0; k < kLevels; ++k)
        t.StageLevel[z(k)] = lowest + 0.5 * k;
}

// Runs the set-up for each section, river by river. The order of the calls matters, as each step
// reads what earlier ones left in w and t. A river needs at least one section, because its first
// and last are looked up at once.
void DANSET(eng::RunFrame& frame, Model& m)
{
    m.tables.assign(z(m.data.SectionCount()), SectionTable{});
    SectionWork w;
    for (int r = 0; r < m.data.RiverCount(); ++r) {
        const sect::River& river = m.data.rivers[z(r)];
        int i1 = river.RiverFirstSection, i2 = river.RiverLastSection;
        frame.WriteLogAndConsole({sect::msg::progress(river.RiverName, m.data.sections[z(i1)].KmLabel,
                                                      m.data.sections[z(i2)].KmLabel)},
                                 eng::Order::LogFirst);
        for (int i = i1; i <= i2; ++i) {
            const sect::Section& s = m.data.sections[z(i)];
            SectionTable& t = m.tables[z(i)];
            TSET(frame, m, i, r, w, t);
            X_AREA(s, w);
            GET_SD(frame, m, r, i, w);
            XSXE(frame, m, i, w, t);
            int a = w.RoughnessPointIndex.front(), b = w.RoughnessPointIndex.back();
            SETSOD(frame, m, i, w, t);
            // The huge start value falls in no strip, so a code absent from the section leaves its
            // strip index at the default. If a code occurs twice, the later point wins.
            std::array<float, 4> xk;
            xk.fill(1.0e10f);
            for (int j = a; j <= b; ++j) {
                int code = s.PointCode[z(j)];
                if (code >= 1 && code <= 4)
                    xk[z(code - 1)] = s.PointDistance[z(j)];
            }
            const auto& B = w.StripBoundary;
            int S = t.StripCount();
            // With boundaries 0, 10 and 20, a point at 10 gives strip 2 for codes 1 and 2 but
            // strip 1 for codes 3 and 4. Strip numbers start at 1.
            for (int k = 0; k < 2; ++k) // a boundary point belongs to the strip on its right
                for (int st = 1; st <= S; ++st)
                    if (B[z(st - 1)] <= xk[z(k)] && xk[z(k)] < B[z(st)])
                        t.StripIndexOfCode[z(k)] = st;
            for (int k = 2; k < 4; ++k) // ... and here to the strip on its left
                for (int st = S; st >= 1; --st)
                    if (B[z(st - 1)] < xk[z(k)] && xk[z(k)] <= B[z(st)])
                        t.StripIndexOfCode[z(k)] = st;
            // The stage levels go into t before SETHAR is called with that same table.
            SETHHH(s, t);
            SETHAR(s, a, b, w, t);
        }
    }
}

} // namespace ruvane
