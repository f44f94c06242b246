// The line items of the contractor estimate body, one table row each with its column headings
// and page fit, and the area totals line with its check against the estimate's totals.
#include "contractorprint/ContEstPrint.h"
#include "estimateprint/AppendixFields.h"

#include "datastore/ClaimGlobals.h"
#include "datastore/Misc_Funcs.h"
#include "estimate/PricingDatabase.h"
#include "estimate/QJVTotals.h"
#include "estimate/TableStores.h"
#include "estimateprint/BodyRows.h"
#include "estimateprint/EstimateLayout.h"
#include "platform/db/Table.h"
#include "platform/report/NumberFormat.h"
#include "platform/report/TMemoBuf.h"
#include "platform/ui/Dialogs.h"

#include <QCheckBox>
#include <QRadioButton>

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

using namespace contractorprint;
using estimateprint::FitLineItem;
using estimateprint::FitToTab;
using estimateprint::PrintBoxRule;
using estimateprint::PrintSpacerRow;

namespace {

// The kit's null-safe reads under the short names this file uses.
double num(db::TTable& t, const char* name) { return estimateprint::fieldAmount(t, name); }
int integer(db::TTable& t, const char* name) { return estimateprint::fieldNumber(t, name); }
bool flag(db::TTable& t, const char* name) { return estimateprint::fieldFlag(t, name); }
std::string str(db::TTable& t, const char* name) { return estimateprint::fieldString(t, name); }

std::string withoutControls(std::string text)
{
    text.erase(std::remove_if(text.begin(), text.end(), [](char c) { return c >= 10 && c <= 13; }), text.end());
    return text;
}

bool blank(const std::string& text)
{
    return text.find_first_not_of(" \t\r\n") == std::string::npos;
}

// The lines of a memo one after another with nothing between them.
std::string joinedLines(const std::string& text)
{
    std::string out;
    for (char c : text)
        if (c != '\r' && c != '\n')
            out += c;
    return out;
}

const std::string kDashLine(14, '_');

std::string yearText(db::TTable& r, const char* name)
{
    const int year = integer(r, name);
    return year ? std::to_string(year) : std::string();
}

}  // namespace

// The heading text of a contents grid by its marker and unit-cost columns; the labour columns
// are not part of the contents grids.
std::string ContentsHeadingText(bool Marker, bool UnitCost)
{
    std::string text = "\t#\tDescription\tQuantity\tUnits";
    if (UnitCost)
        text += "\tUnit Cost";
    if (Marker)
        text += "\t*";
    return text + "\tEstimate";
}

namespace {

// A cost cell by the cost mode: 1 blank, 2 the dash line, 0 the amount.
std::string costCell(int Mode, double Value)
{
    if (Mode == 1)
        return {};
    if (Mode == 2)
        return kDashLine;
    return report::formatNumber("%m", Value);
}

}  // namespace

