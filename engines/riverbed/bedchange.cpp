// Bed change of a step from suspended exchange and bed-load continuity, and the grading
// of the exchange layer.
#include "engines/riverbed/durnel.h"
#include "engines/riverbed/messages.h"

#include <algorithm>
#include <array>
#include <vector>

namespace durnel {

namespace {

// The sections upstream of I and their mean reach length and channel width.
struct Upstream {
    std::array<int, 2> U{};
    int n = 0;
    float SDX = 0, SBM = 0;
};

Upstream UpstreamOf(const Model& m, int I)
{
    Upstream up;
    for (int L = 1; L <= 2; ++L)
        if (m.IUP(L, I) != 0)
            up.U[static_cast<std::size_t>(up.n++)] = m.IUP(L, I);
    for (int k = 0; k < up.n; ++k) {
        up.SDX += m.DX(up.U[static_cast<std::size_t>(k)]);
        up.SBM += m.BMOV(up.U[static_cast<std::size_t>(k)]);
    }
    up.SDX /= static_cast<float>(up.n);
    up.SBM /= static_cast<float>(up.n);
    return up;
}

// Bed load leaving section I over its channel: each subsection's rate times its width,
// weighted once more by its share of the channel width. K = 0 means all classes.
float ChannelFlux(const Model& m, int I, int K)
{
    float q = 0;
    for (int J = m.JMB1(I); J <= m.JMB2(I) - 1; ++J) {
        const float rate = K == 0 ? m.QBJ(J, I) : m.QBJK(J, K, I);
        q += rate * m.BJ(J, I) * (m.BJ(J, I) / m.BMOV(I));
    }
    return q;
}

// The mean over the upstream sections of flux(U).
template <class Flux>
float UpstreamMean(const Upstream& up, Flux flux)
{
    float q = 0;
    for (int k = 0; k < up.n; ++k)
        q += flux(up.U[static_cast<std::size_t>(k)]);
    return q / static_cast<float>(up.n);
}

// The channel fluxes of every section and class (class 0: all classes), worked out once in
// the model's work space: each serves the section itself and the one below it.
class Fluxes {
public:
    Fluxes(const Model& m, std::vector<float>& work) : nk_(m.NK + 1), q_(work)
    {
        q_.assign(static_cast<std::size_t>(nk_) * (m.NSEC + 1), 0.0f);
        for (int I = 1; I <= m.NSEC; ++I) {
            float* q = &q_[idx(0, I)];
            for (int J = m.JMB1(I); J <= m.JMB2(I) - 1; ++J) {
                // The terms of ChannelFlux, in its order.
                const float b = m.BJ(J, I), share = b / m.BMOV(I);
                q[0] += m.QBJ(J, I) * b * share;
                for (int K = 1; K <= m.NK; ++K)
                    q[K] += m.QBJK(J, K, I) * b * share;
            }
        }
    }
    float operator()(int K, int I) const { return q_[idx(K, I)]; }

private:
    std::size_t idx(int K, int I) const { return static_cast<std::size_t>(I) * nk_ + K; }
    int nk_;
    std::vector<float>& q_;
};

} // namespace

void KHENDF(Model& m)
{
    for (int I = m.NSEC; I >= 1; --I) {
        if (m.IUP(1, I) >= 1000) {
            m.DZS(I) = 0;
            continue;
        }
        if (m.IFIX(I) == 1) {
            for (int K = 1; K <= m.NK; ++K)
                m.DEPK(K, I) = 0;
            m.DEPNET(I) = m.DEPRT(I) = m.DZS(I) = 0;
            continue;
        }
        float D = 0, E = 0;
        for (int K = 1; K <= m.NK; ++K) {
            const float settle = m.CK(K, I) * m.W0(K) * m.BETAK(K, I);
            D += settle;
            E += m.ENTK(K, I);
            m.DEPK(K, I) = settle - m.ENTK(K, I);
        }
        m.DEPNET(I) = D - E;
        m.DEPRT(I) = D;
        m.DZS(I) = m.DEPNET(I) * m.DT / (1 - m.POR(I));
    }
}

void KHENDS(Model& m)
{
    for (int I = m.NSEC; I >= 1; --I) {
        if (m.IUP(1, I) >= 1000) {
            m.DZB(I) = 0;
            continue;
        }
        const Upstream up = UpstreamOf(m, I);
        const float QU = UpstreamMean(up, [&](int U) { return ChannelFlux(m, U, 0); });
        const float QI = ChannelFlux(m, I, 0);
        m.DZB(I) = (QU - QI) * m.DT / ((1 - m.POR(I)) * ((m.BMOV(I) + up.SBM) * 0.5f) * up.SDX);
    }
}

void KHEND(Model& m)
{
    for (int I = 1; I <= m.NSEC; ++I)
        m.DZ(I) = m.DZB(I) + m.DZS(I);
    NEXTDAN(m);
    const Fluxes flux(m, m.FLUXW);
    for (int I = m.NSEC; I >= 1; --I) {
        float DMSUB = 0;
        for (int K = 1; K <= m.NK; ++K)
            DMSUB += m.FSUB(K, I) * m.DK(K);
        const float DMOLD = MeanDiameter(m, I);
        if (m.IUP(1, I) >= 1000) {
            for (int K = 1; K <= m.NK; ++K)
                m.FNEW(K, I) = std::max(0.0f, m.FSUB(K, I));
            continue;
        }
        const Upstream up = UpstreamOf(m, I);
        const float QU = UpstreamMean(up, [&](int U) { return flux(0, U); });
        const float QI = flux(0, I);
        const float A = m.BMOV(I) * m.DX(I);
        const bool rose = m.ZBOLD(I) - m.ZBNEW(I) < 0;
        const bool fromLayer = rose || DMOLD < DMSUB;
        const float net = m.DEPNET(I) * A + (QU - QI);
        const float layer = (1 - m.POR(I)) * m.EM(I) * (m.BMOV(I) + up.SBM) * up.SDX;
        for (int K = 1; K <= m.NK; ++K) {
            const float QKU = UpstreamMean(up, [&](int U) { return flux(K, U); });
            const float QKI = flux(K, I);
            const float Fstar = fromLayer ? m.FOLD(K, I) : m.FSUB(K, I);
            const float f = m.FOLD(K, I) + m.DT * ((m.DEPK(K, I) * A + (QKU - QKI)) - Fstar * net) / layer;
            // max() would take a NaN for 0, and the grading of no river would run on.
            if (!std::isfinite(f)) {
                Say(m, msg::kLayerOverflow + m.RIVNAM(I) + " 距離標=" + Km(m.XKM(I)) + " 交換層厚=" + Num(m.EM(I)) +
                           " 空隙率=" + Num(m.POR(I)) + " 低水路幅=" + Num(m.BMOV(I)));
                Stop(m);
            }
            m.FNEW(K, I) = std::max(0.0f, f);
        }
    }
    for (int I = 1; I <= m.NSEC; ++I) {
        float S = 0;
        for (int K = 1; K <= m.NK; ++K)
            S += m.FNEW(K, I);
        if (S - 1 < 0) {
            for (int K = 1; K <= m.NK; ++K)
                m.FNEW(K, I) += m.FSUB(K, I) * (1 - S);
        } else if (S - 1 > 0) {
            for (int K = 1; K <= m.NK; ++K)
                m.FNEW(K, I) = m.FNEW(K, I) * (1 / S);
        }
    }
}

} // namespace durnel
