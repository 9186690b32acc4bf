// Wetted geometry of a section at a water level, straight from its points.
#include "engines/riverbed/durnel.h"
#include "engines/riverbed/messages.h"

#include <cmath>

namespace durnel {

namespace {

// A segment's wet width, mean depth and the square of its wetted length: the whole-section
// sums only ask whether any length is wet, so the root is taken where the length is used.
struct Wet {
    float BW = 0, HM = 0, SL2 = 0;
};

// Segment from point P to P+1 of section J under level H. Depths and heights are taken as
// differences of the levels first, so that they carry as many digits at any datum.
inline Wet Segment(const Model& m, int P, int J, Level H)
{
    const float Y1 = m.YPT(P, J), Y2 = m.YPT(P + 1, J);
    const Level Z1 = m.ZPT(P, J), Z2 = m.ZPT(P + 1, J);
    Wet w;
    if (Z1 <= H && Z2 <= H) {
        const auto h1 = static_cast<float>(H - Z1), h2 = static_cast<float>(H - Z2);
        const auto dz = static_cast<float>(Z2 - Z1);
        w.BW = Y2 - Y1;
        w.HM = (h1 + h2) / 2;
        w.SL2 = dz * dz + w.BW * w.BW;
    } else if (Z1 <= H && H < Z2) {
        const auto h = static_cast<float>(H - Z1);
        w.BW = (Y2 - Y1) / static_cast<float>(Z2 - Z1) * h;
        w.HM = h / 2;
        w.SL2 = h * h + w.BW * w.BW;
    } else if (Z1 > H && H >= Z2) {
        const auto h = static_cast<float>(H - Z2);
        w.BW = (Y2 - Y1) / static_cast<float>(Z1 - Z2) * h;
        w.HM = h / 2;
        w.SL2 = h * h + w.BW * w.BW;
    }
    return w;
}

} // namespace

void CALHAR2(Model& m, Level H, int J, int IOPT)
{
    const ChannelBottom lo = LowestChannelPoint(m, J);
    if (H <= lo.Z) {
        for (int K = 1; K <= m.NSUB(J); ++K) {
            m.AJT(K, J) = 0;
            m.RJT(K, J) = 0;
        }
        m.AJT(lo.K, J) = 0.001f;
        m.RJT(lo.K, J) = 0.001f;
        return;
    }
    // One pass over the points; the channel's strip areas are kept for its mean depth,
    // which needs the channel width first.
    float stripArea[MXPT + 1];
    float T1 = 0;
    for (int K = 1; K <= m.NSUB(J); ++K) {
        const bool channel = IOPT == 1 && K >= m.JMB1(J) && K <= m.JMB2(J) - 1;
        float A = 0, S = 0, B = 0;
        for (int P = m.IPT(K, J); P <= m.IPT(K + 1, J) - 1; ++P) {
            const Wet w = Segment(m, P, J, H);
            const float a = w.HM * w.BW;
            A += a;
            S += std::sqrt(w.SL2);
            B += w.BW;
            if (channel) {
                stripArea[P] = a;
                T1 += StripConveyance(w.HM, w.BW);
            }
        }
        m.AJT(K, J) = A;
        m.BJT(K, J) = B;
        m.RJT(K, J) = S > 0 ? A / S : 0;
    }
    float BTOT = 0;
    for (int K = m.JMB1(J); K <= m.JMB2(J) - 1; ++K)
        BTOT += m.BJT(K, J);
    m.BTOT(J) = BTOT;
    if (IOPT != 1)
        return;
    float hmean = 0, T2 = 0;
    for (int K = m.JMB1(J); K <= m.JMB2(J) - 1; ++K) {
        for (int P = m.IPT(K, J); P <= m.IPT(K + 1, J) - 1; ++P)
            hmean += stripArea[P] / BTOT;
        m.AJ(K, J) = m.AJT(K, J);
        m.BJ(K, J) = m.BJT(K, J);
        m.RJ(K, J) = m.RJT(K, J);
        T2 += m.AJ(K, J);
    }
    // A level or a discharge no river has overflows the sums; the profile and every bed
    // change after it would be numbers of no river.
    if (T2 > 0)
        StopUnlessFinite(m, "CALHAR2", J, H, {T1, T2, hmean});
    m.HMEAN(J) = hmean;
    m.BMOV(J) = BTOT;
    m.REQ(J) = PowThreeHalves((1 / T2) * T1);
}

ChannelBottom LowestChannelPoint(const Model& m, int J)
{
    const int k1 = m.JMB1(J);
    ChannelBottom lo{m.ZPT(m.IPT(k1, J), J), k1, m.IPT(k1, J)};
    for (int K = k1; K <= m.JMB2(J) - 1; ++K)
        for (int P = m.IPT(K, J); P <= m.IPT(K + 1, J) - 1; ++P)
            if (m.ZPT(P, J) < lo.Z)
                lo = {m.ZPT(P, J), K, P};
    return lo;
}

WetStrips CALHAR1(Model& m, Level H, int J, const ChannelBottom& lo)
{
    WetStrips wet;
    if (H <= lo.Z) {
        // Only a token strip at the lowest channel point is wet.
        const float token = StripConveyance(0.001f, 0.001f);
        for (int K = 1; K <= m.NSUB(J); ++K)
            for (int P = m.IPT(K, J); P <= m.IPT(K + 1, J) - 1; ++P) {
                const float t = P == lo.P ? token : 0.0f;
                wet.S1 += t / m.RNJ(K, J);
                wet.S2 += t;
            }
        wet.ATOT = 0.001f;
        return wet;
    }
    // The wetted perimeter is positive unless every length is 0 (a length that is not a number
    // counts as wet, as it would in the sum).
    bool wetPerimeter = false;
    for (int K = 1; K <= m.NSUB(J); ++K) {
        const float n = m.RNJ(K, J);
        for (int P = m.IPT(K, J); P <= m.IPT(K + 1, J) - 1; ++P) {
            const Wet w = Segment(m, P, J, H);
            wetPerimeter = wetPerimeter || w.SL2 != 0;
            wet.ATOT += w.HM * w.BW;
            const float t = StripConveyance(w.HM, w.BW);
            wet.S1 += t / n;
            wet.S2 += t;
        }
    }
    if (!wetPerimeter) {
        float STOT = 0;
        for (int K = 1; K <= m.NSUB(J); ++K)
            for (int P = m.IPT(K, J); P <= m.IPT(K + 1, J) - 1; ++P)
                STOT += std::sqrt(Segment(m, P, J, H).SL2);
        SayLog(m, msg::kPerimeter + Num(STOT));
        Stop(m);
    }
    return wet;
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
