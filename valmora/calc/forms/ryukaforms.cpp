/*
 * Puts up the dialogs for a capacity run: sample settings, list of percentages, options of a
 * one-case run, choice of several cases, and choice of a stored result. The widgets hold little
 * state of their own: handlers pass the typed text or a row number to a rules object or check
 * function, then redraw from what it holds. Row numbers are the link between the two, so a list
 * has to be refilled whenever its rules object changes. The modal forms are built on the stack by
 * a static function or a button handler, run with exec(), and hand values back only after ＯＫ. The
 * case picker instead stays open beside the main window, and is set up by FormInit and then
 * FormSetOperation.
 */
#include "valmora/calc/forms/ryukaforms.h"
#include "shared/widgets/choicelists.h"
#include "shared/widgets/keyboard.h"
#include "shared/widgets/typedwork.h"
#include "shared/widgets/trappedslot.h"

#include "valmora/calc/forms/buttonrow.h"
#include "valmora/cases/forms/caselist.h"
#include "shared/common/messages.h"
#include "platform/msg/msg.h"
#include "shared/common/numbers.h"
#include "valmora/calc/document/runoptions.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QRadioButton>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <memory>

namespace {

// A text box with its spin button: up and down step the value within the bounds.
QLineEdit* spinBox(QGridLayout* grid, int row, const QString& label, double min, double max)
{
    auto* box = new QLineEdit;
    auto* up = new QToolButton;
    auto* down = new QToolButton;
    up->setArrowType(Qt::UpArrow);
    down->setArrowType(Qt::DownArrow);
    grid->addWidget(new QLabel(label), row, 0);
    grid->addWidget(box, row, 1);
    grid->addWidget(up, row, 2);
    grid->addWidget(down, row, 3);
    // Both buttons share this one value, which starts at min and has to outlive the function,
    // hence the shared pointer. It is handed to RyukaRyuryoSpin with the box's text at each step.
    auto last = std::make_shared<double>(min);
    // The box is the context object of both connections, so they end with it and the captured
    // pointer is not used after the box is gone.
    for (auto [button, delta] : {std::pair{up, 1.0}, std::pair{down, -1.0}})
        QObject::connect(button, &QToolButton::clicked, box, trappedslot::TrappedSlot("SpinButton_Click", [box, last, delta = delta, min, max] {
            box->setText(QString::fromStdString(RyukaRyuryoSpin(box->text().toStdString(), *last, delta, min, max)));
        }));
    return box;
}

} // namespace

fdlgRyukaRyuryo::fdlgRyukaRyuryo(QWidget* owner) : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint)
{
    setWindowTitle("流下能力流量設定");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel("流量割増"));
    // Addresses of the member pointers, so that the loop below can fill all four: side 0 is 上方,
    // side 1 is 下方, and within a side index 0 is the pitch and 1 the number of cases.
    QLineEdit** boxes[2][2] = {{&txtPitchUpper, &txtCaseNumUpper}, {&txtPitchLower, &txtCaseNumLower}};
    const char* frames[2] = {"上方", "下方"};
    for (int side = 0; side < 2; ++side) {
        auto* frame = new QGroupBox(frames[side]);
        auto* grid = new QGridLayout(frame);
        *boxes[side][0] = spinBox(grid, 0, "ピッチ (%) ", clsRyukaRyuryo::PitchMin, clsRyukaRyuryo::PitchMax);
        *boxes[side][1] = spinBox(grid, 1, "ケース数", clsRyukaRyuryo::CaseNumMin, clsRyukaRyuryo::CaseNumMax);
        layout->addWidget(frame);
    }
    // Starting texts only: ShowModal overwrites all four with the caller's values before the
    // dialog appears.
    txtPitchUpper->setText("10");
    txtCaseNumUpper->setText("2");
    txtPitchLower->setText("10");
    txtCaseNumLower->setText("2");
    cmdOK = new QPushButton("ＯＫ");
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton("ｷｬﾝｾﾙ");
    layout->addLayout(ButtonRow({cmdOK, cmdCancel}));
    layout->setSizeConstraint(QLayout::SetFixedSize);
    connect(cmdOK, &QPushButton::clicked, this, trappedslot::TrappedSlot("fdlgRyukaRyuryo.cmdOK_Click", [this] { Ok(); }));
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// RyukaRyuryoCheck takes the four texts together with typed_ and answers with the message to show,
// empty when they pass. Since accept() is reached only with an empty message, ShowModal can rely
// on typed_ after an accepted exec().
void fdlgRyukaRyuryo::Ok()
{
    const std::string problem =
        RyukaRyuryoCheck(txtPitchUpper->text().toStdString(), txtCaseNumUpper->text().toStdString(),
                         txtPitchLower->text().toStdString(), txtCaseNumLower->text().toStdString(), typed_);
    if (!problem.empty()) {
        msg::box(problem, msg::Exclamation);
        return;
    }
    accept();
}

