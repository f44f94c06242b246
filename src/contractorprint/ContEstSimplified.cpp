// The Simplified body of the contractor estimate: a plain Times layout with REMOVE/REPLACE
// columns, a "Totals For : " line per area and the estimate totals at the foot of a box. The
// letterhead form prints the same body.
#include "contractorprint/ContEstPrint.h"
#include "estimateprint/AppendixFields.h"
#include "contractorprint/ContEstSimplified.h"
#include "contractorprint/ContEstBody.h"
#include "contractorprint/ContEstDimensions.h"

#include "datastore/ClaimGlobals.h"
#include "datastore/Misc_Funcs.h"
#include "estimate/QJVTotals.h"
#include "estimate/TableStores.h"
#include "estimateprint/TotalsLine.h"
#include "platform/db/Table.h"
#include "platform/report/NumberFormat.h"
#include "platform/text/NumberText.h"
#include "platform/ui/Dialogs.h"

#include <QCheckBox>
#include <QString>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

using namespace estimateprint;
using report::Justify;

namespace {

// The kit's null-safe reads under the short names this file uses.
double num(db::TTable& t, const char* name) { return estimateprint::fieldAmount(t, name); }
int integer(db::TTable& t, const char* name) { return estimateprint::fieldNumber(t, name); }
bool flag(db::TTable& t, const char* name) { return estimateprint::fieldFlag(t, name); }
std::string str(db::TTable& t, const char* name) { return estimateprint::fieldString(t, name); }

std::string withoutControls(std::string text)
{
    std::replace_if(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; }, ' ');
    return text;
}

bool anyOf(db::TTable& t, const char* prefix)
{
    for (const char* part : {"RCV", "rec", "non", "ACV"})
        if (num(t, (std::string(prefix) + part).c_str()) != 0)
            return true;
    return false;
}

std::string money(double v)
{
    return report::formatNumber("%m", v);
}

std::string fixed1(double v)
{
    return report::formatNumber("%.1f", v);
}

// The material and method text (SpecDesc) of a repair row: its lines one after another with
// nothing between them, as the Condensed rows print it.
std::string specText(db::TTable& r)
{
    std::string text = str(r, "SpecDesc");
    text.erase(std::remove_if(text.begin(), text.end(), [](char c) { return c == '\r' || c == '\n'; }), text.end());
    return text;
}

bool blank(const std::string& text)
{
    return text.find_first_not_of(" \t\r\n") == std::string::npos;
}

}  // namespace

namespace contractorprint {

std::string PlainDecimal(double Value)
{
    // A sum of prices such as 0.35 + 0.05 is stored as 0.39999999999999997: fifteen digits
    // are all a price carries, so the text is the shortest one of the value at that precision.
    const double rounded = text::readFloat(text::formatFloat(Value, text::FloatStyle::General, 15));
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, rounded);
    return std::string(buf, res.ptr);
}

TabSetSpec SimplifiedTabs(int Set)
{
    auto L = [](double w, int box = 0) { return TabSpec{w, Justify::Left, box, 2, false}; };
    auto R = [](double w, int box = 0) { return TabSpec{w, Justify::Right, box, 2, false}; };
    auto C = [](double w) { return TabSpec{w, Justify::Center, 0, 2, false}; };
    switch (Set) {
    case 1: return {L(1.75), R(kRest)};
    case 2: return {L(0.25), L(3.0), R(0.95), L(0.3), R(1.0), R(1.0), R(kRest)};
    case 3: return {L(6.0), R(kRest)};
    case 4: return {L(2.0), L(3.25), R(kRest)};
    case 5: return {L(2.5), R(1.0), L(1.5), R(1.0), L(kRest)};
    case 6: return {C(kRest)};
    case 7: return {L(3.75), R(kRest)};
    case 8: return {L(2.9), L(kRest)};
    case 9: return {L(2.0), R(1.5), L(0.32), L(kRest)};
    case 10: return {R(6.0, report::BOXLINELEFT), R(kRest, report::BOXLINERIGHT)};
    case 12: return {L(1.2), R(kRest)};
    case 13: return {R(0.5), L(kRest), R(1.0), R(0.5), R(1.5), R(1.5)};
    default: return {};
    }
}

