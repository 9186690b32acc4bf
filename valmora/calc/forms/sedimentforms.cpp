/*
 * Builds the modal Qt dialogs that edit value ranges and hydrographs, each laid over a rules
 * object that holds the texts and decides what is valid. A dialog fills its boxes from the rules
 * when it is constructed, copies them back when OK is pressed and closes only if the rules agree;
 * cancelling goes to the rules too. List dialogs redraw themselves from the rules' Items and open
 * a child dialog over a second rules object to add or edit a row, refilling once that child
 * reports success. ShowHydro and ShowRanges at the end are the entry points: they hand an opener a
 * callback that runs the top dialog.
 */
#include "valmora/calc/forms/sedimentforms.h"
#include "shared/widgets/choicelists.h"
#include "shared/widgets/keyboard.h"
#include "shared/widgets/trappedslot.h"

#include "valmora/calc/forms/buttonrow.h"
#include "platform/files/discard.h"
#include "platform/text/cp932.h"
#include "shared/common/numbers.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace sediment;

namespace {

constexpr auto kTool = Qt::Tool | Qt::MSWindowsFixedSizeDialogHint;

// A flat, read-only list with one row chosen at a time, since the rules are told of a single row
// number and rows are changed only through dialogs.
QTreeWidget* reportList(QWidget* parent)
{
    auto* list = new QTreeWidget(parent);
    list->setRootIsDecorated(false);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setMinimumSize(320, 200);
    return list;
}

// The length limit also cuts the initial text, not just typing, because QLineEdit truncates what
// it already holds when the limit is set.
QLineEdit* box(QWidget* parent, const std::string& text, int maxLength = 50)
{
    auto* edit = new QLineEdit(QString::fromStdString(text), parent);
    edit->setMaxLength(maxLength);
    return edit;
}

// A row of the fields: the caption, the field and the texts after it, below the rows
// already in `grid`.
void addRow(QGridLayout* grid, QWidget* dialog, const QString& caption, QWidget* field,
            std::initializer_list<std::string> after = {})
{
    // An empty QGridLayout already reports one row, so rowCount() alone would leave row 0 blank.
    // The first call gets row 0; the next sees rowCount() 1 and gets row 1.
    const int row = grid->count() == 0 ? 0 : grid->rowCount();
    grid->addWidget(new QLabel(caption, dialog), row, 0);
    grid->addWidget(field, row, 1);
    int column = 2;
    for (const std::string& text : after)
        grid->addWidget(new QLabel(QString::fromStdString(text), dialog), row, column++);
}

// A row that shows a value.
void addRow(QGridLayout* grid, QWidget* dialog, const char* caption, const std::string& value,
            std::initializer_list<std::string> after = {})
{
    addRow(grid, dialog, QString(caption), new QLabel(QString::fromStdString(value), dialog), after);
}

} // namespace

// Replaces headings and rows alike, so it can be called again on a filled list. Clearing also
// drops the current row, which callers have to allow for.
void FillReportList(QTreeWidget& list, const std::vector<std::string>& headings,
                    const std::vector<std::vector<std::string>>& rows)
{
    list.clear();
    QStringList labels;
    for (const auto& h : headings)
        labels << QString::fromStdString(h);
    list.setHeaderLabels(labels);
    const int a = list.fontMetrics().horizontalAdvance(QChar('A'));
    for (int c = 0; c < int(headings.size()); ++c) {
        // Widths are counted in CP932 bytes so that a full-width character gets twice the room of
        // a half-width one, plus one spare width. "From(km)" is 8 bytes, so its column is nine
        // widths of 'A'.
        list.setColumnWidth(c, a * int(cp932::byteWidth(headings[std::size_t(c)])) + a);
        list.headerItem()->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
    }
    for (const auto& row : rows) {
        auto* item = new QTreeWidgetItem;
        for (int c = 0; c < int(row.size()); ++c) {
            item->setText(c, QString::fromStdString(row[std::size_t(c)]));
            item->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
        }
        // The item has no parent until here; the list takes ownership with this call and deletes
        // it on the next clear().
        list.addTopLevelItem(item);
    }
}

// ---- the shapes every editor shares ----

template <class Rules>
RulesDialog<Rules>::RulesDialog(QWidget* owner, const QString& caption, Rules& rules) : QDialog(owner, kTool), rules_(rules)
{
    setWindowTitle(caption);
}

