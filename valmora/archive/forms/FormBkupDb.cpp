/*
 * Two windows turn clicks into calls on the rules objects and show what comes back. The archive
 * list writes a case to an .lzh file, deletes a case, or picks an archive to read; the number
 * dialog then asks which case to read it into and runs the import. The chosen path passes between
 * them through the shared rules, not through the dialog. Rows are matched to case numbers by
 * position alone, so FormInit has to run before a row is used, and ShowLines after the rules
 * refill their lines.
 */
#include "valmora/archive/forms/FormBkupDb.h"
#include "shared/widgets/keyboard.h"
#include "shared/widgets/trappedslot.h"

#include "valmora/cases/forms/caselist.h"
#include "shared/widgets/hourglass.h"
#include "platform/files/discard.h"
#include "platform/msg/msg.h"
#include "platform/msg/savefile.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {


} // namespace

FormBkupDb::FormBkupDb(FormBkupDbRules& rules, QWidget* parent) : QWidget(parent), rules_(rules)
{
    setWindowTitle("バックアップデータベース処理");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel("バックアップデータベース一覧"));
    auto* cases = new CaseListBox;
    // List1 only points into the CaseListBox, which the layout hands to this window to own.
    List1 = cases->list;
    layout->addWidget(cases, 1);
    auto* buttons = new QHBoxLayout;
    WriteFile = new QPushButton("ファイルに書く");
    ReadFile = new QPushButton("ファイルから読む");
    Delete = new QPushButton("削除");
    CloseButton = new QPushButton("閉じる");
    for (auto* b : {WriteFile, ReadFile, Delete, CloseButton})
        buttons->addWidget(b);
    layout->addLayout(buttons);

    InpCaseNo = new FormInpCaseNo(caseNo_, rules_, *this);

    connect(WriteFile, &QPushButton::clicked, this, trappedslot::TrappedSlot("FormBkupDb.WriteFile_Click", [this] { WriteFile_Click(); }));
    connect(ReadFile, &QPushButton::clicked, this, trappedslot::TrappedSlot("FormBkupDb.ReadFile_Click", [this] { ReadFile_Click(); }));
    connect(Delete, &QPushButton::clicked, this, trappedslot::TrappedSlot("FormBkupDb.Delete_Click", [this] { Delete_Click(); }));
    connect(CloseButton, &QPushButton::clicked, this, &QWidget::hide);
}

void FormBkupDb::FormInit()
{
    // The rules rebuild their lines and case numbers together, so row 0 of List1 stands for the
    // first case number they hold.
    rules_.FormInit();
    ShowLines();
}

void FormBkupDb::ShowLines()
{
    // Clearing drops the current row too, so a position from before a delete or import is not
    // carried over to another case.
    List1->clear();
    for (const auto& line : rules_.lines)
        List1->addItem(QString::fromStdString(line));
}

void FormBkupDb::WriteFile_Click()
{
    // With no current row this is -1: the save dialog is skipped and the rules, given -1, show the
    // box that says nothing is selected.
    const int selected = List1->currentRow();
    // The dialog starts without a name: a typed wildcard would be taken for one.
    const std::string path = selected < 0 ? std::string() : msg::saveFileName({{}, "", "*.lzh;;*.*", true, "lzh"});
    // An empty path with a row chosen is a cancel and ends without a box.
    if (selected >= 0 && path.empty())
        return;
    bool written = false;
    {
        const Hourglass hourglass;
        written = rules_.WriteFile_Click(selected, path);
    }
    // A refusal or a failed archive has shown its box; the list is as it was.
    if (written)
        msg::box("ファイルへの書き込みが終了しました。", msg::Information);
}

void FormBkupDb::ReadFile_Click()
{
    const std::string path = msg::openFileName({{}, "*.lzh", "*.lzh;;*.*"});
    if (path.empty())
        return;
    // The path waits in the rules while the modeless dialog is open; choosing another archive
    // before OK replaces it.
    rules_.chosenArchive = path;
    InpCaseNo->show();
}

