// The time loop: the hydrograph repeated for the years asked, computational steps inside
// each year, results at the end of the hydrograph blocks of the output years.
#include "engines/riverbed/durnel.h"
#include "engines/riverbed/messages.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace durnel {

namespace {

// Consecutive steps that advance no hydrograph step before the run is given up.
constexpr int kStandstill = 1000;

void ZeroTotals(Model& m)
{
    m.TOTDV = m.TOTNET = 0;
    m.TOTIN = m.TOTBI = m.TOTOUT = m.TOTBO = 0;
    for (int S = 1; S <= MXSEG; ++S)
        m.SEGBI(S) = m.SEGSI(S) = m.SEGIN(S) = m.SEGDV(S) = m.SEGNET(S) = 0;
    for (int I = 1; I <= m.NSEC; ++I)
        m.DZB(I) = m.DZS(I) = m.DZ(I) = m.DZSUM(I) = m.DEPNET(I) = m.DEPRT(I) = 0;
}

// The hydrograph steps of the fixed step: its whole seconds over the steps' length, in integer
// division, taken wider than an int, so that a step of 2147483647 s (a single of 2147483648)
// is so many seconds and no overflow. A step longer than any hydrograph (a single goes far
// beyond an int) counts as one past every block: it reaches past twice the first block's end,
// where the run stops.
int FixedSteps(const Model& m)
{
    const double steps = std::trunc(std::trunc(static_cast<double>(m.DTFIX)) / (60.0 * m.MINSTP));
    constexpr double kPastEveryBlock = std::numeric_limits<int>::max() / 2;
    return steps > 0 ? static_cast<int>(std::min(steps, kPastEveryBlock)) : 0;
}

eng::Formatted Progress(const Model& m, int JJ, int IED)
{
    using eng::fmtI;
    return " 計算ステップ " + fmtI(m.LOOP, 5) + "(YEAR)" + eng::fmtAR("  STEP=", 8) + fmtI(JJ, 8) +
           eng::fmtAR("/", 3) + fmtI(IED, 8);
}

} // namespace

