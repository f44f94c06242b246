#include "platform/paradox/TableWriter.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <cstring>
#include <strings.h>

#include "platform/paradox/Builder_p.h"
#include "platform/paradox/Codec_p.h"
#include "platform/paradox/Collation_p.h"
#include "platform/paradox/Commit_p.h"
#include "platform/paradox/Error.h"
#include "platform/paradox/File_p.h"
#include "platform/paradox/Header_p.h"
#include "platform/paradox/MemoFile.h"

namespace paradox {

using namespace detail;

Field makeField(const std::string &name, FieldType type, int units)
{
    Field f;
    f.name = name;
    f.type = type;
    if (type == FieldType::Alpha || type == FieldType::Bytes)
        f.size = units;
    else if (isBlobType(type))
        f.size = units + 10;
    else if (type == FieldType::Bcd) {
        f.size = 17;
        f.decimals = units;
    } else
        f.size = fixedSize(type);
    return f;
}

namespace {

using RowSource = std::function<bool(Row &)>;
// Adds the next row to the builder; false when there is none. `rawOk`: stored records of the
// current table may be copied as they are (their blob pointers stay valid).
using Feed = std::function<bool(Builder &, bool rawOk)>;

std::uint8_t versionForLevel(int level)
{
    return level >= 7 ? 0x0C : level >= 5 ? 0x0B : 0x09;
}

int levelNeeded(const std::vector<Field> &fields)
{
    int level = 4;
    for (const Field &f : fields)
        level = std::max(level, minimumLevel(f.type));
    return level;
}

void validateFields(const std::vector<Field> &fields, int keyCount, int blockSize, const std::string &file)
{
    auto bad = [&](const std::string &what) { return Error(Error::Kind::InvalidArgument, file, what); };
    if (fields.empty() || fields.size() > 255)
        throw bad("a table has 1 to 255 fields");
    if (keyCount < 0 || keyCount > int(fields.size()) || keyCount > 16)
        throw bad("bad key field count");
    if (blockSize != 1024 && blockSize != 2048 && blockSize != 4096 && blockSize != 8192 && blockSize != 16384
        && blockSize != 32768)
        throw bad("bad block size");
    int record = 0;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const Field &f = fields[i];
        if (f.name.empty() || f.name.size() > 25 || f.name.find('\0') != std::string::npos)
            throw bad("field " + std::to_string(i + 1) + ": a name of 1 to 25 characters is needed");
        for (std::size_t k = 0; k < i; ++k)
            if (::strcasecmp(fields[k].name.c_str(), f.name.c_str()) == 0)
                throw bad("field name \"" + f.name + "\" appears twice");
        const int fixed = fixedSize(f.type);
        if (f.type == FieldType::Bcd) {
            if (f.size != 17 || f.decimals < 0 || f.decimals > 32)
                throw bad("field \"" + f.name + "\": bad BCD size");
        } else if (fixed) {
            if (f.size != fixed)
                throw bad("field \"" + f.name + "\": size must be " + std::to_string(fixed));
        } else if (isBlobType(f.type)) {
            if (f.size < 10 || f.size > 250)
                throw bad("field \"" + f.name + "\": blob leader must be 0 to 240");
            if (int(i) < keyCount)
                throw bad("blob field \"" + f.name + "\" cannot be a key field");
        } else if (f.size < 1 || f.size > 255) {
            throw bad("field \"" + f.name + "\": size must be 1 to 255");
        }
        record += f.size;
    }
    if (record > blockSize - 6)
        throw bad("record of " + std::to_string(record) + " bytes does not fit a block");
}

std::string upperName(const std::string &s)
{
    std::string u = s;
    for (char &c : u)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    return u;
}

// Xnn, XGn, Ynn, YGn: the files of secondary indexes.
bool isSecondaryFileExt(const std::string &ext)
{
    if (ext.size() != 3 || (ext[0] != 'X' && ext[0] != 'Y'))
        return false;
    auto hex = [](char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); };
    return (ext[1] == 'G' && hex(ext[2])) || (hex(ext[1]) && hex(ext[2]));
}

std::string hexDigits(int v, int n)
{
    static const char *digits = "0123456789ABCDEF";
    std::string out;
    for (int i = n - 1; i >= 0; --i)
        out.push_back(digits[(v >> (4 * i)) & 0xF]);
    return out;
}

// The .X file's sort order byte: a case-insensitive index differs from its table there.
std::uint8_t indexSortOrder(std::uint8_t tableSortOrder, bool caseInsensitive)
{
    return caseInsensitive ? std::uint8_t(tableSortOrder ^ 1) : tableSortOrder;
}

// The secondary indexes of an existing table, to be written anew with each change. Kinds we
// cannot rebuild faithfully are refused before anything is written.
std::vector<SecondaryIndex> secondaryOf(const Table &t)
{
    std::vector<SecondaryIndex> out;
    for (const IndexInfo &info : t.secondaryIndexes()) {
        if (!info.usable)
            throw Error(Error::Kind::Unsupported, info.file, "table not changed: " + info.problem);
        const Header h = readHeader(File::openRead(info.file));
        if (t.info().keyFieldCount == 0)
            throw Error(Error::Kind::Unsupported, t.path(),
                        "table without a key has secondary indexes, which this program cannot keep up to date; not changed");
        if (h.bytes.size() > 0x55 && h.bytes[0x55] == 0x11)
            throw Error(Error::Kind::Unsupported, t.path(), "descending secondary index \"" + info.name
                                                                 + "\" cannot be kept up to date; not changed");
        SecondaryIndex ix;
        ix.ext = upperName(info.file.substr(info.file.size() - 3));
        ix.name = info.name;
        for (const std::string &f : info.fields)
            ix.fields.push_back(t.fieldIndex(f));
        ix.caseInsensitive = info.caseInsensitive;
        ix.fileType = h.fileType;
        ix.sortOrder = h.sortOrder;
        out.push_back(std::move(ix));
    }
    return out;
}

