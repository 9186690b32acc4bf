/*
 * Fills an MSFlexGrid row by row, writes it out as CSV and prints it as lines of padded text.
 * fgrdObject must be set before any clsFGrd method runs. Filling starts with GridRemoveAll, whose
 * state GridAdd reads to place the first row. Print1 puts its settings into the one shared
 * PrinterObject, draws through Page, which converts twips to device pixels, and puts the former
 * settings back at the end.
 */
#include "shared/widgets/clsFGrd.h"

#include "shared/widgets/MSFlexGrid.h"
#include "shared/common/basString2.h"
#include "platform/text/cp932.h"
#include "platform/msg/errors.h"
#include "shared/common/filewrite.h"
#include "platform/print/fontmap.h"
#include "shared/common/messages.h"
#include "platform/print/printtarget.h"
#include "platform/text/trim.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>

#include <fstream>
#include <stdexcept>

PrinterObject& Printer()
{
    static PrinterObject printer;
    return printer;
}

void clsKPrinter::CopyToPrn(PrinterObject& prn) const
{
    prn.Orientation = Orientation;
    prn.PaperSize = PaperSize;
    prn.FontName = FontName;
    prn.FontSize = FontSize;
}

void clsKPrinter::CopyFromPrn(const PrinterObject& prn)
{
    Orientation = prn.Orientation;
    PaperSize = prn.PaperSize;
    FontName = prn.FontName;
    FontSize = prn.FontSize;
}

std::int16_t clsFGrd::SerializeOutCSV(const std::string& path)
{
    try {
        const MSFlexGrid& g = *fgrdObject;
        filewrite::replace(path, [&](std::ostream& out) {
            // Starts at row 0, so the headings become the first CSV line.
            for (int r = 0; r < g.Rows(); ++r) {
                std::string line;
                for (int c = 0; c < g.Cols(); ++c)
                    line += (c > 0 ? "," : "") + text::Trim(g.TextMatrix(r, c));
                // Lines are built in UTF-8 and converted to CP932 only here, as they are written.
                out << cp932::fromUtf8(line) << "\r\n";
            }
        });
        return 0;
    } catch (const std::exception&) {
        mdlMsgBox::MsgWarning("ErrorHandler_SerializeOutCSV");
        return -1;
    }
}

void clsFGrd::GridRemoveAll()
{
    MSFlexGrid& g = *fgrdObject;
    // Two rows are the heading and one data row, which stays in the grid while the list is empty.
    g.Rows(2);
    g.TextMatrix(1, 0, "");
    if (g.Cols() > 1)
        g.TextMatrix(1, 1, "");
    g.viewport()->update();
    // Tells the next GridAdd to fill that waiting row instead of appending below it.
    firstRow_ = -1;
}

void clsFGrd::GridAdd(const std::vector<std::string>& cells)
{
    MSFlexGrid& g = *fgrdObject;
    if (firstRow_ == -1) {
        // After GridRemoveAll this is row 1; making it current lets the loop address it through
        // Row().
        g.Row(g.Rows() - 1);
        for (int c = 0; c < g.Cols() && std::size_t(c) < cells.size(); ++c)
            g.TextMatrix(g.Row(), c, cells[std::size_t(c)]);
    } else {
        std::string tabbed;
        for (std::size_t i = 0; i < cells.size(); ++i)
            tabbed += (i > 0 ? "\t" : "") + cells[i];
        g.AddItem(tabbed);
    }
    g.viewport()->update();
    firstRow_ = 0;
}

std::vector<std::int32_t> clsFGrd::columnWidths() const
{
    std::vector<std::int32_t> widths;
    // Measures the padded heading in bytes, so a 5-byte heading with ColWidth 8 gives 8. RowLine
    // pads to the same widths, which keeps data under its heading.
    for (int c = 0; c < fgrdObject->Cols(); ++c)
        widths.push_back(basString2::LenAnsi(basString2::PadLeftAnsi(fgrdObject->TextMatrix(0, c), ColWidth)));
    return widths;
}

std::string clsFGrd::ColumnHeaderLine() const
{
    std::string line;
    for (int c = 0; c < fgrdObject->Cols(); ++c)
        line += (c > 0 ? " " : "") + basString2::PadLeftAnsi(fgrdObject->TextMatrix(0, c), ColWidth);
    return line;
}

std::string clsFGrd::RowLine(int row) const
{
    const auto widths = columnWidths();
    std::string line;
    for (int c = 0; c < fgrdObject->Cols(); ++c)
        line += (c > 0 ? " " : "") + basString2::PadLeftAnsi(fgrdObject->TextMatrix(row, c), widths[std::size_t(c)]);
    return line;
}

