// Bitmaps whose pixels are bit fields: 16 and 32 bits a pixel, plain (5-5-5, BGRX) or with the
// colour masks a BITFIELDS / ALPHABITFIELDS file gives, after a 40-byte header or inside a longer
// one (V2 52, V3 56, V4 108, V5 124 bytes). Qt's reader does not read V2 and V3 headers at all and
// takes its masks from fewer places, so these are decoded here; every other bitmap goes to Qt,
// a V2 or V3 header cut back to the 40 bytes Qt reads.
//
// Layout: file header (14 bytes: "BM", size, reserved, offset of the pixels), then the info
// header: size (14), width (18), height (22, negative when the rows are stored top-down), planes
// (26), bits (28), compression (30), ..., resolution (38, 42), colours (46); masks R G B (54, 58,
// 62) follow a 40-byte header or sit in a longer one, alpha (66) in a V3 header or longer or
// after the three for ALPHABITFIELDS.
#include "platform/image/ImageError.h"
#include "platform/image/ImageLoader_p.h"

#include <QSysInfo>

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

namespace image::detail {
namespace {

using Kind = Error::Kind;

constexpr std::uint32_t kPlain = 0, kBitFields = 3, kAlphaBitFields = 6;

std::uint32_t le(const QByteArray &d, qsizetype at, int bytes)
{
    std::uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | std::uint8_t(d[at + i]);
    return v;
}

bool headerWeRead(std::uint32_t size) { return size == 40 || size == 52 || size == 56 || size == 108 || size == 124; }

// One channel's mask: the field's value scaled to 0..255.
class Channel {
public:
    explicit Channel(std::uint32_t mask) : m_mask(mask)
    {
        if (!mask)
            return;
        m_shift = std::countr_zero(mask);
        m_max = mask >> m_shift;
        if (m_max <= 0xFFFF) {
            m_table.resize(std::size_t(m_max) + 1);
            for (std::uint32_t v = 0; v <= m_max; ++v)
                m_table[v] = scale(v);
        }
    }
    bool present() const { return m_mask != 0; }
    std::uint8_t operator()(std::uint32_t pixel) const
    {
        if (!m_mask)
            return 0;   // a colour the masks leave out
        const std::uint32_t v = (pixel & m_mask) >> m_shift;
        return m_table.empty() ? scale(v) : m_table[v];
    }

private:
    std::uint32_t m_mask;
    int m_shift = 0;
    std::uint32_t m_max = 0;
    std::vector<std::uint8_t> m_table;

