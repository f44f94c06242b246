// TIFF through libtiff, read from memory. Bilevel pages (fax and document scans) are decoded
// straight into a 1-bit image; libtiff's RGBA interface turns every other photometric kind we
// meet (grey, palette, RGB, YCbCr) into one pixel layout. Either way the page comes out in its
// stored order and is then turned upright by its orientation tag.
#include "platform/image/ImageError.h"
#include "platform/image/ImageLoader_p.h"

#include <QTransform>

#include <tiffio.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace image::detail {
namespace {

using Kind = Error::Kind;

struct Source {
    const char *data;
    toff_t size;
    toff_t pos;
};

tsize_t readFrom(thandle_t h, tdata_t buffer, tsize_t bytes)
{
    auto *s = static_cast<Source *>(h);
    if (bytes <= 0 || s->pos >= s->size)
        return 0;
    const toff_t n = std::min<toff_t>(toff_t(bytes), s->size - s->pos);
    std::memcpy(buffer, s->data + s->pos, n);
    s->pos += n;
    return tsize_t(n);
}

tsize_t writeRefused(thandle_t, tdata_t, tsize_t) { return -1; }

toff_t seekTo(thandle_t h, toff_t offset, int whence)
{
    auto *s = static_cast<Source *>(h);
    toff_t base = 0;
    if (whence == SEEK_CUR)
        base = s->pos;
    else if (whence == SEEK_END)
        base = s->size;
    // Offsets are unsigned; a "negative" one wraps past the end and is refused here.
    if (offset > ~toff_t(0) - base)
        return toff_t(-1);
    s->pos = base + offset;
    return s->pos;
}

int closeNothing(thandle_t) { return 0; }
toff_t sizeOf(thandle_t h) { return static_cast<Source *>(h)->size; }

int mapWhole(thandle_t h, tdata_t *base, toff_t *size)
{
    auto *s = static_cast<Source *>(h);
    *base = const_cast<char *>(s->data);   // libtiff only reads a mapping opened with "r"
    *size = s->size;
    return 1;
}

void unmapNothing(thandle_t, tdata_t, toff_t) {}

int keepFirstError(TIFF *, void *user, const char *, const char *format, va_list args)
{
    auto *first = static_cast<QString *>(user);
    if (first->isEmpty()) {
        char text[512];
        std::vsnprintf(text, sizeof text, format, args);
        *first = QString::fromUtf8(text).trimmed();
    }
    return 1;   // handled: nothing reaches stderr
}

int ignoreWarning(TIFF *, void *, const char *, const char *, va_list) { return 1; }

struct OptionsFree { void operator()(TIFFOpenOptions *o) const { TIFFOpenOptionsFree(o); } };
struct TiffClose { void operator()(TIFF *t) const { TIFFClose(t); } };

class Document {
public:
    Document(const QByteArray &data, const Limits &limits, const QString &source)
        : m_src{data.constData(), toff_t(data.size()), 0}, m_source(source)
    {
        std::unique_ptr<TIFFOpenOptions, OptionsFree> options(TIFFOpenOptionsAlloc());
        // No one buffer may pass what the largest allowed page needs, whatever a header claims.
        TIFFOpenOptionsSetMaxSingleMemAlloc(options.get(), tmsize_t(limits.maxPixels * 4 + (1 << 20)));
        TIFFOpenOptionsSetErrorHandlerExtR(options.get(), keepFirstError, &m_firstError);
        TIFFOpenOptionsSetWarningHandlerExtR(options.get(), ignoreWarning, nullptr);
        m_tif.reset(TIFFClientOpenExt("tiff", "r", &m_src, readFrom, writeRefused, seekTo, closeNothing, sizeOf,
                                      mapWhole, unmapNothing, options.get()));
        if (!m_tif)
            throw damaged(-1, "unreadable header");
    }

    TIFF *tif() const { return m_tif.get(); }

    Error damaged(int page, const char *what) const
    {
        return Error(Kind::Damaged, m_source, page,
                     QStringLiteral("damaged TIFF: %1").arg(m_firstError.isEmpty() ? QString::fromUtf8(what) : m_firstError));
    }

