#include "platform/image/ImageLoader.h"

#include "platform/image/Exif.h"
#include "platform/image/ImageError.h"
#include "platform/image/ImageLoader_p.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>

#include <algorithm>
#include <mutex>
#include <optional>

namespace image {

using Kind = Error::Kind;

namespace detail {

void checkSize(std::int64_t width, std::int64_t height, const Limits &limits, const QString &source, int page)
{
    if (width <= 0 || height <= 0)
        throw Error(Kind::Damaged, source, page, QStringLiteral("the picture has no size"));
    if (width > limits.maxSide || height > limits.maxSide || width * height > limits.maxPixels)
        throw Error(Kind::TooLarge, source, page,
                    QStringLiteral("%1 x %2 pixels is more than a picture may have").arg(width).arg(height));
}

}  // namespace detail

namespace {

bool startsWith(const QByteArray &data, const char *magic, qsizetype length)
{
    return data.size() >= length && std::equal(magic, magic + length, data.constData());
}

const char *qtFormatName(Format format)
{
    switch (format) {
    case Format::Bmp: return "bmp";
    case Format::Png: return "png";
    case Format::Jpeg: return "jpeg";
    case Format::Gif: return "gif";
    default: return nullptr;
    }
}

std::uint32_t le(const QByteArray &d, int at, int bytes)
{
    std::uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | std::uint8_t(d[at + i]);
    return v;
}

// Qt shows an uncompressed bitmap that is cut short with its missing rows made up; a claim
// photo missing half its rows is damage, so the length is checked against the header first.
void checkBmpLength(const QByteArray &data, const QString &source)
{
    if (data.size() < 26)
        throw Error(Kind::Damaged, source, -1, QStringLiteral("unreadable picture header"));
    const std::uint32_t pixelsAt = le(data, 10, 4);
    const std::uint32_t headerSize = le(data, 14, 4);
    std::int64_t width = 0, height = 0, bits = 0;
    if (headerSize == 12) {   // the old OS/2 header: never compressed
        width = le(data, 18, 2);
        height = le(data, 20, 2);
        bits = data.size() >= 26 ? le(data, 24, 2) : 0;
    } else if (headerSize >= 40 && data.size() >= 34) {
        const std::uint32_t compression = le(data, 30, 4);
        if (compression != 0 && compression != 3 && compression != 6)
            return;   // run-length and embedded formats: Qt's reader checks those itself
        width = std::int32_t(le(data, 18, 4));
        height = std::int32_t(le(data, 22, 4));
        bits = le(data, 28, 2);
    } else {
        return;
    }
    if (width <= 0 || height == 0 || bits <= 0)
        return;   // Qt refuses these
    const std::int64_t rowBytes = (width * bits + 31) / 32 * 4;
    if (std::int64_t(pixelsAt) + rowBytes * (height < 0 ? -height : height) > data.size())
        throw Error(Kind::Damaged, source, -1, QStringLiteral("damaged picture: the bitmap is cut short"));
}

// Where a GIF's first frame lies on its logical screen; none when the file is cut before it.
std::optional<QRect> gifFirstFrame(const QByteArray &d)
{
    qsizetype at = 13;
    if (d.size() < at)
        return std::nullopt;
    if (std::uint8_t(d[10]) & 0x80)
        at += 3 * (qsizetype(2) << (std::uint8_t(d[10]) & 7));   // the global colour table
    while (at < d.size()) {
        const std::uint8_t kind = std::uint8_t(d[at]);
        if (kind == 0x2C) {
            if (at + 9 > d.size())
                return std::nullopt;
            return QRect(int(le(d, int(at + 1), 2)), int(le(d, int(at + 3), 2)), int(le(d, int(at + 5), 2)),
                         int(le(d, int(at + 7), 2)));
        }
        if (kind != 0x21 || at + 2 >= d.size())
            return std::nullopt;
        at += 2;   // introducer and label, then the sub-blocks up to an empty one
        while (at < d.size() && d[at] != 0)
            at += 1 + std::uint8_t(d[at]);
        ++at;
    }
    return std::nullopt;
}

// Qt paints the screen that a GIF's first frame leaves uncovered in the background colour
// (often black); what no frame covers is transparent, so the page shows through.
QImage clearUncovered(QImage picture, const QRect &frame)
{
    if (frame.contains(picture.rect()))
        return picture;
    if (picture.format() != QImage::Format_ARGB32)
        picture = picture.convertToFormat(QImage::Format_ARGB32);
    const QRect kept = frame.intersected(picture.rect());
    for (int y = 0; y < picture.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(picture.scanLine(y));
        const bool inside = y >= kept.top() && y <= kept.bottom();
        for (int x = 0; x < picture.width(); ++x)
            if (!inside || x < kept.left() || x > kept.right())
                row[x] = 0;
    }
    return picture;
}

// MinWidth > 0 lets a JPEG decoder work at a reduced scale, as long as the picture stays at
// least that wide: a thumbnail needs a fraction of a camera picture's pixels.
QImage loadWithQt(const QByteArray &data, Format format, const Limits &limits, const QString &source,
                  int minWidth = 0)
{
    // Qt's own cap (128 MB by default) would refuse large photos our caps allow; ours is
    // checked first, so Qt's is raised once to cover it.
    static std::once_flag raised;
    std::call_once(raised, [] {
        if (QImageReader::allocationLimit() < 1024)
            QImageReader::setAllocationLimit(1024);
    });

    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, qtFormatName(format));
    reader.setDecideFormatFromContent(false);
    // Qt reads a photo's orientation only when it is stored as a SHORT; ours reads any type.
    reader.setAutoTransform(format != Format::Jpeg);
    if (!reader.canRead())
        throw Error(Kind::Damaged, source, -1, QStringLiteral("unreadable picture header"));
    QSize size = reader.size();
    if (format == Format::Bmp && size.height() < 0)
        size.setHeight(-size.height());   // rows stored top-down
    if (!size.isValid())
        throw Error(Kind::Damaged, source, -1, QStringLiteral("unreadable picture header"));
    if (format == Format::Gif) {
        // Qt reports the first frame's size but decodes onto the whole logical screen.
        const std::int64_t screenWidth = le(data, 6, 2), screenHeight = le(data, 8, 2);
        detail::checkSize(std::max<std::int64_t>(size.width(), screenWidth),
                          std::max<std::int64_t>(size.height(), screenHeight), limits, source, -1);
    } else {
        detail::checkSize(size.width(), size.height(), limits, source, -1);
    }
    if (format == Format::Bmp)
        checkBmpLength(data, source);
    if (format == Format::Jpeg && minWidth > 0) {
        // The decoder scales by 1/2, 1/4 or 1/8 in its transform; keep the shorter side's
        // proportion so an image turned by its orientation tag is still wide enough.
        int factor = 1;
        while (factor < 8 && std::min(size.width(), size.height()) / (factor * 2) >= minWidth)
            factor *= 2;
        if (factor > 1)
            reader.setScaledSize(QSize(size.width() / factor, size.height() / factor));
    }

