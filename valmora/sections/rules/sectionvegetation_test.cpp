// The vegetation change dialog's rules on a read reach: the change in memory, in the other
// editor's copy and the plan views' entries, and the editors' save writing it back.
#include "valmora/sections/rules/sectionvegetation.h"

#include "valmora/sections/rules/sectioneditor.h"

#include "valmora/cases/testing/casestest.h"
#include "platform/msg/testing/msg_script.h"
#include "shared/common/numbers.h"

#include <gtest/gtest.h>

using namespace sections;
using casetest::CaseTest;

namespace {

// Each test runs on both editors and the dialog over one shared `sections` and `state`, so a patch
// picked through an editor's Section() is the one the dialog finds. The host callbacks draw
// nothing: they log their calls, so a test can assert which editors were redrawn, in what order
// and with which patch highlighted.
class VegetationChangeTest : public CaseTest {
protected:
    SectionsState sections;
    std::unique_ptr<SectionEditor> present, planned;
    std::unique_ptr<VegetationChange> dialog;
    std::vector<std::pair<SectionKind, int>> redraws;
    std::vector<SectionKind> unhighlighted;
    std::vector<std::int32_t> copied;
    int menus = 0;
    std::int32_t vegetationId = 0; // the fixture's patch at 4.0 km

    void SetUp() override
    {
        CaseTest::SetUp();
        readReach(2010, SectionKind::Present);
        // The databases are handed over as lambdas that look up the fixture's members at each
        // call, not as references taken here.
        SectionDatabases dbs{[this]() -> jet::Workspace& { return workspace; }, [this]() -> jet::Database& { return *work; },
                             [this]() -> jet::Database& { return *result; }};
        present = std::make_unique<SectionEditor>(SectionKind::Present, sections, state, dbs);
        planned = std::make_unique<SectionEditor>(SectionKind::Planned, sections, state, dbs);
        VegetationChangeHost host;
        host.Redraw = [this](SectionKind kind, int highlighted) { redraws.emplace_back(kind, highlighted); };
        host.Unhighlight = [this](SectionKind kind) { unhighlighted.push_back(kind); };
        host.CopyToViews = [this](const VegetationPatch& v) { copied.push_back(v.recordId); };
        host.SetMenuState = [this] { ++menus; };
        dialog = std::make_unique<VegetationChange>(sections, state, host);
        // The id is looked up by river, distance and flag, so the tests do not depend on the
        // record number the fixture happens to give the patch.
        vegetationId = std::int32_t(work->scalar("SELECT 植生テーブル.レコード情報 FROM 河川マスターテーブル, 植生テーブル WHERE "
                                                 "河川マスターテーブル.レコード情報 = 植生テーブル.レコード情報 AND 支流名 = ? AND "
                                                 "距離標 = 4 AND 情報管理フラグ = 5",
                                                 {fixture::kMainRiver})
                                        .toLong());
    }
    // A planned section at 4.0 km whose left pile stands at 10 m, not at 0 m as the present one's.
    void addPlannedSection()
    {
        // Flag 2 marks the row as a planned section. Record 9101 ties together this row, the
        // section row and the four coordinate rows below; 座標数 must match the number of those rows.
        work->execute("INSERT INTO 河川マスターテーブル (レコード情報, 支流名, 本流名, 距離標, 区間距離, 測量年度, 情報管理フラグ) "
                      "VALUES (9101, ?, ?, 4.0, 1000, 2010, 2)",
                      {fixture::kMainRiver, fixture::kMainRiver});
        work->execute("INSERT INTO 計画河道断面テーブル (レコード情報, 計画高水位, 座標数) VALUES (9101, 5, 4)");
        // Code, distance, height. Code 1 at 10 m is the left pile and code 4 at 110 m the right
        // one, so positions on this section count from 10 m.
        const float rows[][3] = {{1, 10, 5}, {0, 20, 0}, {0, 90, 0}, {4, 110, 5}};
        int order = 0;
        for (const auto& r : rows)
            work->execute("INSERT INTO 計画横断面図座標テーブル (レコード情報, 順序, 座標コード, 距離, 高さ, 粗度係数) "
                          "VALUES (9101, ?, ?, ?, ?, 0.03)",
                          {++order, int(r[0]), r[1], r[2]});
    }
    // The order matters: the read fills the patch list, the pick selects from it, and Disp copies
    // the picked patch into the fields. A failed ASSERT here leaves only this helper; the calling
    // test runs on.
    void pickPresent()
    {
        present->Read(fixture::kMainRiver, "4.0", ReadFlag::Fresh);
        ASSERT_EQ(present->Section().patches.size(), 1u);
        present->Section().selectedPatch = 0;
        dialog->Disp();
    }
};

} // namespace

