// A new data root laid out with the sample river system: every kind of river data of both
// rivers is in Master.MDB with the rivers' settings, two roots laid out alike hold the same
// bytes, a root that exists keeps its data, and a faulty sample leaves no root behind.
#include "setup/sample.h"
#include "platform/settings/settings.h"

#include "platform/jet/jet.h"
#include "platform/testing/crashfiles.h"
#include "platform/testing/scratch.h"
#include "shared/common/apppaths.h"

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
#include <iostream>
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

    // One flood in hourly values: a gauge's levels per river, and a discharge hydrograph at the
    // upstream end of each range of the flow distribution, rising from a tenth of the range's
    // discharge to that discharge and back (the riverbed run reads the values as m3/s).
    std::map<std::pair<std::string, int>, int> kinds;
    for (auto rs = master->openRecordset(
             "SELECT m.支流名, m.距離標, o.[水位・ハイドロ] AS kind, o.データ数, COUNT(s.水位) AS n, MIN(s.水位) AS low, "
             "MAX(s.水位) AS high, (SELECT 水位 FROM 水位時系列テーブル WHERE レコード情報 = o.レコード情報 AND 順序 = "
             "o.データ数) AS last, (SELECT f.流量 FROM 河川マスターテーブル AS fm INNER JOIN 流量配分テーブル AS f ON "
             "f.レコード情報 = fm.レコード情報 WHERE fm.支流名 = m.支流名 AND ABS(f.区間終点 - m.距離標) < 0.001) AS q, "
             "(SELECT MIN(p.高さ) FROM 河川マスターテーブル AS pm INNER JOIN 計画横断面図座標テーブル AS p ON "
             "p.レコード情報 = pm.レコード情報 WHERE pm.支流名 = m.支流名 AND pm.情報管理フラグ = 2 AND "
             "ABS(pm.距離標 - m.距離標) < 0.001) AS bed "
             "FROM (河川マスターテーブル AS m INNER JOIN [その他/観測水位・ハイドロテーブル] AS o ON o.レコード情報 = "
             "m.レコード情報) INNER JOIN 水位時系列テーブル AS s ON s.レコード情報 = o.レコード情報 "
             "WHERE m.情報管理フラグ = 8 GROUP BY o.レコード情報",
             jet::RecordsetType::Snapshot);
         !rs.isEOF(); rs.MoveNext()) {
        const std::string what = rs["支流名"].toString() + " " + rs["距離標"].toString();
        ++kinds[{rs["支流名"].toString(), int(rs["kind"].toLong())}];
        EXPECT_EQ(rs["n"].toLong(), 241) << what;
        EXPECT_EQ(rs["データ数"].toLong(), 241) << what;
        if (rs["kind"].toLong() == 2) {
            ASSERT_FALSE(rs["q"].isNull()) << what << ": no range of the flow distribution ends there";
            EXPECT_FLOAT_EQ(rs["high"].toSingle(), rs["q"].toSingle()) << what;
            EXPECT_NEAR(rs["low"].toDouble(), rs["q"].toDouble() / 10, rs["q"].toDouble() / 100) << what;
            EXPECT_LT(rs["last"].toDouble(), rs["q"].toDouble() / 5) << what;
        } else {
            ASSERT_FALSE(rs["bed"].isNull()) << what;
            EXPECT_GT(rs["low"].toDouble(), rs["bed"].toDouble() + 1.0) << what;
            EXPECT_LT(rs["high"].toDouble(), rs["bed"].toDouble() + 6.0) << what;
        }
    }
    EXPECT_EQ(kinds, (std::map<std::pair<std::string, int>, int>{
                         {{"水城川", 1}, 1}, {{"水城川", 2}, 2}, {{"桜井川", 1}, 1}, {{"桜井川", 2}, 1}}));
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

