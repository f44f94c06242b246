#include "ImageFixture.h"

#include <QBuffer>
#include <QFile>
#include <openjpeg.h>
#include <tiffio.h>

#include <stdexcept>
#include <vector>

namespace imagetest {

QImage pattern(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, x < width / 2 ? qRgb(255, 0, 0) : qRgb(0, 0, 255));
    return image;
}

bool isRed(QRgb c) { return qRed(c) > 200 && qGreen(c) < 60 && qBlue(c) < 60; }
bool isBlue(QRgb c) { return qBlue(c) > 200 && qGreen(c) < 60 && qRed(c) < 60; }

QByteArray encodeWithQt(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, format, 95))
        throw std::runtime_error("Qt cannot write the test picture");
    return bytes;
}

QByteArray tinyGif()
{
    static const unsigned char gif[] = {
        'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0,   // 1 x 1 screen
        0x80, 0, 0,                                   // global colour table of 2 entries
        0xFF, 0, 0, 0, 0, 0,                          // red, black
        0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0,              // image descriptor
        2, 2, 0x44, 0x01, 0,                          // LZW: clear, index 0, end
        0x3B};
    return QByteArray(reinterpret_cast<const char *>(gif), sizeof gif);
}

QByteArray encodeJpeg2000(const QImage &image, bool codestream, const QString &scratchFile)
{
    const int w = image.width(), h = image.height();
    opj_image_cmptparm_t parts[3] = {};
    for (auto &p : parts) {
        p.dx = p.dy = 1;
        p.w = OPJ_UINT32(w);
        p.h = OPJ_UINT32(h);
        p.prec = 8;
    }
    opj_image_t *img = opj_image_create(3, parts, OPJ_CLRSPC_SRGB);
    img->x1 = OPJ_UINT32(w);
    img->y1 = OPJ_UINT32(h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const QRgb c = image.pixel(x, y);
            img->comps[0].data[y * w + x] = qRed(c);
            img->comps[1].data[y * w + x] = qGreen(c);
            img->comps[2].data[y * w + x] = qBlue(c);
        }
    opj_cparameters_t params;
    opj_set_default_encoder_parameters(&params);
    params.tcp_numlayers = 1;
    params.tcp_rates[0] = 0;   // lossless
    params.cp_disto_alloc = 1;
    params.numresolution = 2;
    opj_codec_t *codec = opj_create_compress(codestream ? OPJ_CODEC_J2K : OPJ_CODEC_JP2);
    const QByteArray path = QFile::encodeName(scratchFile);
    opj_stream_t *stream = opj_stream_create_default_file_stream(path.constData(), OPJ_FALSE);
    const bool ok = opj_setup_encoder(codec, &params, img) && opj_start_compress(codec, img, stream)
                    && opj_encode(codec, stream) && opj_end_compress(codec, stream);
    opj_stream_destroy(stream);
    opj_destroy_codec(codec);
    opj_image_destroy(img);
    if (!ok)
        throw std::runtime_error("OpenJPEG cannot write the test picture");
    QFile f(scratchFile);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

QByteArray twoPageTiff(const QImage &first, const QString &scratchFile)
{
    TIFF *tif = TIFFOpen(QFile::encodeName(scratchFile).constData(), "w");
    if (!tif)
        throw std::runtime_error("libtiff cannot write the test picture");
    const uint32_t w = uint32_t(first.width()), h = uint32_t(first.height());
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, w);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, h);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, h);
    std::vector<unsigned char> row(w * 3);
    for (uint32_t y = 0; y < h; ++y) {
        for (uint32_t x = 0; x < w; ++x) {
            const QRgb c = first.pixel(int(x), int(y));
            row[x * 3] = uchar(qRed(c));
            row[x * 3 + 1] = uchar(qGreen(c));
            row[x * 3 + 2] = uchar(qBlue(c));
        }
        TIFFWriteScanline(tif, row.data(), y, 0);
    }
    TIFFWriteDirectory(tif);

    const uint32_t fw = 64, fh = 32;
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, fw);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, fh);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 1);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
    TIFFSetField(tif, TIFFTAG_FILLORDER, FILLORDER_MSB2LSB);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, fh);
    TIFFSetField(tif, TIFFTAG_XRESOLUTION, 204.0f);
    TIFFSetField(tif, TIFFTAG_YRESOLUTION, 98.0f);
    TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    std::vector<unsigned char> bits(fw / 8);
    for (uint32_t y = 0; y < fh; ++y) {
        std::fill(bits.begin(), bits.end(), y < fh / 2 ? 0xFF : 0x00);   // 1 is black here
        TIFFWriteScanline(tif, bits.data(), y, 0);
    }
    TIFFWriteDirectory(tif);
    TIFFClose(tif);
    QFile f(scratchFile);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

QByteArray handMadeTiff(std::uint32_t width, std::uint32_t height, std::uint32_t dataBytes)
{
    QByteArray b("II*\0", 4);
    const auto u16 = [&](uint16_t v) { b.append(char(v & 0xFF)).append(char(v >> 8)); };
    const auto u32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) b.append(char((v >> (8 * i)) & 0xFF)); };
    const auto entry = [&](uint16_t tag, uint16_t type, uint32_t value) {
        u16(tag); u16(type); u32(1);
        if (type == 3) { u16(uint16_t(value)); u16(0); } else u32(value);
    };
    const uint16_t entries = 8;
    const uint32_t dataAt = 8 + 2 + entries * 12 + 4;
    u32(8);
    u16(entries);
    entry(256, 4, width);
    entry(257, 4, height);
    entry(258, 3, 8);          // bits per sample
    entry(259, 3, 1);          // no compression
    entry(262, 3, 1);          // black is zero
    entry(273, 4, dataAt);     // strip offset
    entry(278, 4, height);     // rows per strip
    entry(279, 4, dataBytes);  // strip byte count
    u32(0);
    b.append(QByteArray(int(dataBytes), char(0x80)));
    return b;
}

}  // namespace imagetest
