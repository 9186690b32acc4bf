/*
 * Shows a plot file page by page in a window and prints it. Input goes to the rules object, which
 * holds page, rate and scroll limits and turns them into a draw request; the render library then
 * draws that request on an image or on the printer. The printer's device serves as the reference
 * for the screen too, so it has to exist before the first Plot. Form_Init comes before use, as it
 * loads the rules' state into the controls and draws the first picture.
 */
#include "viewer/forms/FormPlot.h"

#include "viewer/forms/fdlgPrintRange.h"
#include "shared/common/messages.h"
#include "shared/widgets/forms.h"
#include "shared/widgets/keyboard.h"
#include "shared/widgets/trappedslot.h"
#include "platform/files/discard.h"
#include "platform/print/printtarget.h"
#include "render/quillet.h"
#include "viewer/rules/renderlib.h"
#include "viewer/rules/simulator.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPageSize>
#include <QPrinter>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

namespace viewer {
namespace {

// The library's calls take devices as untyped handles. The device stays owned by the caller and
// must outlive the call.
void* handle(quillet::Device& device) { return static_cast<void*>(&device); }

QPushButton* button(const char* caption, QWidget* parent)
{
    auto* b = new QPushButton(QString::fromUtf8(caption), parent);
    // In a dialog, Qt lets Enter press an auto-default button; switched off, Enter in the page or
    // rate box presses none.
    b->setAutoDefault(false);
    return b;
}

} // namespace

FormPlot::FormPlot(Viewer& viewer, RenderLibrary& library)
    : viewer_(viewer), library_(library), rules_(viewer.Settings(), viewer.PathsInUse().root)
{
    setWindowTitle(QString::fromUtf8("水位縦断図"));
    setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(11910 / TwipsPerPixel, 8625 / TwipsPerPixel);

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QString::fromUtf8("ﾍﾟｰｼﾞ:"), this));
    TextPage = new QLineEdit("1", this);
    TextPage->setFixedWidth(50);
    top->addWidget(TextPage);
    auto* spin = new QVBoxLayout;
    spin->setSpacing(0);
    SpinUp = button("▲", this);
    SpinDown = button("▼", this);
    for (QPushButton* b : {SpinUp, SpinDown}) {
        b->setFixedSize(20, 12);
        spin->addWidget(b);
    }
    top->addLayout(spin);
    cmdPageNext = button("次ﾍﾟｰｼﾞ", this);
    cmdPagePrevious = button("前ﾍﾟｰｼﾞ", this);
    top->addWidget(cmdPageNext);
    top->addWidget(cmdPagePrevious);
    top->addWidget(new QLabel(QString::fromUtf8("倍率:"), this));
    TextRate = new QLineEdit("1.0", this);
    TextRate->setFixedWidth(50);
    top->addWidget(TextRate);
    cmdOption = button("表示設定", this);
    CommandPrint = button("印刷", this);
    CommandPrintAll = button("全ページ印刷", this);
    CommandRedraw = button("再描画", this);
    Command1 = button("終了", this);
    for (QPushButton* b : {cmdOption, CommandPrint, CommandPrintAll, CommandRedraw, Command1})
        top->addWidget(b);
    top->addStretch();

    Picture1 = new QLabel(this);
    Picture1->setFixedSize(11505 / TwipsPerPixel, 7755 / TwipsPerPixel);
    Picture1->setAutoFillBackground(true);
    HScroll1 = new QScrollBar(Qt::Horizontal, this);
    VScroll1 = new QScrollBar(Qt::Vertical, this);
    // The range is provisional: SetScrollValue puts the rules' maximum in its place before the
    // first drawing, while the step sizes stay.
    for (QScrollBar* bar : {HScroll1, VScroll1}) {
        bar->setRange(0, 100);
        bar->setSingleStep(10);
        bar->setPageStep(100);
    }
    // The picture and its scroll bars keep the places they had in twips.
    auto* bar = new QWidget(this);
    bar->setLayout(top);
    top->setContentsMargins(4, 4, 4, 0);
    bar->setGeometry(0, 0, width(), 36);
    Picture1->move(4, 38);
    VScroll1->setGeometry(Picture1->geometry().right() + 1, 38, 16, Picture1->height());
    HScroll1->setGeometry(4, Picture1->geometry().bottom() + 1, Picture1->width(), 16);

    // The viewer's own printer, A4 landscape: the system's default is never changed.
    printer_ = std::make_unique<quillet::ReferencePrinter>();
    printer_->printer().setPageSize(QPageSize(QPageSize::A4));
    printer_->printer().setPageOrientation(QPageLayout::Landscape);

    using trappedslot::TrappedSlot;
    // Typing only tells the rules the new text. The picture follows when Redraw is asked for, so
    // half-typed numbers are not drawn.
    connect(TextPage, &QLineEdit::textChanged, this,
            TrappedSlot("FormPlot.TextPage_Change", [this](const QString& t) { rules_.PageChanged(t.toStdString()); }));
    connect(TextRate, &QLineEdit::textChanged, this,
            TrappedSlot("FormPlot.TextRate_Change", [this](const QString& t) { rules_.RateChanged(t.toStdString()); }));
    // The rules have already moved to the new page when they return its text. Signals are blocked
    // so that showing it does not come back as a PageChanged.
    auto up = [this] {
        const QSignalBlocker block(TextPage);
        TextPage->setText(QString::fromStdString(rules_.SpinUp()));
    };
    // SpinDown may return no text; the box then keeps what it shows.
    auto down = [this] {
        if (auto text = rules_.SpinDown()) {
            const QSignalBlocker block(TextPage);
            TextPage->setText(QString::fromStdString(*text));
        }
    };
    connect(SpinUp, &QPushButton::clicked, this, TrappedSlot("FormPlot.SpinUp_Click", up));
    connect(SpinDown, &QPushButton::clicked, this, TrappedSlot("FormPlot.SpinDown_Click", down));
    // The page buttons share the step with the spin buttons and add a redraw; the spin buttons
    // change the number only.
    connect(cmdPageNext, &QPushButton::clicked, this, TrappedSlot("FormPlot.cmdPageNext_Click", [this, up] { up(); Redraw(); }));
    connect(cmdPagePrevious, &QPushButton::clicked, this,
            TrappedSlot("FormPlot.cmdPagePrevious_Click", [this, down] { down(); Redraw(); }));
    connect(CommandRedraw, &QPushButton::clicked, this, TrappedSlot("FormPlot.CommandRedraw_Click", [this] { Redraw(); }));
    // Scrolling needs no Redraw of the rules: Plot reads both bar positions afresh, so each
    // movement draws at once.
    connect(HScroll1, &QScrollBar::valueChanged, this, TrappedSlot("FormPlot.HScroll1_Change", [this] { Plot(); }));
    connect(VScroll1, &QScrollBar::valueChanged, this, TrappedSlot("FormPlot.VScroll1_Change", [this] { Plot(); }));
    // Prints the page the rules hold, while the button for all pages passes -1 instead of a page
    // number.
    connect(CommandPrint, &QPushButton::clicked, this,
            TrappedSlot("FormPlot.CommandPrint_Click", [this] { PrintoutPlot(rules_.CurrentPage()); }));
    connect(CommandPrintAll, &QPushButton::clicked, this, TrappedSlot("FormPlot.CommandPrintAll_Click", [this] { PrintoutPlot(-1); }));
    connect(cmdOption, &QPushButton::clicked, this, TrappedSlot("FormPlot.cmdOption_Click", [this] { ShowOptions(); }));
    connect(Command1, &QPushButton::clicked, this, TrappedSlot("FormPlot.Command1_Click", [this] {
                // An end that failed leaves the window in view.
                viewer_.EndViewer();
                hide();
            }));
    keyboard::CloseOnEscAndCtrlF4(*this);
}

