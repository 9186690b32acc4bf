/*
 * Tests the interpolated section tool and the vegetation picker with its check view, on the
 * fixture's river system plus rows the tests add. The windows are worked through their lists,
 * boxes and buttons, and the results are read from the widgets, the rules' section list or a
 * callback. The picker tests need matching rows in three databases, work, result and index, before
 * a river and its vegetation can be offered. The picker and the check view hand control to each
 * other through callbacks, which the tests supply.
 */
#include "valmora/interp/forms/checkviewforms.h"
#include "valmora/interp/forms/form12.h"
#include "valmora/ground/surfaceqt/surfacewidget.h"

#include "valmora/interp/rules/testing/interptest.h"
#include "platform/msg/testing/msg_script.h"
#include "fixtures/river/river.h"
#include "shared/testing/screenshot.h"
#include "shared/testing/testapp.h"
#include "shared/testing/choosing.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <functional>

namespace {

class NaisoForms : public interptest::InterpDbs {
protected:
    void SetUp() override
    {
        testapp::Application();
        InterpDbs::SetUp();
        fixture::buildRiverSystem(*work);
    }
    // Hands out getters instead of references, so a database is looked up when the tool asks for
    // it. The first getter gives the work database, the second the result database.
    NaisoTool::Databases databases()
    {
        return {[this]() -> jet::Database& { return *work; }, [this]() -> jet::Database& { return *result; }};
    }
};

} // namespace

TEST_F(NaisoForms, InterpolatedSectionToolShowsThePlanAndCreatesASection)
{
    NaisoTool rules(databases(), [] { return std::optional(SectionKind::Planned); });
    bool closed = false;
    Form12 form(rules, [&] { closed = true; });
    // The form exists before Open() and the test does not call its Disp(), so opening the tool has
    // to bring the caption and texts to the window by itself.
    ASSERT_TRUE(rules.Open({"計画河道断面テーブル", SectionKind::Planned, "内挿断面－計画河道"}, fixture::kMainRiver, "5"));
    EXPECT_EQ(form.windowTitle(), "内挿断面－計画河道");
    EXPECT_EQ(form.Text2->text(), QString::fromStdString(fixture::kMainRiver));
    EXPECT_EQ(form.Text3->text(), "5");
    EXPECT_EQ(form.Combo1->currentText(), "上流");
    form.show();
    testapp::Screenshot(form, "naiso_tool.png");
    EXPECT_TRUE(testapp::Drawn(testapp::Screenshot(*form.Pic1)));

    msg::ScriptedMessages boxes;
    form.Text1->setText("250");
    form.Command1->click();
    EXPECT_TRUE(boxes.shown().empty());
    EXPECT_EQ(form.Text1->text(), "");
    const auto& list = rules.view.PlanSectionList;
    // 250 m upstream of 5 km is 5 + 250 / 1000 = 5.25 km. The tolerance allows for rounding in the
    // stored distance.
    EXPECT_TRUE(std::any_of(list.begin(), list.end(), [](const plan::PlanSection& s) { return std::abs(s.Kyori - 5.25) < 1e-4; }));
    // The new section joins the list, but the target index must still point at the section at 5
    // km.
    EXPECT_NEAR(5.0, list[rules.view.PlanTargetIndex].Kyori, 1e-6);
    form.Command2->click();
    EXPECT_TRUE(closed);
    EXPECT_FALSE(form.isVisible());
}

