// The work order's body: area headers, line-item rows, trade headings, area footers and the
// sign-off, drawn by the master and detail shells of the form.
#include "docprints/WorkOrderPrint.h"

#include "docprints/ContractorRows.h"

#include "datastore/ClaimGlobals.h"
#include "datastore/Misc_Funcs.h"
#include "estimate/TableStores.h"
#include "estimateprint/EstimateLayout.h"
#include "estimateprint/EstimatePrint.h"
#include "estimateprint/SignOff.h"
#include "platform/report/NumberFormat.h"
#include "platform/report/TBaseReport.h"
#include "platform/ui/Dialogs.h"
#include "printbase/DrawingState.h"

#include <QCheckBox>

#include <algorithm>

using namespace estimateprint;
using docprints::FieldBool;
using docprints::FieldInt;
using docprints::FieldNum;
using docprints::FieldText;
using report::Justify;

namespace {

// Short aliases for the tab justifications; kSides gives a cell only its left and right box lines,
// so stacked rows form unbroken column borders with no line between them.
constexpr Justify L = Justify::Left;
constexpr Justify C = Justify::Center;
constexpr Justify R = Justify::Right;
constexpr int kSides = report::BOXLINELEFT | report::BOXLINERIGHT;
constexpr int kAll = report::BOXLINEALL;

// Builds one TabSpec. TabSpec takes the margin before the shaded flag, while this helper takes it
// last with a default of 2, so a caller can leave it out.
TabSpec tab(double width, Justify justify, int box, bool shaded, int margin = 2)
{
    return TabSpec{width, justify, box, margin, shaded};
}

std::string fixed(double v, int decimals)
{
    return FormatFixed(v, 1, decimals);
}

// Drops newline, vertical tab, form feed and carriage return without putting anything in their
// place, so the text wraps as one paragraph. "Paint\r\nwalls" becomes "Paintwalls".
std::string withoutControls(std::string text)
{
    std::erase_if(text, [](char c) { return c == '\n' || c == '\v' || c == '\f' || c == '\r'; });
    return text;
}

// Ten underscores, printed in the three right-hand cells on the last line of each item as blanks
// to fill in by hand.
const std::string kHoursLine(10, '_');

}  // namespace

// --- Tab sets ------------------------------------------------------------------------------

void TForm_ContWrkOrdPrint::SaveBodyLayout(report::TBaseReport& Report, bool Contents)
{
    // HeaderShade is read here, so the caller sets it first. The area-name, header, sections,
    // dimensions and measures sets are always saved.
    const int H = HeaderShade;
    Report.ClearTabs();
    SaveTabSet(Report, kSetAreaName, {tab(kRest, L, kAll, true)}, H);
    // A contents estimate gets no line, heading, footer, trade or subtrade sets.
    // DetailShell2RowPrint prints nothing for such an estimate.
    if (!Contents) {
        const bool number = CBNum->isChecked();
        // Item number, quantity, unit, description (the rest), hours, by, completed.
        auto lineSet = [&](int box, Justify amounts, Justify description, bool shaded, double indent) {
            TabSetSpec set;
            if (number)
                set.push_back(tab(0.425, C, box, shaded));
            set.push_back(tab(0.7, amounts, box, shaded));
            set.push_back(tab(0.35, amounts, box, shaded));
            if (indent > 0)
                set.push_back(tab(indent, L, 0, shaded));
            set.push_back(tab(kRest, description, indent > 0 ? report::BOXLINERIGHT : box, shaded, 10));
            for (int i = 0; i < 3; ++i)
                set.push_back(tab(1.0, C, box, shaded));
            return set;
        };
        SaveTabSet(Report, kSetLine, lineSet(kSides, R, L, false, 0), H);
        // The second heading row closes the column headings with a bottom line. kSetHeading1 below
        // opens them with a top line.
        SaveTabSet(Report, kSetHeading2, lineSet(kSides | report::BOXLINEBOTTOM, C, C, false, 0), H);
        // The area footer has a right-justified label across the rest of the width, then three
        // shaded 1.0 cells boxed on all sides.
        SaveTabSet(Report, kSetFooter,
                   {tab(kRest, R, kAll, true, 10), tab(1.0, C, kAll, true), tab(1.0, C, kAll, true),
                    tab(1.0, C, kAll, true)},
                   H);
        SaveTabSet(Report, kSetHeading1, lineSet(kSides | report::BOXLINETOP, C, C, false, 0), H);
        // Trade headings are shaded with a 0.15 indent and subtrade headings are unshaded with a
        // 0.3 indent. printHeading counts on both sets having the indent cell.
        SaveTabSet(Report, kSetTrade, lineSet(kSides, R, L, true, 0.15), H);
        SaveTabSet(Report, kSetSubtrade, lineSet(kSides, R, L, false, 0.3), H);
    }
    // A shaded label column with only a left line, and a value column filling the rest with only a
    // right line, so each row reads as the inside of one box.
    auto pair = [](double label) {
        return TabSetSpec{tab(label, L, report::BOXLINELEFT, true), tab(kRest, L, report::BOXLINERIGHT, true)};
    };
    SaveTabSet(Report, kSetHeader, pair(1.2), H);
    SaveTabSet(Report, kSetSections, pair(2.0), H);
    SaveTabSet(Report, kSetDimensions, pair(2.9), H);
    // Three label, number and unit triples for the floor measures. The last unit cell takes the
    // remaining width and carries the right line.
    SaveTabSet(Report, kSetMeasures,
               {tab(1.5, L, report::BOXLINELEFT, true), tab(0.5, R, 0, true), tab(0.5, L, 0, true),
                tab(1.5, L, 0, true), tab(0.5, R, 0, true), tab(0.5, L, 0, true), tab(1.5, L, 0, true),
                tab(0.5, R, 0, true), tab(kRest, L, report::BOXLINERIGHT, true)},
               H);
    // The plain and bold 10-point fonts are saved between a push and a pop, so the caller's font
    // stack is unchanged. The text font is then made current and the line height follows it.
    Report.PushFont();
    Report.SetFont(kReportFont, 10);
    Report.SetBold(false);
    Report.SaveFont(kFontText);
    Report.SetBold(true);
    Report.SaveFont(kFontBold);
    Report.PopFont();
    Report.RestoreFont(kFontText);
    Report.ResetLineHeight();
}

