// River structures: registration of weirs and drop structures on their sections, and the
// level rise a structure causes in the profile.
#include "engines/riverbed/durnel.h"
#include "engines/riverbed/messages.h"
#include "engines/riverbed/structurefit.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace durnel {

namespace {

bool AtSection(const Model& m, int I, int J)
{
    return std::fabs(m.XKM(I) - m.XKSTR(J)) <= 0.01f;
}

constexpr int kRisePasses = 1000;   // the rise settles in a handful of passes on real data

// Iterates DHS = rise(DHS) from `first` with the pier's stopping rules; capped.
template <class Rise>
float IterateRise(Model& m, int I, const char* capMessage, float first, Rise rise)
{
    float next = first;
    for (int pass = 1; pass <= kRisePasses; ++pass) {
        const float DHS = next;
        next = rise(DHS);
        const float diff = std::fabs(DHS - next);
        if (diff <= 0.0001f || diff / DHS <= 0.000001f)
            return next;
    }
    SayLog(m, capMessage + Km(m.XKM(I)));
    return next;
}

// What of structure J section I cannot hold, named; empty when it fits. Such a structure
// turns the profile, and every bed change after it, into numbers of no river.
std::string Misfit(const Model& m, int I, int J)
{
    std::array<float, 7> PSTR{};
    for (int P = 1; P <= 7; ++P)
        PSTR[static_cast<std::size_t>(P - 1)] = m.PSTR(P, J);
    return RiverbedStructureFault(m.KSTR(J), PSTR, static_cast<float>(m.ZSTRB(I))).text;
}

} // namespace

void KSETTEI(Model& m)
{
    for (int J = 1; J <= m.NSTR; ++J) {
        const int kind = m.KSTR(J);
        if (kind > 4) {
            Say(m, msg::kUnknownStructure);
            Stop(m, msg::kUnknownStructureStop);
        }
        for (int I = 1; I <= m.NSEC; ++I) {
            if (!AtSection(m, I, J))
                continue;
            const std::string misfit = Misfit(m, I, J);
            if (!misfit.empty()) {
                Say(m, msg::kStructureMisfit + m.RIVNAM(I) + " 距離標=" + Km(m.XKM(I)) + " 構造物種=" + Num(kind) + " " +
                           misfit);
                Stop(m);
            }
            if (kind == 1) {
                m.KSEKI(I) = 1;
                m.NKOZS(I) = J;
                m.ZREF(I) = m.PSTR(1, J) + kWeirChannelFull;
            } else if (kind == 4) {
                m.KRAKU(I) = 1;
                m.ZREF(I) = m.PSTR(1, J) + m.ZBINI(I) + kWeirChannelFull;
                for (int P = m.IPT(m.JMB1(I), I); P <= m.IPT(m.JMB2(I), I); ++P)
                    m.ZPT(P, I) = m.PSTR(1, J) + m.ZBINI(I);
                m.ZBINI(I) = m.ZBINI(I) + m.PSTR(1, J);
                m.ZBOLD(I) = m.ZBINI(I);
            }
        }
    }
}

