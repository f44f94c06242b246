// TIFF through libtiff, read from memory. Bilevel pages (fax and document scans) are decoded
// straight into a 1-bit image; grey, palette and RGB pages of depths libtiff's RGBA interface
// does not take are converted here; that interface turns every other page (8 and 16 bits,
// YCbCr, CMYK...) into one pixel layout. Either way the page comes out in its
// stored order and is then turned upright by its orientation tag.
#include "platform/image/ImageError.h"
#include "platform/image/ImageLoader_p.h"

#include <QFloat16>
#include <QTransform>

#include <tiffio.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace image::detail {
namespace {

using Kind = Error::Kind;

// The bytes are borrowed from the caller's QByteArray, which has to outlive the reader; pos is the
// cursor and may lie past size after a seek.
struct Source {
    const char *data;
    toff_t size;
    toff_t pos;
};

// Copies at most what is left after pos; a read at or past the end, or of zero bytes, returns 0,
// which libtiff takes as end of data.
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

// The file is opened "r", and every write reports failure with -1.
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

// The memory belongs to the caller's QByteArray, so closing releases nothing.
int closeNothing(thandle_t) { return 0; }
toff_t sizeOf(thandle_t h) { return static_cast<Source *>(h)->size; }

// Hands libtiff the whole buffer as a mapping so strips can be read from it in place instead of
// through readFrom.
int mapWhole(thandle_t h, tdata_t *base, toff_t *size)
{
    auto *s = static_cast<Source *>(h);
    *base = const_cast<char *>(s->data);   // libtiff only reads a mapping opened with "r"
    *size = s->size;
    return 1;
}

void unmapNothing(thandle_t, tdata_t, toff_t) {}

// Records libtiff's first error message in the QString passed as user data; later errors leave it
// unchanged, so damaged() reports the earliest one. Messages longer than 511 bytes are cut by
// vsnprintf.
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

// Warnings are swallowed; they neither stop decoding nor reach stderr.
int ignoreWarning(TIFF *, void *, const char *, const char *, va_list) { return 1; }

struct OptionsFree { void operator()(TIFFOpenOptions *o) const { TIFFOpenOptionsFree(o); } };
struct TiffClose { void operator()(TIFF *t) const { TIFFClose(t); } };

// Owns the libtiff handle over the caller's bytes. The handle keeps pointers to m_src and
// m_firstError, so a Document must stay at the address it was built at, and the QByteArray must
// outlive it.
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
        // The name "tiff" only appears in libtiff's messages; a null handle means the header could
        // not be parsed.
        m_tif.reset(TIFFClientOpenExt("tiff", "r", &m_src, readFrom, writeRefused, seekTo, closeNothing, sizeOf,
                                      mapWhole, unmapNothing, options.get()));
        if (!m_tif)
            throw damaged(-1, "unreadable header");
    }

    TIFF *tif() const { return m_tif.get(); }

    // Prefers libtiff's first recorded error over the caller's short description; page -1 marks a
    // fault of the whole file.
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
        // TIFFNumberOfDirectories walks the whole directory chain; the count is capped at 1 << 20
        // before it is narrowed to int.
        return int(std::min<tdir_t>(n, 1 << 20));
    }

private:
    // Declared before m_tif, so m_tif is destroyed first and TIFFClose still finds the source and
    // the error text alive.
    Source m_src;
    QString m_source;
    QString m_firstError;
    std::unique_ptr<TIFF, TiffClose> m_tif;
};