// The arguments are both input and output. On cancel they are left untouched, so a caller may pass
// its live settings directly.
bool fdlgRyukaRyuryo::ShowModal(float& pitchUpper, std::int16_t& caseNumUpper, float& pitchLower, std::int16_t& caseNumLower)
{
    txtPitchUpper->setText(QString::fromStdString(numbers::SingleText(pitchUpper)));
    txtCaseNumUpper->setText(QString::number(caseNumUpper));
    txtPitchLower->setText(QString::fromStdString(numbers::SingleText(pitchLower)));
    txtCaseNumLower->setText(QString::number(caseNumLower));
    if (exec() != QDialog::Accepted)
        return false;
    // Taken from typed_, the values that passed the check, so the texts are not parsed a second
    // time here.
    pitchUpper = typed_.pitchUpper;
    caseNumUpper = typed_.caseNumUpper;
    pitchLower = typed_.pitchLower;
    caseNumLower = typed_.caseNumLower;
    return true;
}

void fdlgRyukaRyuryo::Show(QWidget* owner, clsRyukaRyuryo& settings)
{
    fdlgRyukaRyuryo dialog(owner);
    // The settings' own fields are passed by reference, so they already hold the new values when
    // WriteIniFile runs. A cancel changes neither the fields nor the file.
    if (dialog.ShowModal(settings.PitchUpper, settings.CaseNumUpper, settings.PitchLower, settings.CaseNumLower))
        settings.WriteIniFile();
}

FormSetRyukaCase::FormSetRyukaCase(QWidget* owner, const std::string& root) : QDialog(owner), Rates(root)
{
    setWindowTitle("流下能力設定流量");
    List1 = new QListWidget;
    Text1 = new QLineEdit("85");
    Text1->setMaxLength(4);
    Command3 = new QPushButton("追加");
    Command4 = new QPushButton("削除");
    Command1 = new QPushButton("ＯＫ");
    Command1->setDefault(true);
    Command2 = new QPushButton("キャンセル");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel("流下能力自動設定流量"));
    layout->addWidget(List1);
    auto* entry = new QHBoxLayout;
    entry->addWidget(Text1);
    entry->addWidget(new QLabel("%"));
    entry->addWidget(Command3);
    entry->addWidget(Command4);
    layout->addLayout(entry);
    layout->addLayout(ButtonRow({Command1, Command2}));
    // These lines go into the widget only, not into Rates. The caller loads Rates and calls
    // SetListData, which clears them.
    for (const char* line : {"  80%", "  90%", " 100%", " 110%", " 120%"})
        List1->addItem(line);
    connect(Command3, &QPushButton::clicked, this,
            trappedslot::TrappedSlot("FormSetRyukaCase.Command3_Click", [this] { addTyped(); }));
    // The box feeds the list through 追加: Return there adds, never closing over the value.
    keyboard::ReturnPresses({Text1}, *Command3);
    // A list changed and not stored is work of its own: every road out asks as 終了 does; ＯＫ
    // stores and closes the dialog, or its refusal keeps it.
    typedwork::AsksItself(*this, [this] { return isVisible() && Rates.Rates != shown_; }, [this] {
        return mdlMsgBox::ClosesAfterAsking([this] {
            Command1->click();
            return false;
        });
    });
    connect(Command4, &QPushButton::clicked, this, trappedslot::TrappedSlot("FormSetRyukaCase.Command4_Click", [this] {
        Rates.Remove(List1->currentRow());
        SetListData();
    }));
    // isModified() is true only for text the user edited, so the initial 85 is not added by a
    // plain ＯＫ. The order is add, write, close: a refused entry returns before anything is
    // written.
    connect(Command1, &QPushButton::clicked, this, trappedslot::TrappedSlot("FormSetRyukaCase.Command1_Click", [this] {
                // A percentage typed and not yet added is added first, as 追加 would.
                if (Text1->isModified() && !addTyped())
                    return;
                // A write that failed leaves the dialog open.
                Rates.WriteIniData();
                // Hidden before accept(), so the isVisible() test given to AsksItself is already
                // false while the dialog closes. Rates.Rates still differs from shown_ at this
                // point, although the changes have been written.
                hide();
                accept();
            }));
    connect(Command2, &QPushButton::clicked, this,
            trappedslot::TrappedSlot("FormSetRyukaCase.Command2_Click", [this] { QDialog::reject(); }));
}

