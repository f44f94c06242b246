#include "docprints/InvoicePrint.h"

#include "DemoClaimTotals.h"
#include "FixtureRows.h"
#include "MountedClaim.h"

#include "datastore/UserPrefs.h"
#include "platform/db/Table.h"
#include "platform/report/NumberFormat.h"
#include "platform/report/Recording.h"
#include "platform/report/TBaseReport.h"
#include "platform/ui/RecordingDialogs.h"

#include <QCheckBox>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>

namespace {

using fixture::integer;
using fixture::logical;
using fixture::number;
using fixture::text;
using report::Recorded;

fixture::Record& invoiceRow(fixture::ClaimDescription& claim)
{
    for (auto& [name, rows] : claim.tables)
        if (name == "MTINV.DB")
            return rows.front();
    throw std::logic_error("no invoice row");
}

// The demo invoice with the changes of a case: the time and expense lines cleared first when
// Fresh, so only the case's charges print.
fixture::ClaimDescription invoiceClaim(const std::function<void(fixture::Record&)>& change, bool fresh = false)
{
    fixture::ClaimDescription claim = fixture::demoClaim();
    fixture::Record& row = invoiceRow(claim);
    if (fresh)
        for (const char* f : {"Total Hours", "Total Photos", "Total Miles", "Total Reports", "Total Tolls",
                              "Total Phone Bill", "Total Parking", "Total Other", "Misc1", "Misc2", "Misc3", "Total Misc",
                              "Commision", "Expense"})
            mounttest::setValue(row, f, number(0));
    if (fresh)
        for (const char* f : {"Misc Desc1", "Misc Desc2", "Misc Desc3"})
            mounttest::setValue(row, f, text(""));
    change(row);
    return claim;
}

class InvoiceFixture {
public:
    explicit InvoiceFixture(const fixture::ClaimDescription& description) : claim(description)
    {
        FreeUserPrefs();
        CurrentUserSection = "MANAGER";
        SetUserPrefsFolder(claim.databaseFolder);
    }
    ~InvoiceFixture()
    {
        FreeUserPrefs();
        SetUserPrefsFolderSource({});
    }

    // BeginItem, the body on a Letter page, EndItem.
    report::Document print(TForm_InvoicePrint& form, const report::JobSettings& settings = {})
    {
        form.BeginItem();
        report::ReportJob job;
        job.settings = settings;
        job.OnPrint = [&](report::TBaseReport& r) { form.PrintBody(r); };
        report::Document doc = job.run();
        form.EndItem();
        return doc;
    }