// Copies the page's resolution into the image when both X and Y are present and plausible;
// otherwise the image keeps Qt's default.
void keepResolution(TIFF *tif, QImage &out)
{
    float xres = 0, yres = 0;
    uint16_t unit = RESUNIT_INCH;
    if (!TIFFGetField(tif, TIFFTAG_XRESOLUTION, &xres) || !TIFFGetField(tif, TIFFTAG_YRESOLUTION, &yres))
        return;
    TIFFGetFieldDefaulted(tif, TIFFTAG_RESOLUTIONUNIT, &unit);
    // Rejects zero, negatives and values of a million or more; as a negated conjunction it also
    // returns on NaN, which fails every comparison.
    if (!(xres > 0 && yres > 0 && xres < 1e6f && yres < 1e6f))
        return;
    // 300 per inch times 1 / 0.0254 is 11811.02, stored as 11811 dots per metre; centimetres are
    // multiplied by 100. Any other unit gives 0, and nothing is set.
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
    // Only the four quarter-turn cases go through out; TOPLEFT and the three mirror-only cases
    // return directly with their resolution untouched.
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
    // A quarter turn exchanges the axes, so the resolutions trade places: a page of 200 by 100 dpi
    // comes out as 100 by 200.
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
    // Tiled pages, deeper pages, several samples, colour or palette photometrics and a missing
    // photometric tag all give null, and loadTiff then tries the other readers.
    if (bits != 1 || samples != 1 || TIFFIsTiled(tif) || !TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric)
        || (photometric != PHOTOMETRIC_MINISWHITE && photometric != PHOTOMETRIC_MINISBLACK))
        return {};

    QImage out(int(width), int(height), QImage::Format_Mono);
    if (out.isNull())
        throw Error(Kind::TooLarge, source, page, QStringLiteral("not enough memory for the page"));
    const QRgb black = qRgb(0, 0, 0), white = qRgb(255, 255, 255);
    // Format_Mono takes the first pixel from the highest bit of each byte, so decoded rows are
    // copied unchanged; only the meaning of bit 0 differs: white for MINISWHITE, black for
    // MINISBLACK.
    out.setColorTable(photometric == PHOTOMETRIC_MINISWHITE ? QList<QRgb>{white, black} : QList<QRgb>{black, white});

    uint32_t rowsPerStrip = height;
    TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
    // A zero would keep the loop below from advancing, and a value above the height would size the
    // buffer past the page; the clamp keeps it in 1..height.
    rowsPerStrip = std::clamp<uint32_t>(rowsPerStrip, 1, height);
    const tmsize_t rowBytes = TIFFScanlineSize(tif);
    // A row of 1700 pixels needs 213 bytes. The decoded row must be at least that long, or the
    // copy below would read past it.
    const std::size_t lineBytes = (std::size_t(width) + 7) / 8;
    if (rowBytes < tmsize_t(lineBytes))
        throw doc.damaged(page, "bad row size");
    // One buffer sized for a full strip, reused for every strip; rows in it are rowBytes apart,
    // while only lineBytes of each go into the image.
    std::vector<unsigned char> strip(std::size_t(rowBytes) * rowsPerStrip);
    // With height 2200 and 64 rows per strip, top runs 0, 64, ... 2176, and the last strip holds
    // 24 rows; anything other than exactly that many bytes counts as damage.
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

// Samples as a page stores them, converted here: grey, palette and RGB pages of any integer depth
// up to 16 bits and of 32 bits, and floating-point samples (16, 32 or 64 bits, 0 to 1 unless the
// page names its range), in strips or tiles, one plane or one per sample. libtiff's RGBA
// interface reads RGB of 8 and 16 bits only and no floating point; the 8- and 16-bit pages and
// every other kind are left to it (null comes back).
class SampleReader {
public:
    // Holds references to the document, the limits and the source name, which therefore have to
    // outlive the reader; loadTiff builds one as a temporary for a single read().
    SampleReader(const Document &doc, int page, uint32_t width, uint32_t height, const Limits &limits,
                 const QString &source)
        : m_doc(doc), m_tif(doc.tif()), m_page(page), m_width(width), m_height(height), m_limits(limits),
          m_source(source)
    {
    }

