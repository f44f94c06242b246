// The flood checks of the print screen: for a claim under a flood policy the estimates are
// compared with the valuations of the structure, the coverage and two flood fill-in forms are
// read, and gypsum-board repair lines with a suspicious wall and height setting are looked
// for. The findings print as the short report "Flood Claim Electronic Audit".
//
// The audit reads the claim folder's tables and the mounted estimate table; the report runs as
// its own job on the screen's report system and gives the system's page events back on every
// path, so a failing run never leaves the print list without its events. UI thread only.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace db {
class TTable;
}
namespace report {
class TBaseReport;
}
class TDBReportSystem;

namespace driver {

// Routes the form interpreter's message boxes to the program's dialogs. The program calls it
// once at start-up.
void InitFormInterpreterMessages();

// Audit results, all cleared at the start of each audit.
struct FloodAuditResults {
    double BldgVRCV = 0, BldgTotalRCV = 0;
    double BldgVACV = 0, BldgTotalACV = 0;
    bool PDARequired = false;
    bool BldgRCVOver = false, BldgACVOver = false;
    bool APSRCVOver = false, APSACVOver = false;
    bool ContentsRCVOver = false, ContentsACVOver = false;
    bool RccApplies = false;
    bool LimitQualifies = false;
    bool SeasonalChecked = false, GenPropChecked = false;
    bool CoverageIssue = false;
    bool RCAdvisory = false;
    bool WallboardIssue = false;
};

// Selects the pricing database and price list of an estimate row in the registry; returns the
// selected database's folder, or empty when the database or price list was not found.
using SelectPricingDatabaseFn =
    std::function<std::string(const std::string &DatabaseName, const std::string &GMTName)>;

class TFloodAudit {
public:
    // ClaimFolder: the mounted claim's folder. Estimates: the mounted estimate table (the
    // global EstimateTable; may be null or closed). SelectDatabase: the registry's selection.
    TFloodAudit(std::string ClaimFolder, db::TTable *Estimates, SelectPricingDatabaseFn SelectDatabase);

    // Runs the audit; true when the "Flood Checks" button is to be shown. Guarded table
    // failures show their box and end in a silent database error. Leaves the estimate table
    // unfiltered on its first row.
    bool RunFloodAudit();

    // The "Flood Checks" button: an information box when nothing was found, otherwise the
    // audit report through System. Whatever happens, System's page events are those it had.
    void Btn_FloodClick(TDBReportSystem &System, const std::string &SetupSection, int UserId);

    // The audit report's page events.
    void RS_Print(report::TBaseReport &Report);
    void RS_PrintHeader(report::TBaseReport &Report);
    void RS_PrintFooter(report::TBaseReport &Report);

    const FloodAuditResults &Results() const { return m_results; }
    // Tests set results to print without a claim.
    FloodAuditResults &MutableResults() { return m_results; }
    bool HasIssues() const;
    // The texts of the items that print, in order (the report numbers them from 1).
    std::vector<std::string> ItemTexts() const;
    int AuditPageNo() const { return m_auditPageNo; }

private:
    void readEstimates();
    void readCoverage();
    void readForms();
    void readGypsum();
    void printColumnHeadings(report::TBaseReport &Report);

    std::string m_claimFolder;
    db::TTable *m_estimates;
    SelectPricingDatabaseFn m_selectDatabase;
    FloodAuditResults m_results;
    int m_auditPageNo = 1;
    bool m_tableOpen = false;   // the item table is under way: a new page repeats its headings
};

}  // namespace driver
