#include "shared/store/pellockqueries.h"

namespace store {

namespace {

const std::string kJoinHead = "SELECT 河川マスターテーブル.*, ";

// The river's records of one kind with the master fields first, in ascending distance.
SavedQuery kindQuery(const std::string& name, const std::string& table, int flag, bool byYear,
                     const std::string& extra = {})
{
    std::string sql = kJoinHead + jet::quoteName(table) + ".* FROM 河川マスターテーブル INNER JOIN " + jet::quoteName(table) +
                      " ON 河川マスターテーブル.レコード情報 = " + jet::quoteName(table) +
                      ".レコード情報 WHERE 河川マスターテーブル.情報管理フラグ = " + std::to_string(flag) +
                      " AND 河川マスターテーブル.支流名 = :kasenmei" + extra;
    std::vector<std::string> params = {"kasenmei"};
    if (byYear) {
        sql += " AND 河川マスターテーブル.測量年度 = :year";
        params.push_back("year");
    }
    sql += " ORDER BY 河川マスターテーブル.距離標, 河川マスターテーブル.レコード情報";
    return {name, sql, params};
}

SavedQuery maxQuery(const std::string& name)
{
    return {name, "SELECT MAX(レコード情報) AS レコ情MAX FROM 河川マスターテーブル", {}};
}

} // namespace

const std::vector<SavedQuery>& pellockQueries()
{
    static const std::vector<SavedQuery> all = [] {
        std::vector<SavedQuery> q = {
            {"Q_河川名ユニーク", "SELECT DISTINCT 支流名 FROM 河川マスターテーブル WHERE 支流名 IS NOT NULL ORDER BY 支流名", {}},
            {"Q_河川検索", "SELECT DISTINCT 支流名 FROM 河川マスターテーブル WHERE 支流名 IS NOT NULL ORDER BY 支流名", {}},
            {"Q_河川情報", "SELECT * FROM 河川情報テーブル WHERE 支流名 = :kasenmei", {"kasenmei"}},
            {"Q_本流河川名",
             "SELECT DISTINCT 本流名 FROM 河川マスターテーブル WHERE 本流名 IS NOT NULL AND 本流名 <> '' ORDER BY 本流名", {}},
            {"Q_支流河川名",
             "SELECT DISTINCT 支流名 FROM 河川マスターテーブル WHERE 本流名 = :honryu ORDER BY 支流名", {"honryu"}},
            // Ranges follow the chain in the order they were stored; 配分行ID tells the
            // rows of one record apart.
            {"Q_流量配分",
             kJoinHead + "流量配分テーブル.*, 流量配分テーブル.rowid AS 配分行ID FROM 河川マスターテーブル INNER JOIN 流量配分テーブル ON "
                         "河川マスターテーブル.レコード情報 = 流量配分テーブル.レコード情報 WHERE "
                         "河川マスターテーブル.情報管理フラグ = 1 AND 河川マスターテーブル.支流名 = :kasenmei "
                         "ORDER BY 流量配分テーブル.レコード情報, 流量配分テーブル.rowid",
             {"kasenmei"}},
            kindQuery("Q_計画河道断面", "計画河道断面テーブル", 2, true),
            kindQuery("Q_現況河道断面", "現況河道断面テーブル", 3, true),
            kindQuery("Q_計画堤防断面", "計画堤防断面テーブル", 9, false),
            kindQuery("Q_河床材料", "河床材料テーブル", 4, false),
            kindQuery("Q_植生", "植生テーブル", 5, true),
            kindQuery("Q_河川構造物不明", "河川構造物テーブル", 6, false, " AND 河川構造物テーブル.構造物フラグ = 0"),
            kindQuery("Q_河川構造物堰", "河川構造物テーブル", 6, false, " AND 河川構造物テーブル.構造物フラグ = 1"),
            kindQuery("Q_河川構造物橋脚", "河川構造物テーブル", 6, false, " AND 河川構造物テーブル.構造物フラグ = 2"),
            kindQuery("Q_河川構造物潜水橋", "河川構造物テーブル", 6, false, " AND 河川構造物テーブル.構造物フラグ = 3"),
            kindQuery("Q_河川構造物段差", "河川構造物テーブル", 6, false, " AND 河川構造物テーブル.構造物フラグ = 4"),
            kindQuery("Q_その他痕跡", "その他/痕跡水位テーブル", 7, false),
            kindQuery("Q_その他観測", "その他/観測水位・ハイドロテーブル", 8, false),
            // Planned and present sections: every year's records of a river, and one
            // record's points.
            {"Q_計画断面削除",
             "SELECT レコード情報, 距離標 FROM 河川マスターテーブル WHERE 情報管理フラグ = 2 AND 支流名 = :kasenmei ORDER BY レコード情報",
             {"kasenmei"}},
            {"Q_現況断面削除",
             "SELECT レコード情報, 距離標 FROM 河川マスターテーブル WHERE 情報管理フラグ = 3 AND 支流名 = :kasenmei ORDER BY レコード情報",
             {"kasenmei"}},
            {"Q_計画座標", "SELECT * FROM 計画横断面図座標テーブル WHERE レコード情報 = :recinfo ORDER BY 順序", {"recinfo"}},
            {"Q_現況座標", "SELECT * FROM 現況横断面図座標テーブル WHERE レコード情報 = :recinfo ORDER BY 順序", {"recinfo"}},
            // Plan levees, structures of every type, vegetation of every year.
            {"Q_小段ファイル", "SELECT * FROM 堤防横断面図小段テーブル WHERE レコード情報 = :recinfo ORDER BY 小段位置, 順序",
             {"recinfo"}},
            {"Q_堤防小段",
             "SELECT * FROM 堤防横断面図小段テーブル WHERE レコード情報 = :recinfo AND 小段位置 = :point ORDER BY 順序",
             {"recinfo", "point"}},
            // Master rows alone, so that a record whose structure row is missing is still found.
            {"Q_河川構造物",
             "SELECT * FROM 河川マスターテーブル WHERE 情報管理フラグ = 6 AND 支流名 = :kasenmei ORDER BY 距離標, レコード情報",
             {"kasenmei"}},
            kindQuery("Q_植生削除", "植生テーブル", 5, false),
            {"Q_水位情報", "SELECT * FROM 水位時系列テーブル WHERE レコード情報 = :recinfo ORDER BY 順序", {"recinfo"}},
        };
        for (const char* name : {"Q_流量レコ情MAX", "Q_計画レコ情MAX", "Q_現況レコ情MAX", "Q_堤防レコ情MAX", "Q_材料レコ情MAX",
                                 "Q_植生レコ情MAX", "Q_構造レコ情MAX", "Q_痕跡レコ情MAX", "Q_観測レコ情MAX"})
            q.push_back(maxQuery(name));
        return q;
    }();
    return all;
}

std::vector<std::string> addMissingPellockQueries(jet::Database& master)
{
    std::vector<std::string> added;
    jet::Transaction trans(master);
    for (const auto& q : pellockQueries())
        if (!master.queryDefExists(q.name)) {
            master.createQueryDef(q.name, q.sql, q.parameters);
            added.push_back(q.name);
        }
    trans.commit();
    return added;
}

} // namespace store