// --- Master shell --------------------------------------------------------------------------

void TForm_ContWrkOrdPrint::MasterShell1BodyBefore(report::TBaseReport& Report)
{
    ResetDrawingState(Report);
    // The shading choice times 5, with no selection (-1) taken as 0; choice 3 gives 15.
    HeaderShade = std::uint8_t(std::max(0, RGShading->ItemIndex()) * 5);
    SaveBodyLayout(Report, !IsNotContentsEstimate());
    // The master rows walk AreasTable from its first row; MasterShell1GroupAfter advances it.
    if (estimate::AreasTable)
        estimate::AreasTable->First();
    if (CBTradeOrder->isChecked())
        Names = docprints::LoadTradeNames();
    // This stays true until the first full area header of the body is printed, so printAreaHeader
    // puts a pending title only above that header.
    m_masterPageStarted = true;
}

void TForm_ContWrkOrdPrint::PrintTitle(report::TBaseReport& Report)
{
    Report.NewLine();
    Report.PushFont();
    Report.SetFont(kReportFont, 16);
    Report.SetBold(true);
    Report.ResetLineHeight();
    // "(Continued)" appears only once a title has already been printed and from page 2 on.
    const bool continued = TitleShown && Report.CurrentPage() >= 2;
    Report.PrintCenter(continued ? "WORK ORDER (Continued)" : "WORK ORDER", Report.PageWidth() / 2);
    TitleShown = true;
    Report.NewLine();
    Report.SetBold(false);
    Report.PopFont();
    Report.ResetLineHeight();
    Report.NewLine();
    TitlePending = false;
}

