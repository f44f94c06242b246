/*
 * Writes the demo building estimate's cover-page facts, comments, depreciation table and pricing
 * factors into the estimate's own values, and does nothing when the claim has no type-2 estimate.
 */
#include "DemoEstimateCover.h"
#include "FixtureRows.h"

namespace fixture {

void addEstimateCoverDemo(ClaimDescription &c)
{
    EstimateDescription *building = estimateOfType(c, 2);
    if (!building)
        return;
    // A reference, so each setField below changes the building estimate in the claim itself.
    Record &e = building->values;
    // The building facts; the foundation is the one the forms already read.
    setFieldIfAbsent(e, "Foundation", text("Crawl space"));
    // Foundation, Notes, the depreciation table and the pricing factors go through
    // setFieldIfAbsent; the other building facts go through setField.
    setField(e, "ExteriorWall", text("Vinyl siding"));
    setField(e, "Roof", text("Asphalt shingle"));
    setField(e, "InteriorWall", text("Drywall, painted"));
    setField(e, "RoofAge", number(12));
    setField(e, "Basement", text("None"));
    setField(e, "Elevated", text("No"));
    setField(e, "Stories", number(2));
    setField(e, "Rooms", number(7));
    setField(e, "Baths", number(2));
    // The valuation's price is the pricing database's.
    setField(e, "VUser1", logical(false));
    // Paragraphs in the notes are separated by CR LF pairs.
    setFieldIfAbsent(e, "Notes",
                     blob("Fire started at the range; the insured dropped the burning pan in the laundry and put "
                          "it out. Heat damage on the kitchen's range wall and window and on the laundry's floor, "
                          "washer box and wall cabinet; smoke damage in the kitchen, hallway and the bedrooms and "
                          "bath upstairs, where the fire department opened the guest bedroom's wall.\r\n"
                          "Moisture readings in the kitchen walls were normal on 3/12.\r\n"
                          "Mold from an older leak, found behind the range wall through an inspection cut, is "
                          "broken out of this estimate."));
    setFieldIfAbsent(e, "DepTableName", text("QUELDA Building Depreciation Table"));
    // Its lines depreciate labour and material alike, so not materials only.
    setFieldIfAbsent(e, "DepMatOnly", logical(false));
    // addEstimateBodyAuditDemo also sets these three factors, to 100, through setFieldIfAbsent, so
    // whichever of the two runs first decides LFMaterial.
    setFieldIfAbsent(e, "LFLabor", number(100));
    setFieldIfAbsent(e, "LFMaterial", number(98));
    setFieldIfAbsent(e, "LFEquipment", number(100));
}

}  // namespace fixture
