// A new data root laid out with the sample river system: every kind of river data of both
// rivers is in Master.MDB with the rivers' settings, two roots laid out alike hold the same
// bytes, a root that exists keeps its data, and a faulty sample leaves no root behind.
#include "setup/sample.h"
#include "platform/settings/settings.h"

#include "platform/jet/jet.h"
#include "platform/testing/scratch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <random>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <filesystem>
#include <map>

namespace fs = std::filesystem;

namespace {

const char* const kDatabases[] = {"Master/Master.MDB",          "Master/Kasen.mdb",
                                  "Master/ZvC.mdb",             "Master/Exchange.mdb",
                                  "河道データ/WorkData/work.MDB", "河道データ/WorkData/index.MDB",
                                  "河道データ/WorkData/result.MDB"};

class SampleRoot : public ::testing::Test {
protected:
    testsupport::ScratchDir scratch{"sample"};
    fs::path dir = scratch.path();
    void SetUp() override
    {
        fs::create_directories(dir / "win");
        ::setenv("VALMORA_WINDIR", (dir / "win").c_str(), 1);
    }
    int setup(const fs::path& root, const std::string& out = "/dev/null")
    {
        return std::system((std::string(SETUP_PROGRAM) + " --sample '" + root.string() + "' > '" + out + "' 2>&1").c_str());
    }
};

} // namespace

TEST_F(SampleRoot, HoldsEveryKindOfBothRiversWithTheirSettings)
{
    const fs::path root = dir / "r";
    ASSERT_EQ(setup(root, (dir / "out.txt").string()), 0) << testsupport::ReadFile((dir / "out.txt").string());
    auto master = jet::Database::open((root / "Master/Master.MDB").string());

    // Records by river and kind: flow distribution 1 ... observed levels 8, plan levees 9.
    std::map<std::pair<std::string, int>, long> records;
    for (auto rs = master->openRecordset("SELECT 支流名, 情報管理フラグ, COUNT(*) AS n FROM 河川マスターテーブル "
                                         "GROUP BY 支流名, 情報管理フラグ",
                                         jet::RecordsetType::Snapshot);
         !rs.isEOF(); rs.MoveNext())
        records[{rs["支流名"].toString(), int(rs["情報管理フラグ"].toLong())}] = rs["n"].toLong();
    auto count = [&records](const std::string& river, int flag) { return records[{river, flag}]; };
    for (const std::string river : {"水城川", "桜井川"})
        for (int flag = 1; flag <= 9; ++flag)
            EXPECT_GT(count(river, flag), 0) << river << " " << flag;
    // Sections every 200 m: 20 km and 6 km, planned once, surveyed in two years.
    EXPECT_EQ(count("水城川", 2), 101);
    EXPECT_EQ(count("水城川", 3), 202);
    EXPECT_EQ(count("桜井川", 3), 62);
    // Stored as the imports store them: the kinds whose files carry no survey year without
    // one, the flow distributions without a distance mark either; a reach of any year
    // holds them.
    EXPECT_EQ(master->scalar("SELECT COUNT(*) FROM 河川マスターテーブル WHERE 情報管理フラグ IN (1, 4, 6, 7, 8) AND "
                             "測量年度 IS NOT NULL")
                  .toLong(),
              0);
    EXPECT_EQ(master->scalar("SELECT COUNT(*) FROM 河川マスターテーブル WHERE 情報管理フラグ = 1 AND 距離標 IS NOT NULL").toLong(), 0);
    EXPECT_GT(master->scalar("SELECT MIN(座標数) FROM 現況河道断面テーブル").toLong(), 100);
    EXPECT_LE(master->scalar("SELECT MAX(座標数) FROM 現況河道断面テーブル").toLong(), 500);

    // The settings of the form on every row: the tributary joins the main river at 8.0 km.
    EXPECT_EQ(master->scalar("SELECT COUNT(*) FROM 河川マスターテーブル WHERE 本流名 IS NULL OR 本流名 <> '水城川'").toLong(), 0);
    auto info = master->openRecordset("SELECT * FROM 河川情報テーブル WHERE 支流名 = '桜井川'", jet::RecordsetType::Snapshot);
    ASSERT_FALSE(info.isEOF());
    EXPECT_EQ(info["下流端接続河川名"].toString(), "水城川");
    EXPECT_FLOAT_EQ(info["下流側接続地点"].toSingle(), 8.0f);
    // One structure of each kind, the bridge with its piers.
    // The kinds the riverbed run takes: weir, pier, submerged bridge, drop structure.
    EXPECT_EQ(master->scalar("SELECT COUNT(DISTINCT 構造物フラグ) FROM 河川構造物テーブル").toLong(), 4);
    EXPECT_EQ(master->scalar("SELECT COUNT(*) FROM 河川構造物テーブル WHERE 構造物フラグ > 4").toLong(), 0);
    // A bed-material record at every section.
    EXPECT_EQ(count("水城川", 4), 101);
    EXPECT_EQ(count("桜井川", 4), 31);
    EXPECT_EQ(master->scalar("SELECT 項目７ FROM 河川構造物テーブル WHERE 構造物フラグ = 2").toLong(), 6);
    EXPECT_EQ(master->scalar("SELECT COUNT(*) FROM 水位時系列テーブル").toLong(), 96);
}

