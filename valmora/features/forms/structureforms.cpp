/*
 * Three windows over rules objects: a selector of the structure kind, a list of records, and an
 * editor whose boxes are laid out from the items of its kind. Each leaves the next step to a
 * callback: the selector passes on the chosen kind, the list the picked record, and the editor
 * hides itself and calls `back` once its action has succeeded. Disp and Fill copy from the rules,
 * so they must run again after the rules load something new. In the list, events_ keeps selection
 * changes made by code from being taken for the user's choice.
 */
#include "valmora/features/forms/structureforms.h"
#include "shared/widgets/typedwork.h"
#include "shared/widgets/keyboard.h"
#include "shared/widgets/choicelists.h"
#include "shared/widgets/trappedslot.h"

#include "valmora/ground/formparts/formparts.h"
#include "valmora/shell/rules/formrules.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

using formparts::busy;

// Option1 is indexed by kind number, not by position. The numbers are 0, 2, 3 and 4, so Option1[1]
// stays null and code that walks the array has to test for it.
Form15::Form15(Form15Rules& rules, std::function<bool(const std::string&)> isVisible, std::function<void(int)> ok,
               QWidget* parent)
    : QWidget(parent), rules_(rules)
{
    setWindowTitle("構造物選択");
    keyboard::SetDialog(*this);
    auto* layout = new QVBoxLayout(this);
    auto* frame = new QGroupBox;
    auto* options = new QVBoxLayout(frame);
    const std::pair<int, const char*> kinds[] = {{0, "堰"}, {2, "橋脚"}, {3, "落差工"}, {4, "潜水橋"}};
    for (const auto& [index, caption] : kinds) {
        auto* option = new QRadioButton(caption);
        Option1[std::size_t(index)] = option;
        options->addWidget(option);
        // The slot keeps its own copy of the number: 落差工 is third in the list but passes 3, not 2.
        connect(option, &QRadioButton::clicked, this, trappedslot::TrappedSlot("Form15.Option1_Click", [this, index] { rules_.Option1_Click(index); }));
    }
    layout->addWidget(frame);
    Command1 = new QPushButton("ＯＫ");
    Command1->setDefault(true);
    Command2 = new QPushButton("キャンセル");
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Command1);
    buttons->addWidget(Command2);
    layout->addLayout(buttons);
    connect(Command1, &QPushButton::clicked, this,
            trappedslot::TrappedSlot("Form15.Command1_Click", [this, isVisible = std::move(isVisible), ok = std::move(ok)] {
                // When the check fails, `ok` is not called and the selector stays as it is.
                if (rules_.Ok(isVisible))
                    ok(rules_.Chosen());
            }));
    connect(Command2, &QPushButton::clicked, this, trappedslot::TrappedSlot("Form15.Command2_Click", [this] { hide(); }));
    // Must follow the loop above, since it checks one of the options made there.
    Disp();
    formparts::FixedBorder(*this);
}

// A choice without a button leaves the options as they were: 1 is within the array but null, while
// -1 and 5 fall outside it.
void Form15::Disp()
{
    const int chosen = rules_.Chosen();
    if (chosen >= 0 && chosen < int(Option1.size()) && Option1[std::size_t(chosen)])
        Option1[std::size_t(chosen)]->setChecked(true);
}

