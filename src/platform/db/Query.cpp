#include "platform/db/Query.h"

#include "platform/db/DbError.h"
#include "platform/db/MemoryTable.h"
#include "platform/db/SqlTables_p.h"
#include "platform/db/SqlText_p.h"
#include "platform/text/Cp1252.h"

#include <sqlite3.h>

#include <cctype>
#include <set>

namespace db {

namespace {

struct Connection {
    sqlite3 *db = nullptr;
    sqlite3_stmt *stmt = nullptr;
    ~Connection()
    {
        sqlite3_finalize(stmt);
        sqlite3_close(db);
    }
};

std::string message(sqlite3 *db) { return text::utf8ToCp1252(sqlite3_errmsg(db)); }

// The type of a computed result column, from the values it holds.
FieldType typeOfValues(const std::vector<Row> &rows, std::size_t column)
{
    bool anyInt = false, anyFloat = false, anyText = false, anyBytes = false;
    for (const Row &row : rows) {
        switch (row[column].kind()) {
        case Variant::Kind::Int: anyInt = true; break;
        case Variant::Kind::Float: anyFloat = true; break;
        case Variant::Kind::Bytes: anyBytes = true; break;
        case Variant::Kind::Null: break;
        default: anyText = true; break;
        }
    }
    if (anyBytes && !anyText && !anyInt && !anyFloat)
        return FieldType::Binary;
    if (anyText || anyBytes)
        return FieldType::Alpha;
    if (anyFloat)
        return FieldType::Number;
    return anyInt ? FieldType::Long : FieldType::Alpha;
}

} // namespace

TQuery::TQuery(TableResolver resolver) : m_resolver(std::move(resolver)) {}
TQuery::~TQuery() = default;

void TQuery::AddTable(const std::string &name, std::shared_ptr<TableSource> table)
{
    m_tables.emplace_back(name, std::move(table));
}

TParam &TQuery::ParamByName(std::string_view name)
{
    std::string joined;
    for (const auto &line : SQL)
        joined += line + "\n";
    bool inStatement = false;
    for (const auto &p : sql::prepareText(joined).params)
        inStatement = inStatement || sameNameNoCase(p, name);
    if (!inStatement)
        throw EDatabaseError("Parameter '" + std::string(name) + "' not found");
    for (auto &p : m_params) {
        if (sameNameNoCase(p.Name(), name))
            return p;
    }
    return m_params.emplace_back(std::string(name));
}

void TQuery::Open() { run(true); }

void TQuery::ExecSQL() { run(false); }

void TQuery::Close()
{
    m_active = false;
    m_rows.clear();
    m_fields.clear();
    m_recNo = 0;
    m_eof = m_bof = true;
}

void TQuery::run(bool wantRows)
{
    Close();
    m_rowsAffected = 0;
    std::string joined;
    for (std::size_t i = 0; i < SQL.size(); ++i)
        joined += (i ? "\n" : "") + SQL[i];
    const sql::PreparedText text = sql::prepareText(joined);
    const std::string utf8 = text::cp1252ToUtf8(text.sql);

    sql::Context context;
    Connection c;
    if (sqlite3_open_v2(":memory:", &c.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr)
        != SQLITE_OK)
        throw EDatabaseError("Cannot start the local SQL engine: " + message(c.db));
    sql::registerModule(c.db, &context);
    sqlite3_exec(c.db, "PRAGMA case_sensitive_like = ON", nullptr, nullptr, nullptr);

    // Prepare; each table SQLite does not know yet is found and added, then prepare again.
    std::set<std::string> added;
    const char *tail = nullptr;
    while (sqlite3_prepare_v2(c.db, utf8.c_str(), int(utf8.size()), &c.stmt, &tail) != SQLITE_OK) {
        const std::string error = sqlite3_errmsg(c.db);
        const std::string prefix = "no such table: ";
        if (error.rfind(prefix, 0) != 0)
            throw EDatabaseError(text::utf8ToCp1252(error));
        const std::string name = text::utf8ToCp1252(error.substr(prefix.size()));
        std::string key = name;
        for (char &ch : key)
            ch = char(std::tolower((unsigned char)ch));
        if (!added.insert(key).second)
            throw EDatabaseError(text::utf8ToCp1252(error));
        std::shared_ptr<TableSource> table;
        for (const auto &[own, source] : m_tables) {
            if (sameNameNoCase(own, name))
                table = source;
        }
        if (!table && m_resolver)
            table = m_resolver(name);
        if (!table)
            throw EDatabaseError("Table does not exist: " + name);
        context.tables.push_back(std::move(table));
        const std::string create = sql::createStatement(name, context.tables.size() - 1);
        if (sqlite3_exec(c.db, create.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
            throw EDatabaseError(message(c.db));
    }
    for (const char *p = tail; p && *p; ++p) {
        if (!std::isspace((unsigned char)*p) && *p != ';')
            throw EDatabaseError("Only one SQL statement can be run at a time");
    }
    if (!c.stmt)
        throw EDatabaseError("The SQL text holds no statement");

    for (int i = 1; i <= sqlite3_bind_parameter_count(c.stmt); ++i) {
        const char *raw = sqlite3_bind_parameter_name(c.stmt, i);
        if (!raw || raw[0] != ':')
            throw EDatabaseError("Parameters must be named (:name)");
        const std::string name = text::utf8ToCp1252(raw + 1);
        const TParam *param = nullptr;
        for (const auto &p : m_params) {
            if (sameNameNoCase(p.Name(), name))
                param = &p;
        }
        if (!param || !param->IsBound())
            throw EDatabaseError("No value for parameter '" + name + "'");
        sql::bindValue(c.stmt, i, param->Value());
    }

    const int columns = sqlite3_column_count(c.stmt);
    std::vector<std::optional<FieldDef>> defs(std::size_t(columns), std::nullopt);
    for (int i = 0; i < columns; ++i) {
        if (const auto type = sql::fieldTypeOfDecl(sqlite3_column_decltype(c.stmt, i)))
            defs[std::size_t(i)] = FieldDef{text::utf8ToCp1252(sqlite3_column_name(c.stmt, i)), *type, 0};
    }
    std::vector<Row> rows;
    int rc;
    while ((rc = sqlite3_step(c.stmt)) == SQLITE_ROW) {
        if (!wantRows)
            continue;
        Row row(static_cast<std::size_t>(columns));
        for (int i = 0; i < columns; ++i) {
            const auto &def = defs[std::size_t(i)];
            row[std::size_t(i)] = sql::readValue(sqlite3_column_value(c.stmt, i), def ? &*def : nullptr);
        }
        rows.push_back(std::move(row));
    }
    if (rc != SQLITE_DONE) {
        if (context.error)
            std::rethrow_exception(context.error);
        throw EDatabaseError(message(c.db));
    }
    m_rowsAffected = sqlite3_changes(c.db);
    if (!wantRows)
        return;

    for (int i = 0; i < columns; ++i) {
        const auto &def = defs[std::size_t(i)];
        if (def) {
            m_fields.emplace_back(*def);
            continue;
        }
        const FieldType type = typeOfValues(rows, std::size_t(i));
        m_fields.emplace_back(FieldDef{text::utf8ToCp1252(sqlite3_column_name(c.stmt, i)), type, 0});
        for (Row &row : rows)
            row[std::size_t(i)] = coerceToField(m_fields.back().Def(), row[std::size_t(i)]);
    }
    m_rows = std::move(rows);
    m_active = true;
    First();
}

void TQuery::show()
{
    const Row *row = m_rows.empty() ? nullptr : &m_rows[std::size_t(m_recNo)];
    for (std::size_t i = 0; i < m_fields.size(); ++i)
        m_fields[i].show(row ? &(*row)[i] : nullptr);
}

void TQuery::First()
{
    m_recNo = 0;
    m_bof = true;
    m_eof = m_rows.empty();
    show();
}

void TQuery::Next()
{
    if (m_recNo + 1 < int(m_rows.size())) {
        ++m_recNo;
        m_bof = false;
    } else {
        m_eof = true;
    }
    show();
}

void TQuery::Prior()
{
    if (m_recNo > 0) {
        --m_recNo;
        m_eof = false;
    } else {
        m_bof = true;
    }
    show();
}

void TQuery::Last()
{
    m_recNo = m_rows.empty() ? 0 : int(m_rows.size()) - 1;
    m_eof = true;
    m_bof = m_rows.empty();
    show();
}

TField &TQuery::Fields(int index)
{
    if (!m_active || index < 0 || index >= int(m_fields.size()))
        throw EDatabaseError("Field index out of range");
    return m_fields[std::size_t(index)];
}

TField *TQuery::FindField(std::string_view name)
{
    for (auto &f : m_fields) {
        if (sameNameNoCase(f.FieldName(), name))
            return &f;
    }
    return nullptr;
}

TField &TQuery::FieldByName(std::string_view name)
{
    if (!m_active)
        throw EDatabaseError("Cannot perform this operation on a closed dataset");
    if (TField *f = FindField(name))
        return *f;
    throw EDatabaseError("Field '" + std::string(name) + "' not found");
}

std::shared_ptr<MemoryTable> TQuery::ResultTable(const std::string &name) const
{
    std::vector<FieldDef> defs;
    for (const auto &f : m_fields)
        defs.push_back(f.Def());
    auto table = std::make_shared<MemoryTable>(name, defs);
    for (const Row &row : m_rows)
        table->insertRow(row);
    return table;
}

} // namespace db
