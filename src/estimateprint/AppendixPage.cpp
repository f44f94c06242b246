/*
 * Lays out the appendix pages. AppendixPage prints a layout's titles, header row and row tabs,
 * breaks onto continued pages, and tells whether a page holds nothing past its heading.
 * SummaryTree and ConnectorPen draw the connector lines of an indented area/group list. The
 * summary functions print that list, its captions and its total row inside a boxed frame.
 * HookSummaryBreaks links them: a break closes the frame, and the continued page gets a spacer and
 * restarts the tree's lines at its top.
 */
#include "estimateprint/AppendixPage.h"

#include "estimateprint/AppendixFields.h"

#include <algorithm>
#include <cmath>

namespace estimateprint {

using report::Justify;

namespace {
constexpr double kEps = 1e-6;
}

// Each cell gets top, bottom and shading, and only the first and last cells get a side line, so
// the row reads as one box; a one-cell set gets all four lines.
TabSetSpec BoxedShaded(TabSetSpec Set)
{
    for (std::size_t i = 0; i < Set.size(); ++i) {
        int box = report::BOXLINETOP | report::BOXLINEBOTTOM;
        if (i == 0)
            box |= report::BOXLINELEFT;
        if (i + 1 == Set.size())
            box |= report::BOXLINERIGHT;
        Set[i].box = box;
        Set[i].shaded = true;
    }
    return Set;
}

void AddAmountTabs(TabSetSpec& Set, int Count, double Width, int Box, bool Shaded, int Margin)
{
    for (int i = 0; i < Count; ++i)
        Set.push_back(TabSpec{Width, Justify::Right, Box, Margin, Shaded});
}

std::vector<std::string> AmountCaptions(bool Fmv)
{
    if (Fmv)
        return {"RCV", "ADJ", "FMV"};
    return {"RCV", "DEP", "ACV"};
}

// --- The page -------------------------------------------------------------------------------

AppendixPage::AppendixPage(report::TBaseReport& Report, AppendixLayout Layout, int Shade)
    : m_report(Report), m_layout(std::move(Layout)), m_shade(Shade)
{
}

std::string AppendixPage::TitleLine(std::size_t Index, bool Continued) const
{
    const std::string& line = m_layout.titles.at(Index);
    // Only the last title line gets the suffix, and only on continued pages; a bad Index throws
    // from at().
    return Continued && Index + 1 == m_layout.titles.size() ? line + " (Continued)" : line;
}

void AppendixPage::Start(bool PageIsEmpty)
{
    StartSectionPage(m_report, PageIsEmpty);
    PrintHeading(false);
}

void AppendixPage::PrintHeading(bool Continued)
{
    report::TBaseReport& r = m_report;
    const AppendixLayout& l = m_layout;
    // With boldFirst the header tabs and bold are set before the title; otherwise the tabs come
    // after it, with headerBold.
    if (l.boldFirst) {
        r.SetBold(true);
        ApplyTabSet(r, l.headerTabs, m_shade);
    }
    if (l.fontSizeFirst > 0)
        r.SetFont(l.fontName, l.fontSizeFirst);
    r.Home();
    for (int i = 0; i < l.linesBeforeTitle; ++i)
        r.NewLine();

    r.PushFont();
    r.SetFont(l.fontName, l.titleSize);
    r.SetBold(true);
    for (std::size_t i = 0; i < l.titles.size(); ++i) {
        if (i > 0)
            r.NewLine();
        // Centred on half the page width, not between the margins as PrintClosingNote does.
        r.PrintCenter(TitleLine(i, Continued), r.PageWidth() / 2);
    }
    if (OnTitle)
        OnTitle(l.pageKind);
    // The lines after the title count from its foot: the title's line is as tall as its font.
    const double titleBottom = r.LineBottom();
    r.SetBold(false);
    r.PopFont();
    // Puts the restored row font's line so that it ends at the title's foot, so the next NewLine
    // starts right below the title.
    r.SetLineTop(titleBottom - r.LineHeight());
    for (int i = 0; i < l.linesAfterTitle; ++i)
        r.NewLine();

    if (!l.boldFirst) {
        ApplyTabSet(r, l.headerTabs, m_shade);
        r.SetBold(l.headerBold);
    }
    for (const std::string& cell : l.headerCells)
        r.PrintTab(cell);
    for (int i = 0; i < l.linesAfterHeader; ++i)
        r.NewLine();

    ApplyTabSet(r, l.rowTabs, m_shade);
    r.SetFont(l.fontName, l.rowFontSize);
    r.SetBold(l.rowsBold);
    // Empty cells in every tab draw blank boxed rows under the header.
    for (int i = 0; i < l.emptyRowsAfterHeader; ++i) {
        for (int t = 0; t < r.TabCount(); ++t)
            r.PrintTab("");
        r.NewLine();
    }
    m_headingPage = r.CurrentPage();
    m_headingBottom = r.LineTop();
}

void AppendixPage::Break()
{
    if (BeforeBreak)
        BeforeBreak();
    // The row font and weight carry over to the new page.
    const report::FontSpec font = m_report.Font();
    m_report.NewPage();
    PrintHeading(true);
    m_report.SetFontSpec(font);
    ++m_breaks;
    if (AfterContinued)
        AfterContinued();
    // Recorded after AfterContinued, so whatever that hook prints counts as heading and
    // OnlyHeading stays true until a row follows.
    m_headingPage = m_report.CurrentPage();
    m_headingBottom = m_report.LineTop();
}

int AppendixPage::LinesLeft() const
{
    return LinesLeftCounted(m_report);
}

bool AppendixPage::OnlyHeading() const
{
    return m_report.CurrentPage() == m_headingPage && m_report.LineTop() <= m_headingBottom + kEps;
}

int AppendixPage::MakeRoom(int Need)
{
    if (LinesLeft() >= Need)
        return Need;
    // A page holding only its heading is not broken again, which would repeat heading-only pages;
    // example: Need 5 with 3 lines left returns 3, and with none left returns 1.
    if (!OnlyHeading())
        Break();
    return std::max(1, std::min(Need, LinesLeft()));
}

void PrintTotalCells(report::TBaseReport& Report, const TabSetSpec& Tabs, int Shade,
                     const std::vector<std::string>& Cells)
{
    // Leaves the cursor on the row; callers begin the next line.
    Report.SetBold(true);
    ApplyTabSet(Report, Tabs, Shade);
    for (const std::string& cell : Cells)
        Report.PrintTab(cell);
    Report.SetBold(false);
}

void PrintClosingNote(report::TBaseReport& Report, double PointSize, const std::vector<std::string>& Lines,
                      const std::string& FontName)
{
    Report.SetFont(FontName, PointSize);
    Report.SetBold(true);
    Report.NewLine();
    Report.NewLine();
    const double middle = Report.MarginLeft() + PrintableWidth(Report) / 2;
    for (const std::string& line : Lines) {
        Report.PrintCenter(line, middle);
        Report.NewLine();
    }
    Report.SetBold(false);
}

// --- The summary tree -----------------------------------------------------------------------

int SummaryTree::ClampLevel(int Level)
{
    return std::clamp(Level, 1, kLevels);
}

SummaryTree::Row SummaryTree::Begin(double X0, double LineTop, double LH, int Level, bool IsGroup)
{
    Row r;
    r.level = ClampLevel(Level);
    const std::size_t l = std::size_t(r.level);
    if (IsGroup)
        m_groupSeen = true;
    // The first row at a level takes its own top; each later one takes the previous row's top at
    // that level, so its vertical reaches only up to that sibling.
    m_top[l] = m_top[l] == 0 ? LineTop : m_last[l];
    m_x[l] = X0 + kIndent * r.level;
    m_last[l] = LineTop;
    r.tickX = X0 + kIndent * (r.level + 2);
    r.textX = X0 + 0.05 + kIndent * (r.level + 2);
    r.midY = LineTop + LH * 2 / 3;
    return r;
}

void SummaryTree::Connect(report::TBaseReport& Report, const Row& R, double LH)
{
    const std::size_t l = std::size_t(R.level);
    double topTo = m_top[l];
    // On the row after a group, a level 2 or deeper line climbs to the parent level's last
    // midline, or is not drawn when that level has no row yet.
    if (m_afterGroup) {
        if (R.level >= 2)
            topTo = m_last[l - 1] == 0 ? 0 : m_last[l - 1] + LH * 2 / 3;
        else
            topTo = m_top[l] + LH * 2 / 3;
        m_afterGroup = false;
    }
    Report.Line(R.tickX, R.midY, m_x[l], R.midY);
    if (topTo > 0)
        Report.Line(m_x[l], R.midY, m_x[l], topTo);
    // A group row sets m_groupSeen in Begin, and its own Connect turns that into m_afterGroup for
    // the following row.
    if (m_groupSeen) {
        m_afterGroup = true;
        m_groupSeen = false;
    }
}

void SummaryTree::Hang(report::TBaseReport& Report, int Level, double TickX, double MidY, double TopTo)
{
    const double x = X(Level);
    // A level with no x yet gets no lines.
    if (x == 0)
        return;
    Report.Line(TickX, MidY, x, MidY);
    if (TopTo > 0)
        Report.Line(x, MidY, x, TopTo);
}

void SummaryTree::Restart(double Top)
{
    // Only levels in use move to the new page's top, so their verticals do not reach up to
    // positions on the previous page.
    for (std::size_t l = 1; l < m_top.size(); ++l)
        if (m_top[l] > 0)
            m_top[l] = m_last[l] = Top;
}

void SummaryTree::SetAllLastY(double Y)
{
    for (std::size_t l = 1; l < m_last.size(); ++l)
        m_last[l] = Y;
}

// The saved pen comes back through Restore or the destructor, whichever comes first.
ConnectorPen::ConnectorPen(report::TBaseReport& Report) : m_report(Report), m_saved(Report.Pen())
{
    Report.SetPenColor(0x000000);
    Report.SetPenStyle(report::PenStyle::Solid);
    Report.SetPenMode(report::PenMode::Copy);
    Report.SetPenWidth(2);
}

ConnectorPen::~ConnectorPen()
{
    Restore();
}

void ConnectorPen::Restore()
{
    // Restores once, so the destructor does not overwrite a pen set after an explicit Restore.
    if (m_restored)
        return;
    m_report.SetPenSpec(m_saved);
    m_restored = true;
}

// --- The summary page -----------------------------------------------------------------------

TabSetSpec SummaryRowTabs(const SummaryStyle& Style, bool Shaded)
{
    TabSetSpec set{TabSpec{kRest, Justify::Left, report::BOXLINELEFT, 5, Shaded}};
    AddAmountTabs(set, int(Style.amountCaptions.size()), Style.amountWidth, report::BOXLINELEFT, Shaded);
    set.back().box = report::BOXLINELEFT | report::BOXLINERIGHT;
    return set;
}

AppendixLayout AreaSummaryLayout(const std::string& Title, int PageKind, const SummaryStyle& Style)
{
    AppendixLayout l;
    l.titles = {Title};
    l.pageKind = PageKind;
    l.fontName = Style.fontName;
    l.boldFirst = true;
    l.linesAfterTitle = 2;
    TabSetSpec header{TabSpec{kRest, Justify::Center, 0, 5, true}};
    for (std::size_t i = 0; i < Style.amountCaptions.size(); ++i)
        header.push_back(TabSpec{Style.amountWidth, Justify::Center, 0, 5, true});
    l.headerTabs = BoxedShaded(header);
    l.headerCells = {"AREA/GROUP DESCRIPTION"};
    l.headerCells.insert(l.headerCells.end(), Style.amountCaptions.begin(), Style.amountCaptions.end());
    l.linesAfterHeader = 1;
    l.rowTabs = SummaryRowTabs(Style, false);
    return l;
}

void CloseSummaryFrame(report::TBaseReport& Report, const SummaryStyle& Style)
{
    Report.PushFont();
    // A 4-point row of empty cells carries the side lines down a little before FinishTabBox closes
    // the frame.
    Report.SetFont(Style.fontName, 4);
    Report.ResetLineHeight();
    for (int i = 0; i < Report.TabCount(); ++i)
        Report.PrintTab("");
    Report.NewLine();
    Report.PopFont();
    Report.FinishTabBox(1);
}

namespace {
void spacer(report::TBaseReport& Report, const SummaryStyle& Style)
{
    Report.PushFont();
    Report.SetFont(Style.fontName, 4);
    for (int i = 0; i < Report.TabCount(); ++i)
        Report.PrintTab("");
    Report.NewLine();
    Report.PopFont();
}
}  // namespace

void HookSummaryBreaks(AppendixPage& Page, SummaryTree& Tree, const SummaryStyle& Style)
{
    report::TBaseReport& r = Page.Report();
    // Style is copied into the hooks, while the report and Tree are captured by reference and must
    // outlive the page's breaks; the spacer prints before Restart, so the tree starts below it.
    Page.BeforeBreak = [&r, Style] { CloseSummaryFrame(r, Style); };
    Page.AfterContinued = [&r, &Tree, Style] {
        spacer(r, Style);
        Tree.Restart(r.LineTop());
    };
}

void PrintSummaryCaption(report::TBaseReport& Report, const SummaryStyle& Style, const std::string& Caption)
{
    spacer(Report, Style);
    Report.SetBold(true);
    Report.PrintTab(Caption);
    for (std::size_t i = 0; i < Style.amountCaptions.size(); ++i)
        Report.PrintTab("");
    Report.NewLine();
    Report.SetBold(false);
}

std::vector<double> PrintSummaryTreeRows(AppendixPage& Page, SummaryTree& Tree, const SummaryStyle& Style,
                                         db::TTable& Areas, const std::function<std::vector<double>(int)>& Amounts)
{
    report::TBaseReport& r = Page.Report();
    std::vector<double> sums(Style.amountCaptions.size(), 0.0);
    for (Areas.First(); !Areas.Eof(); Areas.Next()) {
        // Breaks before the row when fewer than Style.breakBelow lines are left; the hooks then
        // close and reopen the frame.
        Page.MakeRoom(Style.breakBelow);
        const bool group = fieldFlag(Areas, "IsGroup");
        const int level = fieldNumber(Areas, "Level");
        const std::vector<double> amounts = Amounts(fieldNumber(Areas, "UniqueTransaction"));
        const double lh = r.LineHeight();
        const SummaryTree::Row row = Tree.Begin(r.MarginLeft(), r.LineTop(), lh, level, group);
        r.SetBold(group);
        // The description is drawn at the indented x; the empty tab only steps past the
        // description column.
        r.PrintLeft(fieldString(Areas, "Description"), row.textX);
        r.PrintTab("");
        for (std::size_t i = 0; i < sums.size(); ++i)
            r.PrintTab(MoneyCell(i < amounts.size() ? amounts[i] : 0));
        r.SetBold(false);
        Tree.Connect(r, row, lh);
        r.NewLine();
        // Only rows that SummaryTree::TopLevel accepts add to the returned sums.
        if (SummaryTree::TopLevel(level))
            for (std::size_t i = 0; i < sums.size() && i < amounts.size(); ++i)
                sums[i] += amounts[i];
    }
    return sums;
}

void PrintSummaryTotalRow(report::TBaseReport& Report, const SummaryStyle& Style, int Shade,
                          const std::vector<std::string>& Cells)
{
    // Closes the rows' frame, then the shaded total row gets its own box, closed after its line.
    CloseSummaryFrame(Report, Style);
    PrintTotalCells(Report, SummaryRowTabs(Style, true), Shade, Cells);
    Report.NewLine();
    Report.FinishTabBox(1);
}

}  // namespace estimateprint
