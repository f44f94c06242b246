// Bilevel scan pages (an LZW page of 7795 x 3122 as a fax program writes it, and a 600-dpi
// A4 page in G4) decoded through the image loader, against libtiff decoding the same strips
// into a plain buffer and against libtiff's RGBA route; prints the median times and the
// loader's ratio to the plain decode.
//   bench_image_scan [SCALE_PERCENT] [ROUNDS]
#include "platform/image/ImageLoader.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <tiffio.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

namespace {

// Lines of "text": short black runs in bands, white between, as a typed page scans.
QByteArray scanPage(const QString &path, uint32_t width, uint32_t height, uint16_t compression)
{
    TIFF *tif = TIFFOpen(QFile::encodeName(path).constData(), "w");
    if (!tif)
        std::abort();
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 1);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, compression);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, compression == COMPRESSION_CCITTFAX4 ? height : 64u);
    std::vector<unsigned char> row((width + 7) / 8);
    std::uint32_t seed = 12345;
    const auto next = [&] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7FFF; };
    std::vector<std::pair<uint32_t, uint32_t>> runs;
    for (uint32_t y = 0; y < height; ++y) {
        if (y % 48 == 0) {
            runs.clear();
            for (uint32_t x = 100; x + 200 < width; x += 20 + next() % 60)
                runs.emplace_back(x, x + 4 + next() % 16);
        }
        std::fill(row.begin(), row.end(), 0);
        if (y % 48 < 28)
            for (const auto &[from, to] : runs)
                for (uint32_t x = from; x < to; ++x)
                    row[x / 8] |= uchar(0x80 >> (x % 8));
        TIFFWriteScanline(tif, row.data(), y, 0);
    }
    TIFFWriteDirectory(tif);
    TIFFClose(tif);
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        std::abort();
    return f.readAll();
}

double medianMs(int rounds, const std::function<void()> &run)
{
    std::vector<double> ms;
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer t;
        t.start();
        run();
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

void plainDecode(const QString &path)
{
    TIFF *tif = TIFFOpen(QFile::encodeName(path).constData(), "r");
    std::vector<unsigned char> buffer(std::size_t(TIFFStripSize(tif)));
    for (tstrip_t s = 0; s < TIFFNumberOfStrips(tif); ++s)
        if (TIFFReadEncodedStrip(tif, s, buffer.data(), tmsize_t(buffer.size())) < 0)
            std::abort();
    TIFFClose(tif);
}

void rgbaDecode(const QString &path)
{
    TIFF *tif = TIFFOpen(QFile::encodeName(path).constData(), "r");
    uint32_t w = 0, h = 0;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h);
    std::vector<uint32_t> raster(std::size_t(w) * h);
    if (!TIFFReadRGBAImageOriented(tif, w, h, raster.data(), ORIENTATION_TOPLEFT, 1))
        std::abort();
    TIFFClose(tif);
}

}  // namespace

int main(int argc, char **argv)
{
    const int percent = argc > 1 ? std::atoi(argv[1]) : 100;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    QTemporaryDir dir;
    struct Page {
        const char *name;
        uint32_t width, height;
        uint16_t compression;
    };
    const Page pages[] = {
        {"LZW fax page", 7795, 3122, COMPRESSION_LZW},
        {"G4 A4 at 600 dpi", 4960, 7016, COMPRESSION_CCITTFAX4},
    };
    for (const Page &p : pages) {
        const uint32_t w = std::max<uint32_t>(64, p.width * uint32_t(percent) / 100);
        const uint32_t h = std::max<uint32_t>(64, p.height * uint32_t(percent) / 100);
        const QString path = dir.filePath(QStringLiteral("page.tif"));
        const QByteArray bytes = scanPage(path, w, h, p.compression);
        const double loader = medianMs(rounds, [&] {
            if (image::load(bytes).format() != QImage::Format_Mono)
                std::abort();
        });
        const double plain = medianMs(rounds, [&] { plainDecode(path); });
        const double rgba = medianMs(rounds, [&] { rgbaDecode(path); });
        std::printf("%-18s %5u x %-5u  loader %8.1f ms  plain decode %8.1f ms  RGBA route %8.1f ms  "
                    "loader/plain %.2f\n",
                    p.name, w, h, loader, plain, rgba, loader / plain);
    }
    return 0;
}
