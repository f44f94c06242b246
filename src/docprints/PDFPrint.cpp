/*
 * Prints a PDF that is attached to the claim. BeginItem opens "AttachDoc.DB" and finds the row
 * keyed by Id. PrintBody loads that row's "DataFile" bytes into TPdfPages, renders the pages one
 * at a time and stretches each over an 8.5 by 11 inch rectangle, one report page per PDF page.
 * EndItem then closes the table. TPdfPages keeps the poppler document behind a raw Impl pointer
 * that Load replaces and the destructor deletes. The saved options hold only the attachment Id,
 * and LoadOptions reads nothing back.
 */
#include "docprints/PDFPrint.h"

#include "datastore/Misc_Funcs.h"
#include "datastore/TableGuards.h"
#include "platform/db/Field.h"
#include "platform/image/ImageLoader.h"
#include "platform/ini/IniFiles.h"
#include "platform/report/TBaseReport.h"
#include "platform/text/Cp1252.h"
#include "platform/ui/Dialogs.h"

#include <QLabel>
#include <QVBoxLayout>

#include <poppler-qt6.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace docprints {

namespace {

// At 72 points per inch, a 612 by 792 point Letter page renders at this resolution as 816 by 1056
// pixels.
constexpr double kDpi = 96;

}  // namespace

struct TPdfPages::Impl {
    std::unique_ptr<Poppler::Document> doc;
};

TPdfPages::~TPdfPages() { delete m_impl; }

bool TPdfPages::Load(const QByteArray& Data)
{
    // The old document is dropped first, so after a failed Load PageCount returns 0 and Render
    // reports an error instead of drawing a page from an earlier document.
    delete m_impl;
    m_impl = nullptr;
    std::unique_ptr<Poppler::Document> doc = Poppler::Document::loadFromData(Data);
    if (!doc || doc->isLocked())
        return false;
    doc->setRenderHint(Poppler::Document::Antialiasing, true);
    doc->setRenderHint(Poppler::Document::TextAntialiasing, true);
    m_impl = new Impl{std::move(doc)};
    return true;
}

int TPdfPages::PageCount() const { return m_impl ? m_impl->doc->numPages() : 0; }

QImage TPdfPages::Render(int n, QString& Error) const
{
    Error.clear();
    // Converts the 1-based page number n to poppler's 0-based index. With no document loaded, page
    // stays null and the error below is returned.
    std::unique_ptr<Poppler::Page> page = m_impl ? m_impl->doc->page(n - 1) : nullptr;
    if (!page) {
        Error = QStringLiteral("Page %1 of the PDF cannot be read.").arg(n);
        return {};
    }
    // Poppler turns a page by its own rotation; an unrotated landscape page is turned here.
    const QSizeF size = page->pageSizeF();   // points, the page's own rotation applied
    // Example: a page that reports Portrait but measures 792 wide by 612 high renders with
    // Rotate90, so it prints upright on the portrait sheet.
    const bool turn = page->orientation() == Poppler::Page::Portrait && size.height() < size.width();
    const Poppler::Page::Rotation rotation = turn ? Poppler::Page::Rotate90 : Poppler::Page::Rotate0;

    // Within the image caps: a page too big for them renders at a lower resolution.
    const image::Limits caps;
    const double w = size.width() / 72 * kDpi, h = size.height() / 72 * kDpi;
    double dpi = kDpi;
    // Checked before the scale factors, which divide by the page's size; the negated test also
    // catches NaN sizes.
    if (!(w > 0 && h > 0)) {
        Error = QStringLiteral("Page %1 of the PDF has no size.").arg(n);
        return {};
    }
    // Whichever of the side cap and the pixel-count cap is tighter sets the scale, which never
    // goes above 1. For example, if maxSide were 528, a page 1056 pixels tall would scale by 0.5
    // and render at 48 dpi.
    const double sideScale = caps.maxSide / std::max(w, h);
    const double areaScale = std::sqrt(double(caps.maxPixels) / (w * h));
    dpi *= std::min({1.0, sideScale, areaScale});

    QImage picture = page->renderToImage(dpi, dpi, -1, -1, -1, -1, rotation);
    if (picture.isNull()) {
        Error = QStringLiteral("Page %1 of the PDF cannot be rendered.").arg(n);
        return {};
    }
    // Converted to one opaque 32-bit format, whatever format poppler returned.
    return picture.convertToFormat(QImage::Format_RGB32);
}

}  // namespace docprints

TForm_PDFPrint::TForm_PDFPrint(QWidget* parent) : TForm_QUEPrint(parent)
{
    auto* layout = new QVBoxLayout(this);
    Label1 = new QLabel(QStringLiteral("No Options"), this);
    Label2 = new QLabel(QStringLiteral("Options for PDF Attachment Printing"), this);
    Label2->hide();
    layout->addWidget(Label1);
    layout->addWidget(Label2);
    layout->addStretch();
}

TForm_PDFPrint::~TForm_PDFPrint() = default;

void TForm_PDFPrint::SaveOptions(db::TField& Field)
{
    ini::TMemIniFile ini;
    // Only the attachment's Id goes into the options blob, in the "AttachPrint" section under
    // "UID".
    ini.WriteInteger("AttachPrint", "UID", Id);
    WriteOptionsBlob(Field, ini);
}

void TForm_PDFPrint::LoadOptions(db::TField&) {}

void TForm_PDFPrint::BeginItem()
{
    PDFAttachTable.SetDatabaseName(GetClaimFolder());
    PDFAttachTable.SetTableName("AttachDoc.DB");
    // If the open fails, a silent database error is raised instead of going on with a table that
    // is not open.
    if (OpenTableGuarded(&PDFAttachTable, kMsgGeneralDatabaseException))
        RaiseSilentDatabaseError();
    m_found = PDFAttachTable.FindKey({db::Variant(Id)});
}

void TForm_PDFPrint::EndItem()
{
    if (CloseTableGuarded(&PDFAttachTable, kMsgGeneralDatabaseException))
        RaiseSilentDatabaseError();
}

void TForm_PDFPrint::PrintBody(report::TBaseReport& Report)
{
    if (!m_found) {
        // Never another row's document in its place.
        ui::showWarning("The PDF attachment " + std::to_string(Id)
                        + " is no longer in this claim and cannot be printed.");
        return;
    }
    // The wait cursor stays for the whole load and render of every page.
    const ui::WaitCursor hourglass;

    docprints::TPdfPages pdf;
    // Data that cannot be loaded, such as a password-protected file, gives one warning and prints
    // nothing.
    if (!pdf.Load(PDFAttachTable.FieldByName("DataFile").AsBytes())) {
        ui::showWarning("PDF Document cannot be printed, \r\nmay be encrypted or have a password.");
        return;
    }
    const int pages = pdf.PageCount();
    // A page that fails to render warns with its own message and is skipped while the rest still
    // print. NewPage runs only between pages, so no blank sheet follows the last one.
    for (int n = 1; n <= pages; ++n) {
        QString error;
        const QImage picture = pdf.Render(n, error);
        if (picture.isNull())
            ui::showWarning(text::fromQString(error));
        else
            Report.PrintBitmapRect(0, 0, 8.5, 11, picture);
        if (n < pages)
            Report.NewPage();
    }
}
