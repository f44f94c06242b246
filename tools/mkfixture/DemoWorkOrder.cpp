#include "DemoWorkOrder.h"
#include "DemoMeasure.h"
#include "FixtureRows.h"

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>

namespace fixture {
namespace {

double cents(double v)
{
    return std::round(v * 100) / 100;
}

// A building line as the recalculation leaves it: 10 % recoverable depreciation, shared by
// the labour and material parts as the RCV is.
Record line(const char *name, int trade, int subtrade, double qty, const char *uom, double labor, double material)
{
    const double lab = cents(qty * labor), mat = cents(qty * material), rcv = lab + mat;
    const double labDep = cents(lab / 10), matDep = cents(mat / 10), dep = labDep + matDep;
    return Record{{"name", text(name)},          {"trade", integer(trade)},     {"subtrade", integer(subtrade)},
                  {"Quantity", number(qty)},     {"UOM", text(uom)},            {"UCLabor", number(labor)},
                  {"UCMaterial", number(material)}, {"UCEquipment", number(0)}, {"UCTotal", number(labor + material)},
                  {"Lab_RCV", number(lab)},      {"Mat_RCV", number(mat)},      {"Equip_RCV", number(0)},
                  {"RCV", number(rcv)},          {"DepreciationPercent", integer(10)},
                  {"Depreciation", number(dep)}, {"Recoverable", logical(true)}, {"ACV", number(rcv - dep)},
                  {"Lab_DEP", number(labDep)},   {"Mat_DEP", number(matDep)},   {"Equip_DEP", number(0)},
                  {"Lab_ACV", number(lab - labDep)}, {"Mat_ACV", number(mat - matDep)}, {"Equip_ACV", number(0)},
                  {"ItemPaid", logical(false)}};
}

}  // namespace

void addWorkOrderDemo(ClaimDescription &c)
{
    EstimateDescription *building = estimateOfType(c, 2);
    if (!building)
        return;
    // The priced drywall is "Replace" work: its name carries the scope's text, which the
    // material list leaves out. Hung in two runs, listed once.
    Record board = line("Replace 1/2\" drywall", 4, 2, 96, "SF", 1.10, 0.52);
    setField(board, "Unique", integer(102));
    setField(board, "Scope", integer(2));
    Record closet = board;
    setField(closet, "Quantity", number(32));
    for (const char *f : {"Lab_RCV", "Mat_RCV", "RCV", "Lab_DEP", "Mat_DEP", "Depreciation", "Lab_ACV", "Mat_ACV",
                          "ACV"})
        setField(closet, f, number(cents(fieldValue(closet, f)->number() / 3)));
    setField(closet, "notes", blob("Closet walls, both sides of the partition."));
    setField(closet, "PrintNotes", logical(true));
    // 12' x 11' x 8' with its door and a window.
    const std::vector<Record> sections = {
        {{"SectionType", integer(100)}, {"level", integer(1)}, {"M1", number(12)}, {"M2", number(11)},
         {"M3", number(8)}},
        {{"SectionType", integer(104)}, {"level", integer(2)}, {"Description", text("Door")}, {"Quadrant", integer(3)},
         {"Offset", number(1)}, {"M1", number(1)}, {"M2", number(3)}, {"M3", number(20.0 / 3)}},
        {{"SectionType", integer(103)}, {"level", integer(2)}, {"Description", text("Window")},
         {"Quadrant", integer(2)}, {"Offset", number(3)}, {"M1", number(1)}, {"M2", number(4)}, {"M3", number(4)},
         {"M4", number(2.5)}}};
    const RoomFigures measured = measureRoom(sections);
    Record paint = line("Paint walls and ceiling, two coats", 14, 1, measured.walls + measured.ceiling, "SF", 0.62,
                        0.21);
    setField(paint, "UOMCode", integer(10));
    setField(paint, "Walls", number(100));
    setField(paint, "Height", number(8));
    setField(paint, "Unique", integer(103));
    setField(paint, "Scope", integer(2));
    Record trim = line("Stain window trim", 14, 2, 24, "LF", 1.40, 0.35);
    Record fan = line("Replace ceiling fan with light kit", 12, 1, 1, "EA", 85, 140);
    // Upstairs, under the upper level's group when the demo has it (a group's ParentID is its
    // place in the estimate's tree of areas, counted from 1); else in no group.
    std::int64_t upper = 0;
    for (std::size_t i = 0; i < building->areas.size() && upper == 0; ++i)
        if (fieldInteger(building->areas[i].values, "UniqueTransaction") == 60)
            upper = std::int64_t(i) + 1;
    AreaDescription bedroom{{{"Description", text("Guest bedroom")},
                             {"Level", integer(upper ? 2 : 1)},
                             {"ParentID", integer(upper)},
                             {"UniqueTransaction", integer(70)},
                             {"notes", blob("Over the kitchen: the fire department opened the wall and the closet "
                                            "partition to check for fire and broke the ceiling fan; smoke film on "
                                            "every surface; carpet left by the insured.")}},
                            {board, closet, paint, trim, fan},
                            sections};
    // The user order keeps every group followed by its members: the bedroom goes after the
    // upper level's last member, before any top-level area that follows the group.
    std::size_t at = building->areas.size();
    if (upper) {
        at = std::size_t(upper);
        auto level = [](const AreaDescription &a) {
            for (const auto &[name, value] : a.values)
                if (name == "Level")
                    return value.integer();
            return std::int64_t(1);
        };
        while (at < building->areas.size() && level(building->areas[at]) > 1)
            ++at;
    }
    building->areas.insert(building->areas.begin() + std::ptrdiff_t(at), bedroom);

    // Every area's page prefix, numbered in the user order; the laundry (area 22) follows the
    // hallway on the hallway's pages.
    int next = 0;
    std::string previous;
    for (AreaDescription &a : building->areas) {
        const std::optional<paradox::Value> group = fieldValue(a.values, "IsGroup");
        if (group && group->isLogical() && group->logical())
            continue;
        const bool laundry = fieldInteger(a.values, "UniqueTransaction") == 22;
        const std::string prefix = laundry && !previous.empty() ? previous : std::to_string(++next);
        setField(a.values, "PagePrefix", text(prefix));
        previous = prefix;
    }
}

void moveToUnknownTrades(ClaimDescription &c)
{
    EstimateDescription *building = estimateOfType(c, 2);
    if (!building)
        return;
    for (AreaDescription &a : building->areas) {
        if (fieldInteger(a.values, "UniqueTransaction") != 70)
            continue;
        if (Record *trim = rowWith(a.lineItems, "name", text("Stain window trim")))
            setField(*trim, "subtrade", integer(3));
        if (Record *fan = rowWith(a.lineItems, "name", text("Replace ceiling fan with light kit"))) {
            setField(*fan, "trade", integer(23));
            setField(*fan, "subtrade", integer(1));
        }
    }
    for (AreaDescription &a : building->areas)
        if (fieldInteger(a.values, "UniqueTransaction") == 64)
            if (Record *haul = rowWith(a.lineItems, "name", text("Haul debris to dump"))) {
                setField(*haul, "trade", integer(0));
                setField(*haul, "subtrade", integer(0));
            }
}

}  // namespace fixture