// Secondary indexes from their descriptions, for a table with these fields and key beside
// the indexes it has already (`existing`: their names and files are taken).
std::vector<SecondaryIndex> secondaryFromSpec(const std::vector<Field> &fields, int keyFieldCount,
                                              const std::vector<IndexSpec> &specs, std::uint8_t tableSortOrder,
                                              const std::string &file, const std::vector<SecondaryIndex> &existing = {})
{
    auto bad = [&](const std::string &what) { return Error(Error::Kind::InvalidArgument, file, what); };
    std::vector<SecondaryIndex> out;
    std::set<std::string> names, exts;
    for (const SecondaryIndex &ix : existing) {
        names.insert(upperName(ix.name));
        exts.insert(ix.ext);
    }
    for (const IndexSpec &s : specs) {
        if (keyFieldCount == 0)
            throw bad("secondary indexes need a table with a key");
        if (s.unique)
            throw Error(Error::Kind::Unsupported, file, "unique secondary index \"" + s.name + "\" cannot be created");
        if (s.fields.empty() || s.fields.size() > 16)
            throw bad("secondary index \"" + s.name + "\" needs 1 to 16 fields");
        SecondaryIndex ix;
        for (const std::string &name : s.fields) {
            int at = -1;
            for (std::size_t i = 0; i < fields.size(); ++i)
                if (::strcasecmp(fields[i].name.c_str(), name.c_str()) == 0)
                    at = int(i);
            if (at < 0)
                throw bad("secondary index \"" + s.name + "\": no field \"" + name + "\"");
            if (isBlobType(fields[std::size_t(at)].type))
                throw bad("secondary index \"" + s.name + "\": blob field \"" + name + "\" cannot be indexed");
            if (std::find(ix.fields.begin(), ix.fields.end(), at) != ix.fields.end())
                throw bad("secondary index \"" + s.name + "\" names a field twice");
            ix.fields.push_back(at);
        }
        if (ix.fields[0] == 0)
            throw bad("secondary index \"" + s.name + "\" cannot start with the first key field");
        ix.caseInsensitive = s.caseInsensitive;
        const std::string &first = fields[std::size_t(ix.fields[0])].name;
        if (ix.fields.size() == 1 && !s.caseInsensitive && (s.name.empty() || ::strcasecmp(s.name.c_str(), first.c_str()) == 0)) {
            // A single-field, case-sensitive index is named after its field; its files after
            // the field's number.
            ix.name = first;
            ix.ext = "X" + hexDigits(ix.fields[0] + 1, 2);
            ix.fileType = kSecondaryXInc;
        } else {
            if (s.name.empty())
                throw bad("a composite or case-insensitive secondary index needs a name");
            for (const Field &f : fields)
                if (::strcasecmp(f.name.c_str(), s.name.c_str()) == 0)
                    throw bad("secondary index \"" + s.name + "\" has the name of a field");
            int n = 0;
            while (n < 16 && exts.count("XG" + hexDigits(n, 1)))
                ++n;
            if (n == 16)
                throw bad("too many composite or case-insensitive secondary indexes");
            ix.name = s.name;
            ix.ext = "XG" + hexDigits(n, 1);
            ix.fileType = kSecondaryXGInc;
        }
        if (!names.insert(upperName(ix.name)).second || !exts.insert(ix.ext).second)
            throw bad("secondary index \"" + ix.name + "\" is there already");
        ix.sortOrder = indexSortOrder(tableSortOrder, ix.caseInsensitive);
        out.push_back(std::move(ix));
    }
    return out;
}

bool hasBlobs(const std::vector<Field> &fields)
{
    return std::any_of(fields.begin(), fields.end(), [](const Field &f) { return isBlobType(f.type); });
}

