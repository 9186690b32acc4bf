#include "pellock/forms/frmSetRiver.h"
#include "shared/widgets/hourglass.h"
#include "shared/widgets/keyboard.h"
#include "shared/widgets/trappedslot.h"
#include "shared/widgets/choicelists.h"

#include "pellock/forms/formsupport.h"
#include "platform/files/discard.h"
#include "shared/common/messages.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

using pellockforms::Q;
using pellockforms::S;

namespace {
// The name boxes open the name list on a double click, or on alt+Down or F4 as a drop-down
// list opens; the list takes its chosen name with Return and closes with Esc, neither of which
// then reaches the dialog's ＯＫ or its close.
class NameListKeys : public QObject {
public:
    explicit NameListKeys(frmSetRiver* form) : QObject(form), form_(form), list_(form->ListKanji)
    {
        for (QLineEdit* box : {form->Text1, form->Text6, form->Text2})
            box->installEventFilter(this);
        list_->installEventFilter(this);
    }
    // Reads nothing of the form but for the events it acts on: the form's widgets send their
    // last events as the form is taken down.
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() == QEvent::MouseButtonDblClick && watched != list_) {
            form_->OpenNameList(static_cast<QLineEdit*>(watched));
            return true;
        }
        if (e->type() != QEvent::KeyPress && e->type() != QEvent::ShortcutOverride)
            return false;
        const auto* key = static_cast<QKeyEvent*>(e);
        if (watched == list_) {
            if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter && key->key() != Qt::Key_Escape)
                return false;
            // Taken here, so that no shortcut of the dialog claims it first.
            e->accept();
            if (e->type() == QEvent::KeyPress)
                key->key() == Qt::Key_Escape ? form_->CloseNameList() : form_->TakeName();
            return true;
        }
        const auto modifiers = key->modifiers() & ~Qt::KeypadModifier;
        if (e->type() != QEvent::KeyPress || !((key->key() == Qt::Key_Down && modifiers == Qt::AltModifier) ||
                                               (key->key() == Qt::Key_F4 && modifiers == Qt::NoModifier)))
            return false;
        form_->OpenNameList(static_cast<QLineEdit*>(watched));
        if (list_->isVisible())
            list_->setFocus(Qt::PopupFocusReason);
        return true;
    }

private:
    frmSetRiver* form_;
    QListWidget* list_;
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
    // The number boxes as their refusals name them.
    keyboard::NameBox(*Text5, "基本水準面コード");
    keyboard::NameBox(*Text7, "下流端接続地点");
    keyboard::NameBox(*Text3, "上流端接続地点");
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

    new NameListKeys(this);
    choicelists::FollowChoice(*ListShiryu, "frmSetRiver.ListShiryu_Click", [this](int) { showStored(); });
    // A click only chooses, as in every list; a double click takes the name, as Return does.
    connect(ListKanji, &QListWidget::itemDoubleClicked, this,
            trappedslot::TrappedSlot("frmSetRiver.ListKanji_DblClick", [this] { TakeName(); }));
    connect(cmdOk, &QPushButton::clicked, this, trappedslot::TrappedSlot("frmSetRiver.cmdOk_Click", [this] {
                const std::string river = chosenRiver();
                const Hourglass busy;
                // A refusal has shown its box; the boxes stay for another try.
                discard(rules_.cmdOk_Click({river, S(Text1->text()), S(Text5->text()),
                                            S(Text6->text()), S(Text7->text()), S(Text2->text()), S(Text3->text())}),
                        DiscardReason::AlreadyReported);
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

std::string frmSetRiver::chosenRiver() const
{
    const int row = choicelists::ChosenRow(*ListShiryu);
    return row < 0 ? std::string() : S(ListShiryu->item(row)->text());
}

void frmSetRiver::showStored()
{
    const std::string river = chosenRiver();
    if (river.empty()) {
        emptyBoxes();
        return;
    }
    mdlMsgBox::Trapped("frmSetRiver.ListShiryu_Click", "警告", [&] {
        const auto stored = rules_.Stored(river);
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

QLineEdit* frmSetRiver::boxOf(pellock::NameList::Box box) const
{
    switch (box) {
    case pellock::NameList::Box::MainRiver: return Text1;
    case pellock::NameList::Box::DownRiver: return Text6;
    default: return Text2;
    }
}

void frmSetRiver::OpenNameList(QLineEdit* box)
{
    using Box = pellock::NameList::Box;
    const Box owner = box == Text1 ? Box::MainRiver : box == Text6 ? Box::DownRiver : Box::UpRiver;
    ListKanji->clear();
    if (!nameList_.Open(rules_, owner, chosenRiver())) {
        ListKanji->hide();
        return;
    }
    for (const auto& n : nameList_.Names())
        ListKanji->addItem(Q(n));
    ListKanji->show();
}

void frmSetRiver::TakeName()
{
    const auto owner = nameList_.Owner();
    const auto name = nameList_.Take(choicelists::ChosenRow(*ListKanji));
    if (!owner || !name)
        return;
    boxOf(*owner)->setText(Q(*name));
    closeList(*owner);
}

void frmSetRiver::CloseNameList()
{
    const auto owner = nameList_.Owner();
    nameList_.Close();
    if (owner)
        closeList(*owner);
    else
        ListKanji->hide();
}

void frmSetRiver::closeList(pellock::NameList::Box owner)
{
    // The keys go back to the box the list was for, before the list that has them hides.
    if (ListKanji->hasFocus())
        boxOf(owner)->setFocus(Qt::PopupFocusReason);
    ListKanji->hide();
}
