/*
 * Shows three case dialogs as widgets over rules objects that hold the data and make the
 * decisions. User actions go to the rules, and the forms then copy the rules' fields back into the
 * widgets. The forms keep references, so a rules object must outlive its form. Form6 and
 * fdlgOpenBkup are filled by a separate call and closed by hiding, which lets them be shown again;
 * fdlgBkupSel is built, run and dropped within one modal call.
 */
#include "valmora/cases/forms/caseforms.h"
#include "shared/widgets/choicelists.h"
#include "shared/widgets/keyboard.h"
#include "shared/widgets/trappedslot.h"

#include "valmora/cases/forms/caselist.h"
#include "valmora/shell/rules/formrules.h"
#include "shared/widgets/formcallback.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

Form6::Form6(Form6Rules& rules, QWidget* parent) : QWidget(parent), rules_(rules)
{
    setWindowTitle("保存");
    keyboard::SetDialog(*this);
    auto* grid = new QGridLayout(this);
    Text1 = new QLineEdit;
    keyboard::NameBox(*Text1, "ケース番号");
    // Qt applies this limit to text set by code as well as to typing, so the box never holds more
    // than two characters.
    Text1->setMaxLength(2);
    SpinButton1Up = new QToolButton;
    SpinButton1Up->setArrowType(Qt::UpArrow);
    SpinButton1Down = new QToolButton;
    SpinButton1Down->setArrowType(Qt::DownArrow);
    auto* number = new QHBoxLayout;
    number->addWidget(Text1);
    number->addWidget(SpinButton1Up);
    number->addWidget(SpinButton1Down);
    Label7 = new QLabel;
    Label8 = new QLabel;
    Label9 = new QLabel;
    Label10 = new QLabel;
    Label11 = new QLabel;
    Label16 = new QLabel;
    Text2 = new QLineEdit;
    CalcCheck = new QCheckBox("河川条件のみ保存する");
    Label17 = new QLabel;
    Command1 = new QPushButton("OK");
    Command1->setDefault(true);
    Command2 = new QPushButton("ｷｬﾝｾﾙ");

    // The label of a line is added at `row` and its field at `row++`, so the field has to come
    // second for both to land on one line.
    int row = 0;
    grid->addWidget(new QLabel("ケース番号:"), row, 0);
    grid->addLayout(number, row++, 1);
    grid->addWidget(new QLabel("作成日付:"), row, 0);
    grid->addWidget(Label7, row++, 1);
    auto* year = new QHBoxLayout;
    year->addWidget(Label8);
    year->addWidget(new QLabel("年"));
    grid->addWidget(new QLabel("測量年度:"), row, 0);
    grid->addLayout(year, row++, 1);
    grid->addWidget(new QLabel("本川河川名:"), row, 0);
    grid->addWidget(Label9, row++, 1);
    auto* range = new QHBoxLayout;
    range->addWidget(Label10);
    range->addWidget(new QLabel("km ～"));
    range->addWidget(Label11);
    range->addWidget(new QLabel("km"));
    grid->addWidget(new QLabel("本川計算区間:"), row, 0);
    grid->addLayout(range, row++, 1);
    grid->addWidget(new QLabel("断面種類:"), row, 0);
    grid->addWidget(Label16, row++, 1);
    grid->addWidget(new QLabel("メモ:"), row, 0);
    grid->addWidget(Text2, row++, 1);
    grid->addWidget(CalcCheck, row++, 0, 1, 2);
    grid->addWidget(Label17, row++, 0, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Command1);
    buttons->addWidget(Command2);
    grid->addLayout(buttons, row, 0, 1, 2);

    // The rules live as long as the main window; a save from a run reaches no closed form.
    rules_.onStatus = formcallback::EndingWith(*this, [this](const std::string& text) {
        Label17->setText(QString::fromStdString(text));
        // repaint draws at once. A save runs inside a click handler, and an ordinary update would
        // wait until that handler returned, too late for a progress text.
        Label17->repaint();
    });
    // textEdited fires for the user's typing but not for setText, so the spin handlers and
    // showFields can write the box without calling the rules again.
    connect(Text1, &QLineEdit::textEdited, this, trappedslot::TrappedSlot("Form6.Text1_Change", [this](const QString& t) { rules_.CaseNumberChanged(t.toStdString()); }));
    connect(SpinButton1Up, &QToolButton::clicked, this, trappedslot::TrappedSlot("Form6.SpinButton1Up_Click", [this] {
        // The rules do the stepping and keep the limits; the box merely takes over the number they
        // arrive at.
        rules_.SpinUp();
        Text1->setText(QString::fromStdString(rules_.f.caseNumber));
    }));
    connect(SpinButton1Down, &QToolButton::clicked, this, trappedslot::TrappedSlot("Form6.SpinButton1Down_Click", [this] {
        rules_.SpinDown();
        Text1->setText(QString::fromStdString(rules_.f.caseNumber));
    }));
    connect(Command1, &QPushButton::clicked, this, trappedslot::TrappedSlot("Form6.Command1_Click", [this] { Command1_Click(); }));
    // Cancelling hides the form without telling the rules, so a memo typed here never reaches
    // them; Command1_Click is what hands it over.
    connect(Command2, &QPushButton::clicked, this, &QWidget::hide);
    for (QWidget* spin : {static_cast<QWidget*>(Text1), static_cast<QWidget*>(SpinButton1Up), static_cast<QWidget*>(SpinButton1Down)})
        spin->installEventFilter(this);
}

