/*
 * Writes a table's files: fixed-size records packed into linked data blocks, a primary index built
 * over those blocks, a blob file for field values too long for their record, and a keyed .X/.Y
 * pair for each secondary index. Rows enter through append, which encodes a row into Impl::record,
 * or through appendRecord, which takes a record already in stored form; both then call place,
 * which checks ascending key order, packs the record into the current block and notes each block's
 * first key and each row's secondary index record. Data blocks are written as they fill, after
 * space left for the header. finish writes the header once the counts are known, then the primary
 * index, the secondary files and the blob file header, so every row must be added before finish.
 */
#include "platform/paradox/Builder_p.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "platform/paradox/Codec_p.h"
#include "platform/paradox/Error.h"
#include "platform/paradox/Header_p.h"
#include "platform/paradox/MemoFile.h"

namespace paradox::detail {

namespace {

// Wraps a POSIX descriptor written only by position; any failure throws an Io Error carrying the
// report name and the system message. Declaring the move members leaves it move-only, so exactly
// one object closes each descriptor.
class OutFile {
public:
    OutFile() = default;
    // A new file is created with O_EXCL, so an existing file makes construction throw instead of
    // being overwritten; with `existing` the file is opened write-only without truncation, which
    // keeps its earlier contents for appending.
    OutFile(const std::string &path, const std::string &report, bool existing = false) : m_path(path), m_report(report)
    {
        m_fd = ::open(path.c_str(), existing ? (O_WRONLY | O_CLOEXEC) : (O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC), 0644);
        if (m_fd < 0)
            fail("cannot " + std::string(existing ? "open " : "create ") + path);
    }
    // Moving the file position to the end is harmless because every write goes through pwrite at
    // an explicit offset; a failed seek reports 0.
    std::uint64_t size() const
    {
        const off_t end = ::lseek(m_fd, 0, SEEK_END);
        return end < 0 ? 0 : std::uint64_t(end);
    }
    ~OutFile()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    // The source is left at -1 so its destructor does not close the descriptor that moved here.
    OutFile(OutFile &&o) noexcept : m_fd(o.m_fd), m_path(std::move(o.m_path)), m_report(std::move(o.m_report)) { o.m_fd = -1; }
    // Swapping hands this object's old descriptor to the source, which closes it when destroyed;
    // the assignments in the Builder constructor replace default objects that hold -1.
    OutFile &operator=(OutFile &&o) noexcept
    {
        std::swap(m_fd, o.m_fd);
        std::swap(m_path, o.m_path);
        std::swap(m_report, o.m_report);
        return *this;
    }
    bool isOpen() const { return m_fd >= 0; }

