/*
 * Runs clsKasenMasterMdb and the mdl* table functions against real database files. Each fixture
 * test puts rivers, and where needed observed hydrographs, into the reach's work database, calls
 * DBLoad to build the working copy, then opens it with DBOpen and compares its tables as text. The
 * failure tests damage the work database or the template before the load, and check both the
 * message boxes and what the working copy still holds. DBLoad has to come before DBOpen, because
 * the load makes the file, and the working copy lasts only as long as its clsKasenMasterMdb.
 */
#include "valmora/calc/riverbed/testing/calctest.h"
#include "platform/files/replace.h"
#include "valmora/calc/riverbed/kasen.h"
#include "platform/msg/testing/msg_script.h"

#include <filesystem>

using calctest::RootTest;

namespace {

// Fills the reach's tables through one running number, so rivers and hydrographs can be added in
// any mix without their record numbers colliding.
class KasenTest : public RootTest {
protected:
    // Shared by both helpers, since river rows and hydrograph rows go into the same table.
    int nextId = 1;

    // A river of the reach (one section row) named in the tributary conditions.
    void addRiver(const std::string& river, bool inConditions = true)
    {
        // The river stands as its own main river, at distance 0. The flag 3 marks a section row
        // here, where addHydrograph writes 8.
        work->execute("INSERT INTO 河川マスターテーブル (レコード情報, 支流名, 本流名, 距離標, 情報管理フラグ) VALUES (?, ?, ?, 0, 3)",
                      {nextId++, river, river});
        // A river left out of this table still gets its river row and an empty hydrograph in a
        // fresh copy, but no sections.
        if (inConditions)
            work->execute("INSERT INTO 支流条件テーブル (支流河川名) VALUES (?)", {river});
    }
    // An observed hydrograph of `values` discharges 100, 101, ... at a distance.
    void addHydrograph(const std::string& river, float km, int values, int dataCount, double interval,
                       const std::string& when)
    {
        // Taken once and used for all three inserts: the same number ties the river row, the
        // hydrograph header and the series together.
        const int id = nextId++;
        work->execute("INSERT INTO 河川マスターテーブル (レコード情報, 支流名, 本流名, 距離標, 情報管理フラグ) VALUES (?, ?, ?, ?, 8)",
                      {id, river, river, km});
        // The stored count is `dataCount`, not the number of rows written below, so that a test
        // can make the two disagree.
        work->execute("INSERT INTO [その他/観測水位・ハイドロテーブル] (レコード情報, 本支流区分, [水位・ハイドロ], 発生日時, "
                      "インターバル, データ数) VALUES (?, 0, 2, ?, ?, ?)",
                      {id, when, interval, dataCount});
        // Positions start at 1 and discharges at 100, so 24 values run from 100 to 123.
        for (int t = 1; t <= values; ++t)
            work->execute("INSERT INTO 水位時系列テーブル VALUES (?, ?, ?)", {id, t, 100.0f + float(t - 1)});
    }
    // Reads every field as text, which lets a test state a whole result as literals: a stored 8.0
    // is compared as "8". The rows come in the order the query gives, so a query that may return
    // several needs its own ORDER BY.
    std::vector<std::vector<std::string>> rows(jet::Database& db, const std::string& sql)
    {
        std::vector<std::vector<std::string>> out;
        for (auto rs = db.openRecordset(sql, jet::RecordsetType::Snapshot); !rs.isEOF(); rs.MoveNext()) {
            out.emplace_back();
            for (int i = 0; i < rs.fieldCount(); ++i)
                out.back().push_back(rs.field(i).toString());
        }
        return out;
    }
    long count(jet::Database& db, const std::string& table)
    {
        return long(db.scalar("SELECT COUNT(*) FROM " + jet::quoteName(table)).toLong());
    }
};

} // namespace

