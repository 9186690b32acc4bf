/*
 * Builds the flow condition screens on demand and passes what happens on them to rule objects that
 * hold the data. ConditionScreens turns a menu command into a loaded, freshly read and shown form.
 * The river selection hands its choice on through a shared state object, which names the river the
 * distribution form then reads. That form keeps typed text, rows set in its rules and stored data
 * apart, so the order of setting a row, storing and leaving matters. Programmatic filling must not
 * count as typing, which is why signals are blocked, flagged off or chosen with care throughout.
 */
#include "valmora/calc/forms/condforms.h"
#include "shared/widgets/choicelists.h"
#include "shared/widgets/keyboard.h"
#include "shared/widgets/typedwork.h"
#include "shared/widgets/trappedslot.h"

#include "valmora/calc/forms/buttonrow.h"
#include "valmora/shell/forms/dialogs.h"
#include "valmora/calc/document/doc.h"
#include "valmora/calc/forms/fdlgSisenSel.h"
#include "valmora/shell/rules/formrules.h"
#include "shared/widgets/hourglass.h"
#include "valmora/calc/controller/kadocomm.h"
#include "valmora/calc/riverbed/kasen.h"
#include "shared/common/messages.h"
#include "shared/common/numbers.h"
#include "valmora/calc/forms/sedimentforms.h"
#include "valmora/shell/rules/shell.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The boxes' texts without the blanks typed around them.
std::string trimmedText(const QString& text) { return text.trimmed().toStdString(); }

// Auto-default stays off so that getting the focus does not turn a button into the default one;
// each form marks its ＯＫ with setDefault instead. The button has no parent until a layout places
// it in a form.
QPushButton* button(const char* caption)
{
    auto* b = new QPushButton(caption);
    b->setAutoDefault(false);
    return b;
}

// 対象 and 非対象, and the text of a stored state that is neither (empty: none), shown when
// `value` is empty.
void fillSwitch(QComboBox* box, std::optional<cond::Switch> value, const std::string& asStored = "")
{
    // The same box is filled again for each river read, so the previous river's extra item has to
    // go first.
    box->clear();
    box->addItems({cond::SwitchText(cond::Switch::Taisyo), cond::SwitchText(cond::Switch::Hitaisyo)});
    if (!asStored.empty())
        box->addItem(QString::fromStdString(asStored));
    // The enum's number serves as the item index, so the items must stay in the enum's order. With
    // an empty value and a stored text there are three items and index 2, the stored text, is
    // shown; with no text either, count is 2 and index 1, 非対象, is shown.
    box->setCurrentIndex(value ? int(*value) : box->count() - 1);
}

// Empty while the stored state's own item is chosen.
std::optional<cond::Switch> switchOf(const QComboBox* box)
{
    // Only the third item, added by fillSwitch for an odd stored state, has an index above 1.
    if (box->currentIndex() > 1)
        return std::nullopt;
    return box->currentIndex() == 0 ? cond::Switch::Taisyo : cond::Switch::Hitaisyo;
}

// Null gives an empty cell, not a zero. These texts are also what rowChanged copies into the entry
// boxes, so they are the form in which an unchanged value goes back to the rules.
std::string cellText(const jet::Value& v) { return v.isNull() ? "" : numbers::SingleText(v.toSingle()); }

} // namespace

// ------------------------------------------------------------------ frmCondSelect