    // pwrite may write only part of the range, so the loop advances data and offset until
    // everything is written, retrying on EINTR. Writing past the end extends the file, and POSIX
    // reads any gap as zeros, which lets data blocks be written before their header.
    void writeAt(std::uint64_t offset, const void *data, std::size_t n)
    {
        const char *p = static_cast<const char *>(data);
        while (n > 0) {
            const ssize_t w = ::pwrite(m_fd, p, n, off_t(offset));
            if (w < 0) {
                if (errno == EINTR)
                    continue;
                fail("write failed");
            }
            p += w;
            n -= std::size_t(w);
            offset += std::uint64_t(w);
        }
    }
    void sync()
    {
        if (::fdatasync(m_fd) != 0)
            fail("sync failed");
    }
    // The descriptor is marked closed before throwing, so the destructor never closes it a second
    // time.
    void close()
    {
        if (m_fd >= 0 && ::close(m_fd) != 0) {
            m_fd = -1;
            fail("close failed");
        }
        m_fd = -1;
    }

private:
    // errno is read when the exception is built, so fail must follow the failing call directly.
    [[noreturn]] void fail(const std::string &what)
    {
        throw Error(Error::Kind::Io, m_report, what + ": " + std::strerror(errno));
    }
    int m_fd = -1;
    std::string m_path;
    std::string m_report;
};

// Key fields are the leading fields, so the key size is the sum of the first keyCount field sizes;
// keyCount must not exceed fields.size().
int keySizeOf(const std::vector<Field> &fields, int keyCount)
{
    int n = 0;
    for (int i = 0; i < keyCount; ++i)
        n += fields[std::size_t(i)].size;
    return n;
}

// The header of a data (.DB) or primary index (.PX) file. Values without a known meaning
// are those other writers put there.
std::vector<std::uint8_t> buildHeader(const Layout &l, bool primaryIndex, int recordSize, std::uint32_t numRecords,
                                      int fileBlocks, int firstBlock, int lastBlock, int indexRoot, int indexLevels,
                                      const std::string &report)
{
    // An index header describes only the key fields; a data header describes every field.
    const int n = primaryIndex ? l.keyCount : int(l.fields.size());
    // Data files from version 5 on keep their field info at the later offset and carry the extra
    // code page and field number data.
    const bool dataHeader = !primaryIndex && l.versionId >= 5;
    const int nameLen = l.versionId >= 12 ? 261 : 79;
    // Counts bytes in use: two bytes of field info per field, a four-byte table name pointer and
    // the fixed-width table name.
    int used = (dataHeader ? off::FieldInfoNew : off::FieldInfoOld) + n * 2 + 4 + nameLen;
    int namesLen = 0;
    if (!primaryIndex) {
        for (int i = 0; i < n; ++i)
            namesLen += int(l.fields[std::size_t(i)].name.size()) + 1;
        // Adds a four-byte name pointer per field and each field name with its terminating zero.
        used += n * 4 + namesLen;
        if (l.versionId >= 5)
            used += n * 2 + int(l.sortOrderName.size()) + 1 + (l.indexName.empty() ? 0 : int(l.indexName.size()) + 1);
    }
    // Rounded up to whole 0x800 units: 0x900 bytes in use gives a 0x1000-byte header.
    const int headerSize = (used + 0x7FF) / 0x800 * 0x800;
    // 0xF800 is the largest multiple of 0x800 that the 16-bit header size field can hold.
    if (headerSize > 0xF800)
        throw Error(Error::Kind::InvalidArgument, report, "field names do not fit a table header");
    // The buffer starts zeroed, so skipped pointer slots and every string terminator stay zero.
    std::vector<std::uint8_t> h(std::size_t(headerSize), 0);
    std::uint8_t *b = h.data();
    put16(b + off::RecordSize, std::uint32_t(recordSize));
    put16(b + off::HeaderSize, std::uint32_t(headerSize));
    // A data file takes the layout's explicit type unless that is the 0xFF sentinel; otherwise the
    // type follows from whether the table has key fields.
    b[off::FileType] = primaryIndex ? l.indexFileType
                       : l.dataFileType != 0xFF ? l.dataFileType
                                                 : std::uint8_t(l.keyCount > 0 ? kKeyedDb : kUnkeyedDb);
    // Stored in kilobytes: a 2048-byte block gives 2.
    b[off::MaxTableSize] = std::uint8_t(l.blockSize / 1024);
    put32(b + off::NumRecords, numRecords);
    // NextBlock, FileBlocks and MaxBlocks all take the same count because blocks are written
    // densely with none free.
    put16(b + off::NextBlock, std::uint32_t(fileBlocks));
    put16(b + off::FileBlocks, std::uint32_t(fileBlocks));
    put16(b + off::FirstBlock, std::uint32_t(firstBlock));
    put16(b + off::LastBlock, std::uint32_t(lastBlock));
    put16(b + off::MaxBlocks, std::uint32_t(fileBlocks));
    put16(b + off::NumFields, std::uint32_t(n));
    b[off::SortOrder] = l.sortOrder;
    b[off::FileVersion] = l.versionId;
    if (primaryIndex) {
        put16(b + 0x12, 17);
        put16(b + off::IndexRoot, std::uint32_t(indexRoot));
        b[off::IndexLevels] = std::uint8_t(indexLevels);
        b[0x2C] = 102;
    } else {
        put16(b + 0x12, 12);
        b[0x15] = l.indexFieldNumber;
        if (l.dataFileType != 0xFF && l.versionId >= 12)
            b[0x55] = 0x01;   // 7.x index files: ascending
        put16(b + off::KeyFields, std::uint32_t(l.keyCount));
        put32(b + off::Encryption1, 0xFF00FF00u);
        b[off::ChangeCount] = l.changeCount;
        b[0x2E] = 1;
        b[0x3E] = 0x1F;
        b[0x3F] = 0x0F;
        b[0x56] = 0x20;
        put32(b + off::AutoInc, l.autoIncrement);
    }
    put16(b + 0x51, std::uint32_t(used));
    if (dataHeader) {
        put16(b + 0x58, 0x0100u | l.versionId);
        put16(b + 0x5A, 0x0100u | l.versionId);
        put16(b + 0x64, std::uint32_t(n + 1));
        put16(b + off::CodePage, std::uint32_t(l.codePage));
        b[0x6C] = 1;
        b[0x6D] = 1;
    }
    int pos = dataHeader ? off::FieldInfoNew : off::FieldInfoOld;
    for (int i = 0; i < n; ++i) {
        const Field &f = l.fields[std::size_t(i)];
        b[pos++] = std::uint8_t(f.type);
        // A BCD field records its decimal count here in place of a size.
        b[pos++] = std::uint8_t(f.type == FieldType::Bcd ? f.decimals : f.size);
    }
    pos += 4;   // table name pointer: an address in the writer's memory, not read back
    if (!primaryIndex)
        pos += n * 4;
    // The name is cut to nameLen - 1 bytes so at least one zero byte terminates it.
    std::memcpy(b + pos, l.tableName.data(), std::min<std::size_t>(l.tableName.size(), std::size_t(nameLen - 1)));
    pos += nameLen;
    if (!primaryIndex) {
        for (int i = 0; i < n; ++i) {
            const std::string &name = l.fields[std::size_t(i)].name;
            // Names are written back to back, each followed by one zero from the cleared buffer,
            // matching the namesLen count.
            std::memcpy(b + pos, name.data(), name.size());
            pos += int(name.size()) + 1;
        }
        if (l.versionId >= 5) {
            for (int i = 0; i < n; ++i) {
                // Without explicit field numbers, fields are numbered 1..n in order.
                put16(b + pos, std::uint32_t(l.fieldNumbers.empty() ? i + 1 : l.fieldNumbers[std::size_t(i)]));
                pos += 2;
            }
            std::memcpy(b + pos, l.sortOrderName.data(), l.sortOrderName.size());
            pos += int(l.sortOrderName.size()) + 1;
            // An empty index name copies nothing, which matches `used` counting no bytes for it.
            std::memcpy(b + pos, l.indexName.data(), l.indexName.size());
        }
    }
    return h;
}

// The primary index over the data blocks just written (a .PX, or the .Ynn of an .Xnn).
void writeIndex(OutFile &px, const Layout &pl, int keySize, const std::vector<std::pair<std::string, int>> &blockKeys,
                const std::string &report)
{
    // Each index record is a key followed by three shorts: child block, row count and a zero.
    const int pxRecord = keySize + 6;
    // With one entry per block a level would produce as many blocks as the level below, and the
    // loop would never reach a single root.
    const int pxPer = (pl.blockSize - kBlockHeaderSize) / pxRecord;
    if (pxPer < 2)
        throw Error(Error::Kind::InvalidArgument, report, "key too wide for an index block");
    // The header's size does not depend on the counts, so this trial build fixes where block 1
    // starts before the real header is known.
    const auto pxHeader0 = buildHeader(pl, true, pxRecord, 0, 0, 0, 0, 0, 0, report);
    const std::uint64_t pxHeaderSize = pxHeader0.size();
    // Level 1 lists the data blocks; each higher level lists the blocks of the one below,
    // until one block (the root) holds them all.
    struct Entry { std::string key; int child; std::uint32_t count; };
    // Level 1 holds one entry per data block: its first key, its 1-based block number and its
    // record count.
    std::vector<Entry> level;
    for (std::size_t i = 0; i < blockKeys.size(); ++i)
        level.push_back({blockKeys[i].first, int(i + 1), std::uint32_t(blockKeys[i].second)});
    int pxBlocks = 0, levels = 0, root = 0;
    std::uint32_t totalEntries = 0;
    std::vector<std::uint8_t> buf(std::size_t(pl.blockSize));
    // Each pass writes one level, one entry per block holding its first key and the sum of its
    // counts. With 100 entries per block and 250 data blocks, level 1 fills blocks 1-3 (100, 100,
    // 50) and level 2 is block 4 with three entries, so root is 4, levels is 2 and totalEntries is
    // 253. No data blocks leaves root, levels and block count at 0.
    while (!level.empty()) {
        ++levels;
        std::vector<Entry> up;
        // Each level forms its own chain: the first block gets no previous link and the last block
        // gets no next link.
        const int firstOfLevel = pxBlocks + 1;
        for (std::size_t i = 0; i < level.size(); i += std::size_t(pxPer)) {
            const std::size_t n = std::min(level.size() - i, std::size_t(pxPer));
            std::fill(buf.begin(), buf.end(), 0);
            const int blk = ++pxBlocks;
            // Block numbers are 16-bit.
            if (pxBlocks > 0xFFFF)
                throw Error(Error::Kind::InvalidArgument, report, "primary index too large");
            const bool last = i + n >= level.size();
            put16(buf.data(), last ? 0 : std::uint32_t(blk + 1));
            put16(buf.data() + 2, blk == firstOfLevel ? 0 : std::uint32_t(blk - 1));
            // Like data blocks, the header stores the offset of the last record, not the count.
            put16(buf.data() + 4, std::uint32_t((n - 1) * pxRecord));
            std::uint32_t sum = 0;
            for (std::size_t k = 0; k < n; ++k) {
                const Entry &e = level[i + k];
                std::uint8_t *p = buf.data() + kBlockHeaderSize + k * pxRecord;
                std::memcpy(p, e.key.data(), e.key.size());
                encodeShort(std::int16_t(e.child), p + keySize);
                // Counts above a short's range are capped; readers use them only as hints.
                encodeShort(std::int16_t(std::min<std::uint32_t>(e.count, 32767)), p + keySize + 2);
                encodeShort(0, p + keySize + 4);
                sum += e.count;
            }
            totalEntries += std::uint32_t(n);
            // Index blocks are numbered from 1 and placed right after the header.
            px.writeAt(pxHeaderSize + std::uint64_t(blk - 1) * pl.blockSize, buf.data(), buf.size());
            up.push_back({level[i].key, blk, sum});
        }
        if (up.size() == 1) {
            root = up[0].child;
            break;
        }
        level = std::move(up);
    }
    const auto pxHeader = buildHeader(pl, true, pxRecord, totalEntries, pxBlocks, pxBlocks ? 1 : 0, pxBlocks, root,
                                      levels, report);
    // The header is written last, when block count, root and levels are known.
    px.writeAt(0, pxHeader.data(), pxHeader.size());
    if (pxBlocks == 0) {
        const std::uint8_t zero = 0;
        px.writeAt(pxHeader.size() - 1, &zero, 1);
    }
}

} // namespace

// Produces the first keyCount fields in stored form, back to back, the same bytes that lead a
// record; `row` needs at least keyCount values.
std::string encodeKey(const std::vector<Field> &fields, int keyCount, const Row &row)
{
    std::string out(std::size_t(keySizeOf(fields, keyCount)), '\0');
    int pos = 0;
    for (int i = 0; i < keyCount; ++i) {
        const Field &f = fields[std::size_t(i)];
        encodeField(f, row[std::size_t(i)], reinterpret_cast<std::uint8_t *>(out.data()) + pos);
        pos += f.size;
    }
    return out;
}

// State shared by the builder's methods: the current data block and its fill, running counts, the
// previous record for the key order check, per-block first keys, the open sub-allocated blob
// block, and the pending secondary index records.
struct Builder::Impl {
    Layout layout;
    std::string report;
    OutFile db, px, mb;
    Collation collation = Collation::Bytes;
    int recordSize = 0;
    // Records per data block, set once by the constructor.
    int perBlock = 0;
    // The data header's size, known before any block is written, so block N starts at headerSize +
    // (N - 1) * blockSize.
    int headerSize = 0;
    int keySize = 0;
    std::vector<std::uint8_t> block;
    int inBlock = 0;
    int blocks = 0;
    std::uint32_t rows = 0;
    std::vector<std::uint8_t> prevRecord;
    bool havePrev = false;
    std::vector<std::pair<std::string, int>> blockKeys;   // first key and record count per data block
    // Blob file state.
    std::uint32_t mbBlocks = 1;             // block 0 is the header
    std::vector<std::uint8_t> sub;          // current sub-allocated block, empty when none
    std::uint32_t subBlock = 0;
    // Slots used in `sub`, at most 64.
    int subSlots = 0;
    // Next free 16-byte chunk in `sub`, from 21 up to 256.
    int subChunk = 0;
    std::uint16_t modNumber = 0;
    bool appendToMb = false;
    std::vector<std::uint8_t> record;
    // Each blob field ends in ten bytes: a 4-byte pointer, a 4-byte length and a 2-byte mod
    // number; the leader is the field's earlier bytes, which hold the value's start.
    std::vector<std::pair<int, int>> blobTails;   // (pointer offset in the record, leader size)
    // Starts at one block for the blob file header; place adds each stored blob's rounded size.
    std::uint64_t liveMb = MemoFile::kBlockSize;
    // Secondary indexes: where each field starts in a record, and per index the .X records
    // of the rows placed so far (index fields, primary key, hint).
    std::vector<int> fieldOffsets;
    std::vector<std::string> secondaryRecords;   // per index, the records back to back

