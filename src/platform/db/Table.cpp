#include "platform/db/Table.h"

#include "platform/db/ParadoxTable.h"
#include "platform/db/Session.h"
#include "platform/paradox/Table.h"
#include "platform/paradox/TableWriter.h"

#include <algorithm>
#include <exception>
#include <numeric>

namespace db {

const Variant TTable::kNull;

namespace {

unsigned char foldByte(unsigned char c)
{
    if (c >= 'a' && c <= 'z')
        return static_cast<unsigned char>(c - 32);
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7)
        return static_cast<unsigned char>(c - 32);
    if (c == 0x9A || c == 0x9C || c == 0x9E)
        return static_cast<unsigned char>(c - 16);
    return c;
}

std::string folded(const std::string &s)
{
    std::string out = s;
    for (char &c : out)
        c = char(foldByte(static_cast<unsigned char>(c)));
    return out;
}

// An empty text is a null alpha value, as it is stored.
Variant blankAsNull(const Variant &v)
{
    return v.kind() == Variant::Kind::Text && v.textValue().empty() ? Variant() : v;
}

bool isBlankText(const Variant &v) { return v.kind() == Variant::Kind::Text && v.textValue().empty(); }

// Ordering and ranges compare rows many times over: no copies of the values.
int compareField(const Variant &a, const Variant &b, bool caseInsensitive)
{
    static const Variant null;
    const Variant &x = isBlankText(a) ? null : a;
    const Variant &y = isBlankText(b) ? null : b;
    if (caseInsensitive && x.kind() == Variant::Kind::Text && y.kind() == Variant::Kind::Text) {
        const std::string &s = x.textValue(), &t = y.textValue();
        const std::size_t n = std::min(s.size(), t.size());
        for (std::size_t i = 0; i < n; ++i) {
            const unsigned char c = foldByte(static_cast<unsigned char>(s[i]));
            const unsigned char d = foldByte(static_cast<unsigned char>(t[i]));
            if (c != d)
                return c < d ? -1 : 1;
        }
        return s.size() < t.size() ? -1 : s.size() > t.size();
    }
    return compareValues(x, y);
}

// A field name as the name map keeps it.
std::string foldedName(std::string_view name)
{
    std::string out(name);
    for (char &c : out)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return out;
}

} // namespace

TTable::TTable() = default;

TTable::~TTable()
{
    try {
        Close();
    } catch (...) {
    }
}

// --- Properties ---

void TTable::checkInactive() const
{
    if (Active())
        throw EDatabaseError("Cannot perform this operation on an open dataset");
}

void TTable::checkActive() const
{
    if (!Active())
        throw EDatabaseError("Cannot perform this operation on a closed dataset");
}

void TTable::SetDatabaseName(const std::string &name)
{
    checkInactive();
    m_databaseName = name;
}

void TTable::SetTableName(const std::string &name)
{
    checkInactive();
    m_tableName = name;
}

void TTable::SetExclusive(bool on)
{
    checkInactive();
    m_exclusive = on;
}

void TTable::SetCachedUpdates(bool on)
{
    checkInactive();
    m_cachedUpdates = on;
}

void TTable::SetReadOnly(bool on)
{
    checkInactive();
    m_readOnly = on;
}

void TTable::SetIndexName(const std::string &name)
{
    if (!Active()) {
        m_indexName = name;
        m_order.reset();
        return;
    }
    checkBrowseMode();
    if (!name.empty()) {
        const auto names = IndexNames();
        if (std::none_of(names.begin(), names.end(), [&](const std::string &n) { return sameNameNoCase(n, name); }))
            throw EDatabaseError("Index not found: " + name + " (table " + m_tableName + ")");
    }
    const TBookmark here = GetBookmark();
    m_indexName = name;
    m_order.reset();
    m_sortedValid = false;
    m_range.reset();
    rebuildView();
    reposition(here, 0);
}

void TTable::SetFilter(const std::string &text)
{
    if (Active() && m_filtered) {
        checkBrowseMode();
        db::Filter parsed(text, m_defs);
        m_filterText = text;
        m_filter = std::move(parsed);
        rebuildView();
        First();
        return;
    }
    m_filterText = text;
}

void TTable::SetFiltered(bool on)
{
    if (!Active()) {
        m_filtered = on;
        return;
    }
    checkBrowseMode();
    if (on)
        m_filter.emplace(m_filterText, m_defs);
    else
        m_filter.reset();
    m_filtered = on;
    rebuildView();
    First();
}

std::string TTable::Folder() const
{
    return m_databaseName.empty() ? std::string(".") : Session().DatabaseFolder(m_databaseName);
}

