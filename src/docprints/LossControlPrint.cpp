/*
 * Prints the loss control sheet as a single body built from the claims row, the phone book and the
 * claim's Coverage.db, laid out through four saved tab sets. The helpers in the anonymous
 * namespace turn masked phones, missing contacts and unset dates into empty or blank-line text, so
 * every row keeps its place on the page. parentDescription looks up another coverage's description
 * for deductibles that are included in a coverage. Table_Temp is open only while the coverage rows
 * print, and it is closed on both the normal path and the error path.
 */
#include "docprints/LossControlPrint.h"

#include "datastore/Misc_Funcs.h"
#include "datastore/TableGuards.h"
#include "docprints/DocPrintKit.h"
#include "estimateprint/EstimateLayout.h"
#include "platform/db/ParadoxTable.h"
#include "platform/db/Query.h"
#include "platform/report/NumberFormat.h"
#include "platform/report/TBaseReport.h"
#include "platform/ui/Dialogs.h"
#include "printbase/ClaimPageFrame.h"
#include "printbase/Common.h"

#include <QLabel>
#include <QVBoxLayout>

using report::Justify;
using report::NA;

namespace {

const std::string kPhoneMask = "(   )   -";
// Nineteen underscores print in place of an unset contact or inspection date, leaving a line to
// fill in by hand; kNoteLine is the ruled note line, which is later fitted to its cell.
const std::string kBlankDate(19, '_');
const std::string kNoteLine(66, '_');

// A phone that holds only the edit mask is empty.
std::string phone(const std::string& Text) { return Text == kPhoneMask ? std::string() : Text; }

// Line 0 of a phone-book field of the contact in Role; a role without contact reads empty.
std::string book(const std::string& Role, const std::string& Field)
{
    std::string text;
    // A role with no contact raises PhoneBookError; the catch turns it into empty text so the row
    // still prints its label.
    try {
        GetPhoneBookLine(Role, Field, 0, text);
    } catch (const common::PhoneBookError&) {
        text.clear();
    }
    return text;
}

// A claims date: its text, or Blank when the date is not set.
std::string claimDate(const char* Field, const std::string& Blank = {})
{
    // Blank defaults to empty, so most unset dates print nothing; only the contact and inspection
    // dates pass kBlankDate.
    const std::string text = docprints::ClaimText(Field);
    return text.empty() ? Blank : text;
}

std::string claimMemoLine(const char* Field, int LineNo)
{
    std::string text;
    GetMemoLine(docprints::ClaimsRow().fieldByName(Field), LineNo, text);
    return text;
}

std::string cityLine(const char* City, const char* State, const char* Zip)
{
    std::string text;
    // Joins the named city, state and zip fields of the claims row into one line, which is also
    // used to compare the loss and mailing addresses.
    FormatCityStateZipFields(docprints::ClaimsRow(), City, State, Zip, text);
    return text;
}

}  // namespace

