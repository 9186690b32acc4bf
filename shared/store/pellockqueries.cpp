/*
 * Defines the named SQL texts for the river master database and adds those an existing database
 * lacks. pellockQueries() builds one shared list on its first call: entries written out in full,
 * joins of a master row with its kind row from kindQuery(), and highest-id lookups from
 * maxQuery(). savedQueries() in schema.cpp copies that list for new databases, while
 * addMissingPellockQueries() walks it for installed ones, so both draw on the same definitions. An
 * entry holds its name, its SQL and the parameter names the SQL uses, and SQL and parameters must
 * be changed together.
 */
#include "shared/common/messages.h"
#include "shared/store/pellockqueries.h"
#include "shared/common/messages.h"

#include "shared/common/messages.h"
namespace store {
#include "shared/common/messages.h"

#include "shared/common/messages.h"
namespace {
#include "shared/common/messages.h"

#include "shared/common/messages.h"
// Ends in a comma and a blank because its users append the joined table's column list directly.
// Both tables have レコード情報, so the result carries that column twice and later clauses must qualify
// it with a table name.
const std::string kJoinHead = "SELECT 河川マスターテーブル.*, ";
#include "shared/common/messages.h"

#include "shared/common/messages.h"
// The river's records of one kind with the master fields first, in ascending distance.
#include "shared/common/messages.h"
// The flag must be the one that master rows of this table's kind carry. The extra text is pasted
// straight into the WHERE clause, so it has to start with a blank and AND; the structure queries
// use it to split one table by 構造物フラグ.
SavedQuery kindQuery(const std::string& name, const std::string& table, int flag, bool byYear,
#include "shared/common/messages.h"
                     const std::string& extra = {})
#include "shared/common/messages.h"
{
#include "shared/common/messages.h"
    // Quoting is needed because some kind tables have a slash in their names, such as
    // その他/痕跡水位テーブル. The inner join drops a master row without a kind row and repeats it when there
    // are several.
    std::string sql = kJoinHead + jet::quoteName(table) + ".* FROM 河川マスターテーブル INNER JOIN " + jet::quoteName(table) +
#include "shared/common/messages.h"
                      " ON 河川マスターテーブル.レコード情報 = " + jet::quoteName(table) +
#include "shared/common/messages.h"
                      ".レコード情報 WHERE 河川マスターテーブル.情報管理フラグ = " + std::to_string(flag) +
#include "shared/common/messages.h"
                      " AND 河川マスターテーブル.支流名 = :kasenmei" + extra;
#include "shared/common/messages.h"
    std::vector<std::string> params = {"kasenmei"};
#include "shared/common/messages.h"
    // Q_植生 passes flag 5 and true, so its WHERE clause asks for :kasenmei and then :year, and
    // params becomes kasenmei, year. Q_植生削除 uses the same table and flag with false, and so is not
    // limited to one survey year.
    if (byYear) {
#include "shared/common/messages.h"
        sql += " AND 河川マスターテーブル.測量年度 = :year";
#include "shared/common/messages.h"
        params.push_back("year");
#include "shared/common/messages.h"
    }
#include "shared/common/messages.h"
    // Has to follow the optional year condition, since SQL allows no WHERE term after ORDER BY.
    // Records at the same distance come in id order, so the sequence does not vary between reads.
    sql += " ORDER BY 河川マスターテーブル.距離標, 河川マスターテーブル.レコード情報";
#include "shared/common/messages.h"
    return {name, sql, params};
#include "shared/common/messages.h"
}
#include "shared/common/messages.h"

#include "shared/common/messages.h"
// Has no filter on 情報管理フラグ because the record kinds share one range of ids: the highest id of one
// kind may lie below an id another kind already uses. On an empty table the query still returns
// one row, holding NULL.
SavedQuery maxQuery(const std::string& name)
#include "shared/common/messages.h"
{
#include "shared/common/messages.h"
    return {name, "SELECT MAX(レコード情報) AS レコ情MAX FROM 河川マスターテーブル", {}};
#include "shared/common/messages.h"
}
#include "shared/common/messages.h"

#include "shared/common/messages.h"
} // namespace
#include "shared/common/messages.h"

#include "shared/common/messages.h"
// The reference stays valid until the program ends. kJoinHead gets its value during static
// initialization, so another file's static initializer must not call this.
const std::vector<SavedQuery>& pellockQueries()
#include "shared/common/messages.h"
{
#include "shared/common/messages.h"
    static const std::vector<SavedQuery> all = [] {
#include "shared/common/messages.h"
        // The queries are opened by name, so renaming one breaks its callers. Names ending in 削除
        // are still SELECT statements and remove nothing themselves. Two names may share one SQL
        // text, as Q_河川名ユニーク and Q_河川検索 do.
        std::vector<SavedQuery> q = {
#include "shared/common/messages.h"
            {"Q_河川名ユニーク", "SELECT DISTINCT 支流名 FROM 河川マスターテーブル WHERE 支流名 IS NOT NULL ORDER BY 支流名", {}},
#include "shared/common/messages.h"
            {"Q_河川検索", "SELECT DISTINCT 支流名 FROM 河川マスターテーブル WHERE 支流名 IS NOT NULL ORDER BY 支流名", {}},
#include "shared/common/messages.h"
            {"Q_河川情報", "SELECT * FROM 河川情報テーブル WHERE 支流名 = :kasenmei", {"kasenmei"}},
#include "shared/common/messages.h"
            {"Q_本流河川名",
#include "shared/common/messages.h"
             "SELECT DISTINCT 本流名 FROM 河川マスターテーブル WHERE 本流名 IS NOT NULL AND 本流名 <> '' ORDER BY 本流名", {}},
#include "shared/common/messages.h"
            {"Q_支流河川名",
#include "shared/common/messages.h"
             "SELECT DISTINCT 支流名 FROM 河川マスターテーブル WHERE 本流名 = :honryu ORDER BY 支流名", {"honryu"}},
#include "shared/common/messages.h"
            // Ranges follow the chain in the order they were stored; 配分行ID tells the
#include "shared/common/messages.h"
            // rows of one record apart.
#include "shared/common/messages.h"
            {"Q_流量配分",
#include "shared/common/messages.h"
             kJoinHead + "流量配分テーブル.*, 流量配分テーブル.rowid AS 配分行ID FROM 河川マスターテーブル INNER JOIN 流量配分テーブル ON "
#include "shared/common/messages.h"
                         "河川マスターテーブル.レコード情報 = 流量配分テーブル.レコード情報 WHERE "
#include "shared/common/messages.h"
                         "河川マスターテーブル.情報管理フラグ = 1 AND 河川マスターテーブル.支流名 = :kasenmei "
#include "shared/common/messages.h"
                         "ORDER BY 流量配分テーブル.レコード情報, 流量配分テーブル.rowid",
#include "shared/common/messages.h"
             {"kasenmei"}},
#include "shared/common/messages.h"
            kindQuery("Q_計画河道断面", "計画河道断面テーブル", 2, true),
#include "shared/common/messages.h"
            kindQuery("Q_現況河道断面", "現況河道断面テーブル", 3, true),
#include "shared/common/messages.h"
            kindQuery("Q_計画堤防断面", "計画堤防断面テーブル", 9, false),
#include "shared/common/messages.h"
            kindQuery("Q_河床材料", "河床材料テーブル", 4, false),
#include "shared/common/messages.h"
            kindQuery("Q_植生", "植生テーブル", 5, true),
#include "shared/common/messages.h"
            kindQuery("Q_河川構造物不明", "河川構造物テーブル", 6, false, " AND 河川構造物テーブル.構造物フラグ = 0"),
#include "shared/common/messages.h"
            kindQuery("Q_河川構造物堰", "河川構造物テーブル", 6, false, " AND 河川構造物テーブル.構造物フラグ = 1"),
#include "shared/common/messages.h"
            kindQuery("Q_河川構造物橋脚", "河川構造物テーブル", 6, false, " AND 河川構造物テーブル.構造物フラグ = 2"),
#include "shared/common/messages.h"
            kindQuery("Q_河川構造物潜水橋", "河川構造物テーブル", 6, false, " AND 河川構造物テーブル.構造物フラグ = 3"),
#include "shared/common/messages.h"
            kindQuery("Q_河川構造物段差", "河川構造物テーブル", 6, false, " AND 河川構造物テーブル.構造物フラグ = 4"),
#include "shared/common/messages.h"
            kindQuery("Q_その他痕跡", "その他/痕跡水位テーブル", 7, false),
#include "shared/common/messages.h"
            kindQuery("Q_その他観測", "その他/観測水位・ハイドロテーブル", 8, false),
#include "shared/common/messages.h"
            // Planned and present sections: every year's records of a river, and one
#include "shared/common/messages.h"
            // record's points.
#include "shared/common/messages.h"
            {"Q_計画断面削除",
#include "shared/common/messages.h"
             "SELECT レコード情報, 距離標 FROM 河川マスターテーブル WHERE 情報管理フラグ = 2 AND 支流名 = :kasenmei ORDER BY レコード情報",
#include "shared/common/messages.h"
             {"kasenmei"}},
#include "shared/common/messages.h"
            {"Q_現況断面削除",
#include "shared/common/messages.h"
             "SELECT レコード情報, 距離標 FROM 河川マスターテーブル WHERE 情報管理フラグ = 3 AND 支流名 = :kasenmei ORDER BY レコード情報",
#include "shared/common/messages.h"
             {"kasenmei"}},
#include "shared/common/messages.h"
            {"Q_計画座標", "SELECT * FROM 計画横断面図座標テーブル WHERE レコード情報 = :recinfo ORDER BY 順序", {"recinfo"}},
#include "shared/common/messages.h"
            {"Q_現況座標", "SELECT * FROM 現況横断面図座標テーブル WHERE レコード情報 = :recinfo ORDER BY 順序", {"recinfo"}},
#include "shared/common/messages.h"
            // Plan levees, structures of every type, vegetation of every year.
#include "shared/common/messages.h"
            {"Q_小段ファイル", "SELECT * FROM 堤防横断面図小段テーブル WHERE レコード情報 = :recinfo ORDER BY 小段位置, 順序",
#include "shared/common/messages.h"
             {"recinfo"}},
#include "shared/common/messages.h"
            {"Q_堤防小段",
#include "shared/common/messages.h"
             "SELECT * FROM 堤防横断面図小段テーブル WHERE レコード情報 = :recinfo AND 小段位置 = :point ORDER BY 順序",
#include "shared/common/messages.h"
             {"recinfo", "point"}},
#include "shared/common/messages.h"
            // Master rows alone, so that a record whose structure row is missing is still found.
#include "shared/common/messages.h"
            {"Q_河川構造物",
#include "shared/common/messages.h"
             "SELECT * FROM 河川マスターテーブル WHERE 情報管理フラグ = 6 AND 支流名 = :kasenmei ORDER BY 距離標, レコード情報",
#include "shared/common/messages.h"
             {"kasenmei"}},
#include "shared/common/messages.h"
            kindQuery("Q_植生削除", "植生テーブル", 5, false),
#include "shared/common/messages.h"
            {"Q_水位情報", "SELECT * FROM 水位時系列テーブル WHERE レコード情報 = :recinfo ORDER BY 順序", {"recinfo"}},
#include "shared/common/messages.h"
        };
#include "shared/common/messages.h"
        // These names all get the same SQL and so give the same number at any one moment,
        // whichever record kind is meant.
        for (const char* name : {"Q_流量レコ情MAX", "Q_計画レコ情MAX", "Q_現況レコ情MAX", "Q_堤防レコ情MAX", "Q_材料レコ情MAX",
#include "shared/common/messages.h"
                                 "Q_植生レコ情MAX", "Q_構造レコ情MAX", "Q_痕跡レコ情MAX", "Q_観測レコ情MAX"})
#include "shared/common/messages.h"
            q.push_back(maxQuery(name));
#include "shared/common/messages.h"
        return q;
#include "shared/common/messages.h"
    }();
#include "shared/common/messages.h"
    return all;
#include "shared/common/messages.h"
}
#include "shared/common/messages.h"

#include "shared/common/messages.h"
// Compares names alone: a query whose SQL has changed in the list keeps its old text in a database
// that already has the name. A second run on the same database finds the names present and returns
// an empty list.
std::vector<std::string> addMissingPellockQueries(jet::Database& master)
#include "shared/common/messages.h"
{
#include "shared/common/messages.h"
    std::vector<std::string> added;
#include "shared/common/messages.h"
    jet::Transaction trans(master);
#include "shared/common/messages.h"
    for (const auto& q : pellockQueries())
#include "shared/common/messages.h"
        if (!master.queryDefExists(q.name)) {
#include "shared/common/messages.h"
            master.createQueryDef(q.name, q.sql, q.parameters);
#include "shared/common/messages.h"
            added.push_back(q.name);
#include "shared/common/messages.h"
        }
#include "shared/common/messages.h"
    // Reached after the last missing query has been created, so an exception in the loop leaves
    // the function without this commit and without returning names.
    mdlMsgBox::NotDurableWarning(trans.commit());
#include "shared/common/messages.h"
    return added;
#include "shared/common/messages.h"
}
#include "shared/common/messages.h"

#include "shared/common/messages.h"
} // namespace store