// Position 1 less a move of 3 gives -2. The sign carries the side: from zero up a position counts
// from the left reference, below zero from the right one, so crossing zero changes the bank the
// patch is tied to.
TEST_F(VegetationChangeTest, AMoveOfThreeMetresLeftFromOneIsStoredAsMinusTwo)
{
    msg::ScriptedMessages boxes;
    // Written before the read, since the editor holds its own copy of the patch from then on.
    work->execute("UPDATE 植生テーブル SET 横断位置 = 1 WHERE レコード情報 = ?", {vegetationId});
    // A query of the dialog's old name, left behind by an earlier failure, blocks nothing.
    work->createQueryDef("Update Tbl1", "UPDATE 植生テーブル SET 植生幅 = 0");
    pickPresent();
    EXPECT_EQ(dialog->width, "12");
    EXPECT_EQ(dialog->height, "6");
    EXPECT_EQ(dialog->branch, "2");
    EXPECT_EQ(dialog->density, "密");
    EXPECT_EQ(dialog->treeType, "高木");

    dialog->direction = "左";
    dialog->move = "3";
    // Set by hand, as typing in the window would do; without it OK returns false and the move is
    // ignored.
    dialog->changed = true;
    ASSERT_TRUE(dialog->Ok());
    const OpenSection& s = present->Section();
    const VegetationPatch& v = s.patches[0];
    EXPECT_DOUBLE_EQ(v.position, -2.0);
    // Measured from the right bank now: its centre lies 2 m left of the right reference.
    EXPECT_DOUBLE_EQ(v.Centre(), v.rightReference - 2);
    // The outline is rebuilt with the move: its first corner lies half the scaled 12 m width
    // before the centre in picture coordinates.
    EXPECT_NEAR(v.outline[0].x, s.transform.CnvX(v.rightReference - 2) - s.transform.ScaleX(12) / 2, 1e-9);
    EXPECT_TRUE(s.pointsChanged);
    EXPECT_EQ(dialog->move, "");
    EXPECT_FALSE(dialog->changed);
    EXPECT_EQ(s.selectedPatch, 0) << "the patch stays picked";
    EXPECT_EQ(redraws, (std::vector<std::pair<SectionKind, int>>{{SectionKind::Present, 0}}));
    EXPECT_EQ(copied, std::vector<std::int32_t>{vegetationId});

    // Up to here the change lives only in memory; the row is read back after the save.
    ASSERT_EQ(present->Save(), SaveResult::Saved);
    EXPECT_TRUE(boxes.shown().empty()) << boxes.last().prompt;
    auto row = work->openRecordset("SELECT 横断位置, 植生長さ, 植生幅 FROM 植生テーブル WHERE レコード情報 = ?",
                                   jet::RecordsetType::Snapshot, {vegetationId});
    EXPECT_DOUBLE_EQ(row.field(0).toDouble(), -2.0);
    EXPECT_DOUBLE_EQ(row.field(1).toDouble(), 200) << "植生長さ is never written";
    EXPECT_DOUBLE_EQ(row.field(2).toDouble(), 12);
    EXPECT_TRUE(work->queryDefExists("Update Tbl1"));
}