TForm_LossControlPrint::TForm_LossControlPrint(QWidget* parent) : TForm_QUEPrint(parent)
{
    setObjectName(QStringLiteral("Form_LossControlPrint"));
    auto* layout = new QVBoxLayout(this);
    Label1 = new QLabel(QStringLiteral("No Options for Loss Conrol Sheet Printing"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    layout->addWidget(Label1);
    layout->addStretch();
}

TForm_LossControlPrint::~TForm_LossControlPrint() = default;

void TForm_LossControlPrint::PrintFooter(report::TBaseReport& Report)
{
    // The footer's left text is empty; the right text carries the sheet's name and the program's
    // version.
    docprints::PrintSheetFooter(Report, "", "Loss Control-1/" + GetVersionText());
}

std::string TForm_LossControlPrint::parentDescription(int UniqueTransaction)
{
    try {
        db::TQuery query(db::databaseResolver(GetClaimFolder()));
        // The id is bound as a named parameter rather than written into the SQL text.
        query.SQL = {"SELECT Description FROM \"Coverage.db\" WHERE UniqueTransaction = :Id"};
        query.ParamByName("Id").SetAsInteger(UniqueTransaction);
        query.Open();
        // No matching coverage gives an empty string, so an "Incl. In Coverage" row with a
        // dangling parent prints a blank value.
        std::string text = query.Eof() ? std::string() : query.FieldByName("Description").AsString();
        query.Close();
        return text;
    } catch (const std::exception& e) {
        // Shows the error with the table's name, then raises the silent database error instead of
        // returning.
        ui::showError(LoadStr(kMsgGeneralDatabaseException) + "\nOpen Table Name : Coverage.db\r\n" + e.what());
        RaiseSilentDatabaseError();
    }
}

void TForm_LossControlPrint::PrintBody(report::TBaseReport& Report)
{
    docprints::ResetDrawingState(Report);
    SetReportMargins(Report, 0.5, 0.5, 0.5, 0.5);
    // W is the printable width: with the 0.5 in margins set above, an 8.5 in page gives 7.5 in.
    const double W = Report.PageWidth() - (Report.MarginLeft() + Report.MarginRight());
    const double left = Report.MarginLeft();
    Report.Home();

    // Tab set 1 holds two label/value pairs: 1.4 in labels, with the two value columns splitting
    // the rest; with W = 7.5 each value column is (7.5 - 2.8) / 2 = 2.35 in.
    Report.ClearTabs();
    Report.SetTab(left, Justify::Left, 1.4, 1, 0, 0);
    Report.SetTab(NA, Justify::Left, (W - 2.8) / 2, 1, 0, 0);
    Report.SetTab(NA, Justify::Left, 1.4, 1, 0, 0);
    Report.SetTab(NA, Justify::Left, (W - 2.8) / 2, 1, 0, 0);
    Report.SaveTabs(1);
    Report.ClearTabs();
    // Tab set 2 is one full-width cell with a top box line; printing it empty draws a horizontal
    // rule across the page.
    Report.SetTab(left, Justify::Left, W, 1, report::BOXLINETOP, 0);
    Report.SaveTabs(2);
    Report.ClearTabs();
    // Tab set 3 is a label column and one value column over the rest of the width, used for the
    // adjuster notes.
    Report.SetTab(left, Justify::Left, 1.4, 1, 0, 0);
    Report.SetTab(NA, Justify::Left, W - 1.4, 1, 0, 0);
    Report.SaveTabs(3);
    Report.ClearTabs();
    // Tab set 4 lays out the coverage rows: the description, the right-justified limit, a 0.75 in
    // gap, the deductible label and its right-justified value (6.75 in in all).
    Report.SetTab(left, Justify::Left, 1.5, 1, 0, 0);
    Report.SetTab(NA, Justify::Right, 1.5, 1, 0, 0);
    Report.SetTab(NA, Justify::Left, 0.75, 1, 0, 0);
    Report.SetTab(NA, Justify::Left, 1.5, 1, 0, 0);
    Report.SetTab(NA, Justify::Right, 1.5, 1, 0, 0);
    Report.SaveTabs(4);

    // The titles are centred on the page's middle, not on the printable area; with equal left and
    // right margins the two are the same.
    const double middle = Report.PageWidth() / 2;
    Report.SetFont("Arial", 16);
    Report.SetBold(false);
    Report.PrintCenter(docprints::ClaimText("AdjCompany"), middle);
    Report.NewLine();
    Report.SetFont("Arial", 12);
    Report.PrintCenter("Adjuster Assignment", middle);
    Report.NewLine();
    Report.PrintCenter("Loss Control Sheet", middle);
    Report.NewLine();
    Report.NewLine();

    // Each cell puts bold back to off after printing, so a following cell or row starts regular
    // whatever the previous one used.
    auto cell = [&](const std::string& Text, bool Bold) {
        Report.SetBold(Bold);
        Report.PrintTab(Text);
        Report.SetBold(false);
    };
    // Empty strings still use their tabs, which keeps the right-hand pair in its column when the
    // left pair is blank.
    auto row = [&](const std::string& L1, const std::string& V1, const std::string& L2, const std::string& V2) {
        cell(L1, true);
        cell(V1, false);
        cell(L2, true);
        cell(V2, false);
        Report.NewLine();
    };
    // The rule leaves tab set 1 restored, so the callers' following row calls need no restore of
    // their own.
    auto rule = [&] {
        Report.RestoreTabs(2);
        Report.PrintTab("");
        Report.NewLine();
        Report.RestoreTabs(1);
    };

    Report.SetFont("Arial", 16);
    Report.RestoreTabs(1);
    // At 16 pt only the first two tabs of set 1 are used, for the file number.
    cell("Our File #:", true);
    cell(docprints::ClaimText("ClaimNumber"), false);
    Report.NewLine();
    Report.NewLine();

    Report.SetFont("Arial", 12);
    Report.RestoreTabs(1);
    std::string agent;
    // A missing agent gives empty name parts, so the agent's name formats as empty.
    FormatPersonName(book("Agent", "First Name"), book("Agent", "MI"), book("Agent", "Last Name"), true, agent);
    row("Client:", docprints::ClaimText("Carrier"), "Agency:", docprints::ClaimText("Agency"));
    row("Client Phone:", phone(docprints::ClaimText("CarrierPhone")), "Agent:", agent);
    row("Client Fax:", phone(book("Carrier", "Phone 3")), "Agent Phone:", phone(book("Agent", "Phone 1")));
    row("", "", "Agent Fax:", phone(book("Agent", "Phone 3")));
    Report.NewLine();
    rule();

    std::string adjuster;
    FormatPersonNameFields(docprints::ClaimsRow(), "ADJFirstname", "ADJInitial", "ADJLastname", true, adjuster);
    row("Type of Loss:", docprints::ClaimText("TypeOfLoss"), "Date Received:", claimDate("dreceived"));
    row("Date of Loss:", claimDate("DateOfLoss"), "Date Assigned:", claimDate("DAssigned"));
    row("Cat. #:", docprints::ClaimText("CatNumber"), "Adjuster:", adjuster);
    row("Client Claim #:", docprints::ClaimText("UsersClaimName"), "Adjuster Phone:",
        phone(book("Adjuster", "Phone 1")));
    row("", "", "Adjuster Fax:", phone(book("Adjuster", "Phone 3")));
    Report.NewLine();
    rule();

    std::string insured;
    GetInsuredName(1, true, insured);
    const std::string workPhone = docprints::ClaimText("Primary Ins Work Phone");
    const std::string workExt = docprints::ClaimText("Primary Ins Work Ext");
    // With an extension, the raw phone text is joined with " Ext: " as it stands; without one, a
    // phone that holds only the mask prints empty.
    const std::string business = workExt.empty() ? phone(workPhone) : workPhone + " Ext: " + workExt;
    const std::string loss1 = claimMemoLine("Lstreet", 0), loss2 = claimMemoLine("Lstreet", 1);
    const std::string lossCity = cityLine("lCity", "lstate", "lzip");
    const std::string ins1 = claimMemoLine("Primary Ins Street", 0), ins2 = claimMemoLine("Primary Ins Street", 1);
    const std::string insCity = cityLine("Primary Ins City", "Primary Ins State", "Primary Ins Zip");
    // The mailing address prints only when any of its three lines differs from the loss address;
    // otherwise its three rows print blank but still take their lines.
    const bool same = loss1 == ins1 && loss2 == ins2 && lossCity == insCity;
    row("Insured:", insured, "Home Phone:", phone(docprints::ClaimText("Primary Ins Home Phone")));
    row("Loss Address:", loss1, "Business Phone:", business);
    row("", loss2, "Fax Phone:", phone(docprints::ClaimText("Primary Ins Fax")));
    row("", lossCity, "", "");
    row("Mailing Address:", same ? "" : ins1, "", "");
    row("(if different)", same ? "" : ins2, "", "");
    row("", same ? "" : insCity, "", "");
    Report.NewLine();
    rule();

    row("Policy #:", docprints::ClaimText("PolicyNumber"), "Start:", claimDate("policyfrom"));
    row("Type:", docprints::ClaimText("typeofpolicy"), "End:", claimDate("policyto"));
    Report.NewLine();

    Report.RestoreTabs(4);
    // Coverage.db is opened fresh for each print; a failure to open ends the body here.
    Table_Temp.SetDatabaseName(GetClaimFolder());
    Table_Temp.SetTableName("Coverage.db");
    OpenTableOrAbort(&Table_Temp, kMsgGeneralDatabaseException);
    try {
        Table_Temp.First();
        // At most six coverages print, in the table's order; i and Next advance together, so a
        // short table stops at Eof.
        for (int i = 0; i < 6 && !Table_Temp.Eof(); ++i, Table_Temp.Next()) {
            cell(docprints::FieldText(Table_Temp, "Description"), true);
            cell(report::formatNumber("%m", docprints::FieldFloat(Table_Temp, "LimitAmount")), false);
            cell("", false);
            // DeductibleType chooses the deductible cells: 1 prints an amount, 2 prints a percent
            // text, and 3 prints the description of the coverage named by Deductibleparent; any
            // other value leaves both cells off the row.
            switch (int(docprints::FieldFloat(Table_Temp, "DeductibleType"))) {
            case 1:
                cell("Deductible:", true);
                cell(report::formatNumber("%m", docprints::FieldFloat(Table_Temp, "DeductibleAmount")), false);
                break;
            case 2:
                cell("Deductible %:", true);
                cell(docprints::FieldText(Table_Temp, "DeductiblePercent"), false);
                break;
            case 3:
                cell("Incl. In Coverage", true);
                cell(parentDescription(int(docprints::FieldFloat(Table_Temp, "Deductibleparent"))), false);
                break;
            default: break;
            }
            Report.NewLine();
        }
    } catch (...) {
        // Any error closes the table quietly and rethrows, so Table_Temp is not left open after a
        // failed print.
        CloseTableQuietly(&Table_Temp);
        throw;
    }
    // The normal path uses the guarded close, so a failure to close is reported rather than
    // ignored.
    CloseTableOrAbort(&Table_Temp, kMsgGeneralDatabaseException);
    Report.NewLine();

    Report.RestoreTabs(1);
    row("Mortgagee 1:", docprints::ClaimText("Mortgagee1"), "Mortgagee 2:", docprints::ClaimText("Mortgagee2"));
    Report.NewLine();
    rule();
    // Unset contact and inspection dates print as the blank line for a hand-written date.
    row("Date Contacted:", claimDate("dcontacted", kBlankDate), "Date Inspected:",
        claimDate("dinspected", kBlankDate));

    Report.RestoreTabs(3);
    // The line ends inside its cell: the engine would draw it on past the right margin.
    const std::string noteLine = estimateprint::FitToTab(Report, kNoteLine, 2);
    cell("Adjuster Notes:", true);
    cell(noteLine, false);
    Report.NewLine();
    // The note lines end on the page's last line; the sheet never starts a page of its own.
    while (Report.LinesLeft() >= 1) {
        cell("", false);
        cell(noteLine, false);
        Report.NewLine();
    }
    // The last note row gets no NewLine, so the cursor stays on the page's last line.
    cell("", false);
    cell(noteLine, false);
}
