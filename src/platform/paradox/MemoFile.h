// The blob file (.MB) of a table, read on demand. Blocks are 4096 bytes: block 0 is the
// header, type 2 blocks hold one blob each, type 3 blocks hold up to 64 small blobs in
// 16-byte chunks. Every pointer from a record is checked against the file before reading.
#pragma once

#include <cstdint>
#include <string>

#include "platform/paradox/Field.h"
#include "platform/paradox/File_p.h"
#include "platform/paradox/Value.h"

namespace paradox {

class MemoFile {
public:
    static constexpr int kBlockSize = 4096;

    // Throws Error (NotFound/Corrupt) naming the path.
    explicit MemoFile(const std::string &path);

    // The blob's bytes (for graphic fields without the 8-byte prefix the file keeps).
    // Throws Error (Corrupt) when the pointer does not lead to a blob of that length.
    std::string read(FieldType type, const BlobRef &ref) const;

    const std::string &path() const { return m_file.path(); }

private:
    detail::File m_file;
    mutable std::uint32_t m_cachedOffset = 0;   // 0: nothing cached (block 0 is never data)
    mutable std::string m_cache;
};

} // namespace paradox
