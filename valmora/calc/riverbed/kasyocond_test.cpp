#include "valmora/calc/riverbed/testing/calctest.h"
#include "valmora/calc/riverbed/kasyocond.h"
#include "platform/files/replace.h"
#include "platform/msg/testing/msg_script.h"
#include "platform/testing/crashfiles.h"

#include <filesystem>

using calctest::RootTest;

namespace {

class KasyoCondTest : public RootTest {
protected:
    void SetUp() override
    {
        RootTest::SetUp();
        std::filesystem::create_directories(caseDir(2));
    }
    // A set saved as a new set of case 2 under a title.
    std::unique_ptr<clsKasyoCond> newSet(const std::string& title)
    {
        auto set = std::make_unique<clsKasyoCond>(env());
        EXPECT_EQ(set->DBNew(), 0);
        EXPECT_EQ(set->Title(title), 0);
        EXPECT_EQ(set->DBSaveNew(2), 0);
        return set;
    }
};

} // namespace

TEST_F(KasyoCondTest, NewSetLiesInTheNextNumberedFolder)
{
    auto set = newSet("T1");
    const int number = calctest::SetNumber(set->DirSrc());
    ASSERT_GT(number, 0) << set->DirSrc();
    const std::string dir = calctest::SetDir(caseDir(2), number);
    EXPECT_EQ(set->DirSrc(), dir);
    EXPECT_EQ(set->PathSrc(), dir + "ZvC.mdb");
    EXPECT_TRUE(std::filesystem::exists(set->PathSrc()));
    EXPECT_EQ(set->Path_OstrinWrk(), dir + "Ostrin.Wrk");
    EXPECT_EQ(set->Path_Kasyores03Dat(), dir + "Kasyores03.Dat");
    EXPECT_EQ(set->Path_Kasyojou02Dat(), dir + "Kasyojou02.Dat");
    EXPECT_EQ(set->Path_TobrinChk(), dir + "Tobrin.Chk");

    clsKasyoCond opened(env());
    ASSERT_EQ(opened.DBLoad(set->PathSrc()), 0);
    EXPECT_EQ(opened.Title(), "T1");
    EXPECT_EQ(opened.Major(), 1);
    EXPECT_EQ(opened.RyukeiNum(), 11);

    // Folders in use are skipped: the next set of the run takes the number after.
    std::filesystem::create_directories(calctest::SetDir(caseDir(2), number + 1));
    auto second = newSet("T2");
    EXPECT_EQ(second->DirSrc(), calctest::SetDir(caseDir(2), number + 2));
}

// A new set and a power cut: once its ＯＫ returned every cut leaves the set whole in its
// folder; before, a cut leaves the case with the set whole or with none once the start has
// removed what was being made, never an empty set folder.
TEST_F(KasyoCondTest, ANewSetIsWholeOrAbsentAfterAnyPowerCut)
{
    auto set = std::make_unique<clsKasyoCond>(env());
    ASSERT_EQ(set->DBNew(), 0);
    ASSERT_EQ(set->Title("T1"), 0);
    std::vector<testsupport::CrashStates::State> during, after;
    {
        testsupport::RecordedFiles recorded(caseDir(2));
        ASSERT_EQ(set->DBSaveNew(2), 0);
        after = recorded.statesNow();
        during = recorded.states();
    }
    const std::string name = std::filesystem::path(set->DirSrc()).parent_path().filename().string();
    const auto check = [&](bool saved) {
        return [&, saved](const std::string& caseFolder) {
            files::sweepTreesBeingMade(caseFolder);
            std::vector<std::string> found;
            for (const auto& entry : std::filesystem::directory_iterator(caseFolder))
                found.push_back(entry.path().filename().string());
            if (found.empty())
                return std::string(saved ? "the set is lost" : "");
            if (found != std::vector<std::string>{name})
                return "left " + found.front();
            clsKasyoCond opened(env());
            msg::ScriptedMessages boxes;
            return opened.DBLoad(caseFolder + "/" + name + "/ZvC.mdb") == 0 && opened.Title() == "T1" ? std::string()
                                                                                                       : "the set is not whole";
        };
    };
    testsupport::ScratchDir crash("kasyocond_crash");
    EXPECT_EQ(testsupport::checkEachState(after, crash.path(), "data_02", check(true)), "");
    EXPECT_EQ(testsupport::checkEachState(during, crash.path(), "data_02", check(false)), "");
}

