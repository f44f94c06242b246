// The contractor work order and material list: the trade exclusion trees, the options, the
// work order's pages through the recording back end, and the material records and listing.
#include "../estimateprint/EstimateClaim.h"

#include "DemoWorkOrder.h"
#include "Fixture.h"
#include "FixtureRows.h"

#include "datastore/Qjvdata.h"
#include "docprints/MaterialListPrint.h"
#include "docprints/WorkOrderPrint.h"
#include "estimateprint/AreaDimensions.h"
#include "estimateprint/EstimateLayout.h"
#include "estimateprint/EstimatePrint.h"
#include "platform/db/Table.h"
#include "platform/ini/IniFiles.h"
#include "platform/report/Recording.h"
#include "platform/ui/RecordingDialogs.h"

#include <QCheckBox>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QTreeWidget>

#include <gtest/gtest.h>

using docprints::NodeRef;
using docprints::TradeNames;
using docprints::TTradeTrees;
using estimatetest::pageHas;
using estimatetest::pageTexts;
using estimatetest::printItem;
using fixture::integer;
using fixture::logical;
using fixture::number;
using fixture::text;

namespace {

// Three trades and four subtrades stand in for the pricing database's names; any pair outside this
// table, such as trade 31 or subtrade 14/3, gets an "Unknown Trade" or "Unknown Subtrade" caption
// once Fill is given it.
TradeNames demoNames()
{
    TradeNames n;
    n.trades = {{4, "Drywall"}, {14, "Painting"}, {20, "Cleaning"}};
    n.subtrades = {{{4, 1}, "Removal"}, {{4, 2}, "Installation"}, {{14, 1}, "Walls"}, {{20, 1}, "Smoke"}};
    return n;
}

TTradeTrees demoTrees()
{
    TTradeTrees t;
    // The pairs come unsorted, with {4, 2} twice and two pairs the name table lacks; the first
    // test expects Fill to sort them ascending and make one node per pair, so the duplicate
    // collapses into a single Installation node.
    t.Fill({{14, 1}, {4, 2}, {4, 1}, {4, 2}, {31, 1}, {14, 3}}, demoNames());
    return t;
}

// Flattens a two-level tree into its captions in display order, with each subtrade indented by two
// spaces, so a whole tree can be compared against a single vector of strings.
std::vector<std::string> captions(const TTradeTrees::Tree& tree)
{
    std::vector<std::string> out;
    for (const docprints::TradeNode& t : tree) {
        out.push_back(t.caption);
        for (const docprints::TradeNode& s : t.children)
            out.push_back("  " + s.caption);
    }
    return out;
}

// A line item of a test estimate: 1.50 a unit, a third of it material.
fixture::Record lineItem(const std::string& name, int trade, int subtrade, double qty = 10)
{
    // The money fields follow from the unit costs: with the default quantity of 10, labour is 10,
    // material 5 and RCV and ACV 15, which matches 1 labour plus 0.5 material making the 1.5 unit
    // total.
    return {{"name", text(name)},          {"trade", integer(trade)},  {"subtrade", integer(subtrade)},
            {"Quantity", number(qty)},     {"UOM", text("SF")},        {"UCLabor", number(1)},
            {"UCMaterial", number(0.5)},   {"UCTotal", number(1.5)},   {"Lab_RCV", number(qty)},
            {"Mat_RCV", number(qty / 2)},  {"RCV", number(qty * 1.5)}, {"ACV", number(qty * 1.5)},
            {"ItemPaid", logical(false)}};
}

// The demo claim whose dwelling is a group "Main Floor" holding the group "Kitchen" with a
// long area (page prefix 3) and a short one (page prefix 4).
fixture::ClaimDescription longClaim(int lines = 40)
{
    // Only the first estimate's areas are replaced, so the demo's other estimates and the claim's
    // own fields stay as the demo has them.
    fixture::ClaimDescription c = fixture::demoClaim();
    fixture::EstimateDescription& building = c.estimates.at(0);
    // Level sets the nesting: 1 is the main group, 2 a sub-group inside it and 3 an area, so the
    // page headers read "Main Floor : Kitchen : North wall". Each area has its own
    // UniqueTransaction from 101 to 104.
    fixture::AreaDescription floor{{{"Description", text("Main Floor")}, {"UniqueTransaction", integer(101)}, {"IsGroup", logical(true)},
                                    {"Level", integer(1)}},
                                   {},
                                   {}};
    fixture::AreaDescription kitchen{{{"Description", text("Kitchen")}, {"UniqueTransaction", integer(102)}, {"IsGroup", logical(true)},
                                      {"Level", integer(2)}},
                                     {},
                                     {}};
    fixture::AreaDescription wall{{{"Description", text("North wall")}, {"UniqueTransaction", integer(103)}, {"Level", integer(3)},
                                   {"PagePrefix", text("3")}},
                                  {},
                                  {}};
    // With the default of 40 lines the north wall runs past one Letter page, which the
    // continuation, page-label and running-number tests depend on. Trade 4, subtrade 2 prints as
    // "4.0 Drywall" and "4.2 Installation".
    for (int i = 0; i < lines; ++i)
        wall.lineItems.push_back(lineItem("Hang drywall panel " + std::to_string(i + 1), 4, 2));
    // The pantry holds a single painting line (14/1), so excluding trade 14 removes its heading
    // and its only line while the area itself still prints.
    fixture::AreaDescription pantry{{{"Description", text("Pantry")}, {"UniqueTransaction", integer(104)}, {"Level", integer(3)},
                                     {"PagePrefix", text("4")}},
                                    {lineItem("Prime shelves", 14, 1)},
                                    {}};
    // The order of this vector is the print order: each group comes before the areas it holds.
    building.areas = {floor, kitchen, wall, pantry};
    return c;
}

// A claim mounted with the demo pricing databases selectable.
class WorkOrderClaim : public estimatetest::EstimateClaim {
public:
    // The pricing databases are written to their own folder under the scratch directory, and the
    // global DBRegistry is pointed at a registry built on that folder. The base class mounts the
    // claim with the given preference text.
    explicit WorkOrderClaim(const fixture::ClaimDescription& claim = fixture::demoClaim(), std::string prefs = {})
        : EstimateClaim(claim, prefs)
    {
        // The pricing databases in a folder of their own, beside the mounted claim's.
        fixture::DatabaseFolderDescription db;
        db.pricingDatabases = fixture::demoPricingDatabases();
        const std::filesystem::path pricing = dir / "Pricing";
        fixture::writeDatabaseFolder(pricing, db);
        registry = std::make_unique<TQJVDBRegistry>(pricing.string(), "QUELDA", "QUELDA", "QUELDA", "QUELDA");
        // DBRegistry is a raw global pointer, while this object keeps ownership through registry,
        // so the pointer is valid only for as long as this claim object lives.
        DBRegistry = registry.get();
    }
    // Clearing the global on destruction means no later test can reach a registry that has already
    // been freed.
    ~WorkOrderClaim() { DBRegistry = nullptr; }

