#include "platform/report/NumberFormat.h"

#include <QLocale>
#include <QRegularExpression>
#include <cctype>
#include <cmath>

namespace report {
namespace {

const QLocale &usEnglish()
{
    static const QLocale locale(QLocale::English, QLocale::UnitedStates);
    return locale;
}

// Decimal rounding half away from zero; the small nudge undoes binary representation error
// (2.675 is stored as 2.67499999...).
double roundDecimal(double v, int decimals)
{
    const double scale = std::pow(10.0, decimals);
    const double scaled = std::fabs(v) * scale;
    double r = std::floor(scaled + 0.5 + 1e-9 * std::max(1.0, scaled));
    return std::copysign(r / scale, v);
}

QString fixed(double v, int decimals, bool grouped)
{
    QLocale l = usEnglish();
    l.setNumberOptions(grouped ? QLocale::DefaultNumberOptions : QLocale::OmitGroupSeparator);
    QString s = l.toString(roundDecimal(v, decimals), 'f', decimals);
    if (s.startsWith('-') && s.count(QRegularExpression(QStringLiteral("[1-9]"))) == 0)
        s.remove(0, 1);   // no "-0.00"
    return s;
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
        QString s;
        switch (type) {
        case 'm': {
            const int decimals = precision < 0 ? 2 : precision;
            const QString amount = fixed(std::fabs(value), decimals, true);
            const bool negative = roundDecimal(value, decimals) < 0;
            s = negative ? "($" + amount + ")" : "$" + amount;
            break;
        }
        case 'f':
            s = fixed(value, precision < 0 ? 2 : precision, false);
            break;
        case 'n':
            s = fixed(value, precision < 0 ? 2 : precision, true);
            break;
        case 'd':
            s = QString::number(static_cast<long long>(std::trunc(value)));
            break;
        default:
            out.append(format.substr(i, j - i + 1));
            i = j;
            continue;
        }
        out += s.toStdString();
        i = j;
    }
    return out;
}

}  // namespace report
