/*
 * Checks the scanned-document print form: it reads TIFF or JPEG pages, scales each to its physical
 * size, and handles missing, empty and damaged documents. Each test mounts a bare claim whose
 * ScnDoc.db rows hold the image blobs, then includes documents in the form's list and prints. The
 * pages come back as a recorded report::Document whose text and pictures are inspected. The last
 * test round-trips the chosen list through SaveOptions and LoadOptions on a blob field.
 */
#include "docprints/ScanDocPrint.h"

#include "DemoMedia.h"
#include "MediaFixture.h"

#include "platform/image/ImageError.h"
#include "platform/image/ImageLoader.h"

#include <gtest/gtest.h>

using fixture::blob;
using fixture::integer;
using fixture::text;
using mediatest::containsText;
using mediatest::hasText;
using mediatest::picturesOf;

namespace {

constexpr double kEps = 1e-6;

// Builds a ScnDoc.db row; with empty data the ImageData field is left out entirely rather than
// stored as an empty blob.
fixture::Record docRow(int id, const std::string& name, const std::string& data)
{
    fixture::Record r{{"UniqueTransaction", integer(id)}, {"Description", text(name)}};
    if (!data.empty())
        r.emplace_back("ImageData", blob(data));
    return r;
}

// Selects every offered document before printing, so each row in the table reaches the report.
report::Document printAll(TForm_ScanDocPrint& form)
{
    form.List.IncludeAll();
    return mediatest::printForm(form);
}

TEST(ScanDocPrint, TheImageLayerReportsEachPagesBitsPerSample)
{
    // The demo scan holds three pages with different sample depths, so one blob covers the 1-, 8-
    // and 16-bit cases.
    const QByteArray scan = QByteArray::fromStdString(fixture::demoScanTiff());
    EXPECT_EQ(image::bitsPerSample(scan, 0), 1);
    EXPECT_EQ(image::bitsPerSample(scan, 1), 8);
    EXPECT_EQ(image::bitsPerSample(scan, 2), 16);
    EXPECT_EQ(image::bitsPerSample(QByteArray::fromStdString(fixture::demoPhotoJpeg(40, 30, "j"))), 8);
    // Page index 3 is past the demo scan's last page, and a 12-byte prefix is too short to parse;
    // both must raise image::Error.
    EXPECT_THROW(image::bitsPerSample(scan, 3), image::Error);
    EXPECT_THROW(image::bitsPerSample(scan.left(12)), image::Error);
}

TEST(ScanDocPrint, EveryPageOfEveryDocumentPrintsUnderItsHeaderWithRunningPageNumbers)
{
    fixture::ClaimDescription c = mediatest::bareClaim();
    auto& rows = mediatest::rowsOf(c, "ScnDoc.db");
    // The three-page demo scan fills pages 1 to 3, and this row's two pages follow as 4 and 5, so
    // the page number keeps running across documents.
    rows.push_back(docRow(1, "Mitigation papers", fixture::demoScanTiff()));
    rows.push_back(docRow(2, "Receipts", fixture::scanTiffPage(85, 110, 8, 10, 10, 2)));
    mediatest::Mounted m(c);
    TForm_ScanDocPrint form;
    const report::Document doc = printAll(form);
    ASSERT_EQ(doc.pages.size(), 5u);
    for (std::size_t p = 0; p < doc.pages.size(); ++p) {
        SCOPED_TRACE(p);
        EXPECT_TRUE(hasText(doc.pages[p], "page " + std::to_string(p + 1)));
        EXPECT_TRUE(hasText(doc.pages[p], p < 3 ? "Mitigation papers" : "Receipts"));
        EXPECT_TRUE(hasText(doc.pages[p], "POLICY NUMBER: "));
        EXPECT_TRUE(hasText(doc.pages[p], "POL-77"));
        EXPECT_TRUE(containsText(doc.pages[p], "ScanDoc-1/"));
        ASSERT_EQ(picturesOf(doc.pages[p]).size(), 1u);
    }
    // 1-bit fax, 8-bit grey and 16-bit colour pages.
    const QImage fax = picturesOf(doc.pages[0])[0].image;
    EXPECT_EQ(fax.format(), QImage::Format_Mono);
    // A 1-bit page must keep index 0 black and index 1 white, or the fax would print inverted.
    EXPECT_EQ(fax.colorTable(), (QList<QRgb>{qRgb(0, 0, 0), qRgb(255, 255, 255)}));
    EXPECT_EQ(fax.pixel(0, 0), qRgb(255, 255, 255));   // paper stays white
    EXPECT_EQ(picturesOf(doc.pages[1])[0].image.format(), QImage::Format_Grayscale8);
    EXPECT_EQ(picturesOf(doc.pages[2])[0].image.format(), QImage::Format_RGB888);
}

TEST(ScanDocPrint, PagesFitTheAreaByTheirPhysicalSizeKeepingTheirAspect)
{
    struct Case {
        int w, h;
        double xdpi, ydpi;
        double right, bottom;
    } cases[] = {
        {850, 1100, 100, 100, 7.5, 0.65 + 7.2 * 11 / 8.5},   // Letter: (7.5, 9.97)
        {1100, 850, 100, 100, 7.5, 0.65 + 7.2 * 8.5 / 11},   // 11 x 8.5: (7.5, 6.21)
        {1728, 1078, 204, 98, 0.3 + 9.35 * (1728 / 204.0) / (1078 / 98.0), 10.0},   // fax: upright, by inches
        {1000, 400, 0, 0, 7.5, 0.65 + 7.2 * 0.4},   // no resolution: by pixels
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.w);
        QImage page(c.w, c.h, QImage::Format_RGB32);
        if (c.xdpi > 0) {
            // Qt stores resolution per metre; 100 dpi / 0.0254 = 3937.0, and the + 0.5 rounds to
            // the nearest integer.
            page.setDotsPerMeterX(int(c.xdpi / 0.0254 + 0.5));
            page.setDotsPerMeterY(int(c.ydpi / 0.0254 + 0.5));
        }
        const QRectF r = docprints::ScanPageRect(page, 0.3);
        EXPECT_NEAR(r.left(), 0.3, kEps);
        EXPECT_NEAR(r.top(), 0.65, kEps);
        EXPECT_NEAR(r.right(), c.right, 1e-3);
        EXPECT_NEAR(r.bottom(), c.bottom, 1e-3);
    }
    // Images left at Qt's default resolution must still give the same bottoms as the Letter and 11
    // x 8.5 cases.
    EXPECT_NEAR(docprints::ScanPageRect(QImage(850, 1100, QImage::Format_RGB32), 0.3).bottom(), 9.97, 0.005);
    EXPECT_NEAR(docprints::ScanPageRect(QImage(1100, 850, QImage::Format_RGB32), 0.3).bottom(), 6.21, 0.005);
}

