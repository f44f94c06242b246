/*
 * Appends a second top-level group to the demo building estimate, with a Bedrooms sub-group, a
 * bedroom and bath beneath them and a shed in no group, then turns on printed notes for the Debris
 * removal additional item. Lines are built already priced by line(), whose rounded amounts add up
 * as the recalculation would leave them. excludedByAdjuster marks a copy of a line as left out of
 * overhead and profit. ParentID values are computed from the area count before the insert, so the
 * five areas must go in together and in this order.
 */
#include "DemoEstimateAppendix.h"
#include "DemoMeasure.h"
#include "FixtureRows.h"

#include <cmath>

namespace fixture {
namespace {

// Rounds to whole cents: 42.004 gives round(4200.4) / 100 = 42.
double cents(double v)
{
    return std::round(v * 100) / 100;
}

// A line as the recalculation leaves it: labour and material at their unit costs, a tenth
// depreciated and recoverable, the depreciation shared by the parts as their RCV is.
Record line(const char *name, int trade, int subtrade, double qty, const char *uom, double labor, double material)
{
    // Example, the bedroom's smoke cleaning: 120 SF at 0.35 and 0.05 gives labour 42 and material
    // 6, RCV 48 and depreciation 4.8.
    const double lab = cents(qty * labor), mat = cents(qty * material), rcv = lab + mat;
    const double dep = cents(rcv / 10);
    // The labour share follows its part of RCV, 4.8 x 42 / 48 = 4.2, and material takes the
    // remainder, 0.6, so the two always sum to the depreciation after rounding. A zero RCV gives
    // zero labour depreciation rather than a division by zero.
    const double labDep = rcv == 0 ? 0 : cents(dep * lab / rcv), matDep = cents(dep - labDep);
    return Record{{"name", text(name)},          {"trade", integer(trade)},       {"subtrade", integer(subtrade)},
                  {"Quantity", number(qty)},     {"UOM", text(uom)},              {"UCLabor", number(labor)},
                  {"UCMaterial", number(material)}, {"UCEquipment", number(0)},   {"UCTotal", number(labor + material)},
                  {"Lab_RCV", number(lab)},      {"Mat_RCV", number(mat)},        {"Equip_RCV", number(0)},
                  {"RCV", number(rcv)},          {"DepreciationPercent", integer(10)},
                  {"Depreciation", number(dep)}, {"Lab_DEP", number(labDep)},     {"Mat_DEP", number(matDep)},
                  {"Equip_DEP", number(0)},      {"Lab_ACV", number(cents(lab - labDep))},
                  {"Mat_ACV", number(cents(mat - matDep))}, {"Equip_ACV", number(0)},
                  {"Recoverable", logical(true)}, {"ACV", number(rcv - dep)},     {"ItemPaid", logical(false)}};
}

// A rectangular room's main body: length, width and wall height in feet.
Record room(double length, double width, double height)
{
    return {{"SectionType", integer(100)}, {"level", integer(1)}, {"M1", number(length)}, {"M2", number(width)},
            {"M3", number(height)}};
}

// Takes the record by value and returns the marked copy; printgraphspec set to true is how these
// demo rows mark a line as excluded from overhead and profit.
Record excludedByAdjuster(Record r)
{
    setField(r, "printgraphspec", logical(true));
    return r;
}

}  // namespace

void addEstimateAppendixDemo(ClaimDescription &c)
{
    // Without a building estimate (type 2), nothing is added, not even the debris notes.
    EstimateDescription *building = estimateOfType(c, 2);
    if (!building)
        return;
    // A group's ParentID is its place in the estimate's tree of areas, counted from 1.
    const std::int64_t upper = std::int64_t(building->areas.size()) + 1, bedrooms = upper + 1;
    // Tree places count from 1 and the new areas are appended, so with six existing areas upper is
    // 7 and bedrooms is 8: the places these two groups take at the insert below.
    AreaDescription upperLevel{{{"UniqueTransaction", integer(60)},
                                {"Description", text("Upper Level")},
                                {"IsGroup", logical(true)},
                                {"Level", integer(1)},
                                {"ParentID", integer(0)}},
                               {},
                               {}};
    AreaDescription bedroomGroup{{{"UniqueTransaction", integer(61)},
                                  {"Description", text("Bedrooms")},
                                  {"IsGroup", logical(true)},
                                  {"Level", integer(2)},
                                  {"ParentID", integer(upper)}},
                                 {},
                                 {}};
    // 12' x 10' x 8' with its door and a window; its walls are painted, its ceiling cleaned.
    const std::vector<Record> bedroomSections = {
        room(12, 10, 8),
        {{"SectionType", integer(104)}, {"level", integer(2)}, {"Description", text("Door")}, {"Quadrant", integer(3)},
         {"Offset", number(1)}, {"M1", number(1)}, {"M2", number(3)}, {"M3", number(20.0 / 3)}},
        {{"SectionType", integer(103)}, {"level", integer(2)}, {"Description", text("Window")},
         {"Quadrant", integer(0)}, {"Offset", number(4)}, {"M1", number(1)}, {"M2", number(3)}, {"M3", number(4)},
         {"M4", number(3)}}};
    // Sits at level 3 under the Bedrooms group. The paint quantity is measureRoom's wall figure
    // for the same sections the area stores, so the line and the sketch agree.
    AreaDescription bedroom{{{"UniqueTransaction", integer(62)},
                             {"Description", text("Primary bedroom")},
                             {"Level", integer(3)},
                             {"ParentID", integer(bedrooms)}},
                            {excludedByAdjuster(line("Clean smoke residue", 20, 1, 120, "SF", 0.35, 0.05)),
                             line("Paint walls, two coats", 14, 1, measureRoom(bedroomSections).walls, "SF", 0.62,
                                  0.21)},
                            bedroomSections};
    // Sits directly under Upper Level at level 2, beside the Bedrooms group rather than inside it.
    AreaDescription bath{{{"UniqueTransaction", integer(63)},
                          {"Description", text("Upstairs bath")},
                          {"Level", integer(2)},
                          {"ParentID", integer(upper)}},
                         {excludedByAdjuster(line("Paint ceiling", 14, 1, 50, "SF", 0.50, 0.20))},
                         {room(10, 5, 8)}};
    // In no group: where the fire debris waited for the dump.
    AreaDescription shed{{{"UniqueTransaction", integer(64)},
                          {"Description", text("Detached shed")},
                          {"Level", integer(1)},
                          {"ParentID", integer(0)},
                          {"notes", blob("The fire debris the insured cleared out of the house (the burned pan, "
                                         "the broken glass, the swept-up extinguisher powder) was kept here; one "
                                         "load hauled to the dump.")}},
                         {line("Haul debris to dump", 2, 1, 1, "EA", 180, 0)},
                         {room(10, 8, 8)}};
    // Order matters: upperLevel and bedroomGroup must land at places upper and bedrooms for the
    // ParentIDs above to point at them.
    building->areas.insert(building->areas.end(), {upperLevel, bedroomGroup, bedroom, bath, shed});

    // The debris removal prints its notes below it.
    if (Record *debris = rowWith(building->addons, "Description", text("Debris removal"))) {
        // Runs only when an addon described as Debris removal is present; IncludeNotes makes its
        // notes print below it.
        setField(*debris, "IncludeNotes", logical(true));
        setField(*debris, "notes", blob("Two 20-yard dumpsters, hauled off site after the tear-out; "
                                        "landfill fees included."));
    }
}

}  // namespace fixture