    // Appends, per secondary index, the index fields' bytes, the primary key (the record's leading
    // keySize bytes) and a 2-byte hint; the length matches recSize in writeSecondaryFiles. It runs
    // before the record is placed, so dataBlock is the block that will hold it.
    void collectSecondary(int dataBlock)
    {
        for (std::size_t i = 0; i < layout.secondary.size(); ++i) {
            const SecondaryIndex &ix = layout.secondary[i];
            std::string &out = secondaryRecords[i];
            for (int f : ix.fields)
                out.append(reinterpret_cast<const char *>(record.data()) + fieldOffsets[std::size_t(f)],
                           std::size_t(layout.fields[std::size_t(f)].size));
            out.append(reinterpret_cast<const char *>(record.data()), std::size_t(keySize));
            // The hint: the data block holding the row, a short in the stored form.
            const std::uint16_t hint = std::uint16_t(dataBlock) ^ 0x8000u;
            // High byte first: block 3 gives 0x8003, stored as 0x80 then 0x03.
            out.push_back(char(hint >> 8));
            out.push_back(char(hint & 0xFF));
        }
    }

    void flushBlock()
    {
        // Returns when the block is empty, so finish after an exactly full block writes no empty
        // block.
        if (inBlock == 0)
            return;
        ++blocks;
        if (blocks > 0xFFFF)
            throw Error(Error::Kind::InvalidArgument, report, "table holds more rows than its block size allows");
        put16(block.data(), 0);   // next: set when the following block is written
        // Blocks are numbered from 1; the previous link of block 1 is 0.
        put16(block.data() + 2, std::uint32_t(blocks - 1));
        put16(block.data() + 4, std::uint32_t((inBlock - 1) * recordSize));
        if (blocks > 1) {
            // Link the previous block to this one.
            std::uint8_t next[2];
            put16(next, std::uint32_t(blocks));
            // Patches the first two bytes of the already written previous block with this block's
            // number.
            db.writeAt(std::uint64_t(headerSize) + std::uint64_t(blocks - 2) * layout.blockSize, next, 2);
        }
        // The header is not yet written; finish fills the space before block 1 once the counts are
        // known.
        db.writeAt(std::uint64_t(headerSize) + std::uint64_t(blocks - 1) * layout.blockSize, block.data(), block.size());
        // place pushed this entry when the block's first record arrived.
        blockKeys.back().second = inBlock;
        // Clearing leaves the unused record slots of the next block zero.
        std::fill(block.begin(), block.end(), 0);
        inBlock = 0;
    }

