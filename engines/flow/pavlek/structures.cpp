// Level rises at weirs, piers, submerged bridges and drop structures.
#include "engines/flow/pavlek/messages.h"
#include "engines/flow/pavlek/pavlek.h"

#include <algorithm>
#include <cmath>

namespace pavlek {

namespace {

// Works out how far a weir, pier, submerged bridge or drop structure lifts the water level at a
// section. STRACT finds the structure by river and distance mark, honours the switches, logs it
// and checks it against the section, then leaves the hydraulics to SEKI, PEAR or BRIDGE. SEKI
// returns a level, from which STRACT subtracts H, while the other two return the rise itself. Both
// iterative solvers share settled and this step limit; running out is logged and the last estimate
// is still returned.
constexpr int kStructureIterations = 100;

std::string structureLine(const char* kind, const Structure& s)
{
    return std::string(kind) + eng::fmtA(s.structureName, 20) + text::kStructureKm + freeReal(s.km);
}

// The structure a stop is about, by river, kind, name and distance mark.
std::string structurePlace(const char* kind, const Structure& s)
{
    // For a name of blanks alone, npos + 1 wraps to 0 and the result is empty.
    const auto trimmed = [](const std::string& t) { return t.substr(0, t.find_last_not_of(' ') + 1); };
    return text::kStructureRiver + trimmed(s.river) + kind + trimmed(s.structureName) + text::kStructureKm + freeReal(s.km);
}

bool settled(double previous, double next)
{
    const double step = std::fabs(previous - next);
    // The relative test matters only for values above 100, where a millionth exceeds 0.0001; the
    // zero check guards its division.
    return step <= 0.0001 || (previous != 0.0 && step / previous <= 0.000001);
}

// The parameters as the structure file numbers them, PSTR(1) .. PSTR(7): the reals, and the
// number of piers fifth for a pier, seventh for a submerged bridge.
std::array<float, 7> fileParameters(const Structure& s)
{
    std::array<float, 7> PSTR{};
    for (std::size_t k = 1; k <= 6; ++k)
        PSTR[k - 1] = static_cast<float>(s.p[k]);
    // For a pier the count overwrites the p[5] just copied; for a bridge it fills the seventh
    // slot, which otherwise stays 0.
    if (s.kind == 2)
        PSTR[4] = static_cast<float>(s.pierCount);
    else if (s.kind == 3)
        PSTR[6] = static_cast<float>(s.pierCount);
    return PSTR;
}

} // namespace

eng::SectionHeights SectionHeightsOf(const Section& s)
{
    eng::SectionHeights heights{static_cast<float>(s.StageLevel[1]), static_cast<float>(s.StageLevel[1])};
    for (int j = 1; j <= s.StripCount; ++j)
        for (double edge : {s.StripLeftEdgeHeight[static_cast<std::size_t>(j)], s.StripRightEdgeHeight[static_cast<std::size_t>(j)]})
            heights.highest = std::max(heights.highest, static_cast<float>(edge));
    return heights;
}

double SEKI(double Q, double H, double crest, double width)
{
    const double unit = Q / (0.35 * width);
    const double Hf = std::pow(unit * unit / (9.8 * 2.0), 0.33333);
    double He = Hf;
    if (H > crest) {
        const double d = H - crest;
        const double v = Q / (d * width * 0.91);
        const double E = d + v * v / (9.8 * 2.0);
        // Up to d / E = 2/3 the free overflow head Hf holds. At that ratio both heads are about
        // 1.5 d, so the level hardly jumps between the formulas. With Q 100, width 20 and crest
        // 10, H = 11 gives a ratio of 0.39 and a level of 12.18; H = 15 gives 0.99 and 15.06.
        if (d / E > 0.66667)
            He = E;
    }
    return crest + He;
}

double PEAR(PavlekModel& m, double Q, double D, const Structure& s)
{
    const double C = s.p[1] > 0.0 ? s.p[1] : 1.0;
    const double W = s.p[2], Wp = s.p[4];
    const double b = W - static_cast<double>(s.pierCount) * Wp;
    // Without contraction there is no loss and nothing is logged. Past this test C * b is below W,
    // which makes the first dH positive for valid input.
    if (C * b >= W)
        return 0.0;
    if (!(b > 0.0) || !(D > 0.0) || !(W > 0.0)) {
        logLine(m, std::string(text::kGuardPier) + eng::fmtA(s.structureName, 20));
        return 0.0;
    }
    const double k1 = Q * Q / 19.6;
    const double cb = D * C * b;
    const double k2 = 1.0 / (cb * cb);
    const double k3 = 1.0 / (W * W);
    // First estimate, with D as the upstream depth. For 4 piers of 2 m in 50 m, C 0.9, Q 300 and D
    // 3, b is 42 and dH starts at 0.153; the next pass, at depth 3.153, gives 0.172.
    double dH = k1 * (k2 - k3 / (D * D));
    for (int step = 1; step <= kStructureIterations; ++step) {
        const double depth = D + dH;
        if (!(depth > 0.0)) {
            logLine(m, std::string(text::kGuardPier) + eng::fmtA(s.structureName, 20));
            return 0.0;
        }
        const double next = k1 * (k2 - k3 / (depth * depth));
        if (settled(dH, next))
            return next;
        dH = next;
    }
    logLine(m, std::string(text::kGuardNotConverged) + eng::fmtA(s.structureName, 20));
    return dH;
}

double BRIDGE(PavlekModel& m, double Q, double B, double D, double A, const Structure& s)
{
    const double Dp = s.p[1], Cp = s.p[2], Lp = s.p[3], Tg = s.p[4], Cg = s.p[6];
    const double Bn = B - static_cast<double>(s.pierCount) * Dp;
    const double Ab = (B - Bn) * Lp + B * Tg;
    const double Ad = (B - Bn) * Lp * Cp + B * Tg * Cg;
    auto noRise = [&] {
        logLine(m, std::string(text::kGuardBridge) + eng::fmtA(s.structureName, 20));
        return 0.0;
    };
    if (!(B > 0.0) || !(D > 0.0) || !(A - Ab > 0.0))
        return noRise();
    const double u = Q / (A - Ab);
    const double F = Ad * u * u;
    const double k4 = 2.0 * Q * Q / B;
    double denominator = 2.0 * D * 9.8 * B - k4 / (D * D);
    if (!(denominator > 0.0))
        return noRise();
    // First estimate, with dH left out of the denominator. If piers and girder block 90 of 200 m2
    // at Q 300, B 50, D 4 and Ad 156, F is about 1160 and dH 0.314; the next pass gives 0.300.
    double dH = F / denominator;
    for (int step = 1; step <= kStructureIterations; ++step) {
        denominator = 9.8 * B * (2.0 * D + dH) - k4 / (D * (D + dH));
        if (!(denominator > 0.0) || !(D + dH > 0.0))
            return noRise();
        const double next = F / denominator;
        if (settled(dH, next))
            return next;
        dH = next;
    }
    logLine(m, std::string(text::kGuardNotConverged) + eng::fmtA(s.structureName, 20));
    return dH;
}

double STRACT(PavlekModel& m, int i, const std::string& river, const std::string& kmLabel, double H, double Q, double A,
             double D, double Fr, const std::array<int, 4>& switches)
{
    double km = 0.0;
    try {
        km = eng::parseFixedReal(eng::FixedRecord(kmLabel).raw(1, 10), 0, kmLabel);
    } catch (const eng::InputError&) {
        return 0.0;
    }
    const std::string name = eng::fmtA(river, 19);
    const Structure* found = nullptr;
    for (const Structure& s : m.structures) {
        // The first match in list order wins; a later structure within the same 0.01 is passed
        // over.
        if (eng::fmtA(s.river, 19) == name && std::fabs(s.km - km) <= 0.01) {
            found = &s;
            break;
        }
    }
    if (!found)
        return 0.0;
    const Structure& s = *found;
    const double B = D > 0.0 ? A / D : 0.0;
    const int off = s.kind == 1 ? switches[1] : s.kind == 2 ? switches[2] : (s.kind == 3 || s.kind == 4) ? switches[3] : 0;
    // Returning before the log line and the checks means a switched-off structure cannot stop the
    // run.
    if (off == 1)
        return 0.0;
    // A structure its section cannot hold lifts the flow to levels no river has.
    const auto heldToTheSection = [&](const char* kind) {
        const std::string misfit = eng::StructureMisfit(s.kind, fileParameters(s), static_cast<float>(m.sec(i).StageLevel[1]));
        if (!misfit.empty())
            stopAfter(m, {text::kStructureMisfit + structurePlace(kind, s) + " " + misfit});
    };
    double dH = 0.0;
    switch (s.kind) {
    case 1:
        logLine(m, structureLine(text::kWeir, s));
        // SEKI divides by this width, so it must be known to be positive before the call below.
        if (!(s.p[5] > 0.0))
            stopAfter(m, {text::kWeirWidth + structurePlace(text::kWeir, s)});
        heldToTheSection(text::kWeir);
        dH = SEKI(Q, H, s.p[1], s.p[5]) - H;
        break;
    case 2:
        logLine(m, structureLine(text::kPier, s));
        heldToTheSection(text::kPier);
        if (Fr < 0.6)
            dH = PEAR(m, Q, D, s);
        break;
    case 3:
        logLine(m, structureLine(text::kBridge, s));
        heldToTheSection(text::kBridge);
        if (Fr < 0.6)
            dH = BRIDGE(m, Q, B, D, A, s);
        break;
    case 4: {
        logLine(m, structureLine(text::kDrop, s));
        if (!(s.p[2] > 0.0))
            m.frame->StopWithText(text::kDropData + structurePlace(text::kDrop, s));
        heldToTheSection(text::kDrop);
        // Here p[1] is a step above StageLevel[1] and p[2] the width, whereas a weir has its crest
        // level in p[1] and its width in p[5].
        dH = SEKI(Q, H, m.sec(i).StageLevel[1] + s.p[1], s.p[2]) - H;
        break;
    }
    default:
        break;
    }
    // A negative or not-a-number rise becomes 0, so this function never reports a lowered level.
    return dH > 0.0 ? dH : 0.0;
}

} // namespace pavlek
