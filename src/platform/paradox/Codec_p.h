// Field bytes in a record to values and back. Numbers are stored big-endian with the sign bit
// flipped (negative floating values have every bit inverted), so that comparing the stored
// bytes orders the values; a field of all zero bytes is null. Shared by reader and writer.
#pragma once

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "platform/paradox/Field.h"
#include "platform/paradox/Value.h"

namespace paradox::detail {

inline std::uint16_t le16(const std::uint8_t *p) { return std::uint16_t(p[0] | (p[1] << 8)); }
inline std::int16_t les16(const std::uint8_t *p) { return std::int16_t(le16(p)); }
inline std::uint32_t le32(const std::uint8_t *p)
{
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[3]) << 24);
}
inline void put16(std::uint8_t *p, std::uint32_t v) { p[0] = std::uint8_t(v); p[1] = std::uint8_t(v >> 8); }
inline void put32(std::uint8_t *p, std::uint32_t v)
{
    p[0] = std::uint8_t(v); p[1] = std::uint8_t(v >> 8); p[2] = std::uint8_t(v >> 16); p[3] = std::uint8_t(v >> 24);
}

inline bool allZero(const std::uint8_t *p, int n)
{
    for (int i = 0; i < n; ++i)
        if (p[i])
            return false;
    return true;
}

// Decodes one field. Returns nullopt when the bytes cannot be a value of the type (a BCD
// digit above 9, a BCD with more decimals than digits): the caller reports the damage.
std::optional<Value> decodeField(const Field &field, const std::uint8_t *p);

// Encodes a non-blob value into `field.size` bytes at p. Throws Error (InvalidArgument, no
// file) when the value does not fit the field: text too long, integer out of range.
void encodeField(const Field &field, const Value &value, std::uint8_t *p);

// Decodes a whole record. Bytes no value has: without `badField`, Error (Corrupt) naming
// `file`; with it, that value reads as null and *badField, when still negative, takes the
// field's position.
void decodeRecordInto(const std::vector<Field> &fields, const std::uint8_t *record, Row &row, const std::string &file,
                      int *badField = nullptr);
// Only the fields whose flag is set (the others become null); `wanted` has one flag a field.
void decodeFieldsInto(const std::vector<Field> &fields, const std::vector<bool> &wanted, const std::uint8_t *record,
                      Row &row, const std::string &file, int *badField = nullptr);

// The stored form of a short (used by index entries too).
void encodeShort(std::int16_t v, std::uint8_t *p);
std::int16_t decodeShort(const std::uint8_t *p);

// Decimal text to the 17 stored bytes of a BCD with `decimals` digits after the point.
bool encodeBcd(const std::string &text, int decimals, std::uint8_t *p);

} // namespace paradox::detail