    ui::RecordingDialogs dialogs;
    mounttest::MountedClaim claim;
};

std::vector<std::string> texts(const report::Page& page)
{
    std::vector<std::string> out;
    for (const Recorded& r : report::recordedTexts(page))
        out.push_back(r.text);
    return out;
}

std::optional<Recorded> findText(const report::Page& page, const std::string& t)
{
    for (const Recorded& r : report::recordedTexts(page))
        if (r.text == t)
            return r;
    return std::nullopt;
}

bool has(const report::Page& page, const std::string& t) { return findText(page, t).has_value(); }

// --- Lines ---------------------------------------------------------------------------------

TEST(InvoicePrint, LinesOfEachChargeWithTheirNetsAndANetTotalThatIsTheirSum)
{
    struct Expected {
        std::string label, description;
        double gross, net;
    };
    struct Case {
        const char* name;
        std::function<void(fixture::Record&)> change;
        std::vector<Expected> lines;
        const char* netTotal;
    };
    const Case cases[] = {
        {"the demo invoice: every charge, zero lines none",
         [](fixture::Record&) {},
         {{"Services:", "6.5 Hours @ $85.0000", 552.50, 193.38},
          {"Photographs:", "24 Photos @ $1.2500", 30.00, 15.00},
          {"Miles:", "84 Miles @ $0.5750", 48.30, 24.15},
          {"Official Reports:", "", 35.00, 17.50},
          {"Tolls:", "", 6.50, 3.25},
          {"Phone:", "", 12.75, 6.38},
          {"Parking:", "", 8.00, 4.00},
          {"Misc:", "Courier to carrier", 25.00, 12.50},
          {"Misc:", "Moisture meter rental", 40.00, 20.00},
          {"Misc:", "Copies of the contents receipts", 15.00, 7.50}},
         "$303.66"},
        // Hours to four places in the line and in the total alike: 2.125 h is $180.63, not
        // 2.13 h; photographs to cents, not to four places.
        {"quantities to four places, amounts to cents",
         [](fixture::Record& r) {
             mounttest::setValue(r, "Total Hours", number(2.125));
             mounttest::setValue(r, "Total Photos", number(3));
             mounttest::setValue(r, "Photo", number(1.3333));
             mounttest::setValue(r, "Commision", number(33));
             mounttest::setValue(r, "Expense", number(10));
         },
         {{"Services:", "2.125 Hours @ $85.0000", 180.63, 59.61},
          {"Photographs:", "3 Photos @ $1.3333", 4.00, 0.40}},
         "$60.01"},
        {"a misc line with a description and no amount, zero percentages",
         [](fixture::Record& r) {
             mounttest::setValue(r, "Total Miles", number(10));
             mounttest::setValue(r, "Misc Desc3", text("Photos on CD"));
             mounttest::setValue(r, "Misc4", number(12));
         },
         {{"Miles:", "10 Miles @ $0.5750", 5.75, 0},
          {"Misc:", "Photos on CD", 0, 0},
          {"Misc:", "", 12, 0}},
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InvoiceFixture f(invoiceClaim(c.change, std::string(c.name).find("demo") == std::string::npos));
        TForm_InvoicePrint form;
        form.CB1->setChecked(true);
        form.BeginItem();
        const std::vector<TForm_InvoicePrint::Line> lines = form.InvoiceLines();
        form.EndItem();
        ASSERT_EQ(lines.size(), c.lines.size());
        for (std::size_t i = 0; i < lines.size(); ++i) {
            EXPECT_EQ(lines[i].Label, c.lines[i].label) << i;
            EXPECT_EQ(lines[i].Description, c.lines[i].description) << i;
            EXPECT_DOUBLE_EQ(lines[i].Gross, c.lines[i].gross) << i;
            EXPECT_DOUBLE_EQ(lines[i].Net, c.lines[i].net) << i;
        }

        // Printed with the net column: each line's amounts, a misc line's zeros left empty,
        // and the net total the sum of the nets shown.
        const report::Document doc = f.print(form);
        ASSERT_EQ(doc.pages.size(), 1u);
        const report::Page& page = doc.pages[0];
        for (const Expected& e : c.lines) {
            const auto label = findText(page, e.label + "    ");
            ASSERT_TRUE(label) << e.label;
            if (!e.description.empty()) {
                EXPECT_TRUE(has(page, e.description)) << e.description;
            }
        }
        const std::vector<std::string> all = texts(page);
        const auto row = std::find(all.begin(), all.end(), "Total Amount Due / Amount Due Estimator");
        ASSERT_NE(row, all.end());
        ASSERT_GE(all.end() - row, 2);
        EXPECT_EQ(*(row + 1), "$773.05");
        if (*c.netTotal) {
            EXPECT_EQ(*(row + 2), c.netTotal);
        } else if (all.end() - row > 2) {
            EXPECT_NE((row + 2)->front(), '$');   // no net total: the comment follows
        }
    }
}

TEST(InvoicePrint, SpacerRowsSeparateTheLinesButNotTheFirstFromTheHeader)
{
    InvoiceFixture f(fixture::demoClaim());
    TForm_InvoicePrint form;
    const report::Document doc = f.print(form);
    const report::Page& page = doc.pages[0];
    const double item = findText(page, "ITEM")->y;
    const double services = findText(page, "Services:    ")->y;
    const double photos = findText(page, "Photographs:    ")->y;
    const double parking = findText(page, "Parking:    ")->y;
    const double misc = findText(page, "Misc:    ")->y;
    const double line = services - item;   // one Arial 10 line: no spacer above the first
    EXPECT_GT(line, 0.15);
    EXPECT_LT(line, 0.2);
    // Each later line sits a line and a thin spacer lower; the first misc line too.
    const double gap = photos - services - line;
    EXPECT_GT(gap, 0.04);
    EXPECT_LT(gap, 0.1);
    EXPECT_NEAR(misc - parking, line + gap, 1e-9);
}

// --- Layouts --------------------------------------------------------------------------------

TEST(InvoicePrint, HeaderBodyAndTotalsTakeTheLayoutOfTheNetColumnOption)
{
    InvoiceFixture f(fixture::demoClaim());
    const double ml = 0.5, right = 8.0, W = 7.5, inset = 0.03;
    {
        SCOPED_TRACE("with the net column");
        TForm_InvoicePrint form;
        form.CB1->setChecked(true);
        const report::Page page = f.print(form).pages.at(0);
        EXPECT_TRUE(has(page, "GROSS"));
        EXPECT_TRUE(has(page, "NET"));
        EXPECT_FALSE(has(page, "AMOUNT"));
        const double amount = (W / 4 - 0.2) / 2 + 0.25;
        // Gross right-aligned in column 4, net in column 5 ending at the right margin.
        EXPECT_NEAR(findText(page, "$552.50")->x2, right - amount - inset, 1e-6);
        EXPECT_NEAR(findText(page, "$193.38")->x2, right - inset, 1e-6);
        EXPECT_NEAR(findText(page, "Services:    ")->x2, ml + W / 4 - 0.5 - inset, 1e-6);
        EXPECT_TRUE(has(page, "Commission:    "));
        EXPECT_TRUE(has(page, "35%"));
        EXPECT_TRUE(has(page, "Expense:    "));
        EXPECT_TRUE(has(page, "50%"));
        EXPECT_NEAR(findText(page, "$773.05")->x2, right - amount - inset, 1e-6);
        EXPECT_NEAR(findText(page, "$303.66")->x2, right - inset, 1e-6);
        EXPECT_TRUE(has(page, "Total Amount Due / Amount Due Estimator"));
    }
    {
        SCOPED_TRACE("without it");
        TForm_InvoicePrint form;
        const report::Page page = f.print(form).pages.at(0);
        EXPECT_FALSE(has(page, "GROSS"));
        EXPECT_FALSE(has(page, "NET"));
        EXPECT_TRUE(has(page, "AMOUNT"));
        EXPECT_FALSE(has(page, "$193.38"));
        EXPECT_FALSE(has(page, "Commission:    "));
        // The amount column stops 0.2 in short of the right margin.
        EXPECT_NEAR(findText(page, "$552.50")->x2, right - 0.2 - inset, 1e-6);
        EXPECT_NEAR(findText(page, "$773.05")->x2, right - 0.2 - inset, 1e-6);
        EXPECT_NEAR(findText(page, "Services:    ")->x2, ml + W / 4 - inset, 1e-6);
        EXPECT_TRUE(has(page, "Total Amount Due"));
    }
}

TEST(InvoicePrint, TheFullestInvoiceEndsAboveItsCommentBoxOnOnePage)
{
    InvoiceFixture f(invoiceClaim([](fixture::Record& r) {
        for (int n = 3; n <= 5; ++n) {
            mounttest::setValue(r, "Misc" + std::to_string(n), number(10 * n));
            mounttest::setValue(r, "Misc Desc" + std::to_string(n), text("Extra charge " + std::to_string(n)));
        }
    }));
    TForm_InvoicePrint form;
    form.CB1->setChecked(true);
    const report::Document doc = f.print(form);
    ASSERT_EQ(doc.pages.size(), 1u);
    const report::Page& page = doc.pages[0];
    // Comment box from 1.3 in to 0.3 in above the bottom margin.
    double boxTop = 0;
    for (const Recorded& r : report::recordPage(page))
        if (r.kind == Recorded::Kind::Rectangle)
            boxTop = r.y;
    EXPECT_NEAR(boxTop, 11 - 0.5 - 1.3, 1e-9);
    const auto total = findText(page, "Total Amount Due / Amount Due Estimator");
    ASSERT_TRUE(total);
    EXPECT_LT(total->y, boxTop);
    EXPECT_TRUE(has(page, "Extra charge 5"));
    EXPECT_TRUE(has(page, "Payment is due within 30 days of the invoice date."));
    EXPECT_TRUE(has(page, "Please quote the invoice number with your remittance."));
    // The footer stands where the prints with a claim header have it, clear of the paper's
    // edge: 0.35 and 0.45 in below a bottom margin of 0.5 + 0.3, below the comment box.
    const auto formId = findText(page, "INV-1/5.1");
    const auto label = findText(page, "Invoice");
    ASSERT_TRUE(formId && label);
    EXPECT_NEAR(formId->y, 11 - 0.8 + 0.45, 1e-9);
    EXPECT_NEAR(label->y, 11 - 0.8 + 0.35, 1e-9);
    for (const Recorded& r : report::recordedTexts(page))
        EXPECT_LE(r.y, 11 - 0.35 + 1e-9) << r.describe();
    // A rate printed to four places leaves the money format of the run at two.
    EXPECT_EQ(report::formatNumber("%m", 1234.5), "$1,234.50");
}

// --- Parties, basis, missing row ------------------------------------------------------------

TEST(InvoicePrint, AddressesOfTheSenderAndTheAddresseeOfOneOrTwoLines)
{
    const fixture::ClaimDescription demo = fixture::demoClaim();
    // Billed on the claim's net amount, the statement of loss's.
    const std::string claimAmount = report::formatNumber("%m", fixture::totalClaim(demo).claimPayable());
    InvoiceFixture f(demo);
    TForm_InvoicePrint form;
    const report::Page page = f.print(form).pages.at(0);
    EXPECT_TRUE(has(page, "SERVICE INVOICE"));
    EXPECT_TRUE(has(page, "INV-0117"));
    // Invoiced when the file closed, after the last entry it bills.
    EXPECT_TRUE(has(page, "3/28/2024"));
    EXPECT_TRUE(has(page, "CL-2024-0117"));
    // From: the adjusting company, two address lines; to: the carrier, one.
    const auto from = findText(page, "Lakeside Adjusting");
    const auto street1 = findText(page, "Suite 400");
    const auto street2 = findText(page, "118 Lakeshore Drive");
    const auto fromCity = findText(page, "Springfield, IL 62701");
    const auto to = findText(page, "Prairie Mutual");
    const auto toStreet = findText(page, "PO Box 220");
    const auto toCity = findText(page, "Peoria, IL 61602");
    const auto taxId = findText(page, "Fed. Tax ID : 36-4471902");
    ASSERT_TRUE(from && street1 && street2 && fromCity && to && toStreet && toCity && taxId);
    EXPECT_NEAR(from->y, to->y, 1e-9);
    EXPECT_NEAR(street1->y, toStreet->y, 1e-9);
    EXPECT_NEAR(street2->y, toCity->y, 1e-9);
    EXPECT_GT(fromCity->y, street2->y);
    EXPECT_GT(to->x, 4.9);
    // The tax id goes below the longer address.
    EXPECT_GT(taxId->y, fromCity->y + 0.1);
    // The claim block.
    const std::string claimNumber = fixture::fieldText(fixture::demoClaim().claim, "UsersClaimName");
    for (const std::string& t : {std::string("INSURED"), std::string("Harmon, Dana R."), std::string("HO-558812"),
                                 claimNumber, std::string("FIRE"), std::string("3/9/2024"),
                                 std::string("Okafor, Chris"), std::string("3/10/2024"), std::string("3/28/2024")})
        EXPECT_TRUE(has(page, t)) << t;
    EXPECT_TRUE(has(page, claimAmount)) << claimAmount;
}

TEST(InvoicePrint, TheOwnerAsAddresseeIsTheInsuredOfTheClaimFolder)
{
    InvoiceFixture f(invoiceClaim([](fixture::Record& r) { mounttest::setValue(r, "To", text("Owner")); }));
    TForm_InvoicePrint form;
    const report::Page page = f.print(form).pages.at(0);
    const auto name = findText(page, "Dana R. Harmon");
    ASSERT_TRUE(name);
    EXPECT_GT(name->x, 4.9);
    EXPECT_TRUE(has(page, "41 Alder Lane"));
    EXPECT_TRUE(has(page, "Springfield, IL 62704"));
    EXPECT_FALSE(has(page, "Prairie Mutual"));
}

TEST(InvoicePrint, TheFeeScheduleBasisBillsTheScheduledFeeAndTheMiscLines)
{
    InvoiceFixture f(invoiceClaim([](fixture::Record& r) { mounttest::setValue(r, "TandE Boolean", logical(false)); }));
    TForm_InvoicePrint form;
    form.CB1->setChecked(true);
    const report::Page page = f.print(form).pages.at(0);
    EXPECT_TRUE(form.RB_Sch->isChecked());
    EXPECT_TRUE(has(page, "Fee Based on Standard"));
    EXPECT_TRUE(has(page, "$450.00"));
    EXPECT_TRUE(has(page, "$157.50"));
    EXPECT_FALSE(has(page, "6.5 Hours @ $85.0000"));
    EXPECT_TRUE(has(page, "Courier to carrier"));
    const std::vector<std::string> all = texts(page);
    const auto row = std::find(all.begin(), all.end(), "Total Amount Due / Amount Due Estimator");
    ASSERT_NE(row, all.end());
    ASSERT_GE(all.end() - row, 3);
    EXPECT_EQ(*(row + 1), "$530.00");
    EXPECT_EQ(*(row + 2), "$197.50");   // 157.50 + 12.50 + 20.00 + 7.50
}

TEST(InvoicePrint, AClaimWithoutAnInvoiceRowGetsOneAndPrintsAnEmptyInvoice)
{
    fixture::ClaimDescription claim = fixture::demoClaim();
    for (auto& [name, rows] : claim.tables)
        if (name == "MTINV.DB")
            rows.clear();
    InvoiceFixture f(claim);
    TForm_InvoicePrint form;
    const report::Page page = f.print(form).pages.at(0);
    db::TTable table;
    table.SetDatabaseName(f.claim.claimFolder.string());
    table.SetTableName("MTINV.DB");
    table.Open();
    EXPECT_EQ(table.RecordCount(), 1);
    EXPECT_TRUE(table.FieldByName("TandE Boolean").AsBoolean());
    EXPECT_TRUE(has(page, "SERVICE INVOICE"));
    EXPECT_TRUE(has(page, "Total Amount Due"));
    EXPECT_FALSE(has(page, "Services:    "));
    EXPECT_TRUE(f.dialogs.messages.empty());
}

TEST(InvoicePrint, OptionsRoundTripAndTheShadingPreferences)
{
    InvoiceFixture f(fixture::demoClaim());
    WriteUserPref("Inv_CB2Shading_Value", "4");
    {
        TForm_InvoicePrint form;
        EXPECT_EQ(form.ShadingIndex(), 4);
        EXPECT_EQ(form.ShadePercent, 20);
        form.SetShadingIndex(1);
        EXPECT_EQ(form.ShadePercent, 5);
    }
    // The form's end stores the index the user left.
    EXPECT_EQ(ReadUserPrefInt("Inv_CB2Shading_Value", -1), 1);
    WriteUserPrefBool("MasterShading", true);
    WriteUserPref("MasterShading_Value", "5");
    TForm_InvoicePrint form;
    EXPECT_EQ(form.ShadePercent, 25);

    db::TTable blobs;
    blobs.SetDatabaseName(f.claim.claimFolder.string());
    blobs.SetTableName("Books.db");
    blobs.Open();
    blobs.Edit();
    db::TField& blob = blobs.FieldByName("bookdata");
    form.CB1->setChecked(true);
    form.SetShadingIndex(3);
    form.SaveOptions(blob);
    EXPECT_NE(blob.AsString().find("CB1=TRUE"), std::string::npos);
    EXPECT_NE(blob.AsString().find("CB2Shading_Value=3"), std::string::npos);
    TForm_InvoicePrint other;
    other.LoadOptions(blob);
    EXPECT_TRUE(other.CB1->isChecked());
    EXPECT_EQ(other.ShadingIndex(), 3);
    EXPECT_EQ(other.ShadePercent, 15);
    // Only the exact text "TRUE" ticks the box; a missing shading reads 2.
    blob.SetAsString("[QUEPrint]\r\nCB1=true\r\n");
    other.LoadOptions(blob);
    EXPECT_FALSE(other.CB1->isChecked());
    EXPECT_EQ(other.ShadingIndex(), 2);
    blobs.Cancel();
}

// The empty rows under the lines stop on the last line of a page too short to reach the
// totals' place; the totals still follow.
TEST(InvoicePrint, APageTooSmallForTheBlankRowsEnds)
{
    for (const double height : {3.0, 4.5}) {
        SCOPED_TRACE(height);
        InvoiceFixture f(fixture::demoClaim());
        TForm_InvoicePrint form;
        report::JobSettings small;
        small.pageHeightIn = height;
        const report::Document doc = f.print(form, small);
        ASSERT_LT(doc.pages.size(), 40u);
        bool services = false, total = false;
        for (const report::Page& page : doc.pages) {
            services = services || has(page, "Services:    ");
            total = total || has(page, "Total Amount Due");
        }
        EXPECT_TRUE(services);
        EXPECT_TRUE(total);
    }
}

}  // namespace
