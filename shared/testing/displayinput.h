#pragma once
// Keys and clicks on the managed display as a keyboard and a mouse give them, through the
// display's test extension, so that the window manager sees them first.
#include <string>
#include <vector>

class QLineEdit;
class QPoint;

namespace testapp {

// Presses the keys (X key names, "Alt_L", "F4") in order on the managed display as a keyboard
// does, so that the window manager sees them first; the program's events are processed while
// they are held (briefly, below the repeat delay), then they are released in reverse order and
// the display settles. False when the display's test extension cannot be reached.
[[nodiscard]] bool PressKeys(const std::vector<std::string>& keys);
// Clicks the left button at the screen point on the managed display as a mouse does; false
// when the display's test extension cannot be reached.
[[nodiscard]] bool Click(const QPoint& at);
// Clicks the box and types the key at the end of its text, as a hand does; false when the
// display's test extension cannot be reached or the key did not land there.
[[nodiscard]] bool TypeAtEnd(QLineEdit& box, const std::string& key);

} // namespace testapp