frmCondSelect::frmCondSelect(cond::CondSelectRules& rules, cond::CondState& state,
                             std::function<void(std::int32_t)> opened)
    : rules_(rules), state_(state)
{
    setWindowTitle("河川名選択");
    keyboard::SetDialog(*this);
    lblHonsen = new QLabel;
    Grid1 = new QTableWidget(10, 2);
    Grid1->horizontalHeader()->hide();
    Grid1->verticalHeader()->hide();
    Grid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid1->setSelectionMode(QAbstractItemView::SingleSelection);
    Grid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid1->setColumnWidth(0, TwipsToPixels(3600));
    Grid1->setColumnWidth(1, 1);
    Grid1->setFixedWidth(TwipsToPixels(3600) + 24);
    // Room for ten rows with a pixel for each grid line and two for the frame: a row height of 30
    // gives 31 * 10 + 2 = 312. Further rows are reached by scrolling.
    Grid1->setFixedHeight((Grid1->rowHeight(0) + 1) * 10 + 2);
    Command1 = button("ＯＫ");
    Command1->setDefault(true);
    Command2 = button("閉じる");
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel("本川河川名"));
    top->addWidget(lblHonsen, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(Grid1);
    layout->addLayout(ButtonRow({Command1, Command2}));

    // The river drawn as chosen is the one ＯＫ opens, chosen by the keys or a click.
    choicelists::FollowChoice(*Grid1, "frmCondSelect.Grid1_Click", [this](int row) {
        // Off while the code itself fills the grid or moves the selection; otherwise those moves
        // would come back here as clicks.
        if (!events_)
            return;
        // The rules decide what is selected, and the grid is then redrawn from rules_.selected
        // rather than from the clicked row, so the two cannot drift apart.
        rules_.Click(row);
        showSelection();
    });
    connect(Command1, &QPushButton::clicked, this, trappedslot::TrappedSlot("frmCondSelect.Command1_Click", [this, opened = std::move(opened)] {
                std::int32_t code = 0;
                {
                    // The inner block ends the hourglass before `opened` runs, since that call
                    // loads and shows another screen.
                    Hourglass busy;
                    code = rules_.Ok(state_);
                }
                // Zero means there is no screen to go to, and the selection stays as it is.
                if (code)
                    opened(code);
            }));
    connect(Command2, &QPushButton::clicked, this, trappedslot::TrappedSlot("frmCondSelect.Command2_Click", [this] { hide(); }));
}

// Reloads the river list from the rules and returns their result unchanged. Only 0 fills the grid;
// any other result leaves ten empty rows. Run shows the screen for every result but -1, so such an
// empty grid can be seen.
int frmCondSelect::Fm27_Read()
{
    Hourglass busy;
    events_ = false;
    Grid1->clearContents();
    // clearContents keeps the row count, so the ten rows are put back here in case an earlier read
    // set another number.
    Grid1->setRowCount(10);
    const int result = rules_.Fm27_Read();
    if (result == 0) {
        lblHonsen->setText(QString::fromStdString(rules_.mainRiver));
        // The row count comes from the rules and not from the number of rivers, so the rows after
        // the last river stay blank.
        Grid1->setRowCount(rules_.gridRows);
        for (std::size_t i = 0; i < rules_.rivers.size(); ++i)
            Grid1->setItem(int(i), 0, new QTableWidgetItem(QString::fromStdString(rules_.rivers[i])));
        showSelection();
    }
    // Reached on failure as well, so a failed read does not leave the grid deaf to clicks.
    events_ = true;
    return result;
}

void frmCondSelect::showSelection()
{
    // The flag is put back as found, not set to true: Fm27_Read calls with events already off and
    // turns them on itself, while a click arrives with them on.
    const bool was = events_;
    events_ = false;
    // Cleared first, so that a negative rules_.selected leaves no row drawn as chosen.
    Grid1->clearSelection();
    if (rules_.selected >= 0) {
        Grid1->setCurrentCell(rules_.selected, 1);
        Grid1->selectRow(rules_.selected);
    }
    events_ = was;
}

// ------------------------------------------------------------------ distribution forms

