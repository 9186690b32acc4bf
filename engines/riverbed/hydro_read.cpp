// Discharge hydrographs (Datahy.Dat) turned into hydrograph steps of one minute (or of the
// input interval in mode 3), and the river structures (data716.dat).
#include "engines/riverbed/durnel.h"
#include "engines/riverbed/messages.h"

#include <vector>

namespace durnel {

namespace {

// A record naming a river other than the one the run computes (that of the first section)
// belongs to a tributary left out of the run; a record without a name is taken as the run's.
bool OfAnotherRiver(const Model& m, const eng::FixedRecord& r)
{
    const std::string river = r.trimmed(2, 19);
    return !river.empty() && river != m.RIVNAM(1);
}

// The lines of values after a hydrograph header of NDATA values, ten to a line.
int ValueLines(int NDATA)
{
    return NDATA > 0 ? (NDATA + 9) / 10 : 0;
}

LeftOutRiver& Tally(std::vector<LeftOutRiver>& rivers, const std::string& river)
{
    for (LeftOutRiver& r : rivers)
        if (r.river == river)
            return r;
    return rivers.emplace_back(LeftOutRiver{river});
}

} // namespace

void RRYURYOU(Model& m)
{
    eng::FixedFile& f = m.io.hydro;
    m.MINSTP = 1;
    int R = 0, D = 0, count = 0, nrec = 0;
    float kmPrev = -999.0f;
    int dnPrev = 999;
    struct Rec {
        int last, intv, nsubh;
    };
    std::vector<Rec> first;

    while (!f.atEnd()) {
        const eng::FixedRecord& h = f.next();
        const float KMH = h.real(21, 10);
        const int IH = h.integer(31, 1);
        const int DN = h.integer(32, 4);
        const int INTV = h.integer(54, 10);
        const int NDATA = h.integer(64, 10);
        if (IH == 0)
            break;
        if (OfAnotherRiver(m, h)) {
            for (int j = 0; j < ValueLines(NDATA); ++j)
                f.next();
            continue;
        }
        Say(m, std::string(msg::kHydroHead) + Km(KMH) + eng::fmtI(INTV, 5) + eng::fmtI(NDATA, 5));
        if (IH != 2) {
            Say(m, msg::kNotDischarge + Num(IH));
            Stop(m);
        }
        const int NSUBH = m.ISTPJYO == 3 ? 1 : INTV / m.MINSTP;
        if (NSUBH <= 0 || NDATA <= 0) {
            Say(m, msg::kBadInterval + Km(KMH) + " INTV=" + Num(INTV) + " NDATA=" + Num(NDATA));
            Stop(m);
        }
        if (KMH != kmPrev) {
            ++R;
            CheckLimit(m, R, MXHYD, "流量ハイドロ地点数", h.source() + " " + std::to_string(h.lineNo()) + " 行目");
            count = 0;
            for (int I = 1; I <= m.NSEC && m.IHYD(R) == 0; ++I)
                if (m.XKM(I) == KMH)
                    m.IHYD(R) = I;
            // Such a station feeds no section: say so rather than run on zero flow unnoticed.
            if (m.IHYD(R) == 0)
                SayLog(m, msg::kStationNoSection + Km(KMH));
        }
        if (R == 1 && DN != dnPrev) {
            m.IDAYST(D) = count;
            ++D;
            CheckLimit(m, D, MXDAY, "ハイドロブロック数", h.source() + " " + std::to_string(h.lineNo()) + " 行目");
        }

        std::vector<float> Q(static_cast<std::size_t>(NDATA));
        for (int j = 0; j < NDATA; j += 10) {
            const eng::FixedRecord& v = f.next();
            for (int k = 0; k < 10 && j + k < NDATA; ++k) {
                Q[static_cast<std::size_t>(j + k)] = v.real(1 + 10 * k, 10);
                // A discharge flows downstream: one below 0 would carry the bed upstream.
                if (Q[static_cast<std::size_t>(j + k)] < 0)
                    throw eng::InputError(v.where(1 + 10 * k, 10) + msg::kNegativeDischarge + Km(KMH));
            }
        }
        auto step = [&](float q) {
            ++count;
            if (count > MXQSTEP - 1) {
                Say(m, msg::kOver50Days);
                Stop(m);
            }
            m.QHYD(count, R) = q;
        };
        for (int J = 0; J + 1 < NDATA; ++J)
            for (int S = 1; S <= NSUBH; ++S) {
                const float r = static_cast<float>(S - 1) / NSUBH;
                step((1 - r) * Q[static_cast<std::size_t>(J)] + r * Q[static_cast<std::size_t>(J + 1)]);
            }
        step(Q[static_cast<std::size_t>(NDATA - 1)]);

        if (R == 1) {
            ++nrec;
            CheckLimit(m, nrec, MXHREC, "流量ハイドロのレコード数", h.source() + " " + std::to_string(h.lineNo()) + " 行目");
            first.push_back({count, INTV, NSUBH});
        }
        kmPrev = KMH;
        dnPrev = DN;
    }

    int prev = 0;
    for (const Rec& r : first) {
        for (int L = prev + 1; L <= r.last; ++L)
            m.IDTHYD(L) = (r.intv * 60) / r.nsubh;
        prev = r.last;
    }
    m.IDTHYD(1) = 10;
    m.NHYD = R;
    m.NQSTEP = count;
    m.IDAYST(D) = count;
    if (m.NQSTEP == 0) {
        Say(m, msg::kNoHydro);
        Stop(m);
    }
    Say(m, msg::kHydroEnd);
}

void KOUZOU(Model& m)
{
    eng::FixedFile& f = m.io.kouzou;
    while (!f.atEnd()) {
        const eng::FixedRecord& r = f.next();
        // Another river's structure stands on none of the sections computed.
        if (OfAnotherRiver(m, r))
            continue;
        ++m.NSTR;
        CheckLimit(m, m.NSTR, MXSTR, "河川構造物数", r.source() + " " + std::to_string(r.lineNo()) + " 行目");
        m.XKSTR(m.NSTR) = r.real(41, 10);
        m.KSTR(m.NSTR) = r.integer(51, 10);
        for (int P = 1; P <= 7; ++P)
            m.PSTR(P, m.NSTR) = r.real(61 + 10 * (P - 1), 10);
    }
}

void CountLeftOutRecords(const Model& m, std::vector<LeftOutRiver>& rivers)
{
    for (const eng::FixedRecord& r : m.io.kouzou.records())
        if (OfAnotherRiver(m, r))
            ++Tally(rivers, r.trimmed(2, 19)).structures;
    const std::vector<eng::FixedRecord>& hydro = m.io.hydro.records();
    for (std::size_t i = 0; i < hydro.size() && hydro[i].integer(31, 1) != 0;
         i += 1 + static_cast<std::size_t>(ValueLines(hydro[i].integer(64, 10))))
        if (OfAnotherRiver(m, hydro[i]))
            ++Tally(rivers, hydro[i].trimmed(2, 19)).hydrographs;
}

} // namespace durnel
