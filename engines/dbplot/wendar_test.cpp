/*
 * Runs Wendar on stored fixture cases and on small section files built in a scratch folder. The
 * WendarRun tests write data712.dat, call RunWendar in process through run(), and then check the
 * exit status, the console text or fixed columns of the result files. They cover both size limits,
 * an absent section file, widths taken from piles, and the number formats of the section list.
 */
#include "engines/common/testing/enginecase.h"
#include "engines/dbplot/wendar.h"

#include "platform/text/cp932.h"
#include "platform/testing/scratch.h"

#include <array>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace fs = std::filesystem;
using namespace wendar;

TEST(WendarCases, FixtureFolders)
{
    for (const fs::path& c : enginecase::Cases("dbplot"))
        enginecase::RunCase(c, enginecase::Program(WENDAR_EXE));
}

// Every test gets its own folder with a control file, but no section file until the test writes
// one.
class WendarRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The second line is 0, so the kind is 'K' and the run reads data712.dat; data713.dat is
        // named only to fill its place.
        testsupport::WriteFile(dir / "WENDAR.INP",
                               "case\r\n0\r\ndata712.dat\r\ndata713.dat\r\noudan.wrk\r\nflow.dsk\r\ndbinf.dat\r\n");
    }

    // `count` sections of one river, each with `points` points.
    void writeSections(int count, int points)
    {
        // Binary mode keeps the CR LF endings exactly as written here.
        std::ofstream out(dir / "data712.dat", std::ios::binary);
        for (int i = 0; i < count; ++i) {
            // The name is padded as UTF-8 text and then converted, so the river field has its 19
            // bytes in CP932. Stations are 0.2 apart, starting at 0.
            out << "0" << cp932::fromUtf8(eng::fmtA("本川", 19)) << eng::fmtF(0.2 * i, 10, 3) << "\r\n";
            out << std::string(10, ' ') << eng::fmtF(15.0, 10, 3) << "\r\n";
            // The third line carries the channel width; a positive value keeps DREAD from deriving
            // one from the piles.
            out << eng::fmtF(100.0, 10, 3) << "\r\n";
            // The point count sits in columns 61-70 of the fourth line.
            out << std::string(60, ' ') << eng::fmtI(points, 10) << "\r\n";
            // Points go four to a line: 300 points take 75 lines, 5 points take one full line and
            // one with a single point, and 0 points write no line.
            for (int j = 0; j < points; j += 4) {
                for (int k = j; k < j + 4 && k < points; ++k)
                    out << " 0" << eng::fmtF(k, 10, 3) << eng::fmtF(10.0, 10, 3) << eng::fmtF(0.03, 10, 3);
                out << "\r\n";
            }
        }
    }
    int run(std::string& console)
    {
        std::ostringstream out;
        std::istringstream in; // a hidden batch: nobody answers the pause
        int status = eng::runEngine(kTraits, RunWendar, out, in, dir.string());
        console = out.str();
        return status;
    }

    // scratch must stay declared before dir, because members are initialised in declaration order
    // and dir takes its path from it.
    testsupport::ScratchDir scratch{"wendar_run"};
    fs::path dir = scratch.path();
};

TEST_F(WendarRun, SectionLimitBox)
{
    std::string console;
    // Exactly the limit must pass; sections without points keep the file small.
    writeSections(kMaxSections, 0);
    EXPECT_EQ(run(console), eng::kExitNormal);
    // The first line of oudan.wrk holds the section count and the river count, five columns each.
    EXPECT_EQ(testsupport::ReadFile(dir / "oudan.wrk").substr(0, 10), " 1500    1");

    // One section more stops the run, and the box reports the number being read, 1501, not the
    // number stored.
    writeSections(kMaxSections + 1, 0);
    EXPECT_EQ(run(console), eng::kExitStopped);
    EXPECT_EQ(console, "  ***********************************\n"
                       "  RUVANE.EXE のエラー情報\n"
                       "  断面数の制限は 1500です。\n"
                       "  読み込み断面数 1501\n"
                       "  ***********************************\n"
                       "Pause - Please enter a blank line (to continue) or a DOS command.\n"
                       "Stop - Program terminated.\n");
    // The result files of an earlier run do not survive a stopped one, nor what it wrote itself.
    for (const char* output : {"oudan.wrk", "flow.dsk", "dbinf.dat"})
        EXPECT_FALSE(fs::exists(dir / output)) << output;
}

TEST_F(WendarRun, PointLimit)
{
    std::string console;
    // 300 points pass and 301 stop the run, with the river, the station and the count in the
    // message.
    writeSections(1, kMaxPoints);
    EXPECT_EQ(run(console), eng::kExitNormal);
    writeSections(1, kMaxPoints + 1);
    EXPECT_EQ(run(console), eng::kExitStopped);
    EXPECT_NE(console.find("横断座標数が制限を越えています。MAX= 300 本川                    0.000  301"),
              std::string::npos)
        << console;
}

TEST_F(WendarRun, MissingSectionFileEndsAbnormally)
{
    std::string console;
    // No section file was written, so opening it fails; this must end with the abnormal status,
    // not the stopped status of a limit box.
    EXPECT_EQ(run(console), eng::kExitAbnormal);
    EXPECT_NE(console.find("data712.dat: ファイルを開けません"), std::string::npos) << console;
}

