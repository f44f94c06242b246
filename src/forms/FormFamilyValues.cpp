/*
 * Turns named fields of many claim forms into display text, mostly from the form estimate row of
 * each coverage kind (building, A.P.S., contents, A.L.E.) in the shared EstimateTable. Each public
 * Get…Value function matches Name against its form's field names. On a match it usually sets Value
 * and Resolved through handled and returns true; on no match it returns false. Every estimate read
 * goes through LocateFormEstimate, which refilters EstimateTable and leaves its cursor on the
 * found row, so each lookup moves that shared cursor and then reads the row it just located. The
 * statement-of-loss and RCBAP forms first build a CoinsuranceState with ApplyCoinsuranceTest, then
 * map names to its amounts in CoinsuranceFieldValue.
 */
#include "forms/FormFamilyValues.h"

#include "datastore/ClaimGlobals.h"
#include "datastore/Misc_Funcs.h"
#include "datastore/TableGuards.h"
#include "estimate/TableStores.h"
#include "platform/db/Session.h"
#include "platform/db/Table.h"
#include "platform/fs/NoCase.h"
#include "platform/report/NumberFormat.h"
#include "printbase/Common.h"

#include <array>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <optional>

namespace forms {

namespace {

// Message id handed to OpenTableOrAbort and CloseTableOrAbort when FloodCov.db is read.
constexpr int kMessage = 999;

struct Prefix {
    const char* text;
    int kind;
};
// Name prefixes of the final-report fields, each with the estimate kind it reads; splitPrefixed
// tries them in this order and stops at the first match.
constexpr std::array<Prefix, 3> kPrefixes{{{"BLDG. MAIN", kFormBuilding},
                                           {"BLDG. UNIT", kFormAPS},
                                           {"CONTENTS MAIN", kFormContents}}};

// The open estimate table, or null.
db::TTable* estimateTable()
{
    return EstimateTable && EstimateTable->Active() ? EstimateTable : nullptr;
}

// Totals of one kind, all zero when the kind has no usable form estimate, because
// GetFormEstimateTotals clears them before its lookup.
FormCoverageTotals totalsOf(int kind)
{
    FormCoverageTotals t;
    GetFormEstimateTotals(kind, t);
    return t;
}

// floatOf, textOf and moneyOf drop the status of their lookup: a missing estimate or field gives
// 0, an empty string or the money text of 0.
double floatOf(int kind, const char* field)
{
    double v = 0;
    GetFormEstimateFloat(kind, field, v);
    return v;
}

std::string textOf(int kind, const char* field)
{
    std::string v;
    GetFormEstimateText(kind, field, v);
    return v;
}

std::string moneyOf(int kind, const char* field)
{
    std::string v;
    GetFormEstimateMoney(kind, field, v);
    return v;
}

// The term summed over the kinds that have a form estimate, each from its own totals.
double sumTotals(std::initializer_list<int> kinds, const std::function<double(const FormCoverageTotals&)>& term)
{
    double sum = 0;
    for (int kind : kinds) {
        FormCoverageTotals t;
        // Kinds without a usable estimate add nothing; e.g. building RCV 40000, no A.P.S. estimate
        // and contents RCV 12000 give 52000 for the RCV term.
        if (GetFormEstimateTotals(kind, t))
            sum += term(t);
    }
    return sum;
}

// Deductible plus salvage plus the amount over the limit, e.g. 1000 + 200 + 0 = 1200.
double deductions(const FormCoverageTotals& t)
{
    return t.Deductible + t.Salvage + t.OverLimit;
}

double depreciation(const FormCoverageTotals& t)
{
    return t.Recoverable + t.NonRecoverable;
}

// termLimit and termDeductible each call GetFormEstimateTerms once and keep one of its outputs; a
// kind without a usable estimate gives 0.
double termLimit(int kind)
{
    double limit = 0, deductible = 0, reserve = 0;
    GetFormEstimateTerms(kind, limit, deductible, reserve);
    return limit;
}

double termDeductible(int kind)
{
    double limit = 0, deductible = 0, reserve = 0;
    GetFormEstimateTerms(kind, limit, deductible, reserve);
    return deductible;
}

// Stores the text and marks it resolved; always returns true so a matcher can return it directly
// as "name recognised".
bool handled(std::string& Value, bool& Resolved, std::string text)
{
    Value = std::move(text);
    Resolved = true;
    return true;
}

// "P SUFFIX" for one of the three prefixes: the kind and the suffix.
std::optional<std::pair<int, std::string>> splitPrefixed(const std::string& Name)
{
    // The name must be longer than prefix plus space, so "BLDG. MAIN RCV" gives (kFormBuilding,
    // "RCV") while "BLDG. MAIN " alone matches nothing.
    for (const Prefix& p : kPrefixes) {
        const std::string head = std::string(p.text) + " ";
        if (Name.size() > head.size() && Name.compare(0, head.size(), head) == 0)
            return std::make_pair(p.kind, Name.substr(head.size()));
    }
    return std::nullopt;
}

// The prefixed names of the final report; Suffixes limits them (empty: all nine).
bool prefixedValue(const std::string& Name, std::initializer_list<const char*> Suffixes, std::string& Value,
                   bool& Resolved)
{
    const auto split = splitPrefixed(Name);
    if (!split)
        return false;
    const auto& [kind, suffix] = *split;
    // With a suffix list, a name whose suffix isn't listed falls through as unrecognised and Value
    // is not touched.
    if (Suffixes.size() > 0) {
        bool listed = false;
        for (const char* s : Suffixes)
            listed = listed || suffix == s;
        if (!listed)
            return false;
    }
    // Contents estimates keep their valuation in EstUppRCV/EstUppACV, the other kinds in
    // VRCV/VACV.
    const bool contents = kind == kFormContents;
    if (suffix == "RCV")
        return handled(Value, Resolved, moneyOf(kind, contents ? "EstUppRCV" : "VRCV"));
    if (suffix == "ACV")
        return handled(Value, Resolved, moneyOf(kind, contents ? "EstUppACV" : "VACV"));
    if (suffix == "GROSS LOSS RCV")
        return handled(Value, Resolved, FormMoney(totalsOf(kind).RCV));
    if (suffix == "COVERED DAMAGE ACV")
        return handled(Value, Resolved, FormMoney(totalsOf(kind).ACV));
    if (suffix == "REMOVAL / PROTECTION")
        return handled(Value, Resolved, moneyOf(kind, "RemovalProtection"));
    if (suffix == "SALVAGE")
        return handled(Value, Resolved, FormMoney(totalsOf(kind).Salvage));
    if (suffix == "DEDUCTIBLE")
        return handled(Value, Resolved, FormMoney(totalsOf(kind).Deductible));
    if (suffix == "EXCESS OVER LIMIT")
        return handled(Value, Resolved, FormMoney(totalsOf(kind).OverLimit));
    if (suffix == "CLAIM PAYABLE (ACV)")
        return handled(Value, Resolved, FormMoney(totalsOf(kind).Claim));
    // A known prefix with an unknown suffix is also left to the caller.
    return false;
}

double acvValue()
{
    // Building and A.P.S. VACV plus contents EstUppACV; each term is 0 when its estimate is
    // missing.
    return floatOf(kFormBuilding, "VACV") + floatOf(kFormAPS, "VACV") + floatOf(kFormContents, "EstUppACV");
}

double totalRcvWithRemoval()
{
    double sum = 0;
    // RemovalProtection is added only for kinds whose totals were found, e.g. building RCV 40000
    // with removal 1500 and no other kinds gives 41500.
    for (int kind : {kFormBuilding, kFormAPS, kFormContents}) {
        FormCoverageTotals t;
        if (GetFormEstimateTotals(kind, t))
            sum += t.RCV + floatOf(kind, "RemovalProtection");
    }
    return sum;
}

double totalLossAcv()
{
    double sum = 0;
    for (int kind : {kFormBuilding, kFormAPS, kFormContents}) {
        FormCoverageTotals t;
        if (GetFormEstimateTotals(kind, t))
            sum += t.ACV + floatOf(kind, "RemovalProtection");
    }
    // The A.L.E. estimate contributes only its ACV field, with no totals or removal, and it is
    // added even when the other kinds are absent.
    return sum + floatOf(kFormALE, "ACV");
}

double coverageLimitOf(int kind)
{
    // The limit comes from the located row through estimate::GetCoverageLimit rather than from the
    // current totals; a missing row or a throw gives 0.
    if (!LocateFormEstimate(kind))
        return 0;
    try {
        estimate::TableCoverageStore store;
        bool apply = false;
        double limit = 0;
        estimate::GetCoverageLimit(store, estimate::ReadCoverageEstimateRow(*EstimateTable), apply, limit);
        return limit;
    } catch (const std::exception&) {
        return 0;
    }
}

// The square-foot text: one decimal.
std::string squareFeet(double v)
{
    return FormatFixed(v, 1, 1);
}

double livingArea()
{
    // Sum of the three square-foot fields of the building estimate; 0 when that estimate is
    // missing.
    return floatOf(kFormBuilding, "VSQFT1") + floatOf(kFormBuilding, "VSQFT2") + floatOf(kFormBuilding, "VSQFT3");
}

// The eight coverage amounts of the short-form report and the property loss notice.
bool coverageAmount(const std::string& Name, std::string& Value, bool& Resolved)
{
    struct Row {
        const char* coverage;
        const char* deductible;
        int kind;
    };
    // Each kind has one name for its limit and one for its deductible, and both are read through
    // GetFormEstimateTerms.
    static const Row rows[] = {{"BUILDING COVERAGE", "BUILDING DEDUCTIBLE", kFormBuilding},
                               {"A.P.S. COVERAGE", "A.P.S. DEDUCTIBLE", kFormAPS},
                               {"CONTENTS COVERAGE", "CONTENTS DEDUCTIBLE", kFormContents},
                               {"A.L.E. COVERAGE", "A.L.E. DEDUCTIBLE", kFormALE}};
    for (const Row& r : rows) {
        if (Name == r.coverage)
            return handled(Value, Resolved, FormMoney(termLimit(r.kind)));
        if (Name == r.deductible)
            return handled(Value, Resolved, FormMoney(termDeductible(r.kind)));
    }
    return false;
}

// The coinsurance state of the building (and, for the statements, contents) form estimates.
CoinsuranceState coinsuranceState(bool Homeowner, bool Statement)
{
    CoinsuranceState s;
    s.Homeowner = Homeowner;
    double vrcv = 0, coinsurance = 0;
    // The building fields are read only when its totals were found; otherwise VRCV and coinsurance
    // stay 0 and BuildingFound stays false, so ApplyCoinsuranceTest skips the penalty test.
    if (GetFormEstimateTotals(kFormBuilding, s.B)) {
        s.BuildingFound = true;
        GetFormEstimateFloat(kFormBuilding, "VRCV", vrcv);
        GetFormEstimateFloat(kFormBuilding, "coinsurance", coinsurance);
        GetFormEstimateFloat(kFormBuilding, "VACV", s.BuildingVACV);
        GetFormEstimateFloat(kFormBuilding, "RemovalProtection", s.BuildingRemovalProtection);
    }
    s.BuildingVRCV = vrcv;
    // Contents totals are fetched only for the statement, so on the RCBAP path ContentsFound stays
    // false.
    if (Statement && GetFormEstimateTotals(kFormContents, s.C))
        s.ContentsFound = true;
    ApplyCoinsuranceTest(s, vrcv, coinsurance);
    return s;
}

}  // namespace

std::string FormMoney(double Value)
{
    // Every money text in this file except the literal "$0.00" in CoinsuranceFieldValue goes
    // through this single "%m" format.
    return report::formatNumber("%m", Value);
}

std::string LossMonthName()
{
    static const char* const kMonths[12] = {"January", "February", "March",     "April",   "May",      "June",
                                            "July",    "August",   "September", "October", "November", "December"};
    // Empty when the claims table is closed, DateOfLoss is null or its date is invalid; otherwise
    // the month indexes the table, e.g. month 3 gives kMonths[2], "March".
    if (!ClaimsTable || !ClaimsTable->Active())
        return {};
    const db::TField& f = ClaimsTable->FieldByName("DateOfLoss");
    if (f.IsNull())
        return {};
    const QDate d = f.AsDateTime().date();
    return d.isValid() ? kMonths[d.month() - 1] : std::string();
}

// --- Form estimate lookups -------------------------------------------------------------

bool LocateFormEstimate(int EstimateType)
{
    // Positions the shared EstimateTable on the form estimate of one kind and reports whether it
    // is usable. Only the first row with a positive UniqueTransaction and that EstimateType is
    // looked at. That row counts only when ApplyCoverage and UseOnForms are both set, so a later
    // matching row is never tried.
    db::TTable* t = estimateTable();
    if (!t)
        return false;
    std::optional<db::TBookmark> mark;
    try {
        t->SetFiltered(false);
        t->SetFilter("(UniqueTransaction > 0) and (EstimateType = " + std::to_string(EstimateType) + ")");
        t->SetFiltered(true);
        if (!t->IsEmpty()) {
            t->First();
            if (t->FieldByName("ApplyCoverage").AsBoolean() && t->FieldByName("UseOnForms").AsBoolean())
                mark = t->GetBookmark();
        }
    } catch (const std::exception&) {
        // Any error while filtering or reading the row counts as no estimate.
        mark.reset();
    }
    // The filter is removed in every case so the table is whole again, and the bookmark then
    // returns the cursor to the found row, which the field reads after a successful locate depend
    // on.
    try {
        t->SetFiltered(false);
        t->SetFilter("");
        if (mark)
            t->GotoBookmark(*mark);
    } catch (const std::exception&) {
        // If clearing the filter or returning to the row fails, the estimate counts as missing
        // even when it was found.
        return false;
    }
    return mark.has_value();
}

bool GetFormEstimateMoney(int EstimateType, const std::string& FieldName, std::string& Text)
{
    // Always succeeds: with no estimate the text is the money form of 0.
    double v = 0;
    GetFormEstimateFloat(EstimateType, FieldName, v);
    Text = FormMoney(v);
    return true;
}

bool GetFormEstimateText(int EstimateType, const std::string& FieldName, std::string& Text)
{
    // Returns true even when the estimate or the field is missing; Text is then empty, so a caller
    // can't tell an empty field from a missing one.
    Text.clear();
    if (!LocateFormEstimate(EstimateType))
        return true;
    try {
        Text = EstimateTable->FieldByName(FieldName).AsString();
    } catch (const std::exception&) {
        Text.clear();
    }
    return true;
}

bool GetFormEstimateFloat(int EstimateType, const std::string& FieldName, double& Value)
{
    // As with the text lookup, this returns true in every case; Value is 0 when the estimate or
    // field is missing.
    Value = 0;
    if (!LocateFormEstimate(EstimateType))
        return true;
    try {
        Value = EstimateTable->FieldByName(FieldName).AsFloat();
    } catch (const std::exception&) {
        Value = 0;
    }
    return true;
}

bool GetFormEstimateTotals(int EstimateType, FormCoverageTotals& Totals)
{
    // Totals are cleared first and replaced only after GetCurrentCoverageTotals returns, so a
    // missing estimate or a throw gives false with all totals zero.
    Totals = {};
    if (!LocateFormEstimate(EstimateType))
        return false;
    FormCoverageTotals t;
    try {
        // Runs only after LocateFormEstimate has left EstimateTable on the matching row.
        estimate::GetCurrentCoverageTotals(t.ApplyCoverage, t.RccApplies, t.RccQualifies, t.Limit, t.Salvage,
                                           t.Deductible, t.Claim, t.OverLimit, t.RecoverableHeld, t.RCV,
                                           t.Recoverable, t.NonRecoverable, t.ACV, false, t.RemainingLimit);
    } catch (const std::exception&) {
        return false;
    }
    Totals = t;
    return true;
}

bool GetFormEstimateTerms(int EstimateType, double& Limit, double& Deductible, double& Reserve)
{
    // The outputs are zeroed first and written only on success, so a missing estimate or a throw
    // leaves all three at 0.
    Limit = Deductible = Reserve = 0;
    if (!LocateFormEstimate(EstimateType))
        return false;
    bool apply = false;
    double limit = 0, deductible = 0, reserve = 0;
    try {
        estimate::GetCurrentCoverageTermsWithReserve(apply, limit, deductible, reserve);
    } catch (const std::exception&) {
        return false;
    }
    Limit = limit;
    Deductible = deductible;
    Reserve = reserve;
    return true;
}

double RcClaim(const FormCoverageTotals& Totals)
{
    // Held recoverable depreciation capped by the remaining limit, and 0 unless replacement cost
    // both applies and qualifies; e.g. held 3000 with 2000 remaining gives 2000.
    if (!Totals.RccApplies || !Totals.RccQualifies)
        return 0;
    return Totals.RecoverableHeld > Totals.RemainingLimit ? Totals.RemainingLimit : Totals.RecoverableHeld;
}

// --- Flood program forms ---------------------------------------------------------------

bool GetNfipFinalReportValue(const std::string& Name, std::string& Value, bool& Resolved)
{
    // The nine prefixed final-report names are tried first.
    if (prefixedValue(Name, {}, Value, Resolved))
        return true;
    if (Name == "MAIN BUILDING RCV")
        return handled(Value, Resolved, moneyOf(kFormBuilding, "VRCV"));
    if (Name == "R/C CLAIM")
        return handled(Value, Resolved, FormMoney(RcClaim(totalsOf(kFormBuilding))));
    if (Name == "INS. QUAL R/C COV. YES X" || Name == "INS. QUAL R/C COV. NO X"
        || Name == "INS. QUAL R/C COV. N/A X") {
        // At most one of the three boxes is marked. YES needs RC to apply and qualify; NO needs it
        // to apply but not qualify; N/A covers the rest, including a missing building estimate. An
        // unmarked box gets two spaces.
        FormCoverageTotals b;
        const bool found = GetFormEstimateTotals(kFormBuilding, b);
        bool mark;
        if (Name == "INS. QUAL R/C COV. YES X")
            mark = found && b.RccApplies && b.RccQualifies;
        else if (Name == "INS. QUAL R/C COV. NO X")
            mark = found && b.RccApplies && !b.RccQualifies;
        else
            mark = !(found && b.RccApplies);
        return handled(Value, Resolved, mark ? "X" : "  ");
    }
    if (Name == "RISK CONSTRUCTION DATE") {
        std::string date;
        ReadClaimExtra("FloodPolicyInfo", "dateOfConstruction", "", date);
        // An empty stored date leaves the name unrecognised so another source can fill it.
        if (date.empty())
            return false;
        return handled(Value, Resolved, date);
    }
    return false;
}

bool GetSwornProofValue(const std::string& Name, std::string& Value, bool& Resolved)
{
    // Only three of the nine prefixed suffixes belong to the sworn proof.
    return prefixedValue(Name, {"COVERED DAMAGE ACV", "GROSS LOSS RCV", "CLAIM PAYABLE (ACV)"}, Value, Resolved);
}

bool GetProofOfLossPartValue(const std::string& Name, std::string& Value, bool& Resolved)
{
    // The part form uses the sworn-proof names plus four totals across the kinds.
    if (GetSwornProofValue(Name, Value, Resolved))
        return true;
    if (Name == "ACV VALUE")
        return handled(Value, Resolved, FormMoney(acvValue()));
    if (Name == "TOTAL RCV AMT.")
        return handled(Value, Resolved, FormMoney(totalRcvWithRemoval()));
    if (Name == "TOTAL LOSS DEDUCTIBLE")
        return handled(Value, Resolved,
                       FormMoney(sumTotals({kFormBuilding, kFormAPS, kFormContents, kFormALE}, deductions)));
    if (Name == "TOTAL LOSS ACV")
        return handled(Value, Resolved, FormMoney(totalLossAcv()));
    return false;
}

bool GetPrelimAssessmentValue(const std::string& Name, std::string& Value, bool& Resolved)
{
    if (Name == "BLDG. MAIN RCV")
        return handled(Value, Resolved, FormMoney(floatOf(kFormBuilding, "VRCV")));
    if (Name == "BLDG. MAIN ACV")
        return handled(Value, Resolved, FormMoney(floatOf(kFormBuilding, "VACV")));
    if (Name == "BLDG. MAIN GROSS LOSS RCV")
        return handled(Value, Resolved, FormMoney(totalsOf(kFormBuilding).RCV));
    return false;
}

bool GetNfipPreliminaryValue(const std::string& Name, std::string& Value, bool& Resolved)
{
    const char* field = nullptr;
    // Both construction-date names read the same FloodCov.db column.
    if (Name == "FIRM DATE")
        field = "Firm_Date";
    else if (Name == "DATE OF CONTRACTION" || Name == "DATE OF CONSTRUCTION")
        field = "Date_Of_Contruction";
    else if (Name == "FLOOD ZONE")
        field = "Flood_Zone";
    if (field) {
        db::TTable* estimates = estimateTable();
        std::string task;
        ReadClaimExtra("Wirelink", "ClaimTask_TaskID", "0", task);
        // FloodCov.db is read only with an open estimate table, a flood policy and a Wirelink task
        // id other than "0"; otherwise these three names fall through and end unrecognised.
        if (estimates && IsFloodPolicy() && task != "0") {
            const std::string folder = db::Session().DatabaseFolder(estimates->DatabaseName());
            // The table is looked for in the estimate table's database folder, and only its first
            // row is read; an empty table gives an empty but resolved value.
            if (winfs::ResolveNoCase(folder, "FloodCov.db")) {
                db::TTable flood;
                flood.SetDatabaseName(folder);
                flood.SetTableName("FloodCov.db");
                flood.SetReadOnly(true);
                OpenTableOrAbort(&flood, kMessage);
                std::string text;
                try {
                    flood.First();
                    if (!flood.Eof())
                        text = flood.FieldByName(field).AsString();
                } catch (...) {
                    CloseTableQuietly(&flood);
                    throw;
                }
                CloseTableOrAbort(&flood, kMessage);
                return handled(Value, Resolved, text);
            }
        }
    }
    if (Name == "ALE DEDUCTIBLE AMT")
        return handled(Value, Resolved, FormMoney(termDeductible(kFormALE)));
    if (Name == "ALE COVERAGE AMT.")
        return handled(Value, Resolved, FormMoney(termLimit(kFormALE)));
    return false;
}

bool GetContentsRcProofValue(const std::string& Name, std::string& Value, bool& Resolved)
{
    if (Name == "RISK TYPE")
        return handled(Value, Resolved, textOf(kFormBuilding, "TypeOfRisk"));
    if (Name == "FULL REPLACEMENT COST")
        return handled(Value, Resolved, moneyOf(kFormContents, "EstUppRCV"));
    const bool known = Name == "PROPERTY INSURANCE" || Name == "FULL COST OF REPAIR" || Name == "TOTAL DEPRECIATION"
                       || Name == "DEDUCTIBLE" || Name == "RC CLAIM";
    if (!known)
        return false;
    FormCoverageTotals c;
    // Only RC CLAIM checks whether the contents estimate was found; when it is missing, the other
    // amounts show the money text of 0 from the cleared totals.
    const bool found = GetFormEstimateTotals(kFormContents, c);
    if (Name == "PROPERTY INSURANCE")
        return handled(Value, Resolved, FormMoney(c.Limit));
    if (Name == "FULL COST OF REPAIR")
        return handled(Value, Resolved, FormMoney(c.RCV));
    if (Name == "TOTAL DEPRECIATION")
        return handled(Value, Resolved, FormMoney(depreciation(c)));
    if (Name == "DEDUCTIBLE")
        return handled(Value, Resolved, FormMoney(deductions(c)));
    return handled(Value, Resolved, found ? FormMoney(RcClaim(c)) : std::string());
}

namespace {

// The names the building and the flood-program RC proofs share.
bool rcProofCommon(const std::string& Name, std::string& Value, bool& Resolved)
{
    if (Name == "RISK TYPE")
        return handled(Value, Resolved, textOf(kFormBuilding, "TypeOfRisk"));
    // PROPERTY INSURANCE uses coverageLimitOf for building and A.P.S., not the Limit of the
    // current totals.
    if (Name == "PROPERTY INSURANCE")
        return handled(Value, Resolved, FormMoney(coverageLimitOf(kFormBuilding) + coverageLimitOf(kFormAPS)));
    if (Name == "FULL REPLACEMENT COST")
        return handled(Value, Resolved, FormMoney(floatOf(kFormBuilding, "VRCV") + floatOf(kFormAPS, "VRCV")));
    if (Name == "FULL COST OF REPAIR")
        return handled(Value, Resolved,
                       FormMoney(sumTotals({kFormBuilding, kFormAPS}, [](const auto& t) { return t.RCV; })));
    if (Name == "TOTAL DEPRECIATION")
        return handled(Value, Resolved, FormMoney(sumTotals({kFormBuilding, kFormAPS}, depreciation)));
    if (Name == "DEDUCTIBLE")
        return handled(Value, Resolved, FormMoney(sumTotals({kFormBuilding, kFormAPS}, deductions)));
    return false;
}

}  // namespace

bool GetBuildingRcProofValue(const std::string& Name, std::string& Value, bool& Resolved)
{
    if (rcProofCommon(Name, Value, Resolved))
        return true;
    // Each of these sums runs over building and A.P.S.; RC CLAIM caps each kind separately through
    // RcClaim before adding.
    if (Name == "REC DEP")
        return handled(Value, Resolved,
                       FormMoney(sumTotals({kFormBuilding, kFormAPS}, [](const auto& t) { return t.Recoverable; })));
    if (Name == "NONREC DEP")
        return handled(Value, Resolved, FormMoney(sumTotals({kFormBuilding, kFormAPS}, [](const auto& t) {
                           return t.NonRecoverable;
                       })));
    if (Name == "RC CLAIM")
        return handled(Value, Resolved, FormMoney(sumTotals({kFormBuilding, kFormAPS}, RcClaim)));
    return false;
}

bool GetNfipRcProofValue(const std::string& Name, std::string& Value, bool& Resolved)
{
    if (rcProofCommon(Name, Value, Resolved))
        return true;
    // Unlike the building proof, recoverable depreciation counts the building only, and all A.P.S.
    // depreciation is reported as non-recoverable.
    if (Name == "RECOVERABLE DEPRECIATION")
        return handled(Value, Resolved, FormMoney(totalsOf(kFormBuilding).Recoverable));
    if (Name == "NON-RECOVERABLE DEPRECIATION")
        return handled(Value, Resolved,
                       FormMoney(totalsOf(kFormBuilding).NonRecoverable + depreciation(totalsOf(kFormAPS))));
    // RC CLAIM here covers the building estimate alone.
    if (Name == "RC CLAIM")
        return handled(Value, Resolved, FormMoney(RcClaim(totalsOf(kFormBuilding))));
    return false;
}

bool GetProofOfLossValue(const std::string& Name, std::string& Value, bool& Resolved)
{
    if (Name == "OCCUPANCY DETAIL")
        return handled(Value, Resolved, textOf(kFormBuilding, "TypeOfRisk"));
    // Adds the Limit of each of the four kinds that has an estimate.
    if (Name == "TOTAL POLICY COVERAGE AMT.")
        return handled(Value, Resolved, FormMoney(sumTotals({kFormBuilding, kFormAPS, kFormContents, kFormALE},
                                                            [](const auto& t) { return t.Limit; })));
    if (Name == "BLDG. MAIN COVERAGE AMT.")
        return handled(Value, Resolved, FormMoney(totalsOf(kFormBuilding).Limit));
    if (Name == "CONTS. COVERAGE AMT.")
        return handled(Value, Resolved, FormMoney(totalsOf(kFormContents).Limit));
    if (Name == "ACV VALUE")
        return handled(Value, Resolved, FormMoney(acvValue()));
    if (Name == "BLDG. ACV AMT.")
        return handled(Value, Resolved, FormMoney(floatOf(kFormBuilding, "VACV") + floatOf(kFormAPS, "VACV")));
    if (Name == "CONTS. ACV AMT.")
        return handled(Value, Resolved, FormMoney(floatOf(kFormContents, "EstUppACV")));
    if (Name == "TOTAL RCV AMT.")
        return handled(Value, Resolved, FormMoney(totalRcvWithRemoval()));
    if (Name == "TOTAL DEP. AMT.")
        return handled(Value, Resolved,
                       FormMoney(sumTotals({kFormBuilding, kFormAPS, kFormContents}, depreciation)));
    if (Name == "RECOVERABLE DEP. AMT.")
        return handled(Value, Resolved, FormMoney(totalsOf(kFormBuilding).Recoverable));
    // Only the building splits its depreciation; A.P.S. and contents add their whole depreciation.
    // E.g. building non-recoverable 2000, A.P.S. 500 + 300 and contents 1000 + 0 give 3800.
    if (Name == "NON-RECOVERABLE DEP. AMT.")
        return handled(Value, Resolved,
                       FormMoney(totalsOf(kFormBuilding).NonRecoverable + depreciation(totalsOf(kFormAPS))
                                 + depreciation(totalsOf(kFormContents))));
    if (Name == "TOTAL LOSS ACV")
        return handled(Value, Resolved, FormMoney(totalLossAcv()));
    // TOTAL LOSS DEDUCTIBLE includes the A.L.E. deductions; TOTAL DEDUCTIBLE AMT. below leaves
    // them out.
    if (Name == "TOTAL LOSS DEDUCTIBLE")
        return handled(Value, Resolved,
                       FormMoney(sumTotals({kFormBuilding, kFormAPS, kFormContents, kFormALE}, deductions)));
    if (Name == "TOTAL DEDUCTIBLE AMT.")
        return handled(Value, Resolved, FormMoney(sumTotals({kFormBuilding, kFormAPS, kFormContents}, deductions)));
    if (Name == "LOSS MONTH")
        return handled(Value, Resolved, LossMonthName());
    return false;
}

namespace {

bool iccValue(const std::string& Name, bool AdjusterReport, std::string& Value, bool& Resolved)
{
    // Matches Name against the list for the current form: the report list for the adjuster report,
    // the proof list otherwise. An empty list means that field isn't on that form.
    auto is = [&](std::initializer_list<const char*> proof, std::initializer_list<const char*> report) {
        for (const char* n : AdjusterReport ? report : proof)
            if (Name == n)
                return true;
        return false;
    };
    if (is({"OCCUPANCY"}, {"OCCUPANCY TYPE"}))
        return handled(Value, Resolved, textOf(kFormBuilding, "TypeOfRisk"));
    if (is({"AMT OF BLDG COV", "FULL AMOUNT ICC INSURANCE"}, {"BUILDING COVERAGE"}))
        return handled(Value, Resolved, FormMoney(totalsOf(kFormBuilding).Limit));
    if (is({"BLDG RCV AMT"}, {}))
        return handled(Value, Resolved, FormMoney(floatOf(kFormBuilding, "VRCV")));
    if (is({"ACV BUILDING", "BLDG ACV AMT"}, {}))
        return handled(Value, Resolved, FormMoney(floatOf(kFormBuilding, "VACV")));
    if (is({"COST OF COMPLIANCE"}, {"AMT OF COMPLIANCE"}))
        return handled(Value, Resolved, FormMoney(totalsOf(kFormBuilding).RCV));
    if (is({"AMT PAID ICC COV D"}, {"AMT PAID ICC COVERAGE D"})) {
        // The amount paid is the compliance cost capped by the building limit, e.g. RCV 30000 with
        // a limit of 20000 pays 20000.
        const FormCoverageTotals b = totalsOf(kFormBuilding);
        return handled(Value, Resolved, FormMoney(b.RCV > b.Limit ? b.Limit : b.RCV));
    }
    return false;
}

}  // namespace

bool GetIccProofValue(const std::string& Name, std::string& Value, bool& Resolved)
{
    return iccValue(Name, false, Value, Resolved);
}

bool GetIccAdjusterReportValue(const std::string& Name, std::string& Value, bool& Resolved)
{
    return iccValue(Name, true, Value, Resolved);
}

// --- Other forms -----------------------------------------------------------------------

bool GetShortFormReportValue(const std::string& Name, std::string& Value, bool& Resolved)
{
    // The eight coverage and deductible names are tried first.
    if (coverageAmount(Name, Value, Resolved))
        return true;
    if (Name == "BUILDING TYPE")
        return handled(Value, Resolved, textOf(kFormBuilding, "TypeOfRisk"));
    if (Name == "BUILDING AGE")
        return handled(Value, Resolved, textOf(kFormBuilding, "Age"));
    if (Name == "LIVING AREA")
        return handled(Value, Resolved, squareFeet(livingArea()));
    if (Name == "REPLACEMENT COST")
        return handled(Value, Resolved, FormMoney(floatOf(kFormBuilding, "VRCV")));
    if (Name == "DEPRECIATION")
        return handled(Value, Resolved, FormMoney(floatOf(kFormBuilding, "VDEP")));
    return false;
}

bool GetPropertyLossNoticeValue(const std::string& Name, std::string& Value, bool& Resolved)
{
    return coverageAmount(Name, Value, Resolved);
}

bool GetSmallLossReportValue(const std::string& Name, std::string& Value, bool& Resolved)
{
    if (Name == "AGE OF BUILDING")
        return handled(Value, Resolved, textOf(kFormBuilding, "Age"));
    if (Name == "APS. COVERAGE AMT.")
        return handled(Value, Resolved, FormMoney(termLimit(kFormAPS)));
    if (Name == "PRICE PER SF") {
        const double area = livingArea();
        const double rcv = floatOf(kFormBuilding, "VRCV");
        // Price per square foot needs both a positive area and a positive RCV, e.g. 150000 over
        // 1500 sq ft gives the money text of 100.
        if (area > 0 && rcv > 0)
            return handled(Value, Resolved, FormMoney(rcv / area));
        // Otherwise the name is still recognised (true) but left unresolved with an empty value.
        Value.clear();
        Resolved = false;
        return true;
    }
    if (Name == "SF.TOTAL")
        return handled(Value, Resolved, squareFeet(livingArea()));
    if (Name == "BLDG.RC TOTAL")
        return handled(Value, Resolved, FormMoney(floatOf(kFormBuilding, "VRCV")));
    if (Name == "BLDG.ACV TOTAL")
        return handled(Value, Resolved, FormMoney(floatOf(kFormBuilding, "VACV")));
    return false;
}

bool GetPilrReportValue(const std::string& Name, std::string& Value, bool& Resolved)
{
    // Both names of each pair read the same coverage limit from GetFormEstimateTerms.
    if (Name == "BUILDING POLICY AMT" || Name == "TOTAL BLDG INSURANCE")
        return handled(Value, Resolved, FormMoney(termLimit(kFormBuilding)));
    if (Name == "CONTENTS POLICY AMT" || Name == "TOT CONTENTS")
        return handled(Value, Resolved, FormMoney(termLimit(kFormContents)));
    if (Name == "RCV BLDG AMT")
        return handled(Value, Resolved, FormMoney(floatOf(kFormBuilding, "VRCV")));
    if (Name == "RCV CONT AMT")
        return handled(Value, Resolved, FormMoney(floatOf(kFormContents, "EstUppRCV")));
    if (Name == "ACV BLDG AMT")
        return handled(Value, Resolved, FormMoney(floatOf(kFormBuilding, "VACV")));
    if (Name == "ACV CONT AMT")
        return handled(Value, Resolved, FormMoney(floatOf(kFormContents, "EstUppACV")));
    // Claim payable is the ACV of the current totals of each kind.
    if (Name == "CLAIM PAYABLE BLDG")
        return handled(Value, Resolved, FormMoney(totalsOf(kFormBuilding).ACV));
    if (Name == "CLAIM PAYABLE CONT")
        return handled(Value, Resolved, FormMoney(totalsOf(kFormContents).ACV));
    return false;
}

bool GetLivingExpenseWorksheetValue(const std::string& Name, std::string& Value, bool& Resolved)
{
    if (Name == "BLDG. MAIN RCV")
        return handled(Value, Resolved, moneyOf(kFormBuilding, "VRCV"));
    if (Name == "BLDG. MAIN ACV")
        return handled(Value, Resolved, moneyOf(kFormBuilding, "VACV"));
    if (Name == "ALE INSURED CARRIED")
        return handled(Value, Resolved, FormMoney(termLimit(kFormALE)));
    return false;
}

void ApplyCoinsuranceTest(CoinsuranceState& S, double VRCV, double Coinsurance)
{
    // Every output is reset on each call, so a state can be tested again; the coinsurance percent
    // is kept only when a building estimate was found.
    S.BuildingCoinsurance = S.BuildingFound ? Coinsurance : 0;
    S.RequiredInsurance = S.PenaltyRatio = S.Penalty = S.ContentsPenalty = 0;
    S.HasPenalty = false;
    // Homeowner states and states without a building estimate skip the test, so the ratio stays 0.
    if (S.BuildingFound && !S.Homeowner) {
        // Required insurance is VRCV times the coinsurance percent, passed through RoundDecimal
        // with 2; e.g. 200000 at 80 gives 160000.
        S.RequiredInsurance = RoundDecimal(VRCV * (Coinsurance / 100), 2);
        // Tested only when RC applies but doesn't qualify and the requirement is non-zero. With a
        // limit of 120000 the ratio is 1 − 120000/160000 = 0.25, and an RCV of 40000 gives a
        // penalty of 10000.
        if (S.B.RccApplies && !S.B.RccQualifies && S.RequiredInsurance != 0) {
            S.PenaltyRatio = 1 - S.B.Limit / S.RequiredInsurance;
            const double penalty = S.PenaltyRatio * S.B.RCV;
            const double net = S.B.ACV - S.B.Deductible;
            // Algebraically the comparison is penalty < Recoverable (10000 < 12000 gives true).
            // That result replaces RccQualifies, which changes which RC field variants
            // CoinsuranceFieldValue fills.
            S.HasPenalty = net < net - penalty + S.B.Recoverable;
            S.B.RccQualifies = S.HasPenalty;
        }
    }
    // Contents use the building's ratio, and only when a building penalty was found; e.g. 0.25 ×
    // contents RCV 8000 = 2000.
    if (S.ContentsFound && S.HasPenalty)
        S.ContentsPenalty = S.PenaltyRatio * S.C.RCV;
    // Non-homeowner states get PenaltyRatio × RCV with whatever ratio the test left, which is 0
    // when the test didn't run.
    S.Penalty = S.Homeowner ? 0 : S.PenaltyRatio * S.B.RCV;
}

bool CoinsuranceFieldValue(const CoinsuranceState& S, bool Statement, const std::string& Name, std::string& Value,
                           bool& Resolved)
{
    Value.clear();
    const FormCoverageTotals& B = S.B;
    const FormCoverageTotals& C = S.C;
    // meets and short_ choose between the plain names and their "1" variants; the "2" variants
    // depend only on whether the estimate was found.
    const bool meets = B.RccApplies && B.RccQualifies;
    const bool short_ = B.RccApplies && !B.RccQualifies;
    const std::string zero = "$0.00";
    // A false condition still marks the name resolved, only with empty text, so the variant that
    // doesn't apply prints blank.
    auto when = [&](bool condition, const std::string& text) {
        return handled(Value, Resolved, condition ? text : std::string());
    };
    // Amounts that are not above zero show as the literal "$0.00".
    auto positive = [&](double v) { return v > 0 ? FormMoney(v) : zero; };
    const std::string percent = FormatFixed(S.BuildingCoinsurance, 3, 0);

    if (Name == "HAVEPENALTY")
        return handled(Value, Resolved, S.HasPenalty ? "Yes" : "No");
    if (Name == "PENALTYPERCENT")
        return handled(Value, Resolved, FormatFixed(S.PenaltyRatio * 100, 1, 2));
    if (Name == "PENALTYAMOUNT")
        return handled(Value, Resolved, FormatFixed(S.PenaltyRatio * B.RCV, 1, 2));
    if (Name == "BLDG. COVERAGE AMT.")
        return handled(Value, Resolved, S.BuildingFound ? FormMoney(B.Limit) : zero);
    // The coinsurance percent is resolved only with a building estimate; the contents percent name
    // reuses it and exists only on the statement.
    if (Name == "REQUIRED COINSURANCE PERCENT" || (Statement && Name == "CONTENTS COINSURANCE PERCENT")) {
        Value = S.BuildingFound ? percent : std::string();
        Resolved = S.BuildingFound;
        return true;
    }
    if (Name == "BLDG. DEDUCTIBLE")
        return handled(Value, Resolved, S.BuildingFound ? FormMoney(B.Deductible) : zero);
    if (Name == "BLDG. MAIN RCV")
        return handled(Value, Resolved, FormMoney(S.BuildingVRCV));
    if (Name == "BLDG. MAIN ACV")
        return handled(Value, Resolved, FormMoney(S.BuildingVACV));
    if (Name == "RCV COINS COMPLIES")
        return when(S.BuildingFound, meets ? "Yes" : "No");
    if (Name == "BLDG. LOSS RCV")
        return when(meets, FormMoney(B.RCV));
    if (Name == "BLDG. LOSS RCV1")
        return when(short_, FormMoney(B.RCV));
    if (Name == "BLDG. LOSS DEPRECIATION")
        return when(meets, FormMoney(depreciation(B)));
    if (Name == "BLDG. LOSS DEPRECIATION1")
        return when(short_, FormMoney(depreciation(B)));
    if (Name == "BLDG. ACV LOSS RC DETAIL")
        return when(meets, FormMoney(B.ACV));
    if (Name == "BLDG. ACV LOSS RC DETAIL1")
        return when(short_, FormMoney(B.ACV));
    if (Name == "BLDG. ACV LOSS RC DETAIL2")
        return when(S.BuildingFound, FormMoney(B.ACV));
    if (Name == "BLDG. DEDUCTIBLE RC DETAIL")
        return when(meets, FormMoney(B.Deductible + S.Penalty));
    // Building ACV claim: RCV less both depreciations, the deductible and the penalty; e.g. 40000
    // − 5000 − 3000 − 1000 − 10000 = 21000.
    const double v = B.RCV - B.Recoverable - B.NonRecoverable - B.Deductible - S.Penalty;
    if (Name == "BLDG. ACV CLAIM RC DETAIL")
        return when(S.BuildingFound && meets, positive(v));
    if (Name == "BLDG. ACV CLAIM RC DETAIL1")
        return when(S.BuildingFound && short_, positive(v));
    if (Name == "BLDG. ACV CLAIM RC DETAIL2")
        return when(S.BuildingFound, positive(v));
    if (Name == "RECOVERABLE DEPRECIATION")
        return when(meets, FormMoney(B.Recoverable));
    if (Name == "RECOVERABLE DEPRECIATION1")
        return when(short_, zero);
    if (Name == "RECOVERABLE DEPRECIATION2")
        return when(S.BuildingFound, meets ? FormMoney(B.Recoverable) : zero);

    // On the statement, a name not matched in this block ends as unrecognised, so the RCBAP names
    // below are never reached.
    if (Statement) {
        // The contents variants need both the building's RC status and a contents estimate.
        const bool cMeets = meets && S.ContentsFound;
        const bool cShort = short_ && S.ContentsFound;
        // The contents final amount is computed like the building's, with the contents penalty in
        // place of the building penalty.
        const double cv = C.RCV - C.Recoverable - C.NonRecoverable - C.Deductible - S.ContentsPenalty;
        if (Name == "HAVECONTENTSPENALTY")
            return handled(Value, Resolved, S.HasPenalty ? "Yes" : "No");
        if (Name == "CONTENTSPENALTYAMOUNT")
            return handled(Value, Resolved, FormatFixed(S.ContentsPenalty, 1, 2));
        if (Name == "CONT. COVERAGE AMT.")
            return when(S.ContentsFound, FormMoney(C.Limit));
        if (Name == "CONT. DEDUCTIBLE AMT")
            return when(S.ContentsFound, FormMoney(C.Deductible));
        if (Name == "CONTENTS RCV COINS COMPLIES")
            return handled(Value, Resolved, S.BuildingFound && meets ? "Yes" : "No");
        if (Name == "CONTENTS LOSS RCV")
            return when(cMeets, FormMoney(C.RCV));
        if (Name == "CONTENTS LOSS RCV1")
            return when(cShort, FormMoney(C.RCV));
        if (Name == "CONTENTS DEPRECIATION")
            return when(cMeets, FormMoney(depreciation(C)));
        if (Name == "CONTENTS DEPRECIATION1")
            return when(cShort, FormMoney(depreciation(C)));
        if (Name == "CONTENTS LOSS ACV")
            return when(cMeets, FormMoney(C.ACV));
        if (Name == "CONTENTS LOSS ACV1")
            return when(cShort, FormMoney(C.ACV));
        if (Name == "CONTENTS LOSS ACV2")
            return when(S.ContentsFound, FormMoney(C.ACV));
        if (Name == "CONTENTS DEDUCTIBLE")
            return when(cMeets, FormMoney(C.Deductible + S.ContentsPenalty));
        if (Name == "CONTENTS DEDUCTIBLE1")
            return when(cShort, FormMoney(C.Deductible + S.ContentsPenalty));
        if (Name == "CONTENTS ACV FINAL")
            return when(cMeets, positive(cv));
        if (Name == "CONTENTS ACV FINAL1")
            return when(cShort, positive(cv));
        if (Name == "CONTENTS ACV FINAL2")
            return when(S.ContentsFound, positive(cv));
        if (Name == "CONTENTS REC DEPRECIATION")
            return when(cMeets, FormMoney(C.Recoverable));
        if (Name == "CONTENTS REC DEPRECIATION1")
            return when(cShort, zero);
        if (Name == "CONTENTS REC DEPRECIATION2")
            return when(S.ContentsFound, meets ? FormMoney(C.Recoverable) : zero);
        return false;
    }

    // The RCBAP_80 YES box is marked when a building estimate exists and its required insurance
    // doesn't exceed the limit.
    if (Name == "RCBAP_80_COMPLIANCE YES X")
        return handled(Value, Resolved, S.BuildingFound && S.RequiredInsurance <= B.Limit ? "X" : " ");
    if (Name == "RCBAP_80_COMPLIANCE NO X")
        return handled(Value, Resolved,
                       !S.BuildingFound ? " " : (S.RequiredInsurance > B.Limit ? "X" : ""));
    if (Name == "RCBAP_COMPLIANCE YES X" || Name == "RCBAP_COMPLIANCE NO X")
        return handled(Value, Resolved, " ");
    if (Name == "BLDG. NO UNITS")
        return handled(Value, Resolved, "");
    if (Name == "AMT MAXIUM INSURANCE")
        return handled(Value, Resolved, FormMoney(250000));
    if (Name == "BLDG. MAIN REMOVAL / PROTECTION")
        return handled(Value, Resolved, FormMoney(S.BuildingRemovalProtection));
    if (Name == "BLDG. MAIN SALVAGE")
        return when(S.BuildingFound, FormMoney(B.Salvage));
    return false;
}

bool GetStatementOfLossValue(bool Homeowner, const std::string& Name, std::string& Value, bool& Resolved)
{
    // The statement of loss also fills the contents fields and uses the homeowner flag.
    const CoinsuranceState state = coinsuranceState(Homeowner, true);
    return CoinsuranceFieldValue(state, true, Name, Value, Resolved);
}

bool GetRcbapPenaltyValue(const std::string& Name, std::string& Value, bool& Resolved)
{
    // RCBAP penalty forms never take the homeowner exemption and never read contents.
    const CoinsuranceState state = coinsuranceState(false, false);
    return CoinsuranceFieldValue(state, false, Name, Value, Resolved);
}

bool GetSwornStatementValue(const std::string& Name, std::string& Value, bool& Resolved)
{
    // Value and Resolved are cleared even for names this function doesn't recognise.
    Value.clear();
    Resolved = false;
    // Full replacement cost adds building and A.P.S. VRCV to contents EstUppRCV, while full cost
    // of repair adds the RCV totals of all four kinds.
    if (Name == "FULL REPLACEMENT COST")
        return handled(Value, Resolved,
                       FormMoney(floatOf(kFormBuilding, "VRCV") + floatOf(kFormAPS, "VRCV")
                                 + floatOf(kFormContents, "EstUppRCV")));
    if (Name == "FULL COST OF REPAIR")
        return handled(Value, Resolved, FormMoney(sumTotals({kFormBuilding, kFormAPS, kFormContents, kFormALE},
                                                            [](const auto& t) { return t.RCV; })));
    if (Name == "TOTAL DEPRECIATION")
        return handled(Value, Resolved,
                       FormMoney(sumTotals({kFormBuilding, kFormAPS, kFormContents}, depreciation)));
    if (Name == "TOTAL LOSS DEDUCTIBLE")
        return handled(Value, Resolved,
                       FormMoney(sumTotals({kFormBuilding, kFormAPS, kFormContents, kFormALE}, deductions)));
    // RC claim is capped per kind before summing, and A.L.E. is left out.
    if (Name == "RC CLAIM")
        return handled(Value, Resolved, FormMoney(sumTotals({kFormBuilding, kFormAPS, kFormContents}, RcClaim)));
    return false;
}

}  // namespace forms
