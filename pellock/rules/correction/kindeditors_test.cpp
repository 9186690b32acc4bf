// The bed material, structure and vegetation editors on the shared river system.
#include "pellock/rules/correction/kouzou.h"
#include "pellock/rules/correction/syokusei.h"
#include "pellock/rules/correction/zairyo.h"

#include "pellock/testing/kindfiles.h"
#include "platform/msg/testing/msg_script.h"
#include "fixtures/river/river.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using pellocktest::KindFiles;

// A sample that passes the checks: the sizes from d10 to d100 do not fall, and d90 equals d100.
// Bank 0 is the left one and 1 the right one.
pellock::ZairyoBoxes sample(const std::string& distance, int bank, const std::string& position)
{
    pellock::ZairyoBoxes b;
    b.distance = distance, b.bank = bank, b.position = position;
    b.grains = {"0.232", "0.3", "0.4", "0.5", "0.6", "0.7", "0.8", "0.9", "1", "1"};
    b.mean = "0.5", b.representative = "0.6", b.density = "2.65";
    return b;
}

TEST(ZairyoEditor, SamplesByDistanceWithTheBankAsSign)
{
    KindFiles f;
    msg::ScriptedMessages boxes;
    pellock::ZairyoEditor editor(f.state(), fixture::kMainRiver, fixture::kMainRiver);
    editor.Open(9.0f);
    EXPECT_EQ(editor.Boxes().distance, "8");
    ASSERT_TRUE(editor.New(sample("5", 1, "12")));
    EXPECT_EQ(editor.Boxes().distance, "5");
    EXPECT_EQ(editor.Boxes().bank, 1);
    EXPECT_EQ(editor.Boxes().position, "12");
    // The table keeps one signed position: 12 m on the right bank is stored as -12, and the boxes
    // show it split again into bank 1 and 12.
    EXPECT_EQ(f.master().scalar("SELECT 採取位置 FROM 河床材料テーブル WHERE レコード情報 = ?", {editor.Model().CurrentId()})
                  .toDouble(),
              -12.0);
    EXPECT_FALSE(editor.New(sample("2.0", 0, "1")));
    EXPECT_EQ(boxes.last().prompt, "同じ距離標の情報が存在します。この情報は追加できません。");

    // New and Modify check in one order: each field's sign after its number, field by field.
    auto faulty = sample("6", 0, "1");
    // Two faults, a negative d10 and a d30 that is no number: the message about d10 proves that
    // its sign is checked before the later boxes are parsed.
    faulty.grains[0] = "-1", faulty.grains[2] = "x";
    EXPECT_FALSE(editor.New(faulty));
    EXPECT_EQ(boxes.last().prompt, "粒径加積(d10)が負の値です");
    faulty.distance = "5";
    EXPECT_FALSE(editor.Modify(faulty));
    EXPECT_EQ(boxes.last().prompt, "粒径加積(d10)が負の値です");
    // Its own distance is no duplicate.
    auto falling = editor.Boxes();
    falling.grains[9] = "2";
    EXPECT_TRUE(editor.Modify(falling));
    EXPECT_EQ(editor.Boxes().grains[9], "2");

    // A sample at 0 m shows the left bank wherever it is shown.
    falling.position = "0";
    // Zero has no sign to carry the bank, so the right bank still chosen in these boxes is lost on
    // storing. Up and Down leave the record and come back, so the boxes are filled anew.
    EXPECT_TRUE(editor.Modify(falling));
    editor.Up();
    editor.Down();
    EXPECT_EQ(editor.Boxes().bank, 0);

    boxes.answer(msg::No);
    EXPECT_FALSE(editor.DeleteAll());
    boxes.answer(msg::Yes);
    EXPECT_TRUE(editor.DeleteAll());
    EXPECT_EQ(f.master().scalar("SELECT COUNT(*) FROM 河川マスターテーブル WHERE 情報管理フラグ = 4 AND 支流名 = ?", {fixture::kMainRiver}).toLong(), 0);
    // The one left belongs to another river: 一括削除 stops at the samples of the selected one.
    EXPECT_EQ(f.master().scalar("SELECT COUNT(*) FROM 河川マスターテーブル WHERE 情報管理フラグ = 4").toLong(), 1);
}