CondDistributionForm::CondDistributionForm(Shell& shell, bool tributary, std::function<void()> done)
    : rules_(shell, tributary), done_(std::move(done))
{
    // One constructor serves both river kinds; `tributary` adds the junction boxes. All widgets
    // are in place before the signals are connected, and the data arrives later through Read.
    setWindowTitle("条件入力");
    keyboard::SetDialog(*this);
    lblRiver = new QLabel;
    DBGrid1 = new QTableWidget(0, 4);
    DBGrid1->setHorizontalHeaderLabels({"区間始点", "区間終点", "流量", "水位"});
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    const int widths[] = {1400, 1400, 1600, 1600};
    for (int c = 0; c < 4; ++c)
        DBGrid1->setColumnWidth(c, TwipsToPixels(widths[c]));
    // 6000 is the sum of the four column widths, 1400 + 1400 + 1600 + 1600, so the columns fit
    // without sideways scrolling; a change to one width must be carried over here.
    DBGrid1->setMinimumWidth(TwipsToPixels(6000) + 40);
    const char* headings[] = {"Froｍ (Kｍ)", "To (Kｍ)", "流量 (ｍ<sup>3</sup>/s)", tributary ? "水位 (ｍ)" : "水位　(ｍ)"};
    auto* entries = new QGridLayout;
    for (int c = 0; c < 4; ++c) {
        auto* heading = new QLabel(headings[c]);
        // The raised 3 in the discharge heading is markup and needs rich text.
        heading->setTextFormat(Qt::RichText);
        entries->addWidget(heading, 0, c);
        Text1[c] = new basControlTool::SelectAllLineEdit;
        Text1[c]->setAlignment(Qt::AlignRight);
        keyboard::NameBox(*Text1[c], cond::CondDistributionRules::RowField(c));
        entries->addWidget(Text1[c], 1, c);
    }
    Set_Button = button("設定");
    entries->addWidget(Set_Button, 1, 4);
    cboPlant = new QComboBox;
    cboStructure = new QComboBox;
    cboBend = new QComboBox;
    auto* switches = new QGridLayout;
    switches->addWidget(new QLabel("植生"), 0, 0);
    switches->addWidget(cboPlant, 0, 1);
    switches->addWidget(new QLabel("構造物"), 1, 0);
    switches->addWidget(cboStructure, 1, 1);
    switches->addWidget(new QLabel("湾曲"), 2, 0);
    switches->addWidget(cboBend, 2, 1);

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel("河川名"));
    top->addWidget(lblRiver, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(DBGrid1);
    layout->addLayout(entries);
    layout->addLayout(switches);
    // For a main river the junction pointers keep the null they have in the class, so code that
    // touches them has to test the pointer or rules_.Tributary() first.
    if (tributary) {
        auto* junction = new QGridLayout;
        auto box = [](bool readOnly) {
            auto* b = new basControlTool::SelectAllLineEdit;
            b->setAlignment(Qt::AlignRight);
            b->setReadOnly(readOnly);
            // A box nobody can type into looks so: the window's colour, not a field's white.
            if (readOnly) {
                QPalette shown = b->palette();
                shown.setColor(QPalette::Base, shown.color(QPalette::Window));
                b->setPalette(shown);
                b->setFocusPolicy(Qt::NoFocus);
            }
            return b;
        };
        txtDownPoint = box(true);
        txtUpPoint = box(true);
        lblDownRiver = new QLabel;
        lblUpRiver = new QLabel;
        // The index carries the meaning: 0 and 1 are the angles, 2 and 3 the widths before the
        // junction, 4 the width after it. The grid below, the ＯＫ slot and Read all rely on this
        // same order.
        for (auto& b : Junction)
            b = box(false);
        junction->addWidget(new QLabel("下流端"), 0, 1);
        junction->addWidget(new QLabel("上流端"), 0, 2);
        junction->addWidget(new QLabel("接続河川名"), 1, 0);
        junction->addWidget(lblDownRiver, 1, 1);
        junction->addWidget(lblUpRiver, 1, 2);
        junction->addWidget(new QLabel("接続位置"), 2, 0);
        junction->addWidget(txtDownPoint, 2, 1);
        junction->addWidget(txtUpPoint, 2, 2);
        junction->addWidget(new QLabel("本川"), 3, 1);
        junction->addWidget(new QLabel("支川"), 3, 2);
        junction->addWidget(new QLabel("合流角度  Θ1 /  Θ2"), 4, 0);
        junction->addWidget(Junction[0], 4, 1);
        junction->addWidget(Junction[1], 4, 2);
        junction->addWidget(new QLabel("水路幅(合流前)"), 5, 0);
        junction->addWidget(Junction[2], 5, 1);
        junction->addWidget(Junction[3], 5, 2);
        junction->addWidget(new QLabel("水路幅(合流後)"), 6, 0);
        junction->addWidget(Junction[4], 6, 1);
        layout->addLayout(junction);
    }
    Command1 = button("ＯＫ");
    Command1->setDefault(true);
    Command2 = button("キャンセル");
    layout->addLayout(ButtonRow({Command1, Command2}));

    // Moving through the table loads the row into the entry boxes. fillGrid blocks this signal
    // while it rebuilds the rows.
    connect(DBGrid1, &QTableWidget::currentCellChanged, this,
            trappedslot::TrappedSlot("CondDistributionForm.DBGrid1_RowColChange", [this] { rowChanged(); }));
    // What is typed or chosen is on the screen only until OK stores it.
    const auto changed = [this] { rules_.MarkUnsaved(); };
    // textEdited comes from the user's typing and not from setText, so filling the boxes in Read
    // or rowChanged does not mark a row as typed.
    for (QLineEdit* box : Text1)
        connect(box, &QLineEdit::textEdited, this, trappedslot::TrappedSlot("CondDistributionForm.Text1_Change", [this] { rules_.MarkTyped(true); }));
    for (QLineEdit* box : Junction)
        if (box)
            connect(box, &QLineEdit::textEdited, this, trappedslot::TrappedSlot("CondDistributionForm.Junction_Change", changed));
    // `activated` comes only from a choice made by the user; fillSwitch setting the index while a
    // river is read leaves the unsaved mark alone.
    for (QComboBox* box : {cboPlant, cboStructure, cboBend})
        connect(box, &QComboBox::activated, this, trappedslot::TrappedSlot("CondDistributionForm.Combo_Click", changed));
    connect(Set_Button, &QPushButton::clicked, this,
            trappedslot::TrappedSlot("CondDistributionForm.Set_Button_Click", [this] { setRow(); }));
    // A row changes through the entry boxes and 設定: Return there sets it, never closing over it.
    keyboard::ReturnPresses({Text1.begin(), Text1.end()}, *Set_Button);
    // Rows set and not stored are work of their own: a key or the close box never drops them
    // but asks as 終了 does, キャンセル the default; ＯＫ stores and hides the screen, or its
    // refusal keeps it. The キャンセル button stays the engineer's own choice to drop them.
    typedwork::AsksItself(*this, [this] { return isVisible() && rules_.Unsaved(); }, [this] {
        // The callback answers false whatever ＯＫ did. Its slot has then either stored and left
        // through done_, or refused and kept the screen, and in neither case may the キャンセル click
        // below follow and run rules_.Cancel().
        if (!mdlMsgBox::ClosesAfterAsking([this] {
                Command1->click();
                return false;
            }))
            return false;
        Command2->click();
        return true;
    });
    // The junction's boxes are stored by ＯＫ itself.
    if (tributary)
        keyboard::ReturnPresses({Junction.begin(), Junction.end()}, *Command1);
    connect(Command1, &QPushButton::clicked, this, trappedslot::TrappedSlot("CondDistributionForm.Command1_Click", [this] {
        // A row typed and not yet set goes into the table first, as 設定 would; refused, nothing closes.
        if (rules_.TypedNotSet() && !setRow())
            return;
        // value() would throw on an empty switch. It cannot be empty for plant and bend, because
        // Read fills those boxes without a stored text and so with two items; structure may show a
        // third item and is therefore kept optional, empty meaning the stored state stays chosen.
        rules_.plant = switchOf(cboPlant).value();
        rules_.structure = switchOf(cboStructure);
        rules_.bend = switchOf(cboBend).value();
        if (rules_.Tributary()) {
            // Pointers in the order of the Junction boxes, so that one loop fills all five fields;
            // Read lists the same fields in the same order for the way back.
            std::string* fields[] = {&rules_.angle1, &rules_.angle2, &rules_.widthMainBefore, &rules_.widthTributaryBefore,
                                     &rules_.widthMainAfter};
            for (int i = 0; i < 5; ++i)
                *fields[i] = trimmedText(Junction[i]->text());
            rules_.downPoint = trimmedText(txtDownPoint->text());
            rules_.upPoint = trimmedText(txtUpPoint->text());
        }
        bool written = false;
        {
            Hourglass busy;
            written = rules_.Ok();
        }
        // When Ok refuses, done_ is not called: the screen stays with everything typed, and the
        // engineer can correct it and press again.
        if (written)
            done_();
    }));
    connect(Command2, &QPushButton::clicked, this, trappedslot::TrappedSlot("CondDistributionForm.Command2_Click", [this] {
                rules_.Cancel();
                done_();
            }));
}