TEST_F(NaisoForms, CheckViewShowsTheInsertedSectionsBehindAPatch)
{
    // Preview sections every 50 m between 2.05 and 2.25 km behind a patch at 2.25 km.
    for (int i = 0; i <= 4; ++i) {
        // i = 0 gives 2.05 km and i = 4 gives 2.25 km, with record numbers 900 to 904.
        const float km = 2.05f + 0.05f * float(i);
        master(*result, "河川マスターワークテーブル", 900 + i, "検川", km, 50, 2);
        // The left peg lies at (0, km) and the right one at (0.22, km), so the sections are
        // parallel lines stacked along Y.
        result->execute("INSERT INTO 計画断面ワークテーブル (レコード情報, [左岸杭座標(X)], [左岸杭座標(Y)], [右岸杭座標(X)], [右岸杭座標(Y)]) "
                        "VALUES (?, 0, ?, 0.22, ?)",
                        {900 + i, double(km), double(km)});
    }
    // Same record number and distance as the preview section made with i = 2: 2.05 + 0.05 * 2 =
    // 2.15 km.
    master(*work, "マスター未挿入保存テーブル", 902, "検川", 2.15f, 50, 2);
    master(*work, "河川マスターテーブル", 950, "検川", 2.25f, 0, 5);
    work->execute("INSERT INTO 植生テーブル (レコード情報, 本支流区分, 横断位置, 植生長さ, 植生幅) VALUES (950, 0, 100, 100, 30)");
    // Ties the patch at 2.25 km, record 950, to the distances 0.1 and 0.2 km behind it. They match
    // preview sections made above.
    result->execute("INSERT INTO 植生距離テーブル VALUES ('検川', 2.25, 2.15, 2.05, 950)");
    index->execute("INSERT INTO 計算区間測量年度テーブル (支流河川名) VALUES ('検川')");

    const checkview::Databases dbs{[this]() -> jet::Database& { return *work; }, [this]() -> jet::Database& { return *result; }};
    // The picker takes a view for both kinds; the rules report Planned, so the planned one is
    // expected to open, as the caption checked below shows.
    checkview::CheckView planned(SectionKind::Planned, dbs), present(SectionKind::Present, dbs);
    checkview::SelectSyokusei rules(dbs, [this]() -> jet::Database& { return *index; },
                                    [] { return std::optional(SectionKind::Planned); }, [] { return 3; });
    // Owned outside the callback, so the window lives on after the callback returns. Closing it
    // calls the picker's Reappear().
    std::unique_ptr<SyokuHeimenForm> view;
    frmSelectSyokusei select(rules, planned, present, [&](checkview::CheckView& shown) {
        view = std::make_unique<SyokuHeimenForm>(shown, [&] { select.Reappear(); });
        view->Disp();
        view->show();
    });
    EXPECT_EQ(select.windowTitle(), "植生選択画面");
    select.show();
    msg::ScriptedMessages boxes;
    ASSERT_EQ(select.dblstRiver->count(), 1);
    // The river comes first: choosing it fills the distance list that the next lines use.
    select.dblstRiver->setCurrentRow(0);
    ASSERT_EQ(select.lstKyori->count(), 1);
    select.lstKyori->setCurrentRow(0);
    select.cmdOk->click();
    EXPECT_TRUE(boxes.shown().empty()) << boxes.last().prompt;
    ASSERT_TRUE(view);
    // The picker hides while the check view is open and comes back when the view's button closes
    // it.
    EXPECT_FALSE(select.isVisible());
    EXPECT_EQ(view->windowTitle(), "計画内挿断面確認");
    EXPECT_EQ(view->txtKyori->text(), "2.25");
    testapp::Screenshot(*view, "check_view.png");
    EXPECT_TRUE(testapp::Drawn(testapp::Screenshot(*view->Picture1)));
    view->cmdCancel->click();
    EXPECT_TRUE(select.isVisible());
}