TEST_F(KasenTest, FreshCopyHasOneRiverRowAndHydrographPerRiver)
{
    addRiver("青葉川");
    addRiver("白沢川");
    addRiver("黒石川", false); // not in the conditions: a hydrograph without sections
    addHydrograph("黒石川", 1.0f, 3, 3, 60, "2004/10/20 09:00:00");
    clsKasenMasterMdb kasen(env());
    ASSERT_EQ(kasen.DBLoad(0), 0);
    jet::Database& db = kasen.DBOpen();
    EXPECT_EQ(count(db, "河川名"), 3);
    // 黒石川 has an observed hydrograph, yet all three dates are empty. The date is what shows that
    // it was not imported; the interval could not, being 60 either way.
    EXPECT_EQ(rows(db, "SELECT h.ID, h.インターバル, h.コメント, h.発生日時 FROM ハイドロ h ORDER BY h.ID"),
              (std::vector<std::vector<std::string>>{{"1", "60", "", ""}, {"2", "60", "", ""}, {"3", "60", "", ""}}));
    EXPECT_EQ(count(db, "ハイドロ区間"), 0);
    // The identifier is looked up in the table, so the check does not depend on the order in which
    // rivers are numbered.
    EXPECT_EQ(kasen.SeekKasenID("白沢川"), db.scalar("SELECT ID FROM 河川名 WHERE 河川名 = '白沢川'").toLong());
    EXPECT_EQ(kasen.SeekKasenID("無い川"), -1);
    kasen.DBClose();
    // Closing gives up the connection only. The file stays until `kasen` is destroyed.
    EXPECT_TRUE(std::filesystem::exists(app->Path_Kasen()));
}

// A fresh copy whose rivers cannot be read from the reach is no river database: the load
// fails after DBNew's box instead of going on with an empty copy.
TEST_F(KasenTest, AFreshCopyWithoutItsRiversFailsTheLoad)
{
    // Without this table the list of rivers cannot be read, while the template itself can still be
    // copied.
    work->execute("DROP TABLE 河川マスターテーブル");
    msg::ScriptedMessages boxes;
    clsKasenMasterMdb kasen(env());
    EXPECT_EQ(kasen.DBLoad(0), -1);
    ASSERT_EQ(boxes.prompts().size(), 1u);
    EXPECT_NE(boxes.prompts()[0].find("ErrorHandler_DBNew"), std::string::npos);
}

TEST_F(KasenTest, ImportBuildsContiguousSectionsFromTheRangeStart)
{
    addRiver("青葉川");
    // Stored in the other order: the import sorts by distance. The first record decides
    // interval (30.5 rounds to the even 30) and date.
    addHydrograph("青葉川", 12.4f, 24, 24, 45, "2004/10/21 00:00:00");
    addHydrograph("青葉川", 10.2f, 24, 24, 30.5, "98/04/17 17:05:21");
    clsKasenMasterMdb kasen(env());
    // The reach is set before the load, because the import takes the start of the first section
    // from KukanMin.
    kasen.HonryuName = "青葉川";
    kasen.KukanMin = 8.0f;
    kasen.KukanMax = 14.0f;
    ASSERT_EQ(kasen.DBLoad(0), 0);
    jet::Database& db = kasen.DBOpen();
    // Each section runs from the end of the one before it to its own hydrograph's distance: 8 to
    // 10.2, then 10.2 to 12.4. KukanMax does not stretch the last one to 14.
    EXPECT_EQ(rows(db, "SELECT ID, ハイドロID, [From(km)], [To(km)] FROM ハイドロ区間 ORDER BY [From(km)]"),
              (std::vector<std::vector<std::string>>{{"1", "1", "8", "10.2"}, {"2", "1", "10.2", "12.4"}}));
    EXPECT_EQ(rows(db, "SELECT ハイドロ区間ID, MIN(Order1), MAX(Order1), COUNT(*) FROM ハイドロ流量 GROUP BY ハイドロ区間ID"),
              (std::vector<std::vector<std::string>>{{"1", "1", "24", "24"}, {"2", "1", "24", "24"}}));
    const std::int32_t hydroId = kasen.HydroID("青葉川");
    EXPECT_EQ(mdlHydro::HydroMaxOrder(hydroId, db), 24);
    clsHydro hydro;
    hydro.ID = hydroId;
    ASSERT_EQ(mdlHydro::HydroLoad(hydro, db), 0);
    EXPECT_EQ(hydro.Interval, 30);
    EXPECT_EQ(hydro.Happen, "98/04/17 17:05:21");
    // The two-digit year 98 becomes 1998, and the seconds are dropped without rounding.
    EXPECT_EQ(hydro.HappenFormated(), "199804171705");
    clsHydroRyuryo peak;
    // Section 2 carries the series from 12.4 km, whose last and largest value is 100 + 23 = 123.
    peak.HydroKukanID = 2;
    ASSERT_EQ(mdlHydroRyuryo::RyuryoPeek(peak, db), 0);
    EXPECT_FLOAT_EQ(peak.Ryuryo, 123.0f);
}