// Sizes, λ and a keep every digit a single holds, not seven.
TEST_F(KasyoCondTest, ItemsKeepEveryDigitOfTheirSingle)
{
    auto set = newSet("T1");
    ASSERT_EQ(set->Ryukei(3, 12345678.0f), 0);
    ASSERT_EQ(set->Kugekiritu_ramda(0.41234567f), 0);
    ASSERT_EQ(set->Kokansoatu_a(1.0000001f), 0);
    ASSERT_EQ(set->DBSave(), 0);
    clsKasyoCond full(env());
    ASSERT_EQ(full.DBLoad(set->PathSrc()), 0);
    EXPECT_EQ(full.Ryukei(3), 12345678.0f);
    EXPECT_EQ(full.Kugekiritu_ramda(), 0.41234567f);
    EXPECT_EQ(full.Kokansoatu_a(), 1.0000001f);
}

TEST_F(KasyoCondTest, ItemsAreKeptInTheWorkingCopyUntilSaved)
{
    auto set = newSet("T1");
    EXPECT_EQ(set->Kugekiritu_ramda(0.35f), 0);
    EXPECT_EQ(set->KeisanTimeStep_Dt(120), 0);
    EXPECT_EQ(set->Ryukei(3, 0.25f), 0);
    EXPECT_FLOAT_EQ(set->Kugekiritu_ramda(), 0.35f);

    clsKasyoCond other(env());
    ASSERT_EQ(other.DBLoad(set->PathSrc()), 0);
    EXPECT_FLOAT_EQ(other.Kugekiritu_ramda(), 0.4f); // not saved yet
    ASSERT_EQ(set->DBSave(), 0);
    EXPECT_FLOAT_EQ(other.Kugekiritu_ramda(), 0.4f); // a separate working copy

    clsKasyoCond reread(env());
    ASSERT_EQ(reread.DBLoad(set->PathSrc()), 0);
    EXPECT_FLOAT_EQ(reread.Kugekiritu_ramda(), 0.35f);
    EXPECT_EQ(reread.KeisanTimeStep_Dt(), 120);
    auto stored = jet::Database::open(set->PathSrc());
    EXPECT_EQ(stored->scalar("SELECT Value FROM 属性 WHERE Key = '粒径03'").toString(), "0.25");
    EXPECT_EQ(stored->scalar("SELECT Value FROM 属性 WHERE Key = '空隙率λ'").toString(), "0.35");

    // An item the set lacks is never added.
    stored->execute("DELETE FROM 属性 WHERE Key = '計算年'");
    stored.reset();
    clsKasyoCond lacking(env());
    ASSERT_EQ(lacking.DBLoad(set->PathSrc()), 0);
    EXPECT_EQ(lacking.KeisanNen(5), jet::ErrNoCurrentRecord);
    auto again = jet::Database::open(lacking.PathWork());
    EXPECT_TRUE(again->scalar("SELECT Value FROM 属性 WHERE Key = '計算年'").isNull());

    // An empty item table: a write gives -1, not an error number; reads find nothing.
    again->execute("DELETE FROM 属性");
    again.reset();
    EXPECT_EQ(lacking.Title("T9"), -1);
    EXPECT_EQ(lacking.Title(), "");
    EXPECT_EQ(lacking.Major(), -1);
}

TEST_F(KasyoCondTest, EarlierFormatGainsTenClassesOnLoad)
{
    auto set = newSet("旧");
    {
        auto db = jet::Database::open(set->PathSrc());
        db->execute("DELETE FROM 属性 WHERE Key LIKE '粒径%' OR Key IN ('Major', 'Minor', 'Revision')");
    }
    clsKasyoCond old(env());
    ASSERT_EQ(old.DBLoad(set->PathSrc()), 0);
    EXPECT_EQ(old.Major(), -1);
    EXPECT_EQ(old.RyukeiNum(), 11);
    std::vector<float> bounds;
    for (int i = 1; i <= 11; ++i)
        bounds.push_back(old.Ryukei(i));
    EXPECT_EQ(bounds, (std::vector<float>{0, 0.05f, 0.1f, 0.5f, 1, 5, 10, 50, 100, 500, 1000}));
    EXPECT_FLOAT_EQ(old.Ryukei(12), -1.0f);
    // A second load adds nothing; the stored set takes the upgrade only when saved.
    ASSERT_EQ(old.DBLoad(set->PathSrc()), 0);
    EXPECT_EQ(jet::Database::open(old.PathWork())->scalar("SELECT COUNT(*) FROM 属性").toLong(), 11 + 21);
    EXPECT_EQ(jet::Database::open(set->PathSrc())->scalar("SELECT COUNT(*) FROM 属性 WHERE Key LIKE '粒径%'").toLong(), 0);

    // The count stops at the first negative boundary.
    ASSERT_EQ(old.Ryukei(4, -1.0f), 0);
    EXPECT_EQ(old.RyukeiNum(), 3);
}

