#include "DemoEstimateCover.h"
#include "FixtureRows.h"

#include <cmath>
#include <string>

namespace fixture {

void addEstimateCoverDemo(ClaimDescription &c)
{
    EstimateDescription *building = estimateOfType(c, 2);
    if (!building)
        return;
    Record &e = building->values;
    // The building facts; the foundation is the one the forms already read.
    setFieldIfAbsent(e, "Foundation", text("Crawl space"));
    setField(e, "ExteriorWall", text("Vinyl siding"));
    setField(e, "Roof", text("Asphalt shingle"));
    setField(e, "InteriorWall", text("Drywall, painted"));
    setField(e, "RoofAge", number(12));
    setField(e, "Basement", text("None"));
    setField(e, "Elevated", text("No"));
    setField(e, "Stories", number(1));
    setField(e, "Rooms", number(7));
    setField(e, "Baths", number(2));
    // The valuation's price is the pricing database's.
    setField(e, "VUser1", logical(false));
    setFieldIfAbsent(e, "Notes",
                     blob("Fire started at the range and was put out by the insured. Smoke damage throughout the "
                          "ground floor; heat damage confined to the kitchen.\r\n"
                          "Moisture readings in the kitchen walls were normal on 3/12.\r\n"
                          "Mold found behind the range wall is broken out of this estimate."));
    setFieldIfAbsent(e, "DepTableName", text("QUELDA Building Depreciation Table"));
    setFieldIfAbsent(e, "DepMatOnly", logical(true));
    setFieldIfAbsent(e, "LFLabor", number(100));
    setFieldIfAbsent(e, "LFMaterial", number(98));
    setFieldIfAbsent(e, "LFEquipment", number(100));
}

namespace {

double amount(const Record &r, const std::string &name)
{
    for (const auto &[n, v] : r)
        if (n == name) {
            if (v.isNumber())
                return v.number();
            if (v.isInteger())
                return double(v.integer());
        }
    return 0;
}

bool has(const Record &r, const std::string &name)
{
    for (const auto &[n, v] : r)
        if (n == name)
            return !v.isNull();
    return false;
}

void materialOnly(Record &r, const std::string &prefix, double rate)
{
    auto cents = [](double v) { return std::round(v * 100) / 100; };
    const double rcv = amount(r, prefix + "RCV"), mat = amount(r, prefix + "Mat_RCV"),
                 equip = amount(r, prefix + "Equip_RCV");
    const double dep = cents(rate * mat), acv = rcv - dep;
    setField(r, prefix + "Depreciation", paradox::Value::number(dep));
    setField(r, prefix + "Mat_DEP", paradox::Value::number(dep));
    setField(r, prefix + "Lab_DEP", paradox::Value::number(0));
    setField(r, prefix + "Equip_DEP", paradox::Value::number(0));
    setField(r, prefix + "ACV", paradox::Value::number(cents(acv)));
    setField(r, prefix + "Mat_ACV", paradox::Value::number(cents(mat - dep)));
    setField(r, prefix + "Equip_ACV", paradox::Value::number(equip));
    setField(r, prefix + "Lab_ACV", paradox::Value::number(cents(acv - (mat - dep) - equip)));
}

}  // namespace

void depreciateMaterialsOnly(ClaimDescription &c)
{
    for (EstimateDescription &e : c.estimates) {
        bool matOnly = false;
        for (const auto &[n, v] : e.values)
            if (n == "DepMatOnly" && v.isLogical())
                matOnly = v.logical();
        if (!matOnly)
            continue;
        for (AreaDescription &a : e.areas)
            for (Record &line : a.lineItems) {
                const double rate = amount(line, "DepreciationPercent") / 100;
                materialOnly(line, "", rate);
                if (has(line, "MRCV"))
                    materialOnly(line, "M", rate);
            }
    }
}

}  // namespace fixture