// --- Open and close ---

void TTable::Open()
{
    if (Active())
        return;
    const std::string path = findTableFile(Folder(), m_tableName);
    if (path.empty())
        throw EDBEngineError(EngineError::NotFound,
                             "Table does not exist.\nFile: " + Folder() + "/" + m_tableName);
    try {
        std::unique_ptr<paradox::TableWriter> writer;
        if (m_exclusive) {
            try {
                writer = std::make_unique<paradox::TableWriter>(path);
            } catch (const paradox::Error &e) {
                if (e.kind() == paradox::Error::Kind::Locked)
                    throw EDBEngineError(EngineError::TableInUse, "Table is busy.\nTable: " + m_tableName);
                throw;
            }
        }
        m_table = std::make_unique<paradox::Table>(path);
        forgetIndexes();
        const auto &info = m_table->info();
        m_defs = fieldDefsOf(info);
        m_keyCount = info.keyFieldCount;
        const std::string &order = info.sortOrderName;
        m_intlOrder = sameNameNoCase(order, "ANSIINTL") || sameNameNoCase(order, "intl");
        m_path = path;
        m_exclusiveWriter = std::move(writer);
    } catch (const paradox::Error &e) {
        m_table.reset();
        throw engineError(e);
    }
    try {
        if (!m_indexName.empty()) {
            const auto names = IndexNames();
            if (std::none_of(names.begin(), names.end(),
                             [&](const std::string &n) { return sameNameNoCase(n, m_indexName); }))
                throw EDatabaseError("Index not found: " + m_indexName + " (table " + m_tableName + ")");
        }
        m_filter.reset();
        if (m_filtered)
            m_filter.emplace(m_filterText, m_defs);
        makeFields();
        m_range.reset();
        m_state = TDataSetState::dsBrowse;
        // The files just opened are read: no second look at the folder.
        load(std::move(m_table));
        First();
    } catch (...) {
        m_state = TDataSetState::dsInactive;
        clearFields();
        m_table.reset();
        forgetIndexes();
        m_exclusiveWriter.reset();
        throw;
    }
}

void TTable::Close()
{
    if (!Active())
        return;
    releaseEdit();
    m_state = TDataSetState::dsBrowse;
    std::exception_ptr failure;
    if (!m_held.empty()) {
        try {
            writeHeld(false);
        } catch (...) {
            failure = std::current_exception();
        }
        m_held.clear();
    }
    m_state = TDataSetState::dsInactive;
    m_rows.clear();
    m_view.clear();
    clearFields();
    m_filter.reset();
    m_range.reset();
    m_table.reset();
    forgetIndexes();
    m_sorted.clear();
    m_exclusiveWriter.reset();
    m_eof = m_bof = true;
    m_pos = 0;
    if (failure)
        std::rethrow_exception(failure);
}

std::vector<std::string> TTable::IndexNames() const
{
    // Open asks before the table counts as active: the engine's table is what must be there.
    if (!m_table)
        checkActive();
    std::vector<std::string> names;
    for (const SecondaryIndex &i : secondaryIndexes())
        names.push_back(i.name);
    return names;
}

const std::vector<TTable::SecondaryIndex> &TTable::secondaryIndexes() const
{
    if (!m_indexes) {
        std::vector<SecondaryIndex> out;
        try {
            for (const paradox::IndexInfo &i : m_table->secondaryIndexes())
                out.push_back({i.name, i.file, i.fields, i.caseInsensitive, i.usable, i.problem});
        } catch (const paradox::Error &e) {
            throw engineError(e);
        }
        m_indexes = std::move(out);
    }
    return *m_indexes;
}

void TTable::forgetIndexes()
{
    m_indexes.reset();
    m_order.reset();
    m_sortedValid = false;
}

// --- Reading ---

