#pragma once
// Pictures of forms for a person to look at, and the check that a picture is not blank.
#include <QImage>

#include <string>

class QWidget;

namespace testapp {
// The widget as it draws itself after the pending events (not the shared display, which
// tests running in parallel share); saved as the picture `file` (testsupport::PictureFile) when a
// name is given, a failed save failing the test.
QImage Screenshot(QWidget& widget, const std::string& file = {});
// True when some pixel differs from the top left one: something was drawn on the background.
bool Drawn(const QImage& image);
// Lines or text on a picture: more than two colours, and more than `darkPixels` dark ones
// among every second pixel of every second row.
bool ShowsLinesOrText(const QImage& image, int darkPixels);
// A window as the display shows it (Xvfb under the test run; off X, as it draws itself).
// A loaded display can show a window before its first painting reaches it, so the display is
// read again, for up to five seconds, until the picture shows lines or text.
QImage DisplayPicture(QWidget& window, int darkPixels);
} // namespace testapp
