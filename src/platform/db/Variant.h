// Field kinds of a table and one typed field value with null told apart from zero and empty.
// Each field kind holds one value kind (see kindFor): text in cp1252 bytes, whole numbers as
// 64-bit integers, floating numbers (number, money, BCD) as double, dates and times as Qt
// values. A timestamp carries no time zone: it is kept as a QDateTime in UTC so that no
// daylight-saving rule can move or refuse it.
#pragma once

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QTime>

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

namespace db {

// The field kinds of a Paradox table.
enum class FieldType {
    Alpha, Number, Money, Short, Long, AutoInc, Bcd, Date, Time, Timestamp, Logical, Bytes,
    Memo, FmtMemo, Binary, Graphic, Ole,
};

struct FieldDef {
    std::string name;   // cp1252, as the table spells it
    FieldType type = FieldType::Alpha;
    int size = 0;       // alpha and bytes width; informative for the others
};

bool isBlob(FieldType type);      // memo, formatted memo, binary, graphic, OLE
bool isNumeric(FieldType type);   // number, money, BCD, short, long, autoincrement
bool isInteger(FieldType type);   // short, long, autoincrement
const char *fieldTypeName(FieldType type);

class Variant {
public:
    enum class Kind { Null, Bool, Int, Float, Text, Date, Time, DateTime, Bytes };

    Variant() = default;
    Variant(bool b) : m_data(b) {}
    template <typename T>
        requires(std::is_integral_v<T> && !std::is_same_v<T, bool>)
    Variant(T i) : m_data(std::int64_t(i)) {}
    Variant(double d) : m_data(d) {}
    Variant(std::string s) : m_data(std::move(s)) {}
    Variant(const char *s) : m_data(std::string(s)) {}
    Variant(QDate d) : m_data(d) {}
    Variant(QTime t) : m_data(t) {}
    // Keeps the date and the wall-clock time; the zone of `dt` is dropped.
    Variant(const QDateTime &dt);
    Variant(QByteArray bytes) : m_data(std::move(bytes)) {}

    Kind kind() const { return Kind(m_data.index()); }
    bool isNull() const { return kind() == Kind::Null; }

    // Require the matching kind.
    bool boolValue() const { return std::get<bool>(m_data); }
    std::int64_t intValue() const { return std::get<std::int64_t>(m_data); }
    double floatValue() const { return std::get<double>(m_data); }
    const std::string &textValue() const { return std::get<std::string>(m_data); }
    QDate dateValue() const { return std::get<QDate>(m_data); }
    QTime timeValue() const { return std::get<QTime>(m_data); }
    const QDateTime &dateTimeValue() const { return std::get<QDateTime>(m_data); }
    const QByteArray &bytesValue() const { return std::get<QByteArray>(m_data); }

    bool operator==(const Variant &other) const { return m_data == other.m_data; }

private:
    std::variant<std::monostate, bool, std::int64_t, double, std::string, QDate, QTime,
                 QDateTime, QByteArray>
        m_data;
};

using Row = std::vector<Variant>;

// The value kind a field of this type holds.
Variant::Kind kindFor(FieldType type);

// `value` converted to the kind `field` holds, as an assignment to the field converts it:
// numbers between the numeric kinds (whole kinds refuse fractions and values out of their
// range), text parsed as a number, date, time or logical ("True"/"False"), dates and times in
// ISO form ("2026-12-14", "13:05:00", "2026-12-14 13:05:00") or the short US form
// ("12/14/2026"), a timestamp cut to its date for a date field. Null stays null.
// Throws EDatabaseError naming the field when the value does not fit.
Variant coerceToField(const FieldDef &field, const Variant &value);

// Read conversions as the application's field accessors make them. Null reads as "", 0,
// false, or an invalid date-time. Throws EDatabaseError when a text is not a number or date.
std::string toText(const Variant &value);   // dates "12/14/2026", times "1:05:00 PM"
// The program's short date, as a date field reads: "12/14/2026", whatever the user's locale;
// an invalid date is empty.
std::string shortDateText(QDate date);
std::int64_t toInt(const Variant &value);   // floats rounded half away from zero
double toFloat(const Variant &value);
bool toBool(const Variant &value);          // text: first letter T or Y, any case
QDateTime toDateTime(const Variant &value); // a date at midnight, a time on 1899-12-30

// Order of two values of the same kind (int and float compare as numbers): negative, 0 or
// positive. Text compares byte by byte, so case counts. Null sorts first.
int compareValues(const Variant &a, const Variant &b);

// ISO texts: "2026-12-14", "13:05:00" (".250" added when there are milliseconds),
// "2026-12-14 13:05:00". These sort and compare in time order as plain text.
std::string isoText(const Variant &value);
// Date/time from ISO or short US text; invalid when the text is neither.
QDate parseDate(std::string_view text);
QTime parseTime(std::string_view text);
QDateTime parseDateTime(std::string_view text);

} // namespace db
