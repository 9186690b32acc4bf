/*
 * Lets the user pick a main river and then one of its rivers, and passes the pair to the opener
 * given by the caller. SelectorRules supplies both lists and judges the choice on OK; the form
 * itself only moves texts between the lists and the rules.
 */
#include "DispDataForm2.h"

#include "formsupport.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

using pellockforms::Q;
using pellockforms::S;

DispDataForm2::DispDataForm2(pellock::PellockState& state, const std::string& infoText, EditorOpener openEditor,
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
    Command1 = new QPushButton(QStringLiteral("キャンセル"), this);
    grid->addWidget(new QLabel(QStringLiteral("表示情報")), 0, 0);
    grid->addWidget(InfoText, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("本川河川名")), 1, 0, Qt::AlignTop);
    grid->addWidget(DBListHonryu, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("表示河川名")), 2, 0, Qt::AlignTop);
    grid->addWidget(DBListShiryu, 2, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Command2);
    buttons->addWidget(Command1);
    grid->addLayout(buttons, 3, 0, 1, 2);

    connect(DBListHonryu, &QListWidget::currentTextChanged, this, [this](const QString& main) {
        // Clearing first drops the rivers of the previous main river along with the selection, so
        // a river must be picked again.
        DBListShiryu->clear();
        for (const auto& name : rules_.Rivers(S(main)))
            DBListShiryu->addItem(Q(name));
    });
    connect(Command2, &QPushButton::clicked, this, [this] {
        auto* main = DBListHonryu->currentItem();
        auto* river = DBListShiryu->currentItem();
        // A list without a selection is passed on as empty text, leaving the refusal to the rules;
        // the dialog then stays open.
        const std::string mainRiver = main ? S(main->text()) : "", riverName = river ? S(river->text()) : "";
        if (!rules_.CheckDispDataForm2(mainRiver, riverName))
            return;
        // The selector is out of sight while the editor runs, and accept() sets the result only
        // after the opener has returned.
        hide();
        openEditor_(mainRiver, riverName);
        accept();
    });
    connect(Command1, &QPushButton::clicked, this, &QDialog::reject);
    pellockforms::CentreOnScreen(this);
}
