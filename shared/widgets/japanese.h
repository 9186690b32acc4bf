#pragma once
// What the desktop programs set up before their first window: the Japanese screen font, the
// Japanese locale for dates and Qt's own Japanese texts (Yes/No, the file dialog), so no
// English shows through.
class QApplication;

namespace japanese {

// Call before the application object is made: the dates of Qt's file dialog in Japanese.
void BeforeApplication();
// Sets the application font and the default locale and installs the qtbase translation for
// Japanese. Returns
// false when that translation is not installed (the program goes on in Qt's English).
bool Use(QApplication& app);

} // namespace japanese
