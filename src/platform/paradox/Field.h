// Field types and field descriptions of a Paradox table.
#pragma once

#include <cstdint>
#include <string>

namespace paradox {

// The codes are the type bytes stored in the table header.
enum class FieldType : std::uint8_t {
    Alpha = 0x01,
    Date = 0x02,
    Short = 0x03,
    Long = 0x04,
    Money = 0x05,
    Number = 0x06,
    Logical = 0x09,
    Memo = 0x0C,
    Binary = 0x0D,
    FormattedMemo = 0x0E,
    Ole = 0x0F,
    Graphic = 0x10,
    Time = 0x14,
    Timestamp = 0x15,
    AutoInc = 0x16,
    Bcd = 0x17,
    Bytes = 0x18,
};

// A field as stored: `size` is its width in the record (for BCD always 17), `decimals` the
// digits after the point of a BCD field (the header keeps that in place of the size).
struct Field {
    std::string name;   // cp1252
    FieldType type = FieldType::Alpha;
    int size = 0;
    int decimals = 0;

    bool operator==(const Field &) const = default;
};

bool isKnownFieldType(std::uint8_t code);
bool isBlobType(FieldType type);
// The letter the engine's tools show for the type: A N $ S I + D T @ L M F B O G # Y.
char typeLetter(FieldType type);
// The width of a field in the record, or 0 when the type takes any width (alpha, bytes, blobs).
int fixedSize(FieldType type);
// Lowest table level (3, 4, 5) whose format knows the type.
int minimumLevel(FieldType type);
// "A20", "N", "M1", "#2": how the engine's structure listings show a field.
std::string describe(const Field &field);

} // namespace paradox
