// Grain classes and bed material of every section (Ostrin.Wrk), fall velocities.
#include "engines/riverbed/durnel.h"
#include "engines/riverbed/messages.h"

#include <cmath>
#include <vector>

namespace durnel {

namespace {

struct Sample {
    std::string river;
    float km = 0;
    std::vector<float> frac;
    float por = 0, em = 0;
};

// Sample and section name the same place when the river and the distance mark agree
// (both written with three decimals).
bool SamePlace(const Sample& s, const std::string& river, float km)
{
    return s.river == river && std::fabs(s.km - km) < 0.0005f;
}

} // namespace

void RSUIRI(Model& m)
{
    m.SIGMA = 2.65f;
    m.SUBS = m.SIGMA - 1;
    m.VNU = 1.0E-6f;
    m.GRAV = 9.8f;
    m.KAPPA = 0.4f;

    eng::FixedFile& f = m.io.ostrin;
    const eng::FixedRecord& head = f.next();
    m.NK = head.integer(1, 2);
    CheckLimit(m, m.NK, MXK, "粒径階数", head.source());
    // The mean diameters divide the tractive forces: without a class, or with a class of
    // no size, they would be 0.
    if (m.NK < 1)
        throw eng::InputError(head.where(1, 2) + msg::kNoGrainClasses);
    for (int K = 1; K <= m.NK; ++K) {
        m.DK(K) = head.real(3 + 10 * (K - 1), 10) / 1000;
        if (!(m.DK(K) > 0))
            throw eng::InputError(head.where(3 + 10 * (K - 1), 10) + msg::kBadDiameter);
        // The fall velocity divides by the cube of the diameter.
        const float cube = m.DK(K) * m.DK(K) * m.DK(K);
        if (!(std::isfinite(cube) && cube > 0))
            throw eng::InputError(head.where(3 + 10 * (K - 1), 10) + msg::kDiameterPastReals);
    }

    // One record pair per bed-material sample, in any order.
    std::vector<Sample> samples;
    while (!f.atEnd()) {
        const eng::FixedRecord& a = f.next();
        if (a.isBlank(1, 30 + 10 * m.NK))
            break;
        Sample s;
        s.river = a.trimmed(2, 19);
        s.km = a.real(21, 10);
        float total = 0;
        for (int K = 1; K <= m.NK; ++K) {
            s.frac.push_back(a.real(31 + 10 * (K - 1), 10));
            total += s.frac.back();
        }
        if (!(total > 0))
            throw eng::InputError(a.where(31, 10 * m.NK) + msg::kNoGrading);
        const eng::FixedRecord& b = f.next();
        s.por = b.real(31, 10);
        // The bed changes divide by 1 - porosity.
        if (!(s.por >= 0 && s.por <= msg::kLoosestPorosity))
            throw eng::InputError(b.where(31, 10) + msg::kBadPorosity + " 河川=" + s.river + " 距離標=" + Km(s.km));
        s.em = b.real(41, 10);
        // The grading of the exchange layer divides by its thickness.
        if (!(s.em > 0))
            throw eng::InputError(b.where(41, 10) + msg::kBadLayer);
        samples.push_back(std::move(s));
    }
    for (int I = 1; I <= m.NSEC; ++I) {
        const Sample* hit = nullptr;
        for (const Sample& s : samples)
            if (!hit && SamePlace(s, m.RIVNAM(I), m.XKM(I)))
                hit = &s;
        if (!hit) {
            Say(m, msg::kNoSample + m.RIVNAM(I) + " 距離標=" + Km(m.XKM(I)));
            Stop(m);
        }
        for (int K = 1; K <= m.NK; ++K)
            m.FSUB(K, I) = hit->frac[static_cast<std::size_t>(K - 1)];
        m.POR(I) = hit->por;
        m.EM(I) = hit->em;
    }
    for (int I = 1; I <= m.NSEC; ++I)
        for (int K = 1; K <= m.NK; ++K) {
            m.FOLD(K, I) = m.FSUB(K, I);
            m.FNEW(K, I) = m.FOLD(K, I);
        }
    FRUBEY(m);

    Say(m, msg::kGrainHead);
    for (int K = 1; K <= m.NK; ++K)
        Say(m, "         " + eng::fmtF(m.DK(K), 10, 6));
}

void FRUBEY(Model& m)
{
    const float s = m.SUBS;
    const float g = m.GRAV;
    for (int K = 1; K <= m.NK; ++K) {
        const float d = m.DK(K);
        const float A = 36 * m.VNU * m.VNU / (s * g * d * d * d);
        m.W0(K) = std::sqrt(s * g * d) * (std::sqrt(0.66667f + A) - std::sqrt(A));
    }
}

} // namespace durnel
