/*
 * Fills a claim description with the values the fill-in forms read, mostly through
 * setFieldIfAbsent, so any field the claim already carries keeps its value. The work runs in order
 * through the claims row, then the estimates looked up by type (2, 9, 8), then a new type-10
 * estimate, then the Coverage.db rows, then the contact rows found by role, and last a FloodCov.db
 * row and text appended to extraClm. Some additions are guarded by a lookup: the type-8 estimate,
 * the Coverage D row, the agent and the contractor. The type-10 estimate, the Coverage B row, the
 * flood row and the extraClm text are appended on every call. Two local helpers build a
 * time-of-day value and a priced line-item record.
 */
#include "FormFieldsFixture.h"
#include "FixtureRows.h"

#include "platform/fs/NoCase.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <utility>

namespace fixture {

namespace {

// Encodes the time as milliseconds since midnight in an integer value. For example, timeOfDay(14,
// 30) gives (14 * 60 + 30) * 60 * 1000 = 52,200,000.
paradox::Value timeOfDay(int hour, int minute)
{
    return paradox::Value::integer((hour * 60 + minute) * 60 * 1000);
}

// One line item without tax, its depreciation recoverable.
Record lineItem(const char *name, double qty, const char *uom, double labor, double material, int depPercent)
{
    // Rounds to whole cents: 12.3456 becomes 1234.56, rounds to 1235 and returns 12.35.
    auto cents = [](double v) { return std::round(v * 100) / 100; };
    // Extended labor and material are each rounded before they are added, so RCV is the sum of two
    // cent amounts. For 2 units at 120 labor and 200 material that is 240 + 400 = 640.
    const double lab = cents(qty * labor), mat = cents(qty * material), rcv = lab + mat;
    // depPercent converts to double inside rcv * depPercent, so no integer division happens. For
    // example, 640 at 10 percent gives 64.
    const double dep = cents(rcv * depPercent / 100);
    // UCTotal is the unrounded unit sum, and ACV is RCV less depreciation, so 640 - 64 = 576 in
    // the example above. Equipment is always zero, and every item starts recoverable and unpaid.
    return {{"name", text(name)},        {"Quantity", number(qty)},
            {"UOM", text(uom)},          {"UCLabor", number(labor)},
            {"UCMaterial", number(material)}, {"UCEquipment", number(0)},
            {"UCTotal", number(labor + material)}, {"Lab_RCV", number(lab)},
            {"Mat_RCV", number(mat)},    {"Equip_RCV", number(0)},
            {"RCV", number(rcv)},        {"DepreciationPercent", integer(depPercent)},
            {"Depreciation", number(dep)}, {"Recoverable", logical(true)},
            {"ACV", number(rcv - dep)},  {"ItemPaid", logical(false)}};
}

}  // namespace

void addFormFieldsDemo(ClaimDescription &c)
{
    // The claims row: the other insured, the policy, the dates and the interests. Fields the
    // demo already has keep their values.
    Record &claim = c.claim;
    setFieldIfAbsent(claim, "Secondary Ins First Name", text("Morgan"));
    setFieldIfAbsent(claim, "Secondary Ins Initial", text("J"));
    setFieldIfAbsent(claim, "Secondary Ins Last Name", text("Harmon"));
    // The street lines go into a blob with a CRLF between them, which gives a two-line street.
    setFieldIfAbsent(claim, "Secondary Ins Street", blob("1200 Lakeview Drive\r\nApt 4B"));
    setFieldIfAbsent(claim, "Secondary Ins City", text("Chicago"));
    setFieldIfAbsent(claim, "Secondary Ins State", text("IL"));
    setFieldIfAbsent(claim, "Secondary Ins Zip", text("60614"));
    setFieldIfAbsent(claim, "Other Ins First Name", text("Evelyn"));
    setFieldIfAbsent(claim, "Other Ins Last Name", text("Park"));
    setFieldIfAbsent(claim, "Primary Ins Work Phone", text("217-555-0175"));
    setFieldIfAbsent(claim, "Primary Ins Cell", text("217-555-0199"));
    setFieldIfAbsent(claim, "PolicyFrom", date(2023, 11, 1));
    setFieldIfAbsent(claim, "PolicyTo", date(2024, 11, 1));
    setFieldIfAbsent(claim, "DAssigned", date(2024, 3, 10));
    setFieldIfAbsent(claim, "DContacted", date(2024, 3, 10));
    setFieldIfAbsent(claim, "TimeOfLoss", timeOfDay(14, 30));
    setFieldIfAbsent(claim, "PM", logical(true));
    setFieldIfAbsent(claim, "CatNumber", text("PCS-2417"));
    setFieldIfAbsent(claim, "Agency", text("Brandt Insurance Agency"));
    setFieldIfAbsent(claim, "Forms", text("HO-3 (04/91)"));
    setFieldIfAbsent(claim, "LossPayee", text("Springfield Home Lending"));
    setFieldIfAbsent(claim, "Mortgagee1", text("First Prairie Bank ISAOA"));
    setFieldIfAbsent(claim, "Mortgagee2", text("Heartland Savings & Loan"));

    // The building's valuation and replacement-cost terms, the contents' replacement cost.
    EstimateDescription &building = *estimateOfType(c, 2);
    setFieldIfAbsent(building.values, "Foundation", text("Crawl space"));
    setFieldIfAbsent(building.values, "coinsurance", number(80));
    setFieldIfAbsent(building.values, "RccApplies", logical(true));
    EstimateDescription &contents = *estimateOfType(c, 9);
    // This uses setField, not setFieldIfAbsent, so the contents estimate is put on the forms
    // whatever UseOnForms value the claim already had.
    setField(contents.values, "UseOnForms", logical(true));
    // The contents ACV is 70 percent of the RCV (29,400 of 42,000).
    setFieldIfAbsent(contents.values, "EstUppRCV", number(42000));
    setFieldIfAbsent(contents.values, "EstUppACV", number(29400));

    // The detached garage (other structures): the demo's when it has one, else this one.
    if (!estimateOfType(c, 8)) {
        EstimateDescription aps;
        aps.values = {{"UniqueTransaction", integer(kDemoApsEstimate)},
                      {"Description", text("Detached garage")},
                      {"EstimateType", integer(8)},
                      {"OrigEstType", integer(8)},
                      {"DatabaseName", text("Building")},
                      {"GMTName", text("IL Spring 2024")},
                      {"UseRate", logical(true)},
                      {"DateOfEstimate", date(2024, 3, 15)},
                      {"ParentID", integer(0)}};
        // The door is priced as 2 units at 120 labor and 200 material with 10 percent
        // depreciation, giving RCV 640, depreciation 64 and ACV 576.
        Record door = lineItem("Replace overhead door panel", 2, "EA", 120, 200, 10);
        setField(door, "trade", integer(8));
        setField(door, "subtrade", integer(1));
        // Overrides the Recoverable true that lineItem gives every item, so this item's
        // depreciation is non-recoverable.
        setField(door, "Recoverable", logical(false));
        // The area holds just the one door item; its third member is left empty.
        AreaDescription garage{{{"Description", text("Garage")}, {"FloorSQFT", number(240)}}, {door}, {}};
        aps.areas = {garage};
        c.estimates.push_back(aps);
    }
    // Looked up after the branch so it refers to the type-8 estimate in either case, whether the
    // claim's own or the one just pushed.
    EstimateDescription &aps = *estimateOfType(c, 8);
    // Its valuation; its totals are the recalculation's (addDemoClaimTotals).
    const std::pair<const char *, double> apsTotals[] = {{"VRCV", 28000}, {"VACV", 22400}};
    // VACV is 80 percent of VRCV (22,400 of 28,000). Each is set only when absent.
    for (const auto &[field, amount] : apsTotals)
        setFieldIfAbsent(aps.values, field, number(amount));
    // Links the estimate to the Coverage B row appended below, through that row's
    // UniqueTransaction.
    setFieldIfAbsent(aps.values, "coverage", integer(kDemoApsCoverage));
    setFieldIfAbsent(aps.values, "ApplyCoverage", logical(true));
    setFieldIfAbsent(aps.values, "UseOnForms", logical(true));

    // The additional living expense, on the loss-of-use coverage.
    EstimateDescription living;
    // With Recoverable and NonRecoverable both zero, ACV equals RCV at 2400. The coverage field
    // links this estimate to the Coverage D row below.
    living.values = {{"UniqueTransaction", integer(kDemoAleEstimate)},
                     {"Description", text("Additional living expense")},
                     {"EstimateType", integer(10)},
                     {"OrigEstType", integer(10)},
                     {"DatabaseName", text("Building")},
                     {"coverage", integer(kDemoAleCoverage)},
                     {"ApplyCoverage", logical(true)},
                     {"UseOnForms", logical(true)},
                     {"ParentID", integer(0)},
                     {"DateOfEstimate", date(2024, 3, 14)},
                     {"RCV", number(2400)},
                     {"Recoverable", number(0)},
                     {"NonRecoverable", number(0)},
                     {"ACV", number(2400)}};
    // Appended on every call, with no check for an existing type-10 estimate.
    c.estimates.push_back(living);

    std::vector<Record> &coverages = rowsOf(c, "Coverage.db");
    // Coverage D is added only when no row has its id, so a claim's own loss-of-use coverage is
    // kept.
    if (!rowWithId(coverages, kDemoAleCoverage))
        coverages.push_back({{"UniqueTransaction", integer(kDemoAleCoverage)},
                             {"title", text("Coverage D")},
                             {"Description", text("Loss of Use")},
                             {"parent", integer(0)},
                             {"LimitAmount", number(50000)},
                             {"DeductibleType", integer(2)},
                             {"DeductiblePercent", number(1)},
                             {"ReserveAmount", number(1500)}});
    // Coverage B is appended without a lookup, unlike Coverage D above, so each call adds another
    // row.
    coverages.push_back({{"UniqueTransaction", integer(kDemoApsCoverage)},
                         {"title", text("Coverage B")},
                         {"Description", text("Other Structures")},
                         {"parent", integer(0)},
                         {"LimitAmount", number(25000)},
                         {"DeductibleType", integer(1)},
                         {"DeductibleAmount", number(0)},
                         {"ReserveAmount", number(2500)}});

    // A contact for every role the forms name.
    setFieldIfAbsent(*contactWithRole(c, "Carrier"), "Phone 3", text("309-555-0101"));
    // The adjuster's second address, phones and identifiers each go in only where the contact row
    // lacks them.
    Record &adjuster = *contactWithRole(c, "Adjuster");
    setFieldIfAbsent(adjuster, "Address 2", blob("118 Lakeshore Drive\r\nSuite 400"));
    setFieldIfAbsent(adjuster, "City 2", text("Springfield"));
    setFieldIfAbsent(adjuster, "State 2", text("IL"));
    setFieldIfAbsent(adjuster, "Zip 2", text("62701"));
    setFieldIfAbsent(adjuster, "Phone 3", text("217-555-0151"));
    setFieldIfAbsent(adjuster, "Phone 5", text("217-555-0177"));
    setFieldIfAbsent(adjuster, "Phone 8", text("217-555-0133"));
    setFieldIfAbsent(adjuster, "FTID", text("41-2290331"));
    setFieldIfAbsent(adjuster, "Ssn", text("000-12-3456"));
    setFieldIfAbsent(adjuster, "License", text("IL-PA-558120"));
    setFieldIfAbsent(adjuster, "NFIP", text("FL-22871"));
    Record &company = *contactWithRole(c, "AdjCompany");
    setFieldIfAbsent(company, "Branch", text("Springfield Branch"));
    setFieldIfAbsent(company, "Phone 3", text("217-555-0191"));
    setFieldIfAbsent(company, "EMail", text("claims@lakeside-adj.example"));
    // The agent and contractor rows go straight into the LOCALPB.DB rows, flagged by their role
    // field and given MTIndex 4 and 32.
    std::vector<Record> &book = rowsOf(c, "LOCALPB.DB");
    if (!contactWithRole(c, "Agent"))
        book.push_back({{"MTIndex", integer(4)},
                        {"Agent", logical(true)},
                        {"First Name", text("Lee")},
                        {"MI", text("K")},
                        {"Last Name", text("Brandt")},
                        {"Company", text("Brandt Insurance Agency")},
                        {"Phone 1", text("217-555-0188")},
                        {"Phone 3", text("217-555-0189")}});
    // Looked up again after the possible push, so the address fields land on whichever agent row
    // exists, the claim's or the new one.
    Record &agent = *contactWithRole(c, "Agent");
    setFieldIfAbsent(agent, "Address 2", blob("310 W Monroe Street"));
    setFieldIfAbsent(agent, "City 2", text("Springfield"));
    setFieldIfAbsent(agent, "State 2", text("IL"));
    setFieldIfAbsent(agent, "Zip 2", text("62704"));
    setFieldIfAbsent(agent, "Ext 1", text("12"));
    // Follows the same pattern as the agent, but the contractor row is built with its address and
    // gets nothing more afterwards.
    if (!contactWithRole(c, "Contractor"))
        book.push_back({{"MTIndex", integer(32)},
                        {"Contractor", logical(true)},
                        {"Company", text("Capitol Restoration Co.")},
                        {"Address 2", blob("2250 Dirksen Parkway")},
                        {"City 2", text("Springfield")},
                        {"State 2", text("IL")},
                        {"Zip 2", text("62703")},
                        {"Phone 1", text("217-555-0172")},
                        {"License", text("IL-RC-104233")}});

    // The flood policy facts (read on flood claims only).
    rowsOf(c, "FloodCov.db")
        .push_back({{"Firm_Date", date(1985, 6, 15)}, {"Date_Of_Contruction", date(2002, 5, 1)},
                    {"Flood_Zone", text("AE")}});
    // Appends an INI-style section with CRLF line ends on every call. The construction date
    // repeats the FloodCov.db row's date in month/day/year form.
    c.extraClm += "[FloodPolicyInfo]\r\ndateOfConstruction=05/01/2002\r\n";
}

}  // namespace fixture
