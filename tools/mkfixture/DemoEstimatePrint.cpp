#include "DemoEstimatePrint.h"
#include "FixtureRows.h"

#include "platform/fs/AtomicFile.h"
#include "platform/ini/IniFiles.h"

#include <fstream>
#include <sstream>

namespace fixture {
void addEstimatePrintDemo(ClaimDescription &c)
{
    EstimateDescription &building = c.estimates.at(0);
    setField(building.values, "coinsurance", number(80));
    setField(building.values, "RccApplies", logical(true));
    setField(building.values, "TrackMold", logical(true));
    setField(building.values, "ClmBrkOut", text("MOLD"));
    building.addons.push_back({{"Description", text("Flood vent protection")}, {"RCV", number(240)},
                               {"ApplyTo", integer(1)}, {"IsTaxable", logical(false)}, {"remprot", logical(true)}});

    // Kitchen: the drywall removal is partly mold remediation.
    AreaDescription &kitchen = building.areas.at(1);
    if (Record *drywall = rowWith(kitchen.lineItems, "name", text("Remove drywall"))) {
        setField(*drywall, "MQuantity", number(120));
        setField(*drywall, "MLab_RCV", number(66));
        setField(*drywall, "MRCV", number(66));
        setField(*drywall, "MLab_DEP", number(6.6));
        setField(*drywall, "MDepreciation", number(6.6));
        setField(*drywall, "MLab_ACV", number(59.4));
        setField(*drywall, "MACV", number(59.4));
    }
    // Hallway: the smoke cleaning is billed without overhead and profit.
    AreaDescription &hall = building.areas.at(2);
    if (!hall.lineItems.empty())
        setField(hall.lineItems.front(), "printgraphspec", logical(true));

    // Contents: the dish set leaves salvage.
    EstimateDescription &contents = c.estimates.at(1);
    if (Record *dishes = rowWith(contents.areas.at(0).lineItems, "name", text("Dish set, 12 pieces")))
        setField(*dishes, "Salvage", number(15));

    // Coverage A meets 80 % of the dwelling's valuation.
    for (auto &[name, records] : c.tables)
        if (name == "Coverage.db")
            for (Record &r : records)
                for (auto &[n, v] : r)
                    if (n == "UniqueTransaction" && v.isInteger() && v.integer() == 1)
                        setField(r, "ActualLimit", number(250000));

    // A small A.P.S. estimate: one area, one line.
    EstimateDescription aps;
    aps.values = {{"UniqueTransaction", integer(3)},
                  {"Description", text("Detached garage")},
                  {"EstimateType", integer(8)},
                  {"OrigEstType", integer(8)},
                  {"DatabaseName", text("Building")},
                  {"GMTName", text("IL Spring 2024")},
                  {"UseRate", logical(true)},
                  {"DateOfEstimate", date(2024, 3, 15)},
                  {"ParentID", integer(0)}};
    const double rcv = 640, dep = 64;
    AreaDescription garage{{{"Description", text("Garage")}, {"FloorSQFT", number(240)}},
                           {{{"name", text("Replace overhead door panel")},
                             {"trade", integer(8)},
                             {"subtrade", integer(1)},
                             {"Quantity", number(2)},
                             {"UOM", text("EA")},
                             {"UCLabor", number(120)},
                             {"UCMaterial", number(200)},
                             {"UCTotal", number(320)},
                             {"Lab_RCV", number(240)},
                             {"Mat_RCV", number(400)},
                             {"RCV", number(rcv)},
                             {"DepreciationPercent", integer(10)},
                             {"Depreciation", number(dep)},
                             {"Recoverable", logical(true)},
                             {"ACV", number(rcv - dep)},
                             {"ItemPaid", logical(false)}}},
                           {}};
    aps.areas = {garage};
    c.estimates.push_back(aps);
}

void writeEstimatePrintPrefs(const std::filesystem::path &databaseFolder)
{
    const std::filesystem::path file = databaseFolder / "UserP.ini";
    std::string text;
    {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        text = s.str();
    }
    ini::TMemIniFile ini;
    ini.SetText(text);
    ini.WriteString("MANAGER", "Est-Disclaimer", kDemoDisclaimer);
    winfs::WriteFileAtomic(file, ini.GetText());
}

}  // namespace fixture
