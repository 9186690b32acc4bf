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

class EngineStop : public ::testing::TestWithParam<fs::path> {};

TEST_P(EngineStop, LeavesNoOutputOfAnEarlierRun)
{
    const fs::path program = enginecase::ProgramOf(ENGINE_PROGRAMS, GetParam().filename().string());
    enginecase::RunCase(GetParam(), enginecase::Program(program));
}

INSTANTIATE_TEST_SUITE_P(Engines, EngineStop, ::testing::ValuesIn(enginecase::Cases("stops")), enginecase::CaseName);

class ValueTooWide : public ::testing::TestWithParam<fs::path> {};

TEST_P(ValueTooWide, StopsTheRunAndLeavesNoOutput)
{
    const std::string name = GetParam().filename().string();
    const fs::path program = enginecase::ProgramOf(ENGINE_PROGRAMS, name.substr(0, name.find('-')));
    enginecase::RunCase(GetParam(), enginecase::Program(program));
}

INSTANTIATE_TEST_SUITE_P(Engines, ValueTooWide, ::testing::ValuesIn(enginecase::Cases("overflows")),
                         enginecase::CaseName);

} // namespace