// A hydrograph whose date and interval could not be stored fails the load, as a series
// that could not be stored does.
TEST_F(KasenTest, AHydrographHeaderNotStoredFailsTheLoad)
{
    addRiver("青葉川");
    addHydrograph("青葉川", 10.2f, 3, 3, 60, "2004/10/20 09:00:00");
    // The trigger goes into the template, so the working copy made from it carries it too. It
    // stops only UPDATE: the hydrograph row can still be inserted, and the failure comes when its
    // date and interval are written.
    jet::Database::open(app->Path_KasenMaster())
        ->execute("CREATE TRIGGER fail BEFORE UPDATE ON ハイドロ BEGIN SELECT RAISE(ABORT, 'injected'); END");
    msg::ScriptedMessages boxes;
    clsKasenMasterMdb kasen(env());
    kasen.KukanMin = 8.0f;
    EXPECT_EQ(kasen.DBLoad(0), -1);
    const auto prompts = boxes.prompts();
    // The import reports first, then the load that called it.
    ASSERT_EQ(prompts.size(), 2u);
    EXPECT_NE(prompts[0].find("ErrorHandler_HydroInport"), std::string::npos);
    EXPECT_NE(prompts[1].find("DBLoad"), std::string::npos);
}

// A free-id search that fails (the template's table has lost its primary key) gives no id:
// the load fails there, and no hydrograph is stored under the failure value 0.
TEST_F(KasenTest, AFailedIdSearchStoresNoHydrograph)
{
    // Two rivers are needed: the first still gets identifier 1, and the search fails for the
    // second.
    addRiver("青葉川");
    addRiver("白沢川");
    {
        // The block ends the template's connection before DBLoad copies the file.
        auto tmpl = jet::Database::open(app->Path_KasenMaster());
        tmpl->execute("DROP TABLE ハイドロ");
        // The same columns as the load fills, but without a primary key.
        tmpl->execute("CREATE TABLE ハイドロ (ID LONG, 河川ID LONG, コメント TEXT(255), 発生日時 TEXT(50), インターバル LONG)");
    }
    msg::ScriptedMessages boxes;
    clsKasenMasterMdb kasen(env());
    EXPECT_EQ(kasen.DBLoad(0), -1);
    // Only the load shows a box; the failed search reports through its return value alone.
    ASSERT_EQ(boxes.prompts().size(), 1u);
    EXPECT_NE(boxes.prompts()[0].find("DBLoad"), std::string::npos);
    jet::Database& db = kasen.DBOpen();
    EXPECT_EQ(rows(db, "SELECT ID FROM ハイドロ ORDER BY ID"), (std::vector<std::vector<std::string>>{{"1"}}));
    kasen.DBClose();
}

TEST_F(KasenTest, SeriesOfAnotherLengthRollsThatRiverBack)
{
    addRiver("青葉川");
    addRiver("白沢川");
    // Rivers are imported in the order of their rows: 白沢川 first, then 青葉川.
    addHydrograph("白沢川", 3.0f, 5, 5, 60, "2004/10/20 09:00:00");
    addHydrograph("青葉川", 10.2f, 24, 24, 60, "2004/10/20 09:00:00");
    // One value more than the 24 its header states, in the second section, so a valid section of
    // the same river has already been read when the error comes.
    addHydrograph("青葉川", 12.4f, 25, 24, 60, "2004/10/20 09:00:00");
    msg::ScriptedMessages boxes;
    clsKasenMasterMdb kasen(env());
    kasen.KukanMin = 8.0f;
    EXPECT_EQ(kasen.DBLoad(0), -1);
    const auto prompts = boxes.prompts();
    ASSERT_EQ(prompts.size(), 3u);
    EXPECT_NE(prompts[0].find("ハイドロ流量のデータ数が不正です。\r\n区間 10.2 (km) ～ 12.4 (km)\r\n"), std::string::npos);
    EXPECT_NE(prompts[1].find("ErrorHandler_HydroInport"), std::string::npos);
    EXPECT_NE(prompts[2].find("DBLoad"), std::string::npos);
    // The river before it kept its hydrograph; the failing one has none.
    jet::Database& db = kasen.DBOpen();
    // The rollback covers one river as a whole: the valid section up to 10.2 km goes together with
    // the hydrograph. What stays is 白沢川 with its one section and five discharges.
    EXPECT_EQ(rows(db, "SELECT n.河川名 FROM ハイドロ h INNER JOIN 河川名 n ON h.河川ID = n.ID"),
              (std::vector<std::vector<std::string>>{{"白沢川"}}));
    EXPECT_EQ(count(db, "ハイドロ区間"), 1);
    EXPECT_EQ(count(db, "ハイドロ流量"), 5);
}