// Writes every file of the table anew and commits them together.
// With `rowEdit`, only rows change: the .VAL stays as it is (bytes we do not understand in it
// survive). With `rowEdit` or `keepBlobFile`, blobs the rows keep stay where they are and new
// ones go past the end of the current .MB (freed space is reclaimed when a rebuild, or a
// restructure that must move blobs, writes the blob file anew).
// Returns the bytes of the blob file the new rows use.
std::uint64_t writeTable(const std::string &dbPath, const Layout &layout, const ValidityChecks &checks, const Feed &feed,
                         bool rowEdit = false, bool keepBlobFile = false)
{
    std::uint64_t live = 0;
    const bool appendBlobs = rowEdit || keepBlobFile;
    FileSet set(dbPath);
    set.sweep();
    const bool keyed = layout.keyCount > 0;
    const bool blobs = hasBlobs(layout.fields);
    std::optional<std::string> currentMb = findNoCase(dirOf(dbPath), stemOf(dbPath) + ".MB");
    const bool inPlace = appendBlobs && blobs && currentMb;
    std::vector<std::string> written{"DB"}, removed;
    (keyed ? written : removed).push_back("PX");
    if (!inPlace)
        (blobs ? written : removed).push_back("MB");
    const bool writeVal = !rowEdit && !checks.empty();
    if (!rowEdit)
        (checks.empty() ? removed : written).push_back("VAL");
    // Every secondary index is written anew with the rows; files of indexes that are gone
    // (or that another table of this name left) are removed in the same commit.
    Layout full = layout;
    std::set<std::string> indexExts;
    for (SecondaryIndex &ix : full.secondary) {
        const std::string y = "Y" + ix.ext.substr(1);
        ix.xPath = set.tempPath(ix.ext);
        ix.yPath = set.tempPath(y);
        written.push_back(ix.ext);
        written.push_back(y);
        indexExts.insert(ix.ext);
        indexExts.insert(y);
    }
    for (const std::string &f : listCompanions(dirOf(dbPath), stemOf(dbPath), isSecondaryFileExt)) {
        const std::string ext = upperName(f.substr(f.size() - 3));
        if (!indexExts.count(ext))
            removed.push_back(ext);
    }
    try {
        {
            Builder b(full, set.tempPath("DB"), keyed ? set.tempPath("PX") : std::string(),
                      inPlace ? *currentMb : blobs ? set.tempPath("MB") : std::string(), dbPath, inPlace);
            while (feed(b, inPlace || !blobs)) {
            }
            b.finish();
            live = b.liveBlobBytes();
        }
        if (writeVal) {
            const std::string bytes = buildValidityFile(layout.fields, checks, layout.tableName, layout.versionId, layout.changeCount);
            const std::string tmp = set.tempPath("VAL");
            FILE *f = std::fopen(tmp.c_str(), "wbx");
            if (!f)
                throw Error(Error::Kind::Io, dbPath, "cannot create validity file");
            const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size() && std::fflush(f) == 0
                            && ::fsync(fileno(f)) == 0;
            std::fclose(f);
            if (!ok)
                throw Error(Error::Kind::Io, dbPath, "cannot write validity file");
        }
    } catch (...) {
        set.sweep();
        throw;
    }
    set.commit(written, removed);
    return live;
}

// Bytes of the blob file that one stored record's blobs take up (as the builder counts them).
std::uint64_t blobBytesOf(const std::vector<Field> &fields, const std::uint8_t *rec)
{
    std::uint64_t live = 0;
    int pos = 0;
    for (const Field &f : fields) {
        pos += f.size;
        if (!isBlobType(f.type))
            continue;
        // Only the pointer part is looked at.
        const int at = pos - 10, leader = f.size - 10;
        const std::uint32_t where = le32(rec + at);
        const std::uint32_t length = le32(rec + at + 4);
        if (length == 0 || (length <= std::uint32_t(leader) && (where & 0xFFFFFF00u) == 0))
            continue;
        live += (where & 0xFF) == 0xFF ? (std::uint64_t(length) + 9 + 4095) / 4096 * 4096
                                       : (std::uint64_t(length) + 15) / 16 * 16;
    }
    return live;
}

// Whether the table's .MB is more than half free space (and worth compacting). `knownLive`:
// what the last commit left in use, which spares a pass over the rows.
bool blobFileMostlyFree(const Table &t, std::optional<std::uint64_t> knownLive)
{
    const auto mb = t.companion("MB");
    if (!mb)
        return false;
    const std::uint64_t size = std::filesystem::file_size(*mb);
    if (size < 256 * 1024)
        return false;
    if (knownLive)
        return size > 2 * *knownLive;
    std::uint64_t live = MemoFile::kBlockSize;
    auto cursor = t.rows();
    const std::uint8_t *rec = nullptr;
    while (cursor.nextRecord(rec))
        live += blobBytesOf(t.info().fields, rec);
    return size > 2 * live;
}

Feed rowsFeed(const RowSource &rows, const BlobLoader &loader)
{
    return [rows, loader](Builder &b, bool) {
        Row row;
        if (!rows(row))
            return false;
        b.append(row, loader);
        return true;
    };
}


Layout layoutOf(const Table &t)
{
    const TableInfo &i = t.info();
    Layout l;
    l.fields = i.fields;
    l.keyCount = i.keyFieldCount;
    l.versionId = std::uint8_t(i.versionId);
    if (i.level < 4)
        l.versionId = versionForLevel(4);   // old-format headers are written in the 4.x layout
    l.blockSize = i.blockSize;
    l.sortOrder = std::uint8_t(i.sortOrderCode);
    l.sortOrderName = i.sortOrderName.empty() ? "ascii" : i.sortOrderName;
    l.codePage = i.codePage ? i.codePage : 1252;
    l.tableName = i.tableName;
    l.autoIncrement = std::uint32_t(i.nextAutoIncrement - 1);
    l.changeCount = std::uint8_t(i.changeCount);
    l.secondary = secondaryOf(t);
    return l;
}

int compareValues(const Value &a, const Value &b)
{
    if (a.isInteger() && b.isInteger())
        return a.integer() < b.integer() ? -1 : a.integer() > b.integer();
    const double x = a.isInteger() ? double(a.integer()) : a.isNumber() ? a.number() : 0;
    const double y = b.isInteger() ? double(b.integer()) : b.isNumber() ? b.number() : 0;
    if ((a.isInteger() || a.isNumber()) && (b.isInteger() || b.isNumber()))
        return x < y ? -1 : x > y;
    if (a.isText() && b.isText())
        return a.text().compare(b.text()) < 0 ? -1 : a.text() != b.text();
    return 0;
}