void SaveSimplifiedLayout(report::TBaseReport& Report)
{
    for (int set : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 13})
        SaveTabSet(Report, set, SimplifiedTabs(set), 0);
    struct Slot {
        int n;
        const char* face;
        double size;
        bool bold;
    };
    const Slot fontSlots[] = {{1, "Times Roman", 10, false}, {2, "Times Roman", 8, false}, {3, "Times Roman", 18, false},
                          {4, "Times Roman", 8, true},   {5, "Times Roman", 8, false}, {6, "Times Bold", 12, false},
                          {7, "Times Bold", 10, false}};
    for (const Slot& s : fontSlots) {
        Report.SetFont(s.face, s.size);
        Report.SetBold(s.bold);
        Report.SaveFont(s.n);
    }
    Report.SetBold(false);
}

void PrintSixCellSpacer(report::TBaseReport& Report, const std::string& FontName, double Size)
{
    Report.PushFont();
    Report.SetFont(FontName, Size);
    Report.ResetLineHeight();
    Report.Println(std::string(6, '\t'));
    Report.PopFont();
    Report.ResetLineHeight();
}

AreaHeaderStyle SimplifiedAreaHeaderStyle(const std::string& FontName)
{
    AreaHeaderStyle s;
    s.font = 1;
    s.condensedPageKind = s.otherPageKind = 10;
    s.countElmLine = false;
    s.nameSet = 7;
    s.nameFont = 7;
    s.doubleRule = false;
    s.spacer = [FontName](report::TBaseReport& r, double size) { PrintSixCellSpacer(r, FontName, size); };
    // Amount-and-label pairs in set 5, each line behind an empty cell, closed by an empty line
    // rather than a rule.
    s.measuredTotals = [FontName](report::TBaseReport& r, const AreaMeasures& a) {
        r.RestoreTabs(5);
        auto cells = [&](std::initializer_list<std::string> texts) {
            r.PrintTab("");
            for (const std::string& t : texts)
                r.PrintTab(t);
            r.NewLine();
        };
        auto f2 = [](double v) { return FormatFixed(v, 1, 2); };
        if (a.kind == 1) {
            if (a.roofingSquares <= 0)
                return;
            PrintSixCellSpacer(r, FontName, 4);
            cells({FormatFixed(SquaresWithWaste(a.roofingSquares, a.roofingWaste), 10, 2) + " SQ", "Total Squares",
                   "", ""});
        } else if (a.kind == 2) {
            if (a.wallSqft <= 0)
                return;
            PrintSixCellSpacer(r, FontName, 4);
            cells({FormatFixed(a.wallSqft, 10, 2) + " SF", "Total Wall SQFT", "", ""});
        } else {
            if (a.floorSqft <= 0)
                return;
            PrintSixCellSpacer(r, FontName, 2);
            cells({f2(a.wallSqft) + " SF", "Walls", f2(a.ceilingSqft) + " SF", "Ceiling"});
            cells({f2(a.wallSqft + a.ceilingSqft) + " SF", "Walls & Ceiling", f2(a.floorSqft) + " SF", "Floor"});
            cells({f2(a.floorSqft / 9) + " SY", "Flooring", f2(a.lowerPerimeter) + " LF", "Floor Perimeter"});
            cells({f2(a.upperPerimeter) + " LF", "Ceil. Perimeter", "", ""});
        }
        r.NewLine();
    };
    return s;
}

}  // namespace contractorprint

using namespace contractorprint;

