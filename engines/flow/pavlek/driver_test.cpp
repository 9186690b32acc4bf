// Whole runs on files: inputs, checks, stops and the four result files.
#include "engines/flow/pavlek/messages.h"
#include "engines/flow/pavlek/testing/stagekit.h"

#include "platform/text/cp932.h"
#include "platform/testing/scratch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

using namespace pavlek;
namespace fs = std::filesystem;

namespace {

struct RunResult {
    int exitCode = 0;
    std::string console;
};

class Case {
public:
    explicit Case(const std::string& name) : scratch_("pavlek_run_" + name), dir_(scratch_.path()) {}

    std::string path(const std::string& name) const { return (dir_ / name).string(); }
    void write(const std::string& name, const std::vector<std::string>& lines) const
    {
        eng::LineWriter w(path(name));
        for (const auto& l : lines)
            w.line(l);
    }
    // Work files of `m`, the structures and flags given, and the control file.
    // `alter` may replace any of the files before the run.
    RunResult run(const PavlekModel& m, const std::vector<std::string>& structures = {},
                  const std::vector<std::string>& flags = {}, const std::function<void(const Case&)>& alter = {}) const
    {
        kit::writeTableWrk(m, path("table.wrk"));
        kit::writePavlekWrk(m, path("pavlek.wrk"));
        write("data716.dat", structures);
        write("data71.dat", flags);
        write("PAVLEK.INP", {path("table.wrk"), "data716.dat", "pavlek.wrk  ", "data7311.dat", "flow.dsk",
                             "data7312.dat", "data7313.dat", "data71.dat", "         1"});
        if (alter)
            alter(*this);
        std::ostringstream console;
        std::istringstream input;
        RunResult r;
        r.exitCode = eng::runEngine({"PAVLEK.INP", "Pavlek.err", "Pavlek.log", true}, RunPavlek, console, input,
                                    dir_.string());
        r.console = console.str();
        return r;
    }
    bool exists(const std::string& name) const { return fs::exists(dir_ / name); }
    std::vector<std::string> lines(const std::string& name) const
    {
        std::string bytes = testsupport::ReadFile(dir_ / name);
        std::vector<std::string> out;
        for (std::size_t at = 0, cr; (cr = bytes.find("\r\n", at)) != std::string::npos; at = cr + 2)
            out.push_back(bytes.substr(at, cr - at)); // CP932 bytes: column counts are byte counts
        return out;
    }
    std::string text(const std::string& name) const
    {
        std::string all;
        for (const auto& l : lines(name))
            all += cp932::toUtf8(l) + "\n";
        return all;
    }

private:
    testsupport::ScratchDir scratch_;
    fs::path dir_;
};

PavlekModel channel(int sections = 5)
{
    return kit::makeChannel(sections, 100.0, 0.001, {{20, 0.5, 0.04, true}, {30, 0, 0.03}, {20, 0.5, 0.04, false, true}},
                            200.0, 4.0);
}

} // namespace

TEST(Run, NormalRunWritesTheFourResultFilesAndRemovesTheMarker)
{
    Case c("normal");
    PavlekModel m = channel();
    RunResult r = c.run(m, {}, {" 試験川                  0.000         0"}); // fewer flag lines than sections
    EXPECT_EQ(r.exitCode, eng::kExitNormal) << r.console;
    EXPECT_FALSE(c.exists("Pavlek.err"));
    EXPECT_NE(r.console.find("Stop - Program terminated."), std::string::npos);
    EXPECT_NE(r.console.find(text::kComputing), std::string::npos);
    EXPECT_NE(c.text("Pavlek.log").find(text::kDownstreamLevel), std::string::npos);

    auto results = c.lines("data7311.dat");
    ASSERT_EQ(results.size(), 6u);
    EXPECT_EQ(results[0].size(), 101u);
    for (std::size_t k = 1; k < results.size(); ++k) {
        EXPECT_EQ(results[k].size(), 154u);
        EXPECT_EQ(results[k].substr(84, 10), "     0.000"); // no sand-bar rise
    }
    EXPECT_EQ(results[1].substr(54, 10), "     4.000"); // the given start level
    EXPECT_EQ(results[1].substr(104, 10), "     200.0");
    for (const char* name : {"data7312.dat", "data7313.dat"}) {
        auto lines = c.lines(name);
        ASSERT_EQ(lines.size(), 6u) << name;
        EXPECT_EQ(lines[1].size(), std::string(name) == "data7312.dat" ? 59u : 149u) << name;
    }
    auto dsk = c.lines("flow.dsk");
    ASSERT_EQ(dsk.size(), 2u + 2u + 5u);
    EXPECT_EQ(dsk[1], "    1    5");
    EXPECT_EQ(dsk[3], "    5");
    EXPECT_EQ(dsk[4].size(), 90u);
}