    void flushSub()
    {
        if (sub.empty())
            return;
        // The whole sub-allocated block is written at once, at its block number.
        mb.writeAt(std::uint64_t(subBlock) * MemoFile::kBlockSize, sub.data(), sub.size());
        sub.clear();
    }

    // Places a blob in the .MB; returns the pointer word for the record.
    std::uint32_t placeBlob(const std::string &bytes)
    {
        const std::uint32_t len = std::uint32_t(bytes.size());
        // Incremented before placing, so encode's later read of modNumber gets the number stored
        // with this blob.
        ++modNumber;
        if (len <= 2048) {
            // Small blobs take 16-byte chunks: 100 bytes take 7 chunks (112 bytes).
            const int chunks = int((len + 15) / 16);
            // A new block is started when none is open, all 64 slots are used, or the chunks would
            // run past chunk 255.
            if (sub.empty() || subSlots >= 64 || subChunk + chunks > 256) {
                flushSub();
                sub.assign(MemoFile::kBlockSize, 0);
                subBlock = mbBlocks++;
                sub[0] = 3;
                put16(sub.data() + 1, 1);
                subSlots = 0;
                // The slot table starts at byte 12 with 5 bytes per slot: 12 + 64 * 5 = 332 bytes,
                // inside the first 21 chunks (336 bytes).
                subChunk = 21;   // chunks 0..20 hold the block header and the 64 slot entries
            }
            std::uint8_t *slot = sub.data() + 12 + subSlots * 5;
            slot[0] = std::uint8_t(subChunk);
            slot[1] = std::uint8_t(chunks);
            put16(slot + 2, modNumber);
            // Bytes used in the last chunk: 100 bytes in 7 chunks leave 100 - 96 = 4.
            slot[4] = std::uint8_t(len - std::uint32_t(chunks - 1) * 16);
            std::memcpy(sub.data() + subChunk * 16, bytes.data(), len);
            subChunk += chunks;
            // A small blob's pointer is its block offset plus its slot index.
            return subBlock * MemoFile::kBlockSize | std::uint32_t(subSlots++);
        }
        // Blocks for the 9-byte header plus the data, rounded up to whole blocks.
        const std::uint32_t n = (len + 9 + MemoFile::kBlockSize - 1) / MemoFile::kBlockSize;
        if (n > 0xFFFF)
            throw Error(Error::Kind::InvalidArgument, report, "blob too large");
        const std::uint32_t at = mbBlocks;
        mbBlocks += n;
        std::vector<std::uint8_t> head(9, 0);
        head[0] = 2;
        put16(head.data() + 1, n);
        put32(head.data() + 3, len);
        put16(head.data() + 7, modNumber);
        const std::uint64_t off = std::uint64_t(at) * MemoFile::kBlockSize;
        mb.writeAt(off, head.data(), head.size());
        mb.writeAt(off + 9, bytes.data(), bytes.size());
        const std::uint64_t end = off + std::uint64_t(n) * MemoFile::kBlockSize;
        const std::uint8_t zero = 0;
        // Writing the last byte extends the file to the blob's full block count, so the next blob
        // starts on a block boundary.
        mb.writeAt(end - 1, &zero, 1);   // pad to whole blocks
        // A low byte of 0xFF marks a pointer to a blob spanning whole blocks; place relies on
        // this.
        return at * MemoFile::kBlockSize | 0xFF;
    }
};

Builder::Builder(Layout layout, std::string dbPath, std::string pxPath, std::string mbPath, std::string reportFile,
                 bool appendToMb)
    : m_impl(new Impl)
{
    Impl &b = *m_impl;
    b.layout = std::move(layout);
    b.report = std::move(reportFile);
    for (const Field &f : b.layout.fields)
        b.recordSize += f.size;
    // A block must hold at least one record after its header.
    if (b.recordSize > b.layout.blockSize - kBlockHeaderSize)
        throw Error(Error::Kind::InvalidArgument, b.report, "record does not fit a block");
    b.perBlock = (b.layout.blockSize - kBlockHeaderSize) / b.recordSize;
    b.keySize = keySizeOf(b.layout.fields, b.layout.keyCount);
    // The collation is needed only for comparing keys.
    if (b.layout.keyCount > 0)
        b.collation = collationFor(b.layout.sortOrderName, b.report);
    // Counts are zero here; the header's size does not depend on them.
    b.headerSize = int(buildHeader(b.layout, false, b.recordSize, 0, 0, 0, 0, 0, 0, b.report).size());
    b.block.assign(std::size_t(b.layout.blockSize), 0);
    b.record.assign(std::size_t(b.recordSize), 0);
    int at = 0;
    for (const Field &f : b.layout.fields) {
        b.fieldOffsets.push_back(at);
        if (isBlobType(f.type))
            b.blobTails.push_back({at + f.size - 10, f.size - 10});
        at += f.size;
    }
    b.secondaryRecords.resize(b.layout.secondary.size());
    // An empty path opens no file for that part, and its isOpen stays false.
    if (!dbPath.empty())
        b.db = OutFile(dbPath, b.report);
    if (!pxPath.empty())
        b.px = OutFile(pxPath, b.report);
    b.appendToMb = appendToMb;
    if (!mbPath.empty()) {
        b.mb = OutFile(mbPath, b.report, appendToMb);
        if (appendToMb) {
            const std::uint64_t size = b.mb.size();
            // Appended blobs start after the blocks the file already has, at least block 1; a file
            // of 2.5 blocks gives 3.
            b.mbBlocks = std::uint32_t(std::max<std::uint64_t>(1, (size + MemoFile::kBlockSize - 1) / MemoFile::kBlockSize));
            b.modNumber = std::uint16_t(b.mbBlocks);
        }
    }
}

Builder::~Builder() { delete m_impl; }

// encode fills Impl::record, and place copies that record into the current block.
void Builder::append(const Row &row, const BlobLoader &loader)
{
    encode(row, loader);
    place();
}

// Closes the blob file early; finish then finds it closed and skips its blob file step, including
// the header block for a new file.
void Builder::finishBlobs()
{
    Impl &b = *m_impl;
    if (b.mb.isOpen()) {
        b.flushSub();
        b.mb.sync();
        b.mb.close();
    }
}

// Fills Impl::record field by field and returns a copy of it; Error from encodeField is rethrown
// with this builder's report name.
std::vector<std::uint8_t> Builder::encode(const Row &row, const BlobLoader &loader)
{
    Impl &b = *m_impl;
    const auto &fields = b.layout.fields;
    if (row.size() != fields.size())
        throw Error(Error::Kind::InvalidArgument, b.report, "row has " + std::to_string(row.size()) + " values for "
                                                                 + std::to_string(fields.size()) + " fields");
    int pos = 0;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const Field &f = fields[i];
        std::uint8_t *p = b.record.data() + pos;
        pos += f.size;
        if (!isBlobType(f.type)) {
            try {
                encodeField(f, row[i], p);
            } catch (const Error &e) {
                throw Error(e.kind(), b.report, e.detail());
            }
            continue;
        }
        // Zeroing first means a null or empty blob leaves length 0, which place skips.
        std::memset(p, 0, std::size_t(f.size));
        const Value &v = row[i];
        if (v.isNull())
            continue;
        const int leader = f.size - 10;
        // When appending, a value whose bytes already sit in this blob file is not copied again:
        // its pointer, length and mod number are written unchanged.
        if (b.appendToMb && v.isBlobRef() && !v.blobRef().inRecord()) {
            // Already in this blob file: the pointer is kept as it is.
            const BlobRef &ref = v.blobRef();
            std::memcpy(p, ref.leader.data(), std::min<std::size_t>(ref.leader.size(), std::size_t(leader)));
            put32(p + leader, ref.offset | ref.index);
            put32(p + leader + 4, ref.length);
            put16(p + leader + 8, ref.modNumber);
            continue;
        }
        std::string bytes;
        if (v.isBlobData())
            bytes = v.blobData();
        else if (v.isBlobRef())
            bytes = loader(int(i), v);
        else if (v.isText())
            bytes = v.text();
        else
            throw Error(Error::Kind::InvalidArgument, b.report, "field \"" + f.name + "\" expects blob data");
        if (bytes.empty())
            continue;
        std::string stored = bytes;
        // For example, a 1000-byte image is stored as 1008 bytes, and 1008 is the length in the
        // record.
        if (f.type == FieldType::Graphic) {
            // Graphics carry an 8-byte prefix in the blob file: a zero word and the length.
            std::string prefix(8, '\0');
            put32(reinterpret_cast<std::uint8_t *>(prefix.data()) + 4, std::uint32_t(bytes.size()));
            stored = prefix + bytes;
        }
        std::uint32_t where = 0;
        // Graphics always go to the blob file; other values go there only when longer than the
        // leader, and otherwise live wholly in the record with pointer 0.
        if (f.type == FieldType::Graphic || stored.size() > std::size_t(leader)) {
            if (!b.mb.isOpen())
                throw Error(Error::Kind::InvalidArgument, b.report, "blob needs a blob file");
            where = b.placeBlob(stored);
        }
        // The leader always keeps the value's first bytes, whether or not the value also went to
        // the blob file.
        std::memcpy(p, stored.data(), std::min<std::size_t>(stored.size(), std::size_t(leader)));
        put32(p + leader, where);
        put32(p + leader + 4, std::uint32_t(stored.size()));
        put16(p + leader + 8, where ? b.modNumber : 0);
    }
    return b.record;
}