    // Reads the page's tags and returns null for pages left to the RGBA path; otherwise it decodes
    // strips or tiles band by band into per-plane buffers and converts each pixel through sample()
    // and pixel().
    QImage read()
    {
        uint16_t photometric = 0, compression = COMPRESSION_NONE;
        if (!TIFFGetField(m_tif, TIFFTAG_PHOTOMETRIC, &photometric))
            return {};
        TIFFGetFieldDefaulted(m_tif, TIFFTAG_BITSPERSAMPLE, &m_bits);
        TIFFGetFieldDefaulted(m_tif, TIFFTAG_SAMPLESPERPIXEL, &m_samples);
        TIFFGetFieldDefaulted(m_tif, TIFFTAG_SAMPLEFORMAT, &m_format);
        TIFFGetFieldDefaulted(m_tif, TIFFTAG_PLANARCONFIG, &m_planar);
        TIFFGetFieldDefaulted(m_tif, TIFFTAG_COMPRESSION, &compression);
        const bool grey = photometric == PHOTOMETRIC_MINISBLACK || photometric == PHOTOMETRIC_MINISWHITE;
        // Only RGB has three colour channels; grey and palette have one. Samples beyond those are
        // extra, and the first of them may be alpha.
        m_channels = photometric == PHOTOMETRIC_RGB ? 3 : 1;
        const bool isFloat = m_format == SAMPLEFORMAT_IEEEFP;
        // Refused here: other photometrics such as YCbCr or CMYK, JPEG-compressed pages, fewer
        // samples than the photometric needs, and more than 16 samples.
        if (!(grey || photometric == PHOTOMETRIC_RGB || photometric == PHOTOMETRIC_PALETTE)
            || compression == COMPRESSION_JPEG || compression == COMPRESSION_OJPEG || m_samples < m_channels
            || m_samples > 16)
            return {};
        // Integers of 4, 12 or 32 bits are read here; 8 and 16 bits, 17 to 31 bits and signed
        // samples return null. Floats must be 16, 32 or 64 bits and never palette.
        if (isFloat ? ((m_bits != 16 && m_bits != 32 && m_bits != 64) || photometric == PHOTOMETRIC_PALETTE)
                    : ((m_format != SAMPLEFORMAT_UINT && m_format != SAMPLEFORMAT_VOID) || m_bits == 0
                       || (m_bits > 16 && m_bits != 32) || m_bits == 8 || m_bits == 16))
            return {};   // 8 and 16 bits: libtiff's
        // Leaves out 32-bit palette pages, so preparePalette sizes a table of at most 65536
        // entries.
        if (photometric == PHOTOMETRIC_PALETTE && m_bits > 16)
            return {};

        uint16_t extraCount = 0;
        uint16_t *extraKinds = nullptr;
        TIFFGetFieldDefaulted(m_tif, TIFFTAG_EXTRASAMPLES, &extraCount, &extraKinds);
        // Only the first extra sample counts, and only when the page has more samples than colour
        // channels; its value sits at index m_channels of each pixel.
        const int alphaKind = extraCount > 0 && extraKinds && m_samples > m_channels ? extraKinds[0] : EXTRASAMPLE_UNSPECIFIED;
        const bool alpha = alphaKind == EXTRASAMPLE_ASSOCALPHA || alphaKind == EXTRASAMPLE_UNASSALPHA;
        // Must run before any sample() call, which reads the float range or the level table
        // prepared here.
        prepareLevels(isFloat);
        if (photometric == PHOTOMETRIC_PALETTE && !preparePalette())
            throw m_doc.damaged(m_page, "the palette is missing");

        // Associated alpha is already multiplied into the colours and goes to the premultiplied
        // format; unassociated alpha maps to plain ARGB32.
        QImage out(int(m_width), int(m_height),
                   !alpha ? QImage::Format_RGB32
                          : alphaKind == EXTRASAMPLE_ASSOCALPHA ? QImage::Format_ARGB32_Premultiplied : QImage::Format_ARGB32);
        if (out.isNull())
            throw Error(Kind::TooLarge, m_source, m_page, QStringLiteral("not enough memory for the page"));

        // With separate planes each sample has its own strips or tiles and its own band buffer;
        // with one sample the planar setting makes no difference.
        const bool separate = m_planar == PLANARCONFIG_SEPARATE && m_samples > 1;
        const int planes = separate ? m_samples : 1;
        const int perPlane = separate ? 1 : m_samples;
        const bool tiled = TIFFIsTiled(m_tif);
        // bandRows is the number of rows decoded per step: the tile length for tiled pages,
        // RowsPerStrip otherwise, and the whole height when neither is given.
        uint32_t bandRows = m_height, tileWidth = 0;
        if (tiled) {
            TIFFGetField(m_tif, TIFFTAG_TILEWIDTH, &tileWidth);
            TIFFGetField(m_tif, TIFFTAG_TILELENGTH, &bandRows);
            if (tileWidth == 0 || bandRows == 0)
                throw m_doc.damaged(m_page, "the page has no tile size");
        } else {
            TIFFGetFieldDefaulted(m_tif, TIFFTAG_ROWSPERSTRIP, &bandRows);
        }
        // Clamped to 1..height: a zero would never advance top, and more than the height would
        // oversize the band.
        bandRows = std::clamp<uint32_t>(bandRows, 1, m_height);
        // The row of one plane across the whole page, as the strips hold it.
        const std::uint64_t rowBits = std::uint64_t(m_width) * uint64_t(perPlane) * m_bits;
        const std::size_t rowBytes = std::size_t((rowBits + 7) / 8);
        // Width 4000 with 3 contiguous 12-bit samples gives 144000 bits, so 18000 bytes per row;
        // 64 rows make 1,152,000 bytes, far under four bytes per allowed pixel plus 1 MiB.
        const std::uint64_t bandBytes = std::uint64_t(rowBytes) * bandRows * uint64_t(planes);
        if (bandBytes > std::uint64_t(m_limits.maxPixels) * 4 + (1u << 20))
            throw Error(Kind::TooLarge, m_source, m_page, QStringLiteral("the page's strips are larger than a page may be"));
        std::vector<std::vector<unsigned char>> band(std::size_t(planes), std::vector<unsigned char>(rowBytes * bandRows));
        std::vector<unsigned char> tile;
        if (tiled)
            tile.resize(std::size_t(TIFFTileSize(m_tif)));
        // Bytes in one row of a decoded tile; rows in the tile buffer are this far apart.
        const tmsize_t tileRowBytes = tiled ? TIFFTileRowSize(m_tif) : 0;

        std::vector<std::uint32_t> values(static_cast<std::size_t>(m_samples));
        for (uint32_t top = 0; top < m_height; top += bandRows) {
            const uint32_t rows = std::min(bandRows, m_height - top);
            for (int plane = 0; plane < planes; ++plane) {
                unsigned char *dest = band[std::size_t(plane)].data();
                if (!tiled) {
                    // The sample argument of TIFFComputeStrip picks the plane's strips; the last
                    // band may be short, so want shrinks with rows.
                    const tmsize_t want = tmsize_t(rowBytes) * tmsize_t(rows);
                    if (TIFFReadEncodedStrip(m_tif, TIFFComputeStrip(m_tif, top, uint16_t(plane)), dest, want) != want)
                        throw m_doc.damaged(m_page, "cannot decode the page");
                    continue;
                }
                for (uint32_t left = 0; left < m_width; left += tileWidth) {
                    // Each tile decodes to full tile size, rows below the page's last row
                    // included; only the first rows of it are copied.
                    if (TIFFReadEncodedTile(m_tif, TIFFComputeTile(m_tif, left, top, 0, uint16_t(plane)), tile.data(),
                                            tmsize_t(tile.size())) < 0)
                        throw m_doc.damaged(m_page, "cannot decode the page");
                    // Tiles are a multiple of 16 pixels wide: each starts on a whole byte of the row.
                    const std::size_t at = std::size_t(std::uint64_t(left) * uint64_t(perPlane) * m_bits / 8);
                    // The rightmost tile may reach past the page. For one 4-bit sample and width
                    // 100, rowBytes is 50, and a 64-pixel tile has 32 bytes per row; the second
                    // tile starts at byte 32 and copies only 18.
                    const std::size_t n = std::min<std::size_t>(std::size_t(tileRowBytes), rowBytes - at);
                    for (uint32_t r = 0; r < rows; ++r)
                        std::memcpy(dest + r * rowBytes + at, tile.data() + std::size_t(r) * std::size_t(tileRowBytes), n);
                }
            }
            for (uint32_t r = 0; r < rows; ++r) {
                auto *line = reinterpret_cast<QRgb *>(out.scanLine(int(top + r)));
                for (uint32_t x = 0; x < m_width; ++x) {
                    for (int k = 0; k < m_samples; ++k) {
                        const int plane = separate ? k : 0;
                        // Contiguous: sample k of pixel x is the (x * samples + k)-th in plane 0;
                        // separate: the x-th in plane k. With 3 samples, pixel 5's green is index
                        // 16.
                        const std::uint64_t index = separate ? x : std::uint64_t(x) * uint64_t(m_samples) + uint64_t(k);
                        // The first sample of a palette page is kept raw as a palette index; every
                        // other sample is scaled to 0..255.
                        values[std::size_t(k)] = sample(band[std::size_t(plane)].data() + r * rowBytes, index,
                                                        k == 0 && photometric == PHOTOMETRIC_PALETTE);
                    }
                    line[x] = pixel(values, photometric, alpha, alphaKind == EXTRASAMPLE_ASSOCALPHA);
                }
            }
        }
        return out;
    }

private:
    const Document &m_doc;
    TIFF *m_tif;
    int m_page;
    uint32_t m_width, m_height;
    const Limits &m_limits;
    const QString &m_source;
    // Overwritten by read() from the page's tags before sample() or pixel() use them.
    uint16_t m_bits = 1, m_samples = 1, m_format = SAMPLEFORMAT_UINT, m_planar = PLANARCONFIG_CONTIG;
    // 3 for RGB, 1 otherwise; also the index of the alpha sample in each pixel's values.
    int m_channels = 1;
    double m_min = 0, m_scale = 255;   // a float sample's range onto 0..255
    std::vector<std::uint8_t> m_levels;   // an integer sample of up to 16 bits onto 0..255
    std::vector<QRgb> m_palette;

