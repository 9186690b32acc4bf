// The same river at another datum: the reach fixture (two rivers, a confluence, a pier) with
// every level of its work files lifted in their decimal text gives the same levels, lifted.
#include "engines/flow/pavlek/pavlek.h"

#include "platform/testing/scratch.h"
#include "platform/text/cp932.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <set>
#include <sstream>

namespace fs = std::filesystem;

namespace {

std::vector<std::string> splitLines(const std::string& bytes)
{
    std::vector<std::string> out;
    std::istringstream in(bytes);
    for (std::string l; std::getline(in, l);)
        out.push_back(l);
    return out;
}

std::string joinLines(const std::vector<std::string>& lines)
{
    std::string out;
    for (const std::string& l : lines)
        out += l + "\n";
    return out;
}

// The lifts the test runs, at their ends: every run, the fixture's own too, writes a field with
// the decimals it holds at both, so that all of them start from the same river.
constexpr double kLowestLift = -100, kHighestLift = 5000;

// The field of `width` columns at `col` (1-based) raised by `lift`, right-aligned, with the
// decimals it was written with where the field holds them at every lift; a field that no longer
// fits fails the test.
void liftField(std::string& line, int col, int width, double lift)
{
    const std::size_t at = static_cast<std::size_t>(col - 1);
    ASSERT_LE(at + static_cast<std::size_t>(width), line.size()) << line;
    const std::string field = line.substr(at, static_cast<std::size_t>(width));
    const std::size_t point = field.find('.');
    ASSERT_NE(point, std::string::npos) << field;
    char text[64];
    const auto fits = [&](double value, int decimals) {
        return std::snprintf(text, sizeof text, "%.*f", decimals, value) <= width;
    };
    int decimals = static_cast<int>(field.find_last_not_of(' ') - point);
    while (decimals > 0 &&
           !(fits(std::stod(field) + kLowestLift, decimals) && fits(std::stod(field) + kHighestLift, decimals)))
        --decimals;
    std::snprintf(text, sizeof text, "%*.*f", width, decimals, std::stod(field) + lift);
    ASSERT_EQ(std::string(text).size(), static_cast<std::size_t>(width)) << text;
    line.replace(at, static_cast<std::size_t>(width), text);
}

// pavlek.wrk with every level lifted: the high-water level and crowns, the bed height, the
// stage levels, the strips' edge heights and their tree tops (not the -999 of none).
std::string liftPavlekWrk(const std::string& bytes, double lift)
{
    std::vector<std::string> l = splitLines(bytes);
    const int rivers = std::stoi(l[2].substr(0, 5)), sections = std::stoi(l[2].substr(5, 5));
    std::size_t n = 3 + static_cast<std::size_t>(rivers) + 1;
    for (int i = 1; i <= sections; ++i) {
        const int levels = std::stoi(l[n].substr(24, 5)), strips = std::stoi(l[n].substr(29, 5));
        for (int col : {1, 8, 15})
            liftField(l[n + 2], col, 7, lift);
        liftField(l[n + 2], 56, 8, lift);
        for (int k = 0; k < levels; ++k)
            liftField(l[n + 4], 5 + 8 * k, 8, lift);
        const std::size_t edges = n + 5 + 4 * static_cast<std::size_t>(strips);
        for (int j = 0; j < strips; ++j) {
            liftField(l[edges], 5 + 8 * j, 8, lift);
            liftField(l[edges + 1], 5 + 8 * j, 8, lift);
            if (std::stod(l[edges + 2].substr(static_cast<std::size_t>(5 + 9 * j), 8)) > -900)
                liftField(l[edges + 2], 6 + 9 * j, 8, lift);
        }
        n = edges + 4;
    }
    EXPECT_EQ(n, l.size());
    return joinLines(l);
}

// table.wrk with its given start levels lifted (0 starts from the reach below).
std::string liftTableWrk(const std::string& bytes, double lift)
{
    std::vector<std::string> l = splitLines(bytes);
    for (std::size_t k = 2; k < l.size(); ++k)
        if (std::stod(l[k].substr(56, 8)) != 0.0)
            liftField(l[k], 57, 8, lift);
    return joinLines(l);
}

// data716.dat with every weir's crest lifted.
std::string liftStructures(const std::string& bytes, double lift)
{
    std::vector<std::string> l = splitLines(bytes);
    for (std::string& line : l)
        if (line.size() >= 70 && std::stoi(line.substr(50, 10)) == 1)
            liftField(line, 61, 10, lift);
    return joinLines(l);
}

struct LiftedRun {
    std::vector<std::string> km;
    std::vector<double> level, computedLevel;
    std::set<std::string> notConverged; // distance marks of the head iteration's residual lines
};

// Pavlek on the reach fixture lifted by `lift`.
LiftedRun runLifted(double lift)
{
    const fs::path fixtures = fs::path(std::getenv("VALMORA_SOURCE_DIR")) / "fixtures";
    testsupport::ScratchDir scratch("pavlek_datum");
    const fs::path work = scratch.path();
    const fs::path sections = fixtures / "sections" / "reach" / "expected", flow = fixtures / "flow" / "reach" / "input";
    for (const char* name : {"PAVLEK.INP", "data71.dat"})
        fs::copy_file(flow / name, work / name);
    testsupport::WriteFile(work / "pavlek.wrk", liftPavlekWrk(testsupport::ReadFile(sections / "pavlek.wrk"), lift));
    testsupport::WriteFile(work / "table.wrk", liftTableWrk(testsupport::ReadFile(sections / "table.wrk"), lift));
    testsupport::WriteFile(work / "data716.dat", liftStructures(testsupport::ReadFile(flow / "data716.dat"), lift));
    std::ostringstream console;
    std::istringstream input;
    const int code = eng::runEngine({"PAVLEK.INP", "Pavlek.err", "Pavlek.log", true}, pavlek::RunPavlek, console,
                                    input, work.string());
    LiftedRun r;
    EXPECT_EQ(code, eng::kExitNormal) << console.str();
    const std::vector<std::string> results = splitLines(testsupport::ReadFile(work / "data7311.dat"));
    for (std::size_t k = 1; k < results.size(); ++k) {
        r.km.push_back(results[k].substr(4, 10));
        r.level.push_back(std::stod(results[k].substr(54, 10)));
        r.computedLevel.push_back(std::stod(results[k].substr(94, 10)));
    }
    for (const std::string& line : splitLines(cp932::toUtf8(testsupport::ReadFile(work / "Pavlek.log"))))
        if (const std::size_t at = line.find("(km) 水頭収束値"); at != std::string::npos)
            r.notConverged.insert(line.substr(0, at));
    if (::testing::Test::HasFailure())
        scratch.keep();
    return r;
}

} // namespace

// Every section's level moves with the datum to the millimetre, and a section that converges
// at the fixture's own datum converges at each other.
TEST(Datum, LevelsMoveWithTheDatumAndConvergenceStays)
{
    const LiftedRun base = runLifted(0);
    ASSERT_EQ(base.km.size(), 23u);
    for (double lift : {kLowestLift, 0.5, 20.0, 100.0, 1500.0, kHighestLift}) {
        SCOPED_TRACE(lift);
        const LiftedRun lifted = runLifted(lift);
        ASSERT_EQ(lifted.km, base.km);
        for (std::size_t k = 0; k < base.km.size(); ++k) {
            EXPECT_NEAR(lifted.level[k] - lift, base.level[k], 0.0011) << base.km[k];
            EXPECT_NEAR(lifted.computedLevel[k] - lift, base.computedLevel[k], 0.0011) << base.km[k];
        }
        for (const std::string& km : lifted.notConverged)
            EXPECT_TRUE(base.notConverged.count(km)) << "converges only at the fixture's datum:" << km;
    }
}
