#include "platform/report/ReportStream.h"

#include "platform/report/ReportError.h"
#include "platform/report/StreamFormat.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QSaveFile>
#include <cmath>
#include <cstring>
#include <map>

namespace report {
namespace {

using namespace report::stream;

class Writer {
public:
    QByteArray out;
    void u8(std::uint8_t v) { out.append(char(v)); }
    void u16(std::uint16_t v) { for (int i = 0; i < 2; ++i) u8(std::uint8_t(v >> (8 * i))); }
    void u32(std::uint32_t v) { for (int i = 0; i < 4; ++i) u8(std::uint8_t(v >> (8 * i))); }
    void u64(std::uint64_t v) { for (int i = 0; i < 8; ++i) u8(std::uint8_t(v >> (8 * i))); }
    void f64(double v)
    {
        std::uint64_t bits;
        std::memcpy(&bits, &v, 8);
        u64(bits);
    }
    void point(const PointIn &p) { f64(p.x); f64(p.y); }
    void str(const std::string &s) { u32(std::uint32_t(s.size())); out.append(s.data(), qsizetype(s.size())); }
    void bytes(const QByteArray &b) { u32(std::uint32_t(b.size())); out.append(b); }
};

class Reader {
public:
    Reader(const QByteArray &b) : m_data(reinterpret_cast<const unsigned char *>(b.constData())), m_size(std::size_t(b.size())) {}

