/*
 * Grabs a window, saves the picture as a bitmap and prints that file as large as the page allows.
 * All steps run inside one trapped call, so a failure at any step is thrown with its own text and
 * ends the hard copy.
 */
#include "valmora/shell/forms/hardcopy.h"

#include "platform/files/files.h"
#include "valmora/shell/rules/formrules.h"
#include "shared/common/messages.h"

#include <QApplication>
#include <QImage>
#include <QPageLayout>
#include <QPainter>
#include <QPixmap>
#include <QPrinter>
#include <QWidget>

#include <stdexcept>

namespace ScrCapture {

bool Run(QWidget* window, const QString& rootDir)
{
    return mdlMsgBox::Trapped("ScrCapture Form_load", "警告", [&] {
        // The capture shows what the user sees: let pending painting happen first.
        QApplication::processEvents();
        const QPixmap picture = window->grab();
        if (picture.isNull())
            throw std::runtime_error("画面を取り込めません。");
        const std::string bin = files::resolve(rootDir.toStdString() + "/Bin");
        const QString path = QString::fromStdString(bin + "/Cap2.bmp");
        if (!picture.save(path, "BMP"))
            throw std::runtime_error(path.toStdString() + " に書き込めません。");
        // The print uses the picture read back from the file, so paper and file show the same.
        QImage printed(path);
        if (printed.isNull())
            throw std::runtime_error(path.toStdString() + " を読み込めません。");

        QPrinter printer(QPrinter::HighResolution);
        // Returns false without throwing, so no error text is added here.
        if (!printTarget::Configure(printer, "Cap2"))
            return false;
        // Must come before the painter begins and before the page is measured, or width and height
        // would be those of the earlier orientation.
        printer.setPageOrientation(QPageLayout::Landscape);
        QPainter painter;
        if (!painter.begin(&printer))
            throw std::runtime_error("印刷を開始できません。");
        const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
        const PrintSize size = FitOnPage(page.width(), page.height(), printed.width(), printed.height());
        painter.drawImage(QRect(0, 0, int(size.width), int(size.height)), printed);
        // Ended explicitly because the destructor could not report a failure to finish the job.
        if (!painter.end())
            throw std::runtime_error("印刷を終了できません。");
        return true;
    });
}

} // namespace ScrCapture