// A sample no sediment has is refused by 新規 and 修正 alike, naming the box, and stores nothing.
TEST(ZairyoEditor, RefusesBlankBoxesADensityNotAboveWatersAndFallingSizes)
{
    struct Case {
        const char* what;
        std::function<void(pellock::ZairyoBoxes&)> change;
        const char* message; // "" accepted
    };
    // Index i of grains holds the size d(10(i + 1)), so index 4 is d50 and index 9 is d100. Each
    // size is held against the one before it: 0.1 falls below d10's 0.232 and 0.95 below d90's 1,
    // while an equal 0.232 passes.
    const Case cases[] = {
        {"d50 emptied", [](auto& b) { b.grains[4] = ""; }, "粒径加積(d50)が未入力です"},
        {"mean blank", [](auto& b) { b.mean = "  "; }, "平均粒径が未入力です"},
        {"density emptied", [](auto& b) { b.density = ""; }, "密度が未入力です"},
        {"density beyond any stone's", [](auto& b) { b.density = "100001"; }, "密度が有効範囲外です"},
        {"negative density", [](auto& b) { b.density = "-2.65"; }, "密度が負の値です"},
        {"d20 below d10", [](auto& b) { b.grains[1] = "0.1"; }, "粒径加積(d20)が粒径加積(d10)より小さくなっています"},
        {"d100 below d90", [](auto& b) { b.grains[9] = "0.95"; }, "粒径加積(d100)が粒径加積(d90)より小さくなっています"},
        {"density 0, which no engine reads, sizes staying", [](auto& b) { b.density = "0", b.grains[1] = "0.232"; }, ""},
        {"position left empty", [](auto& b) { b.position = ""; }, ""},
    };
    for (const Case& c : cases) {
        for (const bool modify : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (modify ? " 修正" : " 新規"));
            // Set up anew for each case and mode, so an accepted sample cannot become the
            // duplicate that refuses the next one.
            KindFiles f;
            msg::ScriptedMessages boxes;
            pellock::ZairyoEditor editor(f.state(), fixture::kMainRiver, fixture::kMainRiver);
            editor.Open(9.0f);
            // 修正 keeps the record's own distance and 新規 takes the free 5, so a refusal comes from
            // the changed box alone.
            auto b = sample(modify ? editor.Boxes().distance : "5", 0, "12");
            c.change(b);
            // Both tables are compared because a sample is spread over a master row and a material
            // row.
            const std::string before = f.Dump("河床材料テーブル") + f.Dump("河川マスターテーブル");
            EXPECT_EQ(modify ? editor.Modify(b) : editor.New(b), !*c.message);
            if (*c.message) {
                EXPECT_EQ(boxes.last().prompt, c.message);
                EXPECT_EQ(f.Dump("河床材料テーブル") + f.Dump("河川マスターテーブル"), before);
            }
        }
    }
}

