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

// Yarlow's area curve interpolates between successive levels and sums the strips' areas: a
// level below the one before and a negative area stop its reader, naming the file, the line
// and the field.
TEST(YarlowRefusals, ImpossibleValuesStopTheReader)
{
    const fs::path inputs = enginecase::FixtureDir("plot") / "yarlow-two-rivers" / "input";
    const struct {
        enginecase::Field field;
        std::string message;
    } rows[] = {
        {{"pavlek.wrk", 11, 13, 8, "9.000"}, "pavlek.wrk 11 行目 13-20 桁: 断面 0.000 の水位が前の水位より低くなっています"},
        {{"pavlek.wrk", 12, 13, 8, "-5.00"}, "pavlek.wrk 12 行目 13-20 桁: 断面 0.000 の河積が負です"},
    };
    for (const auto& row : rows)
        enginecase::ExpectRefused({inputs}, enginecase::Program(fs::path(PLOT_BIN) / "yarlow"), row.field, row.message);
}