// Sizes with more digits than any format: changing the tree type alone stores every other
// value of the row as it was, to the bit.
TEST_F(VegetationChangeTest, AChangeOfOneChoiceKeepsEveryOtherStoredValue)
{
    msg::ScriptedMessages boxes;
    // A branch height of 0.0004 is refused when typed, as OkActsOnlyOnAChangeAndChecksEveryText
    // shows. Here it passes, because the box still reads what Disp showed and so does not count as
    // an edit.
    work->execute("UPDATE 植生テーブル SET 植生幅 = ?, 植生高さ = ?, 枝下高さ = ?, 樹タイプ = 3 WHERE レコード情報 = ?",
                  {12.3456, 4.0625, 0.0004, vegetationId});
    // 樹タイプ is left out because it is the one value meant to change. The loop below reads six
    // columns, so its bound must follow this list.
    const char* const columns = "横断位置 * 1, 植生長さ * 1, 植生幅 * 1, 植生高さ * 1, 枝下高さ * 1, 繁茂タイプ";
    auto stored = [&] {
        std::vector<double> out;
        for (auto c = work->openCursor(std::string("SELECT ") + columns + " FROM 植生テーブル WHERE レコード情報 = ?",
                                       {vegetationId});
             c.next();)
            for (int i = 0; i < 6; ++i)
                out.push_back(c.toDouble(i));
        return out;
    };
    const auto before = stored();
    pickPresent();
    EXPECT_EQ(dialog->width, "12.3456");
    EXPECT_EQ(dialog->branch, "0.0004");
    dialog->treeType = "低木";
    dialog->changed = true;
    ASSERT_TRUE(dialog->Ok());
    ASSERT_EQ(present->Save(), SaveResult::Saved);
    EXPECT_TRUE(boxes.shown().empty()) << boxes.last().prompt;
    // Compared exactly, with no tolerance: a value that went through its displayed text and came
    // back rounded would fail here.
    EXPECT_EQ(stored(), before);
    EXPECT_EQ(work->scalar("SELECT 樹タイプ FROM 植生テーブル WHERE レコード情報 = ?", {vegetationId}).toInt(), 1);
}

// The fixture's section at 4.0 km spans 0 to 100 m: a move that takes the patch off it is
// refused and names the section's extent; the patch stays where it was.
TEST_F(VegetationChangeTest, AMoveOffTheSectionsPointsIsRefused)
{
    msg::ScriptedMessages picking;
    pickPresent();
    // A copy, not a reference: OK changes the patch in place, and a reference would compare the
    // patch with itself.
    const VegetationPatch before = present->Section().patches[0];
    const auto& points = present->Section().points;
    // The extent is the smallest and largest distance, found by search so that it does not rest on
    // the order of the points. With points from 0 to 100 m the text below becomes "0.000 ～ 100.000
    // m".
    const auto [low, high] = std::minmax_element(points.begin(), points.end(), [](const SectionPoint& a, const SectionPoint& b) {
        return a.distance < b.distance;
    });
    const std::string extent = numbers::Format(low->distance, "0.000") + " ～ " + numbers::Format(high->distance, "0.000") + " m";
    for (const char* direction : {"左", "右"}) {
        // A new script for each direction, so the count of one box covers this OK alone.
        msg::ScriptedMessages boxes;
        dialog->direction = direction;
        dialog->move = "500";
        dialog->changed = true;
        EXPECT_FALSE(dialog->Ok()) << direction;
        ASSERT_EQ(boxes.shown().size(), 1u) << direction;
        // rfind with start 0 finds the text only at the very beginning, so this is a starts-with
        // test; the position that follows differs between the two directions.
        EXPECT_EQ(boxes.last().prompt.rfind("移動距離 数値有効範囲エラー\r\n移動後の位置 ", 0), 0u) << boxes.last().prompt;
        EXPECT_NE(boxes.last().prompt.find("断面の範囲 " + extent), std::string::npos) << boxes.last().prompt;
        EXPECT_EQ(present->Section().patches[0].position, before.position);
        EXPECT_FALSE(present->Section().pointsChanged);
    }
    // A move that keeps it on the section is taken.
    msg::ScriptedMessages boxes;
    dialog->direction = "右";
    dialog->move = "1";
    dialog->changed = true;
    EXPECT_TRUE(dialog->Ok());
    EXPECT_TRUE(boxes.shown().empty());
    EXPECT_DOUBLE_EQ(present->Section().patches[0].position, before.position + 1);
}

