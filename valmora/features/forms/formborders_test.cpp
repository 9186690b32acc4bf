// The window borders of the feature, record, plan and interpolation windows: the title bar's
// buttons and whether the form can be resized, read from the form's own flags (the main
// window gives an MDI frame the title bar of its form).
#include "valmora/interp/forms/checkviewforms.h"
#include "valmora/features/forms/featureforms.h"
#include "valmora/interp/forms/form12.h"
#include "valmora/positionsearch/forms/form7.h"
#include "valmora/interp/forms/frmInsertDanmen.h"
#include "valmora/features/forms/levelforms.h"
#include "valmora/interp/forms/planviewform.h"
#include "valmora/interp/forms/shisuiforms.h"
#include "valmora/sodo/forms/sodoforms.h"
#include "valmora/features/forms/structureforms.h"

#include "valmora/calc/document/testing/reachshelltest.h"
#include "shared/testing/testapp.h"

#include <QApplication>
#include <QLineEdit>
#include <QScrollArea>

#include <functional>
#include <memory>

namespace {

// The title bar a window is given.
enum class Border {
    FixedNoControlBox,    // fixed dialog or single border, no control box
    FixedCloseOnly,       // fixed border, control box without minimise or maximise
    FixedToolCloseOnly,   // fixed tool window
    SizableNoControlBox,  // a normal border without control box
};

// Holds a factory and not a finished window, so that each form is built inside its own trace and
// destroyed before the next one is made.
struct Case {
    const char* form;
    Border border;
    std::function<std::unique_ptr<QWidget>()> make;
};

// Form7 needs a reference to some targets, but no test here opens a position, so every request is
// answered with NotAvailable.
class NoTargets : public PositionTargets {
public:
    Outcome Open(int, const std::string&, const std::string&) override { return Outcome::NotAvailable; }
};

class FormBorders : public calctest::ReachShellTest {
protected:
    void SetUp() override
    {
        // Must come first: Qt allows no QWidget to be constructed before the application object
        // exists.
        testapp::Application();
        ReachShellTest::SetUp();
    }
    // A database the shell holds, fetched at each use.
    static std::function<jet::Database&()> getter(std::shared_ptr<jet::Database>& db)
    {
        // Captures the shared pointer by reference, so a database put in its place later is the
        // one returned; the pointer must outlive the getter and be set whenever it is called. The
        // return type has to be written out, because a deduced one would drop the reference and
        // return a copy.
        return [&db]() -> jet::Database& { return *db; };
    }
};

TEST_F(FormBorders, EachWindowHasTheBorderAndTitleBarButtonsOfItsDescription)
{
    ShellState& state = shell->state;
    const features::Databases db = features::ShellDatabases(*shell);
    const auto work = getter(shell->gdbWork), index = getter(shell->dbIndex), result = getter(shell->dbResult);
    const auto present = [] { return std::optional(SectionKind::Present); };

    // From here on the rules are locals of the test, declared before the table of factories. Forms
    // such as Form19 keep only a reference to their rules, so the rules must outlive every form
    // made in the loop.
    NoTargets targets;
    Form7Rules positionSearch(state, work, index);
    Form19Rules vegetation(state, db);
    Form18Rules bedMaterial(state, db);
    int chosenKind = 0;
    Form15Rules selector(chosenKind);
    FeatureListState listState;
    Form17Rules list(listState, db);
    StructureEditorRules weir(Weir(), state, listState, db);
    fdlgKonsekiSuiiRules traceLevel(state, listState, db);
    fdlgKansokuSuiiRules observedLevel(state, listState, db);
    // The getters are called on the spot here, so these rules receive the databases themselves and
    // not a way to fetch them.
    sodo::fdlgSodoRules batchChange(work(), index(), fixture::kMainRiver, fixture::kMainRiver, SectionKind::Present);
    PlanViewer plannedPlan(SectionKind::Planned, work), presentPlan(SectionKind::Present, work);
    NaisoTool naiso({work, result}, present);
    const checkview::Databases checkDbs{work, result};
    checkview::CheckView plannedCheck(SectionKind::Planned, checkDbs), presentCheck(SectionKind::Present, checkDbs);
    checkview::SelectSyokusei selectRules(checkDbs, index, present, [] { return 3; });
    FormShisuiListRules pointList(shell->gwsMain, work, index, present);
    FormShisuiSetRules pointView(pointList);
    std::int16_t insertMode = 3, naisoDone = 0;
    // Like the batch change above, this takes the databases that are open at this moment.
    frmInsertDanmenRules insertion({work(), result()}, index(), SectionKind::Present, insertMode, naisoDone);

    // The factories capture the locals by reference and build nothing until the loop calls them.
    // Callbacks are passed as nullptr or as functions that do nothing, since the test presses no
    // button.
    const Case cases[] = {
        {"Form7", Border::FixedNoControlBox, [&] { return std::make_unique<Form7>(positionSearch, targets); }},
        {"Form19", Border::FixedNoControlBox, [&] { return std::make_unique<Form19>(vegetation, nullptr); }},
        {"Form18", Border::FixedNoControlBox, [&] { return std::make_unique<Form18>(bedMaterial); }},
        {"Form15", Border::FixedNoControlBox,
         [&] { return std::make_unique<Form15>(selector, [](const std::string&) { return false; }, [](int) {}); }},
        {"Form17", Border::FixedNoControlBox, [&] { return std::make_unique<Form17>(list, [](const auto&) {}); }},
        {"Form20", Border::FixedNoControlBox, [&] { return std::make_unique<StructureEditor>(weir, [] {}); }},
        {"fdlgKonsekiSuii", Border::FixedNoControlBox, [&] { return std::make_unique<fdlgKonsekiSuii>(traceLevel); }},
        {"fdlgKansokuSuii", Border::FixedNoControlBox, [&] { return std::make_unique<fdlgKansokuSuii>(observedLevel); }},
        {"fdlgSodo", Border::FixedToolCloseOnly, [&] { return std::make_unique<fdlgSodo>(nullptr, batchChange); }},
        {"FormSodoKouSuijiki", Border::FixedNoControlBox, [] { return std::make_unique<FormSodoKouSuijiki>(); }},
        {"FormSodoTeiSuiro", Border::FixedNoControlBox, [] { return std::make_unique<FormSodoTeiSuiro>(); }},
        {"Form9", Border::FixedNoControlBox, [&] { return std::make_unique<PlanViewForm>(plannedPlan, nullptr); }},
        {"Form30", Border::FixedNoControlBox, [&] { return std::make_unique<PlanViewForm>(presentPlan, nullptr); }},
        {"Form12", Border::FixedNoControlBox, [&] { return std::make_unique<Form12>(naiso, nullptr); }},
        {"frmSelectSyokusei", Border::SizableNoControlBox,
         [&] {
             // The two check views are handed over by reference and are shared with the
             // frmKeiSyokuHeimen and frmGenSyokuHeimen cases further down.
             return std::make_unique<frmSelectSyokusei>(selectRules, plannedCheck, presentCheck,
                                                        [](checkview::CheckView&) {});
         }},
        {"frmKeiSyokuHeimen", Border::FixedNoControlBox,
         [&] { return std::make_unique<SyokuHeimenForm>(plannedCheck, nullptr); }},
        {"frmGenSyokuHeimen", Border::FixedNoControlBox,
         [&] { return std::make_unique<SyokuHeimenForm>(presentCheck, nullptr); }},
        {"FormShisuiList", Border::FixedCloseOnly,
         [&] { return std::make_unique<FormShisuiList>(pointList, pointView, nullptr); }},
        {"FormShisuiSet", Border::FixedCloseOnly, [&] { return std::make_unique<FormShisuiSet>(pointView, nullptr); }},
        {"frmInsertDanmen", Border::FixedToolCloseOnly,
         [&] { return std::make_unique<frmInsertDanmen>(nullptr, insertion); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.form);
        // The form is never shown: flags and size limits are read as the constructor left them, so
        // a border that is applied only on showing would not be seen.
        const std::unique_ptr<QWidget> form = c.make();
        const Qt::WindowFlags flags = form->windowFlags();
        // The three flags spell out what a border means. FixedToolCloseOnly sets all three,
        // FixedCloseOnly sets closeBox and fixed, FixedNoControlBox sets fixed alone, and
        // SizableNoControlBox sets none.
        const bool tool = c.border == Border::FixedToolCloseOnly;
        const bool closeBox = c.border == Border::FixedCloseOnly || tool;
        const bool fixed = c.border != Border::SizableNoControlBox;
        // The type is compared as a whole, because the bits of Qt::Tool include those of
        // Qt::Window and testing for the Window flag would accept a tool window as well.
        EXPECT_EQ(form->windowType(), tool ? Qt::Tool : Qt::Window);
        EXPECT_TRUE(flags.testFlag(Qt::WindowTitleHint));
        // The mask joins both buttons, so the result is zero only when neither is present.
        EXPECT_FALSE(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
        EXPECT_EQ(flags.testFlag(Qt::WindowCloseButtonHint), closeBox);
        // Compared with `fixed` and not merely expected, so the sizable window fails if it carries
        // the hint.
        EXPECT_EQ(flags.testFlag(Qt::MSWindowsFixedSizeDialogHint), fixed);
        // A fixed border keeps one size, or opens at its largest and scrolls what a smaller
        // screen cannot show.
        const bool oneSize = form->minimumSize() == form->maximumSize();
        // Both halves are needed: the form must hold a scroll area and must already stand at its
        // maximum size. A scroll area in a form that opens smaller than its maximum does not count
        // as a fixed border.
        const bool scrolls = form->findChild<QScrollArea*>() && form->size() == form->maximumSize();
        // The comparison works in both directions. A fixed form must meet one of the two
        // conditions, and the sizable one must meet neither. The minimum size is printed to help
        // trace a failure.
        EXPECT_EQ(oneSize || scrolls, fixed) << form->minimumSize().width() << "x" << form->minimumSize().height();
    }
}

// The observed level's date box shows the whole date with its four-digit year.
TEST_F(FormBorders, TheObservedLevelShowsTheWholeDate)
{
    FeatureListState listState;
    fdlgKansokuSuiiRules rules(shell->state, listState, features::ShellDatabases(*shell));
    fdlgKansokuSuii form(rules);
    // The layout gives the boxes their real widths only when the form is shown and its pending
    // events have run; a width read earlier would be a default.
    form.show();
    QApplication::processEvents();
    QLineEdit& box = *form.Text2[0];
    // Sixteen characters, with a four-digit year and two digits in every other field, so this is
    // the full length the box has to show.
    box.setText("2019/10/12 22:00");
    // The width left for text: the inside of the frame, less the text margins on both sides and 4
    // pixels more.
    const int room = box.contentsRect().width() - box.textMargins().left() - box.textMargins().right() - 4;
    // Measured with the box's own font, so the check holds for whichever font the platform
    // supplies. The box's full width is printed on failure.
    EXPECT_GE(room, box.fontMetrics().horizontalAdvance(box.text())) << box.width();
}

} // namespace
