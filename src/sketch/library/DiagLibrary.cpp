/*
 * Implements the template library over a table resolver. Reads query the resolver's tables
 * directly. Every write method instead opens a TDiagLibChange and runs its statement through the
 * change's resolver, which wraps each table in a RecordedTable that pushes an undo step onto one
 * shared list for each insert, update or delete. Commit empties that list; otherwise the change's
 * destructor replays the steps newest first, so a failed or incomplete statement leaves both
 * tables as they were.
 */
#include "sketch/library/DiagLibrary.h"

#include "platform/db/DbError.h"
#include "platform/db/ParadoxTable.h"
#include "platform/db/Query.h"

#include <set>

namespace sketch {

namespace {

// Database alias that OfDatabaseFolder resolves its tables through.
const char *const kDatabaseAlias = "QJVCLAIMSDB";
// Thrown by execOne when a statement touches other than exactly one row, and by MoveTemplate when
// the target category is gone.
const char *const kItemMissing = "An error occurred while Loading the Item";

using Undo = std::vector<std::function<void()>>;

// Only the first AutoInc field counts; -1 means the table numbers nothing itself.
int autoIncField(const db::TableSource &table)
{
    const auto &fields = table.fields();
    for (std::size_t i = 0; i < fields.size(); ++i)
        if (fields[i].type == db::FieldType::AutoInc)
            return int(i);
    return -1;
}

// Scans every row, so each engine-numbered insert costs a full pass before the write and another
// after it.
std::set<std::int64_t> numbersOf(const db::TableSource &table, int field)
{
    std::set<std::int64_t> numbers;
    db::Row row;
    for (auto cursor = table.scan(); cursor->next(row);)
        if (!row[std::size_t(field)].isNull())
            numbers.insert(row[std::size_t(field)].intValue());
    return numbers;
}

// A table whose writes leave the step that takes them back in the change's list.
class RecordedTable : public db::TableSource {
public:
    // The undo list is shared with the TDiagLibChange and with every other wrapper from the same
    // resolver, so steps from both tables land in one list in write order.
    RecordedTable(std::shared_ptr<db::TableSource> inner, std::shared_ptr<Undo> undo)
        : m_inner(std::move(inner)), m_undo(std::move(undo))
    {
    }

    // Reads pass straight through; only the three write methods record steps.
    std::string name() const override { return m_inner->name(); }
    const std::vector<db::FieldDef> &fields() const override { return m_inner->fields(); }
    int keyFieldCount() const override { return m_inner->keyFieldCount(); }
    std::unique_ptr<db::RowCursor> scan() const override { return m_inner->scan(); }

    // Each step is recorded before the write, or found after it, so a write that breaks off
    // after reaching the table is taken back as well; a step for a write that never happened
    // fails harmlessly when it is taken back.
    void insertRow(const db::Row &row) override
    {
        const int numbered = autoIncField(*m_inner);
        // With no AutoInc field, or with the number given in the row, the undo step deletes that
        // same row. If an equal row already exists, no step is recorded, because deleting on undo
        // would remove the row that was there before.
        if (numbered < 0 || !row[std::size_t(numbered)].isNull()) {
            if (!holds(row))
                m_undo->push_back([inner = m_inner, row] { inner->deleteRow(row); });
            m_inner->insertRow(row);
            return;
        }
        // The engine numbers the row: find the number it took, whether or not the write failed.
        const std::set<std::int64_t> before = numbersOf(*m_inner, numbered);
        try {
            m_inner->insertRow(row);
        } catch (...) {
            // A failed write may still have stored the row, so the new row is looked for before
            // the exception goes on.
            recordNew(numbered, before);
            throw;
        }
        recordNew(numbered, before);
    }

