/*
 * Checks the upkeep and section queries, each test on a work database it makes for itself. One
 * test runs sets of point codes through the range finder, one strips a database down to an older
 * layout and upgrades it twice, and one builds a small river to try the interpolation queries. The
 * last two script the message boxes, so that a failure's box can be counted and its text read.
 */
#include "shared/store/workmdb.h"
#include "platform/msg/testing/msg_script.h"
#include "shared/store/testing/testdb.h"

using namespace store;
using namespace mdlWorkMdb;
using storetest::DbTest;

namespace {

// Each pair is a point's 順序 and its 座標コード, stored among the planned sections' points under section
// `id`.
void addPoints(jet::Database& db, int id, const std::vector<std::pair<int, int>>& orderAndCode)
{
    for (auto [order, code] : orderAndCode)
        db.execute("INSERT INTO 計画横断面図座標テーブル (レコード情報, 順序, 座標コード) VALUES (?, ?, ?)", {id, order, code});
}

} // namespace

TEST_F(DbTest, PointCodeRanges)
{
    auto work = make(DbKind::Work, "work.mdb");
    struct Case {
        std::vector<std::pair<int, int>> points;
        CodeRanges expected;
    };
    // The first nine cases are the usable sets of codes; the uncoded point at order 3 in the first
    // shows that code 0 is passed over. The last five each bring out a different message.
    const std::vector<Case> cases = {
        {{{1, 1}, {3, 0}, {5, 2}, {9, 3}, {12, 4}}, {1, 5, 5, 9, 9, 12, ""}},
        {{{1, 1}, {4, 2}, {8, 4}}, {1, 4, 4, 8, -1, -1, ""}},
        {{{1, 1}, {4, 2}, {8, 3}}, {1, 4, 4, 8, -1, -1, ""}},
        {{{2, 1}, {4, 3}, {8, 4}}, {-1, -1, 2, 4, 4, 8, ""}},
        {{{2, 2}, {4, 3}, {8, 4}}, {-1, -1, 2, 4, 4, 8, ""}},
        {{{2, 1}, {8, 4}}, {-1, -1, 2, 8, -1, -1, ""}},
        {{{2, 1}, {8, 3}}, {-1, -1, 2, 8, -1, -1, ""}},
        {{{2, 2}, {8, 4}}, {-1, -1, 2, 8, -1, -1, ""}},
        {{{2, 2}, {8, 3}}, {-1, -1, 2, 8, -1, -1, ""}},
        {{{1, 1}, {2, 2}}, {-1, -1, -1, -1, -1, -1, "座標コードの順番が未対応です。"}},
        {{{1, 2}, {2, 1}}, {-1, -1, -1, -1, -1, -1, "座標コードが順序通りに並んでいません。"}},
        {{{1, 1}, {2, 1}}, {-1, -1, -1, -1, -1, -1, "座標コードが重複しています。"}},
        {{{1, 1}, {2, 5}}, {-1, -1, -1, -1, -1, -1, "未知の座標コードが使用されています。"}},
        {{}, {-1, -1, -1, -1, -1, -1, "断面が存在しません。"}},
    };
    int id = 0;
    for (const auto& c : cases) {
        // Each case needs an id of its own because the points of all cases stay in one table. The
        // last case adds none, so its id has no rows and reads as a missing section.
        addPoints(*work, ++id, c.points);
        CodeRanges r = ZahyoCodeRanges(*work, "計画横断面図座標テーブル", id);
        EXPECT_EQ(std::vector<int>({r.leftStart, r.leftEnd, r.lowStart, r.lowEnd, r.rightStart, r.rightEnd}),
                  std::vector<int>({c.expected.leftStart, c.expected.leftEnd, c.expected.lowStart, c.expected.lowEnd,
                                    c.expected.rightStart, c.expected.rightEnd}))
            << id;
        EXPECT_EQ(r.message, c.expected.message) << id;
    }
}