void TForm_ContWrkOrdPrint::MasterShell1RowPrint(report::TBaseReport& Report, report::TReportShell& Shell)
{
    // Master rows are either group rows, which print nothing and only record their level's title
    // and notes, or area rows, which print a header below the titles of every level above them.
    estimate::TAreaTable* areas = estimate::AreasTable;
    if (!areas || areas->Eof())
        return;
    db::TTable& a = *areas;
    const int level = FieldInt(a, "Level");
    if (FieldBool(a, "IsGroup")) {
        // A row outside the fifteen levels is no group of any area.
        if (level < 1 || level > int(GroupTitles.size()))
            return;
        // A group title is cut to 24 characters. Level n goes in slot n-1 and stays there until
        // the next group row of that level replaces it.
        GroupTitles[std::size_t(level - 1)] = FieldText(a, "Description").substr(0, 24);
        report::TMemoBuf& notes = GroupNotes[std::size_t(level - 1)];
        notes.SetText(FieldText(a, "notes"));
        notes.SetPrintStart(Report.MarginLeft() + 0.2);
        notes.SetPrintEnd(Report.PageWidth() - (Report.MarginRight() + 0.05));
        // Rewound so the notes print from their start in the next area header.
        notes.Reset();
        return;
    }
    const bool reprinting = Shell.Reprinting();
    // With one area per page, each area after the first begins a new page once the page has lines.
    // A shell reprint on a continuation page does not.
    if (CBBreak->isChecked() && PageHasLines && !reprinting)
        Report.NewPage();
    if (!PageHasLines && Report.CurrentPage() >= 2)
        PrintTitle(Report);
    // The prefix is text; one that is no number counts as 0.
    PagePrefix = std::atoi(FieldText(a, "PagePrefix").c_str());
    // With one area per page, body page numbering restarts at 1 whenever the prefix changes from
    // the last area's.
    if (CBBreak->isChecked() && PagePrefix != LastPagePrefix)
        BodyPageNo = 1;
    LastPagePrefix = PagePrefix;

    Report.RestoreTabs(kSetAreaName);
    Report.RestoreFont(kFontText);
    // Level 1 shows no group titles. Level 3 gives "Title1 : Title2 : Description". The clamp
    // keeps a level outside the table from reading past GroupTitles.
    const int groups = std::clamp(level - 1, 0, int(GroupTitles.size()));
    std::string path;
    for (int n = 1; n <= groups; ++n)
        path += GroupTitles[std::size_t(n - 1)] + " : ";
    path += FieldText(a, "Description");
    // On a continuation page only the path with " - continued..." is printed, and
    // m_masterPageStarted is left as it was.
    if (reprinting) {
        Report.PrintTab(FitToTab(Report, path + " - continued...", 1));
        Report.NewLine();
        return;
    }
    printAreaHeader(Report, Shell, path);
    m_masterPageStarted = false;
}

void TForm_ContWrkOrdPrint::printAreaHeader(report::TBaseReport& Report, report::TReportShell&,
                                            const std::string& Path)
{
    db::TTable& a = *estimate::AreasTable;
    // 3 for a row that is not a roof, 2 for a roof elevation, 1 for any other roof. printSections
    // and printMeasures branch on this value.
    const int kind = !FieldBool(a, "IsRoof") ? 3 : FieldBool(a, "IsElevation") ? 2 : 1;
    const int groups = std::clamp(FieldInt(a, "Level") - 1, 0, int(GroupTitles.size()));
    // The filter is switched off before the new expression and back on after it, so RoofTable
    // holds only this area's sections. Counting them leaves the cursor at the end; printSections
    // rewinds it.
    RoofTable->SetFiltered(false);
    RoofTable->SetFilter("Area = " + std::to_string(FieldInt(a, "UniqueTransaction")));
    RoofTable->SetFiltered(true);
    RoofTable->First();
    int sections = 0;
    for (; !RoofTable->Eof(); RoofTable->Next())
        ++sections;
    report::TMemoBuf areaNotes;
    SetHeaderNotes(areaNotes, Report, FieldText(a, "notes"));

    // The lines the header needs.
    const int areaNoteLines = CBNotes->isChecked() ? Report.MemoLines(areaNotes) : 0;
    int need = AreaHeaderLines(Report, GroupNotes, groups, CBGNotes->isChecked(), areaNoteLines);
    // One line per section plus one for the spacer below them.
    if (CBMain->isChecked())
        need += sections + 1;
    if (CBUOMs->isChecked()) {
        if (kind == 1 && FieldNum(a, "RoofingSquares") > 0)
            need += 2;
        else if (kind == 2 && FieldNum(a, "WallSQFT") > 0)
            need += 2;
        else if (kind == 3 && FieldNum(a, "FloorSQFT") > 0)
            need += 3;
    }
    // The header never ends a page alone: it goes over with room for its first row too, as the
    // row's own fit counts it: the column headings (two lines and a spacer), then a one-line
    // item with its trade headings and the lines the row keeps free below it.
    const bool tradeOrder = CBTradeOrder->isChecked();
    // Worked example: in trade order the first row needs 3 + (1 + 2 + 2) + 4 - 1 = 11 lines;
    // otherwise 3 + 3 + 1 - 1 = 6. These are the same numbers DetailShell2RowPrint reaches for a
    // one-line item with no notes.
    const int reserve = tradeOrder ? 4 : 1;
    const int firstRow = 3 + (1 + 2 + (tradeOrder ? 2 : 0)) + reserve - 1;
    // A page with no lines yet gets no break, since a fresh page would not have more room.
    if (LinesLeftCounted(Report) < need + std::max(4, firstRow) && PageHasLines)
        Report.NewPage();
    const bool titleDue = TitlePending && m_masterPageStarted;
    // If even a fresh page cannot hold the header with 4 lines to spare, only the area path is
    // printed in a box, after a warning.
    if (LinesLeftCounted(Report) < need + 4) {
        if (titleDue)
            PrintTitle(Report);
        ui::messageBox("Header Larger Than Printable Area, Printing Condensed Header.\nArea: " + Path, "Warning",
                       ui::Icon::Warning, ui::Buttons::Ok);
        Report.RestoreTabs(kSetHeader);
        PrintBoxRule(Report);
        Report.SetBold(true);
        PrintSpacerRow(Report, 4);
        Report.PrintTab("Area Name:");
        Report.PrintTab(FitToTab(Report, Path, 2));
        Report.NewLine();
        PrintSpacerRow(Report, 4);
        PrintBoxRule(Report);
        Report.SetBold(false);
        return;
    }
    if (titleDue)
        PrintTitle(Report);
    Report.RestoreTabs(kSetHeader);
    PrintBoxRule(Report);
    PrintSpacerRow(Report, 4);
    // Level 1 is labelled "Main Grouping:" and level n is labelled "Sub-group #n-1:". Each group's
    // notes are rewound after printing, so the next area under the same group prints them again.
    for (int n = 1; n <= groups; ++n) {
        Report.SetBold(true);
        Report.PrintTab(n == 1 ? std::string("Main Grouping:") : "Sub-group #" + std::to_string(n - 1) + ":");
        Report.PrintTab(FitToTab(Report, GroupTitles[std::size_t(n - 1)], 2));
        Report.NewLine();
        Report.SetBold(false);
        report::TMemoBuf& notes = GroupNotes[std::size_t(n - 1)];
        if (CBGNotes->isChecked() && Report.MemoLines(notes) > 0) {
            PrintSpacerRow(Report, 4);
            Report.PrintMemo(notes, 0, true);
            PrintSpacerRow(Report, 4);
        }
        notes.Reset();
    }
    Report.SetBold(true);
    Report.PrintTab("Area Name:");
    Report.PrintTab(FitToTab(Report, FieldText(a, "Description"), 2));
    Report.SetBold(false);
    Report.NewLine();
    if (areaNoteLines > 0) {
        PrintSpacerRow(Report, 4);
        Report.PrintMemo(areaNotes, 0, true);
    }
    PrintSpacerRow(Report, 4);
    PrintBoxRule(Report);
    // An extra spacer and rule set the header box apart from the sections and measures that
    // follow.
    if (CBMain->isChecked() || CBUOMs->isChecked()) {
        PrintSpacerRow(Report, 2);
        PrintBoxRule(Report);
    }
    Report.RestoreTabs(kSetSections);
    if (CBMain->isChecked())
        printSections(Report, kind);
    if (CBUOMs->isChecked())
        printMeasures(Report, kind);
}