    std::unique_ptr<TQJVDBRegistry> registry;
};

// Builds the contractor work-order form for estimate Id 1 and runs SetupEstimate. Kind is set to
// 15 only after setup, the value the demo print screen's form is expected to carry.
std::unique_ptr<TForm_ContWrkOrdPrint> workOrder()
{
    auto form = std::make_unique<TForm_ContWrkOrdPrint>(nullptr, false, 0);
    form->Id = 1;
    form->SetupEstimate();
    form->Kind = 15;
    return form;
}

// Collects, in page order, every text that starts with "Page: " (rfind with position 0 is a
// starts-with test). A page with no label adds nothing.
std::vector<std::string> footers(const report::Document& doc)
{
    std::vector<std::string> out;
    for (const report::Page& p : doc.pages)
        for (const std::string& t : pageTexts(p))
            if (t.rfind("Page: ", 0) == 0)
                out.push_back(t);
    return out;
}

// Matches by substring on any recorded text of one page, so a label that shares its text run with
// other words is still found.
bool pageContains(const report::Page& page, const std::string& part)
{
    for (const std::string& t : pageTexts(page))
        if (t.find(part) != std::string::npos)
            return true;
    return false;
}

// Counts only whole-text matches across the document, so "4.0 Drywall (cont.)" is not counted as
// "4.0 Drywall".
int countOf(const report::Document& doc, const std::string& text)
{
    int n = 0;
    for (const report::Page& p : doc.pages)
        for (const std::string& t : pageTexts(p))
            n += t == text;
    return n;
}

}  // namespace

// --- Trade exclusion trees -----------------------------------------------------------------

TEST(TradeExclusionTrees, FillingMovesRemovalsAndTheList)
{
    // The fixture trees hold Drywall (4/1, 4/2), Painting (14/1 and the unknown 14/3) and the
    // unknown trade 31 with its unknown subtrade 1.
    TTradeTrees t = demoTrees();
    // Ascending trades and subtrades, one node each; pairs the database lacks are named so.
    EXPECT_EQ(captions(t.InEst), (std::vector<std::string>{"Drywall", "  Removal", "  Installation", "Painting",
                                                           "  Walls", "  Unknown Subtrade", "Unknown Trade",
                                                           "  Unknown Subtrade"}));

    // A subtrade makes its trade node with the trade's caption.
    t.SelectedInEst = TTradeTrees::FindNode(t.InEst, 4, 2);
    // Moving 4/2 builds a Drywall trade node in Excluded with Installation as its only child, adds
    // {4, 2} to ExclusionList and selects the moved node as the first child of the first trade.
    t.MoveSelected();
    EXPECT_EQ(captions(t.Excluded), (std::vector<std::string>{"Drywall", "  Installation"}));
    EXPECT_EQ(t.ExclusionList, (std::vector<docprints::TradePair>{{4, 2}}));
    EXPECT_TRUE(t.IsExcluded(4, 2));
    EXPECT_FALSE(t.IsExcluded(4, 1));
    EXPECT_EQ(t.SelectedExcluded, (NodeRef{0, 0}));
    // Moving it again changes nothing.
    t.MoveSelected();
    // The two nodes are the trade and its single child, so moving the same subtrade again adds no
    // duplicate.
    EXPECT_EQ(t.NodeCount(t.Excluded), 2);

    // The whole trade later replaces the children.
    t.SelectedInEst = TTradeTrees::FindNode(t.InEst, 4, 0);
    // Subtrade 0 finds the trade node itself, and moving it brings every subtrade across. The list
    // stays sorted: {4, 1} comes before {4, 2}.
    t.MoveSelected();
    EXPECT_EQ(captions(t.Excluded), (std::vector<std::string>{"Drywall", "  Removal", "  Installation"}));
    EXPECT_EQ(t.ExclusionList, (std::vector<docprints::TradePair>{{4, 1}, {4, 2}}));
    // The unknown trade can be left out like any other.
    t.SelectedInEst = TTradeTrees::FindNode(t.InEst, 31, 1);
    t.MoveSelected();
    EXPECT_TRUE(t.IsExcluded(31, 1));
    EXPECT_EQ(captions(t.InEst).size(), 8u);   // the tree of all trades never changes

    // Removing the last subtrade removes its trade; a trade goes with its children.
    t.SelectedExcluded = TTradeTrees::FindNode(t.Excluded, 31, 1);
    // 31/1 is the only child of trade 31, so removing it also removes the trade, and FindNode then
    // returns an empty NodeRef.
    t.RemoveSelected();
    EXPECT_EQ(TTradeTrees::FindNode(t.Excluded, 31, 0), NodeRef{});
    t.SelectedExcluded = TTradeTrees::FindNode(t.Excluded, 4, 1);
    // Removing Removal leaves Installation under Drywall, and the list shrinks with the tree.
    t.RemoveSelected();
    EXPECT_EQ(captions(t.Excluded), (std::vector<std::string>{"Drywall", "  Installation"}));
    t.SelectedExcluded = TTradeTrees::FindNode(t.Excluded, 4, 0);
    // Removing a trade takes its remaining children with it, which empties both the tree and the
    // list.
    t.RemoveSelected();
    EXPECT_TRUE(t.Excluded.empty());
    EXPECT_TRUE(t.ExclusionList.empty());
    // Nothing selected: the buttons only rebuild the list.
    t.RemoveSelected();
    // With an empty selection, MoveSelected adds nothing to Excluded.
    t.SelectedInEst = {};
    t.MoveSelected();
    EXPECT_TRUE(t.Excluded.empty());
}

TEST(TradeExclusionTrees, StoredPairsRoundTripTradeZeroIncluded)
{
    TTradeTrees t;
    // Trade 0 is a real trade here; the test checks that a stored trade of 0 is neither skipped
    // nor taken as the end of the stored pairs.
    t.Fill({{0, 1}, {4, 1}, {4, 2}}, demoNames());
    for (auto pair : {docprints::TradePair{0, 1}, docprints::TradePair{4, 2}}) {
        t.SelectedInEst = TTradeTrees::FindNode(t.InEst, pair.first, pair.second);
        t.MoveSelected();
    }
    ASSERT_EQ(t.ExclusionList, (std::vector<docprints::TradePair>{{0, 1}, {4, 2}}));
    ini::TMemIniFile ini;
    // WriteStored writes one pair of keys per entry, Excl<i>t and Excl<i>s, in list order: index 0
    // holds {0, 1} and index 1 holds {4, 2}.
    t.WriteStored(ini, "WrkOrdPrint");
    EXPECT_EQ(ini.ReadString("WrkOrdPrint", "Excl0t", "?"), "0");
    EXPECT_EQ(ini.ReadString("WrkOrdPrint", "Excl1s", "?"), "2");
    // A pair of a trade that left the estimate comes back too, without a node.
    ini.WriteInteger("WrkOrdPrint", "Excl2t", 9);
    ini.WriteInteger("WrkOrdPrint", "Excl2s", 1);
    // After a gap nothing more is read.
    ini.WriteInteger("WrkOrdPrint", "Excl4t", 4);
    ini.WriteInteger("WrkOrdPrint", "Excl4s", 1);

    TTradeTrees back;
    back.Fill({{0, 1}, {4, 1}, {4, 2}}, demoNames());
    // Reading goes Excl0, Excl1, Excl2 and stops at the missing Excl3, so the Excl4 keys are never
    // seen. Pair {9, 1} enters the list, but trade 9 has no node in this estimate, so IsExcluded
    // reports it as not excluded.
    back.ReadStored(ini, "WrkOrdPrint");
    EXPECT_EQ(back.ExclusionList, (std::vector<docprints::TradePair>{{0, 1}, {4, 2}, {9, 1}}));
    EXPECT_TRUE(back.IsExcluded(0, 1));
    EXPECT_TRUE(back.IsExcluded(4, 2));
    EXPECT_FALSE(back.IsExcluded(9, 1));
    // After reading, the first excluded trade node is selected as a trade (child index -1) and is
    // shown opened.
    EXPECT_EQ(back.SelectedExcluded, (NodeRef{0, -1}));
    EXPECT_TRUE(back.Excluded.front().expanded);
    // Reading again replaces what was read.
    back.ReadStored(ini, "WrkOrdPrint");
    EXPECT_EQ(back.ExclusionList.size(), 3u);
    // The next move or removal rebuilds the list from the tree.
    back.SelectedExcluded = {};
    // RemoveSelected with nothing selected still rebuilds ExclusionList from the tree, which drops
    // {9, 1} because it has no node.
    back.RemoveSelected();
    EXPECT_EQ(back.ExclusionList, (std::vector<docprints::TradePair>{{0, 1}, {4, 2}}));
}

