#include "FormFieldsFixture.h"

#include "platform/fs/NoCase.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <utility>

namespace fixture {

namespace {

void set(Record &r, const std::string &name, paradox::Value v)
{
    for (auto &[n, value] : r)
        if (winfs::SameNameNoCase(n, name)) {
            value = std::move(v);
            return;
        }
    r.emplace_back(name, std::move(v));
}

void setIfAbsent(Record &r, const std::string &name, paradox::Value v)
{
    for (const auto &field : r)
        if (winfs::SameNameNoCase(field.first, name))
            return;
    r.emplace_back(name, std::move(v));
}

std::vector<Record> &rowsOf(ClaimDescription &claim, const std::string &file)
{
    auto at = std::find_if(claim.tables.begin(), claim.tables.end(),
                           [&](const auto &t) { return winfs::SameNameNoCase(t.first, file); });
    if (at == claim.tables.end())
        at = claim.tables.insert(claim.tables.end(), {file, {}});
    return at->second;
}

bool flagged(const Record &r, const std::string &name)
{
    for (const auto &[n, v] : r)
        if (winfs::SameNameNoCase(n, name))
            return v.isLogical() && v.logical();
    return false;
}

Record *contactWithRole(ClaimDescription &claim, const std::string &role)
{
    for (Record &r : rowsOf(claim, "LOCALPB.DB"))
        if (flagged(r, role))
            return &r;
    return nullptr;
}

EstimateDescription *estimateOfType(ClaimDescription &claim, std::int64_t type)
{
    for (EstimateDescription &e : claim.estimates)
        for (const auto &[n, v] : e.values)
            if (winfs::SameNameNoCase(n, "EstimateType") && v.isInteger() && v.integer() == type)
                return &e;
    return nullptr;
}

Record *rowWithId(std::vector<Record> &rows, std::int64_t id)
{
    for (Record &r : rows)
        for (const auto &[n, v] : r)
            if (winfs::SameNameNoCase(n, "UniqueTransaction") && v.isInteger() && v.integer() == id)
                return &r;
    return nullptr;
}

paradox::Value timeOfDay(int hour, int minute)
{
    return paradox::Value::integer((hour * 60 + minute) * 60 * 1000);
}

// One line item without tax, its depreciation recoverable.
Record lineItem(const char *name, double qty, const char *uom, double labor, double material, int depPercent)
{
    auto cents = [](double v) { return std::round(v * 100) / 100; };
    const double lab = cents(qty * labor), mat = cents(qty * material), rcv = lab + mat;
    const double dep = cents(rcv * depPercent / 100);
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
    setIfAbsent(claim, "Secondary Ins First Name", text("Morgan"));
    setIfAbsent(claim, "Secondary Ins Initial", text("J"));
    setIfAbsent(claim, "Secondary Ins Last Name", text("Harmon"));
    setIfAbsent(claim, "Secondary Ins Street", blob("1200 Lakeview Drive\r\nApt 4B"));
    setIfAbsent(claim, "Secondary Ins City", text("Chicago"));
    setIfAbsent(claim, "Secondary Ins State", text("IL"));
    setIfAbsent(claim, "Secondary Ins Zip", text("60614"));
    setIfAbsent(claim, "Other Ins First Name", text("Evelyn"));
    setIfAbsent(claim, "Other Ins Last Name", text("Park"));
    setIfAbsent(claim, "Primary Ins Work Phone", text("217-555-0175"));
    setIfAbsent(claim, "Primary Ins Cell", text("217-555-0199"));
    setIfAbsent(claim, "PolicyFrom", date(2023, 11, 1));
    setIfAbsent(claim, "PolicyTo", date(2024, 11, 1));
    setIfAbsent(claim, "DAssigned", date(2024, 3, 10));
    setIfAbsent(claim, "DContacted", date(2024, 3, 11));
    setIfAbsent(claim, "TimeOfLoss", timeOfDay(14, 30));
    setIfAbsent(claim, "PM", logical(true));
    setIfAbsent(claim, "CatNumber", text("PCS-2417"));
    setIfAbsent(claim, "Agency", text("Brandt Insurance Agency"));
    setIfAbsent(claim, "Forms", text("HO-3 (04/91)"));
    setIfAbsent(claim, "LossPayee", text("Springfield Home Lending"));
    setIfAbsent(claim, "Mortgagee1", text("First Prairie Bank ISAOA"));
    setIfAbsent(claim, "Mortgagee2", text("Heartland Savings & Loan"));

    // The building's valuation and replacement-cost terms, the contents' replacement cost.
    EstimateDescription &building = *estimateOfType(c, 2);
    setIfAbsent(building.values, "Foundation", text("Crawl space"));
    setIfAbsent(building.values, "VDEP", number(24447));
    setIfAbsent(building.values, "VACV", number(138533));
    setIfAbsent(building.values, "coinsurance", number(80));
    setIfAbsent(building.values, "RccApplies", logical(true));
    // The totals the recalculation stores for its lines, overhead and profit, add-on and tax.
    const std::pair<const char *, double> buildingTotals[] = {
        {"RCV", 1264},      {"Recoverable", 126.4}, {"NonRecoverable", 0}, {"ACV", 1137.6},
        {"O_RCV", 124.8},   {"O_ACV", 124.8},       {"P_RCV", 124.8},      {"P_ACV", 124.8},
        {"ADD_RCV", 150},   {"ADD_ACV", 150},       {"ST_RCV", 19.11},     {"ST_ACV", 19.11}};
    for (const auto &[field, amount] : buildingTotals)
        setIfAbsent(building.values, field, number(amount));
    EstimateDescription &contents = *estimateOfType(c, 9);
    set(contents.values, "UseOnForms", logical(true));
    setIfAbsent(contents.values, "EstUppRCV", number(42000));
    setIfAbsent(contents.values, "EstUppACV", number(29400));
    const std::pair<const char *, double> contentsTotals[] = {
        {"RCV", 298.99}, {"Recoverable", 21.8}, {"NonRecoverable", 57}, {"ACV", 220.19}};
    for (const auto &[field, amount] : contentsTotals)
        setIfAbsent(contents.values, field, number(amount));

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
        Record door = lineItem("Replace overhead door panel", 2, "EA", 120, 200, 10);
        set(door, "trade", integer(8));
        set(door, "subtrade", integer(1));
        AreaDescription garage{{{"Description", text("Garage")}, {"FloorSQFT", number(240)}}, {door}, {}};
        aps.areas = {garage};
        c.estimates.push_back(aps);
    }
    EstimateDescription &aps = *estimateOfType(c, 8);
    const std::pair<const char *, double> apsTotals[] = {
        {"VRCV", 28000}, {"VACV", 22400}, {"RCV", 640}, {"Recoverable", 64}, {"NonRecoverable", 0}, {"ACV", 576}};
    for (const auto &[field, amount] : apsTotals)
        setIfAbsent(aps.values, field, number(amount));
    setIfAbsent(aps.values, "coverage", integer(kDemoApsCoverage));
    setIfAbsent(aps.values, "ApplyCoverage", logical(true));
    setIfAbsent(aps.values, "UseOnForms", logical(true));

