/*
 * Shows one chart in a resizable window and lets the user rescale or print it from the menus.
 * QdDrawChart remembers the chart and fills the surface's display list; the screen and PrintPage
 * both work from that list, so paper and window show the same drawing. The scale command changes
 * the chart's axes through the dialog and then rebuilds the list. Until a chart has been drawn,
 * scale and print do nothing.
 */
#include "valmora/chart/forms/frmQdChart.h"

#include "shared/widgets/trappedslot.h"
#include "valmora/chart/forms/fdlgQdScale.h"
#include "shared/common/messages.h"
#include "platform/print/printtarget.h"
#include "valmora/chart/rules/qddraw.h"
#include "valmora/ground/surfaceqt/surfacepainter.h"
#include "valmora/ground/surfaceqt/surfacewidget.h"
#include "shared/widgets/ownedwindow.h"

#include <QMenuBar>
#include <QPainter>
#include <QPrinter>
#include <QVBoxLayout>

frmQdChart::frmQdChart(QWidget* parent)
    : QDialog(nullptr, Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint)
{
    if (parent)
        ownedwindow::Own(*this, *parent);
    const auto twipsX = [this](int t) { return t * logicalDpiX() / 1440; };
    const auto twipsY = [this](int t) { return t * logicalDpiY() / 1440; };
    resize(twipsX(10710), twipsY(7905));

    menus_ = new QMenuBar(this);
    QMenu* file = menus_->addMenu("ファイル");
    connect(file->addAction("印刷"), &QAction::triggered, this,
            trappedslot::TrappedSlot("frmQdChart.mnuPrint_Click", [this] { mnuPrint_Click(); }));
    connect(file->addAction("終了"), &QAction::triggered, this, trappedslot::TrappedSlot("frmQdChart.mnuEnd_Click", [this] { mnuEnd_Click(); }));
    QMenu* view = menus_->addMenu("表示");
    connect(view->addAction("ｽｹｰﾙ"), &QAction::triggered, this,
            trappedslot::TrappedSlot("frmQdChart.mnuScale_Click", [this] { mnuScale_Click(); }));

    draw_ = new surface::SurfaceWidget;
    draw_->setObjectName("vsDraw1");
    auto* layout = new QVBoxLayout(this);
    layout->setMenuBar(menus_);
    layout->setContentsMargins(twipsX(60), twipsY(60), twipsX(60), twipsY(60));
    layout->addWidget(draw_);
}

frmQdChart::~frmQdChart() = default;

fdlgQdScale& frmQdChart::ScaleDialog()
{
    // Made on first use and then kept; as a child of this window it is deleted with it.
    if (!scale_)
        scale_ = new fdlgQdScale(this);
    return *scale_;
}

void frmQdChart::QdDrawChart(clsQdChart& cht)
{
    // Only the address is kept, so the chart must outlive later scale and print commands.
    chart_ = &cht;
    ::QdDrawChart(cht, draw_->List());
    draw_->Refresh();
}

void frmQdChart::mnuScale_Click()
{
    if (!chart_)
        return;
    fdlgQdScale& dialog = ScaleDialog();
    dialog.ShowModal(this, chart_->ChartArea.Axes);
    if (!dialog.blnOK)
        return;
    // Emptied first, since drawing adds to the list and the old axes and labels would stay beneath
    // the new ones.
    draw_->List().Clear();
    chart_->Adjust();
    QdDrawChart(*chart_);
}

void frmQdChart::mnuPrint_Click()
{
    if (!chart_)
        return;
    QPrinter printer(QPrinter::HighResolution);
    if (!printTarget::Configure(printer))
        return;
    // The page is turned as the chart is, or a wide chart prints small on an upright page.
    printer.setPageOrientation(draw_->width() >= draw_->height() ? QPageLayout::Landscape : QPageLayout::Portrait);
    // With the full page the origin is the paper's corner, matching the paper size passed to
    // PrintPage; the margins are left by PlaceOnPage.
    printer.setFullPage(true);
    // Page units are twips, as the margins are.
    const QRectF paper = printer.paperRect(QPrinter::Point);
    QPainter painter;
    if (!painter.begin(&printer)) {
        mdlMsgBox::MsgWarning("印刷を開始できません。");
        return;
    }
    PrintPage(painter, paper.width() * 20, paper.height() * 20, printer.resolution());
    painter.end();
}

void frmQdChart::PrintPage(QPainter& painter, double pageWidth, double pageHeight, double dpi) const
{
    // Needs a drawn chart. The surface size is turned into twips to match the page: 480 pixels at
    // 96 dpi give 7200.
    const double w = draw_->width() * 1440.0 / draw_->logicalDpiX();
    const double h = draw_->height() * 1440.0 / draw_->logicalDpiY();
    const PrintPlacement place = PlaceOnPage(pageWidth, pageHeight, *chart_, w, h);
    const double toDevice = dpi / 1440.0;
    surface::Replay(painter, draw_->List(),
                    QRectF(place.left * toDevice, place.top * toDevice, place.width * toDevice, place.height * toDevice));
}