void TTable::load(std::unique_ptr<paradox::Table> opened)
{
    std::vector<Stored> rows;
    const bool reread = opened == nullptr;
    try {
        auto table = reread ? std::make_unique<paradox::Table>(m_path) : std::move(opened);
        const auto &fields = table->info().fields;
        auto cursor = table->rows(paradox::Table::Order::PrimaryKey);
        paradox::Row raw;
        while (cursor.next(raw)) {
            Stored s;
            s.values.resize(fields.size());
            s.loaded.assign(fields.size(), true);
            for (std::size_t i = 0; i < fields.size(); ++i) {
                if (isBlob(m_defs[i].type))
                    s.loaded[i] = false;
                else
                    s.values[i] = variantOf(fields[i], raw[i], nullptr);
            }
            s.raw = std::move(raw);
            rows.push_back(std::move(s));
        }
        // A companion file we cannot understand costs its feature, never the rows.
        std::vector<paradox::Error> problems;
        try {
            table->validityChecks();
        } catch (const paradox::Error &e) {
            problems.push_back(e);
        }
        std::vector<SecondaryIndex> indexes;
        if (!reread && m_indexes) {
            indexes = *m_indexes;   // read from these files by the open
        } else {
            for (const paradox::IndexInfo &i : table->secondaryIndexes())
                indexes.push_back({i.name, i.file, i.fields, i.caseInsensitive, i.usable, i.problem});
        }
        for (const SecondaryIndex &i : indexes)
            if (!i.usable)
                problems.emplace_back(paradox::Error::Kind::Unsupported, i.file, i.problem);
        for (const paradox::Error &e : problems)
            Session().Warn("Table " + m_tableName + " is read without " + e.file() + ": " + e.detail());
        m_table = std::move(table);
        forgetIndexes();
        m_indexes = std::move(indexes);
    } catch (const paradox::Error &e) {
        throw engineError(e);
    }
    m_rows = std::move(rows);
    m_pictureRow.reset();
    rebuildView();
}

const TTable::IndexOrder &TTable::currentIndex() const
{
    if (m_order)
        return *m_order;
    IndexOrder order;
    if (m_indexName.empty()) {
        for (int i = 0; i < m_keyCount; ++i)
            order.fields.push_back(i);
        order.caseInsensitive = m_intlOrder;
        return m_order.emplace(std::move(order));
    }
    for (const SecondaryIndex &index : secondaryIndexes()) {
        if (!sameNameNoCase(index.name, m_indexName))
            continue;
        if (!index.usable)
            throw EDatabaseError("Index " + index.name + " of table " + m_tableName
                                 + " cannot order rows: " + index.problem);
        for (const std::string &f : index.fields)
            order.fields.push_back(m_table->fieldIndex(f));
        order.caseInsensitive = index.caseInsensitive;
        return m_order.emplace(std::move(order));
    }
    throw EDatabaseError("Index not found: " + m_indexName + " (table " + m_tableName + ")");
}

int TTable::compareKeyPrefix(const Row &values, const Row &key, const IndexOrder &index, std::size_t count) const
{
    for (std::size_t i = 0; i < count && i < index.fields.size() && i < key.size(); ++i) {
        const int c = compareField(values[std::size_t(index.fields[i])], key[i], index.caseInsensitive);
        if (c != 0)
            return c;
    }
    return 0;
}

void TTable::rebuildView()
{
    std::vector<std::size_t> view;
    const IndexOrder &index = currentIndex();
    if (!m_indexName.empty()) {
        if (!m_sortedValid) {
            m_sorted.resize(m_rows.size());
            std::iota(m_sorted.begin(), m_sorted.end(), std::size_t(0));
            const auto before = [&](std::size_t a, std::size_t b) {
                for (int f : index.fields) {
                    const int c = compareField(m_rows[a].values[std::size_t(f)],
                                               m_rows[b].values[std::size_t(f)], index.caseInsensitive);
                    if (c != 0)
                        return c < 0;
                }
                return false;
            };
            // Rows often come in the index's order already (an index that follows the key):
            // one pass tells, and a stable sort would leave them as they are.
            if (!std::is_sorted(m_sorted.begin(), m_sorted.end(), before))
                std::stable_sort(m_sorted.begin(), m_sorted.end(), before);
            m_sortedValid = true;
        }
        if (!m_range)
            view = m_sorted;
    } else {
        view.resize(m_rows.size());
        std::iota(view.begin(), view.end(), std::size_t(0));
    }
    if (m_range) {
        // Named references, not structured bindings: clang 14 cannot capture those.
        const auto &start = m_range->first;
        const auto &end = m_range->second;
        if (!m_indexName.empty()) {
            // Sorted on the index: the range is one run of it.
            const auto from = std::partition_point(m_sorted.begin(), m_sorted.end(), [&](std::size_t r) {
                return compareKeyPrefix(m_rows[r].values, start, index, start.size()) < 0;
            });
            const auto to = std::partition_point(from, m_sorted.end(), [&](std::size_t r) {
                return compareKeyPrefix(m_rows[r].values, end, index, end.size()) <= 0;
            });
            view.assign(from, to);
        } else {
            std::erase_if(view, [&](std::size_t r) {
                return compareKeyPrefix(m_rows[r].values, start, index, start.size()) < 0
                       || compareKeyPrefix(m_rows[r].values, end, index, end.size()) > 0;
            });
        }
    }
    if (m_filter) {
        std::erase_if(view, [&](std::size_t r) {
            for (std::size_t i = 0; i < m_defs.size(); ++i) {
                if (m_defs[i].type == FieldType::Memo && !m_rows[r].loaded[i])
                    loadBlob(m_rows[r], int(i));
            }
            return !m_filter->matches(m_rows[r].values);
        });
    }
    m_view = std::move(view);
    m_pos = std::clamp(m_pos, 0, std::max(0, int(m_view.size()) - 1));
}

