#include "DemoEstimateBody.h"
#include "FixtureRows.h"

namespace fixture {
void addEstimateBodyAuditDemo(ClaimDescription &c)
{
    EstimateDescription *building = estimateOfType(c, 2);
    if (!building)
        return;
    // Priced at the list's own labour, material and equipment rates, crews with their burden,
    // unless the demo gave the estimate factors of its own.
    for (const char *factor : {"LFLabor", "LFMaterial", "LFEquipment"})
        setFieldIfAbsent(building->values, factor, number(100));
    setFieldIfAbsent(building->values, "IncludeBurden", logical(true));
    // The drywall, paint and cleaning lines came from the "IL Spring 2024" list (items 101 to 104);
    // the adjuster's unit costs have since drifted from it.
    const struct {
        const char *name;
        int unique, scope;
    } priced[] = {{"Remove drywall", 101, 1},
                  {"Hang, tape and finish drywall", 102, 2},
                  {"Paint walls, two coats", 103, 2},
                  {"Clean smoke residue", 104, 3}};
    // The materials' age, which the detailed format prints beside their depreciation.
    // The contents carry the tag numbers the adjuster gave them on site.
    if (EstimateDescription *contents = estimateOfType(c, 9)) {
        int tag = 1001;
        for (AreaDescription &area : contents->areas)
            for (Record &line : area.lineItems)
                setField(line, "RepUniqueID", integer(tag++));
    }
    for (AreaDescription &area : building->areas)
        for (const char *name : {"Hang, tape and finish drywall", "Paint walls, two coats", "Washer outlet box",
                                 "Vinyl plank flooring", "Custom wall cabinet, 36 in"})
            if (Record *line = rowWith(area.lineItems, "name", text(name)))
                setField(*line, "Age", number(12));
    if (EstimateDescription *aps = estimateOfType(c, 8); aps && !aps->areas.empty()) {
        // The garage: one 20 x 12 room with an 8 ft wall, its door panels 8 years old.
        AreaDescription &garage = aps->areas.front();
        garage.sections = {{{"SectionType", integer(100)}, {"level", integer(1)}, {"M1", number(20)},
                            {"M2", number(12)}, {"M3", number(8)}}};
        for (Record &line : garage.lineItems)
            setField(line, "Age", number(8));
    }
    for (AreaDescription &area : building->areas)
        for (const auto &p : priced)
            // Every line taken from the item carries its id and scope, whichever room it is in.
            for (Record &line : area.lineItems)
                if (fieldText(line, "name") == p.name) {
                    setField(line, "Unique", integer(p.unique));
                    setField(line, "Scope", integer(p.scope));
                }
}

}  // namespace fixture
