// Stage-table lookups, strip hydraulics and the strip tables of a section at a level.
#include "engines/flow/pavlek/messages.h"
#include "engines/flow/pavlek/pavlek.h"

#include <algorithm>
#include <cmath>

namespace pavlek {

// Returns the smallest k in 2..N whose interval X[k-1]..X[k] holds x, both ends included, or 0
// when none does. Tables are 1-based and X[0] is never read. `rising` is the count of leading
// levels known never to fall; below 2 the whole table is scanned.
int stageInterval(const double* X, int N, double x, int rising)
{
    int from = 2;
    if (rising >= 2) {
        // Over levels that never fall, the first interval holding x is the first whose top
        // reaches x: a binary search finds the interval the scan below would.
        const int k = static_cast<int>(std::lower_bound(X + 2, X + rising + 1, x) - X);
        // lower_bound gives the first level not below x. The second test fails when x lies under
        // X[1] or is NaN; a k of rising + 1 means x is above all the rising levels.
        if (k <= rising && X[k - 1] <= x)
            return k;
        // The rising part is ruled out, but the interval from its last level into the next slot
        // may still hold x. With levels ending 7.0, 0.0, x = 3 falls in that descending interval.
        from = rising + 1;
    }
    // The product is non-negative for rising and falling intervals alike, and zero at an end, so a
    // level shared by two intervals goes to the lower one. NaN matches nothing.
    for (int k = from; k <= N; ++k)
        if ((x - X[k - 1]) * (X[k] - x) >= 0.0)
            return k;
    return 0;
}

// k must come from stageInterval for the same X, N and x. Keeping the search apart lets several
// rows over the same levels share one k.
double stageValue(const double* X, const double* Y, int N, double x, int k)
{
    if (k != 0) {
        if (X[k] == X[k - 1]) // both levels equal x
            return Y[k - 1];
        // Between levels 1 and 2 with values 10 and 20, x = 1.5 gives 10 + 10 * 0.5 = 15.
        return Y[k - 1] + (Y[k] - Y[k - 1]) * (x - X[k - 1]) / (X[k] - X[k - 1]);
    }
    // Below the deepest level the strip is dry: the lowest row, not the top one.
    if (x < X[1])
        return Y[1];
    // Otherwise the last interval is extended, but never to less than Y[N]: values 20, 15 at
    // levels 2, 3 give 10 at x = 4, raised to 15. Equal last levels would divide by zero, so Y[N]
    // is taken as it stands.
    double y = Y[N];
    if (X[N] != X[N - 1])
        y = Y[N - 1] + (Y[N] - Y[N - 1]) * (x - X[N - 1]) / (X[N] - X[N - 1]);
    return y < Y[N] ? Y[N] : y;
}

// Passes rising = 0, so the levels need not be in order. The flag is 1 when no interval holds x
// and the value is an extension or the lowest row.
double HOKANExtended(const double* X, const double* Y, int N, double x, int& flag)
{
    const int k = stageInterval(X, N, x, 0);
    flag = k == 0 ? 1 : 0;
    return stageValue(X, Y, N, x, k);
}

namespace {

// Level of the boundary between strips k and k+1 as the width transfer sees it.
double transferBoundary(const Section& s, int k)
{
    // The first boundary takes strip 2's left edge alone, even where strip 1's right edge is
    // lower; GETPTN takes the lower edge at every boundary.
    if (k == 1)
        return s.StripLeftEdgeHeight[2];
    return std::min(s.StripRightEdgeHeight[static_cast<std::size_t>(k)],
                    s.StripLeftEdgeHeight[static_cast<std::size_t>(k + 1)]);
}

} // namespace

// Interpolates the strip's rows at H, then shifts width from strips of growth type 1 with
// submerged trees to neighbours of type 0. Each call works out only strip j's side of the exchange
// and changes nothing in the model.
StripValues GETARS(const PavlekModel& m, int i, int j, double H)
{
    const Section& s = m.sec(i);
    const auto sj = static_cast<std::size_t>(j);
    // The four rows share the section's levels: the level's interval is found once.
    const double* X = s.StageLevel.data();
    const int k = stageInterval(X, kLevels, H, std::min(s.LevelCount, kLevels));
    auto at = [&](const double* row) { return stageValue(X, row, kLevels, H, k); };
    StripValues v;
    v.n = s.StripRoughness[sj];
    v.A = at(s.StripArea[sj]);
    v.R = at(s.StripHydraulicRadius[sj]);
    v.P = at(s.StripWettedPerimeter[sj]);
    v.B = at(s.StripWidth[sj]);
    // The rate is entered as a negative percentage: -30 gives f = 0.3.
    const double f = -m.coefficients.DiscountRate[2] / 100.0;
    if (v.P > 0.0) {
        if (s.StripGrowthType[sj] == 0) {
            bool transferred = false;
            // Each side receives half of the shifted width: 10 wide at f = 0.3 gives dW = 1.5. The
            // added area reaches from H down to the boundary level z, not just to the tree tops.
            auto takeFrom = [&](int nb, double z) {
                const auto sn = static_cast<std::size_t>(nb);
                if (s.StripGrowthType[sn] != 1 || !(s.StripTreeLevel[sn] < H))
                    return;
                double dW = f * s.StripWidth[sn][kLevels] * 0.5;
                v.A = v.A + (H - z) * dW;
                v.P = v.P + dW;
                v.B = v.B + dW;
                transferred = true;
            };
            if (j > 1)
                takeFrom(j - 1, transferBoundary(s, j - 1));
            if (j < s.StripCount)
                takeFrom(j + 1, transferBoundary(s, j));
            // Without a transfer the tabulated radius stays, which need not equal A / P.
            if (transferred)
                v.R = v.P > 0.0 ? v.A / v.P : 0.0;
        } else if (s.StripGrowthType[sj] == 1 && s.StripTreeLevel[sj] < H) {
            // Only the water above the tree tops is given up. With B = 10, A = 15, T = 1 and H =
            // 2, d is 3, leaving B = 7 and A = 12.
            double T = s.StripTreeLevel[sj];
            double d = f * v.B;
            v.B = v.B - d;
            v.A = v.A - (H - T) * d;
            v.P = v.P - d;
            v.R = v.P > 0.0 ? v.A / v.P : 0.0;
        }
    }
    // The negated tests turn NaN into 0 as well as negative values, so callers can sum these and
    // test for zero.
    if (!(v.A > 0.0))
        v.A = 0.0;
    if (!(v.P > 0.0))
        v.P = 0.0;
    if (!(v.R > 0.0))
        v.R = 0.0;
    if (!(v.B > 0.0))
        v.B = 0.0;
    return v;
}

// Splits Q by conveyance: each velocity is Q * R^(2/3) / n over K, the sum of A * R^(2/3) / n, so
// velocity times area adds up to Q. DANMEN uses it both as the Newton start and as the fallback
// result.
void SETU0(PavlekModel& m, int i, double Q, double H)
{
    Section& s = m.sec(i);
    double K = 0.0;
    for (int k = 1; k <= s.StripCount; ++k) {
        StripValues v = GETARS(m, i, k, H);
        // Tested before the area, so a dry strip with no roughness also stops the run.
        if (!(v.n > 0.0))
            stopAfter(m, {std::string(" ") + text::kRoughness + " 距離標 " + s.KmLabel + "(km) 分割 " +
                          std::to_string(k)});
        if (v.A > 0.0) {
            double c = std::pow(v.R, 0.66667) / v.n;
            s.StripVelocity[static_cast<std::size_t>(k)] = Q * c;
            K = K + v.A * std::pow(v.R, 0.66667) / v.n;
        } else {
            s.StripVelocity[static_cast<std::size_t>(k)] = 0.0;
        }
    }
    // K is known only after the loop, hence the second pass. If every strip is dry, the velocities
    // are already 0 and dividing would make them NaN.
    if (K > 0.0)
        for (int k = 1; k <= s.StripCount; ++k)
            s.StripVelocity[static_cast<std::size_t>(k)] /= K;
}

// Entry k describes the boundary between strips k and k+1, so entries 1..N-1 are set. A tree level
// of -900 or less means the strip has no trees.
BoundaryTable GETPTN(const PavlekModel& m, int i, int N)
{
    const Section& s = m.sec(i);
    BoundaryTable t;
    for (int k = 1; k <= N - 1; ++k) {
        const auto a = static_cast<std::size_t>(k), b = a + 1;
        t.BoundaryBedLevel[a] = std::min(s.StripRightEdgeHeight[a], s.StripLeftEdgeHeight[b]);
        // With trees on one side only, the other side keeps its very low level, and fillFaces
        // lifts it to the bed. With none, both sides get the bed level, which makes the face fully
        // open.
        if (s.StripTreeLevel[a] > -900.0 || s.StripTreeLevel[b] > -900.0) {
            t.BoundaryTreeLevelLeft[a] = s.StripTreeLevel[a];
            t.BoundaryTreeLevelRight[a] = s.StripTreeLevel[b];
        } else {
            t.BoundaryTreeLevelLeft[a] = t.BoundaryBedLevel[a];
            t.BoundaryTreeLevelRight[a] = t.BoundaryBedLevel[a];
        }
    }
    for (int k = 1; k <= N; ++k)
        t.StripTreeKind[static_cast<std::size_t>(k)] = s.StripTreeLevel[static_cast<std::size_t>(k)] > -900.0 ? 1 : 0;
    // Kind 2 is a tree strip between two others; tree strips at the banks stay 1. The coefficient
    // choice in fillFaces depends on this difference.
    for (int k = 2; k <= N - 1; ++k)
        if (t.StripTreeKind[static_cast<std::size_t>(k)] == 1)
            t.StripTreeKind[static_cast<std::size_t>(k)] = 2;
    return t;
}

namespace {

double max0(double x)
{
    return x > 0.0 ? x : 0.0;
}

// Face heights and coefficients of strips 1..N at level H, the same rules for the solver's
// table and the loss table; `forLoss` picks the loss table's coefficient at tree-group ends.
// A single-strip section has no strip boundaries: its faces and coefficients stay zero.
void fillFaces(const PavlekModel& m, int i, double H, int N, double widthSum, const BoundaryTable& bt,
               StripTable& t, bool forLoss)
{
    const Section& s = m.sec(i);
    const Coefficients& c = m.coefficients;
    // The tables live in the model and are reused, so every slot is cleared, or faces of an
    // earlier section would remain.
    for (int k = 1; k <= kMaxStrips; ++k) {
        const auto x = static_cast<std::size_t>(k);
        t.LeftTreeFaceHeight[x] = t.LeftOpenFaceHeight[x] = t.RightTreeFaceHeight[x] = t.RightOpenFaceHeight[x] = 0;
        t.LeftTreeFaceCoefficient[x] = t.LeftMixingCoefficient[x] = 0;
        t.RightTreeFaceCoefficient[x] = t.RightMixingCoefficient[x] = 0;
    }
    if (N < 2)
        return;
    const auto& BBL = bt.BoundaryBedLevel;
    const auto& BTL = bt.BoundaryTreeLevelLeft;
    const auto& BTR = bt.BoundaryTreeLevelRight;
    const auto& kind = bt.StripTreeKind;
    for (int k = 1; k <= N; ++k) {
        const auto x = static_cast<std::size_t>(k);
        // A dry strip keeps zero face heights, though the second loop still gives it coefficients.
        if (!(t.Area[x] > 0.0))
            continue;
        if (k == 1 && s.DeadWaterFlag[1] == 1 && BTL[1] < H)
            t.LeftOpenFaceHeight[x] = H - BTL[1];
        if (k == N && s.DeadWaterFlag[2] == 1 && BTR[x - 1] < H)
            t.RightOpenFaceHeight[x] = H - BTR[x - 1];
        if (k < N) {
            // Z is the foot of this strip's own side. With Z = 0, trees opposite up to 2 and H =
            // 3, the tree face is 2 and the open face 1; trees up to 5 give a tree face of 3 and
            // no open face.
            double own = BTL[x], other = BTR[x];
            double Z = std::max(BBL[x], own);
            if (other > own && other <= H) {
                t.RightOpenFaceHeight[x] = max0(H - other);
                t.RightTreeFaceHeight[x] = other - Z;
            } else if (other > own) {
                t.RightTreeFaceHeight[x] = max0(H - Z);
            } else {
                t.RightOpenFaceHeight[x] = max0(H - Z);
            }
        }
        if (k > 1) {
            // Mirror of the right side: strip k lies to the right of boundary k-1, so its own
            // level is in BTR.
            double own = BTR[x - 1], other = BTL[x - 1];
            double Z = std::max(BBL[x - 1], own);
            if (other > own && other <= H) {
                t.LeftOpenFaceHeight[x] = max0(H - other);
                t.LeftTreeFaceHeight[x] = other - Z;
            } else if (other > own) {
                t.LeftTreeFaceHeight[x] = max0(H - Z);
            } else {
                t.LeftOpenFaceHeight[x] = max0(H - Z);
            }
        }
    }
    // The class follows the strip's share of the total width; exactly 0.6 takes the middle class.
    // The callers rule out a zero widthSum first.
    auto classCoefficient = [&](int k) {
        double ratio = t.Width[static_cast<std::size_t>(k)] / widthSum;
        if (ratio < 0.6)
            return c.MixingCoefficient[2];
        if (ratio < 0.8)
            return c.MixingCoefficient[3];
        return c.MixingCoefficient[4];
    };
    for (int k = 1; k <= N; ++k) {
        const auto x = static_cast<std::size_t>(k);
        const double C = classCoefficient(k);
        // Defaults come first and the position rules below overwrite them, so the order matters.
        if (kind[x] == 0) {
            t.LeftMixingCoefficient[x] = t.RightMixingCoefficient[x] = C;
            if (k > 1 && kind[x - 1] != 0)
                t.LeftMixingCoefficient[x] = c.TreeBoundaryCoefficient[3];
            if (k < N && kind[x + 1] != 0)
                t.RightMixingCoefficient[x] = c.TreeBoundaryCoefficient[3];
        } else {
            t.LeftMixingCoefficient[x] = t.RightMixingCoefficient[x] = c.TreeBoundaryCoefficient[3];
        }
        t.LeftTreeFaceCoefficient[x] = t.RightTreeFaceCoefficient[x] = c.TreeBoundaryCoefficient[1];
        const double endCoefficient = forLoss ? c.MixingCoefficient[3] : C;
        if (k == 1) {
            if (s.DeadWaterFlag[1] == 1)
                t.LeftMixingCoefficient[x] = c.MixingCoefficient[1];
            // With two strips, strip 2 is a bank strip and never kind 2, so the strip's own trees
            // decide.
            if (kind[2] == 2)
                t.RightTreeFaceCoefficient[x] = c.TreeBoundaryCoefficient[2];
            else if (kind[1] > 0)
                t.RightMixingCoefficient[x] = endCoefficient;
        } else if (k == N) {
            if (s.DeadWaterFlag[2] == 1)
                t.RightMixingCoefficient[x] = c.MixingCoefficient[1];
            if (kind[x - 1] == 2)
                t.LeftTreeFaceCoefficient[x] = c.TreeBoundaryCoefficient[2];
            else if (kind[x] > 0)
                t.LeftMixingCoefficient[x] = endCoefficient;
        } else {
            // An inner neighbour with trees changes the tree face coefficient; a bank neighbour
            // with trees (kind 1) puts the mixing coefficient back to the width class.
            if (kind[x - 1] == 2)
                t.LeftTreeFaceCoefficient[x] = c.TreeBoundaryCoefficient[2];
            else if (kind[x - 1] > 0)
                t.LeftMixingCoefficient[x] = C;
            if (kind[x + 1] == 2)
                t.RightTreeFaceCoefficient[x] = c.TreeBoundaryCoefficient[2];
            else if (kind[x + 1] > 0)
                t.RightMixingCoefficient[x] = C;
        }
    }
}

// Multiplied by wetted perimeter and velocity squared, this is the bed resistance in JACOBI. A dry
// strip's zero radius would otherwise divide by zero.
double bedFriction(double n, double R)
{
    return R == 0.0 ? 0.0 : n * n / std::pow(R, 0.33333);
}

} // namespace

// Fills the table that JACOBI and QCHK111 read, so it must run before them.
void PARAM(PavlekModel& m, int i, double H, int N)
{
    StripTable& t = m.SolverStripTable;
    double areaSum = 0.0, widthSum = 0.0;
    for (int k = 1; k <= N; ++k) {
        const auto x = static_cast<std::size_t>(k);
        StripValues v = GETARS(m, i, k, H);
        t.WettedPerimeter[x] = v.P;
        t.Area[x] = v.A;
        t.Width[x] = v.B;
        t.HydraulicRadius[x] = v.R;
        t.BedFrictionFactor[x] = bedFriction(v.n, v.R);
        areaSum += v.A;
        widthSum += v.B;
    }
    // GETARS returns no negative values, so a zero product means the section has no area or no
    // width.
    if (widthSum * areaSum == 0.0) {
        std::string head = std::string(" ") + text::kNoArea;
        m.frame->WriteConsole(head);
        logLine(m, head + " " + freeReal(H) + " " + freeReal(areaSum) + " " + freeReal(widthSum) + " 距離標 " +
                       m.sec(i).KmLabel + "(km)");
        m.frame->StopAfterLines();
    }
    // Has to follow the loop: the faces need each strip's area, and the classes need the full
    // width sum.
    fillFaces(m, i, H, N, widthSum, GETPTN(m, i, N), t, false);
}

// Builds the loss table by the same steps as PARAM, leaving the solver's table untouched, and
// hands the tree kinds back to the caller.
void GETWET(PavlekModel& m, int i, double H, int N, std::array<int, kMaxStrips + 1>& treeKinds)
{
    StripTable& t = m.LossStripTable;
    double widthSum = 0.0;
    t.TotalArea = 0.0;
    t.TotalHydraulicRadius = 0.0;
    for (int k = 1; k <= N; ++k) {
        const auto x = static_cast<std::size_t>(k);
        StripValues v = GETARS(m, i, k, H);
        t.WettedPerimeter[x] = v.P;
        t.Area[x] = v.A;
        t.HydraulicRadius[x] = v.R;
        t.Width[x] = v.B;
        t.BedFrictionFactor[x] = bedFriction(v.n, v.R);
        t.TotalArea += v.A;
        // This is the plain sum of the strip radii, not total area over total perimeter.
        t.TotalHydraulicRadius += v.R;
        widthSum += v.B;
    }
    treeKinds.fill(0);
    // Leaves before the zero-area stop, so a dry single strip does not end the run here. fillFaces
    // only clears the faces and does not read the empty boundary table.
    if (N < 2) {
        fillFaces(m, i, H, N, widthSum, BoundaryTable{}, t, true);
        return;
    }
    BoundaryTable bt = GETPTN(m, i, N);
    treeKinds = bt.StripTreeKind;
    if (t.TotalHydraulicRadius * t.TotalArea * widthSum == 0.0) {
        m.frame->WriteConsole(" " + m.sec(i).KmLabel + text::kSectionUncomputable);
        m.frame->StopAfterLines();
    }
    fillFaces(m, i, H, N, widthSum, bt, t, true);
}

} // namespace pavlek
