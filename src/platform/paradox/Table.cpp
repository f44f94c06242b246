#include "platform/paradox/Table.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

#include "platform/paradox/Codec_p.h"
#include "platform/paradox/Collation_p.h"
#include "platform/paradox/Commit_p.h"
#include "platform/paradox/Error.h"
#include "platform/paradox/File_p.h"
#include "platform/paradox/Header_p.h"
#include "platform/paradox/MemoFile.h"

namespace paradox {

using namespace detail;

namespace {

struct BlockRef {
    std::uint16_t block;
    std::uint16_t count;
};

bool isSecondaryExt(const std::string &ext)
{
    // Xnn / XGn (and their Y companions): a letter, then two hex digits or G and one.
    if (ext.size() != 3 || ext[0] != 'X')
        return false;
    auto hex = [](char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); };
    return (ext[1] == 'G' && hex(ext[2])) || (hex(ext[1]) && hex(ext[2]));
}

std::string upperAscii(std::string s)
{
    for (char &c : s)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    return s;
}

// Data blocks from `block` on into buf. The file's last block may be cut short after its
// records (the chain walk checks they are all there): the missing tail reads as zeros.
void readDataBlocks(const File &db, const Header &h, int block, std::uint8_t *buf, std::size_t n)
{
    const std::uint64_t at = h.blockOffset(block);
    const std::size_t have = at < db.size() ? std::size_t(std::min<std::uint64_t>(n, db.size() - at)) : 0;
    db.readAt(at, buf, have ? have : n, "data block");
    std::memset(buf + have, 0, n - have);
}

} // namespace

struct Table::Impl {
    std::string path;
    File db;
    Header header;
    TableInfo info;
    std::vector<BlockRef> chain;        // data blocks in chain order, non-empty ones only
    mutable std::unique_ptr<MemoFile> memo;
    mutable bool memoLooked = false;
    // Random access: block order and the rows before each block, per order; one block cached.
    mutable std::vector<BlockRef> keyBlocks;
    mutable bool keyBlocksLoaded = false;
    mutable std::vector<std::uint64_t> chainStarts, keyStarts;
    mutable int cachedBlock = 0;
    mutable std::vector<std::uint8_t> cache;

    [[noreturn]] void corrupt(const std::string &what) const { throw Error(Error::Kind::Corrupt, path, what); }

    void walkChain()
    {
        const Header &h = header;
        std::vector<bool> seen(std::size_t(h.fileBlocks) + 1, false);
        std::uint64_t total = 0;
        int block = h.firstBlock;
        int steps = 0;
        while (block != 0) {
            if (block < 1 || block > h.fileBlocks)
                corrupt("block chain points to block " + std::to_string(block) + " outside the file");
            if (seen[std::size_t(block)])
                corrupt("block chain loops at block " + std::to_string(block));
            seen[std::size_t(block)] = true;
            if (++steps > h.fileBlocks)
                corrupt("block chain is longer than the file");
            std::uint8_t bh[kBlockHeaderSize];
            db.readAt(h.blockOffset(block), bh, sizeof bh, "data block header");
            const int next = le16(bh);
            const int add = les16(bh + 4);
            // A block in use holds addDataSize / recordSize + 1 records. Blocks the engine has
            // emptied carry -recordSize or a value beyond the block (other readers agree);
            // they hold no rows. The record total below catches a block emptied by damage.
            int count = 0;
            if (add >= 0 && add / h.recordSize + 1 <= h.recordsPerBlock()) {
                if (add % h.recordSize != 0)
                    corrupt("block " + std::to_string(block) + " has a bad size field " + std::to_string(add));
                count = add / h.recordSize + 1;
            }
            if (h.blockOffset(block) + kBlockHeaderSize + std::uint64_t(count) * std::uint64_t(h.recordSize) > db.size())
                corrupt("block " + std::to_string(block) + " is cut short before its last record");
            total += std::uint64_t(count);
            if (count > 0)
                chain.push_back({std::uint16_t(block), std::uint16_t(count)});
            block = next;
        }
        if (total != h.numRecords)
            corrupt("header counts " + std::to_string(h.numRecords) + " records, the blocks hold " + std::to_string(total));
    }