void CALCU(Model& m)
{
    m.TSEC = 0;
    m.IHYD(0) = 0;
    int ISTEPG = 0;
    m.LOOP = 0;
    ZeroTotals(m);
    WTSOL6(m);

    // A fixed step shorter than a hydrograph step would never advance the hydrograph.
    if (m.NYEAR > 0 && m.ISTPJYO == 2 && FixedSteps(m) < 1) {
        Say(m, msg::kDtfixShort + FitF(m.DTFIX, 10, 3));
        Stop(m);
    }
    // The Courant condition is taken over the reaches between sections: on one section it
    // gives no step, and without the suspended load's first step nothing would advance.
    if (m.NYEAR > 0 && m.ISTPJYO == 1 && m.ISELF == 0 && m.NSEC < 2) {
        Say(m, msg::kOneSection + m.RIVNAM(1) + " 距離標=" + Km(m.XKM(1)));
        Stop(m);
    }

    // A step that takes a whole block at its end's discharge is said once: the results then
    // resolve the hydrograph no finer than its blocks.
    bool blockSpanned = false;
    for (;;) {
        int JJ = 1, IDAY = 1;
        m.ISTP = 0;
        ++m.LOOP;
        if (m.LOOP > m.NYEAR)
            return;
        for (int I = 1; I <= m.NSEC; ++I)
            for (int K = 1; K <= m.NK; ++K)
                m.CK(K, I) = 0;
        int IED = m.IDAYST(1);
        int still = 0;
        do {
            ++ISTEPG;
            const int JJstart = JJ;
            JJ += m.ISTP;
            still = m.ISTP == 0 && JJ != 1 ? still + 1 : 0;
            if (still > kStandstill) {
                Say(m, msg::kNoAdvance + Num(JJ) + " LOOP=" + Num(m.LOOP));
                Stop(m);
            }
            // The step's seconds as a whole number, however many steps it spans.
            if (JJ == 1)
                m.DT = static_cast<float>(m.IDTHYD(1));
            else if (JJ < IED)
                m.DT = static_cast<float>(static_cast<double>(m.IDTHYD(JJ)) * m.ISTP);
            else
                m.DT = static_cast<float>(static_cast<double>(m.IDTHYD(IED)) * m.ISTP);

            if (JJ >= 2 * IED) {
                SayConsole(m, " JJ,ISTP,IED " + Num(JJ) + " " + Num(m.ISTP) + " " + Num(IED));
                Stop(m, msg::kBlockOverrun);
            }
            // The step began where the block did (a year's first block begins at the year's
            // first step) and leaves out every value of the block but its last, or all but those
            // of its last tenth: a step a minute short of the block takes the flood no better.
            const int block = IDAY, blockStart = std::max(m.IDAYST(IDAY - 1), 1);
            const bool spansBlock = JJstart <= blockStart && IED - JJstart >= 2 &&
                                    (JJ >= IED || 10.0 * (IED - JJ) < static_cast<double>(IED - blockStart));
            // A step past the block end ends there, at the block end's discharge.
            if (JJ >= IED) {
                if (m.ISTP != 0)
                    m.DT = m.DT * (IED - (JJ - m.ISTP)) / m.ISTP;
                JJ = IED;
                ++IDAY;
                IED = m.IDAYST(IDAY);
                m.ISTP = 0;
            }
            if (!blockSpanned && spansBlock) {
                blockSpanned = true;
                Say(m, msg::kStepOverBlock + Num(block) + msg::kStepOverBlockStep + FitF(m.DT, 10, 3) +
                           msg::kStepOverBlockYear + Num(m.LOOP));
            }
            m.TSEC = JJ == 1 ? 0.0f : m.TSEC + m.DT;
            if (ISTEPG % m.NCHKW == 0) {
                SayConsole(m, "");
                SayConsole(m, Progress(m, JJ, IED));
            }
            for (int R = 1; R <= m.NHYD; ++R)
                for (int I = m.IHYD(R - 1) + 1; I <= m.IHYD(R); ++I)
                    m.QS(I) = m.QHYD(JJ, R);

            FUTORU(m);
            GHANTEI(m);
            if (m.IRYU == 1) {
                CALUSC(m);
                if (m.ISELF != 0)
                    CALCB(m);
                CALQB(m);
                TLQT(m);
                if (m.ISELF != 0)
                    KHENDF(m);
                KHENDS(m);
                KHEND(m);
            }
            NEXT(m);
            if (m.ISTPJYO == 2)
                m.ISTP = FixedSteps(m);
            else if (m.ISTPJYO == 3)
                m.ISTP = 1;
            else
                CFL(m, JJ);
            if (ISTEPG % m.NCHKW == 0)
                CHECKW(m);
            USM1(m, JJ, m.IDAYST(IDAY - 1));
            if (m.NOUTY > 0 && m.LOOP % m.NOUTY == 0 && JJ == m.IDAYST(IDAY - 1)) {
                WTSOL5(m);
                WTSOL6(m);
                WTSOL3(m);
                WTSOL2(m);
                WTSOL4(m);
            }
        } while (JJ != m.NQSTEP);
    }
}

void CHECKW(Model& m)
{
    int IMIN = 1, IMAX = 1;
    float DMIN = m.DZSUM(1), DMAX = m.DZSUM(1);
    for (int I = 1; I <= m.NSEC; ++I) {
        if (m.DZSUM(I) < 0 && m.DZSUM(I) < DMIN) {
            DMIN = m.DZSUM(I);
            IMIN = I;
        }
        if (m.DZSUM(I) > 0 && m.DZSUM(I) > DMAX) {
            DMAX = m.DZSUM(I);
            IMAX = I;
        }
    }
    if (IMIN == 1 && IMAX == 1) {
        Say(m, msg::kNoChange);
        return;
    }
    if (m.DZSUM(IMIN) <= 0)
        Say(m, msg::kMaxPlace + Km(m.XKM(IMIN)) + msg::kFall + Km(m.DZSUM(IMIN)));
    else
        Say(m, msg::kNoFall);
    if (m.DZSUM(IMAX) >= 0)
        Say(m, msg::kMaxPlace + Km(m.XKM(IMAX)) + msg::kRise + Km(m.DZSUM(IMAX)));
    else
        Say(m, msg::kNoRise);
}

} // namespace durnel
