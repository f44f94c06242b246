#include "platform/metafile/WmfReader.h"
#include "EmfWriter.h"
#include "WmfWriter.h"
#include "platform/report/Recording.h"
#include "platform/report/ReportOutput.h"

#include <QImage>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace metafile;
using report::Recorded;
using wmftest::WmfWriter;

namespace {

std::vector<Recorded> items(const EmfPicture &pic)
{
    report::Page page;
    page.commands = pic.drawing.commands;
    return report::recordPage(page);
}

// Function numbers of the records the tests write.
enum : std::uint16_t {
    SETPOLYFILLMODE = 0x0106, SELECTOBJECT = 0x012D, DELETEOBJECT = 0x01F0, SETTEXTCOLOR = 0x0209,
    SETWINDOWORG = 0x020B, SETWINDOWEXT = 0x020C, LINETO = 0x0213, MOVETO = 0x0214, CREATEPENINDIRECT = 0x02FA,
    CREATEFONTINDIRECT = 0x02FB, CREATEBRUSHINDIRECT = 0x02FC, RECTANGLE = 0x041B, TEXTOUT = 0x0521,
    POLYPOLYGON = 0x0538, PATBLT = 0x061D, DIBSTRETCHBLT = 0x0B41, SETMAPMODE = 0x0103, SCALEVIEWPORTEXT = 0x0412,
};

std::vector<int> font(int height, int weight, const char *face)
{
    std::vector<int> w = {height, 0, 0, 0, weight, 0, 0, 0, 0};   // italic..pitch as four zero words
    QByteArray name(face);
    name.resize(32, '\0');
    for (int k = 0; k < 32; k += 2)
        w.push_back(std::uint8_t(name[k]) | std::uint8_t(name[k + 1]) << 8);
    return w;
}

}  // namespace

TEST(WmfReader, WindowFillsThePictureAndRecordsBecomeDrawing)
{
    // A drawing in a window from (1000, 2000), 400 wide and 200 high, y growing upwards: the
    // frame is the window's size and a point lands at its offset from the window origin.
    WmfWriter w;
    w.record(SETMAPMODE, {8});
    w.record(SETWINDOWORG, {2000, 1000});
    w.record(SETWINDOWEXT, {-200, 400});
    w.record(CREATEPENINDIRECT, {0, 3, 0, 0x00FF, 0x0000});   // red, 3 wide
    w.record(SELECTOBJECT, {0});
    w.record(MOVETO, {2000, 1000});
    w.record(LINETO, {1900, 1400});
    w.record(RECTANGLE, {1900, 1100, 2000, 1000});   // bottom, right, top, left
    w.record(CREATEFONTINDIRECT, font(-20, 700, "Arial"));
    w.record(SELECTOBJECT, {1});
    w.record(SETTEXTCOLOR, {0x0000, 0x00FF});   // blue
    w.record(TEXTOUT, {3, 'H' | 'i' << 8, '!', 1950, 1200});
    const EmfPicture pic = readWmf(w.finish());
    EXPECT_EQ(pic.drawing.frame, QRectF(0, 0, 400, 200));
    const auto got = items(pic);
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].describe(), "line 0.000 0.000 400.000 100.000 pen=#ff0000/3.000");
    EXPECT_EQ(got[1].kind, Recorded::Kind::Rectangle);
    EXPECT_EQ(got[1].x2, 100);
    EXPECT_EQ(got[1].y2, 100);
    EXPECT_EQ(got[2].text, "Hi!");
    EXPECT_TRUE(got[2].font.bold);
    EXPECT_EQ(got[2].font.color, 0x0000FFu);
    EXPECT_EQ(got[2].x, 200);
}

TEST(WmfReader, PlaceholderWindowsArePassedOverAndViewportScalingIsFollowed)
{
    struct Case {
        const char *why;
        std::vector<std::vector<int>> setup;   // function then words
        QRectF frame;
        QRectF rect;   // where RECTANGLE (0, 0) .. (200, 100) lands
    } cases[] = {
        {"a one-unit window set before the real one", {{SETWINDOWEXT, 1, 1}, {SETWINDOWEXT, 200, 400}},
         QRectF(0, 0, 400, 200), QRectF(0, 0, 200, 100)},
        {"a one-unit window met later", {{SETWINDOWEXT, 200, 400}, {SETWINDOWEXT, 1, 1}},
         QRectF(0, 0, 400, 200), QRectF(0, 0, 200, 100)},
        {"the viewport scaled by a half", {{SETWINDOWEXT, 200, 400}, {SCALEVIEWPORTEXT, 2, 1, 2, 1}},
         QRectF(0, 0, 400, 200), QRectF(0, 0, 100, 50)},
        {"a window whose y axis runs upward: upright, not mirrored", {{SETWINDOWORG, 200, 0}, {SETWINDOWEXT, -200, 400}},
         QRectF(0, 0, 400, 200), QRectF(0, 100, 200, 100)},
    };
    for (const Case &c : cases) {
        WmfWriter w;
        for (const auto &r : c.setup)
            w.record(std::uint16_t(r[0]), std::vector<int>(r.begin() + 1, r.end()));
        w.record(RECTANGLE, {100, 200, 0, 0});
        const EmfPicture pic = readWmf(w.finish());
        EXPECT_EQ(pic.drawing.frame, c.frame) << c.why;
        const auto got = items(pic);
        ASSERT_EQ(got.size(), 1u) << c.why;
        EXPECT_EQ(QRectF(QPointF(got[0].x, got[0].y), QPointF(got[0].x2, got[0].y2)).normalized(), c.rect) << c.why;
    }

    // The same upward window inside a placeable box: the box is the picture, the window flips it.
    WmfWriter placed(WmfWriter::Placeable{0, 0, 400, 200, 96});
    placed.record(SETWINDOWORG, {200, 0});
    placed.record(SETWINDOWEXT, {-200, 400});
    placed.record(RECTANGLE, {100, 200, 0, 0});
    const auto got = items(readWmf(placed.finish()));
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(QRectF(QPointF(got[0].x, got[0].y), QPointF(got[0].x2, got[0].y2)).normalized(), QRectF(0, 100, 200, 100));
}