// The baseline for the unsaved-changes test is taken here and not in the constructor, because the
// caller loads Rates between constructing the form and exec(). Taken earlier, the loaded
// percentages would count as changes by the user.
void FormSetRyukaCase::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    shown_ = Rates.Rates;
}

// Fails only when Rates.Add turns the text down and it is also not a number, as with "abc". A
// number that Add turns down counts as dealt with: no message, and ＯＫ goes on to write the list.
bool FormSetRyukaCase::addTyped()
{
    const std::string typed = Text1->text().toStdString();
    if (!Rates.Add(typed) && !numbers::IsNumeric(typed)) {
        // Refused as every other box refuses a value that is not a number.
        msg::box("数値を入力してください。", msg::Exclamation, std::string("警告"));
        SetListData();
        return false;
    }
    // Marks the text as dealt with. Without this, ＯＫ after 追加 would add the same text again.
    Text1->setModified(false);
    SetListData();
    return true;
}

// Rebuilds the widget from Rates, so line n of the list is entry n of ListLines. 削除 relies on that
// when it passes the current row to Rates.Remove.
void FormSetRyukaCase::SetListData()
{
    List1->clear();
    for (const std::string& line : Rates.ListLines())
        List1->addItem(QString::fromStdString(line));
}

fdlgRyukaUnitParam::fdlgRyukaUnitParam(QWidget* owner, RyukaUnitParamDialog& rules)
    : FlowOptionsDialog(owner, "流下能力計算実行")
{
    auto* frame = new QGroupBox("評価水位");
    auto* options = new QVBoxLayout(frame);
    const char* captions[3] = {"堤防高－余裕高", "堤防高", "H.W.L"};
    for (int i = 0; i < 3; ++i) {
        optHyoukaTakasa[i] = new QRadioButton(captions[i]);
        // The button's index is the stored value: 0 for 堤防高－余裕高, 1 for 堤防高, 2 for H.W.L. The loop
        // that reads the buttons back uses the same order.
        optHyoukaTakasa[i]->setChecked(rules.optHyoukaTakasa == i);
        options->addWidget(optHyoukaTakasa[i]);
    }
    AddBoxes("fdlgRyukaUnitParam", rules, "不等流計算で流量調整を行なう", "不等流計算で植生直下流の死水域を無視する", frame, [this, &rules] {
        // Starts from -1, so with no button checked rules.Ok() sees -1 and not the value from
        // before.
        rules.optHyoukaTakasa = -1;
        for (int i = 0; i < 3; ++i)
            if (optHyoukaTakasa[i]->isChecked())
                rules.optHyoukaTakasa = i;
        rules.Ok();
    });
}

bool fdlgRyukaUnitParam::ShowModal(QWidget* owner, clsResult& result, bool plantZeroExists)
{
    // Declared before the dialog, which keeps a reference to it in its callback, and so destroyed
    // after it.
    RyukaUnitParamDialog rules(result, plantZeroExists);
    fdlgRyukaUnitParam dialog(owner, rules);
    dialog.exec();
    return rules.blnOK;
}

