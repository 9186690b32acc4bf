/*
 * Two dialogs that each show one water level record held by a rules object and hand the edits back
 * to it. Disp copies the record from the rules into the boxes, and edits are reported through
 * rules_.Changed(). A click on either button first copies the boxes back with take() and then asks
 * the rules to close or delete; the dialog hides when the answer is true and stays open otherwise.
 * The rules are held by reference and must outlive the dialog. Disp has to come before a click,
 * because take() overwrites what the rules hold.
 */
#include "valmora/features/forms/levelforms.h"
#include "shared/widgets/keyboard.h"
#include "shared/widgets/trappedslot.h"

#include "valmora/ground/formparts/formparts.h"
#include "valmora/shell/rules/formrules.h"
#include "platform/msg/msg.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QVBoxLayout>

#include <tuple>
#include <utility>

namespace {

// `owner` is both parent and context of the connection, so box and slot end with it. textChanged
// fires for text set by code as well as for typing.
QPlainTextEdit* reasonBox(QWidget* owner, const std::function<void()>& changed)
{
    auto* box = new QPlainTextEdit(owner);
    QObject::connect(box, &QPlainTextEdit::textChanged, owner, trappedslot::TrappedSlot("reasonBox_Change", changed));
    return box;
}

void setReason(QPlainTextEdit* box, const std::string& text)
{
    // Filling the box is no change of the record.
    const QSignalBlocker quiet(box);
    // Unblocked, this call would reach rules_.Changed() and mark a record as edited that was only
    // just shown. The blocker lets signals through again on return.
    box->setPlainText(QString::fromStdString(text));
}

// 閉じる and 削除 side by side in `row`: a click takes the boxes, runs its action under the
// hourglass and the error trap naming `form`, and hides the dialog when the action says so.
std::pair<QPushButton*, QPushButton*> closeAndDelete(QWidget* dialog, const std::string& form, QGridLayout* g, int row,
                                                     const std::function<void()>& take,
                                                     const std::function<bool()>& close,
                                                     const std::function<bool()>& remove)
{
    auto* closeButton = new QPushButton("閉じる");
    auto* deleteButton = new QPushButton("削除");
    // The buttons were made without a parent; the layout hands them to the dialog it is installed
    // on, which then deletes them.
    g->addWidget(deleteButton, row, 1);
    g->addWidget(closeButton, row, 2);
    // The binding copies each pair, and the slot captures `take` and `action` by value. It must
    // not hold the reference parameters, because clicks come long after this function has
    // returned.
    for (auto [button, action] : {std::pair(closeButton, close), std::pair(deleteButton, remove)})
        QObject::connect(button, &QPushButton::clicked, dialog,
                         trappedslot::TrappedSlot(form + (button == closeButton ? ".Command1_Click" : ".Command2_Click"),
                                              [dialog, take, action] {
            // Taken before the action, so that closing or deleting works with the text now in the
            // boxes and not with what Disp loaded.
            take();
            if (formparts::busy(action))
                dialog->hide();
        }));
    // The order counts: both callers tie the first to Command1 and the second to Command2, the one
    // SetEditMode disables.
    return {closeButton, deleteButton};
}

} // namespace

// Layout rows: river and distance from row 0, the two levels on 2 and 3, the reason's caption on
// 4, its box across three columns on 5, the buttons on 6. A new row moves the ones below it.
fdlgKonsekiSuii::fdlgKonsekiSuii(fdlgKonsekiSuiiRules& rules, QWidget* parent) : QWidget(parent), rules_(rules)
{
    setWindowTitle("痕跡水位情報");
    const auto changed = [this] { rules_.Changed(); };
    auto* g = new QGridLayout(this);
    Label3 = formparts::whiteBox();
    Text1 = formparts::numberBox(this, changed);
    keyboard::NameBox(*Text1, std::string("距離"));
    formparts::RiverAndDistanceRows(g, 0, Label3, 2, Text1);
    const char* labels[] = {"左岸痕跡水位", "右岸痕跡水位"};
    // The index joins label, box and entry: i = 1 is the right bank, on row 3, and Disp fills it
    // from entries[1].
    for (std::size_t i = 0; i < 2; ++i) {
        Text2[i] = formparts::numberBox(this, changed);
        keyboard::NameBox(*Text2[i], std::string(labels[i]));
        g->addWidget(new QLabel(labels[i]), 2 + int(i), 0);
        g->addWidget(Text2[i], 2 + int(i), 1);
        g->addWidget(new QLabel("ｍ"), 2 + int(i), 2);
    }
    g->addWidget(new QLabel("発生理由"), 4, 0);
    Reason = reasonBox(this, changed);
    g->addWidget(Reason, 5, 0, 1, 3);
    std::tie(Command1, Command2) = closeAndDelete(
        this, "fdlgKonsekiSuii", g, 6, [this] { take(); }, [this] { return rules_.Close(); }, [this] { return rules_.Delete(); });
    formparts::FixedBorder(*this);
}

