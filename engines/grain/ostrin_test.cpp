/*
 * Checks the grain engine at three depths: fixture folders run in process, the fraction routine
 * called on models built in memory, and whole runs on inputs written to a scratch folder. In the
 * last group a test can rewrite one input and run again, since the folder lasts for the whole
 * test. Texts are UTF-8 in the code and CP932 in the files, where field columns are counted in
 * bytes.
 */
#include "engines/common/testing/enginecase.h"
#include "engines/grain/ostrin.h"

#include "platform/text/cp932.h"
#include "platform/testing/scratch.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace fs = std::filesystem;
using namespace ostrin;

TEST(OstrinCases, FixtureFolders)
{
    for (const fs::path& c : enginecase::Cases("grain"))
        enginecase::RunCase(c, enginecase::InProcess(kTraits, RunOstrin));
}

// Values no bed material has stop the readers, naming the file, the line and the field: class
// boundaries that are negative or do not rise, grading sizes that are negative or fall, a
// porosity outside 0 to 1 and an exchange layer not above 0, uniform or per sample. The files
// are named as the control file names them (here with the run's folder).
TEST(OstrinCases, ImpossibleValuesStopTheReaders)
{
    // Two cases are needed because a uniform value is checked only in mode 1 and a per-sample
    // value only in mode 2. The first case reaches the uniform porosity and the per-sample
    // exchange layer, the second the reverse.
    const fs::path worked = enginecase::FixtureDir("grain") / "worked-example";
    const fs::path tributary = enginecase::FixtureDir("grain") / "tributary-sample";
    // A row replaces one field, given as file, line, first column, width and new text. The message
    // names first and last column, so column 13 with width 10 reads 13-22. A porosity of 1.000 is
    // refused because the limit is kLoosestPorosity, 0.9.
    const struct {
        fs::path inputs;
        enginecase::Field field;
        std::string message;
    } rows[] = {
        {worked, {"Kasyojou01.Dat", 2, 3, 10, "-0.100"}, "Kasyojou01.Dat 2 行目 3-12 桁: 粒径区分の境界粒径が負です"},
        {worked, {"Kasyojou01.Dat", 2, 13, 10, "0.050"}, "Kasyojou01.Dat 2 行目 13-22 桁: 粒径区分の境界粒径が前の境界粒径以下です"},
        {worked, {"Kasyojou01.Dat", 2, 23, 10, "1.000"}, "Kasyojou01.Dat 2 行目 23-32 桁: 粒径区分の境界粒径が前の境界粒径以下です"},
        {worked, {"data714.dat", 1, 51, 10, "-0.200"}, "data714.dat 1 行目 51-60 桁: 粒度分布の粒径が負です"},
        {worked, {"data714.dat", 2, 71, 10, "0.100"}, "data714.dat 2 行目 71-80 桁: 粒度分布の粒径が前の点の粒径より小さくなっています"},
        {worked, {"Kasyojou01.Dat", 1, 2, 10, "1.000"}, "Kasyojou01.Dat 1 行目 2-11 桁: 空隙率は 0 以上 0.9 以下でなければなりません"},
        {worked, {"Kasyojou01.Dat", 1, 2, 10, "-0.1"}, "Kasyojou01.Dat 1 行目 2-11 桁: 空隙率は 0 以上 0.9 以下でなければなりません"},
        {worked, {"Datakok.Dat", 3, 31, 10, "0.000"}, "Datakok.Dat 3 行目 31-40 桁: 交換層厚は 0 より大きくなければなりません"},
        {tributary, {"Dataku.Dat", 1, 31, 10, "1.200"}, "Dataku.Dat 1 行目 31-40 桁: 空隙率は 0 以上 0.9 以下でなければなりません"},
        {tributary, {"Kasyojou01.Dat", 1, 13, 10, "0.000"}, "Kasyojou01.Dat 1 行目 13-22 桁: 交換層厚は 0 より大きくなければなりません"},
    };
    for (const auto& row : rows)
        enginecase::ExpectRefused({row.inputs}, enginecase::InProcess(kTraits, RunOstrin), row.field, row.message);
}

// Fills just the fields KZAIRYO reads and bypasses the readers' checks. N classes need N + 1
// boundaries, so the list must not be empty. Both counts are taken before their vectors are moved
// from.
static OstrinModel modelOf(std::vector<float> boundaries, std::vector<std::array<float, kCurvePoints>> curves)
{
    OstrinModel m;
    m.GrainClassCount = static_cast<int>(boundaries.size()) - 1;
    m.ClassBoundary = std::move(boundaries);
    m.SampleCount = static_cast<int>(curves.size());
    m.GradingCurve = std::move(curves);
    return m;
}

