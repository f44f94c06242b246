// The area dimension summary that closes the estimate print: every area with its enclosing
// groups, notes, dimension lines and measured totals, no line items and no money; then a page
// of the measures added up over the estimate.
#include "estimateprint/EstimatePrint.h"

#include "estimateprint/AppendixFields.h"
#include "estimateprint/AppendixPage.h"

#include "estimate/TableStores.h"
#include "platform/db/Table.h"

#include <QCheckBox>

#include <algorithm>

using namespace estimateprint;

namespace {

constexpr int kDimensionSummaryKind = 14;

// The kit's null-safe field reads under this file's names.
constexpr auto num = &estimateprint::fieldAmount;
constexpr auto integer = &estimateprint::fieldNumber;
constexpr auto flag = &estimateprint::fieldFlag;
constexpr auto str = &estimateprint::fieldString;

// The section's page heading: the title alone above the rows, which print in the body's font.
AppendixLayout headingLayout(const std::string& Title)
{
    AppendixLayout l;
    l.titles = {Title};
    l.pageKind = kDimensionSummaryKind;
    l.linesAfterTitle = 2;
    l.headerBold = false;
    l.linesAfterHeader = 0;
    l.rowFontSize = 9;
    return l;
}

AreaMeasures measuresOf(db::TTable& a, int Kind)
{
    AreaMeasures m;
    m.kind = Kind;
    m.floorSqft = num(a, "FloorSQFT");
    m.wallSqft = num(a, "WallSQFT");
    m.ceilingSqft = num(a, "CeilingSQFT");
    m.lowerPerimeter = num(a, "LowerPerimeter");
    m.upperPerimeter = num(a, "UpperPerimeter");
    m.roofingSquares = num(a, "RoofingSquares");
    m.roofingWaste = num(a, "RoofingWaste");
    return m;
}

// Removes a page hook on every way out.
class PageHookGuard {
public:
    PageHookGuard(report::TBaseReport& Report, std::function<void(report::TBaseReport&)> AtStart,
                  std::function<void(report::TBaseReport&)> AtEnd)
        : m_report(Report), m_id(Report.addPageHook(std::move(AtStart), std::move(AtEnd)))
    {
    }
    ~PageHookGuard() { m_report.removePageHook(m_id); }
    PageHookGuard(const PageHookGuard&) = delete;
    PageHookGuard& operator=(const PageHookGuard&) = delete;

private:
    report::TBaseReport& m_report;
    int m_id;
};

}  // namespace

void TForm_EstimatePrint::PrintAreaDimensionSummary(report::TBaseReport& Report)
{
    auto onTitle = [this](int Kind) {
        EstimatePageKind = std::uint8_t(Kind);
        PageIsEmpty = false;
    };
    AppendixPage page(Report, headingLayout("AREA DIMENSION SUMMARY"), ShadePercent);
    page.OnTitle = onTitle;
    page.Start(PageIsEmpty);

    // A block longer than the room left runs on under the continued heading, its rows' tabs
    // and font kept and its box closed at the foot of one page and the top of the next.
    bool inBlock = false;
    PageHookGuard continued(
        Report,
        [&](report::TBaseReport& r) {
            if (!inBlock)
                return;
            r.PushTabs();
            r.PushFont();
            page.PrintHeading(true);
            r.PopFont();
            r.PopTabs();
            r.FinishTabBox(1);
        },
        [&](report::TBaseReport& r) {
            if (inBlock)
                r.FinishTabBox(1);
        });

    DimensionTotals totals;
    estimate::TAreaTable* areas = estimate::AreasTable;
    if (RoofTable && RoofTable->Active())
        RoofTable->First();
    if (areas)
        areas->First();
    for (; areas && !areas->Eof(); areas->Next()) {
        db::TTable& a = *areas;
        if (flag(a, "IsGroup")) {
            rememberGroup(Report);
            continue;
        }
        Report.RestoreTabs(kTabsAreaHeader);
        Report.RestoreFont(kFontBody);
        const int groups = std::clamp(integer(a, "Level") - 1, 0, int(GroupTitles.size()));
        report::TMemoBuf areaNotes;
        SetHeaderNotes(areaNotes, Report, str(a, "notes"));
        const AreaHeaderBlock block = measureAreaBlock(Report);
        const AreaMeasures measures = measuresOf(a, block.kind);

        const int areaNoteLines = CBNotes->isChecked() ? Report.MemoLines(areaNotes) : 0;
        int need = AreaHeaderLines(Report, GroupNotes, groups, CBGnotes->isChecked(), areaNoteLines);
        need += int(block.sections.size()) + 1;
        if ((measures.kind == 1 && measures.roofingSquares > 0) || (measures.kind == 2 && measures.wallSqft > 0))
            need += 2;
        else if (measures.kind == 3 && measures.floorSqft > 0)
            need += 3;
        // A block taller than a page below the heading is not held back for a page it can never
        // fit on: it starts under the heading and runs on.
        page.MakeRoom(need + 3);

        inBlock = true;
        if (!page.OnlyHeading())
            Report.NewLine();
        Report.RestoreTabs(kTabsDetail12);
        Report.FinishTabBox(1);
        PrintSpacerRow(Report, 4);
        printEnclosingGroups(Report, groups);
        // Both cells first, then the name across them, so the second cell's shade does not
        // cover a long name.
        Report.SetBold(true);
        const double nameX = Report.TabTextStart(1);
        Report.PrintTab("");
        Report.PrintTab("");
        Report.PrintLeft("Area Name: " + str(a, "Description"), nameX);
        Report.SetBold(false);
        Report.NewLine();
        if (areaNoteLines > 0) {
            PrintSpacerRow(Report, 4);
            Report.PrintMemo(areaNotes, 0, true);
        }
        PrintSpacerRow(Report, 4);
        Report.FinishTabBox(1);
        PrintSpacerRow(Report, 2);
        Report.FinishTabBox(1);
        Report.RestoreTabs(kTabsDetail9);
        printDimensionLines(Report, block, false);
        Report.RestoreTabs(kTabsDetail9);
        printMeasuredTotals(Report, block.kind);
        inBlock = false;
        totals.Add(measures);
        PageHasItems = true;
        PageIsEmpty = false;
    }

    // The totals always on a page of their own.
    EstimatePageKind = kDimensionSummaryKind;
    AppendixPage totalsPage(Report, headingLayout("AREA DIMENSION SUMMARY TOTALS"), ShadePercent);
    totalsPage.OnTitle = onTitle;
    totalsPage.Start(false);
    Report.PushTabs();
    Report.PushFont();
    Report.SetFont(kReportFont, 12);
    Report.ClearTabs();
    const double left = Report.MarginLeft(), width = PrintableWidth(Report);
    Report.SetTab(left, report::Justify::Right, 5, 2, report::BOXLINEALL, 0);
    Report.SetTab(left + 5, report::Justify::Right, width - 5, 2, report::BOXLINEALL, 0);
    for (const DimensionTotalsRow& row : DimensionTotalsRows(totals)) {
        Report.PrintTab(row.label);
        Report.PrintTab(row.value + row.unit);
        Report.NewLine();
    }
    Report.PopFont();
    Report.PopTabs();
}
