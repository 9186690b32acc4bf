// Each engine stopped by input it cannot read, in a folder that holds an earlier run's
// outputs: the stop, its message, its exit status, and no output of the earlier run left
// (fixtures/stops/<engine>/expected/absent.txt). And engines stopped by a value too wide for a
// field of a file they write (fixtures/overflows/<engine>-<case>): none of the outputs left,
// neither an earlier run's nor what the run wrote before the stop; the reports that show what
// was read kept.
#include "engines/common/testing/enginecase.h"

#include <gtest/gtest.h>
#include <map>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// "name=path|name=path..." as the build writes it.
fs::path ProgramOf(const std::string& engine)
{
    std::istringstream list(ENGINE_PROGRAMS);
    for (std::string entry; std::getline(list, entry, '|');)
        if (entry.substr(0, entry.find('=')) == engine)
            return entry.substr(entry.find('=') + 1);
    ADD_FAILURE() << "no program for " << engine;
    return {};
}

class EngineStop : public ::testing::TestWithParam<fs::path> {};

TEST_P(EngineStop, LeavesNoOutputOfAnEarlierRun)
{
    enginecase::RunCase(GetParam(), enginecase::Program(ProgramOf(GetParam().filename().string())));
}

INSTANTIATE_TEST_SUITE_P(Engines, EngineStop, ::testing::ValuesIn(enginecase::Cases("stops")), enginecase::CaseName);

class ValueTooWide : public ::testing::TestWithParam<fs::path> {};

TEST_P(ValueTooWide, StopsTheRunAndLeavesNoOutput)
{
    const std::string name = GetParam().filename().string();
    enginecase::RunCase(GetParam(), enginecase::Program(ProgramOf(name.substr(0, name.find('-')))));
}

INSTANTIATE_TEST_SUITE_P(Engines, ValueTooWide, ::testing::ValuesIn(enginecase::Cases("overflows")),
                         enginecase::CaseName);

} // namespace
