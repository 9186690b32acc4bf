#pragma once
// The screen hard copy.
#include "platform/print/printtarget.h"

#include <QString>

class QWidget;


// The hard copy of the main window.
namespace ScrCapture {
// Grabs the window into <root>/Bin/Cap2.bmp and prints it on one landscape page. An error
// shows the hard copy's error box; false then.
[[nodiscard]] bool Run(QWidget* window, const QString& rootDir);
} // namespace ScrCapture
