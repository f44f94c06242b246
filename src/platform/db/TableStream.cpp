#include "platform/db/TableStream.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <optional>

namespace tablestream {

namespace {

// Shared with docs/table-stream.md: changing any of these breaks files already written.
constexpr char kMagic[8] = {'C', 'P', 'M', 'E', 'M', 'T', 'B', 'L'};
constexpr std::uint16_t kVersion = 1;
constexpr std::uint32_t kMsPerDay = 86400000u;

// Field type codes as stored; fixed here so that reordering db::FieldType cannot change them.
constexpr std::array<std::pair<db::FieldType, std::uint8_t>, 17> kTypeCodes = {{
    {db::FieldType::Alpha, 1},    {db::FieldType::Number, 2},   {db::FieldType::Money, 3},
    {db::FieldType::Short, 4},    {db::FieldType::Long, 5},     {db::FieldType::AutoInc, 6},
    {db::FieldType::Bcd, 7},      {db::FieldType::Date, 8},     {db::FieldType::Time, 9},
    {db::FieldType::Timestamp, 10}, {db::FieldType::Logical, 11}, {db::FieldType::Bytes, 12},
    {db::FieldType::Memo, 13},    {db::FieldType::FmtMemo, 14}, {db::FieldType::Binary, 15},
    {db::FieldType::Graphic, 16}, {db::FieldType::Ole, 17},
}};

std::uint8_t codeOf(db::FieldType type)
{
    for (const auto& [t, code] : kTypeCodes)
        if (t == type)
            return code;
    throw FormatError("field type without a stream code");
}

std::optional<db::FieldType> typeOf(std::uint8_t code)
{
    for (const auto& [t, c] : kTypeCodes)
        if (c == code)
            return t;
    return std::nullopt;
}

class Writer {
public:
    void bytes(const void* p, std::size_t n) { m_out.append(static_cast<const char*>(p), n); }
    template <typename T>
    void le(T v)
    {
        std::uint8_t b[sizeof(T)];
        for (std::size_t i = 0; i < sizeof(T); ++i)
            b[i] = std::uint8_t(std::uint64_t(v) >> (8 * i));
        bytes(b, sizeof(T));
    }
    void f64(double d)
    {
        std::uint64_t bits;
        std::memcpy(&bits, &d, sizeof bits);
        le(bits);
    }
    void blob(std::string_view s)
    {
        if (s.size() > kMaxStreamBytes)
            throw FormatError("value too long for a table stream");
        le(std::uint32_t(s.size()));
        bytes(s.data(), s.size());
    }
    std::string take() { return std::move(m_out); }

private:
    std::string m_out;
};

class Reader {
public:
    explicit Reader(std::string_view in) : m_in(in) {}
    std::string_view take(std::size_t n)
    {
        if (n > m_in.size() - m_pos)
            throw FormatError("table stream ends early at byte " + std::to_string(m_pos));
        const std::string_view s = m_in.substr(m_pos, n);
        m_pos += n;
        return s;
    }
    template <typename T>
    T le()
    {
        const std::string_view s = take(sizeof(T));
        std::uint64_t v = 0;
        for (std::size_t i = 0; i < sizeof(T); ++i)
            v |= std::uint64_t(std::uint8_t(s[i])) << (8 * i);
        return T(v);
    }
    double f64()
    {
        const std::uint64_t bits = le<std::uint64_t>();
        double d;
        std::memcpy(&d, &bits, sizeof d);
        return d;
    }
    std::string_view blob() { return take(le<std::uint32_t>()); }
    std::size_t left() const { return m_in.size() - m_pos; }
    std::size_t pos() const { return m_pos; }

private:
    std::string_view m_in;
    std::size_t m_pos = 0;
};

void writeValue(Writer& w, const db::FieldDef& field, const db::Variant& v)
{
    if (v.isNull()) {
        w.le(std::uint8_t(0));
        return;
    }
    if (v.kind() != db::kindFor(field.type))
        throw FormatError("value of the wrong kind for field " + field.name);
    w.le(std::uint8_t(1));
    using K = db::Variant::Kind;
    switch (v.kind()) {
    case K::Bool: w.le(std::uint8_t(v.boolValue() ? 1 : 0)); break;
    case K::Int: w.le(std::uint64_t(v.intValue())); break;
    case K::Float: w.f64(v.floatValue()); break;
    case K::Text: w.blob(v.textValue()); break;
    case K::Bytes: w.blob(std::string_view(v.bytesValue().constData(), std::size_t(v.bytesValue().size()))); break;
    case K::Date: w.le(std::uint64_t(v.dateValue().toJulianDay())); break;
    case K::Time: w.le(std::uint32_t(v.timeValue().msecsSinceStartOfDay())); break;
    case K::DateTime:
        w.le(std::uint64_t(v.dateTimeValue().date().toJulianDay()));
        w.le(std::uint32_t(v.dateTimeValue().time().msecsSinceStartOfDay()));
        break;
    case K::Null: break;
    }
}

QTime timeOf(std::uint32_t ms)
{
    if (ms >= kMsPerDay)
        throw FormatError("time of day out of range");
    return QTime::fromMSecsSinceStartOfDay(int(ms));
}

QDate dateOf(std::int64_t julianDay)
{
    const QDate d = QDate::fromJulianDay(julianDay);
    if (!d.isValid())
        throw FormatError("date out of range");
    return d;
}

db::Variant readValue(Reader& r, const db::FieldDef& field)
{
    const std::uint8_t present = r.le<std::uint8_t>();
    if (present == 0)
        return {};
    if (present != 1)
        throw FormatError("bad value flag at byte " + std::to_string(r.pos() - 1));
    using K = db::Variant::Kind;
    switch (db::kindFor(field.type)) {
    case K::Bool: {
        const std::uint8_t b = r.le<std::uint8_t>();
        if (b > 1)
            throw FormatError("bad logical value");
        return db::Variant(b == 1);
    }
    case K::Int: return db::Variant(std::int64_t(r.le<std::uint64_t>()));
    case K::Float: return db::Variant(r.f64());
    case K::Text: return db::Variant(std::string(r.blob()));
    case K::Bytes: {
        const std::string_view s = r.blob();
        return db::Variant(QByteArray(s.data(), qsizetype(s.size())));
    }
    case K::Date: return db::Variant(dateOf(std::int64_t(r.le<std::uint64_t>())));
    case K::Time: return db::Variant(timeOf(r.le<std::uint32_t>()));
    case K::DateTime: {
        const QDate d = dateOf(std::int64_t(r.le<std::uint64_t>()));
        const QTime t = timeOf(r.le<std::uint32_t>());
        return db::Variant(QDateTime(d, t, Qt::UTC));
    }
    case K::Null: break;
    }
    throw FormatError("field kind without a stream form");
}

}  // namespace

std::string encode(const Table& table)
{
    if (table.fields.empty() || table.fields.size() > kMaxFields)
        throw FormatError("a table stream holds 1 to 255 fields");
    Writer w;
    w.bytes(kMagic, sizeof kMagic);
    w.le(kVersion);
    w.le(std::uint16_t(table.fields.size()));
    for (const db::FieldDef& f : table.fields) {
        if (f.name.empty() || f.name.size() > kMaxNameLength)
            throw FormatError("field name of 1 to 255 characters expected");
        w.le(std::uint8_t(f.name.size()));
        w.bytes(f.name.data(), f.name.size());
        w.le(codeOf(f.type));
        w.le(std::uint32_t(std::max(f.size, 0)));
    }
    w.le(std::uint32_t(table.rows.size()));
    for (const db::Row& row : table.rows) {
        if (row.size() != table.fields.size())
            throw FormatError("row does not match the fields");
        for (std::size_t i = 0; i < row.size(); ++i)
            writeValue(w, table.fields[i], row[i]);
    }
    std::string out = w.take();
    if (out.size() > kMaxStreamBytes)
        throw FormatError("table too large for a table stream");
    return out;
}

Table decode(std::string_view bytes)
{
    if (bytes.size() > kMaxStreamBytes)
        throw FormatError("table stream too large");
    Reader r(bytes);
    if (r.left() < sizeof kMagic || std::memcmp(r.take(sizeof kMagic).data(), kMagic, sizeof kMagic) != 0)
        throw FormatError("not a table stream");
    const std::uint16_t version = r.le<std::uint16_t>();
    if (version != kVersion)
        throw FormatError("table stream version " + std::to_string(version) + " is not supported");

    Table t;
    const std::uint16_t fieldCount = r.le<std::uint16_t>();
    if (fieldCount == 0 || fieldCount > kMaxFields)
        throw FormatError("bad field count");
    for (std::uint16_t i = 0; i < fieldCount; ++i) {
        db::FieldDef f;
        const std::uint8_t nameLength = r.le<std::uint8_t>();
        if (nameLength == 0)
            throw FormatError("empty field name");
        f.name = std::string(r.take(nameLength));
        const auto type = typeOf(r.le<std::uint8_t>());
        if (!type)
            throw FormatError("unknown field type of field " + f.name);
        f.type = *type;
        const std::uint32_t size = r.le<std::uint32_t>();
        if (size > 0xFFFFu)
            throw FormatError("bad size of field " + f.name);
        f.size = int(size);
        t.fields.push_back(std::move(f));
    }
    const std::uint32_t rowCount = r.le<std::uint32_t>();
    // Every value takes at least its flag byte: a count the bytes left cannot hold is damage,
    // caught before anything is reserved for it.
    if (std::uint64_t(rowCount) * fieldCount > r.left())
        throw FormatError("row count past the end of the stream");
    t.rows.reserve(rowCount);
    for (std::uint32_t n = 0; n < rowCount; ++n) {
        db::Row row;
        row.reserve(fieldCount);
        for (const db::FieldDef& f : t.fields)
            row.push_back(readValue(r, f));
        t.rows.push_back(std::move(row));
    }
    if (r.left() != 0)
        throw FormatError("bytes after the last row");
    return t;
}

}  // namespace tablestream
