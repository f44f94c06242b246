#include "platform/image/ImageLoader.h"
#include "platform/image/ImageError.h"

#include "ExifFixture.h"
#include "ImageFixture.h"
#include "TestSupport.h"

#include <QColorSpace>
#include <gtest/gtest.h>
#include <tiffio.h>
#include <array>
#include <functional>

using image::Format;
using Kind = image::Error::Kind;

namespace {

struct Sample {
    const char *name;
    Format format;
    QByteArray bytes;
    bool exact;   // lossless: every pixel checks
};

class ImageLoaderTest : public ::testing::Test {
protected:
    testsupport::ScratchDir scratch;
    QString file(const char *name) const { return QString::fromStdString((scratch / name).string()); }

    std::vector<Sample> samples() const
    {
        const QImage p = imagetest::pattern(40, 20);
        return {
            {"png", Format::Png, imagetest::encodeWithQt(p, "png"), true},
            {"bmp", Format::Bmp, imagetest::encodeWithQt(p, "bmp"), true},
            {"jpeg", Format::Jpeg, imagetest::encodeWithQt(p, "jpeg"), false},
            {"jp2", Format::Jpeg2000, imagetest::encodeJpeg2000(p, false, file("p.jp2")), true},
            {"j2k", Format::Jpeg2000Codestream, imagetest::encodeJpeg2000(p, true, file("p.j2k")), true},
            {"tiff", Format::Tiff, imagetest::twoPageTiff(p, file("p.tif")), true},
        };
    }
};

// Red left, blue right, and a white block in the top-left corner: a flip or a turn shows,
// in colour and at one bit (where red and blue are black).
QImage marked(int width, int height)
{
    QImage p = imagetest::pattern(width, height);
    for (int y = 0; y < height / 3; ++y)
        for (int x = 0; x < width / 4; ++x)
            p.setPixel(x, y, qRgb(255, 255, 255));
    return p;
}

image::Error errorOf(const std::function<void()> &call)
{
    try {
        call();
    } catch (const image::Error &e) {
        return e;
    }
    ADD_FAILURE() << "no image::Error thrown";
    return image::Error(Kind::Io, {}, -1, {});
}

TEST_F(ImageLoaderTest, EveryFormatDecodesToTheSamePicture)
{
    for (const Sample &s : samples()) {
        SCOPED_TRACE(s.name);
        EXPECT_EQ(image::detectFormat(s.bytes), s.format);
        const QImage img = image::load(s.bytes);
        ASSERT_EQ(img.size(), QSize(40, 20));
        // Sample away from the seam, where a lossy codec blurs.
        for (int y : {0, 10, 19}) {
            EXPECT_TRUE(imagetest::isRed(img.pixel(2, y)));
            EXPECT_TRUE(imagetest::isBlue(img.pixel(37, y)));
        }
        if (s.exact) {
            EXPECT_EQ(img.pixel(19, 5), qRgb(255, 0, 0));
            EXPECT_EQ(img.pixel(20, 5), qRgb(0, 0, 255));
        }
    }
}

TEST_F(ImageLoaderTest, GifGivesItsFirstFrame)
{
    const QImage img = image::load(imagetest::tinyGif());
    ASSERT_EQ(img.size(), QSize(1, 1));
    EXPECT_TRUE(imagetest::isRed(img.pixel(0, 0)));
    EXPECT_EQ(image::pageCount(imagetest::tinyGif()), 1);
}

TEST_F(ImageLoaderTest, TiffPagesIncludingAFaxPage)
{
    const QByteArray tiff = imagetest::twoPageTiff(imagetest::pattern(30, 10), file("two.tif"));
    testsupport::writeFile(scratch / "two.tif", tiff.toStdString());
    EXPECT_EQ(image::pageCount(tiff), 2);
    EXPECT_EQ(image::pageCountFile(file("two.tif")), 2);

    const QImage fax = image::loadFile(file("two.tif"), 1);
    ASSERT_EQ(fax.size(), QSize(64, 32));
    EXPECT_EQ(fax.pixel(5, 3), qRgb(0, 0, 0));
    EXPECT_EQ(fax.pixel(60, 30), qRgb(255, 255, 255));
    // 204 x 98 dpi: the page is twice as tall as its pixels suggest.
    EXPECT_NEAR(fax.dotsPerMeterX() * 0.0254, 204, 0.5);
    EXPECT_NEAR(fax.dotsPerMeterY() * 0.0254, 98, 0.5);

    for (int page : {2, -1}) {
        const image::Error e = errorOf([&] { image::loadFile(file("two.tif"), page); });
        EXPECT_EQ(e.kind(), Kind::NoSuchPage);
        EXPECT_EQ(e.source(), file("two.tif"));
    }
    EXPECT_EQ(errorOf([&] { image::load(imagetest::tinyGif(), 1); }).kind(), Kind::NoSuchPage);
}

TEST_F(ImageLoaderTest, TopDownBmpReadsAsAnyBmp)
{
    const QImage want = marked(40, 20);
    const QByteArray bottomUp = imagetest::encodeWithQt(want, "bmp");
    const auto le32 = [&](int at) {
        return int(std::uint8_t(bottomUp[at])) | int(std::uint8_t(bottomUp[at + 1])) << 8
               | int(std::uint8_t(bottomUp[at + 2])) << 16 | int(std::uint8_t(bottomUp[at + 3])) << 24;
    };
    const int pixelsAt = le32(10), bits = le32(28) & 0xFFFF;
    ASSERT_EQ(le32(22), 20);
    const int rowBytes = (40 * bits / 8 + 3) / 4 * 4;
    // The same rows, first row first, and the height negative as such a file says.
    QByteArray topDown = bottomUp.left(pixelsAt);
    for (int row = 19; row >= 0; --row)
        topDown += bottomUp.mid(pixelsAt + row * rowBytes, rowBytes);
    for (int i = 0; i < 4; ++i)
        topDown[22 + i] = char((-20 >> (8 * i)) & 0xFF);

    const QImage img = image::load(topDown);
    EXPECT_EQ(img.convertToFormat(QImage::Format_RGB32), want);
    // Cut short, it is still damage.
    EXPECT_EQ(errorOf([&] { image::load(topDown.left(topDown.size() - rowBytes)); }).kind(), Kind::Damaged);
}

TEST_F(ImageLoaderTest, TiffPagesComeOutUprightWhateverTheirOrientation)
{
    // Wider than tall, so a page whose sides are not swapped back shows in its size.
    const QImage want = marked(24, 16);
    struct Case {
        const char *name;
        imagetest::TiffPage page;
    };
    const Case kinds[] = {
        {"RGB", {1, false, 0, COMPRESSION_LZW, 0}},
        {"fax G4, 1 is black", {1, true, PHOTOMETRIC_MINISWHITE, COMPRESSION_CCITTFAX4, 0}},
        {"LZW, 0 is black, strips of 5 rows", {1, true, PHOTOMETRIC_MINISBLACK, COMPRESSION_LZW, 5}},
        {"uncompressed, 1 is black, strips of 7 rows", {1, true, PHOTOMETRIC_MINISWHITE, COMPRESSION_NONE, 7}},
    };
    for (const Case &kind : kinds) {
        for (int orientation = 1; orientation <= 8; ++orientation) {
            SCOPED_TRACE(std::string(kind.name) + ", orientation " + std::to_string(orientation));
            imagetest::TiffPage page = kind.page;
            page.orientation = orientation;
            const QImage img = image::load(imagetest::orientedTiff(want, page, file("o.tif")));
            ASSERT_EQ(img.size(), want.size());
            if (kind.page.bilevel) {
                EXPECT_EQ(img.format(), QImage::Format_Mono);   // never spread to 32 bits a pixel
                int wrong = 0;
                for (int y = 0; y < want.height(); ++y)
                    for (int x = 0; x < want.width(); ++x)
                        wrong += (img.pixel(x, y) == qRgb(0, 0, 0)) != (qGray(want.pixel(x, y)) < 128);
                EXPECT_EQ(wrong, 0);
                EXPECT_TRUE(img.pixel(1, 1) == qRgb(255, 255, 255) && img.pixel(20, 14) == qRgb(0, 0, 0));
            } else {
                EXPECT_EQ(img.convertToFormat(QImage::Format_RGB32), want);
            }
            // The resolution turns with the page: 204 dpi along the stored rows.
            const bool swapped = orientation >= 5;
            EXPECT_NEAR(img.dotsPerMeterX() * 0.0254, swapped ? 98 : 204, 0.5);
            EXPECT_NEAR(img.dotsPerMeterY() * 0.0254, swapped ? 204 : 98, 0.5);
        }
    }
}

// Red left and blue right; with `seeThrough` the right half is half opaque.
QImage halves(int width, int height, bool seeThrough)
{
    QImage p(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            p.setPixel(x, y, x < width / 2 ? qRgba(255, 0, 0, 255) : qRgba(0, 0, 255, seeThrough ? 136 : 255));
    return p;
}

TEST_F(ImageLoaderTest, BitFieldBmpsReadEveryMaskLayout)
{
    using L = imagetest::BitFieldBmp;
    struct Case {
        const char *name;
        L layout;
        int alpha;   // of the right half; 255 and no alpha channel when opaque
    };
    const Case cases[] = {
        {"16-bit 5-5-5, no masks", {40, 16, 0}, 255},
        {"16-bit 5-6-5", {40, 16, 3, 0xF800, 0x07E0, 0x001F}, 255},
        {"16-bit, no green mask", {40, 16, 3, 0xF800, 0, 0x001F}, 255},
        {"16-bit 4-4-4-4 after the header", {40, 16, 6, 0x0F00, 0x00F0, 0x000F, 0xF000}, 136},
        {"16-bit 5-5-5, V2 header", {52, 16, 3, 0x7C00, 0x03E0, 0x001F}, 255},
        {"16-bit 4-4-4-4, V3 header", {56, 16, 3, 0x0F00, 0x00F0, 0x000F, 0xF000}, 136},
        {"16-bit 5-6-5 top-down, V4 header", {108, 16, 3, 0xF800, 0x07E0, 0x001F, 0, true}, 255},
        {"32-bit BGRX", {40, 32, 0}, 255},
        {"32-bit BGRA after the header", {40, 32, 6, 0xFF0000, 0xFF00, 0xFF, 0xFF000000}, 136},
        {"32-bit BGRA, V3 header", {56, 32, 3, 0xFF0000, 0xFF00, 0xFF, 0xFF000000}, 136},
        {"32-bit BGRA, V4 header", {108, 32, 3, 0xFF0000, 0xFF00, 0xFF, 0xFF000000}, 136},
        {"32-bit BGRA without masks, V5 header", {124, 32, 0, 0xFF0000, 0xFF00, 0xFF, 0xFF000000}, 136},
        {"32-bit RGBA, V5 header", {124, 32, 3, 0xFF, 0xFF00, 0xFF0000, 0xFF000000}, 136},
        {"32-bit 10-10-10-2, V5 header", {124, 32, 3, 0x3FF00000, 0x000FFC00, 0x000003FF, 0xC0000000}, 170},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QImage img = image::load(imagetest::bitFieldBmp(halves(8, 4, c.layout.alpha != 0), c.layout));
        ASSERT_EQ(img.size(), QSize(8, 4));
        EXPECT_EQ(img.hasAlphaChannel(), c.alpha != 255);
        for (int y : {0, 3}) {
            EXPECT_EQ(img.pixel(1, y), qRgb(255, 0, 0));
            EXPECT_EQ(img.pixel(6, y), qRgba(0, 0, 255, c.alpha));
        }
    }
    // Masks from the header and a palette or 24-bit pixels: Qt's reader, the header cut back.
    for (const QImage &picture : {imagetest::pattern(8, 4).convertToFormat(QImage::Format_RGB888),
                                  imagetest::pattern(8, 4).convertToFormat(QImage::Format_Indexed8)}) {
        QByteArray bmp = imagetest::encodeWithQt(picture, "bmp");
        ASSERT_EQ(bmp[14], 40);
        bmp.insert(14 + 40, QByteArray(16, '\xFF'));   // a V3 header: 16 bytes of masks more
        bmp[14] = 56;
        bmp[10] = char(std::uint8_t(bmp[10]) + 16);
        const QImage img = image::load(bmp);
        ASSERT_EQ(img.size(), QSize(8, 4));
        EXPECT_TRUE(imagetest::isRed(img.pixel(1, 1)));
        EXPECT_TRUE(imagetest::isBlue(img.pixel(6, 1)));
    }
    // An alpha mask over pixels that hold no opacity is an opaque picture, not an empty one.
    QByteArray noOpacity = imagetest::bitFieldBmp(halves(8, 4, false), {108, 32, 3, 0xFF0000, 0xFF00, 0xFF, 0});
    noOpacity[14 + 40 + 12 + 3] = char(0xFF);   // the alpha mask: 0xFF000000
    const QImage opaque = image::load(noOpacity);
    EXPECT_FALSE(opaque.hasAlphaChannel());
    EXPECT_EQ(opaque.pixel(6, 1), qRgb(0, 0, 255));

    // No colour in the masks, or the rows cut short.
    EXPECT_EQ(errorOf([] { image::load(imagetest::bitFieldBmp(halves(8, 4, false), {40, 16, 3, 0, 0, 0})); }).kind(),
              Kind::Unsupported);
    const QByteArray whole = imagetest::bitFieldBmp(halves(8, 4, false), {56, 16, 3, 0xF800, 0x07E0, 0x001F});
    EXPECT_EQ(errorOf([&] { image::load(whole.left(whole.size() - 4)); }).kind(), Kind::Damaged);
}

TEST_F(ImageLoaderTest, TiffPagesOfEveryDepth)
{
    using D = imagetest::DepthTiff;
    struct Case {
        const char *name;
        D page;
    };
    const Case cases[] = {
        {"RGB 2-bit", {PHOTOMETRIC_RGB, 2}},
        {"RGB 4-bit", {PHOTOMETRIC_RGB, 4}},
        {"palette 2-bit", {PHOTOMETRIC_PALETTE, 2}},
        {"palette 4-bit", {PHOTOMETRIC_PALETTE, 4}},
        {"grey 3-bit", {PHOTOMETRIC_MINISBLACK, 3}},
        {"grey 12-bit, 0 is white", {PHOTOMETRIC_MINISWHITE, 12}},
        {"grey 15-bit in tiles", {PHOTOMETRIC_MINISBLACK, 15, false, false, true}},
        {"RGB 5-bit, a plane per sample", {PHOTOMETRIC_RGB, 5, false, true}},
        {"RGB 10-bit in tiles, a plane per sample", {PHOTOMETRIC_RGB, 10, false, true, true}},
        {"RGB 12-bit with opacity", {PHOTOMETRIC_RGB, 12, false, false, false, EXTRASAMPLE_UNASSALPHA}},
        {"RGB 32-bit float", {PHOTOMETRIC_RGB, 32, true}},
        {"grey 32-bit float in tiles", {PHOTOMETRIC_MINISBLACK, 32, true, false, true}},
        {"RGB 8-bit, libtiff's own", {PHOTOMETRIC_RGB, 8}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const bool seeThrough = c.page.alpha >= 0;
        const QImage picture = halves(24, 20, seeThrough);
        const QImage img = image::load(imagetest::depthTiff(picture, c.page, file("d.tif")));
        ASSERT_EQ(img.size(), QSize(24, 20));
        EXPECT_EQ(img.hasAlphaChannel(), seeThrough);
        // The value a sample of `bits` keeps of an 8-bit one.
        const auto kept = [&](int v) {
            if (c.page.isFloat || c.page.bits >= 8)
                return v;
            const int max = (1 << c.page.bits) - 1;
            return int(std::lround(std::lround(v * max / 255.0) * 255.0 / max));
        };
        for (const QPoint at : {QPoint(1, 0), QPoint(11, 19), QPoint(12, 0), QPoint(23, 19)}) {
            const QRgb want = picture.pixel(at);
            const QRgb got = img.pixel(at);
            if (c.page.photometric == PHOTOMETRIC_PALETTE) {
                EXPECT_EQ(got, qRgb(qRed(want), 0, qBlue(want)));
            } else if (c.page.photometric == PHOTOMETRIC_RGB) {
                EXPECT_EQ(got, qRgba(kept(qRed(want)), kept(qGreen(want)), kept(qBlue(want)), seeThrough ? kept(qAlpha(want)) : 255));
            } else {
                const int grey = c.page.photometric == PHOTOMETRIC_MINISWHITE ? 255 - kept(255 - qGray(want)) : kept(qGray(want));
                EXPECT_NEAR(qRed(got), grey, 1);
                EXPECT_EQ(qRed(got), qBlue(got));
            }
        }
    }
    // 24-bit samples neither reader takes: refused with libtiff's reason.
    const image::Error e = errorOf([&] { image::load(imagetest::depthTiff(imagetest::pattern(24, 20), {PHOTOMETRIC_RGB, 24}, file("r.tif"))); });
    EXPECT_EQ(e.kind(), Kind::Unsupported);
    EXPECT_TRUE(e.message().contains("24")) << e.what();
}

TEST_F(ImageLoaderTest, JpegOrientationOfAnyIntegerType)
{
    // Stored lying down: turned by tag 6, red (the stored left) comes out on top.
    const QByteArray plain = imagetest::encodeWithQt(imagetest::pattern(40, 20), "jpeg");
    struct Case {
        unsigned type;
        std::uint32_t value;
        bool motorola;
        bool turned;
    };
    const Case cases[] = {
        {3, 6, false, true},   // SHORT, as the standard has it
        {3, 6, true, true},
        {4, 6, false, true},   // LONG
        {9, 6, true, true},    // SLONG
        {8, 6, false, true},   // SSHORT
        {1, 6, false, true},   // BYTE
        {6, 6, true, true},    // SBYTE
        {9, std::uint32_t(-6), false, false},   // out of range: as stored
        {5, 6, false, false},  // a fraction is no orientation
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + (c.motorola ? " big-endian" : ""));
        const QByteArray photo = fixture::withExifPreview(plain, imagetest::pattern(40, 20), int(c.value), c.motorola, c.type);
        for (const QImage &img : {image::load(photo), image::loadAtLeast(photo, 20)}) {
            ASSERT_EQ(img.size(), c.turned ? QSize(20, 40) : QSize(40, 20));
            if (c.turned) {
                EXPECT_TRUE(imagetest::isRed(img.pixel(10, 2)));
                EXPECT_TRUE(imagetest::isBlue(img.pixel(10, 37)));
            }
        }
    }
}

TEST_F(ImageLoaderTest, GifCanvasTheFirstFrameLeavesIsTransparent)
{
    // The 1 x 1 red frame at (1, 1) of a 3 x 3 screen whose background colour is black; once
    // with a graphic control block (no transparent colour) before the frame.
    QByteArray gif = imagetest::tinyGif();
    gif[6] = 3, gif[8] = 3, gif[11] = 1, gif[20] = 1, gif[22] = 1;
    QByteArray withControl = gif;
    withControl.insert(19, QByteArray("\x21\xF9\x04\x00\x00\x00\x00\x00", 8));
    for (const QByteArray &bytes : {gif, withControl}) {
        const QImage img = image::load(bytes);
        ASSERT_EQ(img.size(), QSize(3, 3));
        EXPECT_EQ(img.pixel(1, 1), qRgb(255, 0, 0));
        for (const QPoint at : {QPoint(0, 0), QPoint(2, 1), QPoint(1, 2)})
            EXPECT_EQ(qAlpha(img.pixel(at)), 0) << at.x() << "," << at.y();
    }
    // A frame that covers the screen stays as it is.
    EXPECT_EQ(image::load(imagetest::tinyGif()).pixel(0, 0), qRgb(255, 0, 0));
}

TEST_F(ImageLoaderTest, Jpeg2000ColoursComeOutAsTheyWereMeant)
{
    // 40 x 20 (the parts' default), the left half one colour and the right half another, each given as the file's
    // colour model holds it; a chroma step of 2 keeps the halves apart (the seam is at 20).
    const auto halves = [](std::array<int, 4> left, std::array<int, 4> right, int chromaStep = 1) {
        return [=](int c, int x, int) {
            const int step = c == 1 || c == 2 ? chromaStep : 1;
            return x * step < 20 ? left[std::size_t(c)] : right[std::size_t(c)];
        };
    };
    const std::array<int, 4> yccRed{76, 85, 255, 0}, yccBlue{29, 255, 107, 0};
    const QByteArray linearIcc = QColorSpace(QColorSpace::SRgbLinear).iccProfile();
    ASSERT_FALSE(linearIcc.isEmpty());
    struct Case {
        const char *name;
        imagetest::Jpeg2000Parts parts;
        QRgb left, right;
        int tolerance;
    };
    const Case cases[] = {
        {"CMYK", {.components = 4, .value = halves({0, 255, 255, 0}, {255, 255, 0, 0}), .enumcs = 12, .colourSpace = 5},
         qRgb(255, 0, 0), qRgb(0, 0, 255), 1},
        {"CMYK with black", {.components = 4, .value = halves({0, 0, 0, 128}, {0, 255, 255, 64}), .enumcs = 12, .colourSpace = 5},
         qRgb(127, 127, 127), qRgb(191, 0, 0), 1},
        {"sYCC", {.value = halves(yccRed, yccBlue), .colourSpace = 3}, qRgb(255, 0, 0), qRgb(0, 0, 255), 4},
        {"e-sYCC", {.value = halves(yccRed, yccBlue), .enumcs = 24, .colourSpace = 4}, qRgb(255, 0, 0), qRgb(0, 0, 255), 4},
        // D50 L*a*b* in the standard's default ranges: mid grey (50, 0, 0) and the sRGB red
        // (54.29, 80.81, 69.89).
        {"CIELab", {.value = halves({128, 128, 96, 0}, {138, 249, 185, 0}), .enumcs = 14},
         qRgb(119, 119, 119), qRgb(255, 0, 0), 6},
        {"YCbCr codestream, chroma at half size", {.value = halves(yccRed, yccBlue, 2), .chromaStep = 2, .codestream = true, .colourSpace = 0},
         qRgb(255, 0, 0), qRgb(0, 0, 255), 4},
        {"linear RGB profile", {.value = halves({128, 128, 128, 0}, {0, 0, 255, 0}), .icc = linearIcc},
         qRgb(188, 188, 188), qRgb(0, 0, 255), 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QImage img = image::load(imagetest::encodeJpeg2000(c.parts, file("c.jp2")));
        ASSERT_EQ(img.size(), QSize(40, 20));
        EXPECT_FALSE(img.hasAlphaChannel());
        for (const auto &[at, want] : {std::pair{QPoint(3, 10), c.left}, std::pair{QPoint(36, 10), c.right}}) {
            const QRgb got = img.pixel(at);
            EXPECT_NEAR(qRed(got), qRed(want), c.tolerance) << at.x();
            EXPECT_NEAR(qGreen(got), qGreen(want), c.tolerance) << at.x();
            EXPECT_NEAR(qBlue(got), qBlue(want), c.tolerance) << at.x();
        }
    }

    // Opacity is the component the file marks as such.
    imagetest::Jpeg2000Parts withAlpha{.components = 4, .value = halves({255, 0, 0, 255}, {0, 0, 255, 0}), .lastIsAlpha = true};
    const QImage img = image::load(imagetest::encodeJpeg2000(withAlpha, file("a.jp2")));
    ASSERT_TRUE(img.hasAlphaChannel());
    EXPECT_EQ(img.pixel(3, 10), qRgba(255, 0, 0, 255));
    EXPECT_EQ(qAlpha(img.pixel(36, 10)), 0);
}

TEST_F(ImageLoaderTest, CapsRefuseBeforeDecoding)
{
    image::Limits narrow;
    narrow.maxSide = 30;
    image::Limits few;
    few.maxPixels = 799;
    for (const Sample &s : samples()) {
        SCOPED_TRACE(s.name);
        EXPECT_EQ(errorOf([&] { image::load(s.bytes, 0, narrow); }).kind(), Kind::TooLarge);
        EXPECT_EQ(errorOf([&] { image::load(s.bytes, 0, few); }).kind(), Kind::TooLarge);
    }
    // A header claiming 200000 x 200000 over 100 bytes of data: refused, not allocated.
    const image::Error e = errorOf([] { image::load(imagetest::handMadeTiff(200000, 200000, 100)); });
    EXPECT_EQ(e.kind(), Kind::TooLarge);
    EXPECT_TRUE(e.message().contains("200000 x 200000")) << e.what();
    // A 1 x 1 GIF frame on a 16000 x 16000 screen decodes to the whole screen: refused
    // before decoding, as is a screen wider than the sides allow.
    QByteArray gif = imagetest::tinyGif();
    gif[6] = char(0x80), gif[7] = char(0x3E), gif[8] = char(0x80), gif[9] = char(0x3E);
    EXPECT_EQ(errorOf([&] { image::load(gif); }).kind(), Kind::TooLarge);
    EXPECT_EQ(errorOf([&] { image::loadAtLeast(gif, 100); }).kind(), Kind::TooLarge);
    gif[6] = char(0x20), gif[7] = 0, gif[8] = 1, gif[9] = 0;   // 32 x 1
    EXPECT_EQ(errorOf([&] { image::load(gif, 0, narrow); }).kind(), Kind::TooLarge);
    EXPECT_EQ(image::load(gif).size(), QSize(32, 1));
    // The hand-made file itself is sound when its size is honest.
    EXPECT_EQ(image::load(imagetest::handMadeTiff(10, 10, 100)).size(), QSize(10, 10));
}

TEST_F(ImageLoaderTest, DamagedDataIsAnErrorNeverACrash)
{
    for (const Sample &s : samples()) {
        SCOPED_TRACE(s.name);
        // Cut inside the header: nothing to show, so it must fail.
        EXPECT_NE(errorOf([&] { image::load(s.bytes.left(14)); }).kind(), Kind::TooLarge);
        // Cut in the middle of the pixel data: every format but JPEG must say the picture is
        // incomplete (JPEG decoders by custom show what arrived, grey below).
        const QByteArray half = s.bytes.left(s.bytes.size() / 2);
        if (s.format != Format::Jpeg) {
            EXPECT_EQ(errorOf([&] { image::load(half); }).kind(), Kind::Damaged);
        }
        // Bytes overwritten: an error or a picture, but no crash and never a wrong size.
        for (const QByteArray &bad : {half, s.bytes.left(20) + QByteArray(s.bytes.size() - 20, '\xA5'),
                                      s.bytes.left(s.bytes.size() - 8) + QByteArray(8, '\0')}) {
            try {
                EXPECT_EQ(image::load(bad).size(), QSize(40, 20));
            } catch (const image::Error &e) {
                EXPECT_FALSE(e.detail().isEmpty());
            }
        }
    }
    // The strip that should hold 10 x 10 bytes holds 5.
    EXPECT_EQ(errorOf([] { image::load(imagetest::handMadeTiff(10, 10, 5)); }).kind(), Kind::Damaged);
}

TEST_F(ImageLoaderTest, UnknownOrMissingInput)
{
    EXPECT_EQ(errorOf([] { image::load(QByteArray()); }).kind(), Kind::Unsupported);
    EXPECT_EQ(errorOf([] { image::load("%PDF-1.4 not a picture"); }).kind(), Kind::Unsupported);
    const image::Error e = errorOf([&] { image::loadFile(file("missing.png")); });
    EXPECT_EQ(e.kind(), Kind::Io);
    EXPECT_TRUE(e.message().startsWith(file("missing.png"))) << e.what();
}

}  // namespace
