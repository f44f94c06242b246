// An exact signed decimal of at most 32 digits with a fixed number of decimals, and the cent
// rounding of coverage amounts built on it.
//
// Coverage amounts are rounded the way the database engine stores them in a decimal field: the
// double becomes a 32-digit decimal with n decimals, and that decimal becomes a double again.
// The rounding therefore happens in decimal, on the digits the user sees, never on the binary
// value (1.005 rounds to 1.01 although the nearest double lies just below the half).
#pragma once

#include <stdexcept>
#include <string>

namespace estimate {

// A double that cannot become the requested decimal: NaN, an infinity, more integer digits
// than the precision leaves, or a precision or number of decimals out of range.
class BcdError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Bcd {
public:
    static constexpr int kMaxPrecision = 32;

    // Zero with no decimals.
    Bcd() = default;

    // The decimal with `places` decimals and at most `precision` digits in all nearest to
    // `value`. The double's digits are taken from its 15-significant-digit decimal text, as
    // the engine's float conversions write it, and rounded to `places` half away from zero
    // (0.125 gives 0.13, -0.125 gives -0.13). A result of zero is never negative.
    // Throws BcdError for NaN, infinities, precision outside 1..32, places outside
    // 0..precision, and values with more than precision - places integer digits.
    static Bcd fromDouble(double value, int precision, int places);

    // The double nearest to the decimal (correctly rounded).
    double toDouble() const;

    // Plain decimal text with exactly places() decimals: "-1234.50", "0.00", "17".
    std::string toString() const;

    int precision() const { return m_precision; }
    int places() const { return m_places; }
    bool isNegative() const { return m_negative; }
    bool isZero() const { return m_coefficient == "0"; }

    friend bool operator==(const Bcd&, const Bcd&) = default;

private:
    bool m_negative = false;
    int m_precision = 1;
    int m_places = 0;
    // The value times 10^places, in decimal digits without leading zeros ("0" for zero).
    std::string m_coefficient = "0";
};

// Value rounded to Places decimals through a 32-digit decimal (see Bcd::fromDouble).
// Throws BcdError when Places lies outside 0..32 or Value cannot be held with Places decimals
// in 32 digits; a failed rounding must never pass for a rounded amount.
double RoundValue(int Places, double Value);

}  // namespace estimate
