// The header shared by .DB, .PX, .Xnn and .Ynn files: parsed with every count and offset
// checked against the file, and built again by the writer. Offsets are those of the file;
// docs/paradox-format.md lists each with where the fact comes from.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/paradox/Field.h"
#include "platform/paradox/File_p.h"

namespace paradox::detail {

namespace off {
constexpr int RecordSize = 0x00;      // u16
constexpr int HeaderSize = 0x02;      // u16
constexpr int FileType = 0x04;        // u8
constexpr int MaxTableSize = 0x05;    // u8, block size in KiB
constexpr int NumRecords = 0x06;      // u32
constexpr int NextBlock = 0x0A;       // u16, blocks in use
constexpr int FileBlocks = 0x0C;      // u16
constexpr int FirstBlock = 0x0E;      // u16
constexpr int LastBlock = 0x10;       // u16
constexpr int IndexRoot = 0x1E;       // u16, index files
constexpr int IndexLevels = 0x20;     // u8, index files
constexpr int NumFields = 0x21;       // u16
constexpr int KeyFields = 0x23;       // u16
constexpr int Encryption1 = 0x25;     // u32
constexpr int SortOrder = 0x29;       // u8
constexpr int ChangeCount = 0x2D;     // u8, structure changes; the .VAL repeats it
constexpr int FileVersion = 0x39;     // u8
constexpr int MaxBlocks = 0x3A;       // u16
constexpr int AutoInc = 0x49;         // u32, next value minus one
constexpr int FirstFreeBlock = 0x4D;  // u16
constexpr int Encryption2 = 0x5C;     // u32, version 4 and later data files
constexpr int CodePage = 0x6A;        // u16, version 4 and later data files
constexpr int FieldInfoOld = 0x58;
constexpr int FieldInfoNew = 0x78;
}

enum FileTypeCode : std::uint8_t {
    kKeyedDb = 0, kPrimaryIndex = 1, kUnkeyedDb = 2, kSecondaryX = 3, kSecondaryY = 4,
    kSecondaryXInc = 5, kSecondaryXG = 6, kSecondaryYG = 7, kSecondaryXGInc = 8,
};

constexpr int kBlockHeaderSize = 6;

struct Header {
    std::string file;
    std::uint8_t fileType = 0;
    std::uint8_t versionId = 0;
    int recordSize = 0;
    int headerSize = 0;
    int blockSize = 0;
    std::uint32_t numRecords = 0;
    std::uint16_t fileBlocks = 0;
    std::uint16_t firstBlock = 0;
    std::uint16_t lastBlock = 0;
    std::uint16_t indexRoot = 0;
    std::uint8_t indexLevels = 0;
    int keyFieldCount = 0;
    std::uint8_t sortOrder = 0;
    std::uint8_t changeCount = 0;
    std::uint32_t autoIncrement = 0;
    int codePage = 0;
    std::string tableName;
    std::string sortOrderName;
    std::string indexName;              // .Xnn: the name after the sort order name, if any
    std::vector<int> fieldNumbers;      // 4.x+ data files; in an .Xnn the table's field numbers
    std::uint8_t indexFieldNumber = 0;  // byte 0x15 of an .Xnn
    std::vector<Field> fields;
    std::vector<std::uint8_t> bytes;   // the whole header, as read

    bool isIndexFile() const { return fileType == kPrimaryIndex || fileType == kSecondaryY || fileType == kSecondaryYG; }
    int recordsPerBlock() const { return (blockSize - kBlockHeaderSize) / recordSize; }
    std::uint64_t blockOffset(int block) const { return std::uint64_t(headerSize) + std::uint64_t(block - 1) * blockSize; }
};

// Reads and checks the header of any of the table's files. Throws Error (Corrupt or
// Unsupported) naming the file.
Header readHeader(const File &file);

// Table level (3, 4, 5, 7) from the version byte.
int levelOfVersion(std::uint8_t versionId);

} // namespace paradox::detail
