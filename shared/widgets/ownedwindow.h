#pragma once
// Windows that disable their owner or are meant to stay over it, and windows placed where a
// window manager frames them. X11 window managers keep only dialog and tool windows above
// the window they are transient for, so every such window is one of those two kinds, owned
// by the window it works on.
#include <functional>

class QRect;
class QWidget;

namespace ownedwindow {
// Makes `form` a window of its own owned by `owner` (transient for the owner's window): a
// tool window stays one, any other kind becomes a dialog window; its title, border and
// button hints are kept. Call before the form is first shown.
void Own(QWidget& form, QWidget& owner);
// Shows the form centred over `base`'s window (its frame included), raised and active.
void ShowCentred(QWidget& form, const QWidget& base);
// Keeps what `form` works on disabled while the form is shown: `setOwnerEnabled(false)` as it
// shows, `setOwnerEnabled(true)` as it hides, whichever way it goes (its buttons, its close
// box, Esc, its owner closing), so that no way of closing leaves the owner dead. A click on
// the disabled owner (the form's parent) leaves the keyboard with the form.
void DisableOwnerWhileShown(QWidget& form, std::function<void(bool enabled)> setOwnerEnabled);
// Shows the form beside `target` (screen pixels), not over it: to its right where the screen
// has room, else to its left, below or above it, inside the screen's available area; raised
// and active.
void ShowBeside(QWidget& form, const QRect& target);
// Shows a window of its own so that its frame, title bar included, fills `frame` (screen
// pixels): a window manager adds its frame around the client area, which would otherwise put
// the title bar above the place asked for.
void ShowFramedAt(QWidget& window, const QRect& frame);
// Shows a window of its own inside the available area of its screen, frame and title bar
// included: centred there when it was never shown, moved (and a resizable one shrunk) into
// it when any part would lie outside, and raised.
void ShowOnScreen(QWidget& window);
// For a window that shows itself (a dialog's exec): a resizable one larger than the available
// area of its screen is made smaller now, and once framed its frame is moved inside the area.
void FitOnScreen(QWidget& window);
} // namespace ownedwindow
