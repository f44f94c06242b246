#include "platform/db/SqlTables_p.h"

#include "platform/db/DbError.h"
#include "platform/db/SqlText_p.h"
#include "platform/text/Cp1252.h"

#include <QString>

#include <cstring>
#include <map>

namespace db::sql {

namespace {

// Declared column types: the first word names the field type, the last gives SQLite the
// affinity that makes comparisons with bound values work (ISO date text compares as text).
const struct { FieldType type; const char *decl; } kDeclTypes[] = {
    {FieldType::Alpha, "ALPHA TEXT"},         {FieldType::Number, "NUMBER REAL"},
    {FieldType::Money, "MONEY REAL"},         {FieldType::Bcd, "BCD REAL"},
    {FieldType::Short, "SHORT INTEGER"},      {FieldType::Long, "LONG INTEGER"},
    {FieldType::AutoInc, "AUTOINC INTEGER"},  {FieldType::Logical, "LOGICAL INTEGER"},
    {FieldType::Date, "DATE TEXT"},           {FieldType::Time, "TIME TEXT"},
    {FieldType::Timestamp, "TIMESTAMP TEXT"}, {FieldType::Memo, "MEMO TEXT"},
    {FieldType::Bytes, "BYTES BLOB"},         {FieldType::FmtMemo, "FMTMEMO BLOB"},
    {FieldType::Binary, "BINARY BLOB"},       {FieldType::Graphic, "GRAPHIC BLOB"},
    {FieldType::Ole, "OLE BLOB"},
};

const char *declOf(FieldType type)
{
    for (const auto &d : kDeclTypes) {
        if (d.type == type)
            return d.decl;
    }
    return "BLOB";
}

struct VTab : sqlite3_vtab {
    Context *context = nullptr;
    std::shared_ptr<TableSource> table;
    // The table's rows, read once per statement and read again after a write: a join scans
    // its inner tables once for every outer row, and a table read goes through the engine.
    std::shared_ptr<const std::vector<Row>> rows;
    // Rows by the rowid a scan gave them, kept for the writes of this statement: SQLite
    // collects the rowids first and writes afterwards, by when positions may have moved.
    std::map<sqlite3_int64, Row> seen;
    sqlite3_int64 nextInsertId = sqlite3_int64(1) << 48;
};

struct VCursor : sqlite3_vtab_cursor {
    std::shared_ptr<const std::vector<Row>> rows;   // kept alive while a write replaces them
    std::size_t index = 0;                          // rowid = index + 1
    bool eof() const { return !rows || index >= rows->size(); }
};

VTab *vtabOf(sqlite3_vtab *v) { return static_cast<VTab *>(v); }
VCursor *cursorOf(sqlite3_vtab_cursor *c) { return static_cast<VCursor *>(c); }

// Runs `work`, turning an exception into an error code with the message on the table.
template <typename Work>
int guarded(VTab *vtab, Work &&work)
{
    try {
        work();
        return SQLITE_OK;
    } catch (const std::exception &e) {
        if (!vtab->context->error)
            vtab->context->error = std::current_exception();
        sqlite3_free(vtab->zErrMsg);
        vtab->zErrMsg = sqlite3_mprintf("%s", text::cp1252ToUtf8(e.what()).c_str());
        return SQLITE_ERROR;
    }
}

void resultValue(sqlite3_context *ctx, const Variant &value)
{
    switch (value.kind()) {
    case Variant::Kind::Null: sqlite3_result_null(ctx); break;
    case Variant::Kind::Bool: sqlite3_result_int(ctx, value.boolValue() ? 1 : 0); break;
    case Variant::Kind::Int: sqlite3_result_int64(ctx, value.intValue()); break;
    case Variant::Kind::Float: sqlite3_result_double(ctx, value.floatValue()); break;
    case Variant::Kind::Text: {
        const std::string utf8 = text::cp1252ToUtf8(value.textValue());
        sqlite3_result_text64(ctx, utf8.data(), utf8.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
        break;
    }
    case Variant::Kind::Date: case Variant::Kind::Time: case Variant::Kind::DateTime: {
        const std::string iso = isoText(value);
        sqlite3_result_text64(ctx, iso.data(), iso.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
        break;
    }
    case Variant::Kind::Bytes:
        sqlite3_result_blob64(ctx, value.bytesValue().constData(),
                              sqlite3_uint64(value.bytesValue().size()), SQLITE_TRANSIENT);
        break;
    }
}

int xConnect(sqlite3 *db, void *aux, int argc, const char *const *argv, sqlite3_vtab **out,
             char **err)
{
    auto *context = static_cast<Context *>(aux);
    const std::size_t index = argc > 3 ? std::strtoul(argv[3], nullptr, 10) : context->tables.size();
    if (index >= context->tables.size()) {
        *err = sqlite3_mprintf("no table for this virtual table");
        return SQLITE_ERROR;
    }
    auto vtab = std::make_unique<VTab>();
    std::memset(static_cast<sqlite3_vtab *>(vtab.get()), 0, sizeof(sqlite3_vtab));
    vtab->context = context;
    vtab->table = context->tables[index];
    std::string decl = "CREATE TABLE x(";
    const auto &fields = vtab->table->fields();
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i)
            decl += ", ";
        decl += quoteName(text::cp1252ToUtf8(fields[i].name)) + " " + declOf(fields[i].type);
    }
    decl += ")";
    const int rc = sqlite3_declare_vtab(db, decl.c_str());
    if (rc != SQLITE_OK) {
        *err = sqlite3_mprintf("%s", sqlite3_errmsg(db));
        return rc;
    }
    *out = vtab.release();
    return SQLITE_OK;
}

int xDisconnect(sqlite3_vtab *v)
{
    delete vtabOf(v);
    return SQLITE_OK;
}

int xBestIndex(sqlite3_vtab *, sqlite3_index_info *info)
{
    info->estimatedCost = 1e6;   // every scan reads the whole table
    return SQLITE_OK;
}

int xOpen(sqlite3_vtab *, sqlite3_vtab_cursor **out)
{
    *out = new VCursor();
    return SQLITE_OK;
}

int xClose(sqlite3_vtab_cursor *c)
{
    delete cursorOf(c);
    return SQLITE_OK;
}

int xNext(sqlite3_vtab_cursor *c)
{
    ++cursorOf(c)->index;
    return SQLITE_OK;
}

int xFilter(sqlite3_vtab_cursor *c, int, const char *, int, sqlite3_value **)
{
    VTab *vtab = vtabOf(c->pVtab);
    VCursor *cur = cursorOf(c);
    return guarded(vtab, [&] {
        if (!vtab->rows) {
            auto rows = std::make_shared<std::vector<Row>>();
            const auto scan = vtab->table->scan();
            for (Row row; scan->next(row);)
                rows->push_back(std::move(row));
            vtab->rows = std::move(rows);
        }
        cur->rows = vtab->rows;
        cur->index = 0;
    });
}

int xEof(sqlite3_vtab_cursor *c) { return cursorOf(c)->eof() ? 1 : 0; }

int xColumn(sqlite3_vtab_cursor *c, sqlite3_context *ctx, int column)
{
    // In an UPDATE, columns the statement does not set are taken from the row as it was
    // (see xUpdate), so they are written back exactly as read.
    if (sqlite3_vtab_nochange(ctx))
        return SQLITE_OK;
    const VCursor *cur = cursorOf(c);
    resultValue(ctx, (*cur->rows)[cur->index].at(std::size_t(column)));
    return SQLITE_OK;
}

int xRowid(sqlite3_vtab_cursor *c, sqlite3_int64 *rowid)
{
    const VCursor *cur = cursorOf(c);
    *rowid = sqlite3_int64(cur->index) + 1;
    vtabOf(c->pVtab)->seen[*rowid] = (*cur->rows)[cur->index];
    return SQLITE_OK;
}

int xUpdate(sqlite3_vtab *v, int argc, sqlite3_value **argv, sqlite3_int64 *rowid)
{
    VTab *vtab = vtabOf(v);
    vtab->rows.reset();
    return guarded(vtab, [&] {
        const auto &fields = vtab->table->fields();
        const Row *old = nullptr;
        if (sqlite3_value_type(argv[0]) != SQLITE_NULL) {
            const auto it = vtab->seen.find(sqlite3_value_int64(argv[0]));
            if (it == vtab->seen.end())
                throw EDatabaseError("Row to change in table " + vtab->table->name() + " was not read");
            old = &it->second;
        }
        if (argc == 1) {
            vtab->table->deleteRow(*old);
            return;
        }
        if (old && sqlite3_value_type(argv[1]) != SQLITE_NULL
            && sqlite3_value_int64(argv[1]) != sqlite3_value_int64(argv[0]))
            throw EDatabaseError("The row id of table " + vtab->table->name() + " cannot be set");
        Row row(fields.size());
        for (std::size_t i = 0; i < fields.size(); ++i) {
            sqlite3_value *value = argv[i + 2];
            row[i] = old && sqlite3_value_nochange(value) ? (*old)[i] : readValue(value, &fields[i]);
        }
        if (old) {
            vtab->table->updateRow(*old, row);
        } else {
            vtab->table->insertRow(row);
            *rowid = vtab->nextInsertId++;
        }
    });
}

sqlite3_module makeModule()
{
    sqlite3_module m;
    std::memset(&m, 0, sizeof m);
    m.iVersion = 1;
    m.xCreate = xConnect;
    m.xConnect = xConnect;
    m.xBestIndex = xBestIndex;
    m.xDisconnect = xDisconnect;
    m.xDestroy = xDisconnect;
    m.xOpen = xOpen;
    m.xClose = xClose;
    m.xFilter = xFilter;
    m.xNext = xNext;
    m.xEof = xEof;
    m.xColumn = xColumn;
    m.xRowid = xRowid;
    m.xUpdate = xUpdate;
    return m;
}

const sqlite3_module kModule = makeModule();

void foldCase(sqlite3_context *ctx, int, sqlite3_value **argv, bool upper)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const auto *bytes = reinterpret_cast<const char *>(sqlite3_value_text(argv[0]));
    const QString s = QString::fromUtf8(bytes, sqlite3_value_bytes(argv[0]));
    const QByteArray folded = (upper ? s.toUpper() : s.toLower()).toUtf8();
    sqlite3_result_text64(ctx, folded.constData(), sqlite3_uint64(folded.size()), SQLITE_TRANSIENT,
                          SQLITE_UTF8);
}

void upperFunction(sqlite3_context *ctx, int argc, sqlite3_value **argv) { foldCase(ctx, argc, argv, true); }
void lowerFunction(sqlite3_context *ctx, int argc, sqlite3_value **argv) { foldCase(ctx, argc, argv, false); }

} // namespace

