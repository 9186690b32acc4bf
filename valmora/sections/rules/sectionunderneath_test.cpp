// Another window changes the rows of the section an editor shows: the editor shows the stored
// row again when it is activated, and its 保存 writes only what its user changed.
#include "valmora/sections/rules/sectionbed.h"
#include "valmora/sections/rules/testing/sectionedits_testing.h"
#include "valmora/sections/rules/sectionvegetation.h"

#include "valmora/interp/rules/naisotool.h"
#include "valmora/interp/rules/syaryu.h"
#include "valmora/sodo/rules/sodorules.h"
#include "platform/msg/testing/msg_script.h"

#include <gtest/gtest.h>

using namespace sections;

namespace {

// Opens a section in the present editor, lets another tool or a plain SQL update change its stored
// rows, and then saves from the editor. The helpers share id, which open sets and the queries
// bind, so open has to come first. The scripted boxes take the place of real messages and supply
// the prompt text when a tool fails.
class UnderneathTest : public sectiontest::EditorTest {
protected:
    msg::ScriptedMessages boxes;
    std::int32_t id = 0;

    void open(const char* km)
    {
        present->Read(fixture::kMainRiver, km, ReadFlag::Fresh);
        id = present->Section().recordId;
        // A load that finds no section leaves -1, which must not reach the queries bound to id.
        ASSERT_GT(id, 0);
    }
    jet::Value stored(const std::string& sql) { return work->scalar(sql, {id}); }
    float span() { return stored("SELECT 区間距離 FROM 河川マスターテーブル WHERE 情報管理フラグ = 3 AND レコード情報 = ?").toSingle(); }
    // The editor's 河床掘削 between points 2 and 5, 1 m down at each, not yet saved: the height
    // it gave point 3.
    double excavate()
    {
        BedEdit bed(*present);
        bed.StartExcavation();
        surface::DisplayList list;
        for (int i : {2, 5}) {
            const SectionPoint& p = present->Section().points[std::size_t(i)];
            static_cast<void>(bed.ExcavationPick(p.x, p.y, list));
        }
        // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value. Point 3 lies between the two picks, so its height shows that the
        // excavation reached the inner points too.
        EXPECT_TRUE(bed.ExcavateOk("1", "1"));
        return present->Section().points[3].height;
    }
    std::vector<double> storedHeights()
    {
        std::vector<double> out;
        // Ordered by 順序, so that index i here is the same point as index i of the editor's points.
        for (auto c = work->openCursor("SELECT 高さ FROM 現況横断面図座標テーブル WHERE レコード情報 = ? ORDER BY 順序", {id}); c.next();)
            out.push_back(c.value(0).toDouble());
        return out;
    }
    // The user's own edits after the editor came back to the front: 現況河床高 typed and the
    // first point raised by a metre (as the coordinate grid writes it), then 保存.
    void editAndSave()
    {
        // Comes before the edits, as in use: the editor first takes over what others stored, and
        // the user then types on top of it. The save therefore has both a changed panel and a
        // changed point to write.
        present->Refresh(); // the editor's activation
        present->panel.attributes[4] = "7.5";
        present->PanelEdited();
        auto rows = present->ScratchRows();
        // Column 2 of a scratch row is the height; the batch test below finds this metre again in
        // the stored height of the first point.
        rows[0][2] = rows[0][2].toDouble() + 1;
        ASSERT_TRUE(present->ReplaceScratchRows(rows, "test"));
        present->Section().pointsChanged = true;
        ASSERT_EQ(present->Save(), SaveResult::Saved);
        EXPECT_FLOAT_EQ(stored("SELECT 現況河床高 FROM 現況河道断面テーブル WHERE レコード情報 = ?").toSingle(), 7.5f);
    }
    NaisoTool naisoTool()
    {
        return NaisoTool({[this]() -> jet::Database& { return *work; }, [this]() -> jet::Database& { return *result; }},
                         [] { return std::optional<SectionKind>(SectionKind::Present); });
    }
    // 内挿断面 opened on the shown section, making one `metres` downstream of it.
    void interpolateBelow(const char* metres)
    {
        // The tool starts from the river and distance shown in the panel, so the new section
        // splits the spacing of the section the editor has open.
        NaisoTool tool = naisoTool();
        ASSERT_TRUE(tool.Open({"現況河道断面テーブル", SectionKind::Present, "内挿断面－現況河道"}, fixture::kMainRiver,
                              present->panel.distance));
        tool.offset = metres;
        tool.direction = "下流";
        ASSERT_TRUE(tool.Command1_Click()) << (boxes.shown().empty() ? "" : boxes.last().prompt);
    }
};

} // namespace