    int pageCount() const
    {
        const tdir_t n = TIFFNumberOfDirectories(m_tif.get());
        if (n == 0)
            throw damaged(-1, "no pages");
        return int(std::min<tdir_t>(n, 1 << 20));
    }

private:
    Source m_src;
    QString m_source;
    QString m_firstError;
    std::unique_ptr<TIFF, TiffClose> m_tif;
};

void keepResolution(TIFF *tif, QImage &out)
{
    float xres = 0, yres = 0;
    uint16_t unit = RESUNIT_INCH;
    if (!TIFFGetField(tif, TIFFTAG_XRESOLUTION, &xres) || !TIFFGetField(tif, TIFFTAG_YRESOLUTION, &yres))
        return;
    TIFFGetFieldDefaulted(tif, TIFFTAG_RESOLUTIONUNIT, &unit);
    if (!(xres > 0 && yres > 0 && xres < 1e6f && yres < 1e6f))
        return;
    const double perMetre = unit == RESUNIT_CENTIMETER ? 100.0 : unit == RESUNIT_INCH ? 1 / 0.0254 : 0;
    if (perMetre > 0) {
        out.setDotsPerMeterX(int(xres * perMetre + 0.5));
        out.setDotsPerMeterY(int(yres * perMetre + 0.5));
    }
}

// The picture turned as the orientation tag says: the same eight cases as a camera's EXIF tag
// (5 to 8 swap rows and columns, as a fax page scanned sideways has them).
QImage upright(QImage stored, int orientation)
{
    const auto turned = [&](qreal degrees) { return stored.transformed(QTransform().rotate(degrees)); };
    QImage out;
    switch (orientation) {
    case ORIENTATION_TOPRIGHT: return stored.mirrored(true, false);
    case ORIENTATION_BOTRIGHT: return stored.mirrored(true, true);
    case ORIENTATION_BOTLEFT: return stored.mirrored(false, true);
    case ORIENTATION_LEFTTOP: out = turned(90).mirrored(true, false); break;
    case ORIENTATION_RIGHTTOP: out = turned(90); break;
    case ORIENTATION_RIGHTBOT: out = turned(90).mirrored(false, true); break;
    case ORIENTATION_LEFTBOT: out = turned(270); break;
    default: return stored;
    }
    out.setDotsPerMeterX(stored.dotsPerMeterY());
    out.setDotsPerMeterY(stored.dotsPerMeterX());
    return out;
}

// A 1-bit page, one channel, in strips: the decoded rows are copied as they are into a 1-bit
// image, its palette saying which bit is black. Null when the page is not such a page.
QImage readBilevel(const Document &doc, int page, uint32_t width, uint32_t height, const QString &source)
{
    TIFF *tif = doc.tif();
    uint16_t bits = 1, samples = 1, photometric = 0;
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &samples);
    if (bits != 1 || samples != 1 || TIFFIsTiled(tif) || !TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric)
        || (photometric != PHOTOMETRIC_MINISWHITE && photometric != PHOTOMETRIC_MINISBLACK))
        return {};

    QImage out(int(width), int(height), QImage::Format_Mono);
    if (out.isNull())
        throw Error(Kind::TooLarge, source, page, QStringLiteral("not enough memory for the page"));
    const QRgb black = qRgb(0, 0, 0), white = qRgb(255, 255, 255);
    out.setColorTable(photometric == PHOTOMETRIC_MINISWHITE ? QList<QRgb>{white, black} : QList<QRgb>{black, white});

    uint32_t rowsPerStrip = height;
    TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
    rowsPerStrip = std::clamp<uint32_t>(rowsPerStrip, 1, height);
    const tmsize_t rowBytes = TIFFScanlineSize(tif);
    const std::size_t lineBytes = (std::size_t(width) + 7) / 8;
    if (rowBytes < tmsize_t(lineBytes))
        throw doc.damaged(page, "bad row size");
    std::vector<unsigned char> strip(std::size_t(rowBytes) * rowsPerStrip);
    for (uint32_t top = 0; top < height; top += rowsPerStrip) {
        const uint32_t rows = std::min(rowsPerStrip, height - top);
        const tmsize_t want = rowBytes * tmsize_t(rows);
        if (TIFFReadEncodedStrip(tif, TIFFComputeStrip(tif, top, 0), strip.data(), want) != want)
            throw doc.damaged(page, "cannot decode the page");
        for (uint32_t r = 0; r < rows; ++r)
            std::memcpy(out.scanLine(int(top + r)), strip.data() + std::size_t(r) * std::size_t(rowBytes), lineBytes);
    }
    return out;
}

