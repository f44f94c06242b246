// One loader for every picture a claim holds: BMP, PNG, JPEG and GIF through Qt, JPEG 2000
// (.jp2 file or bare .j2k codestream) through OpenJPEG, TIFF (several pages, 1-bit fax pages
// included) through libtiff. The format is told from the first bytes, never from a file name.
//
// Input is not trusted: dimensions are read from the header and checked against the caps
// before any pixel memory is taken, and damaged data throws image::Error instead of
// returning garbage. Pictures other than TIFF have one page (a GIF's first frame). JPEG
// photos and TIFF pages are turned upright by their orientation tag. A TIFF's resolution is
// kept in the image's dots per metre, so a fax page with 204 x 98 dpi prints with its real
// proportions. A bilevel TIFF page comes as a 1-bit image (QImage::Format_Mono, its palette
// saying which bit is black); JPEG 2000 colours (CMYK, YCbCr, CIELab, an embedded profile)
// are converted to sRGB.
//
// Safe to call from any thread (results are QImage, not QPixmap).
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <cstdint>

namespace image {

enum class Format { Unknown, Bmp, Png, Jpeg, Gif, Jpeg2000, Jpeg2000Codestream, Tiff };

struct Limits {
    // Far above any scan or photo (a 600 dpi A4 page is 4960 x 7016); a header that asks for
    // more is taken for damage or an attack.
    int maxSide = 30000;
    std::int64_t maxPixels = 100'000'000;
};

Format detectFormat(const QByteArray &data);

// Number of pages: the TIFF's directories, 1 for every other format. Throws image::Error.
int pageCount(const QByteArray &data, const Limits &limits = {});
int pageCountFile(const QString &path, const Limits &limits = {});

// The bits of one colour channel of page `page` as the file stores them: a TIFF's own value
// (1 for a fax page, 16 for a deep scan), a PNG's bit depth, 1 or 4 for such BMPs, 8 for the
// rest. Throws image::Error.
int bitsPerSample(const QByteArray &data, int page = 0, const Limits &limits = {});

// Decodes page `page` (0-based). Throws image::Error; never returns a null image.
QImage load(const QByteArray &data, int page = 0, const Limits &limits = {});
// The first page, possibly decoded at a reduced scale that keeps both sides at least MinWidth
// (or the whole picture when it is smaller): for pictures that are only shown small.
QImage loadAtLeast(const QByteArray &data, int minWidth, const Limits &limits = {});
QImage loadFile(const QString &path, int page = 0, const Limits &limits = {});

}  // namespace image
