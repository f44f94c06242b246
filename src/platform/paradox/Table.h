// A Paradox table opened for reading: the .DB and, found without regard to case, its .MB
// (blobs), .PX (primary index), .Xnn/.Ynn (secondary indexes) and .VAL (validity checks).
// Nothing read from the files is trusted: a bad count, offset or block chain throws
// paradox::Error (kind Corrupt) naming the file. Rows are read block by block; memory does
// not grow with the row count except for an order by a secondary index, which sorts row
// positions. A Table is not thread-safe; open one per thread.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/paradox/Error.h"
#include "platform/paradox/Field.h"
#include "platform/paradox/Validity.h"
#include "platform/paradox/Value.h"

namespace paradox {

struct TableInfo {
    int versionId = 0;        // header version byte: 3 = 3.0, 4 = 3.5, 5..9 = 4.x, 10..11 = 5.x, 12 = 7.x
    int level = 0;            // 3, 4, 5 or 7
    int fileType = 0;         // 0 keyed, 2 unkeyed
    int recordSize = 0;
    int headerSize = 0;
    int blockSize = 0;
    std::uint32_t recordCount = 0;
    int keyFieldCount = 0;
    int sortOrderCode = 0;
    std::string sortOrderName;   // e.g. "ascii", "ANSIINTL"; empty on old tables
    int codePage = 0;
    std::int64_t nextAutoIncrement = 1;
    int changeCount = 0;      // structure change counter, repeated in the .VAL
    std::string tableName;
    std::vector<Field> fields;
};

// A secondary index as defined by its .Xnn file.
struct IndexInfo {
    std::string name;
    std::string file;
    std::vector<std::string> fields;
    bool caseInsensitive = false;
    // An index whose file we cannot resolve (the old, non-maintained kind names fields the
    // table lacks; or the file is damaged) is listed but cannot order rows; `problem` says why.
    bool usable = true;
    std::string problem;
};

class Table {
public:
    enum class Order { Physical, PrimaryKey };

    // Throws Error (NotFound) when the .DB is missing, (Corrupt) when its header or block
    // chain is damaged, (Unsupported) for a password-protected table.
    explicit Table(const std::string &dbPath);
    ~Table();
    Table(Table &&) noexcept;
    Table &operator=(Table &&) noexcept;

    const TableInfo &info() const;
    const std::string &path() const;
    // Field position by name, without regard to case; -1 when absent.
    int fieldIndex(std::string_view name) const;

    // Reads rows one at a time. The cursor refers to its Table, which must outlive it.
    class Cursor {
    public:
        // Fills `row` with the next row; false at the end. Reusing one row for a scan saves
        // the text fields' allocations.
        bool next(Row &row);
        // The same with only the fields whose flag is set decoded (one flag a field; the
        // others null): a scan that needs a few fields of a wide table. A damaged value in a
        // field not asked for goes unnoticed.
        bool next(Row &row, const std::vector<bool> &fields);
        // The next row's stored bytes, valid until the next call; false at the end. Lets a
        // writer copy unchanged rows without decoding them.
        bool nextRecord(const std::uint8_t *&record);
        ~Cursor();
        Cursor(Cursor &&) noexcept;
    private:
        friend class Table;
        struct Impl;
        explicit Cursor(std::unique_ptr<Impl> impl);
        std::unique_ptr<Impl> m_impl;
    };

    // Physical order is the order of the block chain. Primary-key order follows the .PX (and
    // refuses one that disagrees with the table); a keyed table without .PX falls back to the
    // chain, which the engine keeps in key order.
    Cursor rows(Order order = Order::Physical) const;
    // Rows ordered by a secondary index (name compared without regard to case); ties keep
    // primary-key order. Throws Error (InvalidArgument) for an unknown index.
    Cursor rowsByIndex(const std::string &indexName) const;
    std::vector<Row> readAll(Order order = Order::Physical) const;

    // Random access: the row at `position` (0-based) in the given order. Costs one block read
    // at most (the last block read is kept). Throws Error (InvalidArgument) past the end.
    Row row(std::size_t position, Order order = Order::PrimaryKey) const;
    std::size_t rowCount() const { return info().recordCount; }

    // Where the row at `position` (primary-key order) is stored: the byte offset of its record
    // in the .DB and the record's bytes, for a writer that changes one record in place.
    struct StoredRecord {
        std::uint64_t offset = 0;
        std::string bytes;
    };
    StoredRecord storedRecord(std::size_t position) const;
    // Forgets the data block and blob file read so far, after that writer changed a record in
    // place (the layout of the files is the same; their bytes and the blob file's end are not).
    void forgetCachedData() const;

    // Position in primary-key order of the first row whose key is not less than `key` (its
    // first n values; fewer than the key fields search by a leading part), and whether that
    // row's key equals it. Binary search: a few block reads. Throws Error (InvalidArgument)
    // on an unkeyed table or a value that does not fit its key field.
    struct KeyPosition {
        std::size_t position = 0;
        bool found = false;
    };
    KeyPosition findKey(const Row &key) const;

    // A blob's bytes. Null or in-record blobs need no .MB. Throws Error (NotFound) when the
    // .MB is missing (that value is unavailable; other values read), (Corrupt) when the
    // pointer is bad.
    std::string readBlob(int field, const Value &value) const;

    // Every secondary index file, usable or not; never throws for a bad index file.
    std::vector<IndexInfo> secondaryIndexes() const;
    // The table's .VAL, or an empty set when it has none. Throws Error naming the .VAL when
    // it cannot be understood (see companionProblems).
    ValidityChecks validityChecks() const;
    // The companion files (.VAL, secondary indexes) the rows are read without because they
    // cannot be understood, one error each naming its file. Reading is not affected; writing
    // is refused while any is there.
    std::vector<Error> companionProblems() const;

    // Values that cannot be read (bytes no value of their type has), one error a field, from
    // a scan of the whole table made once. Such a value reads as null; writing is refused
    // while any is there, as a rewrite would lose its bytes.
    std::vector<Error> unreadableValues() const;

    // The companion file of the table with this extension ("PX", "MB", "VAL"), if present.
    std::optional<std::string> companion(const std::string &extension) const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace paradox