void TForm_ContEstPrint::connectSimplifiedShells()
{
    MasterShellWaste.RowSection = {1, 2, 1, 0};
    MasterShellWaste.GroupFooterSection = {3, 4, 1, 0};
    DetailShellWaste.RowSection = {2, 2, 2, 0};
    MasterShellWaste.BodyBefore = [this](report::TBaseReport& r, report::TReportShell&) {
        ReportShellWasteReportBefore(r);
    };
    MasterShellWaste.RowPrint = [this](report::TBaseReport& r, report::TReportShell& sh, bool& v) {
        MasterShellWasteRowPrint(r, sh.Reprinting(), v);
    };
    MasterShellWaste.GroupFooter = [this](report::TBaseReport& r, report::TReportShell&) {
        DetailShellWasteBodyFooter(r);
    };
    MasterShellWaste.GroupAfter = [this](report::TBaseReport& r, report::TReportShell&, bool& v) {
        ReportShell1GroupAfter(r, v);
    };
    MasterShellWaste.GroupAfterLast = [this](report::TBaseReport& r, report::TReportShell&) {
        MasterShellWasteGroupAfterLast(r);
    };
    MasterShellWaste.BodyAfter = [this](report::TBaseReport& r, report::TReportShell&) {
        ReportShellWasteReportAfter(r);
    };
    DetailShellWaste.BodyBefore = [this](report::TBaseReport& r, report::TReportShell&) { DetailShell2BodyBefore(r); };
    DetailShellWaste.RowBefore = [this](report::TBaseReport& r, report::TReportShell&, bool& v) {
        DetailShell2RowBefore(r, v);
    };
    DetailShellWaste.RowPrint = [this](report::TBaseReport& r, report::TReportShell&, bool&) {
        DetailShellWasteRowPrint(r);
    };
    DetailShellWaste.RowAfter = [this](report::TBaseReport&, report::TReportShell&, bool& v) {
        // A row that did not fit is printed again at the top of the next page.
        if (RowDeferred) {
            RowDeferred = false;
            v = !RepairsTable->Eof();
            return;
        }
        RepairsTable->Next();
        v = !RepairsTable->Eof();
    };
}

void TForm_ContEstPrint::ReportShellWasteReportBefore(report::TBaseReport& Report)
{
    Report.SetBackgroundColor(0xFFFFFF);
    Report.SetPenColor(0x000000);
    Report.SetPenStyle(report::PenStyle::Solid);
    Report.SetPenWidth(1);
    Report.SetPenMode(report::PenMode::Copy);
    Report.SetBrushColor(0xFFFFFF);
    Report.SetBrushStyle(report::BrushStyle::Solid);
    HeaderShade = 0;
    SaveSimplifiedLayout(Report);
    Report.RestoreFont(1);
    if (CBCover->isChecked()) {
        PrintCoverPage(Report);
        for (QCheckBox* c : {CBEst, CBTPage, CBAddons, CBRemprot, CBLessTrades, CBTrades, CBAST, CBAreaDimSum})
            if (c->isChecked()) {
                Report.NewPage();
                break;
            }
    }
    if (estimate::AreasTable)
        estimate::AreasTable->First();
}

void TForm_ContEstPrint::MasterShellWasteRowPrint(report::TBaseReport& Report, bool Reprinting, bool& Valid)
{
    if (!CBEst->isChecked()) {
        Valid = false;
        return;
    }
    estimate::TAreaTable* areas = estimate::AreasTable;
    if (!areas || areas->Eof())
        return;
    if (flag(*areas, "IsGroup")) {
        MasterShell1RowPrint(Report, Reprinting, Valid);
        return;
    }
    AreaHeaderOptions o;
    o.condensedFormat = RGFormat->ItemIndex() == 0;
    o.pageBreakAreas = CBBreak->isChecked();
    o.groupNotes = CBGnotes->isChecked();
    o.areaNotes = CBNotes->isChecked();
    o.mainDims = CBMain->isChecked();
    o.uoms = CBUOMs->isChecked();
    o.elm = CBELM->isChecked();
    AreaHeaderState st{GroupTitles, GroupNotes,  PagePrefix, LastPagePrefix,
                       BodyPageNo(), PageHasLines, PageFresh,  EstimatePageKind};
    const AreaHeaderStyle style = SimplifiedAreaHeaderStyle(ReportFontName);
    if (PrintContAreaHeader(Report, *areas, RoofTable.get(), Reprinting, o, st, style)) {
        AreaLinesRCV = 0;
        AreaFirstRow = true;
    }
}

bool TForm_ContEstPrint::simplifiedFits(report::TBaseReport& Report, int& Need, int& NotesLines)
{
    RowDeferred = false;
    const int left = LinesLeftCounted(Report);
    if (left >= Need)
        return true;
    if (LineOnPage) {
        // The row section measures in its own smaller font: the page is ended here, so the
        // deferred row does not wait on a page that still seems to have room.
        PrintBoxRule(Report);
        Report.NewPage();
        RowDeferred = true;
        return false;
    }
    NotesLines = std::max(0, NotesLines - (Need - left));
    Need = left;
    ui::messageBox("Notes on a single item too long, truncated.", "Warning", ui::Icon::Warning, ui::Buttons::Ok);
    return true;
}