// Updates rows by rewriting their records where they are, when that gives the same table as
// writing it anew: the keys stay (so the rows keep their places, their blocks and the .PX), no
// secondary index field changes (so the .X files, which point at blocks, stay right), and new
// blobs, if any, can go past the end of the current blob file (which is not mostly free
// space: then the full path compacts it). The records are changed through one journal, so a
// crash leaves the rows all as before or all as after. False: nothing was written; take the
// full path.
bool updateInPlace(const std::string &path, const Table &old, const Layout &layout,
                   const std::map<std::size_t, Row> &rows, std::optional<std::uint64_t> &liveBlobBytes)
{
    const std::vector<Field> &fields = layout.fields;
    // Fields that fix the row's place or an index entry must keep their stored bytes.
    std::vector<bool> fixed(fields.size(), false);
    for (int i = 0; i < layout.keyCount; ++i)
        fixed[std::size_t(i)] = true;
    for (const SecondaryIndex &ix : layout.secondary)
        for (int f : ix.fields)
            fixed[std::size_t(f)] = true;
    bool newBlobs = false;
    std::vector<Table::StoredRecord> stored;
    stored.reserve(rows.size());
    std::vector<std::uint8_t> encoded;
    for (const auto &[position, row] : rows) {
        stored.push_back(old.storedRecord(position));
        const auto *was = reinterpret_cast<const std::uint8_t *>(stored.back().bytes.data());
        int at = 0;
        for (std::size_t i = 0; i < fields.size(); ++i) {
            const Field &f = fields[i];
            if (isBlobType(f.type)) {
                newBlobs = newBlobs || !(row[i].isNull() || row[i].isBlobRef());
            } else if (fixed[i]) {
                encoded.assign(std::size_t(f.size), 0);
                try {
                    encodeField(f, row[i], encoded.data());
                } catch (const Error &) {
                    return false;   // the full path reports it
                }
                if (std::memcmp(encoded.data(), was + at, std::size_t(f.size)) != 0)
                    return false;
            }
            at += f.size;
        }
    }
    const std::optional<std::string> mb = old.companion("MB");
    if (newBlobs && (!mb || blobFileMostlyFree(old, liveBlobBytes)))
        return false;

    Layout one = layout;
    one.secondary.clear();
    Builder b(one, std::string(), std::string(), newBlobs ? *mb : std::string(), path, true);
    const BlobLoader loader = [&](int field, const Value &v) { return old.readBlob(field, v); };
    std::vector<FileSet::Patch> patches;
    std::uint64_t freed = 0, added = 0;
    std::size_t k = 0;
    for (const auto &[position, row] : rows) {
        const Table::StoredRecord &was = stored[k++];
        const std::vector<std::uint8_t> record = b.encode(row, loader);
        const auto *wasBytes = reinterpret_cast<const std::uint8_t *>(was.bytes.data());
        freed += blobBytesOf(fields, wasBytes);
        added += blobBytesOf(fields, record.data());
        if (std::memcmp(record.data(), wasBytes, record.size()) != 0)
            patches.push_back({"DB", was.offset, std::string(record.begin(), record.end())});
    }
    b.finishBlobs();   // new blobs are on disk (past the end the table knows) before the records name them
    if (!patches.empty())
        FileSet(path).commitPatches(patches);
    if (liveBlobBytes)
        liveBlobBytes = std::max<std::uint64_t>(*liveBlobBytes, freed) - freed + added;
    return true;
}

} // namespace

struct TableWriter::Impl {
    std::string path;
    std::unique_ptr<TableLock> lock;
    std::unique_ptr<Table> table;
    ValidityChecks checks;
    std::optional<std::uint64_t> liveBlobBytes;   // of the .MB after this writer's last change

    bool referentialIntegrity = false;

    // Companion files that cannot be understood leave the table readable, but a write
    // without their checks or index could store what they forbid.
    void reopen()
    {
        table = std::make_unique<Table>(path);
        checks.clear();
        referentialIntegrity = false;
        if (auto val = table->companion("VAL")) {
            try {
                ValidityExtras extras;
                checks = readValidityFile(*val, table->info().fields, &extras);
                referentialIntegrity = extras.referentialIntegrity;
            } catch (const Error &) {
                // Reported by mayWrite.
            }
        }
    }

    void mayWrite() const
    {
        for (const Error &e : table->companionProblems())
            throw Error(Error::Kind::Unsupported, e.file(),
                        "table not changed: this program cannot read this file of the table, and writing without it "
                        "could store what it forbids (" + e.detail() + ")");
        for (const Error &e : table->unreadableValues())
            throw Error(Error::Kind::Unsupported, e.file(), "table not changed: " + e.detail());
        if (referentialIntegrity)
            throw Error(Error::Kind::Unsupported, *table->companion("VAL"),
                        "table not changed: its validity file links it to other tables (referential integrity), "
                        "which this program cannot keep up to date");
    }

