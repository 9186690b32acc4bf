#pragma once
// The printing routines' dialogs for a host that prints on its own: the system print dialog
// and the printing-progress dialog, whose button cancels the job.
#include "render/quillet.h"

#include <QDialog>

class QLabel;
class QPushButton;

namespace quillet {

// The messages the progress dialog's procedure handles.
enum DialogMessage : unsigned { InitDialog = 0x0110, Command = 0x0111 };

// Procedure of the progress dialog: on its creation the dialog loses its close button; on
// a command (its button) the job is cancelled, the owner enabled again and the dialog
// closed. True when the message was handled.
QUILLET_API bool PrintDlgProc(QWidget* dialog, unsigned message);

// "印刷中": a host shows it while it prints; the library never opens it itself.
class QUILLET_API PrintingDialog : public QDialog {
public:
    explicit PrintingDialog(QWidget* owner);
    QLabel* lblMessage;
    QPushButton* cmdCancel;
};

// The system print dialog over the print target, without page range, selection or print to
// file: true when the user chose to print, with the printer chosen in `chosen`.
QUILLET_API bool PrintDialogBox(QWidget* owner, std::unique_ptr<PrinterDevice>& chosen);

} // namespace quillet