// The boxes are copied first because rules_.OK() judges the rules' own strings, not the widgets.
// If it refuses, the dialog stays open with the typed text untouched.
template <class Rules>
void RulesDialog<Rules>::OK()
{
    TakeBoxes();
    if (rules_.OK())
        accept();
}

// Esc and the window's close box also arrive here through QDialog, so the rules hear of every way
// of cancelling, before the dialog goes.
template <class Rules>
void RulesDialog<Rules>::reject()
{
    rules_.Cancel();
    QDialog::reject();
}

// Call this after all the dialog's line edits exist: it looks them up among the children at this
// moment, and a box created later would not get its Return key tied to OK.
template <class Rules>
void RulesDialog<Rules>::AddOkCancel(QBoxLayout* layout)
{
    auto* ok = new QPushButton("OK(&O)", this);
    auto* cancel = new QPushButton("ｷｬﾝｾﾙ(&C)", this);
    ok->setDefault(true);
    // The dialog's own boxes are stored by OK; a list's rows are edited in dialogs of their own.
    const QList<QLineEdit*> boxes = this->template findChildren<QLineEdit*>();
    keyboard::ReturnPresses({boxes.begin(), boxes.end()}, *ok);
    connect(ok, &QPushButton::clicked, this, trappedslot::TrappedSlot("RulesDialog.OK_Click", [this] { OK(); }));
    connect(cancel, &QPushButton::clicked, this, trappedslot::TrappedSlot("RulesDialog.Cancel_Click", [this] { this->reject(); }));
    layout->addLayout(ButtonRow({ok, cancel}));
}

// grid_ has no owner yet. The derived constructor may add rows below these three and then has to
// put the grid into its layout, which takes it over.
template <class Rules>
SpanDialog<Rules>::SpanDialog(QWidget* owner, const QString& caption, Rules& rules)
    : RulesDialog<Rules>(owner, caption, rules), grid_(new QGridLayout)
{
    txtFrom = box(this, rules.From);
    txtTo = box(this, rules.To);
    // IdLabel is a string, so this picks the overload that shows a plain label: the ID can be read
    // but not edited.
    addRow(grid_, this, "ID:", rules.IdLabel);
    addRow(grid_, this, "From(km):", txtFrom);
    addRow(grid_, this, "To(km):", txtTo);
}

// The texts are passed on unparsed; whether they are numbers or a valid span is left to the rules'
// OK().
template <class Rules>
void SpanDialog<Rules>::TakeBoxes()
{
    this->rules_.From = txtFrom->text().toStdString();
    this->rules_.To = txtTo->text().toStdString();
}

// Creates the list and its three buttons and wires them, but places nothing: the derived
// constructor lays them out, and must call this before it uses ListView1 or calls ShowList().
template <class Rules>
void RulesListDialog<Rules>::AddList(std::vector<std::string> headings)
{
    headings_ = std::move(headings);
    ListView1 = reportList(this);
    cmdAdd = new QPushButton("追加(&A)", this);
    cmdDelete = new QPushButton("削除(&D)", this);
    cmdEdit = new QPushButton("編集(&E)", this);
    // The rules learn the chosen row first, because UpdateButtons() asks them whether that row can
    // be changed.
    choicelists::FollowChoice(*ListView1, "RulesListDialog.ListView1_Click", [this](int row) {
                                  this->rules_.Click(row);
                                  UpdateButtons();
                              });
    this->connect(ListView1, &QTreeWidget::itemDoubleClicked, this, trappedslot::TrappedSlot("RulesListDialog.ListView1_DblClick", [this] {
        // A double click does not pass through the button, so its enabled state is checked here to
        // keep both ways of editing under the same condition.
        if (cmdEdit->isEnabled())
            DoubleClick();
    }));
    this->connect(cmdAdd, &QPushButton::clicked, this, trappedslot::TrappedSlot("RulesListDialog.cmdAdd_Click", [this] { Open(true); }));
    this->connect(cmdEdit, &QPushButton::clicked, this, trappedslot::TrappedSlot("RulesListDialog.cmdEdit_Click", [this] { Open(false); }));
    this->connect(cmdDelete, &QPushButton::clicked, this, trappedslot::TrappedSlot("RulesListDialog.cmdDelete_Click", [this] {
        this->rules_.Delete();
        ShowList();
    }));
}

