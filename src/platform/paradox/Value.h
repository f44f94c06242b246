// One field value of a row, typed by its field, with null told apart from zero and empty.
// Alpha, bytes and BCD text are kept as bytes (alpha in the table's code page, cp1252 here);
// blobs carry only where they are (BlobRef) and are loaded on demand through Table::readBlob.
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "platform/paradox/Field.h"

namespace paradox {

// Where a blob lives. A blob that fits the field's leader and has no .MB pointer lives in the
// record only; otherwise `offset`/`index` point into the .MB (index 0xFF: a block of its own).
struct BlobRef {
    std::uint32_t length = 0;
    std::uint32_t offset = 0;
    std::uint8_t index = 0;
    std::uint16_t modNumber = 0;
    std::string leader;         // the leading bytes kept in the record
    bool inRecord() const { return length <= leader.size() && offset == 0; }
    bool operator==(const BlobRef &) const = default;
};

struct CivilDate {
    int year = 0, month = 0, day = 0;
    bool operator==(const CivilDate &) const = default;
};

// Day numbers count from 1 = 1 January of the year 1 (proleptic Gregorian calendar).
CivilDate civilFromDayNumber(std::int64_t day);
std::int64_t dayNumberFromCivil(int year, int month, int day);

class Value {
public:
    Value() = default;  // null
    static Value null() { return Value(); }
    static Value text(std::string bytes) { Value v; v.m_data = std::move(bytes); return v; }
    static Value integer(std::int64_t i) { Value v; v.m_data = i; return v; }
    static Value number(double d) { Value v; v.m_data = d; return v; }
    static Value logical(bool b) { Value v; v.m_data = b; return v; }
    static Value blob(BlobRef ref) { Value v; v.m_data = std::move(ref); return v; }
    // Blob contents given by a writer (the bytes themselves, not a reference).
    static Value blobData(std::string bytes) { Value v; v.m_data = BlobBytes{std::move(bytes)}; return v; }

    bool isNull() const { return std::holds_alternative<std::monostate>(m_data); }
    bool isText() const { return std::holds_alternative<std::string>(m_data); }
    bool isInteger() const { return std::holds_alternative<std::int64_t>(m_data); }
    bool isNumber() const { return std::holds_alternative<double>(m_data); }
    bool isLogical() const { return std::holds_alternative<bool>(m_data); }
    bool isBlobRef() const { return std::holds_alternative<BlobRef>(m_data); }
    bool isBlobData() const { return std::holds_alternative<BlobBytes>(m_data); }

    // Alpha and bytes contents, BCD as decimal text ("-12.50"). Requires isText().
    const std::string &text() const { return std::get<std::string>(m_data); }
    // Short, long, autoincrement, date (day number), time (ms since midnight). Requires isInteger().
    std::int64_t integer() const { return std::get<std::int64_t>(m_data); }
    // Number, money, timestamp (ms since day 0). Requires isNumber().
    double number() const { return std::get<double>(m_data); }
    bool logical() const { return std::get<bool>(m_data); }
    const BlobRef &blobRef() const { return std::get<BlobRef>(m_data); }
    const std::string &blobData() const { return std::get<BlobBytes>(m_data).bytes; }

    bool operator==(const Value &) const = default;

    // Decoding into a row read before: text and a blob's leader keep the storage they have.
    void assignText(const char *bytes, std::size_t length)
    {
        if (auto *s = std::get_if<std::string>(&m_data))
            s->assign(bytes, length);
        else
            m_data = std::string(bytes, length);
    }
    void setNull() { m_data = std::monostate(); }
    void setInteger(std::int64_t i) { m_data = i; }
    void setNumber(double d) { m_data = d; }
    void setLogical(bool b) { m_data = b; }
    BlobRef &blobRefStorage()
    {
        if (!std::holds_alternative<BlobRef>(m_data))
            m_data = BlobRef();
        return std::get<BlobRef>(m_data);
    }

private:
    struct BlobBytes {
        std::string bytes;
        bool operator==(const BlobBytes &) const = default;
    };
    std::variant<std::monostate, std::string, std::int64_t, double, bool, BlobRef, BlobBytes> m_data;
};

// Text for people and tests: numbers with up to 15 significant digits, dates as yyyy-mm-dd,
// times as hh:mm:ss.mmm, logicals as True/False, blobs as "<blob n bytes>", nulls as "<null>".
std::string formatValue(FieldType type, const Value &value);

// The values of one row, in field order.
using Row = std::vector<Value>;

} // namespace paradox
