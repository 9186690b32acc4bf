// The fixture river at another datum, through the main program's files: every level of its
// sections, points, weirs and start levels lifted in the work database, as an engineer would
// type them, saved as a case and run by the flow batch and the capacity batch with the real
// engines (Selmar, Ruvane, Pavlek, Vistel). The sections' areas, radii, perimeters and widths stay
// as they are, the levels move by the lift to the millimetre, every section that converges at the
// river's own datum converges, and the capacities stay.
#include "valmora/calc/forms/testing/kadocommtest.h"

#include "platform/files/files.h"
#include "platform/text/cp932.h"
#include "valmora/calc/document/zvcommon.h"
#include "valmora/calc/forms/ryukacommands.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <optional>
#include <set>

namespace fs = std::filesystem;
using kadocommtest::KadoCommTest;

namespace {

std::vector<std::string> fileLines(const std::string& path)
{
    std::vector<std::string> lines;
    std::ifstream in(path, std::ios::binary);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line.substr(0, line.size() - (!line.empty() && line.back() == '\r')));
    return lines;
}

struct RunResults {
    std::vector<std::string> km;
    std::vector<double> level;          // data7311.dat's computed level
    std::set<std::string> notConverged; // the distance marks of Pavlek's head residual lines
    std::vector<double> capacity;       // hq.dsk, left and right of each section
    std::vector<std::string> geometry;  // pavlek.wrk's area, radius, perimeter and width rows
};

// Every level of the reach read into the work database, lifted; a level never entered (0) stays.
void liftLevels(jet::Database& work, double lift)
{
    const std::vector<std::pair<const char*, std::vector<const char*>>> levels = {
        {"現況河道断面テーブル",
         {"現況計算水位", "計画高水位", "左岸堤防天端高", "右岸堤防天端高", "現況河床高", "左岸堤内地盤高", "右岸堤内地盤高",
          "現況左岸高水敷高", "現況右岸高水敷高"}},
        {"計画河道断面テーブル", {"計画高水位", "計画堤防天端高", "計画河床高", "計画左岸高水敷高", "計画右岸高水敷高"}},
        {"現況横断面図座標テーブル", {"高さ"}},
        {"計画横断面図座標テーブル", {"高さ"}},
        {"流量配分テーブル", {"水位"}},
        {"支流条件流量配分テーブル", {"水位"}},
    };
    for (const auto& [table, columns] : levels)
        for (const char* column : columns)
            work.execute(std::string("UPDATE ") + table + " SET " + column + " = " + column + " + ? WHERE " + column +
                             " <> 0",
                         {lift});
    // A weir's crest is a level; a drop structure's step and the other items are sizes.
    work.execute("UPDATE 河川構造物テーブル SET 項目１ = 項目１ + ? WHERE 構造物フラグ = 1", {lift});
}

class DatumRun : public KadoCommTest, public ::testing::WithParamInterface<double> {
protected:
    // Case `caseNo` saved from the work database as it stands, its flow run and its capacity run.
    RunResults saveAndRun(std::int16_t caseNo)
    {
        RunResults r;
        saveCase(caseNo);
        const std::string simulate = simulateDir(), folder = caseDir(caseNo);
        const auto runStarted = [&](const char* batch) {
            const std::string line = "cd '" + simulate + "' && '" + launcher.started().back().program + "' /c " + batch +
                                     " < /dev/null > run.txt 2>&1";
            EXPECT_EQ(std::system(line.c_str()), 0);
            return testsupport::ReadFile(simulate + "/run.txt");
        };
        {
            msg::ScriptedMessages boxes;
            EXPECT_TRUE(FlowCommands::menuCalcFlow(*comm, [](clsDoc&) { return true; }));
            EXPECT_TRUE(boxes.shown().empty()) << boxes.last().prompt;
        }
        const std::string flowConsole = runStarted("Flowbat.bat");
        for (const char* marker : {"selmar.err", "ruvane.err", "pavlek.err"})
            EXPECT_FALSE(fs::exists(fs::path(simulate) / marker)) << marker << "\n" << cp932::toUtf8(flowConsole);
        for (const std::string& line : fileLines(folder + "/pavlek.wrk"))
            for (const char* label : {"河積", "径深", "潤辺", "川幅"})
                if (cp932::toUtf8(line).starts_with(label))
                    r.geometry.push_back(cp932::toUtf8(line));
        const auto results = fileLines(folder + "/data7311.dat");
        for (std::size_t k = 1; k < results.size(); ++k) {
            r.km.push_back(results[k].substr(4, 10));
            r.level.push_back(std::stod(results[k].substr(94, 10)));
        }
        for (const std::string& line : fileLines(files::resolve(simulate + "/pavlek.log")))
            if (const std::size_t at = cp932::toUtf8(line).find("(km) 水頭収束値"); at != std::string::npos)
                r.notConverged.insert(cp932::toUtf8(line).substr(0, at));
        {
            msg::ScriptedMessages boxes;
            EXPECT_TRUE(RyukaCommands::menuCalcRKUnit(*comm, [](clsDoc&) { return true; }));
            EXPECT_TRUE(boxes.shown().empty()) << boxes.last().prompt;
        }
        const std::string capacityConsole = runStarted("VistelM.bat");
        EXPECT_FALSE(fs::exists(fs::path(simulate) / "vistel.err")) << cp932::toUtf8(capacityConsole);
        const auto hq = fileLines(folder + "/hq.dsk");
        const std::size_t rivers = hq.empty() ? 0 : std::size_t(std::stoi(hq[0].substr(5, 5)));
        for (std::size_t k = 1 + rivers; k < hq.size(); ++k)
            for (std::size_t column : {10, 20})
                r.capacity.push_back(std::stod(hq[k].substr(column, 10)));
        return r;
    }
};

} // namespace

TEST_P(DatumRun, LevelsMoveByTheLiftAndCapacitiesStay)
{
    const double lift = GetParam();
    installEngines();
    openReach();
    const RunResults base = saveAndRun(1);
    ASSERT_GT(base.km.size(), 10u);
    ASSERT_EQ(base.capacity.size(), 2 * base.km.size());

    liftLevels(*work, lift);
    const RunResults lifted = saveAndRun(2);
    ASSERT_EQ(lifted.km, base.km);
    // The sections' geometry is the same river's wherever it sits.
    ASSERT_FALSE(base.geometry.empty());
    EXPECT_EQ(lifted.geometry, base.geometry);
    // A section the run writes no level for (0) has none at any datum.
    for (std::size_t k = 0; k < base.km.size(); ++k)
        EXPECT_NEAR(lifted.level[k] - (base.level[k] == 0 ? 0 : lift), base.level[k], 0.0011) << base.km[k];
    for (const std::string& km : lifted.notConverged)
        EXPECT_TRUE(base.notConverged.count(km)) << "converges only at the river's own datum:" << km;
    // Vistel cuts a capacity down to whole tens of m3/s: within 0.5 % and that step.
    ASSERT_EQ(lifted.capacity.size(), base.capacity.size());
    for (std::size_t k = 0; k < base.capacity.size(); ++k)
        EXPECT_NEAR(lifted.capacity[k], base.capacity[k], 0.005 * std::abs(base.capacity[k]) + 10)
            << base.km[k / 2] << (k % 2 ? " 右岸" : " 左岸");
}

INSTANTIATE_TEST_SUITE_P(Lifts, DatumRun, ::testing::Values(100.0, 1500.0),
                         [](const ::testing::TestParamInfo<double>& info) { return "Plus" + std::to_string(int(info.param)); });
