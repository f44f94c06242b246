// A table dataset in the shape the application code drives it: set DatabaseName (an alias of
// the session or a folder) and TableName (found in the folder without regard to case), Open,
// move through the rows in the order of the current index, read and assign fields, and
// Edit/Append/Insert then Post or Cancel. Every Post and Delete is on disk when it returns
// (but for held posts, below).
//
// The rows are read from the table when it opens and again on Refresh, on Edit and after each
// of this dataset's own writes; changes other programs make meanwhile are seen from then on.
// An Exclusive table is read once: no one else can change it, so Refresh and Edit keep the
// rows read. A filter
// (Filter with Filtered on; grammar in Filter.h) and a range (SetRange on the leading fields of
// the current index) narrow the rows seen; RecordCount counts those.
//
// Locking: Edit (and Delete) lock the row (RecordLock) until Post, Cancel or Close, so a second
// Edit of it, here or in another process, fails with EDBEngineError RecordLocked. An
// Exclusive table holds the table's writer lock while open: another exclusive open or any
// other writer gets TableInUse. ReadOnly refuses every change.
//
// Moving while in edit or insert state posts first, as the platform does; Close discards an
// unposted change. Operations are virtual so tests can make one fail.
//
// Held posts: an Exclusive table opened with CachedUpdates on keeps each Post that leaves the
// row's key as it was in memory (its values checked as a written post's are); ApplyUpdates
// writes every held post in one change of the table's files, all or nothing. Close applies
// them too; when that fails the held posts are dropped, the table closes and the error passes
// on. An Insert, a Delete or a Post that changes the key applies the held posts first and is
// then written at once. Without Exclusive the setting changes nothing: each post is written.
//
// Errors: EDatabaseError for what the dataset refuses (wrong state, unknown field or index,
// read-only), EDBEngineError for the engine's failures (missing table, key violation, record
// or table locked). Not thread-safe.
#pragma once

#include "platform/db/DbError.h"
#include "platform/db/Field.h"
#include "platform/db/Filter.h"
#include "platform/db/RecordLock.h"
#include "platform/paradox/Value.h"

#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace paradox {
class Table;
class TableWriter;
} // namespace paradox

namespace db {

enum class TDataSetState { dsInactive, dsBrowse, dsEdit, dsInsert };

// How an index orders: the primary index (the leading fields, no name) or a secondary one.
struct TIndexOptions {
    bool Primary = false;
    bool Unique = false;
    bool Descending = false;
    bool CaseInsensitive = false;
};

// One index of an open table: the primary index has an empty name.
struct TIndexDef {
    std::string Name;
    std::vector<std::string> Fields;
    TIndexOptions Options;
};

struct TLocateOptions {
    bool caseInsensitive = false;   // text compares without regard to case
    bool partialKey = false;        // text matches when the field starts with the value
};

// A row's place, kept across Refresh: its primary key (or, without a key, its values and which
// of several equal rows it is).
struct TBookmark {
    Row key;
    int duplicate = 0;
    bool valid = false;
};

class TTable : public FieldOwner {
public:
    TTable();
    ~TTable() override;
    TTable(const TTable &) = delete;
    TTable &operator=(const TTable &) = delete;

    // --- What the table is; DatabaseName, TableName, Exclusive and ReadOnly only while closed
    // (EDatabaseError otherwise).
    const std::string &DatabaseName() const { return m_databaseName; }
    void SetDatabaseName(const std::string &name);
    const std::string &TableName() const { return m_tableName; }
    void SetTableName(const std::string &name);
    bool Exclusive() const { return m_exclusive; }
    void SetExclusive(bool on);
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool on);
    // "" is the primary index; other names are the table's secondary indexes (without regard
    // to case). On an open table the rows are put in the new order, the current row kept; an
    // unknown name throws EDatabaseError and keeps the old index. A range is cancelled.
    const std::string &IndexName() const { return m_indexName; }
    virtual void SetIndexName(const std::string &name);
    const std::string &Filter() const { return m_filterText; }
    // Throws EDatabaseError for a filter that does not parse (when filtering on an open table).
    void SetFilter(const std::string &text);
    bool Filtered() const { return m_filtered; }
    void SetFiltered(bool on);

