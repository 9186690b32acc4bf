// Wetted geometry of a section at a water level, straight from its points.
#include "durnel.h"
#include "messages.h"

#include <cmath>

namespace durnel {

namespace {

struct Wet {
    float BW = 0, HM = 0, SL = 0;
};

// Segment from point P to P+1 of section J under level H.
inline Wet Segment(const Model& m, int P, int J, float H)
{
    const float Y1 = m.YPT(P, J), Z1 = m.ZPT(P, J);
    const float Y2 = m.YPT(P + 1, J), Z2 = m.ZPT(P + 1, J);
    Wet w;
    if (Z1 <= H && Z2 <= H) {
        w.BW = Y2 - Y1;
        w.HM = H - (Z1 + Z2) / 2;
        w.SL = std::sqrt((Z2 - Z1) * (Z2 - Z1) + w.BW * w.BW);
    } else if (Z1 <= H && H < Z2) {
        w.BW = (Y2 - Y1) / (Z2 - Z1) * (H - Z1);
        w.HM = (H - Z1) / 2;
        w.SL = std::sqrt((H - Z1) * (H - Z1) + w.BW * w.BW);
    } else if (Z1 > H && H >= Z2) {
        w.BW = (Y2 - Y1) / (Z1 - Z2) * (H - Z2);
        w.HM = (H - Z2) / 2;
        w.SL = std::sqrt((H - Z2) * (H - Z2) + w.BW * w.BW);
    }
    return w;
}

struct Lowest {
    float Z;
    int K, P;
};

// Lowest channel point; ties keep the first.
inline Lowest LowestChannelPoint(const Model& m, int J)
{
    const int k1 = m.JMB1(J);
    Lowest lo{m.ZPT(m.IPT(k1, J), J), k1, m.IPT(k1, J)};
    for (int K = k1; K <= m.JMB2(J) - 1; ++K)
        for (int P = m.IPT(K, J); P <= m.IPT(K + 1, J) - 1; ++P)
            if (m.ZPT(P, J) < lo.Z)
                lo = {m.ZPT(P, J), K, P};
    return lo;
}

} // namespace

void CALHAR2(Model& m, float H, int J, int IOPT)
{
    for (int K = 1; K <= m.NSUB(J); ++K) {
        m.AJT(K, J) = 0;
        m.RJT(K, J) = 0;
    }
    const Lowest lo = LowestChannelPoint(m, J);
    if (H <= lo.Z) {
        m.AJT(lo.K, J) = 0.001f;
        m.RJT(lo.K, J) = 0.001f;
        return;
    }
    for (int K = 1; K <= m.NSUB(J); ++K) {
        m.BJT(K, J) = 0;
        float S = 0;
        for (int P = m.IPT(K, J); P <= m.IPT(K + 1, J) - 1; ++P) {
            const Wet w = Segment(m, P, J, H);
            m.AJT(K, J) += w.HM * w.BW;
            S += w.SL;
            m.BJT(K, J) += w.BW;
        }
        m.RJT(K, J) = S > 0 ? m.AJT(K, J) / S : 0;
    }
    m.BTOT(J) = 0;
    for (int K = m.JMB1(J); K <= m.JMB2(J) - 1; ++K)
        m.BTOT(J) += m.BJT(K, J);
    if (IOPT != 1)
        return;
    float hmean = 0, T1 = 0, T2 = 0;
    for (int K = m.JMB1(J); K <= m.JMB2(J) - 1; ++K) {
        for (int P = m.IPT(K, J); P <= m.IPT(K + 1, J) - 1; ++P) {
            const Wet w = Segment(m, P, J, H);
            hmean += w.HM * w.BW / m.BTOT(J);
            T1 += StripConveyance(w.HM, w.BW);
        }
        m.AJ(K, J) = m.AJT(K, J);
        m.BJ(K, J) = m.BJT(K, J);
        m.RJ(K, J) = m.RJT(K, J);
        T2 += m.AJ(K, J);
    }
    m.HMEAN(J) = hmean;
    m.BMOV(J) = m.BTOT(J);
    m.REQ(J) = std::pow((1 / T2) * T1, 1.5f);
}

void CALHAR1(Model& m, float H, int J)
{
    const int last = m.IPT(m.NSUB(J) + 1, J);
    for (int P = 1; P <= last; ++P) {
        m.APT(P) = 0;
        m.BPT(P) = 0;
        m.HPT(P) = 0;
    }
    m.ATOT = 0;
    const Lowest lo = LowestChannelPoint(m, J);
    if (H <= lo.Z) {
        m.APT(lo.P) = m.BPT(lo.P) = m.HPT(lo.P) = 0.001f;
        m.ATOT = 0.001f;
        return;
    }
    float STOT = 0;
    for (int K = 1; K <= m.NSUB(J); ++K)
        for (int P = m.IPT(K, J); P <= m.IPT(K + 1, J) - 1; ++P) {
            const Wet w = Segment(m, P, J, H);
            m.BPT(P) = w.BW;
            m.HPT(P) = w.HM;
            m.APT(P) = w.HM * w.BW;
            STOT += w.SL;
            m.ATOT += m.APT(P);
        }
    if (STOT <= 0) {
        SayLog(m, msg::kPerimeter + Num(STOT) + " 距離標=" + Km(m.XKM(J)));
        Stop(m);
    }
}

float FUNCXI(float A, float R, float RN)
{
    return RN > 0 ? A * std::pow(R, 0.66667f) / RN : 0.0f;
}

float FRODNO(const Model& m, float Q, float A, float H)
{
    return std::sqrt((Q / A) * (Q / A) / m.GRAV / H);
}

} // namespace durnel