TEST_F(VegetationChangeTest, OkActsOnlyOnAChangeAndChecksEveryText)
{
    msg::ScriptedMessages boxes;
    pickPresent();
    const VegetationPatch before = present->Section().patches[0];
    // Compares the six values the dialog can edit. The outline and the bank references are not
    // looked at.
    auto same = [](const VegetationPatch& a, const VegetationPatch& b) {
        return a.position == b.position && a.width == b.width && a.height == b.height && a.branch == b.branch &&
               a.density == b.density && a.treeType == b.treeType;
    };

    // Nothing typed since the dialog was activated.
    EXPECT_FALSE(dialog->Ok());
    EXPECT_TRUE(redraws.empty());

    struct Case {
        const char* field;
        // A pointer to member lets one table drive all four text boxes through the same steps.
        std::string VegetationChange::*text;
        const char* typed;
        const char* message;
    };
    for (const Case& c : {Case{"move", &VegetationChange::move, "abc", "移動距離 数値チェックエラー"},
                          Case{"width", &VegetationChange::width, "abc", "幅 数値チェックエラー"},
                          Case{"branch", &VegetationChange::branch, "abc", "枝下長さ 数値チェックエラー"},
                          Case{"height", &VegetationChange::height, "abc", "高さ 数値チェックエラー"},
                          // Numbers the patch's Single columns or its kind cannot hold.
                          Case{"move", &VegetationChange::move, "1e99", "移動距離 数値チェックエラー"},
                          Case{"width", &VegetationChange::width, "-3", "幅 数値有効範囲エラー"},
                          Case{"width", &VegetationChange::width, "0", "幅 数値有効範囲エラー"},
                          Case{"height", &VegetationChange::height, "-1", "高さ 数値有効範囲エラー"},
                          // A tree's height: the flow engine finds no top at 0, and none is 100 km tall.
                          Case{"height", &VegetationChange::height, "0", "高さ 数値有効範囲エラー"},
                          Case{"height", &VegetationChange::height, "100000", "高さ 数値有効範囲エラー"},
                          // Sizes the case file would write as 0, or as another size.
                          Case{"width", &VegetationChange::width, "0.000000004", "幅 数値桁数エラー (0 と書かれます)"},
                          Case{"branch", &VegetationChange::branch, "0.0004", "枝下長さ 数値桁数エラー (0 と書かれます)"},
                          Case{"branch", &VegetationChange::branch, "0.0345", "枝下長さ 数値桁数エラー (小数点以下は 3 桁まで)"},
                          Case{"branch", &VegetationChange::branch, "-1", "枝下長さ 数値有効範囲エラー"}}) {
        // Disp refills width, height and branch from the patch, so a bad text of the previous case
        // cannot cause this refusal. It leaves the move alone, which is why the loop clears that
        // box itself at the end.
        dialog->Disp();
        (*dialog).*(c.text) = c.typed;
        dialog->changed = true;
        EXPECT_FALSE(dialog->Ok()) << c.field;
        EXPECT_EQ(boxes.last().prompt, c.message);
        EXPECT_EQ(boxes.last().title, std::string(10, ' '));
        EXPECT_TRUE(same(present->Section().patches[0], before)) << c.field;
        dialog->move.clear();
    }
    EXPECT_FALSE(present->Section().pointsChanged);

    // Every text emptied and only the tree type chosen: only 樹タイプ changes.
    dialog->width = dialog->height = dialog->branch = "";
    // An empty box means "leave the value": a typed width of 0 is refused above, while the emptied
    // one passes and the patch keeps its width.
    dialog->treeType = "低木";
    dialog->changed = true;
    ASSERT_TRUE(dialog->Ok());
    VegetationPatch expected = before;
    expected.treeType = 1;
    EXPECT_TRUE(same(present->Section().patches[0], expected));

    // A move to the right with a new width.
    dialog->direction = "右";
    dialog->move = "4.5";
    dialog->width = "3";
    dialog->changed = true;
    ASSERT_TRUE(dialog->Ok());
    EXPECT_DOUBLE_EQ(present->Section().patches[0].position, before.position + 4.5);
    EXPECT_DOUBLE_EQ(present->Section().patches[0].width, 3);
}