void STRACT(Model& m, int I, float& DHS)
{
    DHS = 0;
    if (I == 2)
        m.JLAST = 0;
    const int J = m.JLAST + 1;
    if (J > m.NSTR || !AtSection(m, I, J))
        return;
    const int kind = m.KSTR(J);
    m.JLAST = J;
    CALHAR2(m, m.HWL(I), I, 1);
    float AC = 0;
    for (int K = m.JMB1(I); K <= m.JMB2(I) - 1; ++K)
        AC += m.AJT(K, I);
    const float FS = FRODNO(m, m.QCH(I), AC, m.REQ(I));
    const Level HD = m.HWL(I - 1);
    Level HU = m.HWL(I);
    if (kind == 1 || kind == 4) {
        SEKI1(m, I, J, HD, HU);
        DHS = static_cast<float>(HU - HD);
    } else if (kind == 2 && FS < 0.6f) {
        PEAR1(m, I, J, DHS);
    } else if (kind == 3 && FS < 0.6f) {
        BRIDGE(m, I, J, AC, DHS);
    }
    if (!std::isfinite(DHS)) {
        Say(m, msg::kStructureOverflow + m.RIVNAM(I) + " 距離標=" + Km(m.XKM(I)) + " 構造物種=" + Num(kind) + " 流量=" +
                   Num(m.QS(I)));
        Stop(m);
    }
    // A level this far over the section's highest point is no river's, as the flow engine
    // stops on it: a weir next to no width, or a crest near its bound, lifted it there.
    Level top = m.ZPT(1, I);
    for (int P = 2; P <= m.NPT(I); ++P)
        top = std::max(top, m.ZPT(P, I));
    top += eng::kRiseOverSection;
    if ((kind == 1 || kind == 4) && HU > top) {
        Say(m, msg::kLevelAboveSection + m.RIVNAM(I) + " 距離標=" + Km(m.XKM(I)) + " 構造物種=" + Num(kind) + " 水位=" +
                   Num(HU) + " 上限=" + Num(top));
        Stop(m);
    }
}

void SEKI1(Model& m, int I, int J, Level HD, Level& HU)
{
    const float Q = m.QS(I);
    const bool weir = m.KSTR(J) == 1;
    const Level ZC = weir ? m.PSTR(1, J) : m.PSTR(1, J) + m.ZBINI(I);
    const float B = weir ? m.PSTR(5, J) : m.PSTR(2, J);
    const float q = Q / (0.35f * B);
    const float HF = std::pow(q * q / 19.6f, 0.33333f);
    float H = HF;
    if (HD > ZC) {
        const auto HDC = static_cast<float>(HD - ZC);
        const float v = Q / (0.91f * B * HDC);
        H = v * v / 19.6f + HDC;
        if (HDC / H <= 0.66666f)
            H = HF;
    }
    HU = ZC + H;
}

void PEAR1(Model& m, int I, int J, float& DHS)
{
    DHS = 0;
    const float Q = m.QS(I);
    const float h = m.REQ(I);
    float C = m.PSTR(1, J);
    if (C <= 0)
        C = 1.0f;
    const float W = m.PSTR(2, J);
    const float BN = W - m.PSTR(5, J) * m.PSTR(4, J);
    if (BN * C >= W)
        return;
    const float QQ = Q * Q / (m.GRAV * 2);
    const float C1 = 1 / ((h * BN * C) * (h * BN * C));
    const float C2 = 1 / (W * W);
    const float first = (C1 - C2 / (h * h)) * QQ;
    DHS = IterateRise(m, I, msg::kPierCap, first,
                      [&](float d) { return (C1 - C2 / ((h + d) * (h + d))) * QQ; });
}

// The drag of piers and girders against the hydrostatic and momentum terms. The width of
// the balance is the channel's water-surface width at the level, the only width the state
// holds for the section.
void BRIDGE(Model& m, int I, int J, float AC, float& DHS)
{
    DHS = 0;
    const float W = m.BTOT(I);
    const float h = m.REQ(I);
    const float Q = m.QS(I);
    const float open = AC - (W - m.PSTR(1, J) * m.PSTR(7, J));
    if (W <= 0 || h <= 0 || open <= 0)
        return;
    const float S = (Q / open) * (Q / open) *
                    (m.PSTR(4, J) * m.PSTR(6, J) * W + m.PSTR(1, J) * m.PSTR(7, J) * m.PSTR(3, J) * m.PSTR(2, J));
    auto rise = [&](float d) {
        const float den = (2 * h + d) * m.GRAV * W - 2 * Q * Q / (W * h * (h + d));
        return den > 0 ? S / den : 0.0f;
    };
    DHS = IterateRise(m, I, msg::kPierCap, rise(0), rise);
}

} // namespace durnel