    // --- Opening. Open throws EDBEngineError NotFound when the table file is missing.
    virtual void Open();
    virtual void Close();
    bool Active() const { return m_state != TDataSetState::dsInactive; }
    void SetActive(bool on) { on ? Open() : Close(); }
    TDataSetState State() const { return m_state; }
    // The table's file (after Open), and the folder DatabaseName names.
    const std::string &FilePath() const { return m_path; }
    std::string Folder() const;

    // --- Moving.
    void First();
    void Next();
    void Prior();
    void Last();
    void MoveBy(int distance);
    bool Eof() const { return m_eof; }
    bool Bof() const { return m_bof; }
    bool IsEmpty() const { return m_view.empty(); }
    int RecordCount() const;
    int RecNo() const;

    // --- Finding. FindKey compares the leading fields of the current index (case is ignored
    // where the index ignores it); Locate compares any fields ("Group;Item") over the rows
    // seen. Both stay put and return false when no row matches.
    bool FindKey(const Row &values);
    bool Locate(std::string_view fieldNames, const Row &values, TLocateOptions options = {});
    // Only rows whose leading index fields lie between start and end (inclusive, compared as
    // the index orders them); fewer values than index fields compare only the fields given.
    void SetRange(const Row &start, const Row &end);
    void CancelRange();

    TBookmark GetBookmark() const;
    // Throws EDatabaseError when the row is no longer among the rows seen.
    void GotoBookmark(const TBookmark &bookmark);
    bool BookmarkValid(const TBookmark &bookmark) const;

    // --- Changing.
    virtual void Edit();
    virtual void Append();
    virtual void Insert();
    virtual void Post();
    virtual void Cancel();
    virtual void Delete();
    // Reads the rows again, keeping the current row when it is still there.
    virtual void Refresh();
    // Posts are written through at once: nothing to flush. Kept for the callers that ask.
    // Held posts stay held (see ApplyUpdates).
    void FlushBuffers() {}
    // Only while closed.
    bool CachedUpdates() const { return m_cachedUpdates; }
    void SetCachedUpdates(bool on);
    bool UpdatesPending() const { return !m_held.empty(); }
    // Writes the held posts in one change; on failure they stay held and nothing is written.
    virtual void ApplyUpdates();
    bool CanModify() const;

    // --- Fields (after Open).
    int FieldCount() const { return int(m_fields.size()); }
    TField &Fields(int index);
    // Without regard to case. Throws EDatabaseError when there is no such field.
    TField &FieldByName(std::string_view name);
    TField *FindField(std::string_view name);
    // The names of the secondary indexes (after Open).
    std::vector<std::string> IndexNames() const;

    // --- Indexes of a table opened exclusively (EDatabaseError otherwise), in browse state.
    // The primary index first (when the table has a key), then the secondary ones.
    std::vector<TIndexDef> IndexDefs() const;
    // Fields are named "A;B". A primary index goes on the table's leading fields of a table
    // without key; the rows must not repeat a key (EDBEngineError KeyViolation, table
    // unchanged). A secondary index needs a keyed table. The rows are read again and the
    // cursor is on the first row afterwards.
    void AddIndex(const std::string &Name, const std::string &Fields, TIndexOptions Options);
    // Removes a secondary index (name without regard to case); EDatabaseError when there is
    // no such index.
    void DeleteIndex(const std::string &Name);

    // FieldOwner
    const Variant &fieldValue(int index) override;
    void setFieldValue(int index, const Variant &value) override;
    bool fieldCanModify(int index) const override;

private:
    // One row as read: the stored values (for blobs that are written back unchanged) and the
    // dataset's values, whose blobs are read on first use.
    struct Stored {
        paradox::Row raw;
        Row values;
        std::vector<bool> loaded;
    };
    struct IndexOrder {
        std::vector<int> fields;
        bool caseInsensitive = false;
    };
    // A secondary index as the table's files describe it.
    struct SecondaryIndex {
        std::string name;
        std::string file;
        std::vector<std::string> fields;
        bool caseInsensitive = false;
        bool usable = true;
        std::string problem;
    };