    // Defaults, autoincrement and validity checks for a new row.
    void prepareInsert(Row &row, Layout &layout) const
    {
        const auto &fields = layout.fields;
        if (row.size() != fields.size())
            throw Error(Error::Kind::InvalidArgument, path, "row has " + std::to_string(row.size()) + " values for "
                                                                + std::to_string(fields.size()) + " fields");
        for (const ValidityCheck &c : checks)
            if (row[std::size_t(c.field)].isNull() && c.defaultValue)
                row[std::size_t(c.field)] = *c.defaultValue;
        for (std::size_t i = 0; i < fields.size(); ++i) {
            if (fields[i].type != FieldType::AutoInc)
                continue;
            if (row[i].isNull())
                row[i] = Value::integer(std::int64_t(++layout.autoIncrement));
            else if (row[i].isInteger() && row[i].integer() > std::int64_t(layout.autoIncrement))
                layout.autoIncrement = std::uint32_t(row[i].integer());
        }
        check(row, fields);
    }

    void check(const Row &row, const std::vector<Field> &fields) const
    {
        for (const ValidityCheck &c : checks) {
            const Value &v = row[std::size_t(c.field)];
            const std::string &name = fields[std::size_t(c.field)].name;
            if (v.isNull()) {
                if (c.required)
                    throw Error(Error::Kind::InvalidArgument, path, "Field value required: " + name);
                continue;
            }
            if ((c.minimum && compareValues(v, *c.minimum) < 0) || (c.maximum && compareValues(v, *c.maximum) > 0))
                throw Error(Error::Kind::InvalidArgument, path, "Field value out of bounds: " + name);
        }
    }
};

void TableWriter::create(const std::string &dbPath, const TableSpec &desc, const std::vector<Row> &rows)
{
    const std::string dir = dirOf(dbPath);
    const std::string stem = stemOf(dbPath);
    for (const char *ext : {"DB", "PX", "MB", "VAL"})
        if (findNoCase(dir, stem + "." + ext))
            throw Error(Error::Kind::FileExists, dbPath, "File already exists");
    validateFields(desc.fields, desc.keyFieldCount, desc.blockSize, dbPath);
    const int level = std::max(desc.level, levelNeeded(desc.fields));
    Layout layout;
    layout.fields = desc.fields;
    layout.keyCount = desc.keyFieldCount;
    layout.versionId = versionForLevel(level);
    layout.blockSize = desc.blockSize;
    layout.sortOrderName = desc.sortOrder;
    layout.codePage = desc.codePage;
    layout.tableName = upperName(baseOf(dbPath));
    layout.secondary = secondaryFromSpec(desc.fields, desc.keyFieldCount, desc.secondaryIndexes, layout.sortOrder, dbPath);
    for (const ValidityCheck &c : desc.checks)
        if (c.field < 0 || c.field >= int(desc.fields.size()) || isBlobType(desc.fields[std::size_t(c.field)].type))
            throw Error(Error::Kind::InvalidArgument, dbPath, "validity check on a field the table lacks or a blob");

    TableLock lock(dbPath);
    TableWriter::Impl helper;
    helper.path = dbPath;
    helper.checks = desc.checks;
    std::vector<Row> prepared = rows;
    for (Row &r : prepared)
        helper.prepareInsert(r, layout);
    if (layout.keyCount > 0) {
        const Collation coll = collationFor(layout.sortOrderName, dbPath);
        std::vector<std::pair<std::string, std::size_t>> keys;
        for (std::size_t i = 0; i < prepared.size(); ++i) {
            try {
                keys.push_back({encodeKey(layout.fields, layout.keyCount, prepared[i]), i});
            } catch (const Error &e) {
                throw Error(e.kind(), dbPath, e.detail());
            }
        }
        std::stable_sort(keys.begin(), keys.end(), [&](const auto &a, const auto &b) {
            return compareKeys(layout.fields, layout.keyCount, coll, reinterpret_cast<const std::uint8_t *>(a.first.data()),
                               reinterpret_cast<const std::uint8_t *>(b.first.data())) < 0;
        });
        std::vector<Row> sorted;
        sorted.reserve(prepared.size());
        for (const auto &k : keys)
            sorted.push_back(std::move(prepared[k.second]));
        prepared = std::move(sorted);
    }
    std::size_t next = 0;
    writeTable(dbPath, layout, desc.checks,
               rowsFeed(
                   [&](Row &r) {
                       if (next >= prepared.size())
                           return false;
                       r = prepared[next++];
                       return true;
                   },
                   [&](int, const Value &) -> std::string {
                       throw Error(Error::Kind::InvalidArgument, dbPath, "new rows carry blob data, not references");
                   }));
}

TableWriter::TableWriter(const std::string &dbPath) : m_impl(std::make_unique<Impl>())
{
    m_impl->path = dbPath;
    if (!findNoCase(dirOf(dbPath), baseOf(dbPath)))
        throw Error(Error::Kind::NotFound, dbPath, "file not found");
    m_impl->lock = std::make_unique<TableLock>(dbPath);
    recoverTable(dbPath, true);
    FileSet(dbPath).sweep();
    m_impl->reopen();
}

TableWriter::~TableWriter() = default;

const Table &TableWriter::table() const { return *m_impl->table; }

void TableWriter::insert(Row row)
{
    apply({Change{Change::Kind::Insert, 0, std::move(row)}});
}

void TableWriter::update(std::size_t position, Row row)
{
    apply({Change{Change::Kind::Update, position, std::move(row)}});
}

void TableWriter::remove(std::size_t position)
{
    apply({Change{Change::Kind::Delete, position, {}}});
}

void TableWriter::validate(const Row &row) const
{
    const auto &fields = info().fields;
    if (row.size() != fields.size())
        throw Error(Error::Kind::InvalidArgument, m_impl->path, "row has the wrong number of values");
    m_impl->check(row, fields);
}

