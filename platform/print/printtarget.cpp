/*
 * Picks the output of a print job, reading the environment afresh on each call; even when
 * HasPrinter says no, Configure can still succeed through the save dialog.
 */
#include "platform/print/printtarget.h"

#include "platform/msg/savefile.h"

#include <QDir>
#include <QFileInfo>
#include <QPageSize>
#include <QPrinter>
#include <QPrinterInfo>

namespace printTarget {

QString pdfFile() { return qEnvironmentVariable("VALMORA_PRINT_TO"); }

bool HasPrinter() { return !pdfFile().isEmpty() || !QPrinterInfo::availablePrinters().isEmpty(); }

bool Configure(QPrinter& printer, const QString& document)
{
    QString pdf = pdfFile();
    if (pdf.isEmpty() && !QPrinterInfo::availablePrinters().isEmpty()) {
        const QPrinterInfo info = QPrinterInfo::defaultPrinter();
        // Printers may exist with none set as default; the printer object then stays as passed.
        if (!info.isNull())
            printer.setPrinterName(info.printerName());
        return true;
    }
    if (pdf.isEmpty()) {
        const QString name = document.isEmpty() ? QStringLiteral("print") : document;
        // A slash would read as a folder: "A/B" is suggested as A_B.pdf.
        const QString suggested = QDir::home().filePath(QString(name).replace('/', '_') + ".pdf");
        pdf = QString::fromStdString(msg::saveFileName(
            {"PDF ファイルに印刷", suggested.toStdString(), "PDF (*.pdf)"}));
        if (pdf.isEmpty())
            return false;
        // Only a missing suffix is filled in: "plan" becomes plan.pdf, "plan.v2" stays.
        if (QFileInfo(pdf).suffix().isEmpty())
            pdf += ".pdf";
    }
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    printer.setPageSize(QPageSize(QPageSize::A4));
    return true;
}

} // namespace printTarget
