/*
 * Drives the three case dialogs through their real widgets, with clicks, keys and focus, against a
 * test store of saved cases. Message boxes are answered from a script, so an answer must be queued
 * before the action that asks for it. Cases are first saved through Form6Rules and then opened or
 * picked, and the results are read from the widgets, the index table and the document's list of
 * calls. Layout checks compare pixel positions computed from the fonts in use. Modal dialogs are
 * operated from a timer callback, since the call that opens them blocks.
 */
#include "valmora/cases/forms/caseforms.h"
#include "platform/testing/scratch.h"
#include "valmora/cases/forms/caselist.h"
#include "valmora/cases/testing/casestest.h"
#include "platform/msg/testing/msg_script.h"
#include "shared/store/dbaccess.h"

#include "shared/testing/screenshot.h"
#include "shared/testing/testapp.h"
#include "shared/testing/choosing.h"

#include "shared/widgets/choicelists.h"
#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QImage>
#include <QStyle>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <cstdlib>
#include <functional>

using casetest::CaseTest;

namespace {

// Where a piece of a row's text starts on screen, from the row as drawn and its own font.
int TextX(QListWidget& list, QWidget& window, int row, const QString& piece)
{
    const QString text = list.item(row)->text();
    const int at = text.indexOf(piece);
    // A piece that is not found gives -1, which would make the position below meaningless.
    EXPECT_GE(at, 0) << piece.toStdString();
    // Qt's item views indent a cell's text by the focus frame margin plus one pixel, and the
    // measured position has to include that.
    const int margin = list.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &list) + 1;
    // The row is located in the viewport, carried over to the window's coordinates and moved on by
    // the width of the text in front of the piece.
    return list.viewport()->mapTo(&window, list.visualItemRect(list.item(row)).topLeft()).x() + margin +
           QFontMetrics(list.font()).horizontalAdvance(text.left(at));
}

// Every heading shows whole: in one line, or in the two it breaks into at its blank or between
// its letters' kinds (never a single letter but a word of its own, "不" over "等流"), within
// its label; it lies over its column, one letter clear of its neighbours, so that none reads
// as part of the next ("流下 能力メモ").
void ExpectHeadingsWholeAndApart(const CaseListBox& box, const QListWidget& list)
{
    const QFontMetrics cells(list.font());
    // The first heading's left edge serves as character 0 of the lines; the column limits below
    // are measured from it.
    const int origin = box.headings.front()->x();
    const auto& columns = Module3::CaseListColumns;
    // Fatal on purpose: the loop indexes both lists with one counter.
    ASSERT_EQ(box.headings.size(), columns.size());
    const QLabel* previous = nullptr;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const QLabel* label = box.headings[i];
        const QString heading = QString::fromUtf8(columns[i].heading);
        const QFontMetrics metrics(label->font());
        const QStringList lines = label->text().split('\n');
        EXPECT_LE(lines.size(), 2) << heading.toStdString();
        // Breaking a heading may remove its blank but must not lose or reorder a letter.
        EXPECT_EQ(lines.join(""), QString(heading).remove(' '));
        EXPECT_GE(label->height(), int(lines.size()) * metrics.lineSpacing()) << heading.toStdString();
        for (const QString& line : lines) {
            // The drawn extent and the advance are both checked, because a glyph may reach beyond
            // its advance or fall short of it.
            EXPECT_LE(metrics.boundingRect(line).width(), label->width()) << heading.toStdString() << ": " << line.toStdString();
            EXPECT_LE(metrics.horizontalAdvance(line), label->width()) << heading.toStdString() << ": " << line.toStdString();
            EXPECT_TRUE(line.size() >= 2 || heading.split(' ').contains(line)) << heading.toStdString() << ": " << line.toStdString();
        }
        // Laid out at its width, the label's text takes no more lines than it was given.
        EXPECT_LE(label->sizeHint().width(), label->width()) << heading.toStdString();
        EXPECT_LE(label->sizeHint().height(), label->height()) << heading.toStdString();
        // Column starts are counted in characters of the list's line, so the width of that many
        // blanks gives pixels: a column starting at 6 begins six blanks to the right of the
        // origin.
        const int start = origin + cells.horizontalAdvance(QString(columns[i].start, ' '));
        // A column ends where the next one starts, and the last ends with the line.
        const int end = origin + cells.horizontalAdvance(
                                     QString(i + 1 < columns.size() ? columns[i + 1].start : Module3::CaseListLineBytes, ' '));
        // Two ranges overlap when each starts before the other ends. For a column from 60 to 120,
        // a label from 50 to 90 passes and one from 130 to 160 does not.
        EXPECT_TRUE(label->x() < end && label->x() + label->width() > start) << heading.toStdString() << " off its column";
        if (previous) {
            EXPECT_GE(label->x() - (previous->x() + previous->width()), cells.horizontalAdvance(' '))
                << previous->text().toStdString() << " touches " << heading.toStdString();
        }
        previous = label;
    }
}

} // namespace