TEST(TradeExclusionTrees, ThePanelFollowsTheModelAndTheSpaceKey)
{
    docprints::TTradeExclusionPanel panel;
    panel.Model = demoTrees();
    // Refresh builds the widgets from the model: Drywall, Painting and Unknown Trade make three
    // top-level items.
    panel.Refresh();
    ASSERT_EQ(panel.TradesInEst->topLevelItemCount(), 3);
    // Space without a selection does nothing.
    panel.TradesEstKeyPress(panel.TradesExcluded);
    panel.TradesEstKeyPress(panel.TradesInEst);
    EXPECT_EQ(panel.TradesExcluded->topLevelItemCount(), 0);
    int changes = 0;
    // The counter is attached only after the two no-op presses, so it counts just the move and the
    // removal that follow.
    panel.OnChanged = [&] { ++changes; };
    panel.TradesInEst->setCurrentItem(panel.TradesInEst->topLevelItem(1)->child(0));   // Painting / Walls
    // Space on the trades-in-estimate tree moves the current item, building the Painting node with
    // Walls as its child in the excluded tree.
    panel.TradesEstKeyPress(panel.TradesInEst);
    ASSERT_EQ(panel.TradesExcluded->topLevelItemCount(), 1);
    EXPECT_EQ(panel.TradesExcluded->topLevelItem(0)->text(0), "Painting");
    EXPECT_EQ(panel.TradesExcluded->topLevelItem(0)->child(0)->text(0), "Walls");
    EXPECT_EQ(panel.Model.ExclusionList, (std::vector<docprints::TradePair>{{14, 1}}));
    panel.TradesEstKeyPress(panel.TradesExcluded);   // the new node is selected
    EXPECT_EQ(panel.TradesExcluded->topLevelItemCount(), 0);
    // One change for the move and one for the removal.
    EXPECT_EQ(changes, 2);
}

TEST(TradeExclusionTrees, TradesOpenAndCloseWithTheirImages)
{
    docprints::TTradeExclusionPanel panel;
    panel.Model = demoTrees();
    panel.Refresh();
    // Icons are compared by their pixels: each is rendered at 16 by 16 and turned into an image.
    const auto imageOf = [](QTreeWidgetItem* item) { return item->icon(0).pixmap(16, 16).toImage(); };
    const auto image = [](int index) { return docprints::TTradeExclusionPanel::TreeImage(index).pixmap(16, 16).toImage(); };
    // These checks make sure the three images really differ; without them, the equality checks
    // further down would pass whatever image was shown.
    ASSERT_NE(image(docprints::kImageTradeClosed), image(docprints::kImageTradeOpened));
    ASSERT_NE(image(docprints::kImageTradeOpened), image(docprints::kImageSubtrade));

    // The offered trades start closed; opening one (a double click) shows its subtrades.
    QTreeWidgetItem* painting = panel.TradesInEst->topLevelItem(1);
    EXPECT_FALSE(painting->isExpanded());
    EXPECT_EQ(imageOf(painting), image(docprints::kImageTradeClosed));
    EXPECT_EQ(imageOf(painting->child(0)), image(docprints::kImageSubtrade));
    // Expanding the widget item writes the open state and the opened image back into the model
    // node, which is what Refresh later rebuilds from.
    painting->setExpanded(true);
    EXPECT_EQ(imageOf(painting), image(docprints::kImageTradeOpened));
    EXPECT_TRUE(panel.Model.InEst[1].expanded);
    EXPECT_EQ(panel.Model.InEst[1].image, docprints::kImageTradeOpened);

    // A moved trade arrives open; closed, it keeps that state through the next refresh.
    panel.TradesInEst->setCurrentItem(painting);
    // The speed button moves the current item in the trades-in-estimate tree, the same as the
    // space key.
    panel.SpeedButton1Click();
    QTreeWidgetItem* excluded = panel.TradesExcluded->topLevelItem(0);
    ASSERT_NE(excluded, nullptr);
    EXPECT_TRUE(excluded->isExpanded());
    EXPECT_EQ(imageOf(excluded), image(docprints::kImageTradeOpened));
    // Closing the excluded trade stores the closed image in the model, so the Refresh below keeps
    // it closed, while Painting in the other tree stays open from the earlier expand.
    excluded->setExpanded(false);
    EXPECT_EQ(imageOf(excluded), image(docprints::kImageTradeClosed));
    EXPECT_EQ(panel.Model.Excluded[0].image, docprints::kImageTradeClosed);
    panel.Refresh();
    EXPECT_FALSE(panel.TradesExcluded->topLevelItem(0)->isExpanded());
    EXPECT_TRUE(panel.TradesInEst->topLevelItem(1)->isExpanded());
    EXPECT_EQ(imageOf(panel.TradesExcluded->topLevelItem(0)), image(docprints::kImageTradeClosed));
    // A double click is what opens and closes: the trees have no buttons.
    EXPECT_TRUE(panel.TradesInEst->expandsOnDoubleClick());
    EXPECT_TRUE(panel.TradesInEst->itemsExpandable());
    EXPECT_FALSE(panel.TradesInEst->rootIsDecorated());
}

TEST(TradeExclusionTrees, TheWorkOrderOffersOnlyTradesOfPricedLines)
{
    ui::RecordingDialogs dialogs;
    fixture::ClaimDescription c = fixture::demoClaim();
    fixture::moveToUnknownTrades(c);
    // Every line of trade 20 gets a unit total of 0, so that trade has no priced line left and
    // must not be offered in the tree.
    for (fixture::AreaDescription& a : c.estimates.at(0).areas)
        for (fixture::Record& r : a.lineItems)
            for (auto& [name, value] : r)
                if (name == "trade" && value.integer() == 20)
                    fixture::setField(r, "UCTotal", number(0));
    WorkOrderClaim claim(c);
    auto form = workOrder();
    const TTradeTrees& t = form->Trades();
    EXPECT_FALSE(TTradeTrees::FindNode(t.InEst, 20, 0).valid());
    EXPECT_TRUE(TTradeTrees::FindNode(t.InEst, 4, 2).valid());
    EXPECT_EQ(TTradeTrees::NodeAt(t.InEst, TTradeTrees::FindNode(t.InEst, 4, 0))->caption, "Drywall");
    // Trade 23 is missing from the pricing database, yet its node is still offered, with the
    // "Unknown Trade" caption.
    const docprints::TradeNode* unknown = TTradeTrees::NodeAt(t.InEst, TTradeTrees::FindNode(t.InEst, 23, 0));
    ASSERT_NE(unknown, nullptr);
    EXPECT_EQ(unknown->caption, "Unknown Trade");
}