TEST_F(UnderneathTest, AnInterpolatedSectionsSplitOfTheShownSpacingSurvivesTheEditorsSave)
{
    open("5.0");
    ASSERT_EQ(present->panel.interval, "1000");
    // A section 1 m downstream cuts the shown section's spacing from 1000 to 1 in the table while
    // the panel still says 1000. Refresh has to report the change and show it, and the save must
    // not bring 1000 back.
    interpolateBelow("1");
    ASSERT_NEAR(span(), 1, 1e-3);
    EXPECT_TRUE(present->Refresh());
    EXPECT_EQ(present->panel.interval, "1");
    editAndSave();
    EXPECT_NEAR(span(), 1, 1e-3);
}

TEST_F(UnderneathTest, TheSupercriticalInsertionsSpacingSurvivesTheEditorsSave)
{
    open("5.0");
    // Gives a row to every present section that has none in this table; NOT IN keeps sections that
    // already have one from being entered twice.
    work->execute("INSERT INTO 射流内挿テーブル (レコード情報, 射流内挿断面フラグ, 射流内挿済みフラグ, 射流断面元レコード情報) "
                  "SELECT レコード情報, 0, 0, -1 FROM 現況河道断面テーブル WHERE レコード情報 NOT IN (SELECT レコード情報 FROM 射流内挿テーブル)");
    fdlgSyaryuRules syaryu(*work, *result, SectionKind::Present, "");
    fdlgSyaryuRules::Row below;
    below.recordId = std::int32_t(work->scalar("SELECT レコード情報 FROM 河川マスターテーブル WHERE 支流名 = ? AND 距離標 = 4.5 AND "
                                               "情報管理フラグ = 3",
                                               {fixture::kMainRiver})
                                      .toLong());
    below.river = fixture::kMainRiver;
    below.km = 4.5f;
    // Four sections between 4.5 and 5.0 km: 5.0 keeps a fifth of its spacing.
    ASSERT_EQ(syaryu.NaisoDanmen(below), 0) << (boxes.shown().empty() ? "" : boxes.last().prompt);
    ASSERT_FLOAT_EQ(span(), 200);
    // No separate Refresh is needed here: the one inside editAndSave brings the 200 into the
    // panel, which the last line checks.
    editAndSave();
    EXPECT_FLOAT_EQ(span(), 200);
    EXPECT_EQ(present->panel.interval, "200");
}

TEST_F(UnderneathTest, ABatchChangesHeightsShowInTheEditorAndSurviveItsSave)
{
    open("5.0");
    const std::vector<double> before = storedHeights();
    sodo::fdlgSodoRules batch(*work, *index, fixture::kMainRiver, fixture::kMainRiver, SectionKind::Present);
    sodo::Input input = batch.Initial();
    // The range 4.5 to 5.5 takes in the open section at 5.0, and all three offsets are equal, so
    // each of its points should drop by the same 0.5.
    input.from = "4.5";
    input.to = "5.5";
    input.offset = {"-0.5", "-0.5", "-0.5"};
    batch.ChangeSections(sodo::Mode::Height, input);
    const std::vector<double> lowered = storedHeights();
    // Fatal, because the lines after it index both lists.
    ASSERT_EQ(lowered.size(), before.size());
    ASSERT_NEAR(lowered[3], before[3] - 0.5, 1e-4);
    EXPECT_TRUE(present->Refresh());
    EXPECT_NEAR(present->Section().points[3].height, lowered[3], 1e-4);
    editAndSave();
    const std::vector<double> after = storedHeights();
    // The first point carries both changes, down 0.5 by the batch and up 1 by the user. The others
    // must stay at the lowered height; a save from the heights loaded at first would put them 0.5
    // too high.
    EXPECT_NEAR(after[0], lowered[0] + 1, 1e-4);
    for (std::size_t i = 1; i < after.size(); ++i)
        EXPECT_NEAR(after[i], lowered[i], 1e-4) << i;
}