// Sees the events of the number box and its two buttons before they do. An arrow pressed with
// Shift or Ctrl is left to the widget.
bool Form6::eventFilter(QObject* watched, QEvent* event)
{
    // Up and Down step the number as its spin buttons do, in the box and on the buttons, as in
    // a spin box; the number stays selected, so that a digit typed next replaces it.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->modifiers() == Qt::NoModifier) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            (key == Qt::Key_Up ? SpinButton1Up : SpinButton1Down)->click();
            if (watched == Text1)
                Text1->selectAll();
            // True ends the event here; otherwise the watched widget would act on the arrow as
            // well.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// One way only, from the rules to the widgets: it overwrites whatever was typed, so input has to
// be handed to the rules first.
void Form6::showFields()
{
    const Form6Fields& f = rules_.f;
    Text1->setText(QString::fromStdString(f.caseNumber));
    Label7->setText(QString::fromStdString(f.createdOn));
    Label8->setText(QString::fromStdString(f.surveyYear));
    Label9->setText(QString::fromStdString(f.mainRiver));
    Label10->setText(QString::fromStdString(f.rangeStart));
    Label11->setText(QString::fromStdString(f.rangeEnd));
    Label16->setText(QString::fromStdString(f.sectionKind));
    Text2->setText(QString::fromStdString(f.memo));
    CalcCheck->setChecked(f.CalcCheck);
    CalcCheck->setEnabled(f.CalcCheckEnabled);
    Label17->setText(QString::fromStdString(f.status));
}

// Fills the form from the loaded data and returns what the rules reported; the widgets are
// refreshed in either case.
bool Form6::Fm6_Disp()
{
    const bool filled = rules_.Fm6_Disp();
    // The number is announced to the rules even when it has not changed, and before showFields, so
    // that fields they adjust for it are drawn. An empty field falls back to the rules' CaseNo.
    rules_.CaseNumberChanged(rules_.f.caseNumber.empty() ? std::to_string(rules_.CaseNo) : rules_.f.caseNumber);
    showFields();
    return filled;
}

// Runs at each showing. Only the check box is copied again after Form_Activate; the number and
// memo stay as they are in their boxes.
void Form6::showEvent(QShowEvent* event)
{
    rules_.Form_Activate();
    CalcCheck->setChecked(rules_.f.CalcCheck);
    CalcCheck->setEnabled(rules_.f.CalcCheckEnabled);
    QWidget::showEvent(event);
}

// Hands the memo, the check box and the number to the rules before Ok, which works from their
// fields and not from the widgets.
void Form6::Command1_Click()
{
    rules_.f.memo = Text2->text().toStdString();
    rules_.f.CalcCheck = CalcCheck->isChecked();
    rules_.CaseNumberChanged(Text1->text().toStdString());
    if (rules_.Ok() == Form6Rules::Outcome::StaysOpen)
        showFields();
    else
        hide();
}

// Builds the grid with its columns already sized. The rows come later, from Fm5_GDisp.
fdlgOpenBkup::fdlgOpenBkup(fdlgOpenBkupRules& rules, QWidget* parent) : QDialog(parent), rules_(rules)
{
    setWindowTitle("バックアップデータベースより読み込み");
    auto* layout = new QVBoxLayout(this);
    Grid1 = new QTableWidget(fdlgOpenBkupRules::kVisibleRows, fdlgOpenBkupRules::kColumns);
    // Every column a user sees is named: the range's two ends and the kind have headings of
    // their own, and the non-uniform flow column reads as one word.
    Grid1->setHorizontalHeaderLabels({"ｹｰｽ番号", "作成日付", "測量年度", "本川河川名", "区間始点", "区間終点", "種類", "メモ",
                                      "不等流", "流下能力", ""});
    Grid1->verticalHeader()->hide();
    Grid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid1->setSelectionMode(QAbstractItemView::SingleSelection);
    // Never narrower than a heading, so none is clipped; the last column stays hidden.
    for (int c = 0; c < fdlgOpenBkupRules::kColumns; ++c)
        Grid1->setColumnWidth(c, c + 1 == fdlgOpenBkupRules::kColumns
                                     ? 1
                                     : std::max(TwipsToPixels(fdlgOpenBkupRules::kWidths[c]),
                                                Grid1->horizontalHeader()->sectionSizeHint(c)));
    // Room for the heading and the visible rows, with 2 pixels for the frame. It is a minimum, so
    // the grid can still grow with the window.
    Grid1->setMinimumHeight(Grid1->horizontalHeader()->height() + fdlgOpenBkupRules::kVisibleRows * Grid1->rowHeight(0) + 2);
    // Needs the column widths set above, since it adds them up.
    fitWidth();
    layout->addWidget(Grid1, 1);
    Command1 = new QPushButton("ＯＫ");
    Command1->setDefault(true);
    Command2 = new QPushButton("キャンセル");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Command1);
    buttons->addWidget(Command2);
    layout->addLayout(buttons);

    // The case drawn as chosen, by the keys or a click, is the one ＯＫ opens: a row below the
    // last case, or a choice undone, draws the case chosen before again.
    choicelists::FollowChoice(*Grid1, "fdlgOpenBkup.Grid1_Click", [this](int row) {
        // showRows changes the selection while it fills the grid; without this guard those changes
        // would reach the rules as choices.
        if (filling_)
            return;
        // The rules decide whether the row counts, and the grid then draws their answer. With
        // three cases and the second chosen, a click on the sixth row leaves the second selected.
        rules_.SelChange(row);
        if (rules_.highlight)
            Grid1->selectRow(rules_.chosenRow);
        else
            Grid1->clearSelection();
    });
    connect(Command1, &QPushButton::clicked, this, trappedslot::TrappedSlot("fdlgOpenBkup.Command1_Click", [this] {
                // The dialog closes only when the rules accept. A refusal with a case already
                // chosen leaves the focus where it is.
                if (rules_.Ok())
                    hide();
                else if (!rules_.highlight)
                    Grid1->setFocus(); // the refusal names the list: the keys go there to choose
            }));
    connect(Command2, &QPushButton::clicked, this, &QWidget::hide);
}

