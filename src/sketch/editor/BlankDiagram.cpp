/*
 * Builds the printable blank sketch page and hands it to the caller's report runner.
 * PrintBlankDiagramPage draws on the page; BlankDiagramJob wraps it as the job's print callback;
 * InstallBlankDiagramPrint stores a form action that passes that job and BlankDiagramJobName's
 * claim-number title to Run.
 */
#include "sketch/editor/BlankDiagram.h"

#include "sketch/Diag32.h"

#include "datastore/Misc_Funcs.h"
#include "printbase/ClaimPageFrame.h"
#include "printbase/Common.h"

namespace sketch {

void PrintBlankDiagramPage(report::TBaseReport& Report)
{
    // The margins are set first so that the margin values read below and the header and footer
    // positions all use them.
    SetReportMargins(Report, 0.5, 0.5, 0.5, 0.5);
    std::string today;
    GetDateOfEstimate(nullptr, today);
    PrintClaimPageHeader(Report, today);
    PrintClaimPageFooter(Report, "", "Ruruzivo DID/" + GetVersionText());

    const double ML = Report.MarginLeft(), MR = Report.MarginRight();
    const double MT = Report.MarginTop(), MB = Report.MarginBottom();
    const double PW = Report.PageWidth(), PH = Report.PageHeight();
    const double W = PW - ML - MR;

    Report.SetFont("Arial", 12);
    Report.SetPenColor(report::kBlack);
    Report.SetPenWidth(1);
    Report.SetPenStyle(report::PenStyle::Solid);
    Report.SetBrushStyle(report::BrushStyle::Clear);
    Report.Rectangle(ML + 0.25, MT + 0.3, PW - MR - 0.25, MT + 0.3 + W - 0.5);
    // Fifty dots per side leave 51 equal gaps, so the outer dots sit one step inside the square.
    // For a width W of 7.5 the side is 7.0 and the step is about 0.137.
    const double s = (W - 0.5) / 51;
    for (int i = 1; i <= 50; ++i) {
        for (int j = 1; j <= 50; ++j) {
            Report.SetYPos(MT + 0.3 + j * s);
            Report.PrintCenter(".", ML + 0.25 + i * s);
        }
    }

    // The notes area starts 0.2 below the square's bottom edge, which is at MT + 0.3 + W - 0.5.
    // Its height is cut into seven bands by six lines.
    const double y0 = MT + W;
    const double t = (PH - MB - y0) / 7;
    for (int k = 1; k <= 6; ++k) {
        Report.MoveTo(ML + 0.1, y0 + k * t);
        Report.LineTo(PW - MR - 1.3, y0 + k * t);
    }
    Report.Rectangle(ML, y0, PW - MR - 1.2, PH - MB);
    Report.Rectangle(PW - MR - 1, y0, PW - MR, PH - MB);
}

std::string BlankDiagramJobName()
{
    std::string number;
    // Without a row source, a row or a ClaimNumber field, the name starts with the separator
    // alone.
    if (const common::ClaimAccess& access = common::claimAccess(); access.claimsRow) {
        if (const common::RowSource* row = access.claimsRow()) {
            if (auto field = row->findField("ClaimNumber"))
                number = field->text;
        }
    }
    return number + " -  Blank Diagram";
}

void InstallBlankDiagramPrint(std::function<void(const report::ReportJob&, const std::string&)> Run)
{
    DiagramEditorActions().PrintBlank = [Run = std::move(Run)](TForm_Diag32&) {
        Run(BlankDiagramJob(), BlankDiagramJobName());
    };
}

report::ReportJob BlankDiagramJob()
{
    report::ReportJob job;
    job.OnPrint = [](report::TBaseReport& r) { PrintBlankDiagramPage(r); };
    return job;
}

}  // namespace sketch
