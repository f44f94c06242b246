#include "platform/report/TReportShell.h"

namespace report {
namespace {

void fire(const TReportShell::Event &event, TBaseReport &report, TReportShell &shell)
{
    if (event)
        event(report, shell);
}

bool fireValid(const TReportShell::ValidEvent &event, TBaseReport &report, TReportShell &shell, bool valid)
{
    if (event)
        event(report, shell, valid);
    return valid;
}

void selectSection(TBaseReport &report, const ShellSection &section)
{
    if (section.tabSet > 0)
        report.RestoreTabs(section.tabSet);
    if (section.fontSlot > 0)
        report.RestoreFont(section.fontSlot);
}

// Removes the page hooks however Execute ends.
class HookGuard {
public:
    HookGuard(TBaseReport &report, int id) : m_report(report), m_id(id) {}
    ~HookGuard() { m_report.removePageHook(m_id); }
    HookGuard(const HookGuard &) = delete;
    HookGuard &operator=(const HookGuard &) = delete;

private:
    TBaseReport &m_report;
    int m_id;
};

}  // namespace

void TReportShell::checkSection(TBaseReport &report, const ShellSection &section)
{
    selectSection(report, section);
    const bool shortOfLines = section.minLines > 0 && report.LinesLeft() + 1 < section.minLines;
    const bool shortOfRoom = section.minHeight > 0 && report.SectionBottom() - report.LineTop() < section.minHeight - 1e-9;
    if (shortOfLines || shortOfRoom) {
        report.NewPage();
        selectSection(report, section);   // the page events may have changed them
    }
}

void TReportShell::pageStarted(TBaseReport &report)
{
    fire(PageBefore, report, *this);
    if (Reprint && m_detailsPrinting && RowPrint) {
        report.PushTabs();
        report.PushFont();
        selectSection(report, RowSection);
        m_reprinting = true;
        try {
            fireValid(RowPrint, report, *this, true);
        } catch (...) {
            m_reprinting = false;
            throw;
        }
        m_reprinting = false;
        report.PopFont();
        report.PopTabs();
    }
}

void TReportShell::pageEnded(TBaseReport &report)
{
    if (!PageFooter)
        return;
    if (PageFooterSection.top <= 0 && PageFooterSection.bottom <= 0) {
        PageFooter(report, *this);
        return;
    }
    const double left = report.SectionLeft(), top = report.SectionTop();
    const double right = report.SectionRight(), bottom = report.SectionBottom();
    const double lineTop = report.LineTop(), x = report.XPos();
    report.SetSection(left, PageFooterSection.top, right, report.PageHeight() - PageFooterSection.bottom);
    report.Home();
    PageFooter(report, *this);
    report.SetSection(left, top, right, bottom);
    report.SetLineTop(lineTop);
    report.SetXPos(x);
}

void TReportShell::Execute(TBaseReport &report)
{
    m_group = 0;
    m_row = 0;
    m_detailsPrinting = false;
    m_reprinting = false;
    const int hook = report.addPageHook([this](TBaseReport &r) { pageStarted(r); },
                                        [this](TBaseReport &r) { pageEnded(r); });
    HookGuard guard(report, hook);

    fire(ReportBefore, report, *this);
    fire(PageBefore, report, *this);
    fire(ReportHeader, report, *this);
    fire(BodyBefore, report, *this);
    for (;;) {
        ++m_group;
        if (m_group == 1)
            fire(GroupBeforeFirst, report, *this);
        fire(GroupBefore, report, *this);
        fire(DetailBefore, report, *this);
        checkSection(report, RowSection);
        fireValid(RowPrint, report, *this, true);
        if (DetailShell) {
            m_detailsPrinting = true;
            try {
                DetailShell->runDetail(report);
            } catch (...) {
                m_detailsPrinting = false;
                throw;
            }
            m_detailsPrinting = false;
        }
        checkSection(report, GroupFooterSection);
        fire(GroupFooter, report, *this);
        if (!fireValid(GroupAfter, report, *this, false)) {
            fire(GroupAfterLast, report, *this);
            break;
        }
    }
    checkSection(report, BodyFooterSection);
    fire(BodyFooter, report, *this);
    fire(BodyAfter, report, *this);
    fire(ReportAfter, report, *this);
    // The last page's footer, printed as a page event so it cannot start a page itself.
    report.m_inFooter = true;
    try {
        pageEnded(report);
    } catch (...) {
        report.m_inFooter = false;
        throw;
    }
    report.m_inFooter = false;
}

void TReportShell::runDetail(TBaseReport &report)
{
    m_row = 0;
    fire(BodyBefore, report, *this);
    for (;;) {
        if (!fireValid(RowBefore, report, *this, true))
            break;
        ++m_row;
        checkSection(report, RowSection);
        fireValid(RowPrint, report, *this, true);
        if (!RowBefore && !RowAfter)
            break;
        if (!fireValid(RowAfter, report, *this, true))
            break;
    }
    fire(BodyFooter, report, *this);
    fire(BodyAfter, report, *this);
}

}  // namespace report
