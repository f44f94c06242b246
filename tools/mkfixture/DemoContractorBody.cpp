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
        // The linen closet's walls were measured on site, not drawn.
        area.sections.push_back({{"SectionType", integer(107)}, {"level", integer(2)},
                                 {"Description", text("Linen closet")}, {"M2", number(96)}});
    }
}

}  // namespace fixture
