// The contractor estimate's summaries: every group and area of the estimate as an indented tree
// with its replacement cost in one "ESTIMATE" column, on the estimate prints' summary tree; and
// every area's boxed header block (groups, notes, sections, measures) without its line items.
#include "contractorprint/ContEstPrint.h"

#include "datastore/ClaimGlobals.h"
#include "datastore/Misc_Funcs.h"
#include "estimate/QJVTotals.h"
#include "estimate/TableStores.h"
#include "contractorprint/ContEstDimensions.h"
#include "estimateprint/AppendixFields.h"
#include "estimateprint/AppendixPage.h"
#include "estimateprint/AreaDimensions.h"
#include "platform/db/Table.h"
#include "platform/report/NumberFormat.h"
#include "platform/report/TMemoBuf.h"

#include <QCheckBox>

#include <algorithm>
#include <functional>

using namespace estimateprint;

// Prints the summary tree page with a caption naming the estimate type, one row per group and area
// carrying its RCV, and a totals row. It returns at once, printing nothing, when either the areas
// table or the estimate totals are absent.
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
    // Each time the page prints a title, the page kind is recorded in EstimatePageKind and
    // PageFresh is cleared.
    page.OnTitle = [this](int kind) {
        contractorprint::EstimatePageKind = std::uint8_t(kind);
        PageFresh = false;
    };
    // The break handling is hooked before Start and before any row prints, so every break taken
    // while the rows print goes through it.
    HookSummaryBreaks(page, tree, style);

    page.Start(PageFresh);
    // A contents estimate gets "Contents Estimate". Otherwise an APS estimate gets "A.P.S
    // Estimate" and any other gets "Building Estimate".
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

    // Asks the page for 3 lines before the totals row, the same count the style gives, and
    // restores the pen taken before the rows.
    page.MakeRoom(3);
    pen.Restore();
    PrintSummaryTotalRow(Report, style, shade, {"ESTIMATE TOTALS:  ", report::formatNumber("%m", sums[0])});
    PageFresh = false;
}

// --- Area dimension summary -----------------------------------------------------------------

namespace {

// The kind this page passes to OnTitle, which stores it in EstimatePageKind.
constexpr int kDimensionSummaryKind = 12;

// A page hook removed on every way out.
class PageHook {
public:
    // Registers both callbacks with the report and keeps the id it returns. Copying is deleted, so
    // only one object removes that id.
    PageHook(report::TBaseReport& Report, std::function<void(report::TBaseReport&)> AtStart,
             std::function<void(report::TBaseReport&)> AtEnd)
        : m_report(Report), m_id(Report.addPageHook(std::move(AtStart), std::move(AtEnd)))
    {
    }
    // Removing the hook in the destructor takes it away on an early return or a throw as well.
    ~PageHook() { m_report.removePageHook(m_id); }
    PageHook(const PageHook&) = delete;
    PageHook& operator=(const PageHook&) = delete;

private:
    report::TBaseReport& m_report;
    int m_id;
};

// Levels come from the archive: the group arrays hold levels 1 to 15.
int groupLevel(int Level)
{
    // An area at level 0 gets 0 groups in its header, and one deeper than 15 gets 14, since the
    // caller subtracts 1.
    return std::clamp(Level, 1, 15);
}

}  // namespace

