/*
 * Cross sections are read from data files and edited here, down to their single points. The
 * reading dialog collects a path, river, replace flag and year for its rules object, which calls
 * back into the dialog to show a log or ask for a year. The section editor form shows one record
 * and sends typed boxes to its editor; its point button opens a second editor on that record's
 * points. Commands run through busy(), and their result decides how much of the form is filled
 * again. The small derived classes pass their arguments on to these bases.
 */
#include "pellock/forms/sectionforms.h"
#include "shared/widgets/choicelists.h"
#include "shared/widgets/keyboard.h"
#include "shared/widgets/trappedslot.h"

#include "pellock/forms/NendoForm.h"
#include "pellock/forms/editorsupport.h"
#include "pellock/forms/formsupport.h"
#include "shared/widgets/hourglass.h"
#include "shared/widgets/logviewer.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QFont>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

using pellock::sections::SectionKind;
using pellockforms::Q;
using pellockforms::S;

namespace {

// Runs a command under the hourglass.
template <class Run>
auto busy(Run run)
{
    // The guard needs a name: an unnamed temporary would be destroyed before run() starts. As a
    // local it lasts until run() has returned or thrown.
    const Hourglass hourglass;
    return run();
}

} // namespace

// Both callbacks are stored in rules_ and capture this, so they are valid just as long as the
// dialog. presentModal is captured by value because the callback runs after the constructor's
// parameter is gone.
SectionReadDialog::SectionReadDialog(pellock::PellockState& state, SectionKind kind, ModalRunner presentModal,
                                     QWidget* parent)
    : QDialog(parent), state_(state),
      rules_(
          state, kind,
          [this](const std::string& log) {
              // show() returns at once, so the rules continue while the log is open. The dialog is
              // the viewer's parent and frees it at the latest when it is destroyed itself.
              auto* viewer = new LogViewer(log, this);
              viewer->show();
          },
          [this, presentModal]() -> std::optional<std::int16_t> {
              // The year is asked in the middle of a command running under busy(), so the wait
              // cursor is lifted for the question. One cursor is taken off Qt's stack here and one
              // is put back after the form, which leaves the stack as deep as the guard in busy()
              // expects.
              QApplication::restoreOverrideCursor();
              NendoForm form(this);
              presentModal(form);
              QApplication::setOverrideCursor(Qt::WaitCursor);
              // presentModal must have run the form to its end before returning, because Year is
              // read straight afterwards from the local form.
              return form.Year;
          })
{
    pellockforms::DialogFrame(this, "データファイル読み込み");
    const bool plan = kind == SectionKind::Planned;
    auto* grid = new QGridLayout(this);
    const auto rows = pellockforms::AddImportRows(
        this, grid, plan ? QStringLiteral("計画河道断面データ読み込み") : QStringLiteral("現況河道断面データ読み込み"),
        state_.gstrLastDir, [this](const QString& path) { FileChosen(path); });
    // The widgets are created by AddImportRows. Their pointers are kept in members because
    // FileChosen() and the OK handler use them later.
    Label1 = rows.title, Text1 = rows.path, cmdSelect = rows.select, Check1 = rows.replace, Text2 = rows.river;
    Combo1 = new QComboBox(this);
    // The years found in the file are suggestions; another year can be typed, and currentText()
    // hands over either.
    Combo1->setEditable(true);
    cmdOK = new QPushButton(QStringLiteral("ＯＫ"), this);
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("閉じる"), this);
    cmdRivName = new QPushButton(QStringLiteral("河川名確認"), this);
    cmdRivName->hide();
    grid->addWidget(new QLabel(plan ? QStringLiteral("計画年度") : QStringLiteral("測量年度")), 4, 0);
    grid->addWidget(Combo1, 4, 1);
    grid->addWidget(cmdOK, 5, 1, Qt::AlignRight);
    grid->addWidget(cmdCancel, 5, 2);

    connect(cmdOK, &QPushButton::clicked, this, trappedslot::TrappedSlot("SectionReadDialog.cmdOK_Click", [this] {
        busy([this] {
            // The boxes are read at the click, so river and year may differ from what FileChosen()
            // proposed.
            rules_.cmdOK_Click(S(Text1->text()), S(Text2->text()), Check1->isChecked(), S(Combo1->currentText()));
            return 0;
        });
    }));
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    pellockforms::CentreOnScreen(this);
}