TEST(Ostrin, ClassFractionsOfTheGradingCurve)
{
    struct Row {
        const char* name;
        std::vector<float> boundaries;
        std::array<float, kCurvePoints> curve;
        std::vector<float> fractions; // worked by hand
    };
    // Below d10 the curve runs straight from zero size: in the first row boundary 0.1 against d10
    // = 0.2 passes 0.1 x 0.1 / 0.2 = 0.05. That share is finer than the first class and is
    // dropped, and the rest is scaled to sum to 1, hence the divisors.
    const Row rows[] = {
        // passing 0.05, 0.5 and 1.0 at the boundaries: 0.45 and 0.5 of 0.95
        {"0.2 mm steps", {0.1f, 1.0f, 10.0f}, {0.2f, 0.4f, 0.6f, 0.8f, 1.0f, 1.2f, 1.4f, 1.6f, 1.8f, 2.0f},
         {0.45f / 0.95f, 0.5f / 0.95f}},
        // a boundary on d30 takes 0.3 exactly; 0.3 - 0.02 and 1 - 0.3 of 0.98
        {"boundary on a curve point", {0.1f, 1.5f, 10.0f}, {0.5f, 1.0f, 1.5f, 2.0f, 2.5f, 3.0f, 3.5f, 4.0f, 4.5f, 5.0f},
         {0.28f / 0.98f, 0.7f / 0.98f}},
        {"wholly in one class", {0.1f, 1.0f, 10.0f}, {0.2f, 0.25f, 0.3f, 0.35f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 0.9f},
         {1.0f, 0.0f}},
        // the coarse tail above the last boundary is dropped: 0.6 - 0.05 and 0.9 - 0.6 of 0.85
        {"coarse tail dropped", {0.1f, 1.2f, 1.8f}, {0.2f, 0.4f, 0.6f, 0.8f, 1.0f, 1.2f, 1.4f, 1.6f, 1.8f, 2.0f},
         {0.55f / 0.85f, 0.3f / 0.85f}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        OstrinModel m = modelOf(row.boundaries, {row.curve});
        EXPECT_TRUE(KZAIRYO(m).empty());
        ASSERT_EQ(m.ClassFraction[0].size(), row.fractions.size());
        for (std::size_t n = 0; n < row.fractions.size(); ++n)
            EXPECT_NEAR(m.ClassFraction[0][n], row.fractions[n], 1e-6) << n;
    }
    // Class diameters come from the boundaries alone, so no sample is needed: (0.1 + 1.0) / 2 =
    // 0.55 and (1.0 + 10.0) / 2 = 5.5.
    OstrinModel m = modelOf({0.1f, 1.0f, 10.0f}, {});
    KZAIRYO(m);
    EXPECT_EQ(m.ClassDiameter, (std::vector<float>{0.55f, 5.5f}));
}

TEST(Ostrin, SampleFinerThanEveryClassIsReturned)
{
    // The first curve ends at 0.95, below the first boundary, so it passes 1.0 at all three
    // boundaries and both class increments are 0. The second passes 0.5 at 1.0 and 1.0 at 2.0, so
    // it has a share and is not returned.
    OstrinModel m = modelOf({1.0f, 2.0f, 5.0f}, {{0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 0.9f, 0.95f},
                                                  {0.2f, 0.4f, 0.6f, 0.8f, 1.0f, 1.2f, 1.4f, 1.6f, 1.8f, 2.0f}});
    EXPECT_EQ(KZAIRYO(m), std::vector<int>{0});
    EXPECT_EQ(m.ClassFraction[0], (std::vector<float>{0.0f, 0.0f}));
}

// Writes the inputs of one run into a fresh folder and runs Ostrin there.
class OstrinRun : public ::testing::Test {
protected:
    // The order of the names is fixed by the run: conditions, samples, porosity, exchange layer,
    // then the output.
    void SetUp() override
    {
        write("OSTRIN.INP", {"Kasyojou01.Dat", "data714.dat", "Dataku.Dat", "Datakok.Dat", "Ostrin.Wrk"});
    }

    // Replaces any earlier file of that name. Binary mode keeps the CR LF endings as written on
    // every platform.
    void write(const std::string& name, const std::vector<std::string>& lines)
    {
        std::ofstream out(dir / name, std::ios::binary);
        for (const std::string& l : lines)
            out << cp932::fromUtf8(l) << "\r\n";
    }
    // Code in column 1, river in 2-20, km in 21-30, blanks to 50, then ten sizes from 0.2 to 2.0.
    // `km` must be exactly ten characters, or the curve shifts out of its fields.
    static std::string sample(const std::string& river, const std::string& km)
    {
        std::string curve;
        for (int k = 1; k <= 10; ++k)
            curve += eng::fmtF(0.2 * k, 10, 3).text();
        return "0" + eng::fmtA(river, 19) + km + std::string(20, ' ') + curve;
    }
    // `km` and `value` take ten characters each, which puts the value in columns 31-40. A blank
    // river on every line makes the reader pair lines with samples by order.
    static std::string place(const std::string& river, const std::string& km, const std::string& value)
    {
        return " " + eng::fmtA(river, 19) + km + value;
    }
    // The console is emptied first, so a test that runs twice compares only the latest output.
    int run()
    {
        std::istringstream in;
        console.str("");
        return eng::runEngine(kTraits, RunOstrin, console, in, dir.string());
    }
    // The work file's lines as UTF-8, each without its last character, the CR that getline leaves.
    std::vector<std::string> work()
    {
        std::vector<std::string> lines;
        std::istringstream text(cp932::toUtf8(testsupport::ReadFile(dir / "Ostrin.Wrk")));
        for (std::string l; std::getline(text, l);)
            lines.push_back(l.substr(0, l.size() - 1));
        return lines;
    }

    testsupport::ScratchDir scratch{"ostrin_run"};
    // Initialised from `scratch`, so it must stay declared after it.
    fs::path dir = scratch.path();
    std::ostringstream console;
};

TEST_F(OstrinRun, ModeAndClassReports)
{
    struct Row {
        const char* settings;
        const char* classes;
        const char* report;
    };
    // Column 1 holds the porosity mode and column 12 the exchange mode. The first row has 3 and 7,
    // both invalid, yet only the porosity is reported because it is settled first and stops the
    // run. A class count of 0 gets the same text as one above 20.
    const Row rows[] = {
        {"3     0.4007     0.500", " 2     0.100     1.000    10.000", " 空隙率コード ERROR, IKUGEKI= 3"},
        {"1     0.4000     0.500", " 2     0.100     1.000    10.000", " 交換層厚コード ERROR, IKOKAN= 0"},
        {"1     0.4001     0.500", " 0     0.100", " 粒径区分数が20を越えています。 0"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.report);
        write("Kasyojou01.Dat", {row.settings, row.classes});
        write("data714.dat", {sample("本川", "     1.000")});
        // All four inputs are read before the modes are known, so these files are written even
        // where no value is taken from them.
        write("Dataku.Dat", {});
        write("Datakok.Dat", {});
        EXPECT_EQ(run(), eng::kExitStopped);
        EXPECT_EQ(console.str(), std::string(row.report) + "\n SUB:INPUT \n");
        // The log holds the report alone; the stop text appears on the console. The marker file
        // remains after a stop, whereas a normal end removes it.
        EXPECT_EQ(cp932::toUtf8(testsupport::ReadFile(dir / "Ostrin.log")), std::string(row.report) + "\r\n");
        EXPECT_TRUE(fs::exists(dir / "Ostrin.err"));
    }
}

TEST_F(OstrinRun, TwentyClassesAndNoSamples)
{
    std::string boundaries;
    // Twenty classes, the most allowed, need 21 boundaries.
    for (int j = 1; j <= 21; ++j)
        boundaries += eng::fmtF(0.1 * j, 10, 3).text();
    write("Kasyojou01.Dat", {"1     0.4001     0.500", "20" + boundaries});
    write("data714.dat", {});
    write("Dataku.Dat", {});
    write("Datakok.Dat", {});
    EXPECT_EQ(run(), eng::kExitNormal);
    EXPECT_EQ(console.str(), "");
    std::vector<std::string> lines = work();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].size(), 2u + 20u * 10u);
    // The class count takes two columns and each diameter ten; the first is (0.1 + 0.2) / 2 =
    // 0.15.
    EXPECT_EQ(lines[0].substr(0, 12), "20 .1500E+00");
    EXPECT_FALSE(fs::exists(dir / "Ostrin.err"));

    write("data714.dat", {sample("本川", "     1.000")});
    EXPECT_EQ(run(), eng::kExitNormal);
    // Measured in CP932 bytes, since the river name is longer in the UTF-8 text that work()
    // returns.
    EXPECT_EQ(cp932::byteWidth(work().at(1)), 230u);
}

