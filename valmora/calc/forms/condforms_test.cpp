/*
 * Drives the condition screens by menu item, as a user would, and checks what reaches the work
 * database and which screens are asked for. ConditionScreens gets a recording host: a screen to
 * show is only noted by its code, and each form is made once and kept, so a second open meets the
 * same widgets. A test runs a menu item, fetches the form by its code, works its boxes and
 * buttons, then reads the tables back with SQL or looks at the recorded codes and message boxes.
 */
#include "valmora/calc/forms/condforms.h"
#include "valmora/calc/forms/fdlgSisenSel.h"

#include "valmora/calc/document/testing/reachshelltest.h"
#include "shared/testing/testapp.h"
#include "shared/testing/choosing.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>

#include <functional>
#include <map>
#include <memory>

namespace {

using fixture::kMainRiver;
using fixture::kTributary;

// Every test starts with its own screens over the shell that ReachShellTest sets up. The base must
// be set up first, because the screens take *shell in their constructor.
class CondFormsTest : public calctest::ReachShellTest {
protected:
    void SetUp() override
    {
        testapp::Application();
        ReachShellTest::SetUp();
        screens = std::make_unique<ConditionScreens>(
            *shell, ConditionScreens::Host{
                        [this](std::int32_t code) { shown.push_back(code); },
                        [this](std::int32_t code) {
                            // Made at the first request and handed out again later, so what a form
                            // keeps between two opens shows up in the tests.
                            auto& form = forms[code];
                            if (!form)
                                form.reset(screens->Make(code));
                            return form.get();
                        },
                        [](const std::string&) { return false; },
                        [this](int listKind) { levelLists.push_back(listKind); },
                        [this](bool edit) { levelEditModes.push_back(edit); }});
    }
    void TearDown() override
    {
        // Set-up undone in reverse: the forms come from the screens, and the screens were built on
        // the shell. Left to the fixture's destructor, both would outlive the base's TearDown.
        forms.clear();
        screens.reset();
        ReachShellTest::TearDown();
    }
    template <class Form>
    Form* form(std::int32_t code)
    {
        // A code never asked for makes at() throw; a form of another class gives null, which the
        // callers' ASSERT_TRUE catches.
        return dynamic_cast<Form*>(forms.at(code).get());
    }
    std::unique_ptr<ConditionScreens> screens;
    std::map<std::int32_t, std::unique_ptr<QWidget>> forms;
    // Codes in the order the screens were asked for, repeats included; back() is the screen the
    // user would now be looking at.
    std::vector<std::int32_t> shown;
    std::vector<int> levelLists;
    std::vector<bool> levelEditModes;
};

TEST_F(CondFormsTest, RiverConditionsFromTheMenuToTheStoredDistribution)
{
    msg::ScriptedMessages boxes;
    ASSERT_TRUE(screens->Run("mnuCondKasen"));
    auto* select = form<frmCondSelect>(5411);
    ASSERT_TRUE(select);
    EXPECT_EQ(select->lblHonsen->text().toStdString(), kMainRiver);
    EXPECT_EQ(select->Grid1->rowCount(), 10);
    EXPECT_EQ(select->Grid1->item(1, 0)->text().toStdString(), kTributary);

    select->Command1->click();
    // With no row picked, the selector opens the main river in row 0, whose form is 54112; a
    // tributary opens 54111.
    EXPECT_EQ(shown, (std::vector<std::int32_t>{5411, 54112}));
    auto* honsen = form<frmCondHonsen>(54112);
    ASSERT_TRUE(honsen);
    EXPECT_EQ(honsen->DBGrid1->rowCount(), 2);
    EXPECT_EQ(honsen->cboPlant->count(), 2);
    // Moving to a row copies it into the entry boxes; box 2 is the flow, 600 here.
    honsen->DBGrid1->setCurrentCell(1, 0);
    EXPECT_EQ(honsen->Text1[2]->text().toStdString(), "600");
    honsen->Text1[2]->setText("650");
    // The changed value goes from the box into the grid's current row; the table is read only
    // after Command1 has stored the grid.
    honsen->Set_Button->click();
    EXPECT_EQ(honsen->DBGrid1->item(1, 2)->text().toStdString(), "650");
    honsen->Command1->click();
    EXPECT_EQ(shown.back(), 5411);
    EXPECT_EQ(work().scalar("SELECT 流量 FROM 支流条件流量配分テーブル WHERE 支流名 = ? AND 区間始点 = 6", {kMainRiver}).toDouble(),
              650.0);

    // The tributary form refuses a junction angle above 90 and stays open.
    select->Grid1->selectRow(1);
    select->Command1->click();
    EXPECT_EQ(shown.back(), 54111);
    auto* sisen = form<frmCondSisen>(54111);
    ASSERT_TRUE(sisen);
    EXPECT_EQ(sisen->lblDownRiver->text().toStdString(), kMainRiver);
    // The junction's places are shown, not typed: their boxes look it, the angles' do not.
    for (QLineEdit* shownOnly : {sisen->txtDownPoint, sisen->txtUpPoint}) {
        // Both halves matter: read-only stops typing, and a Base colour equal to Window makes the
        // box look like plain background.
        EXPECT_TRUE(shownOnly->isReadOnly());
        EXPECT_EQ(shownOnly->palette().color(QPalette::Base), shownOnly->palette().color(QPalette::Window));
        EXPECT_NE(sisen->Junction[0]->palette().color(QPalette::Base), shownOnly->palette().color(QPalette::Base));
    }
    // Just over the limit of 90. The refusal raises one box, and the last code stays 54111 instead
    // of going back to 5411.
    sisen->Junction[0]->setText("90.5");
    sisen->Command1->click();
    EXPECT_EQ(boxes.last().prompt, "本川合流角度 入力チェックエラー");
    EXPECT_EQ(shown.back(), 54111);
    EXPECT_TRUE(boxes.shown().size() == 1u);
}

// The river drawn as chosen in 河川名選択, whether by the keys or a click, is the one whose
// conditions ＯＫ opens; a row below the last river keeps the river chosen before.
TEST_F(CondFormsTest, TheRiverDrawnAsChosenIsTheOneOpened)
{
    msg::ScriptedMessages boxes;
    ASSERT_TRUE(screens->Run("mnuCondKasen"));
    auto* select = form<frmCondSelect>(5411);
    ASSERT_TRUE(select);
    QTableWidget* grid = select->Grid1;
    grid->show();
    // Each helper returns an action and does nothing yet, so the table below can hold the steps;
    // "down twice" has to call the returned actions itself.
    const auto key = [grid](Qt::Key k) { return choosing::Key(grid, k); };
    const auto click = [grid](int row) { return choosing::Click(grid, row, 0); };
    // The main river is in row 0 and the tributary in row 1; the rows below are empty. "Down
    // twice" from row 0 therefore tries row 2 and leaves row 1 chosen, and End leaves the main
    // river chosen.
    const struct {
        const char* what;
        std::function<void()> choose;
        const std::string& river;
    } steps[] = {
        {"down", key(Qt::Key_Down), kTributary},
        {"up", key(Qt::Key_Up), kMainRiver},
        {"end (below the last river)", key(Qt::Key_End), kMainRiver},
        {"down twice", [&] { key(Qt::Key_Down)(); key(Qt::Key_Down)(); }, kTributary},
        {"home", key(Qt::Key_Home), kMainRiver},
        {"a click", click(1), kTributary},
        {"a click below the last river", click(4), kTributary},
        {"a click on the main river", click(0), kMainRiver},
    };
    // An ASSERT inside the lambda leaves only the lambda; this wrapper makes a fatal failure end
    // the test too.
    ASSERT_NO_FATAL_FAILURE(choosing::Walk(grid, steps, [&](const auto& step, int row) {
        EXPECT_EQ(grid->item(row, 0)->text().toStdString(), step.river);
        select->Command1->click();
        const bool main = step.river == kMainRiver;
        ASSERT_EQ(shown.back(), main ? 54112 : 54111);
        // Both forms share the base that holds lblRiver and Command2. A null from form() stays
        // null through the cast, so the check below still catches it.
        auto* opened = main ? static_cast<CondDistributionForm*>(form<frmCondHonsen>(54112))
                            : static_cast<CondDistributionForm*>(form<frmCondSisen>(54111));
        ASSERT_TRUE(opened);
        EXPECT_EQ(opened->lblRiver->text().toStdString(), step.river);
        opened->Command2->click();
    }));
    EXPECT_TRUE(boxes.shown().empty());
}

// With weirs taken into account and piers and submerged bridges not, the 構造物 list says so;
// choosing 対象 then takes all three into account, and an untouched list keeps them.
TEST_F(CondFormsTest, TheStructureListShowsTheStoredSwitchesAndAChangeSetsAllThree)
{
    msg::ScriptedMessages boxes;
    // The three switches joined as digits in the order weir, pier, submerged bridge, where 0 means
    // taken into account: "011" is weirs only, "000" all three.
    const auto switches = [this] {
        return work().openRecordset("SELECT 堰 || 橋脚 || 潜水橋 FROM 支流条件テーブル WHERE 支流河川名 = ?", jet::RecordsetType::Snapshot,
                                    {kMainRiver}).field(0).toString();
    };
    ASSERT_TRUE(screens->Run("mnuCondKasen"));
    auto* select = form<frmCondSelect>(5411);
    for (const char* chosen : {"", "対象"}) {
        SCOPED_TRACE(chosen);
        // Stored before the click, because opening the form is what reads the switches into the
        // list.
        work().execute("UPDATE 支流条件テーブル SET 堰 = 0, 橋脚 = 1, 潜水橋 = 1 WHERE 支流河川名 = ?", {kMainRiver});
        select->Command1->click();
        auto* honsen = form<frmCondHonsen>(54112);
        ASSERT_TRUE(honsen);
        ASSERT_EQ(honsen->cboStructure->count(), 3);
        EXPECT_EQ(honsen->cboStructure->currentText().toStdString(), "堰のみ対象");
        if (*chosen)
            honsen->cboStructure->setCurrentText(chosen);
        honsen->Command1->click();
        // The untouched pass must give back "011"; choosing 対象 must clear the 1 of piers and of
        // submerged bridges as well.
        EXPECT_EQ(switches(), *chosen ? "000" : "011");
    }
    EXPECT_TRUE(boxes.shown().empty()) << boxes.last().prompt;
}

TEST_F(CondFormsTest, CoefficientsAndTheOtherDataSelector)
{
    // A stored value whose shortest text is longer than 10 characters is shown whole and kept.
    work().execute("UPDATE 係数テーブル SET 項目2 = 0.0123456789");
    ASSERT_TRUE(screens->Run("mnuKeisuSettei"));
    auto* coefficients = form<Form29>(5412);
    // Box n holds 項目 n+1. The text has 11 characters and reads back as the same single, so storing
    // the form leaves 項目2 unchanged below.
    EXPECT_EQ(coefficients->Text1[1]->text().toStdString(), "0.012345679");
    EXPECT_EQ(coefficients->Text1[6]->text().toStdString(), "0.1");
    EXPECT_EQ(coefficients->Text1[8]->text().toStdString(), "-15");
    coefficients->Text1[0]->setText("0.06");
    coefficients->Command1->click();
    EXPECT_EQ(work().scalar("SELECT 項目1 FROM 係数テーブル").toSingle(), 0.06f);
    EXPECT_EQ(work().scalar("SELECT 項目2 FROM 係数テーブル").toSingle(), 0.0123456789f);

    ASSERT_TRUE(screens->Run("menuSonotaDisp"));
    auto* sonota = form<fdlgSonota>(523);
    // isHidden, not isVisible: the host never shows the form, and a child of a window not shown is
    // never visible, whatever its own setting.
    EXPECT_FALSE(sonota->Option1[0]->isHidden());
    EXPECT_FALSE(sonota->Option1[1]->isHidden());
    EXPECT_TRUE(sonota->Option1[2]->isHidden());
    EXPECT_TRUE(sonota->Option1[4]->isHidden());
    sonota->Option1[1]->click();
    sonota->Command1->click();
    ASSERT_TRUE(screens->Run("menuSonota"));
    // The same form as before, opened by the other menu item, now offers the choice it had not
    // been asked to offer.
    EXPECT_FALSE(sonota->Option1[3]->isHidden());
    // The riverbed inputs are edited in the open document's river database: none here.
    msg::ScriptedMessages boxes;
    sonota->Option1[3]->click();
    sonota->Command1->click();
    EXPECT_EQ(boxes.prompts(), std::vector<std::string>{"データが読み込まれていません。"});
    EXPECT_EQ(levelLists, (std::vector<int>{6}));
    // The display item gives false and the editing item true, in the order they were run.
    EXPECT_EQ(levelEditModes, (std::vector<bool>{false, true}));
    EXPECT_EQ(shown, (std::vector<std::int32_t>{5412, 523, 523}));
    // An item that belongs to none of these screens is answered with false, which leaves it to
    // others.
    EXPECT_FALSE(screens->Run("menuRead"));
}

// A run would compute with the stored coefficients, not with those typed and not yet stored.
TEST_F(CondFormsTest, ARunIsRefusedWhileTheCoefficientsHoldChangesNotStored)
{
    msg::ScriptedMessages boxes;
    ASSERT_TRUE(screens->Run("mnuKeisuSettei"));
    auto* coefficients = form<Form29>(5412);
    // Shown by the test itself, since the host only records the code.
    coefficients->show();
    EXPECT_FALSE(screens->RefusedForUnsavedChanges());
    coefficients->Text1[0]->setText("0.07");
    EXPECT_TRUE(screens->RefusedForUnsavedChanges());
    ASSERT_EQ(boxes.prompts().size(), 1u);
    // rfind from position 0 gives 0 only when the prompt starts with this text; the rest of the
    // wording is left open.
    EXPECT_EQ(boxes.prompts().back().rfind("係数設定 に保存されていない変更があります。", 0), 0u);
    // Storing ends the refusal just as cancelling does further down; the final count of one box
    // shows that neither later check raised another.
    coefficients->Command1->click();
    EXPECT_FALSE(screens->RefusedForUnsavedChanges());

    ASSERT_TRUE(screens->Run("mnuKeisuSettei"));
    coefficients->show();
    coefficients->Text1[0]->setText("0.08");
    coefficients->Command2->click(); // キャンセル drops what was typed
    EXPECT_FALSE(screens->RefusedForUnsavedChanges());
    EXPECT_EQ(boxes.prompts().size(), 1u);
}

// A value typed into the entry boxes and not set into the grid holds the run up, and the
// refusal says 設定 first; the screen opened again (for another river or case) starts with
// empty boxes, so that no 設定 adds what was typed before.
TEST_F(CondFormsTest, ValuesTypedAndNotSetAreNamedAndNotCarriedIntoTheNextOpen)
{
    msg::ScriptedMessages boxes;
    ASSERT_TRUE(screens->Run("mnuCondKasen"));
    auto* select = form<frmCondSelect>(5411);
    select->Command1->click();
    auto* honsen = form<frmCondHonsen>(54112);
    ASSERT_TRUE(honsen);
    honsen->show();
    // Typed key by key, because setText neither marks a line edit as modified nor sends
    // textEdited, and real typing does both.
    const char* typed[] = {"8", "20", "1500", "0"};
    for (int c = 0; c < 4; ++c)
        QTest::keyClicks(honsen->Text1[c], typed[c]);
    EXPECT_TRUE(screens->RefusedForUnsavedChanges());
    const std::string screen = "河川条件 (" + std::string(kMainRiver) + ")";
    EXPECT_EQ(boxes.last().prompt, screen + " の入力欄に、表に設定されていない値があります。計算はケースに保存された条件で行われます。\r\n"
                                            "変更を使うときは " + screen + " で設定 を押して表に加え、ＯＫ (保存) を押し、"
                                            "ケースを保存 (ファイル › 保存) してから、使わないときは " + screen +
                                            " でキャンセルしてから実行してください。");
    honsen->Command2->click();

    select->Command1->click();
    // The same object as before, so the empty boxes below prove that opening clears them, not that
    // a new form was made.
    ASSERT_EQ(form<frmCondHonsen>(54112), honsen);
    honsen->show();
    for (QLineEdit* box : honsen->Text1)
        EXPECT_TRUE(box->text().isEmpty()) << box->text().toStdString();
    EXPECT_FALSE(screens->RefusedForUnsavedChanges());
    const int rows = honsen->DBGrid1->rowCount();
    honsen->Set_Button->click();
    EXPECT_EQ(honsen->DBGrid1->rowCount(), rows) << "nothing typed, no row added";
}

TEST_F(CondFormsTest, TheTributaryPickerAnswersOnlyWithARiverSelected)
{
    // Fill without ShowModal: no event loop runs, so the buttons can be clicked from here without
    // blocking the test.
    fdlgSisenSel picker(nullptr);
    picker.Fill(kMainRiver, work());
    EXPECT_EQ(picker.lblLabels0->text().toStdString(), kMainRiver);
    ASSERT_EQ(picker.List1->count(), 2);
    picker.cmdOK->click();
    EXPECT_FALSE(picker.blnOK);
    picker.List1->setCurrentItem(picker.List1->findItems(QString::fromStdString(kTributary), Qt::MatchExactly).at(0));
    picker.cmdOK->click();
    EXPECT_TRUE(picker.blnOK);
    EXPECT_EQ(picker.gSelected, kTributary);
    // Cancelling after an OK takes the answer back through blnOK alone; gSelected is not cleared,
    // so a caller has to look at blnOK first.
    picker.cmdCancel->click();
    EXPECT_FALSE(picker.blnOK);
}

} // namespace