void TTable::loadBlob(Stored &row, int index)
{
    try {
        const auto &field = m_table->info().fields[std::size_t(index)];
        row.values[std::size_t(index)] = variantOf(field, row.raw[std::size_t(index)], m_table.get());
        row.loaded[std::size_t(index)] = true;
    } catch (const paradox::Error &e) {
        throw engineError(e);
    }
}

const Variant &TTable::fieldValue(int index)
{
    if (!Active() || index < 0 || index >= int(m_defs.size()))
        return kNull;
    const auto i = std::size_t(index);
    if (m_state == TDataSetState::dsEdit || m_state == TDataSetState::dsInsert) {
        if (!m_bufferLoaded[i] && m_editRow) {
            Stored &row = m_rows[*m_editRow];
            if (!row.loaded[i])
                loadBlob(row, index);
            m_buffer[i] = row.values[i];
            m_bufferLoaded[i] = true;
        }
        return m_buffer[i];
    }
    if (m_view.empty())
        return kNull;
    const std::size_t r = m_view[std::size_t(m_pos)];
    Stored &row = m_rows[r];
    if (!row.loaded[i]) {
        if (m_defs[i].type != FieldType::Memo)
            holdPicturesOf(r);
        loadBlob(row, index);
    }
    return row.values[i];
}

// Photos and documents are read again when their row is visited again: a pass over a table of
// photos would otherwise end up holding every one of them. Memos stay, as filters read them.
void TTable::holdPicturesOf(std::size_t r)
{
    if (m_pictureRow && *m_pictureRow != r && *m_pictureRow < m_rows.size() && m_pictureRow != m_editRow) {
        Stored &old = m_rows[*m_pictureRow];
        for (std::size_t f = 0; f < m_defs.size(); ++f)
            if (isBlob(m_defs[f].type) && m_defs[f].type != FieldType::Memo && old.loaded[f]) {
                old.values[f] = Variant();
                old.loaded[f] = false;
            }
    }
    m_pictureRow = r;
}

bool TTable::fieldCanModify(int index) const
{
    return Active() && !m_readOnly && index >= 0 && index < int(m_defs.size())
           && m_defs[std::size_t(index)].type != FieldType::AutoInc;
}

void TTable::setFieldValue(int index, const Variant &value)
{
    if (m_state != TDataSetState::dsEdit && m_state != TDataSetState::dsInsert)
        throw EDatabaseError("Dataset not in edit or insert mode");
    if (!fieldCanModify(index))
        throw EDatabaseError("Field '" + m_defs[std::size_t(index)].name + "' cannot be modified");
    const auto i = std::size_t(index);
    m_buffer[i] = blankAsNull(coerceToField(m_defs[i], value));
    m_bufferLoaded[i] = true;
    m_modified[i] = true;
}

TField &TTable::Fields(int index)
{
    checkActive();
    if (index < 0 || index >= int(m_fields.size()))
        throw EDatabaseError("Field index out of range");
    return m_fields[std::size_t(index)];
}

TField *TTable::FindField(std::string_view name)
{
    // Rows are read field by field by name: a map, and no allocation for the usual short name.
    char buffer[64];
    std::string_view key = name;
    std::string longName;
    if (name.size() <= sizeof buffer) {
        for (std::size_t i = 0; i < name.size(); ++i)
            buffer[i] = name[i] >= 'A' && name[i] <= 'Z' ? char(name[i] - 'A' + 'a') : name[i];
        key = std::string_view(buffer, name.size());
    } else {
        longName = foldedName(name);
        key = longName;
    }
    const auto it = m_fieldIndex.find(key);
    return it == m_fieldIndex.end() ? nullptr : &m_fields[std::size_t(it->second)];
}

void TTable::makeFields()
{
    m_fields.clear();
    m_fieldIndex.clear();
    for (std::size_t i = 0; i < m_defs.size(); ++i) {
        m_fields.emplace_back(m_defs[i], this, int(i));
        m_fieldIndex.emplace(foldedName(m_defs[i].name), int(i));   // the first of equal names
    }
}

void TTable::clearFields()
{
    m_fields.clear();
    m_fieldIndex.clear();
}

