#pragma once
// What the three desktop programs set up before their first window: the Japanese screen
// font and Qt's own Japanese texts (Yes/No, the file dialog), so no English shows through.
class QApplication;

namespace japanese {

// Sets the application font and installs the qtbase translation for Japanese. Returns
// false when that translation is not installed (the program goes on in Qt's English).
bool Use(QApplication& app);

} // namespace japanese