    // The additional living expense, on the loss-of-use coverage.
    EstimateDescription living;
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
    c.estimates.push_back(living);

    std::vector<Record> &coverages = rowsOf(c, "Coverage.db");
    if (!rowWithId(coverages, kDemoAleCoverage))
        coverages.push_back({{"UniqueTransaction", integer(kDemoAleCoverage)},
                             {"title", text("Coverage D")},
                             {"Description", text("Loss of Use")},
                             {"parent", integer(0)},
                             {"LimitAmount", number(50000)},
                             {"DeductibleType", integer(2)},
                             {"DeductiblePercent", number(1)},
                             {"ReserveAmount", number(1500)}});
    coverages.push_back({{"UniqueTransaction", integer(kDemoApsCoverage)},
                         {"title", text("Coverage B")},
                         {"Description", text("Other Structures")},
                         {"parent", integer(0)},
                         {"LimitAmount", number(25000)},
                         {"DeductibleType", integer(1)},
                         {"DeductibleAmount", number(0)},
                         {"ReserveAmount", number(2500)}});

    // A contact for every role the forms name.
    setIfAbsent(*contactWithRole(c, "Carrier"), "Phone 3", text("309-555-0101"));
    Record &adjuster = *contactWithRole(c, "Adjuster");
    setIfAbsent(adjuster, "Address 2", blob("118 Lakeshore Drive\r\nSuite 400"));
    setIfAbsent(adjuster, "City 2", text("Springfield"));
    setIfAbsent(adjuster, "State 2", text("IL"));
    setIfAbsent(adjuster, "Zip 2", text("62701"));
    setIfAbsent(adjuster, "Phone 3", text("217-555-0151"));
    setIfAbsent(adjuster, "Phone 5", text("217-555-0177"));
    setIfAbsent(adjuster, "Phone 8", text("217-555-0133"));
    setIfAbsent(adjuster, "FTID", text("41-2290331"));
    setIfAbsent(adjuster, "Ssn", text("000-12-3456"));
    setIfAbsent(adjuster, "License", text("IL-PA-558120"));
    setIfAbsent(adjuster, "NFIP", text("FL-22871"));
    Record &company = *contactWithRole(c, "AdjCompany");
    setIfAbsent(company, "Branch", text("Springfield Branch"));
    setIfAbsent(company, "Phone 3", text("217-555-0191"));
    setIfAbsent(company, "EMail", text("claims@lakeside-adj.example"));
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
    Record &agent = *contactWithRole(c, "Agent");
    setIfAbsent(agent, "Address 2", blob("310 W Monroe Street"));
    setIfAbsent(agent, "City 2", text("Springfield"));
    setIfAbsent(agent, "State 2", text("IL"));
    setIfAbsent(agent, "Zip 2", text("62704"));
    setIfAbsent(agent, "Ext 1", text("12"));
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
    c.extraClm += "[FloodPolicyInfo]\r\ndateOfConstruction=05/01/2002\r\n";
}

}  // namespace fixture
