#include "DemoInvoice.h"
#include "FixtureRows.h"

#include "platform/fs/NoCase.h"

#include <algorithm>
#include <fstream>
#include <stdexcept>

namespace fixture {

void addInvoiceValuationDemo(ClaimDescription &claim)
{
    std::vector<Record> &invoices = rowsOf(claim, "MTINV.DB");
    if (invoices.empty())
        invoices.emplace_back();
    Record &inv = invoices.front();
    // Time and expense: 6.5 h at $85.00, 24 photos at $1.25, 84 miles at $0.5750, the four
    // expenses the activity log records and three misc charges, each named; the cost is the sum
    // of the lines.
    setField(inv, "TandE Boolean", logical(true));
    setField(inv, "Total Hours", number(6.5));
    setField(inv, "Hourly", number(85));
    setField(inv, "Total Photos", number(24));
    setField(inv, "Photo", number(1.25));
    setField(inv, "Total Miles", number(84));
    setField(inv, "Mileage", number(0.575));
    setField(inv, "Total Reports", number(35));
    setField(inv, "Total Tolls", number(6.5));
    setField(inv, "Total Phone Bill", number(12.75));
    setField(inv, "Total Parking", number(8));
    setField(inv, "Total Other", number(0));
    setField(inv, "Misc1", number(25));
    setField(inv, "Misc Desc1", text("Courier to carrier"));
    setField(inv, "Misc2", number(40));
    setField(inv, "Misc Desc2", text("Moisture meter rental"));
    setField(inv, "Misc3", number(15));
    setField(inv, "Misc Desc3", text("Copies of the contents receipts"));
    setField(inv, "Total Misc", number(80));
    setField(inv, "Time and Expense Cost", number(773.05));
    setField(inv, "Commision", number(35));
    setField(inv, "Expense", number(50));
    setField(inv, "From", text("Adjusting Company"));
    setField(inv, "To", text("Carrier / Client"));
    setField(inv, "Include in Notes", logical(true));
    setField(inv, "Comment", blob("Payment is due within 30 days of the invoice date.\r\n"
                             "Please quote the invoice number with your remittance."));
    // The other basis: a scheduled fee and the same misc charges.
    setField(inv, "Schedule Name", text("Standard"));
    setField(inv, "Schedule Sub Total", number(450));
    setField(inv, "Schedule Cost", number(530));

    setField(claim.claim, "DReceived", date(2024, 3, 10));
    // Invoiced when the file closed, after the last entry billed.
    setField(claim.claim, "DInvoiced", date(2024, 3, 28));
    setField(claim.claim, "DClosed", date(2024, 3, 28));
    setField(claim.claim, "AdjCompanyPhone", text("217-555-0190"));

    rowsOf(claim, "LOCALPB.DB")
        .push_back({{"MTIndex", integer(3)},
                    {"AdjCompany", logical(true)},
                    {"Company", text("Lakeside Adjusting")},
                    {"Address 2", blob("Suite 400\r\n118 Lakeshore Drive")},
                    {"City 2", text("Springfield")},
                    {"State 2", text("IL")},
                    {"Zip 2", text("62701")},
                    {"Phone 1", text("217-555-0190")},
                    {"FTID", text("36-4471902")}});

    std::vector<Record> &values = rowsOf(claim, "Value.db");
    if (values.empty())
        throw std::logic_error("the demo claim has no valuation");
    Record &v = values.front();
    setField(v, "CategoryDescription", text("Residential"));
    setField(v, "TypeDescription", text("Single Family Residence"));
    setField(v, "ClassDescription", text("Two Story"));
    setField(v, "Date Of Appraisal", date(2024, 3, 15));
    setField(v, "User Defined 1", text("217-555-0141"));
    setField(v, "Building Year Built", integer(2002));
}

void writeValuationDisclaimer(const std::filesystem::path &databaseFolder)
{
    std::ofstream out(databaseFolder / "disclmyy.txt", std::ios::binary);
    out << "The values in this report are estimates of the cost to rebuild the building described, "
           "priced from %s construction cost data for its location and quality. They are not an "
           "appraisal of market value and do not account for land, site work or debris removal.";
    if (!out)
        throw std::runtime_error("cannot write disclmyy.txt");
}

}  // namespace fixture
