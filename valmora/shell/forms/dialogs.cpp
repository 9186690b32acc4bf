/*
 * Builds the small input dialogs and carries their button clicks into public result fields, the
 * view or a callback. Texts and options are judged by the rules in formrules.h, so the forms only
 * decide whether to close, stay open or pass a value on. The OK handlers store their result before
 * they close the dialog, and the number dialogs treat a text that does not convert differently:
 * fdlgDbl stays open, ListEditForm warns and closes.
 */
#include "valmora/shell/forms/dialogs.h"
#include "shared/widgets/keyboard.h"
#include "shared/widgets/trappedslot.h"

#include "valmora/shell/rules/formrules.h"
#include "shared/common/profile.h"
#include "valmora/shell/rules/screens.h"

#include <QButtonGroup>
#include <QFocusEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

#include "platform/msg/msg.h"

namespace {

// OK (default) and cancel buttons in a row at the bottom right.
QHBoxLayout* buttonRow(QPushButton* ok, QPushButton* cancel)
{
    // The default button also answers the Enter key.
    ok->setDefault(true);
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(ok);
    row->addWidget(cancel);
    return row;
}

} // namespace

namespace basControlTool {
void TextSelectAll(QLineEdit* box) { box->setSelection(0, int(box->text().size())); }

void SelectAllLineEdit::focusInEvent(QFocusEvent* event)
{
    // The selection waits for a zero timer because a mouse press that gives the focus is handled
    // after this event and would set the cursor, undoing a selection made here. With the box as
    // context, the timer call is dropped if the box is gone by then.
    QLineEdit::focusInEvent(event);
    // Given back, the box keeps its cursor; entered afresh, typing replaces its value.
    if (!keyboard::ComesBack(*this, event->reason()))
        QTimer::singleShot(0, this, [this] { TextSelectAll(this); });
}
} // namespace basControlTool