TField &TTable::FieldByName(std::string_view name)
{
    checkActive();
    if (TField *f = FindField(name))
        return *f;
    throw EDatabaseError(m_tableName + ": Field '" + std::string(name) + "' not found");
}

// --- Moving ---

void TTable::checkBrowseMode()
{
    checkActive();
    if (m_state == TDataSetState::dsEdit || m_state == TDataSetState::dsInsert)
        Post();
}

void TTable::setPosition(int pos)
{
    m_pos = std::clamp(pos, 0, std::max(0, int(m_view.size()) - 1));
    m_eof = m_view.empty();
    m_bof = m_view.empty();
}

void TTable::First()
{
    checkBrowseMode();
    m_pos = 0;
    m_bof = true;
    m_eof = m_view.empty();
}

void TTable::Next()
{
    checkBrowseMode();
    if (m_pos + 1 < int(m_view.size())) {
        ++m_pos;
        m_bof = false;
        m_eof = false;
    } else {
        m_eof = true;
    }
}

void TTable::Prior()
{
    checkBrowseMode();
    if (m_pos > 0) {
        --m_pos;
        m_eof = false;
        m_bof = false;
    } else {
        m_bof = true;
    }
}

void TTable::Last()
{
    checkBrowseMode();
    m_pos = std::max(0, int(m_view.size()) - 1);
    m_eof = true;
    m_bof = m_view.empty();
}

void TTable::MoveBy(int distance)
{
    for (; distance > 0 && !m_eof; --distance)
        Next();
    for (; distance < 0 && !m_bof; ++distance)
        Prior();
}

int TTable::RecordCount() const
{
    checkActive();
    return int(m_view.size());
}

int TTable::RecNo() const
{
    if (m_state == TDataSetState::dsInsert)
        return -1;
    return m_view.empty() ? 0 : m_pos + 1;
}

// --- Finding ---

bool TTable::FindKey(const Row &values)
{
    checkBrowseMode();
    const IndexOrder &index = currentIndex();
    if (index.fields.empty())
        throw EDatabaseError("Table " + m_tableName + " has no index to search");
    if (values.size() > index.fields.size())
        throw EDatabaseError("Too many key values for table " + m_tableName);
    Row key;
    for (std::size_t i = 0; i < values.size(); ++i)
        key.push_back(coerceToField(m_defs[std::size_t(index.fields[i])], values[i]));
    for (std::size_t v = 0; v < m_view.size(); ++v) {
        if (compareKeyPrefix(m_rows[m_view[v]].values, key, index, key.size()) == 0) {
            setPosition(int(v));
            return true;
        }
    }
    return false;
}

bool TTable::Locate(std::string_view fieldNames, const Row &values, TLocateOptions options)
{
    checkBrowseMode();
    std::vector<int> fields;
    std::size_t start = 0;
    while (start <= fieldNames.size()) {
        std::size_t end = fieldNames.find(';', start);
        if (end == std::string_view::npos)
            end = fieldNames.size();
        std::string_view name = fieldNames.substr(start, end - start);
        while (!name.empty() && name.front() == ' ')
            name.remove_prefix(1);
        while (!name.empty() && name.back() == ' ')
            name.remove_suffix(1);
        TField *f = FindField(name);
        if (!f)
            throw EDatabaseError(m_tableName + ": Field '" + std::string(name) + "' not found");
        fields.push_back(f->Index());
        start = end + 1;
    }
    if (fields.size() != values.size())
        throw EDatabaseError("Locate needs one value for each field");
    Row wanted;
    for (std::size_t i = 0; i < fields.size(); ++i)
        wanted.push_back(blankAsNull(coerceToField(m_defs[std::size_t(fields[i])], values[i])));
    for (std::size_t v = 0; v < m_view.size(); ++v) {
        Stored &row = m_rows[m_view[v]];
        bool all = true;
        for (std::size_t i = 0; i < fields.size() && all; ++i) {
            const auto f = std::size_t(fields[i]);
            if (!row.loaded[f])
                loadBlob(row, int(f));
            const Variant have = blankAsNull(row.values[f]);
            const Variant &want = wanted[i];
            if (have.kind() == Variant::Kind::Text && want.kind() == Variant::Kind::Text) {
                std::string a = have.textValue(), b = want.textValue();
                if (options.caseInsensitive) {
                    a = folded(a);
                    b = folded(b);
                }
                all = options.partialKey ? a.compare(0, b.size(), b) == 0 : a == b;
            } else {
                all = have.isNull() == want.isNull() && (have.isNull() || compareValues(have, want) == 0);
            }
        }
        if (all) {
            setPosition(int(v));
            return true;
        }
    }
    return false;
}

