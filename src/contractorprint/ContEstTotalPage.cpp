// The contractor estimate's Total Page: the estimate's totals in one "ESTIMATE" column, a box
// for the total-page notes down to the sign-off, and the sign-off at the foot of the page.
#include "contractorprint/ContEstPrint.h"
#include "contractorprint/ContEstSections.h"

#include "datastore/ClaimGlobals.h"
#include "datastore/Misc_Funcs.h"
#include "datastore/Qjvdata.h"
#include "datastore/TableGuards.h"
#include "estimate/Recalc.h"
#include "estimate/TableStores.h"
#include "estimateprint/AppendixFields.h"
#include "estimateprint/EstimateLayout.h"
#include "estimateprint/SignOff.h"
#include "estimateprint/TotalsLine.h"
#include "platform/db/Table.h"
#include "platform/report/TMemoBuf.h"

#include <QCheckBox>
#include <QRadioButton>

#include <algorithm>
#include <optional>
#include <tuple>
#include <utility>

using namespace estimateprint;
using report::Justify;

namespace contractorprint {

std::string SalesTaxRateText(double Rate, const TaxParts& Parts)
{
    std::string parts;
    for (const auto& [on, letter] : {std::pair{Parts.material, "M,"}, {Parts.labour, "L,"}, {Parts.equipment, "E,"},
                                     {Parts.overhead, "O,"}, {Parts.profit, "P,"}, {Parts.addons, "A,"}})
        if (on)
            parts += letter;
    if (!parts.empty())
        parts.pop_back();
    return "Rate: " + FormatFixed(Rate, 1, 2) + "% (Includes " + parts + ")";
}

}  // namespace contractorprint

namespace {

constexpr int kIdent = kMsgGeneralDatabaseException;
constexpr double kSignOffHeight = 2.0;

// The label and the 2 in "ESTIMATE" column; boxed and shaded for the heading and final rows.
TabSetSpec columnTabs(bool Boxed)
{
    const int tb = report::BOXLINETOP | report::BOXLINEBOTTOM;
    return {{kRest, Justify::Left, Boxed ? report::BOXLINELEFT | tb : 0, 5, Boxed},
            {2.0, Justify::Right, Boxed ? report::BOXLINERIGHT | tb : 0, 5, Boxed}};
}

TabSetSpec partTabs()
{
    return {{2.0, Justify::Left, 0, 5, false}, {2.0, Justify::Right, 0, 5, false}};
}

bool anyOf(db::TTable& e, const std::string& Prefix)
{
    for (const char* part : {"RCV", "REC", "NON", "ACV"})
        if (fieldAmount(e, (Prefix + part).c_str()) != 0)
            return true;
    return false;
}

std::optional<std::string> memoText(db::TTable& e, const char* Name)
{
    db::TField* f = e.FindField(Name);
    if (!f || f->IsNull())
        return std::nullopt;
    return f->AsString();
}

}  // namespace

