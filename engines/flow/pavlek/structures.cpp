// Level rises at weirs, piers, submerged bridges and drop structures.
#include "engines/flow/pavlek/messages.h"
#include "engines/flow/pavlek/pavlek.h"

#include <cmath>

namespace pavlek {

namespace {

constexpr int kStructureIterations = 100;

std::string structureLine(const char* kind, const Structure& s)
{
    return std::string(kind) + eng::fmtA(s.structureName, 20) + text::kStructureKm + freeReal(s.km);
}

// The structure a stop is about, by river, kind, name and distance mark.
std::string structurePlace(const char* kind, const Structure& s)
{
    const auto trimmed = [](const std::string& t) { return t.substr(0, t.find_last_not_of(' ') + 1); };
    return text::kStructureRiver + trimmed(s.river) + kind + trimmed(s.structureName) + text::kStructureKm + freeReal(s.km);
}

bool settled(float previous, float next)
{
    const float step = std::fabs(previous - next);
    return step <= 0.0001f || (previous != 0.0f && step / previous <= 0.000001f);
}

} // namespace

float SEKI(float Q, float H, float crest, float width)
{
    const float unit = Q / (0.35f * width);
    const float Hf = std::pow(unit * unit / (9.8f * 2.0f), 0.33333f);
    float He = Hf;
    if (H > crest) {
        const float d = H - crest;
        const float v = Q / (d * width * 0.91f);
        const float E = d + v * v / (9.8f * 2.0f);
        if (d / E > 0.66667f)
            He = E;
    }
    return crest + He;
}

float PEAR(PavlekModel& m, float Q, float D, const Structure& s)
{
    const float C = s.p[1] > 0.0f ? s.p[1] : 1.0f;
    const float W = s.p[2], Wp = s.p[4];
    const float b = W - static_cast<float>(s.pierCount) * Wp;
    if (C * b >= W)
        return 0.0f;
    if (!(b > 0.0f) || !(D > 0.0f) || !(W > 0.0f)) {
        logLine(m, std::string(text::kGuardPier) + eng::fmtA(s.structureName, 20));
        return 0.0f;
    }
    const float k1 = Q * Q / 19.6f;
    const float cb = D * C * b;
    const float k2 = 1.0f / (cb * cb);
    const float k3 = 1.0f / (W * W);
    float dH = k1 * (k2 - k3 / (D * D));
    for (int step = 1; step <= kStructureIterations; ++step) {
        const float depth = D + dH;
        if (!(depth > 0.0f)) {
            logLine(m, std::string(text::kGuardPier) + eng::fmtA(s.structureName, 20));
            return 0.0f;
        }
        const float next = k1 * (k2 - k3 / (depth * depth));
        if (settled(dH, next))
            return next;
        dH = next;
    }
    logLine(m, std::string(text::kGuardNotConverged) + eng::fmtA(s.structureName, 20));
    return dH;
}

float BRIDGE(PavlekModel& m, float Q, float B, float D, float A, const Structure& s)
{
    const float Dp = s.p[1], Cp = s.p[2], Lp = s.p[3], Tg = s.p[4], Cg = s.p[6];
    const float Bn = B - static_cast<float>(s.pierCount) * Dp;
    const float Ab = (B - Bn) * Lp + B * Tg;
    const float Ad = (B - Bn) * Lp * Cp + B * Tg * Cg;
    auto noRise = [&] {
        logLine(m, std::string(text::kGuardBridge) + eng::fmtA(s.structureName, 20));
        return 0.0f;
    };
    if (!(B > 0.0f) || !(D > 0.0f) || !(A - Ab > 0.0f))
        return noRise();
    const float u = Q / (A - Ab);
    const float F = Ad * u * u;
    const float k4 = 2.0f * Q * Q / B;
    float denominator = 2.0f * D * 9.8f * B - k4 / (D * D);
    if (!(denominator > 0.0f))
        return noRise();
    float dH = F / denominator;
    for (int step = 1; step <= kStructureIterations; ++step) {
        denominator = 9.8f * B * (2.0f * D + dH) - k4 / (D * (D + dH));
        if (!(denominator > 0.0f) || !(D + dH > 0.0f))
            return noRise();
        const float next = F / denominator;
        if (settled(dH, next))
            return next;
        dH = next;
    }
    logLine(m, std::string(text::kGuardNotConverged) + eng::fmtA(s.structureName, 20));
    return dH;
}

float STRACT(PavlekModel& m, int i, const std::string& river, const std::string& kmLabel, float H, float Q, float A,
             float D, float Fr, const std::array<int, 4>& switches)
{
    float km = 0.0f;
    try {
        km = static_cast<float>(eng::parseFixedReal(eng::FixedRecord(kmLabel).raw(1, 10), 0, kmLabel));
    } catch (const eng::InputError&) {
        return 0.0f;
    }
    const std::string name = eng::fmtA(river, 19);
    const Structure* found = nullptr;
    for (const Structure& s : m.structures) {
        if (eng::fmtA(s.river, 19) == name && std::fabs(s.km - km) <= 0.01f) {
            found = &s;
            break;
        }
    }
    if (!found)
        return 0.0f;
    const Structure& s = *found;
    const float B = D > 0.0f ? A / D : 0.0f;
    const int off = s.kind == 1 ? switches[1] : s.kind == 2 ? switches[2] : (s.kind == 3 || s.kind == 4) ? switches[3] : 0;
    if (off == 1)
        return 0.0f;
    float dH = 0.0f;
    switch (s.kind) {
    case 1:
        logLine(m, structureLine(text::kWeir, s));
        if (!(s.p[5] > 0.0f))
            stopAfter(m, {text::kWeirWidth + structurePlace(text::kWeir, s)});
        dH = SEKI(Q, H, s.p[1], s.p[5]) - H;
        break;
    case 2:
        logLine(m, structureLine(text::kPier, s));
        if (Fr < 0.6f)
            dH = PEAR(m, Q, D, s);
        break;
    case 3:
        logLine(m, structureLine(text::kBridge, s));
        if (Fr < 0.6f)
            dH = BRIDGE(m, Q, B, D, A, s);
        break;
    case 4: {
        logLine(m, structureLine(text::kDrop, s));
        if (!(s.p[2] > 0.0f))
            m.frame->StopWithText(text::kDropData + structurePlace(text::kDrop, s));
        dH = SEKI(Q, H, m.sec(i).StageLevel[1] + s.p[1], s.p[2]) - H;
        break;
    }
    default:
        break;
    }
    return dH > 0.0f ? dH : 0.0f;
}

} // namespace pavlek
