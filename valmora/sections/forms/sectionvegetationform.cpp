/*
 * Builds a modeless dialog whose controls hold, as plain text, the change to one patch, and passes
 * that text to and from a rules object held by reference. Fm10_Disp carries values from the rules
 * into the controls; ok carries the controls back and leaves checking and conversion to the rules.
 * Both sides share the rules' changed flag, which user edits set and window activation clears. The
 * rules object must outlive the dialog, because the slots reach it through that reference.
 */
#include "valmora/sections/forms/sectionvegetationform.h"

#include "shared/widgets/hourglass.h"
#include "platform/files/discard.h"
#include "shared/widgets/trappedslot.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

namespace {

void fill(QComboBox* combo, const std::vector<std::string>& items)
{
    for (const auto& item : items)
        combo->addItem(QString::fromStdString(item));
}

// A stored value wider than the box's typing limit is shown whole: a cut text would be
// written back as another value.
void showValue(QLineEdit* edit, const std::string& text)
{
    // The limit goes first because setText cuts to the limit in force. A nine-character
    // "1234.5678" raises it to 9, while "2.5" puts it back to 7.
    edit->setMaxLength(std::max(7, int(text.size())));
    edit->setText(QString::fromStdString(text));
}

// The list's item of that text, or none.
void choose(QComboBox* combo, const std::string& text)
{
    // A text that is not in the list gives index -1, which leaves the box unselected, and ok()
    // then passes on an empty text.
    const QSignalBlocker block(combo);
    combo->setCurrentIndex(combo->findText(QString::fromStdString(text)));
}
} // namespace

Form10::Form10(sections::VegetationChange& rules, QWidget* parent) : QDialog(parent), rules_(rules)
{
    using sections::VegetationChange;
    setWindowTitle("植生変更");
    setModal(false);
    auto box = [this] {
        auto* edit = new QLineEdit;
        edit->setMaxLength(7);
        edit->setAlignment(Qt::AlignRight);
        // textEdited fires for typing but not for setText, so filling the box from the rules does
        // not count as a change.
        connect(edit, &QLineEdit::textEdited, this, trappedslot::TrappedSlot("Form10.Text_Change", [this] { rules_.changed = true; }));
        return edit;
    };
    auto list = [this](const std::vector<std::string>& items) {
        auto* combo = new QComboBox;
        fill(combo, items);
        connect(combo, &QComboBox::activated, this, trappedslot::TrappedSlot("Form10.Combo_Click", [this] { rules_.changed = true; }));
        return combo;
    };
    Combo1 = list(VegetationChange::Directions());
    Combo2 = list(VegetationChange::Densities());
    Combo3 = list(VegetationChange::TreeTypes());
    // The direction is chosen only here. Fm10_Disp leaves it and the move distance alone, so both
    // keep the user's last entry from one patch to the next.
    choose(Combo1, rules.direction);
    choose(Combo2, "");
    choose(Combo3, "");
    Text1 = box();
    Text2 = box();
    Text3 = box();
    Text4 = box();

    // The controls read as sentences.
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel("マウスで指定した樹木を"), 0, 0, 1, 3);
    grid->addWidget(Combo1, 1, 0);
    grid->addWidget(new QLabel("へ"), 1, 1);
    grid->addWidget(Text1, 1, 2);
    grid->addWidget(new QLabel("ｍ移動"), 1, 3);
    const std::pair<const char*, QWidget*> rows[] = {{"の幅を", Text2},          {"枝下の長さを", Text3},
                                                     {"の高さを", Text4},        {"の繁茂タイプを", Combo2},
                                                     {"の樹タイプを", Combo3}};
    // The five fields take rows 2 to 6, so the buttons land in row 7. A field added to the table
    // moves them down by itself.
    int row = 2;
    for (const auto& [before, field] : rows) {
        grid->addWidget(new QLabel(before), row, 0, 1, 2, Qt::AlignRight);
        grid->addWidget(field, row, 2);
        grid->addWidget(new QLabel(field == Combo2 || field == Combo3 ? "に変更" : "ｍに変更"), row, 3);
        ++row;
    }
    Command1 = new QPushButton("ＯＫ");
    Command1->setDefault(true);
    Command2 = new QPushButton("キャンセル");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Command1);
    buttons->addWidget(Command2);
    grid->addLayout(buttons, row, 0, 1, 4);
    connect(Command1, &QPushButton::clicked, this, trappedslot::TrappedSlot("Form10.Command1_Click", [this] { ok(); }));
    // Esc and the close box reject as キャンセル does: the pick ends and the menu comes back.
    connect(Command2, &QPushButton::clicked, this, &QDialog::reject);
    connect(this, &QDialog::rejected, this, trappedslot::TrappedSlot("Form10.Form_Unload", [this] { rules_.Cancel(); }));
}

bool Form10::event(QEvent* e)
{
    // Nothing counts as typed when the dialog comes to the front.
    if (e->type() == QEvent::WindowActivate)
        rules_.changed = false;
    return QDialog::event(e);
}

void Form10::Fm10_Disp()
{
    // Disp must run before the fields are read, so that the controls show what it leaves in the
    // rules.
    rules_.Disp();
    showValue(Text2, rules_.width);
    showValue(Text3, rules_.branch);
    showValue(Text4, rules_.height);
    choose(Combo2, rules_.density);
    choose(Combo3, rules_.treeType);
}

void Form10::ok()
{
    rules_.direction = Combo1->currentText().toStdString();
    rules_.move = Text1->text().toStdString();
    rules_.width = Text2->text().toStdString();
    rules_.branch = Text3->text().toStdString();
    rules_.height = Text4->text().toStdString();
    rules_.density = Combo2->currentText().toStdString();
    rules_.treeType = Combo3->currentText().toStdString();
    {
        const Hourglass hourglass;
        // The result is dropped because failures have been reported by then; nothing in this
        // method closes the dialog.
        discard(rules_.Ok(), DiscardReason::AlreadyReported);
    }
    // The box takes whatever Ok left in move, and setText does not set the changed flag again.
    Text1->setText(QString::fromStdString(rules_.move));
}