    // Data blocks in primary-key order, as the .PX lists them.
    std::vector<BlockRef> keyOrderFromIndex(const std::string &pxPath) const
    {
        const File px = File::openRead(pxPath);
        const Header ph = readHeader(px);
        auto bad = [&](const std::string &what) { return Error(Error::Kind::Corrupt, pxPath, "damaged primary index: " + what); };
        if (ph.fileType != kPrimaryIndex)
            throw bad("not a primary index file");
        if (int(ph.fields.size()) != info.keyFieldCount)
            throw bad("key has " + std::to_string(ph.fields.size()) + " fields, the table " + std::to_string(info.keyFieldCount));
        int keySize = 0;
        for (int i = 0; i < info.keyFieldCount; ++i) {
            const Field &a = ph.fields[std::size_t(i)];
            const Field &b = info.fields[std::size_t(i)];
            if (a.type != b.type || a.size != b.size)
                throw bad("key field " + std::to_string(i + 1) + " differs from the table's");
            keySize += a.size;
        }
        std::vector<BlockRef> out;
        if (chain.empty())
            return out;
        if (ph.indexLevels < 1 || ph.indexLevels > 16 || ph.indexRoot < 1 || ph.indexRoot > ph.fileBlocks)
            throw bad("root block or level count out of range");
        std::vector<bool> seenIndex(std::size_t(ph.fileBlocks) + 1, false);
        std::vector<std::uint8_t> buf(std::size_t(ph.blockSize));
        // Depth-first over the index blocks; the level count bounds the depth.
        std::vector<std::pair<int, int>> stack;   // (block, level), processed in order
        stack.push_back({ph.indexRoot, ph.indexLevels});
        while (!stack.empty()) {
            const auto [block, level] = stack.back();
            stack.pop_back();
            if (block < 1 || block > ph.fileBlocks)
                throw bad("entry points to block " + std::to_string(block) + " outside the file");
            if (seenIndex[std::size_t(block)])
                throw bad("index blocks loop at block " + std::to_string(block));
            seenIndex[std::size_t(block)] = true;
            // The last block may end where its entries end: only its header and entries must be
            // in the file, as for the data blocks.
            px.readAt(ph.blockOffset(block), buf.data(), kBlockHeaderSize, "index block header");
            const int add = les16(buf.data() + 4);
            if (add < 0 || add % ph.recordSize != 0 || add / ph.recordSize + 1 > ph.recordsPerBlock())
                throw bad("index block " + std::to_string(block) + " has a bad size field");
            const int entries = add / ph.recordSize + 1;
            px.readAt(ph.blockOffset(block) + kBlockHeaderSize, buf.data() + kBlockHeaderSize,
                      std::size_t(entries) * std::size_t(ph.recordSize), "index block entries");
            std::vector<std::pair<int, int>> children;
            for (int i = 0; i < entries; ++i) {
                const std::uint8_t *e = buf.data() + kBlockHeaderSize + i * ph.recordSize + keySize;
                const int child = decodeShort(e);
                const int count = decodeShort(e + 2);
                if (level == 1) {
                    if (child < 1 || count < 0)
                        throw bad("entry points to data block " + std::to_string(child));
                    out.push_back({std::uint16_t(child), std::uint16_t(count)});
                    if (out.size() > header.fileBlocks)
                        throw bad("lists more data blocks than the table has");
                } else {
                    children.push_back({child, level - 1});
                }
            }
            for (auto it = children.rbegin(); it != children.rend(); ++it)
                stack.push_back(*it);
        }
        // The index must list exactly the table's blocks with their record counts.
        std::vector<int> countOf(std::size_t(header.fileBlocks) + 1, -1);
        for (const BlockRef &r : chain)
            countOf[r.block] = r.count;
        // Entries for emptied blocks (count 0) carry no rows.
        std::erase_if(out, [&](const BlockRef &r) { return r.count == 0 && r.block <= header.fileBlocks && countOf[r.block] == -1; });
        for (const BlockRef &r : out) {
            if (r.block > header.fileBlocks || countOf[r.block] != r.count)
                throw Error(Error::Kind::Corrupt, pxPath,
                            "primary index is out of step with the table at data block " + std::to_string(r.block));
            countOf[r.block] = -2;
        }
        if (out.size() != chain.size())
            throw Error(Error::Kind::Corrupt, pxPath, "primary index misses data blocks of the table");
        return out;
    }