    QImage result;
    if (!reader.read(&result) || result.isNull())
        throw Error(Kind::Damaged, source, -1, QStringLiteral("damaged picture: %1").arg(reader.errorString()));
    if (format == Format::Jpeg)
        result = oriented(result, exifOrientation(data));
    if (format == Format::Gif)
        if (const std::optional<QRect> frame = gifFirstFrame(data))
            result = clearUncovered(std::move(result), *frame);
    // Whatever a header said, the picture decoded may not pass the caps either.
    detail::checkSize(result.width(), result.height(), limits, source, -1);
    return result;
}

QByteArray readWholeFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Error(Kind::Io, path, -1, file.errorString());
    QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw Error(Kind::Io, path, -1, file.errorString());
    return data;
}

int pageCountImpl(const QByteArray &data, const Limits &limits, const QString &source)
{
    switch (detectFormat(data)) {
    case Format::Unknown:
        throw Error(Kind::Unsupported, source, -1, QStringLiteral("not a picture format we read"));
    case Format::Tiff:
        return detail::tiffPageCount(data, limits, source);
    default:
        return 1;
    }
}

QImage loadImpl(const QByteArray &data, int page, const Limits &limits, const QString &source)
{
    const Format format = detectFormat(data);
    if (format == Format::Unknown)
        throw Error(Kind::Unsupported, source, -1, QStringLiteral("not a picture format we read"));
    if (format == Format::Tiff)
        return detail::loadTiff(data, page, limits, source);
    if (page != 0)
        throw Error(Kind::NoSuchPage, source, page, QStringLiteral("the picture has only one page"));
    if (format == Format::Jpeg2000 || format == Format::Jpeg2000Codestream)
        return detail::loadJpeg2000(data, format == Format::Jpeg2000Codestream, limits, source);
    if (format == Format::Bmp) {
        const QImage masked = detail::loadMaskedBmp(data, limits, source);
        return masked.isNull() ? loadWithQt(detail::bmpForQt(data), format, limits, source) : masked;
    }
    return loadWithQt(data, format, limits, source);
}

}  // namespace

Format detectFormat(const QByteArray &data)
{
    if (startsWith(data, "\x89PNG\r\n\x1a\n", 8))
        return Format::Png;
    if (startsWith(data, "\xFF\xD8\xFF", 3))
        return Format::Jpeg;
    if (startsWith(data, "GIF87a", 6) || startsWith(data, "GIF89a", 6))
        return Format::Gif;
    if (startsWith(data, "BM", 2))
        return Format::Bmp;
    if (startsWith(data, "\0\0\0\x0CjP  \r\n\x87\n", 12))
        return Format::Jpeg2000;
    if (startsWith(data, "\xFF\x4F\xFF\x51", 4))
        return Format::Jpeg2000Codestream;
    if (startsWith(data, "II*\0", 4) || startsWith(data, "MM\0*", 4) || startsWith(data, "II+\0", 4)
        || startsWith(data, "MM\0+", 4))
        return Format::Tiff;
    return Format::Unknown;
}

int pageCount(const QByteArray &data, const Limits &limits)
{
    return pageCountImpl(data, limits, {});
}

int pageCountFile(const QString &path, const Limits &limits)
{
    return pageCountImpl(readWholeFile(path), limits, path);
}

QImage loadAtLeast(const QByteArray &data, int minWidth, const Limits &limits)
{
    const Format format = detectFormat(data);
    if (format == Format::Jpeg)
        return loadWithQt(data, format, limits, {}, minWidth);
    return loadImpl(data, 0, limits, {});
}

QImage load(const QByteArray &data, int page, const Limits &limits)
{
    return loadImpl(data, page, limits, {});
}

QImage loadFile(const QString &path, int page, const Limits &limits)
{
    return loadImpl(readWholeFile(path), page, limits, path);
}

}  // namespace image
