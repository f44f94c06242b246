#include "DemoMedia.h"
#include "FixtureRows.h"

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>
#include <QTemporaryDir>

#include <tiffio.h>

#include <cmath>
#include <stdexcept>
#include <vector>

namespace fs = std::filesystem;

namespace fixture {

namespace {

std::string encode(const QImage &image, const char *format, int quality = -1)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, format, quality))
        throw std::runtime_error("cannot encode a demo picture");
    return bytes.toStdString();
}

// A typed page, drawn into `image` scaled so that it looks right at xdpi x ydpi: a title bar,
// lines of "text" as thin bars and a signature box. Shapes only: the fixture tool runs without
// a GUI application, so without fonts.
void drawLetter(QImage &image, double xdpi, double ydpi, int variant)
{
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.scale(xdpi / 100.0, ydpi / 100.0);   // draw in 1/100 in
    const double w = image.width() * 100.0 / xdpi;
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    p.drawRect(QRectF(50, 50, 300 + 40 * variant, 30));
    p.drawRect(QRectF(50, 105, w - 100, 3));
    for (int i = 0; i < 14; ++i) {
        const double length = (w - 140) * (0.55 + 0.45 * (((i * 7 + variant * 3) % 10) / 10.0));
        p.drawRect(QRectF(60, 140 + i * 28, length, 9));
    }
    p.setPen(QPen(Qt::black, 2));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(50, 560, w - 100, 120));
    p.drawLine(QPointF(80, 650), QPointF(400, 650));
}

void writeTiffPage(TIFF *tif, int w, int h, int bits, double xdpi, double ydpi, int variant)
{
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(w));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(h));
    TIFFSetField(tif, TIFFTAG_XRESOLUTION, float(xdpi));
    TIFFSetField(tif, TIFFTAG_YRESOLUTION, float(ydpi));
    TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, uint16_t(RESUNIT_INCH));
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, uint16_t(PLANARCONFIG_CONTIG));
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, uint32_t(h));
    QImage page(w, h, QImage::Format_RGB32);
    page.fill(bits == 16 ? QColor(250, 246, 232) : QColor(Qt::white));
    if (bits == 16) {
        QPainter p(&page);
        p.fillRect(QRectF(0, 0, w, h * 0.12), QColor(40, 90, 160));
    }
    drawLetter(page, xdpi, ydpi, variant);
    if (bits == 1) {
        TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, uint16_t(1));
        TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, uint16_t(1));
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, uint16_t(PHOTOMETRIC_MINISWHITE));
        TIFFSetField(tif, TIFFTAG_COMPRESSION, uint16_t(COMPRESSION_CCITTFAX4));
        std::vector<uint8_t> row(static_cast<std::size_t>((w + 7) / 8));
        for (int y = 0; y < h; ++y) {
            std::fill(row.begin(), row.end(), 0);
            const auto *line = reinterpret_cast<const QRgb *>(page.constScanLine(y));
            for (int x = 0; x < w; ++x)
                if (qGray(line[x]) < 128)
                    row[std::size_t(x / 8)] |= uint8_t(0x80 >> (x % 8));
            TIFFWriteScanline(tif, row.data(), uint32_t(y), 0);
        }
    } else if (bits == 8) {
        TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, uint16_t(8));
        TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, uint16_t(1));
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, uint16_t(PHOTOMETRIC_MINISBLACK));
        TIFFSetField(tif, TIFFTAG_COMPRESSION, uint16_t(COMPRESSION_ADOBE_DEFLATE));
        std::vector<uint8_t> row(static_cast<std::size_t>(w));
        for (int y = 0; y < h; ++y) {
            const auto *line = reinterpret_cast<const QRgb *>(page.constScanLine(y));
            for (int x = 0; x < w; ++x)
                row[std::size_t(x)] = uint8_t(qGray(line[x]));
            TIFFWriteScanline(tif, row.data(), uint32_t(y), 0);
        }
    } else {
        TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, uint16_t(16));
        TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, uint16_t(3));
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, uint16_t(PHOTOMETRIC_RGB));
        TIFFSetField(tif, TIFFTAG_COMPRESSION, uint16_t(COMPRESSION_ADOBE_DEFLATE));
        std::vector<uint16_t> row(static_cast<std::size_t>(w) * 3);
        for (int y = 0; y < h; ++y) {
            const auto *line = reinterpret_cast<const QRgb *>(page.constScanLine(y));
            for (int x = 0; x < w; ++x) {
                row[std::size_t(x) * 3] = uint16_t(qRed(line[x]) * 257);
                row[std::size_t(x) * 3 + 1] = uint16_t(qGreen(line[x]) * 257);
                row[std::size_t(x) * 3 + 2] = uint16_t(qBlue(line[x]) * 257);
            }
            TIFFWriteScanline(tif, row.data(), uint32_t(y), 0);
        }
    }
    TIFFWriteDirectory(tif);
}

