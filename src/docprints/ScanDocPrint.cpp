/*
 * Prints scanned documents chosen in a dual list, in the order of the list. The constructor opens
 * ScnDoc.db and fills the list; options go to and from a field under the "ScanDocPrint" section.
 * PrintBody locates each chosen entry's row by UniqueTransaction and prints a header and footer.
 * PrintDocument then places each image page, giving every page after the first a new report page
 * with reset margins, a header and a footer. The two docprints helpers pick a page's pixel format
 * and the rectangle it is drawn in.
 */
#include "docprints/ScanDocPrint.h"

#include "docprints/DocPrintKit.h"

#include "datastore/Misc_Funcs.h"
#include "datastore/TableGuards.h"
#include "platform/db/Field.h"
#include "platform/image/ImageError.h"
#include "platform/image/ImageLoader.h"
#include "platform/ini/IniFiles.h"
#include "platform/report/TBaseReport.h"
#include "platform/text/Cp1252.h"
#include "printbase/ClaimPageFrame.h"
#include "printbase/Common.h"

#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

using report::Justify;
using report::NA;
using report::TBaseReport;

namespace docprints {

namespace {

// The picture area, in inches. The left edge is supplied by the caller's margin.
constexpr double kAreaTop = 0.65, kAreaRight = 7.5, kAreaBottom = 10.0;

}  // namespace

// Picks the format from the bit depth. A depth of 1 or less becomes threshold-dithered mono. A
// depth up to 8 becomes Grayscale8 when every pixel is grey, and dithered Indexed8 otherwise.
// Anything deeper becomes RGB888.
QImage ScanPageForPrint(const QImage& Page, int BitsPerSample)
{
    if (BitsPerSample <= 1) {
        // Black first in the palette: the PDF writer keeps only such pictures at 1 bit.
        QImage mono = Page.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither);
        const QRgb black = qRgb(0, 0, 0), white = qRgb(255, 255, 255);
        // Inverting the pixels and swapping the two palette entries keeps the picture unchanged
        // while moving black to index 0.
        if (mono.colorTable() == QList<QRgb>{white, black}) {
            mono.invertPixels();
            mono.setColorTable({black, white});
        }
        return mono;
    }
    if (BitsPerSample <= 8)
        return Page.allGray() ? Page.convertToFormat(QImage::Format_Grayscale8)
                              : Page.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither);
    return Page.convertToFormat(QImage::Format_RGB888);
}

// When the stored x and y resolutions differ, dividing by each gives the physical size and
// corrects for non-square pixels. Otherwise the pixel counts already have the right ratio.
// Example: with Left 0.3, a 2550x3300 page gets scale min(7.2/2550, 9.35/3300), about 0.002824, so
// it is drawn at 7.2 x 9.32 in.
QRectF ScanPageRect(const QImage& Page, double Left)
{
    double w = Page.width(), h = Page.height();
    const int dpmX = Page.dotsPerMeterX(), dpmY = Page.dotsPerMeterY();
    if (dpmX > 0 && dpmY > 0 && dpmX != dpmY) {
        w /= dpmX;
        h /= dpmY;
    }
    const double areaW = kAreaRight - Left, areaH = kAreaBottom - kAreaTop;
    const double scale = std::min(areaW / w, areaH / h);
    return QRectF(Left, kAreaTop, w * scale, h * scale);
}

}  // namespace docprints

namespace {

const char* const kSection = "ScanDocPrint";

const docprints::TDualListWording kWording{
    "Documents Available",
    "Order of Printed Document",
    "Add Selected Document(s) to Print List",
    "Add All Documents to Print List",
    "Remove Selected Document(s) from Print List",
    "Remove All Documents from Print List",
    "Move Selected Document down in the print order",
    "Move Selected Document up in the print order",
    "No Documents available for printing",
};

// Returns an empty text when the access hook, the claims row or the field is missing.
std::string policyNumber()
{
    const common::ClaimAccess& access = common::claimAccess();
    const common::RowSource* row = access.claimsRow ? access.claimsRow() : nullptr;
    if (!row)
        return {};
    const std::optional<common::FieldValue> v = row->findField("PolicyNumber");
    return v ? v->text : std::string();
}

}  // namespace

TForm_ScanDocPrint::TForm_ScanDocPrint(QWidget* parent) : TForm_QUEPrint(parent)
{
    auto* layout = new QVBoxLayout(this);
    Label2 = new QLabel(QStringLiteral("Options for Scanned Document Printing"), this);
    Label2->hide();
    Panel = new docprints::TDualListPanel(List, kWording, true, this);
    layout->addWidget(Panel);
    docprints::OpenListTable(ScanDocTable, "ScnDoc.db", List, *Panel);
}

TForm_ScanDocPrint::~TForm_ScanDocPrint()
{
    CloseTableGuarded(&ScanDocTable, kMsgGeneralDatabaseException);
}

void TForm_ScanDocPrint::SaveOptions(db::TField& Field)
{
    docprints::SaveListOptions(Field, List, kSection);
}