TEST(WmfReader, PlaceableHeaderGivesTheBoxAndResolution)
{
    WmfWriter w(WmfWriter::Placeable{-100, -50, 100, 50, 1440});
    w.record(RECTANGLE, {50, 100, -50, -100});
    const EmfPicture pic = readWmf(w.finish());
    EXPECT_EQ(pic.unitsPerInchX, 1440);
    EXPECT_EQ(pic.drawing.frame, QRectF(0, 0, 200, 100));
    const auto got = items(pic);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].describe(), "rect 0.000 0.000 200.000 100.000 pen=#000000/1.000 brush=solid:#ffffff");
}

TEST(WmfReader, ObjectsTakeTheLowestFreePlace)
{
    // Pen 0, brush 1; deleting the pen frees place 0 for the next brush, so selecting 0 then
    // selects the green brush, not the deleted pen.
    WmfWriter w;
    w.record(SETWINDOWEXT, {100, 100});
    w.record(CREATEPENINDIRECT, {0, 1, 0, 0x00FF, 0x0000});   // red pen
    w.record(CREATEBRUSHINDIRECT, {0, 0x0000, 0x00FF, 0});    // blue brush
    w.record(DELETEOBJECT, {0});
    w.record(CREATEBRUSHINDIRECT, {0, 0xFF00, 0x0000, 0});    // green brush
    w.record(SELECTOBJECT, {0});
    w.record(RECTANGLE, {10, 10, 0, 0});
    const auto got = items(readWmf(w.finish()));
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].brush.color, 0x00FF00u);
    EXPECT_EQ(got[0].pen.color, 0x000000u);
}

TEST(WmfReader, SharesTheEnhancedReplay)
{
    // What the EMF reader does for its records holds for these: a poly-polygon is one shape by
    // the fill mode, a blit that keeps the destination draws nothing, a bitmap is decoded.
    WmfWriter w;
    w.record(SETWINDOWEXT, {100, 100});
    w.record(SETPOLYFILLMODE, {2});
    w.record(POLYPOLYGON, {2, 4, 4, 10, 10, 90, 10, 90, 90, 10, 90, 30, 30, 70, 30, 70, 70, 30, 70});
    w.record(PATBLT, {0x0029, 0x00AA, 100, 100, 0, 0});
    // A 1 x 1 24-bit bitmap stretched over (0, 0, 20, 20).
    QByteArray params;
    for (int v : {0x0020, 0x00CC, 1, 1, 0, 0, 20, 20, 0, 0})
        params.append(char(v & 0xFF)).append(char(v >> 8));
    w.raw(DIBSTRETCHBLT, params + emftest::dibHeader(1, 1, 24) + QByteArray("\x00\x00\xFF\x00", 4));
    const auto got = items(readWmf(w.finish()));
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].kind, Recorded::Kind::Polygon);
    EXPECT_EQ(got[0].outlineSizes, (std::vector<std::size_t>{4, 4}));
    EXPECT_EQ(got[0].fill, report::cmd::FillRule::Winding);
    EXPECT_EQ(got[1].kind, Recorded::Kind::Image);
    EXPECT_EQ(got[1].x2, 20);
}

TEST(WmfReader, DamageIsReportedNeverReadPast)
{
    EXPECT_FALSE(looksLikeWmf(QByteArray("not a picture at all")));
    EXPECT_THROW(readWmf(QByteArray(40, 'x')), MetafileError);
    struct Case {
        const char *why;
        std::uint16_t function;
        std::vector<int> words;
    } cases[] = {
        {"rectangle without its corners", RECTANGLE, {1}},
        {"poly-polygon counting past its record", POLYPOLYGON, {2, 4, 400}},
        {"text longer than its record", TEXTOUT, {200, 0x4141}},
    };
    for (const Case &c : cases) {
        WmfWriter w;
        w.record(SETWINDOWEXT, {100, 100});
        w.record(RECTANGLE, {10, 10, 0, 0});
        w.record(c.function, c.words);
        const QByteArray bytes = w.finish();
        EXPECT_THROW(readWmf(bytes), MetafileError) << c.why;
        // Reading on to the damage keeps what came before it.
        EmfReadOptions keep;
        keep.stopAtDamage = true;
        const EmfPicture pic = readWmf(bytes, keep);
        EXPECT_EQ(items(pic).size(), 1u) << c.why;
        EXPECT_NE(pic.damage.find("damaged WMF"), std::string::npos) << c.why;
    }
    // A record whose size runs past the end of the data.
    WmfWriter w;
    w.record(RECTANGLE, {10, 10, 0, 0});
    QByteArray bytes = w.finish();
    bytes[bytes.size() - 6] = char(0x40);
    EXPECT_THROW(readWmf(bytes), MetafileError);
}
