#include "valmora/features/rules/structures.h"

#include "valmora/calc/document/testing/reachshelltest.h"
#include "platform/jet/testing/commitfault.h"
#include "platform/jet/testing/heldelsewhere.h"
#include "platform/jet/testing/lockwaitlimit.h"
#include "platform/testing/otherprogram.h"
#include "shared/common/numbers.h"
#include "platform/text/cp932.h"
#include "valmora/calc/document/casefiles.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <tuple>
#include <utility>

namespace {

using fixture::kMainRiver;

class StructuresTest : public calctest::ReachShellTest {
protected:
    FeatureListState listState;
    Form17Rules list() { return Form17Rules(listState, features::ShellDatabases(*shell)); }
    StructureEditorRules editor(const StructureKind& kind)
    {
        return StructureEditorRules(kind, shell->state, listState, features::ShellDatabases(*shell));
    }
    // Opens the record form of the list's first row of a kind.
    StructureEditorRules open(const StructureKind& kind, int row = 0)
    {
        auto l = list();
        l.Fm17_Disp(kind.listKind);
        l.SelectRow(row);
        const auto pick = l.Ok();
        EXPECT_TRUE(pick.has_value());
        auto e = editor(kind);
        EXPECT_EQ(e.Read(pick->river, pick->distance), 0);
        return e;
    }
    std::vector<std::string> structures()
    {
        return dump(work(), "SELECT m.支流名, m.距離標, t.* FROM 河川マスターテーブル AS m INNER JOIN 河川構造物テーブル AS t "
                            "ON m.レコード情報 = t.レコード情報 WHERE m.情報管理フラグ = 6 ORDER BY t.レコード情報");
    }
};

TEST_F(StructuresTest, TheListShowsTheKindsRecordsAndIsClearedWithoutRivers)
{
    msg::ScriptedMessages boxes;
    auto l = list();
    l.Fm17_Disp(0);
    EXPECT_EQ(l.caption, "堰");
    EXPECT_EQ(listState.StructKind, 1);
    ASSERT_EQ(l.listed, 1);
    ASSERT_EQ(l.grid.size(), 10u);
    EXPECT_EQ(l.grid[0][0], kMainRiver);
    EXPECT_EQ(l.grid[0][1], "9");
    EXPECT_EQ(l.grid[0][3], "青葉堰");

    EXPECT_FALSE(l.Ok());
    EXPECT_EQ(boxes.last().prompt, "データが選択されていません。");
    l.SelectRow(4); // an empty row selects nothing
    EXPECT_EQ(l.selected, -1);
    l.SelectRow(0);
    const auto pick = l.Ok();
    ASSERT_TRUE(pick);
    EXPECT_EQ(pick->river, kMainRiver);
    EXPECT_FLOAT_EQ(float(pick->distance), 9.0f);

    // A pier form refuses the weir's record.
    listState.ListRecInfo[2] = listState.ListRecInfo[0];
    EXPECT_EQ(editor(Pier()).Read(pick->river, pick->distance), -1);

    index().execute("DELETE FROM 計算区間測量年度テーブル");
    l.Fm17_Disp(2);
    EXPECT_EQ(l.listed, 0);
    for (const auto& row : l.grid)
        EXPECT_EQ(row, (std::array<std::string, 4>{}));
}

// The list's rows are picked through its table: a table that could not be filled lists
// nothing, rather than rows that would pick the records of the list shown before.
TEST_F(StructuresTest, AListWhoseTableCannotBeFilledListsNothing)
{
    msg::ScriptedMessages boxes;
    auto e = open(Weir());
    e.distance = "8.0";
    ASSERT_TRUE(e.New()) << boxes.last().prompt;
    auto l = list();
    l.Fm17_Disp(Pier().listKind);
    ASSERT_GE(l.listed, 1);
    index().execute("CREATE TRIGGER fail BEFORE INSERT ON 一覧表テーブル WHEN (SELECT COUNT(*) FROM 一覧表テーブル) >= 1 "
                    "BEGIN SELECT RAISE(ABORT, 'injected'); END");
    const auto shown = boxes.prompts().size();
    l.Fm17_Disp(Weir().listKind);
    ASSERT_EQ(boxes.prompts().size(), shown + 1);
    EXPECT_NE(boxes.last().prompt.find("Fm17_Disp"), std::string::npos);
    EXPECT_EQ(l.listed, 0);
    l.SelectRow(0);
    EXPECT_FALSE(l.Ok());
}

TEST_F(StructuresTest, ANewPierStoresItsItemsInTheirColumns)
{
    msg::ScriptedMessages boxes;
    int redraws = 0;
    auto e = open(Pier());
    e.HeiReDraw = [&] { ++redraws; };
    EXPECT_EQ(e.entries[5], "4");
    e.distance = "3.5";
    e.entries[0] = "O'新橋";
    e.entries[4] = "0.9";
    e.entries[5] = "2.5";
    EXPECT_FALSE(e.New());
    EXPECT_EQ(boxes.last().prompt, "ピア本数 数値チェックエラー");
    e.entries[5] = "6";
    ASSERT_TRUE(e.New());
    EXPECT_EQ(redraws, 1);
    EXPECT_NE(structures().back().find("|2|O'新橋|1.2|2|12|0.9|0|0|6|"), std::string::npos) << structures().back();
    EXPECT_EQ(structures().back().substr(0, kMainRiver.size() + 5), kMainRiver + "|3.5|");

    // 新規 at the distance shown finds the record itself.
    auto again = open(Pier());
    EXPECT_FALSE(again.New());
    EXPECT_EQ(boxes.last().prompt, "同一距離のデータが存在します。");
}

// A submerged bridge's piers have their box, as a pier's have: a bridge made here with three
// piers stores them, and the case's structure file gives the flow run the three.
TEST_F(StructuresTest, ANewSubmergedBridgeStoresItsPiersForTheFlowRun)
{
    msg::ScriptedMessages boxes;
    const auto& items = SubmergedBridge().items;
    const auto piers = std::size_t(
        std::find_if(items.begin(), items.end(), [](const auto& i) { return std::string(i.label()) == "橋脚基数"; }) -
        items.begin());
    ASSERT_LT(piers, items.size()) << "no box for the piers";
    EXPECT_STREQ(items[piers].unit, "本");
    auto e = open(SubmergedBridge());
    EXPECT_EQ(e.entries[piers + 1], "3") << "the fixture's bridge, as stored";
    e.distance = "1.5";
    e.entries[0] = "新潜水橋";
    e.entries[piers + 1] = "2.5";
    EXPECT_FALSE(e.New());
    EXPECT_EQ(boxes.last().prompt, "橋脚基数 数値チェックエラー");
    e.entries[piers + 1] = "3";
    ASSERT_TRUE(e.New()) << boxes.last().prompt;
    EXPECT_EQ(work().scalar("SELECT 項目７ FROM 河川構造物テーブル WHERE 構造物名 = '新潜水橋'").toLong(), 3);

    const std::string caseDir = apppaths::GetCaseDir(root.string(), 1);
    std::filesystem::create_directories(caseDir);
    casefiles::CaseFiles files(work(), root.string());
    ASSERT_TRUE(files.Put716(1)) << boxes.last().prompt;
    std::ifstream in(caseDir + "/Data716.dat", std::ios::binary);
    std::vector<std::string> bridges;
    for (std::string line; std::getline(in, line);)
        if (line.find(cp932::fromUtf8("新潜水橋")) != std::string::npos)
            bridges.push_back(line.substr(0, line.find_last_not_of('\r') + 1));
    ASSERT_EQ(bridges.size(), 1u);
    EXPECT_EQ(bridges[0].substr(bridges[0].size() - 10), "         3") << cp932::toUtf8(bridges[0]);
}

// A value an older program stored that the case files cannot carry (a save names it by the
// box's label) is shown as stored, so that the engineer finds it and mends it in its box.
TEST_F(StructuresTest, AStoredValueTheCaseCannotCarryIsShownAsStoredAndMendedInItsBox)
{
    msg::ScriptedMessages boxes;
    for (const auto& [kind, label, stored] :
         {std::tuple{&Weir(), "下流側勾配", 1e-10f}, {&Pier(), "ピアの上流側の水路幅", 1e12f}}) {
        const auto& items = kind->items;
        const auto box = std::size_t(std::find_if(items.begin(), items.end(),
                                                  [&](const auto& i) { return std::string(i.label()) == label; }) -
                                     items.begin());
        ASSERT_LT(box, items.size()) << label;
        work().execute(std::string("UPDATE 河川構造物テーブル SET ") + items[box].column() + " = ? WHERE 構造物フラグ = ?",
                       {stored, kind->flag});
        auto e = open(*kind);
        EXPECT_EQ(float(numbers::Val(e.entries[box + 1])), stored) << e.entries[box + 1];
        e.entries[box + 1] = "0.5";
        e.Changed();
        ASSERT_TRUE(e.Close()) << boxes.last().prompt;
        EXPECT_EQ(work().scalar(std::string("SELECT ") + items[box].column() + " FROM 河川構造物テーブル WHERE 構造物フラグ = ?",
                                {kind->flag})
                      .toSingle(),
                  0.5f);
    }
}

TEST_F(StructuresTest, MovingAWeirOntoAnotherIsRefusedAndAFailedSaveWritesNothing)
{
    msg::ScriptedMessages boxes;
    auto e = open(Weir());
    e.distance = "8.0";
    ASSERT_TRUE(e.New()) << boxes.last().prompt;
    auto first = open(Weir(), 1); // 9.0, listed after 8.0
    ASSERT_EQ(first.entries[0], "青葉堰");
    first.distance = "8.0";
    first.Changed();
    EXPECT_FALSE(first.Close());
    EXPECT_EQ(boxes.last().prompt, "同一距離のデータが存在します。");
    first.distance = "";
    EXPECT_FALSE(first.Close());

    // The move, the last of the writes, fails: the name and the item written before it are not kept.
    const auto before = structures();
    first.distance = "9.5";
    first.entries[0] = "堰'改";
    first.entries[3] = "55";
    work().execute("CREATE TRIGGER refused BEFORE UPDATE OF 距離標 ON 河川マスターテーブル BEGIN SELECT RAISE(ABORT, 'refused'); END");
    EXPECT_FALSE(first.Close());
    work().execute("DROP TRIGGER refused");
    EXPECT_EQ(structures(), before);
    first.distance = "9.0";

    int redraws = 0;
    first.HeiReDraw = [&] { ++redraws; };
    EXPECT_TRUE(first.Close()); // the name and an item only: no move, no redraw
    EXPECT_EQ(redraws, 0);
    EXPECT_NE(structures().at(0).find("|堰'改|15.5|4|0.5|0.2|55|0|0|"), std::string::npos) << structures().at(0);
}

// A record form writes the work database alone: its save, 新規 and delete complete, with no
// wait box, while another program writes the master database (an import).
TEST_F(StructuresTest, TheFormsWritesDoNotWaitForAProgramWritingTheMasterDatabase)
{
    msg::ScriptedMessages boxes;
    auto e = open(Weir());
    const std::size_t weirs = structures().size();
    testsupport::OtherProgram other(jet::testing::HoldElsewhere("pellock", shell->gdbMaster->path(), false));
    ASSERT_GT(other.pid(), 0);
    // A wait that nobody cancels ends soon, failing the write.
    const jet::testing::LockWaitLimit shortWait(std::chrono::seconds(2));
    e.entries[0] = "堰'改";
    e.Changed();
    const bool saved = e.Close();
    e.distance = "8.0";
    const bool added = e.New();
    boxes.answer(msg::Yes);
    const bool deleted = open(Weir()).Delete();
    other.End();
    EXPECT_TRUE(saved && added && deleted) << saved << added << deleted;
    EXPECT_EQ(boxes.shown().size(), 1u) << boxes.last().prompt; // the delete's question alone
    // The 新規 at 8.0 listed first, and deleted.
    EXPECT_EQ(structures().size(), weirs);
    EXPECT_NE(structures().at(0).find("|堰'改|"), std::string::npos) << structures().at(0);
}

TEST_F(StructuresTest, DeleteRemovesBothRows)
{
    msg::ScriptedMessages boxes;
    auto e = open(DropStructure());
    const auto id = listState.ListRecInfo[3];
    boxes.answer(msg::Yes);
    EXPECT_TRUE(e.Delete());
    EXPECT_EQ(work().scalar("SELECT COUNT(*) FROM 河川構造物テーブル WHERE レコード情報 = ?", {id}).toLong(), 0);
    EXPECT_EQ(work().scalar("SELECT COUNT(*) FROM 河川マスターテーブル WHERE レコード情報 = ?", {id}).toLong(), 0);
}

TEST_F(StructuresTest, AFailedDeleteAndANewWithoutItsMasterRowWriteNothing)
{
    msg::ScriptedMessages boxes;
    auto e = open(DropStructure());
    const auto id = listState.ListRecInfo[3];
    const auto before = structures();
    work().execute("ALTER TABLE 河川マスターテーブル RENAME COLUMN 情報管理フラグ TO 管理フラグ");
    boxes.answer(msg::Yes);
    EXPECT_FALSE(e.Delete());
    work().execute("ALTER TABLE 河川マスターテーブル RENAME COLUMN 管理フラグ TO 情報管理フラグ");
    EXPECT_EQ(structures(), before);

    // The master row to copy is gone: 新規 refuses before it writes the structure row.
    work().execute("DELETE FROM 河川マスターテーブル WHERE 情報管理フラグ = 6 AND レコード情報 = ?", {id});
    e.distance = "7.5";
    EXPECT_FALSE(e.New());
    EXPECT_EQ(boxes.last().prompt, "該当データがありません。");
    EXPECT_EQ(work().scalar("SELECT COUNT(*) FROM 河川構造物テーブル").toLong(), long(before.size()));
}

// A change stored while the disk refuses the flush that makes it durable is finished as stored:
// the form closes, the plan views are redrawn, and the one box says what was stored and what
// the disk reported, never that the action failed.
TEST_F(StructuresTest, AChangeStoredButNotMadeDurableIsFinishedAsStored)
{
    std::int32_t id = 0; // the open record's
    const auto masterRowsAt = [this](double km) {
        return work().scalar("SELECT COUNT(*) FROM 河川マスターテーブル WHERE 情報管理フラグ = 6 AND 距離標 = ?", {km}).toLong();
    };
    struct Case {
        const char* what;
        std::function<bool(StructureEditorRules&)> act;
        std::function<bool()> held; // whether the database holds the change
        int redraws;
        bool asks = false; // whether it asks first (answered yes)
    };
    const Case cases[] = {
        {"登録 of a moved drop structure",
         [](StructureEditorRules& e) {
             e.distance = "7.25";
             e.Changed();
             return e.Close();
         },
         [&] { return masterRowsAt(7.25) == 1; }, 1},
        {"新規",
         [](StructureEditorRules& e) {
             e.distance = "7.75";
             return e.New();
         },
         [&] { return masterRowsAt(7.75) == 1; }, 1},
        {"削除", [](StructureEditorRules& e) { return e.Delete(); },
         [&] { return work().scalar("SELECT COUNT(*) FROM 河川構造物テーブル WHERE レコード情報 = ?", {id}).toLong() == 0; }, 1,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        msg::ScriptedMessages boxes;
        auto e = open(DropStructure());
        id = listState.ListRecInfo[3];
        int redraws = 0;
        e.HeiReDraw = [&] { ++redraws; };
        if (c.asks)
            boxes.answer(msg::Yes);
        const auto shown = boxes.prompts().size() + (c.asks ? 1 : 0);
        bool done = false;
        {
            jet::testing::FailingCommitFlush fault("work.MDB");
            done = c.act(e);
            EXPECT_EQ(fault.failed(), 1);
        }
        EXPECT_TRUE(done);
        EXPECT_EQ(redraws, c.redraws);
        EXPECT_TRUE(c.held());
        ASSERT_EQ(boxes.prompts().size(), shown + 1);
        EXPECT_NE(boxes.last().prompt.find("work.MDB' への変更は保存されました。ただし、"), std::string::npos) << boxes.last().prompt;
        EXPECT_EQ(boxes.last().prompt.find("実行中にエラー"), std::string::npos) << boxes.last().prompt;
    }
}

// The list's table filled while the index's last flush fails lists what it holds.
TEST_F(StructuresTest, AListStoredButNotMadeDurableIsListed)
{
    msg::ScriptedMessages boxes;
    auto l = list();
    {
        jet::testing::FailingCommitFlush fault("index.MDB");
        l.Fm17_Disp(0);
        EXPECT_EQ(fault.failed(), 1);
    }
    EXPECT_EQ(l.listed, 1);
    EXPECT_EQ(l.grid[0][3], "青葉堰");
    ASSERT_EQ(boxes.prompts().size(), 1u);
    EXPECT_NE(boxes.last().prompt.find("index.MDB' への変更は保存されました。"), std::string::npos) << boxes.last().prompt;
}

} // namespace

// A structure is held to the sections the reach's run reads within the engines' reach of its
// distance (present sections of 2010 every 1.0 km, lowest 5.8 m + 1 m/km, crowns 7 m above), by
// the rule the engines stop on, with the box and the bound named; nothing is written. A crest
// reaches at most 100 m above the lowest point; below it, it is a weir the bed has buried.
TEST_F(StructuresTest, AStructureItsSectionCannotHoldIsRefusedNamingTheItemAndTheBound)
{
    const struct {
        const StructureKind& kind;
        const char* distance;
        std::size_t box;
        const char* value;
        const char* prompt; // the first line, then the section and the bound
    } cases[] = {
        {Weir(), "9", 1, "114", "堰天端高 数値有効範囲エラー\r\n\r\n河川構造物の高さまたは幅が断面に合いません: 現況断面 2010年 "
                                "距離標 9.000 堰天端高=114.000 上限=113.800"},
        {Weir(), "9.006", 1, "121", "堰天端高 数値有効範囲エラー\r\n\r\n河川構造物の高さまたは幅が断面に合いません: 現況断面 2010年 "
                                    "距離標 9.000 堰天端高=121.000 上限=113.800"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.kind.heading) + " " + c.value);
        msg::ScriptedMessages boxes;
        const auto before = structures();
        auto e = open(c.kind);
        e.distance = c.distance;
        e.entries[c.box] = c.value;
        e.Changed();
        EXPECT_FALSE(e.Close());
        EXPECT_EQ(boxes.last().prompt, c.prompt);
        EXPECT_FALSE(e.New());
        EXPECT_EQ(boxes.last().prompt, c.prompt);
        EXPECT_EQ(structures(), before);
    }
}

