#include "platform/paradox/Value.h"

#include "platform/text/NumberText.h"

#include <cmath>
#include <cstdio>

namespace paradox {

namespace {
// Day number 1 is 0001-01-01, which lies 719162 days before 1970-01-01.
constexpr std::int64_t kUnixEpochDay = 719163;

// Days since 1970-01-01 to a civil date (H. Hinnant's public-domain algorithm).
CivilDate civilFromUnixDays(std::int64_t z)
{
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t doe = z - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t y = yoe + era * 400;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    const std::int64_t d = doy - (153 * mp + 2) / 5 + 1;
    const std::int64_t m = mp < 10 ? mp + 3 : mp - 9;
    return {int(y + (m <= 2)), int(m), int(d)};
}

std::int64_t unixDaysFromCivil(std::int64_t y, unsigned m, unsigned d)
{
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yoe = y - era * 400;
    const std::int64_t doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}
} // namespace

CivilDate civilFromDayNumber(std::int64_t day)
{
    return civilFromUnixDays(day - kUnixEpochDay);
}

std::int64_t dayNumberFromCivil(int year, int month, int day)
{
    return unixDaysFromCivil(year, unsigned(month), unsigned(day)) + kUnixEpochDay;
}

std::string formatValue(FieldType type, const Value &value)
{
    if (value.isNull())
        return "<null>";
    char buf[64];
    switch (type) {
    case FieldType::Date: {
        const CivilDate c = civilFromDayNumber(value.integer());
        std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", c.year, c.month, c.day);
        return buf;
    }
    case FieldType::Time: {
        const std::int64_t ms = value.integer();
        std::snprintf(buf, sizeof buf, "%02lld:%02lld:%02lld.%03lld", (long long)(ms / 3600000),
                      (long long)(ms / 60000 % 60), (long long)(ms / 1000 % 60), (long long)(ms % 1000));
        return buf;
    }
    case FieldType::Timestamp: {
        const double ms = value.number();
        const std::int64_t whole = std::int64_t(std::floor(ms));
        std::int64_t day = whole / 86400000;
        std::int64_t inDay = whole % 86400000;
        if (inDay < 0) {
            inDay += 86400000;
            --day;
        }
        const CivilDate c = civilFromDayNumber(day);
        std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02lld:%02lld:%02lld.%03lld", c.year, c.month, c.day,
                      (long long)(inDay / 3600000), (long long)(inDay / 60000 % 60),
                      (long long)(inDay / 1000 % 60), (long long)(inDay % 1000));
        return buf;
    }
    case FieldType::Logical:
        return value.logical() ? "True" : "False";
    case FieldType::Number: case FieldType::Money:
        return text::formatFloat(value.number(), text::FloatStyle::General, 15);
    case FieldType::Short: case FieldType::Long: case FieldType::AutoInc:
        return std::to_string(value.integer());
    case FieldType::Alpha: case FieldType::Bcd:
        return value.text();
    case FieldType::Bytes: {
        std::string out;
        for (unsigned char ch : value.text()) {
            std::snprintf(buf, sizeof buf, "%02X", ch);
            out += buf;
        }
        return out;
    }
    default:
        if (value.isBlobRef())
            return "<blob " + std::to_string(value.blobRef().length) + " bytes>";
        if (value.isBlobData())
            return "<blob " + std::to_string(value.blobData().size()) + " bytes>";
        return "?";
    }
}

} // namespace paradox
