// Sediment transport and bed change of a step. Until the transport routines are written
// these carry nothing: the bed stays as read and every transported volume is zero.
#include "durnel.h"

#include <algorithm>

namespace durnel {

void GHANTEI(Model&) {}
void CALUSC(Model&) {}
void CALCB(Model&) {}
void CALQB(Model&) {}
void TLQT(Model&) {}
void KHENDF(Model&) {}
void KHENDS(Model&) {}
void KHEND(Model&) {}

void NEXT(Model& m)
{
    for (int I = 1; I <= m.NSEC; ++I) {
        for (int K = 1; K <= m.NK; ++K)
            m.FOLD(K, I) = m.FNEW(K, I);
        m.ZBOLD(I) = m.ZBNEW(I);
    }
}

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
    for (int I = 1; I <= m.NSEC; ++I) {
        float DM = 0;
        for (int K = 1; K <= m.NK; ++K)
            DM += m.FOLD(K, I) * m.DK(K);
        m.TAUMX(I) = m.USTMX(I) * m.USTMX(I) / (m.SUBS * m.GRAV * DM);
    }
}

} // namespace durnel
