/*
 * Prints photo sheets. The user picks images from the claim's "Image.db" and orders them in a dual
 * list. PrintBody then lays them out 2, 4, 8 or 16 to a page, each with its ID, number, date,
 * photographer and comment, and adds the chosen number of blank sheets. ReadPhoto fetches each
 * entry's row and decodes its picture, optionally reduced toward 640 by 480. PrintPicture places
 * one cell's captions and picture, and PrintComment fills in the comment area. m_pageCounter
 * starts at the chosen page number and carries it through the footers and the blank sheets.
 */
#include "docprints/PhotosPrint.h"

#include "docprints/DocPrintKit.h"
#include "docprints/PicturePrint.h"
#include "estimateprint/EstimateLayout.h"

#include "datastore/ClaimGlobals.h"
#include "datastore/Misc_Funcs.h"
#include "datastore/TableGuards.h"
#include "platform/db/Field.h"
#include "platform/image/ImageError.h"
#include "platform/image/ImageLoader.h"
#include "platform/ini/IniFiles.h"
#include "platform/report/TBaseReport.h"
#include "platform/report/TMemoBuf.h"
#include "platform/text/Cp1252.h"
#include "printbase/ClaimPageFrame.h"
#include "printbase/Common.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <cctype>

using docprints::TListEntry;
using docprints::TPhotoToPrint;
using report::Justify;
using report::NA;
using report::TBaseReport;

namespace {

// Section name for this print's settings in the options blob, used by both SaveOptions and
// LoadOptions.
const char* const kSection = "PhotoPrint";
// Appended to the footer's left text whenever the downsample box is checked.
const char* const kDownsampleNote = " (Note: Images have been downsampled to 640 x 480.)";
// The shorter side a reduced decode keeps, so the picture still covers 640 x 480.
constexpr int kDownsampleMinSide = 480;

const docprints::TDualListWording kWording{
    "Images Available",
    "Order of Printed Images",
    "Add Selected Image(s) to Print List",
    "Add All Images to Print List",
    "Remove Selected Image(s) from Print List",
    "Remove All Images from Print List",
    "Move Selected Image down in the print order",
    "Move Selected Image up in the print order",
    "No Images available for printing",
};

// Builds M/D/YY with no leading zeros on month and day and a two-digit year, so a year ending in 5
// prints as "05". An invalid date gives an empty string.
std::string shortDate(const QDate& d)
{
    if (!d.isValid())
        return {};
    return std::to_string(d.month()) + "/" + std::to_string(d.day()) + "/"
        + QStringLiteral("%1").arg(d.year() % 100, 2, 10, QLatin1Char('0')).toStdString();
}

// "IMG_0412.JPG" loses ".JPG"; a dot inside a sentence ("Dr. Lee's porch") is no extension.
std::string withoutExtension(const std::string& name)
{
    // A dot counts as an extension only when it is not the first character and is followed by one
    // to four alphanumeric characters; "archive.tar.gz" loses only ".gz".
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0 || name.size() - dot - 1 == 0 || name.size() - dot - 1 > 4)
        return name;
    for (std::size_t i = dot + 1; i < name.size(); ++i)
        if (!std::isalnum(static_cast<unsigned char>(name[i])))
            return name;
    return name.substr(0, dot);
}

// The sheets' frames and caption columns are measured for the 7.5 in between the margins of
// Letter; on narrower paper (A4, a wide unprintable border) each of the Columns across the page
// gives way by its share of the shortfall, so the captions keep their room and the pictures
// stay apart and inside the margins.
double ColumnShortfall(const TBaseReport& Report, int Columns)
{
    // Example: A4 paper 8.27 in wide with 0.5 in margins leaves 7.27 in across, a shortfall of
    // 0.23 in, so each of two columns gives up 0.115 in.
    const double across = Report.PageWidth() - Report.MarginLeft() - Report.MarginRight();
    return std::max(0.0, 7.5 - across) / Columns;
}

// A caption row of two tabs, label and value; a long value ends where its tab does.
void CaptionRow(TBaseReport& Report, const std::string& Label, const std::string& Value)
{
    Report.PrintTab(Label);
    Report.PrintTab(estimateprint::FitToTab(Report, Value, 2, true));
    Report.NewLine();
}

}  // namespace

