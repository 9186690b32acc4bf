/*
 * Drives three interpolation windows through their own widgets, on databases filled by the
 * fixture: the insertion dialog, the supercritical-flow dialog and the plan view. The tests set a
 * box or a selection, click a button, and then check the widgets together with the rows the rules
 * left in the tables. Scripted message boxes stand in for real ones, so a test can read the last
 * prompt or require that none came. Screenshots confirm that the windows really draw.
 */
#include "valmora/interp/forms/fdlgSyaryu.h"
#include "valmora/interp/forms/frmInsertDanmen.h"
#include "valmora/interp/forms/planviewform.h"
#include "valmora/ground/surfaceqt/surfacewidget.h"

#include "shared/widgets/MSFlexGrid.h"
#include "platform/text/cp932.h"
#include "valmora/interp/rules/testing/interptest.h"
#include "platform/msg/testing/msg_script.h"
#include "fixtures/river/river.h"
#include "shared/testing/screenshot.h"
#include "shared/testing/testapp.h"
#include "shared/testing/choosing.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <fstream>
#include <functional>

namespace {

// Starts from one river, A川, with planned sections at 1, 2 and 3 km and vegetation at 2.65 km.
// Tests that need a second river add it themselves.
class InterpForms : public interptest::InterpDbs {
protected:
    void SetUp() override
    {
        // Comes first because Qt widgets cannot be built without an application object.
        testapp::Application();
        InterpDbs::SetUp();
        planned(1, "A川", 1.0f, 1000, {0.0f, 1.0f, 0.1f, 1.0f}, 1);
        planned(2, "A川", 2.0f, 1000, {0.0f, 2.0f, 0.1f, 2.0f}, 2);
        planned(3, "A川", 3.0f, 1000, {0.0f, 3.0f, 0.1f, 3.0f}, 3);
        for (int id : {1, 2, 3})
            work->execute("INSERT INTO 射流内挿テーブル VALUES (?, 0, 0, -1)", {id});
        vegetation(10, "A川", 2.65f, 300.0f, 5.0f);
        // The insertion tests expect one entry in the dialog's river list for each row put in this
        // table.
        index->execute("INSERT INTO 計算区間測量年度テーブル (支流河川名) VALUES ('A川')");
    }
};

// Goes through the dialog once from end to end: opening state, headings, river, distance,
// registration. The range 1 to 3 is that of the first and last planned sections of SetUp.
TEST_F(InterpForms, InsertionDialogRegistersAndPlacesFromItsBoxes)
{
    std::int16_t mode = 3, done = 0;
    frmInsertDanmenRules rules(dbs(), *index, SectionKind::Planned, mode, done);
    frmInsertDanmen dialog(nullptr, rules);
    EXPECT_EQ(dialog.windowTitle(), "断面挿入区間入力画面");
    ASSERT_EQ(dialog.dblstRiver->count(), 1);
    EXPECT_TRUE(dialog.Check1->isChecked());
    EXPECT_EQ(dialog.MSFlexGrid1->TextMatrix(0, 3), "死水域を考慮する。");
    // Every heading shows whole.
    dialog.show();
    EXPECT_TRUE(testapp::Drawn(testapp::Screenshot(dialog, "insert_dialog.png")));
    QHeaderView* headings = dialog.MSFlexGrid1->horizontalHeader();
    for (int c = 0; c < 4; ++c) {
        const QString text = QString::fromStdString(dialog.MSFlexGrid1->TextMatrix(0, c));
        EXPECT_GT(headings->sectionSize(c), headings->fontMetrics().horizontalAdvance(text)) << text.toStdString();
    }
    // The headings are right-aligned: in a column three times as wide as its heading, the
    // heading's ink lies in the right half.
    for (int c = 0; c < 4; ++c) {
        const QString text = QString::fromStdString(dialog.MSFlexGrid1->TextMatrix(0, c));
        // With a heading 100 pixels wide the column becomes 300: right-aligned ink starts near
        // 200, centred ink near 100 and left-aligned ink near 0. The middle, 150, tells the first
        // from the others.
        headings->resizeSection(c, 3 * headings->fontMetrics().horizontalAdvance(text));
        const QImage shot = testapp::Screenshot(*headings);
        const int from = headings->sectionViewportPosition(c), size = headings->sectionSize(c);
        // Stays -1 when no dark pixel is found, which fails the comparison below as well.
        int firstInk = -1;
        // Scans from left to right, leaving out three pixels at both edges so that a section's
        // border is not taken for ink.
        for (int x = from + 3; x < from + size - 3 && firstInk < 0; ++x)
            for (int y = 0; y < shot.height(); ++y)
                if (qGray(shot.pixel(x, y)) < 96) {
                    firstInk = x;
                    break;
                }
        EXPECT_GT(firstInk, from + size / 2) << text.toStdString();
        // Puts the widths back, so that widened columns do not add up and push later headings out
        // of the picture.
        dialog.MSFlexGrid1->resizeColumnsToContents();
    }

    msg::ScriptedMessages boxes;
    dialog.dblstRiver->setCurrentRow(0);
    EXPECT_EQ(dialog.txtStartKukan->text(), "1");
    EXPECT_EQ(dialog.txtEndKukan->text(), "3");
    dialog.txtKyori->setText("200");
    dialog.cmdOK->click();
    EXPECT_EQ(boxes.last().prompt, "断面の挿入が終了しました。");
    // The heading row and the one interval just registered.
    EXPECT_EQ(dialog.MSFlexGrid1->Rows(), 2);
    EXPECT_EQ(dialog.MSFlexGrid1->TextMatrix(1, 2), "200");
    EXPECT_EQ(count(*work, "マスター未挿入保存テーブル"), 4);
    // busy() disables the button while the rule runs; it has to be usable again afterwards.
    EXPECT_TRUE(dialog.cmdOK->isEnabled());
}

// The river drawn as chosen, by the keys or a click, is the one whose range and intervals
// the dialog shows and the one 内挿実行 registers; a choice undone keeps the river.
TEST_F(InterpForms, InsertionDialogFollowsTheRiverDrawnAsChosen)
{
    // B川 runs from 5 to 7 km, A川 from 1 to 3, so the two range boxes alone show which river the
    // rules hold.
    planned(4, "B川", 5.0f, 1000, {0.0f, 5.0f, 0.1f, 5.0f}, 5);
    planned(5, "B川", 7.0f, 1000, {0.0f, 7.0f, 0.1f, 7.0f}, 7);
    vegetation(11, "B川", 6.65f, 300.0f, 5.0f);
    index->execute("INSERT INTO 計算区間測量年度テーブル (支流河川名) VALUES ('B川')");
    std::int16_t mode = 3, done = 0;
    frmInsertDanmenRules rules(dbs(), *index, SectionKind::Planned, mode, done);
    frmInsertDanmen dialog(nullptr, rules);
    QListWidget* list = dialog.dblstRiver;
    ASSERT_EQ(list->count(), 2);
    ASSERT_EQ(list->item(1)->text(), "B川");
    dialog.show();
    const auto key = [list](Qt::Key k) { return choosing::Key(list, k); };
    const auto click = [list](int row, Qt::KeyboardModifiers keys = {}) { return choosing::Click(list, row, 0, keys); };
    // The steps build on one another: a key moves from the row the step before left. The last one
    // leaves B川 chosen, and the registration after the walk depends on that.
    const struct {
        const char* what;
        std::function<void()> choose;
        const char *river, *from, *to;
    } steps[] = {
        {"down", key(Qt::Key_Down), "A川", "1", "3"},
        {"down again", key(Qt::Key_Down), "B川", "5", "7"},
        {"up", key(Qt::Key_Up), "A川", "1", "3"},
        {"end", key(Qt::Key_End), "B川", "5", "7"},
        {"home", key(Qt::Key_Home), "A川", "1", "3"},
        {"a click", click(1), "B川", "5", "7"},
        {"ctrl+click on it", click(1, Qt::ControlModifier), "B川", "5", "7"},
    };
    msg::ScriptedMessages boxes;
    ASSERT_NO_FATAL_FAILURE(choosing::Walk(list, steps, [&](const auto& step, int row) {
        EXPECT_EQ(list->item(row)->text().toStdString(), step.river);
        EXPECT_EQ(dialog.txtStartKukan->text().toStdString(), step.from);
        EXPECT_EQ(dialog.txtEndKukan->text().toStdString(), step.to);
    }));
    dialog.txtKyori->setText("500");
    dialog.cmdOK->click();
    EXPECT_EQ(boxes.last().prompt, "断面の挿入が終了しました。");
    // The row must be filed under B川 and no other river, although A川 was chosen several times on
    // the way.
    EXPECT_EQ(work->scalar("SELECT COUNT(*) FROM 断面内挿区間テーブル WHERE 河川名 = 'B川'").toLong(), 1);
    EXPECT_EQ(work->scalar("SELECT COUNT(*) FROM 断面内挿区間テーブル WHERE 河川名 <> 'B川'").toLong(), 0);
}

// Feeds the rules a small data file with one entry for A川 at 2 km, then selects that row and
// interpolates it.
TEST_F(InterpForms, SupercriticalDialogListsAndInterpolatesTheSelectedRow)
{
    const std::string path = file("Data7312.Dat");
    {
        // Binary mode keeps the written \r\n as it is. The name is padded to 19 and four numbers
        // of ten characters follow. The inner scope closes the file before the rules read it.
        std::ofstream out(path, std::ios::binary);
        out << "title\r\n" << cp932::fromUtf8(cp932::padRight("A川", 19)) << "     2.000   100.000     0.000     0.950\r\n";
    }
    msg::ScriptedMessages boxes;
    fdlgSyaryuRules rules(*work, *result, SectionKind::Planned, path);
    ASSERT_TRUE(rules.ShowModal());
    fdlgSyaryu dialog(nullptr, rules);
    EXPECT_EQ(dialog.windowTitle(), "射流区間の内挿断面設定");
    EXPECT_EQ(dialog.Label1->text(), "title");
    ASSERT_EQ(dialog.MSFlexGrid1->Rows(), 2);
    EXPECT_EQ(dialog.MSFlexGrid1->TextMatrix(1, 3), "×");
    dialog.show();
    EXPECT_TRUE(testapp::Drawn(testapp::Screenshot(dialog, "supercritical_dialog.png")));
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(dialog.MSFlexGrid1->horizontalHeaderItem(c)->textAlignment() & Qt::AlignHorizontal_Mask,
                  c == 0 ? Qt::AlignLeft : Qt::AlignRight)
            << c;
    dialog.MSFlexGrid1->selectRow(0);
    // selectRow() counts data rows from 0, while Selection() gives grid rows with the headings as
    // row 0, so the first data row is 1.
    EXPECT_EQ(dialog.Selection(), std::make_pair(1, 1));
    dialog.cmdInsert->click();
    EXPECT_TRUE(boxes.shown().empty());
    EXPECT_EQ(dialog.MSFlexGrid1->TextMatrix(1, 3), "○");
    // Four rows from before the click and four inserted by it.
    EXPECT_EQ(count(*work, "河川マスターテーブル"), 4 + 4);
    rules.Closed();
}
} // namespace

