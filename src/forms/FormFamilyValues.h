// The form-family values: the named fields that the flood program's forms, the proofs of loss,
// the replacement-cost and ICC proofs, the windstorm pool's statements and worksheets and a few
// carriers' reports compute from the estimates of the mounted claim. The claim field catalogue
// (ClaimFormFields.h) offers a name to its form's family routine before its own lists.
//
// The form estimate of a kind is the first row of the global estimate table with
// UniqueTransaction > 0 and that EstimateType; it counts only when that row has ApplyCoverage
// and UseOnForms both True. Every lookup leaves the table unfiltered, standing on the last form
// estimate found. With no estimate table open, or a row that cannot be read, a kind has no form
// estimate.
//
// Money values are "%m" texts ("$1,234.50", "($12.00)"). Texts are cp1252. UI thread only.
#pragma once

#include <string>

namespace forms {

// Estimate kinds (EstimateType).
enum : int { kFormBuilding = 2, kFormAPS = 8, kFormContents = 9, kFormALE = 10 };

// Money text of an amount.
std::string FormMoney(double Value);

// The month of the claim's date of loss, "January" to "December"; empty without a date of loss.
std::string LossMonthName();

// True when the kind has a form estimate; the global estimate table then stands on it.
bool LocateFormEstimate(int EstimateType);
// The named field of the kind's form estimate: as money (0 as money without one), as text
// (empty without one), as a number (0 without one). Each returns true.
bool GetFormEstimateMoney(int EstimateType, const std::string& FieldName, std::string& Text);
bool GetFormEstimateText(int EstimateType, const std::string& FieldName, std::string& Text);
bool GetFormEstimateFloat(int EstimateType, const std::string& FieldName, double& Value);

// The coverage totals of one form estimate (the outputs of the coverage routines).
struct FormCoverageTotals {
    bool ApplyCoverage = false;
    bool RccApplies = false;
    bool RccQualifies = false;
    double Limit = 0;
    double Salvage = 0;
    double Deductible = 0;
    double Claim = 0;
    double OverLimit = 0;
    double RecoverableHeld = 0;
    double RCV = 0;
    double Recoverable = 0;
    double NonRecoverable = 0;
    double ACV = 0;
    double RemainingLimit = 0;
};

// The totals of the kind's form estimate; false (Totals all 0) when the kind has none.
bool GetFormEstimateTotals(int EstimateType, FormCoverageTotals& Totals);
// The coverage terms as entered of the kind's form estimate; false (all 0) without one.
bool GetFormEstimateTerms(int EstimateType, double& Limit, double& Deductible, double& Reserve);

// The replacement-cost claim: the lesser of RecoverableHeld and RemainingLimit when RccApplies
// and RccQualifies both hold, else 0.
double RcClaim(const FormCoverageTotals& Totals);

// The coinsurance test of the windstorm statements and the RCBAP sheet.
struct CoinsuranceState {
    bool Homeowner = false;
    bool BuildingFound = false;
    bool ContentsFound = false;
    FormCoverageTotals B;   // building
    FormCoverageTotals C;   // contents
    double BuildingCoinsurance = 0;   // the building estimate's coinsurance percent
    double BuildingVRCV = 0;          // its VRCV, VACV and RemovalProtection (0 without one)
    double BuildingVACV = 0;
    double BuildingRemovalProtection = 0;
    double RequiredInsurance = 0;
    double PenaltyRatio = 0;
    double Penalty = 0;           // PenaltyRatio x B.RCV; 0 on the homeowner statement
    double ContentsPenalty = 0;
    bool HasPenalty = false;
};

// Works out RequiredInsurance, PenaltyRatio and HasPenalty from the building's VRCV and
// coinsurance percent and B (whose RccQualifies becomes HasPenalty when the limit falls short),
// then ContentsPenalty and Penalty. BuildingFound, ContentsFound, B, C and Homeowner are set.
void ApplyCoinsuranceTest(CoinsuranceState& State, double VRCV, double Coinsurance);

// The names of the statements of loss (Statement true) and of the RCBAP sheet over a worked-out
// state; true when the name is one of them.
bool CoinsuranceFieldValue(const CoinsuranceState& State, bool Statement, const std::string& Name,
                           std::string& Value, bool& Resolved);

// Family routines: Name arrives upper-cased; true when the routine handled it, with Value and
// Resolved set.
bool GetNfipFinalReportValue(const std::string& Name, std::string& Value, bool& Resolved);
bool GetNfipPreliminaryValue(const std::string& Name, std::string& Value, bool& Resolved);
bool GetBuildingRcProofValue(const std::string& Name, std::string& Value, bool& Resolved);
bool GetNfipRcProofValue(const std::string& Name, std::string& Value, bool& Resolved);
bool GetContentsRcProofValue(const std::string& Name, std::string& Value, bool& Resolved);
bool GetIccProofValue(const std::string& Name, std::string& Value, bool& Resolved);
bool GetIccAdjusterReportValue(const std::string& Name, std::string& Value, bool& Resolved);
bool GetProofOfLossValue(const std::string& Name, std::string& Value, bool& Resolved);
bool GetSwornProofValue(const std::string& Name, std::string& Value, bool& Resolved);
bool GetPrelimAssessmentValue(const std::string& Name, std::string& Value, bool& Resolved);
bool GetProofOfLossPartValue(const std::string& Name, std::string& Value, bool& Resolved);

bool GetShortFormReportValue(const std::string& Name, std::string& Value, bool& Resolved);
bool GetPropertyLossNoticeValue(const std::string& Name, std::string& Value, bool& Resolved);
bool GetSmallLossReportValue(const std::string& Name, std::string& Value, bool& Resolved);
bool GetPilrReportValue(const std::string& Name, std::string& Value, bool& Resolved);
bool GetLivingExpenseWorksheetValue(const std::string& Name, std::string& Value, bool& Resolved);
bool GetStatementOfLossValue(bool Homeowner, const std::string& Name, std::string& Value,
                             bool& Resolved);
bool GetRcbapPenaltyValue(const std::string& Name, std::string& Value, bool& Resolved);
bool GetSwornStatementValue(const std::string& Name, std::string& Value, bool& Resolved);

}  // namespace forms
