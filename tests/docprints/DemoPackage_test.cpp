// The demo claim printed as one package: every figure two prints show reads the same on each,
// and each is the figure the totals model gives the demo's estimates.
#include "DemoClaimTotals.h"
#include "DemoPrintRun.h"
#include "DemoValuationTotals.h"
#include "FixtureRows.h"
#include "TestSupport.h"

#include "datastore/Misc_Funcs.h"
#include "driver/GPrint.h"
#include "platform/fs/AtomicFile.h"
#include "platform/fs/NoCase.h"
#include "platform/report/NumberFormat.h"
#include "platform/ui/RecordingDialogs.h"

#include <QTreeWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <map>
#include <optional>
#include <sstream>

namespace fs = std::filesystem;

namespace {

using demoprint::lineHolds;

std::string money(double v) { return report::formatNumber("%m", v); }

// The pages from the first holding `first` to the first after it holding `last`, joined.
std::string section(const std::vector<std::string>& pages, const std::string& first, const std::string& last)
{
    std::string text;
    bool in = false;
    for (const std::string& p : pages) {
        in = in || p.find(first) != std::string::npos;
        if (!in)
            continue;
        text += p + "\f";
        if (p.find(last) != std::string::npos)
            break;
    }
    return text;
}

}  // namespace

TEST(DemoPackage, EveryPrintOfTheClaimShowsTheSameFigures)
{
    const fixture::DemoClaimFigures f = fixture::demoClaimFigures();
    fixture::ClaimDescription demo = fixture::demoClaim();
    const fixture::DemoValuationFigures v = fixture::valuationFigures(demo);
    const fixture::CoverageFigures &b = f.building, &aps = f.aps, &contents = f.contents, &ale = f.ale;

    testsupport::ScratchDir dir;
    ui::RecordingDialogs dialogs;
    const fs::path pdf = dir / "out" / "Demo package.PDF";
    ASSERT_NO_FATAL_FAILURE(demoprint::printDemo(dir.path(), pdf, [](TForm_GPrint& screen) {
        ASSERT_NO_FATAL_FAILURE(demoprint::addItems(
            screen, {"Building Estimate", "A.P.S Estimate", "Contents Estimate", "A.L.E Estimate", "Statement Of Loss",
                     "Loss Control Sheet", "Forms", "Invoice"}));
        QTreeWidgetItem* reports = demoprint::findTop(*screen.TV_Source, "Reports");
        ASSERT_NE(reports, nullptr);
        screen.AddToPrintList(reports->child(0), nullptr);
        QTreeWidgetItem* valuations = demoprint::findTop(*screen.TV_Source, "Square Foot Valuations");
        ASSERT_TRUE(valuations && valuations->childCount() > 0);
        screen.AddToPrintList(valuations->child(0), nullptr);
    }));
    EXPECT_TRUE(dialogs.messages.empty()) << (dialogs.messages.empty() ? "" : dialogs.messages[0].text);
    demoprint::keepPdf(pdf, "PACKAGE_KEEP_PDF");
    const std::vector<std::string> pages = demoprint::pdfPages(pdf);

    // The building estimate closes on the figures the statement, the proof and the letter take.
    const std::string estimate = section(pages, "Estimate Grand Totals", "BUILDING FINAL TOTALS");
    EXPECT_TRUE(lineHolds(estimate, {"Estimate Grand Totals", money(b.rcv), money(b.depreciation()), money(b.acv)}))
        << estimate;
    EXPECT_TRUE(lineHolds(estimate, {"Less Salvage", money(b.salvage)})) << estimate;
    EXPECT_TRUE(lineHolds(estimate, {"Policy Deductible", money(b.deductible)})) << estimate;
    EXPECT_TRUE(lineHolds(estimate, {"Non-Deductible Items", money(b.removalProtection)})) << estimate;
    EXPECT_TRUE(lineHolds(estimate, {"BUILDING FINAL TOTALS", money(b.netClaim)})) << estimate;
    EXPECT_TRUE(lineHolds(estimate, {"Recoverable Depreciation", money(b.rec)})) << estimate;
    EXPECT_TRUE(lineHolds(estimate, {"Non-Recoverable Depreciation", money(b.non)})) << estimate;
    const std::string garage = section(pages, "APS FINAL TOTALS", "APS FINAL TOTALS");
    EXPECT_TRUE(lineHolds(garage, {"APS FINAL TOTALS", money(aps.netClaim)})) << garage;
    const std::string inventory = section(pages, "INVENTORY FINAL TOTALS", "INVENTORY FINAL TOTALS");
    EXPECT_TRUE(lineHolds(inventory, {"INVENTORY FINAL TOTALS", money(contents.netClaim)})) << inventory;
    const std::string living = section(pages, "Temporary Housing and Meals", "Temporary Housing and Meals");
    EXPECT_TRUE(lineHolds(living, {"Estimated Cost of Repairs to Risk", money(b.rcv)})) << living;
    EXPECT_TRUE(lineHolds(living, {"Less Previously Paid Advances:", money(-ale.advance)})) << living;
    // The worksheet's own totals are its items', and the statement takes the same figures.
    double normal = 0, actual = 0;
    for (const fixture::Record& item : fixture::rowsOf(demo, "ALEITEMS.DB")) {
        normal += fixture::fieldNumber(item, "normal");
        actual += fixture::fieldNumber(item, "actual");
    }
    EXPECT_TRUE(lineHolds(living, {"Normal vs. Actual Expense Totals:", money(normal), money(actual)})) << living;
    EXPECT_TRUE(lineHolds(living, {"Additional Living Expense Total:", money(actual - normal)})) << living;
    EXPECT_TRUE(lineHolds(living, {"A.L.E. Claim Amount:", money(actual - normal - ale.advance)})) << living;
    EXPECT_DOUBLE_EQ(ale.acv, actual - normal);

    // The statement of loss: each coverage as its estimate closes, the recap over them all.
    const std::string sol = section(pages, "STATEMENT OF LOSS", "Recap of Coverages");
    for (const std::vector<std::string>& line :
         std::vector<std::vector<std::string>>{{"Coverage A - Dwelling"},
                                               {"R.C.V.:", money(b.rcv)},
                                               {"Depreciation:", money(b.depreciation())},
                                               {"A.C.V.:", money(b.acv)},
                                               {"Less Salvage:", money(b.salvage)},
                                               {"Less Deductible:", money(b.deductible)},
                                               {"Non-Deductible Items:", money(b.removalProtection)},
                                               {"Claim Payable:", money(b.netClaim)},
                                               {"Recoverable:", money(b.rec)},
                                               {"Non-recoverable:", money(b.non)},
                                               {"Coverage B - Other Structures"},
                                               {"R.C.V.:", money(aps.rcv)},
                                               {"Claim Payable:", money(aps.netClaim)},
                                               {"Less Salvage:", money(contents.salvage)},
                                               {"Claim Payable:", money(contents.netClaim)},
                                               {"Coverage Amount:", money(ale.limit)},
                                               {"A.L.E. Total:", money(ale.acv)},
                                               {"Less Advance on 3/11/2024:", money(ale.advance)},
                                               {"Total Advances:", money(b.advance + ale.advance)},
                                               {"CLAIM NOW PAYABLE:", money(f.claimPayable() - b.advance - ale.advance)}})
        EXPECT_TRUE(lineHolds(sol, line)) << line.front() << "\n" << sol;
    EXPECT_FALSE(lineHolds(sol, {"Unlimited"})) << sol;

    // The statement's property valuation is the one the valuation report prices.
    const std::string valuation = section(pages, "Building Valuation Report", "Replacement Value:");
    for (const std::vector<std::string>& line :
         std::vector<std::vector<std::string>>{{"Property Valuation", "R.C.V.:", money(v.total)},
                                               {"Depreciation:", money(v.depreciation)},
                                               {"A.C.V.:", money(v.acv())},
                                               {"Square-foot valuation:", "at " + money(v.perSqFt) + "."}})
        EXPECT_TRUE(lineHolds(sol, line)) << line.front() << "\n" << sol;
    EXPECT_TRUE(lineHolds(valuation, {"Replacement Value:", money(v.total)})) << valuation;
    EXPECT_TRUE(lineHolds(valuation, {"Replacement Sq. Ft. Value:", money(v.perSqFt)})) << valuation;
    EXPECT_TRUE(lineHolds(valuation, {"Depreciation", money(v.depreciation)})) << valuation;
    EXPECT_TRUE(lineHolds(valuation, {"Actual Cash Value:", money(v.acv())})) << valuation;

    // The proof of loss and the advance request.
    // Each amount of the proof on its own numbered line.
    const std::string proof = section(pages, "SWORN STATEMENT IN PROOF OF LOSS", "Net amount claimed");
    for (const auto& [label, v] : std::vector<std::pair<std::string, double>>{
             {"1. Full cost of repair or replacement", b.rcv},
             {"2. Less depreciation", b.depreciation()},
             {"3. Actual cash value loss", b.acv},
             {"4. Less salvage", b.salvage},
             {"5. Less deductible", b.deductible},
             {"6. Plus non-deductible items", b.removalProtection},
             {"7. Net amount claimed under the policy", b.netClaim}})
        EXPECT_TRUE(lineHolds(proof, {label, money(v)})) << label << " " << money(v) << "\n" << proof;
    const std::string request = section(pages, "REQUEST FOR ADVANCE PAYMENT", "REQUEST FOR ADVANCE PAYMENT");
    EXPECT_TRUE(lineHolds(request, {"Advance requested", money(b.advance)})) << request;

    // The report letter merges the statement's figures.
    const std::string letter = section(pages, "FINAL REPORT", "Respectfully submitted");
    EXPECT_TRUE(lineHolds(letter, {"Replacement cost of the dwelling repairs", money(b.rcv)})) << letter;
    EXPECT_TRUE(lineHolds(letter, {"Actual cash value", money(b.acv)})) << letter;
    EXPECT_EQ(letter.find("invalid code"), std::string::npos) << letter;
    // It explains the non-deductible board-up, the salvage and the shed's haul-off with the
    // estimate's amounts.
    const fixture::AreaDescription& shed = *fixture::areaNamed(*fixture::estimateOfType(demo, 2), "Detached shed");
    for (double v : {b.removalProtection, b.salvage, fixture::areaRcv(shed)})
        EXPECT_NE(letter.find(money(v)), std::string::npos) << money(v) << "\n" << letter;

    // The loss control sheet's deductible and inspection; the invoice's claim amount.
    const std::string control = section(pages, "Date Inspected:", "Date Inspected:");
    EXPECT_TRUE(lineHolds(control, {"Deductible:", money(b.deductible)})) << control;
    EXPECT_TRUE(lineHolds(control, {"Date Inspected:", "3/12/2024"})) << control;
    const std::string invoice = section(pages, "SERVICE INVOICE", "SERVICE INVOICE");
    EXPECT_TRUE(lineHolds(invoice, {money(f.claimPayable())})) << invoice;

    // One policy number on every page that names one.
    for (const std::string& p : pages)
        EXPECT_EQ(p.find("HO-401177"), std::string::npos) << p;
    EXPECT_TRUE(lineHolds(request, {"HO-558812"})) << request;
    EXPECT_TRUE(lineHolds(proof, {"HO-558812"})) << proof;
    EXPECT_TRUE(lineHolds(sol, {"HO-558812"})) << sol;
}

