// One totals line of the estimate prints: a label and up to three money cells (RCV, DEP or
// difference, ACV) across the current tab set, with the block's rule, blanking and bracketing
// settings. The building estimate's totals blocks, its Total Page and the contractor totals
// block all print their walks through it; which cells a print has and how its amounts read are
// data of the line's layout.
//
// UI thread only, like the report it prints on.
#pragma once

#include "platform/report/TBaseReport.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace estimateprint {

// What one cell of a totals line holds, left to right; one cell per tab.
enum class TotalsCell { Label, Empty, RCV, DEP, ACV };

// The rule a line draws over its cells (the block's TotalsRule): 0 a top rule of width 1,
// 1 the tab set's own lines, 2 a bottom rule of width 1.
enum : int { kRuleTop = 0, kRuleNone = 1, kRuleBottom = 2 };

struct TotalsLineLayout {
    std::vector<TotalsCell> cells;
    // The DEP cell is empty when its value is exactly 0, whatever the block's settings.
    bool depEmptyWhenZero = true;
    // Bracketing keeps a 0 bare (the Total Page); else every printed amount gets brackets.
    bool bracketZero = true;
    // With "Blank" or "Line" unit costs every cell of the line is empty, the label included.
    bool emptyCells = false;
};

// The estimate body's line under tab set 10: label, spacer, [marker], RCV, DEP, [%], ACV.
TotalsLineLayout EstimateTotalsLineLayout(bool Marker, bool Percent, bool EmptyCells);
// The Total Page's rows: label, RCV, difference, ACV; zeros printed, a bracketed 0 bare.
TotalsLineLayout TotalPageLineLayout();

// The printer of one block run: the three settings start at 0 / False with each printer.
class TotalsLinePrinter {
public:
    explicit TotalsLinePrinter(TotalsLineLayout Layout) : m_layout(std::move(Layout)) {}

    int TotalsRule = kRuleTop;
    bool BlankZeroAmounts = false;
    bool BracketAmounts = false;

    // Prints the cells of the layout and moves to the next line. A missing amount (nullopt)
    // prints an empty cell, as the Total Page's rows with an empty middle cell do.
    void PrintTotalsLine(report::TBaseReport& Report, const std::string& Label, std::optional<double> RCV,
                         std::optional<double> DEP, std::optional<double> ACV) const;
    // A bracketed line: BracketAmounts set for it and cleared after it.
    void PrintBracketed(report::TBaseReport& Report, const std::string& Label, std::optional<double> RCV,
                        std::optional<double> DEP, std::optional<double> ACV);

    // The text of one money cell under the current settings.
    std::string AmountText(std::optional<double> Value, bool IsDep) const;
    const TotalsLineLayout& Layout() const { return m_layout; }

private:
    TotalsLineLayout m_layout;
};

// "General Contractor's Overhead (10.0%)": a percentage with at least one character and one
// decimal.
std::string PercentText1(double Percent);
// "2.500": the privilege-tax percentage.
std::string PercentText3(double Percent);

// Places a totals block of Lines lines at the foot of its page and prints it: a new page when
// no more than Lines lines are left; a boxed bar that opens under the body and runs down,
// empty, until the block fits exactly; then Print under the saved tab set TabSet. The tabs in
// use before are put back afterwards, also when Print fails.
void PrintTotalsBlockAtPageFoot(report::TBaseReport& Report, int Lines, int TabSet, const std::function<void()>& Print);

}  // namespace estimateprint