    const MemoFile *memoFile() const
    {
        if (!memoLooked) {
            memoLooked = true;
            if (auto p = findNoCase(dirOf(path), stemOf(path) + ".MB"))
                memo = std::make_unique<MemoFile>(*p);
        }
        return memo.get();
    }

    // The stored record at a position of an order, read through the one-block cache.
    std::pair<int, const std::uint8_t *> recordAt(const Table &table, std::size_t position, Order order) const;

    // A value no field type has (BCD nibbles above 9) costs that value, never the table: it
    // reads as null, and its field is noted once.
    mutable std::vector<Error> badValues;
    mutable std::vector<bool> badNoted;
    mutable bool badScanned = false;

    void noteBadValue(int field, int block) const
    {
        if (field < 0)
            return;
        badNoted.resize(info.fields.size(), false);
        if (badNoted[std::size_t(field)])
            return;
        badNoted[std::size_t(field)] = true;
        badValues.emplace_back(Error::Kind::Corrupt, path,
                               "field \"" + info.fields[std::size_t(field)].name + "\" holds a value that cannot be read (block "
                                   + std::to_string(block) + "); such values read as blank");
    }

    bool decodeRecord(const std::uint8_t *rec, Row &row, int block) const
    {
        int bad = -1;
        decodeRecordInto(info.fields, rec, row, path, &bad);
        noteBadValue(bad, block);
        return true;
    }
};

struct Table::Cursor::Impl {
    const Table::Impl *table = nullptr;
    std::vector<BlockRef> blocks;                 // block order to read (whole blocks)
    std::vector<std::pair<std::uint16_t, std::uint16_t>> positions;   // or single rows
    bool byPosition = false;
    std::size_t next = 0;        // index into blocks or positions
    int slot = 0;                // next record in the current block
    // Blocks read ahead: a run of blocks that follow each other in the file is read in one go.
    std::vector<std::uint8_t> buf;
    int firstBlock = 0;          // block number of buf's first block (0: nothing read)
    int blockCount = 0;
    const std::uint8_t *current = nullptr;   // the block in use, inside buf

    static constexpr std::size_t kChunkBytes = 64 * 1024;

    // `ahead`: blocks[next..] are read in order, so the blocks after this one in the list,
    // where they follow it in the file, come with it.
    void load(int block, bool ahead)
    {
        const Header &h = table->header;
        const auto size = std::size_t(h.blockSize);
        if (firstBlock != 0 && block >= firstBlock && block < firstBlock + blockCount) {
            current = buf.data() + std::size_t(block - firstBlock) * size;
            return;
        }
        int count = 1;
        if (ahead) {
            // Only blocks wholly inside the file: a block past its end fails on its own read,
            // with the same error as without reading ahead.
            const std::uint64_t fileSize = table->db.size();
            const int most = int(std::max<std::size_t>(1, kChunkBytes / size));
            while (count < most && next + std::size_t(count) < blocks.size()
                   && blocks[next + std::size_t(count)].block == block + count
                   && h.blockOffset(block + count) + size <= fileSize)
                ++count;
        }
        buf.resize(std::size_t(count) * size);
        readDataBlocks(table->db, h, block, buf.data(), buf.size());
        firstBlock = block;
        blockCount = count;
        current = buf.data();
    }

    // The next record's bytes and its block; false at the end.
    bool advance(const std::uint8_t *&record, int &block)
    {
        const Header &h = table->header;
        if (byPosition) {
            if (next >= positions.size())
                return false;
            const auto [b, s] = positions[next++];
            load(b, false);
            record = current + kBlockHeaderSize + s * h.recordSize;
            block = b;
            return true;
        }
        while (next < blocks.size()) {
            const BlockRef &b = blocks[next];
            if (slot < b.count) {
                if (slot == 0)
                    load(b.block, true);
                record = current + kBlockHeaderSize + (slot++) * h.recordSize;
                block = b.block;
                return true;
            }
            ++next;
            slot = 0;
        }
        return false;
    }
};