// Follows one case through the three dialogs: saved as number 3 from the form, opened from the
// grid, then picked from the list.
TEST_F(CaseTest, FormsSaveOpenAndPickACase)
{
    testapp::Application();
    readReach(2010, SectionKind::Present);
    msg::ScriptedMessages boxes;

    Form6Rules saveRules(databases(), shared(), *writers, *doc);
    Form6 save(saveRules);
    ASSERT_TRUE(save.Fm6_Disp());
    save.show();
    EXPECT_EQ(save.Label9->text().toStdString(), fixture::kMainRiver);
    EXPECT_FALSE(save.CalcCheck->isEnabled());
    // The form proposes 1, the first free number here, so two steps up give 3.
    save.SpinButton1Up->click();
    save.SpinButton1Up->click();
    EXPECT_EQ(save.Text1->text(), "3");
    save.Text2->setText("form");
    // Queued before the click, because the save asks its question inside that click.
    boxes.answer(msg::Yes);
    save.Command1->click();
    EXPECT_FALSE(save.isVisible());
    // Read from the table itself, to show that the memo went from the box through the rules into
    // the store.
    EXPECT_EQ(index->scalar("SELECT メモ FROM バックアップテーブル WHERE ケース番号 = 3").toString(), "form");

    // Loads a different reach, so that the data in memory is no longer the case that was just
    // saved.
    readReach(2004, SectionKind::Planned, true);
    fdlgOpenBkupRules openRules(databases(), shared(), *doc);
    fdlgOpenBkup open(openRules);
    open.Fm5_GDisp();
    // One case is saved, yet the grid has ten rows: the rest are blank filler.
    EXPECT_EQ(open.Grid1->rowCount(), 10);
    // The last column is left out, being the hidden one with no heading.
    for (int c = 0; c + 1 < fdlgOpenBkupRules::kColumns; ++c) {
        EXPECT_GE(open.Grid1->columnWidth(c), open.Grid1->horizontalHeader()->sectionSizeHint(c)) << "column " << c;
        // Every column a user sees is named, each heading one word.
        const QString heading = open.Grid1->horizontalHeaderItem(c)->text();
        EXPECT_FALSE(heading.isEmpty()) << "column " << c;
        EXPECT_FALSE(heading.contains(' ')) << heading.toStdString();
    }
    EXPECT_LT(open.Grid1->minimumHeight(), open.Grid1->maximumHeight()) << "the grid grows with its window";
    // At its first showing every column is in view, メモ too, and the window is wider than its caption.
    open.show();
    // The layout settles while events are handled; measured earlier, the columns and viewport
    // would still have their old sizes.
    QApplication::processEvents();
    // Column 9 is the last one shown, so its right edge within the viewport means that the columns
    // before it fit too.
    EXPECT_LE(open.Grid1->columnViewportPosition(9) + open.Grid1->columnWidth(9), open.Grid1->viewport()->width());
    EXPECT_GT(open.width(), QFontMetrics(open.font()).horizontalAdvance(open.windowTitle()));
    // The whole date as drawn in its cell, the cell's text margins included.
    const QString date = open.Grid1->item(0, 1)->text();
    // Ten characters is the date's full width in the list; a shorter text would make the width
    // check below too easy.
    ASSERT_EQ(date.size(), 10) << date.toStdString();
    const int textMargin = open.Grid1->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, open.Grid1) + 1;
    EXPECT_GE(open.Grid1->columnWidth(1), QFontMetrics(open.Grid1->font()).horizontalAdvance(date) + 2 * textMargin);
    EXPECT_TRUE(testapp::Drawn(testapp::Screenshot(open, "open_case.png")));
    open.hide();
    EXPECT_EQ(open.Grid1->item(0, 7)->text(), "form");
    // Moving the current cell selects its row, which reaches the rules as a key or click would.
    open.Grid1->setCurrentCell(0, 2);
    EXPECT_EQ(selCaseNo, 3);
    open.Command1->click();
    EXPECT_EQ(caseOpened(), -1);
    ASSERT_GE(doc->calls.size(), 2u);
    // Only the last two entries are compared, as the earlier steps of this test may have added
    // calls of their own.
    EXPECT_EQ(std::vector<std::string>(doc->calls.end() - 2, doc->calls.end()),
              (std::vector<std::string>{"CaseOpen 3", "SetMenuState"}));

    fdlgBkupSelRules pickRules(*index, root);
    std::int16_t chosen = 0;
    // ShowModal does not return until its dialog closes. The callback is queued beforehand and
    // runs in the dialog's own event loop, where it can find the window and press its button.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        auto* list = dialog->findChild<QListWidget*>();
        list->setCurrentRow(0);
        // The dialog is created inside ShowModal and seen here only as a QDialog, so the button is
        // found by its caption.
        for (auto* button : dialog->findChildren<QPushButton*>())
            if (button->text() == "ＯＫ")
                button->click();
    });
    EXPECT_EQ(fdlgBkupSel::ShowModal(nullptr, pickRules, chosen), -1);
    EXPECT_EQ(chosen, 3);
}

