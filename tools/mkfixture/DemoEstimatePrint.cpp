#include "DemoEstimatePrint.h"
#include "FixtureRows.h"

#include "platform/fs/AtomicFile.h"
#include "platform/ini/IniFiles.h"

#include <cmath>
#include <fstream>
#include <sstream>

namespace fixture {
namespace {

Record *findRecord(std::vector<Record> &records, const char *field, const std::string &value)
{
    for (Record &r : records)
        for (auto &[n, v] : r)
            if (n == field && v.isText() && v.text() == value)
                return &r;
    return nullptr;
}

double valueOf(const Record &r, const std::string &name)
{
    for (const auto &[n, v] : r)
        if (n == name)
            return v.isNull() ? 0 : v.number();
    return 0;
}

bool has(const Record &r, const std::string &name)
{
    for (const auto &[n, v] : r)
        if (n == name)
            return true;
    return false;
}

double cents(double v)
{
    return std::round(v * 100) / 100;
}

// The labour, material and equipment parts of a line's depreciation and ACV, shared as its RCV
// is, so that they add up to the line's own amounts as the recalculation leaves them.
void splitAmounts(Record &r)
{
    const double lab = valueOf(r, "Lab_RCV"), mat = valueOf(r, "Mat_RCV"), eq = valueOf(r, "Equip_RCV");
    const double rcv = lab + mat + eq, dep = valueOf(r, "Depreciation");
    if (rcv == 0 || has(r, "Lab_DEP") || has(r, "Mat_DEP"))
        return;
    const double labDep = cents(dep * lab / rcv), eqDep = cents(dep * eq / rcv), matDep = cents(dep - labDep - eqDep);
    setField(r, "Lab_DEP", number(labDep));
    setField(r, "Mat_DEP", number(matDep));
    setField(r, "Equip_DEP", number(eqDep));
    setField(r, "Lab_ACV", number(cents(lab - labDep)));
    setField(r, "Mat_ACV", number(cents(mat - matDep)));
    setField(r, "Equip_ACV", number(cents(eq - eqDep)));
    if (!has(r, "Equip_RCV"))
        setField(r, "Equip_RCV", number(0));
}

// The mold behind the range: 6 ft of the range wall's 4 ft cut-out.
constexpr double kMoldArea = 6 * 4;

// The mold part of a line: `quantity` of it at the line's unit costs, a tenth depreciated.
void setMoldPart(Record &r, double quantity)
{
    const double lab = cents(quantity * valueOf(r, "UCLabor")), mat = cents(quantity * valueOf(r, "UCMaterial"));
    const double labDep = cents(lab / 10), matDep = cents(mat / 10);
    setField(r, "MQuantity", number(quantity));
    setField(r, "MLab_RCV", number(lab));
    setField(r, "MRCV", number(cents(lab + mat)));
    setField(r, "MLab_DEP", number(labDep));
    setField(r, "MDepreciation", number(cents(labDep + matDep)));
    setField(r, "MLab_ACV", number(cents(lab - labDep)));
    setField(r, "MACV", number(cents(lab + mat - labDep - matDep)));
    if (mat != 0) {
        setField(r, "MMat_RCV", number(mat));
        setField(r, "MMat_DEP", number(matDep));
        setField(r, "MMat_ACV", number(cents(mat - matDep)));
    }
}

// What the estimate body shows beyond the amounts: notes, specifications, wall texts, the
// kitchen's sections, a roof and an elevation, pictures and the contents' identification.
void addEstimateBodyDemo(ClaimDescription &c)
{
    EstimateDescription &building = c.estimates.at(0);
    AreaDescription &group = building.areas.at(0);
    setField(group.values, "notes", blob("Ground floor of the dwelling, fire started at the range."));
    AreaDescription &kitchen = building.areas.at(1);
    setField(kitchen.values, "notes", blob("Heat damage on the range wall and the window beside the range; smoke film "
                                           "on every wall; ceiling sound."));
    // The photos of the room under it: the range wall and the range hood; the hallway's soot.
    setField(kitchen.values, "Pic2", integer(6));
    setField(building.areas.at(2).values, "Pic1", integer(2));
    if (Record *drywall = findRecord(kitchen.lineItems, "name", "Remove drywall")) {
        setField(*drywall, "notes", blob("Cut out to four feet above the floor on the range wall (14 ft)."));
        setField(*drywall, "PrintNotes", logical(true));
        setField(*drywall, "Age", number(12));
    }
    if (Record *hang = findRecord(kitchen.lineItems, "name", "Hang, tape and finish drywall")) {
        setField(*hang, "SpecDesc", blob("1/2\" gypsum board, level 4 finish"));
        setField(*hang, "PrintSpec", logical(true));
        setField(*hang, "PrintNotes", logical(true));
        setField(*hang, "scope", integer(2));
        setField(*hang, "LifeExpectancy", integer(50));
        setField(*hang, "PrintLifeExpectancy", logical(true));
        setField(*hang, "Waste", number(10));
        // Its mold part: the new board where the mold was cut out.
        setMoldPart(*hang, kMoldArea);
    }
    if (Record *paint = findRecord(kitchen.lineItems, "name", "Paint walls, two coats")) {
        setField(*paint, "UOMCode", integer(3));
        setField(*paint, "Walls", number(100));
        setField(*paint, "Height", number(8));
    }
    // The outside of the two-storey dwelling, measured at the inspection and undamaged, in a
    // group of its own: 36' x 30' of roof less the chimney, and the 36' by 18' front wall less
    // its 3' x 6'8" door. A group's ParentID is its place in the estimate's tree of areas.
    AreaDescription exterior{{{"UniqueTransaction", integer(19)},
                              {"Description", text("Exterior")},
                              {"IsGroup", logical(true)},
                              {"Level", integer(1)},
                              {"ParentID", integer(0)},
                              {"notes", blob("Roof and front of the dwelling, measured at the inspection: no fire "
                                             "damage outside, nothing to repair.")}},
                             {},
                             {}};
    AreaDescription roof{{{"Description", text("Roof")},
                          {"Level", integer(2)},
                          {"IsRoof", logical(true)},
                          {"RoofingSquares", number(10.68)},
                          {"RoofingWaste", number(10)}},
                         {},
                         {{{"SectionType", integer(1)}, {"level", integer(1)}, {"Description", text("Main roof")},
                           {"M1", number(36)}, {"M2", number(30)}, {"RoofingSquares", number(10.8)}},
                          {{"SectionType", integer(1)}, {"level", integer(1)}, {"Description", text("Chimney")},
                           {"M1", number(4)}, {"M2", number(3)}, {"RoofingSquares", number(-0.12)}}}};
    AreaDescription front{{{"Description", text("Front elevation")},
                           {"Level", integer(2)},
                           {"IsRoof", logical(true)},
                           {"IsElevation", logical(true)},
                           {"WallSQFT", number(628)}},
                          {},
                          {{{"SectionType", integer(1)}, {"level", integer(1)}, {"Description", text("Front wall")},
                            {"M1", number(36)}, {"M2", number(18)}, {"WallSQFT", number(648)}},
                           {{"SectionType", integer(12)}, {"level", integer(1)}, {"Description", text("Front door")},
                            {"M1", number(3)}, {"M2", number(20.0 / 3)}, {"WallSQFT", number(-20)}}}};
    // The laundry, where the burning pan was dropped: a custom cabinet, a unit cost changed from
    // the price list and a floor whose depreciation is not recoverable.
    auto line = [](const char *name, int trade, int subtrade, double qty, const char *uom, double labor,
                   double material, int depPercent) {
        const double lab = cents(qty * labor), mat = cents(qty * material), rcv = lab + mat;
        const double dep = cents(rcv * depPercent / 100);
        return Record{{"name", text(name)},          {"trade", integer(trade)},     {"subtrade", integer(subtrade)},
                      {"Quantity", number(qty)},     {"UOM", text(uom)},            {"UCLabor", number(labor)},
                      {"UCMaterial", number(material)}, {"UCEquipment", number(0)}, {"UCTotal", number(labor + material)},
                      {"Lab_RCV", number(lab)},      {"Mat_RCV", number(mat)},      {"Equip_RCV", number(0)},
                      {"RCV", number(rcv)},          {"DepreciationPercent", integer(depPercent)},
                      {"Depreciation", number(dep)}, {"Recoverable", logical(true)}, {"ACV", number(rcv - dep)},
                      {"ItemPaid", logical(false)}};
    };
    Record cabinet = line("Custom wall cabinet, 36 in", 6, 1, 1, "EA", 0, 850, 10);
    setField(cabinet, "Unique", integer(150000));
    Record washerBox = line("Washer outlet box", 17, 1, 1, "EA", 95, 40, 10);
    setField(washerBox, "DBUCLabor", number(80));
    setField(washerBox, "DBUCMaterial", number(40));
    Record vinyl = line("Vinyl plank flooring", 11, 2, 60, "SF", 1.25, 2.75, 20);
    setField(vinyl, "Recoverable", logical(false));
    AreaDescription laundry{{{"Description", text("Laundry")},
                             {"Level", integer(2)},
                             {"ParentID", integer(1)},
                             {"UniqueTransaction", integer(22)},
                             {"FloorSQFT", number(60)},
                             {"notes", blob("Burning oil from the dropped pan melted the floor and the washer "
                                            "box and warped the wall cabinet above the washer.")}},
                            {cabinet, washerBox, vinyl},
                            {{{"SectionType", integer(100)}, {"level", integer(1)}, {"M1", number(10)}, {"M2", number(6)},
                              {"M3", number(8)}}}};

    // Numbered apart, so that the areas of the other estimates keep their numbers.
    roof.values.emplace_back("UniqueTransaction", integer(20));
    front.values.emplace_back("UniqueTransaction", integer(21));
    if (!has(c.estimates.at(1).areas.at(0).values, "UniqueTransaction"))
        c.estimates.at(1).areas.at(0).values.emplace_back("UniqueTransaction", integer(4));
    if (c.estimates.size() > 2 && !has(c.estimates.at(2).areas.at(0).values, "UniqueTransaction"))
        c.estimates.at(2).areas.at(0).values.emplace_back("UniqueTransaction", integer(5));
    building.areas.push_back(laundry);
    building.areas.push_back(exterior);
    const std::int64_t outside = std::int64_t(building.areas.size());
    for (AreaDescription *a : {&roof, &front}) {
        setField(a->values, "ParentID", integer(outside));
        building.areas.push_back(*a);
    }

    // Contents: identification of an appliance bought again, and a tax-free item.
    AreaDescription &room = c.estimates.at(1).areas.at(0);
    if (Record *microwave = findRecord(room.lineItems, "name", "Microwave oven")) {
        setField(*microwave, "Serial", text("OV19-44821"));
        setField(*microwave, "isRXD", logical(true));
        setField(*microwave, "Source", text("Appliance Depot"));
        setField(*microwave, "OrigModel", text("MW-700"));
        setField(*microwave, "OrigYear", integer(2012));
        setField(*microwave, "Features", blob("1.6 cu ft, 1100 W, sensor cooking"));
        setField(*microwave, "PrintFeatures", logical(true));
        setField(*microwave, "notes", blob("Smoke inside the cavity; not cleanable."));
        setField(*microwave, "PrintNotes", logical(true));
    }
    if (Record *dishes = findRecord(room.lineItems, "name", "Dish set, 12 pieces"))
        setField(*dishes, "STPercent", number(0));
}

}  // namespace

void addEstimatePrintDemo(ClaimDescription &c)
{
    EstimateDescription &building = c.estimates.at(0);
    setField(building.values, "coinsurance", number(80));
    setField(building.values, "RccApplies", logical(true));
    setField(building.values, "TrackMold", logical(true));
    setField(building.values, "ClmBrkOut", text("MOLD"));
    // The contractor boarded up the kitchen window the heat broke, the night of the fire: a
    // protection of the property, paid without the deductible.
    building.addons.push_back({{"Description", text(kDemoBoardUp)}, {"RCV", number(240)},
                               {"ApplyTo", integer(1)}, {"IsTaxable", logical(false)}, {"remprot", logical(true)}});

    // Kitchen: the drywall removal is partly mold remediation.
    AreaDescription &kitchen = building.areas.at(1);
    if (Record *drywall = findRecord(kitchen.lineItems, "name", "Remove drywall")) {
        setMoldPart(*drywall, kMoldArea);
    }
    // Hallway: the smoke cleaning is billed without overhead and profit.
    AreaDescription &hall = building.areas.at(2);
    if (!hall.lineItems.empty())
        setField(hall.lineItems.front(), "printgraphspec", logical(true));

    // Contents: the dish set leaves salvage.
    EstimateDescription &contents = c.estimates.at(1);
    if (Record *dishes = findRecord(contents.areas.at(0).lineItems, "name", "Dish set, 12 pieces"))
        setField(*dishes, "Salvage", number(15));

    // Coverage A meets 80 % of the dwelling's valuation.
    if (Record *dwelling = rowWithId(rowsOf(c, "Coverage.db"), 1))
        setField(*dwelling, "ActualLimit", number(250000));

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
    AreaDescription garage{{{"Description", text("Garage")}, {"FloorSQFT", number(240)}, {"PagePrefix", text("1")}},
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
                             // Other structures settle at actual cash value: nothing to recover.
                             {"Recoverable", logical(false)},
                             {"ACV", number(rcv - dep)},
                             {"ItemPaid", logical(false)}}},
                           {}};
    aps.areas = {garage};
    c.estimates.push_back(aps);

    addEstimateBodyDemo(c);
    for (EstimateDescription &e : c.estimates)
        for (AreaDescription &a : e.areas)
            for (Record &line : a.lineItems)
                splitAmounts(line);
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
