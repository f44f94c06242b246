#include "DemoEstimateBody.h"
#include "FixtureRows.h"

namespace fixture {
namespace {

bool named(const AreaDescription &area, const std::string &name)
{
    for (const auto &[field, value] : area.values)
        if (field == "Description")
            return value.isText() && value.text() == name;
    return false;
}

}  // namespace

void addEstimateBodyAuditDemo(ClaimDescription &c)
{
    EstimateDescription *building = estimateOfType(c, 2);
    if (!building)
        return;
    // Priced at the list's own labour, material and equipment rates, crews with their burden.
    for (const char *factor : {"LFLabor", "LFMaterial", "LFEquipment"})
        setField(building->values, factor, number(100));
    setField(building->values, "IncludeBurden", logical(true));
    // The kitchen's and hallway's lines came from the "IL Spring 2024" list (items 101 to 104);
    // the adjuster's unit costs have since drifted from it.
    const struct {
        const char *name;
        int unique, scope;
    } priced[] = {{"Remove drywall", 101, 1},
                  {"Hang, tape and finish drywall", 102, 2},
                  {"Paint walls, two coats", 103, 2},
                  {"Clean smoke residue", 104, 3}};
    // The hallway (10 x 4 x 8) and the laundry (10 x 6 x 8) measured as the kitchen is.
    const struct {
        const char *area;
        double perimeter, walls, ceiling;
    } measured[] = {{"Hallway", 28, 224, 40}, {"Laundry", 32, 256, 60}};
    for (AreaDescription &area : building->areas)
        for (const auto &m : measured)
            if (named(area, m.area)) {
                setField(area.values, "LowerPerimeter", number(m.perimeter));
                setField(area.values, "UpperPerimeter", number(m.perimeter));
                setField(area.values, "WallSQFT", number(m.walls));
                setField(area.values, "CeilingSQFT", number(m.ceiling));
            }
    for (AreaDescription &area : building->areas)
        for (const auto &p : priced)
            if (Record *line = rowWith(area.lineItems, "name", text(p.name))) {
                setField(*line, "Unique", integer(p.unique));
                setField(*line, "Scope", integer(p.scope));
            }
}

}  // namespace fixture