    // Floats get a linear map, and integers of up to 16 bits get a lookup table; 32-bit integers
    // need neither and are scaled in sample() itself.
    void prepareLevels(bool isFloat)
    {
        if (isFloat) {
            double low = 0, high = 1, givenLow = 0, givenHigh = 0;
            // The page's SMinSampleValue and SMaxSampleValue replace 0..1 only when both are
            // present, finite and more than 1e-12 apart, which keeps the division below finite.
            if (TIFFGetField(m_tif, TIFFTAG_SMINSAMPLEVALUE, &givenLow) && TIFFGetField(m_tif, TIFFTAG_SMAXSAMPLEVALUE, &givenHigh)
                && std::isfinite(givenLow) && std::isfinite(givenHigh) && givenHigh - givenLow > 1e-12) {
                low = givenLow;
                high = givenHigh;
            }
            m_min = low;
            // With the range -1..1, m_min is -1 and m_scale 127.5, so a sample of 0 maps to 127.5
            // and rounds to 128.
            m_scale = 255 / (high - low);
            return;
        }
        if (m_bits <= 16) {
            // Each level v maps to round(v * 255 / max): with 4 bits max is 15, 7 becomes (1785 +
            // 7) / 15 = 119, and 15 becomes 255. A 12-bit page gets 4096 entries.
            const std::uint32_t max = (1u << m_bits) - 1;
            m_levels.resize(std::size_t(max) + 1);
            for (std::uint32_t v = 0; v <= max; ++v)
                m_levels[v] = std::uint8_t((std::uint64_t(v) * 255 + max / 2) / max);
        }
    }

