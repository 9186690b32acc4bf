/*
 * Describes the tables, indexes and saved queries of each kind of database, and creates or
 * upgrades database files from these descriptions. Small helpers turn text lists into column
 * definitions, layout functions combine them into tables, and further functions collect the tables
 * of one kind. tableLayouts() and savedQueries() build their lists once, on first use, and hand
 * out references to them. createDatabase() fills a new file through createSchema() and adds
 * starting rows, while addMissingColumns() brings an older file up to the same columns. Column
 * order matters, because some rows are inserted by position.
 */
#include "shared/store/schema.h"

#include "shared/common/messages.h"
#include "shared/store/pellockqueries.h"

#include <algorithm>
#include <map>
#include <sstream>
#include <stdexcept>

namespace store {

// The SQL texts here and in pellockqueries.cpp spell this name out instead of using the constant,
// so a rename has to change them as well.
const char* const kMasterTable = "河川マスターテーブル";

namespace {

// "name TYPE, name TYPE, ..." -> columns. Names hold no blanks; types may: "TEXT(19)".
std::vector<jet::ColumnDef> columns(const std::string& list)
{
    std::vector<jet::ColumnDef> out;
    std::stringstream in(list);
    std::string item;
    // Splits at every comma, so a type that contains one, such as DECIMAL(10,2), cannot be written
    // in these lists. An empty list gives no columns.
    while (std::getline(in, item, ',')) {
        std::size_t b = item.find_first_not_of(' ');
        // For " Value TEXT(255)" b is 1 and gap is 6: the name is the five characters from 1, and
        // the type is everything from 7 on. An item without a type leaves no position to start
        // from, and substr then throws std::out_of_range.
        std::size_t gap = item.find(' ', b);
        out.push_back({item.substr(b, gap - b), item.substr(item.find_first_not_of(' ', gap))});
    }
    return out;
}

// Takes its first list by value, so shared constants such as kPlannedColumns stay unchanged. The
// added columns come after the existing ones.
std::vector<jet::ColumnDef> operator+(std::vector<jet::ColumnDef> a, const std::vector<jet::ColumnDef>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Without a key the layout has no unique column, and the table's rows may repeat. Layouts that
// need another constraint name pass it together with the key.
TableLayout table(std::string name, std::vector<jet::ColumnDef> cols, std::vector<std::string> key = {},
                  std::string constraint = "PrimaryKey")
{
    return {std::move(name), std::move(cols), std::move(key), std::move(constraint), {}};
}

// Replaces the index list instead of adding to it, so all indexes of a table go into one call. A
// primary key set by table() is kept.
TableLayout indexed(TableLayout t, std::vector<std::vector<std::string>> indexes)
{
    t.indexes = std::move(indexes);
    return t;
}

// Shared by the river master and its output, save, work and search copies, so a change here
// reaches them all. Add a new column at the end: addMissingColumns() can only append, and a column
// put in the middle would sit at different positions in new and upgraded files.
const std::vector<jet::ColumnDef> kMasterColumns =
    columns("レコード情報 LONG, 支流名 TEXT(19), 本流名 TEXT(19), 距離標 SINGLE, 区間距離 SINGLE, 測量年度 INTEGER, "
            "情報管理フラグ INTEGER, 基本水準面コード INTEGER, 河口フラグ BYTE, 下流端接続河川名 TEXT(19), "
            "下流側接続地点 SINGLE, 上流端接続河川名 TEXT(19), 上流側接続地点 SINGLE");

const std::vector<jet::ColumnDef> kPlannedColumns =
    columns("レコード情報 LONG, 本支流区分 BYTE, 左岸杭座標(X) SINGLE, 左岸杭座標(Y) SINGLE, 右岸杭座標(X) SINGLE, "
            "右岸杭座標(Y) SINGLE, 計画高水位 SINGLE, 余裕高 SINGLE, 計画堤防天端高 SINGLE, 計画左岸天端幅 SINGLE, "
            "計画右岸天端幅 SINGLE, 計画幅 SINGLE, 計画低水路幅 SINGLE, 計画河床高 SINGLE, 計画河床勾配 SINGLE, "
            "計画セグメント分類 TEXT(10), 計画左岸堤内地比高 SINGLE, 計画右岸堤内地比高 SINGLE, 計画左岸高水敷高 SINGLE, "
            "計画右岸高水敷高 SINGLE, 計画左岸高水敷幅 SINGLE, 計画右岸高水敷幅 SINGLE, 計画川積 SINGLE, 座標数 INTEGER");

// Not the planned list with another prefix: the levee crown height is one column there and one per
// bank here, so values cannot be copied between the two by position.
const std::vector<jet::ColumnDef> kPresentColumns =
    columns("レコード情報 LONG, 本支流区分 BYTE, 左岸杭座標(X) SINGLE, 左岸杭座標(Y) SINGLE, 右岸杭座標(X) SINGLE, "
            "右岸杭座標(Y) SINGLE, 現況計算水位 SINGLE, 計画高水位 SINGLE, 余裕高 SINGLE, 左岸堤防天端高 SINGLE, "
            "右岸堤防天端高 SINGLE, 現況左岸天端幅 SINGLE, 現況右岸天端幅 SINGLE, 現況川幅 SINGLE, 現況低水路幅 SINGLE, "
            "現況河床高 SINGLE, 現況河床勾配 SINGLE, 現況セグメント分類 TEXT(10), 左岸堤内地盤高 SINGLE, "
            "右岸堤内地盤高 SINGLE, 現況左岸高水敷高 SINGLE, 現況右岸高水敷高 SINGLE, 現況左岸高水敷幅 SINGLE, "
            "現況右岸高水敷幅 SINGLE, 現況河積 SINGLE, 現況流下能力 SINGLE, 現況左岸構造区分 BYTE, "
            "現況右岸構造区分 BYTE, 座標数 INTEGER");

// The work and case databases carry four more section columns.
const std::vector<jet::ColumnDef> kWorkSectionExtra =
    columns("平均流速 SINGLE, 流量配分 SINGLE, 左岸死水域設定 INTEGER, 右岸死水域設定 INTEGER");

// One row per point; レコード情報 ties the points to their section and 順序 gives their sequence across
// it.
const std::vector<jet::ColumnDef> kPointColumns =
    columns("レコード情報 LONG, 順序 INTEGER, 座標コード INTEGER, 距離 SINGLE, 高さ SINGLE, 粗度係数 SINGLE");

const std::vector<std::vector<std::string>> kByRecord = {{"レコード情報"}};
// Matches the point queries, which pick one レコード情報 and sort by 順序, so the rows can be read in
// order from the index. It is not unique and does not stop two points from having the same number.
const std::vector<std::vector<std::string>> kByPoint = {{"レコード情報", "順序"}};

// The second index follows the river queries: equal 支流名 and 情報管理フラグ, then 距離標 as a sort or range.
// レコード情報 has an index but no key, so the database accepts duplicates, and DuplicateRecordIds() has
// to look for them.
TableLayout masterLayout(const std::string& name)
{
    return indexed(table(name, kMasterColumns), {{"レコード情報"}, {"支流名", "情報管理フラグ", "距離標"}});
}

TableLayout sectionLayout(const std::string& name, bool planned, bool work)
{
    // The chosen list is copied before it is extended. With work set, the planned layout grows
    // from 24 to 28 columns and the present one from 29 to 33.
    auto cols = planned ? kPlannedColumns : kPresentColumns;
    return indexed(table(name, work ? cols + kWorkSectionExtra : cols), kByRecord);
}

TableLayout pointLayout(const std::string& name)
{
    return indexed(table(name, kPointColumns), kByPoint);
}

// The river data tables of one record kind each, in the layout of the master database
// or, with `work`, of the work database.
std::vector<TableLayout> riverTables(bool work)
{
    // The work argument changes the two section tables and nothing else; the remaining tables are
    // the same in both forms.
    return {
        masterLayout(kMasterTable),
        indexed(table("流量配分テーブル", columns("レコード情報 LONG, 本支流区分 BYTE, 区間始点 SINGLE, 区間終点 SINGLE, "
                                                  "流量 SINGLE, 水位 SINGLE")),
                kByRecord),
        sectionLayout("計画河道断面テーブル", true, work),
        sectionLayout("現況河道断面テーブル", false, work),
        pointLayout("計画横断面図座標テーブル"),
        pointLayout("現況横断面図座標テーブル"),
        indexed(table("河床材料テーブル",
                      columns("レコード情報 LONG, 本支流区分 BYTE, 採取位置 SINGLE, 粒径加積(d10) SINGLE, "
                              "粒径加積(d20) SINGLE, 粒径加積(d30) SINGLE, 粒径加積(d40) SINGLE, 粒径加積(d50) SINGLE, "
                              "粒径加積(d60) SINGLE, 粒径加積(d70) SINGLE, 粒径加積(d80) SINGLE, 粒径加積(d90) SINGLE, "
                              "粒径加積(d100) SINGLE, 平均粒径 SINGLE, 代表粒径 SINGLE, 密度 SINGLE")),
                kByRecord),
        indexed(table("植生テーブル", columns("レコード情報 LONG, 本支流区分 BYTE, 横断位置 SINGLE, 植生長さ SINGLE, "
                                              "植生幅 SINGLE, 植生高さ SINGLE, 枝下高さ SINGLE, 繁茂タイプ INTEGER, "
                                              "樹タイプ INTEGER")),
                kByRecord),
        indexed(table("河川構造物テーブル",
                      columns("レコード情報 LONG, 本支流区分 BYTE, 構造物フラグ BYTE, 構造物名 TEXT(20), 項目１ SINGLE, "
                              "項目２ SINGLE, 項目３ SINGLE, 項目４ SINGLE, 項目５ SINGLE, 項目６ SINGLE, 項目７ INTEGER")),
                kByRecord),
        indexed(table("その他/痕跡水位テーブル", columns("レコード情報 LONG, 本支流区分 BYTE, 左岸痕跡水位 SINGLE, "
                                                         "右岸痕跡水位 SINGLE, 発生日時 DATETIME, 発生理由 LONGTEXT")),
                kByRecord),
        indexed(table("その他/観測水位・ハイドロテーブル",
                      columns("レコード情報 LONG, 本支流区分 BYTE, 水位・ハイドロ BYTE, 発生日時 DATETIME, ピーク水位 SINGLE, "
                              "インターバル SINGLE, データ数 INTEGER, 発生理由 LONGTEXT")),
                kByRecord),
        indexed(table("水位時系列テーブル", columns("レコード情報 LONG, 順序 INTEGER, 水位 SINGLE")), kByPoint),
    };
}

// Keyed by 支流名, so a river has at most one row here, while it has many rows in the master table.
TableLayout riverInfoLayout()
{
    return table("河川情報テーブル",
                 columns("支流名 TEXT(19), 本流名 TEXT(19), 基本水準面コード INTEGER, 河口フラグ BYTE, "
                         "下流端接続河川名 TEXT(19), 下流側接続地点 SINGLE, 上流端接続河川名 TEXT(19), 上流側接続地点 SINGLE"),
                 {"支流名"}, "MyTableConstraint");
}

TableLayout reachRiversLayout()
{
    return table("計算区間測量年度テーブル", columns("支流河川名 TEXT(19), 区間始点 SINGLE, 区間終点 SINGLE, "
                                                     "測量年度 INTEGER, ケース番号 INTEGER, 断面種類 INTEGER"));
}

// Appends at the end, so the columns before it keep the positions they have in the plain section
// layout.
TableLayout withColumn(TableLayout t, const std::string& name, const std::string& type)
{
    t.columns.push_back({name, type});
    return t;
}

std::vector<TableLayout> masterTables()
{
    auto t = riverTables(false);
    t.push_back(table("計画堤防断面テーブル",
                      columns("レコード情報 LONG, 区間始点 SINGLE, 区間終点 SINGLE, 現況低水路粗度係数 SINGLE, "
                              "計画低水路粗度係数 SINGLE, 現況左岸高水敷粗度係数 SINGLE, 計画左岸高水敷粗度係数 SINGLE, "
                              "現況右岸高水敷粗度係数 SINGLE, 計画右岸高水敷粗度係数 SINGLE, 左岸天端高 SINGLE, "
                              "右岸天端高 SINGLE, 左岸余裕高 SINGLE, 右岸余裕高 SINGLE, 左岸川表段数 INTEGER, "
                              "左岸川裏段数 INTEGER, 右岸川表段数 INTEGER, 右岸川裏段数 INTEGER")));
    // Berm rows are addressed in three steps: the record, the position within the levee, and the
    // order at that position. Q_堤防小段 reads one position, Q_小段ファイル all positions of a record.
    t.push_back(table("堤防横断面図小段テーブル", columns("レコード情報 LONG, 小段位置 INTEGER, 順序 INTEGER, "
                                                          "法勾配 SINGLE, 小段高 SINGLE, 小段幅 SINGLE")));
    t.push_back(riverInfoLayout());
    // Has the master columns but, unlike masterLayout(), no indexes.
    t.push_back(table("選択後河川マスター", kMasterColumns));
    t.push_back(table("距離標/測量年度テーブル", columns("情報管理フラグ INTEGER, 距離標 SINGLE, 測量年度 INTEGER")));
    return t;
}

// HighestRecordId() finds the tables to search by a column named exactly レコード情報. A table added
// here that keeps master ids must use that name, or its ids are not counted when a new one is
// chosen.
std::vector<TableLayout> workTables()
{
    auto t = riverTables(true);
    t.push_back(riverInfoLayout());
    // Positions 6 to 17 take the defaults 0,0,0,1,1,1,1,n,0,0,0,0 of a new row; 植生 is last.
    t.push_back(table("支流条件テーブル",
                      columns("支流河川名 TEXT(19), 区間始点 SINGLE, 区間終点 SINGLE, 測量年度 INTEGER, ケース番号 INTEGER, "
                              "堰 INTEGER, 橋脚 INTEGER, 潜水橋 INTEGER, 湾曲 INTEGER, 予備1 INTEGER, 予備2 INTEGER, "
                              "水路幅合流後本川 SINGLE, 流量配分数 INTEGER, 合流角度1 SINGLE, 合流角度2 SINGLE, "
                              "水路幅合流前本川 SINGLE, 水路幅合流前支川 SINGLE, 植生 BYTE")));
    t.push_back(table("支流条件流量配分テーブル",
                      columns("支流名 TEXT(19), 区間始点 SINGLE, 区間終点 SINGLE, 流量 SINGLE, 水位 SINGLE")));
    t.push_back(table("係数テーブル", columns("項目1 SINGLE, 項目2 SINGLE, 項目3 SINGLE, 項目4 SINGLE, 項目5 SINGLE, "
                                              "項目6 SINGLE, 項目7 SINGLE, 項目8 SINGLE, 項目9 SINGLE, 項目10 SINGLE")));
    // The key allows one row per section. The second id column, 射流断面元レコード情報, has a different name
    // and so plays no part in the search for the highest id.
    t.push_back(table("射流内挿テーブル", columns("レコード情報 LONG, 射流内挿断面フラグ INTEGER, 射流内挿済みフラグ INTEGER, "
                                                  "射流断面元レコード情報 LONG"),
                      {"レコード情報"}, "MyTableConstraint"));
    t.push_back(table("断面内挿区間テーブル", columns("河川名 TEXT(19), 区間始め SINGLE, 区間終わり SINGLE, "
                                                      "内挿距離 SINGLE, 死水域を考慮する INTEGER")));
    t.push_back(table("属性テーブル", columns("Key TEXT(255), Value TEXT(255)"), {"Key"}, "MyTableConstraint"));
    t.push_back(reachRiversLayout());
    // Output tables of the interpolation: the river layouts plus 内挿断面設定.
    t.push_back(masterLayout("河川マスター出力テーブル"));
    // The third argument is true so that the output sections have the four extra work columns too,
    // followed by 内挿断面設定 as the last one.
    t.push_back(withColumn(sectionLayout("計画河道断面出力テーブル", true, true), "内挿断面設定", "INTEGER"));
    t.push_back(withColumn(sectionLayout("現況河道断面出力テーブル", false, true), "内挿断面設定", "INTEGER"));
    // The output points are only ever read whole, in stored order; without the point index
    // a save's copy of a long reach takes a third of the time.
    t.push_back(table("計画横断面図座標出力テーブル", kPointColumns));
    t.push_back(table("現況横断面図座標出力テーブル", kPointColumns));
    // Save tables of the interpolation.
    t.push_back(masterLayout("河川マスター保存テーブル"));
    t.push_back(sectionLayout("計画断面保存テーブル", true, true));
    t.push_back(pointLayout("計画座標保存テーブル"));
    t.push_back(sectionLayout("現況断面保存テーブル", false, true));
    t.push_back(pointLayout("現況座標保存テーブル"));
    // The three tables of sections not yet inserted hold master and section rows; they have no
    // point tables beside them.
    t.push_back(masterLayout("マスター未挿入保存テーブル"));
    t.push_back(sectionLayout("計画未挿入保存テーブル", true, true));
    t.push_back(sectionLayout("現況未挿入保存テーブル", false, true));
    return t;
}

std::vector<TableLayout> indexTables()
{
    // These points carry neither a record id nor an order number, so a row does not tell which
    // section it belongs to. The tables can therefore hold one section's points at a time.
    const auto editPoints = columns("座標コード INTEGER, 距離 SINGLE, 高さ SINGLE, 粗度係数 SINGLE");
    return {
        table("バックアップテーブル", columns("ケース番号 INTEGER, 作成日付 TEXT(10), 測量年度 INTEGER, 本流河川名 TEXT(19), "
                                              "区間始点 SINGLE, 区間終点 SINGLE, 断面種類 INTEGER, メモ TEXT(255)"),
              {"ケース番号"}),
        table("計算区間テーブル", columns("支流河川名 TEXT(19), 区間始点 SINGLE, 区間終点 SINGLE, 選択 INTEGER")),
        reachRiversLayout(),
        table("一覧表テーブル", columns("支流名 TEXT(19), 距離標 SINGLE, 測量年度 INTEGER, 情報管理フラグ INTEGER, "
                                        "構造物名 TEXT(20), レコード情報 LONG")),
        table("計画座標編集テーブル", editPoints),
        table("現況座標編集テーブル", editPoints),
        table("水位編集テーブル", columns("水位 SINGLE")),
        table("急拡急縮地点テーブル", columns("河川名 TEXT(19), 距離標 SINGLE, 左右岸 TEXT(1), 急拡縮 TEXT(1), "
                                              "死水域 BIT, レコード番号 INTEGER")),
    };
}

std::vector<TableLayout> resultTables()
{
    // One layout for three tables, so a row of one fits the others column by column. They contain
    // レコード情報 and are thus included in the search for the highest id.
    const auto vegetationRanges = columns("河川名 TEXT(19), 植生始まり SINGLE, 植生終わり SINGLE, 死水域終わり SINGLE, "
                                          "レコード情報 LONG");
    // The work database's layout: sections copied here from it keep every column.
    auto t = riverTables(true);
    t.push_back(table("本川計算区間テーブル", columns("支流河川名 TEXT(19), 区間始点 SINGLE, 区間終点 SINGLE")));
    t.push_back(table("流量水位配分編集テーブル", columns("区間始点 SINGLE, 区間終点 SINGLE, 流量 SINGLE, 水位 SINGLE")));
    t.push_back(masterLayout("河川マスターワークテーブル"));
    t.push_back(sectionLayout("計画断面ワークテーブル", true, true));
    t.push_back(sectionLayout("現況断面ワークテーブル", false, true));
    t.push_back(pointLayout("計画座標ワークテーブル"));
    t.push_back(pointLayout("現況座標ワークテーブル"));
    t.push_back(masterLayout("検索用保存テーブル"));
    t.push_back(table("植生距離テーブル", vegetationRanges));
    t.push_back(table("植生死水域範囲テーブル", vegetationRanges));
    t.push_back(table("植生死水域テーブル", vegetationRanges));
    t.push_back(table("河川計算区間テーブル", columns("最大値 SINGLE, 最小値 SINGLE")));
    return t;
}

// Identifiers that the database assigns are SQLite's own row counters (INTEGER keys).
std::vector<TableLayout> kasenTables()
{
    // The name serves as both the table's name and its value column: ranges("空隙率") gives a table
    // 空隙率 whose last column is 空隙率. It must not contain a blank or a comma, since it goes through
    // columns().
    const auto ranges = [](const std::string& name) {
        return table(name, columns("ID INTEGER, 河川ID LONG, From(km) SINGLE, To(km) SINGLE, " + name + " SINGLE"), {"ID"});
    };
    // The rows form a chain: 河川ID leads from ハイドロ to the river, ハイドロID from a reach to its ハイドロ,
    // and ハイドロ区間ID from a flow value to its reach. The layout declares no foreign keys, so code
    // that deletes a parent has to remove its children itself. The ハイドロ and ハイドロ区間 ids are LONG,
    // and the writer supplies them.
    return {
        table("河川名", columns("ID INTEGER, 河川名 TEXT(19)"), {"ID"}),
        table("ハイドロ", columns("ID LONG, 河川ID LONG, コメント TEXT(255), 発生日時 TEXT(50), インターバル LONG"), {"ID"}),
        table("ハイドロ区間", columns("ID LONG, ハイドロID LONG, From(km) SINGLE, To(km) SINGLE"), {"ID"}),
        indexed(table("ハイドロ流量", columns("Order1 LONG, ハイドロ区間ID LONG, 流量 SINGLE")), {{"ハイドロ区間ID", "Order1"}}),
        ranges("交換層厚"),
        ranges("空隙率"),
    };
}

std::vector<TableLayout> zvcTables()
{
    return {table("属性", columns("Key TEXT(255), Value TEXT(255)"), {"Key"})};
}

// The survey converter's work tables: the longitudinal section and structure lines, the
// cross-section headers with their structure items, and the cross-section points. Numbers
// are kept as the survey files give them (DOUBLE), dates and structure items as text.
std::vector<TableLayout> jacicTables()
{
    return {
        table("JLength", columns("ID LONG, 距離標 DOUBLE, 単距離 DOUBLE, 追加距離 DOUBLE, 左岸堤防高 DOUBLE, "
                                 "右岸堤防高 DOUBLE, 最深河床高 DOUBLE, 平均河床高 DOUBLE, 計画高水位 DOUBLE, "
                                 "測量年月日 TEXT(50)"),
              {"ID"}),
        table("JLengthConstruction",
              columns("ID LONG, 距離標 DOUBLE, 左右岸区分 DOUBLE, 構造物名称 TEXT(255), 高さ DOUBLE, 備考 TEXT(255)"), {"ID"}),
        indexed(table("JWidth",
                      columns("ID LONG, 距離標 DOUBLE, 流心間距離 DOUBLE, 左岸距離杭高 DOUBLE, 右岸距離杭高 DOUBLE, "
                              "左岸水際杭高 DOUBLE, 右岸水際杭高 DOUBLE, 測点数 DOUBLE, 左岸堤防法尻 DOUBLE, "
                              "左岸堤内地平均 DOUBLE, 右岸堤防法尻 DOUBLE, 右岸堤内地平均 DOUBLE, 河川構造物フラグ DOUBLE, "
                              "測量年月日 TEXT(50), 構造物名称 TEXT(255), 項目1 TEXT(50), 項目2 TEXT(50), 項目3 TEXT(50), "
                              "項目4 TEXT(50), 項目5 TEXT(50)"),
                      {"ID"}),
                {{"距離標"}}),
        indexed(table("JWidthCoordSection",
                      columns("ID LONG, JWidthID LONG, 順序 LONG, 節点名 DOUBLE, 距離 DOUBLE, 高さ DOUBLE"), {"ID"}),
                {{"JWidthID", "順序"}}),
    };
}

// Builds the column list of a CREATE INDEX statement. Names are quoted one by one, since quoting
// the joined text would make it a single identifier.
std::string joinedColumns(const std::vector<std::string>& names)
{
    std::string s;
    for (const auto& n : names)
        s += (s.empty() ? "" : ", ") + jet::quoteName(n);
    return s;
}

// Section queries of one kind: both banks of every section, and the section of a river
// at a distance (±0.0001 km, as every exact distance match does).
std::vector<SavedQuery> sectionQueries(const std::string& prefix, const std::string& table, int flag)
{
    // Stops after the flag condition so that one user can append ORDER BY and the other more AND
    // terms. The table name goes in unquoted, so it must be a plain identifier.
    std::string join = " FROM 河川マスターテーブル INNER JOIN " + table + " ON 河川マスターテーブル.レコード情報 = " + table +
                       ".レコード情報 WHERE 河川マスターテーブル.情報管理フラグ = " + std::to_string(flag);
    // The brackets keep SQLite from reading 左岸杭座標(X) as a function call. The distance tolerance is
    // there because 12.4 held as a 32-bit float is about 12.3999996, which an exact comparison
    // with 12.4 would miss. :kyori appears twice in the SQL but is listed once.
    return {
        {"Q_" + prefix + "両岸座標",
         "SELECT 河川マスターテーブル.支流名, 河川マスターテーブル.距離標, " + table + ".[左岸杭座標(X)], " + table +
             ".[左岸杭座標(Y)], " + table + ".[右岸杭座標(X)], " + table + ".[右岸杭座標(Y)]" + join +
             " ORDER BY 河川マスターテーブル.支流名, 河川マスターテーブル.距離標",
         {}},
        {"Q_" + prefix + "死水域BY河川距離",
         "SELECT 河川マスターテーブル.支流名, 河川マスターテーブル.距離標, " + table + ".*" + join +
             " AND 河川マスターテーブル.支流名 = :kasenmei AND 河川マスターテーブル.距離標 BETWEEN :kyori - 0.0001 AND :kyori + 0.0001",
         {"kasenmei", "kyori"}},
    };
}

} // namespace

// The first call builds the layouts of all kinds, and later calls return references into the same
// map. The column constants above must be initialized by then, so do not call it from another
// file's static initializer. A kind absent from the map throws std::out_of_range.
const std::vector<TableLayout>& tableLayouts(DbKind kind)
{
    static const std::map<DbKind, std::vector<TableLayout>> all = {
        {DbKind::Master, masterTables()}, {DbKind::Work, workTables()},   {DbKind::Index, indexTables()},
        {DbKind::Result, resultTables()}, {DbKind::Kasen, kasenTables()}, {DbKind::ZvC, zvcTables()},
        {DbKind::Exchange, {table("漢字河川名テーブル", columns("ローマ字 TEXT(19), 漢字 TEXT(19), 本流名 TEXT(19)"))}},
        {DbKind::Jacic, jacicTables()},
    };
    return all.at(kind);
}

const std::vector<SavedQuery>& savedQueries(DbKind kind)
{
    static const std::map<DbKind, std::vector<SavedQuery>> all = [] {
        std::map<DbKind, std::vector<SavedQuery>> q;
        auto work = sectionQueries("計画", "計画河道断面テーブル", 2);
        auto present = sectionQueries("現況", "現況河道断面テーブル", 3);
        work.insert(work.end(), present.begin(), present.end());
        // kyori2 is the lower bound and kyori1 the upper, so passing them the other way round
        // finds nothing. The parameter list names kyori1 first, unlike the SQL, so bind these by
        // name.
        work.push_back({"Q_構造物数BY河川距離",
                        "SELECT 河川構造物テーブル.* FROM 河川マスターテーブル INNER JOIN 河川構造物テーブル ON "
                        "河川マスターテーブル.レコード情報 = 河川構造物テーブル.レコード情報 WHERE "
                        "河川マスターテーブル.情報管理フラグ = 6 AND 河川マスターテーブル.支流名 = :kasenmei AND "
                        "河川マスターテーブル.距離標 BETWEEN :kyori2 AND :kyori1 AND 河川構造物テーブル.構造物フラグ = :kind",
                        {"kasenmei", "kyori1", "kyori2", "kind"}});
        q[DbKind::Work] = work;
        q[DbKind::Master] = pellockQueries();
        // Q_急拡急縮全データ削除 really does delete, emptying its table without a condition; the other saved
        // queries are SELECT statements.
        q[DbKind::Index] = {
            {"Q_ケースから断面種類", "SELECT 断面種類 FROM バックアップテーブル WHERE ケース番号 = :caseno", {"caseno"}},
            {"Q_急拡急縮全データ削除", "DELETE FROM 急拡急縮地点テーブル", {}},
            {"Q_急拡急縮地点BYレコード番号", "SELECT * FROM 急拡急縮地点テーブル WHERE レコード番号 = :bangou", {"bangou"}},
            {"Q_急拡急縮地点レコード番号順", "SELECT * FROM 急拡急縮地点テーブル ORDER BY レコード番号", {}},
        };
        return q;
    }();
    // A kind without queries is normal here and gives an empty list, where tableLayouts() would
    // throw. The list is static because the function returns a reference, which must outlive the
    // call.
    static const std::vector<SavedQuery> none;
    auto it = all.find(kind);
    return it == all.end() ? none : it->second;
}

// The name must match exactly. An unknown name throws instead of returning an empty layout, so a
// misspelling shows at once.
const TableLayout& tableLayout(DbKind kind, const std::string& name)
{
    for (const auto& t : tableLayouts(kind))
        if (t.name == name)
            return t;
    throw std::out_of_range("no table " + name);
}

void createSchema(jet::Database& db, DbKind kind)
{
    // Counts across all tables because index names are unique within a whole SQLite database. In
    // the master, the river table gets ix1 and ix2, and 流量配分テーブル gets ix3. Running this on a
    // database that already has ix1 fails, so it is meant for new ones.
    int n = 0;
    for (const auto& t : tableLayouts(kind)) {
        jet::createTable(db, t.name, t.columns, t.key, t.constraint);
        for (const auto& index : t.indexes)
            db.execute("CREATE INDEX ix" + std::to_string(++n) + " ON " + jet::quoteName(t.name) + " (" + joinedColumns(index) + ")");
    }
    for (const auto& q : savedQueries(kind))
        db.createQueryDef(q.name, q.sql, q.parameters);
}

// Adds columns to tables that exist and leaves missing tables, indexes, keys and changed types as
// they are. A column counts as present by its name alone.
std::vector<std::string> addMissingColumns(jet::Database& db, DbKind kind)
{
    std::vector<std::string> added;
    jet::Transaction trans(db);
    for (const auto& t : tableLayouts(kind)) {
        if (!db.tableExists(t.name))
            continue;
        const auto present = db.fields(t.name);
        for (const auto& c : t.columns) {
            if (std::any_of(present.begin(), present.end(), [&](const auto& f) { return f.name == c.name; }))
                continue;
            const bool text = c.type.find("TEXT") != std::string::npos;
            // SQLite puts the new column last, and existing rows hold NULL in it because no
            // default is given. The search for TEXT also matches LONGTEXT, so both kinds of text
            // column ignore ASCII case in comparisons.
            db.execute("ALTER TABLE " + jet::quoteName(t.name) + " ADD COLUMN " + jet::quoteName(c.name) + " " + c.type +
                       (text ? " COLLATE NOCASE" : ""));
            added.push_back(t.name + "." + c.name);
        }
    }
    mdlMsgBox::NotDurableWarning(trans.commit());
    return added;
}

void createDatabase(DbKind kind, const std::string& path)
{
    auto db = jet::Database::create(path);
    // Schema and starting rows are committed together at the end. The transaction is declared
    // after db, so it is destroyed before the database it refers to.
    jet::Transaction trans(*db);
    createSchema(*db, kind);
    // The values go in by position, so 属性テーブル must keep exactly two columns, with Key first.
    if (kind == DbKind::Work)
        for (const char* key : {"VersionMajor", "VersionMinor", "VersionRevision"})
            db->execute("INSERT INTO 属性テーブル VALUES (?, '0')", {key});
    if (kind == DbKind::ZvC) {
        // Every item of a condition set, each with a value the condition dialogs accept.
        const std::vector<std::pair<std::string, std::string>> items = {
            {"タイトル", "河床変動計算条件"}, {"掃流砂量式", "1"},       {"浮遊砂量式", "0"}, {"空隙率", "1"},
            {"空隙率λ", "0.4"},              {"交換層厚", "1"},         {"交換層厚a", "0.1"}, {"計算タイムステップ", "1"},
            {"計算タイムステップdt", "60"},    {"計算年", "1"},           {"結果出力ステップ", "1"}, {"Major", "1"},
            {"Minor", "0"},                    {"Revision", "0"}};
        // Key is the table's primary key, so an item may be listed only once.
        for (const auto& [key, value] : items)
            db->execute("INSERT INTO 属性 (Key, Value) VALUES (?, ?)", {key, value});
        const char* bounds[] = {"0", "0.05", "0.1", "0.5", "1", "5", "10", "50", "100", "500", "1000"};
        // Writes 粒径01 to 粒径21. The first eleven take the bounds, from 0 for 粒径01 to 1000 for 粒径11,
        // and 粒径12 onwards take -1. The test against 11 also keeps the index inside the array, so
        // it has to change along with the number of bounds.
        for (int i = 1; i <= 21; ++i) {
            char name[16];
            std::snprintf(name, sizeof name, "%02d", i);
            db->execute("INSERT INTO 属性 (Key, Value) VALUES (?, ?)",
                        {std::string("粒径") + name, std::string(i <= 11 ? bounds[i - 1] : "-1")});
        }
    }
    mdlMsgBox::NotDurableWarning(trans.commit());
}

} // namespace store