// --- Options and page labels ---------------------------------------------------------------

TEST(WorkOrderPrint, OptionsRoundTripAndTheirDefaults)
{
    ui::RecordingDialogs dialogs;
    WorkOrderClaim claim;
    auto form = workOrder();
    // Set-up unchecks and disables what the work order cannot print.
    for (QCheckBox* c : {form->CBSOff, form->CB_NoDeduct, form->CBor, form->CBCSI})
        EXPECT_FALSE(c->isEnabled() || c->isChecked()) << c->text().toStdString();
    // The exclusion panel stays disabled until trade order is checked; the next two lines check
    // that checking it enables the panel.
    EXPECT_FALSE(form->Panel1->isEnabled());
    form->CBTradeOrder->setChecked(true);
    EXPECT_TRUE(form->Panel1->isEnabled());
    form->CBWall->setChecked(true);
    form->CBUOMs->setChecked(false);
    // Shading index 4 is written out as RGShading=4 in the options text below.
    form->RGShading->SetItemIndex(4);
    // Excluding 20/1 makes the Excl0t and Excl0s keys, which come after every check box in the
    // stored text.
    form->Trades().SelectedInEst = TTradeTrees::FindNode(form->Trades().InEst, 20, 1);
    form->TradePanel->SpeedButton1Click();
    // OptionsText gives ini-style lines separated by \r\n. The expected fragment fixes both the
    // key order and the values set above.
    const std::string text = form->OptionsText();
    EXPECT_NE(text.find("CBSOff=0\r\nCBDSpace=0\r\nCB_NoDeduct=0\r\nCBWrkOrdSignOff=0\r\nRGShading=4\r\nCBOrder=0\r\n"
                        "CBUOMs=0\r\nCBMain=1\r\nCBTradeOrder=1\r\nCBNotes=1\r\nCBGNotes=1\r\nCBBreak=0\r\nCBOr=0\r\n"
                        "CBUNotes=1\r\nCBCSI=0\r\nCBNum=1\r\nCBWall=1\r\nExcl0t=20\r\nExcl0s=1"),
              std::string::npos)
        << text;

    auto other = workOrder();
    // Loading the text into a fresh form and writing it again must give the same string,
    // exclusions and the enabled panel included.
    other->SetOptionsText(text);
    EXPECT_EQ(other->OptionsText(), text);
    EXPECT_TRUE(other->Trades().IsExcluded(20, 1));
    EXPECT_TRUE(other->Panel1->isEnabled());
    // Disabled boxes keep what was stored for them; a missing shading reads "10%", missing
    // boxes read unchecked.
    other->SetOptionsText("[WrkOrdPrint]\r\nCBSOff=1\r\nCBCSI=1\r\n");
    EXPECT_TRUE(other->CBSOff->isChecked());
    EXPECT_TRUE(other->CBCSI->isChecked());
    EXPECT_FALSE(other->CBSOff->isEnabled());
    EXPECT_EQ(other->RGShading->ItemIndex(), 2);
    EXPECT_FALSE(other->CBNum->isChecked());
    // Text with no Excl keys clears any exclusions that were loaded before.
    EXPECT_TRUE(other->Trades().ExclusionList.empty());
}

TEST(WorkOrderPrint, PageLabelsByAreaWithPageBreakAreasAndAcrossOtherwise)
{
    ui::RecordingDialogs dialogs;
    WorkOrderClaim claim(longClaim());
    auto form = workOrder();
    // With page-break areas, a label is the area's PagePrefix plus the page within that area: the
    // 40-line wall makes 3.1 and 3.2, and the pantry makes 4.1.
    form->CBBreak->setChecked(true);
    const report::Document doc = printItem(*form);
    EXPECT_EQ(footers(doc), (std::vector<std::string>{"Page: 3.1", "Page: 3.2", "Page: 4.1"}));
    // The same list printed again: the same titles and labels.
    const report::Document again = printItem(*form);
    ASSERT_EQ(again.pages.size(), doc.pages.size());
    for (std::size_t i = 0; i < doc.pages.size(); ++i)
        EXPECT_EQ(pageTexts(again.pages[i]), pageTexts(doc.pages[i])) << i;

    form->CBBreak->setChecked(false);
    const report::Document plain = printItem(*form);
    // Without page-break areas, labels simply count the pages of the whole print.
    EXPECT_EQ(footers(plain), (std::vector<std::string>{"Page: 1", "Page: 2"}));
    EXPECT_TRUE(pageHas(plain.pages.front(), "Form CWrkOrd-1/" + GetVersionText()));
    EXPECT_TRUE(dialogs.messages.empty());
}

// --- The body ------------------------------------------------------------------------------

TEST(WorkOrderBody, TitlesContinuationsAndGroupRows)
{
    ui::RecordingDialogs dialogs;
    WorkOrderClaim claim(longClaim());
    auto form = workOrder();
    const report::Document doc = printItem(*form);
    // Forty wall lines plus the pantry fill exactly two pages in this layout.
    ASSERT_EQ(doc.pages.size(), 2u);
    EXPECT_TRUE(pageHas(doc.pages[0], "WORK ORDER"));
    EXPECT_TRUE(pageHas(doc.pages[1], "WORK ORDER (Continued)"));
    EXPECT_TRUE(pageHas(doc.pages[0], "Main Grouping:"));
    EXPECT_TRUE(pageHas(doc.pages[0], "Main Floor"));
    EXPECT_TRUE(pageHas(doc.pages[0], "Sub-group #1:"));
    EXPECT_TRUE(pageHas(doc.pages[0], "Area Name:"));
    // The continued page repeats the area's full group path, followed by "- continued...".
    EXPECT_TRUE(pageHas(doc.pages[1], "Main Floor : Kitchen : North wall - continued..."));
    // The column headings start the area and every continued page.
    EXPECT_EQ(countOf(doc, "Quantity"), 3);
    EXPECT_TRUE(pageHas(doc.pages[1], "Totals For North wall"));
    EXPECT_TRUE(pageHas(doc.pages[1], "Totals For Pantry"));
    // The wall's lines are numbered 1 to 40, so the pantry's first line is 41.
    EXPECT_TRUE(pageHas(doc.pages[1], "41"));   // the running number goes on into the next area
    // Neither the groups nor the areas carry amounts.
    for (const report::Page& p : doc.pages)
        EXPECT_FALSE(pageContains(p, "$"));
}