TEST_F(VegetationChangeTest, TheOtherEditorsCopyStandsOnItsOwnSection)
{
    msg::ScriptedMessages boxes;
    addPlannedSection();
    planned->Read(fixture::kMainRiver, "4.0", ReadFlag::Fresh);
    pickPresent();
    ASSERT_EQ(planned->Section().patches.size(), 1u);
    // The patch stands at 86 m from the bank on either section, but the left references are 10 and
    // 0, so its centre differs between the two editors.
    const VegetationPatch plannedBefore = planned->Section().patches[0];
    EXPECT_DOUBLE_EQ(plannedBefore.leftReference, 10);

    // Picked in the planned editor while both are open.
    present->Section().selectedPatch = -1;
    // pickPresent served only to read the present section. Its pick is dropped, and Disp runs
    // again below so that the fields come from the planned editor's patch.
    planned->Section().selectedPatch = 0;
    // Bit 0x1 stands for the open planned editor and 0x2 for the present one; the other editor's
    // copy is updated only while its bit is set.
    state.OpenViewFlags = 0x1 | 0x2;
    dialog->Disp();
    dialog->width = "20";
    dialog->move = "4";
    dialog->direction = "右";
    dialog->changed = true;
    ASSERT_TRUE(dialog->Ok());
    const VegetationPatch& p = planned->Section().patches[0];
    const VegetationPatch& copy = present->Section().patches[0];
    EXPECT_DOUBLE_EQ(p.position, 90);
    // The position is copied, not the centre: 86 + 4 = 90 in both lists, which is 10 + 90 = 100 m
    // on the planned section and 0 + 90 = 90 m on the present one.
    EXPECT_DOUBLE_EQ(copy.position, 90);
    EXPECT_DOUBLE_EQ(copy.width, 20);
    EXPECT_DOUBLE_EQ(copy.leftReference, 0) << "the present section's own pile";
    EXPECT_DOUBLE_EQ(copy.Centre(), 90);
    const SectionViewTransform& t = present->Section().transform;
    EXPECT_NEAR(copy.outline[0].x, t.CnvX(90) - t.ScaleX(20) / 2, 1e-9);
    EXPECT_TRUE(planned->Section().pointsChanged);
    EXPECT_FALSE(present->Section().pointsChanged) << "only the picked kind counts as changed";
    // The picked editor is redrawn first with its patch highlighted, then the other with -1, since
    // nothing is picked there.
    EXPECT_EQ(redraws, (std::vector<std::pair<SectionKind, int>>{{SectionKind::Planned, 0}, {SectionKind::Present, -1}}));

    // With the present editor closed its list is left alone.
    redraws.clear();
    // `copy` is a reference into the present editor's list, so the check below reads the live
    // patch: still 20 while the planned one takes 25.
    state.OpenViewFlags = 0x1;
    dialog->width = "25";
    dialog->changed = true;
    ASSERT_TRUE(dialog->Ok());
    EXPECT_DOUBLE_EQ(copy.width, 20);
    EXPECT_EQ(redraws.size(), 1u);
}

TEST_F(VegetationChangeTest, CancelEndsTheToolAndKeepsTheChanges)
{
    msg::ScriptedMessages boxes;
    pickPresent();
    state.SectionEditMode = 1;
    // 0x80000 is the tool's own bit, which Cancel must clear without touching the present editor's
    // 0x2.
    state.OpenViewFlags = 0x2 | 0x80000;
    dialog->width = "30";
    dialog->changed = true;
    ASSERT_TRUE(dialog->Ok());
    dialog->Cancel();
    // Both editors are told, planned first, although only the present one held a pick.
    EXPECT_EQ(unhighlighted, (std::vector<SectionKind>{SectionKind::Planned, SectionKind::Present}));
    EXPECT_EQ(present->Section().selectedPatch, -1);
    EXPECT_EQ(state.SectionEditMode, -1);
    EXPECT_EQ(state.OpenViewFlags, 0x2);
    EXPECT_EQ(menus, 1);
    EXPECT_DOUBLE_EQ(present->Section().patches[0].width, 30);
}

// Two entries share record 8, so index 1 shows that the search stops at the first match. The
// patch's length of 200 differs from the entry's 150, so a copied length would show.
TEST(PlanViewCopy, AnEntryTakesPositionAndWidthAndKeepsItsDrawnLength)
{
    std::vector<plan::PlanVegetation> list(3);
    list[0].RecordId = 7;
    list[1].RecordId = 8;
    list[1].Length = 150; // cut to the part above its anchor section
    list[2].RecordId = 8;
    VegetationPatch v;
    v.recordId = 8;
    v.position = -2;
    v.width = 14;
    v.length = 200;
    EXPECT_EQ(CopyToPlanList(list, v), 1);
    EXPECT_DOUBLE_EQ(list[1].LateralPos, -2);
    EXPECT_DOUBLE_EQ(list[1].Width, 14);
    EXPECT_DOUBLE_EQ(list[1].Length, 150);
    EXPECT_DOUBLE_EQ(list[2].Width, 0) << "the first entry only";
    v.recordId = 9;
    EXPECT_EQ(CopyToPlanList(list, v), -1);
}