    void updateRow(const db::Row &current, const db::Row &replacement) override
    {
        // The undo step must match the stored row, which keeps current's number. Example: current
        // {7, "A"} and replacement {null, "B"} give written {7, "B"}, and undo runs updateRow({7,
        // "B"}, {7, "A"}).
        db::Row written = replacement;
        const int numbered = autoIncField(*m_inner);
        if (numbered >= 0)   // the engine keeps a row's number
            written[std::size_t(numbered)] = current[std::size_t(numbered)];
        m_undo->push_back([inner = m_inner, written, current] { inner->updateRow(written, current); });
        m_inner->updateRow(current, replacement);
    }

    void deleteRow(const db::Row &current) override
    {
        // The undo step reinserts the full deleted row, number included, on the inner table, so it
        // is not recorded again.
        m_undo->push_back([inner = m_inner, current] { inner->insertRow(current); });
        m_inner->deleteRow(current);
    }

private:
    // True when any stored row compares equal to row under db::sameRow; this is a full scan.
    bool holds(const db::Row &row) const
    {
        db::Row found;
        for (auto cursor = m_inner->scan(); cursor->next(found);)
            if (db::sameRow(*m_inner, found, row))
                return true;
        return false;
    }

    // The first row whose number was not in `before` is taken as the new one. If no row is found,
    // the write did not land and nothing is recorded.
    void recordNew(int numbered, const std::set<std::int64_t> &before)
    {
        db::Row found;
        for (auto cursor = m_inner->scan(); cursor->next(found);) {
            const db::Variant &n = found[std::size_t(numbered)];
            if (!n.isNull() && !before.count(n.intValue())) {
                m_undo->push_back([inner = m_inner, found] { inner->deleteRow(found); });
                return;
            }
        }
    }

