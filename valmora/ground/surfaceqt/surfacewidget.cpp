/*
 * Paints the widget's display list over its whole rectangle at every paint event, on a white
 * background that Qt fills in beforehand.
 */
#include "valmora/ground/surfaceqt/surfacewidget.h"

#include "valmora/ground/surfaceqt/surfacepainter.h"

#include <QPainter>

namespace surface {

SurfaceWidget::SurfaceWidget(QWidget* parent) : QWidget(parent)
{
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);
}

void SurfaceWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    Replay(painter, list_, QRectF(rect()));
}

} // namespace surface
