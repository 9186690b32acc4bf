// Bed load of the reach from the upstream end down, the bed moved by the step's change
// (held at weirs and drop structures), and the end of the step.
#include "engines/riverbed/durnel.h"
#include "engines/riverbed/messages.h"

#include <algorithm>

namespace durnel {

namespace {

// The mean bed of a section cannot be found from its moved points.
[[noreturn]] void BedLevelStop(Model& m, int I, const std::string& stopText)
{
    SayLog(m, msg::kBedLevel + std::string(10, ' ') + "\t" + msg::kBedLevel2 + Km(m.XKM(I)));
    SayConsole(m, msg::kBedLevel + std::string(11, ' ') + "\t" + msg::kBedLevel2 + Km(m.XKM(I)));
    Stop(m, stopText);
}

} // namespace

// Runs from the upstream end down because a supercritical section takes its load from I + 1, which
// must already hold this step's value.
void CALQB(Model& m)
{
    for (int I = m.NSEC; I >= 1; --I) {
        // The upstream end carries bed load only with KYOKYU = 2 and neither a fixed section nor
        // an unburied weir there.
        if (m.IUP(1, I) > 1000) {
            if (m.IFIX(I) == 1 || m.KSEKI(I) == 1 || m.KYOKYU != 2)
                ZeroBedLoad(m, I);
            else
                SOURYU(m, I);
        } else if (m.KSEKI(I) == 1) {
            // Tested before IFIX, so a weir still above the bed stops the load even in
            // supercritical flow. Once buried (KSEKI = 2) the section is treated like any other.
            ZeroBedLoad(m, I);
        } else if (m.IFIX(I) == 1) {
            // Supercritical flow passes on what comes from upstream, spread evenly.
            const int n = m.JMB2(I) - m.JMB1(I);
            // The sum over the subsections of I + 1 is shared equally: 0.004 arriving for two
            // subsections gives 0.002 in each.
            for (int K = 1; K <= m.NK; ++K) {
                float S = 0;
                for (int J = m.JMB1(I + 1); J <= m.JMB2(I + 1) - 1; ++J)
                    S += m.QBJK(J, K, I + 1);
                for (int J = m.JMB1(I); J <= m.JMB2(I) - 1; ++J)
                    m.QBJK(J, K, I) = S / n;
            }
        } else {
            SOURYU(m, I);
        }
    }
}

// Moves the channel points under water by DZ, measures the new mean bed from them, then applies
// the holds. It needs ZBOLD from the step before, so NEXT has to follow it.
void NEXTDAN(Model& m)
{
    for (int I = 1; I <= m.NSEC; ++I) {
        const int p1 = m.IPT(m.JMB1(I), I), p2 = m.IPT(m.JMB2(I), I);
        for (int P = p1; P <= p2; ++P)
            if (m.ZPT(P, I) < m.HWL(I))
                m.ZPT(P, I) += m.DZ(I);
        CALHAR2(m, m.ZREF(I), I, 0);
        float A = 0;
        for (int J = m.JMB1(I); J <= m.JMB2(I) - 1; ++J)
            A += m.AJT(J, I);
        if (A <= 0)
            BedLevelStop(m, I, "");
        // The mean bed is the reference level less the mean depth below it: ZREF = 20, A = 200 and
        // BTOT = 20 give 10. Without area below ZREF there is no such depth, hence the stop above.
        m.ZBNEW(I) = m.ZREF(I) - A / m.BTOT(I);

        // KSEKI goes from 1 to 2 when the bed first rises over the crest, and nothing is held in
        // that step. From then on, a bed more than 0.0001 below the crest is put back to it; the
        // state stays 2.
        if (m.KSEKI(I) == 1 || m.KSEKI(I) == 2) {
            const float C = m.PSTR(1, m.NKOZS(I));
            if (m.KSEKI(I) == 1) {
                if (C < m.ZBNEW(I))
                    m.KSEKI(I) = 2;
            } else if (C - m.ZBNEW(I) > 0.0001f) {
                SYURYUSYA(m, I, C);
                for (int P = p1; P <= p2; ++P)
                    m.ZPT(P, I) = C;
            }
        }
        // KSETTEI has already added the drop's height to ZBINI, so ZBINI is the level to hold.
        if (m.KRAKU(I) == 1) {
            if (m.ZBINI(I) - m.ZBNEW(I) > 0.0001f)
                SYURYUSYA(m, I, m.ZBINI(I));
            for (int P = p1; P <= p2; ++P)
                m.ZPT(P, I) = m.ZBINI(I);
        }
        // Taken after the holds, since SYURYUSYA replaces ZBNEW and the total must count the held
        // change.
        m.DZSUM(I) += static_cast<float>(m.ZBNEW(I) - m.ZBOLD(I));
        if (m.ZBNEW(I) >= m.ZREF(I))
            BedLevelStop(m, I, msg::kNextStop);
    }
}

void SYURYUSYA(Model& m, int I, Level ZL)
{
    if (m.IFIX(I) == 1) {
        Say(m, msg::kHold + Km(m.XKM(I)) + "(km)");
        Stop(m, msg::kHoldStop);
    }
    const auto D = static_cast<float>(m.ZBOLD(I) - ZL);
    // The change down to ZL is split in the ratio of bed load to suspended load change: D = 0.05
    // with DZB = -0.15 and DZS = -0.05 gives D1 = 0.0375 and D2 = 0.0125.
    const float both = m.DZB(I) + m.DZS(I);
    // Changes that cancel give no ratio: the held change is taken from the bed load.
    const float D1 = both != 0 ? D * m.DZB(I) / both : D;
    const float D2 = both != 0 ? D * m.DZS(I) / both : 0.0f;
    const bool top = m.IUP(1, I) > 1000;
    for (int J = m.JMB1(I); J <= m.JMB2(I) - 1; ++J)
        for (int K = 1; K <= m.NK; ++K) {
            const float in = top ? 0.0f : m.QBJK(J, K, I + 1) * m.BTOT(I + 1) / m.BTOT(I);
            m.QBJK(J, K, I) = in - (1 - m.POR(I)) * m.FOLD(K, I) * m.DX(I) * D1 / m.DT;
        }
    m.DEPNET(I) = 0;
    for (int K = 1; K <= m.NK; ++K) {
        m.DEPK(K, I) = (1 - m.POR(I)) * m.FOLD(K, I) * D2 / m.DT;
        m.DEPNET(I) += m.DEPK(K, I);
    }
    m.ZBNEW(I) = ZL;
}

void NEXT(Model& m)
{
    for (int I = 1; I <= m.NSEC; ++I) {
        for (int K = 1; K <= m.NK; ++K)
            m.FOLD(K, I) = m.FNEW(K, I);
        m.ZBOLD(I) = m.ZBNEW(I);
    }
}

// Keeps running maxima over the calls; the dimensionless shear stress is worked out only in the
// last one, when JJ reaches IEND.
void USM1(Model& m, int JJ, int IEND)
{
    for (int I = 1; I <= m.NSEC; ++I) {
        float U = 0;
        for (int J = m.JMB1(I); J <= m.JMB2(I) - 1; ++J)
            U = std::max(U, m.USTJ(J, I));
        m.USTMX(I) = std::max(U, m.USTMX(I));
        for (int K = 1; K <= m.NK; ++K) {
            m.CKOUT(K, I) = std::max(m.CKW(K, I), m.CK(K, I));
            m.CKW(K, I) = m.CKOUT(K, I);
        }
    }
    if (JJ != IEND)
        return;
    // With u* = 0.1, SUBS = 1.65, GRAV = 9.8 and a 10 mm mean diameter this is 0.01 / 0.1617,
    // about 0.062. The diameter is evaluated now, though the maximum may date from an earlier
    // step.
    for (int I = 1; I <= m.NSEC; ++I)
        m.TAUMX(I) = m.USTMX(I) * m.USTMX(I) / (m.SUBS * m.GRAV * MeanDiameter(m, I));
}

} // namespace durnel
