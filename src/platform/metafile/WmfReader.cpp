#include "platform/metafile/WmfReader.h"

#include "platform/text/Cp1252.h"

#include <QPointF>
#include <QRectF>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace metafile {

namespace {

constexpr std::uint32_t kPlaceableKey = 0x9AC6CDD7;
constexpr std::size_t kPlaceableSize = 22;
constexpr std::size_t kHeaderSize = 18;
constexpr std::size_t kMaxObjects = 65535;

// Record functions of the format (the META_ values); the high byte of most is the number of
// parameter words of the record's fixed form.
enum Meta : std::uint16_t {
    EOF_ = 0x0000, SAVEDC = 0x001E, CREATEPALETTE = 0x00F7, SELECTPALETTE = 0x0234, SCALEVIEWPORTEXT = 0x0412, SETBKMODE = 0x0102, SETMAPMODE = 0x0103,
    SETROP2 = 0x0104, SETPOLYFILLMODE = 0x0106, RESTOREDC = 0x0127, SELECTCLIPREGION = 0x012C,
    SELECTOBJECT = 0x012D, SETTEXTALIGN = 0x012E, DIBCREATEPATTERNBRUSH = 0x0142, DELETEOBJECT = 0x01F0,
    CREATEPATTERNBRUSH = 0x01F9, SETBKCOLOR = 0x0201, SETTEXTCOLOR = 0x0209, SETWINDOWORG = 0x020B,
    SETWINDOWEXT = 0x020C, OFFSETWINDOWORG = 0x020F, LINETO = 0x0213, MOVETO = 0x0214,
    CREATEPENINDIRECT = 0x02FA, CREATEFONTINDIRECT = 0x02FB, CREATEBRUSHINDIRECT = 0x02FC, POLYGON = 0x0324,
    POLYLINE = 0x0325, SCALEWINDOWEXT = 0x0410, INTERSECTCLIPRECT = 0x0416, ELLIPSE = 0x0418,
    RECTANGLE = 0x041B, TEXTOUT = 0x0521, POLYPOLYGON = 0x0538, ROUNDRECT = 0x061C, PATBLT = 0x061D,
    CREATEREGION = 0x06FF, ARC = 0x0817, PIE = 0x081A, CHORD = 0x0830, BITBLT = 0x0922, DIBBITBLT = 0x0940,
    EXTTEXTOUT = 0x0A32, STRETCHBLT = 0x0B23, DIBSTRETCHBLT = 0x0B41, STRETCHDIB = 0x0F43,
};

// The EMF records written for them (EMR_ values).
enum Emr : std::uint32_t {
    E_HEADER = 1, E_SETWINDOWEXTEX = 9, E_SETWINDOWORGEX = 10, E_SETVIEWPORTEXTEX = 11, E_SETVIEWPORTORGEX = 12,
    E_EOF = 14, E_SETMAPMODE = 17, E_SETBKMODE = 18, E_SETPOLYFILLMODE = 19, E_SETROP2 = 20, E_SETTEXTALIGN = 22,
    E_SETTEXTCOLOR = 24, E_SETBKCOLOR = 25, E_MOVETOEX = 27, E_INTERSECTCLIPRECT = 30, E_SCALEWINDOWEXTEX = 32,
    E_SAVEDC = 33, E_RESTOREDC = 34, E_SELECTOBJECT = 37, E_CREATEPEN = 38, E_CREATEBRUSHINDIRECT = 39,
    E_DELETEOBJECT = 40, E_ELLIPSE = 42, E_RECTANGLE = 43, E_ROUNDRECT = 44, E_ARC = 45, E_CHORD = 46, E_PIE = 47,
    E_LINETO = 54, E_EXTSELECTCLIPRGN = 75, E_BITBLT = 76, E_STRETCHDIBITS = 81, E_EXTCREATEFONTINDIRECTW = 82,
    E_EXTTEXTOUTA = 83, E_POLYGON16 = 86, E_POLYLINE16 = 87, E_POLYPOLYGON16 = 91, E_SCALEVIEWPORTEXTEX = 31,
    E_SELECTPALETTE = 48, E_CREATEPALETTE = 49, E_CREATEDIBPATTERNBRUSHPT = 94,
};

std::uint32_t word(int v) { return std::uint32_t(std::int32_t(v)); }

// EMF records, four-byte words and a tail of bytes padded to a whole word.
class EmfOut {
public:
    void record(std::uint32_t type, const std::vector<std::uint32_t> &words, const QByteArray &tail = {})
    {
        const qsizetype padded = (tail.size() + 3) / 4 * 4;
        put(type);
        put(std::uint32_t(8 + 4 * words.size() + std::size_t(padded)));
        for (std::uint32_t w : words)
            put(w);
        bytes.append(tail);
        bytes.append(padded - tail.size(), '\0');
    }
    QByteArray bytes;

private:
    void put(std::uint32_t v)
    {
        for (int k = 0; k < 4; ++k)
            bytes.append(char((v >> (8 * k)) & 0xFF));
    }
};

class Translator {
public:
    explicit Translator(const QByteArray &bytes)
        : m_data(bytes), m_bytes(reinterpret_cast<const unsigned char *>(bytes.constData()))
    {
    }

