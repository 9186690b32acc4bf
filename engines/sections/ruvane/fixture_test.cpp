// Runs ruvane on every case folder of fixtures/sections in a temporary copy of its input/
// folder and checks the case's expected folder.
#include "engines/common/testing/enginecase.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

class SectionFixture : public ::testing::TestWithParam<fs::path> {};

} // namespace

TEST_P(SectionFixture, MatchesExpectedFiles)
{
    enginecase::Options options;
    options.inputs = "input";
    enginecase::RunCase(GetParam(), enginecase::Program(RUVANE_EXE), options);
}

INSTANTIATE_TEST_SUITE_P(Cases, SectionFixture, ::testing::ValuesIn(enginecase::Cases("sections")),
                         enginecase::CaseName);
