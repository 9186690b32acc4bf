/*
 * Builds two small dialogs in code, each held to the size its layout asks for. The splash is
 * painted before control goes back to the caller, who may then block without running the event
 * loop. It stays up as long as its object lives: on the stack during a sleep, or in the caller's
 * unique_ptr.
 */
#include "shared/widgets/forms.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QThread>
#include <QVBoxLayout>

namespace {
QFrame* separator(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}
} // namespace

// CustomizeWindowHint drops the usual title bar buttons and only the title is asked back, so the
// splash offers no close box.
frmSplite_Zumen::frmSplite_Zumen(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::Tool)
{
    setModal(false);
    lblMsg = new QLabel(QString::fromUtf8("図面を作成しています。\nしばらくお待ちください。"), this);
    lblMsg->setAlignment(Qt::AlignCenter);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblMsg);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->setContentsMargins(24, 18, 24, 18);
}

void frmSplite_Zumen::showPainted(QWidget* owner)
{
    // The size must be settled before the centre is taken: over an owner at (100,100) of 800x600,
    // a 200x80 splash moves to (499-99, 399-39) = (400,360).
    adjustSize();
    if (owner)
        move(owner->geometry().center() - rect().center());
    show();
    repaint();
    // Lets the window system's events through but leaves clicks and keys queued, so no other user
    // action starts in here.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void frmSplite_Zumen::Splite_Zumen(QWidget* owner, int ms)
{
    frmSplite_Zumen splash(owner);
    splash.showPainted(owner);
    QThread::msleep(static_cast<unsigned long>(ms));
}

std::unique_ptr<frmSplite_Zumen> frmSplite_Zumen::Splite_Zumen3(QWidget* owner)
{
    // The splash is also a child of owner, so the pointer must be released while owner still
    // lives, or it would be deleted twice.
    auto splash = std::make_unique<frmSplite_Zumen>(owner);
    splash->showPainted(owner);
    return splash;
}

std::string AboutVersionText(int major, int minor, int revision)
{
    return "Version " + std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(revision);
}

frmAbout::frmAbout(QWidget* parent, const QString& title, const QString& version, const QIcon& icon)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint)
{
    setWindowTitle(QString::fromUtf8("ﾊﾞｰｼﾞｮﾝ情報"));
    auto* picture = new QLabel(this);
    picture->setPixmap(icon.pixmap(32, 32));
    lblTitle = new QLabel(title, this);
    lblVersion = new QLabel(version, this);
    auto* cmdOK = new QPushButton("OK", this);
    cmdOK->setDefault(true);
    connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept); // Esc rejects, as a cancel button

    auto* texts = new QVBoxLayout;
    texts->addWidget(lblTitle);
    texts->addWidget(lblVersion);
    auto* top = new QHBoxLayout;
    top->addWidget(picture, 0, Qt::AlignTop);
    top->addLayout(texts, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(separator(this));
    layout->addWidget(separator(this));
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}
