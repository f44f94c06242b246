// The estimate layout kit: what the estimate prints (building, contents, A.P.S. and the
// contractor variants) lay out the same way, kept beside the print forms so each print passes
// in only what differs. Tab sets as data, the body's font slots, spacer rows, the page-kind
// table with its footer, the fresh-page rule, the lines-left count and the money cells.
//
// Positions are report inches; widths of "rest" tabs take what the set's other tabs leave of
// the printable width. UI thread only.
#pragma once

#include "platform/report/TBaseReport.h"
#include "platform/report/TMemoBuf.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace estimateprint {

// One tab of a set: width in inches (kRest: the printable width less the set's other tabs),
// justification, box lines (BOXLINE* sum), margin in hundredths of an inch, and whether the
// body's shade fills it.
struct TabSpec {
    double width = 0;
    report::Justify justify = report::Justify::Left;
    int box = 0;
    int margin = 2;
    bool shaded = false;
};
inline constexpr double kRest = -1;

using TabSetSpec = std::vector<TabSpec>;

// A set laid out: tab i starts where tab i - 1 ends, the first at Left.
struct PlacedTab {
    double pos = 0;
    TabSpec spec;
};
std::vector<PlacedTab> PlaceTabs(const TabSetSpec& Set, double Left, double Width);
// Clears the report's tabs and sets Set from the left margin across the printable width, the
// shaded tabs with Shade percent.
void ApplyTabSet(report::TBaseReport& Report, const TabSetSpec& Set, int Shade);
// ApplyTabSet, then saved as tab set Number.
void SaveTabSet(report::TBaseReport& Report, int Number, const TabSetSpec& Set, int Shade);
// The printable width: page width less the left and right margins.
double PrintableWidth(const report::TBaseReport& Report);
// PrintTab of Text into tab N (1-based: the cell PrintTab fills next) in a font narrowed half a
// point at a time while Text is wider than the cell's inside; the font is restored after. A
// fixed text sized for Letter keeps to its cell on a narrower sheet.
void PrintTabFitted(report::TBaseReport& Report, int N, const std::string& Text);

// The optional columns of the line-item sets.
struct LineColumns {
    bool trackNumber = false;   // "T #"
    bool marker = false;        // "*": overrides, custom items or the price-list audit
    bool percent = false;       // "%": depreciation percent
};

// The numbered tab sets of the estimate body.
enum : int {
    kTabsAreaHeader = 1,
    kTabsLineItem = 2,
    kTabsAreaTotals = 3,
    kTabsColumnCaptions = 6,
    kTabsDimensions = 7,
    kTabsDetail8 = 8,
    kTabsDetail9 = 9,
    kTabsEstimateTotals = 10,
    kTabsContentsSplit = 11,
    kTabsDetail12 = 12,
    kTabsContentsLine = 13,
};

TabSetSpec AreaHeaderTabs();
// Line items and area totals lines (set 2, and 13 for contents).
TabSetSpec LineItemTabs(bool Contents, const LineColumns& Columns);
// Contents rows with the description split in three (set 11).
TabSetSpec ContentsSplitTabs(const LineColumns& Columns);
// Column captions (set 6): every tab centred and boxed; building Quantity right-justified when
// the T # column is there.
TabSetSpec ColumnCaptionTabs(bool Contents, const LineColumns& Columns);
// Area and group totals (set 3), and the estimate totals lines (set 10: sides only).
TabSetSpec AreaTotalsTabs(const LineColumns& Columns);
TabSetSpec EstimateTotalsTabs(const LineColumns& Columns);
TabSetSpec DimensionTabs();
TabSetSpec DetailTabs8();
TabSetSpec DetailTabs9();
TabSetSpec DetailTabs12();

// Builds and saves the body's sets in the order the body starts with (1, 2, [11, 13], 3, 6,
// 10, 7, 8, 9, 12).
void SaveBodyTabSets(report::TBaseReport& Report, bool Contents, const LineColumns& Columns, int Shade);

// Font slots of the body: 2 Arial 9, 4 Arial 9 bold, 5 Arial 8.
enum : int { kFontBody = 2, kFontBodyBold = 4, kFontSmall = 5 };
inline constexpr const char* kReportFont = "Arial";
void SaveBodyFonts(report::TBaseReport& Report);

