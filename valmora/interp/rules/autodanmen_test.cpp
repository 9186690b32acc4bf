/*
 * Checks the rebuild of the output tables against a small work database, from seeded rows to row
 * counts and single values. The fixture fills river tables and save tables by hand; a test then
 * clears the output tables, fills the master one and fills the section and point ones, in that
 * order, and reads the result back with SQL. Scripted message boxes stand in for the real ones, so
 * a test can assert both that an error was shown and that a good run stayed silent.
 */
#include "valmora/interp/rules/autodanmen.h"

#include "platform/msg/testing/msg_script.h"
#include "platform/testing/scratch.h"
#include "shared/store/testing/testdb.h"

namespace {

class OutputTables : public storetest::DbTest {
protected:
    // Set anew in SetUp before each test, so no rows or saved queries pass from one test to the
    // next.
    std::shared_ptr<jet::Database> work;
    void SetUp() override
    {
        DbTest::SetUp();
        work = make(store::DbKind::Work, "work.MDB");
    }
    // Serves the river, save and output master tables alike, as they share these six columns. The
    // flag must suit the kind under test: these tests use 2 with the planned tables and 3 with the
    // present ones.
    void master(int id, const std::string& table, float km, float span, int flag)
    {
        work->execute("INSERT INTO " + jet::quoteName(table) +
                          " (レコード情報, 支流名, 本流名, 距離標, 区間距離, 情報管理フラグ) VALUES (?, 'A川', 'A川', ?, ?, ?)",
                      {id, km, span, flag});
    }
    // Writes a section row and as many points as its 座標数 states, so the two stay consistent.
    // 左岸死水域設定 is fixed at 1 to let a test see whether the setting reached the output.
    void section(int id, const std::string& table, const std::string& points, int count)
    {
        work->execute("INSERT INTO " + jet::quoteName(table) + " (レコード情報, 本支流区分, 座標数, 左岸死水域設定) VALUES (?, 0, ?, 1)",
                      {id, count});
        // Point numbers start at 1. The INSERT names no columns, so its six values must follow the
        // point table's column order.
        for (int i = 1; i <= count; ++i)
            work->execute("INSERT INTO " + jet::quoteName(points) + " VALUES (?, ?, 0, ?, 1, 0.03)", {id, i, float(i)});
    }
};

TEST_F(OutputTables, WithoutInsertionsTheOutputEqualsTheRiverTables)
{
    master(1, "河川マスターテーブル", 0.0f, 0, 3);
    master(2, "河川マスターテーブル", 0.5f, 500, 3);
    section(1, "現況河道断面テーブル", "現況横断面図座標テーブル", 3);
    section(2, "現況河道断面テーブル", "現況横断面図座標テーブル", 2);
    msg::ScriptedMessages boxes;
    AutoDanmen::App_DeleteQueryDefs(*work);
    ASSERT_TRUE(AutoDanmen::App_ClearDBTable(*work, SectionKind::Present));
    ASSERT_TRUE(AutoDanmen::App_SetOutputMasterDB(*work, SectionKind::Present));
    ASSERT_TRUE(AutoDanmen::App_SetOutputDanmenDB(*work, SectionKind::Present));
    // Two master rows, and 3 + 2 = 5 points, come through unchanged when the save tables are
    // empty.
    EXPECT_EQ(count(*work, "河川マスター出力テーブル"), 2);
    EXPECT_EQ(count(*work, "現況横断面図座標出力テーブル"), 5);
    // 内挿断面設定 0 marks a section taken from the river tables; its dead-water setting of 1 is carried
    // along.
    EXPECT_EQ(work->scalar("SELECT COUNT(*) FROM 現況河道断面出力テーブル WHERE 内挿断面設定 = 0 AND 左岸死水域設定 = 1").toLong(), 2);

    // A second save rebuilds rather than adds.
    ASSERT_TRUE(AutoDanmen::App_ClearDBTable(*work, SectionKind::Present));
    ASSERT_TRUE(AutoDanmen::App_SetOutputMasterDB(*work, SectionKind::Present));
    ASSERT_TRUE(AutoDanmen::App_SetOutputDanmenDB(*work, SectionKind::Present));
    // Still 5; a rebuild that kept the first run's points would not give this count.
    EXPECT_EQ(count(*work, "現況横断面図座標出力テーブル"), 5);
    EXPECT_TRUE(boxes.shown().empty());
}

TEST_F(OutputTables, SavedSectionsAreMergedNewOnesAddedCopiesGiveTheirSpacing)
{
    master(1, "河川マスターテーブル", 0.0f, 0, 2);
    master(2, "河川マスターテーブル", 1.0f, 1000, 2);
    section(1, "計画河道断面テーブル", "計画横断面図座標テーブル", 2);
    section(2, "計画河道断面テーブル", "計画横断面図座標テーブル", 2);
    master(2, "河川マスター保存テーブル", 1.0f, 999, 3);  // the other kind's record of the same id
    master(2, "河川マスター保存テーブル", 1.0f, 500, 2);  // copy of an existing row: spacing changed
    master(3, "河川マスター保存テーブル", 0.5f, 500, 2);  // inserted section
    master(1, "河川マスター保存テーブル", 0.0f, 77, 2);   // id below the maximum: spacing only
    section(3, "計画断面保存テーブル", "計画座標保存テーブル", 4);
    msg::ScriptedMessages boxes;
    ASSERT_TRUE(AutoDanmen::App_ClearDBTable(*work, SectionKind::Planned));
    ASSERT_TRUE(AutoDanmen::App_SetOutputMasterDB(*work, SectionKind::Planned));
    ASSERT_TRUE(AutoDanmen::App_SetOutputDanmenDB(*work, SectionKind::Planned));
    // The two river rows plus the new id 3. The saved rows for ids 1 and 2 change spacings and add
    // no rows.
    EXPECT_EQ(count(*work, "河川マスター出力テーブル"), 3);
    // The saved 500 replaces the river table's 1000, and the 999 stored under flag 3 must not leak
    // into the planned output.
    EXPECT_EQ(work->scalar("SELECT 区間距離 FROM 河川マスター出力テーブル WHERE レコード情報 = 2").toDouble(), 500);
    EXPECT_EQ(work->scalar("SELECT 区間距離 FROM 河川マスター出力テーブル WHERE レコード情報 = 1").toDouble(), 77);
    EXPECT_EQ(work->scalar("SELECT 内挿断面設定 FROM 計画河道断面出力テーブル WHERE レコード情報 = 3").toLong(), 1);
    EXPECT_TRUE(work->scalar("SELECT 左岸死水域設定 FROM 計画河道断面出力テーブル WHERE レコード情報 = 3").isNull())
        << "dead-water settings are not copied for inserted sections";
    // 2 + 2 points from the river sections and 4 from the inserted one.
    EXPECT_EQ(count(*work, "計画横断面図座標出力テーブル"), 8);
}

// Ids come from one allocator over every table: a section made by hand after the insertion
// holds a higher id than the saved inserted ones, which must still reach the output.
TEST_F(OutputTables, SavedInsertedSectionsBelowALaterSectionsIdStayInTheOutput)
{
    master(1, "河川マスターテーブル", 0.0f, 0, 2);
    master(2, "河川マスターテーブル", 1.0f, 1000, 2);
    // Id 9 raises the highest section id above 5 and 6. Comparing saved ids with that maximum
    // would take both for copies and lose them; what sets them apart is that 計画河道断面テーブル has no row
    // for them.
    master(9, "河川マスターテーブル", 1.5f, 500, 2); // made by hand after the insertion
    for (int id : {1, 2, 9})
        section(id, "計画河道断面テーブル", "計画横断面図座標テーブル", 2);
    master(2, "河川マスター保存テーブル", 1.0f, 400, 2); // copy of an existing row
    master(5, "河川マスター保存テーブル", 0.3f, 300, 2);  // inserted sections
    master(6, "河川マスター保存テーブル", 0.6f, 300, 2);
    section(5, "計画断面保存テーブル", "計画座標保存テーブル", 3);
    section(6, "計画断面保存テーブル", "計画座標保存テーブル", 3);
    msg::ScriptedMessages boxes;
    ASSERT_TRUE(AutoDanmen::App_ClearDBTable(*work, SectionKind::Planned));
    ASSERT_TRUE(AutoDanmen::App_SetOutputMasterDB(*work, SectionKind::Planned));
    ASSERT_TRUE(AutoDanmen::App_SetOutputDanmenDB(*work, SectionKind::Planned));
    // One string covers the whole set: a lost inserted section, a doubled row or a stray id would
    // each change it.
    EXPECT_EQ(work->scalar("SELECT GROUP_CONCAT(レコード情報) FROM (SELECT レコード情報 FROM 河川マスター出力テーブル ORDER BY レコード情報)")
                  .toString(),
              "1,2,5,6,9");
    EXPECT_EQ(work->scalar("SELECT 区間距離 FROM 河川マスター出力テーブル WHERE レコード情報 = 2").toDouble(), 400);
    EXPECT_EQ(work->scalar("SELECT COUNT(*) FROM 計画河道断面出力テーブル WHERE 内挿断面設定 = 1").toLong(), 2);
    EXPECT_TRUE(boxes.shown().empty());
}

TEST_F(OutputTables, EmptySectionTableAddsNoPointsNorSavedSections)
{
    // The river tables stay empty here and only the save tables are filled. No clear is needed
    // first, since the database is new.
    master(3, "河川マスター保存テーブル", 0.5f, 500, 3);
    section(3, "現況断面保存テーブル", "現況座標保存テーブル", 4);
    msg::ScriptedMessages boxes;
    ASSERT_TRUE(AutoDanmen::App_SetOutputMasterDB(*work, SectionKind::Present));
    ASSERT_TRUE(AutoDanmen::App_SetOutputDanmenDB(*work, SectionKind::Present));
    EXPECT_EQ(count(*work, "河川マスター出力テーブル"), 1) << "an empty section table has maximum -1: every saved row is new";
    // Section 3 and its four points wait in the save tables, yet neither is copied while the
    // river's own section table is empty.
    EXPECT_EQ(count(*work, "現況河道断面出力テーブル"), 0);
    EXPECT_EQ(count(*work, "現況横断面図座標出力テーブル"), 0);
}

// A table that cannot be emptied (a full disk) says which file and why.
TEST_F(OutputTables, AClearThatMeetsAFullDiskNamesTheFileAndTheCause)
{
    // The rows go in before the size limit is set, so that only the clear meets it.
    for (int id = 1; id <= 300; ++id)
        master(id, "河川マスター出力テーブル", 0.1f * float(id), 100, 3);
    msg::ScriptedMessages boxes;
    {
        // The limit is confined to this block, so the checks after it run without it.
        testsupport::FileSizeLimit full(4096);
        EXPECT_FALSE(AutoDanmen::App_ClearTable("河川マスター出力テーブル", "Delete Master", *work));
    }
    ASSERT_EQ(boxes.shown().size(), 1u);
    // rfind from position 0 returning 0 means the prompt starts with this text; the error number
    // that follows is left open.
    EXPECT_EQ(boxes.last().prompt.rfind("実行中にエラー (No.", 0), 0u) << boxes.last().prompt;
    EXPECT_NE(boxes.last().prompt.find("が発生しました。AutoDanmen App_ClearTable\r\nファイル '" + work->path() + "' に書き込めません。ディスクの空き領域が不足しています。"),
              std::string::npos)
        << boxes.last().prompt;
    // All 300 rows survive, so a failed clear must not leave the table half emptied.
    EXPECT_EQ(count(*work, "河川マスター出力テーブル"), 300);
}

TEST_F(OutputTables, LeftoverQueryFailsTheClearUntilRemoved)
{
    // Takes the name the clear needs for its own temporary query, as an interrupted rebuild would
    // have left it.
    work->createQueryDef("Delete Master", "DELETE * FROM 河川マスター出力テーブル");
    {
        msg::ScriptedMessages boxes;
        EXPECT_FALSE(AutoDanmen::App_ClearDBTable(*work, SectionKind::Planned));
        // Exactly two boxes: the cause from App_ClearTable, then the name of the table from
        // App_ClearDBTable. More would mean that it went on to the next table after the failure.
        ASSERT_EQ(boxes.shown().size(), 2u);
        EXPECT_EQ(boxes.shown()[0].title, "エラー");
        EXPECT_NE(boxes.shown()[0].prompt.find("が発生しました。AutoDanmen App_ClearTable"), std::string::npos);
        EXPECT_EQ(boxes.shown()[1].prompt, "河川マスター出力テーブルのクリアに失敗しました");
    }
    msg::ScriptedMessages boxes;
    // Has to run before the clear, which otherwise fails as above.
    AutoDanmen::App_DeleteQueryDefs(*work);
    EXPECT_TRUE(AutoDanmen::App_ClearDBTable(*work, SectionKind::Planned));
    EXPECT_TRUE(boxes.shown().empty());
}

} // namespace
