// Tables of the dataset layer as SQLite virtual tables, and the value mapping both ways.
// One Context per connection holds the tables the statement named and the first exception a
// callback caught (SQLite is C: an exception must not cross it, so it is parked here and
// thrown again once the statement has failed).
#pragma once

#include "platform/db/TableSource.h"

#include <sqlite3.h>

#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace db::sql {

struct Context {
    std::vector<std::shared_ptr<TableSource>> tables;
    std::exception_ptr error;
};

// Registers the module "cp_table" with `context` (which must outlive the connection), and the
// functions UPPER and LOWER over the whole cp1252 range (SQLite's own fold ASCII only).
void registerModule(sqlite3 *db, Context *context);

// `CREATE VIRTUAL TABLE temp."<name>" USING cp_table(<index into context->tables>)`.
std::string createStatement(const std::string &name, std::size_t tableIndex);

// Value to SQLite: text as UTF-8, logicals as 1/0, dates and times as ISO text.
void bindValue(sqlite3_stmt *stmt, int index, const Variant &value);
// Value from SQLite for `field`, or by the value's own storage class when there is no field.
Variant readValue(sqlite3_value *value, const FieldDef *field);

// The field type a declared column type of one of our tables names, if it is one.
std::optional<FieldType> fieldTypeOfDecl(const char *declType);

} // namespace db::sql