void TForm_ContWrkOrdPrint::printSections(report::TBaseReport& Report, int Kind)
{
    db::TTable& a = *estimate::AreasTable;
    PrintSpacerRow(Report, 4);
    for (RoofTable->First(); !RoofTable->Eof(); RoofTable->Next()) {
        db::TTable& s = *RoofTable;
        // Sections of a roof whose shape text is empty are skipped.
        if (Kind != 3) {
            Report.RestoreTabs(kSetSections);
            const std::string text = GetShapeText();
            if (text.empty())
                continue;
            // A section that takes away from the area (an opening, a chimney) says so.
            const bool deduct =
                RoundDecimal(FieldNum(s, FieldBool(a, "IsElevation") ? "WallSQFT" : "RoofingSquares"), 2) < 0;
            Report.PrintTab(FitToTab(Report, FieldText(s, "Description") + (deduct ? " (DEDUCT):" : ":"), 1));
            Report.PrintTab(FitToTab(Report, text, 2));
            Report.NewLine();
            continue;
        }
        // Only section types 100 to 107 print on a non-roof area.
        const int type = FieldInt(s, "SectionType");
        if (type < 100 || type > 107)
            continue;
        std::string text = GetAreaDimensionText(true);
        if (text.empty())
            continue;
        Report.RestoreTabs(kSetDimensions);
        // Indented by Wording.indent spaces for each level below 1. Level 3 with an indent of 2
        // gives 4 spaces.
        const std::string indent(std::size_t(std::max(0, FieldInt(s, "Level") - 1) * Wording.indent), ' ');
        if (type == 100) {
            Report.PrintTab(LeaderCell(Report, FieldText(a, "Description")));
        } else {
            Report.PrintTab(LeaderCell(Report, indent + FieldText(s, "Description")));
            // A type 102 section whose m4 and m5 are both non-zero also shows its opening,
            // measured from those two values.
            if (type == 102 && FieldNum(s, "m4") != 0 && FieldNum(s, "m5") != 0)
                text += " (Opening: " + GetAreaDimensionText(false) + ")";
        }
        // A lineLimit of 0 leaves the text uncut.
        if (Wording.lineLimit > 0 && text.size() > Wording.lineLimit)
            text.resize(Wording.lineLimit);
        Report.PrintTab(FitToTab(Report, text, 2));
        Report.NewLine();
    }
    Report.RestoreTabs(kSetSections);
    PrintSpacerRow(Report, 4);
    PrintBoxRule(Report);
}