TForm_PhotosPrint::TForm_PhotosPrint(QWidget* parent) : TForm_QUEPrint(parent)
{
    setWindowTitle(QStringLiteral("Printing Photos"));
    auto* layout = new QVBoxLayout(this);
    Label2 = new QLabel(QStringLiteral("Options for Photo Sheet Printing"), this);
    Label2->hide();
    // The panel edits List, whose Dst entries are the print order that PrintBody walks.
    Panel = new docprints::TDualListPanel(List, kWording, false, this);
    layout->addWidget(Panel);
    auto* form = new QFormLayout;
    layout->addLayout(form);
    SE_BlkPhtoSht = new QSpinBox(this);
    SE_BlkPhtoSht->setRange(0, 100);
    form->addRow(QStringLiteral("Number of Blank Photo Sheets"), SE_BlkPhtoSht);
    SE_PhotoStart = new QSpinBox(this);
    SE_PhotoStart->setRange(1, 999);
    SE_PhotoStart->setToolTip(QStringLiteral("Specify the number of the first photo\r\non the first page printed."));
    form->addRow(QStringLiteral("Photo Start Number: "), SE_PhotoStart);
    SE_PageStart = new QSpinBox(this);
    SE_PageStart->setRange(1, 999);
    SE_PageStart->setToolTip(QStringLiteral("Specify the page number for the first page printed."));
    form->addRow(QStringLiteral("Page Start Number: "), SE_PageStart);
    ComboBox1 = new QComboBox(this);
    // The order of these items must match kPerPage in ImagesPerPage.
    ComboBox1->addItems({QStringLiteral("2"), QStringLiteral("4"), QStringLiteral("8"), QStringLiteral("16")});
    ComboBox1->setCurrentIndex(0);
    form->addRow(QStringLiteral("Print "), ComboBox1);
    form->addRow(new QLabel(QStringLiteral("Images Per Page"), this));
    CheckBox1 = new QCheckBox(QStringLiteral("Downsample images -"), this);
    CheckBox1->setChecked(true);
    form->addRow(CheckBox1);
    auto* label7 = new QLabel(QStringLiteral("System reduces printed and PDF images to 640x480 pixel size for reduced "
                                             "file size and faster electronic transfer"),
                              this);
    label7->setWordWrap(true);
    form->addRow(label7);
    CheckBox2 = new QCheckBox(QStringLiteral("Print filename in blank comment fields"), this);
    CheckBox2->setChecked(true);
    form->addRow(CheckBox2);

    // Opened for the whole life of the form, because BeginItem and ReadPhoto use the open table;
    // the destructor closes it.
    docprints::OpenListTable(PrtImgTable, "Image.db", List, *Panel);
}

TForm_PhotosPrint::~TForm_PhotosPrint()
{
    CloseTableGuarded(&PrtImgTable, kMsgGeneralDatabaseException);
}

int TForm_PhotosPrint::ImagesPerPage() const
{
    // An index outside the four choices, such as -1 when nothing is selected, falls back to 2 per
    // page.
    static constexpr int kPerPage[] = {2, 4, 8, 16};
    const int i = ComboBox1->currentIndex();
    return i >= 0 && i < 4 ? kPerPage[i] : 2;
}

void TForm_PhotosPrint::SaveOptions(db::TField& Field)
{
    // Apart from the list, only the blank sheet count and the downsample box are saved. The start
    // numbers, the images-per-page choice and the filename box keep whatever the form shows.
    docprints::SaveListOptions(Field, List, kSection, [&](ini::TMemIniFile& ini) {
        ini.WriteInteger(kSection, "NBlank", SE_BlkPhtoSht->value());
        ini.WriteBool(kSection, "DSample", CheckBox1->isChecked());
    });
}

void TForm_PhotosPrint::LoadOptions(db::TField& Field)
{
    docprints::LoadListOptions(Field, List, *Panel, kSection, [&](const ini::TMemIniFile& ini) {
        SE_BlkPhtoSht->setValue(ini.ReadInteger(kSection, "NBlank", 0));
        // A blob without "DSample" turns downsampling off, even though a new form starts with it
        // on.
        CheckBox1->setChecked(ini.ReadBool(kSection, "DSample", false));
    });
}

void TForm_PhotosPrint::BeginItem()
{
    // Rewinds the table that the constructor opened.
    PrtImgTable.First();
}