    [[noreturn]] void fail(const std::string &what) const
    {
        throw ReportError(ReportError::Kind::Corrupt,
                          "report stream is damaged at byte " + std::to_string(m_pos) + ": " + what);
    }
    std::size_t pos() const { return m_pos; }
    std::size_t left() const { return m_size - m_pos; }
    void need(std::size_t n) const { if (n > left()) fail("it ends early"); }
    const unsigned char *take(std::size_t n)
    {
        need(n);
        const unsigned char *p = m_data + m_pos;
        m_pos += n;
        return p;
    }
    std::uint8_t u8() { return *take(1); }
    std::uint16_t u16() { auto p = take(2); return std::uint16_t(p[0] | p[1] << 8); }
    std::uint32_t u32()
    {
        auto p = take(4);
        return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
    }
    double f64(double limit)
    {
        auto p = take(8);
        std::uint64_t bits = 0;
        for (int i = 7; i >= 0; --i)
            bits = bits << 8 | p[i];
        double v;
        std::memcpy(&v, &bits, 8);
        if (!std::isfinite(v) || std::fabs(v) > limit)
            fail("a number is out of range");
        return v;
    }
    PointIn point() { double x = f64(kMaxCoordinateIn); return {x, f64(kMaxCoordinateIn)}; }
    std::string str()
    {
        std::uint32_t n = u32();
        auto p = take(n);
        return std::string(reinterpret_cast<const char *>(p), n);
    }
    template <typename E> E enumeration(std::uint8_t last)
    {
        std::uint8_t v = u8();
        if (v > last)
            fail("unknown kind " + std::to_string(v));
        return E(v);
    }
    std::vector<PointIn> points()
    {
        std::uint32_t n = u32();
        if (n > kMaxPoints || std::size_t(n) * 16 > left())
            fail("point count " + std::to_string(n) + " is impossible");
        std::vector<PointIn> pts;
        pts.reserve(n);
        for (std::uint32_t i = 0; i < n; ++i)
            pts.push_back(point());
        return pts;
    }

private:
    const unsigned char *m_data;
    std::size_t m_size;
    std::size_t m_pos = 0;
};

std::uint8_t fontFlags(const FontSpec &f)
{
    return std::uint8_t((f.bold ? 1 : 0) | (f.italic ? 2 : 0) | (f.underline ? 4 : 0) | (f.strikeout ? 8 : 0));
}

void writeCommand(Writer &w, const Command &c, const std::map<const ImageData *, std::uint32_t> &imageIndex)
{
    Writer p;
    std::uint8_t code = 0;
    if (auto *f = std::get_if<cmd::SetFont>(&c)) {
        code = kSetFont;
        p.str(f->font.name);
        p.f64(f->font.sizePt);
        p.u8(fontFlags(f->font));
        p.u32(f->font.color);
        p.f64(f->font.rotationDeg);
    } else if (auto *pen = std::get_if<cmd::SetPen>(&c)) {
        code = kSetPen;
        p.u32(pen->pen.color);
        p.f64(pen->pen.widthIn);
        p.u8(std::uint8_t(pen->pen.style));
        p.u8(std::uint8_t(pen->pen.mode));
    } else if (auto *b = std::get_if<cmd::SetBrush>(&c)) {
        code = kSetBrush;
        p.u32(b->brush.color);
        p.u8(std::uint8_t(b->brush.style));
    } else if (auto *bk = std::get_if<cmd::SetTextBackground>(&c)) {
        code = kSetTextBackground;
        p.u8(bk->opaque ? 1 : 0);
        p.u32(bk->color);
    } else if (auto *t = std::get_if<cmd::Text>(&c)) {
        code = t->utf8 ? kTextUtf8 : kText;
        p.f64(t->x);
        p.f64(t->y);
        p.str(t->text);
    } else if (auto *s = std::get_if<cmd::Shape>(&c)) {
        code = kShape;
        p.u8(std::uint8_t(s->kind));
        p.point(s->p1);
        p.point(s->p2);
        p.point(s->p3);
        p.point(s->p4);
    } else if (auto *poly = std::get_if<cmd::Poly>(&c)) {
        code = kPoly;
        p.u8(std::uint8_t(poly->kind));
        p.u8(std::uint8_t(poly->fill));
        p.u32(std::uint32_t(poly->outlines.size()));
        for (const auto &outline : poly->outlines) {
            p.u32(std::uint32_t(outline.size()));
            for (const auto &pt : outline)
                p.point(pt);
        }
    } else if (auto *img = std::get_if<cmd::Image>(&c)) {
        code = kImage;
        p.u32(imageIndex.at(img->data.get()));
        p.point(img->topLeft);
        p.point(img->bottomRight);
    } else if (auto *clip = std::get_if<cmd::Clip>(&c)) {
        code = kClip;
        p.u8(std::uint8_t(clip->kind));
        p.u32(std::uint32_t(clip->points.size()));
        for (const auto &pt : clip->points)
            p.point(pt);
    }
    w.u8(code);
    w.bytes(p.out);
}

std::shared_ptr<const ImageData> readImage(Reader &r)
{
    std::uint32_t n = r.u32();
    const unsigned char *p = r.take(n);
    QByteArray bytes(reinterpret_cast<const char *>(p), qsizetype(n));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader probe(&buffer, "PNG");
    const QSize size = probe.size();
    if (!size.isValid() || size.width() > kMaxImageSidePx || size.height() > kMaxImageSidePx)
        r.fail("an image has no valid size");
    try {
        return ImageData::fromEncoded(bytes);
    } catch (const ReportError &) {
        r.fail("an image cannot be decoded");
    }
}

Command readCommand(Reader &r, std::uint8_t code, std::uint16_t version,
                    const std::vector<std::shared_ptr<const ImageData>> &images)
{
    switch (code) {
    case kSetFont: {
        FontSpec f;
        f.name = r.str();
        f.sizePt = r.f64(kMaxFontPt);
        std::uint8_t flags = r.u8();
        f.bold = flags & 1;
        f.italic = flags & 2;
        f.underline = flags & 4;
        f.strikeout = flags & 8;
        f.color = r.u32() & 0xFFFFFF;
        f.rotationDeg = r.f64(kMaxCoordinateIn);
        return cmd::SetFont{f};
    }
    case kSetPen: {
        PenSpec pen;
        pen.color = r.u32() & 0xFFFFFF;
        pen.widthIn = r.f64(kMaxPageSideIn);
        pen.style = r.enumeration<PenStyle>(std::uint8_t(PenStyle::Clear));
        pen.mode = r.enumeration<PenMode>(std::uint8_t(PenMode::Nop));
        return cmd::SetPen{pen};
    }
    case kSetBrush: {
        BrushSpec b;
        b.color = r.u32() & 0xFFFFFF;
        b.style = r.enumeration<BrushStyle>(std::uint8_t(BrushStyle::DiagCross));
        return cmd::SetBrush{b};
    }
    case kSetTextBackground: {
        cmd::SetTextBackground bk;
        bk.opaque = r.u8() != 0;
        bk.color = r.u32() & 0xFFFFFF;
        return bk;
    }
    case kText:
    case kTextUtf8: {
        cmd::Text t;
        t.x = r.f64(kMaxCoordinateIn);
        t.y = r.f64(kMaxCoordinateIn);
        t.text = r.str();
        t.utf8 = code == kTextUtf8;
        return t;
    }
    case kShape: {
        cmd::Shape s;
        s.kind = r.enumeration<cmd::ShapeKind>(std::uint8_t(cmd::ShapeKind::FillRect));
        s.p1 = r.point();
        s.p2 = r.point();
        s.p3 = r.point();
        s.p4 = r.point();
        return s;
    }
    case kPoly: {
        cmd::Poly p;
        p.kind = r.enumeration<cmd::PolyKind>(std::uint8_t(cmd::PolyKind::Polyline));
        if (version < 2) {
            // One outline, filled by the alternate rule.
            p.outlines.push_back(r.points());
            return p;
        }
        p.fill = r.enumeration<cmd::FillRule>(std::uint8_t(cmd::FillRule::Winding));
        const std::uint32_t count = r.u32();
        if (std::size_t(count) * 4 > r.left())
            r.fail("outline count " + std::to_string(count) + " is impossible");
        p.outlines.reserve(count);
        std::size_t total = 0;
        for (std::uint32_t i = 0; i < count; ++i) {
            p.outlines.push_back(r.points());
            total += p.outlines.back().size();
            if (total > kMaxPoints)
                r.fail("a poly has more than " + std::to_string(kMaxPoints) + " points");
        }
        return p;
    }
    case kImage: {
        std::uint32_t index = r.u32();
        if (index >= images.size())
            r.fail("image number " + std::to_string(index) + " does not exist");
        cmd::Image img;
        img.data = images[index];
        img.topLeft = r.point();
        img.bottomRight = r.point();
        return img;
    }
    case kClip: {
        cmd::Clip c;
        c.kind = r.enumeration<cmd::ClipKind>(std::uint8_t(cmd::ClipKind::Polygon));
        c.points = r.points();
        const std::size_t need = c.kind == cmd::ClipKind::None ? 0 : c.kind == cmd::ClipKind::Polygon ? 3 : 2;
        if (c.points.size() < need)
            r.fail("a clip region has too few points");
        return c;
    }
    }
    r.fail("unknown command");
}

}  // namespace

QByteArray writeStream(const Document &doc)
{
    std::vector<const ImageData *> images;
    std::map<const ImageData *, std::uint32_t> imageIndex;
    std::map<QByteArray, std::uint32_t> byBytes;
    for (const Page &page : doc.pages)
        for (const Command &c : page.commands)
            if (auto *img = std::get_if<cmd::Image>(&c)) {
                const ImageData *d = img->data.get();
                if (imageIndex.count(d))
                    continue;
                auto [it, added] = byBytes.emplace(d->encoded, std::uint32_t(images.size()));
                if (added)
                    images.push_back(d);
                imageIndex[d] = it->second;
            }

    Writer w;
    w.out.append(kMagic, 8);
    w.u16(kVersion);
    w.u16(0);
    w.u32(std::uint32_t(images.size()));
    w.u32(std::uint32_t(doc.pages.size()));
    for (const ImageData *d : images)
        w.bytes(d->encoded);
    for (const Page &page : doc.pages) {
        w.f64(page.widthIn);
        w.f64(page.heightIn);
        w.u32(std::uint32_t(page.commands.size()));
        for (const Command &c : page.commands)
            writeCommand(w, c, imageIndex);
    }
    return w.out;
}

Document readStream(const QByteArray &bytes)
{
    Reader r(bytes);
    if (r.left() < std::size_t(kHeaderSize) || std::memcmp(r.take(8), kMagic, 8) != 0)
        throw ReportError(ReportError::Kind::Corrupt, "not a report file (its first bytes are not a report stream's)");
    const std::uint16_t version = r.u16();
    if (version == 0 || version > kVersion)
        throw ReportError(ReportError::Kind::Version,
                          "report stream version " + std::to_string(version) + " cannot be read; this program reads version "
                              + std::to_string(kVersion));
    r.u16();   // flags, none defined yet
    const std::uint32_t imageCount = r.u32();
    const std::uint32_t pageCount = r.u32();
    // Each image needs at least its length, each page at least its 20-byte head.
    if (imageCount > kMaxImages || std::size_t(imageCount) * 4 > r.left())
        r.fail("image count " + std::to_string(imageCount) + " is impossible");
    if (pageCount > kMaxPages)
        r.fail("page count " + std::to_string(pageCount) + " is impossible");

    std::vector<std::shared_ptr<const ImageData>> images;
    images.reserve(imageCount);
    for (std::uint32_t i = 0; i < imageCount; ++i)
        images.push_back(readImage(r));
    if (std::size_t(pageCount) * 20 > r.left())
        r.fail("page count " + std::to_string(pageCount) + " is impossible");

    Document doc;
    doc.pages.reserve(pageCount);
    for (std::uint32_t i = 0; i < pageCount; ++i) {
        Page page;
        page.widthIn = r.f64(kMaxPageSideIn);
        page.heightIn = r.f64(kMaxPageSideIn);
        if (page.widthIn <= 0 || page.heightIn <= 0)
            r.fail("a page has no size");
        const std::uint32_t count = r.u32();
        if (std::size_t(count) * 5 > r.left())
            r.fail("command count " + std::to_string(count) + " is impossible");
        page.commands.reserve(count);
        for (std::uint32_t k = 0; k < count; ++k) {
            const std::uint8_t code = r.u8();
            const std::uint32_t length = r.u32();
            r.need(length);
            if (code < kSetFont || code > kTextUtf8) {
                r.take(length);   // a later version's command: skip it by its length
                continue;
            }
            const std::size_t start = r.pos();
            QByteArray payload(reinterpret_cast<const char *>(r.take(length)), qsizetype(length));
            Reader pr(payload);
            try {
                page.commands.push_back(readCommand(pr, code, version, images));
            } catch (const ReportError &e) {
                throw ReportError(ReportError::Kind::Corrupt, std::string(e.what()) + " (in the command at byte "
                                                                  + std::to_string(start - 5) + ")");
            }
            if (pr.left() != 0)
                r.fail("a command is longer than its contents");
        }
        doc.pages.push_back(std::move(page));
    }
    if (r.left() != 0)
        r.fail("bytes follow the last page");
    return doc;
}

void saveReportFile(const QString &path, const Document &doc)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw ReportError(ReportError::Kind::Io, "cannot write " + path.toStdString() + ": " + file.errorString().toStdString());
    file.write(writeStream(doc));
    if (!file.commit())
        throw ReportError(ReportError::Kind::Io, "cannot write " + path.toStdString() + ": " + file.errorString().toStdString());
}

Document loadReportFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw ReportError(ReportError::Kind::Io, "cannot open " + path.toStdString() + ": " + file.errorString().toStdString());
    try {
        return readStream(file.readAll());
    } catch (const ReportError &e) {
        throw ReportError(e.kind(), path.toStdString() + ": " + e.what());
    }
}

}  // namespace report