    void checkInactive() const;
    void checkActive() const;
    void checkBrowseMode();
    void checkCanModify() const;
    // Reads the table (the one just opened, or the files again) and builds the view.
    void load(std::unique_ptr<paradox::Table> opened = nullptr);
    void rebuildView();                        // order, range and filter over the rows read
    // The secondary indexes of m_table, read from its files once.
    const std::vector<SecondaryIndex> &secondaryIndexes() const;
    // After the table's files are read again or the index changes.
    void forgetIndexes();
    void makeFields();
    void clearFields();
    void reposition(const TBookmark &bookmark, int fallback);
    void setPosition(int pos);
    const IndexOrder &currentIndex() const;   // kept in m_order
    int compareKeyPrefix(const Row &values, const Row &key, const IndexOrder &index, std::size_t count) const;
    Row bookmarkKey(const Row &values) const;
    // Where the bookmarked row stands in the table's files now; NotFound when it is gone.
    std::size_t positionOnDisk(const paradox::TableWriter &writer, const TBookmark &bookmark) const;
    const Row &currentValues();
    void loadBlob(Stored &row, int index);
    void holdPicturesOf(std::size_t row);
    void writeBuffer(bool inserting);
    // Keeps the edited row's post in memory; false when it must be written (the key changes).
    bool holdBuffer();
    bool holding() const { return m_cachedUpdates && m_exclusiveWriter != nullptr; }
    void writeHeld(bool reload = true);   // the held posts in one change, then the rows read again
    void releaseEdit();
    void reloadStructure();   // after an index change: key, fields and rows read again

    std::string m_databaseName;
    std::string m_tableName;
    std::string m_indexName;
    std::string m_filterText;
    bool m_filtered = false;
    bool m_exclusive = false;
    bool m_readOnly = false;
    bool m_cachedUpdates = false;

    TDataSetState m_state = TDataSetState::dsInactive;
    std::string m_path;
    std::unique_ptr<paradox::Table> m_table;          // the files the rows were read from
    std::unique_ptr<paradox::TableWriter> m_exclusiveWriter;
    std::vector<FieldDef> m_defs;
    std::deque<TField> m_fields;                      // stable addresses
    struct NameHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    std::unordered_map<std::string, int, NameHash, std::equal_to<>> m_fieldIndex;   // lower-case name
    int m_keyCount = 0;
    bool m_intlOrder = false;

    std::vector<Stored> m_rows;      // every row read, in primary-key order
    // The one row whose pictures and documents are held in memory (see fieldValue).
    std::optional<std::size_t> m_pictureRow;
    std::vector<std::size_t> m_view;                  // rows seen, in index order
    // Kept while the rows and the index stay: a range or a filter over them needs no sort.
    mutable std::optional<std::vector<SecondaryIndex>> m_indexes;
    mutable std::optional<IndexOrder> m_order;
    std::vector<std::size_t> m_sorted;                // every row, in the secondary index's order
    bool m_sortedValid = false;
    std::optional<db::Filter> m_filter;
    std::optional<std::pair<Row, Row>> m_range;
    int m_pos = 0;
    bool m_eof = true;
    bool m_bof = true;

    Row m_buffer;                                     // the row being edited or inserted
    std::vector<bool> m_bufferLoaded;
    std::optional<std::size_t> m_editRow;             // index into m_rows of the row edited
    std::vector<bool> m_modified;
    TBookmark m_editBookmark;
    TBookmark m_beforeInsert;
    RecordLock m_lock;
    // Held posts by position in m_rows, which is also their place on disk: only posts that
    // keep the key are held, so the rows keep their order until the held posts are written.
    std::map<std::size_t, paradox::Row> m_held;
    static const Variant kNull;
};

} // namespace db
