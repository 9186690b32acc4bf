#pragma once
// The print target of the process and the screen hard copy.
#include <QString>

class QPrinter;
class QWidget;

namespace printTarget {
// The PDF file named by VALMORA_PRINT_TO, "" when printing goes to the default printer.
QString pdfFile();
// A printer is there: the PDF target, or at least one printer of the system.
bool HasPrinter();
// Points the printer at the target.
void Configure(QPrinter& printer);
} // namespace printTarget

namespace ScrCapture {
// Grabs the window into <root>/Bin/Cap2.bmp and prints it on one landscape page. An error
// shows the hard copy's error box; false then.
bool Run(QWidget* window, const QString& rootDir);
} // namespace ScrCapture
