// The contractor estimate's cover page: the estimate's title over up to six framed blocks
// (building information with the sketch, insurance, valuation, recap, comments, vitals), on the
// estimate prints' cover kit.
#include "contractorprint/ContEstPrint.h"
#include "contractorprint/ContEstSections.h"

#include "datastore/ClaimGlobals.h"
#include "datastore/IniData.h"
#include "datastore/Misc_Funcs.h"
#include "estimate/TableStores.h"
#include "estimateprint/AppendixFields.h"
#include "estimateprint/CoverLayout.h"
#include "platform/db/Table.h"
#include "platform/fs/NoCase.h"
#include "platform/report/NumberFormat.h"
#include "platform/text/NumberText.h"
#include "printbase/Common.h"

#include <QCheckBox>

#include <cmath>
#include <cstdio>
#include <cstdlib>

using namespace estimateprint;

namespace contractorprint {

double IniFigure(const std::string& Text)
{
    std::size_t begin = Text.find_first_not_of(' ');
    if (begin == std::string::npos)
        return 0;
    std::size_t used = 0;
    const double v = text::readFloat(std::string_view(Text).substr(begin), &used);
    if (used == 0)
        return 0;
    const std::size_t end = Text.find_first_not_of(' ', begin + used);
    return end == std::string::npos && std::isfinite(v) ? v : 0;
}

double EstimateDeductible(db::TTable& Estimate)
{
    if (fieldFlag(Estimate, "ORDeductible"))
        return fieldAmount(Estimate, "UserDeductible");
    bool apply = false;
    double limit = 0, deductible = 0;
    estimate::GetCurrentCoverageTerms(apply, limit, deductible);
    return deductible;
}

std::string FactorsText(double Labour, double Material, double Equipment)
{
    return "(" + FormatFixed(Labour, 1, 0) + "L/" + FormatFixed(Material, 1, 0) + "M/" + FormatFixed(Equipment, 1, 0) +
           "E)";
}

}  // namespace contractorprint

namespace {

constexpr double kInformationHeight = 2.85;
constexpr double kInsuranceHeight = 1.05;
constexpr double kValuationHeight = 1.35;
constexpr double kRecapHeight = 1.9;
constexpr double kVitalsHeight = 0.85;

const char* const kCommentsWarning = "Notes exceed space on cover page, they will be truncated.";

std::string money(double v)
{
    return report::formatNumber("%m", v);
}

std::string claimText(const char* name)
{
    const common::RowSource* row = common::claimAccess().claimsRow ? common::claimAccess().claimsRow() : nullptr;
    if (!row)
        return {};
    const std::optional<common::FieldValue> v = row->findField(name);
    return v ? v->text : std::string();
}

// The adjuster's phone and extension; a phone book without an adjuster leaves it empty rather
// than ending the print.
std::string adjusterPhone()
{
    try {
        std::string phone, ext;
        GetPhoneBookLine("Adjuster", "Phone 1", 0, phone);
        GetPhoneBookLine("Adjuster", "Ext 1", 0, ext);
        return ext.empty() ? phone : phone + " Ext " + ext;
    } catch (const common::PhoneBookError&) {
        return {};
    }
}

// Labour, material and equipment of "LocFac<id>" read from items Prefix2, Prefix1, Prefix3.
struct Factors {
    double labour = 100, material = 100, equipment = 100;
};

Factors readFactors(const std::string& Folder, const std::string& Group, const std::string& Prefix)
{
    TIniData ini(Folder);
    ini.Open();
    Factors f;
    f.labour = contractorprint::IniFigure(ini.ReadString(Group, Prefix + "2", "100.00"));
    f.material = contractorprint::IniFigure(ini.ReadString(Group, Prefix + "1", "100.00"));
    f.equipment = contractorprint::IniFigure(ini.ReadString(Group, Prefix + "3", "100.00"));
    ini.Close();
    return f;
}

}  // namespace

