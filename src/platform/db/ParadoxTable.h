// The Paradox engine seen through the dataset layer: field and value conversions, the
// engine's errors as EDBEngineError, a TableSource over one table file (so local SQL runs on
// real tables) and the lookup of a table by the name a statement or dataset gives.
//
// Values: an alpha field that is empty is null on disk, so "" is written as null and a null
// alpha reads as null (AsString gives ""). Alpha text longer than its field is cut to the
// field's size, as the engine's field assignment does. A BCD field reads as a floating number.
//
// Writes take the table's writer lock only for the one change, waiting a short while (about
// two seconds) for another writer to finish before failing with TableInUse; each change is on
// disk when the call returns. A write of a row that another dataset is editing fails with
// RecordLocked (see RecordLock).
#pragma once

#include "platform/db/DbError.h"
#include "platform/db/TableSource.h"
#include "platform/paradox/Error.h"
#include "platform/paradox/Table.h"
#include "platform/paradox/TableWriter.h"

#include <memory>
#include <string>

namespace db {

FieldType fieldTypeOf(paradox::FieldType type);
FieldDef fieldDefOf(const paradox::Field &field);
std::vector<FieldDef> fieldDefsOf(const paradox::TableInfo &info);

// A stored value as the dataset layer holds it; blobs are read through `table` (null: a blob
// reads as null, for callers that read blobs later).
Variant variantOf(const paradox::Field &field, const paradox::Value &value, const paradox::Table *table);
// A dataset value for the engine. Throws EDatabaseError when it does not fit the field.
paradox::Value valueOf(const paradox::Field &field, const Variant &value);

// The engine's failure as the dataset layer's: Locked -> TableInUse, KeyViolation, NotFound,
// FileExists keep their meaning; the rest is General. The message is kept.
EDBEngineError engineError(const paradox::Error &error);

// Opens a writer on `dbPath`, waiting up to about two seconds while another holds the table.
// Throws EDBEngineError (TableInUse when still held).
std::unique_ptr<paradox::TableWriter> openWriter(const std::string &dbPath);

// The file of table `name` in `folder`: ".db" is added when the name has no extension, and
// the name is found without regard to case. Empty when there is no such file.
std::string findTableFile(const std::string &folder, const std::string &name);

class ParadoxTable : public TableSource {
public:
    // Throws EDBEngineError when the table cannot be opened.
    explicit ParadoxTable(std::string dbPath);

    std::string name() const override { return m_name; }
    const std::vector<FieldDef> &fields() const override { return m_fields; }
    int keyFieldCount() const override { return m_keyCount; }
    std::unique_ptr<RowCursor> scan() const override;
    void insertRow(const Row &row) override;
    void updateRow(const Row &current, const Row &replacement) override;
    void deleteRow(const Row &current) override;

    const std::string &path() const { return m_path; }

private:
    // Position of the row named by `current` in primary-key order, through the writer's view.
    std::size_t locate(const paradox::TableWriter &writer, const Row &current) const;
    paradox::Row toStored(const paradox::Table &table, const Row &row, const paradox::Row *old) const;

    std::string m_path;
    std::string m_name;
    std::vector<FieldDef> m_fields;
    int m_keyCount = 0;
};

// Finds tables for TQuery: ":ALIAS:name" in the alias's folder, a plain name in the folder of
// `databaseName` (an alias or a folder; see TSession::DatabaseFolder).
TableResolver databaseResolver(const std::string &databaseName);

} // namespace db