    // The EMF bytes; `damage` names what ended the records early (with stopAtDamage).
    QByteArray translate(bool stopAtDamage, std::string &damage);
    QRectF frame;
    double unitsPerInch = 96;

private:
    // Bounds-checked little-endian reads inside the current record.
    std::uint16_t u16(std::size_t at) const
    {
        need(at, 2);
        const unsigned char *p = m_bytes + m_rec + at;
        return std::uint16_t(p[0] | p[1] << 8);
    }
    int i16(std::size_t at) const { return std::int16_t(u16(at)); }
    std::uint32_t u32(std::size_t at) const { return u16(at) | std::uint32_t(u16(at + 2)) << 16; }
    // The n-th parameter word, signed.
    int param(std::size_t n) const { return i16(6 + 2 * n); }
    QByteArray bytesAt(std::size_t at, std::size_t n) const
    {
        need(at, n);
        return QByteArray(m_data.constData() + m_rec + at, qsizetype(n));
    }
    void need(std::size_t at, std::size_t n) const
    {
        if (at > m_recSize || n > m_recSize - at)
            fail("is too short for its contents");
    }
    [[noreturn]] void fail(const std::string &what) const
    {
        char fn[8];
        std::snprintf(fn, sizeof fn, "%04X", unsigned(m_fn));
        throw MetafileError("damaged WMF: record " + std::string(fn) + " at byte " + std::to_string(m_rec) + " " + what);
    }

    std::size_t header();
    void firstWindow(std::size_t at);
    void record();
    std::uint32_t newObject();
    void points(std::uint32_t type, std::size_t countAt);
    void blit(std::uint32_t rop, int x, int y, int w, int h);
    std::size_t dibInfoSize(std::size_t dibAt) const;
    void dibBlit(std::uint32_t rop, std::size_t dibAt, int xDest, int yDest, int wDest, int hDest, int xSrc, int ySrc,
                 int wSrc, int hSrc, bool ySrcFromTop, std::uint32_t usage = 0);
    void stretchDib(std::uint32_t rop, const QByteArray &dib, std::size_t bmi, int xDest, int yDest, int wDest,
                    int hDest, int xSrc, int ySrc, int wSrc, int hSrc, bool ySrcFromTop, std::uint32_t usage);
    void bitmapBlit(std::uint32_t rop, std::size_t at, int xDest, int yDest, int wDest, int hDest, int xSrc, int ySrc,
                    int wSrc, int hSrc);
    void text(int x, int y, std::size_t textAt, std::size_t length, std::uint32_t options,
              const std::vector<std::uint32_t> &rect, const std::vector<int> &spacing = {});