TEST_F(UnderneathTest, AnExcavationSavesItsPointsOnlyNotTheVegetationChangedMeanwhile)
{
    // pointsChanged stands for the coordinate rows and the patches alike, so the save has to find
    // out by itself that only the points were edited. The 7.25 written behind its back is lost if
    // it writes the patch as well.
    open("4.0");
    ASSERT_EQ(present->Section().patches.size(), 1u);
    const std::int32_t patch = present->Section().patches[0].recordId;
    const double excavated = excavate();
    // The vegetation record form changes the patch's height meanwhile.
    work->execute("UPDATE 植生テーブル SET 植生高さ = 7.25 WHERE レコード情報 = ?", {patch});
    ASSERT_EQ(present->Save(), SaveResult::Saved);
    EXPECT_NEAR(storedHeights()[3], excavated, 1e-4);
    EXPECT_DOUBLE_EQ(work->scalar("SELECT 植生高さ FROM 植生テーブル WHERE レコード情報 = ?", {patch}).toDouble(), 7.25);
}

TEST_F(UnderneathTest, AnInterpolatedSectionLeavesTheEditorsUnsavedExcavation)
{
    open("5.0");
    const double excavated = excavate();
    interpolateBelow("250");
    // Refresh must take the new spacing into the panel without reloading the points, since the
    // excavated heights exist only in the editor until the save. Save is called directly, as
    // editAndSave would raise the first point.
    EXPECT_TRUE(present->Refresh());
    EXPECT_EQ(present->panel.interval, "250");
    EXPECT_NEAR(present->Section().points[3].height, excavated, 1e-4);
    ASSERT_EQ(present->Save(), SaveResult::Saved);
    EXPECT_NEAR(storedHeights()[3], excavated, 1e-4);
    EXPECT_FLOAT_EQ(span(), 250);
}

TEST_F(UnderneathTest, TheVegetationChangeWritesTheChangedPatchOnly)
{
    open("4.0");
    ASSERT_EQ(present->Section().patches.size(), 1u);
    const std::int32_t first = present->Section().patches[0].recordId, second = 9502;
    // A second patch on the section, a copy of the first.
    std::string columns;
    // Every column but the record id, each with a leading comma, so the same string follows the id
    // column in the INSERT and its ? in the SELECT. The bound values are therefore the new id
    // first and the copied one second.
    for (const auto& f : work->fields("植生テーブル"))
        if (f.name != "レコード情報")
            columns += ", " + jet::quoteName(f.name);
    work->execute("INSERT INTO 植生テーブル (レコード情報" + columns + ") SELECT ?" + columns + " FROM 植生テーブル WHERE レコード情報 = ?",
                  {second, first});
    work->execute("INSERT INTO 河川マスターテーブル (レコード情報, 支流名, 本流名, 距離標, 区間距離, 測量年度, 情報管理フラグ) "
                  "SELECT ?, 支流名, 本流名, 距離標, 区間距離, 測量年度, 5 FROM 河川マスターテーブル WHERE レコード情報 = ?",
                  {second, first});
    // Loaded again so that the editor holds both patches.
    open("4.0");
    ASSERT_EQ(present->Section().patches.size(), 2u);

    VegetationChange dialog(sections, state, {});
    present->Section().selectedPatch = 0;
    // Disp fills the boxes from the patch and would overwrite a tree type chosen earlier. Ok does
    // nothing unless changed is set.
    dialog.Disp();
    dialog.treeType = "高木";
    dialog.changed = true;
    ASSERT_TRUE(dialog.Ok());
    // The order in which the two patches are loaded is not assumed; the ids tell which one the
    // dialog changed.
    const std::int32_t changed = present->Section().patches[0].recordId, other = changed == first ? second : first;
    // The vegetation record form changes the other patch meanwhile.
    work->execute("UPDATE 植生テーブル SET 植生幅 = 33.5 WHERE レコード情報 = ?", {other});
    ASSERT_EQ(present->Save(), SaveResult::Saved);
    // 高木 is the third entry of the tree type list, hence code 3.
    EXPECT_EQ(work->scalar("SELECT 樹タイプ FROM 植生テーブル WHERE レコード情報 = ?", {changed}).toLong(), 3);
    EXPECT_DOUBLE_EQ(work->scalar("SELECT 植生幅 FROM 植生テーブル WHERE レコード情報 = ?", {other}).toDouble(), 33.5);
}