TPhotoToPrint TForm_PhotosPrint::ReadPhoto(const TListEntry& Entry)
{
    TPhotoToPrint photo;
    // An entry whose row is gone still gets its cell, with the list text as its description and a
    // Problem that is printed inside the empty frame.
    if (!PrtImgTable.Locate("UniqueTransaction", {db::Variant(Entry.Id)})) {
        photo.Description = Entry.Text;
        photo.Problem = QStringLiteral("the photo is no longer in the claim");
        return photo;
    }
    db::TTable& t = PrtImgTable;
    photo.Description = t.FieldByName("Description").AsString();
    if (!t.FieldByName("Date").IsNull())
        photo.Date = shortDate(t.FieldByName("Date").AsDateTime().date());
    photo.TakenBy = t.FieldByName("TakenBy").AsString();
    photo.Comment = t.FieldByName("Comment").AsString();
    // Anything after an embedded NUL character is cut from the comment.
    if (const std::size_t zero = photo.Comment.find('\0'); zero != std::string::npos)
        photo.Comment.resize(zero);
    // FindField allows tables that lack "ScalePicture", "Print_Anno" or "Annotation"; a missing
    // field leaves the default value.
    if (db::TField* scale = t.FindField("ScalePicture"))
        photo.ScalePicture = scale->AsBoolean();
    db::TField* printAnno = t.FindField("Print_Anno");
    db::TField* annotation = t.FindField("Annotation");
    // True only when annotations are both flagged for printing and stored. This print does not
    // draw them, so it prints a note instead.
    photo.AnnotationsLeftOut = printAnno && annotation && printAnno->AsBoolean() && !annotation->AsBytes().isEmpty();

    const QByteArray data = t.FieldByName("ImageData").AsBytes();
    if (data.isEmpty()) {
        photo.Problem = QStringLiteral("no picture is stored");
        return photo;
    }
    const bool downsample = CheckBox1->isChecked();
    try {
        // A reduced decode keeps at least 480 pixels on the shorter side. DownsampledSize then
        // gives the final size, and no rescale happens when the picture already has that size.
        QImage picture = downsample ? image::loadAtLeast(data, kDownsampleMinSide) : image::load(data);
        if (downsample) {
            const QSize size = docprints::DownsampledSize(picture.size());
            if (size != picture.size())
                picture = picture.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        }
        photo.Picture = std::move(picture);
    } catch (const image::Error& e) {
        photo.Problem = e.message();
    }
    return photo;
}

void TForm_PhotosPrint::PrintBody(TBaseReport& Report)
{
    m_pageCounter = SE_PageStart->value();
    int n = SE_PhotoStart->value();
    const int N = ImagesPerPage();
    // Layouts 1 to 4 stand for 2, 4, 8 and 16 per page: one column of 2 rows, 2 columns of 2 rows,
    // 2 columns of 4 rows, and 4 columns of 4 rows.
    const int layout = N == 2 ? 1 : N == 4 ? 2 : N == 8 ? 3 : 4;

    docprints::ResetDrawingState(Report);
    SetReportMargins(Report, 0.5, Report.BottomWaste() + 0.5, 0.5, 0.5);
    // A copy, so the loop works through a fixed list.
    const std::vector<TListEntry> entries = List.Dst.Entries;
    for (std::size_t j = 0; j < entries.size(); ++j) {
        // The first cell of each page sets the margins again and prints the page header.
        if (j % std::size_t(N) == 0) {
            SetReportMargins(Report, 0.5, Report.BottomWaste() + 0.5, 0.5, 0.5);
            PrintClaimPageHeader(Report, docprints::TodayText());
        }
        const double L = Report.MarginLeft();
        const double A = Report.PageWidth() - (L + Report.MarginRight());
        // k is the cell's place on the page. Example: in layout 3, k = 5 is column 1 (x = L + A/2)
        // in row 2 (y = 6.05); in layout 4, k = 6 is x = L + 2A/4, y = 3.965.
        const int k = int(j % std::size_t(N));
        double x = L, y = 1.84;
        static constexpr double kRows[] = {1.84, 3.965, 6.05, 8.175};
        switch (layout) {
        case 1: y = k == 0 ? 1.84 : 6.05; break;
        case 2: x = k % 2 ? L + A / 2 : L; y = k < 2 ? 1.84 : 6.05; break;
        case 3: x = k % 2 ? L + A / 2 : L; y = kRows[k / 2]; break;
        default: x = L + (k % 4) * A / 4; y = kRows[k / 4]; break;
        }
        PrintPicture(Report, n, entries[j], layout, x, y);
        // The page turns only when it is full and more photos follow, so the last photo page is
        // never blank; its footer is printed after the loop.
        if ((j + 1) % std::size_t(N) == 0 && j + 1 < entries.size()) {
            PrintPhotoFooter(Report, true);
            ++m_pageCounter;
            Report.NewPage();
            Report.GotoXY(0, 0);
        }
        ++n;
    }
    // With no entries, no header was printed, so the footer goes without the header's band.
    PrintPhotoFooter(Report, !entries.empty());
    // Counts the last photo page so blank sheets go on with the numbering. PrintBlank starts a new
    // page whenever the counter differs from the start number.
    ++m_pageCounter;
    for (int i = 0; i < SE_BlkPhtoSht->value(); ++i)
        PrintBlank(Report);
}