fdlgOpenSelect::fdlgOpenSelect(QWidget* parent) : QDialog(parent)
{
    setWindowTitle("読み込み");
    auto* frame = new QGroupBox(this);
    auto* frameLayout = new QVBoxLayout(frame);
    // Both radio buttons have the frame as parent, which makes them exclusive without a button
    // group.
    Option1[0] = new QRadioButton("河道ﾃﾞｰﾀﾍﾞｰｽから読み込む", frame);
    Option1[1] = new QRadioButton("ﾊﾞｯｸｱｯﾌﾟﾃﾞｰﾀﾍﾞｰｽから読み込む", frame);
    Option1[0]->setChecked(true);
    frameLayout->addWidget(Option1[0]);
    frameLayout->addWidget(Option1[1]);
    auto* ok = cmdOK = new QPushButton("OK", this);
    auto* cancel = cmdCancel = new QPushButton("ｷｬﾝｾﾙ", this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(frame);
    layout->addLayout(buttonRow(ok, cancel));
    connect(ok, &QPushButton::clicked, this, trappedslot::TrappedSlot("fdlgOpenSelect.ok_Click", [this] {
        // Set before accept, so the results are in place when a modal call returns. -1 means OK;
        // Selected changes only here and keeps its value on cancel.
        Ok = -1;
        Selected = Option1[0]->isChecked() ? 0 : 1;
        hide();
        accept();
    }));
    connect(cancel, &QPushButton::clicked, this, trappedslot::TrappedSlot("fdlgOpenSelect.cancel_Click", [this] {
        // Needed when the same dialog is shown again after an OK, which left -1 here.
        Ok = 0;
        hide();
        reject();
    }));
}

frmPitch::frmPitch(QWidget* parent, clsView& view, std::function<void()> redraw) : QDialog(parent)
{
    setWindowTitle("距離ピッチ");
    const char* captions[] = {"1", "2", "3", "5", "10"};
    auto* options = new QHBoxLayout;
    // The group's ids 0 to 4 are the option indexes that frmPitchRules converts, so captions,
    // buttons and rules must keep the same order.
    auto* group = new QButtonGroup(this);
    for (int i = 0; i < 5; ++i) {
        optPitch[i] = new QRadioButton(captions[i], this);
        group->addButton(optPitch[i], i);
        options->addWidget(optPitch[i]);
    }
    // A pitch without a button of its own, such as 4, checks the first option.
    optPitch[frmPitchRules::OptionOf(view.KyoriPitch())]->setChecked(true);
    auto* ok = cmdOK = new QPushButton("OK", this);
    auto* cancel = cmdCancel = new QPushButton("キャンセル", this);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(options);
    layout->addLayout(buttonRow(ok, cancel));
    // The view is held by reference and must outlive the dialog; redraw is copied.
    connect(ok, &QPushButton::clicked, this, trappedslot::TrappedSlot("frmPitch.cmdOK_Click", [this, group, &view, redraw] {
                // The pitch is stored and the dialog closed before redraw runs, so the drawing
                // sees the new pitch, and an error in it loses neither.
                view.KyoriPitch(frmPitchRules::PitchOf(group->checkedId()));
                hide();
                accept();
                if (redraw)
                    redraw();
            }));
    connect(cancel, &QPushButton::clicked, this, trappedslot::TrappedSlot("frmPitch.cancel_Click", [this] {
        hide();
        reject();
    }));
}

fdlgDbl::fdlgDbl(QWidget* parent) : QDialog(parent)
{
    setWindowTitle("入力");
    Label1 = new QLabel(this);
    Text1 = new basControlTool::SelectAllLineEdit(this);
    auto* ok = new QPushButton("OK(&O)", this);
    auto* cancel = new QPushButton("ｷｬﾝｾﾙ(&C)", this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(Text1);
    layout->addLayout(buttonRow(ok, cancel));
    connect(ok, &QPushButton::clicked, this, trappedslot::TrappedSlot("fdlgDbl.cmdOK_Click", [this] { Accept(); }));
    connect(cancel, &QPushButton::clicked, this, trappedslot::TrappedSlot("fdlgDbl.cancel_Click", [this] {
        blnOK = 0;
        hide();
        reject();
    }));
}

// Blocks in exec until the dialog closes; the caller then reads blnOK and mDoc1. blnOK is cleared
// first, so closing the window without OK counts as cancel. The box shows three decimals: for
// -12.3456 it holds -12.346, and OK on the untouched text returns that rounded number.
void fdlgDbl::ShowModal(double value, const QString& label, fdlgDblRules::Refusal refusal)
{
    refusal_ = std::move(refusal);
    blnOK = 0;
    mDoc1 = value;
    Label1->setText(label + ":");
    Text1->setText(QString::fromStdString(fdlgDblRules::ValueText(value)));
    exec();
}

void fdlgDbl::Accept()
{
    // A refused number has already had its box in here, so both kinds of failure simply leave the
    // dialog open with mDoc1 unchanged.
    auto number = fdlgDblRules::Accept(Text1->text().toStdString(), refusal_);
    if (!number)
        return; // stays open: no message for a text that is no number
    mDoc1 = *number;
    blnOK = -1;
    hide();
    accept();
}

ListEditForm::ListEditForm(QWidget* parent, std::function<void(int, int, const QString&)> write,
                           fdlgDblRules::Refusal refusal)
    : QDialog(parent), write_(std::move(write)), refusal_(std::move(refusal))
{
    setWindowTitle("結果リスト編集");
    // The form deletes itself, so it must be created with new and not used after it has closed.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* label = new QLabel("値を入力してください。", this);
    Text1 = new QLineEdit(this);
    auto* ok = new QPushButton("OK", this);
    auto* cancel = new QPushButton("ｷｬﾝｾﾙ", this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(Text1);
    layout->addLayout(buttonRow(ok, cancel));
    connect(ok, &QPushButton::clicked, this, trappedslot::TrappedSlot("ListEditForm.cmdOK_Click", [this] { Accept(); }));
    connect(cancel, &QPushButton::clicked, this, &QDialog::close);
}

// The owner sets Grd_Txt before this call. Without a parent window the form is not moved.
void ListEditForm::Load()
{
    if (parentWidget()) {
        const QWidget* main = parentWidget()->window();
        // The size has to be settled first, since the centring below uses the form's height and
        // width.
        adjustSize();
        const auto place = screens::CenterInMdi(main->height() * TwipsPerPixel, main->width() * TwipsPerPixel,
                                                 height() * TwipsPerPixel, width() * TwipsPerPixel);
        // The centred place is in twips relative to the main window; its top left corner turns it
        // into a screen position.
        move(main->geometry().topLeft() + QPoint(TwipsToPixels(place.left), TwipsToPixels(place.top)));
    }
    Text1->setText(Grd_Txt);
}

// Converts the text once without the refusal, to tell a text that is no number from a refused
// number. The cells get the text as typed, not the converted value. Column 4 with rows 2 to 4
// gives three writes; a start row after the end row gives none.
void ListEditForm::Accept()
{
    const std::string text = Text1->text().toStdString();
    if (!fdlgDblRules::Accept(text))
        msg::box("数値を入力してください。", msg::Exclamation, std::string("警告"));
    else if (!fdlgDblRules::Accept(text, refusal_))
        return; // stays open for another value after the refusal's box
    else if (ListEditRules::WritesColumn(Col_Pos))
        for (int row = StartRow_Pos; row <= EndRow_Pos; ++row)
            write_(row, Col_Pos, Text1->text());
    // Also reached after the warning and for a column that may not be written; no cell has changed
    // then.
    close();
}