FormPlot::~FormPlot() = default;

void FormPlot::Form_Init()
{
    // The rules are initialised first, because the texts and the scroll maximum below are read
    // from them.
    rules_.Form_Init();
    {
        // Filling the boxes must not reach the rules as if the user had typed.
        const QSignalBlocker a(TextPage), b(TextRate);
        TextPage->setText(QString::fromStdString(rules_.PageText()));
        TextRate->setText(QString::fromStdString(rules_.RateText()));
    }
    // Has to precede Plot, which takes its offsets from the bars.
    SetScrollValue();
    setWindowTitle(QString::fromStdString(viewer_.Settings().gstrTitle));
    Plot();
}

void FormPlot::SetScrollValue()
{
    // Unblocked, each reset would draw. With the bars at 40 and 60, the first would plot at 0 and
    // 60, the second at 0 and 0; the caller draws once afterwards instead.
    const QSignalBlocker a(HScroll1), b(VScroll1);
    for (QScrollBar* bar : {HScroll1, VScroll1}) {
        bar->setRange(0, rules_.ScrollMaximum());
        bar->setValue(0);
    }
}

// Qt keeps override cursors on a stack, and calls nest when Redraw runs Plot. Each true therefore
// needs its own false, or the wait cursor stays. The buttons are not counted; they follow the
// latest call.
void FormPlot::setBusy(bool busy)
{
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
    CommandPrint->setEnabled(!busy);
    CommandPrintAll->setEnabled(!busy);
    CommandRedraw->setEnabled(!busy);
}

