// Transport mode of each class and the critical friction velocities of a mixture.
#include "engines/riverbed/durnel.h"

#include <cmath>

namespace durnel {

// Classifies how each grain class moves, sets its squared critical friction velocity, and picks
// the bed-load and suspended-load formulas. CALUSC derives the critical values from the exchange
// layer's mean diameter, calling SHIELDS before EGIA because EGIA reads UCM2. SOURYU's formulas
// then read UCK2, so CALUSC has to run first.
float MeanDiameter(const Model& m, int I)
{
    float dm = 0;
    for (int K = 1; K <= m.NK; ++K)
        dm += m.FOLD(K, I) * m.DK(K);
    return dm;
}

void GHANTEI(Model& m)
{
    if (m.IRYU != 1)
        return;
    for (int I = 1; I <= m.NSEC; ++I)
        for (int J = m.JMB1(I); J <= m.JMB2(I) - 1; ++J)
            for (int K = 1; K <= m.NK; ++K) {
                // Neither 0 nor 1: an absent class is skipped by the formulas that require mode 0.
                if (m.FOLD(K, I) == 0)
                    m.IMODE(J, K, I) = 999;
                else
                    m.IMODE(J, K, I) = m.USTJ(J, I) / m.W0(K) >= 1.08f ? 1 : 0;
            }
}

void CALUSC(Model& m)
{
    for (int I = 1; I <= m.NSEC; ++I) {
        const float DM = MeanDiameter(m, I);
        SHIELDS(m, DM, I);
        EGIA(m, DM, I);
    }
}

void SHIELDS(Model& m, float DM, int I)
{
    m.UCM2(I) = m.GRAV * m.SUBS * DM * 0.05f;
}

void EGIA(Model& m, float DM, int I)
{
    for (int K = 1; K <= m.NK; ++K) {
        m.UCK2(K, I) = 0;
        const float d = m.DK(K);
        if (DM <= 0 || d <= 0)
            continue;
        // Fine grains take a fixed share of the mean-diameter value, because the logarithm below
        // reaches zero at d / DM = 1/19 and would blow up the quotient.
        if (d / DM < 0.4f) {
            m.UCK2(K, I) = 0.85f * m.UCM2(I);
        } else {
            const float l = std::log10(19 * d / DM);
            m.UCK2(K, I) = 0.1f * m.GRAV * m.SUBS * d / (l * l);
        }
    }
}

void SOURYU(Model& m, int I)
{
    if (m.ISELS == 1)
        SYA(m, I);
    else if (m.ISELS == 2)
        SYUSEIAM(m, I, MeanDiameter(m, I));
    else
        ST(m, I);
}

void FUYU(Model& m, int I)
{
    if (m.ISELF == 1)
        LK(m, I, MeanDiameter(m, I));
    else
        AMF(m, I, MeanDiameter(m, I));
}

} // namespace durnel