// Passes the four boxes to the rules, then rebuilds the table from them, so the table shows what
// the rules hold and not the raw typing. A refusal returns before the table or the boxes are
// touched.
bool CondDistributionForm::setRow()
{
    // Taken before fillGrid, which drops the current cell; -1 means no row was chosen.
    const int current = DBGrid1->currentRow();
    std::array<std::string, 4> boxes;
    for (int c = 0; c < 4; ++c)
        boxes[c] = trimmedText(Text1[c]->text());
    if (!rules_.Set(current, boxes))
        return false;
    fillGrid();
    // Returns to the row that was set, or to the last one if there was none: with five rows,
    // current 2 stays 2 and -1 becomes 4. As fillGrid left no current cell, this counts as a move
    // even to the same row, so rowChanged reloads the boxes and clears the typed mark.
    DBGrid1->setCurrentCell(current >= 0 && current < DBGrid1->rowCount() ? current : DBGrid1->rowCount() - 1, 0);
    return true;
}

// A zero timer runs once control is back in the event loop. The box is also the timer's context
// object, so the call is dropped if the box is destroyed before then.
void CondDistributionForm::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // After the frame, which gives the keys back to what had them when it was last active.
    QTimer::singleShot(0, Text1[0], [box = Text1[0]] { box->setFocus(); });
}

