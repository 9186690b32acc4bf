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

// Values the builder's arithmetic cannot mean stop it in its reader, naming the file, the line
// and the field. A zero interval stays one to fill in, and an interpolation interval of 0 or
// below means no regular positions: neither is refused.
TEST(Refusals, ImpossibleValuesStopTheReader)
{
    const fs::path reach = enginecase::FixtureDir("sections") / "reach" / "input";
    const struct {
        enginecase::Field field;
        std::string message;
    } rows[] = {
        {{"data712.dat", 8, 31, 10, "-1"}, "data712.dat 8 行目 31-40 桁: 河川 本川                距離標      0.200 の区間距離が負です"},
        {{"data712.dat", 8, 31, 10, "-0.001"}, "data712.dat 8 行目 31-40 桁: 河川 本川                距離標      0.200 の区間距離が負です"},
        {{"data712.dat", 9, 21, 10, "-0.5"}, "data712.dat 9 行目 21-30 桁: 河川 本川                距離標      0.200 の余裕高が負です"},
        {{"data715.dat", 1, 51, 10, "-1"}, "data715.dat 1 行目 51-60 桁: 河川 本川                距離標      1.000 の樹木群の植生幅が負です"},
        {{"data715.dat", 1, 61, 10, "-0.5"}, "data715.dat 1 行目 61-70 桁: 河川 本川                距離標      1.000 の樹木群の植生長さが負です"},
        {{"RUVANE.INP", 14, 1, 2, "-1"}, "RUVANE.INP 14 行目 1-2 桁: 断面内挿区間の数 -1 が負です"},
        {{"selmar.wrk", 1, 1, 5, "-3"}, "selmar.wrk 1 行目 1-5 桁: 計算区間の数 -3 が負です"},
        {{"data715.dat", 2, 71, 10, "-1"}, "data715.dat 2 行目 71-80 桁: 河川 本川                距離標      1.600 の樹木群の植生高さが 0 以下です"},
        {{"data715.dat", 2, 71, 10, "0"}, "data715.dat 2 行目 71-80 桁: 河川 本川                距離標      1.600 の樹木群の植生高さが 0 以下です"},
    };
    for (const auto& row : rows)
        enginecase::ExpectRefused({reach}, enginecase::Program(RUVANE_EXE), row.field, row.message);
}