namespace {

// One print job in printer units (twips) on the device's printable area.
class Page {
public:
    // A twip is 1/1440 inch: at 600 dpi the scale is about 0.417, so 1000 twips are about 417
    // pixels. The painter must already be active, because its font is set here and read back for
    // every measurement.
    Page(QPrinter& printer, QPainter& painter, const QFont& font)
        : printer_(printer), painter_(painter), scale_(printer.resolution() / 1440.0)
    {
        painter_.setFont(font);
        const QRectF area = printer.pageLayout().paintRectPixels(printer.resolution());
        width_ = area.width() / scale_;
        height_ = area.height() / scale_;
    }
    double width() const { return width_; }
    double height() const { return height_; }
    double textHeight() const { return QFontMetricsF(painter_.font(), &printer_).height() / scale_; }
    double textWidth(const std::string& text) const
    {
        return QFontMetricsF(painter_.font(), &printer_).horizontalAdvance(QString::fromStdString(text)) / scale_;
    }
    void print(const std::string& text)
    {
        const QFontMetricsF m(painter_.font(), &printer_);
        // drawText places the baseline, while y is the top of the line, hence the added ascent.
        // Moving y on afterwards makes successive calls stack downwards.
        painter_.drawText(QPointF(x * scale_, y * scale_ + m.ascent()), QString::fromStdString(text));
        y += textHeight();
    }
    void newPage() { printer_.newPage(); }

    double x = 0, y = 0;

private:
    QPrinter& printer_;
    QPainter& painter_;
    double scale_;
    double width_ = 0, height_ = 0;
};

} // namespace

void clsFGrd::Print1()
{
    PrinterObject& prn = Printer();
    // The settings are shared by the whole process, so the two early exits below restore them as
    // well.
    clsKPrinter saved;
    saved.CopyFromPrn(prn);
    prn.Orientation = Orientation;
    prn.PaperSize = 9;
    prn.FontName = "ＭＳ 明朝";
    prn.FontSize = 9;

    QPrinter printer(QPrinter::HighResolution);
    if (!printTarget::Configure(printer)) {
        saved.CopyToPrn(prn);
        return;
    }
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(prn.Orientation == 2 ? QPageLayout::Landscape : QPageLayout::Portrait);
    QPainter painter;
    if (!painter.begin(&printer)) {
        saved.CopyToPrn(prn);
        throw msg::error(msg::ErrPrinter);
    }
    QFont font(fonts::Family(QString::fromStdString(prn.FontName)));
    font.setPointSizeF(prn.FontSize);
    Page page(printer, painter, font);

    // The margins don't shrink with the font, so fit alone would leave the line too wide. On a
    // page of 11000 twips, a heading of 20000 plus margins of 2000 gives fit 0.5. Half the font
    // still needs about 10000 + 2000, but the extra 0.9 brings the text to about 9000, which fits.
    const double fit = page.width() / (page.textWidth(ColumnHeaderLine()) + MarginLeft + MarginRight);
    if (fit < 1) {
        prn.FontSize = float(fit * prn.FontSize * 0.9);
        font.setPointSizeF(prn.FontSize);
        // Page measures with the painter's font, so line heights follow the smaller size from here
        // on.
        painter.setFont(font);
    }

    const auto line = [&](const std::string& text) {
        page.x = MarginLeft;
        page.print(text);
    };
    const auto pageHeader = [&] {
        // Each page starts again from the top margin; the column heading continues from the y left
        // here.
        page.y = MarginTop;
        for (const std::string& piece : basString2::SplitToArray(PageHeader, "\r\n"))
            line(piece);
        line("");
    };
    const auto columnHeader = [&] {
        line(ColumnHeaderLine());
        line("");
    };
    const auto footer = [&](int number) {
        // Sets y outright, so the footer lands at the same height however many rows the page
        // holds.
        page.y = page.height() - MarginBottom - FooterHeight;
        page.x = 0.85 * page.width();
        page.print("－" + std::to_string(number) + "－");
    };

    int number = 1;
    pageHeader();
    columnHeader();
    for (int r = 1; r < fgrdObject->Rows(); ++r) {
        line(RowLine(r));
        // Checked after each row: the page ends when another line would run into the footer. With
        // height 11000, margin 1000, footer 500 and lines of 200, it ends once y passes 9300.
        if (page.height() - MarginBottom - FooterHeight - page.textHeight() < page.y) {
            footer(number);
            page.newPage();
            ++number;
            pageHeader();
            columnHeader();
        }
    }
    footer(number);
    painter.end();
    saved.CopyToPrn(prn);
}