Table::Cursor::Cursor(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}
Table::Cursor::~Cursor() = default;
Table::Cursor::Cursor(Cursor &&) noexcept = default;

bool Table::Cursor::nextRecord(const std::uint8_t *&record)
{
    int block = 0;
    return m_impl->advance(record, block);
}

bool Table::Cursor::next(Row &row)
{
    const std::uint8_t *record = nullptr;
    int block = 0;
    if (!m_impl->advance(record, block))
        return false;
    return m_impl->table->decodeRecord(record, row, block);
}

bool Table::Cursor::next(Row &row, const std::vector<bool> &fields)
{
    const std::uint8_t *record = nullptr;
    int block = 0;
    if (!m_impl->advance(record, block))
        return false;
    const Table::Impl &t = *m_impl->table;
    int bad = -1;
    decodeFieldsInto(t.info.fields, fields, record, row, t.path, &bad);
    t.noteBadValue(bad, block);
    return true;
}

std::vector<Error> Table::unreadableValues() const
{
    const Impl &t = *m_impl;
    if (!t.badScanned) {
        t.badScanned = true;
        std::vector<bool> wanted(t.info.fields.size(), false);
        bool any = false;
        for (std::size_t i = 0; i < wanted.size(); ++i) {
            wanted[i] = t.info.fields[i].type == FieldType::Bcd;
            any = any || wanted[i];
        }
        if (any) {
            Cursor c = rows();
            Row r;
            while (c.next(r, wanted)) {
            }
        }
    }
    return t.badValues;
}

Table::Table(const std::string &dbPath) : m_impl(std::make_unique<Impl>())
{
    Impl &t = *m_impl;
    t.path = dbPath;
    // A change that was committed but not yet put in place by its writer is finished first,
    // so the files read together belong together.
    recoverTable(dbPath);
    t.db = File::openRead(dbPath);
    t.header = readHeader(t.db);
    const Header &h = t.header;
    if (h.fileType != kKeyedDb && h.fileType != kUnkeyedDb)
        throw Error(Error::Kind::Corrupt, dbPath, "not a table file (file type " + std::to_string(h.fileType) + ")");
    t.info.versionId = h.versionId;
    t.info.level = levelOfVersion(h.versionId);
    t.info.fileType = h.fileType;
    t.info.recordSize = h.recordSize;
    t.info.headerSize = h.headerSize;
    t.info.blockSize = h.blockSize;
    t.info.recordCount = h.numRecords;
    t.info.keyFieldCount = h.keyFieldCount;
    t.info.sortOrderCode = h.sortOrder;
    t.info.sortOrderName = h.sortOrderName;
    t.info.codePage = h.codePage;
    t.info.nextAutoIncrement = std::int64_t(h.autoIncrement) + 1;
    t.info.changeCount = h.changeCount;
    t.info.tableName = h.tableName;
    t.info.fields = h.fields;
    t.walkChain();
}

Table::~Table() = default;
Table::Table(Table &&) noexcept = default;
Table &Table::operator=(Table &&) noexcept = default;

const TableInfo &Table::info() const { return m_impl->info; }
const std::string &Table::path() const { return m_impl->path; }

int Table::fieldIndex(std::string_view name) const
{
    const auto &fields = m_impl->info.fields;
    for (std::size_t i = 0; i < fields.size(); ++i)
        if (fields[i].name.size() == name.size()
            && ::strncasecmp(fields[i].name.data(), name.data(), name.size()) == 0)
            return int(i);
    return -1;
}

std::optional<std::string> Table::companion(const std::string &extension) const
{
    return findNoCase(dirOf(m_impl->path), stemOf(m_impl->path) + "." + extension);
}

