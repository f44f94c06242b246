#include "platform/metafile/EmfReader.h"
#include "EmfWriter.h"
#include "platform/report/FontMetrics.h"
#include "platform/report/Recording.h"

#include <QImage>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

using namespace metafile;
using report::Recorded;
using namespace emftest;

namespace {

std::vector<Recorded> items(const EmfPicture &pic)
{
    report::Page page;
    page.commands = pic.drawing.commands;
    return report::recordPage(page);
}

}  // namespace

TEST(EmfReader, LinesShapesAndPensInDevicePixels)
{
    EmfWriter w(100);
    w.record(38, {1, 0, 5, 0, 0x0000FF});   // pen slot 1: solid, 5 wide, red
    w.record(37, {1});
    w.record(37, {0x80000005});             // stock null brush
    w.record(27, {10, 20});                 // move
    w.record(54, {110, 20});                // line
    w.record(43, {0, 0, 50, 40});           // rectangle
    w.record(45, {0, 0, 100, 100, 100, 50, 50, 0});   // arc
    w.record(87, {0, 0, 0, 0, 3, 0x00000000, 0x0000000A, 0x000A000A});   // polyline16 (0,0) (10,0) (10,10)
    const EmfPicture pic = readEmf(w.finish());
    EXPECT_NEAR(pic.unitsPerInchX, 100, 0.5);
    // The frame (one inch in hundredths of a millimetre) in device pixels.
    EXPECT_NEAR(pic.drawing.frame.width(), 100, 0.5);
    EXPECT_NEAR(pic.drawing.frame.height(), 100, 0.5);
    const auto got = items(pic);
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[0].describe(), "line 10.000 20.000 110.000 20.000 pen=#ff0000/5.000");
    EXPECT_EQ(got[1].describe(), "rect 0.000 0.000 50.000 40.000 pen=#ff0000/5.000 brush=clear:#ffffff");
    EXPECT_EQ(got[2].kind, Recorded::Kind::Arc);
    EXPECT_EQ(got[2].points, (std::vector<report::PointIn>{{100, 50}, {50, 0}}));
    EXPECT_EQ(got[3].points, (std::vector<report::PointIn>{{0, 0}, {10, 0}, {10, 10}}));
}

TEST(EmfReader, MapModesAndWorldTransformPlaceThePoints)
{
    struct Case {
        const char *why;
        std::vector<std::vector<std::uint32_t>> setup;   // type then words
        report::PointIn want;
    } cases[] = {
        {"text mode: logical is device", {}, {40, 30}},
        {"anisotropic: window 100 wide onto a 200 px viewport", {{17, 8}, {9, 100, 100}, {11, 200, 50}}, {80, 15}},
        {"isotropic: the smaller scale both ways", {{17, 7}, {9, 100, 100}, {11, 200, 50}}, {20, 15}},
        {"window origin moves the drawing back", {{10, 10, 10}}, {30, 20}},
        {"high English: thousandths of an inch, y up", {{17, 5}}, {4, -3}},
        {"world transform doubles and shifts", {{35, EmfWriter::f(2), 0, 0, EmfWriter::f(2), EmfWriter::f(5), EmfWriter::f(0)}}, {85, 60}},
    };
    for (const Case &c : cases) {
        EmfWriter w(100);
        for (const auto &r : c.setup)
            w.record(r[0], std::vector<std::uint32_t>(r.begin() + 1, r.end()));
        w.record(27, {40, 30});
        w.record(54, {40, 30});
        const auto got = items(readEmf(w.finish()));
        ASSERT_EQ(got.size(), 1u) << c.why;
        EXPECT_NEAR(got[0].x, c.want.x, 1e-9) << c.why;
        EXPECT_NEAR(got[0].y, c.want.y, 1e-9) << c.why;
    }
}

TEST(EmfReader, TextWithFontAlignmentAndColours)
{
    EmfWriter w(100);
    w.record(82, wideFontRecord(1, -20, 0, 700, "Arial"));
    w.record(37, {1});
    w.record(24, {0x00FF0000});   // text colour blue
    w.record(18, {1});            // transparent
    w.record(22, {24});           // baseline
    w.record(84, textRecord(10, 50, u"Hi\u20ac\u4e2d"));
    w.record(22, {0});            // top
    w.record(18, {2});
    w.record(84, textRecord(10, 50, u"Top"));
    const auto got = items(readEmf(w.finish()));
    ASSERT_EQ(got.size(), 2u);
    // The euro sign has a cp1252 byte; a character outside it does not.
    EXPECT_EQ(got[0].text, "Hi\x80?");
    EXPECT_NEAR(got[0].y, 50, 1e-9);
    EXPECT_TRUE(got[0].font.bold);
    EXPECT_EQ(got[0].font.color, 0x0000FFu);
    EXPECT_NEAR(got[0].font.sizePt, 20, 1e-9);   // em height in pixels
    EXPECT_FALSE(got[0].opaqueText);
    report::FontSpec inch = got[1].font;
    inch.sizePt = 72;
    EXPECT_NEAR(got[1].y, 50 + report::FontMetrics::ascentIn(inch) * 20, 1e-9);
    EXPECT_TRUE(got[1].opaqueText);
}

