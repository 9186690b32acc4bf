// Time of a whole Pavlek run (reading, computing, writing) on 1,500 sections: a main channel
// between two floodplains, each floodplain cut into one or four strips (3 or 9 strips).
#include "engines/flow/pavlek/testing/stagekit.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

bool failed = false; // a run that did not end normally fails the benchmark

// Rebuilds the case folder from nothing, so no file of an earlier case can be read by mistake.
// Each floodplain stays 40 wide in total whatever the strip count: four strips are 10 wide each,
// which with the main channel makes 4 + 1 + 4 = 9 strips.
fs::path writeCase(int sections, int floodplainStrips)
{
    const fs::path dir = fs::temp_directory_path() / "pavlek_bench";
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::vector<pavlek::kit::StripSpec> strips;
    const double width = 40.0 / static_cast<double>(floodplainStrips);
    // The flag goes to the first strip here and to the last strip in the loop below, the two outer
    // edges of the channel.
    for (int k = 0; k < floodplainStrips; ++k)
        strips.push_back({width, 2.0, 0.05, k == 0});
    strips.push_back({30, 0.0, 0.03});
    for (int k = 0; k < floodplainStrips; ++k)
        strips.push_back({width, 2.0, 0.05, false, k == floodplainStrips - 1});
    pavlek::PavlekModel m = pavlek::kit::makeChannel(sections, 100.0, 0.001, strips, 300.0, 4.0);
    m.coefficients.MixingCoefficient = {0, 0.1, 0.1, 0.1, 0.1};
    pavlek::kit::writePavlekWrk(m, (dir / "pavlek.wrk").string());
    pavlek::kit::writeTableWrk(m, (dir / "table.wrk").string());
    // REDSTR and RSHARYU read until the end of their file, so empty files mean no structures and
    // no flags.
    for (const char* empty : {"data716.dat", "data71.dat"})
        eng::LineWriter((dir / empty).string());
    // Nine lines in the order FILSET takes them.
    eng::LineWriter inp((dir / "PAVLEK.INP").string());
    for (const char* line : {"table.wrk", "data716.dat", "pavlek.wrk", "data7311.dat", "flow.dsk", "data7312.dat",
                             "data7313.dat", "data71.dat", "0"})
        inp.line(line);
    return dir;
}

void BM_PavlekRun(benchmark::State& state)
{
    // Built ahead of the loop, so that making the case is not part of the measured time.
    const fs::path dir = writeCase(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    for (auto _ : state) {
        std::ostringstream console;
        std::istringstream input;
        int code = eng::runEngine({"PAVLEK.INP", "Pavlek.err", "Pavlek.log", true}, pavlek::RunPavlek, console, input,
                                  dir.string());
        if (code != eng::kExitNormal) {
            // SkipWithError marks only the report; this flag carries the failure to the exit code
            // of main.
            failed = true;
            state.SkipWithError("Pavlek did not end normally");
        }
    }
    fs::remove_all(dir);
}

} // namespace

// "small": 30 sections, each run once.
int main(int argc, char** argv)
{
    // Only the last argument is looked at, and it is dropped from argc before the benchmark
    // library parses the rest.
    const bool small = argc > 1 && std::string(argv[argc - 1]) == "small";
    if (small)
        --argc;
    const int sections = small ? 30 : 1500;
    auto* runs = benchmark::RegisterBenchmark("BM_PavlekRun", BM_PavlekRun)
                     ->Args({sections, 1})
                     ->Args({sections, 4})
                     ->Unit(benchmark::kMillisecond);
    if (small)
        runs->Iterations(1);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return failed ? 1 : 0;
}