TEST_F(SampleRoot, TwoRootsHoldTheSameBytesAndAnExistingRootKeepsItsData)
{
    ASSERT_EQ(setup(dir / "a"), 0);
    ASSERT_EQ(setup(dir / "b"), 0);
    for (const char* db : kDatabases)
        EXPECT_EQ(testsupport::ReadFile((dir / "a" / db).string()), testsupport::ReadFile((dir / "b" / db).string())) << db;

    // The root exists: what its master holds stays, and no second copy of the sample comes.
    {
        auto master = jet::Database::open((dir / "a/Master/Master.MDB").string());
        master->execute("DELETE FROM 河川構造物テーブル WHERE 構造物フラグ = 5");
    }
    const std::string before = testsupport::ReadFile((dir / "a/Master/Master.MDB").string());
    const fs::path out = dir / "again.txt";
    ASSERT_EQ(setup(dir / "a", out.string()), 0);
    EXPECT_EQ(testsupport::ReadFile((dir / "a/Master/Master.MDB").string()), before);
    EXPECT_NE(testsupport::ReadFile(out.string()).find("the sample is not imported"), std::string::npos);
}

// Runs killed at random moments (SIGKILL), each followed by a rerun: the root ends whole,
// with the same bytes as a root laid out in one go, and nothing of the killed run is left.
TEST_F(SampleRoot, ARunKilledAnywhereIsLaidOutWholeByTheNextRun)
{
    const auto started = std::chrono::steady_clock::now();
    ASSERT_EQ(setup(dir / "whole"), 0);
    const auto oneRun = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started);
    const fs::path root = dir / "r";
    std::mt19937 random(20261214);
    std::uniform_int_distribution<long> moment(0, long(oneRun.count()));
    // A run takes a second or two: a few kills, each with its whole rerun.
    for (int attempt = 1; attempt <= 5; ++attempt) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            const int null = ::open("/dev/null", O_WRONLY);
            ::dup2(null, 1);
            ::dup2(null, 2);
            ::execl(SETUP_PROGRAM, SETUP_PROGRAM, "--sample", root.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::usleep(useconds_t(moment(random)));
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);

        ASSERT_EQ(setup(root), 0) << attempt;
        for (const char* db : kDatabases)
            EXPECT_EQ(testsupport::ReadFile((root / db).string()), testsupport::ReadFile((dir / "whole" / db).string()))
                << db << ", attempt " << attempt;
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, (std::vector<std::string>{"r", "whole", "win"})) << attempt;
        EXPECT_EQ(std::distance(fs::directory_iterator(root), {}), std::distance(fs::directory_iterator(dir / "whole"), {}))
            << attempt;
        fs::remove_all(root);
    }
}

TEST_F(SampleRoot, AFaultySampleLeavesNoRootAndNamesTheFile)
{
    // The sample with its flow distribution of the main river cut short in the discharge.
    const fs::path sample = dir / "sample";
    fs::copy(SAMPLE_DIR, sample);
    std::string flow = testsupport::ReadFile((sample / "mizuki.ryuryo").string());
    flow.replace(flow.find("  1500.000"), 10, "  15OO.000");
    testsupport::WriteFile(sample / "mizuki.ryuryo", flow);

    // The settings keep naming the root the user had.
    const std::string davidaz = (dir / "win" / "davidaz.ini").string();
    ASSERT_TRUE(settings::writeString(davidaz, "DUZOZ", "ROOT_DIR", (dir / "old").string()));
    const fs::path root = dir / "r";
    try {
        setup::layOutWithSample({root.string(), "", (dir / "win").string()}, sample.string());
        ADD_FAILURE() << "the faulty sample was imported";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("mizuki.ryuryo"), std::string::npos) << e.what();
    }
    EXPECT_FALSE(fs::exists(root));
    EXPECT_EQ(settings::readString(davidaz, "DUZOZ", "ROOT_DIR", ""), (dir / "old").string());
}
