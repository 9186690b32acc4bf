// Neighbours, segments, extrapolated sections and the fixed settings of the time loop.
#include "engines/riverbed/durnel.h"
#include "engines/riverbed/messages.h"

namespace durnel {

// Neighbours default to I - 1 downstream and I + 1 upstream only where the entry is still 0; a
// neighbour already given is kept.
void KADOSETTEI(Model& m)
{
    for (int I = 1; I <= m.NSEC; ++I) {
        if (m.IDN(1, I) == 0)
            m.IDN(1, I) = I - 1;
        if (m.IUP(1, I) == 0)
            m.IUP(1, I) = I + 1;
    }
    // Any value above 1000 marks the upstream end for CALQB and SYURYUSYA, which then read no
    // section I + 1. Set after the loop, so it replaces the default.
    m.IUP(1, m.NSEC) = 1001;

    bool blank = false;
    // A single blank class anywhere makes the whole reach one segment.
    for (int I = 1; I <= m.NSEC; ++I)
        blank = blank || m.SEGCLS(I) == std::string(10, ' ');
    m.ISEG(0) = 0;
    m.NSEG = 1;
    if (blank) {
        m.ISEG(1) = m.NSEC;
        Say(m, msg::kOneSegment);
    } else {
        // ISEG(n) is the last section of segment n, so segment n starts at ISEG(n - 1) + 1.
        // Classes A, A, B give ISEG(1) = 2, ISEG(2) = 3 and NSEG = 2.
        for (int I = 2; I <= m.NSEC; ++I) {
            if (m.SEGCLS(I - 1) != m.SEGCLS(I)) {
                m.ISEG(m.NSEG) = I - 1;
                ++m.NSEG;
            }
        }
        m.ISEG(m.NSEG) = m.NSEC;
        Say(m, msg::kSegments + eng::fmtI(m.NSEG, 5));
        // The reach totals hold five segments.
        CheckLimit(m, m.NSEG, MXSEG, "セグメント数", "SUB:KADOSETTEI");
    }
    m.DX(1) = MeanIntervalAbove(m, 1);
}

void GAISO(Model& m)
{
    const int N = m.NSEC;
    const int G = m.NGAISO;
    if (G <= 0)
        return;
    // The slope below reads section N - G, which must be at least 1.
    if (G >= N || N + G > MXSEC) {
        Say(m, msg::kGaisoReach + Num(G) + " NSEC=" + Num(N));
        Stop(m);
    }
    // Mean rise per section over the last G intervals: beds of 10.0 at N - 2 and 10.4 at N with G
    // = 2 give copies 0.2 and 0.4 higher. A falling bed gives level copies.
    const auto D = static_cast<float>((m.ZBINI(N) - m.ZBINI(N - G)) / G);
    for (int k = 1; k <= G; ++k) {
        const int S = N + k;
        const float rise = D < 0 ? 0.0f : k * D;
        for (int J = 1; J <= m.NPT(N); ++J) {
            m.YPT(J, S) = m.YPT(J, N);
            m.ZPT(J, S) = m.ZPT(J, N) + rise;
        }
        m.ZBINI(S) = m.ZBINI(N) + rise;
        m.ZREF(S) = m.ZREF(N) + rise;
        m.ZBOLD(S) = m.ZBINI(S);
        m.ZBNEW(S) = m.ZBINI(S);
        m.NSUB(S) = m.NSUB(N);
        m.JMB1(S) = m.JMB1(N);
        m.JMB2(S) = m.JMB2(N);
        for (int K = 1; K <= m.NSUB(N) + 1; ++K)
            m.IPT(K, S) = m.IPT(K, N);
        m.BTOT(S) = m.BTOT(N);
        for (int K = 1; K <= m.NSUB(N); ++K) {
            m.AJT(K, S) = m.AJT(K, N);
            m.RJT(K, S) = m.RJT(K, N);
            m.RNJ(K, S) = m.RNJ(K, N);
        }
        m.SEGCLS(S) = m.SEGCLS(N);
        m.RIVNAM(S) = m.RIVNAM(N);
        m.DX(S) = m.DX(N);
        m.EM(S) = m.EM(N);
        for (int K = 1; K <= m.NK; ++K) {
            m.FSUB(K, S) = m.FSUB(K, N);
            m.FOLD(K, S) = m.FSUB(K, S);
        }
        m.XKM(S) = m.XKM(N) + m.DX(N) * k / 1000;
    }
    m.NSEC = N + G;
    m.IUP(1, N + G) = 1001;
    m.IDN(1, N + G) = N + G - 1;
    // Starts at k = 0 because the old last section must now point to its first copy instead of
    // being the end.
    for (int k = 0; k <= G - 1; ++k) {
        m.IUP(1, N + k) = N + k + 1;
        m.IDN(1, N + k) = N + k - 1;
    }
    // The hydrograph has to enter at the new upstream end, so one placed anywhere but the old end
    // stops the run.
    for (int R = 1; R <= m.NHYD; ++R) {
        if (m.IHYD(R) != N) {
            SayLog(m, msg::kGaisoStation);
            Stop(m);
        }
        m.IHYD(R) = N + G;
    }
}

void RCHK(Model& m)
{
    m.NCHKW = 10;
}

} // namespace durnel
