#include "ZipFixture.h"

#include <QFile>
#include <stdexcept>
#include <zip.h>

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