void TForm_ScanDocPrint::LoadOptions(db::TField& Field)
{
    docprints::LoadListOptions(Field, List, *Panel, kSection);
}

// Rewinds the table before the item prints.
void TForm_ScanDocPrint::BeginItem()
{
    ScanDocTable.First();
}

// Must run before every PrintPageHeader, because the header moves the margins. The bottom margin
// adds the printer's unprintable bottom strip to 0.3 in.
void TForm_ScanDocPrint::StartPage(TBaseReport& Report)
{
    SetReportMargins(Report, 0.3, Report.BottomWaste() + 0.3, 0.3, 0.3);
}

// Numbers pages with its own counter, which PrintBody resets to 1. The counter runs on across all
// the documents of one body and increases after each footer.
void TForm_ScanDocPrint::PrintScanFooter(TBaseReport& Report)
{
    PrintClaimPageFooter(Report, "page " + std::to_string(m_pageCounter), "ScanDoc-1/" + GetVersionText());
    ++m_pageCounter;
}

void TForm_ScanDocPrint::PrintBody(TBaseReport& Report)
{
    m_pageCounter = 1;
    docprints::ResetDrawingState(Report);
    // An entry missing from the table still gets a page, headed with its list text, that carries a
    // note.
    const std::vector<docprints::TListEntry> entries = List.Dst.Entries;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        StartPage(Report);
        const bool found = ScanDocTable.Locate("UniqueTransaction", {db::Variant(entries[i].Id)});
        PrintPageHeader(Report, found ? ScanDocTable.FieldByName("Description").AsString() : entries[i].Text);
        PrintScanFooter(Report);
        PrintDocument(Report, entries[i], found);
        // A new page is started only between entries, so no blank page follows the last one.
        if (i + 1 < entries.size())
            Report.NewPage();
    }
}

// Draws a 0.3 in box and prints the label, the policy number and the description at three tabs;
// the description is right-justified in a 2.5 in column. The top margin is then moved just below
// the box and the bottom margin raised 0.3 in, so the picture and any note start under the header.
void TForm_ScanDocPrint::PrintPageHeader(TBaseReport& Report, const std::string& Description)
{
    const double L = Report.MarginLeft(), R = Report.MarginRight(), T = Report.MarginTop();
    const double PW = Report.PageWidth();
    Report.SetFont("Arial", 10);
    Report.ClearTabs();
    Report.SetTab(L, Justify::Left, 1.4, 3, report::BOXLINENONE, 0);
    Report.SetTab(NA, Justify::Left, PW - (L + R) - 3.9, 3, report::BOXLINENONE, 0);
    Report.SetTab(NA, Justify::Right, 2.5, 3, report::BOXLINENONE, 0);
    Report.SetBrushStyle(report::BrushStyle::Clear);
    Report.Rectangle(L, T, PW - R, T + 0.3);
    Report.GotoXY(L, T);
    Report.NewLine();
    Report.PrintTab("POLICY NUMBER: ");
    Report.PrintTab(policyNumber());
    Report.PrintTab(Description);
    Report.SetMarginTop(T + 0.31);
    Report.SetMarginBottom(Report.MarginBottom() + 0.3);
    Report.ResetSection();
    Report.Home();
}

// Places the note on the first text line of the picture area.
void TForm_ScanDocPrint::PrintNote(TBaseReport& Report, const std::string& Note)
{
    Report.SetFont("Arial", 10);
    Report.PrintXY(Report.MarginLeft(), 0.65 + Report.FontHeight(), Note);
}

// An empty image prints nothing more. A page count that fails prints one note. A page that fails
// to load prints its own note and the remaining pages continue. The first page's footer was
// already printed by PrintBody, so only later pages print it here.
void TForm_ScanDocPrint::PrintDocument(TBaseReport& Report, const docprints::TListEntry& Entry, bool Found)
{
    if (!Found) {
        PrintNote(Report, "Document cannot be printed: \"" + Entry.Text + "\" is no longer in the claim.");
        return;
    }
    const QByteArray data = ScanDocTable.FieldByName("ImageData").AsBytes();
    if (data.isEmpty())
        return;
    int pages = 0;
    try {
        pages = image::pageCount(data);
    } catch (const image::Error& e) {
        PrintNote(Report, "Document cannot be printed: " + text::fromQString(e.message()));
        return;
    }
    const std::string description = ScanDocTable.FieldByName("Description").AsString();
    for (int k = 0; k < pages; ++k) {
        if (k > 0) {
            Report.NewPage();
            StartPage(Report);
            PrintPageHeader(Report, description);
        }
        try {
            const QImage page = docprints::ScanPageForPrint(image::load(data, k), image::bitsPerSample(data, k));
            const QRectF r = docprints::ScanPageRect(page, Report.MarginLeft());
            Report.PrintBitmapRect(r.left(), r.top(), r.right(), r.bottom(), page);
        } catch (const image::Error& e) {
            PrintNote(Report, "Page " + std::to_string(k + 1) + " cannot be printed: " + text::fromQString(e.message()));
        }
        if (k > 0)
            PrintScanFooter(Report);
    }
}