void TForm_ContWrkOrdPrint::printMeasures(report::TBaseReport& Report, int Kind)
{
    db::TTable& a = *estimate::AreasTable;
    Report.RestoreTabs(kSetSections);
    if (Kind == 1 && FieldNum(a, "RoofingSquares") > 0) {
        const double squares = FieldNum(a, "RoofingSquares"), waste = FieldNum(a, "RoofingWaste");
        PrintSpacerRow(Report, 4);
        Report.PrintTab("Total Squares:");
        // The squares with waste added, rounded to 2 places. 20 squares at 10% waste prints "22.00
        // SQ (20.00 with 10.00% waste)".
        Report.PrintTab(fixed(RoundDecimal(squares * (waste / 100 + 1), 2), 2) + " SQ (" + fixed(squares, 2) +
                        " with " + fixed(waste, 2) + "% waste)");
        Report.NewLine();
        PrintSpacerRow(Report, 4);
        PrintBoxRule(Report);
    } else if (Kind == 2 && FieldNum(a, "WallSQFT") > 0) {
        PrintSpacerRow(Report, 4);
        Report.PrintTab("Total Wall SQFT:");
        Report.PrintTab(fixed(FieldNum(a, "WallSQFT"), 2) + " SF");
        Report.NewLine();
        PrintSpacerRow(Report, 4);
        PrintBoxRule(Report);
    } else if (Kind == 3 && FieldNum(a, "FloorSQFT") > 0) {
        PrintSpacerRow(Report, 4);
        Report.RestoreTabs(kSetMeasures);
        // Two rows of label, value and unit. Floor SY is FloorSQFT / 9, so 180 SF prints 20.00 SY.
        auto f2 = [&](const char* name, double div = 1) { return fixed(FieldNum(a, name) / div, 2); };
        for (const auto& row : {std::array<std::string, 9>{"Lower Perimeter:", f2("LowerPerimeter"), "LF", "Floor SF:",
                                                           f2("FloorSQFT"), "SF", "Wall SF:", f2("WallSQFT"), "SF"},
                                std::array<std::string, 9>{"Upper Perimeter:", f2("UpperPerimeter"), "LF",
                                                           "Floor SY:", f2("FloorSQFT", 9), "SY", "Ceiling SF:",
                                                           f2("CeilingSQFT"), "SF"}}) {
            for (const std::string& cell : row)
                Report.PrintTab(cell);
            Report.NewLine();
        }
        Report.RestoreTabs(kSetSections);
        PrintSpacerRow(Report, 4);
        PrintBoxRule(Report);
    }
}

std::string TForm_ContWrkOrdPrint::GetAreaDimensionText(bool Main)
{
    // Reads the measures from the RoofTable row under the cursor, so printSections calls it while
    // walking that table.
    db::TTable& s = *RoofTable;
    SectionMeasures m;
    m.type = FieldInt(s, "SectionType");
    const char* const names[5] = {"m1", "m2", "m3", "m4", "m5"};
    for (int i = 0; i < 5; ++i)
        m.m[std::size_t(i)] = FieldNum(s, names[i]);
    m.vaulted = FieldBool(s, "IsVaulted");
    // Main false gives the opening text, which exists only for type 102 and uses form 2 of
    // AreaDimensionText.
    if (!Main) {
        // The opening of a door or window section: its own two measures.
        if (m.type != 102)
            return {};
        return AreaDimensionText(m, 2, Wording);
    }
    return AreaDimensionText(m, 1, Wording);
}

std::string TForm_ContWrkOrdPrint::GetShapeText()
{
    db::TTable& s = *RoofTable;
    SectionMeasures m;
    m.type = FieldInt(s, "SectionType");
    const char* const names[5] = {"m1", "m2", "m3", "m4", "m5"};
    for (int i = 0; i < 5; ++i)
        m.m[std::size_t(i)] = FieldNum(s, names[i]);
    m.wallSqft = FieldNum(s, "WallSQFT");
    m.roofingSquares = FieldNum(s, "RoofingSquares");
    // The roof variant reads the section's wall area and roofing squares, and the area row decides
    // between elevation and plan wording.
    return ElevationDimensionText(m, FieldBool(*estimate::AreasTable, "IsElevation"), Wording).shape;
}