TEST_F(DbTest, UpkeepAddsWhatIsMissingOnce)
{
    auto work = make(DbKind::Work, "work.mdb");
    msg::ScriptedMessages boxes;
    // An older database: none of the upkeep's tables and no 死水域を考慮する or 植生.
    for (const char* t : {"河川情報テーブル", "属性テーブル", "射流内挿テーブル", "断面内挿区間テーブル", "支流条件テーブル"})
        work->execute(std::string("DROP TABLE ") + jet::quoteName(t));
    work->execute("CREATE TABLE 断面内挿区間テーブル (河川名 TEXT(19), 区間始め SINGLE, 区間終わり SINGLE, 内挿距離 SINGLE)");
    work->execute("INSERT INTO 断面内挿区間テーブル VALUES ('A', 1, 2, 0.2)");
    work->execute("CREATE TABLE 支流条件テーブル (支流河川名 TEXT(19), 区間始点 SINGLE)");
    // Two existing sections, so the new 射流内挿テーブル must be seeded with two rows.
    for (int id : {7, 8})
        work->execute("INSERT INTO 現況河道断面テーブル (レコード情報) VALUES (?)", {id});

    EXPECT_TRUE(WKCreateTableKasenJohoTbl(*work));
    EXPECT_TRUE(WKCreateTableZokuseiTbl(*work));
    EXPECT_TRUE(WKTblDanmenNaisoKukanFieldAdd(*work));
    EXPECT_TRUE(WKCreateTableSyaryuNaisoTbl(*work, SectionKind::Present));
    Module3::AddPlantField(*work);
    EXPECT_EQ(work->fields("断面内挿区間テーブル").back().type, "INTEGER");
    EXPECT_EQ(work->scalar("SELECT 死水域を考慮する FROM 断面内挿区間テーブル").toInt(), 1);
    EXPECT_EQ(work->fields("支流条件テーブル").back().name, "植生");
    EXPECT_EQ(work->fields("支流条件テーブル").back().type, "BYTE");
    jet::Recordset rs = work->openRecordset("SELECT * FROM 射流内挿テーブル ORDER BY レコード情報", jet::RecordsetType::Snapshot);
    EXPECT_EQ(rs.RecordCount(), 2);
    EXPECT_EQ(rs["レコード情報"].toInt(), 7);
    EXPECT_EQ(rs["射流内挿断面フラグ"].toInt(), 0);
    EXPECT_EQ(rs["射流内挿済みフラグ"].toInt(), 0);
    EXPECT_EQ(rs["射流断面元レコード情報"].toInt(), -1);
    EXPECT_EQ(WKZokuseiValue(*work, "VersionMajor"), "0");

    // The second run must find nothing missing. False alone could also mean a failure, so the
    // empty list of boxes below is what tells the two apart.
    EXPECT_FALSE(WKCreateTableKasenJohoTbl(*work));
    EXPECT_FALSE(WKCreateTableZokuseiTbl(*work));
    EXPECT_FALSE(WKTblDanmenNaisoKukanFieldAdd(*work));
    EXPECT_FALSE(WKCreateTableSyaryuNaisoTbl(*work, SectionKind::Present));
    Module3::AddPlantField(*work);
    EXPECT_EQ(work->fields("支流条件テーブル").size(), 3u);
    EXPECT_TRUE(boxes.shown().empty());

    // With no version given, the default 3.2.10 is written. Mode 5 leaves it alone, as
    // VersionMinor still being 2 shows, and mode 0 puts zeros back.
    WKZokuseiVersion(*work, -1);
    EXPECT_EQ(WKZokuseiValue(*work, "VersionRevision"), "10");
    WKZokuseiVersion(*work, 5);
    EXPECT_EQ(WKZokuseiValue(*work, "VersionMinor"), "2");
    WKZokuseiVersion(*work, 0);
    EXPECT_EQ(WKZokuseiValue(*work, "VersionMajor"), "0");

    // A failure shows the procedure's box and reports no change.
    work->execute("DROP TABLE 断面内挿区間テーブル");
    EXPECT_FALSE(WKTblDanmenNaisoKukanFieldAdd(*work));
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_NE(boxes.last().prompt.find("ErrorHandler_WKTblDanmenNaisoKukanFieldAdd"), std::string::npos);
    // AddPlantField has no box of its own, so a missing table must reach the caller as an
    // exception.
    work->execute("DROP TABLE 支流条件テーブル");
    EXPECT_THROW(Module3::AddPlantField(*work), jet::Error);
}