// Takes a record already in stored form, recordSize bytes, without encoding; writeSecondaryFiles
// feeds sorted index records through this.
void Builder::appendRecord(const std::uint8_t *record)
{
    std::memcpy(m_impl->record.data(), record, m_impl->record.size());
    place();
}

std::uint64_t Builder::liveBlobBytes() const { return m_impl->liveMb; }

// Rows must arrive in strictly ascending key order: an equal key throws KeyViolation and a smaller
// one throws InvalidArgument.
void Builder::place()
{
    Impl &b = *m_impl;
    const auto &fields = b.layout.fields;
    for (const auto &[at, leader] : b.blobTails) {
        const std::uint32_t where = le32(b.record.data() + at);
        const std::uint32_t length = le32(b.record.data() + at + 4);
        // Skips blobs that are empty or stored wholly in the record: length within the leader and
        // no block bits in the pointer.
        if (length == 0 || (length <= std::uint32_t(leader) && (where & 0xFFFFFF00u) == 0))
            continue;
        // Whole-block blobs count length + 9 rounded to 4096, so 5000 bytes count 8192;
        // sub-allocated ones count whole 16-byte chunks, so 100 bytes count 112.
        b.liveMb += (where & 0xFF) == 0xFF ? (std::uint64_t(length) + 9 + 4095) / 4096 * 4096
                                           : (std::uint64_t(length) + 15) / 16 * 16;
    }
    if (b.layout.keyCount > 0 && b.havePrev) {
        const int c = compareKeys(fields, b.layout.keyCount, b.collation, b.prevRecord.data(), b.record.data(),
                                  b.layout.foldCount);
        if (c == 0)
            throw Error(Error::Kind::KeyViolation, b.report, "Key violation");
        if (c > 0)
            throw Error(Error::Kind::InvalidArgument, b.report, "rows are not in key order");
    }
    // A full block is flushed only when the next record arrives, so the last partial block waits
    // for finish.
    if (b.inBlock == b.perBlock)
        b.flushBlock();
    if (!b.layout.secondary.empty())
        b.collectSecondary(b.blocks + 1);
    if (b.inBlock == 0)
        b.blockKeys.push_back({std::string(reinterpret_cast<const char *>(b.record.data()), std::size_t(b.keySize)), 0});
    std::memcpy(b.block.data() + kBlockHeaderSize + b.inBlock * b.recordSize, b.record.data(), b.record.size());
    ++b.inBlock;
    ++b.rows;
    if (b.layout.keyCount > 0) {
        b.prevRecord = b.record;
        b.havePrev = true;
    }
}