TEST(Run, InputChecksStopWithTheirMessageAndKeepTheMarker)
{
    struct Check {
        const char* name;
        void (*spoil)(PavlekModel&);
        const char* message;
    } checks[] = {
        {"discharge", [](PavlekModel& m) { m.ReachTable[1].ReachDischarge = 0.04; }, text::kDischargeTooSmall},
        {"discount", [](PavlekModel& m) { m.coefficients.DiscountRate[2] = 0.5; }, text::kDiscountSubmerged},
        {"reversed", [](PavlekModel& m) { std::swap(m.ReachTable[1].ReachFirstSection, m.ReachTable[1].ReachLastSection); },
         text::kReachReversed},
        {"outside", [](PavlekModel& m) { m.ReachTable[1].ReachLastSection = 6; }, text::kReachBadSection},
        {"strips", [](PavlekModel& m) { m.sec(2) = kit::makeSection("0.100", 100, std::vector<kit::StripSpec>(31)); },
         text::kLimitExceeded},
    };
    for (const auto& check : checks) {
        Case c(check.name);
        PavlekModel m = channel();
        check.spoil(m);
        RunResult r = c.run(m);
        EXPECT_EQ(r.exitCode, eng::kExitStopped) << check.name;
        EXPECT_TRUE(c.exists("Pavlek.err")) << check.name;
        EXPECT_NE(r.console.find(check.message), std::string::npos) << check.name << r.console;
        EXPECT_NE(c.text("Pavlek.log").find(check.message), std::string::npos) << check.name;
        EXPECT_FALSE(c.exists("flow.dsk")) << check.name;
    }
}

// A discharge past what the fixed forms write (read as it stands, 1E+30) lifts the first
// section's level to the Froude limit far above its banks: the run stops there, naming the
// section and the level, instead of running on to a result file it cannot write.
TEST(Run, AValuePastTheRealsStopsAtItsSection)
{
    Case c("not_finite");
    RunResult r = c.run(channel(), {}, {}, [](const Case& k) {
        std::vector<std::string> table = k.lines("table.wrk");
        table[2].replace(48, 8, "  1.0E30");   // the reach's discharge, columns 49-56
        k.write("table.wrk", table);
    });
    EXPECT_EQ(r.exitCode, eng::kExitStopped) << r.console;
    EXPECT_TRUE(c.exists("Pavlek.err"));
    EXPECT_NE(r.console.find(std::string(text::kLevelAboveSection) + eng::fmtA("試験川", 19) + " 距離標      0.000(km) 水位="),
              std::string::npos)
        << r.console;
    EXPECT_FALSE(c.exists("flow.dsk"));
}

