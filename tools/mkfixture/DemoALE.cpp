#include "DemoALE.h"
#include "FixtureRows.h"
#include "FormFieldsFixture.h"

#include "platform/fs/NoCase.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace fixture {

namespace {

EstimateDescription &estimateWithId(ClaimDescription &c, std::int64_t id)
{
    for (EstimateDescription &e : c.estimates)
        if (holds(e.values, "UniqueTransaction", integer(id)))
            return e;
    throw std::logic_error("the demo has no estimate " + std::to_string(id));
}

// The items of the two categories spent on, and one of nothing under transportation.
std::vector<Record> aleItems()
{
    auto item = [](int cat, int no, const char *title, double normal, double actual) {
        return Record{{"Estid", integer(kDemoAleEstimate)}, {"catid", integer(cat)}, {"ItemNo", integer(no)},
                      {"Title", text(title)}, {"normal", number(normal)}, {"actual", number(actual)}};
    };
    return {
        item(1, 1, "Lakeview Suites, 6 nights at $95.00", 0, 570),
        item(1, 2, "Laundry service", 20, 60),
        item(2, 1, "Restaurant meals, 6 days", 0, 480),
        item(2, 2, "Groceries", 380, 90),
        item(2, 3, "Kitchen supplies", 0, 0),
        // Nothing spent on transport: the category does not print.
        item(3, 1, "Extra mileage to school", 0, 0),
    };
}

}  // namespace

void addALEDemo(ClaimDescription &c)
{
    // The claim's one A.L.E. estimate becomes the worksheet; the print screen, the forms and the
    // statement of loss all take it.
    Record &living = estimateWithId(c, kDemoAleEstimate).values;
    // The worksheet's totals are its items': what was spent (RCV), the household's normal costs
    // (Nonrecoverable) and the difference (ACV).
    const std::vector<Record> items = aleItems();
    double actual = 0, normal = 0;
    for (const Record &i : items) {
        actual += fieldValue(i, "actual")->number();
        normal += fieldValue(i, "normal")->number();
    }
    const Record worksheet = {
        {"Description", text("Temporary Housing and Meals")},
        // Written once the six nights from 3/9 were spent.
        {"DateOfEstimate", date(2024, 3, 16)},
        {"InsuredIncome", number(86500)},
        {"Residents", integer(4)},
        {"costofrepairs", number(24800)},
        {"timetorepair", text("6 weeks")},
        {"timeagreedwith", text("Dana R. Harmon, insured")},
        {"monthlyfrv", number(1850)},
        {"frvbasis", text("Three-bedroom house, comparable rentals")},
        {"frvsource", text("Springfield rental listings, March 2024")},
        {"Payment", number(300)},
        {"RCV", number(actual)},
        {"Recoverable", number(0)},
        {"Nonrecoverable", number(normal)},
        {"ACV", number(actual - normal)},
        {"Notes", blob("Family of four placed at Lakeview Suites from 3/9 to 3/15, until the smoke odor "
                       "cleared. Meals out for six days, then a temporary kitchen in the dining room while the "
                       "kitchen is repaired; groceries are credited at the household's normal cost. Receipts are "
                       "on file.\r\nAdvance of $300.00 paid by check on 3/11.")}};
    for (const auto &[n, v] : worksheet)
        setField(living, n, v);

    // Loss of use carries no deductible here, as under most homeowners forms: with the 1 % of the
    // limit (500.00) the 800.00 above normal would net to nothing after the 300.00 advance.
    std::vector<Record> &coverages = rowsOf(c, "Coverage.db");
    Record *lossOfUse = rowWithId(coverages, kDemoAleCoverage);
    if (!lossOfUse)
        throw std::logic_error("the demo has no loss-of-use coverage");
    setField(*lossOfUse, "DeductibleType", integer(1));
    setField(*lossOfUse, "DeductibleAmount", number(0));
    setField(*lossOfUse, "DeductiblePercent", number(0));
    setField(*lossOfUse, "InUse", logical(true));

    rowsOf(c, "ALECATS.DB") = {{{"catid", integer(1)}, {"category", text("Lodging")}},
                               {{"catid", integer(2)}, {"category", text("Meals")}},
                               {{"catid", integer(3)}, {"category", text("Transportation")}}};
    rowsOf(c, "ALEITEMS.DB") = items;

    // The payment the worksheet deducts, as the adjuster recorded it: the check of 3/11.
    rowsOf(c, "ALEAdvances.db") = {{{"EstID", integer(kDemoAleEstimate)}, {"AdvDate", date(2024, 3, 11)},
                                    {"Description", text("Previous Advance")}, {"Amount", number(300)}}};
}

}  // namespace fixture
