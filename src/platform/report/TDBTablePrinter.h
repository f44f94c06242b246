// A table printer: rows of columns printed from the current line down, with a body header
// (ruled above and below, repeated at the top of every page the table continues on) and a body
// footer. The report layer knows no tables: InitTable and GetNextRow move the caller's row
// source and say whether a row is current, and each column's Text gives the current row's text.
//
// A row is as many lines as its tallest wrapped column; a row that does not fit below the
// current line starts a new page first (unless it is taller than a whole page). Columns that
// bottom-justify print on the row's last line. Exceptions from the events propagate.
#pragma once

#include "platform/report/TBaseReport.h"

#include <functional>
#include <string>
#include <vector>

namespace report {

class TDBTablePrinter;

struct TableColumn {
    double Width = 1;                 // inches
    Justify ColumnJustify = Justify::Left;
    bool BottomJustify = false;
    bool Wrap = false;                // word-wrapped inside the column
    double Inset = 0.05;              // text inset from both sides, inches
    std::function<std::string()> Text;   // the current row's text (cp1252)
    // Run after each row prints, as the column's value is added to its total.
    std::function<void(TDBTablePrinter &)> AddTotal;
};

struct TableBand {
    std::string Text;
    FontSpec Font{"Arial", 10};
    Justify BandJustify = Justify::Left;
    double Inset = 0.05;
    double MinHeight = 0;             // inches; the band is at least this tall
    bool RuleAbove = false;
    bool RuleBelow = false;
};

class TDBTablePrinter {
public:
    using Event = std::function<void(TDBTablePrinter &)>;
    using ValidEvent = std::function<void(TDBTablePrinter &, bool &Valid)>;

    std::vector<TableColumn> Columns;
    FontSpec RowFont{"Arial", 10};
    int PenWidth = 1;                 // rules, in dots
    double Left = NA;                 // the table's left edge; NA: the section's left
    TableBand BodyHeader;
    TableBand BodyFooter;

    // Valid starts true for InitTable and false for GetNextRow.
    ValidEvent InitTable;
    ValidEvent GetNextRow;
    Event BodyFooterBefore;

    double TableWidth() const;
    // The report being printed on, during Execute.
    TBaseReport &Report() const { return *m_report; }

    void Execute(TBaseReport &report);

private:
    void printBand(const TableBand &band);
    void printHeader();
    void printRow();

    TBaseReport *m_report = nullptr;
    double m_left = 0;
};

}  // namespace report
