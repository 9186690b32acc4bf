// Water surface profile of one step: a step method on the friction slope from the
// downstream end, a channel Froude number held at 0.95, structure rises on top.
#include "engines/riverbed/durnel.h"
#include "engines/riverbed/messages.h"

#include <cmath>

namespace durnel {

namespace {

// Lowest point of section S among its points 1 .. IPT(NSUB+1).
Level LowestPoint(const Model& m, int S)
{
    const int last = m.IPT(m.NSUB(S) + 1, S);
    Level z = m.ZPT(1, S);
    for (int P = 2; P <= last; ++P)
        z = std::min(z, m.ZPT(P, S));
    return z;
}

float FrictionSlope(float V, float NE, float RE)
{
    return (NE * V) * (NE * V) / std::pow(RE, 1.33333f);
}

float ChannelArea(const Model& m, int S)
{
    float a = 0;
    for (int K = m.JMB1(S); K <= m.JMB2(S) - 1; ++K)
        a += m.AJT(K, S);
    return a;
}

// Froude number of the whole discharge of S in its channel at level H.
float ChannelFroude(Model& m, Level H, int S)
{
    CALHAR2(m, H, S, 1);
    return FRODNO(m, m.QS(S), ChannelArea(m, S), m.REQ(S));
}

constexpr int kBracketPasses = 1000;   // a bracket is found in a few dozen passes on real data

} // namespace

void FUTORU(Model& m)
{
    m.HWL(1) = m.HSTART;
    FTRSOL(m, 1);
    for (int I = 2; I <= m.NSEC; ++I)
        FUTIII(m, I, 1);
    // The transport weighs each subsection by its share of the channel width and spreads
    // the balances over it: a channel without width leaves nothing that could be taken.
    for (int I = 1; I <= m.NSEC; ++I)
        if (!(m.BMOV(I) > 0)) {
            Say(m, msg::kNoBedWidth + m.RIVNAM(I) + " 距離標=" + Km(m.XKM(I)) + " 水位=" + Num(m.HWL(I)));
            Stop(m);
        }
}

void FUTIII(Model& m, int I, int L)
{
    const int J = m.IDN(L, I);
    const Level H1 = m.HWL(J);
    float V1, NE1, RE1;
    CALIDA(m, H1, V1, NE1, RE1, J, LowestChannelPoint(m, J));
    const float If1 = FrictionSlope(V1, NE1, RE1);

    const ChannelBottom bottom = LowestChannelPoint(m, I);
    float dH = 0, EMIN = 999;
    Level HBEST = 0, HNEW = 0;
    bool done = false;
    for (int trial = 1; trial <= 29 && !done; ++trial) {
        // The drop of the lowest points is only needed for a trial this far off.
        if (std::fabs(dH) >= 5.0f)
            dH = std::max(static_cast<float>(LowestPoint(m, I) - LowestPoint(m, J)), 5.0f);
        const Level H2 = H1 + dH;
        float V2, NE2, RE2;
        CALIDA(m, H2, V2, NE2, RE2, I, bottom);
        const float dH2 = m.DX(I) * (If1 + FrictionSlope(V2, NE2, RE2)) / 2;
        const float E = std::fabs(dH - dH2) - 0.00001f;
        if (E < 0.01f) {
            HNEW = H1 + dH2;
            done = true;
        } else {
            dH = (dH + dH2) / 2;
            if (E < EMIN) {
                EMIN = E;
                HBEST = H2;
            }
        }
    }
    if (!done)
        HNEW = HBEST;
    SHARYU_NEW(m, HNEW, I);
    m.DHWL(I) = static_cast<float>(m.HWL(I) - HNEW);
    m.HWL(I) = HNEW;
    float DHS = 0;
    STRACT(m, I, DHS);
    m.HWL(I) += DHS;
    // SHARYU_NEW left the geometry of I at HNEW: only a structure's rise moves it.
    if (DHS != 0)
        FTRSOL(m, I);
    else
        SubsectionFriction(m, I);
}

void CALIDA(Model& m, Level H, float& V, float& NE, float& RE, int S, const ChannelBottom& bottom)
{
    const WetStrips wet = CALHAR1(m, H, S, bottom);
    if (wet.ATOT == 0) {
        Say(m, msg::kZeroArea + Km(m.XKM(S)));
        Stop(m, msg::kZeroAreaStop);
    }
    V = m.QS(S) / wet.ATOT;
    if (wet.S1 == 0) {
        SayLog(m, std::string(msg::kZeroConveyance) + " 距離標=" + Km(m.XKM(S)));
        Stop(m);
    }
    NE = wet.S2 / wet.S1;
    RE = PowThreeHalves(wet.S2 / wet.ATOT);
}

void SHARYU_NEW(Model& m, Level& H, int S)
{
    m.IFIX(S) = 0;
    const Level H0 = H;
    float F = ChannelFroude(m, H, S);
    StopUnlessFinite(m, "SHARYU_NEW", S, H, {static_cast<float>(H), F});
    if (F < 0.95f)
        return;
    m.IFIX(S) = 1;
    Level ZB = m.ZPT(m.IPT(m.JMB1(S), S), S);
    for (int K = m.JMB1(S); K <= m.JMB2(S) - 1; ++K)
        for (int P = m.IPT(K, S); P <= m.IPT(K + 1, S); ++P)
            ZB = std::min(ZB, m.ZPT(P, S));

    Level HUP = H, HLO = H;
    float Dprev = 0;
    // No level of the section gives the channel its Froude number (a discharge too large for
    // it sends the search's level past the reals): the profile, and every quantity taken from
    // it, cannot go on.
    const auto noLevel = [&] {
        Say(m, msg::kBracketCap + m.RIVNAM(S) + " 距離標=" + Km(m.XKM(S)) + " 流量=" + Num(m.QS(S)));
        Stop(m);
    };
    for (int n = 1;; ++n) {
        if (!std::isfinite(H) || !std::isfinite(F))
            noLevel();
        const float D = F - 0.95f;
        if (n != 1 && D * Dprev < 0)
            break;
        if (std::fabs(D) <= 0.0001f)
            return;
        if (n > kBracketPasses)
            noLevel();
        if (D > 0) {
            HUP = H;
            H = ZB + (H - ZB) * 1.1f;
        } else {
            HLO = H;
            H = ZB + (H - ZB) * 0.98f;
        }
        F = ChannelFroude(m, H, S);
        Dprev = D;
    }
    for (int n = 1;; ++n) {
        const float D = F - 0.95f;
        if (std::fabs(D) <= 0.0001f)
            return;
        if (D < 0)
            HLO = H;
        else
            HUP = H;
        H = (HLO + HUP) / 2;
        F = ChannelFroude(m, H, S);
        if (n >= 100) {
            SayLog(m, std::string(msg::kSupercritical) + Km(m.XKM(S)) + " (km)" + eng::fmtF(H0, 10, 3) + "--->" +
                          eng::fmtF(H, 10, 3));
            return;
        }
    }
}

void FTRSOL(Model& m, int I)
{
    CALHAR2(m, m.HWL(I), I, 1);
    SubsectionFriction(m, I);
}

void SubsectionFriction(Model& m, int I)
{
    QLMAKE(m, I);
    for (int K = m.JMB1(I); K <= m.JMB2(I) - 1; ++K) {
        if (m.AJT(K, I) <= 0 || m.RJT(K, I) <= 0) {
            m.IEJ(K, I) = 0;
        } else {
            const float v = m.QJ(K, I) / m.AJT(K, I);
            m.IEJ(K, I) = v * v * m.RNJ(K, I) * m.RNJ(K, I) / std::pow(m.RJT(K, I), 1.33333f);
        }
        m.USTJ(K, I) = m.IFIX(I) == 1 ? 0.0f : std::sqrt(m.IEJ(K, I) * m.RJT(K, I) * m.GRAV);
        StopUnlessFinite(m, "FUTORU", I, m.HWL(I), {m.IEJ(K, I), m.USTJ(K, I)});
    }
}

void QLMAKE(Model& m, int I)
{
    float CK[MXSUB + 1] = {};
    float sum = 0;
    for (int K = 1; K <= m.NSUB(I); ++K) {
        if (m.AJT(K, I) < 0) {
            Say(m, msg::kNegativeArea + Km(m.XKM(I)));
            Stop(m);
        }
        CK[K] = FUNCXI(m.AJT(K, I), m.RJT(K, I), m.RNJ(K, I));
        sum += CK[K];
    }
    m.QCH(I) = 0;
    for (int K = 1; K <= m.NSUB(I); ++K)
        m.QJ(K, I) = sum > 0 ? m.QS(I) * CK[K] / sum : 0.0f;
    for (int K = m.JMB1(I); K <= m.JMB2(I) - 1; ++K)
        m.QCH(I) += m.QJ(K, I);
}

} // namespace durnel