void TTable::SetRange(const Row &start, const Row &end)
{
    checkBrowseMode();
    const IndexOrder &index = currentIndex();
    if (start.size() > index.fields.size() || end.size() > index.fields.size())
        throw EDatabaseError("Too many range values for table " + m_tableName);
    Row s, e;
    for (std::size_t i = 0; i < start.size(); ++i)
        s.push_back(coerceToField(m_defs[std::size_t(index.fields[i])], start[i]));
    for (std::size_t i = 0; i < end.size(); ++i)
        e.push_back(coerceToField(m_defs[std::size_t(index.fields[i])], end[i]));
    m_range.emplace(std::move(s), std::move(e));
    rebuildView();
    First();
}

void TTable::CancelRange()
{
    checkBrowseMode();
    if (!m_range)
        return;
    const TBookmark here = GetBookmark();
    m_range.reset();
    rebuildView();
    reposition(here, 0);
}

// --- Bookmarks ---

Row TTable::bookmarkKey(const Row &values) const { return lockKey(m_defs, m_keyCount, values); }

std::size_t TTable::positionOnDisk(const paradox::TableWriter &writer, const TBookmark &bookmark) const
{
    const paradox::Table &now = writer.table();
    const auto &fields = now.info().fields;
    std::optional<std::size_t> pos;
    if (m_keyCount > 0) {
        paradox::Row key(fields.size());
        for (int i = 0; i < m_keyCount; ++i)
            key[std::size_t(i)] = valueOf(fields[std::size_t(i)], bookmark.key[std::size_t(i)]);
        pos = writer.find(key);
    } else {
        // No key: the row is the n-th of those equal to it, in file order.
        auto cursor = now.rows(paradox::Table::Order::PrimaryKey);
        paradox::Row raw;
        int seen = 0;
        for (std::size_t p = 0; cursor.next(raw) && !pos; ++p) {
            Row values(fields.size());
            for (std::size_t i = 0; i < fields.size(); ++i)
                values[i] = variantOf(fields[i], raw[i], nullptr);
            if (bookmarkKey(values) == bookmark.key && seen++ == bookmark.duplicate)
                pos = p;
        }
    }
    if (!pos)
        throw EDBEngineError(EngineError::NotFound, "Record/Key deleted.\nTable: " + m_tableName);
    return *pos;
}

TBookmark TTable::GetBookmark() const
{
    TBookmark b;
    if (!Active() || m_view.empty())
        return b;
    const std::size_t r = m_view[std::size_t(m_pos)];
    b.key = bookmarkKey(m_rows[r].values);
    if (m_keyCount == 0) {
        for (std::size_t i = 0; i < r; ++i)
            b.duplicate += bookmarkKey(m_rows[i].values) == b.key ? 1 : 0;
    }
    b.valid = true;
    return b;
}

bool TTable::BookmarkValid(const TBookmark &bookmark) const
{
    if (!Active() || !bookmark.valid)
        return false;
    int seen = 0;
    for (std::size_t r = 0; r < m_rows.size(); ++r) {
        if (bookmarkKey(m_rows[r].values) == bookmark.key && seen++ == bookmark.duplicate)
            return std::find(m_view.begin(), m_view.end(), r) != m_view.end();
    }
    return false;
}

void TTable::reposition(const TBookmark &bookmark, int fallback)
{
    if (bookmark.valid) {
        int seen = 0;
        for (std::size_t r = 0; r < m_rows.size(); ++r) {
            if (bookmarkKey(m_rows[r].values) == bookmark.key && seen++ == bookmark.duplicate) {
                const auto it = std::find(m_view.begin(), m_view.end(), r);
                if (it != m_view.end()) {
                    setPosition(int(it - m_view.begin()));
                    return;
                }
                break;
            }
        }
    }
    setPosition(fallback);
}

void TTable::GotoBookmark(const TBookmark &bookmark)
{
    checkBrowseMode();
    if (!BookmarkValid(bookmark))
        throw EDatabaseError("Record not found");
    reposition(bookmark, m_pos);
}

// --- Changing ---

bool TTable::CanModify() const { return Active() && !m_readOnly; }

void TTable::checkCanModify() const
{
    if (!CanModify())
        throw EDatabaseError("Cannot modify a read-only dataset");
}

void TTable::releaseEdit()
{
    m_lock.release();
    m_editRow.reset();
    m_buffer.clear();
    m_bufferLoaded.clear();
    m_modified.clear();
}

