/*
 * Lets the user pick a river and, depending on the form, a distance and a year, and then opens an
 * editor on that choice. The base form builds the river lists and buttons and leaves a free grid
 * row, which derived forms fill with their own controls. On OK a derived form collects the choice,
 * has rules_ check it, and passes it to handOver; a refused choice leaves the selector open as it
 * was. YearChk is a helper dialog that gives a distance and year back to DispDataForm3.
 */
#include "pellock/forms/selectorforms.h"
#include "shared/widgets/trappedslot.h"

#include "pellock/forms/formsupport.h"

#include <QApplication>
#include <QComboBox>
#include <QFont>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

using pellockforms::Q;
using pellockforms::S;

// Command2 is left unconnected here, because each derived form has a different check to run on OK;
// a new derived form must connect it itself.
SelectorForm::SelectorForm(pellock::PellockState& state, const std::string& infoText, EditorOpener openEditor,
                           QWidget* parent)
    : QDialog(parent), rules_(state), openEditor_(std::move(openEditor))
{
    pellockforms::DialogFrame(this, "表示データ検索");
    auto* grid = new QGridLayout(this);
    InfoText = new QLineEdit(Q(infoText), this);
    InfoText->setReadOnly(true);
    DBListHonryu = new QListWidget(this);
    for (const auto& name : rules_.MainRivers())
        DBListHonryu->addItem(Q(name));
    DBListShiryu = new QListWidget(this);
    Command2 = new QPushButton(QStringLiteral("ＯＫ"), this);
    Command2->setDefault(true);
    Command1 = new QPushButton(QStringLiteral("キャンセル"), this);
    grid->addWidget(new QLabel(QStringLiteral("表示情報")), 0, 0);
    grid->addWidget(InfoText, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("本川河川名")), 1, 0, Qt::AlignTop);
    grid->addWidget(DBListHonryu, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("表示河川名")), 2, 0, Qt::AlignTop);
    grid->addWidget(DBListShiryu, 2, 1);
    // Stays empty in a form without controls of its own, such as DispDataForm2.
    extras_ = new QGridLayout;
    grid->addLayout(extras_, 3, 0, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Command2);
    buttons->addWidget(Command1);
    grid->addLayout(buttons, 4, 0, 1, 2);

    // Reacts to a change of the current item, by mouse, keyboard or code. The river list is
    // cleared first so that no river of the previous main river remains; after the refill none is
    // current, and chosen() gives "" until one is picked.
    connect(DBListHonryu, &QListWidget::currentTextChanged, this,
            trappedslot::TrappedSlot("SelectorForm.DBListHonryu_Click", [this](const QString& main) {
                DBListShiryu->clear();
                for (const auto& name : rules_.Rivers(S(main)))
                    DBListShiryu->addItem(Q(name));
            }));
    connect(Command1, &QPushButton::clicked, this, &QDialog::reject);
}

// Distance and year are left empty for the derived form to fill. A list without a current item
// gives "", which the rules' check then has to judge.
SelectorChoice SelectorForm::chosen() const
{
    auto* main = DBListHonryu->currentItem();
    auto* river = DBListShiryu->currentItem();
    return {main ? S(main->text()) : "", river ? S(river->text()) : "", "", ""};
}

// The order matters: the selector disappears before the editor appears, and accept() comes only
// after openEditor_ returns, so whoever runs the selector gets its result when the editor is
// finished.
void SelectorForm::handOver(const SelectorChoice& choice)
{
    hide();
    openEditor_(choice);
    accept();
}

DispDataForm::DispDataForm(pellock::PellockState& state, const std::string& infoText, EditorOpener openEditor,
                           QWidget* parent)
    : SelectorForm(state, infoText, std::move(openEditor), parent)
{
    Combokyori = new QComboBox(this);
    // Editable, so a distance outside the river's list can be typed as well; the check on OK
    // decides about it.
    Combokyori->setEditable(true);
    extras_->addWidget(new QLabel(QStringLiteral("表示位置距離")), 0, 0);
    extras_->addWidget(Combokyori, 0, 1);
    extras_->addWidget(new QLabel(QStringLiteral("Km")), 0, 2);
    // The text is empty when no river is current, as after the list is cleared for another main
    // river. Returning then avoids asking the rules for the distances of a nameless river.
    connect(DBListShiryu, &QListWidget::currentTextChanged, this,
            trappedslot::TrappedSlot("DispDataForm.DBListShiryu_Click", [this](const QString& river) {
                if (river.isEmpty())
                    return;
                Combokyori->clear();
                // The first item added to an empty combo box becomes the current one, so the
                // river's first distance is preselected.
                for (const auto& distance : rules_.DistanceList(S(river)))
                    Combokyori->addItem(Q(distance));
            }));
    connect(Command2, &QPushButton::clicked, this, trappedslot::TrappedSlot("DispDataForm.Command2_Click", [this] {
                SelectorChoice choice = chosen();
                // Blanks around a typed distance are dropped before the check, and the same
                // trimmed text goes to the editor.
                choice.distance = S(Combokyori->currentText().trimmed());
                if (rules_.CheckDispDataForm(choice.mainRiver, choice.river, choice.distance))
                    handOver(choice);
            }));
    pellockforms::CentreOnScreen(this);
}