void SectionReadDialog::FileChosen(const QString& path)
{
    Text1->setText(path);
    // absolutePath() gives the folder without the file name: for /data/a.csv it is /data.
    state_.gstrLastDir = S(QFileInfo(path).absolutePath());
    const auto found = rules_.FileChosen(S(path));
    Text2->setText(Q(found.river));
    Combo1->clear();
    for (const auto& year : found.years)
        Combo1->addItem(Q(year));
    // Qt makes the first item current when items are added to an empty combo box. Resetting the
    // index and the edit text leaves the year blank, so a year is sent only after it has been
    // chosen or typed.
    Combo1->setCurrentIndex(-1);
    Combo1->setEditText({});
}

// The kind is fixed to Planned here, which gives the base dialog its planned title and year label
// and sets the kind its rules work with.
frmF3::frmF3(pellock::PellockState& state, ModalRunner presentModal, QWidget* parent)
    : SectionReadDialog(state, SectionKind::Planned, std::move(presentModal), parent)
{
}

// The counterpart for present sections: the base shows the survey year label instead.
fdlgDanmenPresentRead::fdlgDanmenPresentRead(pellock::PellockState& state, ModalRunner presentModal, QWidget* parent)
    : SectionReadDialog(state, SectionKind::Present, std::move(presentModal), parent)
{
}

SectionPointForm::SectionPointForm(pellock::sections::PointEditor& editor, QWidget* parent) : QDialog(parent), editor_(editor)
{
    pellockforms::DialogFrame(this, "座標");
    auto* grid = new QGridLayout(this);
    // The heading and the list share a fixed-width font, since the columns are lined up with
    // spaces within one string.
    const QFont fixed("Courier", 10);
    auto* heads = new QLabel(QStringLiteral("コード       距離  （m）  高さ  （m）   粗度係数"), this);
    heads->setFont(fixed);
    ListAllInfo = new QListWidget(this);
    ListAllInfo->setFont(fixed);
    ListAllInfo->setMinimumWidth(420);
    ComboCode = new QComboBox(this);
    ComboCode->setEditable(true);
    // The box is editable, so a code outside these five can be typed and reaches the editor as
    // text.
    ComboCode->addItems({"0", "1", "2", "3", "4"});
    TextKyori = pellockforms::ValueBox(this);
    TextTakasa = pellockforms::ValueBox(this);
    TextKeisuu = pellockforms::ValueBox(this);
    CommandOK = new QPushButton(QStringLiteral("閉じる"), this);
    CommandDelete = new QPushButton(QStringLiteral("削除"), this);
    CommandInsert = new QPushButton(QStringLiteral("挿入"), this);
    CommandUpdate = new QPushButton(QStringLiteral("更新"), this);
    grid->addWidget(heads, 0, 0, 1, 4);
    grid->addWidget(ListAllInfo, 1, 0, 1, 4);
    grid->addWidget(ComboCode, 2, 0);
    grid->addWidget(TextKyori, 2, 1);
    grid->addWidget(TextTakasa, 2, 2);
    grid->addWidget(TextKeisuu, 2, 3);
    auto* buttons = new QVBoxLayout;
    for (QPushButton* b : {CommandOK, CommandDelete, CommandInsert, CommandUpdate})
        buttons->addWidget(b);
    buttons->addStretch();
    grid->addLayout(buttons, 0, 4, 3, 1);

    // The row drawn as chosen, however chosen, is the one the boxes show; a choice undone
    // draws the shown point again.
    choicelists::FollowChoice(*ListAllInfo, "SectionPointForm.ListAllInfo_Click", [this](int row) {
        // Show() refills the list and the boxes itself. Reacting to rows during the refill would
        // call Select() on a half-filled list and could change the editor's chosen point.
        if (showing_)
            return;
        if (row < 0) {
            // The editor still holds the last chosen point, so its row is made current again
            // instead of leaving the list without a choice.
            ListAllInfo->setCurrentRow(int(editor_.Selected()));
            return;
        }
        // Select() has to come before Boxes(), which describes the point chosen in the editor.
        editor_.Select(row);
        const auto b = editor_.Boxes();
        ComboCode->setEditText(Q(b.code));
        TextKyori->setText(Q(b.distance));
        TextTakasa->setText(Q(b.height));
        TextKeisuu->setText(Q(b.roughness));
    });
    // A refused command changed nothing and keeps what was typed, so that it can be corrected.
    auto command = [this](auto run) {
        // run must return a bool, true when the editor accepted the command. It is copied into the
        // slot because the local lambda is gone when the button is clicked.
        return [this, run] {
            if (busy(run))
                Show();
        };
    };
    connect(CommandUpdate, &QPushButton::clicked, this, trappedslot::TrappedSlot("SectionPointForm.CommandUpdate_Click", command([this] { return editor_.Update(typed()); })));
    connect(CommandInsert, &QPushButton::clicked, this, trappedslot::TrappedSlot("SectionPointForm.CommandInsert_Click", command([this] { return editor_.Insert(typed()); })));
    connect(CommandDelete, &QPushButton::clicked, this, trappedslot::TrappedSlot("SectionPointForm.CommandDelete_Click", command([this] { return editor_.Delete(); })));
    // Closing does not call typed(), so text not yet sent with the update or insert button is
    // dropped.
    connect(CommandOK, &QPushButton::clicked, this, &QDialog::accept);
    // The boxes change the chosen point (更新), or make the first one (挿入): Return there does
    // that, never 閉じる over what was typed.
    keyboard::ReturnPresses({ComboCode, TextKyori, TextTakasa, TextKeisuu},
                            [this]() -> QAbstractButton* { return ListAllInfo->count() ? CommandUpdate : CommandInsert; });
    Show();
    pellockforms::CentreOnScreen(this);
}

