/*
 * Reads the whole log once, while the window is being built, and shows it as it was then; later
 * writes to the file do not appear.
 */
#include "shared/widgets/logviewer.h"

#include "platform/text/cp932.h"
#include "platform/files/files.h"

#include <QFont>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QVBoxLayout>

#include <fstream>
#include <iterator>

LogViewer::LogViewer(const std::string& path, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QString::fromStdString(path));
    setAttribute(Qt::WA_DeleteOnClose);
    Text = new QPlainTextEdit(this);
    Text->setReadOnly(true);
    Text->setFont(QFont("IPAGothic", 10));
    // A log that cannot be opened yields no bytes and no error, so the window just comes up empty.
    std::ifstream in(files::resolve(path), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    Text->setPlainText(QString::fromStdString(cp932::toUtf8(bytes)).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    Text->verticalScrollBar()->setValue(Text->verticalScrollBar()->maximum());
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Text);
    resize(640, 480);
}
