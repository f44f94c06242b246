// The cover page of the estimate print: the estimate's title over the building information
// with its sketch, the building valuation, the estimate recap, the comments and the vitals.
#include "estimateprint/EstimatePrint.h"

#include "estimateprint/AppendixFields.h"
#include "estimateprint/CoverLayout.h"

#include "datastore/ClaimGlobals.h"
#include "datastore/Misc_Funcs.h"
#include "estimate/TableStores.h"
#include "platform/db/Table.h"
#include "platform/fs/NoCase.h"
#include "platform/report/NumberFormat.h"

#include <QCheckBox>

#include <string>
#include <utility>
#include <vector>

using namespace estimateprint;

namespace {

constexpr double kInformationHeight = 2.85;
constexpr double kValuationHeight = 1.05;
constexpr double kRecapHeight = 1.5;
constexpr double kVitalsHeight = 0.85;
constexpr double kDisclaimerReserve = 0.1;

const char* const kCommentsWarning =
    "Cover Page comment notes exceeds space available on the page.\nThere are %d note lines and %d lines "
    "available.\nThey will be truncated.\nThe number of lines vary with the cover page print options and the "
    "printer used.";

double num(db::TTable& t, const std::string& name)
{
    return estimateprint::fieldAmount(t, name.c_str());
}

bool flag(db::TTable& t, const std::string& name)
{
    return estimateprint::fieldFlag(t, name.c_str());
}

// The kit's null-safe field reads under this file's names.
constexpr auto str = &estimateprint::fieldString;

std::string money(double v)
{
    return report::formatNumber("%m", v);
}

std::string bracketed(double v)
{
    return "(" + money(v) + ")";
}

// The sum of a figure over the estimate's lines and its overhead, profit, additions and taxes.
double totalOf(db::TTable& e, const std::string& own, const std::string& suffix)
{
    double sum = num(e, own);
    for (const char* prefix : {"MCA_", "O_", "P_", "ADD_", "ST_", "APT_"})
        sum += num(e, prefix + suffix);
    return sum;
}

// The valuations that count (a price above 0) and where their prices come from.
struct Valuations {
    int count = 0;
    bool userPrice = false;
    bool databasePrice = false;
};

Valuations countValuations(db::TTable& e)
{
    Valuations v;
    for (const char* n : {"1", "2", "3"}) {
        if (num(e, std::string("VCost") + n) <= 0)
            continue;
        ++v.count;
        (flag(e, std::string("VUser") + n) ? v.userPrice : v.databasePrice) = true;
    }
    return v;
}

}  // namespace