// ケース番号 steps with Up and Down as with its spin buttons, in the box and on the buttons;
// stepped in the box, the number is selected, so that a digit typed replaces it.
TEST_F(CaseTest, TheCaseNumberStepsWithTheArrowKeys)
{
    testapp::Application();
    readReach(2010, SectionKind::Present);
    msg::ScriptedMessages boxes;
    Form6Rules saveRules(databases(), shared(), *writers, *doc);
    Form6 save(saveRules);
    ASSERT_TRUE(save.Fm6_Disp());
    save.show();
    // The starting number on which the expected steps rest.
    ASSERT_EQ(save.Text1->text(), "1");
    struct Step {
        QWidget* at;
        Qt::Key key;
        const char* number;
    };
    // Each step goes on from the one before: 1 up to 2 and 3, down to 2, then up to 3 and down to
    // 2 with the keys sent to the buttons. The last two send the arrow that matches the button.
    for (const Step& step : {Step{save.Text1, Qt::Key_Up, "2"}, Step{save.Text1, Qt::Key_Up, "3"},
                             Step{save.Text1, Qt::Key_Down, "2"}, Step{save.SpinButton1Up, Qt::Key_Up, "3"},
                             Step{save.SpinButton1Down, Qt::Key_Down, "2"}}) {
        QTest::keyClick(step.at, step.key);
        EXPECT_EQ(save.Text1->text().toStdString(), step.number);
    }
    save.Text1->setFocus();
    QTest::keyClick(save.Text1, Qt::Key_Up);
    // Up has taken 2 to 3 and left it selected. Were it not selected, the 7 would be added to it
    // and the box would read "37", which its two-character limit allows.
    QTest::keyClicks(save.Text1, "7");
    EXPECT_EQ(save.Text1->text().toStdString(), "7");
    // Stepping and typing must not raise a message; only OK may ask something.
    EXPECT_TRUE(boxes.shown().empty()) << boxes.last().prompt;
}

