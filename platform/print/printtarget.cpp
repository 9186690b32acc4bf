#include "printtarget.h"

#include <QPageSize>
#include <QPrinter>
#include <QPrinterInfo>

namespace printTarget {

QString pdfFile() { return qEnvironmentVariable("VALMORA_PRINT_TO"); }

bool HasPrinter() { return !pdfFile().isEmpty() || !QPrinterInfo::availablePrinters().isEmpty(); }

void Configure(QPrinter& printer)
{
    const QString pdf = pdfFile();
    if (!pdf.isEmpty()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        printer.setPageSize(QPageSize(QPageSize::A4));
        return;
    }
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (!info.isNull())
        printer.setPrinterName(info.printerName());
}

} // namespace printTarget