void SectionPointForm::Show()
{
    // The blocker silences the list until the method returns, and showing_ covers the refill for
    // handlers reached in another way.
    const QSignalBlocker quiet(ListAllInfo);
    showing_ = true;
    ListAllInfo->clear();
    for (const auto& line : editor_.ListLines())
        ListAllInfo->addItem(Q(line));
    ListAllInfo->setCurrentRow(int(editor_.Selected()));
    showing_ = false;
    // The choice handler did nothing during the refill, so the boxes are filled here from the
    // point now selected.
    const auto b = editor_.Boxes();
    ComboCode->setEditText(Q(b.code));
    TextKyori->setText(Q(b.distance));
    TextTakasa->setText(Q(b.height));
    TextKeisuu->setText(Q(b.roughness));
}

pellock::sections::PointBoxes SectionPointForm::typed() const
{
    // The order is code, distance, height, roughness, matched to PointBoxes by position. All four
    // are text, so the compiler would not notice a swap.
    return {S(ComboCode->currentText()), S(TextKyori->text()), S(TextTakasa->text()), S(TextKeisuu->text())};
}

SectionEditorForm::SectionEditorForm(pellock::PellockState& state, pellock::sections::SectionEditor& editor,
                                     ModalRunner presentModal, QWidget* parent)
    : QDialog(parent), state_(state), editor_(editor), presentModal_(std::move(presentModal))
{
    const bool present = editor.Kind() == SectionKind::Present;
    pellockforms::DialogFrame(this, present ? "現況河道断面修正" : "計画河道断面修正");
    auto* grid = new QGridLayout(this);
    txtRiverName = pellockforms::RiverNameBox(this);
    TextKyori = pellockforms::ValueBox(this);
    TextKukanKyori = pellockforms::ValueBox(this);
    // Each box as its refusals name it.
    keyboard::NameBox(*TextKyori, "距離標");
    keyboard::NameBox(*TextKukanKyori, "区間距離");
    TextYear = new QLineEdit(this);
    keyboard::NameBox(*TextYear, "測量年度");
    TextYear->setMaxLength(4);
    TextSegment = new QLineEdit(this);
    TextSegment->setMaxLength(10);
    int row = 0;
    auto add = [&](const QString& label, QWidget* box, const QString& unit = {}) {
        // The first twelve entries fill the left block, columns 0 to 2, and later ones the right
        // block, columns 3 to 5. The counter value 13, for example, lands in grid row 1, column 3.
        // The button column stands at 6, clear of both blocks.
        const int column = row < 12 ? 0 : 3;
        const int at = row < 12 ? row : row - 12;
        grid->addWidget(new QLabel(label), at, column);
        grid->addWidget(box, at, column + 1);
        if (!unit.isEmpty())
            grid->addWidget(new QLabel(unit), at, column + 2);
        ++row;
    };
    add(QStringLiteral("河川名"), txtRiverName);
    add(QStringLiteral("距離"), TextKyori, QStringLiteral("km"));
    add(QStringLiteral("区間距離"), TextKukanKyori, QStringLiteral("m"));
    // A planned section has no year row, but its box still exists and is merely hidden, so Show()
    // and typed() can use it without a test.
    if (present)
        add(QStringLiteral("測量年度"), TextYear, QStringLiteral("年"));
    else
        TextYear->hide();
    add(present ? QStringLiteral("現況セグメント分類") : QStringLiteral("計画セグメント分類"), TextSegment);
    // The number and order of the value boxes come from BoxesOf() for this kind. Show() and
    // typed() pair them with the record's values by index alone, so Values must keep this order.
    for (const auto& box : pellock::sections::SectionEditor::BoxesOf(editor.Kind())) {
        Values.push_back(pellockforms::ValueBox(this));
        keyboard::NameBox(*Values.back(), box.name);
        add(Q(box.name), Values.back());
    }
    if (present) {
        cboKubunL = new QComboBox(this);
        cboKubunR = new QComboBox(this);
        // The position in the list is the stored bank code minus one: 芝 is 1, 土 2, 石 3 and ブロック 4.
        // Inserting or reordering entries would change the meaning of stored codes.
        for (QComboBox* list : {cboKubunL, cboKubunR})
            list->addItems({QStringLiteral("芝"), QStringLiteral("土"), QStringLiteral("石"), QStringLiteral("ブロック")});
        add(QStringLiteral("左岸構造区分"), cboKubunL);
        add(QStringLiteral("右岸構造区分"), cboKubunR);
    }
    cmdUp = new QPushButton(QStringLiteral("上流"), this);
    cmdDown = new QPushButton(QStringLiteral("下流"), this);
    cmdNew = new QPushButton(QStringLiteral("新規"), this);
    cmdRef = new QPushButton(QStringLiteral("修正"), this);
    cmdDel = new QPushButton(QStringLiteral("削除"), this);
    AllDel_Button = new QPushButton(QStringLiteral("一括削除"), this);
    cmdPoint = new QPushButton(QStringLiteral("座標"), this);
    cmdCancel = new QPushButton(QStringLiteral("閉じる"), this);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(new QLabel(QStringLiteral("移動：")));
    for (QPushButton* b : {cmdUp, cmdDown, cmdNew, cmdRef, cmdDel, AllDel_Button, cmdPoint, cmdCancel})
        buttons->addWidget(b);
    buttons->addStretch();
    grid->addLayout(buttons, 0, 6, 12, 1);

    // A refused command keeps the unbound boxes as typed; the bound ones show the record.
    auto command = [this](auto run) {
        // The command's result becomes the header argument of Show(). On false the river name,
        // distance, interval, year and bank lists are left alone, while the segment and value
        // boxes are filled from the record either way.
        return [this, run] { Show(busy(run)); };
    };
    // The comma drops whatever Up() returns and yields true, so a move refills the whole form,
    // even when the record stays the same.
    connect(cmdUp, &QPushButton::clicked, this, trappedslot::TrappedSlot("SectionEditorForm.cmdUp_Click", command([this] { return editor_.Up(), true; })));
    connect(cmdDown, &QPushButton::clicked, this, trappedslot::TrappedSlot("SectionEditorForm.cmdDown_Click", command([this] { return editor_.Down(), true; })));
    connect(cmdNew, &QPushButton::clicked, this, trappedslot::TrappedSlot("SectionEditorForm.cmdNew_Click", command([this] { return editor_.New(typed()); })));
    connect(cmdRef, &QPushButton::clicked, this, trappedslot::TrappedSlot("SectionEditorForm.cmdRef_Click", command([this] { return editor_.Modify(typed()); })));
    connect(cmdDel, &QPushButton::clicked, this, trappedslot::TrappedSlot("SectionEditorForm.cmdDel_Click", command([this] { return editor_.Delete(); })));
    connect(AllDel_Button, &QPushButton::clicked, this, trappedslot::TrappedSlot("SectionEditorForm.AllDel_Button_Click", [this] {
        // A successful deletion of everything closes the form. A refused one leaves it open
        // without a refill, so the typed text stays.
        if (busy([this] { return editor_.DeleteAll(); }))
            accept();
    }));
    connect(cmdPoint, &QPushButton::clicked, this, trappedslot::TrappedSlot("SectionEditorForm.cmdPoint_Click", [this] {
        // The segment and value boxes go back to the stored record before the points are opened,
        // so unsaved text in them is lost. The header boxes keep theirs.
        Show(false);
        // Without a record to hold the points there is nothing to open, and the click ends here.
        const auto id = editor_.PointsRecord();
        if (!id)
            return;
        // The point form borrows this local editor. The form is declared later and in an inner
        // scope, so it is gone first, provided presentModal returns after the form has finished.
        pellock::sections::PointEditor points(state_, editor_.Kind(), *id);
        points.Open();
        if (editor_.Kind() == SectionKind::Planned) {
            ZahyoForm form(points, this);
            presentModal_(form);
        } else {
            GenZahyou form(points, this);
            presentModal_(form);
        }
    }));
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    Show();
    pellockforms::CentreOnScreen(this);
}