TEST(KouzouEditor, DuplicatesAreTypeWiseAndDeleteAllKeepsOtherTypes)
{
    KindFiles f;
    msg::ScriptedMessages boxes;
    pellock::KouzouEditor weirs(f.state(), 1, fixture::kMainRiver, fixture::kMainRiver);
    weirs.Open(100.0f);
    EXPECT_EQ(weirs.Boxes().name, "青葉堰");
    // Items come in the order of the boxes, not of the item numbers: the third, 60, is the weir's
    // width, item 5, and the slopes 0.5 and 0.2 follow it.
    EXPECT_EQ(weirs.Boxes().items, (std::vector<std::string>{"15.5", "4", "60", "0.5", "0.2"}));
    EXPECT_FALSE(weirs.New({"9.0", "新堰", {"", "", "5"}}));
    EXPECT_EQ(boxes.last().prompt, "同じ距離標の情報が存在します。この情報は追加できません。");

    pellock::KouzouEditor piers(f.state(), 2, fixture::kMainRiver, fixture::kMainRiver);
    piers.Open(0.0f);
    // A weir stands at 9 too, yet a pier may be added there, since only structures of the same
    // type count as duplicates. The blank pier count then shows as 0, and the blank name as one
    // space.
    ASSERT_TRUE(piers.New({"9.0", "", {"1", "", "", "", ""}}));
    EXPECT_EQ(piers.Boxes().items.back(), "0");
    EXPECT_EQ(piers.Boxes().name, " ");
    // Half a pier is no whole number of piers, and is not rounded to one.
    for (const auto& [count, refusal] : {std::pair{"x", "ピア本数が数値ではありません"}, {"2.5", "ピア本数が整数ではありません"}}) {
        EXPECT_FALSE(piers.New({"9.5", "", {"1", "2", "3", "4", count}}));
        EXPECT_EQ(boxes.last().prompt, refusal);
    }
    pellock::KouzouEditor drops(f.state(), 4, fixture::kMainRiver, fixture::kMainRiver);
    // A drop has its own wording for a missing distance. The check needs no current record, so
    // Open is not called first.
    EXPECT_FALSE(drops.New({"", "", {}}));
    EXPECT_EQ(boxes.last().prompt, "距離標が未入力です");

    // Modify to another pier's distance is refused, to its own stored.
    piers.Down();
    EXPECT_EQ(piers.Boxes().distance, "3");
    auto moved = piers.Boxes();
    // 9 is taken by the pier added above, while 3 is the record's own distance, which the
    // duplicate search leaves out.
    moved.distance = "9";
    EXPECT_FALSE(piers.Modify(moved));
    moved.distance = "3";
    moved.items[4] = "6";
    EXPECT_TRUE(piers.Modify(moved));
    EXPECT_EQ(piers.Boxes().items[4], "6");

    boxes.answer(msg::Yes);
    EXPECT_TRUE(piers.DeleteAll());
    EXPECT_EQ(f.master().scalar("SELECT COUNT(*) FROM 河川構造物テーブル WHERE 構造物フラグ = 2").toLong(), 0);
    EXPECT_EQ(f.master().scalar("SELECT COUNT(*) FROM 河川構造物テーブル WHERE 構造物フラグ = 1").toLong(), 1);

    EXPECT_EQ(pellock::KouzouChooserOk(3), "（潜水橋）河川構造物データ");
    EXPECT_FALSE(pellock::KouzouChooserOk(5));
    EXPECT_EQ(boxes.last().prompt, "この構造物は修正できません。");
}

TEST(FumeiEditor, RetypesByListPositionUnlessTheTypeStandsThereAlready)
{
    KindFiles f;
    msg::ScriptedMessages boxes;
    // Type 0 marks a structure as unknown, which is what this editor lists.
    f.master().execute("UPDATE 河川構造物テーブル SET 構造物フラグ = 0 WHERE 構造物名 IN ('青葉堰', '上原落差工')");
    pellock::FumeiEditor editor(f.state(), fixture::kMainRiver);
    editor.Open(7.0f);
    EXPECT_EQ(editor.Name(), "上原落差工");
    EXPECT_FALSE(editor.Ok(0));
    EXPECT_EQ(boxes.last().prompt, "この構造物種別は存在しません");
    // List positions and stored types differ in the last two places: position 3 stores type 4, and
    // position 4 stores type 3.
    EXPECT_TRUE(editor.Ok(3)); // 落差工
    EXPECT_EQ(f.master().scalar("SELECT 構造物フラグ FROM 河川構造物テーブル WHERE 構造物名 = '上原落差工'").toLong(), 4);
    EXPECT_EQ(editor.TypePosition(), 3);
    // The retyped structure keeps its place in the list read by Open, so Up still leads from it to
    // 青葉堰.
    editor.Up();
    EXPECT_EQ(editor.Name(), "青葉堰");
    EXPECT_TRUE(editor.Ok(4)); // 潜水橋
    EXPECT_EQ(f.master().scalar("SELECT 構造物フラグ FROM 河川構造物テーブル WHERE 構造物名 = '青葉堰'").toLong(), 3);

    // A weir beside another weir at the same distance is refused.
    f.master().execute("UPDATE 河川構造物テーブル SET 構造物フラグ = 0 WHERE 構造物名 = '青葉堰'");
    // Puts both structures at 9, one a weir and the other unknown. A new editor is opened because
    // the first still holds the rows it read before these changes.
    f.master().execute("UPDATE 河川マスターテーブル SET 距離標 = 9 WHERE レコード情報 = (SELECT レコード情報 FROM 河川構造物テーブル "
                       "WHERE 構造物名 = '上原落差工')");
    f.master().execute("UPDATE 河川構造物テーブル SET 構造物フラグ = 1 WHERE 構造物名 = '上原落差工'");
    pellock::FumeiEditor again(f.state(), fixture::kMainRiver);
    again.Open(9.0f);
    EXPECT_FALSE(again.Ok(1));
    EXPECT_EQ(boxes.last().prompt, "同じ距離標の情報が存在します。この情報は変更できません。");
    EXPECT_TRUE(again.Ok(2));

    // The tributary has no structure of unknown type, so there is no current record, and Ok
    // refuses before it looks at the chosen position.
    pellock::FumeiEditor none(f.state(), fixture::kTributary);
    none.Open(0.0f);
    EXPECT_FALSE(none.Ok(1));
    EXPECT_EQ(boxes.last().prompt, "該当するデータがありません。");
}

