// Adaptive time step: neither a bed wave nor a change of bed composition may cross a reach
// in one step.
#include "engines/riverbed/durnel.h"
#include "engines/riverbed/messages.h"

#include <cmath>

namespace durnel {

namespace {

// Sediment flux of section I: bed load over the channel width plus suspended deposition.
float Flux(const Model& m, int I)
{
    float v = 0;
    for (int K = m.JMB1(I); K <= m.JMB2(I) - 1; ++K)
        v += m.QBJ(K, I) * m.BJ(K, I) / m.BMOV(I);
    return v + m.DEPRT(I) * m.DX(I);
}

} // namespace

// Judges the step from the growth in flux since the previous call. A year's first step has nothing
// to compare with, so it stores the fluxes and asks for one step. Flux reads QBJ, so TLQT has to
// run before this in the same step.
void CFL(Model& m, int JJ)
{
    if (JJ == 1) {
        m.ISTP = 1;
        for (int I = 2; I <= m.NSEC; ++I)
            m.VOLD(I) = Flux(m, I);
        return;
    }
    float DTMIN = 0;
    for (int I = 2; I <= m.NSEC; ++I) {
        const float VNEW = Flux(m, I);
        const float dV = VNEW - m.VOLD(I);
        const float dH = m.DHWL(I);
        float AC = 0;
        for (int K = m.JMB1(I); K <= m.JMB2(I) - 1; ++K)
            AC += m.AJ(K, I);
        const float F = FRODNO(m, m.QCH(I), AC, m.REQ(I));
        // The wave speed below divides by 1 - F * F, so exactly 1 cannot go further.
        if (F == 1.0f) {
            Say(m, msg::kCritical + Km(m.XKM(I)));
            Stop(m);
        }
        // Means no limit: a section with zero dH or without growing flux keeps it, and the 7200 s
        // cap then decides.
        float DTI = 99999;
        if (!(dH == 0 || dV < 1e-10f || VNEW < 1e-10f)) {
            float C1 = -dV / (dH * (1 - m.POR(I)) * (1 - F * F));
            float C2 = VNEW / ((1 - m.POR(I)) * m.EM(I));
            if (C1 == 0)
                C1 = 0.0001f;
            if (C2 == 0)
                C2 = 0.0001f;
            DTI = m.DX(I) * std::min(1 / std::fabs(C1), 1 / std::fabs(C2));
        }
        // The first section must replace the starting 0, which no later DTI could undercut.
        if (I == 2 || DTI < DTMIN)
            DTMIN = DTI;
        m.VOLD(I) = VNEW;
    }
    if (DTMIN >= 7200)
        DTMIN = 7200;
    // Rounds down to hydrograph steps: with MINSTP 60, 7200 s gives 2 and 3000 s gives 0.
    m.ISTP = static_cast<int>(std::trunc(DTMIN)) / (60 * m.MINSTP);
    if (JJ == 2) {
        if (m.ISELF != 0)
            m.ISTP = 30;
        m.ISTOLD = m.ISTP;
    } else if (m.ISTP == 0) {
        m.ISTP = 1;
    } else if (m.ISTP < m.ISTOLD) {
        m.ISTOLD = m.ISTP;
    } else {
        m.ISTP = m.ISTP + static_cast<int>(std::trunc(0.2f * (m.ISTP - m.ISTOLD)));
    }
}

} // namespace durnel
