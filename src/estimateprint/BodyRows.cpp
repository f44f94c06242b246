#include "estimateprint/BodyRows.h"
#include "estimateprint/AppendixFields.h"

#include "datastore/Misc_Funcs.h"
#include "estimateprint/EstimateLayout.h"
#include "estimate/PricingDatabase.h"
#include "platform/db/Table.h"
#include "platform/report/TBaseReport.h"
#include "platform/report/TMemoBuf.h"
#include "platform/ui/Dialogs.h"

#include <algorithm>
#include <initializer_list>

namespace estimateprint {

namespace {

double num(db::TTable& t, const char* name)
{
    return estimateprint::fieldAmount(t, name);
}

int integer(db::TTable& t, const char* name)
{
    return estimateprint::fieldNumber(t, name);
}

bool inCodes(int code, std::initializer_list<int> codes)
{
    return std::find(codes.begin(), codes.end(), code) != codes.end();
}

}  // namespace

int EnclosingGroups(int AreaLevel)
{
    // The level comes from the archive: never past the levels the groups are kept for.
    return std::clamp(AreaLevel - 1, 0, kGroupLevels);
}

int GroupLinesNeeded(report::TBaseReport& Report, GroupNotesArray& Notes, int Groups, bool ShowNotes)
{
    int need = 0;
    for (int n = 1; n <= std::min(Groups, kGroupLevels); ++n) {
        ++need;
        report::TMemoBuf& notes = Notes[std::size_t(n - 1)];
        notes.SetBaseReport(&Report);
        const int lines = ShowNotes ? Report.MemoLines(notes) : 0;
        if (lines > 0)
            need += lines + 1;
    }
    return need;
}

void PrintGroupLines(report::TBaseReport& Report, const GroupTitleArray& Titles, GroupNotesArray& Notes, int Groups,
                     bool ShowNotes)
{
    for (int n = 1; n <= std::min(Groups, kGroupLevels); ++n) {
        Report.SetBold(true);
        Report.PrintTab(n == 1 ? std::string("Main Grouping:") : "Sub-group #" + std::to_string(n - 1) + ":");
        Report.PrintTab(Titles[std::size_t(n - 1)]);
        Report.NewLine();
        Report.SetBold(false);
        report::TMemoBuf& notes = Notes[std::size_t(n - 1)];
        notes.SetBaseReport(&Report);
        if (ShowNotes && Report.MemoLines(notes) > 0) {
            PrintSpacerRow(Report, 4);
            Report.PrintMemo(notes, 0, true);
            PrintSpacerRow(Report, 4);
            notes.Reset();
        }
    }
}

AreaMeasures ReadAreaMeasures(db::TTable& a, int Kind)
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

int MeasuredTotalsLines(const AreaMeasures& A)
{
    if (A.kind == 1)
        return A.roofingSquares > 0 ? 2 : 0;
    if (A.kind == 2)
        return A.wallSqft > 0 ? 2 : 0;
    return A.floorSqft > 0 ? 3 : 0;
}

void PrintMeasuredTotals(report::TBaseReport& Report, const AreaMeasures& A, int DetailSet, int MeasuresSet)
{
    auto f2 = [](double v) { return FormatFixed(v, 1, 2); };
    if (A.kind == 1 && A.roofingSquares > 0) {
        PrintSpacerRow(Report, 4);
        Report.PrintTab("Total Squares:");
        Report.PrintTab(FormatFixed(SquaresWithWaste(A.roofingSquares, A.roofingWaste), 10, 2));
        Report.PrintTab(" SQ  ");
        Report.PrintTab("(" + f2(A.roofingSquares) + " with " + f2(A.roofingWaste) + "% waste)");
        Report.NewLine();
        PrintSpacerRow(Report, 4);
        Report.FinishTabBox(1);
    } else if (A.kind == 2 && A.wallSqft > 0) {
        PrintSpacerRow(Report, 4);
        Report.PrintTab("Total Wall SQFT:");
        Report.PrintTab(FormatFixed(A.wallSqft, 10, 2));
        Report.PrintTab(" SF");
        Report.PrintTab("");
        Report.NewLine();
        PrintSpacerRow(Report, 4);
        Report.FinishTabBox(1);
    } else if (A.kind == 3 && A.floorSqft > 0) {
        PrintSpacerRow(Report, 4);
        Report.RestoreTabs(MeasuresSet);
        for (const auto& row :
             {std::array<std::string, 9>{"Lower Perimeter:", f2(A.lowerPerimeter), "LF", "Floor SF:", f2(A.floorSqft),
                                         "SF", "Wall SF:", f2(A.wallSqft), "SF"},
              std::array<std::string, 9>{"Upper Perimeter:", f2(A.upperPerimeter), "LF", "Floor SY:",
                                         f2(A.floorSqft / 9), "SY", "Ceiling SF:", f2(A.ceilingSqft), "SF"}}) {
            for (const std::string& cell : row)
                Report.PrintTab(cell);
            Report.NewLine();
        }
        Report.RestoreTabs(DetailSet);
        PrintSpacerRow(Report, 4);
        Report.FinishTabBox(1);
    }
}

std::string WallSuffix(int UOMCode, double Walls, double Height, bool Elevation, const std::string& Separator)
{
    const bool percent = inCodes(UOMCode, {0, 1, 2, 3, 4, 10, 11, 21, 24, 46, 47, 50, 52, 54, 56, 58});
    const bool height = inCodes(UOMCode, {3, 10, 24, 58});
    if (!percent)
        return {};
    const std::string w = FormatFixed(Walls, 1, 1).substr(0, 20);
    if (height && !Elevation)
        return " (" + w + "%" + Separator + FormatFixed(Height, 1, 1).substr(0, 20) + "')";
    return " (" + w + "%)";
}

std::string PriceListMarker(db::TTable& r)
{
    if (!estimate::PricingTree || estimate::PricingTree->Count() == 0)
        return {};
    int hint = integer(r, "LastTreeIndex");
    const estimate::TDBRepair* item = estimate::FindCostItem(integer(r, "Unique"), integer(r, "OrigUnique"), hint);
    if (!item)
        return {};
    const double listed = estimate::GetCostItemUnitCost(*item, integer(r, "Scope"));
    const double own = num(r, "UCTotal");
    if (SameWithin(listed, own, 0.001))
        return {};
    return listed > own ? "-" : "+";
}

bool FitLineItem(report::TBaseReport& Report, int& Need, int& NotesLines, bool LineOnPage, bool& Deferred)
{
    Deferred = false;
    const int left = LinesLeftCounted(Report);
    if (left >= Need)
        return true;
    if (LineOnPage) {
        Report.FinishTabBox(1);
        while (Report.LinesLeft() > 0)
            Report.NewLine();
        Deferred = true;
        return false;
    }
    NotesLines = std::max(0, NotesLines - (Need - left));
    Need = left;
    ui::messageBox("Notes on a single item too long, truncated.", "Warning", ui::Icon::Warning, ui::Buttons::Ok);
    return true;
}

}  // namespace estimateprint