void TTable::Edit()
{
    checkActive();
    if (m_state == TDataSetState::dsEdit || m_state == TDataSetState::dsInsert)
        return;
    checkCanModify();
    if (m_view.empty()) {
        Insert();
        return;
    }
    const TBookmark here = GetBookmark();
    m_lock.acquire(m_path, here.key);
    try {
        // The row as it is now, not as it was read: another user may have changed it. No
        // one can while this dataset holds the table exclusively, and its held posts live
        // only in the rows read.
        std::optional<std::size_t> found;
        if (m_exclusiveWriter) {
            found = m_view[std::size_t(m_pos)];
        } else {
            load();
            int seen = 0;
            for (std::size_t r = 0; r < m_rows.size() && !found; ++r) {
                if (bookmarkKey(m_rows[r].values) == here.key && seen++ == here.duplicate)
                    found = r;
            }
            if (!found)
                throw EDBEngineError(EngineError::NotFound, "Record/Key deleted.\nTable: " + m_tableName);
            reposition(here, m_pos);
        }
        m_editRow = found;
        m_buffer = m_rows[*found].values;
        m_bufferLoaded = m_rows[*found].loaded;
        m_modified.assign(m_defs.size(), false);
        m_editBookmark = here;
        m_state = TDataSetState::dsEdit;
    } catch (...) {
        releaseEdit();
        throw;
    }
}

void TTable::Append() { Insert(); }

void TTable::Insert()
{
    checkBrowseMode();
    checkCanModify();
    m_beforeInsert = GetBookmark();
    m_buffer.assign(m_defs.size(), Variant());
    m_bufferLoaded.assign(m_defs.size(), true);
    m_modified.assign(m_defs.size(), false);
    m_editRow.reset();
    m_state = TDataSetState::dsInsert;
}

void TTable::writeBuffer(bool inserting)
{
    std::unique_ptr<paradox::TableWriter> own;
    paradox::TableWriter *writer = m_exclusiveWriter.get();
    if (!writer) {
        own = openWriter(m_path);
        writer = own.get();
    }
    try {
        // A copy: insert and update may reopen the table, and its field list goes with it.
        const std::vector<paradox::Field> fields = writer->info().fields;
        std::optional<std::size_t> pos;
        paradox::Row old;
        if (!inserting) {
            pos = positionOnDisk(*writer, m_editBookmark);
            old = writer->table().row(*pos);
        }
        paradox::Row row(fields.size());
        for (std::size_t i = 0; i < fields.size(); ++i) {
            if (!inserting && (fields[i].type == paradox::FieldType::AutoInc || (isBlob(m_defs[i].type) && !m_modified[i])))
                row[i] = old[i];
            else
                row[i] = valueOf(fields[i], m_buffer[i]);
            if (inserting && fields[i].type == paradox::FieldType::AutoInc && row[i].isNull())
                row[i] = paradox::Value::integer(writer->info().nextAutoIncrement);
        }
        if (inserting)
            writer->insert(row);
        else
            writer->update(*pos, row);
        // Where the row is now: its key as written.
        Row values(fields.size());
        for (std::size_t i = 0; i < fields.size(); ++i) {
            if (!isBlob(m_defs[i].type))
                values[i] = variantOf(fields[i], row[i], nullptr);
        }
        own.reset();
        TBookmark written{bookmarkKey(values), 0, true};
        if (m_keyCount == 0 && !inserting)
            written.duplicate = m_editBookmark.duplicate;
        const int oldPos = m_pos;
        releaseEdit();
        m_state = TDataSetState::dsBrowse;
        load();
        if (m_keyCount == 0 && inserting) {
            // A row without key is stored last; it is the last of its equals.
            int count = 0;
            for (const Stored &s : m_rows)
                count += bookmarkKey(s.values) == written.key ? 1 : 0;
            written.duplicate = std::max(0, count - 1);
        }
        reposition(written, oldPos);
    } catch (const paradox::Error &e) {
        throw engineError(e);
    }
}

void TTable::Post()
{
    checkActive();
    if (m_state != TDataSetState::dsEdit && m_state != TDataSetState::dsInsert)
        return;
    const bool inserting = m_state == TDataSetState::dsInsert;
    if (holding()) {
        if (!inserting && holdBuffer())
            return;
        writeHeld();
    }
    writeBuffer(inserting);
}

