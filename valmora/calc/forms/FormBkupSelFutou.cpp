/*
 * Builds the picker window and passes its events to the rules object, which holds the list lines
 * and decides what ＯＫ starts. Open reloads the list through FormInit, sets the plot kind and shows
 * the window; ＯＫ then hands the chosen row to the rules and passes any non-zero time they return
 * to Splash.
 */
#include "valmora/calc/forms/FormBkupSelFutou.h"
#include "shared/widgets/keyboard.h"
#include "shared/widgets/trappedslot.h"

#include "valmora/calc/forms/buttonrow.h"
#include "valmora/cases/forms/caselist.h"
#include "shared/widgets/forms.h"

#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

FormBkupSelFutou::FormBkupSelFutou(FormBkupSelFutouRules& rules, QWidget* parent) : QWidget(parent), rules_(rules)
{
    setObjectName("FormBkupSelFutou");
    keyboard::SetDialog(*this);
    auto* layout = new QVBoxLayout(this);
    Label1 = new QLabel("バックアップデータベースより選択");
    layout->addWidget(Label1);
    auto* cases = new CaseListBox;
    List1 = cases->list;
    List1->setSelectionMode(QAbstractItemView::SingleSelection);
    layout->addWidget(cases, 1);
    Check1 = new QCheckBox("流量調整を行う");
    layout->addWidget(Check1);
    Command1 = new QPushButton("ＯＫ");
    Command1->setDefault(true);
    Command2 = new QPushButton("ｷｬﾝｾﾙ");
    layout->addLayout(ButtonRow({Command1, Command2}));
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // The ＯＫ slot reads this member at each click, so a function assigned later takes effect
    // without reconnecting.
    Splash = [this](int ms) { frmSplite_Zumen::Splite_Zumen(window(), ms); };
    connect(Command1, &QPushButton::clicked, this, trappedslot::TrappedSlot("FormBkupSelFutou.Command1_Click", [this] {
                // A list can have a current row that is not selected; that case, like no current
                // row, reaches the rules as -1.
                const int selected = List1->currentItem() && List1->currentItem()->isSelected() ? List1->currentRow() : -1;
                if (const int ms = rules_.Ok(selected))
                    Splash(ms);
            }));
    connect(Command2, &QPushButton::clicked, this, &QWidget::close);
}

void FormBkupSelFutou::FormInit()
{
    rules_.FormInit();
    // The same window is opened repeatedly, so old rows go first; list row n must stay line n of
    // the rules, since ＯＫ passes only the row number.
    List1->clear();
    for (const std::string& line : rules_.lines)
        List1->addItem(QString::fromStdString(line));
}

void FormBkupSelFutou::Open(FutouPlot kind)
{
    FormInit();
    SetSyoriKind(kind);
    setWindowTitle("計算結果データ選択");
    Check1->hide();
    show();
}