std::optional<std::size_t> TableWriter::find(const Row &key) const
{
    const Table &t = *m_impl->table;
    if (t.info().keyFieldCount == 0)
        return std::nullopt;
    const Table::KeyPosition at = t.findKey(key);
    if (!at.found)
        return std::nullopt;
    return at.position;
}

void TableWriter::apply(std::vector<Change> changes)
{
    Impl &w = *m_impl;
    w.mayWrite();
    const Table &old = *w.table;
    const TableInfo &info = old.info();
    Layout layout = layoutOf(old);
    const std::size_t count = info.recordCount;
    const bool keyed = layout.keyCount > 0;
    const Collation coll = keyed ? collationFor(layout.sortOrderName, w.path) : Collation::Bytes;

    std::set<std::size_t> deleted;
    std::map<std::size_t, Row> updated;
    std::vector<Row> inserts;
    for (Change &c : changes) {
        if (c.kind != Change::Kind::Insert && c.position >= count)
            throw Error(Error::Kind::InvalidArgument, w.path, "no row at position " + std::to_string(c.position));
        if (c.kind == Change::Kind::Insert) {
            w.prepareInsert(c.row, layout);
            inserts.push_back(std::move(c.row));
        } else if (c.kind == Change::Kind::Update) {
            if (c.row.size() != info.fields.size())
                throw Error(Error::Kind::InvalidArgument, w.path, "row has the wrong number of values");
            w.check(c.row, info.fields);
            updated[c.position] = std::move(c.row);
        } else {
            deleted.insert(c.position);
            updated.erase(c.position);
        }
    }
    // The common edit, rows keeping their keys: their records are rewritten where they are.
    if (!updated.empty() && deleted.empty() && inserts.empty()
        && updateInPlace(w.path, old, layout, updated, w.liveBlobBytes)) {
        old.forgetCachedData();
        return;
    }
    auto keyOf = [&](const Row &r) {
        try {
            return encodeKey(layout.fields, layout.keyCount, r);
        } catch (const Error &e) {
            throw Error(e.kind(), w.path, e.detail());
        }
    };
    auto less = [&](const std::string &a, const std::string &b) {
        return compareKeys(layout.fields, layout.keyCount, coll, reinterpret_cast<const std::uint8_t *>(a.data()),
                           reinterpret_cast<const std::uint8_t *>(b.data()));
    };
    // Updates that change the key move: they leave their place and are inserted anew.
    if (keyed && !updated.empty()) {
        auto cursor = old.rows(Table::Order::PrimaryKey);
        Row r;
        for (std::size_t pos = 0; cursor.next(r); ++pos) {
            auto it = updated.find(pos);
            if (it == updated.end())
                continue;
            if (keyOf(r) != keyOf(it->second)) {
                inserts.push_back(std::move(it->second));
                updated.erase(it);
                deleted.insert(pos);
            }
        }
    }
    std::vector<std::pair<std::string, Row>> pending;
    for (Row &r : inserts)
        pending.push_back({keyed ? keyOf(r) : std::string(), std::move(r)});
    if (keyed) {
        std::stable_sort(pending.begin(), pending.end(), [&](const auto &a, const auto &b) { return less(a.first, b.first) < 0; });
        for (std::size_t i = 1; i < pending.size(); ++i)
            if (less(pending[i - 1].first, pending[i].first) == 0)
                throw Error(Error::Kind::KeyViolation, w.path, "Key violation");
    }

    auto cursor = old.rows(Table::Order::PrimaryKey);
    const BlobLoader loader = [&](int field, const Value &v) { return old.readBlob(field, v); };
    int keySize = 0;
    for (int i = 0; i < layout.keyCount; ++i)
        keySize += layout.fields[std::size_t(i)].size;
    std::size_t pos = 0, nextInsert = 0;
    bool oldDone = false, haveOld = false;
    const std::uint8_t *oldRecord = nullptr;
    std::optional<Row> replacement;
    auto fetchOld = [&]() {
        while (!haveOld && !oldDone) {
            if (!cursor.nextRecord(oldRecord)) {
                oldDone = true;
                break;
            }
            const std::size_t p = pos++;
            if (deleted.count(p))
                continue;
            replacement.reset();
            if (auto it = updated.find(p); it != updated.end())
                replacement = std::move(it->second);
            haveOld = true;
        }
    };
    const Feed feed = [&](Builder &b, bool rawOk) {
        fetchOld();
        if (nextInsert < pending.size()) {
            bool takeInsert = !haveOld;
            if (haveOld && keyed) {
                // An update that stays in place keeps the key of the stored record.
                const std::string oldKey(reinterpret_cast<const char *>(oldRecord), std::size_t(keySize));
                const int c = less(pending[nextInsert].first, oldKey);
                if (c == 0)
                    throw Error(Error::Kind::KeyViolation, w.path, "Key violation");
                takeInsert = c < 0;
            }
            if (takeInsert) {
                b.append(pending[nextInsert++].second, loader);
                return true;
            }
        }
        if (!haveOld)
            return false;
        haveOld = false;
        if (replacement) {
            b.append(*replacement, loader);
        } else if (rawOk) {
            b.appendRecord(oldRecord);
        } else {
            Row r;
            detail::decodeRecordInto(info.fields, oldRecord, r, w.path);
            b.append(r, loader);
        }
        return true;
    };
    // Blob space freed by edits is reclaimed once it outweighs the blobs in use: this commit
    // then writes a compact blob file instead of appending.
    w.liveBlobBytes = writeTable(w.path, layout, w.checks, feed, !blobFileMostlyFree(old, w.liveBlobBytes));
    w.reopen();
}

