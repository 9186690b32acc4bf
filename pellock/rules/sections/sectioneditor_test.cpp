/*
 * Checks the point editor and the section editor against a real database: each test drives an
 * editor through its public calls, then reads the tables back with SQL of its own. The point tests
 * build small sections for themselves, while the section tests work on the river records that come
 * with their fixture. Message boxes are scripted: a test queues answers before the call that asks,
 * and reads the recorded prompts afterwards. Several tests make a write fail through a trigger and
 * then require the tables to be unchanged, so an editor's multi-table writes have to stay in one
 * transaction.
 */
#include "pellock/rules/sections/pointeditor.h"
#include "pellock/rules/sections/sectioneditor.h"

#include "platform/msg/testing/msg_script.h"
#include "pellock/testing/pellockroot.h"
#include "fixtures/river/river.h"
#include "pellock/rules/sections/sectiontables.h"

#include <gtest/gtest.h>

namespace {

using pellock::sections::PointBoxes;
using pellock::sections::PointEditor;
using pellock::sections::SectionBoxes;
using pellock::sections::SectionEditor;
using pellock::sections::SectionKind;
using pellocktest::PellockRoot;

class PointEditing : public ::testing::Test {
protected:
    PellockRoot r;
    void SetUp() override { r.open(); }
    // A section of the kind with points at the distances; returns its id.
    std::int32_t section(SectionKind kind, std::int32_t id, const std::vector<float>& distances)
    {
        // The points differ in distance only; code 0, height 5 and roughness 0.03 are shared, so a
        // test's distances alone decide the order checks. 座標数 is written from the list's size, so
        // the section starts with count and rows in agreement.
        jet::Database& m = *r.state.gdbMaster;
        pellock::sections::InsertMaster(m, kind, id, {"AOBA", "", 1.0f, 0.0f, 2004});
        pellock::sections::InsertSection(m, kind, id, {{"座標数", int(distances.size())}});
        std::vector<pellock::sections::SectionPoint> points;
        for (float d : distances)
            points.push_back({0, d, 5.0f, 0.03f});
        pellock::sections::PointWriter(m, kind).Insert(id, points);
        return id;
    }
    // "順序:距離" of the record's points and its 座標数.
    std::string points(SectionKind kind, std::int32_t id)
    {
        // Distances 10, 20 and 30 come out as "1:10 2:20 3:30 n=3", a section without points as
        // "n=0". The n is the stored 座標数 and not a count of the rows, so an editor that changes
        // rows without the count fails the comparison.
        const auto& layout = pellock::sections::Layout(kind);
        auto rs = r.state.gdbMaster->openRecordset("SELECT 順序, 距離 FROM " + std::string(layout.pointTable) +
                                                       " WHERE レコード情報 = ? ORDER BY 順序",
                                                   jet::RecordsetType::Snapshot, {id});
        std::string out;
        for (; !rs.isEOF(); rs.MoveNext())
            out += rs.field(0).toString() + ":" + pellock::SingleText(rs.field(1)) + " ";
        return out + "n=" + r.state.gdbMaster->scalar("SELECT 座標数 FROM " + std::string(layout.sectionTable) +
                                                       " WHERE レコード情報 = ?", {id})
                                .toString();
    }
};

TEST_F(PointEditing, UpdateChecksInTheirOrder)
{
    // The call to section() is an argument, so the rows exist before the editor is constructed.
    PointEditor editor(r.state, SectionKind::Planned, section(SectionKind::Planned, 1, {10, 20, 30}));
    editor.Open();
    EXPECT_EQ(editor.ListLines().front(), "  0           10.000      5.000      0.030");
    struct Case {
        long line;
        PointBoxes boxes;
        const char* refusal; // "" passes
    };
    const Case cases[] = {
        {1, {"0", "9.6", "5", "0.03"}, ""},
        {1, {"0", "9.4", "5", "0.03"}, "距離の値が昇順になっていません"},
        {1, {"0", "30.4", "5", "0.03"}, ""},
        {1, {"0", "30.6", "5", "0.03"}, "距離の値が昇順になっていません"},
        {0, {"0", "100", "5", "0.03"}, "距離の値が昇順になっていません"},
        {2, {"0", "1", "5", "0.03"}, "距離の値が昇順になっていません"},
        {1, {"", "20", "5", "0.03"}, "座標コードが未入力です。"},
        {1, {"a", "20", "5", "0.03"}, "座標コードが数値ではありません"},
        {1, {"5", "20", "5", "0.03"}, "座標コードが有効範囲外です"},
        {1, {"-1", "20", "5", "0.03"}, "座標コードが有効範囲外です"},
        // A fraction is no code: 2.5 was stored as the low-water channel's start.
        {1, {"2.5", "20", "5", "0.03"}, "座標コードが整数ではありません"},
        {1, {"4", "x", "5", "0.03"}, "距離が数値ではありません"},
        {1, {"4", "20", "1e39", "0.03"}, "高さが保存できる範囲を超えています"},
        {1, {"4", "-1e39", "5", "0.03"}, "距離が保存できる範囲を超えています"},
        {1, {"4", "20", "5", ""}, "粗度係数が数値ではありません"},
        {1, {"4", "20", "5", "0.21"}, "粗度係数が有効範囲外です"},
        {1, {"4", "20", "5", "0.2"}, ""},
    };
    for (const Case& c : cases) {
        editor.Select(c.line);
        // A new script for each row, so last() belongs to this row's Update. The expected text is
        // an empty string for a row that passes, which the tests of its first character below
        // detect.
        msg::ScriptedMessages boxes;
        const bool changed = editor.Update(c.boxes);
        EXPECT_EQ(changed, *c.refusal == 0) << c.boxes.distance;
        if (*c.refusal) {
            EXPECT_EQ(boxes.last().prompt, c.refusal) << c.boxes.distance;
        }
        // Put the middle point back for the next row.
        if (changed && c.line == 1) {
            EXPECT_TRUE(editor.Update({"0", "20", "5", "0.03"}));
        }
    }
    EXPECT_EQ(editor.ListLines()[1], "  0           20.000      5.000      0.030");
    EXPECT_EQ(points(SectionKind::Planned, 1), "1:10 2:20 3:30 n=3");
}

// Points with more digits than a list line shows: an untouched 更新 stores every value as it
// was, and a changed box changes its value only, in both kinds.
TEST_F(PointEditing, AnUpdateWritesOnlyTheBoxesThatChanged)
{
    for (SectionKind kind : {SectionKind::Planned, SectionKind::Present}) {
        SCOPED_TRACE(int(kind));
        const std::int32_t id = kind == SectionKind::Planned ? 1 : 2;
        jet::Database& m = *r.state.gdbMaster;
        pellock::sections::InsertMaster(m, kind, id, {"AOBA", "", 1.0f, 0.0f, 2004});
        pellock::sections::InsertSection(m, kind, id, {{"座標数", 2}});
        // The list shows three decimals, 10.123 for 10.123457. If the shown text were converted
        // and stored again, these digits would be lost and the comparison below would fail.
        pellock::sections::PointWriter(m, kind)
            .Insert(id, {{1, 10.123457f, 30.350124f, 0.0312345f}, {4, 40.000488f, -4.0004321f, 0.0456789f}});
        const std::string table = pellock::sections::Layout(kind).pointTable;
        // Flattens the rows to four numbers a point: code, distance, height, roughness. Index 2 is
        // therefore the height of the first point.
        auto stored = [&] {
            std::vector<double> out;
            for (auto c = m.openCursor("SELECT 座標コード * 1, 距離 * 1, 高さ * 1, 粗度係数 * 1 FROM " + table +
                                           " WHERE レコード情報 = ? ORDER BY 順序",
                                       {id});
                 c.next();)
                for (int i = 0; i < 4; ++i)
                    out.push_back(c.toDouble(i));
            return out;
        };
        // The reference comes from the database and not from the literals above: a single widened
        // to a double does not equal the decimal it was typed as, and the comparisons are exact.
        const auto before = stored();
        PointEditor editor(r.state, kind, id);
        editor.Open();
        editor.Select(0);
        msg::ScriptedMessages boxes;
        ASSERT_TRUE(editor.Update(editor.Boxes()));
        EXPECT_EQ(stored(), before);
        PointBoxes typed = editor.Boxes();
        typed.height = "31";
        ASSERT_TRUE(editor.Update(typed));
        auto expected = before;
        // 31 has an exact single-precision value, so it can be compared without a tolerance.
        expected[2] = 31;
        EXPECT_EQ(stored(), expected);
    }
}

TEST_F(PointEditing, InsertAndDeleteRenumberAndCountInOneTransaction)
{
    for (SectionKind kind : {SectionKind::Planned, SectionKind::Present}) {
        SCOPED_TRACE(int(kind));
        PointEditor editor(r.state, kind, section(kind, 1, {10, 20, 30}));
        editor.Open();
        msg::ScriptedMessages boxes;
        // In front of point 2: a distance up to 0.5 below the previous one passes.
        editor.Select(1);
        // The new point goes between 10 and 20, so its upper limit is 20.5 and 20.6 is refused.
        // The two kinds word this refusal differently on an insert.
        EXPECT_FALSE(editor.Insert({"0", "20.6", "5", "0.03"}));
        EXPECT_EQ(boxes.last().prompt, kind == SectionKind::Planned ? "距離の値が昇順ではありません" : "距離の値が昇順になっていません");
        EXPECT_TRUE(editor.Insert({"2", "9.6", "5", "0.03"}));
        EXPECT_EQ(points(kind, 1), "1:10 2:9.6 3:20 4:30 n=4");
        EXPECT_EQ(editor.Selected(), 1);

        // A failure after the renumbering leaves the points as they were.
        const auto& layout = pellock::sections::Layout(kind);
        // In SQLite, ABORT undoes the failing statement but keeps the transaction open. The
        // renumbering done before the insert would therefore survive unless the editor rolls back
        // itself, and the points would read 2, 3, 4, 5.
        PellockRoot::exec(*r.state.gdbMaster, "CREATE TRIGGER fail BEFORE INSERT ON " + std::string(layout.pointTable) +
                                                  " BEGIN SELECT RAISE(ABORT, 'injected'); END");
        editor.Select(0);
        // 9 lies in front of the first point at 10 and is a valid entry, so the trigger is the one
        // reason for this refusal.
        EXPECT_FALSE(editor.Insert({"0", "9", "5", "0.03"}));
        EXPECT_NE(boxes.last().prompt.find("CommandInsert_Click"), std::string::npos);
        EXPECT_EQ(points(kind, 1), "1:10 2:9.6 3:20 4:30 n=4");
        EXPECT_EQ(editor.ListLines().size(), 4u);
        // The second round creates a trigger under the same name, which would fail if this one
        // still existed.
        PellockRoot::exec(*r.state.gdbMaster, "DROP TRIGGER fail");

        // The answers are used in order by the three Delete calls: two confirm, the third declines
        // and leaves the points alone.
        boxes.answer(msg::Yes).answer(msg::Yes).answer(msg::No);
        editor.Select(2);
        EXPECT_TRUE(editor.Delete());
        EXPECT_EQ(points(kind, 1), "1:10 2:9.6 3:30 n=3");
        EXPECT_EQ(editor.Selected(), 2);
        EXPECT_TRUE(editor.Delete());
        EXPECT_EQ(editor.Selected(), 1) << "the last point deleted: the one before it";
        EXPECT_FALSE(editor.Delete());
        EXPECT_EQ(points(kind, 1), "1:10 2:9.6 n=2");
    }
}

TEST_F(PointEditing, ASectionHoldsAtMostFiveHundredPoints)
{
    std::vector<float> distances;
    // 499 points at 0 to 498 leave room for exactly one more. Both inserts below go in front of
    // the first point with a smaller distance, so the order check accepts them and the limit alone
    // decides.
    for (int i = 0; i < 499; ++i)
        distances.push_back(float(i));
    PointEditor editor(r.state, SectionKind::Planned, section(SectionKind::Planned, 1, distances));
    editor.Open();
    msg::ScriptedMessages boxes;
    editor.Select(0);
    EXPECT_TRUE(editor.Insert({"0", "-0.5", "5", "0.03"}));
    EXPECT_EQ(editor.Count(), 500);
    EXPECT_FALSE(editor.Insert({"0", "-1", "5", "0.03"}));
    EXPECT_EQ(boxes.last().prompt, "断面座標数が500を超えるため挿入できません。");
    // Neither query has a condition: they work because this section is the sole one in its tables
    // in this fixture.
    EXPECT_EQ(r.state.gdbMaster->scalar("SELECT COUNT(*) FROM 計画横断面図座標テーブル").toLong(), 500);
    EXPECT_EQ(r.state.gdbMaster->scalar("SELECT 座標数 FROM 計画河道断面テーブル").toLong(), 500);
}

TEST_F(PointEditing, ASectionWithoutPoints)
{
    PointEditor editor(r.state, SectionKind::Present, section(SectionKind::Present, 1, {}));
    editor.Open();
    msg::ScriptedMessages boxes;
    // -1 means no selection. Update and Delete must refuse it with their own message before asking
    // for confirmation, which the comparison of the whole prompt list proves.
    EXPECT_EQ(editor.Selected(), -1);
    EXPECT_FALSE(editor.Update({"0", "1", "1", "0"}));
    EXPECT_FALSE(editor.Delete());
    EXPECT_EQ(boxes.prompts(), (std::vector<std::string>{"更新するデータがありません。", "削除するデータがありません。"}));
    // With no neighbours there is no order to keep, so any storable distance such as 500 is
    // accepted, and a roughness of 0 passes too.
    EXPECT_TRUE(editor.Insert({"1", "500", "5", "0"}));
    EXPECT_EQ(points(SectionKind::Present, 1), "1:500 n=1");
    boxes.answer(msg::Yes);
    EXPECT_TRUE(editor.Delete());
    EXPECT_EQ(points(SectionKind::Present, 1), "n=0");
}

class SectionEditing : public ::testing::Test {
protected:
    PellockRoot r{true};
    void SetUp() override { r.open(); }
    long count(const std::string& sql, const std::vector<jet::Value>& params = {})
    {
        return long(r.state.gdbMaster->scalar(sql, params).toLong());
    }
    std::string state()
    {
        // Both kinds share the master table and have their own section and point tables. Dumping
        // all five shows a write that went to the wrong kind as well as one left half done.
        jet::Database& m = *r.state.gdbMaster;
        return PellockRoot::dump(m, "河川マスターテーブル") + PellockRoot::dump(m, "計画河道断面テーブル") +
               PellockRoot::dump(m, "現況河道断面テーブル") + PellockRoot::dump(m, "計画横断面図座標テーブル") +
               PellockRoot::dump(m, "現況横断面図座標テーブル");
    }
};

TEST_F(SectionEditing, OpensOnTheDistanceAndMovesWithinTheYear)
{
    SectionEditor editor(r.state, SectionKind::Present, fixture::kMainRiver, fixture::kMainRiver, "2010");
    // No section stands at 2.3, and the editor settles on 2. The steps down end at 0, and Up from
    // the last record stays at 10.5: moving past either end is no error.
    editor.Open("2.3");
    EXPECT_EQ(editor.Boxes().distance, "2");
    EXPECT_EQ(editor.Boxes().year, "2010");
    EXPECT_EQ(editor.Boxes().leftBank, 2);
    editor.Down();
    editor.Down();
    editor.Down();
    EXPECT_EQ(editor.Boxes().distance, "0");
    editor.Open("99");
    editor.Up();
    EXPECT_EQ(editor.Boxes().distance, "10.5");
    EXPECT_EQ(editor.RiverName(), fixture::kMainRiver);
}

TEST_F(SectionEditing, RefusalsWriteNothing)
{
    const std::string before = state();
    struct Case {
        SectionKind kind;
        bool modify;
        SectionBoxes boxes;
        const char* refusal;
    };
    SectionBoxes wide;
    wide.distance = "3.3";
    wide.year = "2004";
    // Index 1 is 計画高水位 for a present section, and index 3 in the rows below is 計画川幅 for a planned
    // one. 3.5e38 is a valid double but just above the largest single, about 3.4e38.
    wide.values = {"", "3.5e38"};
    // An interval of -1 gets a different message for each kind, and 32768 is the first year that a
    // 16-bit integer cannot hold. The editor stands on 3, so the modify row with 4 collides with
    // another record and not with its own.
    const Case cases[] = {
        {SectionKind::Planned, false, {"", "", "", "", {}}, "入力項目が不足しています。"},
        {SectionKind::Present, false, {"3.3", "", "", "", {}}, "入力項目が不足しています。"},
        {SectionKind::Planned, false, {"3.3", "-1", "", "", {}}, "区間距離が負の値です"},
        {SectionKind::Present, false, {"3.3", "-1", "2004", "", {}}, "区間距離が数値ではありません"},
        {SectionKind::Present, false, {"3.3", "", "1899", "", {}}, "測量年度が有効範囲外です"},
        {SectionKind::Present, false, {"3.3", "", "32768", "", {}}, "測量年度が有効範囲外です"},
        {SectionKind::Planned, false, {"3.3", "", "", "", {"", "", "", "x"}}, "計画川幅が数値ではありません"},
        {SectionKind::Present, false, wide, "計画高水位が保存できる範囲を超えています"},
        {SectionKind::Present, false, {"1e39", "", "2004", "", {}}, "距離標が保存できる範囲を超えています"},
        // Plan sections: one a distance over every year; present ones one a year.
        {SectionKind::Planned, false, {"3", "", "", "", {}}, "同じ距離標の情報が存在します。この情報は追加できません。"},
        {SectionKind::Present, false, {"3", "", "2004", "", {}}, "同じ距離標の情報が存在します。この情報は追加できません。"},
        {SectionKind::Present, true, {"4", "", "2004", "", {}}, "同じ距離標の情報が存在します。この情報は修正できません。"},
    };
    for (const Case& c : cases) {
        SectionEditor editor(r.state, c.kind, fixture::kMainRiver, fixture::kMainRiver, "2004");
        editor.Open("3");
        msg::ScriptedMessages boxes;
        EXPECT_FALSE(c.modify ? editor.Modify(c.boxes) : editor.New(c.boxes)) << c.refusal;
        // Comparing the whole list also proves that a refusal shows one message and does not go on
        // to the next check.
        EXPECT_EQ(boxes.prompts(), std::vector<std::string>{c.refusal});
    }
    EXPECT_EQ(state(), before);
}

TEST_F(SectionEditing, NewModifyDeleteAndDeleteAll)
{
    SectionEditor plan(r.state, SectionKind::Planned, fixture::kMainRiver, fixture::kMainRiver, "2004");
    plan.Open("0");
    msg::ScriptedMessages boxes;
    // Only the distance typed: zeros, a blank segment, no points, the main river.
    SectionBoxes typed;
    typed.distance = "12.3";
    ASSERT_TRUE(plan.New(typed));
    const std::int32_t id = plan.Model().CurrentId();
    EXPECT_EQ(id, count("SELECT MAX(レコード情報) FROM 河川マスターテーブル"));
    EXPECT_EQ(plan.Boxes().distance, "12.3");
    EXPECT_EQ(plan.Boxes().segment, " ");
    EXPECT_EQ(plan.Boxes().values, std::vector<std::string>(20, "0"));
    EXPECT_EQ(count("SELECT 座標数 FROM 計画河道断面テーブル WHERE レコード情報 = ?", {id}), 0);
    // The year box was left empty; the record takes the 2004 the editor was opened with.
    EXPECT_EQ(r.state.gdbMaster->scalar("SELECT 本流名 || 測量年度 FROM 河川マスターテーブル WHERE レコード情報 = ?", {id}).toString(),
              fixture::kMainRiver + "2004");
    EXPECT_FALSE(plan.PointsRecord() == std::nullopt);

    // 修正 keeps the number and the points; a failure midway changes nothing.
    plan.Open("5");
    const std::int32_t five = plan.Model().CurrentId();
    SectionBoxes b = plan.Boxes();
    b.values[0] = "99";
    // This fires when the section table is written. The dump includes the master table, so
    // anything Modify changed there first has to be undone as well.
    PellockRoot::exec(*r.state.gdbMaster, "CREATE TRIGGER fail BEFORE UPDATE ON 計画河道断面テーブル "
                                          "BEGIN SELECT RAISE(ABORT, 'injected'); END");
    const std::string before = state();
    EXPECT_FALSE(plan.Modify(b));
    EXPECT_EQ(state(), before);
    PellockRoot::exec(*r.state.gdbMaster, "DROP TRIGGER fail");
    b.interval = "250";
    ASSERT_TRUE(plan.Modify(b));
    EXPECT_EQ(plan.Model().CurrentId(), five);
    EXPECT_EQ(plan.Boxes().values[0], "99");
    EXPECT_EQ(plan.Boxes().interval, "250");
    EXPECT_EQ(count("SELECT COUNT(*) FROM 計画横断面図座標テーブル WHERE レコード情報 = ?", {five}), 8);

    // Deleting the last record shows the one before it.
    plan.Open("99");
    boxes.answer(msg::Yes);
    ASSERT_TRUE(plan.Delete());
    EXPECT_EQ(plan.Boxes().distance, "10");

    // Present: the same distance in another year is accepted; the editor then stands on
    // the last record of its own year.
    SectionEditor present(r.state, SectionKind::Present, fixture::kMainRiver, fixture::kMainRiver, "2010");
    present.Open("3");
    SectionBoxes other = present.Boxes();
    other.distance = "3.5";
    other.year = "2011";
    other.leftBank = 4;
    ASSERT_TRUE(present.New(other));
    EXPECT_EQ(present.Boxes().distance, "10.5");
    // The new record belongs to 2011 and the editor shows 2010, so it is found by the highest
    // record number and not through the boxes.
    EXPECT_EQ(count("SELECT 現況左岸構造区分 FROM 現況河道断面テーブル WHERE レコード情報 = (SELECT MAX(レコード情報) FROM 河川マスターテーブル)"), 4);

    // 一括削除: No keeps everything; Yes removes every year with the points.
    boxes.answer(msg::No);
    EXPECT_FALSE(present.DeleteAll());
    EXPECT_EQ(boxes.last().prompt, fixture::kMainRiver + "のデータを一括削除しますか？");
    boxes.answer(msg::Yes);
    EXPECT_TRUE(present.DeleteAll());
    // The condition names no year, so the records of 2010 and the one added for 2011 must both be
    // gone. The next query looks for points whose master record no longer exists.
    EXPECT_EQ(count("SELECT COUNT(*) FROM 河川マスターテーブル WHERE 支流名 = ? AND 情報管理フラグ = 3", {fixture::kMainRiver}), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM 現況横断面図座標テーブル p WHERE NOT EXISTS (SELECT 1 FROM 河川マスターテーブル m "
                    "WHERE m.レコード情報 = p.レコード情報)"),
              0);
    EXPECT_GT(count("SELECT COUNT(*) FROM 現況河道断面テーブル"), 0) << "the tributary's stay";
}

} // namespace
