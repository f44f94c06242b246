#include "estimate/Bcd.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <random>

using estimate::Bcd;
using estimate::BcdError;
using estimate::RoundValue;

TEST(RoundValue, CoverageAmountsToTheCent)
{
    // The deductible, limit-share and coinsurance figures as the coverage passes compute them.
    const struct { double value; double want; const char* why; } cases[] = {
        {250000.0 * 1 / 100, 2500, "1 % deductible of a 250000 limit"},
        {100000.0 * 10 / 100, 10000, "10 % sub-limit of a 100000 limit"},
        {80.0 / 100 * 123456.78, 98765.42, "coinsurance share, 98765.424 down"},
        {33333.33 * 2.5 / 100, 833.33, "833.33325 down"},
        {12345.0 * 2.5 / 100, 308.63, "308.625 is exact in binary: half away from zero"},
        {0.125, 0.13, "exact binary tie"},
        {0.375, 0.38, "exact binary tie, odd cent below"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(RoundValue(2, c.value), c.want);
    }
}

TEST(RoundValue, RoundsTheDecimalDigitsNotTheBinaryValue)
{
    // Each double lies just below the written half; binary rounding would go down.
    const struct { double value; int places; double want; } cases[] = {
        {1.005, 2, 1.01},
        {2.675, 2, 2.68},
        {1.015, 2, 1.02},
        {0.285, 2, 0.29},
        {8.345, 2, 8.35},
        {1234567.005, 2, 1234567.01},
        {4.35, 1, 4.4},
        {0.0005, 3, 0.001},
        {2.5, 0, 3},
        {0.5, 0, 1},
        {1.49999999999999, 0, 1},  // 14 significant digits below the half stay below
        {2.4999999999999996, 0, 3},  // the double below 2.5 writes as 2.50000000000000
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(RoundValue(c.places, c.value), c.want);
    }
}

TEST(RoundValue, NegativesMirrorPositives)
{
    EXPECT_EQ(RoundValue(2, -1.005), -1.01);
    EXPECT_EQ(RoundValue(2, -2.675), -2.68);
    EXPECT_EQ(RoundValue(2, -0.125), -0.13);
    EXPECT_EQ(RoundValue(0, -2.5), -3);
    // A negative amount that rounds to nothing is a plain zero, printed without a minus sign.
    const double z = RoundValue(2, -0.004);
    EXPECT_EQ(z, 0);
    EXPECT_FALSE(std::signbit(z));
}

TEST(RoundValue, ResultIsTheDoubleNearestTheDecimal)
{
    // The result must print as the cents it stands for, whatever the digits of the input.
    for (int cents = -100000; cents <= 100000; cents += 7) {
        const double decimal = cents / 100.0;   // nearest double of the decimal
        EXPECT_EQ(RoundValue(2, decimal + 0.001), decimal) << cents;
        EXPECT_EQ(RoundValue(2, decimal - 0.001), decimal) << cents;
    }
}

TEST(RoundValue, StaysWithinHalfACentAndIsStable)
{
    // Amounts spread over many magnitudes, both signs: a lost carry or a digit shifted by one
    // place shows as a result far from the input or one that moves when rounded again.
    std::mt19937_64 gen(20261214);
    std::uniform_real_distribution<double> mantissa(-1.0, 1.0);
    std::uniform_int_distribution<int> exponent(-3, 12);
    for (int i = 0; i < 20000; ++i) {
        const double x = mantissa(gen) * std::pow(10.0, exponent(gen));
        const double r = RoundValue(2, x);
        SCOPED_TRACE(x);
        ASSERT_LE(std::fabs(r - x), 0.005 + std::fabs(x) * 1e-14);
        ASSERT_EQ(RoundValue(2, r), r);
    }
}

TEST(RoundValue, LargeAndSmallMagnitudes)
{
    EXPECT_EQ(RoundValue(2, 123456789012.345), 123456789012.35);
    EXPECT_EQ(RoundValue(2, 1e15), 1e15);
    EXPECT_EQ(RoundValue(2, 1e29), 1e29);           // 30 integer digits: fits with 2 decimals
    EXPECT_EQ(RoundValue(0, 1e31), 1e31);
    EXPECT_EQ(RoundValue(2, 0.004999), 0);
    EXPECT_EQ(RoundValue(2, 1e-300), 0);
    EXPECT_EQ(RoundValue(2, DBL_MIN / 4), 0);       // subnormal
    EXPECT_EQ(RoundValue(32, 0.125), 0.125);
}

TEST(RoundValue, RefusesWhatThe32DigitsCannotHold)
{
    EXPECT_THROW(RoundValue(2, 1e30), BcdError);    // 31 integer digits + 2 decimals
    EXPECT_THROW(RoundValue(2, -1e30), BcdError);
    EXPECT_THROW(RoundValue(2, 9.999999999999999e29), BcdError);  // rounds up to 10^30
    EXPECT_THROW(RoundValue(0, 1e32), BcdError);
    EXPECT_THROW(RoundValue(2, std::numeric_limits<double>::infinity()), BcdError);
    EXPECT_THROW(RoundValue(2, std::numeric_limits<double>::quiet_NaN()), BcdError);
    EXPECT_THROW(RoundValue(-1, 1.0), BcdError);
    EXPECT_THROW(RoundValue(33, 1.0), BcdError);
}

TEST(Bcd, HoldsTheRoundedDigits)
{
    const struct { double value; int precision; int places; const char* want; } cases[] = {
        {1234.5, 32, 2, "1234.50"},
        {-1234.5, 32, 2, "-1234.50"},
        {0, 32, 2, "0.00"},
        {0.05, 32, 2, "0.05"},
        {0.005, 32, 2, "0.01"},
        {-0.001, 32, 2, "0.00"},
        {17, 32, 0, "17"},
        {0.1, 32, 20, "0.10000000000000000000"},   // only 15 digits of the double are taken
        {1.0 / 3, 32, 20, "0.33333333333333300000"},
        {99.995, 5, 2, "100.00"},  // 99.99499999999999 writes as 99.9950000000000
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(Bcd::fromDouble(c.value, c.precision, c.places).toString(), c.want);
    }
}

TEST(Bcd, PrecisionLimitsTheIntegerDigits)
{
    EXPECT_EQ(Bcd::fromDouble(999.99, 5, 2).toString(), "999.99");
    EXPECT_THROW(Bcd::fromDouble(999.995, 5, 2), BcdError);   // carries into a sixth digit
    EXPECT_THROW(Bcd::fromDouble(1000, 5, 2), BcdError);
    EXPECT_THROW(Bcd::fromDouble(99.995, 4, 2), BcdError);
    EXPECT_THROW(Bcd::fromDouble(1, 0, 0), BcdError);
    EXPECT_THROW(Bcd::fromDouble(1, 5, 6), BcdError);
    EXPECT_EQ(Bcd::fromDouble(0.5, 1, 1).toString(), "0.5");
}

TEST(Bcd, ZeroIsNeverNegative)
{
    const Bcd z = Bcd::fromDouble(-0.0, 32, 2);
    EXPECT_TRUE(z.isZero());
    EXPECT_FALSE(z.isNegative());
    EXPECT_EQ(z, Bcd::fromDouble(0.0, 32, 2));
    EXPECT_TRUE(Bcd::fromDouble(-0.01, 32, 2).isNegative());
}