void TForm_ContWrkOrdPrint::MasterShell1GroupFooter(report::TBaseReport& Report)
{
    estimate::TAreaTable* areas = estimate::AreasTable;
    if (!areas || areas->Eof() || FieldBool(*areas, "IsGroup"))
        return;
    // A footer pushed onto a new page keeps the page's title.
    if (TitlePending && !PageHasLines && Report.CurrentPage() >= 2) {
        // The tab set in use for the footer row is saved around the title and then put back.
        Report.PushTabs();
        PrintTitle(Report);
        Report.PopTabs();
    }
    // Area totals have no amounts here: the three cells stay empty, and the row is followed by a
    // blank line.
    const std::string label = IsNotContentsEstimate() ? "Totals For " : "Total For ";
    Report.PrintTab(FitToTab(Report, label + FieldText(*areas, "Description"), 1));
    for (int i = 0; i < 3; ++i)
        Report.PrintTab("");
    Report.NewLine();
    Report.NewLine();
    PageHasLines = true;
}

void TForm_ContWrkOrdPrint::MasterShell1GroupAfter(bool& Valid)
{
    estimate::TAreaTable* areas = estimate::AreasTable;
    if (!areas) {
        Valid = false;
        return;
    }
    areas->Next();
    // Valid goes false at the last area, which ends the master loop.
    Valid = !areas->Eof();
}

void TForm_ContWrkOrdPrint::MasterShell1GroupAfterLast(report::TBaseReport& Report)
{
    if (!CBWrkOrdSignOff->isChecked())
        return;
    // The signature block keeps 14 lines free below the box, or 13 on a fresh page. Example: with
    // 30 lines left, one top-lined row is printed, then side-lined rows are added until 14 lines
    // remain.
    int keep = 14;
    if (LinesLeftCounted(Report) <= 13) {
        Report.NewPage();
        keep = 13;
    }
    const double width = PrintableWidth(Report);
    Report.ClearTabs();
    Report.SetTab(Report.MarginLeft(), L, width, 2, report::BOXLINELEFT | report::BOXLINERIGHT | report::BOXLINETOP, 0);
    Report.PrintTab("");
    Report.NewLine();
    Report.ClearTabs();
    Report.SetTab(Report.MarginLeft(), L, width, 2, kSides, 0);
    // Empty side-lined rows stretch the box down to the sign-off block.
    while (LinesLeftCounted(Report) > keep) {
        Report.PrintTab("");
        Report.NewLine();
    }
    Report.PushTabs();
    PrintSignatureBlock(Report);
    Report.PopTabs();
}

void TForm_ContWrkOrdPrint::PrintSignatureBlock(report::TBaseReport& Report)
{
    PrintSignOffBlock(Report, WorkOrderSignOffStyle(HeaderShade));
}

void TForm_ContWrkOrdPrint::MasterShell1BodyAfter(report::TBaseReport& Report)
{
    // Recomputes the same shade as at body start, then resets the report section.
    HeaderShade = std::uint8_t(std::max(0, RGShading->ItemIndex()) * 5);
    Report.ResetSection();
}

// --- Detail shell --------------------------------------------------------------------------

void TForm_ContWrkOrdPrint::DetailShell2BodyBefore(report::TBaseReport&)
{
    estimate::TAreaTable* areas = estimate::AreasTable;
    // Makes the first row printed in this body start with the column headings.
    m_detailPageStarted = true;
    if (!areas || areas->Eof())
        return;
    db::TTable& r = *RepairsTable;
    const int area = FieldInt(*areas, "UniqueTransaction");
    // Restricts RepairsTable to the line items of the current area, keyed by its
    // UniqueTransaction.
    r.SetRange({db::Variant(area)}, {db::Variant(area)});
    r.First();
    // LastTrade and LastSubtrade of -1 match no real trade, and FirstRowOfArea forces both
    // headings on the area's first row.
    if (CBTradeOrder->isChecked()) {
        LastTrade = -1;
        LastSubtrade = -1;
        FirstRowOfArea = true;
    }
}

void TForm_ContWrkOrdPrint::DetailShell2RowBefore(bool& Valid)
{
    // A group row has no line items of its own.
    Valid = estimate::AreasTable && !estimate::AreasTable->Eof() && !FieldBool(*estimate::AreasTable, "IsGroup") &&
            !RepairsTable->Eof();
}

