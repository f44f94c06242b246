#include "platform/paradox/Header_p.h"

#include <cstring>

#include "platform/paradox/Codec_p.h"
#include "platform/paradox/Error.h"

namespace paradox::detail {

int levelOfVersion(std::uint8_t v)
{
    if (v <= 4)
        return 3;
    if (v <= 9)
        return 4;
    if (v <= 11)
        return 5;
    return 7;
}

namespace {

[[noreturn]] void damaged(const File &f, const std::string &what)
{
    throw Error(Error::Kind::Corrupt, f.path(), "damaged table header: " + what);
}

bool validBlockKb(int kb)
{
    return kb == 1 || kb == 2 || kb == 3 || kb == 4 || kb == 8 || kb == 16 || kb == 32;
}

} // namespace

Header readHeader(const File &file)
{
    Header h;
    h.file = file.path();
    if (file.size() < std::uint64_t(off::FieldInfoOld))
        damaged(file, "file too short for a header (" + std::to_string(file.size()) + " bytes)");
    std::uint8_t fixed[off::FieldInfoOld];
    file.readAt(0, fixed, sizeof fixed, "header");

    h.recordSize = le16(fixed + off::RecordSize);
    h.headerSize = le16(fixed + off::HeaderSize);
    h.fileType = fixed[off::FileType];
    const int kb = fixed[off::MaxTableSize];
    h.versionId = fixed[off::FileVersion];

    if (h.fileType > kSecondaryXGInc)
        damaged(file, "unknown file type " + std::to_string(h.fileType));
    if (!validBlockKb(kb))
        damaged(file, "unknown block size " + std::to_string(kb) + " KiB");
    h.blockSize = kb * 1024;
    if (h.versionId < 3 || h.versionId > 12)
        damaged(file, "unknown file version " + std::to_string(h.versionId));
    if (h.headerSize < off::FieldInfoOld || std::uint64_t(h.headerSize) > file.size())
        damaged(file, "header size " + std::to_string(h.headerSize) + " does not fit the file");
    if (h.recordSize <= 0 || h.recordSize > h.blockSize - kBlockHeaderSize)
        damaged(file, "record size " + std::to_string(h.recordSize) + " does not fit a block");

    h.bytes.resize(std::size_t(h.headerSize));
    file.readAt(0, h.bytes.data(), h.bytes.size(), "header");
    const std::uint8_t *b = h.bytes.data();
    const int hs = h.headerSize;

    h.numRecords = le32(b + off::NumRecords);
    h.fileBlocks = le16(b + off::FileBlocks);
    h.firstBlock = le16(b + off::FirstBlock);
    h.lastBlock = le16(b + off::LastBlock);
    h.indexRoot = le16(b + off::IndexRoot);
    h.indexLevels = b[off::IndexLevels];
    const int numFields = le16(b + off::NumFields);
    h.keyFieldCount = le16(b + off::KeyFields);
    h.sortOrder = b[off::SortOrder];
    h.changeCount = b[off::ChangeCount];
    h.autoIncrement = le32(b + off::AutoInc);
    h.indexFieldNumber = b[0x15];

    const bool dataFile = !h.isIndexFile();
    const bool newLayout = dataFile && h.versionId >= 5;
    if (newLayout && hs < off::FieldInfoNew)
        damaged(file, "header size too small for its version");
    if (newLayout)
        h.codePage = le16(b + off::CodePage);

    if (dataFile && (h.fileType == kKeyedDb || h.fileType == kUnkeyedDb)) {
        const std::uint32_t enc1 = le32(b + off::Encryption1);
        const std::uint32_t enc2 = newLayout ? le32(b + off::Encryption2) : 0;
        if ((enc1 != 0 && enc1 != 0xFF00FF00u) || (enc1 == 0xFF00FF00u && enc2 != 0))
            throw Error(Error::Kind::Unsupported, file.path(), "table is password-protected");
    }

    if (numFields < 1 || numFields > 255)
        damaged(file, "field count " + std::to_string(numFields));
    int pos = newLayout ? off::FieldInfoNew : off::FieldInfoOld;
    if (pos + numFields * 2 > hs)
        damaged(file, "field list runs past the header");
    int sum = 0;
    for (int i = 0; i < numFields; ++i) {
        const std::uint8_t code = b[pos + i * 2];
        const int size = b[pos + i * 2 + 1];
        if (!isKnownFieldType(code))
            damaged(file, "field " + std::to_string(i + 1) + " has unknown type " + std::to_string(code));
        Field f;
        f.type = FieldType(code);
        f.size = size;
        if (f.type == FieldType::Bcd) {
            if (size > 32)
                damaged(file, "field " + std::to_string(i + 1) + " has " + std::to_string(size) + " decimals");
            f.decimals = size;
            f.size = 17;
        } else if (const int fs = fixedSize(f.type)) {
            if (size != fs)
                damaged(file, "field " + std::to_string(i + 1) + " has size " + std::to_string(size));
        } else if (isBlobType(f.type)) {
            if (size < 10 || size > 250)
                damaged(file, "blob field " + std::to_string(i + 1) + " has size " + std::to_string(size));
        } else if (size < 1) {
            damaged(file, "field " + std::to_string(i + 1) + " has size 0");
        }
        sum += f.size;
        h.fields.push_back(f);
    }
    pos += numFields * 2;

    // Index files carry three hidden shorts after the key (child block, count, spare).
    const int expected = h.isIndexFile() ? sum + 6 : sum;
    if (expected != h.recordSize)
        damaged(file, "record size " + std::to_string(h.recordSize) + " is not the sum of the field sizes ("
                          + std::to_string(expected) + ")");
    if (h.fileType == kUnkeyedDb)
        h.keyFieldCount = 0;
    if (h.keyFieldCount > numFields || h.keyFieldCount < 0)
        damaged(file, "key field count " + std::to_string(h.keyFieldCount));

    // The header's block count is what the engine allocated, not what it wrote: a file may
    // end early, even inside its last block where that block's records end. Only the blocks
    // present count (a partial one too: the chain walk checks its records are all there); a
    // chain or index that needs more is damage.
    const std::uint64_t body = file.size() - std::uint64_t(h.headerSize);
    std::uint64_t present = body / std::uint64_t(h.blockSize);
    if (body % std::uint64_t(h.blockSize) >= std::uint64_t(kBlockHeaderSize))
        ++present;
    const std::uint16_t announced = h.fileBlocks;
    if (present < h.fileBlocks)
        h.fileBlocks = std::uint16_t(present);
    if (h.firstBlock > h.fileBlocks || h.lastBlock > announced || (h.numRecords > 0 && h.firstBlock == 0 && !h.isIndexFile()))
        damaged(file, "first or last block outside the file");
    if (std::uint64_t(h.numRecords) > std::uint64_t(h.fileBlocks) * std::uint64_t(h.recordsPerBlock()))
        damaged(file, "record count " + std::to_string(h.numRecords) + " exceeds what the blocks can hold");

    // Names: a pointer, one pointer per field (data files only), the table name, field names.
    const int nameLen = h.versionId >= 12 ? 261 : 79;
    pos += 4;
    if (dataFile)
        pos += numFields * 4;
    if (pos + nameLen <= hs) {
        const auto *start = reinterpret_cast<const char *>(b + pos);
        h.tableName.assign(start, strnlen(start, std::size_t(nameLen)));
        pos += nameLen;
    } else if (dataFile) {
        damaged(file, "table name runs past the header");
    }
    if (dataFile) {
        for (int i = 0; i < numFields; ++i) {
            const auto *start = reinterpret_cast<const char *>(b + pos);
            const std::size_t len = strnlen(start, std::size_t(hs - pos));
            if (pos + int(len) >= hs)
                damaged(file, "field names run past the header");
            h.fields[std::size_t(i)].name.assign(start, len);
            pos += int(len) + 1;
        }
        if (h.versionId >= 5 && pos + numFields * 2 < hs) {
            for (int i = 0; i < numFields; ++i)
                h.fieldNumbers.push_back(le16(b + pos + i * 2));
            pos += numFields * 2;
            const auto *start = reinterpret_cast<const char *>(b + pos);
            const std::size_t len = strnlen(start, std::size_t(hs - pos));
            if (pos + int(len) < hs) {
                h.sortOrderName.assign(start, len);
                pos += int(len) + 1;
                if (pos < hs && h.fileType >= kSecondaryX && h.fileType != kSecondaryY && h.fileType != kSecondaryYG) {
                    const auto *name = reinterpret_cast<const char *>(b + pos);
                    const std::size_t n = strnlen(name, std::size_t(hs - pos));
                    if (pos + int(n) < hs)
                        h.indexName.assign(name, n);
                }
            }
        }
    }
    return h;
}

} // namespace paradox::detail
