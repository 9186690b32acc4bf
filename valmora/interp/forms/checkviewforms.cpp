/*
 * Two forms that pass clicks to the check view rules and show what the rules hold afterwards. In
 * the selection form a chosen river fills the distances; OK gives river, distance and both views
 * to the rules, which answer with the view to show or null. A view goes to showView_, and the
 * selection form hides until Reappear is called. The rules and views are kept by reference and
 * must outlive the forms.
 */
#include "valmora/interp/forms/checkviewforms.h"
#include "shared/widgets/choicelists.h"
#include "shared/widgets/trappedslot.h"

#include "valmora/ground/formparts/formparts.h"
#include "valmora/shell/rules/formrules.h"
#include "valmora/ground/surfaceqt/surfacewidget.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QPushButton>

SyokuHeimenForm::SyokuHeimenForm(checkview::CheckView& rules, std::function<void()> closed, QWidget* parent)
    : QWidget(parent), rules_(rules)
{
    setObjectName(rules.FormName());
    setWindowTitle(rules.Caption());
    auto* grid = new QGridLayout(this);
    Picture1 = new surface::SurfaceWidget(this);
    Picture1->setObjectName("Picture1");
    Picture1->setFixedSize(TwipsToPixels(checkview::CheckView::kPicWidth), TwipsToPixels(checkview::CheckView::kPicHeight));
    grid->addWidget(Picture1, 0, 0, 1, 5);
    grid->addWidget(new QLabel("河川名", this), 1, 0);
    txtRiver = new QLineEdit(this);
    txtRiver->setReadOnly(true);
    grid->addWidget(txtRiver, 1, 1);
    grid->addWidget(new QLabel("距離標(km)", this), 1, 2);
    txtKyori = new QLineEdit(this);
    txtKyori->setReadOnly(true);
    grid->addWidget(txtKyori, 1, 3);
    cmdCancel = new QPushButton("閉じる", this);
    grid->addWidget(cmdCancel, 1, 4);
    connect(cmdCancel, &QPushButton::clicked, this, trappedslot::TrappedSlot("SyokuHeimenForm.cmdCancel_Click", [this, closed = std::move(closed)] {
        // The view closes before the callback runs, so whatever the callback shows does not
        // compete with it. An empty callback is allowed.
        close();
        if (closed)
            closed();
    }));
    formparts::FixedBorder(*this);
}

void SyokuHeimenForm::Disp()
{
    // The widget draws from its own list, so a later change of the rules' picture or texts stays
    // unseen until Disp runs again.
    Picture1->List() = rules_.picture;
    Picture1->Refresh();
    txtRiver->setText(QString::fromStdString(rules_.txtRiver));
    txtKyori->setText(QString::fromStdString(rules_.txtKyori));
}

frmSelectSyokusei::frmSelectSyokusei(checkview::SelectSyokusei& rules, checkview::CheckView& planned, checkview::CheckView& present,
                                     std::function<void(checkview::CheckView&)> showView, QWidget* parent)
    : QWidget(parent), rules_(rules), planned_(planned), present_(present), showView_(std::move(showView))
{
    setObjectName("frmSelectSyokusei");
    setWindowTitle("植生選択画面");
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel("河川名", this), 0, 0);
    grid->addWidget(new QLabel("距離標", this), 0, 1);
    dblstRiver = new QListWidget(this);
    // The rivers are read once, here; a river added to the rules later does not appear in an open
    // form.
    for (const auto& river : rules.Rivers())
        dblstRiver->addItem(QString::fromStdString(river));
    grid->addWidget(dblstRiver, 1, 0);
    lstKyori = new QListWidget(this);
    grid->addWidget(lstKyori, 1, 1);
    cmdOk = new QPushButton("OK", this);
    cmdCancel = new QPushButton("閉じる", this);
    grid->addWidget(cmdOk, 2, 0);
    grid->addWidget(cmdCancel, 2, 1);
    // The river drawn as chosen, by the keys or a click, fills the distances and is the one shown.
    choicelists::FollowChoice(*dblstRiver, "frmSelectSyokusei.dblstRiver_Click", [this](int row) { chooseRiver(row); });
    connect(cmdOk, &QPushButton::clicked, this, trappedslot::TrappedSlot("frmSelectSyokusei.cmdOk_Click", [this] { ok(); }));
    connect(cmdCancel, &QPushButton::clicked, this, trappedslot::TrappedSlot("frmSelectSyokusei.cmdCancel_Click", [this] { close(); }));
    formparts::NoControlBox(*this);
}

// In an MDI area the form's parent is the QMdiSubWindow around it, and that is what has to be
// hidden and raised; hiding the form alone could leave its frame standing. Elsewhere the form is
// its own frame.
QWidget* frmSelectSyokusei::frame()
{
    auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget());
    return sub ? static_cast<QWidget*>(sub) : this;
}

void frmSelectSyokusei::Reappear()
{
    // Both are shown, since ok() hides the frame while 閉じる closes the form inside it.
    show();
    frame()->show();
    frame()->raise();
}

void frmSelectSyokusei::chooseRiver(int row)
{
    // No river drawn, no distances of one.
    if (row < 0) {
        lstKyori->clear();
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    cmdOk->setEnabled(false);
    cmdCancel->setEnabled(false);
    // The rules refill their lstKyori in this call, so it has to come before the copy into the
    // list below.
    rules_.dblstRiver_Click(dblstRiver->item(row)->text().toStdString());
    lstKyori->clear();
    for (const auto& km : rules_.lstKyori)
        lstKyori->addItem(QString::fromStdString(km));
    cmdOk->setEnabled(true);
    cmdCancel->setEnabled(true);
    QApplication::restoreOverrideCursor();
}

void frmSelectSyokusei::ok()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    cmdOk->setEnabled(false);
    cmdCancel->setEnabled(false);
    // With no row chosen the text is empty; the rules get it as it is and decide what that means.
    const auto chosen = [](const QListWidget* list) {
        const int row = choicelists::ChosenRow(*list);
        return row < 0 ? std::string() : list->item(row)->text().toStdString();
    };
    const std::string river = chosen(dblstRiver), kyori = chosen(lstKyori);
    checkview::CheckView* shown = rules_.cmdOk_Click(river, kyori, planned_, present_);
    cmdOk->setEnabled(true);
    cmdCancel->setEnabled(true);
    QApplication::restoreOverrideCursor();
    // On null the form stays open with its lists unchanged, ready for another choice.
    if (shown) {
        showView_(*shown);
        frame()->hide();
    }
}
