/*
 * Prints one estimate item as a block: a bold item row, then the labour, material and equipment
 * rows, a notes row, and up to four extra label/value lines drawn over the description column of
 * the three part rows. The setters only store texts. Setup must be called first, because the print
 * methods draw on the report it gives. Every tab goes through setTab, which moves the columns
 * right of 4 inches to the left and narrows the one that spans 4 inches when the page is narrower
 * than the sheet. StartNewLine and the saved line tops carry the print position from an item to
 * the next item, totals row or rule.
 */
#include "estimateprint/AReportPrint.h"

#include "estimateprint/EstimateLayout.h"
#include "platform/report/TMemoBuf.h"

#include <algorithm>

using report::Justify;

// Keeps only the pointer, which every print method dereferences; StartNewLine is set so the first
// item begins on a new line.
void TAReportPrint::Setup(report::TBaseReport& Report)
{
    m_report = &Report;
    StartNewLine = true;
}

// Empties every stored text, so a row not set again prints blank cells; StartNewLine and the saved
// line tops are kept.
void TAReportPrint::Clear()
{
    m_quality.clear();
    m_description.clear();
    m_item = m_labor = m_material = m_equipment = Row{};
    m_notes.clear();
    m_totals = {};
    m_extra = {};
}

void TAReportPrint::SetItemRow(std::string Quality, std::string Description, std::string UnitCost,
                               std::string RCV, std::string DEP, std::string ACV)
{
    m_quality = std::move(Quality);
    m_description = std::move(Description);
    m_item = {std::move(UnitCost), std::move(RCV), std::move(DEP), std::move(ACV)};
}

void TAReportPrint::SetLaborRow(std::string UnitCost, std::string RCV, std::string DEP, std::string ACV)
{
    m_labor = {std::move(UnitCost), std::move(RCV), std::move(DEP), std::move(ACV)};
}

void TAReportPrint::SetMaterialRow(std::string UnitCost, std::string RCV, std::string DEP, std::string ACV)
{
    m_material = {std::move(UnitCost), std::move(RCV), std::move(DEP), std::move(ACV)};
}

void TAReportPrint::SetEquipmentRow(std::string UnitCost, std::string RCV, std::string DEP, std::string ACV)
{
    m_equipment = {std::move(UnitCost), std::move(RCV), std::move(DEP), std::move(ACV)};
}

void TAReportPrint::SetNotes(std::string Text)
{
    m_notes = std::move(Text);
}

void TAReportPrint::SetTotalsRow(std::string Label, std::string RCV, std::string DEP, std::string ACV)
{
    m_totals = {std::move(Label), std::move(RCV), std::move(DEP), std::move(ACV)};
}

void TAReportPrint::SetExtra(int Index, std::string Label, std::string Value)
{
    // An index outside 0..3 is ignored.
    if (Index >= 0 && Index < 4)
        m_extra[std::size_t(Index)] = {std::move(Label), std::move(Value)};
}

void TAReportPrint::setColumn(int Index, Justify Justify, int Box, int Margin, int Shade)
{
    setTab(kColumnLeft[std::size_t(Index)], Justify, kColumnWidth[std::size_t(Index)], Margin, Box, Shade);
}

double TAReportPrint::narrower() const
{
    // The sheet's own width decides, not the margins: the columns keep to the page's edges.
    const double right = kColumnLeft.back() + kColumnWidth.back();
    // Example: right is 7.2 + 0.8 = 8.0; an 8.5-inch page leaves 8.5 - 0.5 = 8.0 and gives 0, an
    // 8.27-inch page leaves 7.77 and gives 0.23.
    return std::max(0.0, right - (m_report->PageWidth() - kColumnLeft.front()));
}

void TAReportPrint::setTab(double Left, Justify Justify, double Width, int Margin, int Box, int Shade, double At)
{
    // Example with 0.23 to give: the description column (1.25, 2.95) spans 4.0 and becomes 2.72
    // wide, unit cost moves from 4.9 to 4.67, and ACV ends at 7.77, half an inch from the edge;
    // the quality column stays.
    const double give = narrower();
    if (Left >= At)
        Left -= give;
    else if (Left + Width > At)
        Width -= give;
    m_report->SetTab(Left, Justify, Width, Margin, Box, Shade);
}

void TAReportPrint::PrintColumnHeader(bool WithTop)
{
    report::TBaseReport& r = *m_report;
    r.NewLine();
    r.ClearTabs();
    r.SetFont(estimateprint::kReportFont, 8);
    r.SetBold(true);
    r.SetLineHeight(kCaptionHeight);
    for (int i = 0; i < 7; ++i)
        setColumn(i, Justify::Center, WithTop ? 7 : 3, 0, 0);
    // The third column is blank here because it carries the part names in the rows below.
    for (const char* caption : {"Quality", "Description", "", "Unit Cost", "RCV", "DEP", "ACV"})
        r.PrintTab(caption);
    r.SetBold(false);
}

double TAReportPrint::Height(int Count)
{
    if (Count <= 0)
        return 1;
    if (Count == 1)
        return 2.03;
    // Example: 3 items take 3.18 + 1.35 = 4.53 inches.
    return 3.18 + 1.35 * (Count - 2);
}

void TAReportPrint::printComponent(const char* Name, const Row& Values, int DescriptionBox)
{
    report::TBaseReport& r = *m_report;
    r.ClearTabs();
    nextRow(kComponentHeight);
    setColumn(0, Justify::Center, 1, kTabMargin, 0);
    setColumn(1, Justify::Center, DescriptionBox, kTabMargin, 0);
    setColumn(2, Justify::Left, 9, kTabMargin, 0);
    for (int i = 3; i < 6; ++i)
        setColumn(i, Justify::Right, 9, kTabMargin, 0);
    setColumn(6, Justify::Right, 11, kTabMargin, 0);
    r.SetBold(false);
    // Quality and description stay blank; the part name goes in the third column.
    for (const std::string& t : {std::string(), std::string(), std::string(Name), Values.unitCost, Values.rcv,
                                 Values.dep, Values.acv})
        r.PrintTab(t);
}