void FormPlot::Redraw()
{
    auto splash = frmSplite_Zumen::Splite_Zumen3(this);
    setBusy(true);
    // When the rules return false, the scroll positions and the picture on show are left as they
    // are.
    if (rules_.Redraw()) {
        SetScrollValue();
        Plot();
    }
    setBusy(false);
}

void FormPlot::Plot()
{
    setBusy(true);
    // The bars are locked while the library draws, so the positions read below stay those of the
    // picture.
    HScroll1->setEnabled(false);
    VScroll1->setEnabled(false);

    const DrawRequest request = rules_.ScreenDrawing(HScroll1->value(), VScroll1->value());
    // A new QImage has undefined contents, so it is filled with white before drawing.
    picture_ = QImage(Picture1->size(), QImage::Format_RGB32);
    picture_.fill(Qt::white);
    {
        // The inner block ends the device's life before the image is turned into a pixmap below.
        quillet::ImageDevice target(picture_);
        // The library reports a drawing that failed in its own box; a library that cannot be
        // bound is this window's failure.
        if (library_.DrawPlot(handle(printer_->device()), handle(target), viewer_.Settings().gstrPath_Plot, request.pages,
                              request.offsetX, request.offsetY, request.scale, request.scale) == 0 &&
            !library_.Error().empty())
            mdlMsgBox::MsgWarning(library_.Error() + "FormPlot.Plot", 0, {});
    }
    Picture1->setPixmap(QPixmap::fromImage(picture_));
    setWindowTitle(QString::fromStdString(rules_.Caption()));

    setBusy(false);
    HScroll1->setEnabled(true);
    VScroll1->setEnabled(true);
}

// The plot's file name without its last suffix is handed to Configure: "a.b.plt" gives "a.b".
void FormPlot::PrintoutPlot(std::int16_t iPage)
{
    // Without a printer the reference paper is a PDF, written to the file the user names.
    const QString plot = QFileInfo(QString::fromStdString(viewer_.Settings().gstrPath_Plot)).completeBaseName();
    // Configure is asked only when there is no printer. Giving up returns before setBusy(true), so
    // no wait cursor is left behind.
    if (!printTarget::HasPrinter() && !printTarget::Configure(printer_->printer(), plot))
        return;
    setBusy(true);
    const DrawRequest request = rules_.Printing(iPage);
    quillet::Device& device = printer_->device();
    // The result is dropped because PrintPlot, which follows on the same device, reports the
    // failure.
    discard(library_.hDC_StartDoc(handle(device), viewer_.Settings().gstrTitle), DiscardReason::NextStepReports);
    // The library reports a print that failed in its own box.
    if (library_.PrintPlot(handle(device), viewer_.Settings().gstrPath_Plot, request.pages, 0, 0, request.scale,
                           request.scale) == 0 &&
        !library_.Error().empty())
        mdlMsgBox::MsgWarning(library_.Error() + "FormPlot.PrintoutPlot", 0, {});
    // Reached after a failed PrintPlot as well, so a document that was started is also ended.
    discard(library_.hDC_EndDoc(handle(device)), DiscardReason::AlreadyReported);
    setBusy(false);
}

void FormPlot::ShowOptions()
{
    DisplaySettings& settings = viewer_.Settings();
    fdlgPrintRange dialog(this, settings, settings.gintPlotFileKind);
    // The viewer restarts only when the dialog returns nonzero; otherwise the present picture
    // stays.
    if (dialog.ShowModal())
        viewer_.ReStart();
}

// Closing runs the same EndViewer as Command1. Trapped's result becomes the event's answer, and an
// event that is not accepted makes Qt keep the window.
void FormPlot::closeEvent(QCloseEvent* event)
{
    // An end that failed leaves the window open.
    event->setAccepted(mdlMsgBox::Trapped("FormPlot.Form_Unload", "エラー", [&] { viewer_.EndViewer(); }));
}

} // namespace viewer
