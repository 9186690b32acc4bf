/*
 * Shows a vegetation record and a bed material record, each held as texts by a rules object that
 * the window only refers to. Disp copies the rules' texts into the boxes, and take copies the
 * boxes back just before a button's rule runs. In between, an edit merely reports through Changed
 * that something is different. A rule that returns true hides its window, after which Form19 also
 * runs the callback it was given. The constructors show no record, so Disp must follow them.
 */
#include "valmora/features/forms/featureforms.h"
#include "shared/widgets/keyboard.h"
#include "shared/widgets/typedwork.h"
#include "shared/widgets/trappedslot.h"

#include "valmora/ground/formparts/formparts.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>

namespace {

using formparts::numberBox;
using formparts::whiteBox;

// The blank first entry stands for no choice. activated is sent for the user's choice only, so
// setChoice can show a record without running `changed`.
QComboBox* choice(QWidget* owner, const QStringList& items, const std::function<void()>& changed)
{
    auto* c = new QComboBox(owner);
    c->addItem(QString());
    c->addItems(items);
    QObject::connect(c, &QComboBox::activated, owner, trappedslot::TrappedSlot("choice_Click", changed));
    return c;
}

void setChoice(QComboBox* c, const std::string& text)
{
    // findText gives -1 for a text that is not in the list, and max turns that into entry 0. In
    // Form19 this is the blank; in Form18, which removes the blank, it is 左岸.
    c->setCurrentIndex(std::max(0, c->findText(QString::fromStdString(text))));
}

// Where across the section the record lies: a bank and the metres from its pile.
void placeRow(QGridLayout* g, const char* caption, QComboBox* bank, QLineEdit* metres)
{
    g->addWidget(new QLabel(caption), 2, 0);
    g->addWidget(bank, 2, 1);
    g->addWidget(new QLabel("から"), 2, 2);
    g->addWidget(metres, 2, 3);
    g->addWidget(new QLabel("ｍ"), 2, 4);
}

} // namespace

Form19::Form19(Form19Rules& rules, std::function<void()> closed, QWidget* parent)
    : QWidget(parent), rules_(rules), closed_(std::move(closed))
{
    setWindowTitle("植生");
    // One handler serves all boxes. It passes no text, because the rules get the texts later from
    // take.
    const auto changed = [this] { rules_.Changed(); };
    auto* g = new QGridLayout(this);
    label2 = whiteBox();
    Text1 = numberBox(this, changed);
    Text2 = numberBox(this, changed);
    Combo1 = choice(this, {"左岸", "右岸"}, changed);
    Combo2 = choice(this, {"疎", "密"}, changed);
    Combo3 = choice(this, {"低木", "中木", "高木"}, changed);
    formparts::RiverAndDistanceRows(g, 0, label2, 3, Text1);
    placeRow(g, "繁茂範囲", Combo1, Text2);
    // Each box as its refusals name it.
    keyboard::NameBox(*Text1, std::string("距離"));
    keyboard::NameBox(*Text2, std::string("繁茂範囲"));
    const char* labels[] = {"幅", "長さ", "植生高さ", "枝下高さ"};
    // placeRow fills row 2, so the four dimensions take rows 3 to 6. The index is also the
    // position in the rules' dimensions, so the labels must keep that order.
    for (int i = 0; i < 4; ++i) {
        Text3[std::size_t(i)] = numberBox(this, changed);
        keyboard::NameBox(*Text3[std::size_t(i)], std::string(labels[i]));
        g->addWidget(new QLabel(labels[i]), 3 + i, 0);
        g->addWidget(Text3[std::size_t(i)], 3 + i, 1);
        g->addWidget(new QLabel("ｍ"), 3 + i, 2);
    }
    g->addWidget(new QLabel("繁茂タイプ"), 7, 0);
    g->addWidget(Combo2, 7, 1);
    g->addWidget(new QLabel("樹タイプ"), 8, 0);
    g->addWidget(Combo3, 8, 1);
    Command1 = new QPushButton("閉じる");
    Command2 = new QPushButton("新規");
    Command3 = new QPushButton("削除");
    cmdFront = new QPushButton("前");
    cmdNext = new QPushButton("次");
    auto* buttons = new QHBoxLayout;
    for (auto* b : {cmdFront, cmdNext, Command2, Command3, Command1})
        buttons->addWidget(b);
    g->addLayout(buttons, 9, 0, 1, 5);

    // take comes first so that the rule works on what the boxes show now. The lambda holds nothing
    // but `this` and is copied into each slot, so it stays valid after the constructor has
    // returned.
    auto run = [this](const std::function<bool()>& action) {
        take();
        done(formparts::busy(action));
    };
    // 閉じる stores what is typed, as it closes.
    typedwork::Takes(*Command1);
    connect(Command1, &QPushButton::clicked, this, trappedslot::TrappedSlot("Form19.Command1_Click", [this, run] { run([this] { return rules_.Close(); }); }));
    connect(Command2, &QPushButton::clicked, this, trappedslot::TrappedSlot("Form19.Command2_Click", [this, run] { run([this] { return rules_.New(); }); }));
    connect(Command3, &QPushButton::clicked, this, trappedslot::TrappedSlot("Form19.Command3_Click", [this, run] { run([this] { return rules_.Delete(); }); }));
    // Paging does not go through run, as it never closes the window. The boxes are taken before
    // the rules move on, since show then overwrites them with the record reached.
    connect(cmdFront, &QPushButton::clicked, this, trappedslot::TrappedSlot("Form19.cmdFront_Click", [this] {
        take();
        rules_.Front();
        show(rules_);
    }));
    connect(cmdNext, &QPushButton::clicked, this, trappedslot::TrappedSlot("Form19.cmdNext_Click", [this] {
        take();
        rules_.Next();
        show(rules_);
    }));
    formparts::FixedBorder(*this);
}

