#include "platform/report/TDBTablePrinter.h"

#include "platform/report/TMemoBuf.h"

#include <algorithm>

namespace report {

double TDBTablePrinter::TableWidth() const
{
    double w = 0;
    for (const auto &c : Columns)
        w += c.Width;
    return w;
}

void TDBTablePrinter::printBand(const TableBand &band)
{
    TBaseReport &r = *m_report;
    const double right = m_left + TableWidth();
    r.PushFont();
    r.SetFontSpec(band.Font);
    const double lineHeight = std::max(r.LineHeight(), band.MinHeight);
    const double savedHeight = r.LineHeight();
    const LineHeightMethod savedMethod = r.GetLineHeightMethod();
    r.SetLineHeight(lineHeight);
    const PenSpec pen = r.Pen();
    r.SetPenWidth(PenWidth);
    if (band.RuleAbove)
        r.Line(m_left, r.LineTop(), right, r.LineTop());
    switch (band.BandJustify) {
    case Justify::Left:
    case Justify::Block:
        r.PrintLeft(band.Text, m_left + band.Inset);
        break;
    case Justify::Center:
        r.PrintCenter(band.Text, (m_left + right) / 2);
        break;
    case Justify::Right:
        r.PrintRight(band.Text, right - band.Inset);
        break;
    }
    if (band.RuleBelow)
        r.Line(m_left, r.LineBottom(), right, r.LineBottom());
    r.SetPenWidthInches(pen.widthIn);
    r.NewLine();
    if (savedMethod == LineHeightMethod::Font)
        r.ResetLineHeight();
    else
        r.SetLineHeight(savedHeight);
    r.PopFont();
}

void TDBTablePrinter::printHeader()
{
    if (!BodyHeader.Text.empty())
        printBand(BodyHeader);
}

void TDBTablePrinter::printRow()
{
    TBaseReport &r = *m_report;
    r.PushFont();
    r.SetFontSpec(RowFont);
    // Each column's lines for this row.
    std::vector<std::vector<std::string>> cells(Columns.size());
    std::size_t lines = 1;
    for (std::size_t i = 0; i < Columns.size(); ++i) {
        const TableColumn &c = Columns[i];
        const std::string text = c.Text ? c.Text() : std::string();
        if (c.Wrap) {
            TMemoBuf memo;
            memo.SetText(text);
            memo.SetPrintStart(0);
            memo.SetPrintEnd(std::max(0.0, c.Width - 2 * c.Inset));
            bool eol = false;
            while (!memo.Empty())
                cells[i].push_back(r.GetMemoLine(memo, eol));
        } else {
            cells[i].push_back(text);
        }
        lines = std::max(lines, cells[i].size());
    }
    const int pageLines = int((r.SectionBottom() - r.SectionTop()) / std::max(1e-6, r.LineHeight()));
    if (r.LinesLeft() + 1 < int(lines) && int(lines) <= pageLines)
        r.NewPage();
    for (std::size_t line = 0; line < lines; ++line) {
        double x = m_left;
        for (std::size_t i = 0; i < Columns.size(); ++i) {
            const TableColumn &c = Columns[i];
            const std::size_t first = c.BottomJustify ? lines - cells[i].size() : 0;
            if (line >= first && line - first < cells[i].size()) {
                const std::string &text = cells[i][line - first];
                switch (c.ColumnJustify) {
                case Justify::Left:
                case Justify::Block:
                    r.PrintLeft(text, x + c.Inset);
                    break;
                case Justify::Center:
                    r.PrintCenter(text, x + c.Width / 2);
                    break;
                case Justify::Right:
                    r.PrintRight(text, x + c.Width - c.Inset);
                    break;
                }
            }
            x += c.Width;
        }
        r.NewLine();
    }
    r.PopFont();
}

void TDBTablePrinter::Execute(TBaseReport &report)
{
    m_report = &report;
    m_left = Left == NA ? report.SectionLeft() : Left;
    bool valid = true;
    if (InitTable)
        InitTable(*this, valid);
    printHeader();
    // The header repeats at the top of every page the rows continue on.
    const int hook = report.addPageHook([this](TBaseReport &) { printHeader(); }, {});
    try {
        while (valid) {
            printRow();
            for (auto &c : Columns)
                if (c.AddTotal)
                    c.AddTotal(*this);
            valid = false;
            if (GetNextRow)
                GetNextRow(*this, valid);
        }
    } catch (...) {
        report.removePageHook(hook);
        throw;
    }
    report.removePageHook(hook);
    if (BodyFooterBefore)
        BodyFooterBefore(*this);
    if (!BodyFooter.Text.empty())
        printBand(BodyFooter);
}

}  // namespace report