// A root that an earlier set-up left with its mark, into which a program stored data since:
// the next run keeps it whole under another name, says where, and lays the root out anew.
TEST_F(SampleRoot, ARootLeftUnfinishedIsSetAsideNeverRemoved)
{
    const fs::path root = dir / "r";
    ASSERT_EQ(setup(root), 0);
    const std::string sample = testsupport::ReadFile((root / "Master/Master.MDB").string());
    testsupport::WriteFile(root / ".sample-unfinished", "");
    {
        auto master = jet::Database::open((root / "Master/Master.MDB").string());
        master->execute("UPDATE 流量配分テーブル SET 流量 = 1234");
    }
    const std::string changed = testsupport::ReadFile((root / "Master/Master.MDB").string());
    const fs::path out = dir / "out.txt";
    ASSERT_EQ(setup(root, out.string()), 0) << testsupport::ReadFile(out.string());
    const fs::path aside = dir / "r.unfinished1";
    EXPECT_EQ(testsupport::ReadFile((aside / "Master/Master.MDB").string()), changed);
    EXPECT_TRUE(fs::exists(aside / ".sample-unfinished"));
    EXPECT_NE(testsupport::ReadFile(out.string()).find("it is kept as " + aside.string()), std::string::npos)
        << testsupport::ReadFile(out.string());
    EXPECT_EQ(testsupport::ReadFile((root / "Master/Master.MDB").string()), sample);
    EXPECT_FALSE(fs::exists(root / ".sample-unfinished"));
}

// A power cut anywhere in a run leaves a root that the next start takes for whole only when
// it is: once the settings name the root, or the root is there without its unfinished mark,
// every folder and file of the root is as the whole run left it (the batches written, the
// databases committed); before that, the mark or the root's absence has the next run lay it
// out again.
TEST_F(SampleRoot, APowerCutAnywhereLeavesARootWholeOrToBeLaidOutAgain)
{
    const fs::path root = dir / "r";
    setup::Options options;
    options.root = root.string();
    options.windowsDirectory = (dir / "win").string();
    std::vector<testsupport::CrashStates::State> states;
    {
        testsupport::RecordedFiles recorded(dir.string());
        setup::layOutWithSample(options, SAMPLE_DIR);
        states = recorded.states();
    }
    std::map<std::string, std::string> files;
    std::set<std::string> folders{"r"};
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        const std::string rel = fs::relative(e.path(), dir).string();
        if (e.is_directory())
            folders.insert(rel);
        else
            files[rel] = testsupport::ReadFile(e.path().string());
    }
    std::cout << "a set-up run: " << states.size() << " crash states\n";
    const std::string mark = std::string("r/") + apppaths::kUnfinishedRootMark;
    std::string failures;
    for (const auto& state : states) {
        const auto davidaz = state.files.find("win/davidaz.ini");
        const bool named = davidaz != state.files.end() && davidaz->second->find(root.string()) != std::string::npos;
        // Settings that name the root need it whole; without them the root's absence or its
        // mark has the next run lay it out again.
        if (!named && (!state.folders.count("r") || state.files.count(mark)))
            continue;
        std::map<std::string, std::string> inRoot;
        std::set<std::string> foldersInRoot;
        for (const auto& [path, bytes] : state.files)
            if (path.rfind("r/", 0) == 0)
                inRoot[path] = *bytes;
        for (const std::string& folder : state.folders)
            if (folder == "r" || folder.rfind("r/", 0) == 0)
                foldersInRoot.insert(folder);
        if (inRoot == files && foldersInRoot == folders)
            continue;
        std::string differ;
        for (const auto& [path, bytes] : files)
            if (!inRoot.count(path) || inRoot.at(path) != bytes)
                differ += " " + path;
        for (const auto& [path, bytes] : inRoot)
            if (!files.count(path))
                differ += " +" + path;
        failures += state.how + (named ? ", named:" : ":") + differ + (foldersInRoot == folders ? "" : " (folders)") + "\n";
    }
    EXPECT_EQ(failures, "");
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