FormBkupSelRyuka::FormBkupSelRyuka(jet::Database& index, const std::string& root, clsKadoComm& comm)
    : QDialog(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint), Picker(index, root), comm_(comm),
      root_(root)
{
    Label1 = new QLabel("バックアップデータベースより複数選択");
    // Each list under its own headings, since only one of them shows.
    cases1_ = new CaseListBox;
    cases2_ = new CaseListBox;
    List1 = cases1_->list;
    List2 = cases2_->list;
    // Several cases can be chosen at once and Picker.selected holds which, so Qt's own selection
    // is off and showSelection draws the marks. The list still has a current line, which the space
    // bar needs.
    List1->setSelectionMode(QAbstractItemView::NoSelection);
    const char* captions[3] = {"堤防高－余裕高", "堤防高", "Ｈ．Ｗ．Ｌ"};
    auto* levels = new QHBoxLayout;
    for (int i = 0; i < 3; ++i) {
        Option[i] = new QRadioButton(captions[i]);
        levels->addWidget(Option[i]);
    }
    Command1 = new QPushButton("ＯＫ");
    Command1->setDefault(true);
    Command2 = new QPushButton("ｷｬﾝｾﾙ");
    Command3 = new QPushButton("ケース設定");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(cases1_, 1);
    layout->addWidget(cases2_, 1);
    layout->addLayout(levels);
    layout->addLayout(ButtonRow({Command3, Command1, Command2}));
    resize(900, 400);
    // A click on a line, or the space bar on the line the cursor is on, toggles it.
    connect(List1, &QListWidget::itemClicked, this, trappedslot::TrappedSlot("FormBkupSelRyuka.List1_Click", [this](QListWidgetItem* item) {
        Picker.Click(List1->row(item));
        showSelection();
    }));
    // WidgetShortcut limits the key to when List1 itself has the focus, so a space pressed on a
    // button still presses that button.
    connect(new QShortcut(QKeySequence(Qt::Key_Space), List1, nullptr, nullptr, Qt::WidgetShortcut), &QShortcut::activated, this, trappedslot::TrappedSlot("FormBkupSelRyuka.List1_KeyPress", [this] {
        Picker.Click(List1->currentRow());
        showSelection();
    }));
    connect(Command1, &QPushButton::clicked, this, trappedslot::TrappedSlot("FormBkupSelRyuka.Command1_Click", [this] { Ok(); }));
    connect(Command2, &QPushButton::clicked, this, &QDialog::close);
    connect(Command3, &QPushButton::clicked, this, trappedslot::TrappedSlot("FormBkupSelRyuka.Command3_Click", [this] {
                // Rates are read and drawn before exec(), since showing the form records them as
                // the unchanged state.
                FormSetRyukaCase form(this, root_);
                form.Rates.SetIniData();
                form.SetListData();
                form.exec();
            }));
}

void FormBkupSelRyuka::FormInit()
{
    Picker.FormInit();
    fillLists();
}

// Refilling clears the list and with it the current line, so the row number is saved and set
// again. It is kept only if it still exists: with row 4 saved and three lines left, no line
// becomes current.
void FormBkupSelRyuka::Refill()
{
    const int row = List1->currentRow();
    Picker.Refill();
    fillLists();
    if (row >= 0 && row < List1->count())
        List1->setCurrentRow(row);
}

// Both lists get the same lines whichever is visible, so a row number means the same entry of
// Picker.rows in either. Picker.selected needs an entry for each row, as showSelection indexes it
// by row.
void FormBkupSelRyuka::fillLists()
{
    List1->clear();
    List2->clear();
    for (const auto& row : Picker.rows) {
        List1->addItem(QString::fromStdString(row.line));
        List2->addItem(QString::fromStdString(row.line));
    }
    showSelection();
}

// Mode 1 shows the second list and ケース設定; other values show the first list and go back to the
// first level, 堤防高－余裕高. Mode 1 leaves the level as it was.
void FormBkupSelRyuka::FormSetOperation(int mode)
{
    setWindowTitle(mode == 1 ? "流下能力計算データ選択（流量自動設定）" : "流下能力計算データ選択");
    Label1->setText("バックアップデータベースより選択");
    cases1_->setVisible(mode != 1);
    cases2_->setVisible(mode == 1);
    Command3->setVisible(mode == 1);
    if (mode != 1)
        Option[0]->setChecked(true);
}

void FormBkupSelRyuka::showSelection()
{
    // Font and colours are set for chosen and unchosen lines alike, so a line toggled off gets its
    // plain look back.
    for (int i = 0; i < List1->count(); ++i) {
        QFont font = List1->item(i)->font();
        font.setBold(Picker.selected[std::size_t(i)]);
        List1->item(i)->setFont(font);
        List1->item(i)->setBackground(Picker.selected[std::size_t(i)] ? palette().highlight() : palette().base());
        List1->item(i)->setForeground(Picker.selected[std::size_t(i)] ? palette().highlightedText() : palette().text());
    }
}

void FormBkupSelRyuka::Ok()
{
    // Same numbering as the Option buttons: the third checked gives 2, the second 1, and the first
    // or none gives 0.
    Picker.hyouka = Option[1]->isChecked() ? 1 : Option[2]->isChecked() ? 2 : 0;
    // The title prompt and the start of the run are passed in as callbacks, which leaves it to the
    // picker whether and when to call them.
    const auto outcome = Picker.Ok([] { return msg::inputBox("タイトルを入力してください。"); },
                                   [this](clsRyukaMulti& set) { return comm_.RyukaCalcMulti(set); });
    // With any other outcome the form stays open and the choice of cases can be corrected.
    if (outcome == RyukaCasePicker::Outcome::Started || outcome == RyukaCasePicker::Outcome::Failed)
        close();
}