void TForm_ContEstPrint::DetailShellWasteRowPrint(report::TBaseReport& Report)
{
    if (IsNotContentsEstimate())
        simplifiedBuildingRow(Report);
    else
        simplifiedContentsRow(Report);
    if (!RowDeferred)
        AreaFirstRow = false;
    if (!RowDeferred)
        AreaLinesRCV += num(*RepairsTable, "RCV");
}

void TForm_ContEstPrint::simplifiedBuildingRow(report::TBaseReport& Report)
{
    db::TTable& r = *RepairsTable;
    if (!LineOnPage || AreaFirstRow) {
        Report.PushTabs();
        Report.PushFont();
        Report.RestoreTabs(2);
        Report.RestoreFont(7);
        for (const char* h : {"", "DESCRIPTION", "QNTY", "", "REMOVE", "REPLACE", "TOTAL"})
            Report.PrintTab(h);
        Report.NewLine();
        Report.PopFont();
        Report.PopTabs();
        PrintSimplifiedSpacer4(Report);
        Report.PushTabs();
        Report.RestoreTabs(12);
        PrintBoxRule(Report);
        Report.PopTabs();
        PrintSimplifiedSpacer4(Report);
    }
    Report.RestoreTabs(2);
    Report.RestoreFont(1);

    report::TMemoBuf description;
    description.SetBaseReport(&Report);
    description.SetPrintStart(Report.TabTextStart(2));
    description.SetPrintEnd(Report.TabTextEnd(2));
    description.SetText(withoutControls(str(r, "name")));
    const int d = std::max(1, Report.MemoLines(description));
    report::TMemoBuf notes;
    notes.SetBaseReport(&Report);
    notes.SetPrintStart(Report.TabStart(2) + 0.2);
    notes.SetPrintEnd(Report.TabEnd(2) - 0.2);
    std::string notesText = str(r, "notes");
    if ((flag(r, "PrintSpec") || PrintSpec) && !blank(specText(r))) {
        if (!blank(notesText))
            notesText += "\r\n";
        notesText += specText(r);
    }
    notes.SetText(notesText);
    int n = CBUnotes->isChecked() && flag(r, "PrintNotes") && !notesText.empty() ? Report.MemoLines(notes) : 0;
    int need = d + n + 2;
    if (!simplifiedFits(Report, need, n))
        return;
    LineOnPage = true;

    ++LineNo;
    Report.PrintTab(std::to_string(LineNo) + ".");
    Report.PrintTab("");
    Report.PrintTab(fixed1(num(r, "Quantity")));
    Report.PrintTab(str(r, "UOM"));
    const std::string unit = PlainDecimal(num(r, "UCTotal"));
    const bool removal = integer(r, "Scope") == 1;
    Report.PrintTab(removal ? unit : "$0.0");
    Report.PrintTab(removal ? "$0.0" : unit);
    Report.PrintTab(money(num(r, "RCV")));
    if (d > 1) {
        Report.PrintMemo(description, d - 1, true);
        for (int i = 0; i < 5; ++i)
            Report.PrintTab("");
    }
    Report.PrintMemo(description, 1, false);
    if (n > 0)
        Report.PrintMemo(notes, n, false);
    if (Report.LinesLeft() <= 0)
        PrintBoxRule(Report);
    PrintSimplifiedSpacer4(Report);
    PageHasLines = true;
    PageFresh = false;
}