namespace {

// Writes each secondary index of the rows placed: its .X file is a keyed table of the
// index records in index order, built like any table with its .Y as the primary index.
void writeSecondaryFiles(const Layout &t, int keySize, std::vector<std::string> &records,
                         const std::string &report)
{
    for (std::size_t i = 0; i < t.secondary.size(); ++i) {
        const SecondaryIndex &ix = t.secondary[i];
        // A second extension letter of G or g marks a composite index.
        const bool composite = ix.ext.size() > 1 && (ix.ext[1] == 'G' || ix.ext[1] == 'g');
        Layout xl;
        for (int f : ix.fields) {
            Field field = t.fields[std::size_t(f)];
            if (!composite)
                field.name = "Sec Key";   // what single-field index files call their field
            xl.fields.push_back(field);
            xl.fieldNumbers.push_back(f + 1);
        }
        // The primary key fields follow the index fields, making the primary key part of each
        // index key.
        for (int k = 0; k < t.keyCount; ++k) {
            xl.fields.push_back(t.fields[std::size_t(k)]);
            xl.fieldNumbers.push_back(k + 1);
        }
        Field hint;
        hint.name = "Hint";
        hint.type = FieldType::Short;
        hint.size = 2;
        xl.fields.push_back(hint);
        // The hint has no table field number.
        xl.fieldNumbers.push_back(0);
        // The hint is outside the key, so it does not affect sort order.
        xl.keyCount = int(ix.fields.size()) + t.keyCount;
        xl.versionId = t.versionId;
        xl.blockSize = t.blockSize;
        xl.sortOrder = ix.sortOrder;
        xl.sortOrderName = t.sortOrderName;
        xl.codePage = t.codePage;
        xl.tableName = ix.name;
        xl.changeCount = t.changeCount;
        xl.dataFileType = ix.fileType;
        xl.indexFileType = composite ? kSecondaryYG : kSecondaryY;
        xl.indexName = ix.name;
        xl.indexFieldNumber = composite ? 0 : std::uint8_t(ix.fields[0] + 1);
        // Case-insensitive indexes fold only the index fields, not the primary key fields.
        xl.foldCount = ix.caseInsensitive ? int(ix.fields.size()) : 0;
        const Collation coll = collationFor(xl.sortOrderName, report);
        std::string &recs = records[i];
        // Key bytes plus the 2-byte hint, matching what collectSecondary appended.
        int recSize = 2;
        for (int k = 0; k < xl.keyCount; ++k)
            recSize += xl.fields[std::size_t(k)].size;
        const std::size_t count = recs.size() / std::size_t(recSize);
        const auto *base = reinterpret_cast<const std::uint8_t *>(recs.data());
        std::vector<std::uint32_t> order(count);
        for (std::size_t k = 0; k < count; ++k)
            order[k] = std::uint32_t(k);
        if (coll == Collation::Bytes) {
            // Byte order: one comparable key per record (case folded where the index ignores
            // case) sorts with plain byte comparisons.
            const std::size_t keyLen = std::size_t(recSize - 2);
            // One key of recSize - 2 bytes per record: the records without their hints.
            std::string keys(recs.size() - count * 2, '\0');
            auto *kp = reinterpret_cast<std::uint8_t *>(keys.data());
            for (std::size_t k = 0; k < count; ++k) {
                std::memcpy(kp + k * keyLen, base + k * std::size_t(recSize), keyLen);
                int pos = 0;
                for (int f = 0; f < xl.foldCount; ++f) {
                    const Field &field = xl.fields[std::size_t(f)];
                    // Only Alpha fields within the folded range are case-folded in the sort key
                    // copy.
                    if (field.type == FieldType::Alpha)
                        for (int c = 0; c < field.size; ++c)
                            kp[k * keyLen + std::size_t(pos + c)] = foldCaseByte(kp[k * keyLen + std::size_t(pos + c)]);
                    pos += field.size;
                }
            }
            // stable_sort keeps records with equal keys in placement order.
            std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
                return std::memcmp(kp + a * keyLen, kp + b * keyLen, keyLen) < 0;
            });
        } else {
            std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
                return compareKeys(xl.fields, xl.keyCount, coll, base + a * std::size_t(recSize),
                                   base + b * std::size_t(recSize), xl.foldCount) < 0;
            });
        }
        // The nested builder gets no blob file path; it writes the .X file as data and the .Y file
        // as its primary index.
        Builder xb(xl, ix.xPath, ix.yPath, std::string(), report);
        for (const std::uint32_t k : order)
            xb.appendRecord(base + k * std::size_t(recSize));
        xb.finish();
        // Swapping with an empty string releases the records' memory once the files are written.
        std::string().swap(recs);
    }
    (void)keySize;
}

} // namespace