void TForm_ContEstPrint::PrintTotalPage(report::TBaseReport& Report)
{
    db::TTable& e = *EstimateTable;
    const bool contents = !IsNotContentsEstimate();
    const int shade = contractorprint::HeaderShade;
    const std::string folder = e.DatabaseName();

    TGuardedTable trades(OpenTableOrAbort(folder, "trades.db", kIdent));
    double xRcv = 0, xRec = 0, xNon = 0, xAcv = 0;
    estimate::GetCurrentTradeTotals(xRcv, xRec, xNon, xAcv, true, trades.get(), -1);
    const bool excluded = xRcv != 0 || xAcv != 0 || xRec + xNon != 0;
    StartSectionPage(Report, PageFresh);

    // Heading.
    Report.SetBold(true);
    ApplyTabSet(Report, columnTabs(true), shade);
    Report.SetFont(ReportFontName, 12);
    Report.SetBold(true);
    Report.Home();
    Report.PushFont();
    Report.SetFont(ReportFontName, 20);
    Report.SetBold(true);
    Report.PrintCenter(contents ? "INVENTORY TOTALS" : "ESTIMATE TOTALS", Report.PageWidth() / 2);
    contractorprint::EstimatePageKind = 3;
    PageFresh = false;
    Report.PopFont();
    Report.NewLine();
    Report.NewLine();
    Report.PrintTab(contents ? "INVENTORY SUMMARY ITEMS" : "ESTIMATE TOTAL PAGE ITEMS");
    Report.PrintTab("ESTIMATE");
    ApplyTabSet(Report, columnTabs(false), shade);
    Report.SetBold(false);
    Report.NewLine();
    Report.NewLine();

    TotalsLineLayout layout;
    layout.cells = {TotalsCell::Label, TotalsCell::RCV};
    TotalsLinePrinter row(layout);
    row.TotalsRule = kRuleNone;
    auto line = [&](const std::string& Label, double Amount) {
        row.PrintTotalsLine(Report, Label, Amount, std::nullopt, std::nullopt);
    };
    auto less = [&](const std::string& Label, double Amount) {
        row.PrintBracketed(Report, Label, Amount, std::nullopt, std::nullopt);
    };
    auto blank = [&] { Report.NewLine(); };

    const double rcv = fieldAmount(e, "RCV"), o = fieldAmount(e, "O_RCV"), p = fieldAmount(e, "P_RCV");
    const bool variable = fieldFlag(e, "IsOpVariable");
    // The overhead and profit lines; a line whose amounts are not all 0 prints, so a negative
    // amount added to the total shows on the page.
    auto overheadAndProfit = [&] {
        if (anyOf(e, "O_"))
            line(variable ? "General Contractor's Overhead (" + PercentText1(fieldAmount(e, "O_Percent")) + "%)"
                          : "General Contractor's Overhead",
                 o);
        if (anyOf(e, "P_"))
            line(variable ? "General Contractor's Profit (" + PercentText1(fieldAmount(e, "P_Percent")) + "%)"
                          : "General Contractor's Profit",
                 p);
    };
    auto taxes = [&](double& T, bool RateLine) {
        bool printed = false;
        if (anyOf(e, "ST_")) {
            line("Applicable Sales Tax", fieldAmount(e, "ST_RCV"));
            if (RateLine && fieldFlag(e, "UseRate")) {
                Report.PrintTab(contractorprint::SalesTaxRateText(
                    fieldAmount(e, "SalesTaxRate"),
                    {fieldFlag(e, "IncMat"), fieldFlag(e, "IncLab"), fieldFlag(e, "IncEquip"), fieldFlag(e, "IncO"),
                     fieldFlag(e, "IncP"), fieldFlag(e, "IncAddon")}));
                Report.NewLine();
            }
            T += fieldAmount(e, "ST_RCV");
            printed = true;
        }
        if (const double apt = fieldAmount(e, "APT_RCV"); apt > 0 && !Letterhead) {
            line(fieldFlag(e, "APT_OR")
                     ? std::string("AZ Transaction Privilege Tax ($)")
                     : "AZ Transaction Privilege Tax (" + PercentText3(fieldAmount(e, "APT_Percent")) + "%)",
                 apt);
            T += apt;
            printed = true;
        }
        return printed;
    };
    const double deductible = contractorprint::EstimateDeductible(e);
    const bool showDeductible = deductible != 0 && (CB_NoDeduct->isChecked() || Letterhead);

    // The removal/protection items come after the deductible, on a line of their own, as on
    // the cover: the final figure is the same on both.
    auto nonDeductible = [&](double& T) {
        if (const double rp = fieldAmount(e, "RemovalProtection"); rp != 0) {
            line("Plus " + contractorprint::NonDeductibleLabel(FloodPolicy), rp);
            T += rp;
        }
    };
    double T = rcv;
    // The RCV with overhead and profit on all but the excluded trades (or categories): T.
    auto withOverheadAndProfit = [&](const std::string& Excluded) {
        if (excluded) {
            less("Less Non-OHP " + Excluded, xRcv);
            blank();
            line("SubTotal For OHP %", rcv - xRcv);
            blank();
        }
        overheadAndProfit();
        if (excluded)
            line("Plus Non-OHP " + Excluded, xRcv);
        blank();
        T = rcv + o + p;
        line("Estimate Total With Overhead and Profit", T);
        blank();
    };
    if (!contents) {
        line("Line Item Total", rcv);
        if (!RBUC->isChecked() && !Letterhead) {
            Report.PushTabs();
            ApplyTabSet(Report, partTabs(), shade);
            line("   Labor Total", fieldAmount(e, "Lab_RCV"));
            line("   Material Total", fieldAmount(e, "Mat_RCV"));
            line("   Equipment Total", fieldAmount(e, "Equip_RCV"));
            Report.PopTabs();
        }
        blank();
        withOverheadAndProfit("Trades");
        bool more = false;
        if (anyOf(e, "ADD_")) {
            auto addons = OpenAppendixTable(folder, "addons.db",
                                            "(EstimateID = " + std::to_string(fieldNumber(e, "UniqueTransaction")) +
                                                ") and (remprot = false)");
            const int count = addons->RecordCount();
            CloseAppendixTable(addons);
            line("Additional Items Total (" + std::to_string(count) + ")", fieldAmount(e, "ADD_RCV"));
            T += fieldAmount(e, "ADD_RCV");
            more = true;
        }
        more = taxes(T, true) || more;
        if (more)
            blank();
        if (showDeductible) {
            line("Estimate Grand Total", T);
            blank();
            less("Less Deductible Amount", deductible);
            blank();
            T -= deductible;
        }
        if (T < 0)
            T = 0;
        nonDeductible(T);
        blank();
        Report.SetBold(true);
        ApplyTabSet(Report, columnTabs(true), shade);
        line(IsAPSEstimate() ? "APS FINAL TOTAL" : "BUILDING ESTIMATE FINAL TOTAL", T);
    } else {
        line("Inventory Item Total", rcv);
        blank();
        withOverheadAndProfit("Categories");
        if (taxes(T, false))
            blank();
        if (showDeductible) {
            line("Gross Contents Loss", T);
            blank();
            less("Less Deductible/Participation", deductible);
            T -= deductible;
        }
        if (T < 0)
            T = 0;
        nonDeductible(T);
        blank();
        Report.SetBold(true);
        ApplyTabSet(Report, columnTabs(true), shade);
        line("INVENTORY FINAL TOTAL", T);
    }
    Report.SetBold(false);
    blank();

    // The notes box runs down to the sign-off. Totals that reach into the sign-off's place
    // leave no box, and the sign-off goes to the next page.
    const bool signOff = CBSOff->isChecked() && !Letterhead;
    const int page = Report.CurrentPage();
    const double left = Report.MarginLeft(), right = Report.PageWidth() - Report.MarginRight();
    const double bottom = Report.PageHeight() - Report.MarginBottom();
    const double y = Report.LineTop();
    // The sign-off takes 2 in, or the lines its rows need at 10 point when that is more, so
    // that the lines it ends with do not start a page of their own.
    Report.PushFont();
    Report.SetFont(ReportFontName, 10);
    const double signOffHeight =
        signOff ? std::max(kSignOffHeight,
                           (SignOffRows(ContractorSignOffStyle(contractorprint::HeaderShade, ReportFontName)) + 3) *
                               Report.LineHeight())
                : 0;
    Report.PopFont();
    const double boxHeight = bottom - y - (signOffHeight + 0.05);
    if (boxHeight > 0)
        Report.Rectangle(left, y, right, y + boxHeight);
    Report.SetFont(ReportFontName, 12);
    Report.SetBold(false);
    const double firstLine = y + Report.LineHeight();   // the box's first line, under its top
    Report.SetFont(ReportFontName, 10);
    const double lh = Report.LineHeight();
    int room = boxHeight > 0 ? int((boxHeight - 0.05) / lh) : 0;
    // No more lines than the box holds below the first one, and never so many that the line
    // after the last would start a page of its own.
    const int inBox = int((y + boxHeight - firstLine) / lh + 1e-6);
    const int onPage = int((Report.SectionBottom() - firstLine) / lh + 1e-6) - 1;
    room = std::max(0, std::min({room, inBox, onPage}));
    if (room > 0)
        Report.SetLineTop(firstLine);

    report::TMemoBuf buffer;
    buffer.SetBaseReport(&Report);
    buffer.SetPrintStart(left + 0.1);
    buffer.SetPrintEnd(right - 0.1);
    auto printLines = [&](const std::string& Text) {
        buffer.SetText(Text);
        buffer.Reset();
        const int n = std::min(Report.MemoLines(buffer), room);
        if (n >= 1) {
            Report.PrintMemo(buffer, n, false);
            room -= n;
        }
    };
    // The estimate's notes have the first claim on the box; each heading after them prints
    // with its blank line while both lie in the box, then as much of its text as is left room
    // for. What does not fit is cut: nothing prints below the box.
    printLines(memoText(e, "TNotes").value_or(""));
    for (const auto& [flagName, memoName, heading] : {std::tuple{"ORDeductible", "WhyORDeductible", " Notes on Deductible"},
                                                      {"ORSalvage", "WhyORSalvage", " Notes on Salvage"}}) {
        const std::optional<std::string> why = memoText(e, memoName);
        if (!fieldFlag(e, flagName) || !why || room < 2)
            continue;
        Report.NewLine();
        Report.SetBold(true);
        Report.PrintLeft(heading, left);
        Report.NewLine();
        room -= 2;
        Report.SetBold(false);
        printLines(*why);
    }

    if (signOff) {
        if (y > bottom - signOffHeight + 1e-9 && Report.CurrentPage() == page)
            Report.NewPage();
        Report.SetLineTop(bottom - signOffHeight);
        Report.SetXPos(left);
        Report.NewLine();
        PrintSignOff(Report);
    }
    trades.close(kIdent);
}
