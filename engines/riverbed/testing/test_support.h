#pragma once
// Shared by the riverbed tests: a scratch run folder seeded from a fixture, input lines in
// the engine's layouts, and runs of the whole engine or of its set-up.
#include "engines/riverbed/durnel.h"

#include "platform/text/cp932.h"
#include "engines/common/fixed.h"
#include "engines/common/runframe.h"
#include "platform/testing/scratch.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace durnel::testing {

namespace fs = std::filesystem;

inline std::string F(double v, int w = 10, int d = 3)
{
    return eng::fmtF(v, w, d).text();
}
inline std::string I(long long v, int w = 10)
{
    return eng::fmtI(v, w).text();
}
inline std::string River(const std::string& name = "本川")
{
    return cp932::padRight(name, 19);
}

struct Point {
    int code;
    double y, z, n;
};

// One section of the section file: header lines and points four to a line.
inline std::vector<std::string> SectionLines(double km, double dx, const std::string& seg,
                                             const std::vector<Point>& pts, const std::string& river = "本川")
{
    std::vector<std::string> l{"0" + River(river) + F(km) + F(dx), "",
                               std::string(40, ' ') + cp932::padRight(seg, 10), std::string(60, ' ') + I(static_cast<long long>(pts.size()))};
    for (std::size_t j = 0; j < pts.size(); j += 4) {
        std::string line;
        for (std::size_t k = j; k < j + 4 && k < pts.size(); ++k)
            line += I(pts[k].code, 2) + F(pts[k].y) + F(pts[k].z) + F(pts[k].n);
        l.push_back(line);
    }
    return l;
}

// A rectangular channel of width `b` and bank height 5 m over the bed `zb`.
inline std::vector<Point> Rectangle(double zb, double b, double n)
{
    return {{2, 0, zb + 5, n}, {0, 0, zb, n}, {0, b, zb, n}, {3, b, zb + 5, 0}};
}

// Hydrograph record: header (block number `dn`) and values ten to a line.
inline std::vector<std::string> HydroLines(double km, int ih, int dn, int intv, const std::vector<double>& q)
{
    std::vector<std::string> l{"0" + River() + F(km) + I(ih, 1) + I(dn, 4) + std::string(8, ' ') + F(0) + I(intv) +
                               I(static_cast<long long>(q.size()))};
    for (std::size_t j = 0; j < q.size(); j += 10) {
        std::string line;
        for (std::size_t k = j; k < j + 10 && k < q.size(); ++k)
            line += F(q[k]);
        l.push_back(line);
    }
    return l;
}

// Conditions record: codes, time-step mode, fixed step, years, output interval, supply, extrapolation.
inline std::string Conditions(int iryu, int isels, int iself, int mode, double dtfix, int years, int nouty,
                              int kyokyu = 2, int ngaiso = 0)
{
    return I(iryu, 1) + I(isels, 1) + I(iself, 1) + std::string(7, ' ') + I(mode, 1) + F(dtfix, 10, 0) +
           std::string(9, ' ') + I(years) + I(nouty) + I(kyokyu) + I(ngaiso);
}

// Bed-material sample: fractions of the classes, porosity and exchange-layer thickness.
inline std::vector<std::string> SampleLines(double km, const std::vector<double>& frac, double por = 0.4,
                                            double em = 0.5, const std::string& river = "本川")
{
    std::string a = "0" + River(river) + F(km);
    for (double f : frac)
        a += F(f);
    return {a, F(0) + F(0) + F(0) + F(por) + F(em)};
}

// The profile's friction uses the conveyance of vertical strips, each h^(5/3)·b/n, so in a
// rectangular channel the normal depth solves Q = B·h^(5/3)·√S / n. Bisection in double.
inline double NormalDepth(double q, double b, double n, double s)
{
    double lo = 0.001, hi = 50;
    for (int i = 0; i < 200; ++i) {
        const double h = (lo + hi) / 2;
        (b * std::pow(h, 5.0 / 3.0) * std::sqrt(s) / n < q ? lo : hi) = h;
    }
    return (lo + hi) / 2;
}

// A CP932 file's lines as UTF-8, without CR LF.
inline std::vector<std::string> FileLines(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::vector<std::string> out;
    for (std::string l; std::getline(in, l);) {
        if (!l.empty() && l.back() == '\r')
            l.pop_back();
        out.push_back(cp932::toUtf8(l));
    }
    return out;
}

class RunFolder;

