/*
 * Runs the extents, scale and drawing of the index map against real database files in a scratch
 * directory. The fixture writes rivers into the index database and their sections into the work
 * database. GetIdxMax then fills the transform from a section table, and DrawIdx uses that
 * transform to place names, km labels and bank lines. The expected twips are worked out by hand
 * from the pile coordinates, so a changed margin, offset or pile shifts several figures at once.
 */
#include "valmora/shell/rules/indexmap.h"

#include "platform/msg/testing/msg_script.h"
#include "shared/store/schema.h"
#include "platform/testing/scratch.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

struct Section {
    float km;
    double lx, ly, rx, ry;
};

// Members are destroyed in reverse order, so both database handles are released before the
// directory object that holds their files.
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
    // Each section takes two rows joined by the same レコード情報: river, km and flag in the master
    // table, piles in the section table. nextId runs on across calls, so two rivers in one
    // database never share an id. Flag 2 goes with the sections that SectionKind::Planned draws.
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

// Km 4 has no section, and 4.9995 stands just short of 5, so the expected labels hold no "4" and
// only one "5".
const std::vector<Section> MainRiver = {
    {0, 1000, 2000, 1000, 1000},      {1, 2000, 2000, 2000, 1000}, {2, 0, 0, 3000, 1000}, // left pile at the origin
    {3, 4000, 2000, 4000, 1000},      {4.9995f, 5000, 2000, 5000, 1000},
    {5, 6000, 2000, 6000, 1000},
};

std::vector<std::string> labels(const surface::DisplayList& d)
{
    std::vector<std::string> texts;
    for (const auto& t : d.Of<surface::Text>())
        texts.push_back(t.text);
    return texts;
}

} // namespace

TEST(IndexMap, ExtentsScaleAndBankLines)
{
    MapDatabases db("lines");
    IndexMapTransform t;
    // A value no calculation here would give, so an overwritten scale shows.
    t.s = 7; // kept while the table has no piles
    EXPECT_TRUE(IndexMap::GetIdxMax(*db.work, "計画河道断面テーブル", 12000, 6000, t));
    EXPECT_EQ(t.s, 7);

    db.range("本川");
    db.range("無断面川"); // no section of the kind: passed over, the rivers after it are drawn
    db.range("支川");
    db.sections("本川", 2, "計画河道断面テーブル", MainRiver);
    db.sections("支川", 2, "計画河道断面テーブル", {{0, 3000, 3000, 3000, 2500}, {1, 3500, 3000, 3500, 2500}});
    EXPECT_TRUE(IndexMap::GetIdxMax(*db.work, "計画河道断面テーブル", 12000, 6000, t));
    // The pile at the origin is a placeholder and stays out of the extents.
    EXPECT_EQ(t.minX, 1000);
    EXPECT_EQ(t.minY, 1000);
    EXPECT_EQ(t.maxX, 6000);
    EXPECT_EQ(t.maxY, 3000);
    // Inside a margin of 600 twips: 10800/5000 across, 4800/2000 up; the map, 10800 x 4320,
    // centred.
    EXPECT_DOUBLE_EQ(t.s, 2.16);
    EXPECT_DOUBLE_EQ(t.px(1000), 600);
    EXPECT_DOUBLE_EQ(t.py(3000), 840);
    EXPECT_DOUBLE_EQ(t.py(1000), 6000 - 840);

    surface::DisplayList d = IndexMap::DrawIdx(*db.index, *db.work, SectionKind::Planned, 1, 12000, 6000, t);
    // Km 0 gets no number, as the river's name stands there. The river without sections leaves
    // neither a name nor a gap in the order.
    EXPECT_EQ(labels(d), (std::vector<std::string>{"本川", "1", "2", "3", "5", "支川", "1"}));
    const auto texts = d.Of<surface::Text>();
    // The name hangs on the left pile of the first section, 50 right and 150 up: (1000, 2000) is
    // at 600, 3000 and the text at 650, 2850.
    EXPECT_DOUBLE_EQ(texts[0].at.x, 600 + 50);
    EXPECT_DOUBLE_EQ(texts[0].at.y, 6000 - 840 - 2160 - 150);
    // Km labels hang on the right pile, 150 right and 50 up: (2000, 1000) is at 2760, 5160 and the
    // text at 2910, 5110.
    EXPECT_DOUBLE_EQ(texts[1].at.x, 600 + 2160 + 150);
    EXPECT_DOUBLE_EQ(texts[1].at.y, 6000 - 840 - 50);
    // Every label stands inside the picture.
    for (const auto& text : texts)
        EXPECT_TRUE(text.at.x > 0 && text.at.x < 12000 - 300 && text.at.y > 0 && text.at.y < 6000 - 300) << text.text;
    // 本川's left bank broken on both sides of the pile at the origin: 3 lines; right bank 5;
    // 支川 one a bank.
    EXPECT_EQ(d.Of<surface::Line>().size(), 10u);

    // At pitch 2 only km 2 is left: 本川 has no section at km 4, and 支川 ends at km 1.
    EXPECT_EQ(labels(IndexMap::DrawIdx(*db.index, *db.work, SectionKind::Planned, 2, 12000, 6000, t)),
              (std::vector<std::string>{"本川", "2", "支川"}));
    EXPECT_TRUE(IndexMap::DrawIdx(*db.index, *db.work, SectionKind::Present, 1, 12000, 6000, t).items.empty()); // no present sections
    EXPECT_TRUE(IndexMap::DrawIdx(*db.index, *db.work, std::nullopt, 1, 12000, 6000, t).items.empty());
}

