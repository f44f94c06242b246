#include "platform/text/NumberText.h"

#include <cmath>
#include <cstdio>
#include <gtest/gtest.h>
#include <limits>

TEST(NumberText, FloatToStrGeneralFifteenDigits)
{
    struct Case { double v; const char* text; };
    const Case cases[] = {
        {0, "0"}, {-0.0, "0"}, {1, "1"}, {-2.5, "-2.5"}, {0.1, "0.1"}, {1.005, "1.005"},
        {2.675, "2.675"},                       // nearest double lies below; 15 digits say .675
        {123.4, "123.4"}, {0.0001, "0.0001"}, {0.00005, "5E-5"}, {-0.000012, "-1.2E-5"},
        {999999999999999.0, "999999999999999"}, {1e15, "1E15"}, {1.5e20, "1.5E20"},
        {0.30000000000000004, "0.3"}, {9.9999999999999999e14, "1E15"},   // rounds up to 10^15
        {std::numeric_limits<double>::quiet_NaN(), "NAN"},
        {std::numeric_limits<double>::infinity(), "INF"},
        {-std::numeric_limits<double>::infinity(), "-INF"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(text::floatToStr(c.v), c.text) << c.text;
}

TEST(NumberText, DecimalDigitsRoundHalfAwayOnEighteenDigits)
{
    const text::DecimalDigits d = text::decimalDigits(-9.9996, 4);
    EXPECT_TRUE(d.negative);
    EXPECT_EQ(d.digits, "1");
    EXPECT_EQ(d.exponent, 2);
    EXPECT_EQ(text::decimalDigits(1.005, 18).digits, "100499999999999989");
    EXPECT_EQ(text::decimalDigits(0.5, 0).digits, "1");
}

TEST(NumberText, ParseInt)
{
    struct Case { const char* text; std::optional<int> v; };
    const Case cases[] = {
        {"12", 12}, {"  12", 12}, {"-7", -7}, {"+7", 7}, {"$1F", 31}, {"0x10", 16}, {"X10", 16},
        {"-$10", -16}, {"$FFFFFFFF", -1}, {"2147483647", 2147483647},
        {"-2147483648", std::numeric_limits<int>::min()},
        {"2147483648", std::nullopt}, {"12 ", std::nullopt}, {"12abc", std::nullopt},
        {"", std::nullopt}, {"-", std::nullopt}, {"$", std::nullopt}, {"1.0", std::nullopt},
        {"$100000000", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(text::parseInt(c.text), c.v) << '"' << c.text << '"';
}

TEST(NumberText, ParseFloat)
{
    struct Case { const char* text; std::optional<double> v; };
    const Case cases[] = {
        {"1234.565", 1234.565}, {" -2.5 ", -2.5}, {"+.5", 0.5}, {"5.", 5.0}, {"1E3", 1000.0},
        {"1e-2", 0.01}, {"", std::nullopt}, {".", std::nullopt}, {"1,5", std::nullopt},
        {"inf", std::nullopt}, {"nan", std::nullopt}, {"0x1p3", std::nullopt},
        {"1e", std::nullopt}, {"1e999", std::nullopt}, {"12 34", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(text::parseFloat(c.text), c.v) << '"' << c.text << '"';
    EXPECT_THROW(text::strToFloat("abc"), text::ConversionError);
}

// printf's conversions as the C locale makes them, whatever the process locale says; the
// suite runs on the C locale, so printf itself is the reference.
TEST(NumberText, FormatFloatWritesWhatPrintfWritesOnTheCLocale)
{
    const double values[] = {0, -0.0, 1, -2.5, 0.5, 1.5, 2.675, 1234.56, -4807.71, 0.1, 1.0 / 3, 1e-5, 123456789.125,
                             1e15, 1.5e20, 1e300, std::numeric_limits<double>::denorm_min(),
                             std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()};
    struct Style { text::FloatStyle style; const char* printf; };
    const Style styles[] = {{text::FloatStyle::Fixed, "%.*f"}, {text::FloatStyle::General, "%.*g"},
                            {text::FloatStyle::Scientific, "%.*e"}};
    char expected[512];
    for (double v : values)
        for (const Style& s : styles)
            for (int precision : {0, 2, 6, 15, 17}) {
                std::snprintf(expected, sizeof expected, s.printf, precision, v);
                EXPECT_EQ(text::formatFloat(v, s.style, precision), expected) << s.printf << " " << precision;
            }
    EXPECT_EQ(text::formatFloat(std::numeric_limits<double>::quiet_NaN(), text::FloatStyle::General, 6), "nan");
}

TEST(NumberText, ReadFloatTakesTheLeadingNumberAsStrtodDoesOnTheCLocale)
{
    const double inf = std::numeric_limits<double>::infinity();
    struct Case { const char* text; double v; std::size_t used; };
    const Case cases[] = {
        {"1234.56", 1234.56, 7}, {"  \t12.5 SF", 12.5, 7}, {"+3", 3, 2}, {"-0.5e2", -50, 6}, {".25", 0.25, 3},
        {"7.", 7, 2}, {"1e", 1, 1}, {"1234,56", 1234, 4},   // a comma ends the number
        {"1e400", inf, 5}, {"-1e400", -inf, 6}, {"1e-400", 0, 6}, {"0.0000001e-320", 0, 14},
        {"inf", inf, 3}, {"0x10", 0, 1},                     // no hex: the value stays what it says
        {"", 0, 0}, {"  ", 0, 0}, {"abc", 0, 0}, {"-", 0, 0}, {"+-1", 0, 0}, {"--1", 0, 0},
    };
    for (const Case& c : cases) {
        std::size_t used = 99;
        EXPECT_EQ(text::readFloat(c.text, &used), c.v) << c.text;
        EXPECT_EQ(used, c.used) << c.text;
    }
    EXPECT_TRUE(std::isnan(text::readFloat("nan")));
    EXPECT_TRUE(std::signbit(text::readFloat("-1e-400")));
}