// The log gets the console's line and nothing more; the line names the river and the distances
// of the calculation section.
TEST(Run, TheDischargeStopWritesOneLineToConsoleAndLog)
{
    Case c("discharge_line");
    PavlekModel m = channel();
    m.ReachTable[1].ReachDischarge = 0.04;
    RunResult r = c.run(m, {}, {}, [](const Case& k) {
        std::vector<std::string> table = k.lines("table.wrk");
        table[2].replace(48, 8, "   0.050"); // a discharge an import keeps, written as stored
        k.write("table.wrk", table);
    });
    const std::string line = std::string(text::kDischargeTooSmall) + m.rivers[1].RiverName + " " + m.sec(1).KmLabel +
                             "(km) - " + m.sec(5).KmLabel + "(km) 流量=0.05";
    EXPECT_TRUE(r.console.ends_with(line + "\nStop - Program terminated.\n")) << r.console;
    EXPECT_TRUE(c.text("Pavlek.log").ends_with(line + "\n")) << c.text("Pavlek.log");
}

TEST(Run, BorderlineInputsPass)
{
    struct Border {
        const char* name;
        void (*set)(PavlekModel&);
    } borders[] = {
        {"discharge", [](PavlekModel& m) { m.ReachTable[1].ReachDischarge = 0.1; }},
        {"discount", [](PavlekModel& m) { m.coefficients.DiscountRate = {0, -30.0, 0.0}; }},
    };
    for (const auto& b : borders) {
        Case c(std::string("border_") + b.name);
        PavlekModel m = channel();
        b.set(m);
        EXPECT_EQ(c.run(m).exitCode, eng::kExitNormal) << b.name;
    }
}

// The mouth, with no reach below it, starts from its level whatever it is: 0.000 m is sea level.
TEST(Run, TheMouthStartsFromSeaLevel)
{
    Case c("sea_level");
    const PavlekModel m = kit::makeChannel(
        5, 100.0, 0.001, {{20, -2.5, 0.04, true}, {30, -3.0, 0.03}, {20, -2.5, 0.04, false, true}}, 200.0, 0.0);
    const RunResult r = c.run(m);
    ASSERT_EQ(r.exitCode, eng::kExitNormal) << r.console;
    EXPECT_EQ(c.lines("data7311.dat")[1].substr(54, 10), "     0.000");
    EXPECT_NE(c.text("Pavlek.log").find(text::kDownstreamLevel), std::string::npos);
}

TEST(Run, StructureListLimit)
{
    Case c("structures");
    PavlekModel m = channel(2);
    const std::string bedSill = " 他川                構造物                   9.000         5";
    std::vector<std::string> list(500, bedSill);
    EXPECT_EQ(c.run(m, list).exitCode, eng::kExitNormal);
    list.push_back(bedSill);
    RunResult r = c.run(m, list);
    EXPECT_EQ(r.exitCode, eng::kExitStopped);
    EXPECT_NE(r.console.find(std::string(text::kStructureLimit) + "  500"), std::string::npos);
    EXPECT_NE(r.console.find(eng::kPausePrompt), std::string::npos);
    EXPECT_TRUE(c.exists("Pavlek.err"));
}

TEST(Run, WeirRaisesTheLevelAtItsSection)
{
    Case c("weir");
    PavlekModel m = channel(4);
    // A weir at km 0.200 with its crest 3 m above the bed, 60 m wide.
    const eng::Formatted weir = " " + eng::fmtA("試験川", 19) + eng::fmtA("堰", 20) + eng::fmtF(0.2, 10, 3) +
                                eng::fmtI(1, 10) + eng::fmtF(3.2, 10, 3) + eng::fmtF(2, 10, 3) + eng::fmtF(0, 10, 3) +
                                eng::fmtF(0, 10, 3) + eng::fmtF(60, 10, 3);
    RunResult r = c.run(m, {weir.text()});
    ASSERT_EQ(r.exitCode, eng::kExitNormal) << r.console;
    auto results = c.lines("data7311.dat");
    const double level = std::stof(results[3].substr(54, 10));
    const double Hf = std::cbrt(std::pow(200.0 / (0.35 * 60), 2.0) / 19.6);
    EXPECT_NEAR(level, 3.2 + Hf, 2e-3);
    EXPECT_NE(c.text("Pavlek.log").find(text::kWeir), std::string::npos);
}