QImage readRgba(const Document &doc, int page, uint32_t width, uint32_t height, int orientation,
                const QString &source)
{
    TIFF *tif = doc.tif();
    uint16_t extraCount = 0;
    uint16_t *extraKinds = nullptr;
    TIFFGetFieldDefaulted(tif, TIFFTAG_EXTRASAMPLES, &extraCount, &extraKinds);
    QImage::Format format = QImage::Format_RGB32;
    if (extraCount > 0 && extraKinds)
        format = extraKinds[0] == EXTRASAMPLE_ASSOCALPHA ? QImage::Format_ARGB32_Premultiplied : QImage::Format_ARGB32;

    QImage out(int(width), int(height), format);
    if (out.isNull())
        throw Error(Kind::TooLarge, source, page, QStringLiteral("not enough memory for the page"));
    // 32-bit pixels make every scan line exactly width words long, as libtiff's raster is.
    // Asking for the page's own orientation gives the rows in stored order, first row on top.
    auto *raster = reinterpret_cast<uint32_t *>(out.bits());
    if (!TIFFReadRGBAImageOriented(tif, width, height, raster, orientation, 1))
        throw doc.damaged(page, "cannot decode the page");
    const std::size_t count = std::size_t(width) * height;
    for (std::size_t i = 0; i < count; ++i) {
        const uint32_t p = raster[i];
        raster[i] = qRgba(int(TIFFGetR(p)), int(TIFFGetG(p)), int(TIFFGetB(p)), int(TIFFGetA(p)));
    }
    return out;
}

}  // namespace

int tiffPageCount(const QByteArray &data, const Limits &limits, const QString &source)
{
    return Document(data, limits, source).pageCount();
}

int tiffBitsPerSample(const QByteArray &data, int page, const Limits &limits, const QString &source)
{
    Document doc(data, limits, source);
    const int pages = doc.pageCount();
    if (page < 0 || page >= pages)
        throw Error(Kind::NoSuchPage, source, page, QStringLiteral("the document has %1 page(s)").arg(pages));
    if (!TIFFSetDirectory(doc.tif(), tdir_t(page)))
        throw doc.damaged(page, "cannot read the page directory");
    uint16_t bits = 1;
    TIFFGetFieldDefaulted(doc.tif(), TIFFTAG_BITSPERSAMPLE, &bits);
    return bits;
}

QImage loadTiff(const QByteArray &data, int page, const Limits &limits, const QString &source)
{
    Document doc(data, limits, source);
    const int pages = doc.pageCount();
    if (page < 0 || page >= pages)
        throw Error(Kind::NoSuchPage, source, page,
                    QStringLiteral("the document has %1 page(s)").arg(pages));
    TIFF *tif = doc.tif();
    if (!TIFFSetDirectory(tif, tdir_t(page)))
        throw doc.damaged(page, "cannot read the page directory");

    uint32_t width = 0, height = 0;
    if (!TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width) || !TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height))
        throw doc.damaged(page, "the page has no size");
    checkSize(width, height, limits, source, page);

    char why[1024] = {};
    if (!TIFFRGBAImageOK(tif, why))
        throw Error(Kind::Unsupported, source, page, QStringLiteral("unsupported TIFF: %1").arg(QString::fromUtf8(why)));

    uint16_t orientation = ORIENTATION_TOPLEFT;
    TIFFGetFieldDefaulted(tif, TIFFTAG_ORIENTATION, &orientation);
    if (orientation < ORIENTATION_TOPLEFT || orientation > ORIENTATION_LEFTBOT)
        orientation = ORIENTATION_TOPLEFT;

    QImage out = readBilevel(doc, page, width, height, source);
    if (out.isNull())
        out = readRgba(doc, page, width, height, orientation, source);
    keepResolution(tif, out);
    return upright(std::move(out), orientation);
}

}  // namespace image::detail