void TForm_EstimatePrint::PrintCoverPage(report::TBaseReport& Report)
{
    db::TTable& e = *EstimateTable;
    const double L = Report.MarginLeft(), R = Report.MarginRight(), T = Report.MarginTop(),
                 B = Report.MarginBottom();
    const double PW = Report.PageWidth(), PH = Report.PageHeight();
    const double W = PW - L - R, H = PH - T - B, C = PW / 2;
    const bool fmv = CB_FMV->isChecked();

    // Heights; an estimate without a priced valuation turns the valuation off for good.
    const Valuations valuations = countValuations(e);
    if (CBVal->isChecked() && valuations.count == 0)
        CBVal->setChecked(false);
    const double information = CBInfo->isChecked() ? kInformationHeight : 0;
    const double valuation = CBVal->isChecked() ? kValuationHeight : 0;

    // Figures.
    const double salvage = flag(e, "ORSalvage") ? num(e, "UserSalvage") : num(e, "Salvage");
    double deductible = 0;
    if (flag(e, "ORDeductible")) {
        deductible = num(e, "UserDeductible");
    } else {
        bool apply = false;
        double limit = 0;
        estimate::GetCurrentCoverageTerms(apply, limit, deductible);
    }
    const double rp = num(e, "RemovalProtection");
    const double rcvTotal = totalOf(e, "RCV", "RCV");
    const double recTotal = totalOf(e, "Recoverable", "REC");
    const double nonTotal = totalOf(e, "Nonrecoverable", "NON");
    const double acvTotal = totalOf(e, "ACV", "ACV");

    // The recap's five rows, and the salvage and non-deductible rows when they are not 0.
    const int recapRows = 5 + (salvage != 0 ? 1 : 0) + (rp != 0 ? 1 : 0);
    const double recap = CBRecap->isChecked() ? CoverBlockHeight(kRecapHeight, recapRows) : 0;
    const double vitals = CBVital->isChecked() ? kVitalsHeight : 0;
    const double reserve = CBDisclaimer->isChecked() ? kDisclaimerReserve : 0;
    // A page too short for the other blocks leaves no comments block, rather than one drawn
    // upward across them.
    const double comments = CBEnote->isChecked()
                                ? std::max(0.0, H - (information + valuation + recap + vitals + kCoverTitleBand) - reserve)
                                : 0;

    const CoverStyle style{kReportFont, ShadePercent};
    PrintCoverTitle(Report, str(e, "Description"), style);
    EstimatePageKind = 1;
    PageIsEmpty = false;

    const std::vector<double> tops =
        PrintCoverFrames(Report,
                         {{"BUILDING INFORMATION", information, true},
                          {"BUILDING VALUATION", valuation},
                          {"ESTIMATE RECAP", recap},
                          {"ESTIMATE COMMENTS", comments},
                          {"ESTIMATE VITALS", vitals}},
                         style);

    Report.SetFont(kReportFont, 10);
    auto rows = [&](double top) { return CoverRows(Report, top, CoverFontHeight(Report), 0.07, true); };

    if (information > 0)
        PrintCoverBuildingInfo(Report, e, TblDiagram.get(), CoverDiagramId, L, C, W, tops[0], tops[0] + 0.36,
                               kInformationHeight - kCoverBar - 0.2, true, style);

    if (valuation > 0) {
        CoverRows r = rows(tops[1]);
        const double right = PW - R - 0.1;
        r.left(L + 0.1, "Total Square Feet:");
        r.left(L + 1.6, FormatFixed(num(e, "VSQFT1") + num(e, "VSQFT2") + num(e, "VSQFT3"), 1, 1));
        r.left(C + 0.1, "Estimated Total Value:");
        r.right(right, money(num(e, "VRCV")));
        r.next();
        r.left(L + 0.1, "Value PSF:");
        r.left(L + 1.6, valuations.count == 1
                            ? FormatFixed(num(e, "VCost1") + num(e, "VCost2") + num(e, "VCost3"), 1, 6)
                            : std::string("N/A - Multiple Valuations"));
        r.left(C + 0.1, fmv ? "Adjustment:" : "Depreciation:");
        r.right(right, money(num(e, "VDEP")));
        r.next();
        r.left(L + 0.1, "PSF Source:");
        r.left(L + 1.6, valuations.userPrice && valuations.databasePrice ? "DVT Database/User"
                        : valuations.userPrice                           ? "User"
                                                                         : "DVT Database");
        r.left(C + 0.1, fmv ? "Estimated Fair Market Value:" : "Estimated Actual Cash Value:");
        r.right(right, money(num(e, "VACV")));
    }

    if (recap > 0) {
        CoverRows r = rows(tops[2]);
        const std::string word = fmv ? "Adjustment" : "Depreciation";
        const double mid = C - 0.2, right = PW - R - 0.1;
        // The grand totals as the totals block prints them; salvage, the deductible and the
        // non-deductible items each on a row of their own, so that the rows give the final figure.
        double final = acvTotal - salvage - deductible;
        if (final < 0)
            final = 0;
        final += rp;
        std::vector<std::pair<std::string, std::string>> left{
            {"Estimate Grand Totals:", money(rcvTotal)},
            {"Total " + word + ":", bracketed(recTotal + nonTotal)},
            {fmv ? "F.M.V. Estimate Totals:" : "A.C.V. Estimate Totals:", money(acvTotal)}};
        if (salvage != 0)
            left.push_back({"Less Salvage:", bracketed(salvage)});
        left.push_back({"Policy Deductible:", bracketed(deductible)});
        if (rp != 0)
            left.push_back({FloodPolicy ? "Flood Protection Items:" : "Non-Deductible Items:", money(rp)});
        left.push_back({"Final Totals:", money(final)});
        // The depreciation column beside rows 2 to 4.
        const std::pair<std::string, std::string> beside[3] = {{"Recoverable " + word + ":", money(recTotal)},
                                                               {"Non-Recoverable " + word + ":", money(nonTotal)},
                                                               {"Total " + word + ":", money(recTotal + nonTotal)}};
        for (std::size_t i = 0; i < left.size(); ++i) {
            r.left(L + 0.1, left[i].first);
            r.right(mid, left[i].second);
            if (CBrec->isChecked() && i >= 1 && i <= 3) {
                r.left(C + 0.1, beside[i - 1].first);
                r.right(right, beside[i - 1].second);
            }
            r.next();
        }
    }

    if (comments > 0)
        PrintCoverComments(Report, str(e, "Notes"), L + 0.1, PW - R - 0.1, tops[3], comments, style,
                           kCommentsWarning);

    if (vitals > 0) {
        Report.SetFont(kReportFont, 8);
        CoverRows r(Report, tops[4], CoverFontHeight(Report), 0.05, false);
        auto whole = [&](const char* field) { return FormatFixed(num(e, field), 1, 0); };
        r.left(L + 0.1, "Database:");
        r.left(L + 1.1, str(e, "DatabaseName"));
        r.left(C + 0.1, "Location Factors:");
        r.left(C + 1.2, str(e, "LFBasis") + "(" + whole("LFLabor") + "L/" + whole("LFMaterial") + "M/" +
                            whole("LFEquipment") + "E)");
        r.next();
        r.left(L + 0.1, "Price Table:");
        r.left(L + 1.1, str(e, "GMTName"));
        r.left(C + 0.1, fmv ? "Adj Table:" : "Dep Table:");
        const std::string table = str(e, "DepTableName");
        const bool materialsOnly = flag(e, "DepMatOnly");
        r.left(C + 1.2, materialsOnly && table == "QUELDA Building Depreciation Table"
                            ? std::string("QUELDA Building Dep. Table (Materials Only)")
                        : materialsOnly ? table + " (Materials Only)"
                                        : table);
        r.next();
        r.left(L + 0.1, "Local Mod Table:");
        const std::string folder = GetClaimFolder();
        r.left(L + 1.1, !folder.empty() && winfs::ResolveNoCase(folder, "LMT.DB") ? "In Use" : "None");
        r.left(C + 0.1, "Show Overrides:");
        r.left(C + 1.2, Flags[fOr] || Flags[fCustItem] ? "On" : "Off");
        Report.SetFont(kReportFont, 10);
    }
}