// Sections the run does not read hold nothing: a 1953 survey and a 2010 plan at 9.0 km whose beds
// lie at 5 m leave a crest 110 m up, within 100 m of the 2010 present bed's 13.8 m, to be taken; a
// weir buried by the bed (its crest 1 mm, or 12.8 m, below the lowest point) is taken too.
TEST_F(StructuresTest, AStructureIsHeldOnlyToTheSectionsOfTheYearAndKindItsRunReads)
{
    int id = 900000;
    for (const auto& [year, flag] : {std::pair{1953, 3}, std::pair{2010, 2}}) {
        ++id;
        work().execute("INSERT INTO 河川マスターテーブル (レコード情報, 支流名, 本流名, 距離標, 区間距離, 測量年度, 情報管理フラグ) "
                       "VALUES (?, ?, ?, 9, 1000, ?, ?)",
                       {id, kMainRiver, kMainRiver, year, flag});
        const std::string points = flag == 2 ? "計画横断面図座標テーブル" : "現況横断面図座標テーブル";
        int order = 0;
        for (const auto& [code, y, z] : {std::tuple{2, 0.0f, 6.0f}, std::tuple{0, 10.0f, 5.0f}, std::tuple{3, 20.0f, 6.0f}})
            work().execute("INSERT INTO " + points + " (レコード情報, 順序, 座標コード, 距離, 高さ, 粗度係数) VALUES (?, ?, ?, ?, ?, 0.03)",
                           {id, ++order, code, y, z});
    }
    for (const char* crest : {"110", "13.799", "1"}) {
        SCOPED_TRACE(crest);
        msg::ScriptedMessages boxes;
        auto e = open(Weir());
        e.distance = "9";
        e.entries[1] = crest;
        e.Changed();
        EXPECT_TRUE(e.Close()) << boxes.last().prompt;
        EXPECT_EQ(work().scalar("SELECT 項目１ FROM 河川構造物テーブル WHERE 構造物名 = '青葉堰'").toSingle(), std::stof(crest));
    }
}

// Where no section stands (8.25 km, between the sections every 0.5 km) the engines put a structure on
// none: it is taken as its items allow. A stored structure its section cannot hold keeps saving
// a change of its name.
TEST_F(StructuresTest, AStructureWhereNoSectionStandsIsTakenAndAStoredOneKeepsItsNameChangeable)
{
    msg::ScriptedMessages boxes;
    auto e = open(Weir());
    e.distance = "8.25";
    e.entries[1] = "1";
    ASSERT_TRUE(e.New()) << boxes.last().prompt;

    work().execute("UPDATE 河川構造物テーブル SET 項目１ = 1 WHERE 構造物名 = '青葉堰'");
    auto stored = open(Weir(), 1);
    ASSERT_EQ(stored.entries[0], "青葉堰");
    stored.entries[0] = "青葉堰改";
    stored.Changed();
    EXPECT_TRUE(stored.Close()) << boxes.last().prompt;
}