TEST_F(KasyoCondTest, ResultsAndDeletion)
{
    auto set = newSet("T1");
    msg::ScriptedMessages boxes;
    EXPECT_EQ(set->ResultExist(), 0);
    touch(set->DirSrc() + "Kasyores03.Dat");
    EXPECT_EQ(set->ResultExist(), 4);
    for (const char* f : {"Kasyores01.Dat", "Kasyores05.Dat", "Kasyojou01.Dat", "Tobrin.Wrk", "Ostrin.Wrk"})
        touch(set->DirSrc() + f);
    EXPECT_EQ(set->ResultExist(), 1 + 4 + 16);

    // Saving under another title leaves both sets.
    const std::string firstPath = set->PathSrc();
    ASSERT_EQ(set->Title("T2"), 0);
    ASSERT_EQ(set->DBSaveNew(2), 0);
    EXPECT_NE(set->PathSrc(), firstPath);
    EXPECT_TRUE(std::filesystem::exists(firstPath));

    clsKasyoCond first(env());
    ASSERT_EQ(first.DBLoad(firstPath), 0);
    EXPECT_EQ(first.Title(), "T1");
    ASSERT_EQ(first.Delete(), 0);
    EXPECT_FALSE(std::filesystem::exists(first.DirSrc()));
    EXPECT_TRUE(std::filesystem::exists(set->PathSrc()));

    // Only a set's own numbered folder in a case folder is deleted; a set loaded from
    // anywhere else, or through a link, keeps every file beside it.
    const std::filesystem::path elsewhere = root / "elsewhere", linked = caseDir(2) + "/ZvC99999";
    std::filesystem::create_directories(elsewhere / "ZvC00007");
    std::filesystem::create_directory_symlink(elsewhere / "ZvC00007", linked);
    for (const std::filesystem::path& folder : {elsewhere, elsewhere / "ZvC00007", std::filesystem::path(caseDir(2))}) {
        std::filesystem::copy_file(set->PathSrc(), folder / "ZvC.mdb", std::filesystem::copy_options::overwrite_existing);
        touch((folder / "keep.txt").string());
    }
    for (const std::filesystem::path& folder : {elsewhere, elsewhere / "ZvC00007", std::filesystem::path(caseDir(2)), linked}) {
        clsKasyoCond stray(env());
        ASSERT_EQ(stray.DBLoad((folder / "ZvC.mdb").string()), 0) << folder;
        EXPECT_EQ(stray.Delete(), -1) << folder;
        EXPECT_TRUE(std::filesystem::exists(folder / "keep.txt")) << folder;
        EXPECT_TRUE(std::filesystem::exists(folder / "ZvC.mdb")) << folder;
    }
    EXPECT_TRUE(std::filesystem::exists(set->PathSrc()));

    // A set never loaded or saved has no folder to delete.
    const auto shown = boxes.shown().size();
    clsKasyoCond never(env());
    EXPECT_EQ(never.Delete(), -1);
    ASSERT_EQ(boxes.shown().size(), shown + 1);
    EXPECT_NE(boxes.last().prompt.find("clsKasyoCond.Delete"), std::string::npos);
}

TEST_F(KasyoCondTest, WorkingCopyLivesWithTheObject)
{
    std::string path;
    {
        clsKasyoCond set(env());
        path = set.PathWork();
        EXPECT_TRUE(std::filesystem::exists(path));
        EXPECT_EQ(set.DBSave(), -1); // never loaded: nowhere to save
    }
    EXPECT_FALSE(std::filesystem::exists(path));
}