TEST(WorkOrderBody, AsSecondItemTheFirstPageIsTitledWorkOrder)
{
    ui::RecordingDialogs dialogs;
    WorkOrderClaim claim(longClaim());
    auto form = workOrder();
    report::ReportJob job;
    // While current is false, the earlier item owns the page, so the work order's header and
    // footer must stay off it.
    bool current = false;
    job.OnPrintHeader = [&](report::TBaseReport& r) {
        if (current)
            form->PrintHeader(r);
    };
    job.OnPrintFooter = [&](report::TBaseReport& r) {
        if (current)
            form->PrintFooter(r);
    };
    // As the driver does: the new page ends the item before and makes the work order current.
    job.OnNewPage = [&](report::TBaseReport& r) {
        // This mirrors the print driver: the first new page from page 2 on makes the work order
        // current and calls BeginItem once, before its body prints.
        if (r.CurrentPage() >= 2 && !current) {
            current = true;
            form->BeginItem();
        }
    };
    job.OnPrint = [&](report::TBaseReport& r) {
        r.Print("The item before");
        // NewPage fires OnNewPage, so BeginItem runs before PrintBody starts on page 2.
        r.NewPage();
        form->PrintBody(r);
    };
    const report::Document doc = job.run();
    // EndItem is called after the job, the way the driver closes the last item.
    form->EndItem();
    ASSERT_EQ(doc.pages.size(), 3u);
    EXPECT_TRUE(pageHas(doc.pages[1], "WORK ORDER"));
    EXPECT_FALSE(pageHas(doc.pages[1], "WORK ORDER (Continued)"));
    EXPECT_TRUE(pageHas(doc.pages[2], "WORK ORDER (Continued)"));
    // Only the work order's two pages carry labels, and they start again from 1 rather than
    // following the earlier item's page.
    EXPECT_EQ(footers(doc), (std::vector<std::string>{"Page: 1", "Page: 2"}));
}

TEST(WorkOrderBody, TradeOrderHeadingsContinueAcrossAPageBreak)
{
    ui::RecordingDialogs dialogs;
    WorkOrderClaim claim(longClaim());
    auto form = workOrder();
    // In trade order, lines print under trade and subtrade headings, and the headings are repeated
    // with "(cont.)" when the drywall run breaks across a page.
    form->CBTradeOrder->setChecked(true);
    const report::Document doc = printItem(*form);
    ASSERT_GE(doc.pages.size(), 2u);
    EXPECT_TRUE(pageHas(doc.pages[0], "4.0 Drywall"));
    EXPECT_TRUE(pageHas(doc.pages[0], "4.2 Installation"));
    EXPECT_TRUE(pageHas(doc.pages[1], "4.0 Drywall (cont.)"));
    EXPECT_TRUE(pageHas(doc.pages[1], "4.2 Installation (cont.)"));
    EXPECT_TRUE(pageHas(doc.pages.back(), "14.0 Painting"));
    // The full drywall heading prints exactly once; the exact match in countOf leaves the
    // continued heading out of the count.
    EXPECT_EQ(countOf(doc, "4.0 Drywall"), 1);

    // Both subtrades of the painting trade left out: no heading, no line, the footer stays.
    form->Trades().SelectedInEst = TTradeTrees::FindNode(form->Trades().InEst, 14, 0);
    form->Trades().MoveSelected();
    const report::Document without = printItem(*form);
    EXPECT_EQ(countOf(without, "14.0 Painting"), 0);
    EXPECT_EQ(countOf(without, "Prime shelves"), 0);
    EXPECT_EQ(countOf(without, "Totals For Pantry"), 1);
}

TEST(WorkOrderBody, PairsThePricingDatabaseLacksPrintUnknownHeadings)
{
    ui::RecordingDialogs dialogs;
    fixture::ClaimDescription c = fixture::demoClaim();
    fixture::moveToUnknownTrades(c);
    WorkOrderClaim claim(c);
    auto order = workOrder();
    order->CBTradeOrder->setChecked(true);
    // The material list form is set up the same way as the work order, for the same estimate Id 1.
    TForm_ContMatListPrint list(nullptr, false, 0);
    list.Id = 1;
    list.SetupEstimate();
    // Both prints must put the unknown headings in the same order, so one block of checks runs
    // over each document.
    for (const report::Document& doc : {printItem(*order), printItem(list)}) {
        // A known trade with an unknown subtrade; an unknown trade with no subtrade heading.
        std::vector<std::string> texts;
        for (const report::Page& p : doc.pages)
            for (const std::string& t : pageTexts(p))
                texts.push_back(t);
        // Gives the index of the first exact match, or texts.size() when the text is absent, so a
        // missing heading sorts after everything and makes the ordering checks fail.
        auto at = [&](const std::string& t) { return std::find(texts.begin(), texts.end(), t) - texts.begin(); };
        const auto trim = at("Stain window trim"), fan = at("Replace ceiling fan with light kit");
        ASSERT_LT(std::size_t(fan), texts.size());
        EXPECT_LT(at("14.0 Painting"), at("14.3 - Unknown Subtrade"));
        EXPECT_LT(at("14.3 - Unknown Subtrade"), trim);
        EXPECT_LT(trim, at("23.0 Unknown Trade"));
        EXPECT_LT(at("23.0 Unknown Trade"), fan);
        // Between the unknown trade's heading and the fan line no "23." subtrade heading may
        // appear: an unknown trade prints no subtrade heading at all.
        for (auto i = at("23.0 Unknown Trade") + 1; i < fan; ++i)
            EXPECT_EQ(texts[std::size_t(i)].rfind("23.", 0), std::string::npos) << texts[std::size_t(i)];
        // With the fan line now under trade 23, no electrical heading is expected anywhere.
        EXPECT_EQ(countOf(doc, "12.0 Electrical"), 0);
    }
}

TEST(WorkOrderBody, LineTextsNumbersWallsAndHeaderMeasures)
{
    ui::RecordingDialogs dialogs;
    fixture::ClaimDescription c = fixture::demoClaim();
    fixture::AreaDescription& kitchen = c.estimates.at(0).areas.at(1);
    // Three units of trade 4/1 whose name is too long for one line in the description column.
    fixture::Record wordy = lineItem("Remove and replace the base cabinet run along the east wall with toe kick, "
                                     "end panels, fillers and all hardware",
                                     4, 1, 3);
    // UOMCode 1 with 100 % of the walls gives the "(100.0%)" wall text, while the demo's paint
    // line with UOMCode 3 also shows its height.
    fixture::setField(wordy, "UOMCode", integer(1));
    fixture::setField(wordy, "Walls", number(100));
    kitchen.lineItems.push_back(wordy);
    WorkOrderClaim claim(c);
    auto form = workOrder();
    form->CBWall->setChecked(true);
    const report::Document doc = printItem(*form);
    const report::Page& page = doc.pages.front();
    // The paint line (UOMCode 3) and the long line (UOMCode 1) with their wall texts.
    EXPECT_TRUE(pageContains(page, "(100.0%/8.0')"));
    EXPECT_TRUE(pageContains(page, "(100.0%)"));
    // The long description: number, quantity and unit on its first line, the underscores
    // beside its last.
    const std::vector<report::Recorded> texts = report::recordedTexts(page);
    // A value of -1 means not yet found; the first underscore row after the long line's first row
    // marks its last row.
    double numberY = -1, firstY = -1, lastY = -1;
    for (const report::Recorded& r : texts) {
        if (r.text == "3.0")
            numberY = r.y;
        if (r.text.rfind("Remove and replace", 0) == 0)
            firstY = r.y;
        if (firstY >= 0 && lastY < 0 && r.text == "__________")
            lastY = r.y;
    }
    EXPECT_DOUBLE_EQ(numberY, firstY);
    int lines = 0;
    for (const report::Recorded& r : texts)
        lines += r.y >= firstY && r.y <= lastY && r.x > 2 && r.x < 2.2;
    EXPECT_EQ(lines, 3) << report::describePage(page);
    // The wall text is added after the last wrapped line of the description.
    EXPECT_TRUE(pageHas(page, "fillers and all hardware (100.0%)"));

    // The roof's squares beside their label, and the kitchen's pair of windows.
    int squaresLines = 0;
    // Looks for the roof's squares value and counts the "Total Squares:" labels on the same row to
    // its left; exactly one must be found.
    for (const report::Page& p : doc.pages)
        for (const report::Recorded& value : report::recordedTexts(p))
            if (value.text == "11.75 SQ (10.68 with 10.00% waste)")
                for (const report::Recorded& label : report::recordedTexts(p))
                    squaresLines += label.text == "Total Squares:" && label.y == value.y && label.x < value.x;
    EXPECT_EQ(squaresLines, 1);
    EXPECT_TRUE(pageContains(page, "2 @ 3' x 4' (Sill Height: 3' )"));
}