// The river drawn as chosen, by the keys or a click, is the one whose vegetation the distance
// list offers and the one ＯＫ shows; with no river drawn nothing is shown.
TEST_F(NaisoForms, VegetationPickerFollowsTheRiverDrawnAsChosen)
{
    // The rivers differ in name and distance, so a list left over from the other river would be
    // noticed.
    const struct {
        const char* river;
        float km;
        int id;
    } rivers[] = {{"甲川", 2.25f, 950}, {"乙川", 4.5f, 960}};
    for (const auto& r : rivers) {
        // Preview sections every 50 m over the 0.2 km behind the patch.
        for (int i = 0; i <= 4; ++i) {
            const float km = r.km - 0.2f + 0.05f * float(i);
            // Record 950 gets previews 960 to 964. 960 is also the second river's own section, but
            // that row is in the work database and the previews are in the result database.
            master(*result, "河川マスターワークテーブル", r.id + 10 + i, r.river, km, 50, 2);
            result->execute("INSERT INTO 計画断面ワークテーブル (レコード情報, [左岸杭座標(X)], [左岸杭座標(Y)], [右岸杭座標(X)], "
                            "[右岸杭座標(Y)]) VALUES (?, 0, ?, 0.22, ?)",
                            {r.id + 10 + i, double(km), double(km)});
        }
        master(*work, "マスター未挿入保存テーブル", r.id + 1, r.river, r.km - 0.1f, 50, 2);
        master(*work, "河川マスターテーブル", r.id, r.river, r.km, 0, 5);
        work->execute("INSERT INTO 植生テーブル (レコード情報, 本支流区分, 横断位置, 植生長さ, 植生幅) VALUES (?, 0, 100, 100, 30)", {r.id});
        result->execute("INSERT INTO 植生距離テーブル VALUES (?, ?, ?, ?, ?)",
                        {r.river, double(r.km), double(r.km - 0.1f), double(r.km - 0.2f), r.id});
        index->execute("INSERT INTO 計算区間測量年度テーブル (支流河川名) VALUES (?)", {r.river});
    }
    const checkview::Databases dbs{[this]() -> jet::Database& { return *work; }, [this]() -> jet::Database& { return *result; }};
    checkview::CheckView planned(SectionKind::Planned, dbs), present(SectionKind::Present, dbs);
    checkview::SelectSyokusei rules(dbs, [this]() -> jet::Database& { return *index; },
                                    [] { return std::optional(SectionKind::Planned); }, [] { return 3; });
    std::vector<std::string> opened;
    // Notes the river's name instead of opening a window, so the test sees just what the picker
    // would show.
    frmSelectSyokusei select(rules, planned, present, [&](checkview::CheckView& shown) { opened.push_back(shown.txtRiver); });
    select.show();
    QListWidget* list = select.dblstRiver;
    ASSERT_EQ(list->count(), 2);
    ASSERT_EQ(list->item(0)->text(), "甲川");
    const auto key = [list](Qt::Key k) { return choosing::Key(list, k); };
    const auto click = [list](int row, Qt::KeyboardModifiers keys = {}) { return choosing::Click(list, row, 0, keys); };
    // The steps run in order on one list. Unlike the insertion dialog, which puts its river back,
    // ctrl+click here really leaves no river drawn.
    const struct {
        const char* what;
        std::function<void()> choose;
        const char *river, *km;
    } steps[] = {
        {"down", key(Qt::Key_Down), "甲川", "2.25"},
        {"down again", key(Qt::Key_Down), "乙川", "4.5"},
        {"up", key(Qt::Key_Up), "甲川", "2.25"},
        {"end", key(Qt::Key_End), "乙川", "4.5"},
        {"home", key(Qt::Key_Home), "甲川", "2.25"},
        {"a click", click(1), "乙川", "4.5"},
        {"ctrl+click undoes it", click(1, Qt::ControlModifier), "", ""},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        // Fresh for each step, so last() cannot return a prompt from an earlier one.
        msg::ScriptedMessages boxes;
        step.choose();
        QCoreApplication::processEvents();
        // Asks for the selection, not the current row: after ctrl+click an item can stay current
        // without being selected.
        const QList<QListWidgetItem*> drawn = list->selectedItems();
        EXPECT_EQ(drawn.isEmpty() ? std::string() : drawn.front()->text().toStdString(), step.river);
        std::vector<std::string> kms;
        for (int i = 0; i < select.lstKyori->count(); ++i)
            kms.push_back(select.lstKyori->item(i)->text().toStdString());
        EXPECT_EQ(kms, *step.km ? std::vector<std::string>{step.km} : std::vector<std::string>{});
        // With an empty distance list this selects nothing, and the click on ＯＫ still has to be
        // answered.
        select.lstKyori->setCurrentRow(0);
        opened.clear();
        select.cmdOk->click();
        if (*step.river) {
            EXPECT_EQ(opened, std::vector<std::string>{step.river}) << boxes.last().prompt;
        } else {
            EXPECT_TRUE(opened.empty());
            EXPECT_EQ(boxes.last().prompt, "河川名が選択されていません。");
        }
        // A successful ＯＫ hides the picker, so it is brought back for the next step.
        select.Reappear();
    }
}