TEST_F(KasenTest, FreedSectionIdentifiersAreUsedAgain)
{
    addRiver("青葉川");
    clsKasenMasterMdb kasen(env());
    ASSERT_EQ(kasen.DBLoad(0), 0);
    jet::Database& db = kasen.DBOpen();
    std::vector<clsHydroKukan> sections(3);
    for (int i = 0; i < 3; ++i) {
        // The load has given the only river hydrograph 1.
        sections[i].HydroID = 1;
        sections[i].From = float(i);
        sections[i].To1 = float(i + 1);
        ASSERT_EQ(mdlHydroKukan::HydroKukanInsert(sections[i], db), 0);
        // The insert chooses the identifier and writes it back into the object.
        EXPECT_EQ(sections[i].ID, i + 1);
    }
    ASSERT_EQ(mdlHydroKukan::HydroKukanDelete(sections[1], db), 0);
    clsHydroKukan added;
    // A preset identifier is ignored: deleting section 2 left a gap between 1 and 3, and the new
    // section gets 2.
    added.ID = 77;
    ASSERT_EQ(mdlHydroKukan::HydroKukanInsert(added, db), 0);
    EXPECT_EQ(added.ID, 2);

    // Values: none yet, then a swap of positions.
    EXPECT_EQ(mdlHydro::HydroMaxOrder(1, db), 0);
    // The two functions answer differently for a section without values: HydroMaxOrder gives 0,
    // RyuryoPeek fails with -1.
    clsHydroRyuryo none;
    none.HydroKukanID = 1;
    EXPECT_EQ(mdlHydroRyuryo::RyuryoPeek(none, db), -1);
    clsHydroRyuryo p{1, 1, 10.0f}, q{2, 1, 20.0f};
    ASSERT_EQ(mdlHydroRyuryo::RyuryoInsert(p, db), 0);
    ASSERT_EQ(mdlHydroRyuryo::RyuryoInsert(q, db), 0);
    ASSERT_EQ(mdlHydroRyuryo::RyuryoSwap(p, q, db), 0);
    // The swap also updates the objects passed in, so `p` holds its new position and still
    // describes the row with discharge 10.
    EXPECT_EQ(p.Order1, 2);
    EXPECT_EQ(rows(db, "SELECT Order1, 流量 FROM ハイドロ流量 ORDER BY Order1"),
              (std::vector<std::vector<std::string>>{{"1", "20"}, {"2", "10"}}));
    EXPECT_EQ(mdlHydro::HydroMaxOrder(1, db), 2);
}

TEST_F(KasenTest, TextsWithQuotesAndRangeTables)
{
    // The apostrophe would end a text literal early if the name were pasted into SQL unescaped.
    addRiver("O'Neil川");
    clsKasenMasterMdb kasen(env());
    ASSERT_EQ(kasen.DBLoad(0), 0);
    jet::Database& db = kasen.DBOpen();
    const std::int32_t river = kasen.SeekKasenID("O'Neil川");
    ASSERT_GT(river, 0);
    EXPECT_EQ(kasen.SeekKasenmei(river), "O'Neil川");
    clsHydro hydro;
    hydro.ID = kasen.HydroID("O'Neil川");
    ASSERT_EQ(mdlHydro::HydroLoad(hydro, db), 0);
    // HydroUpdate takes the row as it was and as it shall be, so the loaded object is kept
    // unchanged beside the edited copy.
    clsHydro changed = hydro;
    changed.Comment = "it's";
    ASSERT_EQ(mdlHydro::HydroUpdate(hydro, changed, db), 0);
    clsHydro back;
    back.ID = hydro.ID;
    ASSERT_EQ(mdlHydro::HydroLoad(back, db), 0);
    EXPECT_EQ(back.Comment, "it's");

    // The braces fill the base class first (ID, river, From1, To1) and then the value. The ID of 0
    // is not stored: the first row becomes 1, as the load below relies on.
    clsKokansoatu k{0, river, 0.0f, 5.0f, 0.3f};
    ASSERT_EQ(mdlKokansoatu::KokansoatuInsert(k, db), 0);
    clsKugekiritu g{0, river, 0.0f, 5.0f, 0.4f};
    ASSERT_EQ(mdlKugekiritu::KugekirituInsert(g, db), 0);
    clsKugekiritu loaded;
    loaded.ID = 1;
    ASSERT_EQ(mdlKugekiritu::KugekirituLoad(loaded, db), 0);
    EXPECT_FLOAT_EQ(loaded.Kugekiritu, 0.4f);
    clsKugekiritu wider = loaded;
    wider.To1 = 8.0f;
    ASSERT_EQ(mdlKugekiritu::KugekirituUpdate(loaded, wider, db), 0);
    EXPECT_EQ(rows(db, "SELECT [To(km)] FROM 空隙率"), (std::vector<std::vector<std::string>>{{"8"}}));
    // The identifier alone selects the row; river and range are left at 0 and do not match what
    // was stored.
    ASSERT_EQ(mdlKokansoatu::KokansoatuDelete(clsKokansoatu{1, 0, 0, 0, 0}, db), 0);
    EXPECT_EQ(count(db, "交換層厚"), 0);
}

