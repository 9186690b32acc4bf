/*
 * Builds the modal dialogs that edit riverbed condition sets: choosing a set by title, its
 * formulas and grain ranges, one single range, and its time settings. The widgets hold only text
 * and choices, while rules classes check and store them. Constructors fill the widgets from the
 * starting values; OK hands the widgets' contents to the rules and closes the dialog only if they
 * agree, so refused input stays on screen to be corrected. Table rows count from 0 and the rules'
 * current row from 1, so both directions convert.
 */
#include "valmora/calc/forms/kasyoforms.h"
#include "shared/widgets/trappedslot.h"
#include "shared/widgets/choicelists.h"
#include "shared/widgets/keyboard.h"

#include "valmora/calc/forms/buttonrow.h"
#include "shared/common/numbers.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// OK (default) and cancel on the right of a strip.
QHBoxLayout* okCancel(QDialog* dialog, const char* ok, const char* cancel, QPushButton*& okButton,
                      QPushButton*& cancelButton)
{
    // Cancel is wired here because it simply rejects. OK is handed back unconnected, since each
    // dialog must have its input checked before it may close.
    okButton = new QPushButton(QString::fromUtf8(ok), dialog);
    cancelButton = new QPushButton(QString::fromUtf8(cancel), dialog);
    okButton->setDefault(true);
    QObject::connect(cancelButton, &QPushButton::clicked, dialog, &QDialog::reject);
    return ButtonRow({okButton, cancelButton});
}

constexpr auto kFixed = Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint;

} // namespace

// ---- fdlgKasyoFile ----

