#include "DemoInvoice.h"

#include "platform/fs/NoCase.h"

#include <algorithm>
#include <fstream>
#include <stdexcept>

namespace fixture {

namespace {

void set(Record &r, const std::string &name, paradox::Value v)
{
    for (auto &[n, value] : r)
        if (winfs::SameNameNoCase(n, name)) {
            value = std::move(v);
            return;
        }
    r.emplace_back(name, std::move(v));
}

std::vector<Record> &rowsOf(ClaimDescription &claim, const std::string &file)
{
    auto at = std::find_if(claim.tables.begin(), claim.tables.end(),
                           [&](const auto &t) { return winfs::SameNameNoCase(t.first, file); });
    if (at == claim.tables.end())
        at = claim.tables.insert(claim.tables.end(), {file, {}});
    return at->second;
}

}  // namespace

void addInvoiceValuationDemo(ClaimDescription &claim)
{
    std::vector<Record> &invoices = rowsOf(claim, "MTINV.DB");
    if (invoices.empty())
        invoices.emplace_back();
    Record &inv = invoices.front();
    // Time and expense: 6.5 h at $85.00, 24 photos at $1.25, 84 miles at $0.5750, the five
    // expenses and two misc charges; the cost is the sum of the lines.
    set(inv, "TandE Boolean", logical(true));
    set(inv, "Total Hours", number(6.5));
    set(inv, "Hourly", number(85));
    set(inv, "Total Photos", number(24));
    set(inv, "Photo", number(1.25));
    set(inv, "Total Miles", number(84));
    set(inv, "Mileage", number(0.575));
    set(inv, "Total Reports", number(35));
    set(inv, "Total Tolls", number(6.5));
    set(inv, "Total Phone Bill", number(12.75));
    set(inv, "Total Parking", number(8));
    set(inv, "Total Other", number(15));
    set(inv, "Misc1", number(25));
    set(inv, "Misc Desc1", text("Courier to carrier"));
    set(inv, "Misc2", number(40));
    set(inv, "Misc Desc2", text("Moisture meter rental"));
    set(inv, "Total Misc", number(65));
    set(inv, "Time and Expense Cost", number(773.05));
    set(inv, "Commision", number(35));
    set(inv, "Expense", number(50));
    set(inv, "Claim Amount", number(18750));
    set(inv, "From", text("Adjusting Company"));
    set(inv, "To", text("Carrier / Client"));
    set(inv, "Include in Notes", logical(true));
    set(inv, "Comment", blob("Payment is due within 30 days of the invoice date.\r\n"
                             "Please quote the invoice number with your remittance."));
    // The other basis: a scheduled fee and the same misc charges.
    set(inv, "Schedule Name", text("Standard"));
    set(inv, "Schedule Sub Total", number(450));
    set(inv, "Schedule Cost", number(515));

    set(claim.claim, "DReceived", date(2024, 3, 10));
    set(claim.claim, "DInvoiced", date(2024, 3, 20));
    set(claim.claim, "DClosed", date(2024, 3, 28));
    set(claim.claim, "AdjCompanyPhone", text("217-555-0190"));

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
    set(v, "CategoryDescription", text("Residential"));
    set(v, "TypeDescription", text("Single Family Residence"));
    set(v, "ClassDescription", text("Ranch"));
    set(v, "Date Of Appraisal", date(2024, 3, 15));
    set(v, "User Defined 1", text("217-555-0141"));
    set(v, "Building Year Built", integer(2002));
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
