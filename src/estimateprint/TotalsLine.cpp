/*
 * Prints the totals lines of the estimate prints. One of two factories builds a layout that lists
 * the cells. TotalsLinePrinter walks those cells once per line and puts each amount through
 * AmountText, which applies the layout's zero rules and the printer's blanking and bracket flags.
 * PrintTotalsBlockAtPageFoot pads a boxed bar down the page until the block fits at the foot. It
 * then runs the caller's printing under a saved tab set.
 */
#include "estimateprint/TotalsLine.h"

#include "estimateprint/EstimateLayout.h"

#include "datastore/Misc_Funcs.h"
#include "platform/report/NumberFormat.h"

namespace estimateprint {

TotalsLineLayout EstimateTotalsLineLayout(bool Marker, bool Percent, bool EmptyCells)
{
    TotalsLineLayout layout;
    // With Marker and Percent both true the cells are Label, Empty, Empty, RCV, DEP, Empty, ACV
    // (seven); with both false there are five.
    layout.cells = {TotalsCell::Label, TotalsCell::Empty};
    if (Marker)
        layout.cells.push_back(TotalsCell::Empty);
    layout.cells.push_back(TotalsCell::RCV);
    layout.cells.push_back(TotalsCell::DEP);
    if (Percent)
        layout.cells.push_back(TotalsCell::Empty);
    layout.cells.push_back(TotalsCell::ACV);
    layout.emptyCells = EmptyCells;
    return layout;
}

TotalsLineLayout TotalPageLineLayout()
{
    TotalsLineLayout layout;
    layout.cells = {TotalsCell::Label, TotalsCell::RCV, TotalsCell::DEP, TotalsCell::ACV};
    // The Total Page prints a DEP of exactly 0 and, when bracketed, leaves a 0 bare.
    layout.depEmptyWhenZero = false;
    layout.bracketZero = false;
    return layout;
}

std::string TotalsLinePrinter::AmountText(std::optional<double> Value, bool IsDep) const
{
    if (!Value)
        return {};
    const double v = *Value;
    // Zero blanking is chosen per cell: the DEP cell follows the layout, and every other amount
    // follows BlankZeroAmounts.
    if (v == 0 && (IsDep ? m_layout.depEmptyWhenZero : BlankZeroAmounts))
        return {};
    const std::string text = report::formatNumber("%m", v);
    // With BracketAmounts on, 12 prints in brackets; 0 gets brackets only when the layout's
    // bracketZero is set, which TotalPageLineLayout clears.
    if (BracketAmounts && (v != 0 || m_layout.bracketZero))
        return "(" + text + ")";
    return text;
}

void TotalsLinePrinter::PrintTotalsLine(report::TBaseReport& Report, const std::string& Label,
                                        std::optional<double> RCV, std::optional<double> DEP,
                                        std::optional<double> ACV) const
{
    // Worked out once per line: kRuleTop sets the top rule to 1, kRuleBottom the bottom rule, and
    // the other side keeps the tab's own setting.
    const int top = TotalsRule == kRuleTop ? 1 : report::kKeepTab;
    const int bottom = TotalsRule == kRuleBottom ? 1 : report::kKeepTab;
    for (TotalsCell cell : m_layout.cells) {
        std::string text;
        // With emptyCells every cell is still printed, so the line keeps its rules and advances,
        // only without text.
        if (!m_layout.emptyCells) {
            switch (cell) {
            case TotalsCell::Label: text = Label; break;
            case TotalsCell::Empty: break;
            case TotalsCell::RCV: text = AmountText(RCV, false); break;
            case TotalsCell::DEP: text = AmountText(DEP, true); break;
            case TotalsCell::ACV: text = AmountText(ACV, false); break;
            }
        }
        // Under kRuleNone no Tab call is made, so each cell keeps the lines of the current tab
        // set.
        if (TotalsRule != kRuleNone)
            Report.Tab(report::kKeepTab, report::kKeepTab, top, bottom, report::kKeepTab);
        Report.PrintTab(text);
    }
    Report.NewLine();
}

void TotalsLinePrinter::PrintBracketed(report::TBaseReport& Report, const std::string& Label,
                                       std::optional<double> RCV, std::optional<double> DEP,
                                       std::optional<double> ACV)
{
    BracketAmounts = true;
    PrintTotalsLine(Report, Label, RCV, DEP, ACV);
    // BracketAmounts ends false afterwards, whatever it held before the call.
    BracketAmounts = false;
}

std::string PercentText1(double Percent)
{
    return FormatFixed(Percent, 1, 1);
}

std::string PercentText3(double Percent)
{
    return report::formatNumber("%.3f", Percent);
}

void PrintTotalsBlockAtPageFoot(report::TBaseReport& Report, int Lines, int TabSet, const std::function<void()>& Print)
{
    int n = Lines;
    // A page with Lines or fewer lines left cannot hold the block, so the block starts on a new
    // page.
    if (LinesLeftCounted(Report) <= n)
        Report.NewPage();
    // The padding loop below stops once no more than Lines + 1 lines are left.
    ++n;
    // The box opens under the last area and runs down to the block at the foot of the page.
    const double left = Report.MarginLeft(), width = PrintableWidth(Report);
    Report.ClearTabs();
    Report.SetTab(left, report::Justify::Left, width, 2,
                  report::BOXLINELEFT | report::BOXLINERIGHT | report::BOXLINETOP, 0);
    Report.PrintTab("");
    Report.NewLine();
    Report.ClearTabs();
    Report.SetTab(left, report::Justify::Left, width, 2, report::BOXLINELEFT | report::BOXLINERIGHT, 0);
    const int page = Report.CurrentPage();
    // The page check ends the padding if a NewLine has already carried the bar onto the next page.
    while (LinesLeftCounted(Report) > n && Report.CurrentPage() == page) {
        Report.PrintTab("");
        Report.NewLine();
    }
    // The bar's tabs are set aside and tab set TabSet is restored for Print; PopTabs brings back
    // the earlier tabs after a normal return and after an exception.
    Report.PushTabs();
    Report.RestoreTabs(TabSet);
    try {
        Print();
    } catch (...) {
        Report.PopTabs();
        throw;
    }
    Report.PopTabs();
}

}  // namespace estimateprint
