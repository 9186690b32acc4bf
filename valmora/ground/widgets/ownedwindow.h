#pragma once
// Windows that disable their owner or are meant to stay over it. X11 window managers keep
// only dialog and tool windows above the window they are transient for, so every such
// window is one of those two kinds, owned by the window it works on.
class QWidget;

namespace ownedwindow {
// Makes `form` a window of its own owned by `owner` (transient for the owner's window): a
// tool window stays one, any other kind becomes a dialog window; its title, border and
// button hints are kept. Call before the form is first shown.
void Own(QWidget& form, QWidget& owner);
// Shows the form centred over `base`'s window (its frame included), raised and active.
void ShowCentred(QWidget& form, const QWidget& base);
} // namespace ownedwindow