Form17::Form17(Form17Rules& rules, std::function<void(const Form17Rules::Pick&)> open, QWidget* parent)
    : QWidget(parent), rules_(rules)
{
    setWindowTitle("一覧表表示");
    keyboard::SetDialog(*this);
    auto* g = new QGridLayout(this);
    Label2 = formparts::whiteBox();
    g->addWidget(new QLabel("表示対象"), 0, 0);
    g->addWidget(Label2, 0, 1);
    Label6 = new QLabel("構造物名");
    auto* headings = new QHBoxLayout;
    // One width for each grid column. The fifth column has no heading and gets no text from Fill;
    // showSelection names it as the current cell.
    const int widths[] = {1200, 1200, 1200, 2400, 1};
    QLabel* heads[] = {new QLabel("河川名"), new QLabel("距離(Ｋｍ)"), new QLabel("測量年度"), Label6};
    for (int c = 0; c < 4; ++c) {
        heads[c]->setFixedWidth(TwipsToPixels(widths[c]));
        headings->addWidget(heads[c]);
    }
    headings->addStretch();
    g->addLayout(headings, 1, 0, 1, 3);
    Grid1 = new QTableWidget(8, 5);
    Grid1->horizontalHeader()->hide();
    Grid1->verticalHeader()->hide();
    Grid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid1->setSelectionMode(QAbstractItemView::SingleSelection);
    Grid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    for (int c = 0; c < 5; ++c)
        Grid1->setColumnWidth(c, TwipsToPixels(widths[c]));
    const int rowHeight = Grid1->verticalHeader()->defaultSectionSize();
    // Room for eight rows; a longer list scrolls.
    Grid1->setFixedHeight(rowHeight * 8 + 2 * Grid1->frameWidth());
    g->addWidget(Grid1, 2, 0, 1, 3);
    Command1 = new QPushButton("ＯＫ");
    Command1->setDefault(true);
    Command2 = new QPushButton("キャンセル");
    g->addWidget(Command1, 3, 1);
    g->addWidget(Command2, 3, 2);

    // The structure drawn as chosen, by the keys or a click, is the one ＯＫ opens; a row below
    // the last one, or a choice undone, draws the one chosen before again.
    choicelists::FollowChoice(*Grid1, "Form17.Grid1_Click", [this](int row) {
        // Fill and showSelection move the selection themselves. Without this test their changes
        // would come back here as choices and reach SelectRow.
        if (!events_)
            return;
        rules_.SelectRow(row);
        // Draws the row the rules settled on, which need not be `row`.
        showSelection();
    });
    connect(Command1, &QPushButton::clicked, this, trappedslot::TrappedSlot("Form17.Command1_Click", [this, open = std::move(open)] {
                std::optional<Form17Rules::Pick> pick;
                // The action has to return a bool, so the pick leaves through the captured
                // variable. `open` is called only after busy() has returned, which keeps the
                // opening of the record form out of the hourglass.
                busy([&] {
                    pick = rules_.Ok();
                    return true;
                });
                // Without a pick nothing opens and the list stays.
                if (pick)
                    open(*pick);
            }));
    connect(Command2, &QPushButton::clicked, this, trappedslot::TrappedSlot("Form17.Command2_Click", [this] { hide(); }));
    formparts::FixedBorder(*this);
}

// The rules must have built their grid first, with at least four texts in each row. Events are off
// while the rows are replaced, so that the passing selection changes do not alter the rules'
// selected row.
void Form17::Fill()
{
    events_ = false;
    Label2->setText(QString::fromStdString(rules_.caption));
    Label6->setText(QString::fromStdString(rules_.fourthHeading));
    Grid1->clearContents();
    Grid1->setRowCount(int(rules_.grid.size()));
    for (int r = 0; r < int(rules_.grid.size()); ++r)
        for (int c = 0; c < 4; ++c)
            Grid1->setItem(r, c,
                           new QTableWidgetItem(QString::fromStdString(rules_.grid[std::size_t(r)][std::size_t(c)])));
    events_ = true;
    showSelection();
}

// Sets events_ to true at the end whatever it was before, so a caller that needs events off must
// switch them off again after this call.
void Form17::showSelection()
{
    events_ = false;
    Grid1->clearSelection();
    if (rules_.selected >= 0) {
        Grid1->setCurrentCell(rules_.selected, 4);
        Grid1->selectRow(rules_.selected);
    } else {
        // No row current either: the first key down goes to the first row.
        Grid1->setCurrentCell(-1, -1);
    }
    events_ = true;
}

