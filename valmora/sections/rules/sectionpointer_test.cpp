// The pointer on the editors' pictures: dispatch by mode and active editor, the single-click
// timer, the vegetation hit test and highlight, the read-out.
#include "valmora/sections/rules/sectionpointer.h"

#include "platform/msg/testing/msg_script.h"
#include "valmora/sections/rules/sectiondraw.h"

#include <gtest/gtest.h>

#include <iterator>

using namespace sections;

namespace {

class FakeTimer : public ClickTimer {
public:
    void Start(int milliseconds) override { started.push_back(milliseconds); }
    std::vector<int> started;
};

// A patch box: crown top-left and top-right at y `top`, the left foot at `leftFoot`, the
// right foot at `rightFoot`.
VegetationPatch patchBox(double left, double right, double top, double leftFoot, double rightFoot)
{
    VegetationPatch v;
    v.outline = {surface::Point{left, top},       {right, top},     {left, top + 300}, {right, top + 300},
                 surface::Point{left, leftFoot}, {right, rightFoot}};
    return v;
}

std::vector<surface::Line> linesOf(const surface::DisplayList& list, surface::Colour colour)
{
    std::vector<surface::Line> out;
    for (const auto& l : list.Of<surface::Line>())
        if (l.pen.colour == colour)
            out.push_back(l);
    return out;
}

class PointerTest : public ::testing::Test {
protected:
    ShellState shell;
    SectionsState sections;
    // No test here reads or writes a database.
    SectionEditor present{SectionKind::Present, sections, shell, {}};
    SectionEditor planned{SectionKind::Planned, sections, shell, {}};
    RoughnessEdit presentRoughness{present}, plannedRoughness{planned};
    FakeTimer timer;
    surface::DisplayList presentPicture, plannedPicture;
    int shown = 0, hidden = 0, menus = 0;
    std::vector<RoughnessEdit::DialogKind> dialogs;

    PointerHost host()
    {
        PointerHost h;
        h.SetMenuState = [this] { ++menus; };
        h.ShowVegetationDialog = [this] { ++shown; };
        h.HideVegetationDialog = [this] { ++hidden; };
        h.OpenRoughnessDialog = [this](RoughnessEdit::DialogKind kind) { dialogs.push_back(kind); };
        return h;
    }
    SectionPointer presentPointer{present, presentRoughness, timer, presentPicture, host()};
    SectionPointer plannedPointer{planned, plannedRoughness, timer, plannedPicture, host()};

    void SetUp() override
    {
        // A trough 40 m wide and 4 m deep, two patches overlapping from x 1500 to 2000.
        OpenSection& s = present.Section();
        ASSERT_TRUE(s.transform.Setup(40, 0, 4, 0, 6855, 6975));
        const double rows[][2] = {{0, 4}, {10, 0}, {30, 0}, {40, 4}};
        for (const auto& r : rows)
            s.points.push_back({0, r[0], r[1], 0.03, s.transform.CnvX(r[0]), s.transform.CnvY(r[1])});
        s.patches = {patchBox(1000, 2000, 3000, 5500, 5000), patchBox(1500, 2500, 2800, 5200, 5200)};
        shell.ActiveSectionEditor = SectionKind::Present;
    }
    void leftClick(SectionPointer& pointer, double x, double y)
    {
        pointer.MouseDown(MouseButton::Left, x, y);
        pointer.Click();
    }
};

} // namespace

TEST_F(PointerTest, VegetationPickTakesTheFirstPatchWhoseBoxHoldsTheClick)
{
    presentPointer.StartVegetationPick();
    ASSERT_EQ(shell.SectionEditMode, 1);
    sections.planned.selectedPatch = 0;
    struct Case {
        double x, y;
        int picked;
    };
    const Case cases[] = {
        {1700, 4000, 0}, // in both: the lower index
        {2200, 4000, 1},
        {1000, 3000, 0}, // the crown's corner itself
        // Below the right foot of patch 0 but above its left foot: the box ends at the right foot.
        {1200, 5100, -1},
        {3000, 4000, -1},
    };
    for (const Case& c : cases) {
        const int shownBefore = shown, hiddenBefore = hidden;
        presentPicture.Clear();
        leftClick(presentPointer, c.x, c.y);
        EXPECT_EQ(present.Section().selectedPatch, c.picked) << c.x << "," << c.y;
        EXPECT_EQ(shell.SectionEditMode, 1) << "the mode stays for the next pick";
        if (c.picked >= 0) {
            EXPECT_EQ(shown, shownBefore + 1);
            EXPECT_EQ(sections.planned.selectedPatch, -1) << "the dialog edits the patch picked last";
            EXPECT_TRUE(shell.OpenViewFlags & kVegetationDialogBit);
            EXPECT_EQ(linesOf(presentPicture, surface::Rgb(255, 0, 0)).size(), 4u);
        } else {
            EXPECT_EQ(hidden, hiddenBefore + 1);
            EXPECT_FALSE(shell.OpenViewFlags & kVegetationDialogBit) << "the hidden dialog gives the menu back";
            EXPECT_TRUE(linesOf(presentPicture, surface::Rgb(255, 0, 0)).empty());
        }
    }
    EXPECT_EQ(menus, int(std::size(cases)));

    // A new pick puts the previous highlight back in green first.
    leftClick(presentPointer, 2200, 4000);
    presentPicture.Clear();
    leftClick(presentPointer, 1700, 4000);
    const auto green = linesOf(presentPicture, colours::Green);
    ASSERT_EQ(green.size(), 4u);
    EXPECT_EQ(green[0].from.x, 1500);
    EXPECT_EQ(present.Section().selectedPatch, 0);
}

