// The pictures the build renders into the resources: the home page's machine illustration has
// the size the page's box rules were made for, an alpha channel, and nothing painted in its
// corners, so the hero's gradient shows around the machine in both themes.
#include <QImage>

#include <gtest/gtest.h>

TEST(UiImages, machineIllustrationIsACutOut)
{
    const QImage image(QStringLiteral(":/images/photos/machine.png"));
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(1393, 1026));
    EXPECT_TRUE(image.hasAlphaChannel());

    const int w = image.width();
    const int h = image.height();
    for (const QPoint corner : {QPoint(0, 0), QPoint(w - 1, 0), QPoint(0, h - 1),
                                QPoint(w - 1, h - 1), QPoint(8, 8), QPoint(w - 9, h - 9)})
        EXPECT_EQ(qAlpha(image.pixel(corner)), 0) << corner.x() << "," << corner.y();

    // The machine itself is opaque: the middle of the picture lies on its cabinet.
    EXPECT_EQ(qAlpha(image.pixel(w / 2, h / 2)), 255);
}
