// Bed-load formulas: rate per unit width of each class in each channel subsection.
#include "engines/riverbed/durnel.h"
#include "engines/riverbed/messages.h"

#include <cmath>

namespace durnel {

// Computes bed load per unit width, class by class, for the channel subsections of one section.
// SYA, SYUSEIAM and ST are alternative formulas. Each first clears QBJK through ZeroBedLoad, so a
// subsection or class skipped later carries zero, not the previous step's rate. They read friction
// velocities and squared critical values (UCK2) that must already be set for the section.
void ZeroBedLoad(Model& m, int I)
{
    for (int J = m.JMB1(I); J <= m.JMB2(I) - 1; ++J)
        for (int K = 1; K <= m.NK; ++K)
            m.QBJK(J, K, I) = 0;
}

float RoughLog(float R, float ks)
{
    return 6.0f + 5.75f * std::log10(R / ks);
}

void SYA(Model& m, int I)
{
    ZeroBedLoad(m, I);
    const float sg = m.SUBS * m.GRAV;
    for (int J = m.JMB1(I); J <= m.JMB2(I) - 1; ++J) {
        const float n = m.RNJ(J, I);
        // The branches meet at n = 0.025, where 40n = 1; a smoother n = 0.02 gives 0.8^-3.5, about
        // 2.18, so phi is about 1.36.
        const float phi = n > 0.025f ? 0.623f : 0.623f * std::pow(40.0f * n, -3.5f);
        const float us = m.USTJ(J, I);
        // A dry subsection of a partly wet channel carries nothing (the ratio below needs u* > 0).
        if (us <= 0)
            continue;
        for (int K = 1; K <= m.NK; ++K) {
            if (m.IMODE(J, K, I) != 0)
                continue;
            // Negative below the critical friction velocity; the clamp at the store turns that
            // into no transport.
            const float F = 1 - m.UCK2(K, I) / (us * us);
            const float q = us * us * us * m.FOLD(K, I) * F * phi / sg;
            m.QBJK(J, K, I) = std::max(q, 0.0f);
        }
    }
}

void SYUSEIAM(Model& m, int I, float DM)
{
    ZeroBedLoad(m, I);
    const float sg = m.SUBS * m.GRAV;
    for (int J = m.JMB1(I); J <= m.JMB2(I) - 1; ++J) {
        const float us = m.USTJ(J, I);
        if (m.AJ(J, I) <= 0 || us <= 0)
            continue;
        const float V = m.QJ(J, I) / m.AJ(J, I);
        const float taum = us * us / (sg * DM);
        const float use = V / RoughLog(m.RJ(J, I), (1 + 2 * taum) * DM);
        for (int K = 1; K <= m.NK; ++K) {
            if (m.IMODE(J, K, I) != 0)
                continue;
            const float d = m.DK(K);
            const float taue = use * use / (sg * d);
            const float usc = std::sqrt(m.UCK2(K, I));
            // Below critical both factors of q are negative and their product positive, so the
            // clamp alone would let a false rate through.
            if (1 - usc / us < 0)
                continue;
            const float q = 17 * taue * use * d * m.FOLD(K, I) * (1 - m.UCK2(K, I) / (us * us)) * (1 - usc / us);
            m.QBJK(J, K, I) = std::max(q, 0.0f);
        }
    }
}

void ST(Model& m, int I)
{
    ZeroBedLoad(m, I);
    // Lower bound for the interpolation when the first class alone passes 65%.
    m.DK(0) = 0;
    float C = 0, d65 = 0;
    bool found = false;
    for (int K = 1; K <= m.NK && !found; ++K) {
        C += m.FOLD(K, I);
        if (C > 0.65f) {
            // Linear within the class that crosses 65%: halves of 1 mm and 2 mm give 2 -
            // 1·0.35/0.5 = 1.3 mm.
            d65 = m.DK(K) - (m.DK(K) - m.DK(K - 1)) * (C - 0.65f) / m.FOLD(K, I);
            found = true;
        }
    }
    if (!found) {
        Say(m, msg::kNoD65 + Km(m.XKM(I)) + "(km)");
        Stop(m, msg::kNoD65Stop);
    }
    const float sg = m.SUBS * m.GRAV;
    for (int J = m.JMB1(I); J <= m.JMB2(I) - 1; ++J) {
        const float us = m.USTJ(J, I);
        if (m.AJ(J, I) <= 0 || us <= 0)
            continue;
        const float Phi = m.QJ(J, I) / m.AJ(J, I) / us;
        const float Psi = RoughLog(m.RJ(J, I), d65);
        for (int K = 1; K <= m.NK; ++K) {
            const float d = m.DK(K);
            const float tau = us * us / (d * sg);
            const float tauc = m.UCK2(K, I) / (d * sg);
            if (tau <= tauc)
                continue;
            const float taue = tau * Phi / Psi;
            // Can be negative even though tau exceeds tauc, since taue is rescaled by Phi / Psi;
            // hence the clamp.
            const float q = 25 * (taue - 0.8f * tauc) * m.FOLD(K, I) * std::sqrt(d * d * d * sg) * std::pow(taue, 0.8f);
            m.QBJK(J, K, I) = std::max(q, 0.0f);
        }
    }
}

} // namespace durnel
