#include "ImageFixture.h"

#include <QBuffer>
#include <QFile>
#include <openjpeg.h>
#include <tiffio.h>

#include <cstring>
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
    Jpeg2000Parts parts;
    parts.width = image.width();
    parts.height = image.height();
    parts.codestream = codestream;
    parts.value = [&](int component, int x, int y) {
        const QRgb c = image.pixel(x, y);
        return component == 0 ? qRed(c) : component == 1 ? qGreen(c) : qBlue(c);
    };
    return encodeJpeg2000(parts, scratchFile);
}

namespace {

QByteArray readBack(const QString &scratchFile)
{
    QFile f(scratchFile);
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read the test picture back");
    return f.readAll();
}

}  // namespace

QByteArray encodeJpeg2000(const Jpeg2000Parts &parts, const QString &scratchFile)
{
    std::vector<opj_image_cmptparm_t> params(std::size_t(parts.components));
    for (int i = 0; i < parts.components; ++i) {
        const int step = i == 1 || i == 2 ? parts.chromaStep : 1;
        auto &p = params[std::size_t(i)];
        p = {};
        p.dx = p.dy = OPJ_UINT32(step);
        p.w = OPJ_UINT32((parts.width + step - 1) / step);
        p.h = OPJ_UINT32((parts.height + step - 1) / step);
        p.prec = 8;
    }
    opj_image_t *img = opj_image_create(OPJ_UINT32(parts.components), params.data(), OPJ_COLOR_SPACE(parts.colourSpace));
    img->x1 = OPJ_UINT32(parts.width);
    img->y1 = OPJ_UINT32(parts.height);
    for (int i = 0; i < parts.components; ++i) {
        opj_image_comp_t &c = img->comps[i];
        for (OPJ_UINT32 y = 0; y < c.h; ++y)
            for (OPJ_UINT32 x = 0; x < c.w; ++x)
                c.data[y * c.w + x] = parts.value(i, int(x), int(y));
    }
    if (parts.lastIsAlpha)
        img->comps[parts.components - 1].alpha = 1;
    opj_cparameters_t cp;
    opj_set_default_encoder_parameters(&cp);
    cp.tcp_numlayers = 1;
    cp.tcp_rates[0] = 0;   // lossless
    cp.cp_disto_alloc = 1;
    cp.numresolution = 2;
    cp.tcp_mct = 0;        // the components go in as they are
    opj_codec_t *codec = opj_create_compress(parts.codestream ? OPJ_CODEC_J2K : OPJ_CODEC_JP2);
    const QByteArray path = QFile::encodeName(scratchFile);
    opj_stream_t *stream = opj_stream_create_default_file_stream(path.constData(), OPJ_FALSE);
    const bool ok = opj_setup_encoder(codec, &cp, img) && opj_start_compress(codec, img, stream)
                    && opj_encode(codec, stream) && opj_end_compress(codec, stream);
    opj_stream_destroy(stream);
    opj_destroy_codec(codec);
    opj_image_destroy(img);
    if (!ok)
        throw std::runtime_error("OpenJPEG cannot write the test picture");
    QByteArray bytes = readBack(scratchFile);
    if (parts.enumcs != 0) {
        // The colour box: length, "colr", method 1 (enumerated), precedence, approximation,
        // then the colour space number.
        const qsizetype at = bytes.indexOf("colr");
        if (at < 0 || bytes[at + 4] != 1)
            throw std::runtime_error("no enumerated colour box to change");
        for (int i = 0; i < 4; ++i)
            bytes[at + 7 + i] = char((std::uint32_t(parts.enumcs) >> (24 - 8 * i)) & 0xFF);
    }
    if (!parts.icc.isEmpty()) {
        // OpenJPEG writes no profile, so the colour box is replaced by one of method 2 (a
        // profile follows), and the header box that holds it grows by the difference.
        const qsizetype at = bytes.indexOf("colr") - 4;
        const qsizetype header = bytes.indexOf("jp2h") - 4;
        if (at < 0 || header < 0 || header > at)
            throw std::runtime_error("no colour box to replace");
        const auto be32 = [](std::uint32_t v) {
            QByteArray b(4, '\0');
            for (int i = 0; i < 4; ++i)
                b[i] = char((v >> (24 - 8 * i)) & 0xFF);
            return b;
        };
        const auto read32 = [&](qsizetype pos) {
            std::uint32_t v = 0;
            for (int i = 0; i < 4; ++i)
                v = (v << 8) | std::uint8_t(bytes[pos + i]);
            return v;
        };
        const std::uint32_t oldLength = read32(at);
        const QByteArray box = be32(std::uint32_t(8 + 3 + parts.icc.size())) + "colr" + QByteArray("\x02\x00\x00", 3) + parts.icc;
        const std::uint32_t headerLength = read32(header) - oldLength + std::uint32_t(box.size());
        bytes.replace(at, qsizetype(oldLength), box);
        bytes.replace(header, 4, be32(headerLength));
    }
    return bytes;
}