void FormBkupDb::Delete_Click()
{
    {
        const Hourglass hourglass;
        discard(rules_.Delete_Click(List1->currentRow()), DiscardReason::AlreadyReported);
    }
    // The rules refill their lines only after a completed delete; after a refusal or a No the same
    // rows are drawn again.
    ShowLines();
}

FormInpCaseNo::FormInpCaseNo(FormInpCaseNoRules& rules, FormBkupDbRules& list, FormBkupDb& owner)
    : QDialog(&owner, Qt::Dialog), rules_(rules), list_(list), owner_(owner)
{
    setWindowTitle("ケース番号入力");
    setModal(false);
    // Set before textChanged is connected, so filling the field does not call back into the rules.
    Text1 = new QLineEdit(QString::fromStdString(rules_.caseNumber));
    keyboard::NameBox(*Text1, "ケース番号");
    Text1->setAlignment(Qt::AlignRight);
    // Two characters are enough for 30 but also let 31 to 99 through; Ok in the rules refuses
    // those.
    Text1->setMaxLength(2);
    SpinButton1Up = new QToolButton;
    SpinButton1Up->setArrowType(Qt::UpArrow);
    SpinButton1Down = new QToolButton;
    SpinButton1Down->setArrowType(Qt::DownArrow);
    Command1 = new QPushButton("OK");
    Command1->setDefault(true);
    Command2 = new QPushButton("ｷｬﾝｾﾙ");
    auto* layout = new QVBoxLayout(this);
    auto* number = new QHBoxLayout;
    number->addWidget(new QLabel("ケース番号:"));
    number->addWidget(Text1);
    number->addWidget(SpinButton1Up);
    number->addWidget(SpinButton1Down);
    layout->addLayout(number);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Command1);
    buttons->addWidget(Command2);
    layout->addLayout(buttons);

    connect(Text1, &QLineEdit::textChanged, this, trappedslot::TrappedSlot("FormInpCaseNo.Text1_Change", [this](const QString& t) { rules_.CaseNumberChanged(t.toStdString()); }));
    connect(SpinButton1Up, &QToolButton::clicked, this, trappedslot::TrappedSlot("FormInpCaseNo.SpinButton1Up_Click", [this] {
        rules_.SpinUp();
        // A changed text fires textChanged, which hands the same number back to the rules.
        Text1->setText(QString::fromStdString(rules_.caseNumber));
    }));
    connect(SpinButton1Down, &QToolButton::clicked, this, trappedslot::TrappedSlot("FormInpCaseNo.SpinButton1Down_Click", [this] {
        rules_.SpinDown();
        Text1->setText(QString::fromStdString(rules_.caseNumber));
    }));
    connect(Command1, &QPushButton::clicked, this, trappedslot::TrappedSlot("FormInpCaseNo.Command1_Click", [this] { Ok_Click(); }));
    connect(Command2, &QPushButton::clicked, this, &QWidget::hide);
}

void FormInpCaseNo::Ok_Click()
{
    FormInpCaseNoRules::Outcome outcome;
    {
        const Hourglass hourglass;
        outcome = rules_.Ok(list_);
    }
    // The rules have already shown why the number was refused, and the text stays to be corrected.
    if (outcome == FormInpCaseNoRules::Outcome::StaysOpen)
        return;
    hide();
    // The import stopped on an error and has shown its box; the archive list closes as well, its
    // rows not redrawn.
    if (outcome == FormInpCaseNoRules::Outcome::HidesAndUnloadsList) {
        owner_.close();
        return;
    }
    // After an import the rules hold fresh lines; after a refused case or a failed extraction they
    // are unchanged, and no closing box follows.
    owner_.ShowLines();
    if (outcome == FormInpCaseNoRules::Outcome::Imported)
        msg::box("ファイルからの読み込みが終了しました。", msg::Information);
}