struct PageSpec {
    int w, h, bits;
    double xdpi, ydpi;
    int variant;
};

std::string writeTiff(const std::vector<PageSpec> &pages)
{
    QTemporaryDir dir;
    if (!dir.isValid())
        throw std::runtime_error("no temporary folder for a demo TIFF");
    const QString path = dir.filePath(QStringLiteral("scan.tif"));
    TIFF *tif = TIFFOpen(path.toLocal8Bit().constData(), "w");
    if (!tif)
        throw std::runtime_error("cannot write a demo TIFF");
    for (const PageSpec &p : pages)
        writeTiffPage(tif, p.w, p.h, p.bits, p.xdpi, p.ydpi, p.variant);
    TIFFClose(tif);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read a demo TIFF back");
    return file.readAll().toStdString();
}

// A PDF written by hand, so that a page can carry its own /Rotate.
struct PdfPage {
    double w, h;
    int rotate;
    std::string content;
};

std::string writePdf(const std::vector<PdfPage> &pages)
{
    std::vector<std::string> objects;   // object i + 1
    objects.push_back("<< /Type /Catalog /Pages 2 0 R >>");
    std::string kids;
    for (std::size_t i = 0; i < pages.size(); ++i)
        kids += std::to_string(4 + 2 * i) + " 0 R ";
    objects.push_back("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages.size()) + " >>");
    objects.push_back("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    for (std::size_t i = 0; i < pages.size(); ++i) {
        const PdfPage &p = pages[i];
        std::string page = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + std::to_string(int(p.w)) + " "
            + std::to_string(int(p.h)) + "] /Resources << /Font << /F1 3 0 R >> >> /Contents "
            + std::to_string(5 + 2 * i) + " 0 R";
        if (p.rotate)
            page += " /Rotate " + std::to_string(p.rotate);
        objects.push_back(page + " >>");
        objects.push_back("<< /Length " + std::to_string(p.content.size()) + " >>\nstream\n" + p.content
                          + "\nendstream");
    }
    std::string out = "%PDF-1.4\n";
    std::vector<std::size_t> offsets;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        offsets.push_back(out.size());
        out += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const std::size_t xref = out.size();
    out += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (std::size_t off : offsets) {
        char line[32];
        std::snprintf(line, sizeof line, "%010zu 00000 n \n", off);
        out += line;
    }
    out += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n"
        + std::to_string(xref) + "\n%%EOF\n";
    return out;
}

std::string bidPage(double w, double h, const std::string &title, const std::string &line)
{
    const auto n = [](double v) { return std::to_string(int(v)); };
    return "0.2 0.35 0.6 rg 36 " + n(h - 96) + " " + n(w - 72) + " 60 re f\n"
           "BT /F1 26 Tf 1 1 1 rg 54 " + n(h - 76) + " Td (" + title + ") Tj ET\n"
           "0 0 0 RG 2 w 36 36 " + n(w - 72) + " " + n(h - 144) + " re S\n"
           "BT /F1 14 Tf 0 0 0 rg 54 " + n(h - 140) + " Td (" + line + ") Tj ET\n"
           "BT /F1 12 Tf 54 " + n(h - 170) + " Td (Capitol Restoration Co. - bid for the Harmon kitchen, 41 Alder Lane) Tj ET\n";
}

}  // namespace