QByteArray orientedTiff(const QImage &upright, const TiffPage &page, const QString &scratchFile)
{
    const int o = page.orientation;
    const bool swapped = o >= 5;
    const int w = swapped ? upright.height() : upright.width();   // stored columns
    const int h = swapped ? upright.width() : upright.height();   // stored rows
    // Where stored column c of row r shows, as the tag defines it.
    const auto shown = [&](int c, int r) -> QPoint {
        switch (o) {
        case 2: return {w - 1 - c, r};
        case 3: return {w - 1 - c, h - 1 - r};
        case 4: return {c, h - 1 - r};
        case 5: return {r, c};
        case 6: return {h - 1 - r, c};
        case 7: return {h - 1 - r, w - 1 - c};
        case 8: return {r, w - 1 - c};
        default: return {c, r};
        }
    };
    TIFF *tif = TIFFOpen(QFile::encodeName(scratchFile).constData(), "w");
    if (!tif)
        throw std::runtime_error("libtiff cannot write the test picture");
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(w));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(h));
    TIFFSetField(tif, TIFFTAG_ORIENTATION, uint16_t(o));
    TIFFSetField(tif, TIFFTAG_COMPRESSION, uint16_t(page.compression));
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, uint32_t(page.rowsPerStrip > 0 ? page.rowsPerStrip : h));
    TIFFSetField(tif, TIFFTAG_XRESOLUTION, 204.0f);
    TIFFSetField(tif, TIFFTAG_YRESOLUTION, 98.0f);
    TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    if (page.bilevel) {
        TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 1);
        TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, uint16_t(page.photometric));
    } else {
        TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3);
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    }
    std::vector<unsigned char> row(std::size_t(page.bilevel ? (w + 7) / 8 : w * 3));
    for (int r = 0; r < h; ++r) {
        std::fill(row.begin(), row.end(), 0);
        for (int c = 0; c < w; ++c) {
            const QRgb px = upright.pixel(shown(c, r));
            if (page.bilevel) {
                const bool black = qGray(px) < 128;
                if (black == (page.photometric == PHOTOMETRIC_MINISWHITE))
                    row[std::size_t(c / 8)] |= uchar(0x80 >> (c % 8));
            } else {
                row[std::size_t(c * 3)] = uchar(qRed(px));
                row[std::size_t(c * 3 + 1)] = uchar(qGreen(px));
                row[std::size_t(c * 3 + 2)] = uchar(qBlue(px));
            }
        }
        if (TIFFWriteScanline(tif, row.data(), uint32_t(r), 0) < 0)
            throw std::runtime_error("libtiff cannot write the test picture");
    }
    TIFFWriteDirectory(tif);
    TIFFClose(tif);
    return readBack(scratchFile);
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

