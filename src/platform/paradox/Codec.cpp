#include "platform/paradox/Codec_p.h"

#include <cmath>
#include <limits>

#include "platform/paradox/Error.h"

namespace paradox::detail {

namespace {

std::uint64_t loadBe(const std::uint8_t *p, int n)
{
    std::uint64_t v = 0;
    for (int i = 0; i < n; ++i)
        v = (v << 8) | p[i];
    return v;
}

void storeBe(std::uint8_t *p, int n, std::uint64_t v)
{
    for (int i = n - 1; i >= 0; --i) {
        p[i] = std::uint8_t(v);
        v >>= 8;
    }
}

std::int64_t decodeInt(const std::uint8_t *p, int n)
{
    const std::uint64_t sign = std::uint64_t(1) << (n * 8 - 1);
    std::uint64_t raw = loadBe(p, n) ^ sign;
    // Sign-extend the n-byte two's complement value.
    if (raw & sign)
        raw |= ~((sign << 1) - 1);
    return std::int64_t(raw);
}

void encodeInt(std::int64_t v, std::uint8_t *p, int n)
{
    const std::uint64_t sign = std::uint64_t(1) << (n * 8 - 1);
    storeBe(p, n, (std::uint64_t(v) ^ sign) & (n == 8 ? ~0ull : ((sign << 1) - 1)));
}

double decodeDouble(const std::uint8_t *p)
{
    std::uint64_t raw = loadBe(p, 8);
    const std::uint64_t sign = std::uint64_t(1) << 63;
    raw = (raw & sign) ? (raw ^ sign) : ~raw;
    double d;
    std::memcpy(&d, &raw, 8);
    return d;
}

void encodeDouble(double d, std::uint8_t *p)
{
    std::uint64_t raw;
    std::memcpy(&raw, &d, 8);
    const std::uint64_t sign = std::uint64_t(1) << 63;
    raw = (raw & sign) ? ~raw : (raw ^ sign);
    storeBe(p, 8, raw);
}

std::optional<Value> decodeBcd(const Field &field, const std::uint8_t *p)
{
    const bool positive = p[0] & 0x80;
    const int decimals = p[0] & 0x3F;
    if (decimals > 32)
        return std::nullopt;
    // The engine's blank: no digits and the sign bit clear (whatever decimals byte 0 keeps).
    if (!positive && allZero(p + 1, 16))
        return Value();
    // Digits past the field's decimals are not part of the value; the engine leaves any
    // nibble there.
    const int significant = 34 - decimals + std::min(decimals, std::max(field.decimals, 0));
    const int flip = positive ? 0 : 0x0F;
    std::string intPart, fracPart;
    for (int i = 2; i < significant; ++i) {
        const int nibble = ((i % 2) ? (p[i / 2] & 0x0F) : (p[i / 2] >> 4)) ^ flip;
        if (nibble > 9)
            return std::nullopt;
        if (i < 34 - decimals) {
            if (!intPart.empty() || nibble != 0)
                intPart += char('0' + nibble);
        } else {
            fracPart += char('0' + nibble);
        }
    }
    if (intPart.empty())
        intPart = "0";
    std::string text;
    const bool zero = intPart == "0" && fracPart.find_first_not_of('0') == std::string::npos;
    if (!positive && !zero)
        text = "-";
    text += intPart;
    if (!fracPart.empty())
        text += "." + fracPart;
    return Value::text(text);
}

[[noreturn]] void misfit(const Field &field, const std::string &why)
{
    throw Error(Error::Kind::InvalidArgument, std::string(), "field \"" + field.name + "\": " + why);
}

} // namespace

void encodeShort(std::int16_t v, std::uint8_t *p) { encodeInt(v, p, 2); }
std::int16_t decodeShort(const std::uint8_t *p) { return std::int16_t(decodeInt(p, 2)); }

bool encodeBcd(const std::string &text, int decimals, std::uint8_t *p)
{
    if (decimals < 0 || decimals > 32)
        return false;
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    std::string intDigits, fracDigits;
    bool point = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '.' && !point) {
            point = true;
        } else if (c >= '0' && c <= '9') {
            (point ? fracDigits : intDigits) += c;
        } else {
            return false;
        }
    }
    if (intDigits.empty() && fracDigits.empty())
        return false;
    intDigits.erase(0, std::min(intDigits.find_first_not_of('0'), intDigits.size()));
    if (int(intDigits.size()) > 32 - decimals)
        return false;
    if (int(fracDigits.size()) > decimals) {
        // More decimals than the field keeps: only trailing zeros may go.
        if (fracDigits.find_first_not_of('0', decimals) != std::string::npos)
            return false;
        fracDigits.resize(decimals);
    }
    fracDigits.resize(decimals, '0');
    const std::string digits = std::string(32 - decimals - intDigits.size(), '0') + intDigits + fracDigits;
    if (digits.find_first_not_of('0') == std::string::npos)
        negative = false;
    const int flip = negative ? 0x0F : 0;
    std::memset(p, 0, 17);
    p[0] = std::uint8_t((negative ? 0x00 : 0x80) | decimals);
    for (int n = 0; n < 32; ++n) {
        const int nibble = (digits[n] - '0') ^ flip;
        const int idx = n + 2;
        if (idx % 2)
            p[idx / 2] |= std::uint8_t(nibble);
        else
            p[idx / 2] |= std::uint8_t(nibble << 4);
    }
    return true;
}

