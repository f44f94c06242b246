#include "platform/image/Thumbnail.h"
#include "platform/image/ImageError.h"
#include "platform/image/ImageLoader.h"

#include "ImageFixture.h"

#include <QImage>
#include <cmath>
#include <gtest/gtest.h>

namespace {

TEST(Thumbnail, FixedWidthHeightInProportion)
{
    const struct { QSize from; QSize want; } cases[] = {
        {{400, 300}, {128, 96}},
        {{300, 400}, {128, 171}},   // 170.67 rounds up
        {{64, 32}, {128, 64}},      // small pictures grow to the width too
        {{4000, 3}, {128, 1}},      // never a zero height
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.from.width());
        const QByteArray bmp = image::bmpThumbnail(imagetest::encodeWithQt(imagetest::pattern(c.from.width(), c.from.height()), "png"));
        ASSERT_TRUE(bmp.startsWith("BM"));
        const QImage back = QImage::fromData(bmp, "BMP");
        EXPECT_EQ(back.size(), c.want);
        EXPECT_TRUE(imagetest::isRed(back.pixel(2, back.height() - 1)));
        EXPECT_TRUE(imagetest::isBlue(back.pixel(125, 0)));
    }
}

TEST(Thumbnail, LargeJpegsDecodeAtAReducedScaleThatStaysWideEnough)
{
    const struct { QSize from; int minWidth; QSize decoded; } cases[] = {
        {{2048, 1536}, 256, {512, 384}},    // 1/4: halving again would make the short side 192
        {{4000, 3000}, 256, {500, 375}},    // 1/8 at most
        {{1536, 2048}, 256, {384, 512}},    // portrait: the short side decides
        {{300, 200}, 256, {300, 200}},      // too small to reduce
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.from.width());
        const QByteArray jpeg = imagetest::encodeWithQt(imagetest::pattern(c.from.width(), c.from.height()), "jpg");
        const QImage decoded = image::loadAtLeast(jpeg, c.minWidth);
        EXPECT_EQ(decoded.size(), c.decoded);
        const QImage back = QImage::fromData(image::bmpThumbnail(jpeg), "BMP");
        EXPECT_EQ(back.width(), 128);
        EXPECT_EQ(back.height(), int(std::lround(double(c.from.height()) * 128 / c.from.width())));
        EXPECT_TRUE(imagetest::isRed(back.pixel(2, back.height() - 1)));
        EXPECT_TRUE(imagetest::isBlue(back.pixel(125, 0)));
    }
}

TEST(Thumbnail, TransparencyBecomesWhite)
{
    QImage clear(50, 50, QImage::Format_ARGB32);
    clear.fill(Qt::transparent);
    const QImage back = QImage::fromData(image::bmpThumbnail(imagetest::encodeWithQt(clear, "png")), "BMP");
    EXPECT_EQ(back.pixel(64, 64), qRgb(255, 255, 255));
}

TEST(Thumbnail, UndecodablePictureThrows)
{
    EXPECT_THROW(image::bmpThumbnail("not a picture"), image::Error);
}

}  // namespace
