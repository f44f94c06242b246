#include "platform/image/ImageLoader.h"
#include "platform/image/ImageError.h"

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
