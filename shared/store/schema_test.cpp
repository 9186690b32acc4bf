/*
 * Builds databases of several kinds through the fixture's `make` and checks what `createDatabase`
 * put into them. Tables and queries are looked up by name and the tables counted. Column order is
 * checked by rows inserted without a column list, which land by position alone. The saved queries
 * run on a few rows whose answers can be worked out by hand. The templates are read for the rows
 * they start with.
 */
#include "shared/store/schema.h"
#include "shared/store/testing/testdb.h"

using namespace store;
using storetest::DbTest;

namespace {

// Keeps the order in which the fields are reported, so a comparison with a list checks the order
// as well as the names.
std::vector<std::string> columnNames(jet::Database& db, const std::string& table)
{
    std::vector<std::string> names;
    for (const auto& f : db.fields(table))
        names.push_back(f.name);
    return names;
}

} // namespace

TEST_F(DbTest, InstalledDatabasesHoldTheirTablesAndQueries)
{
    // The lists name a sample of each kind's tables and queries; the table count at the end of the
    // loop covers tables not named here.
    struct Case {
        DbKind kind;
        std::vector<std::string> tables;
        std::vector<std::string> queries;
    };
    const std::vector<Case> cases = {
        {DbKind::Master, {"河川マスターテーブル", "その他/観測水位・ハイドロテーブル", "河川情報テーブル", "選択後河川マスター",
                          "距離標/測量年度テーブル", "計画堤防断面テーブル"}, {}},
        {DbKind::Work, {"支流条件テーブル", "係数テーブル", "射流内挿テーブル", "断面内挿区間テーブル", "属性テーブル",
                        "計算区間測量年度テーブル", "計画河道断面出力テーブル", "現況未挿入保存テーブル"},
         {"Q_計画死水域BY河川距離", "Q_現況死水域BY河川距離", "Q_計画両岸座標", "Q_現況両岸座標", "Q_構造物数BY河川距離"}},
        {DbKind::Index, {"バックアップテーブル", "計算区間テーブル", "計算区間測量年度テーブル", "一覧表テーブル", "水位編集テーブル"},
         {"Q_ケースから断面種類", "Q_急拡急縮全データ削除", "Q_急拡急縮地点BYレコード番号", "Q_急拡急縮地点レコード番号順"}},
        {DbKind::Result, {"本川計算区間テーブル", "流量水位配分編集テーブル", "河川計算区間テーブル", "現況横断面図座標テーブル"}, {}},
        {DbKind::Kasen, {"河川名", "ハイドロ", "ハイドロ区間", "ハイドロ流量", "交換層厚", "空隙率"}, {}},
        {DbKind::ZvC, {"属性"}, {}},
        {DbKind::Jacic, {"JLength", "JLengthConstruction", "JWidth", "JWidthCoordSection"}, {}},
    };
    // Numbers the files db0.mdb to db6.mdb, so that no two kinds are built in the same file.
    int n = 0;
    for (const auto& c : cases) {
        auto db = make(c.kind, "db" + std::to_string(n++) + ".mdb");
        for (const auto& t : c.tables)
            EXPECT_TRUE(db->tableExists(t)) << t;
        for (const auto& q : c.queries)
            EXPECT_TRUE(db->queryDefExists(q)) << q;
        // Fails on a table too many or too few even when the case above does not name it.
        EXPECT_EQ(db->tableNames().size(), tableLayouts(c.kind).size());
    }
}

TEST_F(DbTest, ColumnOrdersThatPositionalInsertsRelyOn)
{
    auto work = make(DbKind::Work, "work.mdb");
    auto index = make(DbKind::Index, "index.mdb");
    // A new tributary condition row: 18 values, the distribution count 13th, 植生 last.
    work->execute("INSERT INTO 支流条件テーブル VALUES (?,0.5,3.25,          2004,0, 0,0,0,1,1,1,1,3,0,0,0,0,1)", {"本川"});
    jet::Recordset rs = work->openRecordset("支流条件テーブル");
    EXPECT_EQ(rs.fieldCount(), 18);
    // Positions count from 0, so 17 is the eighteenth column, the one that took the last value, 1.
    EXPECT_EQ(rs.fieldName(17), "植生");
    EXPECT_EQ(rs["植生"].toInt(), 1);
    EXPECT_EQ(rs["流量配分数"].toInt(), 3);
    // Zeros went to positions 5 to 8 and 14 to 17. A column that slid into 9 to 12 would read 1,
    // and into 13 it would read 3.
    for (const char* off : {"堰", "橋脚", "潜水橋", "合流角度1", "合流角度2", "水路幅合流前本川", "水路幅合流前支川"})
        EXPECT_EQ(rs[off].toInt(), 0) << off;
    EXPECT_EQ(rs["湾曲"].toInt(), 1);
    work->execute("INSERT INTO 係数テーブル VALUES ( 0.05, 0.04, 0.17, 0.07, 0.04, 0.03, 0.10, 1.2, -15, -30)");
    // The value before it is -15, so a column order off by one shows here.
    EXPECT_EQ(work->scalar("SELECT 項目10 FROM 係数テーブル").toInt(), -30);
    index->execute("INSERT INTO 計算区間測量年度テーブル VALUES (?,0,12.5,2004,0,1 )", {"本川"});
    EXPECT_EQ(index->scalar("SELECT 断面種類 FROM 計算区間測量年度テーブル").toInt(), 1);

    EXPECT_EQ(columnNames(*work, "計画横断面図座標テーブル"),
              (std::vector<std::string>{"レコード情報", "順序", "座標コード", "距離", "高さ", "粗度係数"}));
    auto planned = columnNames(*work, "計画河道断面テーブル");
    // The twenty-fourth column, counted from 0.
    EXPECT_EQ(planned[23], "座標数");
    EXPECT_EQ(std::vector<std::string>(planned.end() - 4, planned.end()),
              (std::vector<std::string>{"平均流速", "流量配分", "左岸死水域設定", "右岸死水域設定"}));
    EXPECT_EQ(columnNames(*work, "計画河道断面出力テーブル").back(), "内挿断面設定");
    auto master = make(DbKind::Master, "master.mdb");
    // The master's table ends at 座標数, while the work database's table of the same name carries the
    // four further columns checked above.
    EXPECT_EQ(columnNames(*master, "計画河道断面テーブル").back(), "座標数");
    // The same names in the same order let a row pass from one table to the other by position.
    EXPECT_EQ(columnNames(*master, "河川マスターテーブル"), columnNames(*master, "選択後河川マスター"));
    for (const auto& f : master->fields("河川構造物テーブル"))
        if (f.name == "項目７") {
            EXPECT_EQ(f.type, "INTEGER");
        }
    EXPECT_EQ(work->fields("河川情報テーブル")[0].primaryKey, true);
}