// The recap's lines: the estimate total and what is added to it, the grand total and the
// deductible when it is shown, the removal/protection (non-deductible) items, and the final
// figure they give.
std::vector<TForm_ContEstPrint::RecapLine> TForm_ContEstPrint::recapLinesOf(db::TTable& e)
{
    std::vector<RecapLine> lines;
    double s = fieldAmount(e, "RCV") + fieldAmount(e, "MCA_RCV") + fieldAmount(e, "O_RCV") + fieldAmount(e, "P_RCV");
    lines.push_back({IsNotContentsEstimate() ? "Building Estimate Total:" : "Contents Estimate Total:", money(s)});
    if (const double add = fieldAmount(e, "ADD_RCV"); add != 0) {
        lines.push_back({"Additional Items:", money(add)});
        s += add;
    }
    if (const double tax = fieldAmount(e, "ST_RCV"); tax != 0) {
        lines.push_back({"Sales Tax:", money(tax)});
        s += tax;
    }
    if (const double apt = fieldAmount(e, "APT_RCV"); apt > 0 && !Letterhead) {
        lines.push_back({fieldFlag(e, "APT_OR") ? std::string("AZ Transaction Privelege Tax ($)")
                                                : "AZ Transaction Privelege Tax (" +
                                                      report::formatNumber("%.3f", fieldAmount(e, "APT_Percent")) + "%)",
                         money(apt)});
        s += apt;
    }
    const double deductible = contractorprint::EstimateDeductible(e);
    if (deductible != 0 && (CB_NoDeduct->isChecked() || Letterhead)) {
        lines.push_back({"Estimate Grand Total:", money(s)});
        lines.push_back({"Less Deductible:", "(" + money(deductible) + ")"});
        s -= deductible;
    }
    const double rp = fieldAmount(e, "RemovalProtection");
    if (rp != 0)
        lines.push_back({contractorprint::NonDeductibleLabel(FloodPolicy) + ":", money(rp)});
    lines.push_back({"Estimate Final Totals:", money(std::max(s, 0.0) + rp), true});
    return lines;
}