// Redraws the whole list from the rules' Items and leaves no row chosen. Anyone who wants to keep
// the choice has to save it before the call and set it again afterwards.
template <class Rules>
void RulesListDialog<Rules>::ShowList()
{
    std::vector<std::vector<std::string>> rows;
    for (const auto& item : this->rules_.Items)
        rows.push_back(item.texts);
    // The view's signals are held back while its rows are torn down and rebuilt; the rules are
    // told once, by Click(-1) below, that nothing is chosen.
    const QSignalBlocker quiet(ListView1);
    FillReportList(*ListView1, headings_, rows);
    this->rules_.Click(-1);
    UpdateButtons();
}

template <class Rules>
void RulesListDialog<Rules>::UpdateButtons()
{
    for (QPushButton* b : {cmdDelete, cmdEdit})
        b->setEnabled(this->rules_.CanChange());
}

// Runs a child dialog modally over rules owned by the caller, then reads the outcome from
// child.Ok, where -1 means done. Any other value leaves the list and its chosen row as they were.
// Dialog is named by the caller and Child is deduced.
template <class Rules>
template <class Dialog, class Child>
void RulesListDialog<Rules>::ShowChild(Child& child)
{
    Dialog dialog(this, child);
    dialog.exec();
    if (child.Ok == -1) {
        this->rules_.Refill();
        ShowList();
    }
}

// ---- ranges ----

fdlgRangeRecord::fdlgRangeRecord(QWidget* owner, RangeRecordRules& rules)
    : SpanDialog(owner, QString::fromStdString(rules.Caption()), rules)
{
    txtValue = box(this, rules.Value);
    addRow(grid_, this, QString::fromStdString(rules.Caption() + ":"), txtValue, {rules.Hint()});
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid_);
    AddOkCancel(layout);
}

// The base call brings in From and To; without it, edits to those two boxes would never reach the
// rules.
void fdlgRangeRecord::TakeBoxes()
{
    SpanDialog::TakeBoxes();
    rules_.Value = txtValue->text().toStdString();
}

fdlgRangeList::fdlgRangeList(QWidget* owner, RangeListRules& rules)
    : RulesListDialog(owner, QString::fromStdString(rules.Caption()), rules)
{
    // A negative RiverIndex means no river is set, and the name is then shown empty instead of
    // indexing Rivers.
    const QString riverName =
        rules.RiverIndex >= 0 ? QString::fromStdString(rules.Rivers[std::size_t(rules.RiverIndex)].name) : QString();
    auto* river = new QLineEdit(riverName, this);
    river->setReadOnly(true); // locked on the main river
    auto* head = new QGridLayout;
    addRow(head, this, "河川名:", river);
    AddList(rules.Headings());
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {cmdAdd, cmdDelete, cmdEdit})
        buttons->addWidget(b);
    buttons->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(head);
    layout->addWidget(ListView1, 1);
    layout->addLayout(buttons);
    AddOkCancel(layout);
    // Set once here, since UpdateButtons() in the base touches only the delete and edit buttons.
    cmdAdd->setEnabled(rules_.CanAdd());
    ShowList();
}

// The record's rules live on this stack frame, which is enough because the child dialog is modal
// and has closed before ShowChild() returns.
void fdlgRangeList::Open(bool add)
{
    RangeRecordRules record = rules_.Record(add);
    ShowChild<fdlgRangeRecord>(record);
}

// ---- hydrographs ----

fdlgHydroKukan::fdlgHydroKukan(QWidget* owner, HydroKukanRules& rules) : SpanDialog(owner, "区間", rules)
{
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid_);
    AddOkCancel(layout);
}

fdlgHydroRyuryoRyuryo::fdlgHydroRyuryoRyuryo(QWidget* owner, HydroValueRules& rules) : RulesDialog(owner, "流量", rules)
{
    txtValue = box(this, rules.Value);
    auto* grid = new QGridLayout;
    addRow(grid, this, "順番:", rules.Position);
    addRow(grid, this, "流量:", txtValue, {"≧ 0", "(m3/sec)"});
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    AddOkCancel(layout);
}

void fdlgHydroRyuryoRyuryo::TakeBoxes() { rules_.Value = txtValue->text().toStdString(); }

