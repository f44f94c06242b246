// Small pictures made on the spot, in every format the loader reads. Each holds the same
// pattern so a test can check pixels: the left half red, the right half blue.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <cstdint>
#include <functional>

namespace imagetest {

QImage pattern(int width, int height);
bool isRed(QRgb c);
bool isBlue(QRgb c);

// Through Qt's writers: "png", "bmp", "jpeg".
QByteArray encodeWithQt(const QImage &image, const char *format);
// A 1 x 1 red GIF, byte for byte (Qt has no GIF writer).
QByteArray tinyGif();
// Through OpenJPEG, lossless; codestream = bare .j2k instead of a .jp2 file.
QByteArray encodeJpeg2000(const QImage &image, bool codestream, const QString &scratchFile);
// A JPEG 2000 picture built component by component through OpenJPEG, lossless.
struct Jpeg2000Parts {
    int width = 40, height = 20;
    int components = 3;
    // A component's sample at (x, y) of its own grid.
    std::function<int(int component, int x, int y)> value{};
    int chromaStep = 1;        // components 1 and 2 hold one sample per step x step pixels
    bool codestream = false;   // bare .j2k: no colour box at all
    int enumcs = 0;            // written into the colour box in place of OpenJPEG's choice
    int colourSpace = 1;       // OpenJPEG's OPJ_COLOR_SPACE for the image
    bool lastIsAlpha = false;  // marks the last component as opacity
    QByteArray icc{};          // an embedded profile
};
QByteArray encodeJpeg2000(const Jpeg2000Parts &parts, const QString &scratchFile);
// One TIFF page holding `upright` as a file with orientation tag `orientation` (1 to 8) stores
// it: rows and columns turned and mirrored so that a reader applying the tag sees `upright`.
// Bilevel: 1-bit (black where the picture is darker than mid grey) with the given photometric
// (0 white is zero, 1 black is zero) and compression, `rowsPerStrip` rows to a strip; else
// 8-bit RGB. Resolution 204 x 98 dpi as the stored rows and columns go.
struct TiffPage {
    int orientation = 1;
    bool bilevel = false;
    int photometric = 0;
    int compression = 1;
    int rowsPerStrip = 0;   // 0: one strip
};
QByteArray orientedTiff(const QImage &upright, const TiffPage &page, const QString &scratchFile);
// Two pages through libtiff: page 1 is `first` as 8-bit RGB, page 2 a 1-bit G4 fax page of
// 64 x 32 at 204 x 98 dpi, black in its top half.
QByteArray twoPageTiff(const QImage &first, const QString &scratchFile);
// A bitmap of bit-field pixels, made byte by byte: `headerSize` 40 (masks after the header for
// BITFIELDS 3 and ALPHABITFIELDS 6), 52, 56, 108 or 124 (masks inside), 16 or 32 bits a pixel,
// compression 0 (the default layouts), 3 or 6. Each pixel's colour goes into the masks' fields;
// the masks are written as given (alpha only where the header or compression has room for it).
struct BitFieldBmp {
    int headerSize = 40;
    int bits = 32;
    int compression = 3;
    std::uint32_t red = 0xFF0000, green = 0xFF00, blue = 0xFF, alpha = 0;
    bool topDown = false;
};
QByteArray bitFieldBmp(const QImage &picture, const BitFieldBmp &layout);
// A TIFF page of any depth, written through libtiff as raw samples: the picture's channels
// (grey: its grey level; palette: index 1 for red pixels, 2 for the rest, the palette holding
// black, red, blue) scaled to `bits`, or 0..1 floats; an alpha channel from the picture's
// when `alpha` is an EXTRASAMPLE kind; in strips of 3 rows or 16 x 16 tiles, one plane or one
// per sample.
struct DepthTiff {
    int photometric = 2;   // PHOTOMETRIC_RGB
    int bits = 8;
    bool isFloat = false;
    bool separate = false;
    bool tiled = false;
    int alpha = -1;   // none
};
QByteArray depthTiff(const QImage &picture, const DepthTiff &page, const QString &scratchFile);
// An uncompressed 8-bit grey TIFF whose header claims width x height, with one strip of
// `dataBytes` bytes.
QByteArray handMadeTiff(std::uint32_t width, std::uint32_t height, std::uint32_t dataBytes);

}  // namespace imagetest
