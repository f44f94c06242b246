#include "platform/image/ImageLoader.h"
#include "platform/image/ImageError.h"

#include "ImageFixture.h"
#include "TestSupport.h"

#include <gtest/gtest.h>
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