// The case drawn as chosen in バックアップデータベースより読み込み, by the keys or a click, is the
// case ＯＫ opens; a row below the last case, or a choice undone, keeps the case chosen before.
TEST_F(CaseTest, TheCaseDrawnAsChosenIsTheOneOpened)
{
    testapp::Application();
    readReach(2010, SectionKind::Present);
    msg::ScriptedMessages boxes;
    // Saves three cases through the rules alone. Fresh rules for each keep one save from carrying
    // fields into the next, and each save takes one queued Yes.
    for (const char* number : {"1", "2", "3"}) {
        Form6Rules save(databases(), shared(), *writers, *doc);
        ASSERT_TRUE(save.Fm6_Disp());
        save.CaseNumberChanged(number);
        boxes.answer(msg::Yes);
        save.Ok();
    }
    fdlgOpenBkupRules openRules(databases(), shared(), *doc);
    fdlgOpenBkup open(openRules);
    open.Fm5_GDisp();
    open.show();
    QTableWidget* grid = open.Grid1;
    // These build actions to be run later; nothing is pressed or clicked until the walk reaches
    // the step.
    const auto key = [grid](Qt::Key k) { return choosing::Key(grid, k); };
    const auto click = [grid](int row, Qt::KeyboardModifiers keys = {}) { return choosing::Click(grid, row, 2, keys); };
    // The steps build on each other, so their order matters. Home returns to case 1 and two
    // presses of Down then reach 3; a click on row 1 chooses case 2, and a click on blank row 5
    // leaves it at 2.
    const struct {
        const char* what;
        std::function<void()> choose;
        int caseNo;
    } steps[] = {
        {"down", key(Qt::Key_Down), 1},
        {"down again", key(Qt::Key_Down), 2},
        {"up", key(Qt::Key_Up), 1},
        {"end (below the last case)", key(Qt::Key_End), 1},
        {"home", key(Qt::Key_Home), 1},
        {"down twice", [&] { key(Qt::Key_Down)(); key(Qt::Key_Down)(); }, 3},
        {"a click", click(1), 2},
        {"ctrl+click on it", click(1, Qt::ControlModifier), 2},
        {"a click below the last case", click(5), 2},
        {"a click on the last case", click(2), 3},
    };
    // Checks two things after each step: the number in the row drawn as chosen, and the selected
    // case number, which ＯＫ uses. They have to agree.
    ASSERT_NO_FATAL_FAILURE(choosing::Walk(grid, steps, [&](const auto& step, int row) {
        EXPECT_EQ(grid->item(row, 0)->text().toStdString(), std::to_string(step.caseNo));
        EXPECT_EQ(selCaseNo, step.caseNo);
    }));
    // The walk ended on the last case, so 3 is the one that must open.
    open.Command1->click();
    ASSERT_FALSE(doc->calls.empty());
    // Searched for anywhere in the list, since opening a case records other calls as well.
    EXPECT_NE(std::find(doc->calls.begin(), doc->calls.end(), "CaseOpen 3"), doc->calls.end());
}

// Tabbed into, the case grid has no case chosen: the first Down chooses the first case, the
// next the second; ＯＫ before any choice says what to choose and opens nothing.
TEST_F(CaseTest, TheFirstDownInTheCaseGridChoosesTheFirstCase)
{
    testapp::Application();
    readReach(2010, SectionKind::Present);
    msg::ScriptedMessages boxes;
    // Two cases are enough to tell the first Down from the second.
    for (const char* number : {"1", "2"}) {
        Form6Rules save(databases(), shared(), *writers, *doc);
        ASSERT_TRUE(save.Fm6_Disp());
        save.CaseNumberChanged(number);
        boxes.answer(msg::Yes);
        save.Ok();
    }
    fdlgOpenBkupRules openRules(databases(), shared(), *doc);
    fdlgOpenBkup open(openRules);
    open.Fm5_GDisp();
    open.show();
    open.activateWindow();
    // Focus is given only to an active window, so the Tab and focus checks below depend on this
    // wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&open));
    // Noted before the click; an unchanged count afterwards proves that the refused ＯＫ reached the
    // document with nothing.
    const std::size_t calls = doc->calls.size();
    open.Command1->click();
    EXPECT_EQ(boxes.last().prompt, "読み込むケースを一覧から選択してください。");
    EXPECT_TRUE(open.isVisible());
    EXPECT_EQ(doc->calls.size(), calls) << "nothing opened";

    // The refused ＯＫ has already moved the focus to the grid, so the loop sends one Tab before it
    // starts looking for the grid again. It gives up after five.
    QTableWidget* grid = open.Grid1;
    // Round the dialog by Tab, away from the grid and back into it.
    for (int tabs = 0; tabs < 5 && (tabs == 0 || QApplication::focusWidget() != grid); ++tabs)
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &open, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), grid);
    // The grid has focus but no chosen row, so this press must choose row 0 and not step past it
    // to row 1.
    QTest::keyClick(grid, Qt::Key_Down);
    EXPECT_EQ(choicelists::ChosenRow(*grid), 0);
    EXPECT_EQ(selCaseNo, 1);
    QTest::keyClick(grid, Qt::Key_Down);
    EXPECT_EQ(choicelists::ChosenRow(*grid), 1);
    EXPECT_EQ(selCaseNo, 2);
    open.hide();
}

