/*
 * Checks that catalogue names resolve through forms::GetClaimFormFieldValue, mostly by way of
 * fieldstest::fill, against the demo claim and against small hand-built claims. Each case compares
 * the text shown, the resolved flag, whether a composed block was given and the line's bit in
 * integers[0]. The fixture tests share one FieldsClaim built once for the suite, while the plain
 * tests keep their own FieldsClaim alive for the whole test. LineMasks covers the masks: a bit in
 * integers[2] keeps an edited line untouched, and integers[0] gains or loses only the bit of the
 * line being filled.
 */
#include "forms/ClaimFormFields.h"

#include "DemoClaimTotals.h"
#include "FixtureRows.h"
#include "FormFieldsSupport.h"
#include "forms/FormFamilyValues.h"

#include "datastore/UserPrefs.h"

#include <QDate>

#include <gtest/gtest.h>

using fieldstest::fill;
using fieldstest::Filled;
using fixture::blob;
using fixture::date;
using fixture::integer;
using fixture::logical;
using fixture::text;

namespace {

// One expected outcome per catalogue name; resolved also fixes the expected bit in integers[0].
struct Case {
    const char* name;
    const char* expected;
    bool resolved;
    bool block;   // given as a composed block (PValue)
};

// The FieldsClaim is built once in SetUpTestSuite and shared by every test of the fixture;
// TearDownTestSuite deletes it and resets the pointer.
class DemoClaimFields : public ::testing::Test {
protected:
    static void SetUpTestSuite() { s_claim = new fieldstest::FieldsClaim(fixture::demoClaim()); }
    static void TearDownTestSuite()
    {
        delete s_claim;
        s_claim = nullptr;
    }
    static fieldstest::FieldsClaim* s_claim;
};

fieldstest::FieldsClaim* DemoClaimFields::s_claim = nullptr;

// integers[0] must be 1 when resolved and 0 when not, the bit of the line that fill's defaults
// fill. Each failure prints the name in quotes, so a leading, trailing or doubled blank stays
// visible.
void expectCases(const std::vector<Case>& cases, const std::string& form = "")
{
    for (const Case& c : cases) {
        const Filled f = fill(c.name, form);
        EXPECT_EQ(f.shown(), c.expected) << '"' << c.name << '"';
        EXPECT_EQ(f.resolved, c.resolved) << '"' << c.name << '"';
        EXPECT_EQ(f.block.has_value(), c.block) << '"' << c.name << '"';
        EXPECT_EQ(f.integers[0], c.resolved ? 1 : 0) << '"' << c.name << '"';
    }
}

TEST_F(DemoClaimFields, EveryKindOfCatalogueNameAgainstTheDemoClaim)
{
    // Read from the demo claim, not written out, so the case follows the fixture.
    const std::string claimNumber = fixture::fieldText(fixture::demoClaim().claim, "UsersClaimName");
    // The insured's mailing street as the demo has it.
    std::string street;
    // If the demo held the name twice, the last match would win, because the loop keeps
    // overwriting street.
    for (const auto& [n, v] : fixture::demoClaim().claim)
        if (n == "Primary Ins Street")
            street = v.blobData();
    // The same address with three separators: CRLF for mailing, ", " for mailingLine and a bare
    // "\n" for property.
    const std::string mailing = street + "\r\nSpringfield, IL 62704";
    // The dwelling's deductible, the one the building estimate takes.
    const std::string deductible = forms::FormMoney(fixture::demoClaimFigures().building.deductible);
    const std::string mailingLine = street + ", Springfield, IL 62704";
    const std::string property = street + "\nSpringfield, IL 62704";
    // Month, day and year without zero padding, so 9 March 2024 reads "3/9/2024", the same form
    // the date cases below expect.
    const std::string today = std::to_string(QDate::currentDate().month()) + "/"
                              + std::to_string(QDate::currentDate().day()) + "/"
                              + std::to_string(QDate::currentDate().year());
    // Matching ignores case but keeps blanks: "insured name" resolves, while "INSURED NAME " with
    // a trailing blank does not. " DATE/TIME WATER ENTERED BLDG." resolves only with its leading
    // blank, "MAIL  ADDRESS" only with two blanks, and the empty name does not resolve.
    expectCases({
        // The claims row, names matched without regard to case but with their blanks.
        {"APPLICABLE FORM", "HO-3 (04/91)", true, false},
        {"client claim #", claimNumber.c_str(), true, false},
        {"Adjuster File Number", "CL-2024-0117", true, false},
        {"INSURANCE CO. NAME", "Prairie Mutual", true, false},
        {"NAME OF SERVICING OFFICE", "Lakeside Adjusting", true, false},
        {"PRODUCER NAME", "Brandt Insurance Agency", true, false},
        {"CATASTROPHE NUMBER", "PCS-2417", true, false},
        {"POLICY NO", "HO-558812", true, false},
        {"COV. TERM FROM", "11/1/2023", true, false},
        {"COV. TERM TO", "11/1/2024", true, false},
        {"POLICY TERM", "11/1/2023 - 11/1/2024", true, false},
        {"ORIGIN", "FIRE", true, false},
        {"TIME OF LOSS", "2:30:00 PM", true, false},
        {"LOSS PAYEE(S)", "Springfield Home Lending", true, false},
        {"LOSS CITY", "Springfield", true, false},
        {"LOSS STATE", "IL", true, false},
        {"LOSS ZIP", "62704", true, false},
        {"MAIL CITY", "Springfield", true, false},
        {"INSURED PROPERTY PHONE NUMBER", "217-555-0141", true, false},
        {"CLAIMANT WORK PHONE", "217-555-0175", true, false},
        {"INSURED CELL PHONE", "217-555-0199", true, false},
        {"MERIDIAN", "PM", true, false},
        {"INSURED MAILING ADDRESS", "SAME AS ABOVE", true, false},
        {"BEHALF FIELD", "", true, false},
        // Dates.
        {"LOSS DATE", "3/9/2024", true, false},
        {"DATE INSURED CONTACTED", "3/10/2024", true, false},
        {"DATE LOSS ASSIGNED", "3/10/2024", true, false},
        {"DATE RECEIVED", "3/10/2024", true, false},
        {"INSPECTION DATE", "3/12/2024", true, false},
        {"DATE TIME OF LOSS", "3/9/2024 at 2:30:00 PM", true, false},
        {" DATE/TIME WATER ENTERED BLDG.", "03/09/2024 02:30 PM", true, false},
        {"DATE/TIME WATER ENTERED BLDG.", "", false, false},
        {"TODAYS DATE", today.c_str(), true, false},
        {"LOSS DAY", "9", true, false},
        {"LOSS MONTH", "3", true, false},
        {"LOSS YEAR", "2024", true, false},
        {"LOSS MONTH STRING", "March", true, false},
        // Names and interests.
        {"INSURED NAME", "Dana R. Harmon", true, false},
        {"insured name", "Dana R. Harmon", true, false},
        {"INSURED NAME ", "", false, false},
        {"INSURED NAME LFM", "Harmon, Dana R.", true, false},
        {"2ND INSURED NAME", "Morgan J. Harmon", true, false},
        {"SPOUCE NAME LFM", "Harmon, Morgan J.", true, false},
        {"ALL INSUREDS", "Dana R. Harmon & Morgan J. Harmon & Evelyn Park", true, false},
        {"MORTGAGEE/OTHER INTEREST", "First Prairie Bank ISAOA & Heartland Savings & Loan", true, false},
        {"INTEREST DETAIL", "First Prairie Bank ISAOA & Heartland Savings & Loan & Springfield Home Lending",
         true, false},
        {"INSURED MORTGAGEE(S)", "First Prairie Bank ISAOA & Heartland Savings & Loan / Dana R. Harmon", true,
         false},
        // Addresses.
        {"LOSS STREET", "41 Alder Lane", true, true},
        {"LOSS STREET ADDRESS", "41 Alder Lane", true, true},
        {"PROP ADDRESS", "41 Alder Lane\r\nSpringfield, IL 62704", true, true},
        {"LOSS ADDRESS 1 LINE", "41 Alder Lane, Springfield, IL 62704", true, true},
        {"LOSS CSZ", "Springfield, IL 62704", true, false},
        {"MAILING ADDRESS", mailing.c_str(), true, true},
        {"MAIL  ADDRESS", street.c_str(), true, true},
        {"MAIL ADDRESS", "", false, false},
        {"MAILING ADDRESS 1 LINE", mailingLine.c_str(), true, true},
        {"INSURED MAIL CITY STATE ZIP ADDRESS", "Springfield, IL 62704", true, false},
        {"INSURED PROPERTY ADDRESS", property.c_str(), true, false},
        {"FORWARD ADDRESS 2", "1200 Lakeview Drive  Apt 4B", true, false},
        {"FORWARD CITY STATE ZIP 2", "Chicago, IL 60614", true, false},
        // Coverage terms as entered, of the four form estimates.
        {"BUILDING COVERAGE A", "$250,000.00", true, false},
        {"CONT. COVERAGE AMT.", "$125,000.00", true, false},
        {"ALE COVERAGE AMT", "$50,000.00", true, false},
        {"APS COVERAGE B", "$25,000.00", true, false},
        {"BLDG. DEDUCTIBLE AMT.", deductible.c_str(), true, false},
        {"CONT. DEDUCTIBLE AMT", "$0.00", true, false},
        {"CLAIM DEDUCT AMT", deductible.c_str(), true, false},
        {"BLDG. RESERVE AMT.", "$12,000.00", true, false},
        {"OTHER STRUC RESERVE", "$2,500.00", true, false},
        {"PERSONAL PROPERTY RESERVE", "$0.00", true, false},   // a sub-coverage keeps no reserve of its own
        {"ALEBUS RESERVE", "$1,500.00", true, false},
        {"FOUNDATION TYPE", "Crawl space", true, false},
        {"OCCUPANCY DETAIL", "Single family", true, false},
        // Names the catalogue does not hold.
        {"NO SUCH FIELD", "", false, false},
        {"", "", false, false},
    });
}

TEST_F(DemoClaimFields, ContactsOfEveryRole)
{
    // Street and address names come back as composed blocks, as does the adjusting company's CSZ,
    // while the producer's CSZ is plain text.
    expectCases({
        {"ADJUSTING COMPANY NAME", "Lakeside Adjusting", true, false},
        {"BRANCH NAME", "Springfield Branch", true, false},
        {"BRANCH TELEPHONE #", "217-555-0190", true, false},
        {"ADJUST FIRM FAX", "217-555-0191", true, false},
        {"ADJUST FIRM EMAIL", "claims@lakeside-adj.example", true, false},
        {"ADJ CO TAX ID", "36-4471902", true, false},
        {"ADJ CO STREET", "Suite 400, 118 Lakeshore Drive", true, true},
        {"ADJ CO ADDRESS", "Suite 400, 118 Lakeshore Drive, Springfield, IL 62701", true, true},
        {"ADJUSTING FIRM ADDRESS", "Suite 400\r\n118 Lakeshore Drive\r\nSpringfield, IL 62701", true, true},
        {"ADJ CO CSZ", "Springfield, IL 62701", true, true},
        {"FORWARD ADVANCE TO", "Lakeside Adjusting\r\nSuite 400\r\n118 Lakeshore Drive\r\nSpringfield, IL 62701", true,
         true},
        {"ADJUSTER'S NAME", "Chris Okafor", true, false},
        {"ADJUSTER LOCAL NUMBER", "217-555-0133", true, false},
        {"ADJUSTER CELL NUMBER", "217-555-0177", true, false},
        {"ADJUSTER FAX NUMBER", "217-555-0151", true, false},
        {"ADJ EMAIL", "chris@example.com", true, false},
        {"ADJUSTER TAX ID NO.", "41-2290331", true, false},
        {"ADJUSTER'S SSN", "000-12-3456", true, false},
        {"ADJUSTERS LICENSE NO", "IL-PA-558120", true, false},
        {"ADJUSTERS NFIP LICENSE NO", "FL-22871", true, false},
        {"ADJUSTER MAILING ADDRESS", "118 Lakeshore Drive, Suite 400, Springfield, IL 62701", true, true},
        // The carrier's contact has no person name.
        {"CARRIER CONTACT NAME", "Claims Examiner", true, false},
        {"CARRIER TELEPHONE #", "309-555-0100", true, false},
        {"CARRIER FAX #", "309-555-0101", true, false},
        {"CARRIER ADDRESS 1 LINE", "PO Box 220, Peoria, IL 61602", true, true},
        {"CARRIER MAILING ADDRESS", "PO Box 220\r\nPeoria, IL 61602", true, true},
        {"AGENTS NAME", "Lee K. Brandt", true, false},
        {"PRODUCERS STREET ADDRESS", "310 W Monroe Street", true, true},
        {"PRODUCERS CSZ", "Springfield, IL 62704", true, false},
        {"PRODUCERS PHONE NO", "217-555-0188", true, false},
        {"PRODUCERS PHONE EXT", "12", true, false},
        // The contractor's contact has a company and no person name.
        {"CONTRACTOR NAME", "Capitol Restoration Co.", true, false},
        {"CONTRACTING FIRM", "Capitol Restoration Co.", true, false},
        {"CONTRACTOR PHONE", "217-555-0172", true, false},
        {"CONTRACTOR LICENSE", "IL-RC-104233", true, false},
        {"CONTRACTOR MAILING ADDRESS", "2250 Dirksen Parkway\r\nSpringfield, IL 62703", true, true},
    });
}

TEST_F(DemoClaimFields, TheUserSettingChoosesTheIssuingParty)
{
    // No setting: the carrier.
    expectCases({
        {"ADJ CO OR CARRIER", "Prairie Mutual", true, false},
        {"ENGRAINED INFORMATION", "Prairie Mutual", true, false},
        {"ADJ CO OR CARRIER STREET", "PO Box 220", true, true},
        {"ADJ CO OR CARRIER CITY", "Peoria", true, false},
        {"ADJ CO OR CARRIER STATE", "IL", true, false},
        {"ADJ CO OR CARRIER ZIP", "61602", true, false},
        {"ADJ CO OR CARRIER PHONE", "309-555-0100", true, false},
    });
    // "1" switches every ADJ CO OR CARRIER name to the adjusting company, and its two-line street
    // becomes a block.
    WriteUserPref(forms::kFormsChoicePartyKey, "1");
    expectCases({
        {"ENGRAINED NAME", "Lakeside Adjusting", true, false},
        {"ADJ CO OR CARRIER STREET", "Suite 400\r\n118 Lakeshore Drive", true, true},
        {"ADJ CO OR CARRIER CITY", "Springfield", true, false},
        {"ADJ CO OR CARRIER ZIP", "62701", true, false},
        {"ADJ CO OR CARRIER PHONE", "217-555-0190", true, false},
    });
    // "0" gives the carrier again, the same result as no setting.
    WriteUserPref(forms::kFormsChoicePartyKey, "0");
    EXPECT_EQ(fill("ADJ CO OR CARRIER PHONE").value, "309-555-0100");
    // Deleted so that later tests start with no setting, as the first batch here needs.
    DeleteUserPref(forms::kFormsChoicePartyKey);
}

TEST_F(DemoClaimFields, LineMasks)
{
    // A line the user edited is kept: nothing is set, not even its resolved bit.
    {
        Filled f;
        f.value = "typed";
        f.resolved = true;
        f.integers = {0, 0, 1 << 3};
        forms::TFormLogicals logicals{};
        forms::TFormReals reals{};
        QFont font;
        forms::GetClaimFormFieldValue("INSURED NAME", "", 3, f.value, f.block, f.resolved, f.integers, logicals,
                                      reals, font);
        EXPECT_EQ(f.value, "typed");
        EXPECT_TRUE(f.resolved);
        EXPECT_FALSE(f.block);
        EXPECT_EQ(f.integers[0], 0);
    }
    // The same name on an unedited line of the item is filled, and only its own bit changes.
    Filled other = fill("INSURED NAME", "", 4, {0x1, 0, 1 << 3});
    EXPECT_EQ(other.value, "Dana R. Harmon");
    EXPECT_EQ(other.integers[0], 0x1 | (1 << 4));
    EXPECT_EQ(other.integers[2], 1 << 3);

    // An unresolved line clears its bit.
    EXPECT_EQ(fill("NO SUCH FIELD", "", 4, {0x1 | (1 << 4), 0, 0}).integers[0], 0x1);

    // Line 32 is told by bit 0, line 33 by bit 1: kept when bit 0 is set, filled into bit 1.
    const Filled kept = fill("INSURED NAME", "", 32, {0, 0, 0x1});
    EXPECT_FALSE(kept.resolved);
    EXPECT_EQ(kept.value, "");
    EXPECT_EQ(kept.integers[0], 0);
    const Filled line33 = fill("INSURED NAME", "", 33, {0, 0, 0x1});
    EXPECT_TRUE(line33.resolved);
    EXPECT_EQ(line33.integers[0], 0x2);
    // Bit 31 is the sign bit of the stored integer.
    EXPECT_EQ(fill("INSURED NAME", "", 31).integers[0], std::int32_t(0x80000000u));
}

// --- Small claims for the cases the demo does not show ---------------------------------

fixture::ClaimDescription smallClaim()
{
    // onlyTablesWithRows is set; the loss street memo starts with an empty first line and LCity is
    // empty. The phone book holds two carriers, an adjusting company with only a street, and an
    // agent with no name, but no contractor.
    fixture::ClaimDescription c;
    c.onlyTablesWithRows = true;
    c.claim = {{"ClaimID", integer(7)},
               {"ClaimNumber", text("CL-7")},
               {"Primary Ins First Name", text("Ann")},
               {"Primary Ins Last Name", text("Lee")},
               {"Lstreet", blob("\r\n12 Elm Street")},
               {"LCity", text("")}};
    c.tables = {{"LOCALPB.DB",
                 {{{"MTIndex", integer(1)},
                   {"Carrier", logical(true)},
                   {"First Name", text("Pat")},
                   {"Last Name", text("Reyes")},
                   {"Address 2", blob("\xA0 nowhere\r\n500 Main Street")},
                   {"City 2", text("\xA0Gone")},
                   {"State 2", text("IA")},
                   {"Phone 1", text("515-555-0100")}},
                  {{"MTIndex", integer(2)},
                   {"Carrier", logical(true)},
                   {"Last Name", text("Second")},
                   {"Phone 1", text("515-555-0999")}},
                  {{"MTIndex", integer(3)}, {"AdjCompany", logical(true)}, {"Address 2", blob("9 Dock Road")}},
                  {{"MTIndex", integer(4)}, {"Agent", logical(true)}}}}};
    return c;
}

TEST(ClaimFormFields, ARoleNoContactHoldsLeavesOnlyItsLineOpen)
{
    fieldstest::FieldsClaim claim(smallClaim());
    // No contractor in the phone book: unresolved, nothing given, the bit cleared.
    for (const char* name : {"CONTRACTOR NAME", "CONTRACTOR MAILING ADDRESS", "CONTRACTOR PHONE"}) {
        // Bit 2 is set beforehand so that the test can see it cleared to 0.
        const Filled f = fill(name, "", 2, {0x4, 0, 0});
        EXPECT_FALSE(f.resolved) << name;
        EXPECT_EQ(f.value, "") << name;
        EXPECT_FALSE(f.block) << name;
        EXPECT_EQ(f.integers[0], 0) << name;
    }
    // The next lines of the form still fill.
    EXPECT_EQ(fill("CARRIER TELEPHONE #").value, "515-555-0100");
    EXPECT_EQ(fill("CLAIM NUMBER").value, "CL-7");
}

TEST(ClaimFormFields, ContactEdgeCases)
{
    fieldstest::FieldsClaim claim(smallClaim());
    expectCases({
        // The first carrier in table order wins.
        {"CARRIER CONTACT", "Pat Reyes", true, false},
        // A street line and a city beginning with code 160 read as empty.
        {"CARRIER ADDRESS", ", 500 Main Street", true, true},
        {"CARRIER MAILING ADDRESS", ", 500 Main Street", true, true},
        // A company without a name or city begins with its street; the city line is empty.
        {"FORWARD ADVANCE TO", "9 Dock Road", true, true},
        {"ADJ CO CSZ", "", true, true},
        // An agent without a name falls back to the claims row's agency (empty here).
        {"AGENT NAME", "", true, false},
    });
}

TEST(ClaimFormFields, MemosAndTheEmptyDateOfLoss)
{
    // Kept in scope for the whole test, so every expectCases call below reads this small claim.
    fieldstest::FieldsClaim claim(smallClaim());
    expectCases({
        // Line 0 empty: the join begins with its separator; no city, nothing after the street.
        {"LOSS STREET 1 LINE", ", 12 Elm Street", true, true},
        {"LOSS COMPLETE ADDRESS", ", 12 Elm Street", true, true},
        {"LOSS ADDRESS", "\r\n12 Elm Street", true, true},
        // No date of loss: no day, month or year of 1899.
        {"LOSS DAY", "", true, false},
        {"LOSS MONTH", "", true, false},
        {"LOSS YEAR", "", true, false},
        {"LOSS MONTH STRING", "", true, false},
        {" DATE/TIME WATER ENTERED BLDG.", "", true, false},
        {"POLICY TERM", "", true, false},
        {"MERIDIAN", "AM", true, false},
        // No mortgagees: the insured alone.
        {"INSURED MORTGAGEE(S)", "Ann Lee", true, false},
        {"ALL INSUREDS", "Ann Lee", true, false},
        // No estimates at all.
        {"BUILDING RESERVE", "$0.00", true, false},
        {"CLAIM DEDUCT AMT", "", false, false},
        {"APS COVERAGE B", "", false, false},
        {"PAYMENT RECOMMENDATION INITIAL AMT", "$0.00", true, false},
        {"FOUNDATION TYPE", "", true, false},
    });
}

TEST(ClaimFormFields, OneLineMemosEmptyStreetsAndHalfAPolicyTerm)
{
    fixture::ClaimDescription c = smallClaim();
    // Only the start of the policy is given; POLICY TERM below keeps the separator with nothing
    // after it.
    mounttest::setValue(c.claim, "PolicyFrom", date(2024, 1, 2));
    // 126 characters, the longest memo the assertions show kept whole.
    mounttest::setValue(c.claim, "Secondary Ins Street", blob(std::string(126, 'x')));
    // 127 characters, one more than the limit: INSURED PROPERTY ADDRESS gives the first 125
    // followed by "\n".
    mounttest::setValue(c.claim, "Primary Ins Street", blob(std::string(127, 'y')));
    // An empty street memo with a city and state set, for the separator cases that follow.
    mounttest::setValue(c.claim, "Lstreet", blob(""));
    mounttest::setValue(c.claim, "LCity", text("Peoria"));
    mounttest::setValue(c.claim, "LState", text("IL"));
    fieldstest::FieldsClaim claim(c);
    // A city without street lines: the separator, then the city line.
    EXPECT_EQ(*fill("LOSS COMPLETE ADDRESS").block, ", Peoria, IL");
    EXPECT_EQ(*fill("LOSS ADDRESS").block, "\r\nPeoria, IL");
    // A block is given for LOSS STREET, but it is empty, so dereferencing the optional yields "".
    EXPECT_EQ(*fill("LOSS STREET").block, "");
    EXPECT_EQ(fill("POLICY TERM").value, "1/2/2024 - ");
    // Up to 126 characters whole, a longer memo cut to its first 125.
    EXPECT_EQ(fill("FORWARD ADDRESS 2").value, std::string(126, 'x'));
    std::string cut(125, 'y');
    cut.push_back('\n');
    EXPECT_EQ(fill("INSURED PROPERTY ADDRESS").value, cut);
}

}  // namespace