void CondDistributionForm::closeEvent(QCloseEvent* event)
{
    // A form already hidden lets the event through in its accepted state; otherwise the cancel and
    // done_ would run for a screen nobody is looking at.
    if (!isVisible())
        return;
    // Hidden by the selection shown again, as after キャンセル, not closed; what it held was
    // asked about on the way (typedwork).
    event->ignore();
    Command2->click();
}

// Fills the form from the rules once they have loaded the river. On false the widgets still show
// what they held before, so the caller must not show the screen, as `opened` takes care not to.
bool CondDistributionForm::Read(const std::string& river)
{
    Hourglass busy;
    if (!rules_.Read(river))
        return false;
    lblRiver->setText(QString::fromStdString(river));
    // What was typed for another river or case is no row of this one.
    for (QLineEdit* box : Text1)
        box->clear();
    fillSwitch(cboPlant, rules_.plant);
    // Only this switch can hold a stored state that is neither of the two; its text is passed on
    // so that it is shown and kept unless the user picks another.
    fillSwitch(cboStructure, rules_.structure, rules_.structureAsStored);
    fillSwitch(cboBend, rules_.bend);
    if (rules_.Tributary()) {
        const std::string values[] = {rules_.angle1, rules_.angle2, rules_.widthMainBefore, rules_.widthTributaryBefore,
                                      rules_.widthMainAfter};
        for (int i = 0; i < 5; ++i)
            Junction[i]->setText(QString::fromStdString(values[i]));
        txtDownPoint->setText(QString::fromStdString(rules_.downPoint));
        txtUpPoint->setText(QString::fromStdString(rules_.upPoint));
        lblDownRiver->setText(QString::fromStdString(rules_.downRiver));
        lblUpRiver->setText(QString::fromStdString(rules_.upRiver));
    }
    // Leaves no current row and sends no signal, so the boxes cleared above stay empty until a row
    // is chosen.
    fillGrid();
    return true;
}

void CondDistributionForm::fillGrid()
{
    // Without the blocker, changing the row count or dropping the current cell would run
    // rowChanged, which overwrites the entry boxes and clears the typed mark.
    const QSignalBlocker block(DBGrid1);
    // Kept in a local because the cell pointers below point into it.
    const auto rows = rules_.Rows();
    DBGrid1->setRowCount(int(rows.size()));
    for (int r = 0; r < int(rows.size()); ++r) {
        const jet::Value* cells[] = {&rows[r].from, &rows[r].to, &rows[r].discharge, &rows[r].level};
        for (int c = 0; c < 4; ++c)
            DBGrid1->setItem(r, c, new QTableWidgetItem(QString::fromStdString(cellText(*cells[c]))));
    }
    // No row is current afterwards; setRow picks one again, while after Read the choice is left to
    // the user.
    DBGrid1->setCurrentCell(-1, -1);
}

