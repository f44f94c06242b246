#include "platform/image/Exif.h"

#include <QBuffer>
#include <QImageReader>
#include <QTransform>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace image {

namespace {

// What the JPEG's markers before the scan tell: the frame size and where the EXIF block is.
struct JpegHead {
    int width = 0, height = 0;
    qsizetype exifAt = -1, exifLength = 0;   // the TIFF structure inside the APP1 segment
};

std::optional<JpegHead> readHead(const QByteArray &d)
{
    const auto *p = reinterpret_cast<const std::uint8_t *>(d.constData());
    const qsizetype n = d.size();
    if (n < 4 || p[0] != 0xFF || p[1] != 0xD8)
        return std::nullopt;
    JpegHead head;
    qsizetype at = 2;
    while (at + 4 <= n) {
        if (p[at] != 0xFF)
            return std::nullopt;
        const std::uint8_t marker = p[at + 1];
        if (marker == 0xFF) {   // fill byte
            ++at;
            continue;
        }
        if (marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) {
            at += 2;
            continue;
        }
        if (marker == 0xD9 || marker == 0xDA)   // the scan starts before any frame header: damage
            return std::nullopt;
        const qsizetype length = (qsizetype(p[at + 2]) << 8) | p[at + 3];
        if (length < 2 || at + 2 + length > n)
            return std::nullopt;
        const std::uint8_t *body = p + at + 4;
        const qsizetype bodyLength = length - 2;
        if (marker == 0xE1 && head.exifAt < 0 && bodyLength > 6 && std::memcmp(body, "Exif\0\0", 6) == 0) {
            head.exifAt = at + 4 + 6;
            head.exifLength = bodyLength - 6;
        }
        const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            if (bodyLength < 5)
                return std::nullopt;
            head.height = (body[1] << 8) | body[2];
            head.width = (body[3] << 8) | body[4];
            return head;
        }
        at += 2 + length;
    }
    return std::nullopt;
}

// The TIFF structure of an EXIF block; every read is checked against its length.
class Tiff {
public:
    Tiff(const std::uint8_t *data, qsizetype length) : m_d(data), m_n(length) {}

    bool open()
    {
        if (m_n < 8)
            return false;
        if (m_d[0] == 'I' && m_d[1] == 'I')
            m_little = true;
        else if (m_d[0] == 'M' && m_d[1] == 'M')
            m_little = false;
        else
            return false;
        return u16(2) == 42;
    }
    bool has(qsizetype at, qsizetype bytes) const { return at >= 0 && bytes >= 0 && at <= m_n && bytes <= m_n - at; }
    std::uint32_t u16(qsizetype at) const
    {
        return m_little ? std::uint32_t(m_d[at] | (m_d[at + 1] << 8)) : std::uint32_t((m_d[at] << 8) | m_d[at + 1]);
    }
    std::uint32_t u32(qsizetype at) const
    {
        return m_little ? std::uint32_t(u16(at)) | (std::uint32_t(u16(at + 2)) << 16)
                        : (std::uint32_t(u16(at)) << 16) | std::uint32_t(u16(at + 2));
    }
    // One directory entry's value: an integer of one item, stored in the entry itself. Writers
    // differ in the type they give a tag: any of the integer types is read (a negative signed
    // value comes out as a large number, which no tag takes).
    std::optional<std::uint32_t> value(qsizetype entry) const
    {
        const std::uint32_t type = u16(entry + 2), count = u32(entry + 4);
        if (count != 1)
            return std::nullopt;
        switch (type) {
        case 1: return m_d[entry + 8];                                                 // BYTE
        case 6: return std::uint32_t(std::int32_t(std::int8_t(m_d[entry + 8])));      // SBYTE
        case 3: return u16(entry + 8);                                                 // SHORT
        case 8: return std::uint32_t(std::int32_t(std::int16_t(u16(entry + 8))));      // SSHORT
        case 4:                                                                        // LONG
        case 9: return u32(entry + 8);                                                 // SLONG
        default: return std::nullopt;
        }
    }
    // Calls `f(tag, entryOffset)` for every entry of the directory at `ifd`; the offset of the
    // next directory, 0 at the end, nullopt when the directory does not fit.
    template <typename F>
    std::optional<std::uint32_t> directory(std::uint32_t ifd, F f) const
    {
        if (!has(ifd, 2))
            return std::nullopt;
        const std::uint32_t count = u16(ifd);
        if (!has(ifd + 2, qsizetype(count) * 12 + 4))
            return std::nullopt;
        for (std::uint32_t i = 0; i < count; ++i) {
            const qsizetype entry = qsizetype(ifd) + 2 + qsizetype(i) * 12;
            f(u16(entry), entry);
        }
        return u32(qsizetype(ifd) + 2 + qsizetype(count) * 12);
    }
    const std::uint8_t *data() const { return m_d; }
    std::uint32_t ifd0() const { return u32(4); }

private:
    const std::uint8_t *m_d;
    qsizetype m_n;
    bool m_little = true;
};

}  // namespace