TEST_F(DbTest, SupercriticalInterpolationRows)
{
    auto work = make(DbKind::Work, "work.mdb");
    msg::ScriptedMessages boxes;
    // Sections of river A at 1, 2 (interpolated, done), 3 (interpolated), 4 (surveyed).
    struct Row {
        int id;
        float km;
        int made, done;
    };
    for (const Row& r : {Row{1, 1.0f, 0, 0}, Row{2, 2.0f, 1, 1}, Row{3, 3.0f, 1, 0}, Row{4, 4.0f, 0, 0}}) {
        // 情報管理フラグ 2 marks these as planned sections, which is why the Present query below finds
        // nothing at the same distance.
        work->execute("INSERT INTO 河川マスターテーブル (レコード情報, 支流名, 距離標, 情報管理フラグ) VALUES (?, 'A', ?, 2)",
                      {r.id, r.km});
        ASSERT_EQ(WKTableSyaryuNaisoInsert(*work, r.id), 0);
        work->execute("UPDATE 射流内挿テーブル SET 射流内挿断面フラグ = ?, 射流内挿済みフラグ = ? WHERE レコード情報 = ?",
                      {r.made, r.done, r.id});
    }
    struct Case {
        float km;
        bool inside;
    };
    // At 1.5 and 2.0 no finished section lies strictly below. At 2.5 and 4.0 the pair is 2 and 4,
    // whose upper end counts as inside; 4.5 is past it.
    for (const Case& c : {Case{1.5f, false}, Case{2.0f, false}, Case{2.5f, true}, Case{4.0f, true}, Case{4.5f, false}})
        EXPECT_EQ(IsInSyaryuNaisoRange(*work, "A", c.km, SectionKind::Planned), c.inside) << c.km;
    EXPECT_FALSE(IsInSyaryuNaisoRange(*work, "A", 2.5f, SectionKind::Present));
    // Without section 4 no surveyed section follows section 2, as 3 is itself interpolated, so the
    // range has no upper end.
    work->execute("DELETE FROM 河川マスターテーブル WHERE レコード情報 = 4");
    EXPECT_FALSE(IsInSyaryuNaisoRange(*work, "A", 2.5f, SectionKind::Planned));

    EXPECT_EQ(WKTableSyaryuNaisoDelete(*work, 3), 0);
    EXPECT_EQ(count(*work, "射流内挿テーブル"), 3);
    EXPECT_TRUE(boxes.shown().empty());
    // Id 1 already has a row, so this insert breaks the primary key.
    EXPECT_EQ(WKTableSyaryuNaisoInsert(*work, 1), 0) << "0 after the box, as its callers expect";
    ASSERT_EQ(boxes.shown().size(), 1u);
    // Searching backwards from position 0 can match only there, so this tests how the prompt
    // begins.
    EXPECT_EQ(boxes.last().prompt.rfind("エラー番号 : 3022\r\n", 0), 0u);
    EXPECT_NE(boxes.last().prompt.find("\r\nErrorHandler_WKTableSyaryuNaisoInsert"), std::string::npos);

    EXPECT_EQ(ZahyoTableName(SectionKind::Present), "現況横断面図座標テーブル");
    EXPECT_EQ(DanmenTableName(SectionKind::Planned), "計画河道断面テーブル");
    EXPECT_FALSE(ExistsPlantZero(*work));
    work->execute("INSERT INTO 支流条件テーブル (支流河川名, 植生) VALUES ('A', 0)");
    EXPECT_TRUE(ExistsPlantZero(*work));
}