void registerModule(sqlite3 *db, Context *context)
{
    sqlite3_create_module(db, "cp_table", &kModule, context);
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    sqlite3_create_function(db, "upper", 1, flags, nullptr, upperFunction, nullptr, nullptr);
    sqlite3_create_function(db, "lower", 1, flags, nullptr, lowerFunction, nullptr, nullptr);
}

std::string createStatement(const std::string &name, std::size_t tableIndex)
{
    return "CREATE VIRTUAL TABLE temp." + quoteName(text::cp1252ToUtf8(name)) + " USING cp_table("
           + std::to_string(tableIndex) + ")";
}

std::optional<FieldType> fieldTypeOfDecl(const char *declType)
{
    if (!declType)
        return std::nullopt;
    for (const auto &d : kDeclTypes) {
        if (std::strcmp(d.decl, declType) == 0)
            return d.type;
    }
    return std::nullopt;
}

void bindValue(sqlite3_stmt *stmt, int index, const Variant &value)
{
    switch (value.kind()) {
    case Variant::Kind::Null: sqlite3_bind_null(stmt, index); break;
    case Variant::Kind::Bool: sqlite3_bind_int(stmt, index, value.boolValue() ? 1 : 0); break;
    case Variant::Kind::Int: sqlite3_bind_int64(stmt, index, value.intValue()); break;
    case Variant::Kind::Float: sqlite3_bind_double(stmt, index, value.floatValue()); break;
    case Variant::Kind::Text: {
        const std::string utf8 = text::cp1252ToUtf8(value.textValue());
        sqlite3_bind_text64(stmt, index, utf8.data(), utf8.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
        break;
    }
    case Variant::Kind::Date: case Variant::Kind::Time: case Variant::Kind::DateTime: {
        const std::string iso = isoText(value);
        sqlite3_bind_text64(stmt, index, iso.data(), iso.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
        break;
    }
    case Variant::Kind::Bytes:
        sqlite3_bind_blob64(stmt, index, value.bytesValue().constData(),
                            sqlite3_uint64(value.bytesValue().size()), SQLITE_TRANSIENT);
        break;
    }
}

Variant readValue(sqlite3_value *value, const FieldDef *field)
{
    Variant raw;
    switch (sqlite3_value_type(value)) {
    case SQLITE_NULL: return raw;
    case SQLITE_INTEGER: raw = Variant(std::int64_t(sqlite3_value_int64(value))); break;
    case SQLITE_FLOAT: raw = Variant(sqlite3_value_double(value)); break;
    case SQLITE_TEXT: {
        const auto *bytes = reinterpret_cast<const char *>(sqlite3_value_text(value));
        raw = Variant(text::utf8ToCp1252(std::string_view(bytes, std::size_t(sqlite3_value_bytes(value)))));
        break;
    }
    default: {
        const int size = sqlite3_value_bytes(value);
        raw = Variant(QByteArray(static_cast<const char *>(sqlite3_value_blob(value)), size));
        break;
    }
    }
    if (!field)
        return raw;
    // SQL writes logicals as numbers (TRUE is 1).
    if (field->type == FieldType::Logical
        && (raw.kind() == Variant::Kind::Int || raw.kind() == Variant::Kind::Float))
        return Variant(toFloat(raw) != 0);
    if ((field->type == FieldType::Date || field->type == FieldType::Time
         || field->type == FieldType::Timestamp)
        && raw.kind() != Variant::Kind::Text)
        throw EDatabaseError("Field '" + field->name + "' of type " + fieldTypeName(field->type)
                             + " takes a date or time, not a number");
    return coerceToField(*field, raw);
}

} // namespace db::sql
