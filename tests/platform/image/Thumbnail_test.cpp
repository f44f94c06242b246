#include "platform/image/Thumbnail.h"
#include "platform/image/ImageError.h"
#include "platform/image/ImageLoader.h"

#include "ExifFixture.h"
#include "ImageFixture.h"
#include "platform/image/Exif.h"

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

TEST(Thumbnail, VeryTallPicturesFitABoundedBox)
{
    const struct { QSize from; QSize want; } cases[] = {
        {{5, 5000}, {1, 1024}},      // a strip: never 128 x 128000
        {{100, 1000}, {102, 1024}},
        {{128, 1024}, {128, 1024}},  // just fits
        {{60, 480}, {128, 1024}},    // grows to the box
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.from.height());
        const QByteArray png = imagetest::encodeWithQt(imagetest::pattern(c.from.width(), c.from.height()), "png");
        EXPECT_EQ(QImage::fromData(image::bmpThumbnail(png), "BMP").size(), c.want);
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

// ---- camera previews

namespace {

// A camera-like picture: smooth shading, nothing a scaler could alias.
QImage shaded(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(40 + 180 * x / width, 60 + 150 * y / height, 200 - 120 * (x + y) / (width + height)));
    return image;
}

QImage solid(int width, int height, QRgb color)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

QImage thumbnailOf(const QByteArray &photo) { return QImage::fromData(image::bmpThumbnail(photo), "BMP"); }

// Mean difference per channel over two pictures of one size.
double meanDifference(const QImage &a, const QImage &b)
{
    double sum = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
        }
    return sum / (3.0 * a.width() * a.height());
}

}  // namespace

TEST(Thumbnail, CameraPreviewStandsInForThePhoto)
{
    // The photo is red, its preview blue: the thumbnail's colour tells which was used.
    const QByteArray red = imagetest::encodeWithQt(solid(800, 600, qRgb(255, 0, 0)), "jpg");
    for (bool motorola : {false, true}) {
        SCOPED_TRACE(motorola);
        const QByteArray photo = fixture::withExifPreview(red, solid(160, 120, qRgb(0, 0, 255)), 1, motorola);
        const QImage back = thumbnailOf(photo);
        EXPECT_EQ(back.size(), QSize(128, 96));
        EXPECT_TRUE(imagetest::isBlue(back.pixel(64, 48)));
    }
}

TEST(Thumbnail, PreviewThatCannotStandForThePhotoIsLeftForDecoding)
{
    const QByteArray red = imagetest::encodeWithQt(solid(800, 600, qRgb(255, 0, 0)), "jpg");
    const QImage blue = solid(160, 120, qRgb(0, 0, 255));
    const QByteArray good = fixture::withExifPreview(red, blue);
    // Offsets into the EXIF block as the fixture lays it out: the TIFF data starts at byte 12.
    auto damaged = [&](int tiffOffset, QByteArray bytes) {
        QByteArray d = good;
        d.replace(12 + tiffOffset, bytes.size(), bytes);
        return d;
    };
    const struct {
        const char *what;
        QByteArray photo;
    } cases[] = {
        {"preview of a cropped photo", fixture::withExifPreview(red, solid(160, 160, qRgb(0, 0, 255)))},
        {"preview of a turned photo", fixture::withExifPreview(red, solid(120, 160, qRgb(0, 0, 255)))},
        {"preview narrower than the thumbnail", fixture::withExifPreview(red, solid(80, 60, qRgb(0, 0, 255)))},
        {"unknown byte order", damaged(0, "XX")},
        {"second directory points back at the first", damaged(22, QByteArray("\x08\0\0\0", 4))},
        {"preview starts past the end", damaged(40 + 8, QByteArray("\0\xFF\xFF\x7F", 4))},
        {"preview runs past the end", damaged(52 + 8, QByteArray("\0\0\xFF\x7F", 4))},
        {"preview is not a JPEG", damaged(68, QByteArray("\0\0\0\0", 4))},
        {"directory count past the end", damaged(8, QByteArray("\xFF\xFF", 2))},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QImage back;
        ASSERT_NO_THROW(back = thumbnailOf(c.photo));
        EXPECT_EQ(back.size(), QSize(128, 96));
        EXPECT_TRUE(imagetest::isRed(back.pixel(64, 48)));
    }
    // Damage anywhere in the EXIF structure never fails and never reads out of the block.
    for (int at = 4; at < 12 + 68; ++at)
        for (char flip : {'\xFF', '\x01'}) {
            QByteArray d = good;
            d[at] = char(d[at] ^ flip);
            const QImage preview = image::exifThumbnail(d, 120);
            EXPECT_TRUE(preview.isNull() || preview.width() >= 120) << at;
        }
}

TEST(Thumbnail, PreviewAndDecodedThumbnailAgree)
{
    // Upright and turned by the orientation tag (6: the camera was held on its side).
    for (int orientation : {1, 6, 3}) {
        SCOPED_TRACE(orientation);
        const QImage picture = shaded(1600, 1200);
        const QByteArray plain = imagetest::encodeWithQt(picture, "jpg");
        // Without a preview the orientation still turns the decoded photo: a preview of 16 x 12
        // is too small to stand in, so the same block makes the decoded reference.
        const QByteArray decodedOnly = fixture::withExifPreview(plain, picture.scaledToWidth(16), orientation);
        const QByteArray camera = fixture::withExifPreview(plain, fixture::cameraPreview(picture), orientation);
        ASSERT_FALSE(image::exifThumbnail(camera, 120).isNull());
        ASSERT_TRUE(image::exifThumbnail(decodedOnly, 120).isNull());
        const QImage fromPreview = thumbnailOf(camera), decoded = thumbnailOf(decodedOnly);
        ASSERT_EQ(fromPreview.size(), decoded.size());
        EXPECT_EQ(decoded.size(), orientation == 6 ? QSize(128, 171) : QSize(128, 96));
        EXPECT_LT(meanDifference(fromPreview, decoded), 3.0);
    }
}
