/*
 * Drives the point list and the setting view by real button clicks, with the work and index
 * databases supplied by the base fixture. Each test opens the list through SearchKyusyukuKyukaku,
 * selects a row and presses a button, then checks which window is visible, which prompt came last
 * and what the table or list now holds.
 */
#include "valmora/interp/forms/shisuiforms.h"

#include "valmora/interp/rules/testing/interptest.h"
#include "platform/msg/testing/msg_script.h"
#include "valmora/ground/surfaceqt/surfacewidget.h"
#include "shared/testing/screenshot.h"
#include "shared/testing/testapp.h"

#include <QApplication>
#include <QFocusEvent>
#include <QGroupBox>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

namespace {

class ShisuiForms : public interptest::InterpDbs {
protected:
    void SetUp() override
    {
        // The application object has to exist before a test builds its first widget.
        testapp::Application();
        InterpDbs::SetUp();
        bentReach();
    }
    std::unique_ptr<ShisuiScreens> screens()
    {
        // A null addChild leaves the forms as top-level windows, so isVisible answers for each
        // form by itself and not for a parent.
        return std::make_unique<ShisuiScreens>(ws, [this]() -> jet::Database& { return *work; },
                                               [this]() -> jet::Database& { return *index; },
                                               [] { return std::optional(SectionKind::Planned); }, nullptr);
    }
};

} // namespace

TEST_F(ShisuiForms, ChoosingAPointShowsItsViewAndSettingBringsTheListBack)
{
    msg::ScriptedMessages boxes;
    auto s = screens();
    s->SearchKyusyukuKyukaku();
    FormShisuiList& list = *s->List();
    FormShisuiSet& set = *s->Set();
    EXPECT_EQ(list.windowTitle(), "急拡・急縮地点リスト");
    ASSERT_TRUE(list.isVisible());
    ASSERT_EQ(list.List1->count(), 2);

    // Nothing selected, though the list has taken the keys: no row drawn as current.
    QFocusEvent keys(QEvent::FocusIn, Qt::TabFocusReason);
    // On focus-in, a Qt item view with no current item makes the first one current by itself; the
    // event is sent directly so that the check does not depend on the window manager granting
    // focus.
    QApplication::sendEvent(list.List1, &keys);
    QCoreApplication::processEvents();
    EXPECT_EQ(list.List1->currentItem(), nullptr) << "a row drawn as current that 選択 does not take";
    list.Command1->click();
    EXPECT_EQ(boxes.last().prompt, kShisuiNotChosenText);
    list.List1->setCurrentRow(1);
    list.Command1->click();
    ASSERT_TRUE(set.isVisible());
    EXPECT_FALSE(list.isVisible());
    EXPECT_EQ(set.windowTitle(), "死水域設定");
    EXPECT_TRUE(set.Frame1->isEnabled());
    EXPECT_FALSE(set.Frame2->isEnabled());
    EXPECT_TRUE(set.Option2->isChecked());
    testapp::Screenshot(set, "dead_water_view.png");
    EXPECT_TRUE(testapp::Drawn(testapp::Screenshot(*set.Picture1)));

    set.Option1->click();
    set.Command1->click();
    EXPECT_FALSE(set.isVisible());
    ASSERT_TRUE(list.isVisible());
    EXPECT_TRUE(list.List1->item(1)->text().endsWith("○"));
    // The second row leads to record 3: choosing Option1 and pressing Command1 must have stored 1
    // there.
    EXPECT_EQ(1, work->scalar("SELECT 左岸死水域設定 FROM 計画河道断面テーブル WHERE レコード情報 = 3").toInt());
}

TEST_F(ShisuiForms, AGoneSectionKeepsTheListAndAnEmptySearchClearsIt)
{
    msg::ScriptedMessages boxes;
    auto s = screens();
    s->SearchKyusyukuKyukaku();
    FormShisuiList& list = *s->List();
    // The rows stay as the search filled them, so the choice now meets a point whose section has
    // gone since.
    work->execute("DELETE FROM 計画河道断面テーブル WHERE レコード情報 = 3");
    list.List1->setCurrentRow(0);
    list.Command1->click();
    EXPECT_EQ(boxes.last().prompt, kShisuiNoSectionText);
    EXPECT_TRUE(list.isVisible());
    EXPECT_FALSE(s->Set()->isVisible());

    work->execute("DELETE FROM 計画河道断面テーブル");
    // The second search reuses the same list, so the rows of the first one must not survive it.
    s->SearchKyusyukuKyukaku();
    EXPECT_EQ(boxes.last().prompt, kShisuiNoPointsText);
    EXPECT_EQ(list.List1->count(), 0);
}
