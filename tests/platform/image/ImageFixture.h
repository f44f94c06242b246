// Small pictures made on the spot, in every format the loader reads. Each holds the same
// pattern so a test can check pixels: the left half red, the right half blue.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <cstdint>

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
// Two pages through libtiff: page 1 is `first` as 8-bit RGB, page 2 a 1-bit G4 fax page of
// 64 x 32 at 204 x 98 dpi, black in its top half.
QByteArray twoPageTiff(const QImage &first, const QString &scratchFile);
// An uncompressed 8-bit grey TIFF whose header claims width x height, with one strip of
// `dataBytes` bytes.
QByteArray handMadeTiff(std::uint32_t width, std::uint32_t height, std::uint32_t dataBytes);

}  // namespace imagetest