QByteArray bitFieldBmp(const QImage &picture, const BitFieldBmp &layout)
{
    const int w = picture.width(), h = picture.height();
    const int rowBytes = (w * layout.bits + 31) / 32 * 4;
    const bool masksAfter = layout.headerSize == 40 && layout.compression != 0;
    const int maskBytes = masksAfter ? (layout.compression == 6 ? 16 : 12) : 0;
    const int pixelsAt = 14 + layout.headerSize + maskBytes;
    QByteArray b;
    const auto u16 = [&](std::uint32_t v) { b.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF)); };
    const auto u32 = [&](std::uint32_t v) { u16(v & 0xFFFF); u16(v >> 16); };
    b.append("BM");
    u32(std::uint32_t(pixelsAt + rowBytes * h));
    u32(0);
    u32(std::uint32_t(pixelsAt));
    u32(std::uint32_t(layout.headerSize));
    u32(std::uint32_t(w));
    u32(std::uint32_t(layout.topDown ? -h : h));
    u16(1);
    u16(std::uint32_t(layout.bits));
    u32(std::uint32_t(layout.compression));
    u32(std::uint32_t(rowBytes * h));
    u32(2835);   // 72 dpi
    u32(2835);
    u32(0);
    u32(0);
    if (masksAfter || layout.headerSize > 40) {
        u32(layout.red);
        u32(layout.green);
        u32(layout.blue);
        if (layout.compression == 6 || layout.headerSize >= 56)
            u32(layout.alpha);
    }
    b.append(QByteArray(pixelsAt - int(b.size()), '\0'));   // the rest of a long header
    const auto field = [](int value, std::uint32_t mask) -> std::uint32_t {
        if (!mask)
            return 0;
        int shift = 0;
        while (!((mask >> shift) & 1))
            ++shift;
        const std::uint32_t max = mask >> shift;
        return std::uint32_t((std::uint64_t(value) * max + 127) / 255) << shift;
    };
    // Pixels without masks have the default layouts (an alpha byte where the header says so).
    const bool plain = layout.compression == 0;
    const std::uint32_t red = plain ? (layout.bits == 16 ? 0x7C00 : 0xFF0000) : layout.red;
    const std::uint32_t green = plain ? (layout.bits == 16 ? 0x03E0 : 0xFF00) : layout.green;
    const std::uint32_t blue = plain ? (layout.bits == 16 ? 0x001F : 0xFF) : layout.blue;
    const std::uint32_t alpha = plain && layout.bits == 16 ? 0 : layout.alpha;
    for (int row = 0; row < h; ++row) {
        const int y = layout.topDown ? row : h - 1 - row;
        QByteArray line(rowBytes, '\0');
        for (int x = 0; x < w; ++x) {
            const QRgb c = picture.pixel(x, y);
            const std::uint32_t p = field(qRed(c), red) | field(qGreen(c), green) | field(qBlue(c), blue) | field(qAlpha(c), alpha);
            for (int i = 0; i < layout.bits / 8; ++i)
                line[x * layout.bits / 8 + i] = char((p >> (8 * i)) & 0xFF);
        }
        b.append(line);
    }
    return b;
}

