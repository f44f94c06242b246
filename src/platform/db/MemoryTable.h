// A table held in memory with the engine's rules for writes: values converted to their
// fields' kinds, autoincrement numbers given to new rows and never changed, rows of a keyed
// table kept in key order with a second row of the same key refused (KeyViolation). Used by
// tests and for scratch tables. A test can make every write fail with an engine error, the
// way a row locked by another user or a read-only table fails. Not thread-safe.
#pragma once

#include "platform/db/DbError.h"
#include "platform/db/TableSource.h"

#include <optional>

namespace db {

class MemoryTable : public TableSource {
public:
    // Throws EDatabaseError when keyFieldCount exceeds the field count.
    MemoryTable(std::string name, std::vector<FieldDef> fields, int keyFieldCount = 0);

    std::string name() const override { return m_name; }
    const std::vector<FieldDef> &fields() const override { return m_fields; }
    int keyFieldCount() const override { return m_keyFieldCount; }
    std::unique_ptr<RowCursor> scan() const override;
    void insertRow(const Row &row) override;
    void updateRow(const Row &current, const Row &replacement) override;
    void deleteRow(const Row &current) override;

    // The rows in table order.
    const std::vector<Row> &rows() const { return m_rows; }
    // Every later write throws EDBEngineError with `code` (nothing: writes work again).
    void failWrites(std::optional<EngineError> code) { m_failWrites = code; }

private:
    Row normalized(const Row &row) const;
    std::size_t find(const Row &current) const;   // throws NotFound
    bool keyLess(const Row &a, const Row &b) const;
    std::size_t keyPosition(const Row &row) const;
    void place(Row row, std::optional<std::size_t> skip);
    void checkWritable() const;

    std::string m_name;
    std::vector<FieldDef> m_fields;
    int m_keyFieldCount = 0;
    std::vector<Row> m_rows;
    std::int64_t m_nextAutoInc = 1;
    std::optional<EngineError> m_failWrites;
};

} // namespace db
