/*
 * Builds camera-style JPEG files for the fixtures. TiffOut assembles a small TIFF structure in
 * either byte order. withExifPreview uses it to write IFD0 with the orientation entry and IFD1
 * pointing at an embedded JPEG preview, then wraps the TIFF data in an APP1 "Exif" segment
 * inserted right after the JPEG start marker. The offsets stored in the TIFF entries are computed
 * from fixed sizes, so the order of the writes must match those sums. cameraPreview supplies the
 * preview image at 160 pixels wide.
 */
#include "ExifFixture.h"

#include <QBuffer>

#include <stdexcept>

namespace fixture {

namespace {

// Appends integers to a byte array in the byte order chosen at construction. For example, u32(8)
// gives 08 00 00 00 in little-endian order and 00 00 00 08 in big-endian order.
class TiffOut {
public:
    explicit TiffOut(bool motorola) : m_big(motorola) {}
    // Only the low 16 bits of `v` are written, and the high byte goes first when big-endian.
    void u16(unsigned v)
    {
        if (m_big) {
            m_d.append(char(v >> 8));
            m_d.append(char(v));
        } else {
            m_d.append(char(v));
            m_d.append(char(v >> 8));
        }
    }
    // Built from two u16 calls, with the high half first for big-endian and the low half first
    // otherwise.
    void u32(std::uint32_t v)
    {
        if (m_big) {
            u16(v >> 16);
            u16(v & 0xFFFF);
        } else {
            u16(v & 0xFFFF);
            u16(v >> 16);
        }
    }
    // An integer entry of one value: BYTE or SBYTE (1, 6), SHORT or SSHORT (3, 8), else LONG
    // or SLONG (4, 9), the value left-justified in the entry.
    void entry(unsigned tag, unsigned type, std::uint32_t value)
    {
        // Every entry is 12 bytes: tag, type, a count of one, then a 4-byte value field. The
        // offsets in withExifPreview rely on that size.
        u16(tag);
        u16(type);
        u32(1);
        if (type == 1 || type == 6) {
            m_d.append(char(value & 0xFF));
            m_d.append(3, '\0');
        } else if (type == 3 || type == 8) {
            u16(value);
            u16(0);
        } else {
            u32(value);
        }
    }
    QByteArray &bytes() { return m_d; }

private:
    // Fixed at construction, so every value in one TIFF block shares the same byte order as its
    // header.
    bool m_big;
    QByteArray m_d;
};

}  // namespace

QByteArray withExifPreview(const QByteArray &jpeg, const QImage &preview, int orientation, bool motorola,
                           unsigned orientationType)
{
    // Rejects input that lacks the SOI marker, since the APP1 segment is spliced in directly after
    // those two bytes.
    if (!jpeg.startsWith("\xFF\xD8"))
        throw std::invalid_argument("not a JPEG");
    QByteArray small;
    QBuffer buffer(&small);
    buffer.open(QIODevice::WriteOnly);
    // The preview is encoded at JPEG quality 85, and its byte count becomes the length entry in
    // IFD1.
    preview.save(&buffer, "JPEG", 85);

    TiffOut t(motorola);
    t.bytes().append(motorola ? "MM" : "II");
    t.u16(42);
    // The first IFD starts at offset 8, right after the 8-byte header. All offsets count from the
    // first byte of the "II" or "MM" header.
    t.u32(8);
    // IFD0: the orientation, then IFD1 right after it.
    t.u16(1);
    t.entry(0x0112, orientationType, std::uint32_t(orientation));
    // 26: the 8-byte header, IFD0's 2-byte entry count, its single 12-byte entry and its 4-byte
    // next-IFD offset.
    const std::uint32_t ifd1 = 8 + 2 + 12 + 4;
    t.u32(ifd1);
    // IFD1: a JPEG preview right after the directory.
    t.u16(3);
    // 68: IFD1 at 26, plus its 2-byte count, three 12-byte entries and the 4-byte next offset. The
    // preview bytes are appended right there.
    const std::uint32_t previewAt = ifd1 + 2 + 3 * 12 + 4;
    t.entry(0x0103, 3, 6);
    t.entry(0x0201, 4, previewAt);
    t.entry(0x0202, 4, std::uint32_t(small.size()));
    // A next-IFD offset of zero ends the chain after IFD1.
    t.u32(0);
    t.bytes().append(small);

    QByteArray app1("Exif\0\0", 6);
    app1.append(t.bytes());
    // The JPEG segment length counts its own two bytes but not the marker. A value above 65535
    // cannot fit in the two length bytes, hence the throw.
    const qsizetype length = app1.size() + 2;
    if (length > 0xFFFF)
        throw std::invalid_argument("preview too large for an EXIF block");
    QByteArray out = jpeg.left(2);
    out.append("\xFF\xE1", 2);
    // Segment lengths are always big-endian, whatever byte order the TIFF data uses.
    out.append(char(length >> 8));
    out.append(char(length & 0xFF));
    out.append(app1);
    out.append(jpeg.mid(2));
    return out;
}

// The height follows the aspect ratio, so a 1600 by 1200 picture becomes 160 by 120.
QImage cameraPreview(const QImage &picture)
{
    return picture.scaledToWidth(160, Qt::SmoothTransformation);
}

}  // namespace fixture
