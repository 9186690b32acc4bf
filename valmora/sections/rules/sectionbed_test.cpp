// Bed raising and excavation on the scratch copy: what a raise replaces, the excavation's
// picks, drops and checks, and the re-read that follows it.
#include "valmora/sections/rules/sectionbed.h"
#include "valmora/sections/rules/testing/sectionedits_testing.h"

#include "platform/msg/testing/msg_script.h"
#include "shared/common/numbers.h"

#include <gtest/gtest.h>

using namespace sections;
using sectiontest::kRiver;
using sectiontest::Row;

namespace {

// A low-water channel from point 1 (code 2) to point 6 (code 3) between two piles.
const std::vector<Row> kChannel = {{1, 0, 10}, {2, 10, 10}, {0, 20, 2}, {0, 30, 0},
                                   {0, 40, 1}, {0, 50, 3},  {3, 60, 10}, {4, 70, 10}};

class BedEditTest : public sectiontest::EditorTest {
protected:
    surface::DisplayList list;

    void open(const std::vector<Row>& rows, float km = 1.0f)
    {
        addSection(9001, km, rows);
        present->Read(kRiver, numbers::SingleText(km), ReadFlag::Fresh);
        ASSERT_EQ(present->Section().recordId, 9001);
    }
    double X(double distance) const { return present->Section().transform.CnvX(distance); }
    double Y(double height) const { return present->Section().transform.CnvY(height); }
    // A click on the point of list index i.
    BedEdit::Pick pickPoint(BedEdit& edit, int i)
    {
        const SectionPoint& p = present->Section().points[std::size_t(i)];
        return edit.ExcavationPick(p.x + 20, p.y - 20, list);
    }
};

} // namespace

TEST_F(BedEditTest, RaiseReplacesTheChannelBelowTheClickedLevel)
{
    msg::ScriptedMessages boxes;
    open(kChannel);
    BedEdit edit(*present);
    edit.StartRaise();

    // Below the bed, outside the channel, or over the first segment: nothing, mode kept.
    for (const auto& [distance, height] : {std::pair{35.0, -1.0}, {65.0, 12.0}, {5.0, 12.0}}) {
        EXPECT_EQ(edit.EdKasyo(X(distance), Y(height), list), BedEdit::Raise::None) << distance;
        EXPECT_EQ(state.SectionEditMode, 2);
    }
    EXPECT_TRUE(boxes.shown().empty());

    // Declined: the tick is drawn and wiped, the section stays.
    boxes.answer(msg::No);
    EXPECT_EQ(edit.EdKasyo(X(35), Y(5), list), BedEdit::Raise::Declined);
    EXPECT_EQ(boxes.last().prompt, "これでいいですか。");
    EXPECT_EQ(boxes.last().title, "確認");
    EXPECT_EQ(state.SectionEditMode, -1);
    EXPECT_EQ(present->Section().points.size(), 8u);
    EXPECT_FALSE(present->Section().pointsChanged);

    // Level 5 meets the bed on segment 1-2 (k = 2) and 5-6 (j = 5): k + 2 + (n - 1 - j) = 6 points.
    state.SectionEditMode = 2;
    boxes.answer(msg::Yes);
    ASSERT_EQ(edit.EdKasyo(X(35), Y(5), list), BedEdit::Raise::Raised);
    const OpenSection& s = present->Section();
    ASSERT_EQ(s.points.size(), 6u);
    const auto rows = scratchRows(9001);
    ASSERT_EQ(rows.size(), 6u);
    const double expected[6][4] = {{1, 0, 10, 0.030},      {2, 10, 10, 0.031}, {0, 16.25, 5, 0.032},
                                   {0, 50 + 20.0 / 7, 5, 0.033}, {3, 60, 10, 0.036}, {4, 70, 10, 0.037}};
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(rows[i][4], double(i + 1));
        for (std::size_t c = 0; c < 4; ++c) {
            EXPECT_NEAR(rows[i][c], expected[i][c], 1e-4) << i << "," << c;
            const double inMemory[4] = {double(s.points[i].code), s.points[i].distance, s.points[i].height,
                                        s.points[i].roughness};
            EXPECT_NEAR(inMemory[c], expected[i][c], 1e-4) << i << "," << c;
        }
    }
    EXPECT_TRUE(s.pointsChanged);
    EXPECT_EQ(state.SectionEditMode, -1);
    // The channel's end index follows its point, so a second raise stays inside it.
    EXPECT_EQ(s.lowWaterStart, 1);
    EXPECT_EQ(s.lowWaterEnd, 4);
    state.SectionEditMode = 2;
    EXPECT_EQ(edit.EdKasyo(X(65), Y(12), list), BedEdit::Raise::None);

    // 保存 carries the raise into the work database.
    EXPECT_EQ(present->Save(), SaveResult::Saved);
    EXPECT_EQ(work->scalar("SELECT COUNT(*) FROM 現況横断面図座標テーブル WHERE レコード情報 = 9001").toLong(), 6);
}