// entries[0] is the left level, entries[1] the right one and entries[2] the reason. take() uses
// the same indexes, so change both together. The river is shown here but not taken back.
void fdlgKonsekiSuii::Disp()
{
    Label3->setText(QString::fromStdString(rules_.river));
    Text1->setText(QString::fromStdString(rules_.distance));
    Text2[0]->setText(QString::fromStdString(rules_.entries[0]));
    Text2[1]->setText(QString::fromStdString(rules_.entries[1]));
    setReason(Reason, rules_.entries[2]);
}

// 閉じる is left enabled, so the dialog can be closed in display mode too. Read-only boxes still let
// their text be selected and copied.
void fdlgKonsekiSuii::SetEditMode(bool edit)
{
    for (QLineEdit* box : {Text1, Text2[0], Text2[1]})
        box->setReadOnly(!edit);
    Reason->setReadOnly(!edit);
    Command2->setEnabled(edit);
}

// Writes the fields without calling Changed(), so a click on a button does not by itself count as
// an edit.
void fdlgKonsekiSuii::take()
{
    rules_.distance = Text1->text().toStdString();
    rules_.entries[0] = Text2[0]->text().toStdString();
    rules_.entries[1] = Text2[1]->text().toStdString();
    rules_.entries[2] = Reason->toPlainText().toStdString();
}

fdlgKansokuSuii::fdlgKansokuSuii(fdlgKansokuSuiiRules& rules, QWidget* parent) : QWidget(parent), rules_(rules)
{
    setWindowTitle("観測水位");
    const auto changed = [this] { rules_.Changed(); };
    auto* g = new QGridLayout(this);
    Label3 = formparts::whiteBox();
    Text1 = formparts::numberBox(this, changed);
    // SetEditMode leaves this box out, so the distance stays locked in edit mode as well.
    Text1->setReadOnly(true);
    formparts::RiverAndDistanceRows(g, 0, Label3, 2, Text1);
    // The kind is kept with the record but not offered: the frame stays hidden.
    Frame1 = new QGroupBox("種別");
    auto* kinds = new QVBoxLayout(Frame1);
    Option1[0] = new QRadioButton("水位");
    Option1[1] = new QRadioButton("ハイドロ");
    for (QRadioButton* option : Option1) {
        kinds->addWidget(option);
        connect(option, &QRadioButton::clicked, this, trappedslot::TrappedSlot("fdlgKansokuSuii.Option1_Click", changed));
    }
    // A default until Disp sets the kind of the record. setChecked emits toggled but not clicked,
    // so Changed() is not called.
    Option1[0]->setChecked(true);
    Frame1->hide();
    const std::pair<const char*, const char*> boxes[] = {
        {"発生日時", ""}, {"ピーク水位", "ｍ"}, {"データ数", ""}, {"インターバル", "分"}};
    for (std::size_t i = 0; i < 4; ++i) {
        // The date box gets 16, the number of characters in a date such as 2019/10/12 22:00.
        Text2[i] = formparts::numberBox(this, changed, i == 0 ? 16 : numbers::ShortestSingleLength);
        keyboard::NameBox(*Text2[i], std::string(boxes[i].first));
        g->addWidget(new QLabel(boxes[i].first), 2 + int(i), 0);
        g->addWidget(Text2[i], 2 + int(i), 1);
        g->addWidget(new QLabel(boxes[i].second), 2 + int(i), 2);
    }
    // The count is locked for good; SetEditMode passes over index 2 for the same reason.
    Text2[2]->setReadOnly(true);
    // Wide enough for the four-digit year: a right-aligned box cut on the left read
    // "19/10/12 22:00".
    Text2[0]->setMinimumWidth(Text2[0]->fontMetrics().horizontalAdvance(QStringLiteral("0000/00/00 00:00")) + 16);
    // Enter checks the date at once. On a non-zero result the box keeps what was typed, to be
    // corrected; on zero it shows the text as DateConv left it.
    connect(Text2[0], &QLineEdit::returnPressed, this, trappedslot::TrappedSlot("fdlgKansokuSuii.Text2_KeyPress", [this] {
        std::string date = Text2[0]->text().toStdString();
        if (DateConv(date) != 0) {
            msg::box("発生日時を正しく入力してください。", msg::OkOnly, std::string(10, ' '));
            return;
        }
        Text2[0]->setText(QString::fromStdString(date));
    }));
    g->addWidget(new QLabel("発生理由"), 6, 0);
    Reason = reasonBox(this, changed);
    g->addWidget(Reason, 7, 0, 1, 3);
    g->addWidget(new QLabel("水位"), 0, 3);
    Grid1 = new QTableWidget(10, 1);
    Grid1->horizontalHeader()->hide();
    Grid1->verticalHeader()->hide();
    Grid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid1->setSelectionMode(QAbstractItemView::NoSelection);
    Grid1->setColumnWidth(0, TwipsToPixels(2400));
    Grid1->setFixedWidth(TwipsToPixels(2400) + 2 * Grid1->frameWidth() + 20);
    // Ten rows fit; a longer series scrolls, as Disp changes the row count but not the height.
    Grid1->setFixedHeight(Grid1->verticalHeader()->defaultSectionSize() * 10 + 2 * Grid1->frameWidth());
    g->addWidget(Grid1, 1, 3, 7, 1);
    // The date is written back whether or not the close succeeded, so after a refusal the box
    // still agrees with entries[0].
    const auto close = [this] {
        const bool closed = rules_.Close();
        // The check normalises the date.
        Text2[0]->setText(QString::fromStdString(rules_.entries[0]));
        return closed;
    };
    std::tie(Command1, Command2) =
        closeAndDelete(this, "fdlgKansokuSuii", g, 8, [this] { take(); }, close, [this] { return rules_.Delete(); });
    formparts::FixedBorder(*this);
}

