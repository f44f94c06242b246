// A table in memory as one self-describing byte stream: its field definitions, then its rows.
// The last print list is kept in a claim folder this way. The layout is written down in
// docs/table-stream.md; reader and writer share the constants of TableStream.cpp.
//
// The reader trusts nothing: a wrong magic, a newer version, an unknown field type, a count
// or length past the end, a value of the wrong kind or bytes after the last row throw
// tablestream::FormatError. Rows hold, per field, null or a value of the kind the field holds
// (db::kindFor).
#pragma once

#include "platform/db/Variant.h"

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tablestream {

class FormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct Table {
    std::vector<db::FieldDef> fields;
    std::vector<db::Row> rows;
};

// Limits the reader enforces, and the writer too so that it never writes what it would refuse.
inline constexpr std::size_t kMaxFields = 255;
inline constexpr std::size_t kMaxNameLength = 255;
inline constexpr std::size_t kMaxStreamBytes = 64u * 1024u * 1024u;

// Throws FormatError for a table past the limits or a row that does not fit its fields.
std::string encode(const Table& table);
Table decode(std::string_view bytes);

}  // namespace tablestream