    const QByteArray &m_data;
    const unsigned char *m_bytes;
    std::size_t m_rec = 0, m_recSize = 0;
    std::uint16_t m_fn = 0;
    EmfOut m_out;
    std::vector<bool> m_objects;
    QPointF m_winOrg;
    std::optional<QRectF> m_placeable;
};

std::size_t Translator::header()
{
    std::size_t at = 0;
    m_recSize = std::size_t(m_data.size());
    if (m_recSize >= kPlaceableSize && u32(0) == kPlaceableKey) {
        const int left = i16(6), top = i16(8), right = i16(10), bottom = i16(12);
        m_placeable = QRectF(QPointF(left, top), QPointF(right, bottom));
        if (u16(14) > 0)
            unitsPerInch = u16(14);
        at = kPlaceableSize;
    }
    if (!looksLikeWmf(m_data))
        throw MetafileError("not a WMF picture: the header is missing");
    return at + std::size_t(u16(at + 2)) * 2;   // the header's size in words
}

void Translator::firstWindow(std::size_t at)
{
    // The window the picture is drawn in: the placeable box, else the first one the records set.
    std::optional<QPointF> org, ext;
    if (m_placeable) {
        org = m_placeable->topLeft();
        ext = QPointF(m_placeable->width(), m_placeable->height());
    }
    const std::size_t total = std::size_t(m_data.size());
    while (!(org && ext) && at + 6 <= total) {
        m_rec = at;
        m_recSize = total - at;
        const std::size_t size = std::size_t(u32(0)) * 2;
        m_fn = u16(4);
        if (size < 6 || size > total - at || m_fn == EOF_)
            break;   // the walk that follows reports it
        m_recSize = size;
        if (size >= 10 && m_fn == SETWINDOWORG && !org)
            org = QPointF(param(1), param(0));
        // A window of one unit is a placeholder some writers set before the real one.
        if (size >= 10 && m_fn == SETWINDOWEXT && !ext && (std::abs(param(1)) > 1 || std::abs(param(0)) > 1))
            ext = QPointF(param(1), param(0));
        at += size;
    }
    m_winOrg = org.value_or(QPointF());
    const QPointF window = ext.value_or(QPointF(1, 1));
    const QPointF viewport(std::abs(window.x()), std::abs(window.y()));
    if (ext)
        frame = QRectF(QPointF(0, 0), viewport);
    m_out.record(E_SETMAPMODE, {8});
    m_out.record(E_SETWINDOWORGEX, {word(int(m_winOrg.x())), word(int(m_winOrg.y()))});
    m_out.record(E_SETWINDOWEXTEX, {word(int(window.x())), word(int(window.y()))});
    m_out.record(E_SETVIEWPORTORGEX, {0, 0});
    m_out.record(E_SETVIEWPORTEXTEX, {word(int(viewport.x())), word(int(viewport.y()))});
}

QByteArray Translator::translate(bool stopAtDamage, std::string &damage)
{
    const std::size_t first = header();
    // The EMF header: frame left empty (the caller takes ours), a device of unitsPerInch.
    const auto perInch = std::uint32_t(std::lround(unitsPerInch * 100));
    m_out.record(E_HEADER, {0, 0, 0, 0, 0, 0, 0, 0, 0x464D4520, 0x10000, 0, 0, 0, 0, 0, 0, perInch, perInch, 2540, 2540});
    firstWindow(first);
    const std::size_t total = std::size_t(m_data.size());
    try {
        for (std::size_t at = first; at + 6 <= total;) {
            m_rec = at;
            m_recSize = total - at;
            m_fn = u16(4);
            const std::size_t size = std::size_t(u32(0)) * 2;
            if (size < 6 || size > total - at)
                fail("has a size that does not fit the data");
            m_recSize = size;
            if (m_fn == EOF_)
                break;
            record();
            at += size;
        }
    } catch (const MetafileError &e) {
        if (!stopAtDamage)
            throw;
        damage = e.what();
    }
    m_out.record(E_EOF, {0, 16, 20});
    return m_out.bytes;
}

std::uint32_t Translator::newObject()
{
    // The lowest free place, as the format's object table gives; EMF's first is 1.
    const auto free = std::find(m_objects.begin(), m_objects.end(), false);
    const std::size_t index = std::size_t(free - m_objects.begin());
    if (free != m_objects.end())
        *free = true;
    else if (m_objects.size() < kMaxObjects)
        m_objects.push_back(true);
    else
        fail("makes more objects than a picture holds");
    return std::uint32_t(index + 1);
}

void Translator::points(std::uint32_t type, std::size_t countAt)
{
    const std::size_t n = u16(countAt);
    m_out.record(type, {0, 0, 0, 0, std::uint32_t(n)}, bytesAt(countAt + 2, n * 4));
}

void Translator::blit(std::uint32_t rop, int x, int y, int w, int h)
{
    // A BITBLT without a source: destination, operation, an identity source transform.
    const float one = 1;
    std::uint32_t identity;
    std::memcpy(&identity, &one, 4);
    m_out.record(E_BITBLT, {0, 0, 0, 0, word(x), word(y), word(w), word(h), rop, 0, 0, identity, 0, 0, identity, 0, 0,
                            0, 0, 0, 0, 0, 0});
}

std::size_t Translator::dibInfoSize(std::size_t dibAt) const
{
    // The packed bitmap's header with its colours, the part before the bits.
    need(dibAt, 4);
    const std::size_t dib = m_recSize - dibAt;
    const std::uint32_t headerSize = u32(dibAt);
    std::size_t colours = 0, entry = 4;
    if (headerSize == 12) {
        entry = 3;
        const int bits = u16(dibAt + 10);
        colours = bits <= 8 ? std::size_t(1) << bits : 0;
    } else if (headerSize >= 40) {
        const int bits = u16(dibAt + 14);
        const std::uint32_t compression = u32(dibAt + 16), used = u32(dibAt + 32);
        colours = used != 0 ? std::min<std::uint32_t>(used, 256) : bits <= 8 ? std::size_t(1) << bits : 0;
        if (compression == 3 && headerSize == 40)
            colours += 3;   // the three colour masks
        // Some writers leave the colour table out: the bits follow the header at once.
        const std::int64_t width = std::abs(std::int64_t(std::int32_t(u32(dibAt + 4))));
        const std::int64_t height = std::abs(std::int64_t(std::int32_t(u32(dibAt + 8))));
        const std::int64_t stride = (width * bits + 31) / 32 * 4;
        if (compression == 0 && bits <= 8 && colours > 0 && std::uint64_t(stride * height) + headerSize <= dib
            && std::uint64_t(stride * height) + headerSize + colours * entry > dib)
            colours = 0;
    } else {
        fail("holds a bitmap header of an unknown size");
    }
    const std::size_t bmi = headerSize + colours * entry;
    if (bmi > dib)
        fail("holds a bitmap shorter than its header");
    return bmi;
}

void Translator::dibBlit(std::uint32_t rop, std::size_t dibAt, int xDest, int yDest, int wDest, int hDest, int xSrc,
                         int ySrc, int wSrc, int hSrc, bool ySrcFromTop, std::uint32_t usage)
{
    const std::size_t bmi = dibInfoSize(dibAt);
    stretchDib(rop, bytesAt(dibAt, m_recSize - dibAt), bmi, xDest, yDest, wDest, hDest, xSrc, ySrc, wSrc, hSrc,
               ySrcFromTop, usage);
}

void Translator::stretchDib(std::uint32_t rop, const QByteArray &dib, std::size_t bmi, int xDest, int yDest, int wDest,
                            int hDest, int xSrc, int ySrc, int wSrc, int hSrc, bool ySrcFromTop, std::uint32_t usage)
{
    // A blit counts its source rows from the top as seen; STRETCHDIBITS from the bottom row of a
    // bitmap stored bottom row first, which is what a positive height (or the small header) says.
    if (ySrcFromTop && dib.size() >= 12) {
        auto at = [&](int k) { return std::uint32_t(std::uint8_t(dib[k])); };
        const bool core = (at(0) | at(1) << 8 | at(2) << 16 | at(3) << 24) == 12;
        const std::int64_t height = core ? std::int64_t(at(6) | at(7) << 8)
                                         : std::int32_t(at(8) | at(9) << 8 | at(10) << 16 | at(11) << 24);
        if (height > 0)
            ySrc = int(std::clamp<std::int64_t>(height - ySrc - hSrc, std::numeric_limits<int>::min(),
                                                std::numeric_limits<int>::max()));
    }
    // The packed bitmap split into its header with colours and its bits, as STRETCHDIBITS holds it.
    const std::uint32_t offBmi = 80, offBits = offBmi + std::uint32_t(bmi);
    m_out.record(E_STRETCHDIBITS,
                 {0, 0, 0, 0, word(xDest), word(yDest), word(xSrc), word(ySrc), word(wSrc), word(hSrc), offBmi,
                  std::uint32_t(bmi), offBits, std::uint32_t(std::size_t(dib.size()) - bmi), usage, rop, word(wDest),
                  word(hDest)},
                 dib);
}

void Translator::bitmapBlit(std::uint32_t rop, std::size_t at, int xDest, int yDest, int wDest, int hDest, int xSrc,
                            int ySrc, int wSrc, int hSrc)
{
    // A device-dependent bitmap of one plane, monochrome (0 black, 1 white, as on a page of black
    // text on white) or of 24 bits, rows top first on whole words: made a DIB of the same rows.
    const int width = u16(at + 2), height = u16(at + 4), rowBytes = u16(at + 6);
    need(at + 8, 2);
    const int planes = m_bytes[m_rec + at + 8], bits = m_bytes[m_rec + at + 9];
    if (planes != 1 || (bits != 1 && bits != 24) || width == 0 || height == 0)
        return;   // other kinds are not read
    const std::size_t dataAt = at + 10;
    const int dibRow = (width * bits + 31) / 32 * 4;
    if (rowBytes < (width * bits + 7) / 8)
        fail("holds a bitmap whose rows are shorter than its width");
    need(dataAt, std::size_t(rowBytes) * std::size_t(height));
    QByteArray dib(40, '\0');
    auto put32 = [&](int offset, std::uint32_t v) {
        for (int k = 0; k < 4; ++k)
            dib[offset + k] = char((v >> (8 * k)) & 0xFF);
    };
    put32(0, 40);
    put32(4, std::uint32_t(width));
    put32(8, std::uint32_t(-height));   // top row first
    dib[12] = 1;
    dib[14] = char(bits);
    if (bits == 1)
        dib.append(QByteArray("\0\0\0\0\xFF\xFF\xFF\0", 8));
    const std::size_t bmi = std::size_t(dib.size());
    for (int y = 0; y < height; ++y) {
        QByteArray row = bytesAt(dataAt + std::size_t(y) * std::size_t(rowBytes), std::size_t(std::min(rowBytes, dibRow)));
        row.append(dibRow - row.size(), '\0');
        dib.append(row);
    }
    stretchDib(rop, dib, bmi, xDest, yDest, wDest, hDest, xSrc, ySrc, wSrc, hSrc, true, 0);
}

void Translator::text(int x, int y, std::size_t textAt, std::size_t length, std::uint32_t options,
                      const std::vector<std::uint32_t> &rect, const std::vector<int> &spacing)
{
    // EXTTEXTOUTA: bounds, graphics mode, scales, then reference, count, offset 76, options,
    // rectangle, the spacing array's offset; the text, then the spacing on a whole word.
    std::vector<std::uint32_t> w = {0, 0, 0, 0, 1, 0, 0, word(x), word(y), std::uint32_t(length), 76, options};
    w.insert(w.end(), rect.begin(), rect.end());
    QByteArray tail = bytesAt(textAt, length);
    if (spacing.empty()) {
        w.push_back(0);
    } else {
        tail.append((4 - tail.size() % 4) % 4, '\0');
        w.push_back(std::uint32_t(76 + tail.size()));
        for (int d : spacing)
            for (int k = 0; k < 4; ++k)
                tail.append(char((std::uint32_t(d) >> (8 * k)) & 0xFF));
    }
    m_out.record(E_EXTTEXTOUTA, w, tail);
}

void Translator::record()
{
    // Parameters of most records are 16-bit words in reverse order: y before x, bottom-right
    // before top-left.
    auto rectangle = [&](std::uint32_t type, std::size_t first, std::vector<std::uint32_t> tail = {}) {
        std::vector<std::uint32_t> w = {word(param(first + 3)), word(param(first + 2)), word(param(first + 1)),
                                        word(param(first))};
        w.insert(w.end(), tail.begin(), tail.end());
        m_out.record(type, w);
    };
    auto point = [&](std::uint32_t type, std::size_t first) {
        m_out.record(type, {word(param(first + 1)), word(param(first))});
    };
    // The bitmap records without a bitmap have one word more than their function's high byte says.
    const bool noBitmap = m_recSize / 2 == std::size_t(m_fn >> 8) + 3;

    switch (m_fn) {
    case SETBKCOLOR: m_out.record(E_SETBKCOLOR, {u32(6)}); break;
    case SETTEXTCOLOR: m_out.record(E_SETTEXTCOLOR, {u32(6)}); break;
    case SETBKMODE: m_out.record(E_SETBKMODE, {u16(6)}); break;
    case SETMAPMODE: m_out.record(E_SETMAPMODE, {u16(6)}); break;
    case SETROP2: m_out.record(E_SETROP2, {u16(6)}); break;
    case SETPOLYFILLMODE: m_out.record(E_SETPOLYFILLMODE, {u16(6)}); break;
    case SETTEXTALIGN: m_out.record(E_SETTEXTALIGN, {u16(6)}); break;
    case SETWINDOWORG:
        m_winOrg = QPointF(param(1), param(0));
        point(E_SETWINDOWORGEX, 0);
        break;
    case OFFSETWINDOWORG:
        m_winOrg += QPointF(param(1), param(0));
        m_out.record(E_SETWINDOWORGEX, {word(int(m_winOrg.x())), word(int(m_winOrg.y()))});
        break;
    case SETWINDOWEXT:
        if (std::abs(param(1)) > 1 || std::abs(param(0)) > 1)   // a placeholder of one unit is passed over
            point(E_SETWINDOWEXTEX, 0);
        break;
    case SCALEWINDOWEXT:
        m_out.record(E_SCALEWINDOWEXTEX, {word(param(3)), word(param(2)), word(param(1)), word(param(0))});
        break;
    case SCALEVIEWPORTEXT:
        // The picture's viewport scaled, as the writer scaled its own.
        m_out.record(E_SCALEVIEWPORTEXTEX, {word(param(3)), word(param(2)), word(param(1)), word(param(0))});
        break;
    case MOVETO: point(E_MOVETOEX, 0); break;
    case LINETO: point(E_LINETO, 0); break;
    case RECTANGLE: rectangle(E_RECTANGLE, 0); break;
    case ELLIPSE: rectangle(E_ELLIPSE, 0); break;
    case INTERSECTCLIPRECT: rectangle(E_INTERSECTCLIPRECT, 0); break;
    case ROUNDRECT: rectangle(E_ROUNDRECT, 2, {word(param(1)), word(param(0))}); break;
    case ARC:
    case CHORD:
    case PIE:
        rectangle(m_fn == ARC ? E_ARC : m_fn == CHORD ? E_CHORD : E_PIE, 4,
                  {word(param(3)), word(param(2)), word(param(1)), word(param(0))});
        break;
    case POLYGON: points(E_POLYGON16, 6); break;
    case POLYLINE: points(E_POLYLINE16, 6); break;
    case POLYPOLYGON: {
        const std::size_t polygons = u16(6);
        std::vector<std::uint32_t> w = {0, 0, 0, 0, std::uint32_t(polygons), 0};
        std::size_t total = 0;
        for (std::size_t k = 0; k < polygons; ++k) {
            w.push_back(u16(8 + 2 * k));
            total += w.back();
        }
        w[5] = std::uint32_t(total);
        m_out.record(E_POLYPOLYGON16, w, bytesAt(8 + 2 * polygons, total * 4));
        break;
    }
    case SAVEDC: m_out.record(E_SAVEDC, {}); break;
    case RESTOREDC: m_out.record(E_RESTOREDC, {word(param(0))}); break;
    case SELECTCLIPREGION:
        // Regions are not read: the clip goes back to the whole picture.
        m_out.record(E_EXTSELECTCLIPRGN, {0, 5});
        break;
    case SELECTOBJECT: m_out.record(E_SELECTOBJECT, {std::uint32_t(u16(6)) + 1}); break;
    case DELETEOBJECT: {
        const std::size_t index = u16(6);
        if (index < m_objects.size())
            m_objects[index] = false;
        m_out.record(E_DELETEOBJECT, {std::uint32_t(index) + 1});
        break;
    }
    case CREATEPENINDIRECT: {
        const std::uint32_t slot = newObject();
        m_out.record(E_CREATEPEN, {slot, u16(6), word(param(1)), 0, u32(12)});
        break;
    }
    case CREATEBRUSHINDIRECT: {
        const std::uint32_t slot = newObject();
        m_out.record(E_CREATEBRUSHINDIRECT, {slot, u16(6), u32(8), u16(12)});
        break;
    }
    case CREATEFONTINDIRECT: {
        const std::uint32_t slot = newObject();
        // LOGFONT with 16-bit numbers and a code page face name, made wide.
        std::vector<std::uint32_t> w = {slot, word(param(0)), word(param(1)), word(param(2)), word(param(3)),
                                        word(param(4)), u32(16), u32(20)};
        const QByteArray face = bytesAt(24, std::min<std::size_t>(32, m_recSize - std::min<std::size_t>(24, m_recSize)));
        std::vector<std::uint16_t> wide(32, 0);
        for (int k = 0; k < face.size() && k < 31 && face[k]; ++k)
            wide[std::size_t(k)] = std::uint16_t(text::cp1252ToUnicode(static_cast<unsigned char>(face[k])));
        for (std::size_t k = 0; k < 32; k += 2)
            w.push_back(wide[k] | std::uint32_t(wide[k + 1]) << 16);
        m_out.record(E_EXTCREATEFONTINDIRECTW, w);
        break;
    }
    case CREATEPALETTE: {
        // Start and count, then red, green, blue and flags of each colour: a logical palette
        // once its first word is the version.
        const std::uint32_t slot = newObject();
        QByteArray palette = bytesAt(6, std::size_t(4) + std::size_t(u16(8)) * 4);
        palette[0] = 0;
        palette[1] = 3;
        m_out.record(E_CREATEPALETTE, {slot}, palette);
        break;
    }
    case SELECTPALETTE: m_out.record(E_SELECTPALETTE, {std::uint32_t(u16(6)) + 1}); break;
    case DIBCREATEPATTERNBRUSH: {
        // Style and colour use, then the bitmap (a DIB whatever the style says).
        const std::uint32_t slot = newObject();
        const std::size_t bmi = dibInfoSize(10);
        const std::size_t dib = m_recSize - 10;
        const std::uint32_t offBmi = 32;
        m_out.record(E_CREATEDIBPATTERNBRUSHPT,
                     {slot, u16(8), offBmi, std::uint32_t(bmi), offBmi + std::uint32_t(bmi), std::uint32_t(dib - bmi)},
                     bytesAt(10, dib));
        break;
    }
    case CREATEPATTERNBRUSH:
    case CREATEREGION:
        newObject();   // not read, but it takes its place in the table
        break;
    case TEXTOUT: {
        // Length, the text padded to a whole word, then y and x.
        const std::size_t length = u16(6), after = 1 + (length + 1) / 2;
        text(param(after + 1), param(after), 8, length, 0, {0, 0, 0, 0});
        break;
    }
    case EXTTEXTOUT: {
        const std::size_t length = u16(10);
        const std::uint32_t options = u16(12);
        std::vector<std::uint32_t> rect = {0, 0, 0, 0};
        std::size_t textAt = 14;
        if (options & 0x0006) {   // opaque or clipped: a rectangle comes first
            rect = {word(i16(14)), word(i16(16)), word(i16(18)), word(i16(20))};
            textAt = 22;
        }
        // The spacing of each character, when the record holds it after the text.
        std::vector<int> spacing;
        const std::size_t dxAt = textAt + (length + 1) / 2 * 2;
        if (dxAt + 2 * length <= m_recSize)
            for (std::size_t k = 0; k < length; ++k)
                spacing.push_back(i16(dxAt + 2 * k));
        text(param(1), param(0), textAt, length, options, rect, spacing);
        break;
    }
    case PATBLT: blit(u32(6), param(5), param(4), param(3), param(2)); break;
    case BITBLT:
    case DIBBITBLT:
        if (noBitmap)
            blit(u32(6), param(8), param(7), param(6), param(5));
        else if (m_fn == DIBBITBLT)
            dibBlit(u32(6), 22, param(7), param(6), param(5), param(4), param(3), param(2), param(5), param(4), true);
        else
            bitmapBlit(u32(6), 22, param(7), param(6), param(5), param(4), param(3), param(2), param(5), param(4));
        break;
    case STRETCHBLT:
    case DIBSTRETCHBLT:
        if (noBitmap)
            blit(u32(6), param(10), param(9), param(8), param(7));
        else if (m_fn == DIBSTRETCHBLT)
            dibBlit(u32(6), 26, param(9), param(8), param(7), param(6), param(5), param(4), param(3), param(2),
                    true);
        else
            bitmapBlit(u32(6), 26, param(9), param(8), param(7), param(6), param(5), param(4), param(3), param(2));
        break;
    case STRETCHDIB:
        dibBlit(u32(6), 28, param(10), param(9), param(8), param(7), param(6), param(5), param(4), param(3), false,
                std::uint32_t(u16(10)));
        break;
    default: break;   // escapes, palettes, regions, viewport: passed over
    }
}

// The extent of what a drawing draws, for a picture that names no window.
QRectF drawnBounds(const Metafile &drawing)
{
    QRectF box;
    auto add = [&](const report::PointIn &p) { box |= QRectF(p.x, p.y, 1, 1); };
    for (const report::Command &c : drawing.commands) {
        if (const auto *s = std::get_if<report::cmd::Shape>(&c)) {
            add(s->p1);
            add(s->p2);
        } else if (const auto *poly = std::get_if<report::cmd::Poly>(&c)) {
            for (const auto &outline : poly->outlines)
                for (const auto &p : outline)
                    add(p);
        } else if (const auto *t = std::get_if<report::cmd::Text>(&c)) {
            add({t->x, t->y});
        } else if (const auto *img = std::get_if<report::cmd::Image>(&c)) {
            add(img->topLeft);
            add(img->bottomRight);
        }
    }
    return box;
}

}  // namespace

