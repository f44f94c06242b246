#include "estimate/Bcd.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string_view>
#include <system_error>

namespace estimate {

namespace {

constexpr int kSignificantDigits = 15;

// The 15 significant digits of |value| > 0 and the power of ten of the first one:
// 1234.5 gives "123450000000000" and 3.
struct DecimalDigits {
    std::string digits;
    int exponent = 0;
};

DecimalDigits significantDigits(double value)
{
    char buf[64];
    // Scientific text with 14 digits after the point: "d.ddddddddddddddde+XX".
    const auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(value),
                                   std::chars_format::scientific, kSignificantDigits - 1);
    const std::string_view text(buf, static_cast<size_t>(res.ptr - buf));
    const size_t e = text.find('e');
    DecimalDigits out;
    out.digits.reserve(kSignificantDigits);
    for (char c : text.substr(0, e))
        if (c != '.')
            out.digits += c;
    out.exponent = std::atoi(std::string(text.substr(e + 1)).c_str());
    return out;
}

// Adds one to a string of decimal digits.
void incrementDigits(std::string& digits)
{
    for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
        if (*it != '9') {
            ++*it;
            return;
        }
        *it = '0';
    }
    digits.insert(digits.begin(), '1');
}

}  // namespace

Bcd Bcd::fromDouble(double value, int precision, int places)
{
    if (precision < 1 || precision > kMaxPrecision)
        throw BcdError("decimal precision " + std::to_string(precision) + " out of range");
    if (places < 0 || places > precision)
        throw BcdError("decimal places " + std::to_string(places) + " out of range");
    if (!std::isfinite(value))
        throw BcdError("value is not a finite number");

    Bcd out;
    out.m_precision = precision;
    out.m_places = places;
    if (value == 0)
        return out;

    const DecimalDigits d = significantDigits(value);
    // Digits kept: those worth at least 10^-places. The digit after them decides the rounding.
    const int kept = d.exponent + 1 + places;
    std::string coefficient;
    if (kept >= kSignificantDigits) {
        coefficient = d.digits + std::string(static_cast<size_t>(kept - kSignificantDigits), '0');
    } else if (kept >= 0) {
        coefficient = d.digits.substr(0, static_cast<size_t>(kept));
        if (coefficient.empty())
            coefficient = "0";
        if (d.digits[static_cast<size_t>(kept)] >= '5')
            incrementDigits(coefficient);
    } else {
        coefficient = "0";  // below half of the last decimal place
    }
    const size_t first = coefficient.find_first_not_of('0');
    coefficient = first == std::string::npos ? "0" : coefficient.substr(first);

    if (coefficient.size() > static_cast<size_t>(precision))
        throw BcdError("value does not fit in " + std::to_string(precision) + " digits with "
                       + std::to_string(places) + " decimals");
    out.m_coefficient = coefficient;
    out.m_negative = value < 0 && coefficient != "0";
    return out;
}

double Bcd::toDouble() const
{
    const std::string text = m_coefficient + "e-" + std::to_string(m_places);
    double magnitude = 0;
    // At most 32 digits and 32 decimals: always within the range of a double.
    std::from_chars(text.data(), text.data() + text.size(), magnitude);
    return m_negative ? -magnitude : magnitude;
}

std::string Bcd::toString() const
{
    std::string digits = m_coefficient;
    if (digits.size() <= static_cast<size_t>(m_places))
        digits.insert(0, static_cast<size_t>(m_places) + 1 - digits.size(), '0');
    if (m_places > 0)
        digits.insert(digits.size() - static_cast<size_t>(m_places), 1, '.');
    return m_negative ? "-" + digits : digits;
}

double RoundValue(int Places, double Value)
{
    return Bcd::fromDouble(Value, Bcd::kMaxPrecision, Places).toDouble();
}

}  // namespace estimate