void TForm_ContEstPrint::simplifiedContentsRow(report::TBaseReport& Report)
{
    db::TTable& r = *RepairsTable;
    Report.RestoreTabs(13);
    Report.RestoreFont(2);
    report::TMemoBuf description;
    description.SetBaseReport(&Report);
    description.SetPrintStart(Report.TabTextStart(2));
    description.SetPrintEnd(Report.TabTextEnd(2));
    description.SetText(withoutControls(str(r, "name")));
    const int d = std::max(1, Report.MemoLines(description));
    report::TMemoBuf notes;
    notes.SetBaseReport(&Report);
    notes.SetPrintStart(Report.TabStart(2) + 0.2);
    notes.SetPrintEnd(Report.TabEnd(2) - 0.2);
    notes.SetText(str(r, "notes"));
    int n = CBUnotes->isChecked() && flag(r, "PrintNotes") && !str(r, "notes").empty() ? Report.MemoLines(notes) + 1
                                                                                         : 0;
    int need = d + n + 2;
    for (const char* field : {"Make", "Model", "Serial", "Source"})
        if (!str(r, field).empty())
            ++need;

    if (!LineOnPage || AreaFirstRow) {
        Report.PushTabs();
        Report.PushFont();
        Report.RestoreFont(4);
        for (const char* h : {"#", "DESCRIPTION", "QNTY", "UNITS", "UNIT COST", "ESTIMATE"})
            Report.PrintTab(h);
        Report.NewLine();
        Report.PopFont();
        Report.PopTabs();
        PrintSpacerLine(Report);
    }
    if (!simplifiedFits(Report, need, n))
        return;
    LineOnPage = true;

    Report.PushTabs();
    Report.PushFont();
    Report.PrintTab(std::to_string(ItemNo++));
    Report.PrintTab("");
    Report.PrintTab(fixed1(num(r, "Quantity")));
    Report.PrintTab(str(r, "UOM"));
    Report.PrintTab(money(num(r, "UCTotal")));
    Report.PrintTab(money(num(r, "RCV")));
    Report.PrintMemo(description, 0, false);
    PrintSimplifiedSpacer4(Report);
    Report.RestoreTabs(13);
    Report.RestoreFont(5);
    auto detail = [&](const std::string& label, const char* field) {
        const std::string value = str(r, field);
        if (value.empty())
            return;
        Report.PrintTab("");
        Report.PrintTab(label + value);
        for (int i = 0; i < 4; ++i)
            Report.PrintTab("");
        Report.NewLine();
    };
    detail("MAKE : ", "Make");
    detail("MODEL # :", "Model");
    detail("SERIAL # : ", "Serial");
    if (n > 0) {
        Report.PrintTab("");
        Report.PrintTab("NOTES:");
        Report.NewLine();
        Report.PrintMemo(notes, n - 1, false);
        Report.NewLine();
    }
    Report.PopFont();
    Report.PopTabs();
    PrintSpacerLine(Report);
    if (Report.LinesLeft() <= 0)
        PrintBoxRule(Report);
    PageHasLines = true;
    PageFresh = false;
}

void TForm_ContEstPrint::DetailShellWasteBodyFooter(report::TBaseReport& Report)
{
    estimate::TAreaTable* areas = estimate::AreasTable;
    if (!CBEst->isChecked() || !areas || areas->Eof() || flag(*areas, "IsGroup"))
        return;
    const estimate::TQJVAreaTotals* t =
        estimate::EstimateTotals ? estimate::EstimateTotals->FindArea(integer(*areas, "UniqueTransaction")) : nullptr;
    if (!t || std::fabs(AreaLinesRCV - t->GetRCV(0)) > 0.001)
        ui::messageBox("An error has been encountered with this Estimate.\nPlease Exit " + GetProductName(false) +
                           ", and reprint estimate.",
                       "Error", ui::Icon::Error, ui::Buttons::Ok);
    Report.PushTabs();
    Report.PushFont();
    Report.RestoreTabs(3);
    PrintBoxRule(Report);
    PrintSimplifiedSpacer2(Report);
    PrintBoxRule(Report);
    PrintSimplifiedSpacer4(Report);
    Report.RestoreFont(1);
    Report.PrintTab("Totals For : " + str(*areas, "Description"));
    Report.PrintTab(money(AreaLinesRCV));
    Report.NewLine();
    PrintSimplifiedSpacer4(Report);
    PrintBoxRule(Report);
    PrintSimplifiedSpacer2(Report);
    PrintBoxRule(Report);
    Report.PopFont();
    Report.PopTabs();
    Report.NewLine();
    PageHasLines = true;
    PageFresh = false;
}

void TForm_ContEstPrint::MasterShellWasteGroupAfterLast(report::TBaseReport& Report)
{
    if (!CBEst->isChecked())
        return;
    // The block's lines are font 1's: the box is measured in them too.
    Report.RestoreFont(1);
    Report.SetBold(false);
    PrintTotalsBlockAtPageFoot(Report, CountSimplifiedTotalsLines(Report), kSetTotals, [&] {
        PageFresh = false;
        PrintSimplifiedTotals(Report);
    });
}

