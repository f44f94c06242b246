// Numbers as text the way the application's platform writes and reads them: the general
// 15-digit float format, integer parsing with "$"/"0x" hex prefixes, float parsing with a
// full stop as decimal separator. Independent of the process locale.
//
// formatFloat and readFloat are the only way to turn floats into text and back in C style:
// the C library's printf and strtod follow LC_NUMERIC, which the desktop sets (a German one
// writes "1234,56" and reads "1234.56" as 1234).
#pragma once

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace text {

// A text that is not a number where one is required.
class ConversionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// |value| = 0.digits x 10^exponent; `digits` has no trailing zeros and is empty for zero.
struct DecimalDigits {
    bool negative = false;
    std::string digits;
    int exponent = 0;
};

// The decimal digits of a finite value: its 18-significant-digit expansion, then rounded half
// away from zero to `significant` digits (0..18). Requires: value is finite.
DecimalDigits decimalDigits(double value, int significant);

// General format, 15 significant digits: fixed notation unless the magnitude is below 0.0001
// or at least 10^15 (after rounding), then "1.5E-5", "1E15". No trailing zeros; "0" for zero;
// "NAN", "INF", "-INF" for the non-finite values.
std::string floatToStr(double value);

// Whole-text integer: leading blanks skipped, an optional sign, a hex prefix "$", "x" or "0x"
// (up to 32 bits, wrapping as the platform does), no trailing characters, within int range.
std::optional<int> parseInt(std::string_view text);

// Whole-text float: blanks around allowed, optional sign, digits with an optional "." and
// exponent. Empty or anything else gives nothing.
std::optional<double> parseFloat(std::string_view text);

// printf's %.*f, %.*g and %.*e on the C locale: a full stop for the decimal point, no grouping,
// "inf", "-inf", "nan" for the non-finite values.
enum class FloatStyle { Fixed, General, Scientific };
std::string formatFloat(double value, FloatStyle style, int precision);

// strtod on the C locale: the number at the start of `text` after blanks (a sign, digits with an
// optional "." and exponent, or "inf"/"nan"); 0 when there is none. A value out of range gives
// the infinity or zero of its sign. `used` receives how many characters were taken (0 for none).
double readFloat(std::string_view text, std::size_t *used = nullptr);

// parseFloat, or throws ConversionError "'text' is not a valid floating point value".
double strToFloat(std::string_view text);

}  // namespace text
