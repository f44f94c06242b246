#include "DemoContractorSections.h"
#include "FixtureRows.h"

#include <string>

namespace fixture {

void addContractorSectionsDemo(ClaimDescription &c)
{
    if (EstimateDescription *building = estimateOfType(c, 2)) {
        Record &e = building->values;
        // The claim's own location factors and mark-ups for the estimate: material 98 % of
        // the price list, a 5 % mark-up on material.
        const std::int64_t id = fieldInteger(e, "UniqueTransaction", 1);
        const std::string group = "LocFac" + std::to_string(id);
        std::vector<Record> &ini = rowsOf(c, "INIData.db");
        for (const auto &[item, data] : {std::pair{"EL1", "98.00"}, {"EL2", "100.00"}, {"EL3", "100.00"},
                                         {"EM1", "105.00"}, {"EM2", "100.00"}, {"EM3", "100.00"}})
            ini.push_back({{"Group", text(group)}, {"Item", text(item)}, {"Data", text(data)}});
    }

    // The contents items in their categories of the contents pricing database.
    if (EstimateDescription *contents = estimateOfType(c, 9)) {
        for (AreaDescription &room : contents->areas)
            for (Record &item : room.lineItems) {
                const std::string name = fieldText(item, "name");
                const bool appliance = name.find("oven") != std::string::npos;
                setField(item, "trade", integer(appliance ? 1 : 2));
                setField(item, "subtrade", integer(1));
            }
    }
}

}  // namespace fixture
