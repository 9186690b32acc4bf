#pragma once
// The one print target of the process: the system's default printer, or a PDF file when
// VALMORA_PRINT_TO=<file.pdf> is set (tests print that way).
#include <QString>

class QPrinter;

namespace printTarget {
// The PDF file named by VALMORA_PRINT_TO, "" when printing goes to the default printer.
QString pdfFile();
// A printer is there: the PDF target, or at least one printer of the system.
bool HasPrinter();
// Points the printer at the target.
void Configure(QPrinter& printer);
} // namespace printTarget
