#include "platform/text/NumberText.h"

#include "platform/text/Ascii.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace text {
namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }


int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Whether a decimal number too far from 1 for a double lies below 1 rather than above: the
// place of its first significant digit plus its exponent.
bool tinyNumber(std::string_view number)
{
    const std::size_t e = number.find_first_of("eE");
    const std::string_view mantissa = number.substr(0, e);
    long long order = 0;
    const std::size_t point = std::min(mantissa.find('.'), mantissa.size());
    const std::size_t firstDigit = mantissa.find_first_of("123456789");
    if (firstDigit != std::string_view::npos)
        order = firstDigit < point ? static_cast<long long>(point - firstDigit)
                                   : -static_cast<long long>(firstDigit - point - 1);
    if (e != std::string_view::npos) {
        std::string_view exponent = number.substr(e + 1);
        const bool minus = !exponent.empty() && exponent.front() == '-';
        if (!exponent.empty() && (exponent.front() == '-' || exponent.front() == '+'))
            exponent.remove_prefix(1);
        long long x = 0;
        if (std::from_chars(exponent.data(), exponent.data() + exponent.size(), x).ec != std::errc())
            return minus;   // an exponent past long long decides alone
        order += minus ? -x : x;
    }
    return order <= 0;
}

}  // namespace

DecimalDigits decimalDigits(double value, int significant)
{
    DecimalDigits d;
    if (value == 0.0)
        return d;
    d.negative = value < 0;
    const std::string e = formatFloat(std::fabs(value), FloatStyle::Scientific, 17);   // d.ddddddddddddddddde+XX
    std::string digits(1, e[0]);
    digits.append(e, 2, 17);
    d.exponent = std::atoi(e.c_str() + e.find('e') + 1) + 1;

    if (significant < 0)
        significant = 0;
    if (significant < 18) {
        const bool up = digits[static_cast<size_t>(significant)] >= '5';
        digits.resize(static_cast<size_t>(significant));
        if (up) {
            int i = significant - 1;
            while (i >= 0 && digits[static_cast<size_t>(i)] == '9')
                digits[static_cast<size_t>(i--)] = '0';
            if (i >= 0) {
                ++digits[static_cast<size_t>(i)];
            } else {
                digits.insert(digits.begin(), '1');
                ++d.exponent;
            }
        }
    }
    while (!digits.empty() && digits.back() == '0')
        digits.pop_back();
    if (digits.empty())
        d.negative = false;
    d.digits = std::move(digits);
    return d;
}

std::string floatToStr(double value)
{
    if (std::isnan(value))
        return "NAN";
    if (std::isinf(value))
        return value < 0 ? "-INF" : "INF";
    const DecimalDigits d = decimalDigits(value, 15);
    if (d.digits.empty())
        return "0";
    std::string out = d.negative ? "-" : "";
    const int n = static_cast<int>(d.digits.size());
    if (d.exponent > 15 || d.exponent < -3) {
        out += d.digits[0];
        if (n > 1) {
            out += '.';
            out.append(d.digits, 1);
        }
        out += 'E';
        out += std::to_string(d.exponent - 1);
    } else if (d.exponent <= 0) {
        out += "0.";
        out.append(static_cast<size_t>(-d.exponent), '0');
        out += d.digits;
    } else if (n <= d.exponent) {
        out += d.digits;
        out.append(static_cast<size_t>(d.exponent - n), '0');
    } else {
        out.append(d.digits, 0, static_cast<size_t>(d.exponent));
        out += '.';
        out.append(d.digits, static_cast<size_t>(d.exponent));
    }
    return out;
}

std::optional<int> parseInt(std::string_view s)
{
    while (!s.empty() && isBlank(s.front()))
        s.remove_prefix(1);
    bool negative = false;
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    bool hex = false;
    if (!s.empty() && (s.front() == '$' || s.front() == 'x' || s.front() == 'X')) {
        hex = true;
        s.remove_prefix(1);
    } else if (s.size() >= 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        hex = true;
        s.remove_prefix(2);
    }
    if (s.empty())
        return std::nullopt;
    unsigned long long v = 0;
    for (char c : s) {
        const int digit = hex ? hexValue(c) : (c >= '0' && c <= '9' ? c - '0' : -1);
        if (digit < 0)
            return std::nullopt;
        v = v * (hex ? 16 : 10) + static_cast<unsigned>(digit);
        if (v > 0xFFFFFFFFull)
            return std::nullopt;
    }
    if (hex) {
        // Hex fills all 32 bits: $FFFFFFFF is -1.
        const int asInt = static_cast<int>(static_cast<unsigned>(v));
        return negative ? static_cast<int>(0u - static_cast<unsigned>(asInt)) : asInt;
    }
    if (negative) {
        if (v > 2147483648ull)
            return std::nullopt;
        return static_cast<int>(-static_cast<long long>(v));
    }
    if (v > 2147483647ull)
        return std::nullopt;
    return static_cast<int>(v);
}

std::optional<double> parseFloat(std::string_view text)
{
    std::string_view s = trimBlanks(text);
    bool negative = false;
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    // Check the shape ourselves: from_chars also takes "inf", "nan" and hex floats.
    size_t i = 0;
    size_t mantissaDigits = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9')
        ++i, ++mantissaDigits;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9')
            ++i, ++mantissaDigits;
    }
    if (mantissaDigits == 0)
        return std::nullopt;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-'))
            ++i;
        size_t expDigits = 0;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9')
            ++i, ++expDigits;
        if (expDigits == 0)
            return std::nullopt;
    }
    if (i != s.size())
        return std::nullopt;
    double v = 0;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    if (r.ec != std::errc() || r.ptr != s.data() + s.size() || !std::isfinite(v))
        return std::nullopt;
    return negative ? -v : v;
}

std::string formatFloat(double value, FloatStyle style, int precision)
{
    const std::chars_format format = style == FloatStyle::Fixed     ? std::chars_format::fixed
                                     : style == FloatStyle::General ? std::chars_format::general
                                                                    : std::chars_format::scientific;
    precision = std::max(precision, 0);
    // Fixed notation of 1e308 needs 309 digits before the point.
    std::string out(static_cast<std::size_t>(precision) + 330, '\0');
    const auto r = std::to_chars(out.data(), out.data() + out.size(), value, format, precision);
    out.resize(static_cast<std::size_t>(r.ptr - out.data()));
    return out;
}

double readFloat(std::string_view text, std::size_t *used)
{
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r')))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    // from_chars takes no sign of its own but a "-", and hex only when asked for.
    const char *first = text.data() + i;
    const char *last = text.data() + text.size();
    double v = 0;
    const auto r = std::from_chars(first, last, v, std::chars_format::general);
    if (r.ptr == first || (first < last && *first == '-')) {
        if (used)
            *used = 0;
        return 0;
    }
    if (r.ec == std::errc::result_out_of_range)
        v = tinyNumber(std::string_view(first, static_cast<std::size_t>(r.ptr - first)))
                ? 0.0
                : std::numeric_limits<double>::infinity();
    if (used)
        *used = static_cast<std::size_t>(r.ptr - text.data());
    return negative ? -v : v;
}

double strToFloat(std::string_view text)
{
    if (const auto v = parseFloat(text))
        return *v;
    throw ConversionError("'" + std::string(text) + "' is not a valid floating point value");
}

}  // namespace text
