// Ruvane then Pavlek on the reach fixture: the four result files against their golden copies.
// Layouts are compared byte for byte; numbers that come out of an iteration may differ by two
// units of their last decimal.
#include "engines/common/testing/enginecase.h"
#include "platform/testing/scratch.h"
#include "platform/text/cp932.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::vector<std::string> lines(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::vector<std::string> out;
    std::string l;
    while (std::getline(in, l))
        out.push_back(l);
    return out;
}

std::vector<std::string> tokens(const std::string& line)
{
    std::istringstream s(line);
    std::vector<std::string> out;
    for (std::string t; s >> t;)
        out.push_back(t);
    return out;
}

// Two units of the last decimal of `t` when it is a plain number, else -1.
double tolerance(const std::string& t)
{
    char* end = nullptr;
    std::strtod(t.c_str(), &end);
    if (end != t.c_str() + t.size())
        return -1;
    auto point = t.find('.');
    int decimals = point == std::string::npos ? 0 : static_cast<int>(t.size() - point - 1);
    return 2.0 * std::pow(10.0, -decimals) + 1e-9;
}

void expectSameFile(const fs::path& expected, const fs::path& got)
{
    const auto want = lines(expected), have = lines(got);
    ASSERT_EQ(want.size(), have.size()) << got;
    for (std::size_t n = 0; n < want.size(); ++n) {
        EXPECT_EQ(want[n].size(), have[n].size()) << got.filename() << " line " << n + 1;
        const auto a = tokens(want[n]), b = tokens(have[n]);
        ASSERT_EQ(a.size(), b.size()) << got.filename() << " line " << n + 1;
        for (std::size_t k = 0; k < a.size(); ++k) {
            if (a[k] == b[k])
                continue;
            const double tol = tolerance(a[k]);
            EXPECT_TRUE(tol > 0 && tolerance(b[k]) > 0 && std::fabs(std::stod(a[k]) - std::stod(b[k])) <= tol)
                << got.filename() << " line " << n + 1 << ": " << a[k] << " vs " << b[k];
        }
    }
}

} // namespace