// Copies the current row into the entry boxes, or empties them when there is none. Typing not yet
// set is replaced.
void CondDistributionForm::rowChanged()
{
    const int row = DBGrid1->currentRow();
    for (int c = 0; c < 4; ++c) {
        const QTableWidgetItem* item = row >= 0 ? DBGrid1->item(row, c) : nullptr;
        Text1[c]->setText(item ? item->text() : QString());
    }
    // The boxes now equal the table's row, so ＯＫ has nothing to set before it stores.
    rules_.MarkTyped(false);
}

// ------------------------------------------------------------------ Form29

Form29::Form29(Shell& shell) : shell_(shell)
{
    setWindowTitle("係数設定");
    keyboard::SetDialog(*this);
    // Row i here, box Text1[i], FieldName(i) and entry i of the coefficients belong together, so
    // the rows cannot be reordered in one place alone. An empty first caption continues the group
    // above it.
    const char* labels[10][3] = {
        {"粗度係数", "水没樹木群の上面", ""},
        {"境界混合係数", "急拡", ""},
        {"低水路と高水敷境界", "b/B<0.6", ""},
        {"", "0.6≦b/B<0.8", ""},
        {"", "0.8≦b/B", ""},
        {"樹木群境界", "堤防に接する ", "f="},
        {"", "流れに挟まれる", "f="},
        {"", "流れに挟まれ水没", "f="},
        {"割引率", "疎の場合 流れに挟まれる", "％"},
        {"", "流れに挟まれ水没", "％"},
    };
    auto* grid = new QGridLayout;
    for (int i = 0; i < 10; ++i) {
        for (int c = 0; c < 2; ++c)
            grid->addWidget(new QLabel(labels[i][c]), i, c);
        grid->addWidget(new QLabel(labels[i][2]), i, 2, Qt::AlignRight);
        Text1[i] = new basControlTool::SelectAllLineEdit;
        Text1[i]->setMaxLength(numbers::ShortestSingleLength);
        Text1[i]->setAlignment(Qt::AlignRight);
        grid->addWidget(Text1[i], i, 3);
        // Its captions are spread over the row: a refusal names the box by both.
        keyboard::NameBox(*Text1[i], cond::Form29Rules::FieldName(i));
        // Unlike textEdited, textChanged also fires on setText, so filling the boxes raises this
        // flag too; showValues lowers it again when it has finished.
        connect(Text1[i], &QLineEdit::textChanged, this, trappedslot::TrappedSlot("Form29.Text1_Change", [this] { edited_ = true; }));
    }
    Command1 = button("ＯＫ");
    Command1->setDefault(true);
    Command2 = button("キャンセル");
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(ButtonRow({Command1, Command2}));
    // Comes after the boxes exist, since it writes the default texts into them; it also gives
    // shown_ its first values.
    Fm29_Init();

    connect(Command1, &QPushButton::clicked, this, trappedslot::TrappedSlot("Form29.Command1_Click", [this] {
        cond::Coefficients boxes;
        for (int i = 0; i < 10; ++i)
            boxes[i] = Text1[i]->text().toStdString();
        bool written = false;
        {
            Hourglass busy;
            // What a conditions-only save of the case writes.
            const OpenCase::ConditionsCommit conditions(shell_.state.openCase);
            // Ok gets the boxes together with shown_ and can tell which ones were changed. The
            // commit object above has a name so that it lives until the block ends; an unnamed
            // temporary would be gone before this call.
            written = cond::Form29Rules::Ok(*shell_.gdbWork, boxes, shown_);
        }
        // Only a successful write makes the typed texts the new basis for comparison. After a
        // refusal shown_ and edited_ stay, so the changes still count as unsaved.
        if (written) {
            shown_ = boxes;
            edited_ = false;
            hide();
        }
    }));
    // Only hides: the typed texts and edited_ stay behind. RefusedForUnsavedChanges looks at a
    // visible form only, and Run reads the stored row again before it shows the screen.
    connect(Command2, &QPushButton::clicked, this, trappedslot::TrappedSlot("Form29.Command2_Click", [this] { hide(); }));
}

void Form29::Fm29_Init() { showValues(cond::Form29Rules::Defaults()); }

// If there is nothing to read, the boxes keep what they show: the defaults on a new form,
// otherwise the last texts.
void Form29::Fm29_Read()
{
    if (auto texts = cond::Form29Rules::Read(*shell_.gdbWork))
        showValues(*texts);
}

