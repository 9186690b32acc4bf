// Runs each case of fixtures/plot: <case>/program names the engine, <case>/input holds the
// files it reads. Beside a plot file X, expected/X.dump is its pltdump listing (what a
// reviewer reads). VALMORA_UPDATE_GOLDEN=1 rewrites expected/ from the run.
#include "engines/common/testing/enginecase.h"
#include "engines/plot/file/plotfile.h"
#include "platform/testing/scratch.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

void updateGolden(const fs::path& caseDir, const enginecase::Outcome& outcome, const fs::path& work)
{
    if (!std::getenv("VALMORA_UPDATE_GOLDEN"))
        return;
    const fs::path expected = caseDir / "expected";
    fs::create_directories(expected);
    testsupport::WriteFile(expected / "console.txt", outcome.console);
    for (const auto& e : fs::directory_iterator(work)) {
        if (e.path().extension() != ".plt")
            continue;
        const std::string plt = testsupport::ReadFile(e.path());
        testsupport::WriteFile(expected / e.path().filename(), plt);
        testsupport::WriteFile(expected / (e.path().filename().string() + ".dump"), plot::dumpPlotFile(plt));
    }
}

// A listing is compared with the listing of its plot file; a plot file byte for byte, and none
// of its positions may be asterisks (a position that could not be written, a division by zero).
void comparePlotFile(const fs::path& expected, const fs::path& work)
{
    if (expected.extension() == ".dump") {
        EXPECT_EQ(plot::dumpPlotFile(testsupport::ReadFile(work / expected.stem())), testsupport::ReadFile(expected))
            << expected.filename();
        return;
    }
    enginecase::ExpectSameBytes(expected, work);
    for (const std::string& line : plot::splitLines(testsupport::ReadFile(work / expected.filename()))) {
        auto code = plot::recordCode(line);
        bool position = code == plot::RecordCode::PL || code == plot::RecordCode::SY ||
                        code == plot::RecordCode::KA || code == plot::RecordCode::PO;
        if (position && line.size() >= 18) { // PO headers are shorter
            EXPECT_EQ(line.substr(2, 16).find('*'), std::string::npos) << expected.filename() << ": " << line;
        }
    }
}

class PlotFixture : public ::testing::TestWithParam<fs::path> {};

} // namespace

TEST_P(PlotFixture, WritesTheExpectedFiles)
{
    std::string program = testsupport::ReadFile(GetParam() / "program");
    program.erase(program.find_last_not_of(" \r\n") + 1);
    enginecase::Options options;
    options.inputs = "input";
    options.compare = comparePlotFile;
    options.afterRun = updateGolden;
    enginecase::RunCase(GetParam(), enginecase::Program(fs::path(PLOT_BIN) / program), options);
}

INSTANTIATE_TEST_SUITE_P(Cases, PlotFixture, ::testing::ValuesIn(enginecase::Cases("plot")), enginecase::CaseName);

namespace {

// Runs the plot program on a copy of the fixture's inputs with each row's field set, and
// checks that the run stops with the row's message.
void ExpectRefusedRows(const std::string& fixture, const std::string& program,
                       const std::vector<std::pair<enginecase::Field, std::string>>& rows)
{
    const fs::path inputs = enginecase::FixtureDir("plot") / fixture / "input";
    for (const auto& [field, message] : rows)
        enginecase::ExpectRefused({inputs}, enginecase::Program(fs::path(PLOT_BIN) / program), field, message);
}

} // namespace

// A count below 0 counts nothing: every plot engine's reader refuses it, naming the file, the
// line and the columns, as it refuses a count beyond its tables.
TEST(JyudanRefusals, ImpossibleValuesStopTheReader)
{
    ExpectRefusedRows("jyudan-two-rivers", "jyudan",
                      {{{"flow.dsk", 2, 1, 5, "-1"}, "flow.dsk: 河川 (flow.dsk 2 行目 1-5 桁)の数 -1 が負です"},
                       {{"flow.dsk", 4, 1, 5, "-5"}, "flow.dsk: 河川 本川                の断面 (flow.dsk 4 行目 1-5 桁)の数 -5 が負です"}});
}

TEST(RyukaRefusals, ImpossibleValuesStopTheReader)
{
    ExpectRefusedRows("ryuka-two-rivers", "ryuka",
                      {{{"hq.dsk", 1, 1, 5, "-9"}, "hq.dsk: 断面 (hq.dsk 1 行目 1-5 桁)の数 -9 が負です"},
                       {{"hq.dsk", 1, 6, 5, "-1"}, "hq.dsk: 河川 (hq.dsk 1 行目 6-10 桁)の数 -1 が負です"}});
}

TEST(OudanRefusals, ImpossibleValuesStopTheReader)
{
    ExpectRefusedRows("oudan-two-rivers", "oudan",
                      {{{"oudan.wrk", 1, 1, 5, "-11"}, "oudan.wrk: 断面 (oudan.wrk 1 行目 1-5 桁)の数 -11 が負です"},
                       {{"oudan.wrk", 1, 6, 5, "-2"}, "oudan.wrk: 河川 (oudan.wrk 1 行目 6-10 桁)の数 -2 が負です"},
                       {{"oudan.wrk", 4, 15, 5, "-4"}, "oudan.wrk: 点 (oudan.wrk 4 行目 15-19 桁)の数 -4 が負です"}});
}

// Yarlow's area curve also interpolates between successive levels and sums the strips' areas:
// a level below the one before and a negative area stop it too.
TEST(YarlowRefusals, ImpossibleValuesStopTheReader)
{
    ExpectRefusedRows(
        "yarlow-two-rivers", "yarlow",
        {{{"pavlek.wrk", 3, 1, 5, "-2"}, "pavlek.wrk: 河川 (pavlek.wrk 3 行目 1-5 桁)の数 -2 が負です"},
         {{"pavlek.wrk", 3, 6, 5, "-11"}, "pavlek.wrk: 断面 (pavlek.wrk 3 行目 6-10 桁)の数 -11 が負です"},
         {{"pavlek.wrk", 7, 25, 5, "-60"}, "pavlek.wrk: 水位 (pavlek.wrk 7 行目 25-29 桁)の数 -60 が負です"},
         {{"pavlek.wrk", 7, 30, 5, "-3"}, "pavlek.wrk: 分割 (pavlek.wrk 7 行目 30-34 桁)の数 -3 が負です"},
         {{"pavlek.wrk", 11, 13, 8, "9.000"}, "pavlek.wrk 11 行目 13-20 桁: 断面 0.000 の水位が前の水位より低くなっています"},
         {{"pavlek.wrk", 12, 13, 8, "-5.00"}, "pavlek.wrk 12 行目 13-20 桁: 断面 0.000 の河積が負です"}});
}