int TForm_ContEstPrint::CountSimplifiedTotalsLines(report::TBaseReport&)
{
    db::TTable& e = *EstimateTable;
    const bool contents = !IsNotContentsEstimate();
    int n = 1;
    const double o = num(e, "O_RCV"), p = num(e, "P_RCV");
    if (o != 0 || p != 0) {
        // Less, SubTotal and Plus.
        if (NonOhpTrades())
            n += 3;
        n += (o != 0 ? 1 : 0) + (p != 0 ? 1 : 0) + 1;
    }
    if (!contents && anyOf(e, "ADD_"))
        ++n;
    if (anyOf(e, "ST_"))
        ++n;
    if (!Letterhead && num(e, "APT_RCV") > 0)
        ++n;
    const bool deductible = num(e, "UserDeductible") != 0;
    if (contents)
        n += deductible ? 2 : 1;
    else if (deductible)
        ++n;
    if (num(e, "RemovalProtection") != 0)
        ++n;
    return n + 2;
}

void TForm_ContEstPrint::PrintSimplifiedTotals(report::TBaseReport& Report)
{
    db::TTable& e = *EstimateTable;
    const bool contents = !IsNotContentsEstimate();
    Report.RestoreTabs(kSetTotals);
    Report.RestoreFont(1);
    Report.SetBold(false);
    TotalsLinePrinter line({{TotalsCell::Label, TotalsCell::RCV}, true, true, false});
    line.TotalsRule = kRuleNone;
    auto print = [&](const std::string& label, double amount) {
        line.PrintTotalsLine(Report, label, amount, std::nullopt, std::nullopt);
    };
    const double rcv = num(e, "RCV");
    double running = rcv;
    print(contents ? "Inventory Item Total" : "Line Item Total", rcv);
    const double o = num(e, "O_RCV"), p = num(e, "P_RCV");
    if (o != 0 || p != 0) {
        // The trades without overhead and profit come off for the subtotal and go back on after
        // the profit, bracketed and added as the other blocks have them.
        const std::optional<double> excluded = NonOhpTrades();
        if (excluded) {
            line.PrintBracketed(Report, "Less Non-OHP Trades", *excluded, std::nullopt, std::nullopt);
            print("SubTotal For OHP", rcv - *excluded);
        }
        const bool variable = flag(e, "IsOpVariable");
        print(variable ? "General Contractor's Overhead (" + FormatFixed(num(e, "O_Percent"), 1, 1) + "%)"
                       : "General Contractor's Overhead",
              o);
        print(variable ? "General Contractor's Profit (" + FormatFixed(num(e, "P_Percent"), 1, 1) + "%)"
                       : "General Contractor's Profit",
              p);
        if (excluded)
            print("Plus Non-OHP Trades", *excluded);
        running = rcv + o + p;
        print("Estimate Total With Overhead and Profit", running);
    }
    if (!contents && anyOf(e, "ADD_")) {
        print("Additional Items Total", num(e, "ADD_RCV"));
        running += num(e, "ADD_RCV");
    }
    if (anyOf(e, "ST_")) {
        print("Applicable Sales Tax", num(e, "ST_RCV"));
        running += num(e, "ST_RCV");
    }
    const double apt = num(e, "APT_RCV");
    if (!Letterhead && apt > 0) {
        print(flag(e, "APT_OR") ? "Arizona Transaction Privilege Tax ($)"
                                : "Arizona Transaction Privilege Tax (" + report::formatNumber("%.3f", num(e, "APT_Percent")) +
                                      "%)",
              apt);
        running += apt;
    }
    const double deductible = num(e, "UserDeductible");
    if (deductible != 0) {
        print(contents ? "Gross Contents Loss" : "Estimate Grand Total", running);
        print(contents ? "Less Deductible/Participation" : "Less Deductible Amount", std::fabs(deductible));
        running -= deductible;
    }
    if (running < 0)
        running = 0;
    if (const double rp = num(e, "RemovalProtection"); rp != 0) {
        print("Plus " + NonDeductibleLabel(FloodPolicy), rp);
        running += rp;
    }
    Report.SetBold(true);
    // The letterhead's contents total carries no rule under it.
    line.TotalsRule = contents && Letterhead ? kRuleNone : kRuleBottom;
    print(contents ? "INVENTORY FINAL TOTAL" : IsAPSEstimate() ? "APS FINAL TOTAL" : "BUILDING ESTIMATE FINAL TOTAL",
          running);
    Report.SetBold(false);
}

void TForm_ContEstPrint::ReportShellWasteReportAfter(report::TBaseReport& Report)
{
    ReportShell1ReportAfter(Report);
    HeaderShade = 0;
}
