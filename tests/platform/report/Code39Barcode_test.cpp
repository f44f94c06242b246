#include "platform/report/Code39Barcode.h"
#include "platform/report/Recording.h"
#include "platform/report/ReportError.h"
#include "platform/report/TBaseReport.h"

#include <gtest/gtest.h>

using namespace report;

namespace {
int barsOf(const std::string &text, bool extended, double *width = nullptr)
{
    TBaseReport r;
    Code39Barcode code;
    code.setText(text);
    code.setExtended(extended);
    code.setBarHeight(0.125);
    code.print(r, 1, 2);
    int bars = 0;
    for (const auto &item : recordPage(r.document().pages[0])) {
        EXPECT_EQ(item.kind, Recorded::Kind::FillRect);
        EXPECT_NEAR(item.y, 2, 1e-9);
        EXPECT_NEAR(item.y2, 2.125, 1e-9);
        EXPECT_EQ(item.brush.color, kBlack);
        EXPECT_GE(item.x, 1 - 1e-9);
        ++bars;
    }
    if (width)
        *width = code.width();
    return bars;
}
}  // namespace

TEST(Code39Barcode, DrawsFiveBarsPerCharacterWithStartAndStop)
{
    // Code 39: each character is five bars and four spaces; "*" start and stop wrap the text.
    double width = 0;
    EXPECT_EQ(barsOf("AB1", false, &width), (3 + 2) * 5);
    // Five characters of 6 narrow and 3 wide elements plus the gaps between them, at a narrow
    // bar of 0.01 in: between 64 units (wide = 2 narrow) and 79 (wide = 3 narrow).
    EXPECT_GE(width, 0.64 - 1e-9);
    EXPECT_LE(width, 0.79 + 1e-9);
}

TEST(Code39Barcode, FullAsciiModeEncodesLowerCaseAsPairs)
{
    // In full-ASCII mode "a" is sent as "+A": two code characters.
    EXPECT_EQ(barsOf("ab", true), (4 + 2) * 5);
}

TEST(Code39Barcode, RefusesTextItCannotEncode)
{
    Code39Barcode code;
    code.setText("caf\xE9");   // cp1252 e-acute: outside 7-bit ASCII
    EXPECT_THROW(code.width(), ReportError);
    code.setText("");
    EXPECT_THROW(code.width(), ReportError);
}
