#include "frmF1.h"

#include "formsupport.h"
#include "logviewer.h"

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
    LabelTitle = new QLabel(QString::fromUtf8(title), this);
    Text1 = new QLineEdit(this);
    Text1->setReadOnly(true);
    Text1->setMinimumWidth(360);
    cmdSelect = new QPushButton(QStringLiteral("選択"), this);
    Check1 = new QCheckBox(QStringLiteral("一から読み込み直す"), this);
    Check1->setChecked(true);
    Text2 = new QLineEdit(this);
    Text2->setMaxLength(19);
    cmdOk = new QPushButton(QStringLiteral("ＯＫ"), this);
    cmdCancel = new QPushButton(QStringLiteral("閉じる"), this);
    grid->addWidget(LabelTitle, 0, 0, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("ファイル名")), 1, 0);
    grid->addWidget(Text1, 1, 1);
    grid->addWidget(cmdSelect, 1, 2);
    grid->addWidget(Check1, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("河川名")), 3, 0);
    grid->addWidget(Text2, 3, 1);
    grid->addWidget(cmdOk, 4, 1, Qt::AlignRight);
    grid->addWidget(cmdCancel, 4, 2);

    // The flow distribution file always replaces the river's ranges.
    keepReplacing_ = connect(Check1, &QCheckBox::clicked, this, [this] { Check1->setChecked(true); });
    connect(cmdSelect, &QPushButton::clicked, this,
            [this] { pellockforms::ChooseFile(this, state_.gstrLastDir, [this](const QString& path) { FileChosen(path); }); });
    connect(cmdOk, &QPushButton::clicked, this, [this] {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        rules_.SetReplaceMode(Check1->isChecked());
        rules_.cmdOK_Click(S(Text1->text()), S(Text2->text()));
        QApplication::restoreOverrideCursor();
    });
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    pellockforms::CentreOnScreen(this);
}

void frmF1::AllowUpdateMode()
{
    disconnect(keepReplacing_);
    Check1->setChecked(false);
}

void frmF1::FileChosen(const QString& path)
{
    Text1->setText(path);
    state_.gstrLastDir = S(QFileInfo(path).absolutePath());
    Text2->setText(Q(rules_.GetShisenName(S(path))));
}
