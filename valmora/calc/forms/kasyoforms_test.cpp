/*
 * Drives the riverbed dialogs, the result list and the sediment editors as real widgets over a
 * scratch case, and checks both what the widgets show and what reaches the rules or the set behind
 * them. The fixture saves a set titled T1 in case 2. Tests build a dialog directly, press its
 * buttons or call OK(), and then read result() and the rules, so no modal loop runs. Where a box
 * is expected, a msg::ScriptedMessages is put in scope just before the step that raises it.
 */
#include "valmora/calc/forms/FormKekkaKasyo.h"
#include "shared/widgets/MSFlexGrid.h"
#include "valmora/calc/riverbed/testing/calctest.h"
#include "platform/text/cp932.h"
#include "valmora/calc/forms/kasyoforms.h"
#include "platform/msg/testing/msg_script.h"
#include "valmora/calc/forms/sedimentforms.h"
#include "shared/testing/choosing.h"
#include "shared/testing/screenshot.h"
#include "shared/testing/testapp.h"
#include "shared/testing/manageddisplay.h"

#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QRadioButton>
#include <QTableWidget>
#include <QTreeWidget>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

class KasyoFormsTest : public calctest::RootTest {
protected:
    // Qt needs its application object before the first widget; as a member initializer it is there
    // ahead of SetUp and the test body.
    QApplication& application = testapp::Application();
    std::shared_ptr<clsKasyoCond> set;
    void SetUp() override
    {
        RootTest::SetUp();
        // The folder of case 2 has to exist before DBSaveNew(2) saves the set into it.
        fs::create_directories(caseDir(2));
        set = std::make_shared<clsKasyoCond>(env());
        // New, title, save: each has to give 0. A fatal failure in SetUp makes gtest skip the test
        // body, so no test runs on a set that was not saved.
        ASSERT_EQ(set->DBNew(), 0);
        ASSERT_EQ(set->Title("T1"), 0);
        ASSERT_EQ(set->DBSaveNew(2), 0);
    }
};

} // namespace

