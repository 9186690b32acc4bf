#include "platform/msg/qt/msg_qt.h"

#include <QApplication>
#include <QFileDialog>
#include <QFontMetrics>
#include <QGridLayout>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSpacerItem>
#include <algorithm>
#include <utility>
#include <vector>

namespace msg {
namespace {

std::vector<std::pair<Answer, QMessageBox::StandardButton>> buttons(std::int32_t style)
{
    switch (buttonsOf(style)) {
    case OkCancel: return {{Ok, QMessageBox::Ok}, {Cancel, QMessageBox::Cancel}};
    case AbortRetryIgnore: return {{Abort, QMessageBox::Abort}, {Retry, QMessageBox::Retry}, {Ignore, QMessageBox::Ignore}};
    case YesNoCancel: return {{Yes, QMessageBox::Yes}, {No, QMessageBox::No}, {Cancel, QMessageBox::Cancel}};
    case YesNo: return {{Yes, QMessageBox::Yes}, {No, QMessageBox::No}};
    case RetryCancel: return {{Retry, QMessageBox::Retry}, {Cancel, QMessageBox::Cancel}};
    default: return {{Ok, QMessageBox::Ok}};
    }
}

QMessageBox::Icon icon(std::int32_t style)
{
    switch (iconOf(style)) {
    case Critical: return QMessageBox::Critical;
    case Question: return QMessageBox::Question;
    case Exclamation: return QMessageBox::Warning;
    case Information: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
    }
}

// Texts keep the old CR LF line breaks; the box shows them as plain text, so a path
// such as "<root>" is never taken for markup.
QString plain(const std::string& text)
{
    return QString::fromStdString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

// The window manager sets its buttons and the window's icon beside the title in the title bar
// and shortens a title that does not fit ("V… ra" over a box of one short line), so a box is
// never narrower than its title in bold and ten letters for those.
void keepTitleWhole(QMessageBox& box)
{
    QFont bold = box.font();
    bold.setBold(true);
    const int width = QFontMetrics(bold).horizontalAdvance(box.windowTitle()) +
                      QFontMetrics(box.font()).horizontalAdvance(QString(10, QChar(0x3000)));
    // The box sizes itself to its layout as it shows, over any minimum width it is given.
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (!grid)
        return;
    const QMargins margins = grid->contentsMargins();
    grid->addItem(new QSpacerItem(width - margins.left() - margins.right(), 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                  grid->rowCount(), 0, 1, grid->columnCount());
}

// Gives the keyboard back to the window the box was over once it closes: the window manager
// would otherwise hand it to whichever window it likes (the main window, under openbox).
class GiveBack {
public:
    explicit GiveBack(QWidget* owner) : owner_(owner) {}
    ~GiveBack()
    {
        if (owner_ && owner_->isVisible())
            owner_->activateWindow();
    }
    GiveBack(const GiveBack&) = delete;
    GiveBack& operator=(const GiveBack&) = delete;

private:
    QPointer<QWidget> owner_;
};

} // namespace

QWidget* QtMessages::owner() const
{
    // The window that asked is the active one (a tool window, a list, a dialog); the main
    // window only when none of the program's windows has the keyboard.
    if (QWidget* active = QApplication::activeWindow())
        return active;
    return parent_;
}

Answer QtMessages::box(const Box& box)
{
    QMessageBox dialog(icon(box.style), QString::fromStdString(box.title), plain(box.prompt), QMessageBox::NoButton,
                       owner());
    const GiveBack giveBack(dialog.parentWidget());
    dialog.setTextFormat(Qt::PlainText);
    if (!box.refused.empty())
        dialog.setProperty(kRefusedProperty, QString::fromStdString(box.refused));
    const auto set = buttons(box.style);
    for (const auto& [answer, standard] : set)
        dialog.addButton(standard);
    const std::size_t def = std::min<std::size_t>(defaultButtonOf(box.style), set.size() - 1);
    dialog.setDefaultButton(set[def].second);
    keepTitleWhole(dialog);
    const auto pressed = static_cast<QMessageBox::StandardButton>(dialog.exec());
    for (const auto& [answer, standard] : set)
        if (standard == pressed)
            return answer;
    // Closed some other way: the cancelling button, as the old boxes did.
    for (const auto& [answer, standard] : set)
        if (answer == Cancel || answer == No)
            return answer;
    return set.front().first;
}

namespace {

// Shown without blocking: the program goes on trying while the box is up, and its button is
// seen between the tries.
class WaitBox : public Waiting {
public:
    WaitBox(const Box& box, QWidget* owner)
        : dialog_(new QMessageBox(icon(box.style), QString::fromStdString(box.title), plain(box.prompt), QMessageBox::NoButton,
                                  owner))
    {
        dialog_->setTextFormat(Qt::PlainText);
        dialog_->setWindowModality(Qt::ApplicationModal);
        QPushButton* cancel = dialog_->addButton(QStringLiteral("キャンセル"), QMessageBox::RejectRole);
        QObject::connect(cancel, &QPushButton::clicked, dialog_, [this] { cancelled_ = true; });
        QObject::connect(dialog_, &QMessageBox::rejected, dialog_, [this] { cancelled_ = true; });
        keepTitleWhole(*dialog_);
        QApplication::setOverrideCursor(Qt::WaitCursor);
        dialog_->show();
        QApplication::processEvents();
    }
    ~WaitBox() override
    {
        QApplication::restoreOverrideCursor();
        delete dialog_.data();
    }
    bool cancelled() override
    {
        QApplication::processEvents();
        return cancelled_ || !dialog_;
    }

private:
    QPointer<QMessageBox> dialog_;
    bool cancelled_ = false;
};

} // namespace

std::unique_ptr<Waiting> QtMessages::wait(const Box& box)
{
    return std::make_unique<WaitBox>(box, owner());
}

std::string QtMessages::input(const Input& input)
{
    QInputDialog dialog(owner());
    const GiveBack giveBack(dialog.parentWidget());
    dialog.setWindowTitle(QString::fromStdString(input.title));
    dialog.setLabelText(plain(input.prompt));
    dialog.setTextValue(QString::fromStdString(input.defaultText));
    for (QLabel* label : dialog.findChildren<QLabel*>())
        label->setTextFormat(Qt::PlainText);
    return dialog.exec() == QDialog::Accepted ? dialog.textValue().toStdString() : std::string();
}

std::string QtMessages::saveFile(const SaveFile& request)
{
    QWidget* const asking = owner();
    const GiveBack giveBack(asking);
    return QFileDialog::getSaveFileName(asking, QString::fromStdString(request.title),
                                        QString::fromStdString(request.suggested), QString::fromStdString(request.filter),
                                        nullptr,
                                        request.confirmReplace ? QFileDialog::Options() : QFileDialog::DontConfirmOverwrite)
        .toStdString();
}

std::string QtMessages::openFile(const OpenFile& request)
{
    QWidget* const asking = owner();
    const GiveBack giveBack(asking);
    return QFileDialog::getOpenFileName(asking, QString::fromStdString(request.title),
                                        QString::fromStdString(request.suggested), QString::fromStdString(request.filter))
        .toStdString();
}

} // namespace msg