Table::Cursor Table::rows(Order order) const
{
    auto c = std::make_unique<Cursor::Impl>();
    c->table = m_impl.get();
    if (order == Order::PrimaryKey && m_impl->info.keyFieldCount > 0) {
        if (auto px = companion("PX"))
            c->blocks = m_impl->keyOrderFromIndex(*px);
        else
            c->blocks = m_impl->chain;
    } else {
        c->blocks = m_impl->chain;
    }
    return Cursor(std::move(c));
}

Row Table::row(std::size_t position, Order order) const
{
    const Impl &t = *m_impl;
    if (position >= t.info.recordCount)
        throw Error(Error::Kind::InvalidArgument, t.path, "no row at position " + std::to_string(position));
    const auto [block, record] = t.recordAt(*this, position, order);
    Row r;
    t.decodeRecord(record, r, block);
    return r;
}

Table::StoredRecord Table::storedRecord(std::size_t position) const
{
    const Impl &t = *m_impl;
    if (position >= t.info.recordCount)
        throw Error(Error::Kind::InvalidArgument, t.path, "no row at position " + std::to_string(position));
    const auto [block, record] = t.recordAt(*this, position, Order::PrimaryKey);
    StoredRecord out;
    out.offset = t.header.blockOffset(block) + std::uint64_t(record - t.cache.data());
    out.bytes.assign(reinterpret_cast<const char *>(record), std::size_t(t.header.recordSize));
    return out;
}

void Table::forgetCachedData() const
{
    m_impl->cachedBlock = 0;
    m_impl->memo.reset();
    m_impl->memoLooked = false;
}

