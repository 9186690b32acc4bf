// Times a whole run of the table builder on 1,500 sections of 300 points each and prints it
// beside a bare kernel that reads the same section file and writes as many bytes.
#include "platform/text/cp932.h"
#include "engines/sections/ruvane/ruvane.h"
#include "engines/sections/files/section_read.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <ctime>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using eng::fmtA;
using eng::fmtF;
using eng::fmtI;

namespace {

// Writes the five input files of a run. `sec` and `sel` are flushed by their destructors on
// return, so the files are complete before runRuvane or bareKernel opens them. Sections lie 0.2 km
// apart, so 1,500 of them end at km 299.8.
void writeInputs(const fs::path& dir, int sections, int points)
{
    std::ofstream sec(dir / "data712.dat", std::ios::binary);
    for (int i = 0; i < sections; ++i) {
        float km = 0.2f * static_cast<float>(i);
        float bed = 10.0f + km;
        sec << "1" << cp932::fromUtf8(fmtA("本川", 19)) << fmtF(km, 10, 3) << fmtF(200, 10, 3) << fmtF(0, 10, 3) << fmtF(km, 10, 3)
            << fmtF(0.1, 10, 3) << fmtF(km, 10, 3) << "\r\n";
        sec << fmtF(0, 10, 3) << fmtF(bed + 4.5, 10, 3) << fmtF(1, 10, 3) << fmtF(bed + 6, 10, 3) << "\r\n";
        sec << fmtF(100, 10, 3) << fmtF(40, 10, 3) << fmtF(bed, 10, 3) << std::string(10, ' ') << "2-1       \r\n";
        // The point count has to end in column 70, because bareKernel takes it from offset 60 with
        // width 10.
        sec << std::string(60, ' ') << fmtI(points, 10) << "00  0\r\n";
        for (int j = 0; j < points; ++j) {
            // Dividing by points - 1 puts the last point at 100 and needs at least two points.
            float x = 100.0f * static_cast<float>(j) / static_cast<float>(points - 1);
            float y = bed + 3.0f * std::fabs(x - 50.0f) / 50.0f + 0.05f * std::sin(static_cast<float>(j));
            float n = x < 30.0f || x > 70.0f ? 0.04f : 0.03f;
            sec << fmtI(0, 2) << fmtF(x, 10, 3) << fmtF(y, 10, 3) << fmtF(n, 10, 3);
            // Four points of 32 columns fill a line. The single condition ends the last line once,
            // whether it is short or full: 300 points give 75 lines, 30 points give 8 with two
            // points on the last.
            if (j % 4 == 3 || j == points - 1)
                sec << "\r\n";
        }
    }
    // An empty tree file: TREAD has no record to loop over, so the runs are timed without tree
    // groups.
    std::ofstream(dir / "data715.dat", std::ios::binary);
    std::ofstream(dir / "data722.dat", std::ios::binary) << fmtF(0.05, 10, 3) << "\r\n";
    std::ofstream sel(dir / "selmar.wrk", std::ios::binary);
    float top = 0.2f * static_cast<float>(sections - 1);
    // One calculation section covers the whole river. Its starting level of 12 stands above the
    // bed of about 10 at km 0.
    sel << fmtI(1, 5) << "\r\n"
        << fmtI(1, 5) << fmtI(0, 5) << fmtF(300, 8, 1) << fmtF(12, 8, 3) << cp932::fromUtf8(fmtA("本川", 19))
        << fmtF(0, 8, 3) << fmtF(top, 8, 3) << std::string(19, ' ') << fmtF(0, 8, 3) << std::string(19, ' ')
        << fmtF(0, 8, 3) << std::string(35, ' ') << " 0 0 0 0\r\n";
    std::ofstream(dir / "RUVANE.INP", std::ios::binary)
        << "bench\r\nselmar.wrk\r\n0\r\n0\r\ndata712.dat\r\ndata713.dat\r\ndata715.dat\r\ndata722.dat\r\n"
           "pavlek.wrk\r\ntable.wrk\r\noudan.wrk\r\nriv.jkn\r\n         0\r\n";
}

// A plain number of a fixed field: blanks, a sign, digits and a decimal point.
float bareField(std::string_view line, std::size_t col, std::size_t width)
{
    // A line that ends before the field counts as blank here; substr would throw for a start
    // beyond the end.
    if (col >= line.size())
        return 0.0f;
    std::string_view f = line.substr(col, width);
    std::size_t i = 0;
    while (i < f.size() && f[i] == ' ')
        ++i;
    bool negative = i < f.size() && f[i] == '-';
    if (i < f.size() && (f[i] == '-' || f[i] == '+'))
        ++i;
    // Digits are gathered as one integer and divided once: "    -1.250" gives 1250 with scale 3,
    // so -1.25. A scale of -1 means no point was met, and the divisor is then 1.
    long long digits = 0;
    int scale = -1;
    for (; i < f.size() && f[i] != ' '; ++i) {
        if (f[i] == '.')
            scale = 0;
        else {
            digits = digits * 10 + (f[i] - '0');
            if (scale >= 0)
                ++scale;
        }
    }
    // A ten-column field with a point has room for at most nine decimals, which is the last power
    // in the table.
    static const double kPow10[] = {1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};
    double v = static_cast<double>(digits) / kPow10[scale < 0 ? 0 : scale];
    return static_cast<float>(negative ? -v : v);
}

// The least work a run of this size needs: the section file read and parsed by fixed columns
// into point arrays, then `bytes` bytes of 8-column numbers made with std::to_chars and written.
void bareKernel(const fs::path& sectionFile, std::size_t bytes, const fs::path& out)
{
    std::string all(static_cast<std::size_t>(fs::file_size(sectionFile)), '\0');
    std::ifstream(sectionFile, std::ios::binary).read(all.data(), static_cast<std::streamsize>(all.size()));
    std::vector<float> x, y, n;
    std::size_t pos = 0;
    // Hands out a view into `all` without its CR and LF, so `all` must not change while a view is
    // in use.
    auto nextLine = [&] {
        std::size_t end = all.find('\n', pos);
        if (end == std::string::npos)
            end = all.size();
        std::string_view l(all.data() + pos, end - pos);
        pos = end + 1;
        if (!l.empty() && l.back() == '\r')
            l.remove_suffix(1);
        return l;
    };
    while (pos < all.size()) {
        nextLine();
        nextLine();
        nextLine();
        int points = static_cast<int>(bareField(nextLine(), 60, 10));
        for (int j = 0; j < points; j += 4) {
            std::string_view l = nextLine();
            // The second test stops on a part-filled last line: with 30 points, j = 28 reads only
            // k = 0 and 1.
            for (int k = 0; k < 4 && j + k < points; ++k) {
                std::size_t col = 32 * static_cast<std::size_t>(k);
                x.push_back(bareField(l, col + 2, 10));
                y.push_back(bareField(l, col + 12, 10));
                n.push_back(bareField(l, col + 22, 10));
            }
        }
    }
    // Blanks are laid down first, so a number only needs copying to the right of its field. The 64
    // spare bytes take a last field and line end that start before `bytes` and run past it.
    std::string buf(bytes + 64, ' ');
    std::size_t at = 0;
    // Heights are reused from the start when they run out, so at least one point must have been
    // read.
    for (std::size_t i = 0; at < bytes; i = (i + 1) % y.size()) {
        char field[32];
        auto r = std::to_chars(field, field + sizeof field, y[i], std::chars_format::fixed, 3);
        std::size_t len = static_cast<std::size_t>(r.ptr - field);
        // Right-aligns in eight columns: "10.000" has six characters and starts two in.
        std::copy(field, r.ptr, buf.data() + at + (len < 8 ? 8 - len : 0));
        at += 8;
        if (i % 10 == 9) {
            buf[at++] = '\r';
            buf[at++] = '\n';
        }
    }
    std::FILE* f = std::fopen(out.c_str(), "wb");
    std::fwrite(buf.data(), 1, bytes, f);
    std::fclose(f);
}

// One run of the engine: its wall and processor time and its three stages.
struct RuvaneRun {
    int status = 0;
    double seconds = 0, cpu = 0, read = 0, setup = 0, write = 0;
    std::string console;
};

// Spells out the steps of ruvane::RunRuvane instead of calling it, so that the clock can be read
// between stages; the order must stay the same as there. A failure shows in `status`, with its
// text in `console`.
RuvaneRun runRuvane(const fs::path& dir)
{
    using clock = std::chrono::steady_clock;
    auto since = [](clock::time_point t) { return std::chrono::duration<double>(clock::now() - t).count(); };
    RuvaneRun run;
    std::ostringstream console;
    std::istringstream input;
    const auto t0 = clock::now();
    const std::clock_t cpu0 = std::clock();
    run.status = eng::runEngine(eng::EngineTraits{"RUVANE.INP", "Ruvane.err", "Ruvane.log", true},
                                [&](eng::RunFrame& f) {
                                    // The model is built before the stage clock starts and
                                    // destroyed after it stops, so that cost is in `seconds` but
                                    // in none of the three stages.
                                    ruvane::Model m;
                                    auto t = clock::now();
                                    f.OpenRunFiles();
                                    ruvane::FILSET(f, m);
                                    sect::DREAD(f, m.data, m.SectionPath, m.SectionKind);
                                    ruvane::TREAD(f, m);
                                    ruvane::PREAD(m);
                                    run.read = since(t);
                                    t = clock::now();
                                    ruvane::SISUI(m);
                                    ruvane::T_DAN(f, m);
                                    ruvane::DANSET(f, m);
                                    ruvane::TBLSET(f, m);
                                    run.setup = since(t);
                                    t = clock::now();
                                    ruvane::TBLOUT(m);
                                    ruvane::AROUT(m);
                                    run.write = since(t);
                                },
                                console, input, dir.string());
    run.seconds = since(t0);
    run.cpu = static_cast<double>(std::clock() - cpu0) / CLOCKS_PER_SEC;
    run.console = console.str();
    return run;
}

} // namespace

