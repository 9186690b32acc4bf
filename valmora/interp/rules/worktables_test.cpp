/*
 * Exercises the AutoDanmen procedures that build the working tables in result.MDB, place new
 * sections between existing ones and derive the vegetation ranges. For the first two,
 * App_SetWorkDB has to run first: it copies the river's sections and, depending on its last
 * argument, adds the not-inserted rows or the opened case's saved ones; the range and placement
 * calls follow it. A placed section also goes into the lasting not-inserted tables of work.MDB, so
 * both databases are checked. The vegetation ranges need no such preparation.
 */
#include "valmora/interp/rules/testing/interptest.h"
#include "platform/msg/testing/msg_script.h"
#include "fixtures/river/river.h"

#include <cmath>

namespace {

using interptest::InterpDbs;
using AutoDanmen::Databases;

class WorkTables : public InterpDbs {};

TEST_F(WorkTables, KindSectionsOnceEvenWhenAnotherKindSharesAnIdPlusTheNotInsertedRow)
{
    fixture::buildRiverSystem(*work);
    // A database written by older code: a vegetation record with a planned section's id.
    const int sharedId = int(work->scalar("SELECT MIN(レコード情報) FROM 河川マスターテーブル WHERE 情報管理フラグ = 2").toLong());
    // The master now has two rows with this id, so a join on the id alone would take the planned
    // section twice.
    vegetation(sharedId, fixture::kTributary, 1.2f, 50.0f, 8.0f);
    master(*work, "マスター未挿入保存テーブル", 900, fixture::kMainRiver, 4.1f, 500, 2);
    work->execute("INSERT INTO 計画未挿入保存テーブル (レコード情報, 本支流区分, 座標数) VALUES (900, 0, 0)");
    master(*work, "マスター未挿入保存テーブル", 901, fixture::kMainRiver, 4.1f, 500, 3); // the other kind's
    msg::ScriptedMessages boxes;

    ASSERT_TRUE(AutoDanmen::App_SetWorkDB(dbs(), SectionKind::Planned, 3));
    const long planned = count(*work, "計画河道断面テーブル");
    EXPECT_EQ(count(*result, "計画断面ワークテーブル"), planned + 1);
    EXPECT_EQ(result->scalar("SELECT COUNT(DISTINCT レコード情報) FROM 計画断面ワークテーブル").toLong(), planned + 1);
    // Row 900 has no points, so the point count does not grow with the section count.
    EXPECT_EQ(count(*result, "計画座標ワークテーブル"), count(*work, "計画横断面図座標テーブル"));
    // The master copy holds the other kinds' records too, the vegetation one included, but from
    // the not-inserted table it takes 900 and not 901.
    EXPECT_EQ(count(*result, "河川マスターワークテーブル"), count(*work, "河川マスターテーブル") + 1);
    EXPECT_EQ(result->scalar("SELECT 距離標 FROM 河川マスターワークテーブル WHERE レコード情報 = 900").toSingle(), 4.1f);

    // A second run rebuilds rather than adds.
    ASSERT_TRUE(AutoDanmen::App_SetWorkDB(dbs(), SectionKind::Planned, 3));
    EXPECT_EQ(count(*result, "計画断面ワークテーブル"), planned + 1);

    ASSERT_TRUE(AutoDanmen::App_SetRiverKukanDB(dbs(), SectionKind::Planned, fixture::kMainRiver));
    auto range = result->openRecordset("SELECT 最大値, 最小値 FROM 河川計算区間テーブル", jet::RecordsetType::Snapshot);
    ASSERT_FALSE(range.isEOF());
    EXPECT_EQ(range.field(0).toSingle(), 10.0f);
    EXPECT_EQ(range.field(1).toSingle(), 0.0f);
    EXPECT_EQ(count(*result, "河川計算区間テーブル"), 1);
    // A river without sections is not a failure: the call succeeds and leaves Null limits.
    ASSERT_TRUE(AutoDanmen::App_SetRiverKukanDB(dbs(), SectionKind::Planned, "無い川"));
    EXPECT_TRUE(result->scalar("SELECT 最大値 FROM 河川計算区間テーブル").isNull());
    EXPECT_TRUE(boxes.shown().empty());
}

TEST_F(WorkTables, OpenedCaseAddsItsFullyInsertedSectionsAndTheirSpacing)
{
    planned(1, "A川", 0.1f, 0, {0.0f, 0.0f, 0.1f, 0.0f}, 1);
    planned(2, "A川", 12.3f, 500, {0.0f, 1.0f, 0.1f, 1.0f}, 2);
    master(*work, "河川マスター保存テーブル", 2, "A川", 12.3f, 250, 2); // a saved copy: its spacing counts
    master(*work, "河川マスター保存テーブル", 3, "A川", 2.35f, 250, 2); // a new section
    master(*work, "河川マスター保存テーブル", 4, "A川", 2.35f, 250, 3); // the other kind's
    work->execute("INSERT INTO 計画断面保存テーブル (レコード情報, 本支流区分, 座標数) VALUES (3, 0, 1)");
    work->execute("INSERT INTO 計画座標保存テーブル (レコード情報, 順序, 座標コード, 距離, 高さ, 粗度係数) VALUES (3, 1, 0, 0, 1, 0.03)");
    msg::ScriptedMessages boxes;
    ASSERT_TRUE(AutoDanmen::App_SetWorkDB(dbs(), SectionKind::Planned, 1));
    // 12.3 appears once although it is in both tables, and 2.35 once because record 4 is of the
    // other kind.
    EXPECT_EQ(kms(*result, "河川マスターワークテーブル"), (std::vector<double>{0.1f, 2.35f, 12.3f}));
    EXPECT_EQ(result->scalar("SELECT 区間距離 FROM 河川マスターワークテーブル WHERE レコード情報 = 2").toDouble(), 250);
    EXPECT_EQ(count(*result, "計画断面ワークテーブル"), 3);
    // Four points each for sections 1 and 2, and the single saved point of section 3.
    EXPECT_EQ(count(*result, "計画座標ワークテーブル"), 9);

    // An empty river master cannot be worked on.
    work->execute("DELETE FROM 河川マスターテーブル");
    EXPECT_FALSE(AutoDanmen::App_SetWorkDB(dbs(), SectionKind::Planned, 0));
    EXPECT_EQ(boxes.last().prompt, "河川マスターワークテーブルの設定に失敗しました");
}

// A section made by hand after the insertion holds a higher id than the saved inserted one:
// the saved section is still added, the saved copy still only gives its spacing.
TEST_F(WorkTables, OpenedCaseAddsItsInsertedSectionsBelowALaterSectionsId)
{
    planned(1, "A川", 0.1f, 0, {0.0f, 0.0f, 0.1f, 0.0f}, 1);
    planned(2, "A川", 12.3f, 500, {0.0f, 1.0f, 0.1f, 1.0f}, 2);
    planned(7, "A川", 5.0f, 500, {0.0f, 0.5f, 0.1f, 0.5f}, 2); // made by hand later
    master(*work, "河川マスター保存テーブル", 2, "A川", 12.3f, 250, 2);
    master(*work, "河川マスター保存テーブル", 3, "A川", 2.35f, 250, 2);
    work->execute("INSERT INTO 計画断面保存テーブル (レコード情報, 本支流区分, 座標数) VALUES (3, 0, 1)");
    work->execute("INSERT INTO 計画座標保存テーブル (レコード情報, 順序, 座標コード, 距離, 高さ, 粗度係数) VALUES (3, 1, 0, 0, 1, 0.03)");
    msg::ScriptedMessages boxes;
    ASSERT_TRUE(AutoDanmen::App_SetWorkDB(dbs(), SectionKind::Planned, 1));
    // Telling new sections by an id above the river's highest, here 7, would lose the saved
    // section 3 at 2.35.
    EXPECT_EQ(kms(*result, "河川マスターワークテーブル"), (std::vector<double>{0.1f, 2.35f, 5.0f, 12.3f}));
    EXPECT_EQ(result->scalar("SELECT 区間距離 FROM 河川マスターワークテーブル WHERE レコード情報 = 2").toDouble(), 250);
    EXPECT_TRUE(boxes.shown().empty());
}

class MakeDanmen : public InterpDbs {
protected:
    // The interval reaches past the sections at 10.0 and 10.4, so both can serve as neighbours.
    const AutoDanmen::InsertRange range{"A川", 9.0f, 11.0f};
    void SetUp() override
    {
        InterpDbs::SetUp();
        planned(1, "A川", 10.0f, 400, {1.0f, 2.0f, 3.0f, jet::Value()}, 10);
        planned(2, "A川", 10.4f, 500, {1.4f, 2.4f, 3.4f, 4.4f}, 11);
        // Ids kept elsewhere, of any kind: the next section goes above all of them.
        master(*work, "河川マスター保存テーブル", 40, "A川", 20.0f, 0, 2);
        // 99 belongs to another river and another kind, and still pushes the next id to 100.
        master(*work, "マスター未挿入保存テーブル", 99, "B川", 20.0f, 0, 3);
    }
};

TEST_F(MakeDanmen, PilesAQuarterOfTheWayOnceWithANewIdAboveEveryTable)
{
    msg::ScriptedMessages boxes;
    ASSERT_TRUE(AutoDanmen::App_SetWorkDB(dbs(), SectionKind::Planned, 3));
    EXPECT_EQ(AutoDanmen::NextRecordId(dbs()), 100);
    // The second call finds 10.1 already placed and must succeed without adding a row; the count
    // of 3 below shows it.
    ASSERT_TRUE(AutoDanmen::App_MakeDanmen2(dbs(), SectionKind::Planned, range, 10.1f));
    ASSERT_TRUE(AutoDanmen::App_MakeDanmen2(dbs(), SectionKind::Planned, range, 10.1f));

    auto s = result->openRecordset("SELECT * FROM 計画断面ワークテーブル WHERE レコード情報 = 100", jet::RecordsetType::Snapshot);
    ASSERT_FALSE(s.isEOF());
    // 10.1 is 0.1 / 0.4 = 0.25 of the way from 10.0 to 10.4, so X is 1.0 + 0.25 · 0.4 = 1.1.
    EXPECT_FLOAT_EQ(s["左岸杭座標(X)"].toSingle(), 1.1f);
    EXPECT_FLOAT_EQ(s["左岸杭座標(Y)"].toSingle(), 2.1f);
    EXPECT_FLOAT_EQ(s["右岸杭座標(X)"].toSingle(), 3.1f);
    EXPECT_TRUE(s["右岸杭座標(Y)"].isNull()) << "a pile missing on one side stays missing";
    EXPECT_EQ(s["計画セグメント分類"].toString(), "S1") << "the nearer river section gives the attributes";
    EXPECT_TRUE(s["左岸死水域設定"].isNull());
    EXPECT_EQ(count(*result, "計画断面ワークテーブル"), 3);

    auto m = work->openRecordset("SELECT * FROM マスター未挿入保存テーブル WHERE 情報管理フラグ = 2", jet::RecordsetType::Snapshot);
    ASSERT_EQ(m.RecordCount(), 1);
    EXPECT_EQ(m["レコード情報"].toLong(), 100);
    EXPECT_EQ(m["距離標"].toSingle(), 10.1f);
    EXPECT_EQ(m["区間距離"].toSingle(), 100.0f) << "its own spacing: the metres to the section below";
    EXPECT_EQ(count(*work, "計画未挿入保存テーブル"), 1);

    // Nothing at the interval's own ends.
    ASSERT_TRUE(AutoDanmen::App_MakeDanmen2(dbs(), SectionKind::Planned, {"A川", 10.0f, 10.4f}, 10.0f));
    EXPECT_EQ(count(*result, "計画断面ワークテーブル"), 3);
    EXPECT_TRUE(boxes.shown().empty());
}

TEST_F(MakeDanmen, HalfwayTakesTheDownstreamSectionAndPlacedSectionsAreNeighbours)
{
    ASSERT_TRUE(AutoDanmen::App_SetWorkDB(dbs(), SectionKind::Planned, 3));
    ASSERT_TRUE(AutoDanmen::App_MakeDanmen2(dbs(), SectionKind::Planned, range, 10.2f));
    EXPECT_EQ(result->scalar("SELECT 計画セグメント分類 FROM 計画断面ワークテーブル WHERE レコード情報 = 100").toString(), "S1");
    // 10.3 lies between the placed 10.2 and 10.4: its piles halfway between those.
    ASSERT_TRUE(AutoDanmen::App_MakeDanmen2(dbs(), SectionKind::Planned, range, 10.3f));
    // The placed 10.2 has 1.2 and section 2 has 1.4, hence 1.3.
    EXPECT_FLOAT_EQ(result->scalar("SELECT [左岸杭座標(X)] FROM 計画断面ワークテーブル WHERE レコード情報 = 101").toSingle(), 1.3f);
    // The attributes come from river sections only: 10.4 is 0.1 away, 10.0 is 0.3. Were the placed
    // 10.2 counted, there would be a tie, and the downstream side would hand on its S1.
    EXPECT_EQ(result->scalar("SELECT 計画セグメント分類 FROM 計画断面ワークテーブル WHERE レコード情報 = 101").toString(), "S2");
}

TEST_F(MakeDanmen, AFailureAfterTheSectionRowLeavesBothDatabasesAsTheyWere)
{
    // The working tables are built before the drop, so that the failure falls inside
    // App_MakeDanmen2 and not in the preparation.
    ASSERT_TRUE(AutoDanmen::App_SetWorkDB(dbs(), SectionKind::Planned, 3));
    // The lasting master copy cannot be written.
    work->execute("DROP TABLE マスター未挿入保存テーブル");
    EXPECT_THROW(AutoDanmen::App_MakeDanmen2(dbs(), SectionKind::Planned, range, 10.1f), std::exception);
    EXPECT_EQ(count(*result, "計画断面ワークテーブル"), 2);
    EXPECT_EQ(count(*result, "河川マスターワークテーブル"), 2);
    EXPECT_EQ(count(*work, "計画未挿入保存テーブル"), 0);
    // A depth of 0 shows that the exception left no transaction open, which would otherwise
    // swallow later writes.
    EXPECT_EQ(result->transactionDepth(), 0);
}

class VegetationRanges : public InterpDbs {};

TEST_F(VegetationRanges, StretchAndDeadWaterEnds)
{
    fixture::buildRiverSystem(*work); // a patch at 4.0 km, 200 m long, 12 m wide
    struct Case {
        float km;
        jet::Value length, width;
        float end, deadEnd;
    };
    const Case cases[] = {
        {12.5f, 0.0f, 30.0f, 12.5f, 12.386f},      // the worked example
        {2.35f, 100.0f, 10.0f, 2.25f, 2.25f},      // 10 m: no zone
        {0.1f, 50.0f, 10.00005f, 0.05f, 0.05f},    // below the threshold
        {12.3f, 300.0f, jet::Value(), 12.0f, 12.0f}, // no width
    };
    int id = 500;
    for (const auto& c : cases)
        vegetation(++id, "A川", c.km, c.length, c.width);
    msg::ScriptedMessages boxes;
    ASSERT_TRUE(AutoDanmen::App_GetSyokuKyoriDB(dbs()));
    // Four cases and the fixture's own patch.
    EXPECT_EQ(count(*result, "植生距離テーブル"), 5);
    auto row = [&](const std::string& river, float top) {
        // The row is found by exact equality on the start, which works because the start is stored
        // as read, unrounded.
        return result->openRecordset("SELECT 植生終わり, 死水域終わり FROM 植生距離テーブル WHERE 河川名 = ? AND 植生始まり = ?",
                                     jet::RecordsetType::Snapshot, {river, top});
    };
    auto r = row(fixture::kMainRiver, 4.0f);
    ASSERT_FALSE(r.isEOF());
    EXPECT_EQ(r.field(0).toSingle(), 3.8f);
    // Width 12 leaves 1 m on each side, 1 / tan 5° is 11.4 m, so 3.8 becomes 3.7886 and is stored
    // as 3.789.
    EXPECT_EQ(r.field(1).toSingle(), 3.789f);
    for (const auto& c : cases) {
        auto v = row("A川", c.km);
        ASSERT_FALSE(v.isEOF()) << c.km;
        // Exact comparison holds because the ends are rounded to three decimals, the precision of
        // the literals.
        EXPECT_EQ(v.field(0).toSingle(), c.end) << c.km;
        EXPECT_EQ(v.field(1).toSingle(), c.deadEnd) << c.km;
    }
    // The function itself does not round; the 12.386 above comes from its caller.
    EXPECT_NEAR(AutoDanmen::App_GetSisuiEnd(12.5f, 30.0f), 12.3857f, 0.00005f);
    EXPECT_TRUE(boxes.shown().empty());

    work->execute("DELETE FROM 植生テーブル");
    // The master rows flagged 5 are still there, but the join finds no partner for them, and the
    // empty read is reported.
    EXPECT_FALSE(AutoDanmen::App_GetSyokuKyoriDB(dbs()));
    EXPECT_EQ(boxes.last().prompt, "本河川には植生データが存在しません");
}

} // namespace