// The rows of an item stack, each below the one before whatever its height: the report's new
// line moves by the height set, so the line is begun at the height of the row above.
void TAReportPrint::nextRow(double Height)
{
    m_report->NewLine();
    m_report->SetLineHeight(Height);
}

void TAReportPrint::PrintItem()
{
    report::TBaseReport& r = *m_report;
    r.ClearTabs();
    r.SetFont(estimateprint::kReportFont, 8);
    // Right after an item, the row starts at the line top saved after that item's notes instead of
    // beginning a new line.
    if (StartNewLine) {
        nextRow(kItemHeight);
    } else {
        r.SetLineHeight(kItemHeight);
        r.SetLineTop(m_lastLineTop);
    }
    setColumn(0, Justify::Center, 5, kTabMargin, 0);
    setColumn(1, Justify::Left, 13, kTabMargin, 7);
    setColumn(2, Justify::Left, 13, kTabMargin, 7);
    for (int i = 3; i < 6; ++i)
        setColumn(i, Justify::Right, 13, kTabMargin, 7);
    setColumn(6, Justify::Right, 15, kTabMargin, 7);
    r.SetBold(true);
    for (const std::string& t : {m_quality, m_description, std::string(), m_item.unitCost, m_item.rcv, m_item.dep,
                                 m_item.acv})
        r.PrintTab(t);

    printComponent("Labor", m_labor, 1);
    // Taken after the labor row, so the extra lines start at its top; four lines of 0.195 make
    // 0.78, the height of the three 0.26 part rows.
    m_extraTop = r.LineTop();
    printComponent("Material", m_material, 1);
    printComponent("Equipment", m_equipment, 9);

    r.ClearTabs();
    nextRow(kNotesHeight);
    setTab(kColumnLeft[0], Justify::Center, 0.75, kTabMargin, 1, 0);
    setTab(1.25, Justify::Center, 6.75, kTabMargin, 3, 0);
    r.SetBold(false);
    report::TMemoBuf memo;
    memo.SetText(m_notes);
    // The memo's limits come from the notes tab just set, before the empty cells draw its boxes.
    memo.SetPrintStart(r.TabTextStart(2));
    memo.SetPrintEnd(r.TabTextEnd(2));
    r.PrintTab("");
    r.PrintTab("");
    if (!m_notes.empty()) {
        r.SetLineTop(r.LineTop());
        r.PrintMemo(memo, 0, false);
    }
    // Saved after the memo, so a long note pushes the next item, totals row or rule below its last
    // line.
    m_lastLineTop = r.LineTop();
    m_lastItemBottom = r.LineBottom();

    for (int k = 0; k < 4; ++k) {
        r.ClearTabs();
        r.SetLineHeight(kExtraHeight);
        r.NewLine();
        // Each extra line is placed from the labor row's top, above rows already printed; the
        // cursor is put back below the notes afterwards.
        r.SetLineTop(m_extraTop + k * kExtraHeight);
        setTab(1.25, Justify::Left, 1.45, kTabMargin, 0, 0);
        setTab(2.7, Justify::Left, 1.5, kTabMargin, 0, 0);
        r.SetBold(false);
        r.PrintTab(m_extra[std::size_t(k)].first);
        r.PrintTab(m_extra[std::size_t(k)].second);
    }
    r.SetLineTop(m_lastLineTop);
    StartNewLine = false;
}

void TAReportPrint::PrintTotalsRow()
{
    report::TBaseReport& r = *m_report;
    r.ClearTabs();
    if (!StartNewLine) {
        r.SetLineHeight(kTotalsHeight);
        // Right after an item, the totals start 0.2 inch above the bottom of its notes line;
        // otherwise they print on the current line.
        r.SetLineTop(m_lastItemBottom - 0.2);
    }
    // The last cell ends at 8.0, like the ACV column.
    setTab(0.5, Justify::Left, 5.1, kTabMargin, 13, 15);
    setTab(5.6, Justify::Right, 0.8, kTabMargin, 13, 15);
    setTab(6.4, Justify::Right, 0.8, kTabMargin, 13, 15);
    setTab(7.2, Justify::Right, 0.8, kTabMargin, 15, 15);
    r.SetFont(estimateprint::kReportFont, 8);
    r.SetBold(true);
    for (const std::string& t : m_totals)
        r.PrintTab(t);
    r.SetBold(false);
    StartNewLine = true;
}

void TAReportPrint::PrintRule()
{
    report::TBaseReport& r = *m_report;
    // Height, font and tabs are saved and restored, so the rule leaves the caller's row settings
    // as they were.
    const double height = r.LineHeight();
    r.PushFont();
    r.PushTabs();
    r.ClearTabs();
    r.SetLineHeight(0.01);
    r.SetFontSize(1);
    // Under the last row drawn: the notes row's box (three part rows under the labor row's
    // top), or the notes' last line when they run below it, so that the side rules end on it.
    r.SetLineTop(std::max(m_lastLineTop, m_extraTop + 3 * kComponentHeight + kNotesHeight));
    // Spans 0.5 to 8.0 like the columns, and narrows with them because it crosses 4.0.
    setTab(0.5, Justify::Center, 7.5, 0, 4, 0);
    r.PrintTab("");
    r.PopFont();
    r.PopTabs();
    r.SetLineHeight(height);
    StartNewLine = true;
}