// The machine is shared: the engine and the bare kernel run in turn three times, and the
// best of each is kept, so that both are taken under the same load.
// "small": 30 sections of 30 points, once.
int main(int argc, char** argv)
{
    const bool small = argc > 1 && std::string(argv[1]) == "small";
    const int sections = small ? 30 : 1500, points = small ? 30 : 300;
    fs::path dir = fs::temp_directory_path() / ("ruvane_bench_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    writeInputs(dir, sections, points);
    RuvaneRun best;
    double bare = 1e9, first = 0;
    std::uintmax_t bytes = 0;
    for (int round = 0; round < (small ? 1 : 3); ++round) {
        const RuvaneRun run = runRuvane(dir);
        // A failed run ends the benchmark: its captured messages go to stderr and its status
        // becomes the exit code.
        if (run.status != 0) {
            std::fputs(run.console.c_str(), stderr);
            fs::remove_all(dir);
            return run.status;
        }
        if (round == 0)
            first = run.seconds;
        // The whole record is replaced, so the printed stage times belong to the same run as the
        // best total.
        if (round == 0 || run.seconds < best.seconds)
            best = run;
        // The kernel needs the byte count of the files the engine has just written, so the engine
        // goes first in a round and the sum restarts from zero.
        bytes = 0;
        for (const char* name : {"pavlek.wrk", "table.wrk", "oudan.wrk", "riv.jkn"})
            bytes += fs::file_size(dir / name);
        const auto t0 = std::chrono::steady_clock::now();
        bareKernel(dir / "data712.dat", static_cast<std::size_t>(bytes), dir / "bare.out");
        bare = std::min(bare, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    std::printf("ruvane: %d sections of %d points in %.3f s, %.3f s of processor time (read %.3f, set-up %.3f, "
                "write %.3f; best of 3, the first in a fresh process %.3f s)\n",
                sections, points, best.seconds, best.cpu, best.read, best.setup, best.write, first);
    std::printf("bare kernel (same section file read, %ju bytes written): %.3f s; ruvane/bare %.2f\n", bytes, bare,
                best.seconds / bare);
    fs::remove_all(dir);
    return 0;
}