// river and kukan are only turned into label texts here and not kept, so they need not outlive the
// constructor. The peak label starts empty and is filled by ShowList(), which therefore comes
// last, once the label and all the buttons exist.
fdlgHydroRyuryo::fdlgHydroRyuryo(QWidget* owner, HydroSeriesRules& rules, const std::string& river,
                                 const clsHydroKukan& kukan)
    : RulesListDialog(owner, "流量", rules)
{
    auto* head = new QGridLayout;
    addRow(head, this, "河川名:", river);
    addRow(head, this, "From(km):", numbers::ShortestText(kukan.From));
    addRow(head, this, "To(km):", numbers::ShortestText(kukan.To1));
    lblPeak = new QLabel(this);
    addRow(head, this, "ピーク流量:", lblPeak, {"(m3/sec)"});
    AddList({"順番", "流量"});
    cmdUp = new QPushButton("上へ", this);
    cmdDown = new QPushButton("下へ", this);
    auto* buttons = new QVBoxLayout;
    for (QPushButton* b : {cmdAdd, cmdDelete, cmdEdit, cmdUp, cmdDown})
        buttons->addWidget(b);
    buttons->addStretch(1);
    auto* body = new QHBoxLayout;
    body->addWidget(ListView1, 1);
    body->addLayout(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(head);
    layout->addLayout(body, 1);
    AddOkCancel(layout);
    // The lambda outlives the loop, so it keeps its own copy of direction: -1 for up, 1 for down.
    // The init-capture is needed because a structured binding cannot be captured by name before
    // C++20.
    for (auto [button, direction] : {std::pair{cmdUp, -1}, std::pair{cmdDown, 1}})
        connect(button, &QPushButton::clicked, this, trappedslot::TrappedSlot(direction < 0 ? "fdlgHydroRyuryo.cmdUp_Click" : "fdlgHydroRyuryo.cmdDown_Click", [this, direction = direction] {
            rules_.Move(direction);
            // Read before ShowList(), which ends by choosing no row. Making the moved row current
            // again lets the user press the same button repeatedly to carry a value further.
            const int moved = rules_.Selected;
            ShowList();
            if (moved >= 0)
                ListView1->setCurrentItem(ListView1->topLevelItem(moved));
        }));
    ShowList();
}

// The peak depends on the values listed, so it is renewed with every refill, whether after an add,
// edit, delete or move.
void fdlgHydroRyuryo::ShowList()
{
    RulesListDialog::ShowList();
    lblPeak->setText(QString::fromStdString(rules_.Peak));
}

void fdlgHydroRyuryo::UpdateButtons()
{
    RulesListDialog::UpdateButtons();
    cmdUp->setEnabled(rules_.CanUp());
    cmdDown->setEnabled(rules_.CanDown());
}

void fdlgHydroRyuryo::Open(bool add)
{
    HydroValueRules value = rules_.Value(add);
    ShowChild<fdlgHydroRyuryoRyuryo>(value);
}

fdlgHydro::fdlgHydro(QWidget* owner, HydroRules& rules, float min, float max)
    : RulesListDialog(owner, "ハイドロ情報", rules)
{
    txtHappen = box(this, rules.Happen);
    txtDataNum = box(this, rules.DataNum);
    // For display only: the count comes from the rules, and TakeBoxes() does not read this box
    // back.
    txtDataNum->setEnabled(false);
    cmdDataNum = new QPushButton("編集(&N)", this);
    cmdDataNum->hide();
    txtInterval = box(this, rules.Interval);
    txtComment = new QPlainTextEdit(QString::fromStdString(rules.Comment), this);
    txtComment->setLineWrapMode(QPlainTextEdit::NoWrap);
    connect(txtComment, &QPlainTextEdit::textChanged, this, trappedslot::TrappedSlot("fdlgHydro.txtComment_Change", [this] {
        // At most 255 characters, as the stored column holds.
        const QString text = txtComment->toPlainText();
        // A pasted text of 300 characters keeps its first 255. Signals are blocked while the
        // shortened text is set, as setPlainText() would otherwise raise textChanged and enter
        // this slot again.
        if (text.size() > 255) {
            const QSignalBlocker quiet(txtComment);
            txtComment->setPlainText(text.left(255));
        }
    }));
    auto* grid = new QGridLayout;
    addRow(grid, this, "河川名:", rules.RiverName);
    addRow(grid, this, "区間 From:", numbers::ShortestText(min), {"(km)"});
    addRow(grid, this, "区間 To:", numbers::ShortestText(max), {"(km)"});
    addRow(grid, this, "発生日時:", txtHappen, {"例) 98/04/17 17:05:21"});
    addRow(grid, this, "データ数:", txtDataNum);
    // rowCount() - 1 is the row just added for the data count, so this line has to stay directly
    // after that addRow().
    grid->addWidget(cmdDataNum, grid->rowCount() - 1, 2);
    addRow(grid, this, "インターバル:", txtInterval, {"分"});
    addRow(grid, this, "コメント:", txtComment);
    AddList({"ID", "From(km)", "To(km)"});
    cmdRyuryo = new QPushButton("流量編集(&H)", this);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {cmdAdd, cmdDelete, cmdEdit, cmdRyuryo})
        buttons->addWidget(b);
    buttons->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(ListView1, 1);
    layout->addLayout(buttons);
    AddOkCancel(layout);
    connect(cmdRyuryo, &QPushButton::clicked, this,
            trappedslot::TrappedSlot("fdlgHydro.cmdRyuryo_Click", [this] { Series(); }));
    ShowList();
}

