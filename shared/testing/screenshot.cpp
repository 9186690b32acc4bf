/*
 * Takes pictures of widgets and judges their pixels. DisplayPicture repeats its grab until
 * ShowsLinesOrText accepts the result or time runs out, while Screenshot grabs once and Drawn
 * makes the simplest test for content.
 */
#include "shared/testing/screenshot.h"
#include "platform/testing/scratch.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPixmap>
#include <QScreen>
#include <QWidget>

#include <gtest/gtest.h>

#include <set>

namespace testapp {

QImage Screenshot(QWidget& widget, const std::string& file)
{
    QApplication::processEvents();
    const QImage image = widget.grab().toImage();
    if (!file.empty()) {
        EXPECT_TRUE(image.save(QString::fromStdString(testsupport::PictureFile(file)))) << file;
    }
    return image;
}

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

bool ShowsLinesOrText(const QImage& image, int darkPixels)
{
    // Two flat colours are not enough, however dark. A 100 x 60 picture gives 50 x 30 = 1500
    // samples, and a one-pixel line on an odd row is missed.
    std::set<QRgb> colours;
    int dark = 0;
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2) {
            const QColor c = image.pixelColor(x, y);
            colours.insert(c.rgb());
            dark += c.lightness() < 100;
        }
    return colours.size() > 2 && dark > darkPixels;
}

QImage DisplayPicture(QWidget& window, int darkPixels)
{
    QElapsedTimer waited;
    waited.start();
    QImage image;
    do {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QPixmap shot;
        if (QGuiApplication::platformName() == "xcb")
            if (QScreen* screen = window.screen())
                shot = screen->grabWindow(window.winId());
        // Off xcb, or when the screen gives nothing, the widget renders itself.
        if (shot.isNull())
            shot = window.grab();
        image = shot.toImage();
    } while (!ShowsLinesOrText(image, darkPixels) && waited.elapsed() < 5000);
    // After the time limit this can be a picture that still fails the check, so the caller has to
    // judge it.
    return image;
}

} // namespace testapp
