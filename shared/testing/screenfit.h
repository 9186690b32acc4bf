#pragma once
// Whether a window fits the screen with its buttons and entry boxes in view.
#include <string>

class QRect;
class QWidget;

namespace testapp {

// The widget's place on the screen.
QRect OnScreen(const QWidget& widget);
// The captions (object names, else class names, when empty) of the buttons and entry boxes of
// `form`'s window shown in `form` that a person does not see without scrolling: not wholly
// inside `visible` (screen coordinates) and the view of every scroll area around them. Empty
// when every one is in view.
std::string UnreachableButtons(const QWidget& form, const QRect& visible);
// The buttons and entry boxes of a top-level window that are not inside both the screen's
// available area and the window itself.
std::string UnreachableButtons(const QWidget& window);
// Waits for the manager to frame the top-level window, saves a picture of the display as
// "small_<name>.png", and fails the test unless the frame lies inside the available area and
// every button and entry box is in view.
void ExpectFitsTheScreen(QWidget& window, const std::string& name);

} // namespace testapp