// A run of 18 empty tab cells: printed with the current tab set, it draws every cell's box
// and shade and no text.
extern const std::string kEmptyCells;
// A spacer row: one line of Arial PointSize (4 or 2) holding only the current set's empty
// cells, so box lines and shading run on between blocks. Printed on the current line, which
// it ends; the font is restored.
void PrintSpacerRow(report::TBaseReport& Report, double PointSize);

// A box rule: the top lines of the current set's cells drawn on the current line, 1 unit
// wide; it closes the boxes printed above it.
void PrintBoxRule(report::TBaseReport& Report);
// The dot leader of a section label: a blank and 68 periods.
extern const std::string kDotLeader;
// Text cut from its end until it fits the inner width of tab Tab (1-based) of the current set;
// the engine itself draws a text past its cell. With Ellipsis a cut text ends in "..." (one
// character), so the reader sees that more was there.
std::string FitToTab(const report::TBaseReport& Report, const std::string& Text, int Tab, bool Ellipsis = false);
// Label followed by the dot leader, cut at the inner edge of tab Tab.
std::string LeaderCell(const report::TBaseReport& Report, const std::string& Label, int Tab = 1);

// Page kinds: what a footer prints for the kind of page being printed. The counter of a row
// is an index into the print's counters (kNoCounter for none).
inline constexpr int kNoCounter = -1;
struct PageKindRow {
    std::string label;     // "Page: ", "Page: A.", "Cover Page"; the counter follows
    int counter = kNoCounter;
    bool areaLabel = false;   // "Page Break Areas" puts the area number and "." first
    std::string formId;    // "Form EST-1/"; the version text follows
    bool footer = true;    // false: a page of the kind has no footer at all
};
using PageKindTable = std::vector<PageKindRow>;

// The estimate print's table, codes 0 to 14; Contents reads "Summary" for the Total Page.
// Counters: 0 body, 1 additional items, 2 excluded trades, 3 trades, 4 salvage,
// 5 non-deductible, 6 summary, 7 dimension summary.
enum : int {
    kCounterBody = 0, kCounterAddItems, kCounterExclTrades, kCounterTrades, kCounterSalvage,
    kCounterNonDeduct, kCounterSummary, kCounterDimSummary, kCounterCount
};
PageKindTable EstimatePageKinds(bool Contents);

// The label of a kind's footer: Prefix, then (with AreaBreaks on an area kind) the area
// number and ".", then the counter; empty for a kind without a label.
std::string PageKindLabel(const PageKindRow& Row, const std::vector<int>& Counters, bool AreaBreaks,
                          int AreaNumber);
// Prints the footer of kind Kind (label right, form id and version text left) and raises its
// counter by 1. A kind outside the table prints nothing.
void PrintPageKindFooter(report::TBaseReport& Report, const PageKindTable& Table, int Kind,
                         std::vector<int>& Counters, bool AreaBreaks, int AreaNumber);

// The fresh-page rule: a section starts on a new page only when the page already holds
// printed matter.
void StartSectionPage(report::TBaseReport& Report, bool PageIsEmpty);
// Lines left as the sections count them, the current line included.
int LinesLeftCounted(const report::TBaseReport& Report);

// Notes under an area or group heading: Text on Report from 0.2" inside the left margin to
// 0.05" inside the right one.
void SetHeaderNotes(report::TMemoBuf& Notes, report::TBaseReport& Report, const std::string& Text);
// The lines an area header's titles and notes take: one a title (the Groups enclosing groups'
// and the area's own) and each notes block that prints (the groups' GroupNotes when
// GroupNotesOn, the area's AreaNoteLines) with its spacer line. Binds the group notes to Report.
int AreaHeaderLines(report::TBaseReport& Report, std::span<report::TMemoBuf> GroupNotes, int Groups,
                    bool GroupNotesOn, int AreaNoteLines);

// Money cells. "%m" with deductions in brackets; Blank gives "", Line a run of underscores
// for the reader to fill in; EmptyWhenZero leaves 0 empty (the DEP cells).
enum class MoneyStyle { Amount, Blank, Line };
std::string MoneyCell(double Value, MoneyStyle Style = MoneyStyle::Amount, bool EmptyWhenZero = false);
// A deduction: the amount in brackets whatever its sign.
std::string DeductionCell(double Value);
inline constexpr const char* kMoneyLine = "__________";

}  // namespace estimateprint