fdlgKasyoFile::fdlgKasyoFile(QWidget* owner, KasyoFileRules& rules) : QDialog(owner, kFixed), rules_(rules)
{
    // The rules are held by reference and must outlive the dialog. They must already be filled for
    // new, open or save, as the caption, rows and title are read from them here.
    setWindowTitle(QString::fromStdString(rules.Caption()));
    ListView1 = new QTreeWidget(this);
    ListView1->setRootIsDecorated(false);
    ListView1->setHeaderLabels({QString::fromUtf8("タイトル"), QString::fromUtf8("河床変動計算結果")});
    ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListView1->setMinimumWidth(480);
    // The title column gets 0.9 * 480 * 3 / 4 = 324 of the list's minimum 480 pixels, leaving the
    // rest to the result column.
    ListView1->setColumnWidth(0, int(0.9 * 480 * 3 / 4));
    for (const auto& row : rules.Rows())
        ListView1->addTopLevelItem(
            new QTreeWidgetItem({QString::fromStdString(row.title), QString::fromStdString(row.run == Module3::RunMark::None ? "×" : Module3::RunMarkText(row.run))}));
    txtTitle = new QLineEdit(QString::fromStdString(rules.TitleBox), this);
    txtTitle->setMaxLength(255);
    auto* title = new QHBoxLayout;
    title->addWidget(new QLabel(QString::fromUtf8("ﾀｲﾄﾙ:"), this));
    title->addWidget(txtTitle, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(ListView1, 1);
    layout->addLayout(title);
    layout->addLayout(okCancel(this, "OK", "ｷｬﾝｾﾙ", cmdOK, cmdCancel));
    // A set chosen with the keys is picked as one clicked: the title box names the set drawn
    // as chosen, and a choice undone takes its title back out.
    const auto picked = [this](int row) {
        // The typed title goes to the rules before the click and their answer comes back after it.
        // Without the first step, Click would work from an outdated title; without the last, the
        // box would not show the title the rules settled on.
        rules_.TitleBox = txtTitle->text().toStdString();
        rules_.Click(row);
        txtTitle->setText(QString::fromStdString(rules_.TitleBox));
    };
    choicelists::FollowChoice(*ListView1, "fdlgKasyoFile.ListView1_Click", picked);
    // A double click confirms like the OK button, with the same checks.
    connect(ListView1, &QTreeWidget::itemDoubleClicked, this,
            trappedslot::TrappedSlot("fdlgKasyoFile.ListView1_DblClick", [this] { OK(); }));
    connect(cmdOK, &QPushButton::clicked, this, trappedslot::TrappedSlot("fdlgKasyoFile.cmdOK_Click", [this] { OK(); }));
    // A new set is named before anything else; the list is for picking one to open.
    if (rules.mode() != KasyoFileRules::Mode::Open)
        txtTitle->setFocus();
}

void fdlgKasyoFile::OK()
{
    // Typing alone does not reach the rules, so the title is fetched once more before they check
    // it.
    rules_.TitleBox = txtTitle->text().toStdString();
    if (rules_.OK())
        accept();
}

bool fdlgKasyoFile::ShowModal(QWidget* owner, KasyoFileRules& rules)
{
    fdlgKasyoFile dialog(owner, rules);
    dialog.exec();
    // The answer is the rules' own Ok, not the result of exec, so callers read the outcome and the
    // selected set from the same object.
    return rules.Ok;
}

// ---- fdlgRyukeiEdit ----

fdlgRyukeiEdit::fdlgRyukeiEdit(QWidget* owner, int editMode, float from, float to) : QDialog(owner, kFixed)
{
    // Mode 0 is a new range and any other value an edit; the mode changes only the title.
    setWindowTitle(QString::fromUtf8(editMode == 0 ? "粒径範囲 新規" : "粒径範囲 編集"));
    txtFrom = new QLineEdit(QString::fromStdString(numbers::ShortestText(from)), this);
    txtTo = new QLineEdit(QString::fromStdString(numbers::ShortestText(to)), this);
    txtFrom->setMaxLength(50);
    txtTo->setMaxLength(50);
    auto* boxes = new QGridLayout;
    boxes->addWidget(new QLabel(QString::fromUtf8("From(mm):"), this), 0, 0);
    boxes->addWidget(txtFrom, 0, 1);
    boxes->addWidget(new QLabel(QString::fromUtf8("To(mm):"), this), 1, 0);
    boxes->addWidget(txtTo, 1, 1);
    QPushButton *ok, *cancel;
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(boxes);
    layout->addLayout(okCancel(this, "OK(&O)", "ｷｬﾝｾﾙ(&C)", ok, cancel));
    connect(ok, &QPushButton::clicked, this, trappedslot::TrappedSlot("fdlgRyukeiEdit.ok_Click", [this] { OK(); }));
}

void fdlgRyukeiEdit::OK()
{
    // The rules turn the two texts into From and To. If they refuse, the dialog stays open with
    // the texts as typed.
    if (RyukeiEditRules::OK(txtFrom->text().toStdString(), txtTo->text().toStdString(), From, To))
        accept();
}

bool fdlgRyukeiEdit::ShowModal(QWidget* owner, int editMode, float& from, float& to)
{
    fdlgRyukeiEdit dialog(owner, editMode, from, to);
    // On cancel the caller's numbers are left untouched; they are overwritten only after an
    // accepted dialog.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    from = dialog.From;
    to = dialog.To;
    return true;
}

// ---- fdlgKasyoBasic ----

fdlgKasyoBasic::fdlgKasyoBasic(QWidget* owner, const QString& caption, clsKasyoCond& set)
    : QDialog(owner, kFixed), Rules(set)
{
    setWindowTitle(caption);
    auto* formulas = new QGroupBox(QString::fromUtf8("流砂量式"), this);
    cmbSoryusa = new QComboBox(formulas);
    cmbFuyusa = new QComboBox(formulas);
    // The order of the items matters: the rules store the formula as an index into this list, and
    // ShowRules and TakeBoxes pass that index through unchanged.
    for (const auto& item : KasyoBasicRules::SoryusaItems())
        cmbSoryusa->addItem(QString::fromStdString(item));
    for (const auto& item : KasyoBasicRules::FuyusaItems())
        cmbFuyusa->addItem(QString::fromStdString(item));
    auto* formulaGrid = new QGridLayout(formulas);
    formulaGrid->addWidget(new QLabel(QString::fromUtf8("掃流砂量式 :"), formulas), 0, 0);
    formulaGrid->addWidget(cmbSoryusa, 0, 1);
    formulaGrid->addWidget(new QLabel(QString::fromUtf8("浮遊砂量式 :"), formulas), 1, 0);
    formulaGrid->addWidget(cmbFuyusa, 1, 1);

    // A frame of two options and a value box enabled only for "一律設定".
    auto option = [this](const char* caption, const char* box, const char* unit, const char* note,
                         QRadioButton* (&options)[2], QLineEdit*& value) {
        auto* frame = new QGroupBox(QString::fromUtf8(caption), this);
        // Both buttons have the frame as parent, which makes them exclusive within it. The
        // porosity choice therefore does not disturb the layer choice.
        options[0] = new QRadioButton(QString::fromUtf8("一律設定"), frame);
        options[1] = new QRadioButton(QString::fromUtf8("データからの読み込み"), frame);
        value = new QLineEdit(frame);
        auto* grid = new QGridLayout(frame);
        grid->addWidget(options[0], 0, 0);
        grid->addWidget(new QLabel(QString::fromUtf8(box), frame), 0, 1);
        grid->addWidget(value, 0, 2);
        grid->addWidget(new QLabel(QString::fromUtf8(unit), frame), 0, 3);
        grid->addWidget(new QLabel(QString::fromUtf8(note), frame), 1, 2);
        grid->addWidget(options[1], 2, 0);
        QLineEdit* box_ = value;
        // One connection is enough: choosing the second option switches the first off, and that
        // signal disables the box.
        connect(options[0], &QRadioButton::toggled, box_, &QLineEdit::setEnabled);
        return frame;
    };
    QGroupBox* porosity = option("空隙率", "λ = ", "", KasyoBasicRules::RamdaNote, optKugekiritu, txtRamda);
    QGroupBox* layer = option("交換層厚", "a = ", "(m)", "( 0 < a )", optKokansoatu, txtA);

    auto* grains = new QGroupBox(QString::fromUtf8("計算に用いる粒径区分"), this);
    grdRyukei = new QTableWidget(0, 3, grains);
    grdRyukei->setHorizontalHeaderLabels(
        {QString::fromUtf8("番号"), QString::fromUtf8("From(mm)"), QString::fromUtf8("To(mm)")});
    grdRyukei->horizontalHeader()->setDefaultAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grdRyukei->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    grdRyukei->setMinimumSize(320, 240);
    grdRyukei->verticalHeader()->hide();
    grdRyukei->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdRyukei->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdRyukei->setSelectionMode(QAbstractItemView::SingleSelection);
    cmdAdd = new QPushButton(QString::fromUtf8("追加(&A)"), grains);
    cmdDelete = new QPushButton(QString::fromUtf8("削除(&D)"), grains);
    cmdEdit = new QPushButton(QString::fromUtf8("編集(&E)"), grains);
    auto* grainButtons = new QVBoxLayout;
    grainButtons->addWidget(cmdAdd);
    grainButtons->addWidget(cmdDelete);
    grainButtons->addWidget(cmdEdit);
    grainButtons->addStretch(1);
    auto* grainLayout = new QGridLayout(grains);
    grainLayout->addWidget(new QLabel(QString::fromUtf8("粒径範囲 :"), grains), 0, 0);
    grainLayout->addWidget(grdRyukei, 1, 0);
    grainLayout->addLayout(grainButtons, 1, 1);

    QPushButton *ok, *cancel;
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(formulas);
    // The two option frames side by side: stacked, the dialog is taller than a small screen.
    auto* options = new QHBoxLayout;
    options->addWidget(porosity);
    options->addWidget(layer);
    layout->addLayout(options);
    layout->addWidget(grains, 1);
    layout->addLayout(okCancel(this, "OK", "ｷｬﾝｾﾙ", ok, cancel));
    // The grain sizes are edited in a dialog of their own; the two values are stored by OK.
    keyboard::ReturnPresses({txtRamda, txtA}, *ok);

    // The rules call this when they need a range from the user, so they decide whether and with
    // which values the editor opens without knowing the form.
    const auto editor = [this](int mode, float& from, float& to) { return fdlgRyukeiEdit::ShowModal(this, mode, from, to); };
    connect(cmdAdd, &QPushButton::clicked, this, trappedslot::TrappedSlot("fdlgKasyoBasic.cmdAdd_Click", [this, editor] {
        // The boxes are read first in all three grain commands, because the rules act on
        // CurrentRow, which only TakeBoxes brings up to date. ShowRanges then redraws the table
        // from the rules.
        TakeBoxes();
        Rules.Add(editor);
        ShowRanges();
    }));
    connect(cmdEdit, &QPushButton::clicked, this, trappedslot::TrappedSlot("fdlgKasyoBasic.cmdEdit_Click", [this, editor] {
        TakeBoxes();
        Rules.Edit(editor);
        ShowRanges();
    }));
    // Routed through the button so that a double click takes exactly the path of an edit,
    // including the reading of the boxes.
    connect(grdRyukei, &QTableWidget::cellDoubleClicked, cmdEdit, &QPushButton::click);
    connect(cmdDelete, &QPushButton::clicked, this, trappedslot::TrappedSlot("fdlgKasyoBasic.cmdDelete_Click", [this] {
        TakeBoxes();
        Rules.Delete();
        ShowRanges();
    }));
    connect(ok, &QPushButton::clicked, this, trappedslot::TrappedSlot("fdlgKasyoBasic.OK_Click", [this] { OK(); }));
    // Comes last because it writes to widgets from all the frames above.
    ShowRules();
}

void fdlgKasyoBasic::ShowRules()
{
    cmbSoryusa->setCurrentIndex(Rules.Soryusa);
    cmbFuyusa->setCurrentIndex(Rules.Fuyusa);
    txtRamda->setText(QString::fromStdString(Rules.Ramda));
    txtA->setText(QString::fromStdString(Rules.A));
    for (auto [options, mode, box] :
         {std::tuple{optKugekiritu, Rules.Kugekiritu, txtRamda}, std::tuple{optKokansoatu, Rules.Kokansoatu, txtA}}) {
        // Mode 1 is the uniform value and 2 the one read from data. Any other value checks neither
        // button.
        options[0]->setChecked(mode == 1);
        options[1]->setChecked(mode == 2);
        // Set directly as well as by the toggled signal, which fires only on a change: with mode 2
        // the first button starts unchecked and stays so, and the box would remain enabled.
        box->setEnabled(mode == 1);
    }
    ShowRanges();
}

void fdlgKasyoBasic::ShowRanges()
{
    // The row count follows the rules, so rows of deleted ranges vanish. The numbers in the first
    // column are positions counted anew from 1, not stored values.
    grdRyukei->setRowCount(int(Rules.Ranges.size()));
    for (int r = 0; r < int(Rules.Ranges.size()); ++r) {
        const auto& range = Rules.Ranges[std::size_t(r)];
        int c = 0;
        for (const std::string& text : {std::to_string(r + 1), range.from, range.to}) {
            auto* item = new QTableWidgetItem(QString::fromStdString(text));
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // The table takes ownership of the new item and deletes the one it replaces, so
            // repeated redraws do not pile up items.
            grdRyukei->setItem(r, c++, item);
        }
    }
    // CurrentRow counts from 1, so 3 selects table row 2. A value outside the list, such as 0 or
    // one past the end after a deletion, selects nothing here.
    if (Rules.CurrentRow >= 1 && Rules.CurrentRow <= int(Rules.Ranges.size()))
        grdRyukei->selectRow(Rules.CurrentRow - 1);
}

void fdlgKasyoBasic::TakeBoxes()
{
    Rules.Soryusa = cmbSoryusa->currentIndex();
    Rules.Fuyusa = cmbFuyusa->currentIndex();
    // With neither button checked, this reads as 1, the uniform value.
    Rules.Kugekiritu = optKugekiritu[1]->isChecked() ? 2 : 1;
    Rules.Kokansoatu = optKokansoatu[1]->isChecked() ? 2 : 1;
    Rules.Ramda = txtRamda->text().toStdString();
    Rules.A = txtA->text().toStdString();
    // Qt reports -1 when no row is current, which becomes 0, the rules' value for no row.
    Rules.CurrentRow = grdRyukei->currentRow() + 1;
}

void fdlgKasyoBasic::OK()
{
    // Needed even after grain commands, since formulas, options and values may have changed since
    // the last one.
    TakeBoxes();
    if (Rules.OK())
        accept();
}

// ---- fdlgKasyoTime ----

fdlgKasyoTime::fdlgKasyoTime(QWidget* owner, const QString& caption, clsKasyoCond& set)
    : QDialog(owner, kFixed), Rules(set)
{
    setWindowTitle(caption);
    auto* step = new QGroupBox(QString::fromUtf8("計算タイムステップ"), this);
    const char* const captions[] = {"自動設定(CFL条件)", "固定値", "ハイドロステップ"};
    auto* modes = new QButtonGroup(this);
    auto* stepGrid = new QGridLayout(step);
    for (int i = 0; i < 3; ++i) {
        optTimeStep[i] = new QRadioButton(QString::fromUtf8(captions[i]), step);
        // The ids are the rules' TimeStep values 1 to 3, so a clicked id can be stored as it is.
        modes->addButton(optTimeStep[i], i + 1);
        stepGrid->addWidget(optTimeStep[i], i, 0);
    }
    // Not offered to the user, but still a member of the group: a set that already carries 3
    // checks this button and keeps its value unless another mode is clicked.
    optTimeStep[2]->hide();
    txtDt = new QLineEdit(QString::fromStdString(Rules.Dt), step);
    stepGrid->addWidget(new QLabel(QString::fromUtf8("dt = "), step), 1, 1);
    stepGrid->addWidget(txtDt, 1, 2);
    stepGrid->addWidget(new QLabel(QString::fromUtf8("(sec)"), step), 1, 3);
    stepGrid->addWidget(new QLabel(QString::fromUtf8("(dt ≧ 60) "), step), 2, 2);

    auto box = [this](const char* caption, QLineEdit*& edit, const std::string& text) {
        auto* frame = new QGroupBox(QString::fromUtf8(caption), this);
        edit = new QLineEdit(QString::fromStdString(text), frame);
        auto* row = new QHBoxLayout(frame);
        row->addWidget(edit);
        row->addWidget(new QLabel(QString::fromUtf8("(年)"), frame));
        return frame;
    };
    QPushButton *ok, *cancel;
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(step);
    layout->addWidget(box("計算年(ハイドロサイクル回数) ", txtNen, Rules.Nen));
    layout->addWidget(box("結果出力ステップ", txtStep, Rules.Step));
    layout->addLayout(okCancel(this, "OK", "ｷｬﾝｾﾙ", ok, cancel));
    // idClicked answers the user's clicks and not setChecked, so the starting state below has to
    // set the dt box itself.
    connect(modes, &QButtonGroup::idClicked, this, trappedslot::TrappedSlot("fdlgKasyoTime.Option1_Click", [this](int mode) { ModeChosen(mode); }));
    connect(ok, &QPushButton::clicked, this, trappedslot::TrappedSlot("fdlgKasyoTime.OK_Click", [this] { OK(); }));
    // A stored value outside 1 to 3 leaves all the buttons unchecked instead of indexing past the
    // array.
    if (Rules.TimeStep >= 1 && Rules.TimeStep <= 3)
        optTimeStep[Rules.TimeStep - 1]->setChecked(true);
    txtDt->setEnabled(Rules.TimeStep == 2);
}

void fdlgKasyoTime::ModeChosen(int mode)
{
    // The mode is stored at the click, which is why OK below collects only the three texts.
    Rules.TimeStep = mode;
    txtDt->setEnabled(mode == 2);
}

void fdlgKasyoTime::OK()
{
    // dt is taken even when its box is disabled, so the rules receive the text along with a mode
    // that does not use it.
    Rules.Dt = txtDt->text().toStdString();
    Rules.Nen = txtNen->text().toStdString();
    Rules.Step = txtStep->text().toStdString();
    if (Rules.OK())
        accept();
}
