#pragma once
// Work, result and index databases of the installed layouts for the interpolation tests,
// with small writers of river records, and a check of a computed point.
#include "valmora/interp/rules/autodanmen.h"
#include "valmora/interp/rules/plan.h"
#include "shared/store/testing/testdb.h"

#include <string>
#include <tuple>
#include <vector>

namespace interptest {

class InterpDbs : public storetest::DbTest {
protected:
    // Opened through one workspace, as the program opens them.
    jet::Workspace ws;
    std::shared_ptr<jet::Database> work, result, index;
    void SetUp() override
    {
        DbTest::SetUp();
        for (auto [db, kind, name] : {std::tuple{&work, store::DbKind::Work, "work.MDB"},
                                      std::tuple{&result, store::DbKind::Result, "result.MDB"},
                                      std::tuple{&index, store::DbKind::Index, "index.MDB"}}) {
            store::createDatabase(kind, file(name));
            *db = ws.openDatabase(file(name));
        }
    }
    AutoDanmen::Databases dbs() { return {*work, *result}; }

    void master(jet::Database& db, const std::string& table, int id, const std::string& river, float km, float span, int flag)
    {
        db.execute("INSERT INTO " + jet::quoteName(table) +
                       " (レコード情報, 支流名, 本流名, 距離標, 区間距離, 測量年度, 情報管理フラグ) VALUES (?, ?, ?, ?, ?, 2004, ?)",
                   {id, river, river, km, span, flag});
    }
    // A planned section with piles (X, Y of the left and right pile; Null where absent),
    // levels that make it usable, and four coded points around a bed.
    void planned(int id, const std::string& river, float km, float span, std::vector<jet::Value> piles, float bed,
                 float slope = 0.001f)
    {
        master(*work, "河川マスターテーブル", id, river, km, span, 2);
        work->execute("INSERT INTO 計画河道断面テーブル (レコード情報, 本支流区分, [左岸杭座標(X)], [左岸杭座標(Y)], [右岸杭座標(X)], "
                      "[右岸杭座標(Y)], 計画高水位, 余裕高, 計画堤防天端高, 計画幅, 計画河床高, 計画河床勾配, 計画セグメント分類, 座標数, "
                      "流量配分, 左岸死水域設定) VALUES (?, 0, ?, ?, ?, ?, ?, 1.0, ?, 100, ?, ?, ?, 4, 500, 2)",
                      {id, piles[0], piles[1], piles[2], piles[3], bed + 5, bed + 6, bed, slope, "S" + std::to_string(id)});
        const float points[][3] = {{0, bed + 6, 1}, {20, bed, 2}, {80, bed, 3}, {100, bed + 6, 4}};
        int order = 0;
        for (const auto& p : points)
            work->execute("INSERT INTO 計画横断面図座標テーブル (レコード情報, 順序, 座標コード, 距離, 高さ, 粗度係数) VALUES (?, ?, ?, ?, ?, 0.03)",
                          {id, ++order, int(p[2]), p[0], p[1]});
    }
    // 曲川: six planned sections 0.2 km apart whose left bank turns 26.6° to the left at
    // 0.4 km (piles in km: left (0, k) up to 0.4, then one step of (−0.1, 0.2) per section;
    // right (0.3, k) throughout), with every dead-water setting cleared. Ids 1 … 6.
    void bentReach()
    {
        const double left[][2] = {{0, 0}, {0, 0.2}, {0, 0.4}, {-0.1, 0.6}, {-0.2, 0.8}, {-0.3, 1.0}};
        for (int i = 0; i < 6; ++i) {
            const float km = 0.2f * float(i);
            planned(i + 1, "曲川", km, 200, {left[i][0], left[i][1], 0.3, double(km)}, 10);
        }
        work->execute("UPDATE 計画河道断面テーブル SET 左岸死水域設定 = 0, 右岸死水域設定 = 0");
    }
    void vegetation(int id, const std::string& river, float km, jet::Value length, jet::Value width)
    {
        master(*work, "河川マスターテーブル", id, river, km, 0, 5);
        work->execute("INSERT INTO 植生テーブル (レコード情報, 本支流区分, 植生長さ, 植生幅) VALUES (?, 0, ?, ?)", {id, length, width});
    }
    std::vector<double> kms(jet::Database& db, const std::string& table, const std::string& where = "")
    {
        std::vector<double> v;
        for (auto rs = db.openRecordset("SELECT 距離標 FROM " + jet::quoteName(table) + where + " ORDER BY 距離標",
                                        jet::RecordsetType::Snapshot);
             !rs.isEOF(); rs.MoveNext())
            v.push_back(rs.field(0).toDouble());
        return v;
    }
};

inline void ExpectXY(plan::XY expected, plan::XY actual, double tolerance = 1e-3)
{
    EXPECT_NEAR(expected.x, actual.x, tolerance);
    EXPECT_NEAR(expected.y, actual.y, tolerance);
}

} // namespace interptest
