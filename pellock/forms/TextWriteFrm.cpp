/*
 * Collects a file name, a river and a survey year and hands all three as text to
 * ExportDialogRules, which does the checking and the writing. The dialog closes when the rules
 * report success and otherwise stays open with its entries. The shared state is read here for the
 * folder in which the file chooser starts.
 */
#include "pellock/forms/TextWriteFrm.h"
#include "shared/widgets/hourglass.h"
#include "shared/widgets/trappedslot.h"
#include "platform/msg/savefile.h"

#include "pellock/forms/formsupport.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

using pellockforms::Q;
using pellockforms::S;

TextWriteFrm::TextWriteFrm(pellock::PellockState& state, const char* title, QWidget* parent)
    : QDialog(parent), state_(state), rules_(state)
{
    pellockforms::DialogFrame(this, "テキストファイル書き出し");
    auto* grid = new QGridLayout(this);
    LabelTitle = new QLabel(QString::fromUtf8(title), this);
    TextFileName = new QLineEdit(this);
    TextFileName->setReadOnly(true);
    // The name is chosen through 選択: the locked box takes no focus, so typing never goes to it.
    TextFileName->setFocusPolicy(Qt::NoFocus);
    TextFileName->setMinimumWidth(360);
    CmdSelect = new QPushButton(QStringLiteral("選択"), this);
    DBListShiryu = new QListWidget(this);
    // The rivers are read once, while the dialog is built; the list is not refilled later.
    for (const auto& name : rules_.RiverNames())
        DBListShiryu->addItem(Q(name));
    TextYear = new QLineEdit(this);
    CmdOk = new QPushButton(QStringLiteral("ＯＫ"), this);
    CmdOk->setDefault(true);
    CmdCancel = new QPushButton(QStringLiteral("キャンセル"), this);
    grid->addWidget(LabelTitle, 0, 0, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("ファイル名")), 1, 0);
    grid->addWidget(TextFileName, 1, 1);
    grid->addWidget(CmdSelect, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("河川名")), 2, 0, Qt::AlignTop);
    grid->addWidget(DBListShiryu, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("測量年度")), 3, 0);
    grid->addWidget(TextYear, 3, 1);
    grid->addWidget(CmdOk, 4, 1, Qt::AlignRight);
    grid->addWidget(CmdCancel, 4, 2);

    connect(CmdSelect, &QPushButton::clicked, this, trappedslot::TrappedSlot("TextWriteFrm.CmdSelect_Click", [this] {
        // The file need not exist; naming one that does asks before it is replaced.
        const std::string chosen = msg::saveFileName({{}, state_.gstrLastDir, {}});
        // An empty result is a cancelled chooser and keeps the name already shown.
        if (!chosen.empty())
            TextFileName->setText(Q(chosen));
    }));
    connect(CmdOk, &QPushButton::clicked, this, trappedslot::TrappedSlot("TextWriteFrm.CmdOk_Click", [this] {
                auto* item = DBListShiryu->currentItem();
                // The inner function ends the hourglass before accept() closes the dialog.
                const bool close = [&] {
                    const Hourglass busy;
                    // With no river chosen currentItem() is null, so an empty name goes to the
                    // rules instead of a null being read.
                    return rules_.cmdOK_Click(S(TextFileName->text()), item ? S(item->text()) : "", S(TextYear->text()));
                }();
                if (close)
                    accept();
            }));
    connect(CmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    // The focused button takes Return before the default ＯＫ, so Return first opens the file
    // chooser.
    CmdSelect->setFocus();
    pellockforms::CentreOnScreen(this);
}