TEST_F(PointerTest, AnEmptyPatchListOnlyHidesTheDialog)
{
    present.Section().patches.clear();
    presentPointer.StartVegetationPick();
    leftClick(presentPointer, 1700, 4000);
    EXPECT_EQ(present.Section().selectedPatch, -1);
    EXPECT_EQ(hidden, 1);
    EXPECT_EQ(shown, 0);
    EXPECT_FALSE(shell.OpenViewFlags & kVegetationDialogBit);
}

TEST_F(PointerTest, TheInactiveEditorIgnoresClicks)
{
    shell.ActiveSectionEditor = SectionKind::Planned; // the planned editor was activated last
    presentPointer.StartVegetationPick();
    leftClick(presentPointer, 1700, 4000);
    presentRoughness.Start(presentPicture);
    leftClick(presentPointer, present.Section().points[1].x, present.Section().points[1].y);
    presentPointer.MouseDown(MouseButton::Right, 0, 0);
    presentPointer.Click();
    EXPECT_EQ(present.Section().selectedPatch, -1);
    EXPECT_TRUE(timer.started.empty());
    EXPECT_EQ(presentRoughness.ClickState(), 0);
    EXPECT_EQ(shown + hidden + menus, 0);
}

TEST_F(PointerTest, TheTimerTellsASingleClickFromADoubleClick)
{
    const auto& pts = present.Section().points;
    presentRoughness.Start(presentPicture);
    ASSERT_EQ(shell.SectionEditMode, 6);

    // A single click: the pick waits for the timer and opens the run's dialog when it fires.
    leftClick(presentPointer, pts[2].x, pts[2].y);
    EXPECT_EQ(timer.started, std::vector<int>{200});
    EXPECT_TRUE(dialogs.empty());
    EXPECT_EQ(menus, 0) << "the dispatch ends at once";
    presentPointer.TimerFired();
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0], RoughnessEdit::DialogKind::Single);
    EXPECT_EQ(presentRoughness.ClickState(), 2);
    // Further clicks wait for a right click.
    leftClick(presentPointer, pts[1].x, pts[1].y);
    EXPECT_EQ(timer.started.size(), 1u);
    presentPointer.MouseDown(MouseButton::Right, 0, 0);
    presentPointer.Click();
    EXPECT_EQ(presentRoughness.ClickState(), 0);

    // A double click opens only the final run; the timer of its first click does nothing.
    leftClick(presentPointer, pts[1].x, pts[1].y);
    presentPointer.MouseDown(MouseButton::Left, pts[1].x, pts[1].y);
    presentPointer.DoubleClick();
    EXPECT_EQ(shell.SectionEditMode, 7);
    presentPointer.TimerFired();
    ASSERT_EQ(dialogs.size(), 2u);
    EXPECT_EQ(dialogs[1], RoughnessEdit::DialogKind::Final);
    EXPECT_EQ(timer.started.size(), 2u);

    // The planned editor's double click in the present edit's mode does nothing.
    plannedPointer.DoubleClick();
    EXPECT_EQ(dialogs.size(), 2u);
}

TEST_F(PointerTest, RightButtonAndReadoutByMode)
{
    const SectionViewTransform& t = present.Section().transform;
    const double x = t.CnvX(12.5), y = t.CnvY(1.25);
    for (std::int16_t mode : {-1, 0, 1, 2, 3, 6, 7}) {
        shell.SectionEditMode = mode;
        const auto readout = presentPointer.Move(x, y);
        EXPECT_EQ(readout.shape, mode < 1 ? SectionPointer::Shape::Crosshair : SectionPointer::Shape::Pick) << mode;
        EXPECT_EQ(readout.distance, "12.500");
        EXPECT_EQ(readout.height, "1.250");
    }
    for (std::int16_t mode : {0, 1, 2}) {
        shell.SectionEditMode = mode;
        presentPointer.MouseDown(MouseButton::Right, 1700, 4000);
        presentPointer.Click();
        EXPECT_EQ(shell.SectionEditMode, mode);
    }
    EXPECT_TRUE(presentPicture.items.empty());
    EXPECT_EQ(shown + hidden + menus, 0);
}