void Form29::showValues(const cond::Coefficients& texts)
{
    for (int i = 0; i < 10; ++i)
        Text1[i]->setText(QString::fromStdString(texts[i]));
    shown_ = texts;
    // Has to follow the loop, whose setText calls set the flag through textChanged.
    edited_ = false;
}

// ------------------------------------------------------------------ fdlgSonota

fdlgSonota::fdlgSonota(cond::SonotaRules& rules, std::function<bool(const std::string&)> isVisible,
                       std::function<void(int)> open)
    : rules_(rules)
{
    setWindowTitle("その他選択");
    keyboard::SetDialog(*this);
    auto* layout = new QVBoxLayout(this);
    for (int i = 0; i < 5; ++i) {
        Option1[i] = new QRadioButton(cond::SonotaRules::Captions[i]);
        layout->addWidget(Option1[i]);
        // `clicked` is sent for the user's click and not for setChecked, so Fm16_Init can mark a
        // button without calling rules_.Click. The index is captured by value because the loop
        // variable is gone by then.
        connect(Option1[i], &QRadioButton::clicked, this, trappedslot::TrappedSlot("fdlgSonota.Option1_Click", [this, i] { rules_.Click(i); }));
    }
    Command1 = button("ＯＫ");
    Command1->setDefault(true);
    Command2 = button("キャンセル");
    layout->addLayout(ButtonRow({Command1, Command2}));
    connect(Command1, &QPushButton::clicked, this,
            trappedslot::TrappedSlot("fdlgSonota.Command1_Click",
                                 [this, isVisible = std::move(isVisible), open = std::move(open)] { rules_.Confirm(isVisible, open); }));
    connect(Command2, &QPushButton::clicked, this, trappedslot::TrappedSlot("fdlgSonota.Command2_Click", [this] { hide(); }));
    Fm16_Init();
}

void fdlgSonota::Fm16_Init()
{
    rules_.Fm16_Init();
    Option1[rules_.SelectIdx()]->setChecked(true);
}

// Shows the options the rules allow in this mode and fits the window to them. The mode is set
// before Visible is asked, so that the answers are for the new mode.
void fdlgSonota::SetEditMode(bool edit)
{
    rules_.EditMode = edit;
    for (int i = 0; i < 5; ++i)
        Option1[i]->setVisible(rules_.Visible(i));
    adjustSize();
}

// ------------------------------------------------------------------ ConditionScreens

ConditionScreens::ConditionScreens(Shell& shell, Host host) : shell_(shell), host_(std::move(host)), select_(shell) {}

// Makes a new form on each call, without a parent, and leaves it to the caller; a code not listed
// gives null. The forms refer to select_, state_ and sonota_ or call back through `this`, so this
// object has to outlive them.
QWidget* ConditionScreens::Make(std::int32_t code)
{
    auto back = [this] { host_.showScreen(5411); };
    switch (code) {
    case 5411:
        return new frmCondSelect(select_, state_, [this](std::int32_t next) { opened(next); });
    case 5412:
        // Remembered for the unsaved-changes check; the QPointer turns null by itself when the
        // form is deleted.
        return coefficientForm_ = new Form29(shell_);
    case 523:
        // Options 0 and 1 open the level lists of kind 5 and 6, hence the + 5; options from 2 up
        // go to the riverbed editors.
        return new fdlgSonota(sonota_, host_.isVisible, [this](int option) {
            if (option >= 2)
                openSedimentEditor(option);
            else
                host_.openLevelList(option + 5);
        });
    case 54111:
        // Each form made is added to the list. Entries of deleted forms turn null and are skipped
        // when the list is walked, so they need not be removed.
        return distributionForms_.emplace_back(new frmCondSisen(shell_, back));
    case 54112:
        return distributionForms_.emplace_back(new frmCondHonsen(shell_, back));
    default:
        return nullptr;
    }
}