void TForm_ContEstPrint::DetailShell1RowPrint(report::TBaseReport& Report)
{
    db::TTable& r = *RepairsTable;
    const bool contents = !IsNotContentsEstimate();
    const ContColumns c = Columns();
    const int mode = CostMode;

    // Description and notes.
    const int descTab = contents ? 2 : (c.number ? 4 : 3);
    report::TMemoBuf description;
    description.SetBaseReport(&Report);
    description.SetPrintStart(Report.TabTextStart(descTab));
    description.SetPrintEnd(Report.TabTextEnd(descTab));
    std::string text = withoutControls(str(r, "name"));
    if (CBWall->isChecked()) {
        if (contents) {
            if (SameWithin(num(r, "STPercent"), 0, 0.00001))
                text += "  *";
        } else {
            db::TField* code = r.FindField("UOMCode");
            const bool elevation = estimate::AreasTable && flag(*estimate::AreasTable, "IsElevation");
            if (code && !code->IsNull())
                text += estimateprint::WallSuffix(code->AsInteger(), num(r, "Walls"), num(r, "Height"), elevation,
                                                  "/");
        }
    }
    description.SetText(text);
    const int d = std::max(1, Report.MemoLines(description));

    report::TMemoBuf notes;
    notes.SetBaseReport(&Report);
    std::string notesText = str(r, "notes");
    if (contents) {
        Report.PushTabs();
        Report.RestoreTabs(kSetContentsDetail);
        notes.SetPrintStart(Report.TabTextStart(4));
        notes.SetPrintEnd(Report.TabTextEnd(4));
        Report.PopTabs();
    } else {
        notes.SetPrintStart(Report.TabStart(descTab) + 0.2);
        notes.SetPrintEnd(Report.TabEnd(descTab) - 0.2);
        if ((flag(r, "PrintSpec") || PrintSpec) && !blank(str(r, "SpecDesc"))) {
            if (!blank(notesText))
                notesText += "\r\n";
            notesText += joinedLines(str(r, "SpecDesc"));
        }
    }
    notes.SetText(notesText);
    int n = CBUnotes->isChecked() && flag(r, "PrintNotes") ? Report.MemoLines(notes) : 0;
    if (contents && n > 0)
        ++n;

    // The detail lines of a contents item: label, value, bold label.
    std::vector<std::pair<std::string, std::string>> details;
    bool replaces = false;
    int need = d + n + 2;
    if (contents) {
        const bool rxd = flag(r, "IsRXD");
        const std::string year = yearText(r, "Year"), origModel = str(r, "OrigModel"),
                          origYear = yearText(r, "OrigYear");
        for (const char* field : {"Make", "Model", "Serial", "Source"})
            need += !str(r, field).empty();
        if (rxd)
            need += !year.empty() + (!origModel.empty() || !origYear.empty()) + !origModel.empty() + !origYear.empty();
        auto add = [&](bool when, const char* label, std::string value) {
            if (when && !value.empty())
                details.emplace_back(label, std::move(value));
        };
        add(true, "MAKE:", str(r, "Make"));
        add(true, "MODEL #:", str(r, "Model"));
        add(true, "SERIAL #:", str(r, "Serial"));
        add(rxd, "YEAR:", year);
        add(rxd, "SOURCE:", str(r, "Source"));
        replaces = rxd && (!origModel.empty() || !origYear.empty());
        if (replaces) {
            details.emplace_back("REPLACES:", std::string());
            add(true, "MODEL #:", origModel);
            add(true, "YEAR:", origYear);
        }
    }

    // Headings on the area's first row and on every new page.
    if (CaptionsDue || !LineOnPage) {
        Report.PushTabs();
        Report.PushFont();
        Report.RestoreTabs(kSetCaptions);
        Report.RestoreFont(kFontBodyBold);
        // Each caption cut to its cell: "Units" is wider than its column in the body's size.
        int tab = 0;
        auto caption = [&](const std::string& Text) { Report.PrintTab(FitToTab(Report, Text, ++tab)); };
        if (contents) {
            const std::string line = ContentsHeadingText(c.marker, c.unitCost);
            for (std::size_t at = line.find('\t'); at != std::string::npos;) {
                const std::size_t next = line.find('\t', at + 1);
                caption(line.substr(at + 1, next == std::string::npos ? std::string::npos : next - at - 1));
                at = next;
            }
            Report.NewLine();
        } else {
            if (c.number)
                caption("Item #");
            caption("Quantity");
            caption("Units");
            caption("Description");
            if (c.unitCost)
                caption("Unit Cost");
            if (c.marker)
                caption("*");
            if (c.elm) {
                caption("Labor");
                caption("Material");
                caption("Equipment");
            }
            caption("Estimate");
            if (c.tradeCode)
                caption("Trade");
            Report.NewLine();
        }
        Report.PopFont();
        Report.PopTabs();
        if (contents)
            PrintSpacerLine(Report);
        else
            PrintSpacerRow(Report, 4);
        CaptionsDue = false;
    }

    bool deferred = false;
    const bool fits = FitLineItem(Report, need, n, LineOnPage, deferred);
    RowDeferred = deferred;
    if (!fits)
        return;
    LineOnPage = true;
    // A deferred row adds nothing; it is added when it prints.
    AreaLinesRCV += num(r, "RCV");
    AreaLinesDepreciation += num(r, "Depreciation");
    AreaLinesACV += num(r, "ACV");

    auto marker = [&]() -> std::string {
        if (CBGMT->isChecked())
            return estimateprint::PriceListMarker(r);
        if (contents && mode != 0)
            return {};
        return estimate::RepairUnitCostChanged(r) ? "*" : std::string();
    };
    auto boldCell = [&](const std::string& cell) {
        Report.SetBold(true);
        Report.PrintTab(cell);
        Report.SetBold(false);
    };

    if (!contents) {
        if (c.number)
            Report.PrintTab(std::to_string(++LineNo));
        Report.PrintTab(report::formatNumber("%.1f", num(r, "Quantity")));
        Report.PrintTab(str(r, "UOM"));
        if (d > 1) {
            Report.PrintMemo(description, d - 1, true);
            if (c.number)
                Report.PrintTab("");
            Report.PrintTab("");
            Report.PrintTab("");
        }
        Report.PrintTab("");
        if (c.unitCost)
            Report.PrintTab(costCell(mode, num(r, "UCTotal")));
        if (c.marker)
            boldCell(marker());
        if (c.elm) {
            const double quantity = num(r, "Quantity");
            for (const char* part : {"UCLabor", "UCMaterial", "UCEquipment"}) {
                const double amount = RBUC->isChecked() ? num(r, part) : num(r, part) * quantity;
                if (mode == 0 && amount == 0 && !CBZeros->isChecked())
                    Report.PrintTab("");
                else
                    Report.PrintTab(costCell(mode, amount));
            }
        }
        Report.PrintTab(costCell(mode, num(r, "RCV")));
        if (c.tradeCode)
            Report.PrintTab(std::to_string(integer(r, "trade")) + "." + std::to_string(integer(r, "subtrade")));
        Report.PrintMemo(description, 1, false);
        if (n > 0)
            Report.PrintMemo(notes, n, true);
        PrintSpacerLine(Report);
    } else {
        Report.PrintTab(std::to_string(ItemNo++));
        if (d > 1) {
            Report.PrintMemo(description, d - 1, true);
            Report.PrintTab("");
        }
        Report.PrintTab("");
        Report.PrintTab(report::formatNumber("%.1f", num(r, "Quantity")));
        Report.PrintTab(str(r, "UOM"));
        if (c.unitCost)
            Report.PrintTab(costCell(mode, num(r, "UCTotal")));
        if (c.marker)
            boldCell(marker());
        Report.PrintTab(costCell(mode, num(r, "RCV")));
        Report.PrintMemo(description, 1, false);

        Report.PushTabs();
        Report.PushFont();
        Report.RestoreTabs(kSetContentsDetail);
        Report.RestoreFont(kFontSmall);
        auto restOfLine = [&] {
            for (int i = 4; i < Report.TabCount(); ++i)
                Report.PrintTab("");
        };
        bool first = true;
        for (const auto& [label, value] : details) {
            if (first)
                PrintSpacerLine(Report);
            first = false;
            Report.PrintTab("");
            Report.PrintTab("");
            if (label == "REPLACES:")
                boldCell(label);
            else
                Report.PrintTab(label);
            Report.PrintTab(FitToTab(Report, value, 4));
            restOfLine();
            Report.NewLine();
        }
        if (n > 0) {
            PrintSpacerLine(Report);
            Report.PrintTab("");
            Report.PrintTab("");
            Report.PrintTab("NOTES:");
            if (n - 1 > 0) {
                Report.PrintMemo(notes, n - 1, true);
            } else {
                Report.PrintTab("");
                restOfLine();
                Report.NewLine();
            }
        }
        Report.PopFont();
        Report.PopTabs();
        PrintSpacerLine(Report);
    }
    if (Report.LinesLeft() <= 0)
        PrintBoxRule(Report);
    PageHasLines = true;
    PageFresh = false;
}

