#include "UpgradeFixture.h"
#include "FixtureRows.h"

#include "DemoMedia.h"

#include <QBuffer>
#include <QImage>

#include <algorithm>
#include <stdexcept>

#include "ExifFixture.h"
#include "platform/fs/NoCase.h"
#include "platform/paradox/TableWriter.h"

namespace fs = std::filesystem;

namespace fixture {

namespace {

std::string bmpThumbnailOf(const std::string &photo)
{
    const QImage picture = QImage::fromData(reinterpret_cast<const uchar *>(photo.data()), int(photo.size()));
    if (picture.isNull())
        throw std::invalid_argument("photo cannot be decoded");
    const QImage small = picture.scaledToWidth(128, Qt::SmoothTransformation).convertToFormat(QImage::Format_RGB888);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    small.save(&buffer, "BMP");
    return bytes.toStdString();
}

int countTables(const fs::path &folder)
{
    int n = 0;
    for (const auto &e : fs::directory_iterator(folder))
        n += winfs::SameNameNoCase(e.path().extension().string(), ".db") ? 1 : 0;
    return n;
}

}  // namespace

ClaimDescription currentClaim()
{
    // The demo's contents lines already carry what the line total computes.
    ClaimDescription c = demoClaim();
    // The activity log carries the date index the program builds for it.
    paradox::TableSpec activity = table("MTTS.DB").desc();
    activity.secondaryIndexes.push_back({"MtDate", {"Date", "SecIndex"}, true, false});
    c.structures.emplace_back("MTTS.DB", activity);
    for (auto &[name, rows] : c.tables) {
        if (!winfs::SameNameNoCase(name, "Image.db"))
            continue;
        for (Record &r : rows)
            for (const auto &[field, v] : Record(r))
                if (winfs::SameNameNoCase(field, "ImageData") && v.isBlobData())
                    setField(r, "ThumbNail", blob(bmpThumbnailOf(v.blobData())));
    }
    return c;
}

std::string photoOfSize(std::size_t bytes, bool preview)
{
    // Smooth shading with grain: a camera picture's mix of what compresses well and what does
    // not. More grain until the file is big enough.
    QImage image(4000, 3000, QImage::Format_RGB32);
    for (int grain = 8;; grain *= 2) {
        std::uint32_t seed = 12345;
        for (int y = 0; y < image.height(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                seed = seed * 1664525u + 1013904223u;
                const int n = int(seed >> 24) % (grain + 1) - grain / 2;
                auto c = [n](int v) { return std::clamp(v + n, 0, 255); };
                line[x] = qRgb(c(60 + x * 150 / 4000), c(90 + y * 120 / 3000), c(140 - (x + y) * 80 / 7000));
            }
        }
        QByteArray out;
        QBuffer buffer(&out);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "JPEG", 92);
        if (std::size_t(out.size()) >= bytes || grain >= 256)
            return (preview ? withExifPreview(out, cameraPreview(image)) : out).toStdString();
    }
}

int writeLargeOlderClaim(const fs::path &folder, const LargeClaimSize &size)
{
    ClaimDescription c = olderClaim();
    const int contentsLines = size.lineItems / 5;
    auto grow = [](std::vector<Record> &lines, int count) {
        if (lines.empty())
            throw std::invalid_argument("no line item to repeat");
        const Record first = lines.front();
        lines.resize(1);
        while (int(lines.size()) < count)
            lines.push_back(first);
    };
    for (EstimateDescription &e : c.estimates) {
        const bool contents = fieldInteger(e.values, "EstimateType") == 9;
        for (AreaDescription &a : e.areas)
            if (!a.lineItems.empty()) {
                grow(a.lineItems, contents ? contentsLines : size.lineItems - contentsLines);
                break;
            }
    }
    const int withPreview = std::clamp(size.photos - size.photosWithoutPreview, 0, size.photos);
    const std::string photo = size.photos > 0 ? photoOfSize(size.photoBytes, withPreview > 0) : std::string();
    const std::string plainPhoto =
        withPreview == 0 ? photo : withPreview < size.photos ? photoOfSize(size.photoBytes, false) : std::string();
    Record firstPhoto;
    for (auto &[name, rows] : c.tables)
        if (winfs::SameNameNoCase(name, "Image.db")) {
            if (size.photos <= 0)
                rows.clear();
            else {
                // The demo's own photos would collide with the numbered copies below.
                rows.resize(1);
                setField(rows.front(), "ImageData", blob(photo));
                firstPhoto = rows.front();
            }
        }
    writeClaimFolder(folder, c);

    // The other photos go in a few at a time: one copy of the picture per row in memory is
    // too much for a claim of this size.
    if (size.photos > 1) {
        const TableDef &def = table("Image.db");
        paradox::TableWriter w((folder / "Image.db").string());
        std::vector<paradox::TableWriter::Change> batch;
        for (int i = 1; i < size.photos; ++i) {
            Record r = firstPhoto;
            setField(r, "UniqueTransaction", integer(i + 1));
            if (i >= withPreview)
                setField(r, "ImageData", blob(plainPhoto));
            batch.push_back({paradox::TableWriter::Change::Kind::Insert, 0, makeRow(def, r, true)});
            if (batch.size() == 10 || i + 1 == size.photos) {
                w.apply(std::move(batch));
                batch.clear();
            }
        }
    }

    // Tables of the claim the upgrade does not know of: it leaves them as they are.
    paradox::TableSpec desc;
    desc.fields = {paradox::makeField("UniqueTransaction", paradox::FieldType::Long),
                   paradox::makeField("Description", paradox::FieldType::Alpha, 60),
                   paradox::makeField("Amount", paradox::FieldType::Number),
                   paradox::makeField("Notes", paradox::FieldType::Memo, 20)};
    desc.keyFieldCount = 1;
    std::vector<paradox::Row> rows;
    for (int i = 0; i < 50; ++i)
        rows.push_back({paradox::Value::integer(i + 1), paradox::Value::text("Entry " + std::to_string(i + 1)),
                        paradox::Value::number(i * 12.5),
                        paradox::Value::blobData("Kept as it was written, line " + std::to_string(i + 1) +
                                                 std::string(60, '.'))});
    for (int k = 1; countTables(folder) < size.tables; ++k) {
        char name[32];
        std::snprintf(name, sizeof name, "Notes%02d.db", k);
        paradox::TableWriter::create((folder / name).string(), desc, rows);
    }
    return countTables(folder);
}

}  // namespace fixture