void Form19::show(const Form19Rules& r)
{
    label2->setText(QString::fromStdString(r.river));
    Text1->setText(QString::fromStdString(r.distance));
    Text2->setText(QString::fromStdString(r.position));
    for (std::size_t i = 0; i < 4; ++i)
        Text3[i]->setText(QString::fromStdString(r.dimensions[i]));
    setChoice(Combo1, r.bank);
    setChoice(Combo2, r.density);
    setChoice(Combo3, r.treeType);
}

void Form19::Disp(bool editable)
{
    // Line edits can be read-only and still let the user select and copy; combo boxes have no such
    // state and are disabled instead. 前, 次 and 閉じる are left alone, so a record that cannot be
    // edited can still be paged and closed.
    for (QLineEdit* e : {Text1, Text2, Text3[0], Text3[1], Text3[2], Text3[3]})
        e->setReadOnly(!editable);
    for (QWidget* w : std::initializer_list<QWidget*>{Combo1, Combo2, Combo3, Command2})
        w->setEnabled(editable);
    // The position search enables 削除 after the read, found or not.
    Command3->setEnabled(editable);
    show(rules_);
}

void Form19::take()
{
    // The river is not taken back, because it is shown in a label the user cannot edit.
    rules_.distance = Text1->text().toStdString();
    rules_.position = Text2->text().toStdString();
    for (std::size_t i = 0; i < 4; ++i)
        rules_.dimensions[i] = Text3[i]->text().toStdString();
    // With the blank entry chosen, the rules receive an empty text.
    rules_.bank = Combo1->currentText().toStdString();
    rules_.density = Combo2->currentText().toStdString();
    rules_.treeType = Combo3->currentText().toStdString();
}

void Form19::done(bool hideIt)
{
    if (!hideIt)
        return;
    hide();
    // The callback may be empty, and calling an empty std::function throws.
    if (closed_)
        closed_();
}