TEST_F(KasyoFormsTest, ConditionDialogsShowTheSetAndKeepTheirRules)
{
    KasyoFileRules rules(env(), 2);
    rules.Selected = std::make_shared<clsKasyoCond>(env());
    rules.ShowOpen();
    fdlgKasyoFile file(nullptr, rules);
    EXPECT_EQ(file.windowTitle().toStdString(), "開く");
    ASSERT_EQ(file.ListView1->topLevelItemCount(), 1);
    // Column 1 tells whether the set has results; the fixture writes none, hence the cross.
    EXPECT_EQ(file.ListView1->topLevelItem(0)->text(1).toStdString(), "×");
    // A set chosen with the keys is picked as one clicked: the box names the set drawn as chosen.
    file.show();
    // The events are sent straight to the list, so the step does not depend on the window system
    // giving the window the focus.
    QFocusEvent keys(QEvent::FocusIn, Qt::TabFocusReason);
    QApplication::sendEvent(file.ListView1, &keys);
    // With one row in the list, Down has no next row to move to; the row must still end up
    // selected and its title in the box.
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QApplication::sendEvent(file.ListView1, &down);
    QApplication::processEvents();
    ASSERT_TRUE(file.ListView1->topLevelItem(0)->isSelected());
    EXPECT_EQ(file.txtTitle->text().toStdString(), "T1");
    // Blanks around the title do not stop OK from completing.
    file.txtTitle->setText(" T1 ");
    file.OK();
    EXPECT_TRUE(rules.Ok);
    EXPECT_EQ(file.result(), QDialog::Accepted);

    fdlgKasyoBasic basic(nullptr, "基本設定", *set);
    EXPECT_EQ(basic.windowTitle().toStdString(), "基本設定");
    // A QTableWidget keeps its headings out of rowCount(), so these are ten ranges and row 1 is
    // the second of them.
    EXPECT_EQ(basic.grdRyukei->rowCount(), 10);
    EXPECT_EQ(basic.grdRyukei->item(1, 2)->text().toStdString(), "0.1");
    EXPECT_TRUE(basic.txtRamda->isEnabled()) << "uniform porosity in the template";
    basic.optKugekiritu[1]->setChecked(true);
    EXPECT_FALSE(basic.txtRamda->isEnabled());
    // The note beside the box states the range it takes.
    const auto labels = basic.findChildren<QLabel*>();
    EXPECT_TRUE(std::any_of(labels.begin(), labels.end(),
                            [](const QLabel* l) { return l->text().toStdString() == "( 0 < λ ≦ 0.9 ) "; }));
    // The box is disabled by now, yet its text is still checked on OK: 2 is above 0.9, so one box
    // appears and the dialog is not accepted.
    basic.txtRamda->setText("2");
    {
        msg::ScriptedMessages boxes;
        basic.OK();
        EXPECT_EQ(boxes.prompts(), std::vector<std::string>{"( 0 < λ ≦ 0.9 )  の範囲で入力して下さい。"});
        EXPECT_NE(basic.result(), QDialog::Accepted);
    }
    // The same dialog takes a second OK after the refusal; 0.35 lies within the range.
    basic.txtRamda->setText("0.35");
    basic.cmbFuyusa->setCurrentIndex(2);
    basic.OK();
    EXPECT_EQ(basic.result(), QDialog::Accepted);
    // The set counts this option from 1, so button 1 is stored as 2; the index of the combo box
    // below is stored as it is.
    EXPECT_EQ(set->Kugekiritu(), 2);
    EXPECT_EQ(set->RyusaRyosiki_Fuyusa(), 2);
    // Compared with a float literal: 0.35 as a double is a slightly different number and would not
    // be equal.
    EXPECT_EQ(set->Kugekiritu_ramda(), 0.35f);

    fdlgKasyoTime time(nullptr, "計算時間設定", *set);
    EXPECT_FALSE(time.txtDt->isEnabled());
    // The dialog is never shown, so isVisible() would be false for every button; isVisibleTo()
    // asks whether this one would appear along with the dialog.
    EXPECT_FALSE(time.optTimeStep[2]->isVisibleTo(&time));
    // click() sends the clicked signal as a user's click does, where setChecked() sends only
    // toggled. Button 1 is stored as time step 2, checked below.
    time.optTimeStep[1]->click();
    EXPECT_TRUE(time.txtDt->isEnabled());
    time.txtNen->setText("4");
    time.OK();
    EXPECT_EQ(time.result(), QDialog::Accepted);
    EXPECT_EQ(set->KeisanTimeStep(), 2);
    EXPECT_EQ(set->KeisanNen(), 4);

    fdlgRyukeiEdit range(nullptr, 1, 0.05f, 0.1f);
    EXPECT_EQ(range.windowTitle().toStdString(), "粒径範囲 編集");
    // 0.1f widened to a double is about 0.100000001; the box has to show the short form.
    EXPECT_EQ(range.txtTo->text().toStdString(), "0.1");
}