// Rebuilds the grid from the rules' rows. Afterwards no row is selected, whatever was chosen
// before.
void fdlgOpenBkup::showRows()
{
    filling_ = true;
    Grid1->clearContents();
    // The count follows the rules' rows, which may include blank ones below the last case.
    Grid1->setRowCount(int(rules_.rows.size()));
    for (int r = 0; r < int(rules_.rows.size()); ++r)
        for (int c = 0; c < fdlgOpenBkupRules::kColumns; ++c)
            Grid1->setItem(r, c, new QTableWidgetItem(QString::fromStdString(rules_.rows[r][c])));
    // Still under filling_, so that dropping the selection is not reported as a choice.
    Grid1->clearSelection();
    filling_ = false;
    // The dates as the grid's font draws them: the stored width cuts a whole date.
    const int stored = Grid1->columnWidth(1);
    // This sets the width outright and may narrow the column, hence the width noted beforehand.
    Grid1->resizeColumnToContents(1);
    // The larger of the two wins: 70 stored and 84 needed gives 84, while 60 needed leaves 70.
    Grid1->setColumnWidth(1, std::max(stored, Grid1->columnWidth(1)));
    // The date column may have grown since the constructor measured the grid.
    fitWidth();
}

void fdlgOpenBkup::fitWidth()
{
    // Every shown column in view, メモ included, and the caption whole in the title bar (its
    // buttons and margins take about as much as eight letters).
    int columns = 0;
    for (int c = 0; c < fdlgOpenBkupRules::kColumns; ++c)
        columns += Grid1->columnWidth(c);
    const QFontMetrics title(font());
    // Columns of 700 pixels, a frame of 1 and a scroll bar of 16 need 718; the caption decides
    // when it is wider. Setting this on the grid makes the dialog's layout keep to it.
    Grid1->setMinimumWidth(std::max(columns + 2 * Grid1->frameWidth() + style()->pixelMetric(QStyle::PM_ScrollBarExtent),
                                    title.horizontalAdvance(windowTitle()) + title.horizontalAdvance(QString(8, QChar(0x3000)))));
}