TEST_F(InterpForms, PlanViewShowsTheStretchStepsAndCloses)
{
    fixture::buildRiverSystem(*work);
    PlanViewer rules(SectionKind::Planned, [this]() -> jet::Database& { return *work; });
    bool closed = false;
    PlanViewForm form(rules, [&] { closed = true; });
    EXPECT_EQ(form.windowTitle(), "計画平面図");
    rules.Read(fixture::kMainRiver, "5.0");
    ASSERT_TRUE(rules.HasTarget());
    // The test does not call the form's Disp(): the texts below arrive through the callback the
    // form's constructor put in the viewer.
    rules.Disp();
    EXPECT_EQ(form.Text2->text(), "5.0");
    EXPECT_FALSE(form.Pic1->List().items.empty());
    form.show();
    testapp::Screenshot(form, "plan_view.png");
    EXPECT_TRUE(testapp::Drawn(testapp::Screenshot(*form.Pic1)));

    msg::ScriptedMessages boxes;
    form.Command1->click();
    // One step upstream goes from 5.0 to the next section at 5.5 km.
    EXPECT_EQ(form.Text2->text(), "5.5");
    form.Command2->click();
    EXPECT_TRUE(closed);
    EXPECT_FALSE(form.isVisible());
    EXPECT_TRUE(boxes.shown().empty());
}