Form18::Form18(Form18Rules& rules, QWidget* parent) : QWidget(parent), rules_(rules)
{
    setWindowTitle("河床材料");
    const auto changed = [this] { rules_.Changed(); };
    auto* g = new QGridLayout(this);
    label2 = whiteBox();
    Text1 = numberBox(this, changed);
    Text2 = numberBox(this, changed);
    Combo1 = choice(this, {"左岸", "右岸"}, changed);
    // The bank has no blank here, so the record always carries 左岸 or 右岸 once take has run.
    Combo1->removeItem(0);
    formparts::RiverAndDistanceRows(g, 0, label2, 3, Text1);
    placeRow(g, "採取位置", Combo1, Text2);
    // Each box as its refusals name it.
    keyboard::NameBox(*Text1, std::string("距離"));
    keyboard::NameBox(*Text2, std::string("採取位置"));
    // Thirteen labels in the order of bedsample::kColumns and of the rules' material. The shared
    // index ties caption, refusal name and value together, so an entry moved in one list must move
    // in the others.
    const char* labels[Form18Rules::kBoxes] = {
        "粒径加積   （ｄ１０）", "（ｄ２０）", "（ｄ３０）", "（ｄ４０）", "（ｄ５０）", "（ｄ６０）", "（ｄ７０）",
        "（ｄ８０）",            "（ｄ９０）", "（ｄ１００）", "平均粒径", "代表粒径",   "密度"};
    for (int i = 0; i < Form18Rules::kBoxes; ++i) {
        Text3[std::size_t(i)] = numberBox(this, changed);
        keyboard::NameBox(*Text3[std::size_t(i)], std::string(bedsample::kColumns[std::size_t(i)]));
        g->addWidget(new QLabel(labels[i]), 3 + i, 0, Qt::AlignRight);
        g->addWidget(Text3[std::size_t(i)], 3 + i, 1);
        // Index 12 is the density, the last box and the only one not measured in millimetres.
        g->addWidget(new QLabel(i == 12 ? "ｇ/cｍ3" : "ｍｍ"), 3 + i, 2);
    }
    Command1 = new QPushButton("閉じる");
    Command2 = new QPushButton("削除");
    g->addWidget(Command2, 16, 1);
    g->addWidget(Command1, 16, 3);
    // Takes the boxes before the rule runs, as in Form19, but there is no callback to run after
    // hiding.
    auto run = [this](const std::function<bool()>& action) {
        take();
        if (formparts::busy(action))
            hide();
    };
    // 閉じる stores what is typed, as it closes.
    typedwork::Takes(*Command1);
    connect(Command1, &QPushButton::clicked, this, trappedslot::TrappedSlot("Form18.Command1_Click", [this, run] { run([this] { return rules_.Close(); }); }));
    connect(Command2, &QPushButton::clicked, this, trappedslot::TrappedSlot("Form18.Command2_Click", [this, run] { run([this] { return rules_.Delete(); }); }));
    formparts::FixedBorder(*this);
}

// The same window serves editable and read-only showings, so every box gets its state anew on each
// call and not just when it changes.
void Form18::Disp(bool editable)
{
    label2->setText(QString::fromStdString(rules_.river));
    Text1->setText(QString::fromStdString(rules_.distance));
    Text2->setText(QString::fromStdString(rules_.position));
    setChoice(Combo1, rules_.bank);
    for (std::size_t i = 0; i < Text3.size(); ++i) {
        Text3[i]->setText(QString::fromStdString(rules_.material[i]));
        Text3[i]->setReadOnly(!editable);
    }
    Text1->setReadOnly(!editable);
    Text2->setReadOnly(!editable);
    Combo1->setEnabled(editable);
    // 閉じる is not touched: it has to work for a read-only record too.
    Command2->setEnabled(editable);
}

void Form18::take()
{
    rules_.distance = Text1->text().toStdString();
    rules_.position = Text2->text().toStdString();
    for (std::size_t i = 0; i < Text3.size(); ++i)
        rules_.material[i] = Text3[i]->text().toStdString();
    rules_.bank = Combo1->currentText().toStdString();
}
