#include "DemoContractorBody.h"
#include "FixtureRows.h"

namespace fixture {

void addContractorBodyDemo(ClaimDescription &c)
{
    EstimateDescription *building = estimateOfType(c, 2);
    if (!building)
        return;
    for (AreaDescription &area : building->areas) {
        if (fieldText(area.values, "Description") != "Hallway")
            continue;
        // The linen closet (4' x 2' x 8', open to the hallway on one long side) was measured
        // on site, not drawn: its floor, walls, ceiling and perimeters as typed.
        area.sections.push_back({{"SectionType", integer(107)}, {"level", integer(2)},
                                 {"Description", text("Linen closet")}, {"M1", number(8)}, {"M2", number(64)},
                                 {"M3", number(8)}, {"M4", number(8)}, {"M5", number(8)}});
    }
}

}  // namespace fixture
