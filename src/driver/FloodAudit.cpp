#include "driver/FloodAudit.h"

#include "datastore/Misc_Funcs.h"
#include "datastore/TableGuards.h"
#include "driver/DBReportSystem.h"
#include "forms/Interp2.h"
#include "platform/db/MemoryTable.h"
#include "platform/db/ParadoxTable.h"
#include "platform/db/Query.h"
#include "platform/db/Session.h"
#include "platform/db/Table.h"
#include "platform/fs/NoCase.h"
#include "platform/report/NumberFormat.h"
#include "platform/report/TBaseReport.h"
#include "platform/report/TMemoBuf.h"
#include "platform/text/Ascii.h"
#include "platform/ui/Dialogs.h"
#include "printbase/ClaimPageFrame.h"
#include "printbase/Common.h"

#include <memory>
#include <optional>

namespace driver {

void InitFormInterpreterMessages()
{
    forms::SetInterpreterMessageHook([](forms::InterpMessageKind Kind, const std::string &Text) {
        if (Kind == forms::InterpMessageKind::Error)
            ui::showError(Text);
        else
            ui::showWarning(Text);
    });
}

namespace {

constexpr int kIdent = kMsgGeneralDatabaseException;

const char *const kTitle = "Flood Claim Electronic Audit";
const char *const kNoIssues = "No Flood Audit item issues found at this time";

bool hasFile(const std::string &Folder, std::string_view Name)
{
    if (Folder.empty())
        return false;
    const auto found = winfs::ResolveNoCase(db::nativeFolder(Folder), Name);
    return found && std::filesystem::is_regular_file(*found);
}

void openGuarded(db::TTable &Table, const std::string &Folder, const std::string &Name)
{
    Table.SetDatabaseName(Folder);
    Table.SetTableName(Name);
    OpenTableOrAbort(&Table, kIdent);
}

void closeGuarded(db::TTable &Table) { CloseTableOrAbort(&Table, kIdent); }

double fieldFloat(db::TTable &Table, std::string_view Name)
{
    return Table.FieldByName(Name).AsFloat();
}

double totalRCV(db::TTable &Row)
{
    double sum = 0;
    for (const char *name : {"RCV", "MCA_RCV", "APT_RCV", "O_RCV", "P_RCV", "ADD_RCV", "ST_RCV"})
        sum += fieldFloat(Row, name);
    return sum;
}

double totalACV(db::TTable &Row)
{
    double sum = 0;
    for (const char *name : {"ACV", "MCA_ACV", "APT_ACV", "O_ACV", "P_ACV", "ADD_ACV", "ST_ACV"})
        sum += fieldFloat(Row, name);
    return sum;
}

// The mounted estimate table is shared with the print list: whatever ends the audit, it is
// left unfiltered on its first row.
class EstimateTableReset {
public:
    explicit EstimateTableReset(db::TTable *Table) : m_table(Table) {}
    ~EstimateTableReset()
    {
        if (!m_table)
            return;
        try {
            m_table->SetFiltered(false);
            m_table->SetFilter("");
            if (m_table->Active())
                m_table->First();
        } catch (...) {
            // Nothing more can be done for it here; the failure already travels.
        }
    }
    EstimateTableReset(const EstimateTableReset &) = delete;
    EstimateTableReset &operator=(const EstimateTableReset &) = delete;

private:
    db::TTable *m_table;
};

// The current row of a table as the page header reads it.
class TableRow : public common::RowSource {
public:
    explicit TableRow(db::TTable &Table) : m_table(Table) {}
    std::optional<common::FieldValue> findField(std::string_view Name) const override
    {
        db::TField *field = m_table.FindField(Name);
        if (!field)
            return std::nullopt;
        return common::FieldValue{common::FieldKind::Text, field->AsString(), false};
    }

private:
    db::TTable &m_table;
};

const std::vector<std::string> kGypsumLinesSql = {
    "SELECT e.\"estimatetype\", e.\"uniquetransaction\" EstimateId, e.\"Description\",",
    "       a4.\"description\" aname, a4.\"Length\", a4.\"Width\", a4.\"Height\", a4.\"VaultHeight\", a4.\"IsVaulted\", ",
    "       r.\"unique\" RUnique, r.\"scope\", r.\"Name\" rname, r.\"waste\", r.\"quantity\", r.\"height\" repheight,",
    "       r.\"walls\", r.\"uctotal\", r.\"rcv\", r.\"depreciation\", r.\"uom\", r.\"uomcode\",",
    "       r.\"LastTreeIndex\"",
    "FROM Repairs r",
    "Inner Join Areas A4 On (A4.\"UniqueTransaction\" = r.\"Area\") AND ",
    "                       (a4.\"IsElevation\" = False) AND ",
    "                       (a4.\"IsRoof\" = False)",
    "Inner Join Estimate E On ((E.\"uniquetransaction\" = r.\"Estimate\") AND",
    "                          (E.\"UniqueTransaction\" = :estimate) )",
    "WHERE",
    " ((r.\"scope\" = 1 OR r.\"scope\" = 2 OR r.\"scope\" = 3) AND",
    "  ((r.\"unique\" < 100000) or (r.\"unique\" > 200000)) )",
    "ORDER by  e.\"Description\", aname"};

const std::vector<std::string> kGypsumJoinSql = {
    "SELECT query1.*", "FROM query1, xTable1", "where (query1.RUnique = xTable1.RUnique) AND",
    "          (query1.scope = xTable1.Rscope)"};

std::string money(double Value) { return report::formatNumber("%m", Value); }

// Saved tab sets of the item table.
constexpr int kHeadingTabs = 1;
constexpr int kBodyTabs = 2;
// Width of the table's closing line, in dots.
constexpr int kBoxLineWidth = 2;

}  // namespace

TFloodAudit::TFloodAudit(std::string ClaimFolder, db::TTable *Estimates, SelectPricingDatabaseFn SelectDatabase)
    : m_claimFolder(std::move(ClaimFolder)), m_estimates(Estimates), m_selectDatabase(std::move(SelectDatabase))
{
}

bool TFloodAudit::HasIssues() const
{
    const auto &r = m_results;
    return r.PDARequired || r.CoverageIssue || r.RCAdvisory || r.BldgACVOver || r.WallboardIssue;
}

bool TFloodAudit::RunFloodAudit()
{
    if (!hasFile(m_claimFolder, "Estimate.db"))
        return false;
    ui::WaitCursor wait;
    m_results = {};
    {
        EstimateTableReset reset(m_estimates);
        readEstimates();
        readForms();
        readGypsum();
    }
    return HasIssues();
}

void TFloodAudit::readEstimates()
{
    db::TTable scratch;
    openGuarded(scratch, m_claimFolder, "Estimate.db");
    auto pick = [&](int Type) {
        scratch.SetFiltered(false);
        scratch.SetFilter("EstimateType = " + std::to_string(Type));
        scratch.SetFiltered(true);
        scratch.First();
        return !scratch.Eof();
    };
    auto &r = m_results;
    if (pick(kEstimateBuilding)) {
        r.BldgVRCV = fieldFloat(scratch, "VRCV");
        r.BldgTotalRCV = totalRCV(scratch);
        r.PDARequired = r.BldgVRCV > 0.1 && r.BldgTotalRCV / r.BldgVRCV > 0.5;
        r.BldgRCVOver = r.BldgTotalRCV > r.BldgVRCV;
        r.BldgVACV = fieldFloat(scratch, "VACV");
        r.BldgTotalACV = totalACV(scratch);
        r.BldgACVOver = r.BldgTotalACV > r.BldgVACV;
    }
    if (pick(kEstimateAPS)) {
        r.APSRCVOver = totalRCV(scratch) > fieldFloat(scratch, "VRCV");
        r.APSACVOver = totalACV(scratch) > fieldFloat(scratch, "VACV");
    }
    if (pick(kEstimateContents)) {
        r.ContentsRCVOver = totalRCV(scratch) > fieldFloat(scratch, "VRCV");
        r.ContentsACVOver = totalACV(scratch) > fieldFloat(scratch, "VACV");
    }
    readCoverage();
    closeGuarded(scratch);
}

void TFloodAudit::readCoverage()
{
    db::TTable *est = m_estimates;
    if (!est || !est->Active() || est->Eof() || !est->FieldByName("ApplyCoverage").AsBoolean())
        return;
    db::TTable coverage;
    openGuarded(coverage, m_claimFolder, "Coverage.db");
    if (coverage.FindKey({db::Variant(est->FieldByName("coverage").AsInteger())})) {
        auto &r = m_results;
        r.RccApplies = est->FieldByName("RccApplies").AsBoolean();
        const double limit =
            RoundDecimal(fieldFloat(*est, "VRCV") * fieldFloat(*est, "coinsurance") / 100, 2);
        r.LimitQualifies = (fieldFloat(coverage, "ActualLimit") >= limit && limit > 0)
                               ? true
                               : est->FieldByName("ForceRCC").AsBoolean();
    }
    closeGuarded(coverage);
}

void TFloodAudit::readForms()
{
    auto &r = m_results;
    bool proofOfLoss = false, preliminary = false;
    if (hasFile(m_claimFolder, "Form.db")) {
        db::TTable forms;
        openGuarded(forms, m_claimFolder, "Form.db");
        forms.SetFilter("UniqueTransaction > 0");
        forms.SetFiltered(true);
        forms.First();
        forms::SharedInterpreter interpreter;
        std::vector<std::string> names, values;
        for (; !forms.Eof(); forms.Next()) {
            const std::string description = forms.FieldByName("Description").AsString();
            if (description == "NFIP RC Proof of Loss")
                proofOfLoss = true;
            if (description != "NFIP Preliminary Report")
                continue;
            preliminary = true;
            db::TTable items;
            openGuarded(items, m_claimFolder, "FormItem.db");
            items.SetFilter("Index = " + std::to_string(forms.FieldByName("UniqueTransaction").AsInteger()));
            items.SetFiltered(true);
            for (items.First(); !items.Eof(); items.Next()) {
                const std::string prompt = items.FieldByName("Prompt").AsString();
                const std::string upPrompt = text::upperAscii(prompt);
                for (const char *marker : {"SEASONAL RESIDENCE X", "GEN PROP FORM X"}) {
                    if (upPrompt.find(marker) == std::string::npos)
                        continue;
                    names.clear();
                    values.clear();
                    interpreter.get().ListInputFields(prompt, items.FieldByName("Text").AsString(), names,
                                                      values);
                    for (std::size_t i = 0; i < names.size() && i < values.size(); ++i) {
                        if (text::upperAscii(names[i]) != marker || text::upperAscii(values[i]) != "X")
                            continue;
                        if (marker[0] == 'S')
                            r.SeasonalChecked = true;
                        else
                            r.GenPropChecked = true;
                    }
                }
            }
            closeGuarded(items);
        }
        closeGuarded(forms);
    }
    if (proofOfLoss && preliminary && (r.SeasonalChecked || r.GenPropChecked)) {
        r.CoverageIssue = true;
        r.RCAdvisory = r.LimitQualifies && r.RccApplies;
    }
}

void TFloodAudit::readGypsum()
{
    db::TTable *est = m_estimates;
    if (!est || !est->Active())
        return;
    est->SetFiltered(false);
    est->SetFilter("(EstimateType = " + std::to_string(kEstimateBuilding) + ") and (UniqueTransaction > 0)");
    est->SetFiltered(true);
    est->First();
    if (est->Eof())
        return;
    const int estimateId = est->FieldByName("UniqueTransaction").AsInteger();
    const std::string databaseFolder =
        m_selectDatabase ? m_selectDatabase(est->FieldByName("DatabaseName").AsString(),
                                            est->FieldByName("GMTName").AsString())
                         : std::string();
    if (!hasFile(m_claimFolder, "Repairs.db") || databaseFolder.empty() ||
        !hasFile(databaseFolder, "FloodGypsum.db"))
        return;

    db::TQuery lines(db::databaseResolver(m_claimFolder));
    lines.SQL = kGypsumLinesSql;
    lines.ParamByName("estimate").SetAsInteger(estimateId);
    lines.Open();
    auto gypsum = std::make_shared<db::ParadoxTable>(
        db::findTableFile(db::nativeFolder(databaseFolder), "FloodGypsum.db"));
    db::TQuery joined;
    joined.AddTable("Query1", lines.ResultTable("Query1"));
    joined.AddTable("xTable1", gypsum);
    joined.SQL = kGypsumJoinSql;
    joined.Open();
    for (joined.First(); !joined.Eof(); joined.Next()) {
        if (joined.FieldByName("repheight").AsFloat() == 8 && joined.FieldByName("walls").AsFloat() == 50) {
            m_results.WallboardIssue = true;
            break;
        }
    }
    joined.Close();
    lines.Close();
}

std::vector<std::string> TFloodAudit::ItemTexts() const
{
    const auto &r = m_results;
    std::vector<std::string> items;
    if (r.PDARequired)
        items.push_back("\r\nThe total building estimate amount (" + money(r.BldgTotalRCV) +
                        ") is 50% or greater than the total replacement cost (" + money(r.BldgVRCV) +
                        ") of this structure.\r\n\r\nThe National Flood Insurance Program requires that a "
                        "Preliminary Damage Assessment (PDA) Report be completed and submitted.\r\n\r\n"
                        "Please complete a PDA report for this claim.\r\n\r\n");
    if (r.CoverageIssue) {
        std::string text = "\r\nThe system has detected a possible coverage discrepancy in this claim file.\r\n";
        if (r.GenPropChecked)
            text += "In the \"NFIP Preliminary Report\" Form, the Form Field has the \"General Property\" option "
                    "checked.\r\n";
        if (r.SeasonalChecked)
            text += "In the \"NFIP Preliminary Report\" Form, the Occupancy Field has the \"Seasonal\" option "
                    "checked.\r\n";
        text += "\r\nPlease be sure this structure and occupancy qualifies for Replacement Cost Coverage prior "
                "to the execution of the NFIP RC Proof of Loss.\r\n\r\nThis is a system advisory message.\r\n\r\n";
        items.push_back(text);
    }
    if (r.RCAdvisory)
        items.push_back(
            "\r\nYou have a NFIP RC Proof of Loss and a NFIP Preliminary Report form in the claim file. Either the "
            "General Property or Seasonal option was checked in the NFIP Preliminary Report. In addition the "
            "Building Estimate qualifies for Replacement Cost Coverage. \r\n\r\nPlease verify that the Estimate "
            "Print settings for Replacement Cost are correct; based on the coverage type, structure, and "
            "occupancy. \r\n\r\nThis is a system advisory message. \r\n\r\n");
    if (r.BldgACVOver)
        items.push_back("\r\nThe total ACV building estimate amount " + money(r.BldgTotalACV) +
                        " is greater than the total ACV value of the structure " + money(r.BldgVACV) +
                        ".\r\n\r\nThe National Flood Insurance Program does not pay ACV claims greater than the "
                        "ACV value of the structure.\r\n\r\nPlease re-check the valuation of the structure or "
                        "adjust the ACV estimate amount accordingly.\r\n\r\n");
    if (r.BldgRCVOver && r.RccApplies && r.LimitQualifies)
        items.push_back("\r\nThe total RCV building estimate amount " + money(r.BldgTotalRCV) +
                        " is greater than the total RCV value of the structure " + money(r.BldgVRCV) +
                        ".\r\n\r\nThe National Flood Insurance Program does not pay RCV claims greater than the "
                        "RCV value of the structure.\r\n\r\nPlease re-check the valuation of the structure or "
                        "adjust the RCV estimate amount accordingly.\r\n\r\n");
    if (r.APSRCVOver || r.APSACVOver)
        items.push_back(
            "\r\nAPS Estimate\r\nThe total RCV or ACV APS estimate amount is greater than the total RCV or ACV "
            "value of the structure.\r\n\r\nThe National Flood Insurance Program does not pay RCV or ACV claims "
            "greater than the RCV or ACV value of the structure.\r\n\r\nPlease re-check the valuation of the "
            "structure or adjust the RCV or ACV estimate amount accordingly.\r\n\r\n");
    if (r.ContentsRCVOver || r.ContentsACVOver)
        items.push_back(
            "\r\nContents Estimate\r\nThe total RCV or ACV of the contents estimate amount is greater than the "
            "total RCV or ACV value of the contents estimate.\r\n\r\nThe National Flood Insurance Program does "
            "not pay RCV or ACV claims greater than the RCV or ACV value of the contents estimate.\r\n\r\nPlease "
            "re-check the valuation of the contents or adjust the RCV or ACV estimate amount "
            "accordingly.\r\n\r\n");
    if (r.WallboardIssue)
        // \x92 and \x94: the code page's right single and double quotation marks.
        items.push_back(
            "\r\nThe system has detected one or more areas with walls and height settings of 50% / 8\x92"
            "0\x94.  If you are replacing gypsum board at the 4\x92"
            "0\x94 level, these areas settings should be set at 100% / 4\x92"
            "0\x94 for claims examiner review and approval.\r\n\r\nIt is recommended you verify all repair "
            "wall/height settings and make any appropriate changes.\r\n\r\n");
    return items;
}

void TFloodAudit::Btn_FloodClick(TDBReportSystem &System, const std::string &SetupSection, int UserId)
{
    if (!HasIssues()) {
        ui::showInformation(kNoIssues);
        return;
    }
    // The audit borrows the print list's report system for one job: its events go back
    // however the job ends.
    struct EventsBack {
        TDBReportSystem &system;
        decltype(system.OnPrint) print = system.OnPrint, newPage = system.OnNewPage,
                                 header = system.OnPrintHeader, footer = system.OnPrintFooter;
        bool &tableOpen;
        ~EventsBack()
        {
            system.OnPrint = std::move(print);
            system.OnNewPage = std::move(newPage);
            system.OnPrintHeader = std::move(header);
            system.OnPrintFooter = std::move(footer);
            tableOpen = false;
        }
    } back{System, System.OnPrint, System.OnNewPage, System.OnPrintHeader, System.OnPrintFooter, m_tableOpen};

    System.OnNewPage = nullptr;
    System.OnPrint = [this](report::TBaseReport &Report) { RS_Print(Report); };
    System.OnPrintFooter = [this](report::TBaseReport &Report) { RS_PrintFooter(Report); };
    System.OnPrintHeader = [this](report::TBaseReport &Report) { RS_PrintHeader(Report); };
    m_auditPageNo = 1;
    m_tableOpen = false;
    System.RunReport(SetupSection, UserId);
}

void TFloodAudit::RS_PrintHeader(report::TBaseReport &Report)
{
    // The claim header sets tab stops of its own; the item table's must survive it.
    Report.PushTabs();
    SetReportMargins(Report, 0.5, 0.5, 0.5, 0.5);
    std::string date;
    if (m_estimates && m_estimates->Active() && !m_estimates->Eof()) {
        TableRow row(*m_estimates);
        GetDateOfEstimate(&row, date);
    } else {
        GetDateOfEstimate(nullptr, date);
    }
    PrintClaimPageHeader(Report, date);
    if (m_tableOpen)
        printColumnHeadings(Report);
    Report.PopTabs();
}

void TFloodAudit::RS_PrintFooter(report::TBaseReport &Report)
{
    // The item table goes on over the page: close its box here, and keep its tabs from the
    // footer's.
    if (m_tableOpen)
        Report.FinishTabBox(kBoxLineWidth);
    Report.PushTabs();
    PrintClaimPageFooter(Report, "Page: " + std::to_string(m_auditPageNo),
                         "Flood Estimate Audit-1/" + GetVersionText());
    Report.PopTabs();
    ++m_auditPageNo;
}

void TFloodAudit::printColumnHeadings(report::TBaseReport &Report)
{
    Report.RestoreTabs(kHeadingTabs);
    Report.PushFont();
    Report.SetBold(true);
    Report.PrintTab("Item");
    Report.PrintTab("Description");
    Report.PopFont();
    Report.NewLine();
    Report.RestoreTabs(kBodyTabs);
}

void TFloodAudit::RS_Print(report::TBaseReport &Report)
{
    using report::Justify;
    Report.NewLine();
    Report.NewLine();
    Report.PushFont();
    Report.SetFont("Arial", 20);
    Report.SetBold(true);
    Report.PrintCenter(kTitle, Report.PageWidth() / 2);
    Report.PopFont();
    Report.NewLine();
    Report.NewLine();

    const double left = Report.MarginLeft();
    const double right = Report.PageWidth() - Report.MarginRight();
    constexpr double itemWidth = 0.5;
    constexpr int inset = 5;   // hundredths of an inch
    Report.ClearTabs();
    Report.SetTab(left, Justify::Center, itemWidth, inset, report::BOXLINEALL, 10);
    Report.SetTab(left + itemWidth, Justify::Left, right - left - itemWidth, inset, report::BOXLINEALL, 10);
    Report.SaveTabs(kHeadingTabs);
    Report.ClearTabs();
    const int sides = report::BOXLINELEFT | report::BOXLINERIGHT;
    Report.SetTab(left, Justify::Center, itemWidth, inset, sides, 0);
    Report.SetTab(left + itemWidth, Justify::Left, right - left - itemWidth, inset, sides, 0);
    Report.SaveTabs(kBodyTabs);

    printColumnHeadings(Report);
    m_tableOpen = true;

    report::TMemoBuf memo;
    memo.SetBaseReport(&Report);
    memo.SetPrintStart(Report.TabTextStart(2));
    memo.SetPrintEnd(Report.TabTextEnd(2));
    memo.SetJustify(Justify::Left);
    int number = 0;
    for (const std::string &text : ItemTexts()) {
        Report.PrintTab(std::to_string(++number));
        memo.SetText(text);
        Report.PrintMemo(memo, 0, true);
    }
    Report.FinishTabBox(kBoxLineWidth);

    if (Report.LinesLeft() < 3)
        Report.NewPage();   // the new page's header repeats the column headings
    m_tableOpen = false;
}

}  // namespace driver