// The demo's front elevation: a 36 ft by 18 ft wall of 648 SF less its 3 ft by 6 ft 8 in
// door of 20 SF is the 628 SF total; the chimney takes 0.12 square off the roof.
TEST(WorkOrderBody, DeductedSectionsSayWhatTheyTakeOff)
{
    ui::RecordingDialogs dialogs;
    WorkOrderClaim claim;
    auto form = workOrder();
    const report::Document doc = printItem(*form);
    EXPECT_TRUE(dialogs.messages.empty());
    // Each label with the text beside it on its line.
    std::vector<std::pair<std::string, std::string>> lines;
    for (const report::Page& p : doc.pages) {
        const std::vector<report::Recorded> texts = report::recordedTexts(p);
        // A text is paired with the one after it when both sit on the same row and the second lies
        // further right, which gives each label its value.
        for (std::size_t i = 0; i + 1 < texts.size(); ++i)
            if (texts[i + 1].y == texts[i].y && texts[i + 1].x > texts[i].x)
                lines.emplace_back(texts[i].text, texts[i + 1].text);
    }
    // Returns the first value printed beside the label, or "<no label>" when the label never
    // prints.
    const auto beside = [&](const std::string& label) {
        for (const auto& [l, value] : lines)
            if (l == label)
                return value;
        return std::string("<no label>");
    };
    EXPECT_EQ(beside("Front wall:"), "648.00 SF  (Rectangle: 36' x 18' )");
    EXPECT_EQ(beside("Front door (DEDUCT):"), "-20.00 SF  (Opening: 3' x 6' 8.0\" )");
    EXPECT_EQ(beside("Total Wall SQFT:"), "628.00 SF");
    // The roof of 36 ft by 30 ft is 1080 SF, which is 10.80 squares; the 4 ft by 3 ft chimney is
    // 12 SF, which is 0.12 square.
    EXPECT_EQ(beside("Main roof:"), "10.80 SQ  (Rectangle: 36' x 30' )");
    EXPECT_EQ(beside("Chimney (DEDUCT):"), "-0.12 SQ  (Rectangle: 4' x 3' )");
    // A deducted section prints only under its "(DEDUCT)" label, never under its plain name.
    EXPECT_EQ(beside("Chimney:"), "<no label>");
}

TEST(WorkOrderBody, WarningsForAHeaderOrNotesTallerThanAPage)
{
    std::string many;
    // Eighty lines of note are more than one page can hold, both for one line item and for an area
    // header.
    for (int i = 0; i < 80; ++i)
        many += "Line " + std::to_string(i + 1) + " of a long note.\r\n";
    // Only three wall lines are used, so the warnings come from the notes and not from the number
    // of lines.
    fixture::ClaimDescription c = longClaim(3);
    fixture::AreaDescription& wall = c.estimates.at(0).areas.at(2);
    fixture::setField(wall.lineItems.front(), "notes", fixture::blob(many));
    fixture::setField(wall.lineItems.front(), "PrintNotes", logical(true));
    // The pantry's area notes make its header taller than a page, which brings the
    // condensed-header warning naming the area's full path.
    fixture::setField(c.estimates.at(0).areas.at(3).values, "notes", fixture::blob(many));
    ui::RecordingDialogs dialogs;
    WorkOrderClaim claim(c);
    auto form = workOrder();
    const report::Document doc = printItem(*form);
    std::vector<std::string> texts;
    for (const auto& m : dialogs.messages)
        texts.push_back(m.text);
    // The warnings come in print order: the wall's item note comes before the pantry's header.
    EXPECT_EQ(texts, (std::vector<std::string>{"Notes on a single item too long, truncated.",
                                               "Header Larger Than Printable Area, Printing Condensed Header.\n"
                                               "Area: Main Floor : Kitchen : Pantry"}));
    EXPECT_EQ(countOf(doc, "Main Floor : Kitchen : Pantry"), 1);   // the condensed header
}

TEST(AreaDimensionText, SectionAndShapeTextsOfTheWorkOrder)
{
    using namespace estimateprint;
    const DimensionWording w = WorkOrderDimensionWording();
    // Every section carries 21 squares and 420 wall SF, so the shape texts below must show "21.00
    // SQ" or "420.00 SF".
    auto section = [](int type, std::array<double, 5> m, bool vaulted = false) {
        SectionMeasures s;
        s.type = type;
        s.m = m;
        s.vaulted = vaulted;
        s.roofingSquares = 21;
        s.wallSqft = 420;
        return s;
    };
    const struct {
        SectionMeasures s;
        int line;
        std::string text;
    } rooms[] = {
        {section(100, {14, 12, 8, 10, 6}, true), 1, "14' x 12' x 8' - (10' High At 6' )"},
        {section(100, {14, 12, 8}), 1, "14' x 12' x 8'"},
        {section(102, {3, 6.5, 0.5, 3, 6.5}), 1, "3' x 6' 6.0\" x 0' 6.0\""},
        {section(102, {3, 6.5, 0.5, 3, 6.5}), 2, "3' x 6' 6.0\""},
        {section(103, {2, 3, 4, 3}), 1, "2 @ 3' x 4' (Sill Height: 3' )"},
        {section(103, {1, 3, 4, 3}), 1, "3' x 4' (Sill Height: 3' )"},
        {section(104, {3, 2.5, 6.5}), 1, "3 @ 2' 6.0\" x 6' 6.0\""},
        {section(105, {6, 4}), 1, "6' x 4'"},
        {section(106, {6, 4, 2}), 1, "6' x 2' x 4'"},
        {section(107, {0, 96, 0, 0, 0}), 1, "96.0 Wall SF"},
        {section(101, {0, 10, 8}), 1, ""},
        {section(108, {10, 10, 8}), 1, ""},
    };
    for (const auto& r : rooms)
        EXPECT_EQ(AreaDimensionText(r.s, r.line, w), r.text) << r.text;
    const struct {
        int type;
        bool elevation;
        std::string text;
    } shapes[] = {
        {1, false, "21.00 SQ  (Rectangle: 50' x 42' )"},
        {1, true, "420.00 SF  (Rectangle: 50' x 42' )"},
        {3, false, "21.00 SQ  (Trapezoid: 50' and 42' Bases,10' High)"},
        {7, false, "21.00 SQ  (Ground: 50' Run, 42' Rise, 10' Eave, 5' Length)"},
        {12, true, "420.00 SF  (Opening: 50' x 42' )"},
        {9, false, ""},   // no silo on the work order
        {0, false, ""},
    };
    // The elevation flag chooses between the wall square feet and the roof squares as the shape
    // text's figure; types 9 and 0 give empty text.
    for (const auto& s : shapes)
        EXPECT_EQ(ElevationDimensionText(section(s.type, {50, 42, 10, 5}), s.elevation, w).shape, s.text) << s.text;
    // The work order's wording limits a dimension text to 80 characters.
    EXPECT_EQ(w.lineLimit, 80u);
}