void TForm_PhotosPrint::PrintPhotoFooter(TBaseReport& Report, bool WithHeader)
{
    std::string left = "PHOTO-1/" + GetVersionText();
    if (CheckBox1->isChecked())
        left += kDownsampleNote;
    const std::string right = "page " + std::to_string(m_pageCounter);
    // Without the header's band below the margin the footer would hang within a few points of
    // the foot of a sheet printed to its edge.
    if (WithHeader)
        PrintClaimPageFooter(Report, right, left);
    else
        docprints::PrintSheetFooter(Report, right, left);
}

void TForm_PhotosPrint::PrintPicture(TBaseReport& Report, int PhotoNo, const TListEntry& Entry, int Layout, double X,
                                     double Y)
{
    const TPhotoToPrint photo = ReadPhoto(Entry);
    const double PW = Report.PageWidth(), L = Report.MarginLeft(), R = Report.MarginRight();
    // Columns across the page: 1 for layout 1, 4 for layout 4 and 2 otherwise.
    const double give = ColumnShortfall(Report, Layout == 1 ? 1 : Layout == 4 ? 4 : 2);
    // The caption's font first: the line is placed by the font it prints in, whatever the
    // page header left behind.
    Report.SetFont("Arial", Layout == 1 ? 10 : 8);
    Report.GotoXY(0, Y);

    // These defaults are layout 1's 6 by 4 inch frame just under the caption line; the other
    // layouts change them below.
    double frameTop = Y + 0.05, frameWidth = 6 - give, frameHeight = 4;
    if (Layout == 1) {
        Report.ClearTabs();
        // A label tab 0.95 in wide, then the description over 5 in less the shortfall.
        Report.SetTab(X, Justify::Left, 0.95, 1, report::BOXLINENONE, 0);
        Report.SetTab(NA, Justify::Left, 5 - give, 1, report::BOXLINENONE, 0);
        Report.PrintTab("Photo ID");
        Report.PrintTab(estimateprint::FitToTab(Report, ": " + photo.Description, 2, true));
        Report.ClearTabs();
        // The remaining caption rows form a column to the right of the frame, from 0.1 in past it
        // to the right margin.
        Report.SetTab(X + frameWidth + 0.1, Justify::Left, 0.65, 1, report::BOXLINENONE, 0);
        Report.SetTab(NA, Justify::Left, PW - R - (L + frameWidth + 0.75), 1, report::BOXLINENONE, 0);
        Report.NewLine();
        const auto row = [&](const std::string& label, const std::string& value) { CaptionRow(Report, label, value); };
        row("Photo #", ": " + std::to_string(PhotoNo));
        row("Date", ": " + photo.Date);
        row("Taken By", ": " + photo.TakenBy);
        Report.NewLine();
        row("Comment", ":");
        Report.NewLine();
    } else if (Layout == 2) {
        frameWidth = 3.625 - give;
        frameHeight = 2.71875;
        Report.ClearTabs();
        Report.SetTab(X, Justify::Left, 0.95, 1, report::BOXLINENONE, 0);
        Report.SetTab(NA, Justify::Left, 2, 1, report::BOXLINENONE, 0);
        Report.PrintTab("Photo ID");
        Report.PrintTab(estimateprint::FitToTab(Report, ": " + photo.Description, 2, true));
    } else {
        frameWidth = (Layout == 3 ? 3.74 : 1.875) - give;
        Report.ClearTabs();
        Report.SetTab(X, Justify::Left, (Layout == 3 ? 3.5 : 1.875) - give, 1, report::BOXLINENONE, 0);
        // One line above the picture: a long name is cut where the next column begins.
        Report.PrintTab(estimateprint::FitToTab(Report, "Photo ID : " + photo.Description, 1, true));
        Report.NewLine();
        Report.PrintTab("Photo #  : " + std::to_string(PhotoNo));
        Report.NewLine();
        // In layouts 3 and 4 the frame starts just under the two caption lines and fills the rest
        // of the 2 in cell. Example: a frame top 0.35 in below Y leaves a frame 1.65 in high.
        frameTop = Report.YPos() - 0.1;
        frameHeight = 2 - (frameTop - Y);
    }

    // The picture, or its frame with the reason it cannot be printed.
    double bottom = frameTop + frameHeight;
    // A null picture draws its frame with the Problem text inside in a smaller font, and the font
    // is restored afterwards.
    if (photo.Picture.isNull()) {
        Report.PushFont();
        Report.SetFontSize(Layout == 1 ? 10 : 7);
        docprints::PrintUnreadablePicture(Report, photo.Problem, X, frameTop, frameWidth, frameHeight);
        Report.PopFont();
    } else if (Layout == 1 && photo.ScalePicture) {
        Report.PrintBitmapRect(X, frameTop, X + frameWidth, bottom, photo.Picture);
    } else {
        bottom = docprints::DrawPictureFitted(Report, photo.Picture, X, frameTop, frameWidth, frameHeight);
    }
    if (photo.AnnotationsLeftOut && !photo.Picture.isNull()) {
        // The note goes under the picture; the comment goes on where the captions left off.
        const double x = Report.XPos(), y = Report.YPos();
        Report.PushFont();
        Report.SetFont("Arial", 6);
        Report.SetItalic(true);
        // Layouts 1 and 2 have room for the note below the frame, 0.08 in under the picture.
        if (Layout <= 2) {
            Report.PrintXY(X, bottom + 0.08, "Annotations not shown");
        } else {
            // The next row's caption starts right below: the note goes on the picture's edge.
            Report.SetTextBKMode(report::TextBKMode::Opaque);
            Report.SetBackgroundColor(report::kWhite);
            Report.PrintXY(X, bottom - 0.03, "Annotations not shown");
            Report.SetTextBKMode(report::TextBKMode::Transparent);
        }
        Report.PopFont();
        Report.GotoXY(x, y);
    }

    if (Layout == 2) {
        Report.ClearTabs();
        Report.SetTab(X, Justify::Left, 0.95, 1, report::BOXLINENONE, 0);
        Report.SetTab(NA, Justify::Left, 2.675 - give, 1, report::BOXLINENONE, 0);
        // Layout 2's caption rows start at a fixed line below the full-size frame (Y + 0.05 +
        // 2.71875 + 0.1), whatever height the fitted picture took.
        Report.SetLineTop(Y + 0.05 + 2.71875 + 0.1);
        const auto row = [&](const std::string& label, const std::string& value) { CaptionRow(Report, label, value); };
        row("Photo #", ": " + std::to_string(PhotoNo));
        row("Date", photo.Date.empty() ? ":" : ": " + photo.Date);
        row("Taken By", ": " + photo.TakenBy);
        row("Comment", ":");
        Report.ClearTabs();
        // A single tab as wide as the frame, for the comment memo that PrintComment prints under
        // the captions.
        Report.SetTab(X, Justify::Left, frameWidth, 1, report::BOXLINENONE, 0);
    }
    // Layouts 3 and 4 have no comment area.
    if (Layout <= 2)
        PrintComment(Report, photo, Layout, X, frameWidth);
}

