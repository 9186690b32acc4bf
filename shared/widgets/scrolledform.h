#pragma once
// Forms whose controls sit at fixed places: a screen smaller than the form still shows every
// control.
class QWidget;

namespace scrolledform {
// Moves the controls of `form`, laid out at fixed places in its present size, into a scroll
// area that fills the form. The form takes that size as its largest and as its size hint, and
// may be shrunk below it: whatever does not fit is scrolled to. With a `picture`, the controls
// below it (the buttons and boxes under a drawing) stay at the bottom of the form, in view,
// and only what lies above them scrolls. Call at the end of the form's construction, before
// it is first shown.
void ScrollWhenSmall(QWidget& form, const QWidget* picture = nullptr);
} // namespace scrolledform
