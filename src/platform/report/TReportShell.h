// Report shells: a report body driven by events. A shell walks its groups (for a master shell:
// its master rows), and for each one may run a detail shell over that row's detail rows. The
// shell hooks the pages it prints on, so its page events frame every one of them.
//
// Order of one Execute:
//   ReportBefore, PageBefore (the page it starts on), ReportHeader, BodyBefore;
//   for each group:
//     GroupBeforeFirst (first group only), GroupBefore, DetailBefore,
//     row section check, RowPrint (the master row),
//     the detail shell: BodyBefore; then while valid: RowBefore (Valid), row section check,
//       RowPrint, RowAfter (Valid); then BodyFooter, BodyAfter,
//     group footer section check, GroupFooter, GroupAfter (Valid: another group follows);
//   after the last group GroupAfterLast; body footer section check, BodyFooter, BodyAfter,
//   ReportAfter, and PageFooter of the last page.
// Every page that ends while the shell runs gets PageFooter before the job's page footer;
// every page it starts gets PageBefore after the job's page header, and, when Reprint is on and
// a master row's details are printing, that master row again (RowPrint with Reprinting()).
//
// A section check selects the section's saved tab set and font slot (when given) and starts a
// new page when fewer than its minimum lines or inches are left from the current line.
// Valid starts true for RowBefore and RowAfter and false for GroupAfter; a detail shell with
// neither RowBefore nor RowAfter prints one row. Events run on the job's thread; exceptions
// from them propagate out of Execute after the page hooks are removed.
#pragma once

#include "platform/report/TBaseReport.h"

#include <functional>

namespace report {

struct ShellSection {
    int tabSet = 0;          // saved tab set to select, 0 none
    int fontSlot = 0;        // saved font to select, 0 none
    int minLines = 0;        // lines that must be left, current line included
    double minHeight = 0;    // inches that must be left below the current line's top
};

// Where a page footer prints: from `top` inches below the page top to `bottom` inches above the
// page bottom; both 0 keep the section as it is.
struct FooterSection {
    double top = 0;
    double bottom = 0;
};

class TReportShell {
public:
    using Event = std::function<void(TBaseReport &Report, TReportShell &Shell)>;
    using ValidEvent = std::function<void(TBaseReport &Report, TReportShell &Shell, bool &Valid)>;

    TReportShell() = default;
    TReportShell(const TReportShell &) = delete;
    TReportShell &operator=(const TReportShell &) = delete;
    virtual ~TReportShell() = default;

    Event ReportBefore, ReportHeader, BodyBefore, BodyFooter, BodyAfter, ReportAfter;
    Event PageBefore, PageFooter;
    Event GroupBeforeFirst, GroupBefore, DetailBefore, GroupFooter, GroupAfterLast;
    ValidEvent RowBefore, RowPrint, RowAfter, GroupAfter;

    ShellSection RowSection;
    ShellSection GroupFooterSection;
    ShellSection BodyFooterSection;
    FooterSection PageFooterSection;
    // Print the master row again at the top of a page on which its details go on.
    bool Reprint = false;
    // Run for each master row; not owned.
    TReportShell *DetailShell = nullptr;

    // True while RowPrint runs to repeat the master row at the top of a page.
    bool Reprinting() const { return m_reprinting; }
    // 1-based number of the current group (master row), and of the current detail row.
    int GroupNumber() const { return m_group; }
    int RowNumber() const { return m_row; }

    void Execute(TBaseReport &report);

private:
    void runDetail(TBaseReport &report);
    void checkSection(TBaseReport &report, const ShellSection &section);
    void pageStarted(TBaseReport &report);
    void pageEnded(TBaseReport &report);

    bool m_reprinting = false;
    bool m_detailsPrinting = false;
    int m_group = 0;
    int m_row = 0;
};

// A shell whose groups are master rows, each followed by its DetailShell's rows.
class TMasterShell : public TReportShell {};
// A shell run by a master shell for each master row.
class TDetailShell : public TReportShell {};

}  // namespace report