// A weir the bed has buried, its crest below the section's lowest point (by 1 mm, or by 1.2 m),
// is computed: drowned, it lifts the level by the velocity head of the flow over its crest,
// v = Q / (0.91 B (H - crest)), H the level the section has without it.
TEST(Run, AWeirBuriedByTheBedRaisesTheLevelByTheVelocityHeadOverItsCrest)
{
    const auto levelAtTheWeir = [](const char* name, const std::vector<std::string>& structures) {
        Case c(name);
        const RunResult r = c.run(channel(4), structures);
        EXPECT_EQ(r.exitCode, eng::kExitNormal) << r.console;
        const auto results = c.lines("data7311.dat");
        return results.size() > 3 ? std::stod(results[3].substr(54, 10)) : 0.0;
    };
    const double without = levelAtTheWeir("unweired", {});
    const double Q = 200, B = 60, g = 9.8;
    for (double crest : {0.199, -1.0}) {
        SCOPED_TRACE(crest);
        const eng::Formatted weir = " " + eng::fmtA("試験川", 19) + eng::fmtA("堰", 20) + eng::fmtF(0.2, 10, 3) +
                                    eng::fmtI(1, 10) + eng::fmtF(crest, 10, 3) + eng::fmtF(2, 10, 3) + eng::fmtF(0, 10, 3) +
                                    eng::fmtF(0, 10, 3) + eng::fmtF(B, 10, 3);
        const double v = Q / (0.91 * B * (without - crest));
        const double depth = without - crest;
        ASSERT_GT(depth / (depth + v * v / (2 * g)), 2.0 / 3.0) << "drowned";
        EXPECT_NEAR(levelAtTheWeir("buried", {weir.text()}), without + v * v / (2 * g), 2e-3);
    }
}