void fdlgKansokuSuii::Disp()
{
    Label3->setText(QString::fromStdString(rules_.river));
    Text1->setText(QString::fromStdString(rules_.distance));
    {
        // Both off is a kind of its own: the exclusive group would refuse it.
        const QSignalBlocker a(Option1[0]), b(Option1[1]);
        for (QRadioButton* option : Option1)
            option->setAutoExclusive(false);
        Option1[0]->setChecked(rules_.levelOption);
        Option1[1]->setChecked(rules_.hydroOption);
        // Exclusive again, so that a click on one option switches the other off.
        for (QRadioButton* option : Option1)
            option->setAutoExclusive(true);
    }
    for (std::size_t i = 0; i < 4; ++i)
        Text2[i]->setText(QString::fromStdString(rules_.entries[i]));
    setReason(Reason, rules_.entries[4]);
    Grid1->clearContents();
    // The row count follows the series, so a shorter one leaves no rows of the record shown
    // before.
    Grid1->setRowCount(int(rules_.grid.size()));
    for (int r = 0; r < int(rules_.grid.size()); ++r) {
        auto* cell = new QTableWidgetItem(QString::fromStdString(rules_.grid[std::size_t(r)]));
        cell->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        Grid1->setItem(r, 0, cell);
    }
    // With an empty series there is no such cell, and none becomes current.
    Grid1->setCurrentCell(0, 0);
}

void fdlgKansokuSuii::SetEditMode(bool edit)
{
    for (QLineEdit* box : {Text2[0], Text2[1], Text2[3]})
        box->setReadOnly(!edit);
    Reason->setReadOnly(!edit);
    for (QRadioButton* option : Option1)
        option->setEnabled(edit);
    Grid1->setEnabled(edit);
    Command2->setEnabled(edit);
}

// The series in Grid1 is not taken back, as it cannot be edited here. The locked count goes back
// as it was shown.
void fdlgKansokuSuii::take()
{
    rules_.levelOption = Option1[0]->isChecked();
    rules_.hydroOption = Option1[1]->isChecked();
    for (std::size_t i = 0; i < 4; ++i)
        rules_.entries[i] = Text2[i]->text().toStdString();
    rules_.entries[4] = Reason->toPlainText().toStdString();
}