    // Builds m_palette from the ColorMap tag, one entry for each of the 2 to the power m_bits
    // indexes; false when the tag or any channel is missing.
    bool preparePalette()
    {
        uint16_t *red = nullptr, *green = nullptr, *blue = nullptr;
        if (!TIFFGetField(m_tif, TIFFTAG_COLORMAP, &red, &green, &blue) || !red || !green || !blue)
            return false;
        const std::size_t n = std::size_t(1) << m_bits;
        // Some writers store 8-bit entries where 16 are due.
        bool eight = true;
        // Entries are taken as 8-bit only when every red, green and blue value is below 256;
        // otherwise the top byte of each is kept, so 0xFF00 becomes 255.
        for (std::size_t i = 0; i < n && eight; ++i)
            eight = red[i] < 256 && green[i] < 256 && blue[i] < 256;
        const int shift = eight ? 0 : 8;
        m_palette.resize(n);
        for (std::size_t i = 0; i < n; ++i)
            m_palette[i] = qRgb(red[i] >> shift, green[i] >> shift, blue[i] >> shift);
        return true;
    }

    // Sample `index` of a row on 0..255, or as it is stored (a palette index).
    std::uint32_t sample(const unsigned char *row, std::uint64_t index, bool raw) const
    {
        // Float samples are m_bits / 8 bytes each and are copied out with memcpy, since a row
        // gives no alignment for them.
        if (m_format == SAMPLEFORMAT_IEEEFP) {
            const unsigned char *at = row + index * (m_bits / 8);
            double f = 0;
            if (m_bits == 16) {
                qfloat16 h;
                std::memcpy(&h, at, 2);
                f = float(h);
            } else if (m_bits == 32) {
                float x;
                std::memcpy(&x, at, 4);
                f = x;
            } else {
                std::memcpy(&f, at, 8);
            }
            const double v = (f - m_min) * m_scale;
            // NaN fails v > 0 and gives 0, and 255 or more gives 255; otherwise the value is
            // rounded, so 0.5 in the default range gives 127.5 and then 128.
            return !(v > 0) ? 0 : v >= 255 ? 255 : std::uint32_t(v + 0.5);
        }
        // 32-bit integers are scaled as round(v * 255 / 0xFFFFFFFF): 0xFFFFFFFF gives 255 and
        // 0x80000000 gives 128.
        if (m_bits == 32) {
            std::uint32_t v;
            std::memcpy(&v, row + index * 4, 4);
            return raw ? v : std::uint32_t((std::uint64_t(v) * 255 + 0x7FFFFFFF) / 0xFFFFFFFF);
        }
        // Packed samples, first bit the highest.
        const std::uint64_t bit = index * m_bits;
        // With 12-bit samples, index 2 starts at bit 24 (byte 3, offset 0), so two bytes are read
        // and shifted right by 4; index 3 starts at bit 36 (byte 4, offset 4) and needs no shift.
        const std::size_t byte = std::size_t(bit / 8);
        const int offset = int(bit % 8);
        const int bytes = (offset + m_bits + 7) / 8;
        std::uint32_t chunk = 0;
        for (int i = 0; i < bytes; ++i)
            chunk = chunk << 8 | row[byte + std::size_t(i)];
        // The mask keeps m_bits low bits, so v never exceeds the last index of m_levels, which has
        // 2 to the power m_bits entries.
        const std::uint32_t v = (chunk >> (bytes * 8 - offset - m_bits)) & ((1u << m_bits) - 1);
        return raw ? v : m_levels[v];
    }