// --- Material list -------------------------------------------------------------------------

TEST(MaterialListPrint, RecordsMergeOnlyNeighboursAndDropLabourOnlyRuns)
{
    std::array<std::string, 10> scopes;
    scopes[2] = "Replace";
    // The scope word at index 2 is cut from the start of the name, leaving its leading space. A
    // name that does not start with it is left as is, and so is any name when the index falls past
    // the array's ten scopes.
    EXPECT_EQ(docprints::NameWithoutScope("Replace 1/2\" drywall", 2, scopes), " 1/2\" drywall");
    EXPECT_EQ(docprints::NameWithoutScope("Hang drywall", 2, scopes), "Hang drywall");
    EXPECT_EQ(docprints::NameWithoutScope("Replace drywall", 10, scopes), "Replace drywall");

    // Each record's Area is set to its sequence, so after merging, Area shows which sequences were
    // joined.
    auto rec = [](int unique, int trade, int sub, int seq, double qty, double material = 0.5) {
        TMatLstRepair r;
        r.Unique = unique;
        r.Name = "Item " + std::to_string(unique);
        r.Area = std::to_string(seq);
        r.UCTotal = 1.5;
        r.UCMaterial = material;
        r.Trade = trade;
        r.Subtrade = sub;
        r.Sequence = seq;
        r.Quantity = qty;
        return r;
    };
    std::vector<TMatLstRepair> lines = {rec(7, 4, 2, 3, 1), rec(5, 4, 2, 0, 2.5), rec(5, 4, 2, 1, 1.5),
                                        rec(6, 4, 2, 2, 4),  rec(5, 4, 2, 4, 2),   rec(9, 14, 1, 5, 3, 0),
                                        rec(8, 1, 1, 6, 1)};
    // After sorting, records run by trade, subtrade and then sequence: trade 1 comes first, then
    // the drywall sequences 0 to 4, and the painting line last.
    docprints::SortMaterials(lines);
    // Only neighbouring records with the same Unique merge: 2.5 and 1.5 make 4. Item 9, with no
    // material cost, is dropped.
    const std::vector<TMatLstRepair> merged = docprints::MergeMaterials(lines);
    std::vector<std::pair<int, double>> got;
    for (const TMatLstRepair& m : merged)
        got.emplace_back(m.Unique, m.Quantity);
    // Items 5 at sequences 0 and 1 merge; 5 again after 6 and 7 stands alone; the labour-only
    // item 9 is dropped.
    EXPECT_EQ(got, (std::vector<std::pair<int, double>>{{8, 1}, {5, 4}, {6, 4}, {7, 1}, {5, 2}}));
    // The merged Areas are joined with a ";" after each one.
    EXPECT_EQ(merged[1].Area, "0;1;");
}

TEST(MaterialListPrint, TheListingByTradeWithBreaksAndExclusions)
{
    ui::RecordingDialogs dialogs;
    // Thirty wall lines are enough to push the listing onto a second page.
    fixture::ClaimDescription c = longClaim(30);
    fixture::AreaDescription& wall = c.estimates.at(0).areas.at(2);
    // A quantity of 2.6 is expected to print as the whole number 3 on the first panel's row.
    fixture::setField(wall.lineItems.at(0), "Quantity", number(2.6));
    fixture::setField(wall.lineItems.at(1), "name",
                      text("Hang moisture-resistant drywall behind the sink base and dishwasher opening "
                           "with corner bead, three coats sanded smooth"));
    // A line with no material cost gives no material, so "Hang drywall panel 3" must not be
    // listed.
    fixture::setField(wall.lineItems.at(2), "UCMaterial", number(0));   // labour only
    WorkOrderClaim claim(c);
    TForm_ContMatListPrint form(nullptr, false, 0);
    form.Id = 1;
    form.SetupEstimate();
    const report::Document doc = printItem(form);
    ASSERT_GE(doc.pages.size(), 2u);
    EXPECT_TRUE(pageHas(doc.pages[0], "MATERIAL LISTING - Trade Order"));
    EXPECT_TRUE(pageHas(doc.pages[1], "MATERIAL LISTING - Trade Order (Continued)"));
    EXPECT_TRUE(pageHas(doc.pages[1], "4.0 Drywall (cont.)"));
    EXPECT_TRUE(pageHas(doc.pages[1], "4.2 Installation (cont.)"));
    EXPECT_TRUE(pageHas(doc.pages[0], "Material Listing/" + GetVersionText()));
    EXPECT_EQ(countOf(doc, "Hang drywall panel 3"), 0);
    // 2.6 prints 3; the wrapped name's quantity on its last line.
    const std::vector<report::Recorded> texts = report::recordedTexts(doc.pages[0]);
    // A value of -1 means not found. sfAfterName holds the row where the wrapped name's quantity
    // of 10 shares the row of its last text.
    double threeY = -1, nameY = -1, panelY = -1, sfAfterName = -1;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (texts[i].text == "Hang drywall panel 1")
            panelY = texts[i].y;
        if (texts[i].text == "3" && texts[i].y == panelY)
            threeY = texts[i].y;
        if (texts[i].text.find("opening") != std::string::npos || texts[i].text.find("smooth") != std::string::npos)
            nameY = texts[i].y;
        if (texts[i].text == "10" && nameY >= 0 && texts[i].y == nameY)
            sfAfterName = texts[i].y;
    }
    EXPECT_GE(threeY, 0);
    EXPECT_GE(sfAfterName, 0);
    // Quantities print as whole numbers, so "3.0" must not appear.
    EXPECT_FALSE(pageHas(doc.pages[0], "3.0"));

    // Each trade on a page of its own; an excluded subtrade prints nothing.
    form.CBMatLstPgBrk->setChecked(true);
    const report::Document broken = printItem(form);
    EXPECT_TRUE(pageHas(broken.pages.back(), "14.0 Painting"));
    EXPECT_TRUE(pageHas(broken.pages.back(), "MATERIAL LISTING - Trade Order (Continued)"));
    form.Trades().SelectedInEst = TTradeTrees::FindNode(form.Trades().InEst, 14, 1);
    form.TradePanel->SpeedButton1Click();
    EXPECT_EQ(form.ExcludedCount, 2);
    const report::Document excluded = printItem(form);
    // Excluding 14/1, the pantry's only painting subtrade, removes both the heading and its line
    // from the listing.
    EXPECT_EQ(countOf(excluded, "14.0 Painting"), 0);
    EXPECT_EQ(countOf(excluded, "Prime shelves"), 0);
}

