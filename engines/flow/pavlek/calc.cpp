// The flow computation: reach by reach, section by section from the downstream end.
#include "engines/flow/pavlek/messages.h"
#include "engines/flow/pavlek/pavlek.h"

#include <algorithm>
#include <cmath>

namespace pavlek {

// Works upstream reach by reach, seeking a section's level by balancing its energy head against
// the solved section below. A reach begins from a given level or from a junction section of
// another reach, which must be solved earlier. The trial search keeps its bracket in the model,
// and the section solution and the split adjustment share that state, so searches cannot be
// interleaved. Where a reach closes a split, discharge is shifted between the two branches and
// both are computed again until their levels upstream agree or the passes run out.
int HCHK(PavlekModel& m, int k, double Eref, double Ec, double& H, double Hlow)
{
    auto& st = m.hchk;
    const double d = Ec - Eref;
    if (std::fabs(d) <= 0.001)
        return 1;
    // The first trial only records its residual and leaves H alone, so the second trial repeats
    // the same level and the first step follows that one.
    if (k == 1) {
        st.phase = 0;
        st.firstResidual = d;
        // Both brackets start at this section's level, so that halving never uses a level
        // left over from an earlier section.
        st.lower = H;
        st.upper = H;
        return 0;
    }
    if (st.phase == 0) {
        // While the residual keeps its first sign there is no bracket: too much head steps H down
        // 0.1 m, too little steps it up, never below Hlow + 0.1.
        if (d * st.firstResidual > 0.0) {
            st.lower = H;
            H = st.firstResidual >= 0.0 ? H - 0.1 : H + 0.1;
            H = std::max(H, Hlow + 0.1);
            st.upper = H;
            return 0;
        }
        // The sign has changed, so the root lies between the last two levels. With residuals +0.3
        // at 10.5, +0.1 at 10.4 and -0.1 at 10.3, lower is 10.4, upper is 10.3 and the next trial
        // is 10.35.
        H = (st.upper + st.lower) * 0.5;
        st.phase = 1;
        return 0;
    }
    // lower is the end whose residual has the first sign, not the smaller level; after a downward
    // search it is the higher of the two.
    if (d * st.firstResidual > 0.0)
        st.lower = H;
    else
        st.upper = H;
    H = (st.upper + st.lower) * 0.5;
    H = std::max(H, Hlow + 0.001);
    return 0;
}

namespace {

std::string riverOf(const PavlekModel& m, int r)
{
    return m.rivers[static_cast<std::size_t>(m.ReachTable[static_cast<std::size_t>(r)].ReachRiver)].RiverName;
}

void startMessages(PavlekModel& m, int r)
{
    const Reach& x = m.reach(r);
    m.frame->WriteConsole("");
    std::string discharge = (text::kDischarge + eng::fmtF(x.ReachDischarge, 10, 3) + " (m3/s)").text();
    if (x.StartsFromItsLevel())
        say(m, {discharge, (text::kDownstreamLevel + eng::fmtF(x.StartLevel, 10, 3) + " (m)").text()});
    else
        say(m, {discharge, text::kLevelFromBelow});
}

// A level this far above the section's highest point is no river's: a structure or an input
// the section cannot hold lifted it, or no level below it balances the head.
double levelBound(const Section& s)
{
    return SectionHeightsOf(s).highest + eng::kRiseOverSection;
}

void stopAboveSection(PavlekModel& m, int r, const Section& s, double H)
{
    stopAfter(m, {text::kLevelAboveSection + riverOf(m, r) + " " + text::kKm + " " + s.KmLabel + "(km) 水位=" +
                  eng::fmtPlain(H) + " 上限=" + eng::fmtPlain(levelBound(s))});
}

// The level of section i of reach r, its strip velocities and its results.
void computeSection(PavlekModel& m, int r, int i, FroudeValues& latest)
{
    Reach& x = m.reach(r);
    Section& s = m.sec(i);
    const double Qr = m.dischargeOf(r);
    const int N = s.StripCount;
    say(m, {" " + riverOf(m, r) + " " + text::kKm + " " + s.KmLabel + text::kComputing});
    s.StripVelocity.fill(0.0);
    double H = 0.0;
    FroudeValues f;
    if (i == x.ReachFirstSection && x.StartsFromItsLevel()) {
        H = x.StartLevel;
        SETU0(m, i, Qr, H);
        TERM(m, i, N, H);
        f = FROUDE(m, i, N, H, Qr);
        // Flow at or above Froude 0.95 is held at that limit: the level is found from the Froude
        // number, and velocities and section values are then renewed for it.
        if (f.Fr >= 0.95) {
            f.Fr = 0.95;
            FR2H(m, i, N, 0.95, Qr, H);
            SETU0(m, i, Qr, H);
            f = FROUDE(m, i, N, H, Qr);
        }
    } else {
        int d = i - 1;
        double Qd = Qr;
        const bool first = i == x.ReachFirstSection;
        if (first) {
            d = x.JunctionSection;
            Qd = m.dischargeOf(x.DownstreamReach);
            SETU0(m, d, Qd, m.sec(d).SectionLevel);
            // The structure rule below reads the latest Froude values; at a reach's first
            // section they are those of the junction section, not of another reach.
            latest = FROUDE(m, d, m.sec(d).StripCount, m.sec(d).SectionLevel, Qr);
        }
        // Must be set before the trials, because the section solution reads the discharge of the
        // section below from the model.
        m.DownstreamDischarge = Qd;
        const Section& below = m.sec(d);
        LossTerms ref = TERM(m, d, below.StripCount, below.SectionLevel);
        stopUnlessFinite(m, d, Qd, below.SectionLevel, {ref.velocityHead, ref.frictionSlope, ref.treeSlope});
        // Each end of the interval carries half of the loss: it is added to the head below here
        // and taken off the trial head in Ec.
        const double Eref = below.SectionLevel + ref.velocityHead +
                           (ref.frictionSlope + ref.treeSlope) * m.sec(d + 1).IntervalDistance * 0.5;

        // Doubles as the mark for "no usable trial": only a residual under 100 replaces it, and
        // the fallback after the loop tests for exactly this value.
        double bestResidual = 100.0;
        StripRow bestVelocity{};
        bool converged = false;
        H = below.SectionLevel + 0.5;
        double bestLevel = std::max(H, s.StageLevel[1] + 0.0001);
        // Fifty steps of 0.1 m climb 4.9 m: a level further up (a deep river on a steep bed, a
        // narrow rough section) is stepped on until it is bracketed, as far as a level can stand.
        auto climbing = [&] { return m.hchk.phase == 0 && m.hchk.firstResidual < 0.0; };
        for (int k = 1; k <= 50 || (climbing() && H <= levelBound(s)); ++k) {
            if (s.StageLevel[1] >= H)
                H = s.StageLevel[1] + 0.0001;
            const double H0 = H;
            double Hd = below.SectionLevel;
            DANMEN(m, i, d, Qr, H, Hd);
            LossTerms cur = TERM(m, i, N, H);
            stopUnlessFinite(m, i, Qr, H, {cur.velocityHead, cur.frictionSlope, cur.treeSlope});
            const double Ec = H + cur.velocityHead - (cur.frictionSlope + cur.treeSlope) * s.IntervalDistance * 0.5;
            // The velocities are kept together with their level, since the next trial overwrites
            // those in the section.
            if (std::fabs(Ec - Eref) < bestResidual) {
                bestResidual = std::fabs(Ec - Eref);
                bestLevel = H;
                bestVelocity = s.StripVelocity;
            }
            if (HCHK(m, k, Eref, Ec, H, s.StageLevel[1]) == 1) {
                converged = true;
                break;
            }
            // An unmoved level would only repeat the same trial, as when a falling search rests on
            // its floor. Trial 1 is exempt because HCHK never moves H there.
            if (H == H0 && k > 1)
                break;
        }
        if (!converged && climbing())
            stopAboveSection(m, r, s, H);
        if (!converged) {
            logLine(m, std::string(" ") + text::kKm + " " + s.KmLabel + text::kHeadResidual + " " +
                           freeReal(bestResidual));
            // The section still holds the velocities of the last trial, so level and velocities
            // both go back to the closest one.
            H = bestLevel;
            for (int k = 1; k <= N; ++k)
                s.StripVelocity[static_cast<std::size_t>(k)] = bestVelocity[static_cast<std::size_t>(k)];
            if (bestResidual == 100.0) // no trial gave a usable head
                SETU0(m, i, Qr, H);
        }

        // The confluence difference comes before the structure rule, which takes the level with it
        // included.
        if (first && x.PartnerReach != 0) {
            const int j = x.JunctionSection;
            FroudeValues fj = FROUDE(m, j, m.sec(j).StripCount, m.sec(j).SectionLevel, Qr);
            H += CALMIX(m, x.JunctionAngle, x.JunctionWidth, Qr, m.dischargeOf(x.PartnerReach),
                        m.dischargeOf(x.DownstreamReach), fj.D);
            latest.A = fj.A;
        }
        // latest still describes the section below at this point; it is replaced only once this
        // section is finished.
        H += STRACT(m, i, riverOf(m, r), s.KmLabel, H, Qr, latest.A, latest.D, latest.Fr, x.StructureSwitch);
        f = FROUDE(m, i, N, H, Qr);
        if (f.Fr >= 0.95) {
            if (s.SupercriticalFlag == 0)
                say(m, {std::string(text::kSupercritical) + " " + s.KmLabel + "(km)"});
            f.Fr = 0.95;
            FR2H(m, i, N, 0.95, Qr, H);
            SETU0(m, i, Qr, H);
            f = FROUDE(m, i, N, H, Qr);
            logLine(m, std::string(text::kComputedLevel) + eng::fmtF(H, 10, 3) + "(m)");
        }
        WANKYK(m, i, x.ReachFirstSection, x.ReachLastSection, f.V, x.BendSwitch);
    }
    // This has to precede the bound check, because a comparison with NaN is false and would let
    // such a level through.
    stopUnlessFinite(m, i, Qr, H, {H, f.A, f.D, f.V, f.Fr});
    if (H > levelBound(s))
        stopAboveSection(m, r, s, H);
    latest = f;
    s.SectionLevel = H;
    s.SectionDepth = f.D;
    s.SectionDischarge = Qr;
    s.SectionArea = f.A;
    s.SectionVelocity = f.V;
    s.SectionFroude = f.Fr;
}

void computeReach(PavlekModel& m, int r, FroudeValues& latest)
{
    const Reach& x = m.reach(r);
    startMessages(m, r);
    for (int i = x.ReachFirstSection; i <= x.ReachLastSection; ++i)
        computeSection(m, r, i, latest);
}

} // namespace

void CALC(PavlekModel& m)
{
    for (int r = 1; r <= m.ReachCount; ++r)
        m.reach(r).DischargeCorrection = 0.0;
    FroudeValues latest;
    int r = 1;
    // A return of 0 from BUNCHK steps back one reach, so both branches are solved again with their
    // new discharges. The loop ends because BUNCHK accepts the split at its tenth pass at the
    // latest.
    while (r <= m.ReachCount) {
        computeReach(m, r, latest);
        const Reach& x = m.reach(r);
        // The two branches of a split are this reach and the one before it.
        if (m.DistributionSwitch == 1 && x.UpstreamLinkFlag == 1 && r > 1 &&
            BUNCHK(m, r, m.sec(x.UpstreamLinkSection).IntervalDistance) == 0) {
            r = r - 1;
            continue;
        }
        ++r;
    }
}

// Takes discharge from the branch that gives the higher level, in the ratio of the flow area at
// the mean level to that at its own, and gives it to the other, so the sum is kept. With QA 60, QB
// 40, AA 102 and AM 101, QA becomes 59.41 and QB 40.59.
void HAIBUN(PavlekModel& m, int IU, double HA, double HB, double& QA, double& QB)
{
    const int N = m.sec(IU).StripCount;
    const double Hm = (HA + HB) * 0.5;
    const double AA = FROUDE(m, IU, N, HA, QA).A;
    const double AB = FROUDE(m, IU, N, HB, QB).A;
    const double AM = FROUDE(m, IU, N, Hm, QA).A;
    const double total = QA + QB;
    if (HB < HA) {
        if (AA > 0.0)
            QA = QA * AM / AA;
        QB = total - QA;
    } else {
        if (AB > 0.0)
            QB = QB * AM / AB;
        QA = total - QB;
    }
}

double CALNEW(PavlekModel& m, int I, double Q, double H, double X, int IU, double QU)
{
    SETU0(m, I, Q, H);
    LossTerms below = TERM(m, I, m.sec(I).StripCount, H);
    const double E1 = H + below.velocityHead + (below.frictionSlope + below.treeSlope) * X * 0.5;
    const int NU = m.sec(IU).StripCount;
    const double Hlow = m.sec(IU).StageLevel[1];
    // The section solution takes this as the discharge through the section below.
    m.DownstreamDischarge = Q;
    double HU = H + 2.0;
    for (int k = 1; k <= 50; ++k) {
        double Hd = H;
        DANMEN(m, IU, I, QU, HU, Hd);
        LossTerms up = TERM(m, IU, NU, HU);
        const double E2 = HU + up.velocityHead - (up.frictionSlope + up.treeSlope) * X * 0.5;
        if (HCHK(m, k, E1, E2, HU, Hlow) == 1)
            break;
    }
    // The same Froude limit as in the section solution.
    if (FROUDE(m, IU, NU, HU, QU).Fr >= 0.95) {
        FR2H(m, IU, NU, 0.95, QU, HU);
        SETU0(m, IU, QU, HU);
    }
    return HU;
}

// Returns 1 when the split is settled and 0 when both branches must be computed again. Each branch
// is carried up to the common section, and the two levels may differ by 0.02 m.
int BUNCHK(PavlekModel& m, int r, double X)
{
    const Reach& x = m.reach(r);
    const int IU = x.UpstreamLinkSection;
    const int I1 = IU - 1;
    const double Q1 = m.dischargeOf(r - 1);
    const double H1 = m.sec(I1).SectionLevel;
    m.AdjustmentPassCount += 1;
    const int I2 = x.ReachLastSection;
    const double Q2 = m.dischargeOf(r);
    const double H2 = m.sec(I2).SectionLevel;
    // The common section carries the discharge of the reach that holds it upstream of the
    // split; without one, the two branches together.
    double QU = Q1 + Q2;
    for (int q = 1; q <= m.ReachCount; ++q) {
        const Reach& y = m.reach(q);
        if (q != r && q != r - 1 && y.ReachFirstSection <= IU && IU <= y.ReachLastSection) {
            QU = m.dischargeOf(q);
            break;
        }
    }
    const double HU1 = CALNEW(m, I1, Q1, H1, X, IU, QU);
    const double HU2 = CALNEW(m, I2, Q2, H2, X, IU, QU);
    const double D = HU1 - HU2;
    if (std::fabs(HU2 - HU1) <= 0.02) {
        m.AdjustmentPassCount = 0;
        return 1;
    }
    // The count lives in the model between calls, so both accepting exits clear it for the next
    // split.
    if (m.AdjustmentPassCount == 10) {
        m.AdjustmentPassCount = 0;
        logLine(m, std::string(text::kDistributionNotConverged) + " " + freeReal(D));
        return 1;
    }
    double QA = Q1, QB = Q2;
    HAIBUN(m, IU, HU1, HU2, QA, QB);
    // The correction is measured from the reach's given discharge and replaces the earlier one:
    // 59.41 against a given 60 stores -0.59.
    m.reach(r - 1).DischargeCorrection = QA - m.reach(r - 1).ReachDischarge;
    m.reach(r).DischargeCorrection = QB - m.reach(r).ReachDischarge;
    return 0;
}

} // namespace pavlek
