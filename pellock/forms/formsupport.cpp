#include "formsupport.h"

#include <QGuiApplication>
#include <QScreen>

namespace pellockforms {

void DialogFrame(QWidget* form, const char* caption)
{
    form->setWindowTitle(QString::fromUtf8(caption));
    form->setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
}

void CentreOnScreen(QWidget* form)
{
    form->adjustSize();
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = form->frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        form->move(frame.topLeft());
    }
}

} // namespace pellockforms
