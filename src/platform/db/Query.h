// Local SQL over the tables of the dataset layer, in the shape the application code runs it:
// set SQL, set parameters with ParamByName, then Open (a SELECT, read through a cursor with
// First/Next/Eof/FieldByName) or ExecSQL (UPDATE, DELETE, INSERT, with RowsAffected).
//
// Each statement runs on SQLite. Every table it names is found through the query's own
// tables (AddTable), then the resolver, and exposed to SQLite as a virtual table over its
// TableSource: reads scan the table, and UPDATE/DELETE/INSERT are written through it row by
// row, so each write reaches the table as the engine makes it (there is no transaction: a
// statement that fails part way keeps the rows it already wrote). Values are always bound,
// never put into the statement text.
//
// Table names: "claims.db", claims.db, Claims, :ALIAS:claims.db; matched without regard to
// case. Statement text is SQLite's dialect; field names that are SQL words ("Index",
// "Unique", "Group", "Order") and names with blanks go in double quotes. Text compares with case, in LIKE as in = (a
// search without case says so with UPPER), and UPPER/LOWER fold every cp1252 letter.
// Each table is read once per statement (again after a write), so joins cost no re-reads.
//
// Values in SQL (what a statement sees and what it must write):
//   Alpha, Memo                 TEXT (the cp1252 text as UTF-8)
//   Short, Long, Autoincrement  INTEGER
//   Number, Money, BCD          REAL
//   Logical                     INTEGER 1/0, so "= TRUE" and "= FALSE" work
//   Date                        TEXT 'YYYY-MM-DD'
//   Time                        TEXT 'HH:MM:SS' ('HH:MM:SS.mmm' with milliseconds)
//   Timestamp                   TEXT 'YYYY-MM-DD HH:MM:SS'
//   Bytes and other blobs       BLOB
// The ISO texts sort and compare in time order and are what SQLite's date functions make,
// so date parameters, comparisons, ORDER BY and date('now') agree. A date field written with
// a number is refused. Result fields of plain columns keep their field type; computed ones
// (SUM, COUNT, expressions) are typed from their values: Long, Number or Alpha.
//
// Errors: EDatabaseError for a statement SQLite refuses, an unknown table or parameter, a
// parameter without value; an EDBEngineError of a table write (key violation, locked record)
// reaches the caller unchanged. Not thread-safe.
#pragma once

#include "platform/db/Field.h"
#include "platform/db/TableSource.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace db {

class MemoryTable;

class TParam {
public:
    explicit TParam(std::string name) : m_name(std::move(name)) {}
    const std::string &Name() const { return m_name; }

    void SetAsInteger(int v) { SetValue(Variant(v)); }
    void SetAsFloat(double v) { SetValue(Variant(v)); }
    void SetAsCurrency(double v) { SetValue(Variant(v)); }
    void SetAsString(std::string v) { SetValue(Variant(std::move(v))); }
    void SetAsBoolean(bool v) { SetValue(Variant(v)); }
    void SetAsDate(QDate v) { SetValue(Variant(v)); }
    void SetAsTime(QTime v) { SetValue(Variant(v)); }
    void SetAsDateTime(const QDateTime &v) { SetValue(Variant(v)); }
    void SetAsBlob(QByteArray v) { SetValue(Variant(std::move(v))); }
    void SetValue(Variant v) { m_value = std::move(v); m_bound = true; }
    // Null, and counted as given.
    void Clear() { SetValue(Variant()); }

    const Variant &Value() const { return m_value; }
    bool IsBound() const { return m_bound; }

private:
    std::string m_name;
    Variant m_value;
    bool m_bound = false;
};

class TQuery {
public:
    explicit TQuery(TableResolver resolver = {});
    ~TQuery();
    TQuery(const TQuery &) = delete;
    TQuery &operator=(const TQuery &) = delete;

    void SetResolver(TableResolver resolver) { m_resolver = std::move(resolver); }
    // A table this query finds by `name` before asking the resolver (a result set made into
    // a table, a table of another folder under a short name).
    void AddTable(const std::string &name, std::shared_ptr<TableSource> table);

    // The statement, one line per entry; lines are joined with line breaks.
    std::vector<std::string> SQL;

    // The parameter ":Name" of the statement (name without regard to case); values given
    // stay with the query until it is given a new value. Throws EDatabaseError when the
    // statement has no such parameter.
    TParam &ParamByName(std::string_view name);

    // Runs the statement and keeps its rows; the cursor is on the first. Closes first.
    void Open();
    // Runs a statement that returns no rows; RowsAffected() tells how many it changed.
    void ExecSQL();
    void Close();
    bool Active() const { return m_active; }
    int RowsAffected() const { return m_rowsAffected; }

    // Cursor over the rows of Open. Eof and Bof are both true on an empty result; Next from
    // the last row and Last set Eof.
    void First();
    void Next();
    void Prior();
    void Last();
    bool Eof() const { return m_eof; }
    bool Bof() const { return m_bof; }
    int RecordCount() const { return int(m_rows.size()); }
    int RecNo() const { return m_recNo + 1; }

    int FieldCount() const { return int(m_fields.size()); }
    TField &Fields(int index);
    // Without regard to case. Throws EDatabaseError when closed or when there is no such field.
    TField &FieldByName(std::string_view name);
    TField *FindField(std::string_view name);

    // The rows of Open as a table of their own, named `name` (for a second query over them).
    std::shared_ptr<MemoryTable> ResultTable(const std::string &name) const;

private:
    void run(bool wantRows);
    void show();

    TableResolver m_resolver;
    std::vector<std::pair<std::string, std::shared_ptr<TableSource>>> m_tables;
    std::vector<TParam> m_params;
    std::vector<TField> m_fields;
    std::vector<Row> m_rows;
    int m_recNo = 0;
    bool m_active = false;
    bool m_eof = true;
    bool m_bof = true;
    int m_rowsAffected = 0;
};

} // namespace db