TEST(IndexMap, AnAxisWithoutExtentTakesTheOtherAxisScaleAndOnePlaceIsCentred)
{
    MapDatabases db("vertical");
    db.range("本川");
    // The right pile at 500,0 has one zero coordinate and still counts: the extent in Y runs from
    // 0 to 300, which the scale of 16 below depends on.
    db.sections("本川", 2, "計画河道断面テーブル", {{0, 500, 100, 500, 0}, {1, 500, 300, 500, 200}});
    IndexMapTransform t;
    EXPECT_TRUE(IndexMap::GetIdxMax(*db.work, "計画河道断面テーブル", 12000, 6000, t));
    EXPECT_DOUBLE_EQ(t.s, 16); // maxX = minX: (6000 - 2 x 600) / 300 up
    surface::DisplayList d = IndexMap::DrawIdx(*db.index, *db.work, SectionKind::Planned, 1, 12000, 6000, t);
    ASSERT_FALSE(d.Of<surface::Text>().empty());
    EXPECT_DOUBLE_EQ(d.Of<surface::Text>()[0].at.x, 6000 + 50); // the line in the middle
    EXPECT_DOUBLE_EQ(d.Of<surface::Text>()[0].at.y, 6000 - 600 - 1600 - 150);
    ASSERT_EQ(d.Of<surface::Line>().size(), 2u);
    EXPECT_DOUBLE_EQ(d.Of<surface::Line>()[0].to.y, 600); // the top pile at the margin

    t.s = 1;
    t.x0 = 0;
    t.y0 = 0;
    t.H = 6000;
    d = IndexMap::DrawIdx(*db.index, *db.work, SectionKind::Planned, 1, 1200, 6000, t);
    // The pile is at 500, only 700 twips from the right edge, so the name moves back to 1200 -
    // 1000 = 200 instead of standing at 550.
    EXPECT_EQ(d.Of<surface::Text>()[0].at.x, 200); // 1200 - 500 <= 1000

    MapDatabases one("onepile");
    one.range("本川");
    one.sections("本川", 2, "計画河道断面テーブル", {{0, 500, 100, 500, 100}});
    EXPECT_TRUE(IndexMap::GetIdxMax(*one.work, "計画河道断面テーブル", 12000, 6000, t));
    EXPECT_DOUBLE_EQ(t.px(500), 6000);
    EXPECT_DOUBLE_EQ(t.py(100), 3000);
}

TEST(IndexMap, AnEmptyPileIsAPlaceholderAndTheDrawingGoesOn)
{
    MapDatabases db("nullpile");
    db.range("本川");
    db.sections("本川", 2, "計画河道断面テーブル", {{0, 1000, 1000, 2000, 1000}});
    // Id 99 is set by hand and stays clear of nextId, which gives 1 and 2 here. The section row
    // leaves out 左岸杭座標(X), so that coordinate is Null.
    db.work->execute("INSERT INTO 河川マスターテーブル (レコード情報, 支流名, 距離標, 情報管理フラグ) VALUES (99, '本川', 1, 2)");
    db.work->execute("INSERT INTO 計画河道断面テーブル (レコード情報, [左岸杭座標(Y)], [右岸杭座標(X)], [右岸杭座標(Y)]) "
                     "VALUES (99, 2000, 2000, 2000)");
    db.sections("本川", 2, "計画河道断面テーブル", {{2, 1000, 3000, 2000, 3000}});
    IndexMapTransform t;
    msg::ScriptedMessages messages;
    EXPECT_TRUE(IndexMap::GetIdxMax(*db.work, "計画河道断面テーブル", 12000, 6000, t));
    // A Null read as 0 would pull minX down to 0.
    EXPECT_EQ(t.minX, 1000);
    surface::DisplayList d = IndexMap::DrawIdx(*db.index, *db.work, SectionKind::Planned, 1, 12000, 6000, t);
    // Km 1 keeps its label although its left pile is missing, because the right pile carries it.
    EXPECT_EQ(labels(d), (std::vector<std::string>{"本川", "1", "2"}));
    EXPECT_EQ(d.Of<surface::Line>().size(), 2u); // the right bank only
    EXPECT_TRUE(messages.shown().empty());
}