bool TTable::holdBuffer()
{
    if (m_keyCount == 0 || !m_editRow)
        return false;
    try {
        const auto &fields = m_table->info().fields;
        Stored &stored = m_rows[*m_editRow];
        paradox::Row row(fields.size());
        Row values(fields.size());
        for (std::size_t i = 0; i < fields.size(); ++i) {
            if (fields[i].type == paradox::FieldType::AutoInc || (isBlob(m_defs[i].type) && !m_modified[i]))
                row[i] = stored.raw[i];
            else
                row[i] = valueOf(fields[i], m_buffer[i]);
            if (!isBlob(m_defs[i].type))
                values[i] = variantOf(fields[i], row[i], nullptr);
        }
        if (bookmarkKey(values) != m_editBookmark.key)
            return false;
        m_exclusiveWriter->validate(row);
        if (row == stored.raw) {
            // Nothing changes: nothing to write.
            releaseEdit();
            m_state = TDataSetState::dsBrowse;
            setPosition(m_pos);
            return true;
        }
        bool orderChanged = false;
        if (!m_indexName.empty())
            for (int f : currentIndex().fields)
                orderChanged = orderChanged || m_modified[std::size_t(f)];
        for (std::size_t i = 0; i < fields.size(); ++i) {
            if (!isBlob(m_defs[i].type)) {
                stored.values[i] = std::move(values[i]);
            } else if (m_modified[i]) {
                stored.values[i] = m_buffer[i];
                stored.loaded[i] = true;
            }
        }
        stored.raw = row;
        m_held[*m_editRow] = std::move(row);
        const std::size_t r = *m_editRow;
        const TBookmark written = m_editBookmark;
        const int oldPos = m_pos;
        releaseEdit();
        m_state = TDataSetState::dsBrowse;
        if (orderChanged) {
            m_sortedValid = false;
            rebuildView();
            reposition(written, oldPos);
            return true;
        }
        if (m_filter) {
            for (std::size_t i = 0; i < m_defs.size(); ++i)
                if (m_defs[i].type == FieldType::Memo && !stored.loaded[i])
                    loadBlob(stored, int(i));
            if (!m_filter->matches(stored.values))
                std::erase(m_view, r);
        }
        setPosition(oldPos);
        return true;
    } catch (const paradox::Error &e) {
        throw engineError(e);
    }
}

void TTable::writeHeld(bool reload)
{
    if (m_held.empty())
        return;
    std::vector<paradox::TableWriter::Change> changes;
    changes.reserve(m_held.size());
    for (const auto &[position, row] : m_held)
        changes.push_back({paradox::TableWriter::Change::Kind::Update, position, row});
    try {
        m_exclusiveWriter->apply(std::move(changes));
    } catch (const paradox::Error &e) {
        throw engineError(e);
    }
    m_held.clear();
    if (reload)
        load();
}

void TTable::ApplyUpdates()
{
    checkBrowseMode();
    if (m_held.empty())
        return;
    const TBookmark here = GetBookmark();
    const int oldPos = m_pos;
    writeHeld();
    reposition(here, oldPos);
}

void TTable::Cancel()
{
    checkActive();
    if (m_state != TDataSetState::dsEdit && m_state != TDataSetState::dsInsert)
        return;
    const bool inserting = m_state == TDataSetState::dsInsert;
    releaseEdit();
    m_state = TDataSetState::dsBrowse;
    if (inserting)
        reposition(m_beforeInsert, m_pos);
}

void TTable::Delete()
{
    checkActive();
    if (m_state == TDataSetState::dsInsert) {
        Cancel();
        return;
    }
    if (m_view.empty())
        throw EDatabaseError("Cannot perform this operation on an empty dataset");
    checkCanModify();
    const TBookmark here = m_state == TDataSetState::dsEdit ? m_editBookmark : GetBookmark();
    if (!m_lock.held())
        m_lock.acquire(m_path, here.key);
    const int oldPos = m_pos;
    try {
        if (holding())
            writeHeld();
        std::unique_ptr<paradox::TableWriter> own;
        paradox::TableWriter *writer = m_exclusiveWriter.get();
        if (!writer) {
            own = openWriter(m_path);
            writer = own.get();
        }
        writer->remove(positionOnDisk(*writer, here));
    } catch (const paradox::Error &e) {
        if (m_state != TDataSetState::dsEdit)
            m_lock.release();
        throw engineError(e);
    } catch (...) {
        if (m_state != TDataSetState::dsEdit)
            m_lock.release();
        throw;
    }
    releaseEdit();
    m_state = TDataSetState::dsBrowse;
    load();
    setPosition(oldPos);
}

void TTable::Refresh()
{
    checkBrowseMode();
    // An exclusive table's rows are the table's: no one else writes it.
    if (m_exclusiveWriter)
        return;
    const TBookmark here = GetBookmark();
    const int oldPos = m_pos;
    load();
    reposition(here, oldPos);
}

} // namespace db
