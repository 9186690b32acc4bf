#pragma once
// The chart window: one chart drawn on the picture box, with 印刷, ｽｹｰﾙ and 終了.
#include "valmora/chart/rules/qdchart.h"

#include <QDialog>

class QMenuBar;
class QPainter;
namespace surface {
class SurfaceWidget;
}
class fdlgQdScale;

// The H-Q chart window.
class frmQdChart : public QDialog {
public:
    explicit frmQdChart(QWidget* parent = nullptr);
    ~frmQdChart() override;

    // The window's own font, which the structure labels take.
    QdFont Font{"ＭＳ Ｐゴシック", 9};

    // Draws the chart on top of what the picture box holds and makes it the current chart.
    void QdDrawChart(clsQdChart& cht);
    clsQdChart* CurrentChart() const { return chart_; }

    surface::SurfaceWidget& vsDraw1() const { return *draw_; }
    fdlgQdScale& ScaleDialog();
    QMenuBar* Menus() const { return menus_; }

    void mnuPrint_Click();
    // Paints the drawing on a page of the given size in twips, inside the chart's margins,
    // at `dpi` device pixels per inch.
    void PrintPage(QPainter& painter, double pageWidth, double pageHeight, double dpi) const;
    void mnuScale_Click();
    void mnuEnd_Click() { close(); }

private:
    clsQdChart* chart_ = nullptr;
    surface::SurfaceWidget* draw_;
    QMenuBar* menus_;
    fdlgQdScale* scale_ = nullptr;
};