TEST_F(OstrinRun, FilesWithoutPlacesPairByOrder)
{
    // Mode 2 for both settings; the uniform exchange layer of 0.000 is not checked then.
    write("Kasyojou01.Dat", {"2     0.0002     0.000", " 2     0.100     1.000    10.000"});
    write("data714.dat", {sample("本川", "     1.000"), sample("支川", "     0.500")});
    write("Dataku.Dat", {place("", "          ", "     0.350"), place("", "          ", "     0.370")});
    // One line for two samples: the first takes it and the second is reported.
    write("Datakok.Dat", {place("", "          ", "     0.500")});
    EXPECT_EQ(run(), eng::kExitStopped);
    EXPECT_EQ(console.str(), " 試料の交換層厚がありません。 河川名 支川 距離標 0.500 (Datakok.Dat)\n SUB:INPUT \n");

    write("Datakok.Dat", {place("", "          ", "     0.500"), place("", "          ", "     0.600")});
    EXPECT_EQ(run(), eng::kExitNormal);
    std::vector<std::string> lines = work();
    // One heading line, then two lines per sample; the second ends with porosity and
    // exchange-layer thickness.
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[2], "     0.000     0.000     0.000     0.350     0.500");
    EXPECT_EQ(lines[4], "     0.000     0.000     0.000     0.370     0.600");
}