// The claim's last print list, restored on the print screen and printed as it stands: the
// package with the claim's photos and scanned documents on their sheets.
TEST(DemoPackage, TheRestoredLastPrintListPrintsPhotosAndScans)
{
    const fixture::ClaimDescription demo = fixture::demoClaim();
    const auto stored = std::find_if(demo.files.begin(), demo.files.end(),
                                     [](const auto& f) { return f.first == "PrintTempl.dat"; });
    ASSERT_NE(stored, demo.files.end());

    testsupport::ScratchDir dir;
    ui::RecordingDialogs dialogs;
    const fs::path pdf = dir / "out" / "Last list.PDF";
    std::vector<std::string> captions;
    std::optional<std::string> saved;
    ASSERT_NO_FATAL_FAILURE(demoprint::printDemo(
        dir.path(), pdf,
        [&](TForm_GPrint& screen) {
            screen.BitBtn2->click();
            for (int i = 0; i < screen.PrintListCount(); ++i)
                captions.push_back(screen.PrintListCaption(i));
        },
        [&](TForm_GPrint&) {
            saved = winfs::ReadWholeFile(winfs::PathNoCase(fs::path(GetClaimFolder()), "PrintTempl.dat"));
        }));
    EXPECT_TRUE(dialogs.messages.empty()) << (dialogs.messages.empty() ? "" : dialogs.messages[0].text);
    EXPECT_EQ(captions, (std::vector<std::string>{"Statement Of Loss", "Proof of Loss", "First report",
                                                  "Building Estimate", "A.P.S Estimate", "Contents Estimate",
                                                  "A.L.E Estimate", "Dwelling valuation", "Kitchen floor plan",
                                                  "Photo Sheets", "Scanned Document", "Invoice"}));
    // Printing stores the list again: every item took its stored options whole.
    ASSERT_TRUE(saved.has_value());
    EXPECT_TRUE(*saved == stored->second);

    demoprint::keepPdf(pdf, "LAST_LIST_KEEP_PDF");
    const std::string text = demoprint::pdfText(pdf);
    for (const char* expected : {"STATEMENT OF LOSS", "SWORN STATEMENT IN PROOF OF LOSS", "BUILDING FINAL TOTALS",
                                 "APS FINAL TOTALS", "INVENTORY FINAL TOTALS", "Temporary Housing and Meals",
                                 "Building Valuation Report", "SERVICE INVOICE", "Kitchen, north wall",
                                 "Front elevation 16x9", "Range hood with notes", "Cabinet detail, stretched",
                                 "Mitigation papers", "Signed estimate"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected;
    // The photo whose file is damaged is left out of the showcase's sheets.
    EXPECT_EQ(text.find("Pantry"), std::string::npos);
    EXPECT_EQ(text.find("cannot be printed"), std::string::npos);

    // Each photo and each scanned page is a picture on its sheet: the claim's seven sound photos,
    // three pages of the TIFF scan and the JPEG scan.
    int photos = 0, scanPages = 0;
    const std::vector<std::string> pages = demoprint::pdfPages(pdf);
    const std::vector<int> images = demoprint::imagesPerPage(pdf, pages.size());
    ASSERT_EQ(images.size(), pages.size());
    for (std::size_t p = 0; p < pages.size(); ++p) {
        if (const int onPage = demoprint::count(pages[p], "Photo ID"); onPage > 0) {
            photos += onPage;
            EXPECT_EQ(images[p], onPage) << pages[p];
        }
        if (pages[p].find("Mitigation papers") != std::string::npos ||
            pages[p].find("Signed estimate") != std::string::npos) {
            ++scanPages;
            EXPECT_EQ(images[p], 1) << pages[p];
        }
    }
    EXPECT_EQ(photos, 7);
    EXPECT_EQ(scanPages, 4);
}

namespace {

// Lower case, every run of white space one blank: text as a reader takes it in, wrapped anyhow.
std::string words(const std::string& text)
{
    std::string out;
    for (const char c : text) {
        if (std::isspace(static_cast<unsigned char>(c))) {
            if (!out.empty() && out.back() != ' ')
                out += ' ';
        } else {
            out += char(std::tolower(static_cast<unsigned char>(c)));
        }
    }
    return out;
}

// A date field of the demo as the prints show it: 3/10/2024.
std::string dateText(const fixture::Record& r, const std::string& field)
{
    const std::optional<paradox::Value> v = fixture::fieldValue(r, field);
    if (!v || !v->isInteger())
        return {};
    const paradox::CivilDate d = paradox::civilFromDayNumber(v->integer());
    return std::to_string(d.month) + "/" + std::to_string(d.day) + "/" + std::to_string(d.year);
}

}  // namespace

// The claim reads as one file: one claim number, insured, address and phone; one date for each
// event; the same household and interests in every print; each room measured alike on the
// estimate and its sketch.
TEST(DemoPackage, TheClaimFileAgreesWithItself)
{
    fixture::ClaimDescription demo = fixture::demoClaim();
    const fixture::Record& claim = demo.claim;
    const std::string claimNumber = fixture::fieldText(claim, "UsersClaimName");
    const std::string insured = fixture::fieldText(claim, "Primary Ins First Name") + " " +
                                fixture::fieldText(claim, "Primary Ins Initial") + ". " +
                                fixture::fieldText(claim, "Primary Ins Last Name");
    const std::string homePhone = fixture::fieldText(claim, "Primary Ins Home Phone");
    const std::optional<paradox::Value> street = fixture::fieldValue(claim, "Primary Ins Street");
    ASSERT_TRUE(street && street->isBlobData());
    EXPECT_EQ(street->blobData(), fixture::fieldValue(claim, "Lstreet")->blobData());

    testsupport::ScratchDir dir;
    ui::RecordingDialogs dialogs;
    const fs::path pdf = dir / "out" / "Claim file.PDF";
    ASSERT_NO_FATAL_FAILURE(demoprint::printDemo(dir.path(), pdf, [](TForm_GPrint& screen) {
        ASSERT_NO_FATAL_FAILURE(demoprint::addItems(
            screen, {"Building Estimate", "A.L.E Estimate", "Loss Control Sheet", "Activity Log Summary", "Forms"}));
        for (const char* group : {"Reports", "Square Foot Valuations", "Diagrams"}) {
            QTreeWidgetItem* top = demoprint::findTop(*screen.TV_Source, group);
            ASSERT_TRUE(top && top->childCount() > 0) << group;
            screen.AddToPrintList(top->child(0), nullptr);
        }
    }));
    EXPECT_TRUE(dialogs.messages.empty()) << (dialogs.messages.empty() ? "" : dialogs.messages[0].text);
    demoprint::keepPdf(pdf, "CLAIM_FILE_KEEP_PDF");
    const std::vector<std::string> pages = demoprint::pdfPages(pdf);

    // One claim number: every page header that names one, the proof and the advance request.
    int headers = 0;
    for (const std::string& p : pages) {
        std::istringstream lines(p);
        for (std::string line; std::getline(lines, line);) {
            const std::size_t label = line.find("CLAIM NUMBER");
            if (label == std::string::npos || line.find(':', label) == std::string::npos)
                continue;
            ++headers;
            EXPECT_NE(line.find(claimNumber, label), std::string::npos) << line;
        }
    }
    EXPECT_GT(headers, 5);
    const std::string proof = section(pages, "SWORN STATEMENT IN PROOF OF LOSS", "SWORN STATEMENT IN PROOF OF LOSS");
    const std::string request = section(pages, "REQUEST FOR ADVANCE PAYMENT", "REQUEST FOR ADVANCE PAYMENT");
    EXPECT_TRUE(lineHolds(proof, {claimNumber})) << proof;
    for (const std::string& fact : {std::string("Claim Number"), claimNumber, insured, std::string("Date requested")})
        EXPECT_TRUE(lineHolds(request, {fact})) << fact << "\n" << request;

    // One insured at one address and phone, on the valuation, the proof and the report.
    const std::string valuation = section(pages, "Building Valuation Report", "Building Valuation Report");
    const std::string letter = section(pages, "FINAL REPORT", "Respectfully submitted");
    const std::string control = section(pages, "Date Inspected:", "Date Inspected:");
    for (const std::string* print : {&valuation, &proof, &letter})
        EXPECT_NE(print->find(insured), std::string::npos) << *print;
    for (const std::string& p : pages) {
        EXPECT_EQ(p.find("c/o"), std::string::npos) << p;
        EXPECT_EQ(p.find("PO Box 1"), std::string::npos) << p;
    }
    EXPECT_TRUE(lineHolds(valuation, {homePhone})) << valuation;
    EXPECT_TRUE(lineHolds(control, {homePhone})) << control;

    // One date for each event: the first call of the log is the sheet's date contacted; the
    // report closes the file as the log does.
    const std::vector<fixture::Record>& log = fixture::rowsOf(demo, "MTTS.DB");
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(dateText(claim, "DContacted"), dateText(log.front(), "Date"));
    EXPECT_TRUE(lineHolds(control, {"Date Contacted:", dateText(claim, "DContacted")})) << control;
    EXPECT_TRUE(lineHolds(control, {"Date Inspected:", dateText(claim, "DInspected")})) << control;
    const std::string activity = section(pages, "Employee Activity / Time Sheet", "Grand Totals");
    EXPECT_TRUE(lineHolds(activity, {dateText(log.front(), "Date")})) << activity;
    EXPECT_TRUE(lineHolds(activity, {"Final report"})) << activity;
    EXPECT_EQ(activity.find("Lunch"), std::string::npos) << activity;
    EXPECT_EQ(letter.find("PRELIMINARY"), std::string::npos) << letter;

    // The household and the interests: three bedrooms on the worksheet and in the report, both
    // mortgagees on the loss control sheet and in the report.
    const std::string living = section(pages, "Temporary Housing and Meals", "Temporary Housing and Meals");
    EXPECT_NE(living.find("Three-bedroom"), std::string::npos) << living;
    EXPECT_NE(letter.find("three bedrooms"), std::string::npos) << letter;
    for (const char* field : {"Mortgagee1", "Mortgagee2"}) {
        const std::string mortgagee = fixture::fieldText(claim, field);
        ASSERT_FALSE(mortgagee.empty()) << field;
        EXPECT_NE(control.find(mortgagee), std::string::npos) << mortgagee << "\n" << control;
        EXPECT_NE(letter.find(mortgagee), std::string::npos) << mortgagee << "\n" << letter;
    }

    // Every estimate carries its date; the building's pages run in order, no label twice.
    for (const fixture::EstimateDescription& e : demo.estimates)
        EXPECT_FALSE(dateText(e.values, "DateOfEstimate").empty()) << fixture::fieldText(e.values, "Description");
    std::vector<std::string> estimatePages;
    for (const std::string& p : pages)
        for (const char* form : {"Form CEST-1/", "Form BRKOUTEST-1/", "Form NEST-1/", "EST. Summary/", "Form EST-1/"})
            if (p.find(form) != std::string::npos) {
                estimatePages.push_back(p);
                break;
            }
    EXPECT_GT(estimatePages.size(), 5u);
    EXPECT_EQ(demoprint::pageLabelFaults(estimatePages), "");

    // Scope and story agree: the report names every room the building estimate repairs, and areas
    // that are only measured sit in a group of their own.
    fixture::EstimateDescription& building = *fixture::estimateOfType(demo, 2);
    const std::string story = words(letter);
    std::map<std::string, std::pair<int, int>> groups;   // members with work, members without
    std::vector<std::string> enclosing;
    for (const fixture::AreaDescription& a : building.areas) {
        const std::string name = fixture::fieldText(a.values, "Description");
        const std::size_t level = std::size_t(std::max<std::int64_t>(1, fixture::fieldInteger(a.values, "Level", 1)));
        enclosing.resize(std::min(enclosing.size(), level - 1));
        if (fixture::holds(a.values, "IsGroup", fixture::logical(true))) {
            enclosing.push_back(name);
            continue;
        }
        if (!a.lineItems.empty())
            EXPECT_NE(story.find(words(name)), std::string::npos) << name << "\n" << letter;
        else
            EXPECT_FALSE(enclosing.empty()) << name << " is only measured, in no group";
        for (const std::string& g : enclosing)
            ++(a.lineItems.empty() ? groups[g].second : groups[g].first);
    }
    for (const auto& [group, members] : groups)
        EXPECT_TRUE(members.first == 0 || members.second == 0)
            << group << ": " << members.first << " areas with work, " << members.second << " without";

    // The kitchen: the same room on the estimate, in its stored figures and on its sketch.
    const fixture::AreaDescription& kitchen = *fixture::areaNamed(building, "Kitchen");
    const std::string body = section(pages, "Kitchen", "Totals: Kitchen");
    EXPECT_NE(body.find("14' x 12' x 8'"), std::string::npos) << body;
    EXPECT_NE(body.find(report::formatNumber("%.2n", fixture::fieldNumber(kitchen.values, "WallSQFT"))), std::string::npos)
        << body;
    // Its sketch is drawn to the room's length, and its calculations give the room's floor.
    const std::string sketch = section(pages, "KITCHEN FLOOR PLAN", "AREA CALCULATIONS");
    const fixture::Record& room = kitchen.sections.front();
    EXPECT_TRUE(lineHolds(sketch, {std::to_string(int(fixture::fieldNumber(room, "M1"))) + "' 0\""})) << sketch;
    EXPECT_TRUE(lineHolds(sketch, {"Computed Area", report::formatNumber("%.2n", fixture::fieldNumber(kitchen.values, "FloorSQFT"))}))
        << sketch;
}