void TableWriter::restructure(const std::vector<FieldChange> &changes, int keyFieldCount)
{
    Impl &w = *m_impl;
    w.mayWrite();
    const Table &old = *w.table;
    const TableInfo &info = old.info();
    Layout layout = layoutOf(old);
    layout.fields.clear();
    for (const FieldChange &c : changes) {
        if (c.source < -1 || c.source >= int(info.fields.size()))
            throw Error(Error::Kind::InvalidArgument, w.path, "field change names a field the table lacks");
        layout.fields.push_back(c.field);
    }
    if (keyFieldCount >= 0)
        layout.keyCount = keyFieldCount;
    else {
        // The key stays as long as its fields stay in front.
        int k = 0;
        while (k < info.keyFieldCount && k < int(changes.size()) && changes[std::size_t(k)].source == k)
            ++k;
        layout.keyCount = k;
    }
    validateFields(layout.fields, layout.keyCount, layout.blockSize, w.path);
    // Secondary indexes follow their fields; an index loses its place when one of its fields
    // is dropped or becomes a blob, and all go with the key.
    std::vector<SecondaryIndex> carried;
    for (const SecondaryIndex &ix : layout.secondary) {
        SecondaryIndex moved = ix;
        moved.fields.clear();
        for (int f : ix.fields)
            for (std::size_t i = 0; i < changes.size(); ++i)
                if (changes[i].source == f && !isBlobType(changes[i].field.type))
                    moved.fields.push_back(int(i));
        if (moved.fields.size() != ix.fields.size() || layout.keyCount == 0)
            continue;
        if (moved.ext[1] != 'G') {
            moved.ext = "X" + hexDigits(moved.fields[0] + 1, 2);
            moved.name = changes[std::size_t(moved.fields[0])].field.name;
        }
        carried.push_back(std::move(moved));
    }
    layout.secondary = std::move(carried);
    const int level = std::max(levelOfVersion(layout.versionId), levelNeeded(layout.fields));
    layout.versionId = std::max(layout.versionId, versionForLevel(level));

    auto convert = [&](const Field &from, const Field &to, const Value &v) -> Value {
        if (v.isNull() || isBlobType(to.type))
            return v;
        switch (to.type) {
        case FieldType::Alpha:
            if (v.isText())
                return Value::text(v.text().substr(0, std::size_t(to.size)));
            break;
        case FieldType::Number: case FieldType::Money: case FieldType::Timestamp:
            if (v.isNumber())
                return v;
            if (v.isInteger())
                return Value::number(double(v.integer()));
            break;
        case FieldType::Short: case FieldType::Long: case FieldType::AutoInc: case FieldType::Date: case FieldType::Time:
            if (v.isInteger()) {
                const std::int64_t lim = to.type == FieldType::Short ? 32767 : 2147483647;
                return v.integer() > lim || v.integer() < -lim ? Value() : v;
            }
            break;
        default:
            if (from.type == to.type)
                return v;
        }
        if (from.type == to.type)
            return v;
        throw Error(Error::Kind::InvalidArgument, w.path, "cannot change field \"" + from.name + "\" from "
                                                              + describe(from) + " to " + describe(to));
    };
    for (const FieldChange &c : changes)
        if (c.source >= 0 && isBlobType(c.field.type) != isBlobType(info.fields[std::size_t(c.source)].type))
            throw Error(Error::Kind::InvalidArgument, w.path, "cannot change a blob field to another kind of field");

    // Validity checks follow their fields; checks of dropped fields go.
    ValidityChecks checks;
    for (const ValidityCheck &c : w.checks)
        for (std::size_t i = 0; i < changes.size(); ++i)
            if (changes[i].source == c.field) {
                ValidityCheck moved = c;
                moved.field = int(i);
                const Field &from = info.fields[std::size_t(c.field)];
                for (auto *slot : {&moved.minimum, &moved.maximum, &moved.defaultValue})
                    if (*slot)
                        *slot = convert(from, changes[i].field, **slot);
                checks.push_back(moved);
            }

    std::uint32_t autoNumber = 0;
    const bool addsAutoInc = std::any_of(changes.begin(), changes.end(),
                                         [](const FieldChange &c) { return c.source < 0 && c.field.type == FieldType::AutoInc; });
    const bool keyKept = layout.keyCount == 0
                         || (layout.keyCount <= info.keyFieldCount
                             && std::all_of(changes.begin(), changes.begin() + layout.keyCount, [&](const FieldChange &c) {
                                    return c.source >= 0 && info.fields[std::size_t(c.source)] == c.field;
                                }));
    auto mapRow = [&](const Row &r) {
        Row out(changes.size());
        ++autoNumber;
        for (std::size_t i = 0; i < changes.size(); ++i) {
            const FieldChange &c = changes[i];
            if (c.source >= 0)
                out[i] = convert(info.fields[std::size_t(c.source)], c.field, r[std::size_t(c.source)]);
            else if (c.field.type == FieldType::AutoInc)
                out[i] = Value::integer(autoNumber);
        }
        return out;
    };
    const BlobLoader loader = [&](int field, const Value &v) {
        // `field` is a position in the new layout; its blob comes from the old field.
        return old.readBlob(changes[std::size_t(field)].source, v);
    };
    auto cursor = old.rows(Table::Order::PrimaryKey);
    layout.changeCount = std::uint8_t(layout.changeCount + 1);   // a new structure
    if (keyKept) {
        // Blobs stay where they are when every blob field keeps its kind and size (adding
        // fields to a table of photos must not copy the photos); the blob file is written
        // anew when a blob field goes or changes, or when it is mostly free space.
        bool blobsStay = true;
        for (std::size_t i = 0; i < info.fields.size(); ++i) {
            if (!isBlobType(info.fields[i].type))
                continue;
            const auto kept = std::find_if(changes.begin(), changes.end(), [&](const FieldChange &c) {
                return c.source == int(i) && c.field.type == info.fields[i].type && c.field.size == info.fields[i].size;
            });
            blobsStay = blobsStay && kept != changes.end();
        }
        blobsStay = blobsStay && !blobFileMostlyFree(old, w.liveBlobBytes);
        // Fields only added at the end: each stored record is copied as it is and the new
        // fields, null, are zero bytes after it.
        bool appendOnly = blobsStay && changes.size() >= info.fields.size();
        for (std::size_t i = 0; appendOnly && i < changes.size(); ++i) {
            const FieldChange &c = changes[i];
            appendOnly = i < info.fields.size() ? c.source == int(i) && c.field.type == info.fields[i].type
                                                      && c.field.size == info.fields[i].size
                                                : c.source < 0 && c.field.type != FieldType::AutoInc;
        }
        int newRecordSize = 0;
        for (const Field &f : layout.fields)
            newRecordSize += f.size;
        std::vector<std::uint8_t> record(std::size_t(newRecordSize), 0);
        const Feed feed = [&](Builder &b, bool rawOk) {
            if (appendOnly && rawOk) {
                const std::uint8_t *stored = nullptr;
                if (!cursor.nextRecord(stored))
                    return false;
                std::copy(stored, stored + info.recordSize, record.begin());
                b.appendRecord(record.data());
                return true;
            }
            Row r;
            if (!cursor.next(r))
                return false;
            b.append(mapRow(r), loader);
            return true;
        };
        w.liveBlobBytes = writeTable(w.path, layout, checks, feed, false, blobsStay);
    } else {
        // A new key orders the rows anew: sort them in memory with their blobs loaded.
        const Collation coll = collationFor(layout.sortOrderName, w.path);
        std::vector<std::pair<std::string, Row>> all;
        Row r;
        while (cursor.next(r)) {
            Row m = mapRow(r);
            for (std::size_t i = 0; i < m.size(); ++i)
                if (m[i].isBlobRef())
                    m[i] = Value::blobData(loader(int(i), m[i]));
            all.push_back({encodeKey(layout.fields, layout.keyCount, m), std::move(m)});
        }
        std::stable_sort(all.begin(), all.end(), [&](const auto &a, const auto &b) {
            return compareKeys(layout.fields, layout.keyCount, coll, reinterpret_cast<const std::uint8_t *>(a.first.data()),
                               reinterpret_cast<const std::uint8_t *>(b.first.data())) < 0;
        });
        std::size_t next = 0;
        w.liveBlobBytes = writeTable(w.path, layout, checks, rowsFeed([&](Row &out) {
            if (next >= all.size())
                return false;
            out = std::move(all[next++].second);
            return true;
        }, loader));
    }
    (void)addsAutoInc;
    w.reopen();
}