namespace {

// Draws the tag whose colour tells the photos apart and encodes the picture.
std::string taggedJpeg(QImage &image, QPainter &p, const std::string &label, const QRectF &tag, int quality)
{
    p.setBrush(QColor::fromHsv(int(qHash(QString::fromStdString(label)) % 360), 160, 220));
    p.drawRect(tag);
    p.end();
    return encode(image, "JPEG", quality);
}

}  // namespace

std::string demoPhotoJpeg(int w, int h, const std::string &label, int quality)
{
    QImage image(w, h, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient sky(0, 0, 0, h);
    sky.setColorAt(0, QColor(120, 170, 230));
    sky.setColorAt(1, QColor(220, 235, 250));
    p.fillRect(image.rect(), sky);
    p.fillRect(QRectF(0, h * 0.7, w, h * 0.3), QColor(90, 140, 70));
    // The two-storey dwelling: walls, roof, front door and a window each side on both floors.
    p.setBrush(QColor(200, 190, 170));
    p.setPen(QPen(Qt::black, std::max(2, w / 400)));
    p.drawRect(QRectF(w * 0.3, h * 0.32, w * 0.4, h * 0.43));
    p.setBrush(QColor(140, 50, 40));
    p.drawPolygon(QPolygonF({QPointF(w * 0.25, h * 0.32), QPointF(w * 0.5, h * 0.14), QPointF(w * 0.75, h * 0.32)}));
    p.setBrush(QColor(60, 60, 70));
    p.drawRect(QRectF(w * 0.46, h * 0.58, w * 0.08, h * 0.17));
    p.setBrush(QColor(170, 200, 225));
    for (const double y : {0.38, 0.58})
        for (const double x : {0.34, 0.59})
            p.drawRect(QRectF(w * x, h * y, w * 0.07, h * 0.1));
    // A sign beside the door.
    return taggedJpeg(image, p, label, QRectF(w * 0.08, h * 0.06, w * 0.18, h * 0.1), quality);
}

std::string demoRoomPhotoJpeg(int w, int h, const std::string &label, int quality)
{
    QImage image(w, h, QImage::Format_RGB32);
    QPainter p(&image);
    // A wall, a floor, base cabinets with a range between them and soot spreading up the wall
    // above the range.
    p.fillRect(image.rect(), QColor(226, 218, 200));
    p.fillRect(QRectF(0, h * 0.78, w, h * 0.22), QColor(150, 120, 90));
    p.setPen(QPen(Qt::black, std::max(2, w / 400)));
    p.setBrush(QColor(205, 180, 140));
    p.drawRect(QRectF(w * 0.05, h * 0.55, w * 0.3, h * 0.23));
    p.drawRect(QRectF(w * 0.65, h * 0.55, w * 0.3, h * 0.23));
    p.setBrush(QColor(70, 70, 75));
    p.drawRect(QRectF(w * 0.37, h * 0.52, w * 0.26, h * 0.26));
    QRadialGradient soot(QPointF(w * 0.5, h * 0.35), std::min(w, h) * 0.35);
    soot.setColorAt(0, QColor(40, 35, 30, 200));
    soot.setColorAt(1, QColor(40, 35, 30, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(soot);
    p.drawEllipse(QPointF(w * 0.5, h * 0.35), std::min(w, h) * 0.35, std::min(w, h) * 0.3);
    return taggedJpeg(image, p, label, QRectF(w * 0.04, h * 0.05, w * 0.12, h * 0.07), quality);
}

std::string demoHallwayPhotoJpeg(int w, int h, const std::string &label, int quality)
{
    QImage image(w, h, QImage::Format_RGB32);
    QPainter p(&image);
    // Down a hallway: its two walls, ceiling and floor drawn to a door at the far end, soot
    // darkening the ceiling toward the camera, where the kitchen door is.
    const QPointF tl(w * 0.35, h * 0.3), tr(w * 0.65, h * 0.3), br(w * 0.65, h * 0.7), bl(w * 0.35, h * 0.7);
    p.fillRect(image.rect(), QColor(226, 218, 200));
    p.setPen(QPen(Qt::black, std::max(2, w / 400)));
    p.setBrush(QColor(236, 232, 222));
    p.drawPolygon(QPolygonF({QPointF(0, 0), QPointF(w, 0), tr, tl}));
    p.setBrush(QColor(150, 120, 90));
    p.drawPolygon(QPolygonF({QPointF(0, h), QPointF(w, h), br, bl}));
    p.setBrush(QColor(214, 204, 186));
    p.drawRect(QRectF(tl, br));
    p.setBrush(QColor(120, 90, 60));
    p.drawRect(QRectF(w * 0.44, h * 0.4, w * 0.12, h * 0.3));
    QLinearGradient soot(0, 0, 0, h * 0.3);
    soot.setColorAt(0, QColor(40, 35, 30, 190));
    soot.setColorAt(1, QColor(40, 35, 30, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(soot);
    p.drawPolygon(QPolygonF({QPointF(0, 0), QPointF(w, 0), tr, tl}));
    return taggedJpeg(image, p, label, QRectF(w * 0.04, h * 0.4, w * 0.1, h * 0.06), quality);
}

std::string demoPlanJpeg(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    // The 20' x 12' garage in plan: its walls, the overhead door's opening in the front wall,
    // a side door and the door's track drawn dashed.
    const double foot = std::min(w / 24.0, h / 16.0);
    const QPointF o((w - 20 * foot) / 2, (h - 12 * foot) / 2);
    p.setPen(QPen(Qt::black, foot * 0.4, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(o, o + QPointF(20 * foot, 0));
    p.drawLine(o, o + QPointF(0, 3 * foot));
    p.drawLine(o + QPointF(0, 6 * foot), o + QPointF(0, 12 * foot));
    p.drawLine(o + QPointF(20 * foot, 0), o + QPointF(20 * foot, 12 * foot));
    p.drawLine(o + QPointF(0, 12 * foot), o + QPointF(2 * foot, 12 * foot));
    p.drawLine(o + QPointF(18 * foot, 12 * foot), o + QPointF(20 * foot, 12 * foot));
    p.setPen(QPen(Qt::black, foot * 0.08, Qt::DashLine));
    p.drawLine(o + QPointF(2 * foot, 12 * foot), o + QPointF(2 * foot, 4 * foot));
    p.drawLine(o + QPointF(18 * foot, 12 * foot), o + QPointF(18 * foot, 4 * foot));
    p.setPen(QPen(Qt::black, foot * 0.08));
    // The side door, 3' wide, swinging in.
    p.drawLine(o + QPointF(0, 3 * foot), o + QPointF(3 * foot, 3 * foot));
    p.drawArc(QRectF(o.x() - 3 * foot, o.y(), 6 * foot, 6 * foot), 0, -90 * 16);
    p.end();
    return encode(image, "JPEG", 90);
}

std::string scanTiffPage(int w, int h, int bits, double xdpi, double ydpi, int pages)
{
    return writeTiff(std::vector<PageSpec>(std::size_t(pages), PageSpec{w, h, bits, xdpi, ydpi, 0}));
}

std::string demoScanTiff()
{
    return writeTiff({{1728, 1078, 1, 204, 98, 0}, {850, 1100, 8, 100, 100, 1}, {1100, 850, 16, 100, 100, 2}});
}

std::string demoScanJpeg()
{
    QImage page(850, 1100, QImage::Format_RGB32);
    page.fill(QColor(252, 250, 244));
    page.setDotsPerMeterX(3937);   // 100 dpi
    page.setDotsPerMeterY(3937);
    drawLetter(page, 100, 100, 2);
    return encode(page, "JPEG", 85);
}

std::string contractorBidPdf()
{
    return writePdf({{612, 792, 0, bidPage(612, 792, "CONTRACTOR BID", "Page 1 - scope of work")},
                     {792, 612, 0, bidPage(792, 612, "BID SCHEDULE", "Page 2 - landscape page")},
                     {792, 612, 90, bidPage(792, 612, "BID SIGNATURES", "Page 3 - landscape page turned by the file")}});
}

void addMediaDemo(ClaimDescription &c)
{
    std::vector<Record> &photos = rowsOf(c, "Image.db");
    const auto photo = [&](int id, const std::string &name, const std::string &jpeg, const std::string &comment,
                           int day) {
        Record r{{"UniqueTransaction", integer(id)}, {"Description", text(name)}, {"ImageData", blob(jpeg)},
                 {"Date", date(2024, 3, day)}, {"TakenBy", text("C. Okafor")}, {"Print_Anno", logical(false)}};
        if (!comment.empty())
            r.emplace_back("Comment", blob(comment));
        return r;
    };
    photos.push_back(photo(2, "Hallway, portrait", demoHallwayPhotoJpeg(1200, 1600, "Hallway"),
                           "Soot on the hallway ceiling, 6 ft from the kitchen door.", 12));
    photos.push_back(photo(3, "Front elevation 16x9", demoPhotoJpeg(1920, 1080, "Front elevation"),
                           "Front of the dwelling; no exterior fire damage.", 12));
    photos.push_back(photo(4, "IMG_0412.JPG", demoPhotoJpeg(1600, 1200, "IMG_0412"), "", 13));
    photos.push_back(photo(5, "Untitled Image", demoPhotoJpeg(1600, 1200, "Untitled"), "", 13));
    Record annotated = photo(6, "Range hood with notes", demoRoomPhotoJpeg(1600, 1200, "Range hood"),
                             "Arrows mark the soot pattern on the hood; it cleans, the insured keeps it.", 13);
    setField(annotated, "Print_Anno", logical(true));
    annotated.emplace_back("Annotation", blob(std::string("\x01\x00\x00\x00ARROW 120 80 300 200", 24)));
    photos.push_back(annotated);
    Record scaled = photo(7, "Cabinet detail, stretched", demoRoomPhotoJpeg(1200, 900, "Cabinet"),
                          "Cabinet beside the range: smoke film only, printed stretched to the full frame.", 14);
    scaled.emplace_back("ScalePicture", logical(true));
    photos.push_back(scaled);

    rowsOf(c, "ScnDoc.db") = {
        {{"UniqueTransaction", integer(11)}, {"Description", text("Mitigation papers")}, {"ImageData", blob(demoScanTiff())}},
        {{"UniqueTransaction", integer(12)}, {"Description", text("Signed estimate")},
         {"ImageData", blob(demoScanJpeg())}},
    };
    rowsOf(c, "AttachDoc.db") = {
        {{"UniqueTransaction", integer(21)}, {"Description", text("Contractor bid.PDF")},
         {"DataFile", blob(contractorBidPdf())}},
    };

    std::vector<Record> &diagrams = rowsOf(c, "Diags.db");
    if (!diagrams.empty()) {
        Record &kitchen = diagrams.front();
        // The kitchen's floor, as the area calculator lists it; square feet, not roofing squares.
        setField(kitchen, "calc", blob("Rectangle\r\n(14.00 X 12.00)\r\n168.00"));
        setField(kitchen, "Fl/Sq", logical(false));
        setField(kitchen, "waste", number(10));
        setField(kitchen, "FontSize", text("0"));
        setField(kitchen, "FontColor", text("1"));
        setField(kitchen, "Orientation", text("North"));
    }
    diagrams.push_back({{"UniqueTransaction", integer(2)}, {"Description", text("Garage plan (picture)")},
                        {"Scale", integer(-6969)}, {"PicX", integer(1)}, {"PicY", integer(1)}, {"Zoom", number(1)},
                        {"FontSize", text("3")}, {"FontColor", text("2")}, {"VersionID", integer(2)},
                        {"ImageData", blob(demoPlanJpeg(1400, 1000))}});
}

void writeMediaDatabaseFiles(const fs::path &databaseFolder)
{
    QImage arrow(64, 128, QImage::Format_RGB32);
    arrow.fill(Qt::white);
    QPainter p(&arrow);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(Qt::black);
    p.setPen(Qt::black);
    p.drawPolygon(QPolygonF({QPointF(32, 4), QPointF(56, 60), QPointF(36, 50), QPointF(36, 124), QPointF(28, 124),
                             QPointF(28, 50), QPointF(8, 60)}));
    p.end();
    fs::create_directories(databaseFolder);
    QFile file(QString::fromStdString((databaseFolder / "MTarrow.bmp").string()));
    if (!file.open(QIODevice::WriteOnly) || !arrow.save(&file, "BMP"))
        throw std::runtime_error("cannot write the north arrow");
}

}  // namespace fixture
