// Sediment loads of the step and the volumes accumulated over the run: per section, at the
// reach ends and per segment.
#include "engines/riverbed/durnel.h"

#include <vector>

namespace durnel {

// Rebuilds the suspended load from zero, class by class, as concentration times discharge; TLQT
// reads QST as a rate and multiplies it by DT itself.
void CALTLQS(Model& m)
{
    for (int I = 1; I <= m.NSEC; ++I) {
        m.QST(I) = 0;
        for (int K = 1; K <= m.NK; ++K) {
            m.QSK(K, I) = m.CK(K, I) * m.QCH(I);
            m.QST(I) += m.QSK(K, I);
        }
    }
}

// Adds rate times DT to the running volumes, so a second call in the same step would count that
// step twice. CK and QBJK must already hold the step's values.
void TLQT(Model& m)
{
    CALTLQS(m);
    std::vector<float>& fb = m.FB;
    // One entry more than there are sections, because they count from 1.
    fb.assign(static_cast<std::size_t>(m.NSEC + 1), 0.0f);
    for (int I = 1; I <= m.NSEC; ++I) {
        for (int J = m.JMB1(I); J <= m.JMB2(I) - 1; ++J) {
            m.QBJ(J, I) = 0;
            for (int K = 1; K <= m.NK; ++K)
                m.QBJ(J, I) += m.QBJK(J, K, I);
            fb[static_cast<std::size_t>(I)] += m.BJ(J, I) * m.QBJ(J, I);
        }
        for (int K = 1; K <= m.NK; ++K) {
            float QBK = 0;
            for (int J = m.JMB1(I); J <= m.JMB2(I) - 1; ++J)
                QBK += m.QBJK(J, K, I) * m.BJ(J, I) / m.BMOV(I);
            m.VK(K, I) += (QBK * m.BMOV(I) + m.QSK(K, I)) * m.DT;
        }
    }
    auto FB = [&](int I) { return fb[static_cast<std::size_t>(I)]; };
    const float DT = m.DT;
    const int N = m.NSEC;
    // Section N is the inflow end and section 1 the outflow end.
    m.TOTBI += FB(N) * DT;
    m.TOTSI += m.QST(N) * DT;
    m.TOTIN += FB(N) * DT + m.QST(N) * DT;
    m.TOTBO += FB(1) * DT;
    m.TOTSO += m.QST(1) * DT;
    // Assigned, not added: both terms are already running totals.
    m.TOTOUT = m.TOTSO + m.TOTBO;
    for (int S = 1; S <= m.NSEG; ++S) {
        const int L = m.ISEG(S - 1) + 1;
        m.SEGBO(S) += FB(L) * DT;
        m.SEGSO(S) += m.QST(L) * DT;
        m.SEGOUT(S) = m.SEGBO(S) + m.SEGSO(S);
        // Inflow is taken at the next segment's lowest section, so neighbours share one boundary:
        // with ISEG 0, 10, 20, segment 1 takes in at 11, where segment 2 gives out. The last
        // segment uses its own top section, 20.
        const int U = S < m.NSEG ? m.ISEG(S) + 1 : m.ISEG(m.NSEG);
        m.SEGBI(S) += FB(U) * DT;
        m.SEGSI(S) += m.QST(U) * DT;
        m.SEGIN(S) = m.SEGBI(S) + m.SEGSI(S);
    }
    for (int S = 1; S <= m.NSEG; ++S)
        for (int I = m.ISEG(S - 1) + 1; I <= m.ISEG(S); ++I) {
            const int Nu = m.IUP(1, I);
            // Such a value is no section index; the section is left out of both balances.
            if (Nu > 1000)
                continue;
            const float DV = m.BMOV(I) * m.DEPNET(I) * m.DX(I) * DT + (FB(Nu) - FB(I)) * DT;
            m.SEGDV(S) += DV;
            m.TOTDV += DV;
            const float NET = (FB(Nu) * DT + m.QST(Nu) * DT) - (FB(I) * DT + m.QST(I) * DT);
            m.SEGNET(S) += NET;
            m.TOTNET += NET;
        }
    for (int I = 1; I <= m.NSEC; ++I) {
        m.VBSUM(I) += FB(I) * DT;
        m.VSSUM(I) += m.QST(I) * DT;
    }
}

} // namespace durnel