void TForm_ContEstPrint::PrintCoverPage(report::TBaseReport& Report)
{
    db::TTable& e = *EstimateTable;
    const double L = Report.MarginLeft(), R = Report.MarginRight(), T = Report.MarginTop(),
                 B = Report.MarginBottom();
    const double PW = Report.PageWidth(), PH = Report.PageHeight();
    const double W = PW - L - R, H = PH - T - B, C = PW / 2;

    // An estimate without a priced valuation line turns the valuation off for good.
    bool valued = false;
    for (const char* f : {"VCost1", "VCost2", "VCost3"})
        valued = valued || fieldAmount(e, f) > 0;
    if (CBVal->isChecked() && !valued)
        CBVal->setChecked(false);
    const double information = CBInfo->isChecked() ? kInformationHeight : 0;
    const double insurance = CBIns->isChecked() ? kInsuranceHeight : 0;
    const double valuation = CBVal->isChecked() ? kValuationHeight : 0;
    // The letterhead's recap has no privilege-tax line. A recap with more lines than its set
    // height holds grows, and the comments block gives way.
    const std::vector<RecapLine> recapLines = recapLinesOf(e);
    const double recap = CBRecap->isChecked() ? CoverBlockHeight(Letterhead ? kRecapHeight - 0.3 : kRecapHeight,
                                                                 int(recapLines.size()))
                                              : 0;
    const double vitals = CBVital->isChecked() ? kVitalsHeight : 0;
    // A page too short for the other blocks leaves no comments block rather than one drawn
    // upward across them.
    const double comments =
        CBEnote->isChecked()
            ? std::max(0.0, H - (kCoverTitleBand + information + insurance + valuation + recap + vitals))
            : 0;

    const CoverStyle style{ReportFontName, contractorprint::HeaderShade};
    PrintCoverTitle(Report, fieldString(e, "Description"), style);
    contractorprint::EstimatePageKind = 1;
    PageFresh = false;

    const std::vector<double> tops = PrintCoverFrames(Report,
                                                      {{"BUILDING INFORMATION", information, true},
                                                       {"INSURANCE INFORMATION", insurance},
                                                       {"BUILDING VALUATION", valuation},
                                                       {"ESTIMATE RECAP", recap},
                                                       {"ESTIMATE COMMENTS", comments},
                                                       {"ESTIMATE VITALS", vitals}},
                                                      style);

    // The font goes back to 10 point also when a block fails.
    struct TenPoint {
        report::TBaseReport& report;
        const std::string& font;
        ~TenPoint()
        {
            report.SetBold(false);
            report.SetFont(font, 10);
        }
    } restore{Report, ReportFontName};

    Report.SetFont(ReportFontName, 10);
    auto rows = [&](double top) { return CoverRows(Report, top, CoverFontHeight(Report), 0.07, true); };

    if (information > 0)
        PrintCoverBuildingInfo(Report, e, TblDiagram.get(), DiagramId, L, C, W, tops[0], tops[0] + kCoverBar + 0.1,
                               kInformationHeight - kCoverBar - 0.2, false, style);

    if (insurance > 0) {
        CoverRows r = rows(tops[1]);
        const double right = PW - (R + 0.1);
        const std::string first = claimText("AdjFirstName");
        const std::string adjuster = claimText("AdjLastName") + (first.empty() ? "" : ", " + first);
        const std::string lines[3][4] = {
            {"Carrier:", claimText("Carrier"), "Policy Number:", claimText("PolicyNumber")},
            {"Adjuster:", adjuster, "Claim Number:", claimText("UsersClaimName")},
            {"Adjuster Phone:", adjusterPhone(), "Date Of Loss:", claimText("Dateofloss")}};
        for (const auto& line : lines) {
            r.left(L + 0.1, line[0]);
            r.left(L + 1.6, line[1]);
            r.left(C + 0.1, line[2]);
            r.right(right, line[3]);
            r.next();
        }
    }

    if (valuation > 0) {
        CoverRows r = rows(tops[2]);
        Report.SetBold(true);
        r.center(L + 1.75, "Description");
        r.center(L + 3.825, "SQFT");
        r.center(L + 5.125, "Cost Per SF");
        r.center(L + 6.25, "Value");
        Report.SetBold(false);
        // An empty line gives its place to the next; the total stays under three places.
        int skipped = 0;
        for (const char* n : {"1", "2", "3"}) {
            const double sqft = fieldAmount(e, (std::string("VSQFT") + n).c_str());
            const double cost = fieldAmount(e, (std::string("VCost") + n).c_str());
            const double total = fieldAmount(e, (std::string("VTotal") + n).c_str());
            if (sqft == 0 && cost == 0 && total == 0) {
                ++skipped;
                continue;
            }
            r.next();
            r.left(L + 0.875, fieldString(e, (std::string("VDescription") + n).c_str()));
            r.right(L + 4.125, FormatFixed(sqft, 1, 1));
            r.right(L + 5.375, text::formatFloat(cost, text::FloatStyle::Fixed, 6));
            r.right(L + 6.625, money(total));
        }
        for (int i = 0; i < skipped; ++i)
            r.next();
        Report.MoveTo(L + 5.875, r.y() + 0.03);
        Report.LineTo(L + 6.625, r.y() + 0.03);
        Report.MoveTo(L + 5.875, r.y() + 0.031);
        Report.LineTo(L + 6.625, r.y() + 0.031);
        r.next();
        Report.SetBold(true);
        r.left(L + 0.875, "Building Valuation Total :");
        r.right(L + 6.625, money(fieldAmount(e, "VRCV")));
        Report.SetBold(false);
    }

    if (recap > 0) {
        CoverRows r = rows(tops[3]);
        const double amountX = C - 0.2;
        for (const RecapLine& line : recapLines) {
            Report.SetBold(line.bold);
            r.left(L + 0.1, line.label);
            r.right(amountX, line.amount);
            r.next();
        }
        Report.SetBold(false);
    }

    // Notes with no room left still warn that they are not printed.
    const std::string notes = fieldString(e, "Notes");
    if (comments > 0 || (CBEnote->isChecked() && !notes.empty()))
        PrintCoverComments(Report, notes, L + 0.1, PW - (R + 0.1), tops[4], comments, style,
                           kCommentsWarning);

    if (vitals > 0) {
        Report.SetFont(ReportFontName, 8);
        CoverRows r(Report, tops[5], CoverFontHeight(Report), 0.05, true);
        const std::string folder = GetClaimFolder();
        const std::string group = "LocFac" + std::to_string(fieldNumber(e, "UniqueTransaction"));
        const Factors location = readFactors(folder, group, "EL");
        const Factors markUp = readFactors(folder, group, "EM");
        r.left(L + 0.1, "Database:");
        r.left(L + 1.2, fieldString(e, "DatabaseName"));
        r.left(C + 0.5, "Location Factors:");
        r.left(C + 1.4, fieldString(e, "LFBasis") + " " +
                            contractorprint::FactorsText(location.labour, location.material, location.equipment));
        r.next();
        r.left(L + 0.1, "Global Pricing Table:");
        r.left(L + 1.2, fieldString(e, "GMTName"));
        if (markUp.labour != 0 || markUp.material != 0 || markUp.equipment != 0) {
            r.left(C + 0.5, "Mark-Up:");
            r.left(C + 1.4, contractorprint::FactorsText(markUp.labour, markUp.material, markUp.equipment));
        }
        r.next();
        r.left(L + 0.1, "Local Pricing Table:");
        r.left(L + 1.2, !folder.empty() && winfs::ResolveNoCase(folder, "LMT.DB") ? "In Use" : "None");
        if (!Letterhead) {
            r.left(C + 0.5, "Show Overrides:");
            r.left(C + 1.4, CBor->isChecked() ? "On" : "Off");
        }
    }
}