pellock::SyokuseiBoxes patch(const std::string& distance, int bank, const std::string& position, const std::string& height = "5")
{
    pellock::SyokuseiBoxes b;
    b.distance = distance, b.bank = bank, b.position = position, b.year = "2004";
    b.width = "10", b.length = "20", b.height = height, b.branches = "1", b.density = 1, b.tree = 2;
    return b;
}

TEST(SyokuseiEditor, PatchesOfTheYearWithTheirChecks)
{
    KindFiles f;
    msg::ScriptedMessages boxes;
    pellock::SyokuseiEditor editor(f.state(), fixture::kMainRiver, fixture::kMainRiver, 2004);
    editor.Open(4.0f);
    EXPECT_EQ(editor.Boxes().position, "86");
    ASSERT_TRUE(editor.New(patch("5", 1, "15")));
    EXPECT_EQ(editor.Boxes().bank, 1);
    EXPECT_EQ(editor.Boxes().position, "15");
    EXPECT_FALSE(editor.New(patch("5", 1, "15")));
    EXPECT_EQ(boxes.last().prompt, "同じ情報が存在します。この情報は追加できません。");
    // Only the height differs, and that is enough for a second patch at the same place: a
    // duplicate has to match in more than distance, bank and position.
    EXPECT_TRUE(editor.New(patch("5", 1, "15", "6")));

    auto early = patch("6", 0, "1");
    early.year = "1899";
    auto below = patch("6", 0, "-1");
    auto wide = patch("6", 0, "1");
    wide.year = "40000";
    // Years fail in two ways with two messages: 1899 lies outside the accepted years, while 40000
    // cannot be stored.
    for (auto [boxesIn, message] : {std::pair{early, "測量年度が有効範囲外です"}, std::pair{below, "繁茂範囲が負の値です"},
                                    std::pair{wide, "測量年度が保存できる範囲を超えています"}}) {
        EXPECT_FALSE(editor.New(boxesIn));
        EXPECT_EQ(boxes.last().prompt, message);
    }
    // A patch at its bank's pile is at 0, on the left bank whichever bank was chosen.
    ASSERT_TRUE(editor.New(patch("6", 1, "0")));
    EXPECT_EQ(editor.Boxes().position, "0");
    EXPECT_EQ(editor.Boxes().bank, 0);

    // Another year is stored but not listed: the editor stands on the last row.
    auto later = patch("7", 0, "3");
    later.year = "2010";
    ASSERT_TRUE(editor.New(later));
    // The editor was opened for 2004, so the patch of 2010 cannot become the current one.
    EXPECT_EQ(editor.Boxes().year, "2004");
    EXPECT_EQ(editor.Model().Position(), editor.Model().Count() - 1);

    // A stored density of 0 goes back as 0.
    editor.Down();
    f.master().execute("UPDATE 植生テーブル SET 繁茂タイプ = 0");
    // The open editor still holds the densities it read earlier, so a new one is opened to show
    // the 0. The maximum of 0 below then proves that 修正 put no other density in its place.
    pellock::SyokuseiEditor reopened(f.state(), fixture::kMainRiver, fixture::kMainRiver, 2004);
    reopened.Open(0.0f);
    EXPECT_EQ(reopened.Boxes().density, 0);
    EXPECT_TRUE(reopened.Modify(reopened.Boxes()));
    EXPECT_EQ(f.master().scalar("SELECT MAX(繁茂タイプ) FROM 植生テーブル").toLong(), 0);

    boxes.answer(msg::Yes);
    EXPECT_TRUE(reopened.DeleteAll());
    EXPECT_EQ(f.master().scalar("SELECT COUNT(*) FROM 河川マスターテーブル WHERE 情報管理フラグ = 5 AND 支流名 = ?", {fixture::kMainRiver}).toLong(), 0);
}

} // namespace