// --- Area totals ---------------------------------------------------------------------------

std::string AreaTotalsErrorText()
{
    return "An error has been encountered with this Estimate.\nPlease Exit " + GetProductName(false) +
           ", and reprint estimate.";
}

void TForm_ContEstPrint::DetailShell1BodyFooter(report::TBaseReport& Report)
{
    estimate::TAreaTable* areas = estimate::AreasTable;
    if (!CBEst->isChecked() || !areas || areas->Eof() || flag(*areas, "IsGroup"))
        return;
    db::TTable& a = *areas;
    const bool contents = !IsNotContentsEstimate();
    const ContColumns c = Columns();
    // No totals for the area is a failed check too.
    const estimate::TQJVAreaTotals* t =
        estimate::EstimateTotals ? estimate::EstimateTotals->FindArea(integer(a, "UniqueTransaction")) : nullptr;
    if (!t || !SameWithin(AreaLinesRCV, t->GetRCV(0), 0.001) ||
        !SameWithin(AreaLinesDepreciation, t->GetDepreciation(0), 0.001) ||
        !SameWithin(AreaLinesACV, t->GetACV(0), 0.001))
        ui::messageBox(AreaTotalsErrorText(), "Error", ui::Icon::Error, ui::Buttons::Ok);

    Report.PushTabs();
    Report.RestoreTabs(kSetLineItem);
    PrintSpacerRow(Report, 4);
    Report.PopTabs();
    if (CostMode != 0) {
        for (int i = 0; i < Report.TabCount(); ++i)
            Report.PrintTab("");
    } else if (!contents) {
        Report.PrintTab("Totals For " + str(a, "Description"));
        if (c.unitCost)
            Report.PrintTab("");
        if (c.marker)
            Report.PrintTab("");
        if (c.elm) {
            for (std::uint8_t part = 1; part <= 3; ++part)
                Report.PrintTab(RBUC->isChecked() || !t ? std::string()
                                                        : report::formatNumber("%m", t->GetRCV(part)));
        }
        Report.PrintTab(report::formatNumber("%m", AreaLinesRCV));
        if (c.tradeCode)
            Report.PrintTab("");
    } else {
        Report.PrintTab("Total For " + str(a, "Description"));
        Report.PrintTab("");
        Report.PrintTab("");
        if (c.unitCost)
            Report.PrintTab("");
        if (c.marker)
            Report.PrintTab("");
        Report.PrintTab(report::formatNumber("%m", AreaLinesRCV));
    }
    Report.NewLine();
    // The bold of the totals would carry into a page the empty line below them starts.
    Report.RestoreFont(kFontBody);
    Report.NewLine();
    PageHasLines = true;
    PageFresh = false;
}