TEST_F(BedEditTest, FailedRaiseLeavesTheScratchRowsAndThePoints)
{
    msg::ScriptedMessages boxes;
    open(kChannel);
    const auto before = scratchRows(9001);
    result->execute("CREATE TRIGGER refuse BEFORE INSERT ON 現況横断面図座標テーブル WHEN NEW.順序 = 4 "
                    "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    BedEdit edit(*present);
    state.SectionEditMode = 2;
    boxes.answer(msg::Yes);
    EXPECT_EQ(edit.EdKasyo(X(35), Y(5), list), BedEdit::Raise::Failed);
    EXPECT_NE(boxes.last().prompt.find("EdKasyoGen"), std::string::npos) << boxes.last().prompt;
    EXPECT_EQ(scratchRows(9001), before);
    EXPECT_EQ(present->Section().points.size(), 8u);
    EXPECT_FALSE(present->Section().pointsChanged);
}

TEST_F(BedEditTest, ExcavationPicksSameRepeatAndUndo)
{
    msg::ScriptedMessages boxes;
    open(kChannel);
    BedEdit edit(*present);
    EXPECT_EQ(pickPoint(edit, 5), BedEdit::Pick::First);
    // The same point again: refused, and the next click replaces the second pick.
    EXPECT_EQ(pickPoint(edit, 5), BedEdit::Pick::Same);
    EXPECT_EQ(boxes.last().prompt, "左点と右点の指定が同じ位置です。");
    EXPECT_EQ(boxes.last().title, std::string(10, ' '));
    // A right click drops the first pick: the user starts over.
    edit.UndoPick(list);
    EXPECT_EQ(present->Section().excavation.position, 0);
    EXPECT_EQ(pickPoint(edit, 5), BedEdit::Pick::First);
    EXPECT_EQ(pickPoint(edit, 2), BedEdit::Pick::Ready);
    EXPECT_EQ(present->Section().excavation.index, (std::array<int, 2>{2, 5}));
    EXPECT_EQ(state.OpenViewFlags & 0x40000, 0x40000);
    // While the dialog is open it works on those two points: further clicks pick nothing.
    const std::size_t drawn = list.items.size();
    EXPECT_EQ(pickPoint(edit, 7), BedEdit::Pick::None);
    edit.UndoPick(list);
    EXPECT_EQ(present->Section().excavation.index, (std::array<int, 2>{2, 5}));
    EXPECT_EQ(present->Section().excavation.position, 1);
    EXPECT_EQ(list.items.size(), drawn) << "no mark drawn while the dialog is open";
    edit.ExcavateCancel();
    EXPECT_EQ(state.OpenViewFlags & 0x40000, 0);
    EXPECT_FALSE(present->Section().pointsChanged);
}

TEST_F(BedEditTest, ExcavationDropChecks)
{
    struct Case {
        const char *left, *right;
        bool accepted;
        const char* message; // "" none
    };
    open(kChannel);
    for (const Case& c : {Case{"0", "0", false, ""}, Case{"", "", false, ""}, Case{"100", "0", true, ""},
                          Case{"", "0.5", true, ""}, Case{"100.001", "0", false, "左点降下距離 入力値が大きすぎます。（100 m まで）"},
                          Case{"0", "1e39", false, "右点降下距離 入力値が大きすぎます。（100 m まで）"},
                          Case{"1", "-0.1", false, "右点降下距離 入力値が負になっています。"},
                          Case{"1m", "1", false, "左点降下距離 数値チェックエラー"},
                          Case{"1", "x", false, "右点降下距離 数値チェックエラー"}}) {
        msg::ScriptedMessages boxes;
        present->Read(kRiver, "1", ReadFlag::Fresh);
        BedEdit edit(*present);
        edit.StartExcavation();
        pickPoint(edit, 2);
        ASSERT_EQ(pickPoint(edit, 4), BedEdit::Pick::Ready);
        EXPECT_EQ(edit.ExcavateOk(c.left, c.right), c.accepted) << c.left << " / " << c.right;
        EXPECT_EQ(present->Section().pointsChanged, c.accepted) << c.left;
        if (*c.message)
            EXPECT_EQ(boxes.last().prompt, c.message);
        else
            EXPECT_TRUE(boxes.shown().empty()) << c.left << ": " << boxes.last().prompt;
        edit.ExcavateCancel();
    }
}

TEST_F(BedEditTest, ExcavationLowersLinearlyAlongDistanceAndRefits)
{
    msg::ScriptedMessages boxes;
    open(kChannel);
    BedEdit edit(*present);
    edit.StartExcavation();
    EXPECT_EQ(state.SectionEditMode, 3);
    pickPoint(edit, 5);
    pickPoint(edit, 2);
    const double y0 = present->Section().transform.y0;
    ASSERT_TRUE(edit.ExcavateOk("1", "0.4"));
    // 20 m: -1; 30 m: -1 + 0.6 / 3; 40 m: -1 + 0.6 * 2 / 3; 50 m: -0.4.
    const double heights[8] = {10, 10, 1, -0.8, 0.4, 2.6, 10, 10};
    const auto rows = scratchRows(9001);
    ASSERT_EQ(rows.size(), 8u);
    for (std::size_t i = 0; i < 8; ++i) {
        EXPECT_NEAR(rows[i][2], heights[i], 1e-5) << i;
        EXPECT_NEAR(present->Section().points[i].height, heights[i], 1e-5) << i;
    }
    // Re-read by record id: the same section on a transform that fits its new bottom.
    EXPECT_EQ(present->Section().recordId, 9001);
    EXPECT_NE(present->Section().transform.y0, y0);
    EXPECT_DOUBLE_EQ(present->Section().points[3].y, present->Section().transform.CnvY(present->Section().points[3].height));
    EXPECT_TRUE(present->Section().pointsChanged);
    EXPECT_EQ(state.SectionEditMode, -1);
    EXPECT_EQ(state.OpenViewFlags & 0x40000, 0);
    EXPECT_EQ(present->Section().excavation.position, 0);
}

TEST_F(BedEditTest, ExcavationBetweenPointsAtOneDistanceGoesByIndex)
{
    msg::ScriptedMessages boxes;
    // A vertical bank: points 2 and 3 stand at 20 m.
    open({{1, 0, 10}, {2, 10, 10}, {0, 20, 6}, {0, 20, 1}, {3, 40, 10}, {4, 50, 10}});
    BedEdit edit(*present);
    pickPoint(edit, 2);
    pickPoint(edit, 3);
    ASSERT_TRUE(edit.ExcavateOk("1", "3"));
    EXPECT_TRUE(boxes.shown().empty()) << boxes.last().prompt;
    const auto rows = scratchRows(9001);
    EXPECT_NEAR(rows[2][2], 5, 1e-5);
    EXPECT_NEAR(rows[3][2], -2, 1e-5);
}

TEST_F(BedEditTest, ReReadKeepsTheSectionWhoseDistanceAFloatCannotHold)
{
    msg::ScriptedMessages boxes;
    // 12.3 is stored a little above 12.3; the next section downstream lies within 1 km.
    addSection(9002, 11.5f, {{1, 0, 20}, {2, 5, 20}, {0, 10, 15}, {3, 15, 20}, {4, 20, 20}});
    open(kChannel, 12.3f);
    BedEdit edit(*present);
    pickPoint(edit, 0);
    pickPoint(edit, 7);
    ASSERT_TRUE(edit.ExcavateOk("2", "2"));
    const OpenSection& s = present->Section();
    EXPECT_EQ(s.recordId, 9001);
    ASSERT_EQ(s.points.size(), 8u);
    EXPECT_NEAR(s.points[3].height, -2, 1e-5);
    // Both ends went down: the transform shifted so that the section fits again.
    EXPECT_DOUBLE_EQ(s.transform.y0, s.transform.sy * -2 - 0.1 * s.transform.H);
    // Saving writes the excavated section, and no other.
    EXPECT_EQ(present->Save(), SaveResult::Saved);
    EXPECT_NEAR(work->scalar("SELECT 高さ FROM 現況横断面図座標テーブル WHERE レコード情報 = 9001 AND 順序 = 4").toDouble(), -2,
                1e-5);
    EXPECT_EQ(work->scalar("SELECT MIN(高さ) FROM 現況横断面図座標テーブル WHERE レコード情報 = 9002").toDouble(), 15);
}
