// What the dataset layer needs of a stored table: its fields, how many leading fields form
// the primary key, its rows in the table's order, and writes of single rows. The Paradox
// engine is adapted to this; MemoryTable implements it for tests and scratch tables.
//
// A row is named by its content, not by a position, so a write stays right when other rows
// moved since the row was read: in a keyed table by its key fields, in a table without key by
// all its fields (the first equal row; equal rows cannot be told apart anyway). Values are of
// the kind each field holds (kindFor); blob fields carry their whole content.
//
// Errors: EDBEngineError (KeyViolation, NotFound when the named row is gone, RecordLocked,
// TableInUse, ReadOnly) or EDatabaseError for a value that does not fit a field.
#pragma once

#include "platform/db/Variant.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace db {

// Reads rows one at a time; valid while its table is not written.
class RowCursor {
public:
    virtual ~RowCursor() = default;
    // Fills `row` with the next row; false at the end.
    virtual bool next(Row &row) = 0;
};

class TableSource {
public:
    virtual ~TableSource() = default;

    // The table's name for messages ("claims.db").
    virtual std::string name() const = 0;
    virtual const std::vector<FieldDef> &fields() const = 0;
    // The first keyFieldCount() fields are the primary key; 0 for a table without key.
    virtual int keyFieldCount() const = 0;

    // Rows in key order (keyed table) or stored order.
    virtual std::unique_ptr<RowCursor> scan() const = 0;

    // Adds `row`; a null autoincrement field gets the next number. Throws KeyViolation when
    // the key is taken. A write is on disk when the call returns.
    virtual void insertRow(const Row &row) = 0;
    // Replaces the row named by `current` with `replacement` (which may change the key).
    virtual void updateRow(const Row &current, const Row &replacement) = 0;
    virtual void deleteRow(const Row &current) = 0;

    // Field position by name without regard to case; -1 when absent.
    int fieldIndex(std::string_view name) const;
};

// True when `a` and `b` name the same row of `table` (see above).
bool sameRow(const TableSource &table, const Row &a, const Row &b);

// Finds a table by the name a statement or dataset gives ("claims.db", "Claims",
// ":ALIAS:claims.db"); null when there is none. Names are matched without regard to case.
using TableResolver = std::function<std::shared_ptr<TableSource>(const std::string &name)>;

// A table name split the way the engine reads it: ":ALIAS:rest" names a table of an alias;
// a final ".db" (any case) is the default extension and is dropped from `table`.
struct TableName {
    std::string alias;   // empty when none was given
    std::string table;   // without ".db"
};
TableName splitTableName(std::string_view name);

// Equality without regard to ASCII case, as table and field names are compared.
bool sameNameNoCase(std::string_view a, std::string_view b);

} // namespace db