    // Combines one pixel's samples into a QRgb: a palette lookup, RGB as given, or grey copied to
    // all three; alpha comes from the first extra sample when there is one.
    QRgb pixel(const std::vector<std::uint32_t> &v, uint16_t photometric, bool alpha, bool associated) const
    {
        int r, g, b;
        if (photometric == PHOTOMETRIC_PALETTE) {
            // An index past the table gives black rather than a read beyond it.
            const QRgb c = v[0] < m_palette.size() ? m_palette[v[0]] : qRgb(0, 0, 0);
            r = qRed(c), g = qGreen(c), b = qBlue(c);
        } else if (photometric == PHOTOMETRIC_RGB) {
            r = int(v[0]), g = int(v[1]), b = int(v[2]);
        } else {
            // MINISWHITE stores 0 as white, so the scaled value is inverted: 0 becomes 255.
            r = g = b = photometric == PHOTOMETRIC_MINISWHITE ? 255 - int(v[0]) : int(v[0]);
        }
        const int a = alpha ? int(v[std::size_t(m_channels)]) : 255;
        // Premultiplied pixels may not have a colour above alpha; clamping keeps a pixel valid
        // when the stored values exceed it.
        if (associated)
            r = std::min(r, a), g = std::min(g, a), b = std::min(b, a);
        return qRgba(r, g, b, a);
    }
};

