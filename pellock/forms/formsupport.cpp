#include "formsupport.h"

#include <QFileDialog>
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

void ChooseFile(QWidget* parent, std::string& lastDir, const std::function<void(const QString& path)>& chosen)
{
    QFileDialog chooser(parent, QStringLiteral("ファイル選択"), Q(lastDir), QStringLiteral("*.*"));
    chooser.setOption(QFileDialog::DontUseNativeDialog);
    chooser.setFileMode(QFileDialog::ExistingFile);
    if (chooser.exec() == QDialog::Accepted && !chooser.selectedFiles().isEmpty())
        chosen(chooser.selectedFiles().front());
    lastDir = S(chooser.directory().absolutePath());
}

} // namespace pellockforms
