#include "datastore/Misc_Funcs.h"

#include "platform/text/NumberText.h"
#include "platform/ui/RecordingDialogs.h"

#include "TestSupport.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using testsupport::readFile;
using testsupport::ScratchDir;
using testsupport::writeFile;

TEST(RoundDecimal, RoundsHalfAwayOnTheFifteenDigitText)
{
    struct Case { double value; int places; double expected; const char* why; };
    const Case cases[] = {
        {1.005, 2, 1.01, "the double lies below 1.005; its 15-digit text does not"},
        {2.675, 2, 2.68, "same"},
        {-2.675, 2, -2.68, "negative mirrors positive"},
        {0.125, 2, 0.13, "half goes up"},
        {-0.125, 2, -0.13, "half goes away from zero"},
        {123.4, 2, 123.4, "fewer decimals than places: unchanged"},
        {9.995, 2, 10, "carry through nines and across the separator"},
        {0.9951, 2, 1, "carry out of the leading digit"},
        {2.5, 0, 3, "no places: cut before the separator"},
        {-2.5, 0, -3, ""},
        {2.4999, 0, 2, "only the first dropped digit counts"},
        {0.0001, 4, 0.0001, "smallest magnitude in fixed notation"},
        {0.00005, 4, 0, "exponent text gives 0"},
        {1.0e15, 2, 0, "exponent text gives 0"},
        {999999999999999.0, 0, 999999999999999.0, "largest in fixed notation"},
        {123456.785, 2, 123456.79, ""},
        {0.1 + 0.2, 2, 0.3, "binary noise is gone at 15 digits"},
        {1234.5649999, 2, 1234.56, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RoundDecimal(c.value, c.places), c.expected) << c.value << " @" << c.places << ": " << c.why;
}

TEST(RoundDecimal, NeverNegativeZeroAndZeroForNonNumbers)
{
    const double r = RoundDecimal(-0.004, 2);
    EXPECT_EQ(r, 0);
    EXPECT_FALSE(std::signbit(r));
    EXPECT_FALSE(std::signbit(RoundDecimal(-0.00001, 2)));
    EXPECT_EQ(RoundDecimal(std::numeric_limits<double>::quiet_NaN(), 2), 0);
    EXPECT_EQ(RoundDecimal(-std::numeric_limits<double>::infinity(), 2), 0);
}

TEST(FormatFixed, WidthDecimalsAndEighteenDigitRounding)
{
    struct Case { double value; int width; int decimals; const char* text; };
    const Case cases[] = {
        {-3.14159, 8, 2, "   -3.14"}, {25, 1, 1, "25.0"}, {105.4, 1, 0, "105"}, {1234.5, 1, 1, "1234.5"},
        {0, 1, 2, "0.00"}, {0.125, 1, 2, "0.13"}, {-0.125, 1, 2, "-0.13"}, {2.5, 1, 0, "3"},
        {0.5, 1, 0, "1"}, {9.996, 1, 2, "10.00"}, {0.0004, 1, 2, "0.00"}, {0.006, 1, 2, "0.01"},
        {1.005, 1, 2, "1.00"},     // 18 digits show 1.00499999999999989: no round-up here
        {-0.001, 1, 2, "0.00"},    // rounds to zero: no sign
        {1e20, 1, 1, "100000000000000000000.0"}, {0.1, 1, 6, "0.100000"}, {12.5, 6, 0, "    13"},
        {7, -3, 0, "7"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatFixed(c.value, c.width, c.decimals), c.text) << c.value;
    EXPECT_EQ(FormatFixed(1, 1000, 0).size(), 255u);
}

TEST(MoneyText, ConvertsAndTests)
{
    EXPECT_EQ(MoneyTextToFloat("$1,234.565", 2), 1234.57);
    EXPECT_EQ(MoneyTextToFloat("", 2), 0);
    EXPECT_EQ(MoneyTextToFloat("$,", 2), 0);
    EXPECT_EQ(MoneyTextToFloat("-12.345", 2), -12.35);
    EXPECT_THROW(MoneyTextToFloat("12a", 2), text::ConversionError);
    EXPECT_TRUE(IsMoneyText(""));
    EXPECT_TRUE(IsMoneyText("$1,234.50"));
    EXPECT_FALSE(IsMoneyText("12.50 "));
    EXPECT_FALSE(IsMoneyText("-12"));
}

TEST(MiscFuncs, SameWithinIsStrict)
{
    EXPECT_TRUE(SameWithin(1.0005, 1.0, 0.001));
    EXPECT_FALSE(SameWithin(1.5, 1.0, 0.5));
    EXPECT_FALSE(SameWithin(0.0, 0.002, 0.001));
}

TEST(MiscFuncs, ColorIndexes)
{
    EXPECT_EQ(ColorIndexToColor(0), 0x000000);
    EXPECT_EQ(ColorIndexToColor(1), 0x000080);   // maroon: red in the low byte
    EXPECT_EQ(ColorIndexToColor(4), 0x800000);   // navy
    EXPECT_EQ(ColorIndexToColor(9), 0x0000FF);   // red
    EXPECT_EQ(ColorIndexToColor(12), 0xFF0000);  // blue
    EXPECT_EQ(ColorIndexToColor(14), 0xFFFF00);  // aqua
    EXPECT_EQ(ColorIndexToColor(16), 0xFFFFFF);
    EXPECT_EQ(ColorIndexToColor(-1), 0xFFFFFF);
}

TEST(MiscFuncs, VersionAndProductTexts)
{
    EXPECT_EQ(GetVersionText(), "5.1");
    EXPECT_EQ(GetProductName(false), "QUELDA\xAE");
    std::string t;
    GetProductName(true, t);
    EXPECT_EQ(t, "QUELDA\xAE 5.1");
    EXPECT_EQ(GetProductShortName(), "QUELDA\xAE");
    EXPECT_EQ(GetSupportContact(), "QUELDA\xAE");
}

TEST(MiscFuncs, HourglassPairs)
{
    ui::RecordingDialogs rec;
    const ui::Cursor saved = SetHourglassCursor();
    EXPECT_EQ(saved, ui::Cursor::Default);
    EXPECT_EQ(rec.cursor(), ui::Cursor::Hourglass);
    RestoreCursor(saved);
    EXPECT_EQ(rec.cursor(), ui::Cursor::Default);
}

TEST(MiscFuncs, CopyFileChecked)
{
    ScratchDir dir;
    writeFile(dir / "CLAIMS.DB", "new");
    writeFile(dir / "db" / "claims.db", "old");
    CopyFileChecked(dir / "Claims.db", dir.path() / "db" / "Claims.DB");
    EXPECT_EQ(readFile(dir.path() / "db" / "claims.db"), "new");
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "db" / "Claims.DB"));

    try {
        CopyFileChecked(dir / "missing.db", dir / "x.db");
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()),
                  "No such file or directory : Error Copying File : " + (dir / "missing.db").string());
    }
}

TEST(MiscFuncs, DeleteFilesByMaskAndShortPath)
{
    ScratchDir dir;
    writeFile(dir / "Claims.DB", "");
    writeFile(dir / "CLAIMS.px", "");
    writeFile(dir / "estimate.db", "");
    DeleteFilesByMask(dir / "claims.*");
    DeleteFilesByMask(dir / "missing" / "*.*");
    EXPECT_FALSE(std::filesystem::exists(dir / "Claims.DB"));
    EXPECT_FALSE(std::filesystem::exists(dir / "CLAIMS.px"));
    EXPECT_TRUE(std::filesystem::exists(dir / "estimate.db"));
    EXPECT_EQ(GetShortPath("/no/such/path"), "/no/such/path");
}
