// Key order of alpha fields under a table's sort order. "ascii" orders by byte; the ANSI
// international order compares letters without regard to case or accents first and breaks
// ties by byte. Other sort orders are refused for writing keyed alpha fields.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/paradox/Field.h"

namespace paradox::detail {

enum class Collation { Bytes, International };

// Throws Error (Unsupported) for a sort order we cannot order keys by.
Collation collationFor(const std::string &sortOrderName, const std::string &file);

// Compares the key part (first keyCount fields) of two encoded records. Alpha fields among
// the first `foldCount` compare without regard to case (case-insensitive secondary indexes).
int compareKeys(const std::vector<Field> &fields, int keyCount, Collation collation,
                const std::uint8_t *a, const std::uint8_t *b, int foldCount = 0);

// Upper case of a cp1252 byte: ASCII and the Latin-1 letters.
std::uint8_t foldCaseByte(std::uint8_t c);

} // namespace paradox::detail