// Reads pages the other two readers refuse: libtiff's RGBA interface decodes into the QImage's own
// memory, and each packed pixel is then rearranged into a QRgb in place.
QImage readRgba(const Document &doc, int page, uint32_t width, uint32_t height, int orientation,
                const QString &source)
{
    TIFF *tif = doc.tif();
    uint16_t extraCount = 0;
    uint16_t *extraKinds = nullptr;
    TIFFGetFieldDefaulted(tif, TIFFTAG_EXTRASAMPLES, &extraCount, &extraKinds);
    QImage::Format format = QImage::Format_RGB32;
    // Any first extra sample is taken as alpha: associated gives the premultiplied format, any
    // other kind plain ARGB32.
    if (extraCount > 0 && extraKinds)
        format = extraKinds[0] == EXTRASAMPLE_ASSOCALPHA ? QImage::Format_ARGB32_Premultiplied : QImage::Format_ARGB32;

    QImage out(int(width), int(height), format);
    if (out.isNull())
        throw Error(Kind::TooLarge, source, page, QStringLiteral("not enough memory for the page"));
    // 32-bit pixels make every scan line exactly width words long, as libtiff's raster is.
    // Asking for the page's own orientation gives the rows in stored order, first row on top.
    auto *raster = reinterpret_cast<uint32_t *>(out.bits());
    TIFFRGBAImage reader;
    char why[1024] = {};
    // TIFFRGBAImageOK fills why when the interface cannot handle the page at all; such pages are
    // reported as unsupported rather than damaged.
    if (!TIFFRGBAImageOK(tif, why) || !TIFFRGBAImageBegin(&reader, tif, 1, why))
        throw Error(Kind::Unsupported, source, page, QStringLiteral("unsupported TIFF: %1").arg(QString::fromUtf8(why)));
    reader.req_orientation = uint16_t(orientation);
    // Returns 0 on failure; TIFFRGBAImageEnd releases the reader's resources either way, before
    // the result is checked.
    const int read = TIFFRGBAImageGet(&reader, raster, width, height);
    TIFFRGBAImageEnd(&reader);
    if (!read)
        throw doc.damaged(page, "cannot decode the page");
    const std::size_t count = std::size_t(width) * height;
    // libtiff packs red in the lowest byte and alpha in the highest; TIFFGetR, G, B and A unpack
    // that, and qRgba repacks it in Qt's order.
    for (std::size_t i = 0; i < count; ++i) {
        const uint32_t p = raster[i];
        raster[i] = qRgba(int(TIFFGetR(p)), int(TIFFGetG(p)), int(TIFFGetB(p)), int(TIFFGetA(p)));
    }
    return out;
}

}  // namespace

// Opens the data only to count its directories; throws when the header cannot be read or there are
// no pages.
int tiffPageCount(const QByteArray &data, const Limits &limits, const QString &source)
{
    return Document(data, limits, source).pageCount();
}

// Bits per sample of one zero-based page, 1 when the tag is absent; an index outside 0..pages-1
// throws NoSuchPage.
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

// Decodes one zero-based page into a QImage turned upright by its orientation tag, trying the
// readers from most specific to most general.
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
    // Checked against the limits before any reader allocates a page-sized image.
    checkSize(width, height, limits, source, page);

    uint16_t orientation = ORIENTATION_TOPLEFT;
    TIFFGetFieldDefaulted(tif, TIFFTAG_ORIENTATION, &orientation);
    // Values outside 1..8 are treated as TOPLEFT, so upright() leaves the image as it is.
    if (orientation < ORIENTATION_TOPLEFT || orientation > ORIENTATION_LEFTBOT)
        orientation = ORIENTATION_TOPLEFT;

    // Each reader returns null for pages it does not handle; readRgba never does, since it either
    // throws or returns the page.
    QImage out = readBilevel(doc, page, width, height, source);
    if (out.isNull())
        out = SampleReader(doc, page, width, height, limits, source).read();
    if (out.isNull())
        out = readRgba(doc, page, width, height, orientation, source);
    // The resolution is set on the stored image so that upright() can swap X and Y for the
    // quarter-turn cases.
    keepResolution(tif, out);
    return upright(std::move(out), orientation);
}

}  // namespace image::detail
