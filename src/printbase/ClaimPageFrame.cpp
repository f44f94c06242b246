#include "printbase/ClaimPageFrame.h"

#include "datastore/Misc_Funcs.h"
#include "datastore/UserPrefs.h"
#include "platform/report/Code39Barcode.h"
#include "platform/report/TBaseReport.h"
#include "platform/ui/Dialogs.h"
#include "printbase/Common.h"

#include <stdexcept>

namespace {

using report::Justify;
using report::TBaseReport;

const char* const kReportFont = "Arial";

// The text of a claims field; empty when the row lacks the field.
std::string claimText(const common::RowSource& row, const char* name)
{
    const auto field = row.findField(name);
    return field ? field->text : std::string();
}

const common::RowSource& claimsRow()
{
    const auto& access = common::claimAccess();
    const common::RowSource* row = access.claimsRow ? access.claimsRow() : nullptr;
    if (!row)
        throw std::logic_error("no claims row to print the page frame from");
    return *row;
}

// City, state and zip joined the header's way; empty when there is no city.
std::string cityLine(const std::string& city, const std::string& state, const std::string& zip)
{
    std::string line = city + ", " + state + " " + zip;
    return line.rfind(",", 0) == 0 ? std::string() : line;
}

std::string adjusterName(const common::RowSource& row)
{
    const std::string first = claimText(row, "ADJFirstName");
    const std::string last = claimText(row, "ADJLastName");
    return first.empty() ? last : first + " " + last;
}

struct HeaderParty {
    std::string name;
    std::string role;
};

// By "Header-Choice-Address"; values the settings screens never write print the carrier.
HeaderParty headerParty(const common::RowSource& row)
{
    switch (ReadUserPrefInt("Header-Choice-Address", 0)) {
    case 1: return {claimText(row, "ADJCompany"), "AdjCompany"};
    case 2: return {adjusterName(row), "Adjuster"};
    case 3: return {claimText(row, "Contractor"), "Contractor"};
    default: return {claimText(row, "Carrier"), "Carrier"};
    }
}

// Gives the report back the font it had, also when drawing fails.
class FontKeeper {
public:
    explicit FontKeeper(TBaseReport& report) : m_report(report) { m_report.PushFont(); }
    ~FontKeeper() { m_report.PopFont(); }
    FontKeeper(const FontKeeper&) = delete;
    FontKeeper& operator=(const FontKeeper&) = delete;

private:
    TBaseReport& m_report;
};

void printRow(TBaseReport& report, const std::string& a, const std::string& b,
              const std::string& c, const std::string& d)
{
    report.PrintTab(a);
    report.PrintTab(b);
    report.PrintTab(c);
    report.PrintTab(d);
    report.NewLine();
}

}  // namespace

bool SetReportMargins(TBaseReport& Report, double Top, double Bottom, double Left, double Right)
{
    bool asGiven = true;
    auto apply = [&](double value, double waste, void (TBaseReport::*set)(double)) {
        if (value == 0)
            return;
        if (value < waste) {
            value = waste;
            asGiven = false;
        }
        (Report.*set)(value);
    };
    apply(Top, Report.TopWaste(), &TBaseReport::SetMarginTop);
    apply(Bottom, Report.BottomWaste(), &TBaseReport::SetMarginBottom);
    apply(Left, Report.LeftWaste(), &TBaseReport::SetMarginLeft);
    apply(Right, Report.RightWaste(), &TBaseReport::SetMarginRight);
    Report.ResetSection();
    return asGiven;
}