TEST(EmfReader, SavedStateComesBackAndDeletedObjectsAreGone)
{
    EmfWriter w(100);
    w.record(39, {2, 0, 0x0000FF00, 0});   // brush slot 2: solid green
    w.record(33, {});                      // save
    w.record(37, {2});
    w.record(17, {8});
    w.record(9, {10, 10});
    w.record(11, {20, 20});
    w.record(43, {0, 0, 10, 10});
    w.record(34, {EmfWriter::i(-1)});      // restore: mapping and brush back
    w.record(40, {2});                     // delete; selecting it again does nothing
    w.record(37, {2});
    w.record(43, {0, 0, 10, 10});
    const auto got = items(readEmf(w.finish()));
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].x2, 20);
    EXPECT_EQ(got[0].brush.color, 0x00FF00u);
    EXPECT_EQ(got[1].x2, 10);
    EXPECT_EQ(got[1].brush.color, 0xFFFFFFu);
}

TEST(EmfReader, BitmapsAreDecodedAndCapped)
{
    // A 2 x 1 24-bit DIB stretched into 0,0 .. 40,20.
    QByteArray bmi(40, '\0');
    auto put = [](QByteArray &b, int at, std::uint32_t v) {
        for (int k = 0; k < 4; ++k)
            b[at + k] = char((v >> (8 * k)) & 0xFF);
    };
    put(bmi, 0, 40);
    put(bmi, 4, 2);
    put(bmi, 8, 1);
    bmi[12] = 1;
    bmi[14] = 24;
    const QByteArray bits("\x00\x00\xFF\xFF\x00\x00\x00\x00", 8);   // red, blue, padding
    std::vector<std::uint32_t> r = {0, 0, 40, 20, 0, 0, 0, 0, 2, 1, 80, 40, 120, 8, 0, 0x00CC0020, 40, 20};
    QByteArray payload;
    for (std::uint32_t v : r)
        for (int k = 0; k < 4; ++k)
            payload.append(char((v >> (8 * k)) & 0xFF));
    payload += bmi + bits;
    EmfWriter w(100);
    w.raw(81, payload);
    const auto got = items(readEmf(w.finish()));
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].kind, Recorded::Kind::Image);
    EXPECT_EQ(got[0].x2, 40);
    EXPECT_EQ(got[0].y2, 20);

    // A header claiming 100000 x 100000 pixels is refused before decoding.
    put(payload, 80 - 8 + 4, 100000);
    put(payload, 80 - 8 + 8, 100000);
    EmfWriter big(100);
    big.raw(81, payload);
    EXPECT_THROW(readEmf(big.finish()), MetafileError);
}

TEST(EmfReader, DamageIsReportedNeverReadPast)
{
    EXPECT_FALSE(looksLikeEmf(QByteArray("not a picture")));
    EXPECT_THROW(readEmf(QByteArray(100, 'x')), MetafileError);

    struct Case {
        const char *why;
        std::uint32_t type;
        std::vector<std::uint32_t> words;
    } cases[] = {
        {"polyline counting more points than it holds", 87, {0, 0, 0, 0, 1000, 0}},
        {"line record without its point", 54, {}},
        {"text pointing past its record", 84, {0, 0, 0, 0, 1, 0, 0, 0, 0, 50, 76, 0, 0, 0, 0, 0, 0}},
        {"poly-polygon counting past its record", 91, {0, 0, 0, 0, 0x40000000, 1, 1}},
    };
    for (const Case &c : cases) {
        EmfWriter w;
        w.record(c.type, c.words);
        EXPECT_THROW(readEmf(w.finish()), MetafileError) << c.why;
    }
    // A record size past the end of the data: the last record (EOF, 20 bytes) claims 64.
    EmfWriter w;
    QByteArray bytes = w.finish();
    bytes[bytes.size() - 16] = char(0x40);
    EXPECT_THROW(readEmf(bytes), MetafileError);
}
