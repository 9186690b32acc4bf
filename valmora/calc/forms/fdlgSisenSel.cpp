/*
 * Lets the user pick one river from those listed for a main river. Fill resets the last answer and
 * loads the list, and OK or a double click ends in Choose, which records the name and hides the
 * dialog. The object outlives its closing, so the caller reads blnOK and then gSelected from it.
 */
#include "valmora/calc/forms/fdlgSisenSel.h"
#include "shared/widgets/trappedslot.h"

#include "valmora/calc/forms/buttonrow.h"
#include "valmora/calc/document/conditions.h"
#include "shared/common/messages.h"

#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

fdlgSisenSel::fdlgSisenSel(QWidget* owner) : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName("fdlgSisenSel");
    setWindowTitle("支川選択");
    lblLabels0 = new QLabel;
    List1 = new QListWidget;
    cmdOK = new QPushButton("OK(&O)");
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton("ｷｬﾝｾﾙ(&C)");
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel("本川:"), 0, 0);
    grid->addWidget(lblLabels0, 0, 1);
    grid->addWidget(new QLabel("支川:"), 1, 0, Qt::AlignTop);
    grid->addWidget(List1, 1, 1);
    grid->addLayout(ButtonRow({cmdOK, cmdCancel}), 2, 0, 1, 2);

    connect(cmdOK, &QPushButton::clicked, this, trappedslot::TrappedSlot("fdlgSisenSel.cmdOK_Click", [this] { Choose(); }));
    connect(List1, &QListWidget::itemDoubleClicked, this,
            trappedslot::TrappedSlot("fdlgSisenSel.List1_DblClick", [this] { Choose(); }));
    // Hiding ends exec() as well. gSelected keeps its value, so only blnOK tells a cancel from a
    // choice.
    connect(cmdCancel, &QPushButton::clicked, this, trappedslot::TrappedSlot("fdlgSisenSel.cmdCancel_Click", [this] {
        blnOK = false;
        hide();
    }));
}

void fdlgSisenSel::Fill(const std::string& mainRiver, jet::Database& db)
{
    blnOK = false;
    gSelected.clear();
    lblLabels0->setText(QString::fromStdString(mainRiver));
    List1->clear();
    mdlMsgBox::Trapped("fdlgSisenSel", "警告", [&] {
        for (const auto& name : cond::TributaryList(db, mainRiver))
            List1->addItem(QString::fromStdString(name));
    });
}

void fdlgSisenSel::ShowModal(const std::string& mainRiver, jet::Database& db)
{
    Fill(mainRiver, db);
    exec();
}

void fdlgSisenSel::Choose()
{
    QListWidgetItem* item = List1->currentItem();
    // An item can be current without being selected, for instance when the list merely gets the
    // focus. OK then does nothing and the dialog stays open.
    if (!item || !item->isSelected())
        return;
    gSelected = item->text().toStdString();
    blnOK = true;
    hide();
}