std::optional<Value> decodeField(const Field &field, const std::uint8_t *p)
{
    const int n = field.size;
    switch (field.type) {
    case FieldType::Alpha: {
        if (p[0] == 0)
            return Value();
        const void *nul = std::memchr(p, 0, n);
        const int len = nul ? int(static_cast<const std::uint8_t *>(nul) - p) : n;
        return Value::text(std::string(reinterpret_cast<const char *>(p), len));
    }
    case FieldType::Bytes:
        if (allZero(p, n))
            return Value();
        return Value::text(std::string(reinterpret_cast<const char *>(p), n));
    case FieldType::Short: case FieldType::Long: case FieldType::AutoInc: case FieldType::Date:
    case FieldType::Time:
        if (allZero(p, n))
            return Value();
        return Value::integer(decodeInt(p, n));
    case FieldType::Number: case FieldType::Money: case FieldType::Timestamp:
        if (allZero(p, 8))
            return Value();
        return Value::number(decodeDouble(p));
    case FieldType::Logical:
        if (p[0] == 0)
            return Value();
        return Value::logical((p[0] & 0x7F) != 0);
    case FieldType::Bcd:
        if (allZero(p, 17))
            return Value();
        return decodeBcd(field, p);
    case FieldType::Memo: case FieldType::Binary: case FieldType::FormattedMemo: case FieldType::Ole:
    case FieldType::Graphic: {
        const int leader = n - 10;
        const std::uint8_t *tail = p + leader;
        BlobRef ref;
        const std::uint32_t where = le32(tail);
        ref.length = le32(tail + 4);
        ref.modNumber = le16(tail + 8);
        ref.offset = where & 0xFFFFFF00u;
        ref.index = std::uint8_t(where & 0xFF);
        if (ref.length == 0)
            return Value();
        ref.leader.assign(reinterpret_cast<const char *>(p), std::min<std::uint32_t>(ref.length, std::uint32_t(leader)));
        return Value::blob(std::move(ref));
    }
    }
    return std::nullopt;
}

