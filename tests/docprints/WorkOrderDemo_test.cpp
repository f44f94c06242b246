// The demo archive mounted, the contractor work order and material list added from the print
// screen's contractor tree and printed to one PDF.
#include "DemoPrintRun.h"
#include "FixtureRows.h"
#include "TestSupport.h"

#include "datastore/Misc_Funcs.h"
#include "datastore/UserPrefs.h"
#include "docprints/MaterialListPrint.h"
#include "docprints/WorkOrderPrint.h"
#include "driver/GPrint.h"
#include "platform/ui/RecordingDialogs.h"

#include <QCheckBox>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <cstdlib>

namespace fs = std::filesystem;

namespace {

bool has(const std::string& page, const std::string& text)
{
    return page.find(text) != std::string::npos;
}

}  // namespace

TEST(DocPrintsDemo, WorkOrderAndMaterialList)
{
    testsupport::ScratchDir dir;
    ui::RecordingDialogs dialogs;
    const fs::path pdf = dir / "out" / "Work order.PDF";
    ASSERT_NO_FATAL_FAILURE(demoprint::printDemo(dir.path(), pdf, [](TForm_GPrint& screen) {
        for (const char* caption : {"Contractor Work Order", "Contractor Materials Listing"}) {
            QTreeWidgetItem* node = demoprint::findTop(*screen.TV_Contractor, QString::fromLatin1(caption));
            ASSERT_NE(node, nullptr) << caption;
            screen.AddToPrintList(node, nullptr);
        }
        ASSERT_EQ(screen.PrintListCount(), 2);
        auto* order = dynamic_cast<TForm_ContWrkOrdPrint*>(screen.PrintListForm(0));
        ASSERT_NE(order, nullptr);
        ASSERT_NE(dynamic_cast<TForm_ContMatListPrint*>(screen.PrintListForm(1)), nullptr);
        EXPECT_EQ(order->Kind, 15);
        order->CBTradeOrder->setChecked(true);
        order->CBWrkOrdSignOff->setChecked(true);
        // The user's sign-off text and signature line.
        WriteUserPref("SOff-Memo1", "Work completed to the owner's satisfaction.");
        WriteUserPref("SOff-Line1", "Owner");
        // The smoke cleaning left out of the work order.
        order->Trades().SelectedInEst = docprints::TTradeTrees::FindNode(order->Trades().InEst, 20, 1);
        order->TradePanel->SpeedButton1Click();
        ASSERT_TRUE(order->Trades().IsExcluded(20, 1));
    }));
    EXPECT_TRUE(dialogs.messages.empty()) << (dialogs.messages.empty() ? "" : dialogs.messages[0].text);
    ASSERT_TRUE(fs::exists(pdf));
    demoprint::expectQpdfAccepts(pdf);
    // WORKORDER_KEEP_PDF=path keeps the print to look at.
    demoprint::keepPdf(pdf, "WORKORDER_KEEP_PDF");

    std::string order, list;
    std::vector<std::string> orderPages, listPages;
    for (const std::string& page : demoprint::pdfPages(pdf)) {
        const bool isOrder = has(page, "Form CWrkOrd-1/" + GetVersionText());
        (isOrder ? order : list) += page;
        (isOrder ? orderPages : listPages).push_back(page);
        // No area header ends a page without its first row; only the measured roof and
        // elevation have no rows.
        const std::size_t last = page.rfind("Area Name:");
        if (!isOrder || last == std::string::npos)
            continue;
        const std::string header = page.substr(last, page.find('\n', last) - last);
        if (!has(header, "Roof") && !has(header, "Front elevation")) {
            EXPECT_NE(page.find("__________", last), std::string::npos) << header << "\n" << page;
        }
    }
    // Each print's pages run in order, none twice.
    EXPECT_EQ(demoprint::pageLabelFaults(orderPages), "");
    EXPECT_EQ(demoprint::pageLabelFaults(listPages), "");
    for (const char* text : {"WORK ORDER", "Main Grouping:", "Totals For Kitchen", "4.0 Drywall", "12.0 Electrical",
                             "14.2 Trim", "17.1 Rough-in", "Total Squares:", "11.75 SQ (10.68 with 10.00% waste)",
                             "Totals For Guest bedroom", "Hours", "Completed",
                             "Work completed to the owner's satisfaction.", "Chris Okafor"})
        EXPECT_TRUE(has(order, text)) << text << "\n" << order;
    // The shed, in no group, comes after the upper level's last member, not among its areas.
    ASSERT_NE(order.find("Detached shed"), std::string::npos) << order;
    EXPECT_LT(order.find("Totals For Guest bedroom"), order.find("Detached shed")) << order;
    EXPECT_FALSE(has(order, "Clean smoke residue")) << order;
    EXPECT_FALSE(has(order, "20.0 Cleaning")) << order;
    EXPECT_FALSE(has(order, "$")) << order;

    EXPECT_TRUE(has(list, "MATERIAL LISTING - Trade Order")) << list;
    EXPECT_TRUE(has(list, "Material Listing/" + GetVersionText())) << list;
    // Left out of the work order only: every room's cleaning lines are one material, named
    // without the scope's word.
    fixture::ClaimDescription demo = fixture::demoClaim();
    double smoke = 0;
    for (const fixture::AreaDescription& area : fixture::estimateOfType(demo, 2)->areas)
        for (const fixture::Record& line : area.lineItems)
            if (fixture::fieldText(line, "name") == "Clean smoke residue")
                smoke += fixture::fieldNumber(line, "Quantity");
    EXPECT_GT(smoke, 40);
    const std::size_t material = list.find("\nsmoke residue ");
    ASSERT_NE(material, std::string::npos) << list;
    EXPECT_TRUE(has(list.substr(material, list.find('\n', material + 1) - material),
                    std::to_string(int(smoke)) + " SF"))
        << list;
    // The two bedroom runs of new drywall, 96 and 32 SF, are one material; its scope's word is
    // gone from its name.
    EXPECT_TRUE(has(list, "128")) << list;
    EXPECT_FALSE(has(list, "Replace 1/2")) << list;
    EXPECT_TRUE(has(list, "1/2\" drywall")) << list;
    EXPECT_FALSE(has(list, "Remove drywall")) << list;   // labour only

    // Every heading names a trade of the pricing database, and each material sits under its
    // own: the heading nearest above it.
    EXPECT_FALSE(has(order + list, "Unknown")) << order << list;
    const struct {
        const char *item, *trade, *subtrade;
    } placed[] = {{"Custom wall cabinet, 36 in", "6.0 Cabinetry", "6.1 Wall Cabinets"},
                  {"Vinyl plank flooring", "11.0 Floor Covering", "11.2 Vinyl"},
                  {"Replace ceiling fan with light kit", "12.0 Electrical", "12.1 Light Fixtures"},
                  {"Stain window trim", "14.0 Painting", "14.2 Trim"},
                  {"Washer outlet box", "17.0 Plumbing", "17.1 Rough-in"},
                  {"1/2\" drywall", "4.0 Drywall", "4.2 Installation"}};
    for (const auto& p : placed) {
        const std::size_t at = list.find(p.item);
        ASSERT_NE(at, std::string::npos) << p.item << "\n" << list;
        const std::string above = list.substr(0, at);
        for (const char* heading : {p.trade, p.subtrade}) {
            const std::size_t h = above.rfind(heading);
            ASSERT_NE(h, std::string::npos) << p.item << " under " << heading << "\n" << list;
            // No other heading of the same kind between it and the item.
            const std::string between = above.substr(h + std::string(heading).size());
            const bool isTrade = heading == p.trade;
            for (const auto& other : placed) {
                const std::string name = isTrade ? other.trade : other.subtrade;
                if (name != heading) {
                    EXPECT_EQ(between.find(name), std::string::npos) << p.item << "\n" << list;
                }
            }
        }
    }
}
