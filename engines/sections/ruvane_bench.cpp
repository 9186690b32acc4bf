// Times a whole run of the table builder on 1,500 sections of 300 points each and prints it.
#include "cp932.h"
#include "ruvane.h"
#include "section_read.h"

#include <chrono>
#include <cmath>
#include <ctime>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;
using eng::fmtA;
using eng::fmtF;
using eng::fmtI;

namespace {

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
        sec << std::string(60, ' ') << fmtI(points, 10) << "00  0\r\n";
        for (int j = 0; j < points; ++j) {
            // Spreads the points evenly from 0 to 100, both ends included, so points must be at
            // least 2 or the divisor is zero.
            float x = 100.0f * static_cast<float>(j) / static_cast<float>(points - 1);
            // A V that falls 3 from either end to x = 50, plus a ripple. With 300 points the V
            // changes by about 0.02 a step and the ripple by up to 0.048, so the line goes up and
            // down on both sides.
            float y = bed + 3.0f * std::fabs(x - 50.0f) / 50.0f + 0.05f * std::sin(static_cast<float>(j));
            float n = x < 30.0f || x > 70.0f ? 0.04f : 0.03f;
            sec << fmtI(0, 2) << fmtF(x, 10, 3) << fmtF(y, 10, 3) << fmtF(n, 10, 3);
            // Four points share a line, and the last point closes a short one. With 300 points, j
            // = 299 meets both conditions and still writes one line end.
            if (j % 4 == 3 || j == points - 1)
                sec << "\r\n";
        }
    }
    // Opening the temporary stream is enough to create the file, which stays empty.
    std::ofstream(dir / "data715.dat", std::ios::binary);
    std::ofstream(dir / "data722.dat", std::ios::binary) << fmtF(0.05, 10, 3) << "\r\n";
    std::ofstream sel(dir / "selmar.wrk", std::ios::binary);
    // The same product as the last section's km, so the upper distance written below equals it:
    // 299.8 for 1,500 sections.
    float top = 0.2f * static_cast<float>(sections - 1);
    sel << fmtI(1, 5) << "\r\n"
        << fmtI(1, 5) << fmtI(0, 5) << fmtF(300, 8, 1) << fmtF(12, 8, 3) << cp932::fromUtf8(fmtA("本川", 19))
        << fmtF(0, 8, 3) << fmtF(top, 8, 3) << std::string(19, ' ') << fmtF(0, 8, 3) << std::string(19, ' ')
        << fmtF(0, 8, 3) << std::string(35, ' ') << " 0 0 0 0\r\n";
    std::ofstream(dir / "RUVANE.INP", std::ios::binary)
        << "bench\r\nselmar.wrk\r\n0\r\n0\r\ndata712.dat\r\ndata713.dat\r\ndata715.dat\r\ndata722.dat\r\n"
           "pavlek.wrk\r\ntable.wrk\r\noudan.wrk\r\nriv.jkn\r\n         0\r\n";
}

} // namespace

int main()
{
    const int sections = 1500, points = 300;
    // The process id keeps runs at the same time out of each other's folder.
    fs::path dir = fs::temp_directory_path() / ("ruvane_bench_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    writeInputs(dir, sections, points);
    // Holds the run's output back from the terminal; it is shown only when the status is not 0.
    std::ostringstream console;
    std::istringstream input;
    using clock = std::chrono::steady_clock;
    // Set from inside the run, so a phase that is not reached is printed as 0.
    double read = 0, setup = 0, write = 0;
    auto since = [](clock::time_point t) { return std::chrono::duration<double>(clock::now() - t).count(); };
    auto t0 = clock::now();
    // Counts the processor time of the whole process, so work on several threads can make it
    // exceed the elapsed time. Both clocks start after the inputs are written.
    std::clock_t cpu0 = std::clock();
    int status = eng::runEngine(eng::EngineTraits{"RUVANE.INP", "Ruvane.err", "Ruvane.log", true},
                                [&](eng::RunFrame& f) {
                                    // Lives inside the callback: freeing it counts in the total
                                    // but in none of the three phases, which therefore need not
                                    // add up to it.
                                    ruvane::Model m;
                                    auto t = clock::now();
                                    f.OpenRunFiles();
                                    ruvane::FILSET(f, m);
                                    sect::DREAD(f, m.data, m.SectionPath, m.SectionKind);
                                    ruvane::TREAD(f, m);
                                    ruvane::PREAD(m);
                                    read = since(t);
                                    // Restarts the lap, so each phase is timed without the one
                                    // before.
                                    t = clock::now();
                                    ruvane::SISUI(m);
                                    ruvane::T_DAN(f, m);
                                    ruvane::DANSET(f, m);
                                    ruvane::TBLSET(f, m);
                                    setup = since(t);
                                    t = clock::now();
                                    ruvane::TBLOUT(m);
                                    ruvane::AROUT(m);
                                    write = since(t);
                                },
                                console, input, dir.string());
    double seconds = since(t0);
    double cpu = static_cast<double>(std::clock() - cpu0) / CLOCKS_PER_SEC;
    std::printf("ruvane: %d sections of %d points in %.3f s, %.3f s of processor time (read %.3f, set-up %.3f, "
                "write %.3f; exit %d)\n",
                sections, points, seconds, cpu, read, setup, write, status);
    if (status != 0)
        std::fputs(console.str().c_str(), stderr);
    // Reached after a failed run too, so the text printed above is what remains of it.
    fs::remove_all(dir);
    return status;
}