// The lines stand at the main river's section marks; samples elsewhere take the nearest.
TEST_F(OstrinRun, SamplesWithoutALineOfTheirOwnTakeTheNearestMark)
{
    write("Kasyojou01.Dat", {"2     0.0002     0.000", " 2     0.100     1.000    10.000"});
    // The sample at 1.350 is 0.15 from mark 1.200 and 0.05 from 1.400, so it takes 1.400. The
    // other river has no lines, so its samples search all marks: 0.500 takes 1.000 and 9.000 takes
    // 1.400.
    write("data714.dat", {sample("本川", "     1.200"), sample("本川", "     1.350"), sample("支川", "     0.500"),
                          sample("支川", "     9.000")});
    write("Dataku.Dat", {place("本川", "     1.000", "     0.350"), place("本川", "     1.200", "     0.360"),
                         place("本川", "     1.400", "     0.370")});
    write("Datakok.Dat", {place("本川", "     1.000", "     0.500"), place("本川", "     1.200", "     0.600"),
                          place("本川", "     1.400", "     0.700")});
    ASSERT_EQ(run(), eng::kExitNormal) << console.str();
    std::vector<std::string> lines = work();
    ASSERT_EQ(lines.size(), 9u);
    EXPECT_EQ(lines[2], "     0.000     0.000     0.000     0.360     0.600"); // its own mark
    EXPECT_EQ(lines[4], "     0.000     0.000     0.000     0.370     0.700"); // between marks: the nearer
    EXPECT_EQ(lines[6], "     0.000     0.000     0.000     0.350     0.500"); // a tributary: the nearest km
    EXPECT_EQ(lines[8], "     0.000     0.000     0.000     0.370     0.700");

    // A file without any line still stops, naming the sample.
    write("Dataku.Dat", {});
    EXPECT_EQ(run(), eng::kExitStopped);
    // Searched for rather than compared whole, because all four samples are reported.
    EXPECT_NE(console.str().find(" 試料の空隙率がありません。 河川名 本川 距離標 1.200 (Dataku.Dat)"), std::string::npos)
        << console.str();
}

TEST_F(OstrinRun, SampleOutsideTheClassesIsReported)
{
    // The single class spans 5 to 10 while the curve ends at 2.0. The readers accept both, and the
    // stop comes only after the fractions are computed.
    write("Kasyojou01.Dat", {"1     0.4001     0.500", " 1     5.000    10.000"});
    write("data714.dat", {sample("本川", "     1.000")});
    write("Dataku.Dat", {});
    write("Datakok.Dat", {});
    EXPECT_EQ(run(), eng::kExitStopped);
    EXPECT_EQ(console.str(), " 試料の粒度が粒径区分に入りません。 河川名 本川 距離標 1.000\n SUB:INPUT \n");
}

TEST_F(OstrinRun, MissingControlFileLeavesNoMarker)
{
    // The control file is read before the run files are opened, so this failure comes too early
    // for a marker.
    fs::remove(dir / "OSTRIN.INP");
    EXPECT_EQ(run(), eng::kExitAbnormal);
    EXPECT_FALSE(fs::exists(dir / "Ostrin.err"));
}

TEST_F(OstrinRun, SampleLimit)
{
    write("Kasyojou01.Dat", {"1     0.4001     0.500", " 2     0.100     1.000    10.000"});
    write("Dataku.Dat", {});
    write("Datakok.Dat", {});
    // Mode 1 gives every sample the uniform values, so the other files can stay empty. The limit
    // is tested before a record is stored: 1500 pass, and the next stops with its own line number.
    std::vector<std::string> samples(kMaxSamples, sample("本川", "     1.000"));
    write("data714.dat", samples);
    EXPECT_EQ(run(), eng::kExitNormal);
    samples.push_back(samples.back());
    write("data714.dat", samples);
    EXPECT_EQ(run(), eng::kExitStopped);
    EXPECT_EQ(console.str(), " 試料数の制限は 1500 です。 data714.dat 1501 行目\n SUB:INPUT \n");
}
