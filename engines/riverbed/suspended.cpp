// Suspended load: pick-up rates by the selected formula and the concentrations carried
// down the reach.
#include "engines/riverbed/durnel.h"
#include "engines/riverbed/messages.h"

#include <cmath>
#include <vector>

namespace durnel {

namespace {

// The pick-up of one subsection and class by its mode: only suspended classes are picked
// up; an absent class keeps what was stored for it. Never negative, none below the threshold.
inline float PickUp(Model& m, SubClassTable<float>& E, int J, int K, int I, float taum, float taucm)
{
    const int mode = m.IMODE(J, K, I);
    if (mode == 0)
        E(J, K, I) = 0;
    else if (mode == 1)
        E(J, K, I) = m.CAJK(J, K, I) * m.W0(K);
    if (E(J, K, I) < 0 || taucm > taum)
        E(J, K, I) = 0;
    return E(J, K, I);
}

// Width-weighted pick-up over the channel. `reference` sets CAJK(J,K,I) from the friction
// velocity, or returns false to leave the subsection out. Subsections outside, classes
// inside, each class summed over the subsections in their order.
template <class Reference>
void ChannelPickUp(Model& m, int I, float DM, SubClassTable<float>& E, Reference reference)
{
    const float sg = m.SUBS * m.GRAV;
    float taucm[MXK + 1], ent[MXK + 1];
    for (int K = 1; K <= m.NK; ++K) {
        taucm[K] = m.UCK2(K, I) / (sg * DM);
        ent[K] = 0;
    }
    for (int J = m.JMB1(I); J <= m.JMB2(I) - 1; ++J) {
        const float us = m.USTJ(J, I);
        const float taum = us * us / (sg * DM);
        const float b = m.BJ(J, I), bmov = m.BMOV(I);
        for (int K = 1; K <= m.NK; ++K)
            if (reference(J, K, us))
                ent[K] += PickUp(m, E, J, K, I, taum, taucm[K]) * b / bmov;
    }
    for (int K = 1; K <= m.NK; ++K)
        m.ENTK(K, I) = ent[K];
}

} // namespace

void LK(Model& m, int I, float DM)
{
    ChannelPickUp(m, I, DM, m.ENJ1, [&](int J, int K, float us) {
        if (m.AJ(J, I) <= 0 || m.DK(K) <= 0)
            return false;
        // Only a suspended class is picked up by its reference concentration.
        if (m.IMODE(J, K, I) != 1)
            return true;
        const float w = m.W0(K);
        const float X = -(w / us) * (w / us);
        const float C = X < -30.0f ? 0.0f : 5.55f * std::pow(0.5f * (us / w) * std::exp(X), 1.61f) * (100.0f * m.FOLD(K, I));
        m.CAJK(J, K, I) = C * 1.0E-6f;
        return true;
    });
}

void AMF(Model& m, int I, float DM)
{
    // The effective friction velocity of a subsection is the same for every class.
    float USE[MXSUB + 1] = {};
    const float sg = m.SUBS * m.GRAV;
    for (int J = m.JMB1(I); J <= m.JMB2(I) - 1; ++J)
        if (m.AJ(J, I) > 0) {
            const float us = m.USTJ(J, I);
            const float taum = us * us / (sg * DM);
            const float V = m.QJ(J, I) / m.AJ(J, I);
            USE[J] = V / RoughLog(m.RJ(J, I), (1 + 2 * taum) * DM);
        }
    ChannelPickUp(m, I, DM, m.ENJ2, [&](int J, int K, float) {
        m.CAJK(J, K, I) = 0;
        if (m.AJ(J, I) <= 0)
            return false;
        const float w = m.W0(K);
        const float xi0 = (w / USE[J]) / 0.75f;
        // Only a suspended class is picked up by its reference concentration; a ratio that
        // is not a number still stops the run in TENKAI2.
        if (m.IMODE(J, K, I) != 1 && !std::isnan(xi0))
            return true;
        const float G0 = std::exp(-xi0 * xi0 / 2) / std::sqrt(6.2831855f);
        float T = TENKAI2(m, std::fabs(xi0));
        if (xi0 < 0)
            T = 1 - T;
        m.CAJK(J, K, I) = 0.025f * m.FOLD(K, I) * (G0 / xi0 - T);
        return true;
    });
}

float TENKAI2(Model& m, float X)
{
    if (!(X >= 0))
        Stop(m, msg::kTenkaiStop);
    const float t = 1 / (1 + 0.33267f * std::sqrt(2.0f) * X);
    return (0.4361836f * t - 0.1201676f * t * t + 0.9372980f * t * t * t) * std::exp(-X * X) / std::sqrt(6.2831855f);
}

NearBed NearBedOf(const Model& m, int I)
{
    NearBed d;
    if (m.HMEAN(I) <= 0)
        return d;
    const float eps = m.HMEAN(I) * m.USTAR(I) * m.KAPPA / 6.0f;
    // Still water over a wet bed has no diffusion to hold sediment up; it is treated as
    // evenly mixed, like a dry section, rather than dividing by zero.
    if (eps <= 0)
        return d;
    d.mixed = false;
    d.H = m.HMEAN(I);
    d.EPS = eps;
    return d;
}

float BETA(const NearBed& d, float W0)
{
    if (d.mixed)
        return 1;
    const float X = d.H * W0 / d.EPS;
    // Beyond 20, e^-X is far below half a unit of the last place of 1: 1 - e^-X is 1 exactly.
    if (X > 20)
        return X;
    const float e = std::exp(-X);
    return e == 1.0f ? 1.0f : X / (1 - e);
}

void CALCB(Model& m)
{
    m.CNEW.assign(static_cast<std::size_t>((m.NSEC + 1) * (m.NK + 1)), 0.0f);
    auto CNEW = [&](int K, int I) -> float& { return m.CNEW[static_cast<std::size_t>(I * (m.NK + 1) + K)]; };
    for (int I = 1; I <= m.NSEC; ++I) {
        m.USTAR(I) = 0;
        for (int J = m.JMB1(I); J <= m.JMB2(I) - 1; ++J)
            m.USTAR(I) += m.USTJ(J, I) * m.BJ(J, I) / m.BMOV(I);
    }
    for (int I = m.NSEC; I >= 1; --I) {
        if (m.IUP(1, I) >= 1000) {
            const bool supply = m.KYOKYU == 2 && m.IFIX(I) != 1;
            if (supply)
                FUYU(m, I);
            const NearBed d = NearBedOf(m, I);
            for (int K = 1; K <= m.NK; ++K)
                m.CK(K, I) = supply ? m.ENTK(K, I) / (m.W0(K) * BETA(d, m.W0(K))) : 0.0f;
            continue;
        }
        if (m.IFIX(I) == 1)
            continue;
        FUYU(m, I);
        const float RQ = m.QCH(I) / (m.BMOV(I) * m.DX(I));
        const NearBed d = NearBedOf(m, I);
        for (int K = 1; K <= m.NK; ++K) {
            const float S = m.KSEKI(I + 1) == 1 ? m.ENTK(K, I) : m.CK(K, I + 1) * RQ + m.ENTK(K, I);
            m.BETAK(K, I) = BETA(d, m.W0(K));
            CNEW(K, I) = S / (m.W0(K) * m.BETAK(K, I) + RQ);
        }
    }
    for (int I = 1; I <= m.NSEC - 1; ++I)
        for (int K = 1; K <= m.NK; ++K)
            m.CK(K, I) = CNEW(K, I) >= 0 ? CNEW(K, I) : 0.0f;
}

} // namespace durnel
