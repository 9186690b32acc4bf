#pragma once
// The one print target of the process: the system's default printer, or a PDF file when
// VALMORA_PRINT_TO=<file.pdf> is set (tests print that way); without a printer, a PDF file
// the user names.
#include <QString>

class QPrinter;

namespace printTarget {
// The PDF file named by VALMORA_PRINT_TO, "" when printing goes to the default printer.
QString pdfFile();
// A printer is there: the PDF target, or at least one printer of the system.
bool HasPrinter();
// Points the printer at the target: the PDF of VALMORA_PRINT_TO, else the default printer,
// else (no printer on this machine) an A4 PDF that the user names in the save dialog of the
// message service, `document` suggested as its name. False when the user names none:
// nothing is to be printed.
[[nodiscard]] bool Configure(QPrinter& printer, const QString& document = {});
} // namespace printTarget
