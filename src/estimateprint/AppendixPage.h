// The appendix page of the estimate prints (building and contractor alike): a centred title
// with " (Continued)" on the pages it carries over to, a boxed and shaded column header row,
// rows that check the lines left before they print, and a boxed and shaded total row. What
// differs between the appendices (titles, page kind, header cells and tabs, the lines around
// them, the font family, bold rows) is the AppendixLayout they pass in.
//
// A row never waits for a page it cannot fit on: on a page that holds nothing but its heading
// the row gets the lines that page has and cuts itself to them. UI thread only.
#pragma once

#include "estimateprint/EstimateLayout.h"

#include <array>
#include <functional>
#include <string>
#include <vector>

namespace db {
class TTable;
}

namespace estimateprint {

// Every tab boxed as one row (left, top and bottom on the first; top and bottom between;
// right, top and bottom on the last) and shaded.
TabSetSpec BoxedShaded(TabSetSpec Set);
// Count right-justified amount tabs of Width inches.
void AddAmountTabs(TabSetSpec& Set, int Count, double Width, int Box = 0, bool Shaded = false, int Margin = 5);
// The amount captions of the estimate appendices: "RCV", "DEP", "ACV", or "RCV", "ADJ", "FMV"
// when the fair market value stands for the ACV.
std::vector<std::string> AmountCaptions(bool Fmv);

struct AppendixLayout {
    // One or two lines; the continued heading appends " (Continued)" to the last one.
    std::vector<std::string> titles;
    int pageKind = 0;
    std::string fontName = kReportFont;
    double titleSize = 20;
    // Above zero: the font size selected before the heading starts (its header row prints in it).
    double fontSizeFirst = 0;
    // Bold switched on (and the header tabs set) before the title: the header row prints bold
    // in the font the heading started with.
    bool boldFirst = false;
    int linesBeforeTitle = 0;
    int linesAfterTitle = 2;
    TabSetSpec headerTabs;   // shaded tabs take the appendix's shade
    std::vector<std::string> headerCells;
    bool headerBold = true;
    int linesAfterHeader = 2;
    // Rows of empty cells in the row tabs after the header row, each ended by a new line (the
    // first of them ends the header row when linesAfterHeader is 0).
    int emptyRowsAfterHeader = 0;
    TabSetSpec rowTabs;
    double rowFontSize = 10;
    bool rowsBold = false;
};

class AppendixPage {
public:
    AppendixPage(report::TBaseReport& Report, AppendixLayout Layout, int Shade);

    // The print sets its page kind (and marks its page as used) when a title is printed.
    std::function<void(int PageKind)> OnTitle;
    // Around a page break: before the new page (to close boxes), after the continued heading.
    std::function<void()> BeforeBreak;
    std::function<void()> AfterContinued;

    // A new page unless PageIsEmpty, then the heading.
    void Start(bool PageIsEmpty);
    void PrintHeading(bool Continued);
    // BeforeBreak, a new page, the continued heading, AfterContinued.
    void Break();

    // The title line as printed: the last line gets " (Continued)".
    std::string TitleLine(std::size_t Index, bool Continued) const;
    // Lines left on the page, the current line included.
    int LinesLeft() const;
    // Nothing has been printed below the heading of this page.
    bool OnlyHeading() const;
    // Room for a row of Need lines: when fewer are left, and the page holds more than its
    // heading, the page breaks. Returns Need, or the fewer lines a page holding only its
    // heading offers (at least 1): the row cuts itself to them.
    int MakeRoom(int Need);

    report::TBaseReport& Report() { return m_report; }
    const AppendixLayout& Layout() const { return m_layout; }
    int Shade() const { return m_shade; }
    int Breaks() const { return m_breaks; }

private:
    report::TBaseReport& m_report;
    AppendixLayout m_layout;
    int m_shade;
    int m_breaks = 0;
    int m_headingPage = -1;
    double m_headingBottom = 0;
};

// A bold row of Cells in Tabs on the current line (not ended); bold is switched off again.
void PrintTotalCells(report::TBaseReport& Report, const TabSetSpec& Tabs, int Shade,
                     const std::vector<std::string>& Cells);
// The closing note below an appendix: bold PointSize, two new lines, then each line centred
// on the printable width and ended; bold off.
void PrintClosingNote(report::TBaseReport& Report, double PointSize, const std::vector<std::string>& Lines,
                      const std::string& FontName = kReportFont);

// The indented tree of the area summaries: levels 1 to 20, each with the x of its connector
// (X), where its next connector ends (TopY) and the top of its last row (LastY), all 0 until
// a row of the level prints. Levels outside 1..20 are placed at the nearest of them.
class SummaryTree {
public:
    static constexpr int kLevels = 20;
    static constexpr double kIndent = 0.075;
    static int ClampLevel(int Level);
    // A row without a level (0 or less) stands at the top, like a row of level 1.
    static bool TopLevel(int Level) { return ClampLevel(Level) == 1; }

