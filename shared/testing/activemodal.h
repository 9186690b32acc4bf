#pragma once
// Acting on a modal window once the window manager has brought it up, while the program waits
// in that window's own loop.
#include <functional>

class QWidget;

namespace testapp {

// Acts once on the modal window as soon as it has the keyboard and the window manager stacks
// it on top, polled while the program waits in that window's own loop; a window that never
// gets there is rejected after the patience, unacted on, so that no test hangs.
void OnActiveModal(std::function<void(QWidget&)> act);
// Whether an action of OnActiveModal still waits for its window: the window manager may take
// longer than the application's watch on unhandled modal windows to bring it on top.
bool ModalActionWaiting();
// Presses Esc in the next modal window to have the keyboard, as a hand does; `closed` tells
// whether that closed it (else it is rejected, so that no test hangs).
void EscOnNextModal(bool& closed);

} // namespace testapp