// A prismatic rectangular reach of `n` sections 0.2 km apart (reach length `dx` each), one
// hydrograph station at its upstream end with a steady discharge, started at normal depth.
struct Reach {
    int n = 20;
    double width = 50, rough = 0.03, slope = 0.001, dx = 200, bed = 100, q = 200;
    double topWidth = 0;                 // width of the upstream end; 0: the same
    std::vector<double> diametersMm{0.5, 5.0, 50.0};
    std::vector<double> fractions{0.3, 0.5, 0.2};
    int hours = 24;                      // length of the hydrograph
    int weirAt = 0;                      // section of a weir, 0 for none
    double crest = 0;
    double weirDx = 0;                   // reach length of the weir section; 0: dx

    void Write(const RunFolder& f) const;
};

class RunFolder {
public:
    explicit RunFolder(const std::string& fixture = "main20")
    {
        if (!fixture.empty())
            for (const auto& e : fs::directory_iterator(fs::path(std::getenv("VALMORA_SOURCE_DIR")) / "fixtures" / "riverbed" / fixture))
                if (e.is_regular_file()) // not the expected results
                    fs::copy_file(e.path(), dir / e.path().filename());
    }

    void Write(const std::string& name, const std::vector<std::string>& utf8Lines) const
    {
        std::ofstream out(dir / name, std::ios::binary | std::ios::trunc);
        for (const std::string& l : utf8Lines)
            out << cp932::fromUtf8(l) << "\r\n";
    }
    // The file's lines as UTF-8, without CR LF.
    std::vector<std::string> Lines(const std::string& name) const { return FileLines(dir / name); }
    std::string Text(const std::string& name) const
    {
        std::string all;
        for (const std::string& l : Lines(name))
            all += l + "\n";
        return all;
    }
    bool Has(const std::string& name) const { return fs::exists(dir / name); }

    // The whole engine in this folder; returns the console.
    std::string Run(int* status = nullptr) const
    {
        std::ostringstream console;
        std::istringstream input;
        const int s = eng::runEngine(kTraits, RunDurnel, console, input, dir.string());
        if (status)
            *status = s;
        return console.str();
    }

    testsupport::ScratchDir scratch{"durnel"};
    fs::path dir = scratch.path();
};

inline void Reach::Write(const RunFolder& f) const
{
    std::string head = " " + std::to_string(diametersMm.size());
    for (double d : diametersMm)
        head += F(d);
    std::vector<std::string> sec, ost{head.substr(head.size() - 2 - 10 * diametersMm.size())};
    double zb = bed;
    for (int i = 1; i <= n; ++i) {
        const double reach = i == 1 ? 0 : (i == weirAt && weirDx > 0 ? weirDx : dx);
        zb += reach * slope;
        const double b = i == n && topWidth > 0 ? topWidth : width;
        for (const auto& l : SectionLines(0.2 * (i - 1), reach, "SEG1", Rectangle(zb, b, rough)))
            sec.push_back(l);
        for (const auto& l : SampleLines(0.2 * (i - 1), fractions))
            ost.push_back(l);
    }
    f.Write("data713.dat", sec);
    f.Write("Ostrin.Wrk", ost);
    f.Write("Tobrin.Wrk", {"    1", I(1, 5) + I(0, 5) + F(0, 8, 1) + F(bed + NormalDepth(q, width, rough, slope), 8, 3)});
    f.Write("Datahy.Dat", HydroLines(0.2 * (n - 1), 2, 1, 60, std::vector<double>(static_cast<std::size_t>(hours + 1), q)));
    std::vector<std::string> weir;
    if (weirAt)
        weir.push_back("0" + River() + cp932::padRight("堰", 20) + F(0.2 * (weirAt - 1)) + I(1) + F(crest) + F(0) + F(0) +
                       F(0) + F(width));
    f.Write("data716.dat", weir);
}

// The set-up of a run in a folder, on a frame with a captured console, for tests that
// then call the routines themselves.
struct SetUpRun {
    explicit SetUpRun(const RunFolder& folder) : m(std::make_unique<Model>())
    {
        frame.emplace(kTraits, console, input, folder.dir.string());
        frame->OpenRunFiles();
        m->io.frame = &*frame;
        auto in = [&](const char* name) { return eng::FixedFile::read((folder.dir / name).string()); };
        m->io.tobrin = in("Tobrin.Wrk");
        m->io.ostrin = in("Ostrin.Wrk");
        m->io.jouken = in("Kasyojou02.Dat");
        m->io.danmen = in("data713.dat");
        m->io.kouzou = in("data716.dat");
        m->io.hydro = in("Datahy.Dat");
    }
    // Ends the frame, so that the log is complete on disk.
    void CloseLog()
    {
        m->io.frame = nullptr;
        frame.reset();
    }
    std::ostringstream console;
    std::istringstream input;
    std::optional<eng::RunFrame> frame;
    std::unique_ptr<Model> m;
};

inline bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

} // namespace durnel::testing
