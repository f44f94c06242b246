#include "platform/text/NumberText.h"

#include <cmath>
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
