#include "platform/report/NumberFormat.h"

#include "platform/text/NumberText.h"

#include <QLocale>
#include <cctype>
#include <cmath>
#include <string>

namespace report {
namespace {

const QLocale &usEnglish()
{
    static const QLocale locale(QLocale::English, QLocale::UnitedStates);
    return locale;
}

// Decimal rounding half away from zero; the small nudge undoes binary representation error
// (2.675 is stored as 2.67499999...). It stays far below half a unit, so that large amounts
// ($5,000,000.00) do not gain a cent; past 2^52 units a double holds no fraction to round.
double roundDecimal(double v, int decimals)
{
    static const double kPowers[] = {1, 10, 100, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};
    const double scale = decimals >= 0 && decimals < 10 ? kPowers[decimals] : std::pow(10.0, decimals);
    const double scaled = std::fabs(v) * scale;
    if (!(scaled < 4503599627370496.0))   // 2^52, and NaN
        return v;
    const double r = std::floor(scaled + 0.5 + std::min(1e-9 * std::max(1.0, scaled), 1e-6));
    return std::copysign(r / scale, v);
}

// US English fixed notation of a value already rounded, written directly: pages format every
// amount, and a locale object per amount costs more than the page's drawing.
std::string fixedRounded(double r, int decimals, bool grouped)
{
    if (!std::isfinite(r)) {
        QLocale l = usEnglish();
        l.setNumberOptions(grouped ? QLocale::DefaultNumberOptions : QLocale::OmitGroupSeparator);
        return l.toString(r, 'f', decimals).toStdString();
    }
    std::string s = text::formatFloat(r, text::FloatStyle::Fixed, decimals);
    if (s.starts_with('-') && s.find_first_of("123456789") == std::string::npos)
        s.erase(0, 1);   // no "-0.00"
    if (grouped) {
        const std::size_t digits = s.starts_with('-') ? 1 : 0;
        std::size_t end = s.find('.');
        if (end == std::string::npos)
            end = s.size();
        for (std::size_t at = end; at > digits + 3; at -= 3)
            s.insert(at - 3, 1, ',');
    }
    return s;
}

std::string fixed(double v, int decimals, bool grouped)
{
    return fixedRounded(roundDecimal(v, decimals), decimals, grouped);
}

}  // namespace

std::string formatNumber(std::string_view format, double value)
{
    std::string out;
    for (std::size_t i = 0; i < format.size(); ++i) {
        const char c = format[i];
        if (c != '%' || i + 1 >= format.size()) {
            out += c;
            continue;
        }
        if (format[i + 1] == '%') {
            out += '%';
            ++i;
            continue;
        }
        // %[width][.precision]type; the width is accepted and ignored, as the pages never pad.
        std::size_t j = i + 1;
        while (j < format.size() && std::isdigit(static_cast<unsigned char>(format[j])))
            ++j;
        int precision = -1;
        if (j < format.size() && format[j] == '.') {
            ++j;
            precision = 0;
            while (j < format.size() && std::isdigit(static_cast<unsigned char>(format[j])))
                precision = precision * 10 + (format[j++] - '0');
        }
        if (j >= format.size()) {
            out.append(format.substr(i));
            break;
        }
        const char type = format[j];
        std::string s;
        switch (type) {
        case 'm': {
            const int decimals = precision < 0 ? 2 : precision;
            const double rounded = roundDecimal(value, decimals);
            const std::string amount = fixedRounded(std::fabs(rounded), decimals, true);
            s = rounded < 0 ? "($" + amount + ")" : "$" + amount;
            break;
        }
        case 'f':
            s = fixed(value, precision < 0 ? 2 : precision, false);
            break;
        case 'n':
            s = fixed(value, precision < 0 ? 2 : precision, true);
            break;
        case 'd':
            s = std::to_string(static_cast<long long>(std::trunc(value)));
            break;
        default:
            out.append(format.substr(i, j - i + 1));
            i = j;
            continue;
        }
        out += s;
        i = j;
    }
    return out;
}

}  // namespace report