// Adds no controls; the choice reaches the editor with an empty distance and year.
DispDataForm2::DispDataForm2(pellock::PellockState& state, const std::string& infoText, EditorOpener openEditor,
                             QWidget* parent)
    : SelectorForm(state, infoText, std::move(openEditor), parent)
{
    connect(Command2, &QPushButton::clicked, this, trappedslot::TrappedSlot("DispDataForm2.Command2_Click", [this] {
                const SelectorChoice choice = chosen();
                if (rules_.CheckDispDataForm2(choice.mainRiver, choice.river))
                    handOver(choice);
            }));
    pellockforms::CentreOnScreen(this);
}

DispDataForm3::DispDataForm3(pellock::PellockState& state, const std::string& infoText, const std::string& yearLabel,
                             EditorOpener openEditor, std::function<void(QDialog&)> showYearChk, QWidget* parent)
    : SelectorForm(state, infoText, std::move(openEditor), parent)
{
    TextKyori = new QLineEdit(this);
    TextKyori->setMaxLength(10);
    txtYear = new QLineEdit(this);
    // The limit holds for setText too, so a year taken over from YearChk is cut to 4 characters
    // just like a typed one.
    txtYear->setMaxLength(4);
    Label6 = new QLabel(Q(yearLabel), this);
    Command3 = new QPushButton(QStringLiteral("年度確認"), this);
    extras_->addWidget(new QLabel(QStringLiteral("表示位置距離")), 0, 0);
    extras_->addWidget(TextKyori, 0, 1);
    extras_->addWidget(new QLabel(QStringLiteral("Km")), 0, 2);
    extras_->addWidget(Label6, 1, 0);
    extras_->addWidget(txtYear, 1, 1);
    extras_->addWidget(new QLabel(QStringLiteral("年度")), 1, 2);
    extras_->addWidget(Command3, 1, 3);
    // showYearChk is captured by value because the constructor's parameter is gone by the time the
    // button is clicked.
    connect(Command3, &QPushButton::clicked, this, trappedslot::TrappedSlot("DispDataForm3.Command3_Click", [this, showYearChk] {
        const SelectorChoice choice = chosen();
        // Without lines there is nothing to pick from, so YearChk does not open and both boxes
        // keep their text.
        auto lines = rules_.YearChkLines(choice.mainRiver, choice.river);
        if (!lines)
            return;
        const int editKind = rules_.EditKind();
        // The dialog lives on the stack and Picked is read right after showYearChk, which must
        // therefore return only once the dialog has closed.
        YearChk check(editKind == 1 ? "計画河道断面" : editKind == 2 ? "現況河道断面" : "植生", choice.river, *lines, this);
        showYearChk(check);
        // Year and distance are taken over separately; a part that was not picked leaves its box
        // as typed. Closing YearChk without OK changes neither.
        if (check.Picked.year)
            txtYear->setText(Q(*check.Picked.year));
        if (check.Picked.distance)
            TextKyori->setText(Q(*check.Picked.distance));
    }));
    connect(Command2, &QPushButton::clicked, this, trappedslot::TrappedSlot("DispDataForm3.Command2_Click", [this] {
                SelectorChoice choice = chosen();
                choice.distance = S(TextKyori->text());
                choice.year = S(txtYear->text());
                if (rules_.CheckDispDataForm3(choice.mainRiver, choice.river, choice.distance, choice.year))
                    handOver(choice);
            }));
    pellockforms::CentreOnScreen(this);
}

// Offers the given lines for picking and leaves the result in Picked, which the caller reads after
// the dialog closes.
YearChk::YearChk(const std::string& kindName, const std::string& river, const std::vector<std::string>& lines,
                 QWidget* parent)
    : QDialog(parent)
{
    pellockforms::DialogFrame(this, "測量年度確認");
    auto* grid = new QGridLayout(this);
    Label4 = new QLabel(Q(kindName), this);
    Text1 = new QLineEdit(Q(river), this);
    Text1->setReadOnly(true);
    List1 = new QListWidget(this);
    // A fixed-pitch font keeps distances and years in straight columns, as the lines are plain
    // text padded with blanks.
    List1->setFont(QFont("IPAGothic", 10));
    for (const auto& line : lines)
        List1->addItem(Q(line));
    Command1 = new QPushButton(QStringLiteral("OK"), this);
    grid->addWidget(Label4, 0, 0, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("河川名")), 1, 0);
    grid->addWidget(Text1, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("   距離標      年度")), 2, 0, 1, 2);
    grid->addWidget(List1, 3, 0, 1, 2);
    grid->addWidget(Command1, 4, 1, Qt::AlignRight);
    connect(Command1, &QPushButton::clicked, this, trappedslot::TrappedSlot("YearChk.Command1_Click", [this] {
        // The pick is parsed back from the line's displayed text, so the line format and
        // YearChkPick have to change together. With no line selected, OK still closes the dialog
        // and Picked stays empty.
        if (auto* item = List1->currentItem())
            Picked = pellock::SelectorRules::YearChkPick(S(item->text()));
        accept();
    }));
    pellockforms::CentreOnScreen(this);
}
