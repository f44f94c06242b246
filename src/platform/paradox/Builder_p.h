// Writes the files of a table from rows given in their final order: the .DB block by block,
// the .MB as blobs arrive, and at the end the .DB header and the .PX. Used by create,
// every edit and restructure (each writes a complete new set of files beside the old).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/paradox/Collation_p.h"
#include "platform/paradox/Field.h"
#include "platform/paradox/Value.h"

namespace paradox::detail {

// A secondary index to write beside the table: an .Xnn/.XGn (a keyed table of the index
// fields, the primary key fields and a hint) and its .Ynn/.YGn (the .Xnn's primary index).
struct SecondaryIndex {
    std::string ext;                 // "X02", "XG0": the .X file; the .Y file swaps the letter
    std::string name;                // index name (the field name for an .Xnn)
    std::vector<int> fields;         // positions of the index fields in the table
    bool caseInsensitive = false;
    std::uint8_t fileType = 5;       // 3/5 .Xnn, 6/8 .XGn
    std::uint8_t sortOrder = 0;      // sort order byte of the .X header
    std::string xPath, yPath;        // where the builder writes them
};

struct Layout {
    std::vector<Field> fields;
    int keyCount = 0;
    std::uint8_t versionId = 0x0B;
    int blockSize = 2048;
    std::uint8_t sortOrder = 0;
    std::string sortOrderName = "ascii";
    int codePage = 1252;
    std::string tableName;
    std::uint32_t autoIncrement = 0;    // last value handed out
    std::uint8_t changeCount = 2;       // new tables start where other writers start them
    // For the files of a secondary index (defaults: a table and its .PX).
    std::uint8_t dataFileType = 0xFF;   // 0xFF: keyed or unkeyed table by keyCount
    std::uint8_t indexFileType = 1;     // .PX; 4/7 for .Ynn/.YGn
    std::vector<int> fieldNumbers;      // header field numbers; empty: 1..n
    std::string indexName;              // written after the sort order name
    std::uint8_t indexFieldNumber = 0;  // header byte 0x15 of an .Xnn
    int foldCount = 0;                  // leading key fields ordered without regard to case
    std::vector<SecondaryIndex> secondary;
};

// Loads the bytes of a blob value that refers to an old table (BlobRef).
using BlobLoader = std::function<std::string(int field, const Value &value)>;

class Builder {
public:
    // Creates the output files (which must not exist). pxPath/mbPath may be empty when the
    // layout has no key or no blob field. `reportFile` names the table in errors.
    // With `appendToMb`, mbPath is the table's current blob file: blobs the rows refer to
    // stay where they are and new ones are appended past its end, where the current .DB
    // never looks, so the current table stays valid until the new .DB is committed.
    Builder(Layout layout, std::string dbPath, std::string pxPath, std::string mbPath, std::string reportFile,
            bool appendToMb = false);
    ~Builder();
    Builder(const Builder &) = delete;
    Builder &operator=(const Builder &) = delete;

    // Adds the next row. Keyed tables: the key must be greater than the previous row's;
    // an equal key throws Error (KeyViolation).
    void append(const Row &row, const BlobLoader &loader);
    // Adds a row given in its stored form, as another table of the same layout holds it.
    // Requires: its blob pointers are valid in this builder's blob file (appendToMb).
    void appendRecord(const std::uint8_t *record);
    // Writes headers and index, syncs every file to disk.
    void finish();
    // Without a .DB (empty dbPath): the stored form of one row, its new blobs placed in the
    // blob file; then finishBlobs() puts them on disk.
    std::vector<std::uint8_t> encode(const Row &row, const BlobLoader &loader);
    void finishBlobs();
    // Bytes of the blob file that the rows written so far use (block header included).
    std::uint64_t liveBlobBytes() const;

private:
    void place();   // key check and placement of the encoded record
    struct Impl;
    Impl *m_impl;
};

// Encodes the key fields of a row (for ordering rows before they reach the builder).
std::string encodeKey(const std::vector<Field> &fields, int keyCount, const Row &row);

} // namespace paradox::detail
