/*
 * Tests the printing of PDF attachments. Each test mounts a claim whose AttachDoc.db rows hold PDF
 * bytes, prints the attachment chosen by id through TForm_PDFPrint, and then checks the recorded
 * pages and the dialog messages the mount captured. The last test also drives docprints::TPdfPages
 * directly, to show that a page too large for the image pixel caps still renders, at a smaller
 * size.
 */
#include "docprints/PDFPrint.h"

#include "DemoMedia.h"
#include "MediaFixture.h"

#include "platform/image/ImageLoader.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QFile>

#include <gtest/gtest.h>

using fixture::blob;
using fixture::integer;
using fixture::text;

namespace {

// Builds a claim with attachment rows keyed 1 and, when the second is non-empty, 2. Any other id
// matches no row.
fixture::ClaimDescription claimWithPdfs(const std::string& first, const std::string& second = {})
{
    fixture::ClaimDescription c = mediatest::bareClaim();
    auto& rows = mediatest::rowsOf(c, "AttachDoc.db");
    rows.push_back({{"UniqueTransaction", integer(1)}, {"Description", text("Contractor bid.PDF")},
                    {"DataFile", blob(first)}});
    if (!second.empty())
        rows.push_back({{"UniqueTransaction", integer(2)}, {"Description", text("Other.pdf")},
                        {"DataFile", blob(second)}});
    return c;
}

// Prints the attachment whose UniqueTransaction equals id through the form and returns the
// recorded document.
report::Document printAttachment(int id)
{
    TForm_PDFPrint form;
    form.Id = id;
    return mediatest::printForm(form);
}

TEST(PDFPrint, EveryPageFillsALetterPageUprightAt96Dpi)
{
    mediatest::Mounted m(claimWithPdfs(fixture::contractorBidPdf()));
    const report::Document doc = printAttachment(1);
    ASSERT_EQ(doc.pages.size(), 3u);
    for (std::size_t p = 0; p < 3; ++p) {
        SCOPED_TRACE(p);
        const auto pictures = mediatest::picturesOf(doc.pages[p]);
        ASSERT_EQ(pictures.size(), 1u);
        // At 96 dpi a Letter page is 8.5 × 96 = 816 by 11 × 96 = 1056 pixels. Each picture spans
        // the page in inches, from (0, 0) to (8.5, 11).
        EXPECT_EQ(pictures[0].image.size(), QSize(816, 1056));   // portrait, unrotated landscape, /Rotate 90
        EXPECT_DOUBLE_EQ(pictures[0].x1, 0);
        EXPECT_DOUBLE_EQ(pictures[0].y1, 0);
        EXPECT_DOUBLE_EQ(pictures[0].x2, 8.5);
        EXPECT_DOUBLE_EQ(pictures[0].y2, 11);
    }
    EXPECT_TRUE(m.dialogs.messages.empty());
}

TEST(PDFPrint, APasswordProtectedPdfWarnsOnceAndPrintsNothing)
{
    QTemporaryDir dir;
    const QString plain = dir.filePath("plain.pdf"), locked = dir.filePath("locked.pdf");
    {
        QFile f(plain);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray::fromStdString(fixture::contractorBidPdf()));
    }
    QProcess qpdf;
    // Needs qpdf on the PATH. It writes an AES-256 encrypted copy that cannot be opened without
    // its user password.
    qpdf.start("qpdf", {"--encrypt", "secret", "owner", "256", "--", plain, locked});
    // Allows qpdf 30000 ms, that is 30 s, to finish.
    ASSERT_TRUE(qpdf.waitForFinished(30000));
    ASSERT_EQ(qpdf.exitCode(), 0);
    QFile f(locked);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));

    mediatest::Mounted m(claimWithPdfs(f.readAll().toStdString()));
    const report::Document doc = printAttachment(1);
    // One warning for the whole print, even though the fixture has several pages.
    ASSERT_EQ(m.dialogs.messages.size(), 1u);
    EXPECT_EQ(m.dialogs.messages[0].text, "PDF Document cannot be printed, \r\nmay be encrypted or have a password.");
    for (const report::Page& page : doc.pages)
        EXPECT_TRUE(report::recordPage(page).empty());
}

TEST(PDFPrint, AMissingKeyPrintsNoOtherAttachmentAndNamesIt)
{
    mediatest::Mounted m(claimWithPdfs(fixture::contractorBidPdf(), fixture::contractorBidPdf()));
    // Id 9 matches neither row 1 nor row 2.
    const report::Document doc = printAttachment(9);
    ASSERT_EQ(m.dialogs.messages.size(), 1u);
    EXPECT_NE(m.dialogs.messages[0].text.find("attachment 9"), std::string::npos);
    for (const report::Page& page : doc.pages)
        EXPECT_TRUE(mediatest::picturesOf(page).empty());
}

TEST(PDFPrint, ADamagedPdfWarnsAndAPageTooBigForTheCapsRendersSmaller)
{
    {
        // Has a PDF header but no usable body, so the print raises exactly one warning.
        mediatest::Mounted m(claimWithPdfs("%PDF-1.4 this is not a PDF"));
        const report::Document doc = printAttachment(1);
        EXPECT_EQ(m.dialogs.messages.size(), 1u);
    }
    // A 200 x 200 in page: 19200 pixels a side at 96 dpi, 368 million pixels, over the caps.
    std::string big = fixture::contractorBidPdf();
    const std::string from = "/MediaBox [0 0 612 792]", to = "/MediaBox [0 0 14400 14400]";
    // 14400 pt at 72 pt to the inch is 200 in a side.
    big.replace(big.find(from), from.size(), to);
    // The xref offsets shift by the difference; poppler rebuilds a broken table.
    docprints::TPdfPages pdf;
    ASSERT_TRUE(pdf.Load(QByteArray::fromStdString(big)));
    QString error;
    const QImage page = pdf.Render(1, error);
    ASSERT_FALSE(page.isNull()) << error.toStdString();
    // The product is taken in 64 bits because a size near the cap can overflow int. The square
    // page stays square after scaling.
    EXPECT_LE(std::int64_t(page.width()) * page.height(), image::Limits().maxPixels);
    EXPECT_EQ(page.width(), page.height());
}

}  // namespace
