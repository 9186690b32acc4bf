// Time of a whole Pavlek run (reading, computing, writing) on 1,500 sections of three strips.
#include "stagekit.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <sstream>

namespace {

namespace fs = std::filesystem;

// The work files of a channel of `sections` sections, written once.
fs::path caseFolder(int sections)
{
    const fs::path dir = fs::temp_directory_path() / ("pavlek_bench_" + std::to_string(sections));
    // The folder stays in the temp directory between processes, and the control file is written
    // last, so finding it means the other writes came before it. After a change to the channel
    // below, the old files stay in use until the folder is deleted.
    if (fs::exists(dir / "PAVLEK.INP"))
        return dir;
    fs::create_directories(dir);
    pavlek::PavlekModel m = pavlek::kit::makeChannel(
        sections, 100.0f, 0.001f,
        {{40, 2.0f, 0.05f, true}, {30, 0.0f, 0.03f}, {40, 2.0f, 0.05f, false, true}}, 300.0f, 4.0f);
    m.coefficients.MixingCoefficient = {0, 0.1f, 0.1f, 0.1f, 0.1f};
    pavlek::kit::writePavlekWrk(m, (dir / "pavlek.wrk").string());
    pavlek::kit::writeTableWrk(m, (dir / "table.wrk").string());
    // Each writer is a temporary that ends at once, leaving a file without lines under a name the
    // control file lists.
    for (const char* empty : {"data716.dat", "data71.dat"})
        eng::LineWriter((dir / empty).string());
    {
        eng::LineWriter inp((dir / "PAVLEK.INP").string());
        for (const char* line : {"table.wrk", "data716.dat", "pavlek.wrk", "data7311.dat", "flow.dsk", "data7312.dat",
                                 "data7313.dat", "data71.dat", "0"})
            inp.line(line);
    }
    return dir;
}

void BM_PavlekRun(benchmark::State& state)
{
    // The inputs are prepared outside the loop, so writing them is not timed.
    const fs::path dir = caseFolder(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // New streams for each iteration keep console text from piling up across runs.
        std::ostringstream console;
        std::istringstream input;
        int code = eng::runEngine({"PAVLEK.INP", "Pavlek.err", "Pavlek.log", true}, pavlek::runPavlek, console, input,
                                  dir.string());
        if (code != eng::kExitNormal)
            state.SkipWithError("Pavlek did not end normally");
    }
}

} // namespace

BENCHMARK(BM_PavlekRun)->Arg(1500)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