TEST_F(DbTest, SavedQueriesAnswerTheirParameters)
{
    auto work = make(DbKind::Work, "work.mdb");
    // Records 1 and 3 share river and distance and differ in 情報管理フラグ, so a query that ignored the
    // flag or the joined table would find one too many.
    work->execute("INSERT INTO 河川マスターテーブル (レコード情報, 支流名, 距離標, 情報管理フラグ) VALUES (1, 'A', 1.2, 6), "
                  "(2, 'A', 3.4, 6), (3, 'A', 1.2, 2)");
    work->execute("INSERT INTO 河川構造物テーブル (レコード情報, 構造物フラグ) VALUES (1, 1), (2, 2)");
    work->execute("INSERT INTO 計画河道断面テーブル (レコード情報, 左岸死水域設定) VALUES (3, 2)");
    jet::QueryDef q = work->queryDef("Q_構造物数BY河川距離");
    q.setParameter("kasenmei", "A");
    // The larger bound goes into kyori1. Record 1 at 1.2 lies between the two, record 2 at 3.4
    // outside them.
    q.setParameter("kyori1", 2.0);
    q.setParameter("kyori2", 1.0);
    q.setParameter("kind", 1);
    EXPECT_EQ(q.openRecordset().RecordCount(), 1);
    // The other three parameters keep their values. Record 2 is of kind 2 but stands at 3.4, so
    // nothing is found.
    q.setParameter("kind", 2);
    EXPECT_EQ(q.openRecordset().RecordCount(), 0);
    jet::QueryDef dead = work->queryDef("Q_計画死水域BY河川距離");
    dead.setParameter("kasenmei", "A");
    dead.setParameter("kyori", 1.2);
    jet::Recordset rs = dead.openRecordset();
    ASSERT_EQ(rs.RecordCount(), 1);
    EXPECT_EQ(rs["左岸死水域設定"].toInt(), 2);

    auto index = make(DbKind::Index, "index.mdb");
    index->execute("INSERT INTO バックアップテーブル (ケース番号, 断面種類) VALUES (4, 1)");
    jet::QueryDef kind = index->queryDef("Q_ケースから断面種類");
    // Set by position, counted from 0, so this does not depend on the parameter's name.
    kind.setParameter(std::size_t(0), 4);
    EXPECT_EQ(kind.openRecordset()["断面種類"].toInt(), 1);
}

TEST_F(DbTest, TemplatesHoldTheirFixedRows)
{
    auto zvc = make(DbKind::ZvC, "ZvC.mdb");
    jet::Recordset rs = zvc->openRecordset("属性", jet::RecordsetType::Table);
    // Seek looks its key up in the index chosen here, so this has to come first.
    rs.setIndex("PrimaryKey");
    for (const char* key : {"タイトル", "掃流砂量式", "浮遊砂量式", "空隙率", "空隙率λ", "交換層厚", "交換層厚a", "計算タイムステップ",
                            "計算タイムステップdt", "計算年", "結果出力ステップ", "Major", "Minor", "Revision", "粒径01", "粒径21"}) {
        rs.Seek("=", {key});
        EXPECT_FALSE(rs.NoMatch()) << key;
    }
    rs.Seek("=", {"粒径12"});
    EXPECT_EQ(rs.field(1).toString(), "-1");
    auto kasen = make(DbKind::Kasen, "Kasen.mdb");
    kasen->execute("INSERT INTO 河川名 (河川名) VALUES ('A'), ('B')");
    // Neither row was given an ID, so 2 shows that the database numbers them itself, from 1.
    EXPECT_EQ(kasen->scalar("SELECT MAX(ID) FROM 河川名").toInt(), 2);
    auto work = make(DbKind::Work, "work.mdb");
    EXPECT_EQ(count(*work, "属性テーブル"), 3);
}
