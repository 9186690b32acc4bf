/*
 * Checks the coordinate mapping by numbers alone, then replays small lists into an image and
 * examines its pixels. The images are 100 pixels square and the user rectangles cover them whole,
 * so expected positions follow from simple scaling.
 */
#include "valmora/ground/surface/displaylist.h"
#include "valmora/ground/surfaceqt/surfacepainter.h"
#include "shared/testing/testapp.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

using namespace surface;

TEST(Surface, MappingsReachTheDevice)
{
    struct Case {
        const char* name;
        Mapping mapping;
        Point in, expected;
    } cases[] = {
        {"twips at 96 dpi", {Mapping::Kind::Twips, 0, 0, 0, 0}, {1440, 720}, {96, 48}},
        {"user rectangle stretched", {Mapping::Kind::User, 0, 0, 1000, 1000}, {500, 1000}, {100, 50}},
        {"user origin moved", {Mapping::Kind::User, 100, 50, 200, 100}, {100, 50}, {0, 0}},
        {"y growing upward", {Mapping::Kind::User, 0, 10, 10, -10}, {0, 0}, {0, 50}},
        {"empty user rectangle maps nothing", {Mapping::Kind::User, 0, 0, 0, 0}, {5, 5}, {0, 0}},
    };
    // All cases share a device of 200 by 50 pixels at 96 dpi; the stretched one scales x by 0.2
    // and y by 0.05, taking (500, 1000) to (100, 50).
    for (const auto& c : cases) {
        const Point p = TransformFor(c.mapping, 200, 50, 96, 96).apply(c.in);
        EXPECT_DOUBLE_EQ(p.x, c.expected.x) << c.name;
        EXPECT_DOUBLE_EQ(p.y, c.expected.y) << c.name;
    }
}

TEST(Surface, ReplayPaintsFillsAndLinesWhereTheListSays)
{
    // Qt needs an application object before text can be painted.
    testapp::Application();
    DisplayList list;
    list.mapping = {Mapping::Kind::User, 0, 0, 10, 10};
    list.AddRectangle({0, 0}, {5, 5}, Pen{}, Brush{Rgb(255, 0, 0), true});
    // Ten units span 100 pixels, so this line is 5 pixels thick around row 80 and the pixel tested
    // lies well inside it.
    list.Add(Line{{0, 8}, {10, 8}, Pen{Rgb(0, 0, 255), 0.5, LineStyle::Solid}});
    list.Add(Text{{6, 0}, "河床\r\n高", Font{"ＭＳ ゴシック", 9}, 0, kBlack});

    QImage image(100, 100, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        // The inner scope ends the painter before the image is read.
        QPainter painter(&image);
        Replay(painter, list, QRectF(0, 0, 100, 100));
    }
    EXPECT_EQ(image.pixelColor(25, 25), QColor(255, 0, 0));
    EXPECT_EQ(image.pixelColor(50, 80), QColor(0, 0, 255));
    EXPECT_EQ(image.pixelColor(75, 25), QColor(Qt::white)) << "nothing drawn there";
    // Glyph shapes depend on the installed fonts, so any pixel that is not white counts.
    bool textInk = false;
    for (int y = 0; y < 40 && !textInk; ++y)
        for (int x = 60; x < 100 && !textInk; ++x)
            textInk = image.pixelColor(x, y) != QColor(Qt::white);
    EXPECT_TRUE(textInk) << "the text is painted right of and below its point";
}

// A mark drawn over a line (a plan view's dotted structure line on its section's line) shows
// wherever the line falls between two pixel rows, as on a picture box: one line's ink does
// not blur into the rows beside it and swallow the other.
TEST(Surface, AThinLineOverAnotherShowsAtEveryPlace)
{
    testapp::Application();
    // One unit is one pixel here, so the fractions place the line at different points between two
    // rows.
    for (double y : {40.0, 40.25, 40.5, 40.75}) {
        DisplayList list;
        list.mapping = {Mapping::Kind::User, 0, 0, 100, 100};
        list.Add(Line{{10, y}, {90, y}, Pen{kBlack, 0, LineStyle::Solid}});
        // Added second, so its dots must cover the black line.
        list.Add(Line{{10, y}, {90, y}, Pen{Rgb(0, 0, 255), 0, LineStyle::Dot}});
        QImage image(100, 100, QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            Replay(painter, list, QRectF(0, 0, 100, 100));
        }
        int blue = 0, grey = 0;
        for (int row = 37; row < 44; ++row)
            for (int x = 0; x < 100; ++x) {
                const QColor c = image.pixelColor(x, row);
                blue += c == QColor(0, 0, 255);
                // Counts neutral tones between black and white, which appear when a black line is
                // spread over two rows.
                grey += c != QColor(Qt::white) && c.red() == c.blue() && c != QColor(Qt::black);
            }
        // The line is 80 pixels long and dotted, so only part of it can be blue.
        EXPECT_GT(blue, 20) << "line at y " << y;
        EXPECT_EQ(grey, 0) << "line at y " << y << ": blurred over two rows";
    }
}