void PrintClaimPageHeader(TBaseReport& Report, const std::string& DateOfReport)
{
    const common::RowSource& row = claimsRow();
    const FontKeeper keeper(Report);
    Report.SetFont(kReportFont, 10);
    // A page can start in the middle of a bold row; the header is plain on every page.
    Report.SetBold(false);
    Report.SetItalic(false);
    Report.ClearTabs();

    std::string insured, claimant;
    GetInsuredName(1, false, insured);
    GetInsuredName(4, false, claimant);
    const bool hasClaimant = !claimant.empty();
    const HeaderParty party = headerParty(row);

    std::string street;
    if (const auto field = row.findField("Lstreet"))
        GetMemoLine(*field, 0, street);
    const std::string lossCity =
        cityLine(claimText(row, "lCity"), claimText(row, "lstate"), claimText(row, "lzip"));
    const std::string nameLabel =
        ReadUserPrefInt("Header-Choice-PEorA", 0) != 0 ? "ESTIMATOR NAME" : "ADJUSTER NAME";

    std::string partyStreet, partyCity;
    try {
        // Every page has this header: one reading of the phone book for the four lines.
        const std::vector<std::string> lines =
            GetPhoneBookLines(party.role, {"Address 2", "City 2", "State 2", "Zip 2"}, 0);
        partyStreet = lines[0];
        partyCity = cityLine(lines[1], lines[2], lines[3]);
    } catch (const common::PhoneBookError& e) {
        // Left alone this would end the job from inside a page event with nothing on screen.
        ui::showError(e.what());
        throw;
    }

    const double ml = Report.MarginLeft();
    const double mt = Report.MarginTop();
    const double w = Report.PageWidth() - ml - Report.MarginRight();
    const bool withLogo = ClaimLogo && !ClaimLogo->isNull();
    if (withLogo) {
        Report.SetFont(kReportFont, 9);
        Report.SetTab(ml + 1.2, Justify::Left, 0.75, 3, report::BOXLINENONE, 0);
        Report.SetTab(report::NA, Justify::Left, (w - 1.2) / 2 - 0.75, 3, report::BOXLINENONE, 0);
        Report.SetTab(report::NA, Justify::Left, 1.3, 3, report::BOXLINENONE, 0);
        Report.SetTab(report::NA, Justify::Left, (w - 1.2) / 2 - 1.3, 3, report::BOXLINENONE, 0);
        Report.Rectangle(ml, mt, Report.PageWidth() - Report.MarginRight(), mt + 1.2);
        Report.PrintBitmapRect(ml + 0.075, mt + 0.075, ml + 1.075, mt + 1.075, *ClaimLogo);
    } else {
        Report.SetTab(ml, Justify::Left, 0.9, 3, report::BOXLINENONE, 0);
        Report.SetTab(report::NA, Justify::Left, w / 2 - 0.9, 3, report::BOXLINENONE, 0);
        Report.SetTab(report::NA, Justify::Left, 1.4, 3, report::BOXLINENONE, 0);
        Report.SetTab(report::NA, Justify::Left, w / 2 - 1.4, 3, report::BOXLINENONE, 0);
        Report.Rectangle(ml, mt, Report.PageWidth() - Report.MarginRight(), mt + 1.2);
    }

    Report.GotoXY(ml, mt);
    Report.NewLine();
    auto value = [](const std::string& text) { return ": " + text; };
    const std::string dateOfLoss = value(claimText(row, "Dateofloss"));
    const std::string policy = value(claimText(row, "PolicyNumber"));
    const std::string claimNo = value(claimText(row, "UsersClaimName"));
    const std::string fileNo = value(claimText(row, "ClaimNumber"));
    const std::string adjuster = value(adjusterName(row));

    printRow(Report, "INSURED", value(insured), "DATE OF REPORT", value(DateOfReport));
    if (hasClaimant) {
        printRow(Report, "CLAIMANT", value(claimant), "DATE OF LOSS", dateOfLoss);
        printRow(Report, "LOCATION", value(street), "POLICY NUMBER", policy);
        printRow(Report, "", value(lossCity), "CLAIM NUMBER", claimNo);
        printRow(Report, "COMPANY", value(party.name), "OUR FILE NUMBER", fileNo);
        printRow(Report, "", value(partyStreet), nameLabel, adjuster);
        Report.PrintTab("");
        Report.PrintTab(value(partyCity));
        Report.NewLine();
    } else {
        printRow(Report, "LOCATION", value(street), "DATE OF LOSS", dateOfLoss);
        printRow(Report, "", value(lossCity), "POLICY NUMBER", policy);
        printRow(Report, "COMPANY", value(party.name), "CLAIM NUMBER", claimNo);
        printRow(Report, "", value(partyStreet), "OUR FILE NUMBER", fileNo);
        printRow(Report, "", value(partyCity), nameLabel, adjuster);
    }

    for (int i = 0; i < 5; ++i)
        Report.NewLine();
    Report.SetMarginTop(Report.MarginTop() + 1.2 + 0.01);
    Report.SetMarginBottom(Report.MarginBottom() + 0.3);
    Report.ResetSection();
    Report.Home();
}

void PrintClaimHeader(TBaseReport& Report, int /*Ignored*/, const std::string& DateOfReport)
{
    PrintClaimPageHeader(Report, DateOfReport);
}

void PrintClaimPageFooter(TBaseReport& Report, const std::string& RightText,
                          const std::string& LeftText)
{
    const FontKeeper keeper(Report);
    Report.SetFont(kReportFont, 10);
    Report.ClearTabs();
    Report.SetBold(true);
    Report.SetFontSize(6);

    const double ml = Report.MarginLeft();
    const double mr = Report.MarginRight();
    const double pw = Report.PageWidth();
    const double band = Report.PageHeight() - Report.MarginBottom();

    Report.GotoXY(ml, band + 0.35);
    Report.PrintLeft(GetSupportContact(), ml + 0.01);
    Report.GotoXY(ml, band + 0.45);
    Report.PrintLeft(LeftText, ml + 0.01);

    Report.SetFontSize(10);
    Report.GotoXY(ml, band + 0.35);
    Report.PrintRight(RightText, pw - mr - 0.01);
    Report.SetBold(false);

    if (ReadUserPrefBool("Barcode-Use", false)) {
        const common::RowSource& row = claimsRow();
        const char* field = "UsersClaimName";
        switch (ReadUserPrefInt("Barcode-FieldName", 2)) {
        case 0: field = "ClaimNumber"; break;
        case 1: field = "PolicyNumber"; break;
        default: break;
        }
        const std::string text = claimText(row, field);
        // An empty field has nothing to encode; a barcode of it would end the job.
        if (!text.empty()) {
            report::Code39Barcode barcode;
            barcode.setExtended(true);
            barcode.setBarHeight(0.125);
            barcode.setText(text);
            const double w = pw - ml - mr;
            barcode.print(Report, ml + (w / 2 - barcode.width() / 2), band + 0.35);
        }
    }
}