void fdlgHydro::ShowList()
{
    RulesListDialog::ShowList();
    txtDataNum->setText(QString::fromStdString(rules_.DataNum));
}

void fdlgHydro::UpdateButtons()
{
    RulesListDialog::UpdateButtons();
    cmdRyuryo->setEnabled(rules_.CanChange());
}

void fdlgHydro::Open(bool add)
{
    HydroKukanRules kukan = rules_.Kukan(add);
    ShowChild<fdlgHydroKukan>(kukan);
}

// Opens the flow values of the chosen section. The index is taken before the rules are asked for
// the series and is used only if one comes back; otherwise nothing opens.
void fdlgHydro::Series()
{
    const int selected = rules_.Selected;
    auto series = rules_.Series();
    if (!series)
        return;
    fdlgHydroRyuryo dialog(this, *series, rules_.RiverName, rules_.Items[std::size_t(selected)].row);
    dialog.exec();
    // Only the data count is renewed. The list shows ID, From and To, which editing the flows does
    // not alter, so no refill is needed and the chosen row stays chosen.
    if (series->Ok == -1) {
        rules_.ShowDataNum();
        txtDataNum->setText(QString::fromStdString(rules_.DataNum));
    }
}

void fdlgHydro::TakeBoxes()
{
    rules_.Happen = txtHappen->text().toStdString();
    rules_.Interval = txtInterval->text().toStdString();
    rules_.Comment = txtComment->toPlainText().toStdString();
}

// The template bodies are defined in this source file, so these lines emit the members for the
// rules types in use. A further rules type whose members are called from another source file needs
// its own line here to link.
template class RulesDialog<RangeRecordRules>;
template class RulesDialog<HydroKukanRules>;
template class RulesDialog<HydroValueRules>;
template class SpanDialog<RangeRecordRules>;
template class SpanDialog<HydroKukanRules>;
template class RulesListDialog<RangeListRules>;
template class RulesListDialog<HydroSeriesRules>;
template class RulesListDialog<HydroRules>;

namespace SedimentForms {

// min and max go both to the opener and to the dialog, which shows them as the section's limits.
// The callback holds references to this call's arguments, so it is good only while the call runs;
// exec() blocks until the dialog closes.
void ShowHydro(QWidget* owner, clsKasenMasterMdb& kasen, const std::string& dbPath, const std::string& river, float min,
               float max)
{
    // A river without a hydrograph has been told; nothing opens.
    discard(OpenHydroEditor(kasen, dbPath, river, min, max, [&](HydroRules& rules) {
        fdlgHydro dialog(owner, rules, min, max);
        dialog.exec();
    }), DiscardReason::AlreadyReported);
}

// One dialog class serves every RangeTable value: the caption, headings and hint it shows come
// from the rules, not from the dialog.
void ShowRanges(QWidget* owner, RangeTable table, clsKasenMasterMdb& kasen, const std::string& dbPath, float min,
                float max)
{
    OpenRangeEditor(table, kasen, dbPath, min, max, [&](RangeListRules& rules) {
        fdlgRangeList dialog(owner, rules);
        dialog.exec();
    });
}

} // namespace SedimentForms
