// 射流, 死水域 and the insertion check views on a screen of 1000 x 700 under a real window manager: each window opens inside
// the available area with every button and entry box in view, and is walked by keys alone.
#include "valmora/interp/forms/checkviewforms.h"
#include "valmora/interp/forms/fdlgSyaryu.h"
#include "valmora/interp/forms/shisuiforms.h"
#include "valmora/interp/rules/testing/interptest.h"
#include "platform/msg/testing/msg_script.h"
#include "platform/text/cp932.h"
#include "shared/testing/testapp.h"
#include "shared/testing/manageddisplay.h"
#include "shared/testing/screenfit.h"
#include "shared/testing/keywalk.h"

#include <QListWidget>
#include <QPushButton>

#include <gtest/gtest.h>

#include <fstream>

namespace {

class SmallInterpScreens : public interptest::InterpDbs {
protected:
    // Runs once for the suite. The display comes first because a QApplication connects to its
    // screen when it is constructed.
    static void SetUpTestSuite()
    {
        testapp::Display(1000, 700);
        testapp::Application();
    }
};

} // namespace

TEST_F(SmallInterpScreens, TheSupercriticalDialogFitsTheScreen)
{
    const std::string path = file("Data7312.Dat");
    {
        // Binary mode keeps the written \r\n as it is, and the inner block closes the file before
        // the rules are given its path.
        std::ofstream out(path, std::ios::binary);
        // The name is padded to 19 and followed by four numbers, each right-aligned in ten
        // columns; the line is converted to CP932 on the way out.
        out << "title\r\n" << cp932::fromUtf8(cp932::padRight("A川", 19)) << "     2.000   100.000     0.000     0.950\r\n";
    }
    msg::ScriptedMessages messages;
    fdlgSyaryuRules rules(*work, *result, SectionKind::Planned, path);
    // The rules have to accept the file before the dialog is built on them.
    ASSERT_TRUE(rules.ShowModal());
    fdlgSyaryu dialog(nullptr, rules);
    dialog.show();
    testapp::ExpectFitsTheScreen(dialog, "Supercritical");
    testapp::ExpectWalkedByKeys(dialog, "Supercritical");
    // The streamed text is evaluated only when the expectation fails, so last() is not called on
    // an empty list of messages.
    EXPECT_TRUE(messages.shown().empty()) << messages.last().prompt;
}

// The point list, then the setting of the point chosen.
TEST_F(SmallInterpScreens, TheDeadWaterListAndSettingFitTheScreen)
{
    bentReach();
    msg::ScriptedMessages messages;
    ShisuiScreens screens(ws, [this]() -> jet::Database& { return *work; }, [this]() -> jet::Database& { return *index; },
                          [] { return std::optional(SectionKind::Planned); }, nullptr);
    screens.SearchKyusyukuKyukaku();
    FormShisuiList& list = *screens.List();
    // A list without rows would make the later choice of row 0 meaningless, so the test stops
    // here.
    ASSERT_TRUE(list.isVisible() && list.List1->count() > 0);
    testapp::ExpectFitsTheScreen(list, "DeadWaterList");
    EXPECT_EQ(testapp::KeyWalkFaults(list), "");
    // Choosing is what brings up the setting view; it is measured only after that, in the state a
    // user meets it.
    list.List1->setCurrentRow(0);
    list.Command1->click();
    ASSERT_TRUE(screens.Set()->isVisible());
    testapp::ExpectFitsTheScreen(*screens.Set(), "DeadWaterSetting");
    testapp::ExpectWalkedByKeys(*screens.Set(), "DeadWaterSetting");
    EXPECT_TRUE(messages.shown().empty()) << messages.last().prompt;
}

// 植生選択画面 and the present sections' check view: their frames do not depend on what they show.
TEST_F(SmallInterpScreens, TheInsertionCheckViewsFitTheScreen)
{
    msg::ScriptedMessages messages;
    // Both check views and the selection rules take the same pair of getters, which hand out the
    // fixture's databases on each call.
    const checkview::Databases dbs{[this]() -> jet::Database& { return *work; }, [this]() -> jet::Database& { return *result; }};
    checkview::CheckView planned(SectionKind::Planned, dbs), present(SectionKind::Present, dbs);
    checkview::SelectSyokusei rules(dbs, [this]() -> jet::Database& { return *index; },
                                    [] { return std::optional(SectionKind::Present); }, [] { return 3; });
    // The callback does nothing, so no check view opens from the selection while its own frame is
    // being measured.
    frmSelectSyokusei select(rules, planned, present, [](checkview::CheckView&) {});
    select.show();
    testapp::ExpectFitsTheScreen(select, "InsertionCheckSelection");
    testapp::ExpectWalkedByKeys(select, "InsertionCheckSelection");
    SyokuHeimenForm view(present, [] {});
    view.show();
    testapp::ExpectFitsTheScreen(view, "PresentInsertionCheck");
    testapp::ExpectWalkedByKeys(view, "PresentInsertionCheck");
    EXPECT_TRUE(messages.shown().empty()) << messages.last().prompt;
}
