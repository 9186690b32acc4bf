/*
 * Draws ready-made text lines straight to the printer, one inner vector per page. Nothing is
 * wrapped or broken here: overlong lines or pages run off the paper, so callers must split them
 * first.
 */
#include "shared/widgets/listprint.h"

#include "platform/msg/errors.h"
#include "platform/print/fontmap.h"
#include "shared/widgets/hourglass.h"
#include "platform/print/printtarget.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>

namespace listPrint {

std::string PageMark(int page) { return "- " + std::to_string(page) + "-"; }

bool PrintPages(const std::vector<std::vector<std::string>>& pages)
{
    QPrinter printer(QPrinter::HighResolution);
    if (!printTarget::Configure(printer))
        return false;
    const Hourglass hourglass;
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(QPageLayout::Landscape);
    QPainter painter;
    if (!painter.begin(&printer))
        throw msg::error(msg::ErrPrinter);
    QFont font(fonts::Family("ＭＳ 明朝"));
    font.setPointSizeF(10.5);
    // The lists line up in columns: a stand-in face must keep a fixed pitch.
    font.setStyleHint(QFont::TypeWriter);
    painter.setFont(font);
    // Measured against the printer, so line heights come in its device pixels, not the screen's.
    const QFontMetricsF metrics(font, &printer);
    const double width = printer.width(), height = printer.height();
    for (std::size_t n = 0; n < pages.size(); ++n) {
        // The printer already starts on a first page: three pages need only two breaks.
        if (n > 0)
            printer.newPage();
        double y = 0;
        for (const std::string& line : pages[n]) {
            // drawText takes the baseline, so adding the ascent puts the line's top at y.
            painter.drawText(QPointF(0, y + metrics.ascent()), QString::fromStdString(line));
            y += metrics.height();
        }
        painter.drawText(QPointF(0.9 * width, 0.9 * height + metrics.ascent()),
                         QString::fromStdString(PageMark(int(n + 1))));
    }
    painter.end();
    return true;
}

} // namespace listPrint