void Builder::finish()
{
    Impl &b = *m_impl;
    // Writes the last partial block, if any, so `blocks` is final.
    b.flushBlock();
    const int blocks = b.blocks;
    // First block 1 and last block `blocks`, or 0 and 0 for an empty table; the header fills the
    // space left before block 1.
    const auto header = buildHeader(b.layout, false, b.recordSize, b.rows, blocks, blocks ? 1 : 0, blocks, 0, 0, b.report);
    b.db.writeAt(0, header.data(), header.size());
    if (blocks == 0) {
        // An empty table still ends where its header ends.
        const std::uint8_t zero = 0;
        b.db.writeAt(header.size() - 1, &zero, 1);
    }
    b.db.sync();
    b.db.close();

    // The primary index is built only from blockKeys, after every data block is known.
    if (b.px.isOpen()) {
        writeIndex(b.px, b.layout, b.keySize, b.blockKeys, b.report);
        b.px.sync();
        b.px.close();
    }
    writeSecondaryFiles(b.layout, b.keySize, b.secondaryRecords, b.report);

    // An appended blob file keeps its existing header; only the open sub-allocated block is
    // written.
    if (b.mb.isOpen() && b.appendToMb) {
        b.flushSub();
        b.mb.sync();
        b.mb.close();
    } else if (b.mb.isOpen()) {
        b.flushSub();
        std::vector<std::uint8_t> head(MemoFile::kBlockSize, 0);
        put16(head.data() + 1, 1);
        put16(head.data() + 3, b.modNumber);
        const std::uint8_t fixedBytes[] = {0x82, 0x73, 0x02, 0x00, 0x29, 0x00};
        std::memcpy(head.data() + 5, fixedBytes, sizeof fixedBytes);
        put16(head.data() + 0x0B, 0x1000);
        put16(head.data() + 0x0D, 0x1000);
        head[0x10] = 0x10;
        put16(head.data() + 0x11, 0x40);
        put16(head.data() + 0x13, 0x800);
        b.mb.writeAt(0, head.data(), head.size());
        b.mb.sync();
        b.mb.close();
    }
}

} // namespace paradox::detail
