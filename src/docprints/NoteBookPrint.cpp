/*
 * Prints one claim notebook. BeginItem opens "Books.DB" in the claim folder, looks up the row
 * keyed by Id and sets Found to whether it is there. PrintHeader sets the margins and prints the
 * claim page header, the centered title and the notebook's description. PrintBody flows the
 * "bookdata" text over as many pages as it needs, and EndItem closes the table. Found gates both
 * the description and the body, so a missing notebook gives pages with the header and no text.
 */
#include "docprints/NoteBookPrint.h"

#include "datastore/Misc_Funcs.h"
#include "datastore/TableGuards.h"
#include "docprints/DocPrintKit.h"
#include "platform/report/TBaseReport.h"
#include "platform/report/TMemoBuf.h"
#include "platform/ui/Dialogs.h"
#include "printbase/ClaimPageFrame.h"

#include <QLabel>
#include <QVBoxLayout>

TForm_NoteBookPrint::TForm_NoteBookPrint(QWidget* parent) : TForm_QUEPrint(parent)
{
    setObjectName(QStringLiteral("Form_NoteBookPrint"));
    auto* layout = new QVBoxLayout(this);
    Label1 = new QLabel(QStringLiteral("No Options for NoteBook Printing"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    layout->addWidget(Label1);
    layout->addStretch();
}

TForm_NoteBookPrint::~TForm_NoteBookPrint() = default;

void TForm_NoteBookPrint::BeginItem()
{
    TblNotebooks.SetDatabaseName(GetClaimFolder());
    TblNotebooks.SetTableName("Books.DB");
    OpenTableOrAbort(&TblNotebooks, kMsgGeneralDatabaseException);
    // Found must be set here before any Print call reads it, because PrintHeader and PrintBody
    // both test it.
    Found = TblNotebooks.FindKey({db::Variant(Id)});
    if (!Found)
        ui::showWarning("Notebook " + std::to_string(Id) +
                        " is no longer in this claim; its pages print without a notebook.");
}

void TForm_NoteBookPrint::EndItem() { CloseTableOrAbort(&TblNotebooks, kMsgGeneralDatabaseException); }

void TForm_NoteBookPrint::PrintHeader(report::TBaseReport& Report)
{
    SetReportMargins(Report, 0.5, 0.5, 0.5, 0.5);
    PrintClaimPageHeader(Report, docprints::TodayText());
    Report.NewLine();
    Report.PushFont();
    // PushFont and PopFont enclose the 20 and 16 point title fonts, and the line after PopFont
    // sets Arial 10 again for whatever prints next.
    Report.SetFont("Arial", 20);
    Report.SetBold(true);
    Report.PrintCenter("CLAIM NOTEBOOK", Report.PageWidth() / 2);
    Report.SetFont("Arial", 16);
    Report.SetBold(false);
    Report.NewLine();
    Report.NewLine();
    if (Found)
        Report.PrintLeft(docprints::FieldText(TblNotebooks, "description"), Report.MarginLeft());
    Report.NewLine();
    Report.PopFont();
    Report.SetFont("Arial", 10);
    Report.SetBold(false);
    Report.NewLine();
}

void TForm_NoteBookPrint::PrintFooter(report::TBaseReport& Report)
{
    PrintClaimPageFooter(Report, "Page: " + std::to_string(PageNo), "NBK-1/" + GetVersionText());
}

void TForm_NoteBookPrint::PrintBody(report::TBaseReport& Report)
{
    docprints::ResetDrawingState(Report);
    Report.SetFont("Arial", 10);
    Report.SetBold(false);
    if (!Found)
        return;
    report::TMemoBuf memo;
    memo.SetText(docprints::FieldText(TblNotebooks, "bookdata"));
    memo.SetPrintStart(Report.MarginLeft());
    memo.SetPrintEnd(Report.PageWidth() - Report.MarginRight());
    // k counts the memo lines still to print. Each pass prints what fits on the current page,
    // starts a new page and takes those lines off k.
    int k = Report.MemoLines(memo);
    // freshPage records that at least one NewPage has run, so a new page that still reports zero
    // lines left ends the loop instead of turning pages forever.
    bool freshPage = false;
    while (Report.LinesLeft() < k) {
        const int lines = Report.LinesLeft();
        // A fresh page with no room past its first line: the rest goes on a line a page.
        if (lines == 0 && freshPage)
            break;
        if (lines > 0)
            Report.PrintMemo(memo, lines, false);
        Report.NewPage();
        freshPage = true;
        k -= lines;
    }
    // Example: with 130 lines and 50 left on the page, 50 print and k becomes 80; if the next page
    // holds 60, 60 print and k becomes 20; the loop then stops and these last 20 print here.
    if (k > 0)
        Report.PrintMemo(memo, k, false);
}