// Group rows print nothing; they store their title and notes for the areas after them. Each area
// prints a boxed block: its groups' titles and notes, its name and notes, its section dimensions
// when CBMain is checked, and its measured totals when CBUOMs is checked.
void TForm_ContEstPrint::PrintAreaDimensionSummary(report::TBaseReport& Report)
{
    estimate::TAreaTable* areas = estimate::AreasTable;
    if (!areas)
        return;
    using namespace contractorprint;
    // The block's cells take the body's shading, not the sections' header shade.
    const int r = RGFormat->ItemIndex() == 2 || RGShading->ItemIndex() < 0 ? 0 : RGShading->ItemIndex() * 5;
    // The four sets are saved once with that shading; each block then restores them by id.
    for (int set : {kSetDimensions, kSetDetail8, kSetDetail9, kSetGroup})
        SaveTabSet(Report, set, FrameTabs(set), r);

    AppendixLayout l;
    l.titles = {"AREA DIMENSION SUMMARY"};
    l.pageKind = kDimensionSummaryKind;
    l.fontName = ReportFontName;
    l.linesAfterTitle = 2;
    l.headerBold = false;
    l.linesAfterHeader = 0;
    AppendixPage page(Report, l, r);
    page.OnTitle = [this](int kind) {
        contractorprint::EstimatePageKind = std::uint8_t(kind);
        PageFresh = false;
    };
    page.Start(PageFresh);

    // A block taller than a page runs on under the continued heading, its tabs and font kept.
    bool inBlock = false;
    // At each new page while a block is open, the heading is reprinted with the tabs and font
    // pushed around it, since the heading changes both, and the box is then ruled. At each page
    // end the open box is closed with a rule.
    PageHook continued(
        Report,
        [&](report::TBaseReport& rep) {
            if (!inBlock)
                return;
            rep.PushTabs();
            rep.PushFont();
            page.PrintHeading(true);
            rep.PopFont();
            rep.PopTabs();
            rep.FinishTabBox(1);
        },
        [&](report::TBaseReport& rep) {
            if (inBlock)
                rep.FinishTabBox(1);
        });

    auto spacer = [&](double points) { PrintSpacerRow(Report, points); };
    auto rule = [&] { Report.FinishTabBox(1); };

    // Rows are read in table order, so a group's title and notes are in place before the areas
    // that follow it.
    areas->First();
    while (!areas->Eof()) {
        db::TTable& a = *areas;
        const int level = fieldNumber(a, "Level");
        if (fieldFlag(a, "IsGroup")) {
            // As in the body: a group outside the levels kept is not stored.
            const std::size_t g = std::size_t(level - 1);
            // A group at a level outside 1 to 15 would index outside the arrays. It is skipped,
            // but the empty line between rows still prints.
            if (level < 1 || level > 15) {
                areas->Next();
                if (!areas->Eof())
                    Report.NewLine();
                continue;
            }
            // Stored at index level-1, so an area at level L reads entries 0 to L-2. The title is
            // cut to 24 characters.
            GroupTitles[g] = fieldString(a, "Description").substr(0, 24);
            SetHeaderNotes(GroupNotes[g], Report, fieldString(a, "notes"));
        } else {
            const bool roof = fieldFlag(a, "IsRoof");
            const bool elevation = roof && fieldFlag(a, "IsElevation");
            PagePrefix = fieldNumber(a, "PagePrefix");
            // With CBBreak checked, the body page number restarts at 1 whenever PagePrefix differs
            // from the previous area's. LastPagePrefix carries that value across areas and calls.
            if (CBBreak->isChecked() && LastPagePrefix != PagePrefix)
                BodyPageNo() = 1;
            LastPagePrefix = PagePrefix;
            Report.RestoreFont(contractorprint::kFontBody);

            const int id = fieldNumber(a, "UniqueTransaction");
            std::vector<estimateprint::SectionMeasures> sections;
            std::vector<std::pair<int, std::string>> sectionRows;   // level, description
            // Sections come from RoofTable filtered to this area's UniqueTransaction. sectionRows
            // keeps each section's level and description at the same index as sections.
            if (RoofTable && RoofTable->Active()) {
                RoofTable->SetFilter("Area = " + std::to_string(id));
                RoofTable->SetFiltered(true);
                for (RoofTable->First(); !RoofTable->Eof(); RoofTable->Next()) {
                    sections.push_back(estimateprint::ReadSectionMeasures(*RoofTable));
                    sectionRows.emplace_back(fieldNumber(*RoofTable, "Level"), fieldString(*RoofTable, "Description"));
                }
            }
            report::TMemoBuf areaNotes;
            SetHeaderNotes(areaNotes, Report, fieldString(a, "notes"));

            // The number of group rows above the area: level 3 gives 2, printed as "Main
            // Grouping:" and "Sub-group #1:".
            const int groups = groupLevel(level) - 1;
            const bool main = CBMain->isChecked(), uoms = CBUOMs->isChecked();
            const int areaNoteLines = CBNotes->isChecked() ? Report.MemoLines(areaNotes) : 0;
            // The block's height in lines: the header lines, one per section plus one when CBMain
            // is checked, and, when CBUOMs is checked, 2 for the roof or wall totals or 3 for the
            // room totals. For example, 4 sections and a floor of 120 add 5 + 3.
            int need = AreaHeaderLines(Report, GroupNotes, groups, CBGnotes->isChecked(), areaNoteLines);
            if (main)
                need += int(sections.size()) + 1;
            const double squares = fieldAmount(a, "RoofingSquares"), wall = fieldAmount(a, "WallSQFT"),
                         floor = fieldAmount(a, "FloorSQFT");
            if (uoms) {
                if ((roof && !elevation && squares > 0) || (elevation && wall > 0))
                    need += 2;
                else if (!roof && floor > 0)
                    need += 3;
            }
            // A block that does not fit breaks the page; one that a page holding only the
            // heading cannot hold starts there and runs on.
            if (page.LinesLeft() < need + 3 + 1 && !page.OnlyHeading()) {
                page.Break();
                Report.NewLine();
            }

            // Set before the first rule, so any break until the block ends reprints the continued
            // heading.
            inBlock = true;
            Report.RestoreTabs(kSetGroup);
            rule();
            spacer(4);
            for (int i = 1; i <= groups; ++i) {
                Report.SetBold(true);
                Report.PrintTab(i == 1 ? std::string("Main Grouping:") : "Sub-group #" + std::to_string(i - 1) + ":");
                Report.PrintTab(FitToTab(Report, GroupTitles[std::size_t(i - 1)], 2));
                Report.NewLine();
                Report.SetBold(false);
                report::TMemoBuf& notes = GroupNotes[std::size_t(i - 1)];
                // Group notes print only when CBGnotes is checked and the buffer still has lines.
                if (CBGnotes->isChecked() && Report.MemoLines(notes) > 0) {
                    spacer(4);
                    Report.PrintMemo(notes, 0, true);
                    spacer(4);
                    // The next area of the group prints them again.
                    notes.Reset();
                }
            }
            Report.SetBold(true);
            Report.PrintTab("Area Name:");
            Report.PrintTab(FitToTab(Report, fieldString(a, "Description"), 2));
            Report.SetBold(false);
            Report.NewLine();
            // areaNoteLines is 0 when CBNotes is unchecked, so the notes that were read are not
            // printed.
            if (areaNoteLines > 0) {
                spacer(4);
                Report.PrintMemo(areaNotes, 0, true);
            }
            spacer(4);
            rule();
            // The second rule, 2 points lower, doubles the line under the header only when
            // sections or measures follow.
            if (main || uoms) {
                spacer(2);
                rule();
            }

            Report.RestoreTabs(kSetDetail9);
            if (main) {
                spacer(4);
                for (std::size_t i = 0; i < sections.size(); ++i) {
                    const estimateprint::SectionMeasures& s = sections[i];
                    const auto& [sectionLevel, description] = sectionRows[i];
                    // Every roof section prints four cells, even when its dimension text is empty.
                    if (roof) {
                        std::string area, units, shape;
                        contractorprint::PrintElevationDimensions(s, elevation, area, units, shape);
                        // Always the description and ":" here, whatever the sign.
                        Report.RestoreTabs(kSetDetail9);
                        int tab = 0;
                        for (const std::string& c : {description + ":", area, units, shape})
                            Report.PrintTab(FitToTab(Report, c, ++tab));
                        Report.NewLine();
                        continue;
                    }
                    std::string label;
                    const std::string text = contractorprint::RoomDimensionText(s);
                    // A room section without dimension text is skipped. Type 100 takes the area's
                    // own name, types 101 to 107 take the indented description, and any other type
                    // is skipped.
                    if (text.empty())
                        continue;
                    if (s.type == 100)
                        label = fieldString(a, "Description");
                    else if (s.type >= 101 && s.type <= 107)
                        label = contractorprint::RoomIndent(sectionLevel) + description;
                    else
                        continue;
                    Report.RestoreTabs(kSetDetail8);
                    Report.PrintTab(LeaderCell(Report, label, 1));
                    Report.PrintTab(FitToTab(Report, text, 2));
                    Report.NewLine();
                }
                Report.RestoreTabs(kSetDetail9);
                spacer(4);
                rule();
            }

            Report.RestoreTabs(kSetDetail9);
            if (uoms) {
                if (roof && !elevation && squares > 0) {
                    // The total grows the squares by the waste percent and rounds to 2 places: 20
                    // squares at 10% waste give 22.
                    const double waste = fieldAmount(a, "RoofingWaste");
                    spacer(4);
                    for (const std::string& c :
                         {std::string("Total Squares:"), FormatFixed(RoundDecimal(squares * (1 + waste / 100), 2), 10, 2),
                          std::string(" SQ  "),
                          "(" + FormatFixed(squares, 1, 2) + " with " + FormatFixed(waste, 1, 2) + "% waste)"})
                        Report.PrintTab(c);
                    Report.NewLine();
                    spacer(4);
                    rule();
                } else if (elevation && wall > 0) {
                    spacer(4);
                    for (const std::string& c :
                         {std::string("Total Wall SQFT:"), FormatFixed(wall, 10, 2), std::string(" SF"), std::string()})
                        Report.PrintTab(c);
                    Report.NewLine();
                    spacer(4);
                    rule();
                } else if (!roof && floor > 0) {
                    // Two rows in the dimensions set, then back to kSetDetail9. Floor SY is floor
                    // SF divided by 9: 144 SF gives 16 SY.
                    auto n = [](double v) { return FormatFixed(v, 1, 2); };
                    spacer(4);
                    Report.RestoreTabs(kSetDimensions);
                    for (const std::string& c : {std::string("Lower Perimeter:"), n(fieldAmount(a, "LowerPerimeter")),
                                                 std::string("LF"), std::string("Floor SF:"), n(floor), std::string("SF"),
                                                 std::string("Wall SF:"), n(wall), std::string("SF")})
                        Report.PrintTab(c);
                    Report.NewLine();
                    for (const std::string& c :
                         {std::string("Upper Perimeter:"), n(fieldAmount(a, "UpperPerimeter")), std::string("LF"),
                          std::string("Floor SY:"), n(floor / 9), std::string("SY"), std::string("Ceiling SF:"),
                          n(fieldAmount(a, "CeilingSQFT")), std::string("SF")})
                        Report.PrintTab(c);
                    Report.NewLine();
                    Report.RestoreTabs(kSetDetail9);
                    spacer(4);
                    rule();
                }
            }
            // Cleared once the block's last rule is drawn, so a break between blocks prints no
            // continued heading.
            inBlock = false;
            PageFresh = false;
        }
        areas->Next();
        // An empty line between rows, groups included.
        if (!areas->Eof())
            Report.NewLine();
    }
    // The filter set for each area is cleared only here, after the last one. When RoofTable is
    // inactive, no filter was ever set.
    if (RoofTable && RoofTable->Active())
        RoofTable->SetFiltered(false);
}