    // A field that is not contiguous reads as the bits it has.
    std::uint8_t scale(std::uint32_t v) const
    {
        return std::uint8_t((std::uint64_t(std::min(v, m_max)) * 255 + m_max / 2) / m_max);
    }
};

}  // namespace

QByteArray bmpForQt(const QByteArray &data)
{
    if (data.size() < 18)
        return data;
    const std::uint32_t size = le(data, 14, 4);
    if (size != 52 && size != 56)
        return data;
    // The masks of a V2 / V3 header mean nothing for the depths Qt is left with.
    QByteArray out = data.left(14 + 40);
    out.append(data.mid(14 + qsizetype(size)));
    const std::uint32_t pixelsAt = le(data, 10, 4);
    const std::uint32_t moved = pixelsAt >= size - 40 ? pixelsAt - (size - 40) : 0;
    for (int i = 0; i < 4; ++i) {
        out[10 + i] = char((moved >> (8 * i)) & 0xFF);
        out[14 + i] = char((40u >> (8 * i)) & 0xFF);
    }
    return out;
}

QImage loadMaskedBmp(const QByteArray &data, const Limits &limits, const QString &source)
{
    if (data.size() < 54)
        return {};
    const std::uint32_t headerSize = le(data, 14, 4);
    const std::uint32_t bits = le(data, 28, 2), compression = le(data, 30, 4);
    if (!headerWeRead(headerSize) || (bits != 16 && bits != 32)
        || (compression != kPlain && compression != kBitFields && compression != kAlphaBitFields))
        return {};
    const std::int64_t width = std::int32_t(le(data, 18, 4));
    const std::int64_t storedHeight = std::int32_t(le(data, 22, 4));
    const std::int64_t height = storedHeight < 0 ? -storedHeight : storedHeight;
    checkSize(width, height, limits, source, -1);

    // The masks: defaults for plain pixels, else from the header or after a 40-byte one.
    std::uint32_t red = bits == 16 ? 0x7C00 : 0xFF0000, green = bits == 16 ? 0x03E0 : 0xFF00,
                  blue = bits == 16 ? 0x001F : 0xFF, alpha = 0;
    const qsizetype masksAt = 14 + 40;
    const bool alphaInHeader = headerSize >= 56;
    if (compression != kPlain) {
        const int count = compression == kAlphaBitFields && !alphaInHeader ? 4 : 3;
        if (data.size() < masksAt + 4 * count)
            throw Error(Kind::Damaged, source, -1, QStringLiteral("damaged picture: the colour masks are cut short"));
        red = le(data, masksAt, 4);
        green = le(data, masksAt + 4, 4);
        blue = le(data, masksAt + 8, 4);
        if (count == 4)
            alpha = le(data, masksAt + 12, 4);
    }
    // A header that has room for an alpha mask says whether there is opacity, also for plain
    // 32-bit pixels (BGRA).
    if (alphaInHeader && (compression != kPlain || bits == 32) && data.size() >= masksAt + 16)
        alpha = le(data, masksAt + 12, 4);
    if (bits == 16) {
        red &= 0xFFFF, green &= 0xFFFF, blue &= 0xFFFF, alpha &= 0xFFFF;
    }
    if (!red && !green && !blue)
        throw Error(Kind::Unsupported, source, -1, QStringLiteral("unsupported bitmap: its colour masks are empty"));

    const std::int64_t rowBytes = (width * bits + 31) / 32 * 4;
    const std::int64_t pixelsAt = le(data, 10, 4);
    if (pixelsAt < masksAt || pixelsAt + rowBytes * height > data.size())
        throw Error(Kind::Damaged, source, -1, QStringLiteral("damaged picture: the bitmap is cut short"));

    QImage out(int(width), int(height), alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (out.isNull())
        throw Error(Kind::TooLarge, source, -1, QStringLiteral("not enough memory for the picture"));
    const Channel r(red), g(green), b(blue), a(alpha);
    const bool bgrx = QSysInfo::ByteOrder == QSysInfo::LittleEndian && bits == 32 && red == 0xFF0000 && green == 0xFF00 && blue == 0xFF && (!alpha || alpha == 0xFF000000);
    bool anyOpacity = false;
    const auto *pixels = reinterpret_cast<const std::uint8_t *>(data.constData()) + pixelsAt;
    for (std::int64_t row = 0; row < height; ++row) {
        const std::uint8_t *in = pixels + row * rowBytes;
        auto *line = reinterpret_cast<QRgb *>(out.scanLine(int(storedHeight < 0 ? row : height - 1 - row)));
        if (bgrx) {
            // The usual layout is QImage's own: the bytes go over as they are.
            std::memcpy(line, in, std::size_t(width) * 4);
            for (std::int64_t x = 0; x < width; ++x) {
                if (!alpha)
                    line[x] |= 0xFF000000;
                else if (qAlpha(line[x]))
                    anyOpacity = true;
            }
            continue;
        }
        for (std::int64_t x = 0; x < width; ++x) {
            const std::uint32_t p = bits == 16 ? std::uint32_t(in[2 * x] | (in[2 * x + 1] << 8))
                                               : std::uint32_t(in[4 * x]) | std::uint32_t(in[4 * x + 1]) << 8
                                                     | std::uint32_t(in[4 * x + 2]) << 16 | std::uint32_t(in[4 * x + 3]) << 24;
            const int opacity = alpha ? a(p) : 255;
            anyOpacity = anyOpacity || opacity > 0;
            line[x] = qRgba(r(p), g(p), b(p), opacity);
        }
    }
    // Writers that fill an alpha mask but no opacity mean an opaque picture, not an invisible one.
    if (alpha && !anyOpacity) {
        for (int y = 0; y < out.height(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(out.scanLine(y));
            for (int x = 0; x < out.width(); ++x)
                line[x] |= 0xFF000000;
        }
        out.reinterpretAsFormat(QImage::Format_RGB32);
    }
    const std::int64_t dpmX = std::int32_t(le(data, 38, 4)), dpmY = std::int32_t(le(data, 42, 4));
    if (dpmX > 0 && dpmY > 0 && dpmX < 1'000'000 && dpmY < 1'000'000) {
        out.setDotsPerMeterX(int(dpmX));
        out.setDotsPerMeterY(int(dpmY));
    }
    return out;
}

}  // namespace image::detail
