#include "shared/widgets/programicon.h"

#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QResource>
#include <QSvgRenderer>

QIcon ProgramIcon()
{
    // The outline's resource lives in this static library: named here, so that it is linked.
    Q_INIT_RESOURCE(programicon);
    // Drawn from the outline at the sizes title bars and task lists ask for, by the SVG
    // library itself rather than an image plug-in that may be missing where a program runs.
    QSvgRenderer outline(QStringLiteral(":/valmora/programicon.svg"));
    QIcon icon;
    if (!outline.isValid())
        return icon;
    for (int size : {16, 24, 32, 48, 64, 128, 256}) {
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        outline.render(&painter);
        painter.end();
        icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}