namespace {

// decodeField into a value of a row read before: text fields keep their storage, so a scan
// allocates nothing per row once its row has grown.
// Same values as decodeField; false (and a null value) for bytes no value of the type has.
bool decodeFieldInto(const Field &field, const std::uint8_t *p, Value &out)
{
    const int n = field.size;
    switch (field.type) {
    case FieldType::Alpha: {
        if (p[0] == 0) {
            out.setNull();
            return true;
        }
        const void *nul = std::memchr(p, 0, std::size_t(n));
        const std::size_t len = nul ? std::size_t(static_cast<const std::uint8_t *>(nul) - p) : std::size_t(n);
        out.assignText(reinterpret_cast<const char *>(p), len);
        return true;
    }
    case FieldType::Short: case FieldType::Long: case FieldType::AutoInc: case FieldType::Date:
    case FieldType::Time:
        if (allZero(p, n))
            out.setNull();
        else
            out.setInteger(decodeInt(p, n));
        return true;
    case FieldType::Number: case FieldType::Money: case FieldType::Timestamp:
        if (allZero(p, 8))
            out.setNull();
        else
            out.setNumber(decodeDouble(p));
        return true;
    case FieldType::Logical:
        if (p[0] == 0)
            out.setNull();
        else
            out.setLogical((p[0] & 0x7F) != 0);
        return true;
    case FieldType::Memo: case FieldType::Binary: case FieldType::FormattedMemo: case FieldType::Ole:
    case FieldType::Graphic: {
        const int leader = n - 10;
        const std::uint8_t *tail = p + leader;
        const std::uint32_t where = le32(tail);
        const std::uint32_t length = le32(tail + 4);
        if (length == 0) {
            out.setNull();
            return true;
        }
        BlobRef &ref = out.blobRefStorage();
        ref.length = length;
        ref.modNumber = le16(tail + 8);
        ref.offset = where & 0xFFFFFF00u;
        ref.index = std::uint8_t(where & 0xFF);
        ref.leader.assign(reinterpret_cast<const char *>(p), std::min<std::uint32_t>(length, std::uint32_t(leader)));
        return true;
    }
    default:
        break;
    }
    auto v = decodeField(field, p);
    if (!v) {
        out.setNull();
        return false;
    }
    out = std::move(*v);
    return true;
}

void undecodable(const Field &field, int index, const std::string &file, int *badField)
{
    if (!badField)
        throw Error(Error::Kind::Corrupt, file, "field \"" + field.name + "\" holds bytes no " + describe(field) + " value has");
    if (*badField < 0)
        *badField = index;
}

}  // namespace

void decodeRecordInto(const std::vector<Field> &fields, const std::uint8_t *record, Row &row, const std::string &file,
                      int *badField)
{
    row.resize(fields.size());
    int pos = 0;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (!decodeFieldInto(fields[i], record + pos, row[i]))
            undecodable(fields[i], int(i), file, badField);
        pos += fields[i].size;
    }
}

void decodeFieldsInto(const std::vector<Field> &fields, const std::vector<bool> &wanted, const std::uint8_t *record,
                      Row &row, const std::string &file, int *badField)
{
    row.resize(fields.size());
    int pos = 0;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i < wanted.size() && wanted[i]) {
            if (!decodeFieldInto(fields[i], record + pos, row[i]))
                undecodable(fields[i], int(i), file, badField);
        } else
            row[i] = Value();
        pos += fields[i].size;
    }
}

void encodeField(const Field &field, const Value &value, std::uint8_t *p)
{
    const int n = field.size;
    std::memset(p, 0, n);
    if (value.isNull())
        return;
    switch (field.type) {
    case FieldType::Alpha:
    case FieldType::Bytes: {
        if (!value.isText())
            misfit(field, "expects text");
        const std::string &s = value.text();
        if (int(s.size()) > n)
            misfit(field, "text longer than " + std::to_string(n) + " characters");
        if (field.type == FieldType::Alpha && s.find('\0') != std::string::npos)
            misfit(field, "text holds a zero byte");
        std::memcpy(p, s.data(), s.size());
        return;
    }
    case FieldType::Short: case FieldType::Long: case FieldType::AutoInc: case FieldType::Date:
    case FieldType::Time: {
        if (!value.isInteger())
            misfit(field, "expects an integer");
        const std::int64_t v = value.integer();
        const std::int64_t lim = n == 2 ? 32767 : std::numeric_limits<std::int32_t>::max();
        // The lowest value of the width would encode as all zero bytes, which means null.
        if (v > lim || v < -lim)
            misfit(field, "value out of range");
        encodeInt(v, p, n);
        return;
    }
    case FieldType::Number: case FieldType::Money: case FieldType::Timestamp: {
        double d;
        if (value.isNumber())
            d = value.number();
        else if (value.isInteger())
            d = double(value.integer());
        else
            misfit(field, "expects a number");
        if (!std::isfinite(d))
            misfit(field, "value is not finite");
        encodeDouble(d, p);
        return;
    }
    case FieldType::Logical:
        if (!value.isLogical())
            misfit(field, "expects a logical");
        p[0] = value.logical() ? 0x81 : 0x80;
        return;
    case FieldType::Bcd:
        if (!value.isText() || !encodeBcd(value.text(), field.decimals, p))
            misfit(field, "expects decimal text that fits " + std::to_string(field.decimals) + " decimals");
        return;
    default:
        misfit(field, "blob fields are written by the table writer");
    }
}

} // namespace paradox::detail