    struct Row {
        int level = 1;
        double textX = 0;   // where the description prints
        double tickX = 0;   // the tick runs from here back to the level's connector
        double midY = 0;
    };
    // The tree-row steps before printing: a row of Level on the line starting at LineTop.
    Row Begin(double X0, double LineTop, double LH, int Level, bool IsGroup);
    // After printing the row: the tick and the connector up to the row above on its level, or
    // right after a group to that group's tick. A connector to a level no row has set up
    // yet is not drawn.
    void Connect(report::TBaseReport& Report, const Row& R, double LH);
    // A row hung on Level's connector: the tick from TickX at MidY to X[Level], then up to
    // TopTo; nothing when the level has no connector yet or TopTo is 0.
    void Hang(report::TBaseReport& Report, int Level, double TickX, double MidY, double TopTo);
    // After a page break: the open connectors restart at Top.
    void Restart(double Top);

    double& X(int Level) { return m_x[std::size_t(ClampLevel(Level))]; }
    double& TopY(int Level) { return m_top[std::size_t(ClampLevel(Level))]; }
    double& LastY(int Level) { return m_last[std::size_t(ClampLevel(Level))]; }
    void SetAllLastY(double Y);
    // The next row does not follow a group row.
    void ClearGroup() { m_afterGroup = m_groupSeen = false; }

private:
    std::array<double, kLevels + 1> m_x{}, m_top{}, m_last{};
    bool m_afterGroup = false;
    bool m_groupSeen = false;
};

// The pen of the connectors: black, solid, 2 dots wide; the previous pen comes back with the
// object.
class ConnectorPen {
public:
    explicit ConnectorPen(report::TBaseReport& Report);
    ~ConnectorPen();
    ConnectorPen(const ConnectorPen&) = delete;
    ConnectorPen& operator=(const ConnectorPen&) = delete;
    void Restore();

private:
    report::TBaseReport& m_report;
    report::PenSpec m_saved;
    bool m_restored = false;
};

// The area summary page: its layout by amount columns (three for the estimate, one for the
// contractor print), its row tabs (between vertical rules; shaded for the total row), and the
// lines a row needs before the page breaks.
struct SummaryStyle {
    std::vector<std::string> amountCaptions;   // {"RCV", "DEP", "ACV"} or {"ESTIMATE"}
    double amountWidth = 1.0;
    int breakBelow = 5;                         // break when fewer lines are left
    std::string fontName = kReportFont;
};
AppendixLayout AreaSummaryLayout(const std::string& Title, int PageKind, const SummaryStyle& Style);
TabSetSpec SummaryRowTabs(const SummaryStyle& Style, bool Shaded);

// A 4-point spacer row, then the frame of the line closed.
void CloseSummaryFrame(report::TBaseReport& Report, const SummaryStyle& Style);
// The summary's page breaks: the frame closed at the foot, and on the continued page a spacer
// row below the heading with the open connectors restarting there.
void HookSummaryBreaks(AppendixPage& Page, SummaryTree& Tree, const SummaryStyle& Style);
// Under the first heading: a spacer row and the bold caption of the estimate's kind with
// empty amount cells.
void PrintSummaryCaption(report::TBaseReport& Report, const SummaryStyle& Style, const std::string& Caption);
// Every row of Areas (IsGroup, Level, UniqueTransaction, Description) from its first as a
// tree row, group rows bold, each with the amount cells Amounts gives for its id; the page
// breaks when fewer than Style.breakBelow lines are left. Returns the sums of the top-level
// rows' amounts, per column.
std::vector<double> PrintSummaryTreeRows(AppendixPage& Page, SummaryTree& Tree, const SummaryStyle& Style,
                                         db::TTable& Areas, const std::function<std::vector<double>(int)>& Amounts);
// The bold, shaded total row of the summary between its closed frames.
void PrintSummaryTotalRow(report::TBaseReport& Report, const SummaryStyle& Style, int Shade,
                          const std::vector<std::string>& Cells);

}  // namespace estimateprint
