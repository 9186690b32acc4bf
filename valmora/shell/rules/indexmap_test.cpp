#include "indexmap.h"

#include "msg_script.h"
#include "schema.h"
#include "scratch.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

struct Section {
    float km;
    double lx, ly, rx, ry;
};

struct MapDatabases {
    testsupport::ScratchDir dir;
    std::shared_ptr<jet::Database> index, work;
    int nextId = 1;

    explicit MapDatabases(const std::string& name) : dir("valmora_shell_indexmap_" + name)
    {
        store::createDatabase(store::DbKind::Index, (dir / "index.MDB").string());
        store::createDatabase(store::DbKind::Work, (dir / "work.MDB").string());
        index = jet::Database::open((dir / "index.MDB").string());
        work = jet::Database::open((dir / "work.MDB").string());
    }
    void range(const std::string& river)
    {
        index->execute("INSERT INTO 計算区間測量年度テーブル (支流河川名) VALUES (?)", {river});
    }
    void sections(const std::string& river, int flag, const std::string& table, const std::vector<Section>& list)
    {
        for (const auto& s : list) {
            const int id = nextId++;
            work->execute("INSERT INTO 河川マスターテーブル (レコード情報, 支流名, 距離標, 情報管理フラグ) VALUES (?,?,?,?)",
                          {id, river, s.km, flag});
            work->execute("INSERT INTO " + jet::quoteName(table) +
                              " (レコード情報, [左岸杭座標(X)], [左岸杭座標(Y)], [右岸杭座標(X)], [右岸杭座標(Y)]) "
                              "VALUES (?,?,?,?,?)",
                          {id, s.lx, s.ly, s.rx, s.ry});
        }
    }
};

const std::vector<Section> MainRiver = {
    {0, 1000, 2000, 1000, 1000},      {1, 2000, 2000, 2000, 1000}, {2, 0, 0, 3000, 1000}, // left pile at the origin
    {3, 4000, 2000, 4000, 1000},      {4.9995f, 5000, 2000, 5000, 1000},
    {5, 6000, 2000, 6000, 1000},
};

std::vector<std::string> labels(const IndexMapDrawing& d)
{
    std::vector<std::string> texts;
    for (const auto& t : d.texts)
        texts.push_back(t.text);
    return texts;
}

} // namespace

TEST(IndexMap, ExtentsScaleAndBankLines)
{
    MapDatabases db("lines");
    IndexMapTransform t;
    t.s = 7; // kept while the table has no piles
    KadoComm::GetIdxMax(*db.work, "計画河道断面テーブル", 12000, 6000, t);
    EXPECT_EQ(t.s, 7);

    db.range("本川");
    db.range("無断面川"); // no section of the kind: it and the rivers after it are left out
    db.range("支川");
    db.sections("本川", 2, "計画河道断面テーブル", MainRiver);
    db.sections("支川", 2, "計画河道断面テーブル", {{0, 3000, 3000, 3000, 2500}, {1, 3500, 3000, 3500, 2500}});
    KadoComm::GetIdxMax(*db.work, "計画河道断面テーブル", 12000, 6000, t);
    EXPECT_EQ(t.minX, 0);
    EXPECT_EQ(t.maxX, 6000);
    EXPECT_EQ(t.maxY, 3000);
    EXPECT_EQ(t.s, 2); // 12000/6000 across, 6000/3000 up
    EXPECT_EQ(t.py(3000), 0);

    IndexMapDrawing d = IndexMap::DrawIdx(*db.index, *db.work, 1, 1, 12000, 6000, t);
    EXPECT_EQ(labels(d), (std::vector<std::string>{"本川", "1", "2", "3", "5"}));
    EXPECT_EQ(d.texts[0].x, 2050);
    EXPECT_EQ(d.texts[0].y, 6000 - 4000 - 150);
    EXPECT_EQ(d.texts[1].x, 4150);
    EXPECT_EQ(d.texts[1].y, 6000 - 2000 - 50);
    // Left bank broken on both sides of the pile at the origin: 3 lines; right bank 5.
    EXPECT_EQ(d.lines.size(), 8u);

    EXPECT_EQ(labels(IndexMap::DrawIdx(*db.index, *db.work, 1, 2, 12000, 6000, t)),
              (std::vector<std::string>{"本川", "2"}));
    EXPECT_TRUE(IndexMap::DrawIdx(*db.index, *db.work, 2, 1, 12000, 6000, t).texts.empty()); // no present sections
    EXPECT_TRUE(IndexMap::DrawIdx(*db.index, *db.work, 0, 1, 12000, 6000, t).texts.empty());
}

TEST(IndexMap, NameMovesLeftNearTheRightEdgeAndOneVerticalLineScalesToZero)
{
    MapDatabases db("vertical");
    db.range("本川");
    db.sections("本川", 2, "計画河道断面テーブル", {{0, 500, 100, 500, 0}, {1, 500, 300, 500, 200}});
    IndexMapTransform t;
    KadoComm::GetIdxMax(*db.work, "計画河道断面テーブル", 12000, 6000, t);
    EXPECT_EQ(t.s, 0); // maxX = minX
    IndexMapDrawing d = IndexMap::DrawIdx(*db.index, *db.work, 1, 1, 12000, 6000, t);
    ASSERT_FALSE(d.texts.empty());
    EXPECT_EQ(d.texts[0].x, 50); // every pile at the lower left corner
    EXPECT_EQ(d.texts[0].y, 6000 - 150);

    t.s = 1;
    t.x0 = 0;
    t.y0 = 0;
    t.H = 6000;
    d = IndexMap::DrawIdx(*db.index, *db.work, 1, 1, 1200, 6000, t);
    EXPECT_EQ(d.texts[0].x, 200); // 1200 - 500 <= 1000
}

TEST(IndexMap, AnEmptyPileEndsTheDrawingWithTheErrorBox)
{
    MapDatabases db("nullpile");
    db.range("本川");
    db.sections("本川", 2, "計画河道断面テーブル", {{0, 1000, 1000, 2000, 1000}});
    db.work->execute("INSERT INTO 河川マスターテーブル (レコード情報, 支流名, 距離標, 情報管理フラグ) VALUES (99, '本川', 1, 2)");
    db.work->execute("INSERT INTO 計画河道断面テーブル (レコード情報) VALUES (99)");
    IndexMapTransform t;
    msg::ScriptedMessages messages;
    IndexMapDrawing d = IndexMap::DrawIdx(*db.index, *db.work, 1, 1, 12000, 6000, t);
    EXPECT_EQ(labels(d), std::vector<std::string>{"本川"});
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_NE(messages.last().prompt.find("ErrorHandler_DrawIdx"), std::string::npos);
}