bool looksLikeWmf(const QByteArray &bytes)
{
    auto u16At = [&](qsizetype at) {
        return std::uint16_t(std::uint8_t(bytes[at]) | std::uint8_t(bytes[at + 1]) << 8);
    };
    qsizetype at = 0;
    if (bytes.size() >= qsizetype(kPlaceableSize) && u16At(0) == (kPlaceableKey & 0xFFFF)
        && u16At(2) == kPlaceableKey >> 16)
        at = kPlaceableSize;
    if (bytes.size() < at + qsizetype(kHeaderSize))
        return false;
    const std::uint16_t type = u16At(at), words = u16At(at + 2), version = u16At(at + 4);
    return (type == 1 || type == 2) && words == 9 && (version == 0x0100 || version == 0x0300);
}

EmfPicture readWmf(const QByteArray &bytes, const EmfReadOptions &options)
{
    Translator translator(bytes);
    std::string damage;
    const QByteArray emf = translator.translate(options.stopAtDamage, damage);
    EmfPicture pic = readEmf(emf, options);
    pic.drawing.frame = translator.frame.isEmpty() ? drawnBounds(pic.drawing) : translator.frame;
    pic.unitsPerInchX = pic.unitsPerInchY = translator.unitsPerInch;
    if (pic.damage.empty())
        pic.damage = damage;
    return pic;
}

}  // namespace metafile
