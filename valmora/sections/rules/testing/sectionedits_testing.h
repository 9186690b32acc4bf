#pragma once
// A read reach with both section editors on it, and a section of a test river laid out by
// hand for the tool tests.
#include "valmora/sections/rules/sectioneditor.h"

#include "valmora/cases/testing/casestest.h"

#include <memory>
#include <string>
#include <vector>

namespace sectiontest {

inline const std::string kRiver = "試験川";

// 座標コード, 距離, 高さ of one point.
struct Row {
    int code;
    double distance, height;
};

class EditorTest : public casetest::CaseTest {
protected:
    sections::SectionsState sections;
    std::unique_ptr<sections::SectionEditor> present, planned;

    void SetUp() override
    {
        CaseTest::SetUp();
        readReach(2010, SectionKind::Present);
        sections::SectionDatabases dbs{[this]() -> jet::Workspace& { return workspace; },
                                       [this]() -> jet::Database& { return *work; },
                                       [this]() -> jet::Database& { return *result; }};
        present = std::make_unique<sections::SectionEditor>(sections::SectionKind::Present, sections, state, dbs);
        planned = std::make_unique<sections::SectionEditor>(sections::SectionKind::Planned, sections, state, dbs);
    }

    // A section of the test river in the work database, each point with roughness 0.03 + i / 1000.
    void addSection(int id, float km, const std::vector<Row>& rows, bool isPlanned = false)
    {
        work->execute("INSERT INTO 河川マスターテーブル (レコード情報, 支流名, 本流名, 距離標, 区間距離, 測量年度, 情報管理フラグ) "
                      "VALUES (?, ?, ?, ?, 100, 2010, ?)",
                      {id, kRiver, kRiver, km, isPlanned ? 2 : 3});
        work->execute(std::string("INSERT INTO ") + (isPlanned ? "計画河道断面テーブル" : "現況河道断面テーブル") +
                          " (レコード情報, 計画高水位, 座標数) VALUES (?, 8, ?)",
                      {id, int(rows.size())});
        int order = 0;
        for (const Row& r : rows) {
            work->execute(std::string("INSERT INTO ") + (isPlanned ? "計画横断面図座標テーブル" : "現況横断面図座標テーブル") +
                              " (レコード情報, 順序, 座標コード, 距離, 高さ, 粗度係数) VALUES (?, ?, ?, ?, ?, ?)",
                          {id, order + 1, r.code, r.distance, r.height, 0.03 + order / 1000.0});
            ++order;
        }
    }

    // The scratch rows of a section in 順序 order: code, distance, height, roughness, 順序.
    std::vector<std::vector<double>> scratchRows(std::int32_t id, bool isPlanned = false)
    {
        std::vector<std::vector<double>> out;
        for (auto c = result->openCursor(std::string("SELECT 座標コード, 距離, 高さ, 粗度係数, 順序 FROM ") +
                                             (isPlanned ? "計画横断面図座標テーブル" : "現況横断面図座標テーブル") +
                                             " WHERE レコード情報 = ? ORDER BY 順序",
                                         {id});
             c.next();)
            out.push_back({c.value(0).toDouble(), c.value(1).toDouble(), c.value(2).toDouble(), c.value(3).toDouble(),
                           c.value(4).toDouble()});
        return out;
    }
};

} // namespace sectiontest