// The rules must load their rows first, as showRows only draws what they hold.
void fdlgOpenBkup::Fm5_GDisp()
{
    rules_.Fm5_GDisp();
    showRows();
}

// Private: ShowModal is the way in, and it adds the list's lines after construction.
fdlgBkupSel::fdlgBkupSel(fdlgBkupSelRules& rules, QWidget* parent) : QDialog(parent), rules_(rules)
{
    setWindowTitle("バックアップデータベース ケース選択");
    auto* layout = new QVBoxLayout(this);
    auto* cases = new CaseListBox;
    // The list belongs to the box around it, which the layout hands to the dialog, so this pointer
    // is good as long as the dialog is.
    lstBkup = cases->list;
    layout->addWidget(cases, 1);
    Command1 = new QPushButton("ＯＫ");
    Command1->setDefault(true);
    Command2 = new QPushButton("閉じる");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Command1);
    buttons->addWidget(Command2);
    layout->addLayout(buttons);
    connect(Command1, &QPushButton::clicked, this, trappedslot::TrappedSlot("fdlgBkupSel.Command1_Click", [this] {
                // Ok turns the row into a case number and stores it in caseNo_. When it refuses,
                // the dialog stays open for another choice.
                if (rules_.Ok(choicelists::ChosenRow(*lstBkup), caseNo_))
                    accept();
            }));
    connect(Command2, &QPushButton::clicked, this, &QDialog::reject);
}

// Writes caseNo only after ＯＫ; on the paths that return 0 the caller's value is untouched.
std::int16_t fdlgBkupSel::ShowModal(QWidget* parent, fdlgBkupSelRules& rules, std::int16_t& caseNo)
{
    // Loading comes before the dialog is built, so with nothing to choose no empty window appears.
    if (!rules.Load())
        return 0;
    fdlgBkupSel dialog(rules, parent);
    // Lines are added in the rules' order because Ok receives a row index and must find the same
    // case under it.
    for (const auto& line : rules.lines)
        dialog.lstBkup->addItem(QString::fromStdString(line));
    if (dialog.exec() != QDialog::Accepted)
        return 0;
    // Copied out here because the dialog is a local object and goes away on return.
    caseNo = dialog.caseNo_;
    return -1;
}