// A blank channel width comes from the piles in the unit the section table builder finds for
// the file: piles 100 m apart give 100 m whether the file holds them in metres or in km.
TEST_F(WendarRun, ChannelWidthFromPilesInMetresOrKilometres)
{
    // The four values are x and y of the first pile, then x and y of the second: (0, 100) and
    // (100, 100) lie 100 apart, and the second set is the same in kilometres.
    for (std::array<double, 4> piles : {std::array<double, 4>{0, 100, 100, 100}, std::array<double, 4>{0, 0.1, 0.1, 0.1}}) {
        SCOPED_TRACE(piles[2]);
        eng::Formatted text = "0" + cp932::fromUtf8(eng::fmtA("本川", 19)) + eng::fmtF(0.0, 10, 3) + eng::fmtF(0.0, 10, 3);
        for (double p : piles)
            text += eng::fmtF(p, 10, 3);
        // The empty third line is the blank channel width that sends DREAD to the piles.
        text += "\r\n" + std::string(10, ' ') + eng::fmtF(15.0, 10, 3) + "\r\n\r\n" + std::string(60, ' ') +
                eng::fmtI(2, 10) + "\r\n";
        for (double x : {0.0, 100.0})
            text += " 0" + eng::fmtF(x, 10, 3) + eng::fmtF(10.0, 10, 3) + eng::fmtF(0.03, 10, 3);
        testsupport::WriteFile(dir / "data712.dat", text.text() + "\r\n");
        std::string console;
        ASSERT_EQ(run(console), eng::kExitNormal) << console;
        std::string list = testsupport::ReadFile(dir / "dbinf.dat");
        // The first line of the list is the case line, so the section starts after the first CR
        // LF.
        std::string section = list.substr(list.find("\r\n") + 2);
        // The label and four pile fields take 50 columns and four levels another 40, so the
        // channel width starts at offset 90.
        EXPECT_EQ(section.substr(90, 10), "   100.000") << section;
        EXPECT_NE(testsupport::ReadFile(dir / "oudan.wrk").find("   0.000   0.000 100.000\r\n"), std::string::npos);
    }
}

// The section panel, the data program's editors and its import take pile coordinates a thousand
// km either side of the zone's origin: the list writes them in its ten columns with the
// decimals that fit, each read back as itself.
TEST_F(WendarRun, PileCoordinatesOfEveryStoredSizeAreListed)
{
    const std::array<const char*, 4> piles = {"-1000000.0", "1000000.00", "-99999.123", "  0.125"};
    eng::Formatted text = "0" + cp932::fromUtf8(eng::fmtA("本川", 19)) + eng::fmtF(0.0, 10, 3) + eng::fmtF(0.0, 10, 3);
    // Each text is padded on the left to ten columns, so the file holds these exact digits and not
    // a reformatted number.
    for (const char* p : piles)
        text += std::string(10 - std::string(p).size(), ' ') + p;
    text += "\r\n" + std::string(10, ' ') + eng::fmtF(15.0, 10, 3) + "\r\n" + eng::fmtF(100.0, 10, 3) + "\r\n" +
            std::string(60, ' ') + eng::fmtI(2, 10) + "\r\n";
    for (double x : {0.0, 100.0})
        text += " 0" + eng::fmtF(x, 10, 3) + eng::fmtF(10.0, 10, 3) + eng::fmtF(0.03, 10, 3);
    testsupport::WriteFile(dir / "data712.dat", text.text() + "\r\n");
    std::string console;
    ASSERT_EQ(run(console), eng::kExitNormal) << console;
    const std::string list = testsupport::ReadFile(dir / "dbinf.dat");
    const std::size_t from = list.find("\r\n") + 2;
    const eng::FixedRecord section(list.substr(from, list.find("\r\n", from) - from));
    const double want[] = {-1000000.0, 1000000.0, -99999.123, 0.125};
    // Pile fields start at column 11, after the label. Both sides are narrowed to float because
    // the model holds the piles as floats, and -99999.123 has no exact float value.
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(float(section.real8(11 + 10 * k, 10)), float(want[k])) << section.raw(11 + 10 * k, 10);
}

// The section list carries a flow area with the decimals the section file gives it.
TEST_F(WendarRun, FlowAreaKeepsItsDecimals)
{
    // The expected texts show the rule: 300.0 is listed with one decimal, while 0.149 and
    // 99999.125 keep all three.
    const struct {
        double area;
        const char* listed;
    } areas[] = {{1234.567, "  1234.567"}, {0.149, "     0.149"}, {300.0, "     300.0"}, {99999.125, " 99999.125"}};
    eng::Formatted text;
    for (std::size_t i = 0; i < std::size(areas); ++i) {
        // On the fourth line the flow area takes columns 41-50 and the point count columns 61-70,
        // with ten blanks between.
        text += "0" + cp932::fromUtf8(eng::fmtA("本川", 19)) + eng::fmtF(0.2 * double(i), 10, 3) + "\r\n" +
                std::string(10, ' ') + eng::fmtF(15.0, 10, 3) + "\r\n" + eng::fmtF(100.0, 10, 3) + "\r\n" +
                std::string(40, ' ') + eng::fmtF(areas[i].area, 10, 3) + std::string(10, ' ') + eng::fmtI(2, 10) +
                "\r\n";
        for (double x : {0.0, 100.0})
            text += " 0" + eng::fmtF(x, 10, 3) + eng::fmtF(10.0, 10, 3) + eng::fmtF(0.03, 10, 3);
        text += "\r\n";
    }
    testsupport::WriteFile(dir / "data712.dat", text.text());
    std::string console;
    ASSERT_EQ(run(console), eng::kExitNormal) << console;
    std::istringstream list(testsupport::ReadFile(dir / "dbinf.dat"));
    std::string line;
    // Drops the case line, so that the next lines pair with the areas in order.
    std::getline(list, line);
    for (const auto& a : areas) {
        ASSERT_TRUE(std::getline(list, line));
        // The area is the last field: a ten-column label, four piles and seven values come before
        // it, 120 columns in all.
        EXPECT_EQ(line.substr(120, 10), a.listed);
    }
}
