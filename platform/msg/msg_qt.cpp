/*
 * Shows the service's boxes as modal Qt dialogs. The style number is split into buttons, icon and
 * default button, and the button Qt reports is translated back into the old answer number. Both
 * calls return only when the user has closed the dialog.
 */
#include "msg_qt.h"

#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <algorithm>
#include <utility>
#include <vector>

namespace msg {
namespace {

// The order is that of the old button sets, since box() uses the style's default index as a
// position in this list. No list is empty, which the size() - 1 and front() there depend on.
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
    // 48 holds the bits of both 16 and 32, so the field is compared as a whole; a test of single
    // bits would take an Exclamation for a Critical.
    switch (iconOf(style)) {
    case Critical: return QMessageBox::Critical;
    case Question: return QMessageBox::Question;
    case Exclamation: return QMessageBox::Warning;
    case Information: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
    }
}

} // namespace

Answer QtMessages::box(const Box& box)
{
    QMessageBox dialog(icon(box.style), QString::fromStdString(box.title), QString::fromStdString(box.prompt),
                       QMessageBox::NoButton, parent_);
    const auto set = buttons(box.style);
    for (const auto& [answer, standard] : set)
        dialog.addButton(standard);
    // Style 260 gives index 1, the No of Yes/No. An index past the set is held to its last button:
    // 512 with OK alone gives 2, cut to 0.
    const std::size_t def = std::min<std::size_t>(defaultButtonOf(box.style), set.size() - 1);
    dialog.setDefaultButton(set[def].second);
    const auto pressed = static_cast<QMessageBox::StandardButton>(dialog.exec());
    for (const auto& [answer, standard] : set)
        if (standard == pressed)
            return answer;
    // Closed some other way: the cancelling button, as the old boxes did.
    for (const auto& [answer, standard] : set)
        if (answer == Cancel || answer == No)
            return answer;
    // Reached only by sets with neither Cancel nor No: Ok for the single button, Abort for
    // Abort/Retry/Ignore.
    return set.front().first;
}

std::string QtMessages::input(const Input& input)
{
    bool ok = false;
    const QString text = QInputDialog::getText(parent_, QString::fromStdString(input.title),
                                               QString::fromStdString(input.prompt), QLineEdit::Normal,
                                               QString::fromStdString(input.defaultText), &ok);
    return ok ? text.toStdString() : std::string();
}

} // namespace msg
