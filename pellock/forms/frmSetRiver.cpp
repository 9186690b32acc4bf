#include "pellock/forms/frmSetRiver.h"
#include "shared/widgets/hourglass.h"
#include "shared/widgets/trappedslot.h"

#include "pellock/forms/formsupport.h"
#include "platform/files/discard.h"
#include "shared/common/messages.h"

#include <QApplication>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

using pellockforms::Q;
using pellockforms::S;

namespace {
// Opens the name list on a double click in a box.
class DoubleClick : public QObject {
public:
    DoubleClick(frmSetRiver* form, QLineEdit* box) : QObject(box), form_(form), box_(box) { box->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::MouseButtonDblClick) {
            form_->OpenNameList(box_);
            return true;
        }
        return false;
    }

private:
    frmSetRiver* form_;
    QLineEdit* box_;
};
} // namespace

frmSetRiver::frmSetRiver(pellock::RiverSettingsRules& rules, QWidget* parent) : QDialog(parent), rules_(rules)
{
    pellockforms::DialogFrame(this, "河川情報設定");
    auto* grid = new QGridLayout(this);
    ListShiryu = new QListWidget(this);
    for (const auto& name : rules_.Rivers())
        ListShiryu->addItem(Q(name));
    auto box = [this] { return new QLineEdit(this); };
    Text1 = box(), Text5 = box(), Text6 = box(), Text7 = box(), Text2 = box(), Text3 = box();
    ListKanji = new QListWidget(this);
    ListKanji->hide();
    cmdOk = new QPushButton(QStringLiteral("ＯＫ"), this);
    cmdCancel = new QPushButton(QStringLiteral("閉じる"), this);
    grid->addWidget(new QLabel(QStringLiteral("河川名")), 0, 0);
    grid->addWidget(ListShiryu, 1, 0, 7, 1);
    grid->addWidget(new QLabel(QStringLiteral("本川河川名")), 1, 1);
    grid->addWidget(Text1, 1, 2, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("基本水準面コード")), 2, 1);
    grid->addWidget(Text5, 2, 2, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("下流端")), 3, 1);
    grid->addWidget(new QLabel(QStringLiteral("接続河川名")), 4, 1);
    grid->addWidget(Text6, 4, 2, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("接続地点")), 5, 1);
    grid->addWidget(Text7, 5, 2);
    grid->addWidget(new QLabel(QStringLiteral("km")), 5, 3);
    grid->addWidget(new QLabel(QStringLiteral("上流端")), 6, 1);
    grid->addWidget(new QLabel(QStringLiteral("接続河川名")), 7, 1);
    grid->addWidget(Text2, 7, 2, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("接続地点")), 8, 1);
    grid->addWidget(Text3, 8, 2);
    grid->addWidget(new QLabel(QStringLiteral("km")), 8, 3);
    grid->addWidget(ListKanji, 1, 4, 8, 1);
    grid->addWidget(cmdOk, 9, 2);
    grid->addWidget(cmdCancel, 9, 3);

    for (QLineEdit* named : {Text1, Text6, Text2})
        new DoubleClick(this, named);
    connect(ListShiryu, &QListWidget::currentRowChanged, this, [this] { showStored(); });
    connect(ListKanji, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        if (listOwner_)
            listOwner_->setText(item->text());
        ListKanji->hide();
    });
    connect(cmdOk, &QPushButton::clicked, this, trappedslot::Trapped("frmSetRiver.cmdOk_Click", [this] {
                auto* river = ListShiryu->currentItem();
                const Hourglass busy;
                // A refusal has shown its box; the boxes stay for another try.
                discard(rules_.cmdOk_Click({river ? S(river->text()) : "", S(Text1->text()), S(Text5->text()),
                                            S(Text6->text()), S(Text7->text()), S(Text2->text()), S(Text3->text())}),
                        "a refusal has shown its box");
            }));
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    emptyBoxes();
    pellockforms::CentreOnScreen(this);
}

void frmSetRiver::emptyBoxes()
{
    for (QLineEdit* b : {Text1, Text5, Text6, Text7, Text2, Text3})
        b->clear();
}

void frmSetRiver::showStored()
{
    auto* river = ListShiryu->currentItem();
    if (!river) {
        emptyBoxes();
        return;
    }
    mdlMsgBox::Trapped("frmSetRiver.ListShiryu_Click", "警告", [&] {
        const auto stored = rules_.Stored(S(river->text()));
        Text1->setText(Q(stored.mainRiver));
        Text5->setText(Q(stored.code));
        Text6->setText(Q(stored.downRiver));
        Text7->setText(Q(stored.downPoint));
        Text2->setText(Q(stored.upRiver));
        Text3->setText(Q(stored.upPoint));
    }, [&] {
        // Empty boxes would store blanks over what is stored: the river is not taken.
        emptyBoxes();
        ListShiryu->setCurrentRow(-1);
    });
}

void frmSetRiver::OpenNameList(QLineEdit* box)
{
    auto* river = ListShiryu->currentItem();
    const std::string name = river ? S(river->text()) : "";
    auto names = box == Text1 ? rules_.MainRiverList(name) : rules_.ConnectionList(name);
    ListKanji->clear();
    if (!names) {
        ListKanji->hide();
        return;
    }
    for (const auto& n : *names)
        ListKanji->addItem(Q(n));
    listOwner_ = box;
    ListKanji->show();
}
