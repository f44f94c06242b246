#include "ZipFixture.h"

#include <QFile>
#include <stdexcept>
#include <zip.h>
#include <zlib.h>

namespace ziptest {

void makeZip(const QString &path, const std::vector<RawEntry> &entries)
{
    int err = 0;
    zip_t *za = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    if (!za)
        throw std::runtime_error("zip_open failed");
    for (const RawEntry &e : entries) {
        zip_source_t *src = zip_source_buffer(za, e.data.constData(), zip_uint64_t(e.data.size()), 0);
        const zip_int64_t i = zip_file_add(za, e.name.constData(), src,
                                           e.utf8Flag ? ZIP_FL_ENC_UTF_8 : ZIP_FL_ENC_CP437);
        if (i < 0)
            throw std::runtime_error(zip_strerror(za));
        zip_set_file_compression(za, zip_uint64_t(i), e.store ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 0);
        if (e.unixMode)
            zip_file_set_external_attributes(za, zip_uint64_t(i), 0, ZIP_OPSYS_UNIX, *e.unixMode << 16);
    }
    if (zip_close(za) != 0)
        throw std::runtime_error(zip_strerror(za));
}

namespace {

void put16(QByteArray &out, unsigned v)
{
    out.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF));
}

void put32(QByteArray &out, std::uint32_t v)
{
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

// A raw deflate stream of `mebibytes` MiB of zeros: one MiB deflated with a full flush stands
// alone (byte-aligned, no reference before it), so it is repeated, then an empty last block.
QByteArray deflatedZeros(int mebibytes, std::uint32_t &crc)
{
    const QByteArray zeros(1 << 20, '\0');
    z_stream z{};
    if (deflateInit2(&z, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("deflateInit2 failed");
    QByteArray block(1 << 16, '\0');
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(zeros.constData()));
    z.avail_in = uInt(zeros.size());
    z.next_out = reinterpret_cast<Bytef *>(block.data());
    z.avail_out = uInt(block.size());
    if (deflate(&z, Z_FULL_FLUSH) != Z_OK || z.avail_in != 0)
        throw std::runtime_error("deflate failed");
    block.resize(block.size() - qsizetype(z.avail_out));
    deflateEnd(&z);

    QByteArray stream;
    stream.reserve(block.size() * mebibytes + 2);
    for (int i = 0; i < mebibytes; ++i)
        stream += block;
    stream.append("\x03\x00", 2);   // last block: fixed codes, end of block only
    const uLong one = crc32(0, reinterpret_cast<const Bytef *>(zeros.constData()), uInt(zeros.size()));
    uLong all = 0;
    for (int i = 0; i < mebibytes; ++i)
        all = crc32_combine(all, one, zeros.size());
    crc = std::uint32_t(all);
    return stream;
}

}  // namespace

void dropUtf8Flag(const QString &path, const QByteArray &name)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        throw std::runtime_error("cannot open the archive");
    QByteArray bytes = file.readAll();
    // Local header: flags at 6, name length at 26, name at 30. Central: 8, 28, 46.
    const struct { const char *signature; int flags, nameLength, nameAt; } headers[] = {
        {"PK\x03\x04", 6, 26, 30},
        {"PK\x01\x02", 8, 28, 46},
    };
    for (const auto &h : headers) {
        bool found = false;
        for (qsizetype at = bytes.indexOf(h.signature); at >= 0; at = bytes.indexOf(h.signature, at + 4)) {
            const int length = std::uint8_t(bytes[at + h.nameLength]) | std::uint8_t(bytes[at + h.nameLength + 1]) << 8;
            if (bytes.mid(at + h.nameAt, length) == name) {
                bytes[at + h.flags + 1] = char(bytes[at + h.flags + 1] & ~0x08);   // bit 11
                found = true;
            }
        }
        if (!found)
            throw std::runtime_error("no such entry");
    }
    file.seek(0);
    file.write(bytes);
}