Table::KeyPosition Table::findKey(const Row &key) const
{
    const Impl &t = *m_impl;
    const int keyCount = t.info.keyFieldCount;
    if (keyCount == 0)
        throw Error(Error::Kind::InvalidArgument, t.path, "table has no primary key");
    const int n = std::min<int>(keyCount, int(key.size()));
    std::string want;
    int width = 0;
    for (int i = 0; i < n; ++i) {
        const Field &f = t.info.fields[std::size_t(i)];
        std::string part(std::size_t(f.size), '\0');
        try {
            encodeField(f, key[std::size_t(i)], reinterpret_cast<std::uint8_t *>(part.data()));
        } catch (const Error &e) {
            throw Error(e.kind(), t.path, e.detail());
        }
        want += part;
        width += f.size;
    }
    const Collation coll = collationFor(t.info.sortOrderName, t.path);
    auto compareAt = [&](std::size_t pos) {
        return compareKeys(t.info.fields, n, coll, t.recordAt(*this, pos, Order::PrimaryKey).second,
                           reinterpret_cast<const std::uint8_t *>(want.data()));
    };
    std::size_t lo = 0, hi = t.info.recordCount;
    while (lo < hi) {
        const std::size_t mid = lo + (hi - lo) / 2;
        if (compareAt(mid) < 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    (void)width;
    return {lo, lo < t.info.recordCount && compareAt(lo) == 0};
}

std::pair<int, const std::uint8_t *> Table::Impl::recordAt(const Table &table, std::size_t position, Order order) const
{
    const Impl &t = *this;
    const bool byKey = order == Order::PrimaryKey && t.info.keyFieldCount > 0;
    if (byKey && !t.keyBlocksLoaded) {
        if (auto px = table.companion("PX"))
            t.keyBlocks = t.keyOrderFromIndex(*px);
        else
            t.keyBlocks = t.chain;
        t.keyBlocksLoaded = true;
    }
    const std::vector<BlockRef> &blocks = byKey ? t.keyBlocks : t.chain;
    std::vector<std::uint64_t> &starts = byKey ? t.keyStarts : t.chainStarts;
    if (starts.size() != blocks.size()) {
        starts.clear();
        std::uint64_t sum = 0;
        for (const BlockRef &b : blocks) {
            starts.push_back(sum);
            sum += b.count;
        }
    }
    const auto it = std::upper_bound(starts.begin(), starts.end(), std::uint64_t(position)) - 1;
    const BlockRef &b = blocks[std::size_t(it - starts.begin())];
    const int slot = int(position - *it);
    if (t.cachedBlock != b.block) {
        t.cache.resize(std::size_t(t.header.blockSize));
        readDataBlocks(t.db, t.header, b.block, t.cache.data(), t.cache.size());
        t.cachedBlock = b.block;
    }
    return {b.block, t.cache.data() + kBlockHeaderSize + slot * t.header.recordSize};
}

std::vector<Row> Table::readAll(Order order) const
{
    std::vector<Row> out;
    out.reserve(m_impl->info.recordCount);
    Cursor c = rows(order);
    Row r;
    while (c.next(r))
        out.push_back(r);
    return out;
}

std::string Table::readBlob(int field, const Value &value) const
{
    if (value.isNull())
        return {};
    const Field &f = m_impl->info.fields.at(std::size_t(field));
    const BlobRef &ref = value.blobRef();
    if (ref.inRecord())
        return ref.leader.substr(0, ref.length);
    const MemoFile *mb = m_impl->memoFile();
    if (!mb)
        throw Error(Error::Kind::NotFound, m_impl->path, "blob file (.MB) of the table is missing");
    return mb->read(f.type, ref);
}

std::vector<IndexInfo> Table::secondaryIndexes() const
{
    std::vector<IndexInfo> out;
    const auto &t = *m_impl;
    for (const std::string &x : listCompanions(dirOf(t.path), stemOf(t.path), isSecondaryExt)) {
        IndexInfo info;
        info.file = x;
        const std::string ext = upperAscii(x.substr(x.size() - 3));
        const bool composite = ext[1] == 'G';
        try {
            const File f = File::openRead(x);
            const Header h = readHeader(f);
            if (h.fileType != kSecondaryX && h.fileType != kSecondaryXInc && h.fileType != kSecondaryXG
                && h.fileType != kSecondaryXGInc)
                throw Error(Error::Kind::Corrupt, x, "not a secondary index file (file type " + std::to_string(h.fileType) + ")");
            const bool maintained = h.fileType == kSecondaryXInc || h.fileType == kSecondaryXGInc;
            if (composite)
                info.name = !h.indexName.empty() ? h.indexName : h.tableName;
            // The index's own fields come first, then the table's key fields (both in the .X
            // key), then a hint. Old files may count one key field after the index fields only.
            const int tableKeys = t.info.keyFieldCount;
            int n = h.keyFieldCount - tableKeys;
            if (n < 1 || tableKeys == 0)
                n = h.keyFieldCount - 1;
            n = std::clamp(n, 1, int(h.fields.size()));
            for (int i = 0; i < n; ++i) {
                // By name; a single-field index file names its field "Sec Key", so then by the
                // field number the header lists (or, for an .Xnn, holds at 0x15 or in its name).
                const std::string &name = h.fields[std::size_t(i)].name;
                int at = fieldIndex(name);
                // The older, non-maintained kind names fields the table does not have; its
                // numbers cannot be trusted to mean this table's fields.
                if (at < 0 && !maintained && ::strcasecmp(name.c_str(), "Sec Key") != 0)
                    throw Error(Error::Kind::Unsupported, x, "index of the older, non-maintained kind: index field \""
                                                                 + name + "\" is not a field of the table");
                if (at < 0 && std::size_t(i) < h.fieldNumbers.size())
                    at = h.fieldNumbers[std::size_t(i)] - 1;
                if ((at < 0 || at >= int(t.info.fields.size())) && !composite && i == 0)
                    at = h.indexFieldNumber - 1;
                if ((at < 0 || at >= int(t.info.fields.size())) && !composite && i == 0)
                    at = std::stoi(ext.substr(1), nullptr, 16) - 1;   // .Xnn: nn is the field number
                if (at < 0 || at >= int(t.info.fields.size()))
                    throw Error(Error::Kind::Corrupt, x, "index field \"" + name + "\" is not a field of the table");
                info.fields.push_back(t.info.fields[std::size_t(at)].name);
            }
            if (!composite)
                info.name = n == 1 ? info.fields[0] : h.tableName;
            // Composite (XGn) indexes name their case rule in the sort order byte of their file.
            info.caseInsensitive = composite && h.sortOrder != t.header.sortOrder;
        } catch (const Error &e) {
            info.usable = false;
            info.problem = e.detail();
            info.fields.clear();
            if (info.name.empty())
                info.name = baseOf(x);
        }
        out.push_back(std::move(info));
    }
    return out;
}

std::vector<Error> Table::companionProblems() const
{
    std::vector<Error> out;
    try {
        validityChecks();
    } catch (const Error &e) {
        out.push_back(e);
    }
    for (const IndexInfo &i : secondaryIndexes())
        if (!i.usable)
            out.push_back(Error(Error::Kind::Unsupported, i.file, i.problem));
    return out;
}

Table::Cursor Table::rowsByIndex(const std::string &indexName) const
{
    std::optional<IndexInfo> chosen;
    for (IndexInfo &i : secondaryIndexes())
        if (::strcasecmp(i.name.c_str(), indexName.c_str()) == 0)
            chosen = std::move(i);
    if (!chosen)
        throw Error(Error::Kind::InvalidArgument, m_impl->path, "no index named \"" + indexName + "\"");
    if (!chosen->usable)
        throw Error(Error::Kind::Unsupported, chosen->file, "index \"" + chosen->name + "\" cannot order rows: " + chosen->problem);
    const Impl &t = *m_impl;
    std::vector<int> cols;
    for (const std::string &n : chosen->fields)
        cols.push_back(fieldIndex(n));
    std::vector<int> offsets(t.info.fields.size());
    for (std::size_t i = 1; i < offsets.size(); ++i)
        offsets[i] = offsets[i - 1] + t.info.fields[i - 1].size;

    // Sort row positions by the stored bytes of the index fields: the stored forms order
    // like the values; case folding makes the case-insensitive order.
    struct Entry { std::string key; std::uint32_t seq; std::uint16_t block, slot; };
    std::vector<Entry> entries;
    entries.reserve(t.info.recordCount);
    std::vector<BlockRef> order = t.info.keyFieldCount > 0 && companion("PX") ? t.keyOrderFromIndex(*companion("PX")) : t.chain;
    std::vector<std::uint8_t> buf(std::size_t(t.header.blockSize));
    std::uint32_t seq = 0;
    for (const BlockRef &b : order) {
        readDataBlocks(t.db, t.header, b.block, buf.data(), buf.size());
        for (int s = 0; s < b.count; ++s) {
            const std::uint8_t *rec = buf.data() + kBlockHeaderSize + s * t.header.recordSize;
            Entry e{{}, seq++, b.block, std::uint16_t(s)};
            for (int c : cols) {
                const Field &f = t.info.fields[std::size_t(c)];
                e.key.append(reinterpret_cast<const char *>(rec + offsets[std::size_t(c)]), std::size_t(f.size));
            }
            entries.push_back(std::move(e));
        }
    }
    // The order the writer gives the index file: the table's sort order, case folded for a
    // case-insensitive index; ties in key order.
    std::vector<Field> keyFields;
    for (int c : cols)
        keyFields.push_back(t.info.fields[std::size_t(c)]);
    Collation coll = Collation::Bytes;
    try {
        coll = collationFor(t.info.sortOrderName, t.path);
    } catch (const Error &) {
        // An order we cannot reproduce: stored bytes.
    }
    const int n = int(keyFields.size());
    const int fold = chosen->caseInsensitive ? n : 0;
    std::stable_sort(entries.begin(), entries.end(), [&](const Entry &a, const Entry &b) {
        const int c = compareKeys(keyFields, n, coll, reinterpret_cast<const std::uint8_t *>(a.key.data()),
                                  reinterpret_cast<const std::uint8_t *>(b.key.data()), fold);
        return c != 0 ? c < 0 : a.seq < b.seq;
    });
    auto c = std::make_unique<Cursor::Impl>();
    c->table = m_impl.get();
    c->byPosition = true;
    c->positions.reserve(entries.size());
    for (const Entry &e : entries)
        c->positions.push_back({e.block, e.slot});
    return Cursor(std::move(c));
}

ValidityChecks Table::validityChecks() const
{
    if (auto val = companion("VAL"))
        return readValidityFile(*val, m_impl->info.fields);
    return {};
}

} // namespace paradox