// A choice undone with ctrl+click takes its title out of the box, so ＯＫ opens no set that is
// not drawn as chosen: it asks for a title and the dialog stays. A title typed since stays.
TEST_F(KasyoFormsTest, AChoiceUndoneLeavesNoTitleForOk)
{
    // The first two rows differ only in how the set is chosen, and both must leave the box empty.
    // The third types a title between the choice and its undoing, so that title survives and OK
    // opens the set.
    const struct {
        const char* what;
        bool byKey;
        const char* typed; // typed after the choice, before it is undone
        bool opens;
    } cases[] = {
        {"clicked, then undone", false, nullptr, false},
        {"chosen with Down, then undone", true, nullptr, false},
        {"clicked, a title typed, then undone", false, " T1 ", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        KasyoFileRules rules(env(), 2);
        // Kept to compare pointers after OK: Selected still being this object means that no set
        // was opened.
        const auto fresh = std::make_shared<clsKasyoCond>(env());
        rules.Selected = fresh;
        rules.ShowOpen();
        fdlgKasyoFile file(nullptr, rules);
        file.show();
        if (c.byKey) {
            file.ListView1->setFocus();
            QTest::keyClick(file.ListView1, Qt::Key_Down);
        } else {
            // Click() gives back a callable, and the second pair of brackets runs it.
            choosing::Click(file.ListView1, 0)();
        }
        QApplication::processEvents();
        // The box must have been filled first, or finding it empty later would prove nothing.
        ASSERT_EQ(file.txtTitle->text().toStdString(), "T1");
        if (c.typed)
            file.txtTitle->setText(QString::fromUtf8(c.typed));
        choosing::Click(file.ListView1, 0, 0, Qt::ControlModifier)();
        QApplication::processEvents();
        ASSERT_FALSE(file.ListView1->topLevelItem(0)->isSelected());
        // Created only now, so that prompts() holds just what the OK button raises.
        msg::ScriptedMessages boxes;
        file.cmdOK->click();
        EXPECT_EQ(rules.Ok, c.opens);
        EXPECT_EQ(rules.Selected != fresh, c.opens);
        if (!c.opens) {
            EXPECT_TRUE(file.txtTitle->text().isEmpty());
            EXPECT_EQ(boxes.prompts(), std::vector<std::string>{"タイトルが入力されていません。条件のタイトルを入力してください。"});
        }
    }
}

// The title box follows the set drawn as chosen, as any list's boxes do, and nothing else: a
// click on the set already chosen keeps the title typed since.
TEST_F(KasyoFormsTest, AClickOnTheChosenSetKeepsTheTitleTyped)
{
    KasyoFileRules rules(env(), 2);
    rules.Selected = std::make_shared<clsKasyoCond>(env());
    rules.ShowOpen();
    fdlgKasyoFile file(nullptr, rules);
    file.show();
    choosing::Click(file.ListView1, 0)();
    QApplication::processEvents();
    ASSERT_EQ(file.txtTitle->text().toStdString(), "T1");
    // Differs from the title of the row, so a refill by the second click would show up as plain
    // T1.
    file.txtTitle->setText("T1 改");
    // The row is already selected, so this click changes no selection and must not write to the
    // box.
    choosing::Click(file.ListView1, 0)();
    QApplication::processEvents();
    ASSERT_TRUE(file.ListView1->topLevelItem(0)->isSelected());
    EXPECT_EQ(file.txtTitle->text().toStdString(), "T1 改");
}

// 新規作成 and 名前を付けて保存 name the set first: their title box takes what is typed.
TEST_F(KasyoFormsTest, ANewOrSavedSetOpensWithTheTitleBoxTakingTheKeys)
{
    for (const bool save : {false, true}) {
        KasyoFileRules rules(env(), 2);
        rules.Selected = set;
        save ? rules.ShowSave() : rules.ShowNew();
        fdlgKasyoFile file(nullptr, rules);
        file.show();
        file.activateWindow();
        // Activation arrives later through the event loop, and focusWidget() names a widget only
        // while a window of the application has the focus.
        ASSERT_TRUE(testapp::WaitUntil([&] { return file.isActiveWindow(); }));
        QApplication::processEvents();
        EXPECT_EQ(QApplication::focusWidget(), file.txtTitle) << (save ? "save" : "new");
    }
}

TEST_F(KasyoFormsTest, TheResultListShowsAStepAndWritesItsGrid)
{
    const fs::path fixture = fs::path(std::getenv("VALMORA_SOURCE_DIR")) / "fixtures/riverbed/main20";
    fs::copy_file(fixture / "Ostrin.Wrk", set->Path_OstrinWrk());
    std::vector<std::string> results;
    // The set itself names the five paths, and the fixture keeps its expected files under the same
    // file names. Kind 1 lands at results[0], so kind 2 is results[1].
    for (int kind = 1; kind <= 5; ++kind) {
        results.push_back(set->Path_KasyoresDat(kind));
        fs::copy_file(fixture / "expected" / fs::path(results.back()).filename(), results.back());
    }
    // The owner's word for the set's results, which no batch names.
    const runoutcome::Ended word = *runoutcome::Riverbed(set->DirSrc() + "/no batch", results).ended;
    FormKekkaKasyo form(nullptr);
    // The kind is chosen before Doc() loads: kind 2 decides the window title, the grid's columns
    // and which result file is read.
    form.TypeRes(2);
    ASSERT_TRUE(form.Doc(word, *set));
    EXPECT_EQ(form.windowTitle().toStdString(), "河床変動計算結果リスト - 粒径別河床材料");
    ASSERT_EQ(form.List1->count(), 3);
    EXPECT_EQ(form.List1->item(0)->text().toStdString(), "初期河床材料");
    EXPECT_EQ(form.MSFlexGrid1->Rows(), 1) << "headings only";
    EXPECT_EQ(form.MSFlexGrid1->TextMatrix(0, 2), "粒径別値1(0.5mm)");
    form.List1->setCurrentRow(1);
    // Rows() counts the heading row, so 21 is one heading and 20 lines, and row 1 is the first
    // line of data.
    ASSERT_EQ(form.MSFlexGrid1->Rows(), 21);
    EXPECT_EQ(form.MSFlexGrid1->TextMatrix(1, 0), "SEG1");
    // A choice undone with ctrl+click draws the listed step again.
    form.show();
    // visualItemRect() is in viewport coordinates, so the click goes to the viewport and not to
    // the list.
    QTest::mouseClick(form.List1->viewport(), Qt::LeftButton, Qt::ControlModifier,
                      form.List1->visualItemRect(form.List1->item(1)).center());
    QApplication::processEvents();
    EXPECT_TRUE(form.List1->item(1)->isSelected());
    EXPECT_EQ(form.List1->currentRow(), 1);
    EXPECT_EQ(form.MSFlexGrid1->Rows(), 21);
    const std::string csv = caseDir(2) + "/list.csv";
    {
        msg::ScriptedMessages boxes;
        // The answer for the save dialog is queued before the click that opens it. The one box
        // counted below is that dialog, so the export raises no message of its own.
        boxes.type(csv);
        form.cmdCSV->click();
        ASSERT_EQ(boxes.shown().size(), 1u);
        EXPECT_TRUE(boxes.last().isSaveFile);
        EXPECT_EQ(boxes.last().filter, "ﾌｧｲﾙ(*.csv)");
    }
    const std::string text = testapp::ReadFile(csv);
    // The file is compared byte by byte, so the expected heading is converted from UTF-8 to cp932
    // first; the first line ends at CR LF.
    EXPECT_EQ(text.substr(0, text.find("\r\n")), cp932::fromUtf8("ｾｸﾞﾒﾝﾄ,距離標(km),粒径別値1(0.5mm),粒径別値2(5mm),粒径別値3(50mm)"));

    // Every heading shows whole, before a step is chosen and after.
    form.show();
    QHeaderView* headings = form.MSFlexGrid1->horizontalHeader();
    // -1 loads the results afresh, which leaves the headings with no step chosen; 1 then chooses a
    // step.
    for (int step : {-1, 1}) {
        if (step >= 0)
            form.List1->setCurrentRow(step);
        else
            ASSERT_TRUE(form.Doc(word, *set));
        QApplication::processEvents();
        for (int c = 0; c < form.MSFlexGrid1->Cols(); ++c) {
            const QString text = QString::fromStdString(form.MSFlexGrid1->TextMatrix(0, c));
            // Strictly greater, because a section exactly as wide as its text leaves no room for
            // the margins.
            EXPECT_GT(headings->sectionSize(c), headings->fontMetrics().horizontalAdvance(text)) << text.toStdString();
        }
    }
    EXPECT_TRUE(testapp::Drawn(testapp::Screenshot(form, "riverbed_list.png")));

    // A file cut short shows its box, and then lists no step of it.
    const std::string whole = testapp::ReadFile(results[1]);
    // results[1] is the file of kind 2, the kind this form was set to, so the cut reaches the next
    // Doc().
    testsupport::WriteFile(results[1], whole.substr(0, whole.size() / 2));
    msg::ScriptedMessages boxes;
    EXPECT_FALSE(form.Doc(word, *set));
    EXPECT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(form.List1->count(), 0);
}

TEST_F(KasyoFormsTest, SedimentEditorsOpenAndCancelWithoutATrace)
{
    fs::copy_file(app->Path_KasenMaster(), app->Path_Kasen());
    {
        // The handle is local to this block and is let go before the rules work on the same file.
        auto db = jet::Database::open(app->Path_Kasen());
        db->execute("INSERT INTO 河川名 (河川名) VALUES ('青葉川')");
        db->execute("INSERT INTO ハイドロ (ID, 河川ID, コメント, 発生日時, インターバル) VALUES (1, 1, '', '', 60)");
        db->execute("INSERT INTO ハイドロ区間 (ID, ハイドロID, [From(km)], [To(km)]) VALUES (1, 1, 8, 20)");
        db->execute("INSERT INTO ハイドロ流量 (ハイドロ区間ID, Order1, 流量) VALUES (1, 1, 120)");
    }
    clsHydro hydro;
    hydro.ID = 1;
    hydro.KasenID = 1;
    sediment::HydroRules rules(app->Path_Kasen(), hydro, 8, 20, "青葉川");
    rules.Init();
    {
        fdlgHydro dialog(nullptr, rules, 8, 20);
        EXPECT_EQ(dialog.windowTitle().toStdString(), "ハイドロ情報");
        EXPECT_EQ(dialog.cmdDataNum->text().toStdString(), "編集(&N)");
        // isHidden() tells whether the button itself was hidden, which can be asked without
        // showing the dialog.
        EXPECT_TRUE(dialog.cmdDataNum->isHidden());
        EXPECT_FALSE(dialog.txtDataNum->isEnabled());
        ASSERT_EQ(dialog.ListView1->topLevelItemCount(), 1);
        EXPECT_EQ(dialog.ListView1->topLevelItem(0)->text(2).toStdString(), "20");
        EXPECT_FALSE(dialog.cmdRyuryo->isEnabled());
        dialog.ListView1->setCurrentItem(dialog.ListView1->topLevelItem(0));
        EXPECT_TRUE(dialog.cmdRyuryo->isEnabled());
        auto series = rules.Series();
        ASSERT_TRUE(series);
        fdlgHydroRyuryo values(&dialog, *series, rules.RiverName, rules.Items[0].row);
        // The section has a single flow of 120, so that flow is also the peak.
        EXPECT_EQ(values.lblPeak->text().toStdString(), "120");
        values.reject();
        sediment::HydroKukanRules kukan = rules.Kukan(true);
        fdlgHydroKukan section(&dialog, kukan);
        EXPECT_EQ(section.txtFrom->text().toStdString(), "8");
        section.reject();
        dialog.reject();
    }
    // The rules outlive the dialog, so a connection left open here would go on holding the river
    // database after a cancel.
    EXPECT_FALSE(rules.db().isOpen());

    sediment::RangeListRules ranges(sediment::RangeTable::Kugekiritu, app->Path_Kasen(), 8, 20, -1);
    // Placed ahead of Init() so that a box raised there is scripted too; its prompts are not
    // checked.
    msg::ScriptedMessages boxes;
    ranges.Init();
    fdlgRangeList list(nullptr, ranges);
    EXPECT_EQ(list.windowTitle().toStdString(), "空隙率");
    EXPECT_FALSE(list.cmdAdd->isEnabled()) << "no main river";
    EXPECT_EQ(list.ListView1->headerItem()->text(3).toStdString(), "空隙率");
    list.reject();
}