fdlgRyukaResultSel::fdlgRyukaResultSel(QWidget* owner, const std::string& root, jet::Database& index)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), Sets(root), index_(index)
{
    setWindowTitle("流下能力計算 結果選択");
    lvwResult = new QTreeWidget;
    lvwResult->setHeaderLabels({"タイトル"});
    lvwResult->setRootIsDecorated(false);
    txtContent = new QPlainTextEdit;
    txtContent->setReadOnly(true);
    txtContent->setFont(QFont("IPAGothic"));
    lblStatus = new QLabel;
    cmdDel = new QPushButton("削除");
    cmdOK = new QPushButton("OK");
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton("閉じる");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel("結果リスト"));
    layout->addWidget(lvwResult);
    layout->addWidget(new QLabel("詳細"));
    layout->addWidget(txtContent);
    layout->addWidget(lblStatus);
    layout->addLayout(ButtonRow({cmdDel, cmdOK, cmdCancel}));
    resize(760, 480);
    fill();
    // The set drawn as chosen, by the keys or a click, is the one shown and the one ＯＫ takes;
    // a choice undone draws the chosen set again.
    choicelists::FollowChoice(*lvwResult, "fdlgRyukaResultSel.lvwResult_Click", [this](int row) {
        if (row >= 0)
            txtContent->setPlainText(QString::fromStdString(Sets.Click(row, index_)));
        else if (Sets.current >= 0)
            lvwResult->setCurrentItem(lvwResult->topLevelItem(Sets.current));
    });
    // itemChanged also fires for changes that are not a finished edit, so a text equal to the
    // stored title is ignored. A title that Rename refuses is replaced by the stored one.
    connect(lvwResult, &QTreeWidget::itemChanged, this, trappedslot::TrappedSlot("fdlgRyukaResultSel.lvwResult_AfterLabelEdit", [this](QTreeWidgetItem* item) {
        const int row = lvwResult->indexOfTopLevelItem(item);
        if (row < 0 || row >= int(Sets.sets.size()) || item->text(0).toStdString() == Sets.sets[std::size_t(row)].gstrTitle)
            return;
        if (!Sets.Rename(row, item->text(0).toStdString())) {
            // setText emits itemChanged as well, which would enter this handler a second time.
            const QSignalBlocker quiet(lvwResult);
            item->setText(0, QString::fromStdString(Sets.sets[std::size_t(row)].gstrTitle));
        }
    }));
    connect(cmdDel, &QPushButton::clicked, this, trappedslot::TrappedSlot("fdlgRyukaResultSel.cmdDel_Click", [this] {
                // The details belong to the deleted set, so they are cleared with it. When nothing
                // was deleted, list and details stay as they are.
                if (Sets.Delete()) {
                    fill();
                    txtContent->clear();
                }
            }));
    connect(cmdOK, &QPushButton::clicked, this, trappedslot::TrappedSlot("fdlgRyukaResultSel.cmdOK_Click", [this] {
        // Tests the rules' current set and not the tree's current item, because Sets.Ok in
        // ShowModal works from the rules.
        if (Sets.current < 0) {
            msg::box("選択されていません。", msg::Exclamation);
            return;
        }
        Ok = true;
        accept();
    }));
    connect(cmdCancel, &QPushButton::clicked, this, trappedslot::TrappedSlot("fdlgRyukaResultSel.cmdCancel_Click", [this] {
        Ok = false;
        reject();
    }));
}

// Adds the items in the order of Sets.sets, so a tree row is also the index that Click and Rename
// use. Signals are blocked because setFlags emits itemChanged, which the rename handler listens
// to.
void fdlgRyukaResultSel::fill()
{
    const QSignalBlocker quiet(lvwResult);
    lvwResult->clear();
    for (const auto& set : Sets.sets) {
        auto* item = new QTreeWidgetItem(lvwResult, {QString::fromStdString(set.gstrTitle)});
        // Tree items are not editable by default; without the flag a title could not be renamed in
        // place.
        item->setFlags(item->flags() | Qt::ItemIsEditable);
    }
}

bool fdlgRyukaResultSel::ShowModal(QWidget* owner, const std::string& root, jet::Database& index, clsRyukaMulti& set)
{
    fdlgRyukaResultSel dialog(owner, root, index);
    dialog.exec();
    // Sets.Ok runs only after ＯＫ, so a cancel does not reach `set`. The result is also false when
    // Sets.Ok itself fails.
    return dialog.Ok && dialog.Sets.Ok(set);
}