// Builds the form from rules.kind. Text2[0] is the name and Text2[i + 1] belongs to kind.items[i];
// rules_.entries follows the same order. With three items the boxes stand on rows 4 to 6, the
// buttons on row 7, and four entries are needed.
StructureEditor::StructureEditor(StructureEditorRules& rules, std::function<void()> back, QWidget* parent)
    : QWidget(parent), rules_(rules)
{
    const StructureKind& kind = rules.kind;
    setWindowTitle(QString(kind.heading) + "情報");
    const auto changed = [this] { rules_.Changed(); };
    auto* g = new QGridLayout(this);
    Label1 = new QLabel(QString("河川構造物    ") + kind.heading);
    g->addWidget(Label1, 0, 0, 1, 3);
    Label3 = formparts::whiteBox();
    Text1 = formparts::numberBox(this, changed);
    keyboard::NameBox(*Text1, std::string("距離"));
    formparts::RiverAndDistanceRows(g, 1, Label3, 2, Text1);
    auto* name = formparts::numberBox(this, changed, 20);
    // The name is text, so it is set to the left in a box otherwise used for numbers.
    name->setAlignment(Qt::AlignLeft);
    Text2.push_back(name);
    g->addWidget(new QLabel("構造物名"), 3, 0);
    g->addWidget(name, 3, 1, 1, 2);
    for (std::size_t i = 0; i < kind.items.size(); ++i) {
        const auto& item = kind.items[i];
        Text2.push_back(formparts::numberBox(this, changed));
        keyboard::NameBox(*Text2.back(), std::string(item.field));
        const int row = 4 + int(i);
        g->addWidget(new QLabel(item.label()), row, 0);
        g->addWidget(Text2.back(), row, 1);
        g->addWidget(new QLabel(item.unit), row, 2);
    }
    Command1 = new QPushButton("閉じる");
    Command2 = new QPushButton("新規");
    Command3 = new QPushButton("削除");
    auto* buttons = new QHBoxLayout;
    for (auto* b : {Command2, Command3, Command1})
        buttons->addWidget(b);
    g->addLayout(buttons, 4 + int(kind.items.size()), 0, 1, 3);

    // Shared by the three buttons: take the boxes, run the action, then hide and go back. When the
    // action returns false the form stays open and `back` is not called. Each connection holds its
    // own copy of `run`, and with it of `back`.
    auto run = [this, back = std::move(back)](const std::function<bool()>& action) {
        take();
        if (!busy(action))
            return;
        hide();
        back();
    };
    // 閉じる stores what is typed, as it closes.
    typedwork::Takes(*Command1);
    connect(Command1, &QPushButton::clicked, this, trappedslot::TrappedSlot("StructureEditor.Command1_Click", [this, run] { run([this] { return rules_.Close(); }); }));
    // 新規 also ends in run(), so after a successful New() the form hides and the list comes back.
    connect(Command2, &QPushButton::clicked, this, trappedslot::TrappedSlot("StructureEditor.Command2_Click", [this, run] { run([this] { return rules_.New(); }); }));
    connect(Command3, &QPushButton::clicked, this, trappedslot::TrappedSlot("StructureEditor.Command3_Click", [this, run] { run([this] { return rules_.Delete(); }); }));
    formparts::FixedBorder(*this);
}

// rules_.entries must hold at least as many texts as there are boxes.
void StructureEditor::Disp()
{
    Label3->setText(QString::fromStdString(rules_.river));
    Text1->setText(QString::fromStdString(rules_.distance));
    for (std::size_t i = 0; i < Text2.size(); ++i)
        Text2[i]->setText(QString::fromStdString(rules_.entries[i]));
}

// 閉じる stays enabled, as it is the way back to the list in display mode.
void StructureEditor::SetEditMode(bool edit)
{
    Text1->setReadOnly(!edit);
    for (QLineEdit* box : Text2)
        box->setReadOnly(!edit);
    Command2->setEnabled(edit);
    Command3->setEnabled(edit);
}

// The counterpart of Disp, index for index. The river comes from a label the user cannot edit, so
// it returns as shown.
void StructureEditor::take()
{
    rules_.river = Label3->text().toStdString();
    rules_.distance = Text1->text().toStdString();
    for (std::size_t i = 0; i < Text2.size(); ++i)
        rules_.entries[i] = Text2[i]->text().toStdString();
}
