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

// A junction width below 0 is a width no river has: both builds stop in their reader, naming
// the file, the line and the field. A width of 0 means no junction rise and passes.
TEST(Refusals, ImpossibleValuesStopTheReader)
{
    const struct {
        const char* fixture;
        const char* exe;
        enginecase::Field field;
        std::string message;
    } rows[] = {
        {"worked_example", SELMAR_EXE, {"data721.dat", 7, 54, 10, "-30.0"}, "data721.dat 7 行目 54-63 桁: 合流部の川幅 (合流前本川) が負です"},
        {"worked_example", SELMAR_EXE, {"data721.dat", 7, 64, 10, "-0.1"}, "data721.dat 7 行目 64-73 桁: 合流部の川幅 (合流前支川) が負です"},
        {"worked_example", SELMAR_EXE, {"data721.dat", 7, 74, 10, "-1"}, "data721.dat 7 行目 74-83 桁: 合流部の川幅 (合流後本川) が負です"},
        {"tobrin_worked_example", TOBRIN_EXE, {"data721.dat", 7, 54, 10, "-30.0"}, "data721.dat 7 行目 54-63 桁: 合流部の川幅 (合流前本川) が負です"},
    };
    for (const auto& row : rows)
        enginecase::ExpectRefused({enginecase::FixtureDir("network") / row.fixture}, enginecase::Program(row.exe),
                                  row.field, row.message);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, NetworkCase, ::testing::ValuesIn(enginecase::Cases("network")),
                         enginecase::CaseName);

} // namespace
