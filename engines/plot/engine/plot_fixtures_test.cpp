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
                       {{"flow.dsk", 4, 1, 5, "-5"}, "flow.dsk: 河川 本川                の断面 (flow.dsk 4 行目 1-5 桁)の数 -5 が負です"},
                       // A computed level no river has: its label would be asterisks.
                       {{"data7311.dat", 2, 95, 10, "12345678.9"},
                        "data7311.dat 2 行目 95-104 桁: 計算水位 12345678.9 m は河川にない高さです (-1100 m から 10100 m まで)"}});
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
                       {{"oudan.wrk", 4, 15, 5, "-4"}, "oudan.wrk: 点 (oudan.wrk 4 行目 15-19 桁)の数 -4 が負です"},
                       // A height no program writes: its label would be asterisks, its panel a line.
                       {{"oudan.wrk", 7, 8, 7, "1E30"},
                        "oudan.wrk 7 行目 8-14 桁: 点の高さ 1E30 m は河川にない高さです (-1000 m から 10000 m まで)"},
                       // A point distance no section has: its label would be asterisks.
                       {{"oudan.wrk", 7, 1, 7, "1E30"},
                        "oudan.wrk 7 行目 1-7 桁: 点の距離 1E30 m は河川にない距離です (-100000 m から 100000 m まで)"},
                       {{"oudan.wrk", 7, 15, 7, "-1.01E5"},
                        "oudan.wrk 7 行目 15-21 桁: 点の距離 -1.01E5 m は河川にない距離です (-100000 m から 100000 m まで)"},
                       {{"oudan.wrk", 7, 22, 7, "-1000.1"},
                        "oudan.wrk 7 行目 22-28 桁: 点の高さ -1000.1 m は河川にない高さです (-1000 m から 10000 m まで)"},
                       {{"oudan.wrk", 7, 36, 7, "10000.1"},
                        "oudan.wrk 7 行目 36-42 桁: 点の高さ 10000.1 m は河川にない高さです (-1000 m から 10000 m まで)"},
                       {{"data7311.dat", 2, 95, 10, "12345678.9"},
                        "data7311.dat 2 行目 95-104 桁: 計算水位 12345678.9 m は河川にない高さです (-1100 m から 10100 m まで)"}});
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

namespace {

// Every label (SY record) of the plot files a run left, with the file it stands in.
std::vector<std::string> labelsOf(const fs::path& work)
{
    std::vector<std::string> labels;
    for (const auto& e : fs::directory_iterator(work)) {
        if (e.path().extension() != ".plt")
            continue;
        for (const std::string& line : plot::splitLines(testsupport::ReadFile(e.path())))
            if (plot::recordCode(line) == plot::RecordCode::SY)
                labels.push_back(e.path().filename().string() + ": " + line);
    }
    return labels;
}

} // namespace

// The highest and lowest level (-1000 and 10000 m), distance (-1000 and 1000 km) and discharge
// (999999 m3/s) the programs store reach each plot engine through its input files, and every
// label it writes shows them: a number too wide for the look of its label widens it, and no
// label is asterisks.
TEST(PlotLabels, EveryStoredLevelDistanceAndDischargeIsWrittenWhole)
{
    using enginecase::Field;
    struct Row {
        const char* what;
        const char* fixture;
        const char* program;
        std::vector<Field> fields;
    };
    // The first section of a fixture lifted by `by` metres: its stage levels in pavlek.wrk, its
    // H.W.L. and its points' heights in oudan.wrk, each field as the writer of the file fills it.
    auto lifted = [](const char* fixture, float by) {
        const fs::path in = enginecase::FixtureDir("plot") / fixture / "input";
        std::vector<Field> f;
        auto lift = [&](const char* file, int line, int col, int width, int decimals, int count, int stride) {
            const std::string text = plot::splitLines(testsupport::ReadFile(in / file))[std::size_t(line - 1)];
            for (int k = 0; k < count; ++k) {
                const int at = col + stride * k;
                const double v = std::stod(text.substr(std::size_t(at - 1), std::size_t(width))) + by;
                f.push_back({file, line, at, width, eng::fmtFFitted(v, width, decimals, decimals, 0).text()});
            }
        };
        if (fs::exists(in / "pavlek.wrk"))
            lift("pavlek.wrk", 11, 5, 8, 3, 60, 8);
        lift("oudan.wrk", 5, 1, 8, 3, 1, 8);
        lift("oudan.wrk", 7, 8, 7, 2, 4, 14);
        return f;
    };
    auto with = [](std::vector<Field> a, const std::vector<Field>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    const Row rows[] = {
        {"profile, highest level, automatic scale", "jyudan-two-rivers", "jyudan",
         {{"flow.dsk", 5, 1, 10, "-1000.000"}, {"flow.dsk", 9, 1, 10, "1000.000"},
          {"flow.dsk", 5, 21, 10, "10000.000"}, {"data7311.dat", 2, 95, 10, "10000.000"}}},
        {"profile, lowest level, by the print area", "jyudan-two-rivers", "jyudan",
         {{"flow.dsk", 5, 1, 10, "-1000.000"}, {"flow.dsk", 9, 1, 10, "1000.000"},
          {"data7311.dat", 2, 95, 10, "-1000.000"}, {"prnarea1.dat", 1, 1, 10, "-1000.000"},
          {"prnarea1.dat", 1, 11, 10, "1000.000"}, {"prnarea1.dat", 2, 1, 10, "10000.000"},
          {"prnarea1.dat", 2, 11, 10, "-1000.000"}, {"prnarea1.dat", 4, 1, 1, "0"}}},
        {"flow capacity, widest distances and discharge", "ryuka-two-rivers", "ryuka",
         {{"hq.dsk", 4, 1, 10, "-1000.000"}, {"hq.dsk", 8, 1, 10, "1000.000"}, {"hq.dsk", 4, 21, 10, "999999.000"},
          {"hq.dsk", 5, 11, 10, "999999.000"}}},
        {"section characteristics, highest level", "yarlow-two-rivers", "yarlow",
         lifted("yarlow-two-rivers", 9985.0f)},
        {"section characteristics, lowest level", "yarlow-two-rivers", "yarlow",
         lifted("yarlow-two-rivers", -1010.0f)},
        {"section plot, highest level", "oudan-two-rivers", "oudan",
         with({{"data7311.dat", 2, 95, 10, "9999.000"}}, lifted("oudan-two-rivers", 9985.0f))},
        {"section plot, lowest level", "oudan-two-rivers", "oudan",
         with({{"data7311.dat", 2, 95, 10, "-996.000"}}, lifted("oudan-two-rivers", -1010.0f))},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const fs::path inputs = enginecase::FixtureDir("plot") / row.fixture / "input";
        enginecase::ExpectRuns({inputs}, enginecase::Program(fs::path(PLOT_BIN) / row.program), row.fields,
                               [&](const fs::path& work) {
                                   const std::vector<std::string> labels = labelsOf(work);
                                   EXPECT_FALSE(labels.empty());
                                   for (const std::string& label : labels)
                                       EXPECT_EQ(label.find('*'), std::string::npos) << label;
                               });
    }
}