// Checks the picker's headings against the drawn rows twice, at the opening size and after the
// window is enlarged, because a resize lays the labels out anew.
TEST_F(CaseTest, CasePickerHeadingsStandOverTheirColumnsAndTheWindowResizes)
{
    testapp::OnScreenApplication();
    readReach(2010, SectionKind::Present);
    msg::ScriptedMessages boxes;
    for (const char* number : {"1", "2", "3"}) {
        Form6Rules save(databases(), shared(), *writers, *doc);
        ASSERT_TRUE(save.Fm6_Disp());
        save.CaseNumberChanged(number);
        // Different memos let the row for case 3 be recognised by "memo3" in the column check
        // below.
        save.f.memo = std::string("memo") + number;
        boxes.answer(msg::Yes);
        save.Ok();
    }

    fdlgBkupSelRules pickRules(*index, root);
    std::int16_t chosen = 0;
    // Queued before ShowModal for the same reason as in the first test: the code runs while the
    // dialog is open, and its last step closes it.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        auto* list = dialog->findChild<QListWidget*>();
        ASSERT_EQ(list->count(), 3);
        // The list sits directly inside its CaseListBox, and the cast relies on that; the box is
        // needed for its heading labels.
        auto& box = *static_cast<CaseListBox*>(list->parentWidget());
        const QImage image = testapp::DisplayPicture(*dialog, 100);
        EXPECT_TRUE(image.save(QString::fromStdString(testsupport::PictureFile("case_picker.png"))));
        EXPECT_TRUE(testapp::ShowsLinesOrText(image, 100)) << "headings and rows";

        // Columns whose values fill them from their first letter.
        const QString created = list->item(2)->text().mid(6, 10);
        // The number is right-aligned in four characters, so its leading blanks are part of the
        // value: "   3" starts at the column's edge, while "3" alone would start three characters
        // further on. The date was cut out at character 6, after the number and two blanks.
        const std::vector<std::pair<QString, QString>> columns = {
            {"ｹｰｽ番号", "   3"}, {"作成日付", created}, {"種類", "現況"}, {"メモ", "memo3"}};
        const auto headingsOverColumns = [&] {
            for (const auto& [heading, value] : columns) {
                // A heading may be broken over two lines, so the break is removed before
                // comparing.
                const auto label = std::find_if(box.headings.begin(), box.headings.end(),
                                                [&](QLabel* l) { return l->text().remove('\n') == heading; });
                ASSERT_NE(label, box.headings.end()) << heading.toStdString();
                EXPECT_EQ((*label)->font(), list->font());
                // Row 2 is the third case, the one the values above belong to. Both positions are
                // in the dialog's coordinates and must match to the pixel.
                EXPECT_EQ((*label)->mapTo(dialog, QPoint(0, 0)).x(), TextX(*list, *dialog, 2, value))
                    << heading.toStdString();
                // Half the width is enough for a heading that is set in two lines.
                EXPECT_GE((*label)->width(), QFontMetrics((*label)->font()).horizontalAdvance(heading) / 2)
                    << heading.toStdString();
            }
        };
        headingsOverColumns();
        ExpectHeadingsWholeAndApart(box, *list);
        // Equal minimum and maximum sizes would mean a window that cannot be resized.
        EXPECT_NE(dialog->minimumSize(), dialog->maximumSize());
        // Taken before the resize, as the growth is measured against it.
        const QSize before = list->size();
        dialog->resize(dialog->width() + 150, dialog->height() + 200);
        // A resize passes down through nested layouts by events, so several rounds are run before
        // anything is measured.
        for (int i = 0; i < 20; ++i)
            QApplication::processEvents();
        // The window grows by 200 in height and 150 in width; the list must take up most of it,
        // with 50 pixels left as tolerance in each direction.
        EXPECT_GT(list->height(), before.height() + 150);
        EXPECT_GT(list->width(), before.width() + 100);
        headingsOverColumns();
        ExpectHeadingsWholeAndApart(box, *list);
        // Closing with this button rejects the dialog, which ends ShowModal with 0.
        for (auto* button : dialog->findChildren<QPushButton*>())
            if (button->text() == "閉じる")
                button->click();
    });
    EXPECT_EQ(fdlgBkupSel::ShowModal(nullptr, pickRules, chosen), 0);
}