// The loader and the preview turn a photo alike.
QImage oriented(const QImage &picture, int orientation)
{
    switch (orientation) {
    case 2: return picture.mirrored(true, false);
    case 3: return picture.mirrored(true, true);
    case 4: return picture.mirrored(false, true);
    case 5: return picture.mirrored(false, true).transformed(QTransform().rotate(90));
    case 6: return picture.transformed(QTransform().rotate(90));
    case 7: return picture.mirrored(true, false).transformed(QTransform().rotate(90));
    case 8: return picture.transformed(QTransform().rotate(270));
    default: return picture;
    }
}

int exifOrientation(const QByteArray &jpeg)
{
    const std::optional<JpegHead> head = readHead(jpeg);
    if (!head || head->exifAt < 0)
        return 1;
    Tiff tiff(reinterpret_cast<const std::uint8_t *>(jpeg.constData()) + head->exifAt, head->exifLength);
    if (!tiff.open())
        return 1;
    std::uint32_t orientation = 1;
    tiff.directory(tiff.ifd0(), [&](std::uint32_t tag, qsizetype entry) {
        if (tag == 0x0112)
            orientation = tiff.value(entry).value_or(1);
    });
    return orientation >= 1 && orientation <= 8 ? int(orientation) : 1;
}

QImage exifThumbnail(const QByteArray &jpeg, int minWidth, const Limits &limits)
{
    const std::optional<JpegHead> head = readHead(jpeg);
    if (!head || head->exifAt < 0 || head->width <= 0 || head->height <= 0 || head->width > limits.maxSide
        || head->height > limits.maxSide || std::int64_t(head->width) * head->height > limits.maxPixels)
        return {};
    Tiff tiff(reinterpret_cast<const std::uint8_t *>(jpeg.constData()) + head->exifAt, head->exifLength);
    if (!tiff.open())
        return {};
    const int orientation = exifOrientation(jpeg);
    const std::optional<std::uint32_t> ifd1 = tiff.directory(tiff.ifd0(), [](std::uint32_t, qsizetype) {});
    if (!ifd1 || *ifd1 == 0 || *ifd1 == tiff.ifd0())
        return {};
    std::optional<std::uint32_t> offset, length;
    if (!tiff.directory(*ifd1, [&](std::uint32_t tag, qsizetype entry) {
            if (tag == 0x0201)
                offset = tiff.value(entry);
            else if (tag == 0x0202)
                length = tiff.value(entry);
        }))
        return {};
    if (!offset || !length || *length < 4 || !tiff.has(*offset, *length))
        return {};
    const QByteArray preview = QByteArray::fromRawData(reinterpret_cast<const char *>(tiff.data()) + *offset,
                                                       qsizetype(*length));
    if (!preview.startsWith("\xFF\xD8"))
        return {};

    QBuffer buffer;
    buffer.setData(preview);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "jpeg");
    reader.setDecideFormatFromContent(false);
    reader.setAutoTransform(false);
    const QSize size = reader.size();
    // A preview is small; anything else is not what a camera writes.
    if (!size.isValid() || size.width() <= 0 || size.height() <= 0 || size.width() > 1024 || size.height() > 1024)
        return {};
    // The photo's proportions, within the rounding of the preview's height to whole pixels.
    if (std::abs(size.height() - double(size.width()) * head->height / head->width) > 1.0)
        return {};
    QImage picture;
    if (!reader.read(&picture) || picture.isNull())
        return {};
    picture = oriented(picture, orientation);
    if (picture.width() < minWidth)
        return {};
    return picture;
}

}  // namespace image