TEST(MaterialListPrint, NoMaterialsPrintsTheHeadingsOnly)
{
    fixture::ClaimDescription c = longClaim(1);
    // With no material cost anywhere there are no material records, and no trade is offered for
    // exclusion.
    for (fixture::AreaDescription& a : c.estimates.at(0).areas)
        for (fixture::Record& r : a.lineItems)
            fixture::setField(r, "UCMaterial", number(0));
    ui::RecordingDialogs dialogs;
    WorkOrderClaim claim(c, "Est_Print_Shading=4\r\n");
    TForm_ContMatListPrint form(nullptr, false, 0);
    form.Id = 1;
    form.SetupEstimate();
    EXPECT_TRUE(form.MaterialRecords.empty());
    EXPECT_TRUE(form.Trades().InEst.empty());
    // The shading follows the preference once the item is shown.
    form.FormShow();
    EXPECT_EQ(form.RGShading->ItemIndex(), 4);
    const report::Document doc = printItem(form);
    ASSERT_EQ(doc.pages.size(), 1u);
    const std::vector<std::string> texts = pageTexts(doc.pages[0]);
    const auto title = std::find(texts.begin(), texts.end(), "MATERIAL LISTING - Trade Order");
    ASSERT_NE(title, texts.end());
    // After the title come a blank text and the column headings, and no material row.
    EXPECT_EQ(std::vector<std::string>(title, title + 11),
              (std::vector<std::string>{"MATERIAL LISTING - Trade Order", " ", "Estimated", "Amount", "Date", "Date",
                                        "Description", "Amount", "Ordered", "Ordered", "Delivered"}));
    EXPECT_FALSE(pageContains(doc.pages[0], "Drywall"));
}

// The listing's table ends under the right edge of the page header's box on Letter and on A4
// printed to its edge: the description column gives way on the narrower paper.
TEST(MaterialListPrint, TheTableEndsUnderTheHeaderBoxOnLetterAndA4)
{
    ui::RecordingDialogs dialogs;
    WorkOrderClaim claim(longClaim(30));
    TForm_ContMatListPrint form(nullptr, false, 0);
    form.Id = 1;
    form.SetupEstimate();
    for (const double width : {8.5, 8.27}) {
        SCOPED_TRACE(width);
        report::JobSettings paper;
        paper.pageWidthIn = width;
        paper.pageHeightIn = width == 8.5 ? 11 : 11.69;
        // With every waste set to 0 the page is printed to its edge, so only the layout's own
        // margin keeps the table in.
        paper.leftWaste = paper.topWaste = paper.rightWaste = paper.bottomWaste = 0;
        const report::Document doc = printItem(form, paper);
        ASSERT_FALSE(doc.pages.empty());
        for (const report::Page& page : doc.pages) {
            double rightmost = 0;
            for (const report::Recorded& r : report::recordPage(page)) {
                if (r.kind != report::Recorded::Kind::Text && r.kind != report::Recorded::Kind::Line)
                    continue;
                // No text or line may pass half an inch inside the right edge: 8.0 inches on
                // Letter and 7.77 on A4.
                EXPECT_LE(std::max(r.x, r.x2), width - 0.5 + 1e-6) << r.describe();
                // Vertical lines mark the table's edges, and the rightmost one must sit exactly on
                // that half-inch margin.
                if (r.kind == report::Recorded::Kind::Line && r.x == r.x2)
                    rightmost = std::max(rightmost, r.x);
            }
            EXPECT_NEAR(rightmost, width - 0.5, 1e-6);
        }
    }
}

// On pages too short for the sign-off and the box above it, the box rows stop and the
// sign-off still prints once.
TEST(WorkOrderBody, APageTooSmallForTheSignOffEnds)
{
    // At 3 and 5 inches the page is too short for the sign-off together with the box above it.
    for (const double height : {3.0, 5.0}) {
        SCOPED_TRACE(height);
        ui::RecordingDialogs dialogs;
        WorkOrderClaim claim(fixture::demoClaim(), "SOff-Memo1=Work completed as listed.\r\n");
        auto form = workOrder();
        form->CBWrkOrdSignOff->setChecked(true);
        report::JobSettings small;
        small.pageHeightIn = height;
        const report::Document doc = printItem(*form, small);
        // Fewer than 200 pages shows the print does not keep adding new pages without ever ending.
        EXPECT_LT(doc.pages.size(), 200u);
        EXPECT_EQ(countOf(doc, "Work completed as listed."), 1);
    }
}

TEST(WorkOrderBody, TheSignOffClosesTheLastPageInArialWithTheHeaderShade)
{
    ui::RecordingDialogs dialogs;
    // The memo and the caption under the signature line come from the user preference text of the
    // mounted claim.
    WorkOrderClaim claim(fixture::demoClaim(), "SOff-Memo1=Work completed as listed.\r\nSOff-Line1=Owner\r\n");
    auto form = workOrder();
    form->CBWrkOrdSignOff->setChecked(true);
    form->RGShading->SetItemIndex(4);
    const report::Document doc = printItem(*form);
    const report::Page& last = doc.pages.back();
    bool memo = false, caption = false, contact = false, shaded = false;
    for (const report::Recorded& r : report::recordPage(last)) {
        if (r.text == "Work completed as listed.")
            memo = r.font.name == "Arial" && r.font.sizePt == 10 && r.font.bold;   // the footer's font 4
        if (r.text == "Owner")
            caption = r.font.name == "Arial" && r.font.sizePt == 8;
        if (r.text == "Chris Okafor")
            contact = r.font.name == "Arial" && r.font.sizePt == 10 && !r.font.bold;
        if (r.kind == report::Recorded::Kind::FillRect && r.brush.color == 0xCCCCCC)
            shaded = true;   // 20 % grey
    }
    EXPECT_TRUE(memo) << report::describePage(last);
    EXPECT_TRUE(caption);
    EXPECT_TRUE(contact);
    EXPECT_TRUE(shaded);
    // The header shade is 20, the percentage behind the 0xCCCCCC grey found on the last page.
    EXPECT_EQ(TForm_ContWrkOrdPrint::HeaderShade, 20);
}

TEST(AreaDimensionText, TheLeaderAndLongTextsStopAtTheirCellsEdge)
{
    report::JobSettings letter;
    // The report uses Letter settings, so the tab widths below are measured in inches on that
    // page.
    report::TBaseReport r(letter);
    r.SetFont("Arial", 10);
    // Tab 1 starts at 2.9 inches, and kRest takes the rest of the line.
    estimateprint::ApplyTabSet(r, {{2.9, report::Justify::Left, 1, 2, false}, {estimateprint::kRest}}, 0);
    // LeaderCell pads the label with dots until the next dot would pass the tab's text width: the
    // cell fits, but one more "." does not.
    const std::string cell = estimateprint::LeaderCell(r, "Windows");
    EXPECT_EQ(cell.rfind("Windows ...", 0), 0u);
    // The leader is cut short: it is shorter than the full kDotLeader plus the seven letters of
    // "Windows".
    EXPECT_LT(cell.size(), estimateprint::kDotLeader.size() + 7);
    EXPECT_LE(r.TextWidth(cell), r.TabTextEnd(1) - r.TabTextStart(1));
    EXPECT_GT(r.TextWidth(cell + "."), r.TabTextEnd(1) - r.TabTextStart(1));
    // Text that already fits its tab is returned unchanged, and so is text for a tab index past
    // the last tab.
    EXPECT_EQ(estimateprint::FitToTab(r, "Short", 2), "Short");
    EXPECT_EQ(estimateprint::FitToTab(r, "Past the last tab", 3), "Past the last tab");
}
