// Guarded table operations: each runs one dataset operation and, when it fails, shows one
// box naming the operation, the table and the failure, leaves the rebuild marker
// "NeedRbld.txt" in the claims database folder (unless the table is one of the temporary claim
// folder, whose damage is the claim archive's) and returns true ("failed"). The caller then
// gives up with a silent database error (RaiseSilentDatabaseError), the box having told the
// user. Only std::exception failures are caught.
//
// Also the record helpers that go with them, the marker routine, and the routines that copy
// table files between the claims database folder, its "EMPTY" template folder and a claim
// folder. Folders are cp1252 text, Windows style or native; names inside them are found
// without regard to case. UI thread only.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>

namespace db {
class TTable;
}

// Message identifiers the callers pass; the text of each is the first line of the box.
enum : int {
    kMsgGeneralDatabaseException = 999,
};

// The program's string table: the text of `Ident`, empty when there is none.
std::string LoadStr(int Ident);

// Throws db::EDatabaseError with an empty message.
[[noreturn]] void RaiseSilentDatabaseError();
// Raises the silent database error when Failed: the result of a guarded operation below,
// whose box has already told the user.
void AbortIfFailed(bool Failed);

// True without a box when no dataset is given.
bool OpenTableGuarded(db::TTable *DataSet, int Ident);

// A new table of DatabaseName opened through OpenTableGuarded; a failure (its box shown)
// raises the silent database error.
std::unique_ptr<db::TTable> OpenTableOrAbort(const std::string &DatabaseName, const std::string &TableName,
                                             int Ident, bool ReadOnly = false);
// OpenTableGuarded and CloseTableGuarded on a table set up by the caller; a failure (its box
// shown) raises the silent database error.
void OpenTableOrAbort(db::TTable *DataSet, int Ident);
void CloseTableOrAbort(db::TTable *DataSet, int Ident);
// Closes an open table and swallows any failure: for clean-up after another failure.
void CloseTableQuietly(db::TTable *DataSet) noexcept;
// Only when active and not editing or inserting: Refresh, then Edit. Any database error
// (a record another user is editing among them) shows the information box
// "Table In Use On The Network, Try Again later: " and the table name, and leaves no marker.
bool EditTableGuarded(db::TTable *DataSet, int Ident);
// Only when active.
bool AppendTableGuarded(db::TTable *Table, int Ident);
bool InsertTableGuarded(db::TTable *Table, int Ident);
// Only when editing or inserting: Post (on disk when it returns).
bool PostTableGuarded(db::TTable *DataSet, int Ident);
// Only when active: a pending edit or insert is posted first (a failed post leaves the table
// open), then Close.
bool CloseTableGuarded(db::TTable *DataSet, int Ident);
// Whether active or not.
bool SetIndexGuarded(db::TTable *Table, const std::string &IndexName, int Ident);
// Only when editing or inserting.
bool CancelTableGuarded(db::TTable *DataSet, int Ident);
// Only when active.
bool DeleteRecordGuarded(db::TTable *Table, int Ident);

// A table opened through OpenTableOrAbort and closed on every way out: guarded when all went
// well (close), quietly from the destructor when a failure is already on its way.
class TGuardedTable {
public:
    explicit TGuardedTable(std::unique_ptr<db::TTable> Table) : m_table(std::move(Table)) {}
    ~TGuardedTable() { CloseTableQuietly(m_table.get()); }
    TGuardedTable(const TGuardedTable &) = delete;
    TGuardedTable &operator=(const TGuardedTable &) = delete;

    db::TTable &operator*() { return *m_table; }
    db::TTable *operator->() { return m_table.get(); }
    db::TTable *get() { return m_table.get(); }

    // A failed close has shown its box and raises the silent database error.
    void close(int Ident) { CloseTableOrAbort(m_table.get(), Ident); }

private:
    std::unique_ptr<db::TTable> m_table;
};

// The table is in edit or insert state.
bool IsTableEditing(db::TTable &Table);
// In browse state: re-reads the rows; otherwise nothing.
void RefreshIfBrowsing(db::TTable *Table);
// Each Source field from First to Last (clamped to Source's last) whose name Dest has (any
// case) and Dest can modify gives Dest its value, nulls included. Requires: Dest is editing.
void CopyRecordFields(db::TTable &Source, db::TTable &Dest);
void CopyRecordFieldRange(db::TTable &Source, db::TTable &Dest, int First, int Last);

// True makes "NeedRbld.txt" ("abc") in the claims database folder when it is not there; false
// deletes it. Never fails visibly.
void SetNeedRebuild(bool Flag);

// When ClaimFolder has no table named by Mask with the extension ".db", copies each file of
// the template folder matching Mask that ClaimFolder lacks. False after an error box.
bool CopyEmptyClaimComponent(const std::string &ClaimFolder, const std::string &Mask);
// Copies each file of SourceFolder matching Mask into DestFolder, over files there. False
// after an error box.
bool CopyClaimComponents(const std::string &SourceFolder, const std::string &DestFolder, const std::string &Mask);
// Copies each template file Name.* to DestFolder as NewName with the same extension, unless
// that file exists. False after an error box.
bool MakeTempEmptyCopy(const std::string &DestFolder, const std::string &Name, const std::string &NewName);
// Deletes the files of Folder matching Mask until one cannot be deleted (a read-only file
// cannot, as on the system the data comes from). True when every deletion worked.
bool DeleteClaimFiles(const std::string &Folder, const std::string &Mask);
