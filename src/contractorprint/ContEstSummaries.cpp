// The contractor estimate's area summary: every group and area of the estimate as an indented
// tree with its replacement cost in one "ESTIMATE" column, and the total of the top-level rows,
// on the estimate prints' summary tree.
#include "contractorprint/ContEstPrint.h"

#include "datastore/ClaimGlobals.h"
#include "datastore/Misc_Funcs.h"
#include "estimate/QJVTotals.h"
#include "estimate/TableStores.h"
#include "estimateprint/AppendixPage.h"
#include "platform/report/NumberFormat.h"

using namespace estimateprint;

void TForm_ContEstPrint::PrintAreaSummary(report::TBaseReport& Report)
{
    estimate::TAreaTable* areas = estimate::AreasTable;
    const estimate::TQJVEstimate* totals = estimate::EstimateTotals;
    if (!areas || !totals)
        return;
    const int shade = contractorprint::HeaderShade;
    // The page breaks when fewer than 3 lines are left.
    const SummaryStyle style{{"ESTIMATE"}, 1.0, 3, ReportFontName};
    AppendixPage page(Report, AreaSummaryLayout("ESTIMATE SUMMARY TOTALS", 11, style), shade);
    SummaryTree tree;
    page.OnTitle = [this](int kind) {
        contractorprint::EstimatePageKind = std::uint8_t(kind);
        PageFresh = false;
    };
    HookSummaryBreaks(page, tree, style);

    page.Start(PageFresh);
    PrintSummaryCaption(Report, style,
                        !IsNotContentsEstimate() ? "Contents Estimate"
                        : IsAPSEstimate()        ? "A.P.S Estimate"
                                                 : "Building Estimate");
    ConnectorPen pen(Report);
    // An area or group without totals counts 0.
    const std::vector<double> sums = PrintSummaryTreeRows(page, tree, style, *areas, [&](int id) {
        const estimate::TQJVBaseTotals* t = totals->FindArea(id);
        return std::vector<double>{t ? t->GetRCV(0) : 0.0};
    });

    page.MakeRoom(3);
    pen.Restore();
    PrintSummaryTotalRow(Report, style, shade, {"ESTIMATE TOTALS:  ", report::formatNumber("%m", sums[0])});
    PageFresh = false;
}