std::string TForm_ContWrkOrdPrint::wallText() const
{
    db::TTable& r = *RepairsTable;
    const std::string walls = fixed(FieldNum(r, "Walls"), 1), height = fixed(FieldNum(r, "Height"), 1);
    // Unit codes 3, 10, 24 and 58 add the walls percentage and the height as " (W%/H')". The
    // second list adds only " (W%)". Any other code adds nothing.
    switch (FieldInt(r, "UOMCode")) {
    case 3: case 10: case 24: case 58:
        return " (" + walls + "%/" + height + "')";
    case 0: case 1: case 2: case 4: case 11: case 21: case 46: case 47: case 50: case 52: case 54: case 56:
        return " (" + walls + "%)";
    default:
        return {};
    }
}

void TForm_ContWrkOrdPrint::printColumnHeadings(report::TBaseReport& Report)
{
    const bool number = CBNum->isChecked();
    // Tabs and font are pushed and popped, so the item row that follows keeps its own layout.
    Report.PushTabs();
    Report.PushFont();
    Report.RestoreFont(kFontBold);
    Report.RestoreTabs(kSetHeading1);
    if (number)
        Report.PrintTab("");
    for (int i = 0; i < 4; ++i)
        Report.PrintTab("");
    // These two captions sit above the last two cells. With the second row they read "Completed
    // By" and "Date Completed", while the first of the three cells is captioned "Hours".
    Report.PrintTab("Completed");
    Report.PrintTab("Date");
    Report.NewLine();
    Report.RestoreTabs(kSetHeading2);
    // Each caption cut to its cell: "Item #" and "Units" are wider than their columns.
    int tab = 0;
    if (number)
        Report.PrintTab(FitToTab(Report, "Item #", ++tab));
    for (const char* caption : {"Quantity", "Units", "Description", "Hours", "By", "Completed"})
        Report.PrintTab(FitToTab(Report, caption, ++tab));
    Report.NewLine();
    Report.PopFont();
    Report.PopTabs();
    PrintSpacerRow(Report, 4);
}

// Set must be kSetTrade or kSetSubtrade: their indent cell is the third empty cell printed, which
// puts the text in column 4, or 5 with item numbers.
void TForm_ContWrkOrdPrint::printHeading(report::TBaseReport& Report, int Set, const std::string& Text,
                                         bool SpacerFirst)
{
    Report.PushTabs();
    Report.PushFont();
    Report.RestoreTabs(Set);
    Report.RestoreFont(kFontBold);
    if (SpacerFirst)
        PrintSpacerRow(Report, 4);
    if (CBNum->isChecked())
        Report.PrintTab("");
    for (int i = 0; i < 3; ++i)   // quantity, unit, indent
        Report.PrintTab("");
    Report.PrintTab(FitToTab(Report, Text, CBNum->isChecked() ? 5 : 4));
    for (int i = 0; i < 3; ++i)
        Report.PrintTab("");
    Report.NewLine();
    PrintSpacerRow(Report, 4);
    Report.PopFont();
    Report.PopTabs();
}

