// Sections (data712.dat / data713.dat) and the downstream water level (Tobrin.Wrk).
#include "engines/riverbed/durnel.h"
#include "engines/riverbed/messages.h"
#include "engines/riverbed/structurefit.h"

#include "platform/text/cp932.h"

#include <cmath>
#include <vector>

namespace durnel {

namespace {

struct RawPoint {
    int code = 0;
    float y = 0, z = 0, n = 0;
    const eng::FixedRecord* line = nullptr;   // where the point was read, for messages
    int column = 0;                           // of its code field
};

std::string where(const eng::FixedRecord& r)
{
    return r.source() + " " + std::to_string(r.lineNo()) + " 行目";
}

// Drops points that lie within a metre of the raw point before them in both directions,
// unless they carry a code; the first section keeps everything.
std::vector<RawPoint> Compress(const std::vector<RawPoint>& raw, bool keepAll)
{
    if (keepAll || raw.empty())
        return raw;
    std::vector<RawPoint> kept{raw[0]};
    for (std::size_t j = 1; j < raw.size(); ++j) {
        if (!CloseToThePointBefore({raw[j - 1].code, raw[j - 1].y, raw[j - 1].z}, {raw[j].code, raw[j].y, raw[j].z}))
            kept.push_back(raw[j]);
    }
    return kept;
}

// Subsections, channel and initial mean bed of section I from its kept points.
void Shape(Model& m, int I, std::vector<RawPoint>& p)
{
    const int np = static_cast<int>(p.size());
    auto rough = [&](int j) -> float& { return p[static_cast<std::size_t>(j - 1)].n; };
    int L = 0, R = 0;
    if (np > 0 && rough(1) == 0) {
        for (int j = 1; j <= np && L == 0; ++j)
            if (rough(j) != 0)
                L = j;
    } else if (np > 0) {
        L = 1;
    }
    if (np > 0 && rough(np) == 0) {
        for (int j = np; j >= 1 && R == 0; --j)
            if (rough(j) != 0)
                R = j + 1;
    } else if (np > 0) {
        rough(np) = 0;
        R = np;
    }
    if (L == 0 || R == 0) {
        Say(m, std::string(msg::kNoBed) + " " + Km(m.XKM(I)) + "(km) 断面");
        Stop(m);
    }
    int C2 = 0, C3 = 0;
    for (int j = 1; j <= np; ++j) {
        if (p[static_cast<std::size_t>(j - 1)].code == 2)
            C2 = j;
        if (p[static_cast<std::size_t>(j - 1)].code == 3)
            C3 = j;
    }
    if (C2 == 0 || C3 == 0) {
        Say(m, std::string(C2 == 0 ? msg::kNoCode2 : msg::kNoCode3) + " " + Km(m.XKM(I)));
        Stop(m);
    }
    // The boundaries must ascend: the channel inside the river bed, its end right of its start.
    if (C2 < L || C3 <= C2 || C3 > R) {
        Say(m, msg::kBadChannel + Km(m.XKM(I)));
        Stop(m);
    }
    // Inside the river bed every segment conducts: a roughness of 0 there would divide the
    // section's conveyance by 0.
    for (int j = L; j <= R - 1; ++j) {
        const RawPoint& pt = p[static_cast<std::size_t>(j - 1)];
        if (pt.n <= 0 && pt.line)
            throw eng::InputError(pt.line->where(pt.column + 22, 10) + msg::kZeroRoughness);
        if (pt.n < msg::kLeastRoughness && pt.line)
            throw eng::InputError(pt.line->where(pt.column + 22, 10) + msg::kTinyRoughness + " 距離標=" + Km(m.XKM(I)));
    }

    std::vector<int> b{L};
    auto add = [&](int j) {
        b.push_back(j);
        CheckLimit(m, static_cast<int>(b.size()), MXSUB, "小断面境界数", "距離標=" + Km(m.XKM(I)));
    };
    for (int j = L; j <= C2 - 1; ++j)
        if (rough(j + 1) != rough(j))
            add(j + 1);
    if (C2 > 1 && rough(C2 - 1) == rough(C2))
        add(C2);
    m.JMB1(I) = static_cast<int>(b.size());
    for (int j = C2; j <= C3 - 1; ++j)
        if (rough(j + 1) != rough(j))
            add(j + 1);
    if (rough(C3 - 1) == rough(C3))
        add(C3);
    m.JMB2(I) = static_cast<int>(b.size());
    for (int j = C3; j <= R - 1; ++j)
        if (rough(j + 1) != rough(j))
            add(j + 1);

    m.NSUB(I) = static_cast<int>(b.size()) - 1;
    for (int k = 1; k <= static_cast<int>(b.size()); ++k)
        m.IPT(k, I) = b[static_cast<std::size_t>(k - 1)];
    m.ZREF(I) = std::min(p[static_cast<std::size_t>(C2 - 1)].z, p[static_cast<std::size_t>(C3 - 1)].z);
    for (int j = 1; j <= np; ++j) {
        m.YPT(j, I) = p[static_cast<std::size_t>(j - 1)].y;
        m.ZPT(j, I) = p[static_cast<std::size_t>(j - 1)].z;
    }
    for (int k = 1; k <= m.NSUB(I); ++k)
        m.RNJ(k, I) = rough(m.IPT(k, I));

    CALHAR2(m, m.ZREF(I), I, 1);
    float A = 0;
    for (int k = m.JMB1(I); k <= m.JMB2(I) - 1; ++k)
        A += m.AJT(k, I);
    if (A <= 0 || m.BTOT(I) <= 0) {
        Say(m, std::string(msg::kZeroChannel) + " " + Km(m.XKM(I)) + "(km)");
        Stop(m);
    }
    m.ZBINI(I) = m.ZREF(I) - A / m.BTOT(I);
}

} // namespace

void RDANMEN(Model& m)
{
    eng::FixedFile& f = m.io.danmen;
    std::vector<std::vector<RawPoint>> kept;
    int N = 0;
    std::vector<LeftOutRiver> leftOut;
    while (!f.atEnd()) {
        const eng::FixedRecord& l1 = f.next();
        // The file holds the main river first, then each tributary from its own 0 km. Taken
        // on as one reach, a tributary would continue the main river upstream of its end and
        // its structures act on the main river's sections of the same distance: the run
        // computes the first river alone.
        if (N > 0 && (l1.trimmed(2, 19) != m.RIVNAM(1) || !leftOut.empty())) {
            const std::string river = l1.trimmed(2, 19);
            if (leftOut.empty() || leftOut.back().river != river)
                leftOut.push_back({river});
            ++leftOut.back().sections;
            f.next();
            f.next();
            const int NP = f.next().integer(61, 10);
            for (int j = 0; j < NP; j += 4)
                f.next();
            continue;
        }
        ++N;
        CheckLimit(m, N, MXSEC, "断面数", where(l1));
        m.XKM(N) = l1.real(21, 10);
        m.DX(N) = l1.real(31, 10);
        m.RIVNAM(N) = l1.trimmed(2, 19);
        // The interval is the distance to the section downstream: below zero it would turn the
        // time step, and the hydrograph step it walks, backwards. The first section's is never
        // read (it takes the mean of those above).
        if (N > 1 && m.DX(N) < 0)
            throw eng::InputError(l1.where(31, 10) + msg::kNegativeInterval + m.RIVNAM(N) + " 距離標=" + Km(m.XKM(N)));
        f.next();
        m.SEGCLS(N) = f.next().raw(41, 10);
        const int NP = f.next().integer(61, 10);
        if (NP > MXPT) {
            Say(m, std::string(msg::kTooManyPoints1) + " " + Num(MXPT) + " " + msg::kTooManyPoints2 + " 距離標=" +
                       Km(m.XKM(N)));
            Stop(m);
        }
        std::vector<RawPoint> raw(static_cast<std::size_t>(std::max(NP, 0)));
        for (int j = 0; j < NP; j += 4) {
            const eng::FixedRecord& r = f.next();
            for (int k = 0; k < 4 && j + k < NP; ++k) {
                RawPoint& pt = raw[static_cast<std::size_t>(j + k)];
                const int c = 1 + 32 * k;
                pt = {r.integer(c, 2), r.real(c + 2, 10), r.real(c + 12, 10), r.real(c + 22, 10), &r, c};
            }
        }
        std::vector<double> heights;
        std::vector<float> roughness;
        for (const RawPoint& pt : raw) {
            heights.push_back(pt.z);
            roughness.push_back(pt.n);
        }
        m.ZSTRB(N) = eng::StructureBase(heights, roughness);
        kept.push_back(Compress(raw, N == 1));
        m.NPT(N) = static_cast<int>(kept.back().size());
        if (m.NPT(N) != NP) {
            const std::string line =
                (msg::kCompressed + Km(m.XKM(N)) + eng::fmtI(NP, 5) + " ==> " + eng::fmtI(m.NPT(N), 5)).text();
            for (const std::string& l : {std::string(msg::kStars), line, std::string(msg::kStars)})
                SayLog(m, l);
            for (const std::string& l : {std::string(msg::kStars), line, std::string(msg::kStars)})
                SayConsole(m, l);
        }
    }
    m.NSEC = N;
    if (m.NSEC == 0) {
        Say(m, msg::kNoSections);
        Stop(m);
    }
    CountLeftOutRecords(m, leftOut);
    if (!leftOut.empty()) {
        std::string rivers;
        for (const LeftOutRiver& r : leftOut)
            rivers += " 河川=" + r.river + " 断面数=" + Num(r.sections) + " 河川構造物数=" + Num(r.structures) +
                      " 流量ハイドロ数=" + Num(r.hydrographs);
        Say(m, msg::kTributariesLeftOut + m.RIVNAM(1) + rivers);
    }
    for (int I = 1; I <= m.NSEC; ++I)
        Shape(m, I, kept[static_cast<std::size_t>(I - 1)]);
    for (int I = 1; I <= m.NSEC; ++I) {
        m.ZBOLD(I) = m.ZBINI(I);
        m.ZBNEW(I) = m.ZBINI(I);
    }
    // A section without an interval of its own (0 in the file) takes, like the downstream
    // end, the mean of the five intervals above it: the interval is the reach length of the
    // profile step, the Courant step and the bed and grading balances, several of which
    // divide by it.
    for (int I = 2; I <= m.NSEC; ++I) {
        if (m.DX(I) != 0)
            continue;
        m.DX(I) = MeanIntervalAbove(m, I);
        if (m.DX(I) <= 0) {
            Say(m, msg::kNoInterval + m.RIVNAM(I) + " 距離標=" + Km(m.XKM(I)));
            Stop(m);
        }
    }
    m.DX(1) = MeanIntervalAbove(m, 1);
}

float MeanIntervalAbove(const Model& m, int I)
{
    float s = 0;
    for (int U = I + 1; U <= I + 5; ++U)
        if (U <= m.NSEC)
            s += m.DX(U);
    return s / 5;
}

void RKADO(Model& m)
{
    // Only the starting level is used, but a work file cut short (its writer stopped) must
    // not start the run from a level of 0.
    eng::FixedFile& file = m.io.tobrin;
    const int announced = file.next().integer(1, 5);
    const int held = static_cast<int>(file.size()) - 1;
    if (announced < 1 || held < announced)
        throw eng::InputError(file.path() + msg::kShortNetwork1 + std::to_string(announced) + msg::kShortNetwork2 +
                              std::to_string(held) + msg::kShortNetwork3);
    const eng::FixedRecord& first = file.next();
    if (first.bytes().size() < 26)
        throw eng::InputError(first.where(19, 8) + msg::kNoStartLevel);
    m.HSTART = first.real8(19, 8);
    // A level at or below the lowest channel point leaves the downstream end dry: no
    // level above it could be found, and every number of the run would mean nothing.
    const Level bed = LowestChannelPoint(m, 1).Z;
    if (m.HSTART <= bed) {
        Say(m, msg::kStartBelowBed + m.RIVNAM(1) + " 距離標=" + Km(m.XKM(1)) + " 出発水位=" + Num(m.HSTART) +
                   " 最深河床高=" + Num(bed));
        Stop(m);
    }
}

} // namespace durnel
