/*
 * Captures a widget as an image, optionally saving it, and tells whether an image shows more than
 * one colour.
 */
#include "valmora/shell/testing/screenshot.h"

#include <QApplication>
#include <QWidget>

#include <gtest/gtest.h>

namespace testapp {

QImage Screenshot(QWidget& widget, const std::string& file)
{
    QApplication::processEvents();
    const QImage image = widget.grab().toImage();
    if (!file.empty()) {
        EXPECT_TRUE(image.save(QString::fromStdString(file))) << file;
    }
    return image;
}

// The top left pixel counts as the background, so an image filled evenly with one colour is not
// drawn.
bool Drawn(const QImage& image)
{
    if (image.isNull())
        return false;
    const QRgb background = image.pixel(0, 0);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != background)
                return true;
    return false;
}

} // namespace testapp
