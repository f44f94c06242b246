#include "platform/paradox/MemoFile.h"

#include "platform/paradox/Codec_p.h"
#include "platform/paradox/Error.h"

namespace paradox {

using detail::le16;
using detail::le32;

MemoFile::MemoFile(const std::string &path)
    : m_file(detail::File::openRead(path))
{
    if (m_file.size() < std::uint64_t(kBlockSize))
        throw Error(Error::Kind::Corrupt, path, "blob file shorter than its header block");
    std::uint8_t type = 0xFF;
    m_file.readAt(0, &type, 1, "blob file header");
    if (type != 0)
        throw Error(Error::Kind::Corrupt, path, "blob file does not start with a header block");
}

std::string MemoFile::read(FieldType type, const BlobRef &ref) const
{
    const std::string &file = m_file.path();
    auto bad = [&](const std::string &what) {
        return Error(Error::Kind::Corrupt, file,
                     "blob at offset " + std::to_string(ref.offset) + " (slot " + std::to_string(ref.index) + "): " + what);
    };
    if (ref.offset == 0 || ref.offset % kBlockSize != 0)
        throw bad("pointer is not a data block");
    if (std::uint64_t(ref.offset) + kBlockSize > m_file.size())
        throw bad("pointer lies past the end of the file");
    if (ref.length > m_file.size())
        throw bad("length " + std::to_string(ref.length) + " is larger than the file");

    std::string data;
    if (ref.index == 0xFF) {
        std::uint8_t head[9];
        m_file.readAt(ref.offset, head, sizeof head, "blob block header");
        if (head[0] != 2)
            throw bad("block has type " + std::to_string(head[0]) + ", not a single-blob block");
        const std::uint32_t chunks = le16(head + 1);
        const std::uint32_t length = le32(head + 3);
        if (length != ref.length)
            throw bad("block holds " + std::to_string(length) + " bytes, the record says " + std::to_string(ref.length));
        if (chunks == 0 || std::uint64_t(chunks) * kBlockSize < 9ull + length
            || std::uint64_t(ref.offset) + std::uint64_t(chunks) * kBlockSize > m_file.size())
            throw bad("blob runs past its blocks or the file");
        data.resize(length);
        m_file.readAt(ref.offset + 9ull, data.data(), length, "blob data");
    } else {
        if (ref.index >= 64)
            throw bad("slot number out of range");
        if (m_cachedOffset != ref.offset) {
            m_cache.resize(kBlockSize);
            m_file.readAt(ref.offset, m_cache.data(), kBlockSize, "blob block");
            m_cachedOffset = ref.offset;
        }
        const auto *blk = reinterpret_cast<const std::uint8_t *>(m_cache.data());
        if (blk[0] != 3)
            throw bad("block has type " + std::to_string(blk[0]) + ", not a sub-allocated block");
        const std::uint8_t *slot = blk + 12 + ref.index * 5;
        const std::uint32_t start = std::uint32_t(slot[0]) * 16;
        const std::uint32_t chunks16 = slot[1];
        const std::uint32_t length = chunks16 == 0 ? 0 : (chunks16 - 1) * 16 + slot[4];
        if (slot[0] == 0)
            throw bad("slot is empty");
        if (length != ref.length)
            throw bad("slot holds " + std::to_string(length) + " bytes, the record says " + std::to_string(ref.length));
        if (start < 12 + 64 * 5 || start + length > std::uint32_t(kBlockSize))
            throw bad("slot data runs outside its block");
        data.assign(m_cache.data() + start, length);
    }
    if (type == FieldType::Graphic) {
        if (data.size() < 8)
            throw bad("graphic blob shorter than its prefix");
        data.erase(0, 8);
    }
    return data;
}

} // namespace paradox
