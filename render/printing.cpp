/*
 * Runs a print job for a host that draws its own pages, and shows the dialogs around it. The job's
 * functions share one static record: InitPrinting clears its cancel flag and starts the document,
 * the progress dialog's button or CancelPrinting sets the flag, AbortProc reports it, and
 * TermPrinting reads it to end or abandon the job. A host that is busy drawing must call AbortProc
 * repeatedly, or a click on the button is not delivered. PrintDialogBox does not touch the record.
 */
#include "render/printdialog.h"

#include "platform/files/discard.h"
#include "platform/print/printtarget.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>

namespace quillet {

namespace {

// The print record: one printing host per process.
struct PrintRecord {
    bool userCancelled = false; // the progress dialog's button
    // QPointer turns null when its widget is destroyed, so a window deleted while events run
    // leaves no dangling pointer.
    QPointer<QWidget> owner;
    QPointer<QWidget> progress;
} record;

void enableOwner()
{
    if (record.owner)
        record.owner->setEnabled(true);
}

void closeProgress()
{
    if (record.progress)
        record.progress->deleteLater();
    record.progress = nullptr;
}

} // namespace

int InitPrinting(Device& device, const QString& documentName, QWidget* owner)
{
    // A cancellation made before this call is forgotten. record.progress is left alone, so the
    // dialog may be created before the job starts.
    record.userCancelled = false;
    record.owner = owner;
    // The document's first page starts with it.
    if (!device.startDoc(documentName)) {
        PrintErrMsg("InitPrinting:  StartDoc FAILED");
        return 0;
    }
    return 1;
}

void TermPrinting(Device& device)
{
    if (record.userCancelled) {
        if (!device.abortDoc())
            PrintErrMsg("TermPrinting:  AbortDoc FAILED");
        return;
    }
    if (!device.endDoc())
        PrintErrMsg("TermPrinting:  EndDoc FAILED");
    enableOwner();
    closeProgress();
}

int AbortProc()
{
    // The progress dialog's events are among the host's.
    if (!record.userCancelled && QCoreApplication::instance())
        QCoreApplication::processEvents();
    // The flag is read again after the events ran, so a click delivered by this very call already
    // gives 0.
    return record.userCancelled ? 0 : 1;
}

void CancelPrinting() { record.userCancelled = true; }

bool PrintDlgProc(QWidget* dialog, unsigned message)
{
    switch (message) {
    case InitDialog:
        if (dialog)
            dialog->setWindowFlag(Qt::WindowCloseButtonHint, false);
        return true;
    case Command:
        CancelPrinting();
        enableOwner();
        // Deletion waits for the event loop, because this can run inside the clicked signal of the
        // dialog's own button.
        if (dialog)
            dialog->deleteLater();
        if (record.progress == dialog)
            record.progress = nullptr;
        return true;
    default:
        return false;
    }
}

PrintingDialog::PrintingDialog(QWidget* owner) : QDialog(owner)
{
    setWindowTitle("印刷中");
    setFont(QFont("ＭＳ Ｐゴシック", 9));
    // Dialog units of the layout at this font: about 1.5 pixels across, 2 down.
    setFixedSize(281, 142);
    lblMessage = new QLabel("プロットデータを印刷中・・・", this);
    lblMessage->setObjectName("lblMessage");
    lblMessage->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    lblMessage->setGeometry(11, 26, 260, 34);
    cmdCancel = new QPushButton("印刷を中止", this);
    cmdCancel->setObjectName("cmdCancel");
    cmdCancel->setGeometry(99, 94, 75, 28);
    record.progress = this;
    // Changing window flags hides a visible window, so this happens before the dialog is first
    // shown.
    PrintDlgProc(this, InitDialog);
    connect(cmdCancel, &QPushButton::clicked, this, [this] { PrintDlgProc(this, Command); });
}

bool PrintDialogBox(QWidget* owner, std::unique_ptr<PrinterDevice>& chosen)
{
    if (!HostHasApplication("PrintDialogBox", true))
        return false;
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    if (!printTarget::Configure(*printer))
        return false;
    QPrintDialog dialog(printer.get(), owner);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    dialog.setOption(QAbstractPrintDialog::PrintToFile, false);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // The PDF target stands for every printer, whatever the dialog chose.
    if (!printTarget::pdfFile().isEmpty())
        discard(printTarget::Configure(*printer), DiscardReason::CannotFailHere);
    // The QPrinter itself stays at its address, so the dialog's pointer to it holds until the
    // dialog is destroyed on return.
    chosen = std::make_unique<PrinterDevice>(std::move(printer));
    return true;
}

} // namespace quillet