// A structure its section cannot hold stops the run naming it, as the riverbed run stops on the
// same structure; so does a level lifted more than 100 m above the section's highest point by a
// structure too narrow to pass the flow. The run never ends normally with such a level. Here
// the section at km 0.200 reaches from 0.200 m to 0.700 m; a structure reaches at most 100 m
// above its lowest point.
TEST(Run, AStructureOrALevelNoRiverHasStopsNamingIt)
{
    const auto structure = [](int kind, std::initializer_list<double> parameters) {
        eng::Formatted line = " " + eng::fmtA("試験川", 19) + eng::fmtA("構造物", 20) + eng::fmtF(0.2, 10, 3) +
                              eng::fmtI(kind, 10);
        for (double p : parameters)
            line = line + eng::fmtF(p, 10, 3);
        return line.text();
    };
    const std::string misfit = text::kStructureMisfit;
    const std::string tooHigh = std::string(text::kLevelAboveSection) + eng::fmtA("試験川", 19) + " 距離標      0.200(km) 水位=";
    const struct {
        const char* name;
        std::string structure;
        std::vector<std::string> named; // on the console
    } cases[] = {
        {"weir 1 mm wide", structure(1, {3.2, 2, 0, 0, 0.001}), {tooHigh, " 上限=100.700"}},
        {"weir 0.1 m wide", structure(1, {3.2, 2, 0, 0, 0.1}), {tooHigh, " 上限=100.700"}},
        {"drop structure 1 mm wide", structure(4, {1, 0.001}), {tooHigh, " 上限=100.700"}},
        {"step of 999.5 m", structure(4, {999.5, 60}), {misfit, "落差工：構造物", " 段差=999.500 上限=100.000"}},
        {"crest above the bound", structure(1, {150, 2, 0, 0, 60}), {misfit, "堰：構造物", " 堰天端高=150.000 上限=100.200"}},
        {"girder of 200 m", structure(3, {0.5, 1, 2, 200, 10, 1}) + "         1",
         {misfit, "潜水橋：構造物", " 桁の厚さ=200.000 上限=100.000"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Case run("misfit");
        const RunResult r = run.run(channel(4), {c.structure});
        EXPECT_EQ(r.exitCode, eng::kExitStopped) << r.console;
        EXPECT_TRUE(run.exists("Pavlek.err"));
        for (const std::string& part : c.named)
            EXPECT_NE(r.console.find(part), std::string::npos) << part << "\n" << r.console;
    }
}

TEST(ResultFiles, BankCodeNoteAndBendRise)
{
    PavlekModel m = channel(1);
    struct Codes {
        std::array<int, 5> c;
        const char* note;
    } cases[] = {
        {{0, 1, 3, 4, 6}, ""},
        {{0, 3, 4, 2, 6}, " 12>34 code error"},
        {{0, 0, 0, 2, 3}, " 12or34 code error"},
        {{0, 1, 2, 0, 5}, ""},
    };
    m.sec(1).SectionLevel = 10.0;
    m.sec(1).bendRise = 0.25;
    Case c("layout");
    for (const auto& k : cases) {
        m.sec(1).StripIndexOfCode = k.c;
        {
            eng::LineWriter out(c.path("data7313.dat"));
            PRINT3(m, out);
        }
        EXPECT_EQ(cp932::toUtf8(c.lines("data7313.dat")[1].substr(109)), eng::fmtA(k.note, 40));
    }
    {
        eng::LineWriter out(c.path("data7311.dat"));
        PRINT1(m, out);
        eng::LineWriter dsk(c.path("flow.dsk"));
        OUTDSK(m, dsk);
    }
    const std::string line = c.lines("data7311.dat")[1];
    EXPECT_EQ(line.substr(54, 10), "    10.000");
    EXPECT_EQ(line.substr(74, 10), "     0.250");
    EXPECT_EQ(line.substr(94, 10), "    10.250");
    EXPECT_EQ(c.lines("flow.dsk")[4].substr(60, 10), "    10.250");
    EXPECT_EQ(c.lines("flow.dsk")[4].substr(10, 10), "    10.000");

    // The discharge keeps the decimals it was given, and the levels theirs.
    const struct {
        float discharge, level;
        const char *dischargeField, *levelField;
    } values[] = {
        {0.149f, 14.505f, "     0.149", "    14.505"},
        {2.125f, 16.125f, "     2.125", "    16.125"},
        {1200.0f, 1.005f, "    1200.0", "     1.005"},
        {12345.25f, -0.5f, "  12345.25", "    -0.500"},
    };
    for (const auto& v : values) {
        m.sec(1).SectionDischarge = v.discharge;
        m.sec(1).HighWaterLevel = v.level;
        {
            eng::LineWriter out(c.path("data7311.dat"));
            PRINT1(m, out);
        }
        const std::string result = c.lines("data7311.dat")[1];
        EXPECT_EQ(result.substr(104, 10), v.dischargeField);
        EXPECT_EQ(result.substr(14, 10), v.levelField);
    }
}

TEST(Run, CountsPastTheTableLimitsStop)
{
    struct Limit {
        const char* file;
        std::vector<std::string> lines;
    } limits[] = {
        {"pavlek.wrk", {"ケース", "K", "    1 1502"}},
        {"pavlek.wrk", {"ケース", "K", "  101    5"}},
        {"table.wrk", {"    0", "  101"}},
    };
    for (const auto& l : limits) {
        Case c("limit");
        RunResult r = c.run(channel(), {}, {}, [&](const Case& k) { k.write(l.file, l.lines); });
        EXPECT_EQ(r.exitCode, eng::kExitStopped) << l.lines.back();
        EXPECT_NE(r.console.find(text::kLimitExceeded), std::string::npos) << r.console;
        EXPECT_TRUE(c.exists("Pavlek.err"));
    }
}

TEST(Run, MissingInputEndsAbnormallyWithTheMarker)
{
    Case c("missing");
    RunResult r = c.run(channel(), {}, {}, [](const Case& k) { fs::remove(k.path("data71.dat")); });
    EXPECT_EQ(r.exitCode, eng::kExitAbnormal);
    EXPECT_TRUE(c.exists("Pavlek.err"));
    EXPECT_NE(r.console.find("data71.dat"), std::string::npos);
}