void TForm_PhotosPrint::PrintComment(TBaseReport& Report, const TPhotoToPrint& Photo, int Layout, double X,
                                     double FrameWidth)
{
    std::string text = Photo.Comment;
    // With no comment, the description without its extension stands in, unless the description
    // contains "UNTITLED IMAGE" in any case or the filename box is unchecked.
    if (text.empty() && text::upperCp1252(Photo.Description).find("UNTITLED IMAGE") == std::string::npos
        && CheckBox2->isChecked())
        text = withoutExtension(Photo.Description);
    if (!text.empty()) {
        report::TMemoBuf memo;
        memo.SetText(text);
        memo.SetPrintStart(Report.TabTextStart(1));
        // In layout 1 the memo runs from the label tab's start to the value tab's end; in layout 2
        // it runs across the one frame-wide tab. It gets 18 or 6 lines.
        memo.SetPrintEnd(Report.TabTextEnd(Layout == 1 ? 2 : 1));
        Report.PrintMemo(memo, Layout == 1 ? 18 : 6, false);
        return;
    }
    // An empty comment gets ruled blank lines instead: nine double-spaced rules beside the frame
    // in layout 1, or three single-spaced rules under it in layout 2.
    const double PW = Report.PageWidth(), R = Report.MarginRight();
    Report.ClearTabs();
    if (Layout == 1) {
        Report.SetTab(X + FrameWidth + 0.1, Justify::Left, PW - R - (X + FrameWidth + 0.1), 1, report::BOXLINEBOTTOM,
                      0);
        for (int i = 0; i < 9; ++i) {
            Report.PrintTab("");
            Report.NewLine();
            Report.NewLine();
        }
    } else {
        Report.NewLine();
        Report.SetTab(X, Justify::Left, FrameWidth, 1, report::BOXLINEBOTTOM, 0);
        for (int i = 0; i < 3; ++i) {
            Report.PrintTab("");
            Report.NewLine();
        }
    }
}