void SectionEditorForm::Show(bool header)
{
    const auto b = editor_.Boxes();
    if (header) {
        pellockforms::ShowRiverName(txtRiverName, editor_.RiverName());
        TextKyori->setText(Q(b.distance));
        TextKukanKyori->setText(Q(b.interval));
        TextYear->setText(Q(b.year));
        // The bank lists are made for present sections alone, so their pointer tells whether there
        // is anything to fill.
        if (cboKubunL) {
            // Without a record both lists stand on "芝".
            const bool shown = editor_.Model().HasCurrent();
            // The code is one higher than the index: code 3 selects index 2, which is 石. Code 0
            // gives -1, which leaves the list without a choice, and typed() turns that back into
            // 0.
            cboKubunL->setCurrentIndex(shown ? b.leftBank - 1 : 0);
            cboKubunR->setCurrentIndex(shown ? b.rightBank - 1 : 0);
        }
    }
    TextSegment->setText(Q(b.segment));
    for (std::size_t i = 0; i < Values.size(); ++i)
        Values[i]->setText(i < b.values.size() ? Q(b.values[i]) : QString());
}

pellock::sections::SectionBoxes SectionEditorForm::typed() const
{
    pellock::sections::SectionBoxes b;
    b.distance = S(TextKyori->text());
    b.interval = S(TextKukanKyori->text());
    b.year = S(TextYear->text());
    b.segment = S(TextSegment->text());
    // The values are appended in the order in which the constructor made the boxes, and blank
    // boxes are sent as empty text so that later values keep their index.
    for (QLineEdit* box : Values)
        b.values.push_back(S(box->text()));
    // For a planned section the bank codes keep whatever SectionBoxes starts them with.
    if (cboKubunL) {
        b.leftBank = cboKubunL->currentIndex() + 1;
        b.rightBank = cboKubunR->currentIndex() + 1;
    }
    return b;
}

// Unlike the reading dialogs, this class does not fix a kind. The base asks the editor for it, so
// the caller must pass an editor for planned sections; nothing here checks that.
KeiDuzozForm::KeiDuzozForm(pellock::PellockState& state, pellock::sections::SectionEditor& editor, ModalRunner presentModal,
                           QWidget* parent)
    : SectionEditorForm(state, editor, std::move(presentModal), parent)
{
}

// The same pass-through for present sections: the year row and bank lists appear because the
// editor's Kind() is Present, not because of this class.
frmGenDuzoz::frmGenDuzoz(pellock::PellockState& state, pellock::sections::SectionEditor& editor, ModalRunner presentModal,
                         QWidget* parent)
    : SectionEditorForm(state, editor, std::move(presentModal), parent)
{
}