TEST(ScanDocPrint, EmptyDamagedAndMissingDocumentsPrintHeaderFooterAndANote)
{
    fixture::ClaimDescription c = mediatest::bareClaim();
    auto& rows = mediatest::rowsOf(c, "ScnDoc.db");
    std::string damaged = fixture::demoScanTiff();
    // Cutting the scan to 40 bytes keeps a TIFF start but loses the page data, so loading fails.
    damaged.resize(40);
    rows.push_back(docRow(1, "Empty", ""));
    rows.push_back(docRow(2, "Damaged", damaged));
    rows.push_back(docRow(3, "Removed later", fixture::scanTiffPage(85, 110, 8, 10, 10)));
    rows.push_back(docRow(4, "Single JPEG", fixture::demoPhotoJpeg(85, 110, "scan")));
    mediatest::Mounted m(c);
    TForm_ScanDocPrint form;
    // Row 3 is put in the print list first and then deleted from the table, so printing meets a
    // listed document that is gone.
    form.List.IncludeAll();
    ASSERT_TRUE(form.ScanDocTable.Locate("UniqueTransaction", {db::Variant(3)}));
    form.ScanDocTable.Delete();
    const report::Document doc = mediatest::printForm(form);
    // Each of the four documents gets exactly one page, including the ones that carry only a note.
    ASSERT_EQ(doc.pages.size(), 4u);
    EXPECT_TRUE(hasText(doc.pages[0], "Empty"));
    EXPECT_TRUE(picturesOf(doc.pages[0]).empty());
    EXPECT_TRUE(hasText(doc.pages[0], "page 1"));
    EXPECT_TRUE(containsText(doc.pages[1], "Document cannot be printed: "));
    EXPECT_TRUE(hasText(doc.pages[1], "page 2"));
    EXPECT_TRUE(hasText(doc.pages[2], "Removed later"));
    EXPECT_TRUE(containsText(doc.pages[2], "no longer in the claim"));
    ASSERT_EQ(picturesOf(doc.pages[3]).size(), 1u);
    EXPECT_EQ(picturesOf(doc.pages[3])[0].image.format(), QImage::Format_Indexed8);   // 8-bit colour
    EXPECT_TRUE(hasText(doc.pages[3], "page 4"));
}

TEST(ScanDocPrint, TheOrderIsStoredByName)
{
    fixture::ClaimDescription c = mediatest::bareClaim();
    auto& rows = mediatest::rowsOf(c, "ScnDoc.db");
    rows.push_back(docRow(1, "A", ""));
    rows.push_back(docRow(2, "B", ""));
    // A row with a negative UniqueTransaction must not be offered, so the source list holds only A
    // and B.
    rows.push_back(docRow(-3, "Withdrawn", ""));
    mediatest::Mounted m(c);
    db::TTable store;
    store.SetDatabaseName(m.claim.claimFolder.string());
    store.SetTableName("ScnDoc.db");
    store.Open();
    // The store is held in edit mode so SaveOptions can write into its ImageData field; Cancel at
    // the end discards the write.
    store.Edit();
    TForm_ScanDocPrint form;
    EXPECT_EQ(form.List.Src.Texts(), (std::vector<std::string>{"A", "B"}));
    form.List.Src.Select(1);
    form.List.Include();
    form.SaveOptions(store.FieldByName("ImageData"));
    // The saved options are text with a [ScanDocPrint] section, found here as bytes inside the
    // blob.
    EXPECT_NE(store.FieldByName("ImageData").AsBytes().indexOf("[ScanDocPrint]"), -1);
    TForm_ScanDocPrint loaded;
    loaded.LoadOptions(store.FieldByName("ImageData"));
    // Only the included document B must come back into the destination list, matched by its name.
    EXPECT_EQ(loaded.List.Dst.Texts(), (std::vector<std::string>{"B"}));
    store.Cancel();
}

}  // namespace
