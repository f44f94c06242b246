#include "DemoALE.h"
#include "FixtureRows.h"

#include <algorithm>

namespace fixture {

void addALEDemo(ClaimDescription &c)
{
    // Items: actual 570.00 + 60.00 + 480.00 + 90.00 = 1,200.00, normal 20.00 + 380.00 = 400.00.
    EstimateDescription living;
    living.values = {
        {"UniqueTransaction", integer(kDemoWorksheetEstimate)},
        {"Description", text("Temporary Housing and Meals")},
        {"EstimateType", integer(10)},
        {"OrigEstType", integer(10)},
        {"DatabaseName", text("Building")},
        {"ParentID", integer(0)},
        {"DateOfEstimate", date(2024, 3, 16)},
        {"coverage", integer(kDemoWorksheetCoverage)},
        {"ApplyCoverage", logical(true)},
        // The first A.L.E. estimate of the claim: the one the forms and the statement of loss take.
        {"UseOnForms", logical(true)},
        {"InsuredIncome", number(86500)},
        {"Residents", integer(4)},
        {"costofrepairs", number(24800)},
        {"timetorepair", text("6 weeks")},
        {"timeagreedwith", text("Dana Harmon, insured")},
        {"monthlyfrv", number(1850)},
        {"frvbasis", text("Three-bedroom house, comparable rentals")},
        {"frvsource", text("Springfield rental listings, March 2024")},
        {"Payment", number(300)},
        {"RCV", number(1200)},
        {"Recoverable", number(0)},
        {"Nonrecoverable", number(400)},
        {"ACV", number(800)},
        {"Notes", blob("Family of four placed at Lakeview Suites from 3/9 while the kitchen is rebuilt. Meals out "
                       "until the kitchen can be used again; groceries are credited at the household's normal "
                       "cost. Receipts are on file.\r\nAdvance of $300.00 paid by check on 3/11.")}};
    c.estimates.push_back(living);

    rowsOf(c, "Coverage.db")
        .push_back({{"UniqueTransaction", integer(kDemoWorksheetCoverage)},
                    {"title", text("Coverage D")},
                    {"Description", text("Loss of Use")},
                    {"parent", integer(0)},
                    {"LimitAmount", number(50000)},
                    {"DeductibleType", integer(1)},
                    {"DeductibleAmount", number(0)},
                    {"ReserveAmount", number(1500)},
                    {"InUse", logical(true)}});

    rowsOf(c, "ALECATS.DB") = {{{"catid", integer(1)}, {"category", text("Lodging")}},
                               {{"catid", integer(2)}, {"category", text("Meals")}},
                               {{"catid", integer(3)}, {"category", text("Transportation")}}};
    auto item = [](int cat, int no, const char *title, double normal, double actual) {
        return Record{{"Estid", integer(kDemoWorksheetEstimate)}, {"catid", integer(cat)}, {"ItemNo", integer(no)},
                      {"Title", text(title)}, {"normal", number(normal)}, {"actual", number(actual)}};
    };
    rowsOf(c, "ALEITEMS.DB") = {
        item(1, 1, "Lakeview Suites, 6 nights at $95.00", 0, 570),
        item(1, 2, "Laundry service", 20, 60),
        item(2, 1, "Restaurant meals, 6 days", 0, 480),
        item(2, 2, "Groceries", 380, 90),
        item(2, 3, "Kitchen supplies", 0, 0),
        // Nothing spent on transport: the category does not print.
        item(3, 1, "Extra mileage to school", 0, 0),
    };

    // The first print makes the advances table and records the previous payment in it.
    if (std::find(c.leaveOut.begin(), c.leaveOut.end(), "ALEAdvances.db") == c.leaveOut.end())
        c.leaveOut.push_back("ALEAdvances.db");
}

}  // namespace fixture
