// Changes to a Paradox table: create, insert/update/delete rows, restructure and rebuild.
// Every change writes a complete new set of files (.DB with rows in key order, .PX, .MB,
// .VAL) beside the old and makes them current in one step, so a crash leaves the table as it
// was before or as it is after; each call returns only once the change is on disk. The common
// edit, one row updated on its own that keeps its key and its indexed fields, rewrites just
// that record through the same journal, with the same guarantee. A writer
// holds the table's lock while it lives: a second writer gets Error (Locked). Secondary
// indexes (.Xnn/.Ynn, .XGn/.YGn) are written anew with every change in the same commit;
// index kinds the writer cannot rebuild (descending) are refused (Unsupported) rather than
// left stale.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/paradox/Table.h"
#include "platform/paradox/TableSpec.h"

namespace paradox {

namespace detail {
struct Layout;
}

// A field of the new structure: `source` is the position of the old field it takes its
// values from, or -1 for a new field (null in old rows; an autoincrement numbers them 1..N).
struct FieldChange {
    int source = -1;
    Field field;
};

class TableWriter {
public:
    // Creates the table with its secondary indexes: a single-field case-sensitive index is
    // named after its field (.Xnn, nn its field number in hex), others need a name of their
    // own (.XGn). Throws Error (FileExists) when a table of that name (any case) is there
    // already, (InvalidArgument) for a description that cannot be a table or index (a
    // secondary index needs a key and may not start with the first key field), and
    // (Unsupported) for unique secondary indexes.
    static void create(const std::string &dbPath, const TableSpec &desc, const std::vector<Row> &rows = {});

    // Opens an existing table for writing and takes its lock; finishes a change that a
    // crash interrupted.
    explicit TableWriter(const std::string &dbPath);
    ~TableWriter();

    // The table as it is now; rows read from it refer to its current files and go stale
    // with the next change.
    const Table &table() const;
    const TableInfo &info() const { return table().info(); }

    struct Change {
        enum class Kind { Insert, Update, Delete } kind = Kind::Insert;
        std::size_t position = 0;     // Update/Delete: the row's place in primary-key order
        Row row;                      // Insert/Update: all fields
    };

    // Inserts a row: null fields take their .VAL defaults, null autoincrement fields the next
    // number. Throws Error (KeyViolation) on a duplicate key; nothing is written then.
    void insert(Row row);
    void update(std::size_t position, Row row);
    void remove(std::size_t position);
    // Several changes as one; positions refer to the table before any of them.
    void apply(std::vector<Change> changes);

    // Throws Error (InvalidArgument) when `row` would be refused by update: the wrong number
    // of values or a validity check it breaks.
    void validate(const Row &row) const;

    // Position of the row with these key values (the first keyFieldCount fields of `key`).
    std::optional<std::size_t> find(const Row &key) const;

    // New structure and key field count (-1: keep). Old rows keep their values and blobs.
    // Secondary indexes follow their fields; one whose field is dropped (or becomes a blob)
    // is dropped, and all are dropped with the key. Blobs stay where they are in the .MB
    // unless a blob field goes or changes, or the file is mostly free space; then it is
    // written anew, compact.
    void restructure(const std::vector<FieldChange> &fields, int keyFieldCount = -1);
    // Replaces the validity checks and defaults.
    void setValidityChecks(const ValidityChecks &checks);
    // Rewrites every file with no change: fresh index and validity files.
    void rebuild();
    // Adds a secondary index, built from the rows (named and numbered as on create). Throws
    // Error (InvalidArgument) for a bad description or a name the table has already.
    void addSecondaryIndex(const IndexSpec &index);
    // Removes a secondary index (name without regard to case) and its files. Throws Error
    // (InvalidArgument) when the table has no such index.
    void dropSecondaryIndex(const std::string &name);

private:
    void rewrite(const detail::Layout &layout);
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace paradox