void TableWriter::setValidityChecks(const ValidityChecks &checks)
{
    Impl &w = *m_impl;
    w.mayWrite();
    for (const ValidityCheck &c : checks)
        if (c.field < 0 || c.field >= int(info().fields.size()))
            throw Error(Error::Kind::InvalidArgument, w.path, "validity check on a field the table lacks");
    w.checks = checks;
    rebuild();
}

void TableWriter::addSecondaryIndex(const IndexSpec &index)
{
    Impl &w = *m_impl;
    w.mayWrite();
    Layout layout = layoutOf(*w.table);
    for (SecondaryIndex &ix : secondaryFromSpec(layout.fields, layout.keyCount, {index}, layout.sortOrder, w.path,
                                                layout.secondary))
        layout.secondary.push_back(std::move(ix));
    rewrite(layout);
}

void TableWriter::dropSecondaryIndex(const std::string &name)
{
    Impl &w = *m_impl;
    w.mayWrite();
    Layout layout = layoutOf(*w.table);
    const auto it = std::find_if(layout.secondary.begin(), layout.secondary.end(), [&](const SecondaryIndex &ix) {
        return ::strcasecmp(ix.name.c_str(), name.c_str()) == 0;
    });
    if (it == layout.secondary.end())
        throw Error(Error::Kind::InvalidArgument, w.path, "no index named \"" + name + "\"");
    layout.secondary.erase(it);
    rewrite(layout);
}

void TableWriter::rebuild()
{
    m_impl->mayWrite();
    rewrite(layoutOf(*m_impl->table));
}

void TableWriter::rewrite(const Layout &layout)
{
    Impl &w = *m_impl;
    const Table &old = *w.table;
    auto cursor = old.rows(Table::Order::PrimaryKey);
    const ValidityChecks checks = w.checks;
    w.liveBlobBytes = writeTable(w.path, layout, checks, rowsFeed([&](Row &out) { return cursor.next(out); },
                                                [&](int field, const Value &v) { return old.readBlob(field, v); }));
    w.reopen();
    w.checks = checks;
}

} // namespace paradox