void TForm_ContWrkOrdPrint::DetailShell2RowPrint(report::TBaseReport& Report)
{
    // A contents estimate prints no item rows.
    if (!IsNotContentsEstimate())
        return;
    db::TTable& r = *RepairsTable;
    const bool tradeOrder = CBTradeOrder->isChecked();
    // Lines kept free at the foot of the page, 4 in trade order and 1 otherwise. descColumn is the
    // 1-based tab of the description.
    const int reserve = tradeOrder ? 4 : 1;
    const int descColumn = CBNum->isChecked() ? 4 : 3;

    // Description and notes, wrapped in the description column.
    report::TMemoBuf description;
    description.SetBaseReport(&Report);
    description.SetPrintStart(Report.TabTextStart(descColumn));
    description.SetPrintEnd(Report.TabTextEnd(descColumn));
    description.SetText(withoutControls(FieldText(r, "name")) + (CBWall->isChecked() ? wallText() : std::string()));
    std::vector<std::string> lines;
    for (bool eol = false; !description.Empty();)
        lines.push_back(Report.GetMemoLine(description, eol));
    // An item with an empty description still takes one row.
    if (lines.empty())
        lines.emplace_back();
    const int D = int(lines.size());
    report::TMemoBuf notes;
    notes.SetBaseReport(&Report);
    // The notes are inset 0.2 on each side of the description column.
    notes.SetPrintStart(Report.TabTextStart(descColumn) + 0.2);
    notes.SetPrintEnd(Report.TabTextEnd(descColumn) - 0.2);
    notes.SetText(FieldText(r, "notes"));
    int N = CBUnotes->isChecked() && FieldBool(r, "PrintNotes") ? Report.MemoLines(notes) : 0;
    // The item needs its description lines, its note lines and 2 more. Headings add to this below.
    int needed = D + N + 2;

    bool headingsPrinted = false;
    if (m_detailPageStarted) {
        printColumnHeadings(Report);
        headingsPrinted = true;
    }
    m_detailPageStarted = false;

    const int trade = FieldInt(r, "trade"), subtrade = FieldInt(r, "subtrade");
    const bool excluded = tradeOrder && Trades().IsExcluded(trade, subtrade);
    bool tradeHeading = false, subtradeHeading = false;
    docprints::TradeHeadingTexts texts;
    if (tradeOrder && !excluded) {
        // A change of trade sets LastSubtrade to -1, so the subtrade heading prints as well. The
        // same trade or subtrade on a page that has just printed column headings repeats its
        // heading with " (cont.)".
        texts = docprints::TradeHeadings(Names, trade, subtrade);
        if (FirstRowOfArea) {
            FirstRowOfArea = false;
            tradeHeading = subtradeHeading = true;
            needed += 2;
        } else {
            if (trade != LastTrade || headingsPrinted) {
                if (trade != LastTrade) {
                    LastSubtrade = -1;
                } else {
                    texts.trade += " (cont.)";
                    needed += 1;
                }
                tradeHeading = true;
            }
            if (subtrade != LastSubtrade || headingsPrinted) {
                if (subtrade == LastSubtrade) {
                    texts.subtrade += " (cont.)";
                    needed += 2;
                }
                subtradeHeading = true;
            }
        }
    }

    RepeatRow = false;
    bool closed = false;
    const int left = LinesLeftCounted(Report);
    // Example: with 10 lines left, a reserve of 4 and 8 lines needed, 10 - 4 + 1 = 7 < 8, so the
    // row does not fit.
    if (left - reserve + 1 < needed) {
        // If the page already has items, the box is closed, the rest of the page is skipped, and
        // RepeatRow makes DetailShell2RowAfter keep the cursor on this row so it prints again on
        // the next page.
        if (LineOnPage) {
            PrintBoxRule(Report);
            closed = true;
            while (Report.LinesLeft() > 0)
                Report.NewLine();
            RepeatRow = true;
        } else {
            // If the item is alone on the page, its notes are cut by the shortfall. With 45 note
            // lines, 50 needed and 40 left, 35 note lines print.
            N = std::max(0, N - (needed - left));
            ui::messageBox("Notes on a single item too long, truncated.", "Warning", ui::Icon::Warning,
                           ui::Buttons::Ok);
        }
    }
    if (RepeatRow)
        return;
    LineOnPage = true;
    PageHasLines = true;
    if (tradeOrder && !excluded) {
        if (tradeHeading)
            printHeading(Report, kSetTrade, texts.trade, true);
        if (subtradeHeading)
            printHeading(Report, kSetSubtrade, texts.subtrade, false);
        Report.SetBold(false);
        LastTrade = trade;
        LastSubtrade = subtrade;
    }
    // A row of an excluded trade prints nothing and leaves LastTrade and LastSubtrade unchanged,
    // but it still marks the page as having lines.
    if (excluded)
        return;
    const int before = descColumn - 1;
    for (int n = 0; n < D; ++n) {
        if (n == 0) {
            // Item numbers count up across the whole work order, and only numbered rows advance
            // LineNo.
            if (CBNum->isChecked())
                Report.PrintTab(std::to_string(++LineNo));
            Report.PrintTab(report::formatNumber("%.1f", FieldNum(r, "Quantity")));
            // descColumn - 1 is the unit column.
            Report.PrintTab(FitToTab(Report, FieldText(r, "UOM"), descColumn - 1));
        } else {
            // Wrapped lines after the first leave the item, quantity and unit cells empty.
            for (int i = 0; i < before; ++i)
                Report.PrintTab("");
        }
        Report.PrintTab(lines[std::size_t(n)]);
        const bool last = n == D - 1;
        for (int i = 0; i < 3; ++i)
            Report.PrintTab(last ? kHoursLine : std::string());
        Report.NewLine();
    }
    if (N > 0)
        Report.PrintMemo(notes, N, true);
    PrintSpacerRow(Report, 4);
    // Near the page foot the box is closed here unless the fit check already closed it.
    if (LinesLeftCounted(Report) <= reserve + 1 && !closed)
        PrintBoxRule(Report);
}

void TForm_ContWrkOrdPrint::DetailShell2RowAfter(bool& Valid)
{
    // The row that did not fit stays current so it prints on the next page; the flag is cleared so
    // the following call advances.
    if (RepeatRow) {
        RepeatRow = false;
        Valid = !RepairsTable->Eof();
        return;
    }
    RepairsTable->Next();
    Valid = !RepairsTable->Eof();
}