void ConditionScreens::openSedimentEditor(int option)
{
    clsDoc* doc = shell_.gclsKadoComm ? shell_.gclsKadoComm->gclsDoc.get() : nullptr;
    // The cast gives null when there is no river master or it is of another class; both end in the
    // same warning as a missing database.
    auto* kasen = doc ? dynamic_cast<clsKasenMasterMdb*>(doc->KasenMaster()) : nullptr;
    if (!kasen || !shell_.dbIndex || !shell_.gdbWork) {
        mdlMsgBox::MsgWarning("データが読み込まれていません。");
        return;
    }
    // The selector is hidden before the editor opens but still needed: its window() below becomes
    // the owner of the dialogs.
    QWidget* selector = host_.loadScreen(523);
    selector->hide();
    std::string mainRiver;
    float min = 0, max = 0;
    std::int16_t year = 0;
    // The river name and the range limits are filled by this call and are used only when it
    // returns 0; otherwise no editor opens.
    if (clsDoc::Honryu(*shell_.dbIndex, mainRiver, min, max, year) != 0)
        return;
    QWidget* owner = selector->window();
    const std::string dbPath = shell_.gclsApp->Path_Kasen();
    // The hydrograph belongs to one river, so a picker built on the main river's name comes first;
    // leaving it without OK opens nothing.
    if (option == 2) {
        fdlgSisenSel picker(owner);
        picker.ShowModal(mainRiver, *shell_.gdbWork);
        if (picker.blnOK)
            SedimentForms::ShowHydro(owner, *kasen, dbPath, picker.gSelected, min, max);
        return;
    }
    // Option 3 edits the exchange layer table; the one left, 4, edits the void ratio.
    SedimentForms::ShowRanges(owner, option == 3 ? sediment::RangeTable::Kokansoatu : sediment::RangeTable::Kugekiritu,
                              *kasen, dbPath, min, max);
}

// Gathers the distribution forms on screen and the state of the coefficients screen, and lets the
// rules word the refusal. An empty text means the run may go ahead; otherwise the warning is shown
// here and the caller only has to stop.
bool ConditionScreens::RefusedForUnsavedChanges() const
{
    std::vector<const cond::CondDistributionRules*> open;
    for (const QPointer<CondDistributionForm>& form : distributionForms_)
        if (form && form->isVisible())
            open.push_back(&form->Rules());
    // The visibility test matters because キャンセル hides the coefficients screen with edited_ still
    // set.
    const bool coefficientsUnsaved = coefficientForm_ && coefficientForm_->isVisible() && coefficientForm_->Edited();
    const std::string refusal = cond::UnsavedRunRefusal(open, coefficientsUnsaved);
    if (!refusal.empty())
        mdlMsgBox::MsgWarning(refusal, 0, {});
    return !refusal.empty();
}

void ConditionScreens::opened(std::int32_t code)
{
    // The cast is unchecked and holds only for 54111 and 54112, the codes for which Make returns a
    // CondDistributionForm; another code from the selection rules would need a branch of its own.
    auto* form = static_cast<CondDistributionForm*>(host_.loadScreen(code));
    // The river's name comes from the state_ that frmCondSelect passed to rules_.Ok just before.
    // If Read fails, the selection stays on screen.
    if (form && form->Read(state_.gstrCondRiver))
        host_.showScreen(code);
}

bool ConditionScreens::Run(const std::string& itemId)
{
    if (itemId == "mnuCondKasen") {
        auto* form = static_cast<frmCondSelect*>(host_.loadScreen(5411));
        // -1 alone keeps the screen from being shown; other results, even nonzero ones, show it.
        if (form && form->Fm27_Read() != -1)
            host_.showScreen(5411);
    } else if (itemId == "mnuKeisuSettei") {
        auto* form = static_cast<Form29*>(host_.loadScreen(5412));
        if (form) {
            // Read again on each opening, so texts left by an earlier キャンセル give way to the stored
            // row when there is one.
            form->Fm29_Read();
            host_.showScreen(5412);
        }
    } else if (itemId == "menuSonotaDisp" || itemId == "menuSonota") {
        // Both commands share this screen and differ in the mode: menuSonota edits, menuSonotaDisp
        // only displays. The mode goes to the form and to the level records alike.
        auto* form = static_cast<fdlgSonota*>(host_.loadScreen(523));
        if (form) {
            form->Fm16_Init();
            form->SetEditMode(itemId == "menuSonota");
            host_.showScreen(523);
            host_.levelEditMode(itemId == "menuSonota");
        }
    } else {
        // Tells the caller that the command is not one of these. True means only that it was
        // recognised, even if no screen was shown.
        return false;
    }
    return true;
}
