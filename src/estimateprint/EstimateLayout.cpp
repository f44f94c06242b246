/*
 * Turns tab sets written as data into the report's tabs, and holds the helpers every estimate
 * print shares. PlaceTabs lays a set out left to right and sizes its kRest tab from the others.
 * ApplyTabSet and SaveTabSet put the result on the report, and SaveBodyTabSets and SaveBodyFonts
 * store the numbered tab sets and font slots that the body later restores by number. The other
 * helpers print into those tabs: text fitted or cut to a cell, spacer rows, page-kind footers that
 * advance the print's counters, the line count an area header needs, and money cells.
 */
#include "estimateprint/EstimateLayout.h"

#include "datastore/Misc_Funcs.h"
#include "platform/report/NumberFormat.h"
#include "printbase/ClaimPageFrame.h"

#include <cmath>

namespace estimateprint {

using report::Justify;
namespace {

// One-letter justifications keep each tab of the set tables below on one short line.
constexpr Justify L = Justify::Left;
constexpr Justify C = Justify::Center;
constexpr Justify R = Justify::Right;

// Shorthand for a TabSpec, with margin 2 and no shade unless the caller gives them.
TabSpec tab(double width, Justify justify, int box, int margin = 2, bool shaded = false)
{
    return TabSpec{width, justify, box, margin, shaded};
}

// The amount columns after the description or label: [*] RCV DEP [%] ACV.
void addAmounts(TabSetSpec& set, const LineColumns& c, int box, int margin, bool shaded)
{
    // Example: with the marker and percent columns both on, this adds five tabs of 0.15 + 1 + 1 +
    // 0.6 + 1 = 3.75 inches; with neither on, it adds three tabs and 3 inches.
    if (c.marker)
        set.push_back(tab(0.15, C, box, margin, shaded));
    set.push_back(tab(1, R, box, margin, shaded));
    set.push_back(tab(1, R, box, margin, shaded));
    if (c.percent)
        set.push_back(tab(0.6, R, box, margin, shaded));
    set.push_back(tab(1, R, box, margin, shaded));
}

// Set 2 of contents, with the description given as tabs of its own.
TabSetSpec contentsLine(const LineColumns& c, const TabSetSpec& description)
{
    // Contents rows open with a 0.35-inch column, then the optional T # column of the same width,
    // then the description tabs the caller passes in.
    TabSetSpec set{tab(0.35, C, 3)};
    if (c.trackNumber)
        set.push_back(tab(0.35, C, 3));
    set.insert(set.end(), description.begin(), description.end());
    // Three right-justified columns sit between the description and the amounts; the amount tabs
    // after them match addAmounts with box 3, margin 2 and no shade.
    set.push_back(tab(0.45, R, 3));
    set.push_back(tab(0.75, R, 3));
    set.push_back(tab(0.75, R, 3));
    if (c.marker)
        set.push_back(tab(0.15, C, 3));
    set.push_back(tab(1, R, 3));
    set.push_back(tab(1, R, 3));
    if (c.percent)
        set.push_back(tab(0.6, R, 3));
    set.push_back(tab(1, R, 3));
    return set;
}

}  // namespace

// Works in two passes. The first sums every fixed width. The second places each tab where the
// previous one ended and gives a kRest tab the width less that sum, never below 0. Every kRest tab
// gets the whole remainder, and each set in this file holds at most one. Example: Left 0.5, Width
// 7.5 and tabs {1, kRest, 0.75} place at 0.5, 1.5 and 7.25, with the middle tab 5.75 wide.
std::vector<PlacedTab> PlaceTabs(const TabSetSpec& Set, double Left, double Width)
{
    double fixed = 0;
    for (const TabSpec& t : Set)
        if (t.width >= 0)
            fixed += t.width;
    std::vector<PlacedTab> placed;
    double x = Left;
    for (const TabSpec& t : Set) {
        PlacedTab p{x, t};
        if (t.width < 0)
            p.spec.width = std::max(0.0, Width - fixed);
        x += p.spec.width;
        placed.push_back(p);
    }
    return placed;
}

double PrintableWidth(const report::TBaseReport& Report)
{
    return Report.PageWidth() - Report.MarginLeft() - Report.MarginRight();
}

void PrintTabFitted(report::TBaseReport& Report, int N, const std::string& Text)
{
    if (N < 1 || N > Report.TabCount()) {
        Report.PrintTab(Text);   // past the last tab there is no cell to keep to
        return;
    }
    // For an empty or all-blank Text, first and last are npos; the npos test below then measures
    // nothing, so the font is not narrowed.
    const std::size_t first = Text.find_first_not_of(' '), last = Text.find_last_not_of(' ');
    const report::Justify justify = Report.GetTab(N).justify;
    // The blanks that move the ink: those before a left-justified text, after a right-justified one.
    const std::string inked = first == std::string::npos       ? std::string()
                              : justify == report::Justify::Left  ? Text.substr(0, last + 1)
                              : justify == report::Justify::Right ? Text.substr(first)
                                                                  : Text.substr(first, last - first + 1);
    // The room is the cell's inside, from its text start to its text end, so the tab's margins
    // stay clear.
    const double room = Report.TabTextEnd(N) - Report.TabTextStart(N);
    const double size = Report.FontSize();
    // Narrows the font half a point at a time until the inked text fits or the font reaches 4
    // points. A 9-point text that needs three steps prints at 7.5. At the floor the text prints
    // over-wide.
    while (Report.FontSize() > 4 && Report.TextWidth(inked) > room)
        Report.SetFontSize(Report.FontSize() - 0.5);
    Report.PrintTab(Text);
    // Only the size was changed, so restoring it leaves the caller's font as it was.
    Report.SetFontSize(size);
}

// Tabs are placed from the left margin across the printable width; shaded specs take Shade percent
// and all others take 0.
void ApplyTabSet(report::TBaseReport& Report, const TabSetSpec& Set, int Shade)
{
    Report.ClearTabs();
    for (const PlacedTab& p : PlaceTabs(Set, Report.MarginLeft(), PrintableWidth(Report)))
        Report.SetTab(p.pos, p.spec.justify, p.spec.width, p.spec.margin, p.spec.box,
                      p.spec.shaded ? Shade : 0);
}

// The set stays the current one after it is saved.
void SaveTabSet(report::TBaseReport& Report, int Number, const TabSetSpec& Set, int Shade)
{
    ApplyTabSet(Report, Set, Shade);
    Report.SaveTabs(Number);
}

TabSetSpec AreaHeaderTabs()
{
    // One full-width shaded tab holds the area heading.
    return {tab(kRest, L, 15, 2, true)};
}

TabSetSpec LineItemTabs(bool Contents, const LineColumns& c)
{
    // Contents line items use the contents layout with a single full-width description tab.
    if (Contents)
        return contentsLine(c, {tab(kRest, L, 2)});
    // Building line items: an optional T #, a 0.75-inch right column, the description taking the
    // rest, another 0.75-inch right column, then the amounts.
    TabSetSpec set;
    if (c.trackNumber)
        set.push_back(tab(0.35, C, 3));
    set.push_back(tab(0.75, R, 3));
    set.push_back(tab(kRest, L, 3));
    set.push_back(tab(0.75, R, 3));
    addAmounts(set, c, 3, 2, false);
    return set;
}

TabSetSpec ContentsSplitTabs(const LineColumns& c)
{
    return contentsLine(c, {tab(0.05, L, 1), tab(0.7, L, 0), tab(kRest, L, 2)});
}

TabSetSpec ColumnCaptionTabs(bool Contents, const LineColumns& c)
{
    // Captions are built from the line-item set so each caption sits over its column; only
    // justification and box change.
    TabSetSpec set = LineItemTabs(Contents, c);
    for (TabSpec& t : set) {
        t.justify = C;
        t.box = 15;
    }
    // Without T # the Quantity tab is index 0 and stays centred like the rest.
    if (!Contents && c.trackNumber)
        set[1].justify = R;   // Quantity
    return set;
}

TabSetSpec AreaTotalsTabs(const LineColumns& c)
{
    // A right-justified label taking the rest with margin 5, a 0.75-inch column, then the amounts,
    // all boxed and shaded.
    TabSetSpec set{tab(kRest, R, 15, 5, true), tab(0.75, R, 15, 2, true)};
    addAmounts(set, c, 15, 2, true);
    return set;
}

TabSetSpec EstimateTotalsTabs(const LineColumns& c)
{
    // Starts from the area totals set so the columns keep the same widths; only the box values
    // change.
    TabSetSpec set = AreaTotalsTabs(c);
    for (TabSpec& t : set)
        t.box = 0;
    set.front().box = 1;
    set.back().box = 2;
    return set;
}

TabSetSpec DimensionTabs()
{
    // Nine tabs: a label taking the rest, then three runs of a 0.75-inch right tab and a 0.65-inch
    // left tab, with a 1-inch right tab between runs.
    return {tab(kRest, R, 1), tab(0.75, R, 0), tab(0.65, L, 0), tab(1, R, 0), tab(0.75, R, 0),
            tab(0.65, L, 0), tab(1, R, 0), tab(0.75, R, 0), tab(0.65, L, 2)};
}

TabSetSpec DetailTabs8()
{
    return {tab(2.9, L, 1), tab(kRest, L, 2)};
}

TabSetSpec DetailTabs9()
{
    return {tab(2, L, 1), tab(1.5, R, 0), tab(0.32, L, 0), tab(kRest, L, 2)};
}

TabSetSpec DetailTabs12()
{
    return {tab(1.4, L, 1, 2, true), tab(kRest, L, 2, 2, true)};
}

void SaveBodyTabSets(report::TBaseReport& Report, bool Contents, const LineColumns& Columns, int Shade)
{
    // Each save also applies its set, so set 12, saved last, is the current set when this returns.
    SaveTabSet(Report, kTabsAreaHeader, AreaHeaderTabs(), Shade);
    SaveTabSet(Report, kTabsLineItem, LineItemTabs(Contents, Columns), Shade);
    if (Contents) {
        SaveTabSet(Report, kTabsContentsSplit, ContentsSplitTabs(Columns), Shade);
        SaveTabSet(Report, kTabsContentsLine, LineItemTabs(true, Columns), Shade);
    }
    SaveTabSet(Report, kTabsAreaTotals, AreaTotalsTabs(Columns), Shade);
    SaveTabSet(Report, kTabsColumnCaptions, ColumnCaptionTabs(Contents, Columns), Shade);
    SaveTabSet(Report, kTabsEstimateTotals, EstimateTotalsTabs(Columns), Shade);
    SaveTabSet(Report, kTabsDimensions, DimensionTabs(), Shade);
    SaveTabSet(Report, kTabsDetail8, DetailTabs8(), Shade);
    SaveTabSet(Report, kTabsDetail9, DetailTabs9(), Shade);
    SaveTabSet(Report, kTabsDetail12, DetailTabs12(), Shade);
}

void SaveBodyFonts(report::TBaseReport& Report)
{
    // Each slot is saved from the font as it stands, so bold is set and cleared around slot 4; the
    // report is left on the Arial 8 small font.
    Report.SetFont(kReportFont, 9);
    Report.SaveFont(kFontBody);
    Report.SetBold(true);
    Report.SaveFont(kFontBodyBold);
    Report.SetBold(false);
    Report.SetFont(kReportFont, 8);
    Report.SaveFont(kFontSmall);
}

const std::string kEmptyCells(18, '\t');

void PrintSpacerRow(report::TBaseReport& Report, double PointSize)
{
    // The pushed font is popped at the end. ResetLineHeight after each font change makes the
    // spacer line PointSize tall and gives the following lines their own height again.
    Report.PushFont();
    Report.SetFont(kReportFont, PointSize);
    Report.ResetLineHeight();
    // One empty PrintTab per tab draws every cell's box and shade.
    for (int i = 0; i < Report.TabCount(); ++i)
        Report.PrintTab("");
    Report.NewLine();
    Report.PopFont();
    Report.ResetLineHeight();
}

void PrintBoxRule(report::TBaseReport& Report)
{
    Report.FinishTabBox(1);
}

const std::string kDotLeader = " " + std::string(68, '.');

std::string FitToTab(const report::TBaseReport& Report, const std::string& Text, int Tab, bool Ellipsis)
{
    // Outside the set there is no cell to measure, so Text comes back whole.
    if (Tab < 1 || Tab > Report.TabCount())
        return Text;
    const double room = Report.TabTextEnd(Tab) - Report.TabTextStart(Tab);
    if (Report.TextWidth(Text) <= room)
        return Text;
    const std::string mark = Ellipsis ? "\x85" : "";   // cp1252 horizontal ellipsis
    std::string cell = Text;
    // Drops one character at a time from the end until the text plus the mark fits.
    while (!cell.empty() && Report.TextWidth(cell + mark) > room)
        cell.pop_back();
    // Blanks left at the cut are dropped so the mark follows the last word; this only narrows the
    // text, so it still fits.
    while (Ellipsis && !cell.empty() && cell.back() == ' ')
        cell.pop_back();
    // When nothing of the text is left and even the mark alone is too wide, the result is empty
    // rather than an overflowing mark.
    return !cell.empty() || Report.TextWidth(mark) <= room ? cell + mark : cell;
}

std::string LeaderCell(const report::TBaseReport& Report, const std::string& Label, int Tab)
{
    // There is no ellipsis here: the leader's dots are cut where the cell ends, so a long leader
    // reaches the cell's inner edge.
    return FitToTab(Report, Label + kDotLeader, Tab);
}

PageKindTable EstimatePageKinds(bool Contents)
{
    const std::string est = "Form EST-1/";
    // Fifteen rows indexed by page-kind code. The third value is areaLabel: only codes 2, 10, 12
    // and 13 put the area number first when areas break pages. Every row keeps footer true.
    PageKindTable t(15);
    t[0] = {"", kNoCounter, false, est};
    t[1] = {"Cover Page", kNoCounter, false, est};
    t[2] = {"Page: ", kCounterBody, true, est};
    t[3] = {Contents ? "Summary" : "Total Page", kNoCounter, false, est};
    t[4] = {"Page: A.", kCounterAddItems, false, est};
    t[5] = {"Page: B.", kCounterExclTrades, false, est};
    t[6] = {"Page: D.", kCounterTrades, false, est};
    t[7] = {"", kNoCounter, false, est};   // not assigned
    t[8] = {"Page: B.", kCounterSalvage, false, est};
    t[9] = {"Page: E.", kCounterNonDeduct, false, est};
    t[10] = {"Page: ", kCounterBody, true, "Form CEST-1/"};
    t[11] = {"Page: ", kCounterSummary, false, "EST. Summary/"};
    t[12] = {"Page: M.", kCounterBody, true, "Form BRKOUTEST-1/"};
    t[13] = {"Page: N.", kCounterBody, true, "Form NEST-1/"};
    t[14] = {"Page: ", kCounterDimSummary, false, "UOM Summary/"};
    return t;
}

std::string PageKindLabel(const PageKindRow& Row, const std::vector<int>& Counters, bool AreaBreaks,
                          int AreaNumber)
{
    // A row without a counter, or with a counter past the end of the vector, prints its label
    // alone.
    if (Row.counter == kNoCounter || Row.counter >= int(Counters.size()))
        return Row.label;
    std::string label = Row.label;
    if (Row.areaLabel && AreaBreaks)
        label += std::to_string(AreaNumber) + ".";
    // Example: label "Page: ", areaLabel on, AreaBreaks on, area 3 and counter 5 give "Page: 3.5".
    return label + std::to_string(Counters[std::size_t(Row.counter)]);
}

void PrintPageKindFooter(report::TBaseReport& Report, const PageKindTable& Table, int Kind,
                         std::vector<int>& Counters, bool AreaBreaks, int AreaNumber)
{
    if (Kind < 0 || Kind >= int(Table.size()))
        return;
    const PageKindRow& row = Table[std::size_t(Kind)];
    if (!row.footer)
        return;
    PrintClaimPageFooter(Report, PageKindLabel(row, Counters, AreaBreaks, AreaNumber),
                         row.formId + GetVersionText());
    // The counter moves on only after its number has printed, so the next page of the kind shows
    // the next number. A counter past the end of the vector is left alone, just as PageKindLabel
    // ignored it.
    if (row.counter != kNoCounter && row.counter < int(Counters.size()))
        ++Counters[std::size_t(row.counter)];
}

void StartSectionPage(report::TBaseReport& Report, bool PageIsEmpty)
{
    if (!PageIsEmpty)
        Report.NewPage();
}

int LinesLeftCounted(const report::TBaseReport& Report)
{
    // One is added for the current line, which the sections count as usable.
    return Report.LinesLeft() + 1;
}

void SetHeaderNotes(report::TMemoBuf& Notes, report::TBaseReport& Report, const std::string& Text)
{
    Notes.SetBaseReport(&Report);
    Notes.SetPrintStart(Report.MarginLeft() + 0.2);
    Notes.SetPrintEnd(Report.PageWidth() - (Report.MarginRight() + 0.05));
    Notes.SetText(Text);
}

int AreaHeaderLines(report::TBaseReport& Report, std::span<report::TMemoBuf> GroupNotes, int Groups,
                    bool GroupNotesOn, int AreaNoteLines)
{
    // Example: two groups, the first with 3 note lines and the second with none, plus 2 area note
    // lines. That gives 1, then 1 + 4 and 1 for the groups, 1 for the area and 2 + 1 for its
    // notes: 11 in all.
    int need = 1;
    for (int n = 1; n <= Groups; ++n) {
        ++need;
        // Reads GroupNotes[0] to GroupNotes[Groups - 1], so the span must hold at least Groups
        // buffers.
        report::TMemoBuf& notes = GroupNotes[std::size_t(n - 1)];
        notes.SetBaseReport(&Report);
        // Group notes count only when they print. Each buffer is bound to Report first so
        // MemoLines measures it against this report.
        const int lines = GroupNotesOn ? Report.MemoLines(notes) : 0;
        if (lines > 0)
            need += lines + 1;
    }
    ++need;
    if (AreaNoteLines > 0)
        need += AreaNoteLines + 1;
    return need;
}

std::string MoneyCell(double Value, MoneyStyle Style, bool EmptyWhenZero)
{
    // Blank and Line ignore Value entirely.
    switch (Style) {
    case MoneyStyle::Blank:
        return {};
    case MoneyStyle::Line:
        return kMoneyLine;
    case MoneyStyle::Amount:
        break;
    }
    // Only an exact zero counts as empty here.
    if (EmptyWhenZero && Value == 0)
        return {};
    return report::formatNumber("%m", Value);
}

std::string DeductionCell(double Value)
{
    // The magnitude is negated so "%m" shows the value as a deduction even when Value is already
    // negative.
    return report::formatNumber("%m", -std::fabs(Value));
}

}  // namespace estimateprint