TEST(Chain, RuvaneThenPavlekOnTheReachFixture)
{
    const fs::path fixtures = fs::path(std::getenv("VALMORA_SOURCE_DIR")) / "fixtures";
    testsupport::ScratchDir scratch("pavlek_chain");
    const fs::path work = scratch.path();
    fs::copy(fixtures / "sections" / "reach" / "input", work, fs::copy_options::recursive);
    fs::copy(fixtures / "flow" / "reach" / "input", work, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    const std::string cd = "cd '" + work.string() + "' && ";
    ASSERT_EQ(std::system((cd + RUVANE_EXE " < /dev/null > ruvane.txt").c_str()), 0);
    ASSERT_EQ(std::system((cd + PAVLEK_EXE " < /dev/null > console.txt").c_str()), 0);
    EXPECT_FALSE(fs::exists(work / "Pavlek.err"));
    for (const char* name : {"flow.dsk", "data7311.dat", "data7312.dat", "data7313.dat"})
        expectSameFile(fixtures / "flow" / "reach" / "expected" / name, work / name);
    if (HasFailure())
        scratch.keep();
}

namespace {

// Ruvane then Pavlek as the flow batch runs them.
enginecase::Engine Chain()
{
    return enginecase::InTurn({enginecase::Program(RUVANE_EXE), enginecase::Program(PAVLEK_EXE)});
}

} // namespace

// The point editors store a point up to 0.5 m behind the one before, and a surveyed undercut
// bank steps back: such a section runs through both engines. 0.2 m behind gives the results
// of the section without the step to a few per cent (3.284 against 3.294 m/s at 0.000 km); a
// point 1 mm behind the one before at its height is dropped by the compression, as the same
// point at the same distance is.
TEST(Chain, PointsThatStepBackRunAsTheSectionWithoutTheStep)
{
    const fs::path fixtures = fs::path(std::getenv("VALMORA_SOURCE_DIR")) / "fixtures";
    const std::vector<fs::path> inputs = {fixtures / "sections" / "reach" / "input", fixtures / "flow" / "reach" / "input"};
    const fs::path golden = fixtures / "flow" / "reach" / "expected";
    // Section 0.000: its fifth point 0.2 m behind the fourth at 50.000 m.
    enginecase::ExpectRuns(inputs, Chain(), {{"data712.dat", 6, 3, 10, "49.800"}}, [&](const fs::path& work) {
        const auto want = lines(golden / "data7311.dat"), have = lines(work / "data7311.dat");
        ASSERT_EQ(want.size(), have.size());
        for (std::size_t n = 1; n < want.size(); ++n) {
            const auto a = tokens(want[n]), b = tokens(have[n]);
            ASSERT_EQ(a.size(), b.size()) << "line " << n + 1;
            for (std::size_t k = 1; k < a.size(); ++k)
                EXPECT_NEAR(std::stod(b[k]), std::stod(a[k]), 0.03 * std::fabs(std::stod(a[k])) + 0.01)
                    << "line " << n + 1 << " field " << k + 1;
        }
        EXPECT_EQ(tokens(have[1])[7], "3.284");
    });
    // Its third point 1 mm behind the second, at the same height 13.000, and at the second's
    // distance.
    std::map<std::string, std::string> atTheSameDistance;
    const char* const results[] = {"table.wrk", "pavlek.wrk", "oudan.wrk", "flow.dsk", "data7311.dat", "data7312.dat"};
    enginecase::ExpectRuns(inputs, Chain(), {{"data712.dat", 5, 67, 10, "5.000"}}, [&](const fs::path& work) {
        for (const char* name : results)
            atTheSameDistance[name] = testsupport::ReadFile(work / name);
    });
    enginecase::ExpectRuns(inputs, Chain(), {{"data712.dat", 5, 67, 10, "4.999"}}, [&](const fs::path& work) {
        for (const char* name : results)
            EXPECT_EQ(testsupport::ReadFile(work / name), atTheSameDistance[name]) << name;
    });
}

// A discharge goes through the section table builder to the flow engine with the decimals the
// network engine wrote: the tributary's 0.149 m3/s is computed as 0.149, not as 0.1.
TEST(Chain, ADischargeReachesTheFlowEngineWithItsDecimals)
{
    const fs::path fixtures = fs::path(std::getenv("VALMORA_SOURCE_DIR")) / "fixtures";
    const std::vector<fs::path> inputs = {fixtures / "sections" / "reach" / "input", fixtures / "flow" / "reach" / "input"};
    enginecase::ExpectRuns(inputs, Chain(), {{"selmar.wrk", 4, 11, 8, "0.149"}}, [&](const fs::path& work) {
        EXPECT_EQ(lines(work / "table.wrk")[4].substr(48, 8), "   0.149");
        const std::string log = cp932::toUtf8(testsupport::ReadFile(work / "Pavlek.log"));
        EXPECT_NE(log.find("設定流量     0.149 (m3/s)"), std::string::npos) << log;
    });
}

// Values the flow's arithmetic cannot mean stop Pavlek in its readers, naming the file, the
// line and the field. An interval of 0, a confluence width of 0 and a pier coefficient of 0
// keep their meanings.
TEST(Refusals, ImpossibleValuesStopTheReader)
{
    const std::vector<fs::path> inputs = {enginecase::FixtureDir("sections") / "reach" / "expected",
                                          enginecase::FixtureDir("flow") / "reach" / "input"};
    const struct {
        enginecase::Field field;
        std::string message;
    } rows[] = {
        {{"pavlek.wrk", 28, 15, 10, "-1.000"}, " pavlek.wrk 28 行目 15-24 桁: 区間距離が負です"},
        {{"pavlek.wrk", 28, 15, 10, "-200.000"}, " pavlek.wrk 28 行目 15-24 桁: 区間距離が負です"},
        {{"pavlek.wrk", 11, 13, 8, "9.000"}, " pavlek.wrk 11 行目 13-20 桁: 水位が前の水位より低くなっています"},
        {{"pavlek.wrk", 12, 61, 8, "-1.00"}, " pavlek.wrk 12 行目 61-68 桁: 河積が負です"},
        {{"pavlek.wrk", 16, 61, 8, "-0.001"}, " pavlek.wrk 16 行目 61-68 桁: 径深が負です"},
        {{"pavlek.wrk", 20, 61, 8, "-1.000"}, " pavlek.wrk 20 行目 61-68 桁: 潤辺が負です"},
        {{"pavlek.wrk", 23, 61, 8, "-1.000"}, " pavlek.wrk 23 行目 61-68 桁: 川幅が負です"},
        {{"table.wrk", 5, 65, 7, "-1.0"}, " table.wrk 5 行目 65-71 桁: 合流部の川幅が負です"},
        {{"table.wrk", 5, 79, 7, "-120.0"}, " table.wrk 5 行目 79-85 桁: 合流部の川幅が負です"},
        {{"data716.dat", 1, 71, 10, "-60.000"}, " data716.dat 1 行目 71-80 桁: 第一橋               のピアの上流側の水路幅が負です"},
        {{"data716.dat", 1, 91, 10, "-1.500"}, " data716.dat 1 行目 91-100 桁: 第一橋               のピア１基の幅が負です"},
        {{"data716.dat", 1, 101, 10, "-3"}, " data716.dat 1 行目 101-110 桁: 第一橋               のピア本数が負です"},
    };
    for (const auto& row : rows)
        enginecase::ExpectRefused(inputs, enginecase::Program(PAVLEK_EXE), row.field, row.message);
}