QByteArray depthTiff(const QImage &picture, const DepthTiff &page, const QString &scratchFile)
{
    const int w = picture.width(), h = picture.height();
    const int channels = page.photometric == PHOTOMETRIC_RGB ? 3 : 1;
    const int samples = channels + (page.alpha >= 0 ? 1 : 0);
    TIFF *tif = TIFFOpen(QFile::encodeName(scratchFile).constData(), "w");
    if (!tif)
        throw std::runtime_error("libtiff cannot write the test picture");
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(w));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(h));
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, uint16_t(page.bits));
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, uint16_t(samples));
    TIFFSetField(tif, TIFFTAG_SAMPLEFORMAT, uint16_t(page.isFloat ? SAMPLEFORMAT_IEEEFP : SAMPLEFORMAT_UINT));
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, uint16_t(page.photometric));
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, uint16_t(page.separate ? PLANARCONFIG_SEPARATE : PLANARCONFIG_CONTIG));
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
    if (page.alpha >= 0) {
        const uint16_t kind = uint16_t(page.alpha);
        TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, uint16_t(1), &kind);
    }
    std::vector<uint16_t> map[3];
    if (page.photometric == PHOTOMETRIC_PALETTE) {
        const std::size_t n = std::size_t(1) << page.bits;
        for (auto &m : map)
            m.assign(n, 0);
        map[0][1] = 0xFFFF;   // 1 red
        map[2][2] = 0xFFFF;   // 2 blue
        TIFFSetField(tif, TIFFTAG_COLORMAP, map[0].data(), map[1].data(), map[2].data());
    }
    const int tile = 16;
    if (page.tiled) {
        TIFFSetField(tif, TIFFTAG_TILEWIDTH, uint32_t(tile));
        TIFFSetField(tif, TIFFTAG_TILELENGTH, uint32_t(tile));
    } else {
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, uint32_t(3));
    }
    // The sample values of one plane (all samples when contiguous), packed as the file holds them.
    const int planes = page.separate ? samples : 1;
    const int perPlane = page.separate ? 1 : samples;
    const auto value = [&](int x, int y, int s) -> double {
        const QRgb c = picture.pixel(x, y);
        if (s == channels)
            return qAlpha(c) / 255.0;
        if (page.photometric == PHOTOMETRIC_PALETTE)
            return imagetest::isRed(c) ? 1 : 2;
        if (channels == 1) {
            const double grey = qGray(c) / 255.0;
            return page.photometric == PHOTOMETRIC_MINISWHITE ? 1 - grey : grey;
        }
        return (s == 0 ? qRed(c) : s == 1 ? qGreen(c) : qBlue(c)) / 255.0;
    };
    const auto rowOf = [&](int y, int plane, int x0, int count) {
        std::vector<unsigned char> out(std::size_t((count * perPlane * page.bits + 7) / 8));
        for (int x = 0; x < count; ++x)
            for (int k = 0; k < perPlane; ++k) {
                const int s = page.separate ? plane : k;
                const double v = x0 + x < w ? value(x0 + x, y, s) : 0;
                const std::size_t index = std::size_t(x * perPlane + k);
                if (page.isFloat) {
                    const float f = float(v);
                    std::memcpy(out.data() + index * 4, &f, 4);
                    continue;
                }
                const std::uint32_t max = (1u << page.bits) - 1;
                const std::uint32_t raw = page.photometric == PHOTOMETRIC_PALETTE && s == 0 ? std::uint32_t(v)
                                                                                             : std::uint32_t(v * max + 0.5);
                for (int bit = 0; bit < page.bits; ++bit)
                    if (raw & (1u << (page.bits - 1 - bit))) {
                        const std::size_t at = index * std::size_t(page.bits) + std::size_t(bit);
                        out[at / 8] |= uchar(0x80 >> (at % 8));
                    }
            }
        return out;
    };
    bool ok = true;
    for (int plane = 0; plane < planes; ++plane) {
        if (page.tiled) {
            for (int ty = 0; ty < h; ty += tile)
                for (int tx = 0; tx < w; tx += tile) {
                    std::vector<unsigned char> data;
                    for (int r = 0; r < tile; ++r) {
                        const std::vector<unsigned char> row = rowOf(std::min(ty + r, h - 1), plane, tx, tile);
                        data.insert(data.end(), row.begin(), row.end());
                    }
                    ok = ok && TIFFWriteTile(tif, data.data(), uint32_t(tx), uint32_t(ty), 0, uint16_t(plane)) >= 0;
                }
        } else {
            for (int y = 0; y < h; ++y) {
                std::vector<unsigned char> row = rowOf(y, plane, 0, w);
                ok = ok && TIFFWriteScanline(tif, row.data(), uint32_t(y), uint16_t(plane)) >= 0;
            }
        }
    }
    TIFFWriteDirectory(tif);
    TIFFClose(tif);
    if (!ok)
        throw std::runtime_error("libtiff cannot write the test picture");
    return readBack(scratchFile);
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