void TForm_PhotosPrint::PrintBlank(TBaseReport& Report)
{
    // While the counter still equals the start number, no page has been used yet, so the sheet
    // prints on the current page; otherwise a new page starts.
    if (m_pageCounter != SE_PageStart->value())
        Report.NewPage();
    // A blank sheet uses plain 0.5 in margins, without the bottom waste allowance of the photo
    // pages.
    SetReportMargins(Report, 0.5, 0.5, 0.5, 0.5);
    PrintClaimPageHeader(Report, docprints::TodayText());
    ++m_pageCounter;
    PrintClaimPageFooter(Report, "Page ___ of ___", "PHOTO-1/" + GetVersionText());
    Report.SetFont("Arial", 10);
    const double PW = Report.PageWidth(), L = Report.MarginLeft(), R = Report.MarginRight();
    // The frame keeps layout 1's width of 6 in less the shortfall.
    const double frame = 6 - ColumnShortfall(Report, 1);
    // Two cells on each sheet, with their tops at 1.8 and 6.1 in.
    for (const double y : {1.8, 6.1}) {
        Report.GotoXY(0, y);
        Report.ClearTabs();
        Report.SetTab(L + frame + 0.1, Justify::Left, 0.65, 1, report::BOXLINENONE, 0);
        Report.SetTab(NA, Justify::Left, 0.2, 1, report::BOXLINENONE, 0);
        // The label, colon and ruled value tabs end at the right margin: the value starts 0.1 +
        // 0.65 + 0.2 = 0.95 in past the frame.
        Report.SetTab(NA, Justify::Left, PW - R - (L + frame + 0.95), 1, report::BOXLINEBOTTOM, 0);
        const double top = Report.YPos();
        Report.NewLine();
        for (const char* label : {"Photo #", "Date", "Taken By"}) {
            Report.PrintTab(label);
            Report.PrintTab(":");
            Report.PrintTab("");
            Report.NewLine();
        }
        Report.NewLine();
        Report.PrintTab("Comment");
        Report.PrintTab(":");
        Report.NewLine();
        Report.NewLine();
        Report.ClearTabs();
        Report.SetTab(L + frame + 0.1, Justify::Left, PW - R - (L + frame + 0.1), 1, report::BOXLINEBOTTOM, 0);
        for (int i = 0; i < 9; ++i) {
            Report.PrintTab("");
            Report.NewLine();
            Report.NewLine();
        }
        // Corner marks for a 6 by 4 inch frame at the cell's top, with arms 1 in long.
        Boxes(Report, L, top, frame, 4, 1);
    }
}

void TForm_PhotosPrint::Boxes(TBaseReport& Report, double Left, double Top, double Width, double Height, double Arm)
{
    // Draws only the four corners, each as two lines of length Arm, not a closed rectangle; an Arm
    // longer than half the width or height makes the arms overlap.
    const double right = Left + Width, bottom = Top + Height;
    Report.Line(Left, Top, Left + Arm, Top);
    Report.Line(Left, Top, Left, Top + Arm);
    Report.Line(right, Top, right - Arm, Top);
    Report.Line(right, Top, right, Top + Arm);
    Report.Line(Left, bottom, Left + Arm, bottom);
    Report.Line(Left, bottom, Left, bottom - Arm);
    Report.Line(right, bottom, right - Arm, bottom);
    Report.Line(right, bottom, right, bottom - Arm);
}
