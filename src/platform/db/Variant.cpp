#include "platform/db/Variant.h"

#include "platform/db/DbError.h"
#include "platform/text/NumberText.h"

#include <cmath>
#include <limits>

namespace db {

namespace {

std::string quoted(const FieldDef &field) { return "'" + field.name + "'"; }

[[noreturn]] void mismatch(const FieldDef &field, const Variant &value)
{
    throw EDatabaseError("Invalid value " + (value.kind() == Variant::Kind::Bytes
                                                 ? std::string("(binary data)")
                                                 : "'" + toText(value) + "'")
                         + " for field " + quoted(field) + " of type "
                         + fieldTypeName(field.type));
}

std::string twoDigits(int n)
{
    std::string s = std::to_string(n);
    return s.size() < 2 ? "0" + s : s;
}

std::string usTime(QTime t)
{
    int h = t.hour() % 12;
    if (h == 0)
        h = 12;
    return std::to_string(h) + ":" + twoDigits(t.minute()) + ":" + twoDigits(t.second())
           + (t.hour() < 12 ? " AM" : " PM");
}

std::string isoDate(QDate d) { return d.toString(QStringLiteral("yyyy-MM-dd")).toStdString(); }

std::string isoTime(QTime t)
{
    return t.toString(t.msec() ? QStringLiteral("HH:mm:ss.zzz") : QStringLiteral("HH:mm:ss"))
        .toStdString();
}

std::string_view trimmed(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

QString qs(std::string_view s) { return QString::fromLatin1(s.data(), qsizetype(s.size())); }

const QDate kDayZero(1899, 12, 30);

std::int64_t roundToInt(double d)
{
    const double r = std::round(d);
    if (!(r >= double(std::numeric_limits<std::int64_t>::min())
          && r <= double(std::numeric_limits<std::int64_t>::max())))
        throw EDatabaseError(text::floatToStr(d) + " is not a valid integer value");
    return std::int64_t(r);
}

} // namespace

Variant::Variant(const QDateTime &dt) : m_data(QDateTime(dt.date(), dt.time(), Qt::UTC)) {}

bool isBlob(FieldType type)
{
    switch (type) {
    case FieldType::Memo: case FieldType::FmtMemo: case FieldType::Binary:
    case FieldType::Graphic: case FieldType::Ole:
        return true;
    default:
        return false;
    }
}

bool isInteger(FieldType type)
{
    return type == FieldType::Short || type == FieldType::Long || type == FieldType::AutoInc;
}

bool isNumeric(FieldType type)
{
    return isInteger(type) || type == FieldType::Number || type == FieldType::Money
           || type == FieldType::Bcd;
}

const char *fieldTypeName(FieldType type)
{
    switch (type) {
    case FieldType::Alpha: return "Alpha";
    case FieldType::Number: return "Number";
    case FieldType::Money: return "Money";
    case FieldType::Short: return "Short";
    case FieldType::Long: return "Long Integer";
    case FieldType::AutoInc: return "Autoincrement";
    case FieldType::Bcd: return "BCD";
    case FieldType::Date: return "Date";
    case FieldType::Time: return "Time";
    case FieldType::Timestamp: return "Timestamp";
    case FieldType::Logical: return "Logical";
    case FieldType::Bytes: return "Bytes";
    case FieldType::Memo: return "Memo";
    case FieldType::FmtMemo: return "Formatted Memo";
    case FieldType::Binary: return "Binary";
    case FieldType::Graphic: return "Graphic";
    case FieldType::Ole: return "OLE";
    }
    return "?";
}

Variant::Kind kindFor(FieldType type)
{
    switch (type) {
    case FieldType::Alpha: case FieldType::Memo:
        return Variant::Kind::Text;
    case FieldType::Number: case FieldType::Money: case FieldType::Bcd:
        return Variant::Kind::Float;
    case FieldType::Short: case FieldType::Long: case FieldType::AutoInc:
        return Variant::Kind::Int;
    case FieldType::Date: return Variant::Kind::Date;
    case FieldType::Time: return Variant::Kind::Time;
    case FieldType::Timestamp: return Variant::Kind::DateTime;
    case FieldType::Logical: return Variant::Kind::Bool;
    case FieldType::Bytes: case FieldType::FmtMemo: case FieldType::Binary:
    case FieldType::Graphic: case FieldType::Ole:
        return Variant::Kind::Bytes;
    }
    return Variant::Kind::Null;
}

QDate parseDate(std::string_view textIn)
{
    const QString t = qs(trimmed(textIn));
    QDate d = QDate::fromString(t, QStringLiteral("yyyy-MM-dd"));
    if (!d.isValid())
        d = QDate::fromString(t, QStringLiteral("M/d/yyyy"));
    return d;
}

QTime parseTime(std::string_view textIn)
{
    const QString t = qs(trimmed(textIn));
    for (const auto &format : {QStringLiteral("HH:mm:ss.zzz"), QStringLiteral("HH:mm:ss"),
                               QStringLiteral("HH:mm"), QStringLiteral("h:mm:ss AP"),
                               QStringLiteral("h:mm AP")}) {
        const QTime time = QTime::fromString(t, format);
        if (time.isValid())
            return time;
    }
    return {};
}

QDateTime parseDateTime(std::string_view textIn)
{
    const std::string_view t = trimmed(textIn);
    const auto gap = t.find_first_of(" T");
    if (gap == std::string_view::npos) {
        const QDate d = parseDate(t);
        return d.isValid() ? QDateTime(d, QTime(0, 0), Qt::UTC) : QDateTime();
    }
    const QDate d = parseDate(t.substr(0, gap));
    const QTime time = parseTime(t.substr(gap + 1));
    return d.isValid() && time.isValid() ? QDateTime(d, time, Qt::UTC) : QDateTime();
}

std::string isoText(const Variant &value)
{
    switch (value.kind()) {
    case Variant::Kind::Date: return isoDate(value.dateValue());
    case Variant::Kind::Time: return isoTime(value.timeValue());
    case Variant::Kind::DateTime:
        return isoDate(value.dateTimeValue().date()) + " " + isoTime(value.dateTimeValue().time());
    default: return toText(value);
    }
}

std::string toText(const Variant &value)
{
    switch (value.kind()) {
    case Variant::Kind::Null: return {};
    case Variant::Kind::Bool: return value.boolValue() ? "True" : "False";
    case Variant::Kind::Int: return std::to_string(value.intValue());
    case Variant::Kind::Float: return text::floatToStr(value.floatValue());
    case Variant::Kind::Text: return value.textValue();
    case Variant::Kind::Date: return shortDateText(value.dateValue());
    case Variant::Kind::Time: return usTime(value.timeValue());
    case Variant::Kind::DateTime: {
        const QDateTime &dt = value.dateTimeValue();
        // A timestamp at midnight reads as its date alone, as the platform writes it.
        return dt.time() == QTime(0, 0) ? shortDateText(dt.date())
                                        : shortDateText(dt.date()) + " " + usTime(dt.time());
    }
    case Variant::Kind::Bytes: return value.bytesValue().toStdString();
    }
    return {};
}

double toFloat(const Variant &value)
{
    switch (value.kind()) {
    case Variant::Kind::Null: return 0;
    case Variant::Kind::Bool: return value.boolValue() ? 1 : 0;
    case Variant::Kind::Int: return double(value.intValue());
    case Variant::Kind::Float: return value.floatValue();
    case Variant::Kind::Text:
        try {
            return text::strToFloat(value.textValue());
        } catch (const text::ConversionError &e) {
            throw EDatabaseError(e.what());
        }
    case Variant::Kind::Date: return double(kDayZero.daysTo(value.dateValue()));
    case Variant::Kind::Time: return value.timeValue().msecsSinceStartOfDay() / 86400000.0;
    case Variant::Kind::DateTime: {
        const QDateTime &dt = value.dateTimeValue();
        return double(kDayZero.daysTo(dt.date())) + dt.time().msecsSinceStartOfDay() / 86400000.0;
    }
    case Variant::Kind::Bytes: break;
    }
    throw EDatabaseError("Binary data is not a number");
}

std::int64_t toInt(const Variant &value)
{
    switch (value.kind()) {
    case Variant::Kind::Int: return value.intValue();
    case Variant::Kind::Text: {
        const std::string_view t = trimmed(value.textValue());
        std::int64_t result = 0;
        bool negative = false;
        std::size_t i = 0;
        if (i < t.size() && (t[i] == '-' || t[i] == '+'))
            negative = t[i++] == '-';
        if (i == t.size())
            throw EDatabaseError("'" + value.textValue() + "' is not a valid integer value");
        for (; i < t.size(); ++i) {
            if (t[i] < '0' || t[i] > '9' || result > (std::numeric_limits<std::int64_t>::max() - 9) / 10)
                throw EDatabaseError("'" + value.textValue() + "' is not a valid integer value");
            result = result * 10 + (t[i] - '0');
        }
        return negative ? -result : result;
    }
    default: return roundToInt(toFloat(value));
    }
}

bool toBool(const Variant &value)
{
    switch (value.kind()) {
    case Variant::Kind::Null: return false;
    case Variant::Kind::Bool: return value.boolValue();
    case Variant::Kind::Text: {
        const std::string_view t = trimmed(value.textValue());
        return !t.empty() && (t[0] == 'T' || t[0] == 't' || t[0] == 'Y' || t[0] == 'y');
    }
    default: return toFloat(value) != 0;
    }
}

QDateTime toDateTime(const Variant &value)
{
    switch (value.kind()) {
    case Variant::Kind::Null: return {};
    case Variant::Kind::Date: return QDateTime(value.dateValue(), QTime(0, 0), Qt::UTC);
    case Variant::Kind::Time: return QDateTime(kDayZero, value.timeValue(), Qt::UTC);
    case Variant::Kind::DateTime: return value.dateTimeValue();
    case Variant::Kind::Text: {
        const QDateTime dt = parseDateTime(value.textValue());
        if (!dt.isValid())
            throw EDatabaseError("'" + value.textValue() + "' is not a valid date and time");
        return dt;
    }
    default: {
        const double days = toFloat(value);
        const double whole = std::floor(days);
        const auto ms = std::int64_t(std::llround((days - whole) * 86400000.0));
        return QDateTime(kDayZero.addDays(std::int64_t(whole)), QTime(0, 0), Qt::UTC).addMSecs(ms);
    }
    }
}

int compareValues(const Variant &a, const Variant &b)
{
    auto sign = [](auto x, auto y) { return x < y ? -1 : (y < x ? 1 : 0); };
    if (a.isNull() || b.isNull())
        return int(b.isNull()) == int(a.isNull()) ? 0 : (a.isNull() ? -1 : 1);
    const auto ka = a.kind(), kb = b.kind();
    if (ka != kb) {
        if ((ka == Variant::Kind::Int || ka == Variant::Kind::Float)
            && (kb == Variant::Kind::Int || kb == Variant::Kind::Float))
            return sign(toFloat(a), toFloat(b));
        return sign(int(ka), int(kb));
    }
    switch (ka) {
    case Variant::Kind::Null: return 0;
    case Variant::Kind::Bool: return sign(a.boolValue(), b.boolValue());
    case Variant::Kind::Int: return sign(a.intValue(), b.intValue());
    case Variant::Kind::Float: return sign(a.floatValue(), b.floatValue());
    case Variant::Kind::Text: {
        const int c = a.textValue().compare(b.textValue());   // char_traits<char> compares as unsigned
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    case Variant::Kind::Date: return sign(a.dateValue(), b.dateValue());
    case Variant::Kind::Time: return sign(a.timeValue(), b.timeValue());
    case Variant::Kind::DateTime: return sign(a.dateTimeValue(), b.dateTimeValue());
    case Variant::Kind::Bytes: return sign(a.bytesValue(), b.bytesValue());
    }
    return 0;
}

Variant coerceToField(const FieldDef &field, const Variant &value)
{
    if (value.isNull())
        return value;
    const Variant::Kind want = kindFor(field.type);
    if (value.kind() == want && want != Variant::Kind::Int)
        return value;
    switch (want) {
    case Variant::Kind::Text:
        if (value.kind() == Variant::Kind::Bytes)
            return Variant(value.bytesValue().toStdString());
        return Variant(toText(value));
    case Variant::Kind::Bytes:
        if (value.kind() == Variant::Kind::Text)
            return Variant(QByteArray::fromStdString(value.textValue()));
        mismatch(field, value);
    case Variant::Kind::Float:
        if (value.kind() == Variant::Kind::Int)
            return Variant(double(value.intValue()));
        if (value.kind() == Variant::Kind::Text) {
            if (auto d = text::parseFloat(value.textValue()))
                return Variant(*d);
        }
        mismatch(field, value);
    case Variant::Kind::Int: {
        std::int64_t i = 0;
        if (value.kind() == Variant::Kind::Int) {
            i = value.intValue();
        } else if (value.kind() == Variant::Kind::Float
                   && value.floatValue() == std::trunc(value.floatValue())
                   && std::abs(value.floatValue()) < 1e18) {
            i = std::int64_t(value.floatValue());
        } else if (value.kind() == Variant::Kind::Text) {
            try {
                i = toInt(value);
            } catch (const EDatabaseError &) {
                mismatch(field, value);
            }
        } else {
            mismatch(field, value);
        }
        const std::int64_t limit = field.type == FieldType::Short ? 32767 : 2147483647;
        if (i > limit || i < -limit - 1)
            mismatch(field, value);
        return Variant(i);
    }
    case Variant::Kind::Bool:
        if (value.kind() == Variant::Kind::Text) {
            const QString t = qs(trimmed(value.textValue())).toLower();
            if (t == QLatin1String("true"))
                return Variant(true);
            if (t == QLatin1String("false"))
                return Variant(false);
        }
        mismatch(field, value);
    case Variant::Kind::Date:
        if (value.kind() == Variant::Kind::DateTime)
            return Variant(value.dateTimeValue().date());
        if (value.kind() == Variant::Kind::Text) {
            const QDateTime dt = parseDateTime(value.textValue());
            if (dt.isValid())
                return Variant(dt.date());
        }
        mismatch(field, value);
    case Variant::Kind::Time:
        if (value.kind() == Variant::Kind::DateTime)
            return Variant(value.dateTimeValue().time());
        if (value.kind() == Variant::Kind::Text) {
            const QTime t = parseTime(value.textValue());
            if (t.isValid())
                return Variant(t);
        }
        mismatch(field, value);
    case Variant::Kind::DateTime:
        if (value.kind() == Variant::Kind::Date)
            return Variant(QDateTime(value.dateValue(), QTime(0, 0), Qt::UTC));
        if (value.kind() == Variant::Kind::Text) {
            const QDateTime dt = parseDateTime(value.textValue());
            if (dt.isValid())
                return Variant(dt);
        }
        mismatch(field, value);
    case Variant::Kind::Null:
        break;
    }
    mismatch(field, value);
}

std::string shortDateText(QDate date)
{
    if (!date.isValid())
        return {};
    return std::to_string(date.month()) + "/" + std::to_string(date.day()) + "/"
           + std::to_string(date.year());
}

} // namespace db
