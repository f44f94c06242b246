#include "DemoStatement.h"
#include "FixtureRows.h"

#include "platform/fs/NoCase.h"
#include "platform/paradox/Table.h"
#include "platform/paradox/TableWriter.h"

#include <algorithm>
#include <string>

namespace fixture {

namespace {

// The site diary: one line a day the file saw work, from the loss to its closing.
std::string siteDiary()
{
    return "3/9: Fire at the range, about 2:30 PM; the insured carried the burning pan toward the back "
           "door, dropped it in the laundry and put the fire out. The fire department ventilated the house and "
           "opened the guest bedroom's wall over the kitchen to check for fire; the contractor boarded up the "
           "kitchen window the heat broke. Family moved to Lakeview Suites.\r\n"
           "3/10: Assignment received from the carrier; called the insured and set the inspection for 3/12.\r\n"
           "3/11: Carrier paid the $300.00 living-expense advance by check.\r\n"
           "3/12: Inspected with the insured: heat damage on the kitchen's range wall and window; the "
           "laundry's floor, washer box and wall cabinet burned by the dropped pan; smoke film in the kitchen, "
           "hallway and, upstairs, the primary and guest bedrooms and the bath; the guest bedroom's wall, closet "
           "and ceiling fan damaged by the fire department. Roof and front undamaged. Measured and "
           "photographed.\r\n"
           "3/14: Building estimate written; the insured keeps the laundry's old wall cabinet (salvage).\r\n"
           "3/15: $500.00 building advance requested; approved the same day. The family moved back home once "
           "the smoke odor cleared; a temporary kitchen is set up in the dining room.\r\n"
           "3/18: Re-inspected with the contractor after the range wall was opened: studs charred on the "
           "face only and sound, insulation dry, mold within the area the estimate breaks out.\r\n"
           "3/20: Contents inventory gone through with the insured; the fire debris kept in the detached shed "
           "hauled to the dump.\r\n"
           "3/22: Statement of loss and proof of loss sent; proof signed by the insured.\r\n"
           "3/25: Final report and photographs sent to the carrier.\r\n"
           "3/28: File closed; invoice sent.";
}

// A time-sheet entry of March 2024.
Record entry(int day, double sec, const std::string &what, double hours, double miles, double photos)
{
    return {{"Date", date(2024, 3, day)}, {"SecIndex", number(sec)}, {"Description", blob(what)},
            {"Hours", number(hours)},     {"Miles", number(miles)},  {"Photos", number(photos)},
            {"Billable", logical(true)},  {"Print in Notes", logical(false)}};
}

}  // namespace

void addStatementDemo(ClaimDescription &c)
{
    // Claims facts of the loss control sheet; the insured's mail goes to the dwelling.
    setField(c.claim, "Agency", text("Brandt Insurance Agency"));
    setField(c.claim, "CarrierPhone", text("309-555-0100"));
    setField(c.claim, "CatNumber", text("PCS-2417"));
    setField(c.claim, "DReceived", date(2024, 3, 10));
    setField(c.claim, "DAssigned", date(2024, 3, 10));
    // The first call to the insured, the day the loss was assigned.
    setField(c.claim, "DContacted", date(2024, 3, 10));
    // The site inspection of the time sheet.
    setField(c.claim, "DInspected", date(2024, 3, 12));
    setField(c.claim, "PolicyFrom", date(2023, 11, 1));
    setField(c.claim, "PolicyTo", date(2024, 11, 1));
    setField(c.claim, "Primary Ins Work Phone", text("217-555-0175"));
    setField(c.claim, "Primary Ins Work Ext", text("36"));
    setField(c.claim, "Primary Ins Fax", text("217-555-0176"));
    setField(c.claim, "Mortgagee1", text("First Prairie Bank ISAOA"));

    // The contents estimate counts on the forms: its coverage titles the contents section.
    if (EstimateDescription *contents = estimateOfType(c, 9))
        setField(contents->values, "UseOnForms", logical(true));

    std::vector<Record> &coverage = rowsOf(c, "Coverage.db");
    if (Record *a = rowWith(coverage, "UniqueTransaction", integer(1))) {
        setField(*a, "title", text("Coverage A"));
        setField(*a, "Description", text("Dwelling"));
    }
    if (Record *contents = rowWith(coverage, "UniqueTransaction", integer(2))) {
        setField(*contents, "title", text("Coverage C"));
        setField(*contents, "Description", text("Personal Property"));
        setField(*contents, "parent", integer(1));
        // A sub-coverage of the dwelling with a limit of its own.
        setField(*contents, "limitparent", integer(1));
        setField(*contents, "LimitType", integer(2));
    }
    coverage.push_back({{"UniqueTransaction", integer(3)}, {"title", text("Coverage D")},
                        {"Description", text("Loss of Use")}, {"parent", integer(0)},
                        {"LimitAmount", number(50000)}, {"DeductibleType", integer(2)},
                        {"DeductiblePercent", number(1)}, {"ReserveAmount", number(1500)}});

    std::vector<Record> &book = rowsOf(c, "LOCALPB.DB");
    if (Record *carrier = rowWith(book, "Carrier", logical(true)))
        setField(*carrier, "Phone 3", text("309-555-0101"));
    if (Record *adjuster = rowWith(book, "Adjuster", logical(true))) {
        setField(*adjuster, "Phone 1", text("217-555-0150"));
        setField(*adjuster, "Phone 3", text("217-555-0151"));
    }
    book.push_back({{"MTIndex", integer(4)}, {"Agent", logical(true)}, {"First Name", text("Lee")},
                    {"MI", text("K")}, {"Last Name", text("Brandt")}, {"Company", text("Brandt Insurance Agency")},
                    {"Phone 1", text("217-555-0188")}, {"Phone 3", text("217-555-0189")}});

    rowsOf(c, "Books.db").push_back(
        {{"UniqueTransaction", integer(2)}, {"description", text("Site diary")}, {"bookdata", blob(siteDiary())}});

    // Statement of loss: the building at replacement cost with valuation; the other structures;
    // the contents; living expense; the recapitulation, which stays the last row. Their amounts
    // come from the estimates' totals (addDemoClaimTotals).
    std::vector<Record> &sol = rowsOf(c, "SOL.DB");
    Record *recap = rowWith(sol, "EstimateType", integer(100));
    Record recapRow = recap ? *recap : Record{{"EstimateType", integer(100)}};
    std::erase_if(sol, [](const Record &r) {
        return std::any_of(r.begin(), r.end(), [](const auto &v) {
            return winfs::SameNameNoCase(v.first, "EstimateType") && v.second == integer(100);
        });
    });
    Record *building = rowWith(sol, "EstimateType", integer(2));
    if (!building) {
        sol.push_back({{"EstimateType", integer(2)}});
        building = &sol.back();
    }
    const Record buildingValues = {
        {"Replacement", text("YES")},
        {"cnotes", blob("Dwelling insured at replacement cost; roof surfaces at actual cash value.")},
        {"VRCV", number(162980)},
        {"VDEP", number(24447)},
        {"VACV", number(138533)},
        {"vnotes", blob("Square-foot valuation: 1,450 sq ft at $112.40.")},
        {"enotes", blob("Kitchen range wall and window; laundry floor, cabinet and washer box; smoke cleaning and "
                        "paint in the hallway and upstairs, where the guest bedroom's walls were opened; the "
                        "board-up and the debris haul-off.\r\n"
                        "Depreciation is recoverable when the repairs are complete.")},
    };
    for (const auto &[n, v] : buildingValues)
        setField(*building, n, v);
    sol.push_back({{"EstimateType", integer(8)}, {"Replacement", text("NO")},
                   {"enotes", blob("Detached garage: two overhead door panels, forced by the fire department.")}});
    sol.push_back({{"EstimateType", integer(9)}, {"Replacement", text("NO")}});
    sol.push_back({{"EstimateType", integer(10)},
                   {"enotes", blob("Hotel, six nights, and meals above the household's normal cost.")}});
    const Record recapValues = {
        {"Replacement", text("YES")},
        {"enotes", blob("Building depreciation is recoverable when the repairs are complete.")},
    };
    for (const auto &[n, v] : recapValues)
        setField(recapRow, n, v);
    sol.push_back(recapRow);

    // The time sheet: ten entries in date order, every figure used, one not billable, one
    // with comments to print and one long description. The billable figures add up to the
    // totals of the demo's invoice row.
    std::vector<Record> &ts = rowsOf(c, "MTTS.DB");
    ts.clear();
    ts.push_back(entry(10, 1, "Assignment received; insured called to arrange the inspection.", 0.5, 0, 0));
    setField(ts.back(), "Phone", number(4.25));
    ts.push_back(entry(12, 1, "Site inspection of the dwelling; measurements and photographs.", 2, 42, 16));
    setField(ts.back(), "Tolls", number(3.25));
    setField(ts.back(), "Parking", number(8));
    ts.push_back(entry(12, 2, "Fire department report ordered.", 0.25, 0, 0));
    setField(ts.back(), "Official Reports", number(15));
    ts.push_back(entry(13, 1, "Call from the contractor about the start date (no charge).", 0.25, 0, 0));
    setField(ts.back(), "Billable", logical(false));
    ts.push_back(entry(14, 1, "Estimate written.", 1.5, 0, 0));
    ts.push_back(entry(15, 1, "Advance of $500.00 requested for the insured.", 0.25, 0, 0));
    setField(ts.back(), "Phone", number(8.5));
    setField(ts.back(), "Comments", blob("Carrier approved the advance the same day."));
    setField(ts.back(), "Print in Notes", logical(true));
    ts.push_back(entry(18, 1,
                       "Re-inspection with the contractor after the range wall was opened. Behind it: studs "
                       "charred on the face only and sound, insulation dry, mold on the back of the removed board "
                       "within the area the estimate breaks out; no supplement needed. Moisture readings normal "
                       "on all four walls and the subfloor. Photographs of the framing taken for the file.",
                       1, 42, 6));
    setField(ts.back(), "Tolls", number(3.25));
    ts.push_back(entry(20, 1, "Contents inventory reviewed with the insured; copies of the receipts made.", 0.5,
                       0, 2));
    ts.push_back(entry(22, 1, "Statement of loss prepared and sent to the carrier.", 0.25, 0, 0));
    setField(ts.back(), "Comments", blob("Internal note: not for the report."));
    ts.push_back(entry(25, 1, "Final report and photographs sent.", 0.25, 0, 0));
    setField(ts.back(), "Official Reports", number(20));
}

void addTimeSheetIndex(const std::filesystem::path &claimFolder)
{
    const auto path = winfs::ResolveNoCase(claimFolder, "MTTS.DB");
    if (!path)
        return;
    paradox::TableWriter writer(path->string());
    for (const paradox::IndexInfo &index : writer.table().secondaryIndexes())
        if (winfs::SameNameNoCase(index.name, "MtDate"))
            return;
    writer.addSecondaryIndex({"MtDate", {"Date", "SecIndex"}, true, false});
}

}  // namespace fixture
