#include "shared/widgets/programicon.h"
#include "shared/testing/testapp.h"

#include <QImage>
#include <QPixmap>

#include <gtest/gtest.h>

// At every size a title bar or a task list asks for, the icon is our own drawing: the water's
// blue and the ground's brown (no blank, and no toolkit's logo in its place).
TEST(ProgramIcon, DrawsTheRiverAtEverySize)
{
    testapp::Application();
    const QIcon icon = ProgramIcon();
    ASSERT_FALSE(icon.isNull());
    const auto near = [](QColor a, QColor b) {
        return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) < 40;
    };
    for (int size : {16, 32, 48, 64}) {
        const QImage image = icon.pixmap(size).toImage();
        ASSERT_EQ(image.size(), QSize(size, size)) << size;
        int water = 0, ground = 0;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                const QColor c = image.pixelColor(x, y);
                water += near(c, QColor(0x3d, 0x8a, 0xd0));
                ground += near(c, QColor(0x9a, 0x76, 0x50));
            }
        EXPECT_GT(water, size * size / 20) << size;
        EXPECT_GT(ground, size * size / 5) << size;
    }
}
