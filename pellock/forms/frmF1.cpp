/*
 * Carries a chosen file from the picker to an import run. The picker calls FileChosen, which fills
 * the path and river boxes, and ＯＫ then passes both texts and the replace setting to the rules,
 * whose log callback opens a viewer. The replace box is forced back on at each click until
 * AllowUpdateMode lifts that.
 */
#include "pellock/forms/frmF1.h"
#include "shared/widgets/hourglass.h"
#include "shared/widgets/trappedslot.h"

#include "pellock/forms/formsupport.h"
#include "shared/widgets/logviewer.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using pellockforms::Q;
using pellockforms::S;

frmF1::frmF1(pellock::PellockState& state, pellock::ImportKind& kind, const char* title, QWidget* parent)
    : QDialog(parent), state_(state), rules_(state, kind, [this](const std::string& log) {
          auto* viewer = new LogViewer(log, this);
          viewer->show();
      })
{
    pellockforms::DialogFrame(this, "データファイル読み込み");
    auto* grid = new QGridLayout(this);
    const auto rows = pellockforms::AddImportRows(this, grid, QString::fromUtf8(title), state_.gstrLastDir,
                                                  [this](const QString& path) { FileChosen(path); });
    LabelTitle = rows.title, Text1 = rows.path, cmdSelect = rows.select, Check1 = rows.replace, Text2 = rows.river;
    Check1->setChecked(true);
    cmdOk = new QPushButton(QStringLiteral("ＯＫ"), this);
    cmdOk->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("閉じる"), this);
    grid->addWidget(cmdOk, 4, 1, Qt::AlignRight);
    grid->addWidget(cmdCancel, 4, 2);

    // The flow distribution file always replaces the river's ranges.
    keepReplacing_ = connect(Check1, &QCheckBox::clicked, this, trappedslot::TrappedSlot("frmF1.Check1_Click", [this] { Check1->setChecked(true); }));
    connect(cmdOk, &QPushButton::clicked, this, trappedslot::TrappedSlot("frmF1.cmdOk_Click", [this] {
                const Hourglass busy;
                // The mode goes in ahead of the run, which takes only the two texts.
                rules_.SetReplaceMode(Check1->isChecked());
                rules_.cmdOK_Click(S(Text1->text()), S(Text2->text()));
            }));
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    pellockforms::CentreOnScreen(this);
}

void frmF1::AllowUpdateMode()
{
    // Without this, each click would tick the box again, so clearing it alone would not give a
    // choice.
    disconnect(keepReplacing_);
    Check1->setChecked(false);
}

void frmF1::FileChosen(const QString& path)
{
    Text1->setText(path);
    state_.gstrLastDir = S(QFileInfo(path).absolutePath());
    // The river box comes last because frmF7 rereads the file named in Text1 when this text
    // changes.
    Text2->setText(Q(rules_.GetShisenName(S(path))));
}
