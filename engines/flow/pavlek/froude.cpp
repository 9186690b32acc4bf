// Froude number, the level of a given Froude number, and the loss terms of a section.
#include "engines/flow/pavlek/messages.h"
#include "engines/flow/pavlek/pavlek.h"

#include <cmath>

namespace pavlek {

// Each strip adds its area and its area times R to the 2/3 power, so D is a conveyance-weighted
// depth, not area over width. FR2H calls this once for each level it tries.
FroudeValues FROUDE(PavlekModel& m, int i, int N, double H, double Q)
{
    FroudeValues f;
    double W = 0.0;
    for (int k = 1; k <= N; ++k) {
        StripValues v = GETARS(m, i, k, H);
        f.A += v.A;
        W += v.A * std::pow(v.R, 0.66667);
    }
    // Written as negated comparisons so that a NaN sum lands here too. Fr, V and D keep their
    // zeros, and nothing is divided by an empty area.
    if (!(f.A > 0.0) || !(W > 0.0)) {
        logLine(m, std::string(text::kGuardNoArea) + " " + m.sec(i).KmLabel + "(km) " + freeReal(H));
        f.A = 0.0;
        return f;
    }
    // Two strips of area 10 with R of 1 and 8 give W of about 50, W / A = 2.5 and D of about 3.95.
    f.D = std::pow(W / f.A, 1.5);
    f.V = Q / f.A;
    f.Fr = f.V / std::sqrt(kGravity * f.D);
    return f;
}

// H is both the starting level and the result. Depth above the bed Z is scaled until Fr crosses T,
// then the bracket is halved.
void FR2H(PavlekModel& m, int i, int N, double T, double Q, double& H)
{
    const double Z = m.sec(i).StageLevel[1];
    double Fr = FROUDE(m, i, N, H, Q).Fr;
    double fast = H, slow = H;
    double previous = 0.0;
    // The Froude number falls as the depth grows, so the bracket is met within a few dozen
    // steps; the cap only keeps a section without a crossing from running for ever.
    constexpr int kBracketSteps = 200;
    double bestLevel = H, bestMiss = std::fabs(Fr - T);
    int step = 1;
    for (;; ++step) {
        const double d = Fr - T;
        if (step > 1 && previous * d < 0.0)
            break;
        if (std::fabs(d) <= 1.0e-4)
            return;
        if (std::fabs(d) < bestMiss) {
            bestMiss = std::fabs(d);
            bestLevel = H;
        }
        if (step > kBracketSteps) {
            logLine(m, std::string(text::kGuardBracket) + " " + m.sec(i).KmLabel + "(km) " + freeReal(bestLevel));
            H = bestLevel;
            return;
        }
        // Too fast deepens by a tenth, too slow shallows by a fiftieth: a depth of 2.0 becomes 2.2
        // or 1.96.
        if (d > 0.0) {
            fast = H;
            H = Z + (H - Z) * 1.1;
        } else {
            slow = H;
            H = Z + (H - Z) * 0.98;
        }
        previous = d;
        Fr = FROUDE(m, i, N, H, Q).Fr;
    }
    // The level that crossed is not yet in the bracket; the first pass stores it before halving.
    // With fast at depth 1.0 and the crossing at 1.1, the next trial is 1.05.
    for (int count = 1;; ++count) {
        if (count > 100) {
            logLine(m, text::kSupercriticalNotConverged);
            return;
        }
        const double d = Fr - T;
        if (std::fabs(d) <= 1.0e-4)
            return;
        if (d >= 0.0)
            fast = H;
        else
            slow = H;
        H = (fast + slow) * 0.5;
        Fr = FROUDE(m, i, N, H, Q).Fr;
    }
}

// Reads the StripVelocity stored in the section, so those velocities must already belong to level
// H.
LossTerms TERM(PavlekModel& m, int i, int N, double H)
{
    std::array<int, kMaxStrips + 1> kinds{};
    GETWET(m, i, H, N, kinds);
    const StripTable& t = m.LossStripTable;
    const Section& s = m.sec(i);
    LossTerms out;
    if (!(t.TotalArea > 0.0)) {
        logLine(m, std::string(text::kGuardNoArea) + " " + s.KmLabel + "(km) " + freeReal(H));
        return out;
    }
    double head = 0.0, friction = 0.0, drag = 0.0;
    for (int k = 1; k <= N; ++k) {
        const auto x = static_cast<std::size_t>(k);
        const double u2 = s.StripVelocity[x] * s.StripVelocity[x];
        // Squares are averaged, not the mean velocity: equal areas at 1 and 3 m/s give 5, where
        // the squared mean gives 4.
        head += u2 * t.Area[x];
        friction += u2 * t.WettedPerimeter[x] * t.BedFrictionFactor[x];
        drag += u2 * (t.LeftTreeFaceCoefficient[x] * t.LeftTreeFaceHeight[x] +
                      t.RightTreeFaceCoefficient[x] * t.RightTreeFaceHeight[x]);
    }
    out.velocityHead = head / (2.0 * kGravity * t.TotalArea);
    out.frictionSlope = friction / t.TotalArea;
    out.treeSlope = drag / (kGravity * t.TotalArea);
    return out;
}

} // namespace pavlek