void addZeroBomb(const QString &path, const QByteArray &name, std::int64_t size)
{
    if (size <= 0 || size % (1 << 20) != 0 || size >= (std::int64_t(1) << 32))
        throw std::invalid_argument("addZeroBomb: whole MiB under 4 GiB");
    std::uint32_t crc = 0;
    const QByteArray data = deflatedZeros(int(size >> 20), crc);

    // A one-entry archive written by hand, then its entry copied as it is stored.
    QByteArray zip;
    put32(zip, 0x04034b50);
    put16(zip, 20), put16(zip, 0), put16(zip, 8), put16(zip, 0), put16(zip, 0x21);
    put32(zip, crc), put32(zip, std::uint32_t(data.size())), put32(zip, std::uint32_t(size));
    put16(zip, unsigned(name.size())), put16(zip, 0);
    zip += name;
    zip += data;
    const std::uint32_t central = std::uint32_t(zip.size());
    put32(zip, 0x02014b50);
    put16(zip, 20), put16(zip, 20), put16(zip, 0), put16(zip, 8), put16(zip, 0), put16(zip, 0x21);
    put32(zip, crc), put32(zip, std::uint32_t(data.size())), put32(zip, std::uint32_t(size));
    put16(zip, unsigned(name.size())), put16(zip, 0), put16(zip, 0), put16(zip, 0), put16(zip, 0);
    put32(zip, 0), put32(zip, 0);
    zip += name;
    const std::uint32_t centralSize = std::uint32_t(zip.size()) - central;
    put32(zip, 0x06054b50);
    put16(zip, 0), put16(zip, 0), put16(zip, 1), put16(zip, 1);
    put32(zip, centralSize), put32(zip, central), put16(zip, 0);

    const QString bombPath = path + QStringLiteral(".bomb");
    QFile file(bombPath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(zip) != zip.size())
        throw std::runtime_error("cannot write the bomb");
    file.close();

    int err = 0;
    zip_t *bomb = zip_open(QFile::encodeName(bombPath).constData(), ZIP_RDONLY, &err);
    zip_t *za = zip_open(QFile::encodeName(path).constData(), 0, &err);
    if (!bomb || !za)
        throw std::runtime_error("zip_open failed");
    zip_source_t *src = zip_source_zip(za, bomb, 0, ZIP_FL_COMPRESSED, 0, -1);
    if (!src || zip_file_add(za, name.constData(), src, ZIP_FL_ENC_CP437) < 0 || zip_close(za) != 0)
        throw std::runtime_error(zip_strerror(za));
    zip_discard(bomb);
    QFile::remove(bombPath);
}

bool makeEncryptedZip(const QString &path, const QByteArray &name, const QByteArray &data)
{
    if (!zip_encryption_method_supported(ZIP_EM_AES_256, 1))
        return false;
    int err = 0;
    zip_t *za = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    if (!za)
        throw std::runtime_error("zip_open failed");
    zip_source_t *src = zip_source_buffer(za, data.constData(), zip_uint64_t(data.size()), 0);
    const zip_int64_t i = zip_file_add(za, name.constData(), src, 0);
    if (i < 0 || zip_file_set_encryption(za, zip_uint64_t(i), ZIP_EM_AES_256, "secret") != 0 || zip_close(za) != 0)
        throw std::runtime_error(zip_strerror(za));
    return true;
}

std::vector<QByteArray> storedNames(const QString &path)
{
    int err = 0;
    zip_t *za = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &err);
    if (!za)
        throw std::runtime_error("not a zip archive");
    std::vector<QByteArray> names;
    for (zip_int64_t i = 0; i < zip_get_num_entries(za, 0); ++i)
        names.emplace_back(zip_get_name(za, zip_uint64_t(i), ZIP_FL_ENC_RAW));
    zip_discard(za);
    return names;
}

QByteArray archiveComment(const QString &path)
{
    int err = 0;
    zip_t *za = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &err);
    if (!za)
        throw std::runtime_error("not a zip archive");
    int length = 0;
    const char *c = zip_get_archive_comment(za, &length, ZIP_FL_ENC_RAW);
    QByteArray comment(c ? c : "", c ? length : 0);
    zip_discard(za);
    return comment;
}

}  // namespace ziptest
