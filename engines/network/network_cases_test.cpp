// Whole runs of selmar and tobrin on the folders of fixtures/network: each folder holds the
// control file and data721.dat of one case; the case with TOBRIN.INP runs tobrin.
#include "engines/common/testing/enginecase.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

class NetworkCase : public ::testing::TestWithParam<fs::path> {};

TEST_P(NetworkCase, OutputsMatchTheExpectedFiles)
{
    enginecase::RunCase(GetParam(), [](const fs::path& work, const std::string& input) {
        return enginecase::Program(fs::exists(work / "TOBRIN.INP") ? TOBRIN_EXE : SELMAR_EXE)(work, input);
    });
}

INSTANTIATE_TEST_SUITE_P(Fixtures, NetworkCase, ::testing::ValuesIn(enginecase::Cases("network")),
                         enginecase::CaseName);

} // namespace
