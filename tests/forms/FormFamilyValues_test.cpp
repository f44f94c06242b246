/*
 * Checks the routines that give form fields their values: money printing, the replacement-cost
 * claim, the coinsurance worksheet state with the field names read from it, and lookups by form
 * and field name against mounted claims. The coinsurance tests build a CoinsuranceState, run
 * ApplyCoinsuranceTest once, then read named fields through CoinsuranceFieldValue with the
 * statement flag on or off. The DemoFamilies tests share one mounted demo claim for the whole
 * suite, with expected amounts taken from totals worked out of the same claim description. The
 * remaining tests mount small claims of their own and point the global EstimateTable at their
 * estimates while they run.
 */
#include "forms/FormFamilyValues.h"

#include "FormFieldsSupport.h"

#include "DemoClaimTotals.h"
#include "DemoValuationTotals.h"

#include <gtest/gtest.h>

using fieldstest::fill;
using fieldstest::Filled;
using fixture::date;
using fixture::integer;
using fixture::logical;
using fixture::number;
using fixture::text;
using forms::CoinsuranceState;
using forms::FormCoverageTotals;

namespace {

TEST(FormFamilyValues, MoneyPrintsWithCentsAndDeductionsInParentheses)
{
    // Every amount gets two decimals and thousands separators, and a negative one is wrapped in
    // parentheses instead of taking a minus sign, so -12 prints as ($12.00).
    EXPECT_EQ(forms::FormMoney(1234.5), "$1,234.50");
    EXPECT_EQ(forms::FormMoney(-12), "($12.00)");
    EXPECT_EQ(forms::FormMoney(0), "$0.00");
    EXPECT_EQ(forms::FormMoney(250000), "$250,000.00");
}

TEST(FormFamilyValues, ReplacementCostClaimIsTheLesserOfHeldAndRemaining)
{
    // RcClaim is expected to give the smaller of RecoverableHeld and RemainingLimit only when
    // RccApplies and RccQualifies both hold. A false flag on either side gives 0, as the last two
    // cases check.
    struct Case {
        bool applies, qualifies;
        double held, remaining, expected;
    };
    for (const Case& c : {Case{true, true, 5000, 3000, 3000}, Case{true, true, 2000, 3000, 2000},
                          Case{true, false, 5000, 3000, 0}, Case{false, true, 5000, 3000, 0}}) {
        FormCoverageTotals t;
        t.RccApplies = c.applies;
        t.RccQualifies = c.qualifies;
        t.RecoverableHeld = c.held;
        t.RemainingLimit = c.remaining;
        // The streamed inputs name the failing case, since the loop runs all four cases under one
        // test.
        EXPECT_EQ(forms::RcClaim(t), c.expected) << c.held << " " << c.remaining << " " << c.qualifies;
    }
}

// The building of the coinsurance example: limit 120,000 on a 200,000 building at 80 %.
CoinsuranceState coinsurance(bool homeowner, double recoverable, bool contents = false)
{
    // ACV is set to RCV less the recoverable depreciation, so recoverable 10000 gives ACV 40000.
    // Contents are left unfound unless asked for.
    CoinsuranceState s;
    s.Homeowner = homeowner;
    s.BuildingFound = true;
    s.B.RccApplies = true;
    s.B.RccQualifies = false;
    s.B.Limit = 120000;
    s.B.RCV = 50000;
    s.B.Recoverable = recoverable;
    s.B.ACV = 50000 - recoverable;
    s.B.Deductible = 1000;
    // The contents figures add up: RCV 8000 is ACV 6500 plus 1000 recoverable plus 500
    // non-recoverable.
    if (contents) {
        s.ContentsFound = true;
        s.C.RCV = 8000;
        s.C.Recoverable = 1000;
        s.C.NonRecoverable = 500;
        s.C.ACV = 6500;
        s.C.Limit = 60000;
    }
    // This call comes after every input is set, because it derives RequiredInsurance,
    // PenaltyRatio, Penalty, HasPenalty and RccQualifies from them, using a building value of
    // 200000 and 80 percent.
    forms::ApplyCoinsuranceTest(s, 200000, 80);
    return s;
}

// resolved defaults to true, so only the names expected to stay unresolved need to spell it out.
struct NameCase {
    const char* name;
    const char* expected;
    bool resolved = true;
};

void expectNames(const CoinsuranceState& s, bool statement, const std::vector<NameCase>& cases)
{
    for (const NameCase& c : cases) {
        // Seeding "stale" and false shows that the call wrote both outputs, including the names
        // whose expected value is an empty string.
        std::string value = "stale";
        bool resolved = false;
        // A true return means CoinsuranceFieldValue took the name. The statement flag picks
        // between the statement's names and the RCBAP sheet's names.
        EXPECT_TRUE(forms::CoinsuranceFieldValue(s, statement, c.name, value, resolved)) << c.name;
        EXPECT_EQ(value, c.expected) << c.name;
        EXPECT_EQ(resolved, c.resolved) << c.name;
    }
}

TEST(FormFamilyValues, CoinsuranceShortfallWithAPenaltyAboveTheRecoverableDepreciation)
{
    // Worked through: required insurance is 200000 × 80% = 160000, the ratio is 1 − 120000/160000
    // = 0.25, and the penalty is 0.25 × 50000 RCV = 12500. That is more than the 10000
    // recoverable, so HasPenalty stays false.
    const CoinsuranceState s = coinsurance(false, 10000);
    EXPECT_DOUBLE_EQ(s.RequiredInsurance, 160000);
    EXPECT_DOUBLE_EQ(s.PenaltyRatio, 0.25);
    EXPECT_DOUBLE_EQ(s.Penalty, 12500);
    EXPECT_FALSE(s.HasPenalty);
    EXPECT_FALSE(s.B.RccQualifies);   // still falls short
    // Without qualifying, the RC lines print empty and the numbered variants carry the figures
    // instead. For example, 26500 = ACV 40000 − deductible 1000 − penalty 12500, and the
    // recoverable depreciation lines show $0.00.
    expectNames(s, true,
                {{"HAVEPENALTY", "No"},
                 {"PENALTYPERCENT", "25.00"},
                 {"PENALTYAMOUNT", "12500.00"},
                 {"REQUIRED COINSURANCE PERCENT", " 80"},
                 {"RCV COINS COMPLIES", "No"},
                 {"BLDG. LOSS RCV", ""},
                 {"BLDG. LOSS RCV1", "$50,000.00"},
                 {"BLDG. LOSS DEPRECIATION1", "$10,000.00"},
                 {"BLDG. DEDUCTIBLE RC DETAIL", ""},
                 {"BLDG. ACV CLAIM RC DETAIL", ""},
                 {"BLDG. ACV CLAIM RC DETAIL1", "$26,500.00"},
                 {"BLDG. ACV CLAIM RC DETAIL2", "$26,500.00"},
                 {"RECOVERABLE DEPRECIATION", ""},
                 {"RECOVERABLE DEPRECIATION1", "$0.00"},
                 {"RECOVERABLE DEPRECIATION2", "$0.00"},
                 {"CONTENTS RCV COINS COMPLIES", "No"}});
    // The RCBAP sheet: the required insurance is above the limit.
    expectNames(s, false,
                {{"RCBAP_80_COMPLIANCE YES X", " "},
                 {"RCBAP_80_COMPLIANCE NO X", "X"},
                 {"RCBAP_COMPLIANCE NO X", " "},
                 {"AMT MAXIUM INSURANCE", "$250,000.00"},
                 {"BLDG. NO UNITS", ""}});
}

TEST(FormFamilyValues, CoinsurancePenaltyBelowTheRecoverableDepreciationMeetsTheTerms)
{
    // With 15000 recoverable against the same 12500 penalty, the claim qualifies and HasPenalty is
    // set. The contents penalty is 0.25 × 8000 RCV = 2000.
    const CoinsuranceState s = coinsurance(false, 15000, true);
    EXPECT_TRUE(s.HasPenalty);
    EXPECT_TRUE(s.B.RccQualifies);
    EXPECT_DOUBLE_EQ(s.ContentsPenalty, 2000);
    // Worked through: the RC deductible detail 13500 is deductible 1000 + penalty 12500, and the
    // ACV claim 21500 is ACV 35000 − 13500. For contents, the final ACV 4500 is 6500 − 2000 and
    // the depreciation 1500 is 1000 + 500.
    expectNames(s, true,
                {{"HAVEPENALTY", "Yes"},
                 {"RCV COINS COMPLIES", "Yes"},
                 {"BLDG. LOSS RCV", "$50,000.00"},
                 {"BLDG. LOSS RCV1", ""},
                 {"BLDG. DEDUCTIBLE RC DETAIL", "$13,500.00"},
                 {"BLDG. ACV CLAIM RC DETAIL", "$21,500.00"},
                 {"RECOVERABLE DEPRECIATION", "$15,000.00"},
                 {"RECOVERABLE DEPRECIATION2", "$15,000.00"},
                 {"HAVECONTENTSPENALTY", "Yes"},
                 {"CONTENTSPENALTYAMOUNT", "2000.00"},
                 {"CONT. COVERAGE AMT.", "$60,000.00"},
                 {"CONTENTS RCV COINS COMPLIES", "Yes"},
                 {"CONTENTS LOSS RCV", "$8,000.00"},
                 {"CONTENTS LOSS RCV1", ""},
                 {"CONTENTS DEPRECIATION", "$1,500.00"},
                 {"CONTENTS DEDUCTIBLE", "$2,000.00"},
                 {"CONTENTS ACV FINAL", "$4,500.00"},
                 {"CONTENTS REC DEPRECIATION", "$1,000.00"},
                 {"CONTENTS REC DEPRECIATION2", "$1,000.00"}});
}

TEST(FormFamilyValues, TheHomeownerStatementComputesNoPenalty)
{
    // On the homeowner statement the ratio is 0, so the ACV claim is just 40000 − 1000 = 39000,
    // with no penalty taken off.
    const CoinsuranceState s = coinsurance(true, 10000);
    EXPECT_DOUBLE_EQ(s.PenaltyRatio, 0);
    expectNames(s, true,
                {{"PENALTYPERCENT", "0.00"},
                 {"PENALTYAMOUNT", "0.00"},
                 {"HAVEPENALTY", "No"},
                 {"BLDG. LOSS RCV1", "$50,000.00"},
                 {"BLDG. ACV CLAIM RC DETAIL1", "$39,000.00"}});
}

TEST(FormFamilyValues, CoinsuranceNamesWithoutABuildingOrBelowZero)
{
    CoinsuranceState none;
    // A default state has no building or contents, and here a zero value and percent. Building
    // lines such as the RC compliance print empty, coverage amounts print $0.00, and the required
    // percent is left unresolved.
    forms::ApplyCoinsuranceTest(none, 0, 0);
    expectNames(none, true,
                {{"CONTENTS RCV COINS COMPLIES", "No"},
                 {"RCV COINS COMPLIES", ""},
                 {"REQUIRED COINSURANCE PERCENT", "", false},
                 {"BLDG. COVERAGE AMT.", "$0.00"},
                 {"BLDG. DEDUCTIBLE", "$0.00"},
                 {"BLDG. ACV CLAIM RC DETAIL2", ""},
                 {"CONT. COVERAGE AMT.", ""}});
    // With no building found, both RCBAP boxes print a single space and neither is checked.
    expectNames(none, false, {{"RCBAP_80_COMPLIANCE YES X", " "}, {"RCBAP_80_COMPLIANCE NO X", " "}});

    // ACV is left at its default here while the 1000 deductible equals the RCV, so the ACV claim
    // works out below zero. The expectation is that it prints $0.00.
    CoinsuranceState small;
    small.BuildingFound = true;
    small.B.RCV = 1000;
    small.B.Recoverable = 40;
    small.B.Deductible = 1000;
    forms::ApplyCoinsuranceTest(small, 0, 0);   // no required insurance: no penalty
    expectNames(small, false, {{"BLDG. ACV CLAIM RC DETAIL2", "$0.00"}, {"PENALTYPERCENT", "0.00"}});
}

// --- Over mounted claims ---------------------------------------------------------------

class DemoFamilies : public ::testing::Test {
protected:
    // Runs once for the suite. The figures and valuation are worked out from the same description
    // that is mounted, so the expectations follow the demo data rather than fixed amounts.
    static void SetUpTestSuite()
    {
        const fixture::ClaimDescription demo = fixture::demoClaim();
        s_figures = fixture::totalClaim(demo);
        s_valuation = fixture::valuationFigures(demo);
        // The mounted claim is held through a raw pointer. TearDownTestSuite deletes it and resets
        // the pointer, which also unhooks the global estimate table and claim access.
        s_claim = new fieldstest::FieldsClaim(demo);
    }
    // Expected amounts go through the same FormMoney the forms use, so formatting cannot make them
    // differ.
    static std::string m(double v) { return forms::FormMoney(v); }
    static void TearDownTestSuite()
    {
        delete s_claim;
        s_claim = nullptr;
    }
    static fieldstest::FieldsClaim* s_claim;
    static fixture::DemoClaimFigures s_figures;
    static fixture::DemoValuationFigures s_valuation;
};

fieldstest::FieldsClaim* DemoFamilies::s_claim = nullptr;
fixture::DemoClaimFigures DemoFamilies::s_figures;
fixture::DemoValuationFigures DemoFamilies::s_valuation;

// The form name comes first, because fill takes the field name first and the form second.
struct FormCase {
    const char* form;
    const char* name;
    std::string expected;
    bool resolved = true;
};

void expectForms(const std::vector<FormCase>& cases)
{
    for (const FormCase& c : cases) {
        // shown() compares the block when the routine gave one and the plain value otherwise,
        // matching what the form line prints.
        const Filled f = fill(c.name, c.form);
        EXPECT_EQ(f.shown(), c.expected) << c.form << " / " << c.name;
        EXPECT_EQ(f.resolved, c.resolved) << c.form << " / " << c.name;
    }
}

// The demo's estimates as the totals model leaves them: the building (the adjuster's deductible
// in place of the coverage's, salvage, non-deductible items), the garage, the contents (salvage of
// their own, sharing the building's deductible) and living expense (the A.L.E. worksheet: actual
// less normal costs, on a $50,000 limit without deductible).
TEST_F(DemoFamilies, FloodProgramFormsAgainstTheDemoClaim)
{
    // The literal amounts come straight from the demo's coverage and estimate rows, while m(...)
    // amounts come from the totals model. Sums such as building ACV plus garage 22400 and contents
    // 29400 show which estimates each form totals together.
    expectForms({
        {"NFIP FINAL REPORT", "BLDG. MAIN RCV", m(s_valuation.total)},
        {"NFIP FINAL REPORT", "MAIN BUILDING RCV", m(s_valuation.total)},
        {"NFIP FINAL REPORT", "BLDG. MAIN ACV", m(s_valuation.acv())},
        {"NFIP FINAL REPORT", "BLDG. MAIN GROSS LOSS RCV", m(s_figures.building.rcv)},
        {"NFIP FINAL REPORT", "BLDG. MAIN COVERED DAMAGE ACV", m(s_figures.building.acv)},
        {"NFIP FINAL REPORT", "BLDG. MAIN DEDUCTIBLE", "$500.00"},
        {"NFIP FINAL REPORT", "BLDG. MAIN SALVAGE", "$250.00"},
        {"NFIP FINAL REPORT", "BLDG. MAIN EXCESS OVER LIMIT", "$0.00"},
        {"NFIP FINAL REPORT", "BLDG. MAIN CLAIM PAYABLE (ACV)", m(s_figures.building.netClaim)},
        {"NFIP FINAL REPORT", "BLDG. UNIT RCV", "$28,000.00"},
        {"NFIP FINAL REPORT", "BLDG. UNIT GROSS LOSS RCV", "$640.00"},
        {"NFIP FINAL REPORT", "BLDG. UNIT CLAIM PAYABLE (ACV)", "$576.00"},
        {"NFIP FINAL REPORT", "CONTENTS MAIN RCV", "$42,000.00"},
        {"NFIP FINAL REPORT", "CONTENTS MAIN ACV", "$29,400.00"},
        {"NFIP FINAL REPORT", "CONTENTS MAIN GROSS LOSS RCV", m(s_figures.contents.rcv)},
        {"NFIP FINAL REPORT", "CONTENTS MAIN DEDUCTIBLE", "$0.00"},
        {"NFIP FINAL REPORT", "CONTENTS MAIN CLAIM PAYABLE (ACV)", m(s_figures.contents.netClaim)},
        {"NFIP FINAL REPORT", "R/C CLAIM", m(s_figures.building.rec)},
        {"NFIP FINAL REPORT", "INS. QUAL R/C COV. YES X", "X"},
        {"NFIP FINAL REPORT", "INS. QUAL R/C COV. NO X", "  "},
        {"NFIP FINAL REPORT", "INS. QUAL R/C COV. N/A X", "  "},
        {"NFIP FINAL REPORT", "RISK CONSTRUCTION DATE", "05/01/2002"},
        {"PROOF OF LOSS PART 2", "ACV VALUE", m(s_valuation.acv() + 22400 + 29400)},   // + garage and contents ACV
        {"PROOF OF LOSS PART 2", "TOTAL RCV AMT.", m(s_figures.building.rcv + s_figures.aps.rcv + s_figures.contents.rcv + s_figures.building.removalProtection)},
        // The building's 500.00 deductible, 250.00 salvage and 500.00 over the limit; loss of use has none.
        {"PROOF OF LOSS PART 2", "TOTAL LOSS DEDUCTIBLE", m(s_figures.building.deductible + s_figures.building.salvage + s_figures.contents.salvage)},
        // The building's, garage's, contents' and A.L.E.'s ACV, and the building's non-deductible items.
        {"PROOF OF LOSS PART 2", "TOTAL LOSS ACV", m(s_figures.building.acv + s_figures.aps.acv + s_figures.contents.acv + s_figures.ale.acv + s_figures.building.removalProtection)},
        {"PROOF OF LOSS PART 2", "BLDG. UNIT GROSS LOSS RCV", "$640.00"},
        {"(NFIP) PROOF OF LOSS", "TOTAL POLICY COVERAGE AMT.", "$450,000.00"},
        {"(NFIP) PROOF OF LOSS", "BLDG. MAIN COVERAGE AMT.", "$250,000.00"},
        {"(NFIP) PROOF OF LOSS", "CONTS. COVERAGE AMT.", "$125,000.00"},
        {"(NFIP) PROOF OF LOSS", "BLDG. ACV AMT.", m(s_valuation.acv() + 22400)},   // + the garage's ACV
        {"(NFIP) PROOF OF LOSS", "CONTS. ACV AMT.", "$29,400.00"},
        {"(NFIP) PROOF OF LOSS", "TOTAL DEP. AMT.", m(s_figures.building.depreciation() + s_figures.aps.depreciation() + s_figures.contents.depreciation())},
        {"(NFIP) PROOF OF LOSS", "RECOVERABLE DEP. AMT.", m(s_figures.building.rec)},
        {"(NFIP) PROOF OF LOSS", "NON-RECOVERABLE DEP. AMT.", m(s_figures.building.non + s_figures.aps.depreciation() + s_figures.contents.depreciation())},
        {"(NFIP) PROOF OF LOSS", "TOTAL DEDUCTIBLE AMT.", m(s_figures.building.deductible + s_figures.building.salvage + s_figures.contents.salvage)},
        {"(NFIP) PROOF OF LOSS", "LOSS MONTH", "March"},
        {"(NFIP) PROOF OF LOSS", "OCCUPANCY DETAIL", "Single family"},
        {"TWIA - BLDG RC PROOF OF LOSS", "PROPERTY INSURANCE", "$275,000.00"},
        {"TWIA - BLDG RC PROOF OF LOSS", "FULL REPLACEMENT COST", m(s_valuation.total + 28000)},   // + the garage
        {"TWIA - BLDG RC PROOF OF LOSS", "FULL COST OF REPAIR", m(s_figures.building.rcv + s_figures.aps.rcv)},
        {"TWIA - BLDG RC PROOF OF LOSS", "TOTAL DEPRECIATION", m(s_figures.building.depreciation() + s_figures.aps.depreciation())},
        {"TWIA - BLDG RC PROOF OF LOSS", "REC DEP", m(s_figures.building.rec + s_figures.aps.rec)},
        {"TWIA - BLDG RC PROOF OF LOSS", "NONREC DEP", m(s_figures.building.non + s_figures.aps.non)},
        {"TWIA - BLDG RC PROOF OF LOSS", "DEDUCTIBLE", "$750.00"},
        {"TWIA - BLDG RC PROOF OF LOSS", "RC CLAIM", m(s_figures.building.rec)},
        {"TWIA - BLDG RC PROOF OF LOSS", "RISK TYPE", "Single family"},
        // The A.P.S. estimate's whole depreciation counts as non-recoverable on this proof.
        {"NFIP RC PROOF OF LOSS", "RECOVERABLE DEPRECIATION", m(s_figures.building.rec)},
        {"NFIP RC PROOF OF LOSS", "NON-RECOVERABLE DEPRECIATION", m(s_figures.building.non + s_figures.aps.depreciation())},
        {"NFIP RC PROOF OF LOSS", "RC CLAIM", m(s_figures.building.rec)},
        {"NFIP RC PROOF OF LOSS", "REC DEP", "", false},
        {"CONTENTS RC PROOF OF LOSS", "PROPERTY INSURANCE", "$125,000.00"},
        {"CONTENTS RC PROOF OF LOSS", "FULL REPLACEMENT COST", "$42,000.00"},
        {"CONTENTS RC PROOF OF LOSS", "FULL COST OF REPAIR", m(s_figures.contents.rcv)},
        {"CONTENTS RC PROOF OF LOSS", "TOTAL DEPRECIATION", "$78.80"},
        {"CONTENTS RC PROOF OF LOSS", "DEDUCTIBLE", m(s_figures.contents.deductible + s_figures.contents.salvage)},
        {"CONTENTS RC PROOF OF LOSS", "RC CLAIM", "$0.00"},
        {"ICC POL W/O NOTARY", "OCCUPANCY", "Single family"},
        {"ICC POL W/O NOTARY", "FULL AMOUNT ICC INSURANCE", "$250,000.00"},
        {"ICC POL W/O NOTARY", "BLDG RCV AMT", m(s_valuation.total)},
        {"ICC POL W/O NOTARY", "ACV BUILDING", m(s_valuation.acv())},
        {"ICC POL W/O NOTARY", "COST OF COMPLIANCE", m(s_figures.building.rcv)},
        {"ICC POL W/O NOTARY", "AMT PAID ICC COV D", m(s_figures.building.rcv)},
        {"ICC ADJUSTER REPORT", "OCCUPANCY TYPE", "Single family"},
        {"ICC ADJUSTER REPORT", "AMT OF COMPLIANCE", m(s_figures.building.rcv)},
        {"ICC ADJUSTER REPORT", "BLDG RCV AMT", "", false},
        {"NFIP ADJUSTER PRELIM ASSESSMENT", "BLDG. MAIN GROSS LOSS RCV", m(s_figures.building.rcv)},
        {"NFIP PRELIMINARY REPORT", "ALE COVERAGE AMT.", "$50,000.00"},
        {"NFIP PRELIMINARY REPORT", "ALE DEDUCTIBLE AMT", "$0.00"},
        // Not a flood policy: the flood coverage row is not read.
        {"NFIP PRELIMINARY REPORT", "FLOOD ZONE", "", false},
    });
}

TEST_F(DemoFamilies, OtherFormsAgainstTheDemoClaim)
{
    // The same demo claim read through forms of other families. For example, KORVA's PRICE PER SF
    // comes from the valuation, and the statements of loss use the coinsurance names checked
    // above.
    expectForms({
        {"ZBT SHORT FORM REPORT", "BUILDING COVERAGE", "$250,000.00"},
        {"ZBT SHORT FORM REPORT", "A.P.S. COVERAGE", "$25,000.00"},
        {"ZBT SHORT FORM REPORT", "CONTENTS COVERAGE", "$125,000.00"},
        {"ZBT SHORT FORM REPORT", "A.L.E. COVERAGE", "$50,000.00"},
        {"ZBT SHORT FORM REPORT", "BUILDING DEDUCTIBLE", m(s_figures.building.deductible)},
        {"ZBT SHORT FORM REPORT", "BUILDING TYPE", "Single family"},
        {"ZBT SHORT FORM REPORT", "BUILDING AGE", "22"},
        {"ZBT SHORT FORM REPORT", "LIVING AREA", "1450.0"},
        {"ZBT SHORT FORM REPORT", "REPLACEMENT COST", m(s_valuation.total)},
        {"ZBT SHORT FORM REPORT", "DEPRECIATION", m(s_valuation.depreciation)},
        {"PROPERTY LOSS NOTICE", "CONTENTS DEDUCTIBLE", "$0.00"},
        {"PROPERTY LOSS NOTICE", "BUILDING TYPE", "", false},
        {"KORVA < 10 REPORT", "AGE OF BUILDING", "22"},
        {"KORVA < 10 REPORT", "APS. COVERAGE AMT.", "$25,000.00"},
        {"KORVA < 10 REPORT", "PRICE PER SF", m(s_valuation.perSqFt)},
        {"KORVA < 10 REPORT", "SF.TOTAL", "1450.0"},
        {"KORVA < 10 REPORT", "BLDG.ACV TOTAL", m(s_valuation.acv())},
        {"P.I.L.R. REPORT", "TOTAL BLDG INSURANCE", "$250,000.00"},
        {"P.I.L.R. REPORT", "TOT CONTENTS", "$125,000.00"},
        {"P.I.L.R. REPORT", "RCV CONT AMT", "$42,000.00"},
        {"P.I.L.R. REPORT", "ACV CONT AMT", "$29,400.00"},
        // The total ACV, before the deductible.
        {"P.I.L.R. REPORT", "CLAIM PAYABLE BLDG", m(s_figures.building.acv)},
        {"P.I.L.R. REPORT", "CLAIM PAYABLE CONT", m(s_figures.contents.acv)},
        {"TWIA - LIVING EXPENSE WRKSHT", "ALE INSURED CARRIED", "$50,000.00"},
        {"TWIA - HO STATEMENT OF LOSS", "RCV COINS COMPLIES", "Yes"},
        {"TWIA - HO STATEMENT OF LOSS", "BLDG. COVERAGE AMT.", "$250,000.00"},
        {"TWIA - HO STATEMENT OF LOSS", "BLDG. LOSS RCV", m(s_figures.building.rcv)},
        {"TWIA - HO STATEMENT OF LOSS", "BLDG. DEDUCTIBLE RC DETAIL", "$500.00"},
        {"TWIA - HO STATEMENT OF LOSS", "BLDG. ACV CLAIM RC DETAIL", m(s_figures.building.acv - s_figures.building.deductible)},
        {"TWIA - HO STATEMENT OF LOSS", "RECOVERABLE DEPRECIATION", m(s_figures.building.rec)},
        {"TWIA - HO STATEMENT OF LOSS", "CONTENTS LOSS RCV", m(s_figures.contents.rcv)},
        {"TWIA - HO STATEMENT OF LOSS", "CONTENTS ACV FINAL", m(s_figures.contents.acv)},
        {"TWIA - COM STATEMENT OF LOSS", "REQUIRED COINSURANCE PERCENT", " 80"},
        {"TWIA - COM STATEMENT OF LOSS", "HAVEPENALTY", "No"},
        {"NFIP RCBAP PENALTY WORK SHEET", "RCBAP_80_COMPLIANCE YES X", "X"},
        {"NFIP RCBAP PENALTY WORK SHEET", "RCBAP_80_COMPLIANCE NO X", ""},
        {"NFIP RCBAP PENALTY WORK SHEET", "BLDG. MAIN SALVAGE", "$250.00"},
        {"NFIP RCBAP PENALTY WORK SHEET", "CONTENTS LOSS RCV", "", false},
        {"SWORN STATEMENT OF LOSS W/SUB", "FULL REPLACEMENT COST", m(s_valuation.total + 28000 + 42000)},   // + garage, contents
        {"SWORN STATEMENT OF LOSS W/SUB", "FULL COST OF REPAIR", m(s_figures.building.rcv + s_figures.aps.rcv + s_figures.contents.rcv + s_figures.ale.rcv)},   // A.L.E. actual 1,200.00
        {"SWORN STATEMENT OF LOSS W/SUB", "TOTAL DEPRECIATION", m(s_figures.building.depreciation() + s_figures.aps.depreciation() + s_figures.contents.depreciation())},
        {"SWORN STATEMENT OF LOSS W/SUB", "RC CLAIM", m(s_figures.building.rec)},
    });
}

TEST_F(DemoFamilies, FamiliesAreTriedInOrderBeforeTheCatalogue)
{
    // The same field name answers differently depending on the form's family. A form of no family,
    // such as the empty name, leaves DEDUCTIBLE unresolved.
    expectForms({
        // A name no family routine of the form takes still comes from the catalogue.
        {"proof of loss", "POLICY NUMBER", "HO-558812"},
        // The proof of loss takes "LOSS MONTH" as the month's name, the catalogue as a number.
        {"PROOF OF LOSS", "LOSS MONTH", "March"},
        {"SHORT FORM REPORT", "LOSS MONTH", "3"},
        // On the sworn proof the prefixed totals reach the second routine.
        {"SWORN PROOF OF LOSS", "BLDG. MAIN GROSS LOSS RCV", m(s_figures.building.rcv)},
        {"SWORN PROOF OF LOSS", "TOTAL RCV AMT.", m(s_figures.building.rcv + s_figures.aps.rcv + s_figures.contents.rcv + s_figures.building.removalProtection)},
        {"SWORN PROOF OF LOSS", "BLDG. MAIN DEDUCTIBLE", "", false},
        {"PROOF OF LOSS", "BLDG. MAIN GROSS LOSS RCV", "", false},
        // The same name on another family, and on a form of no family.
        {"BUILDING RC PROOF OF LOSS", "DEDUCTIBLE", "$750.00"},
        {"", "DEDUCTIBLE", "", false},
        {"NFIP FINAL REPORT", "BLDG. COVERAGE AMT.", "$250,000.00"},
        {"TWIA - COM STATEMENT OF LOSS", "BLDG. COVERAGE AMT.", "$250,000.00"},
    });
}

TEST_F(DemoFamilies, LookupsLeaveTheEstimateTableUnfilteredOnTheLastFormEstimate)
{
    // LocateFormEstimate must leave the global table on the form estimate's row with no filter
    // set. A RecordCount of 4 shows that every row is visible again.
    EXPECT_TRUE(forms::LocateFormEstimate(forms::kFormContents));
    EXPECT_FALSE(EstimateTable->Filtered());
    EXPECT_EQ(EstimateTable->Filter(), "");
    EXPECT_EQ(EstimateTable->FieldByName("UniqueTransaction").AsInteger(), 2);
    EXPECT_EQ(EstimateTable->RecordCount(), 4);
    // A kind without a form estimate leaves the filter off too.
    EXPECT_FALSE(forms::LocateFormEstimate(5));
    EXPECT_FALSE(EstimateTable->Filtered());
    EXPECT_EQ(EstimateTable->RecordCount(), 4);
    // A field the table lacks gives the preset value.
    std::string text = "x";
    // Both getters return true for a field the table lacks and write their preset: $0.00 for money
    // and an empty string for text.
    EXPECT_TRUE(forms::GetFormEstimateMoney(forms::kFormBuilding, "NoSuchField", text));
    EXPECT_EQ(text, "$0.00");
    EXPECT_TRUE(forms::GetFormEstimateText(forms::kFormBuilding, "NoSuchField", text));
    EXPECT_EQ(text, "");
}

fixture::ClaimDescription estimatesClaim()
{
    // Two estimates share EstimateType 2 and coverage 1, and only the second is marked UseOnForms.
    // There is one Coverage row with limit 100000 and one FloodCov row holding the dates and zone
    // read by the flood tests.
    fixture::ClaimDescription c;
    c.onlyTablesWithRows = true;
    c.claim = {{"ClaimID", integer(3)}, {"TypeOfPolicy", text("Flood - dwelling")}};
    fixture::EstimateDescription off, on;
    off.values = {{"UniqueTransaction", integer(1)}, {"EstimateType", integer(2)}, {"coverage", integer(1)},
                  {"ApplyCoverage", logical(true)},  {"UseOnForms", logical(false)}, {"RCV", number(900)}};
    on.values = {{"UniqueTransaction", integer(2)}, {"EstimateType", integer(2)}, {"coverage", integer(1)},
                 {"ApplyCoverage", logical(true)},  {"UseOnForms", logical(true)},  {"RCV", number(700)}};
    c.estimates = {off, on};
    c.tables = {{"Coverage.db", {{{"UniqueTransaction", integer(1)}, {"parent", integer(0)},
                                  {"LimitAmount", number(100000)}, {"DeductibleType", integer(1)}}}},
                {"FloodCov.db", {{{"Firm_Date", date(1985, 6, 15)}, {"Date_Of_Contruction", date(2002, 5, 1)},
                                  {"Flood_Zone", text("AE")}}}}};
    // The extras hold a Wirelink section with a non-zero task id. The flood coverage row is read
    // only with a non-zero id, as the test with id 0 shows.
    c.extraClm = "[Wirelink]\r\nClaimTask_TaskID=17\r\n";
    return c;
}

TEST(FormFamilyValues, OnlyTheFirstRowOfAKindCanBeItsFormEstimate)
{
    // The claim lives on the stack. Its destructor clears EstimateTable when the test ends, so
    // nothing points at the closed table afterwards.
    fieldstest::FieldsClaim claim(estimatesClaim());
    // The first row of the kind has UseOnForms off, so the later row with it on is not taken and
    // no form estimate is found.
    EXPECT_FALSE(forms::LocateFormEstimate(forms::kFormBuilding));
    // With no form estimate, building money prints $0.00, the N/A box is checked and the YES box
    // is blank.
    expectForms({
        {"NFIP FINAL REPORT", "BLDG. MAIN GROSS LOSS RCV", "$0.00"},
        {"NFIP FINAL REPORT", "INS. QUAL R/C COV. N/A X", "X"},
        {"NFIP FINAL REPORT", "INS. QUAL R/C COV. YES X", "  "},
        {"NFIP FINAL REPORT", "R/C CLAIM", "$0.00"},
        // Without a contents form estimate the RC claim is an empty resolved line.
        {"CONTENTS RC PROOF OF LOSS", "RC CLAIM", ""},
        {"KORVA < 10 REPORT", "PRICE PER SF", "", false},
        // No construction date in the claim's extras: left to the catalogue, which has none.
        {"NFIP FINAL REPORT", "RISK CONSTRUCTION DATE", "", false},
    });
}

TEST(FormFamilyValues, TheFloodCoverageRowAnswersOnAssignedFloodClaims)
{
    fieldstest::FieldsClaim claim(estimatesClaim());
    // Flood dates print as month/day/year without leading zeros. The final report leaves FLOOD
    // ZONE unresolved even though the row has one.
    expectForms({
        {"NFIP PRELIMINARY REPORT", "FIRM DATE", "6/15/1985"},
        {"QAV PRELIMINARY REPORT", "DATE OF CONSTRUCTION", "5/1/2002"},
        {"(NFIP) PRELIMINARY REPORT", "DATE OF CONTRACTION", "5/1/2002"},
        {"NFIP MTG PRELIMINARY REPORT", "FLOOD ZONE", "AE"},
        {"NFIP FINAL REPORT", "FLOOD ZONE", "", false},
    });
}

TEST(FormFamilyValues, TheFloodCoverageRowIsNotReadWithoutATask)
{
    fixture::ClaimDescription c = estimatesClaim();
    // Only the task id changes: with 0, the FIRM DATE that resolved under id 17 is left
    // unresolved.
    c.extraClm = "[Wirelink]\r\nClaimTask_TaskID=0\r\n";
    fieldstest::FieldsClaim claim(c);
    expectForms({{"NFIP PRELIMINARY REPORT", "FIRM DATE", "", false}});
}

TEST(FormFamilyValues, NoEstimateTableMeansNoFormEstimate)
{
    fixture::ClaimDescription c = estimatesClaim();
    // Clearing the estimates and leaving Estimate.db out means the constructor never opens a
    // table, so EstimateTable stays null.
    c.estimates.clear();
    c.leaveOut = {"Estimate.db"};
    fieldstest::FieldsClaim claim(c);
    ASSERT_EQ(EstimateTable, nullptr);
    EXPECT_FALSE(forms::LocateFormEstimate(forms::kFormBuilding));
    // The outputs are seeded with x and 1, so the checks show the getters write their presets even
    // with no table at all.
    std::string text = "x";
    double value = 1;
    forms::GetFormEstimateMoney(forms::kFormBuilding, "VRCV", text);
    EXPECT_EQ(text, "$0.00");
    forms::GetFormEstimateText(forms::kFormBuilding, "TypeOfRisk", text);
    EXPECT_EQ(text, "");
    forms::GetFormEstimateFloat(forms::kFormBuilding, "VRCV", value);
    EXPECT_EQ(value, 0);
    // Catalogue names still resolve with no table. BUILDING COVERAGE A reads $0.00 even on a form
    // of no family.
    expectForms({
        {"PROOF OF LOSS", "TOTAL POLICY COVERAGE AMT.", "$0.00"},
        {"TWIA - COM STATEMENT OF LOSS", "RCV COINS COMPLIES", ""},
        {"NFIP PRELIMINARY REPORT", "FIRM DATE", "", false},
        {"", "BUILDING COVERAGE A", "$0.00"},
    });
    // A closed estimate table reads the same.
    db::TTable closed;
    // The table is local and never opened. The global is reset before the scope ends so it does
    // not outlive the object it points at.
    EstimateTable = &closed;
    EXPECT_FALSE(forms::LocateFormEstimate(forms::kFormBuilding));
    EstimateTable = nullptr;
}

}  // namespace