TEST(HappenFormated, DatesAsTheRiverbedEngineReadsThem)
{
    // The cases cover both centuries (98 is 1998, 05 is 2005), a missing time that becomes 0000,
    // single digits padded to two, and an empty date that stays empty.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"98/04/17 17:05:21", "199804171705"},
        {"2004/10/20 21:00:00", "200410202100"},
        {"2004/10/20", "200410200000"},
        {"05/1/2 3:04", "200501020304"},
        {"", ""},
    };
    for (const auto& [happen, expected] : cases) {
        clsHydro h;
        h.Happen = happen;
        EXPECT_EQ(h.HappenFormated(), expected) << happen;
    }
    clsHydro bad;
    // Well formed, but February has no 30th day, so this must throw and not roll over into March.
    bad.Happen = "2004/02/30";
    EXPECT_THROW(bad.HappenFormated(), msg::NumberedError);
}

TEST_F(KasenTest, CaseCopyIsLoadedAndSavedBeforeCompaction)
{
    files::BatchedFlushes batch; // a case save's flushes, which these checks do not need
    addRiver("青葉川");
    {
        // Case 4 has no Kasen.mdb: a fresh copy as for case 0.
        clsKasenMasterMdb kasen(env());
        ASSERT_EQ(kasen.DBLoad(4), 0);
        jet::Database& db = kasen.DBOpen();
        EXPECT_EQ(count(db, "河川名"), 1);
        // Free pages for the compaction to drop: rows enough for several pages of any size.
        for (int i = 0; i < 4000; ++i)
            db.execute("INSERT INTO 交換層厚 (河川ID, [From(km)], [To(km)], 交換層厚) VALUES (1, ?, ?, 0.5)", {i, i + 1});
        // One row stays as a mark for the reload; the other 3999 leave free pages that the file
        // keeps until it is compacted.
        db.execute("DELETE FROM 交換層厚 WHERE ID > 1");
        kasen.DBClose();
        // Measured after closing, so that the size is that of the file at rest.
        const auto before = std::filesystem::file_size(app->Path_Kasen());
        // The load above did without the case folder, but a save needs it to exist.
        std::filesystem::create_directories(caseDir(4));
        ASSERT_EQ(kasen.DBSave(4, batch), 0);
        // The sizes show the order of steps: the case receives the file as it was, and only the
        // working copy shrinks afterwards.
        EXPECT_EQ(std::filesystem::file_size(kasen.CasePath(4)), before);
        EXPECT_LT(std::filesystem::file_size(app->Path_Kasen()), before);
    }
    // The document ended: its working copy is gone.
    EXPECT_FALSE(std::filesystem::exists(app->Path_Kasen()));

    clsKasenMasterMdb reopened(env());
    ASSERT_EQ(reopened.DBLoad(4), 0);
    // The one remaining row proves that the case's copy was opened, since a fresh copy has no rows
    // in this table.
    EXPECT_EQ(count(reopened.DBOpen(), "交換層厚"), 1);
    reopened.DBClose();
    // A case folder that does not exist: nothing to save into.
    EXPECT_EQ(reopened.DBSave(9, batch), -1);
}

TEST_F(KasenTest, LookupsNeedTheOpenWorkingCopy)
{
    addRiver("青葉川");
    msg::ScriptedMessages boxes;
    clsKasenMasterMdb kasen(env());
    kasen.HonryuName = "青葉川";
    ASSERT_EQ(kasen.DBLoad(0), 0);
    // DBLoad leaves no connection open, so lookups need a DBOpen first. HonryuID turns the error
    // into a box and -1, while HydroID lets it reach the caller.
    EXPECT_EQ(kasen.HonryuID(), -1); // closed: the box, not a crash
    EXPECT_NE(boxes.last().prompt.find("ErrorHandler_HonryuID"), std::string::npos);
    EXPECT_THROW(kasen.HydroID("青葉川"), jet::Error);
    // The returned reference can be dropped, because the object keeps the connection for the
    // lookups that follow.
    kasen.DBOpen();
    EXPECT_EQ(kasen.HonryuID(), 1);
    EXPECT_EQ(kasen.HydroID("青葉川"), 1);
    EXPECT_THROW(kasen.HydroID("無い川"), jet::Error);
}