    std::shared_ptr<db::TableSource> m_inner;
    std::shared_ptr<Undo> m_undo;
};

// Running exactly one row is the rule for every single-row change here. Throwing before Commit
// lets the change's destructor undo whatever the statement did write.
void execOne(db::TQuery &q)
{
    q.ExecSQL();
    if (q.RowsAffected() != 1)
        throw db::EDatabaseError(kItemMissing);
}

}  // namespace

TDiagLibChange::TDiagLibChange(db::TableResolver tables)
    : m_tables(std::move(tables)), m_undo(std::make_shared<Undo>())
{
}

// After Commit the list is empty and nothing runs. Steps run in reverse, so a later write is taken
// back before an earlier one it may depend on.
TDiagLibChange::~TDiagLibChange()
{
    // Best effort: a step that cannot be taken back must not stop the others.
    for (auto step = m_undo->rbegin(); step != m_undo->rend(); ++step) {
        try {
            (*step)();
        } catch (...) {
        }
    }
}

// The returned resolver holds its own share of the step list and of the inner resolver. A name the
// inner resolver does not find yields nullptr rather than a wrapper.
db::TableResolver TDiagLibChange::resolver()
{
    return [tables = m_tables, undo = m_undo](const std::string &name) -> std::shared_ptr<db::TableSource> {
        std::shared_ptr<db::TableSource> inner = tables(name);
        if (!inner)
            return nullptr;
        return std::make_shared<RecordedTable>(std::move(inner), undo);
    };
}

// Dropping the steps is all a commit does; the writes themselves are already in the tables.
void TDiagLibChange::Commit()
{
    m_undo->clear();
}

TDiagLibrary::TDiagLibrary(db::TableResolver tables) : m_tables(std::move(tables)) {}

TDiagLibrary TDiagLibrary::OfDatabaseFolder()
{
    return TDiagLibrary(db::databaseResolver(kDatabaseAlias));
}

// Both deletes run in one change, so if the second fails the deleted templates are restored too.
// Zero rows deleted is fine here, so execOne is not used. Example: VersionID null or 1 is deleted,
// 2 is kept.
void TDiagLibrary::Purge()
{
    TDiagLibChange change(m_tables);
    db::TQuery q(change.resolver());
    // Templates go first, then categories.
    for (const char *table : {"DiagLib", "DiagLibCat"}) {
        q.SQL = {std::string("DELETE FROM ") + table, "  WHERE VersionID IS NULL OR VersionID <= :Version"};
        q.ParamByName("Version").SetAsInteger(kDiagLibPurgedVersion);
        q.ExecSQL();
    }
    change.Commit();
}

std::vector<TDiagLibCategory> TDiagLibrary::Categories(int userLevel, int userId) const
{
    db::TQuery q(m_tables);
    // Level 10 lists all categories; any other level lists only those whose UserID is userId.
    if (userLevel == 10) {
        q.SQL = {"SELECT * FROM DiagLibCat ORDER BY Name"};
    } else {
        q.SQL = {"SELECT * FROM DiagLibCat WHERE UserID = :UserID ORDER BY Name"};
        q.ParamByName("UserID").SetAsInteger(userId);
    }
    q.Open();
    std::vector<TDiagLibCategory> out;
    // Only a SystemCategory of 1 marks a system category; any other value, null included, reads as
    // a user category.
    for (q.First(); !q.Eof(); q.Next())
        out.push_back({q.FieldByName("Unique").AsInteger(), q.FieldByName("Name").AsString(),
                       q.FieldByName("UserID").AsInteger(), q.FieldByName("SystemCategory").AsInteger() == 1});
    return out;
}

std::vector<TDiagLibTemplate> TDiagLibrary::Templates(int category) const
{
    db::TQuery q(m_tables);
    q.SQL = {"SELECT \"Unique\", Name, Category, SystemDiagram FROM DiagLib", "  WHERE Category = :Category",
             "  ORDER BY \"Unique\""};
    q.ParamByName("Category").SetAsInteger(category);
    q.Open();
    std::vector<TDiagLibTemplate> out;
    for (q.First(); !q.Eof(); q.Next())
        out.push_back({q.FieldByName("Unique").AsInteger(), q.FieldByName("Name").AsString(),
                       q.FieldByName("Category").AsInteger(), q.FieldByName("SystemDiagram").AsInteger() == 1});
    return out;
}

// OrderNo is stored null and VersionID is set to kDiagLibVersion.
int TDiagLibrary::AddCategory(const std::string &name, int userId)
{
    TDiagLibChange change(m_tables);
    db::TQuery q(change.resolver());
    q.SQL = {"INSERT INTO DiagLibCat (Name, UserID, OrderNo, VersionID)",
             "  VALUES (:Name, :UserID, :OrderNo, :VersionID)"};
    q.ParamByName("Name").SetAsString(name);
    q.ParamByName("UserID").SetAsInteger(userId);
    q.ParamByName("OrderNo").Clear();
    q.ParamByName("VersionID").SetAsInteger(kDiagLibVersion);
    execOne(q);
    // The id is read as the largest Unique after the insert, still inside the change, so a failure
    // of this read also undoes the insert.
    q.SQL = {"SELECT MAX(\"Unique\") AS Id FROM DiagLibCat"};
    q.Open();
    const int id = q.FieldByName("Id").AsInteger();
    change.Commit();
    return id;
}

void TDiagLibrary::RenameCategory(int id, const std::string &name)
{
    TDiagLibChange change(m_tables);
    db::TQuery q(change.resolver());
    q.SQL = {"UPDATE DiagLibCat SET Name = :Name", "  WHERE \"Unique\" = :OLD_Unique"};
    q.ParamByName("Name").SetAsString(name);
    q.ParamByName("OLD_Unique").SetAsInteger(id);
    execOne(q);
    change.Commit();
}

// Only the category row is deleted; templates whose Category names it are not touched here.
void TDiagLibrary::DeleteCategory(int id)
{
    TDiagLibChange change(m_tables);
    db::TQuery q(change.resolver());
    q.SQL = {"DELETE FROM DiagLibCat WHERE \"Unique\" = :OLD_Unique"};
    q.ParamByName("OLD_Unique").SetAsInteger(id);
    execOne(q);
    change.Commit();
}

void TDiagLibrary::RenameTemplate(int id, const std::string &name)
{
    TDiagLibChange change(m_tables);
    db::TQuery q(change.resolver());
    q.SQL = {"UPDATE DiagLib SET Name = :Name", "  WHERE \"Unique\" = :OLD_Unique"};
    q.ParamByName("Name").SetAsString(name);
    q.ParamByName("OLD_Unique").SetAsInteger(id);
    execOne(q);
    change.Commit();
}

void TDiagLibrary::DeleteTemplate(int id)
{
    TDiagLibChange change(m_tables);
    db::TQuery q(change.resolver());
    q.SQL = {"DELETE FROM DiagLib WHERE \"Unique\" = :OLD_Unique"};
    q.ParamByName("OLD_Unique").SetAsInteger(id);
    execOne(q);
    change.Commit();
}

// If the category check throws, the recorded update step puts the template's old Category back
// when the change ends.
void TDiagLibrary::MoveTemplate(int id, int category)
{
    TDiagLibChange change(m_tables);
    db::TQuery q(change.resolver());
    q.SQL = {"UPDATE DiagLib SET Category = :Category", "  WHERE \"Unique\" = :OLD_Unique"};
    q.ParamByName("Category").SetAsInteger(category);
    q.ParamByName("OLD_Unique").SetAsInteger(id);
    execOne(q);
    // A category deleted meanwhile would hide the template for good.
    q.SQL = {"SELECT COUNT(*) AS N FROM DiagLibCat WHERE \"Unique\" = :Category"};
    q.ParamByName("Category").SetAsInteger(category);
    q.Open();
    if (q.FieldByName("N").AsInteger() != 1)
        throw db::EDatabaseError(kItemMissing);
    change.Commit();
}

// ImageData is not written, so a template saved here has no preview set by this call.
int TDiagLibrary::SaveTemplate(int category, const std::string &name, const TDiagLibSketch &sketch)
{
    TDiagLibChange change(m_tables);
    db::TQuery q(change.resolver());
    q.SQL = {"INSERT INTO DiagLib (Category, Name, DiagramBlob, Calc, VersionID)",
             "  VALUES (:Category, :Name, :DiagramBlob, :Calc, :VersionID)"};
    q.ParamByName("Category").SetAsInteger(category);
    q.ParamByName("Name").SetAsString(name);
    q.ParamByName("DiagramBlob").SetAsBlob(sketch.DiagramBlob);
    q.ParamByName("Calc").SetAsBlob(sketch.Calc);
    q.ParamByName("VersionID").SetAsInteger(kDiagLibVersion);
    execOne(q);
    q.SQL = {"SELECT MAX(\"Unique\") AS Id FROM DiagLib"};
    q.Open();
    const int id = q.FieldByName("Id").AsInteger();
    change.Commit();
    return id;
}

// Reads without a change and takes only the first matching row.
std::optional<TDiagLibSketch> TDiagLibrary::LoadTemplate(int id) const
{
    db::TQuery q(m_tables);
    q.SQL = {"SELECT DiagramBlob, Calc FROM DiagLib WHERE \"Unique\" = :Unique"};
    q.ParamByName("Unique").SetAsInteger(id);
    q.Open();
    if (q.Eof())
        return std::nullopt;
    return TDiagLibSketch{q.FieldByName("DiagramBlob").AsBytes(), q.FieldByName("Calc").AsBytes()};
}

// The optional tells a missing template from one that exists; its bytes may still be empty.
std::optional<QByteArray> TDiagLibrary::PreviewImage(int id) const
{
    db::TQuery q(m_tables);
    q.SQL = {"SELECT ImageData FROM DiagLib WHERE \"Unique\" = :Unique"};
    q.ParamByName("Unique").SetAsInteger(id);
    q.Open();
    if (q.Eof())
        return std::nullopt;
    return q.FieldByName("ImageData").AsBytes();
}

}  // namespace sketch
