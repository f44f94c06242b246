/*
 * Checks how TForm_ContEstPrint prints footers and headers, gets ready for an item and gives it
 * back, is built by the factory, and words its options and grid tabs. Most tests build an
 * EstimateClaim fixture and make the form with setUp, using an estimate id. They bracket printing
 * with BeginItem and EndItem. They choose each page's kind through the global EstimatePageKind
 * before the break that ends the page. The texts recorded on each page are then searched for
 * footer labels and form ids.
 */
#include "EstimateClaim.h"

#include "contractorprint/ContEstPrint.h"
#include "datastore/Misc_Funcs.h"
#include "driver/PrintFormFactory.h"
#include "platform/db/DbError.h"
#include "platform/ui/RecordingDialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QRadioButton>

#include <gtest/gtest.h>

using estimatetest::EstimateClaim;
using estimatetest::footerLabel;
using contractorprint::EstimatePageKind;

namespace {

// The argument is the estimate id. Here 1 is the building estimate and 2 the contents one.
const auto setUp = &estimatetest::optionsForm<TForm_ContEstPrint>;

// The footer's left text, form id and version ("" when the page has no footer).
std::string footerFormId(const report::Page& page)
{
    // Takes the first text below y 10 that ends in the version text and is longer than it, then
    // strips the version. A page without that footer text gives "".
    for (const report::Recorded& r : report::recordedTexts(page))
        if (r.y > 10.0 && r.text.size() > GetVersionText().size() &&
            r.text.compare(r.text.size() - GetVersionText().size(), std::string::npos, GetVersionText()) == 0)
            return r.text.substr(0, r.text.size() - GetVersionText().size());
    return "";
}

bool pageMentions(const report::Page& page, const std::string& part)
{
    // Plain substring search over every text recorded on the page.
    for (const report::Recorded& r : report::recordedTexts(page))
        if (r.text.find(part) != std::string::npos)
            return true;
    return false;
}

// Pages of the given kinds, one after another, each footed by the form.
report::Document printKinds(TForm_ContEstPrint& f, const std::vector<int>& kinds,
                            const std::function<void(std::size_t)>& before = {})
{
    report::ReportJob job;
    job.OnPrintFooter = [&](report::TBaseReport& r) { f.PrintFooter(r); };
    // Prints nothing of its own. Each page only sets the page kind, so each page's footer is all
    // that appears on it.
    job.OnPrint = [&](report::TBaseReport& r) {
        for (std::size_t i = 0; i < kinds.size(); ++i) {
            // Runs first, so a test can change counters or prefixes before the kind for page i is
            // set.
            if (before)
                before(i);
            // The footer of page i reads the kind set while page i is current, which is why the
            // kind must be set before the NewPage that ends the page.
            EstimatePageKind = std::uint8_t(kinds[i]);
            // No break after the last kind, so the document has exactly one page per kind.
            if (i + 1 < kinds.size())
                r.NewPage();
        }
    };
    return job.run();
}

}  // namespace

TEST(ContEstForm, EveryPageKindPrintsItsLabelCounterAndFormId)
{
    ui::RecordingDialogs dialogs;
    EstimateClaim claim;
    auto f = setUp(1);
    f->BeginItem();
    // 11 and 12 share one counter; 5 and 8 both read "B." on counters of their own; 7 and the
    // kinds past 12 have no footer.
    const report::Document doc = printKinds(*f, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 11, 12, 8, 13, 14});
    f->EndItem();
    struct Expect {
        const char* label;
        const char* formId;
    };
    // Kinds 2 and 10 share the body counter: kind 2 prints Page 1, and kind 10 later prints Page 2
    // with the CEST form id. Kind 0 has a form id but no label.
    const Expect expected[] = {
        {"", "Form EST-1/"},           {"Cover Page", "Form EST-1/"},  {"Page: 1", "Form EST-1/"},
        {"Total Page", "Form EST-1/"}, {"Page: A.1", "Form Add'l Items-1/"},
        {"Page: B.1", "Form EST-1/"},  {"Page: D.1", "Form EST-1/"},   {"", ""},
        {"Page: B.1", "Form EST-1/"},  {"Page: E.1", "Form EST-1/"},   {"Page: 2", "Form CEST-1/"},
        {"Page: 1", "EST. Summary/"},  {"Page: 2", "EST. Summary/"},   {"Page: 3", "EST. Dimen. Summary/"},
        {"Page: B.2", "Form EST-1/"},  {"", ""},                       {"", ""},
    };
    // One page per listed kind; a missing or extra page would misalign every later check.
    ASSERT_EQ(doc.pages.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(footerLabel(doc.pages[i]), expected[i].label);
        EXPECT_EQ(footerFormId(doc.pages[i]), expected[i].formId);
    }
    EXPECT_TRUE(dialogs.messages.empty());
}

// For a contents estimate, the total page kind is labelled "Summary" rather than "Total Page".
TEST(ContEstForm, ContentsCallTheirTotalPageSummary)
{
    ui::RecordingDialogs dialogs;
    EstimateClaim claim;
    auto f = setUp(2);
    f->BeginItem();
    const report::Document doc = printKinds(*f, {3});
    f->EndItem();
    EXPECT_EQ(footerLabel(doc.pages.at(0)), "Summary");
}

TEST(ContEstForm, PageBreakAreasNumbersBodyPagesPerArea)
{
    ui::RecordingDialogs dialogs;
    EstimateClaim claim;
    auto f = setUp(1);
    // Checking Page Break Areas asks a question, and answering Yes switches the format to Formal.
    dialogs.answers = {ui::Answer::Yes};
    f->CBBreak->setChecked(true);
    ASSERT_EQ(f->RGFormat->ItemIndex(), 1);
    f->BeginItem();
    // The area header starts each area's pages again at 1.
    const int prefixes[] = {3, 3, 4, 4};
    // The label reads prefix.number. Before the third page the counter goes back to 1 and the
    // prefix becomes 4, giving 3.1, 3.2 and then 4.1.
    const report::Document doc = printKinds(*f, {2, 2, 2, 4}, [&](std::size_t i) {
        if (i == 2)
            f->BodyPageNo() = 1;
        f->PagePrefix = prefixes[i];
    });
    f->EndItem();
    ASSERT_EQ(doc.pages.size(), 4u);
    EXPECT_EQ(footerLabel(doc.pages[0]), "Page: 3.1");
    EXPECT_EQ(footerLabel(doc.pages[1]), "Page: 3.2");
    EXPECT_EQ(footerLabel(doc.pages[2]), "Page: 4.1");
    EXPECT_EQ(footerLabel(doc.pages[3]), "Page: A.1");   // appendices keep their own labels
}

TEST(ContEstForm, TheCoverPageIsFollowedByKindZeroAndOnlyItTakesTheCustomHeader)
{
    ui::RecordingDialogs dialogs;
    // Second argument is the user-preference text; Header-Choice=2 selects the header style
    // checked below.
    EstimateClaim claim(fixture::demoClaim(), "Header-Choice=2\r\n");
    auto f = setUp(1);
    f->CBCover->setChecked(true);
    f->CBTPage->setChecked(true);   // something follows the cover
    f->BeginItem();
    // With the cover checked, BeginItem starts on kind 1.
    EXPECT_EQ(EstimatePageKind, 1);
    report::ReportJob job;
    job.OnPrintHeader = [&](report::TBaseReport& r) { f->PrintHeader(r); };
    job.OnPrintFooter = [&](report::TBaseReport& r) { f->PrintFooter(r); };
    job.OnPrint = [&](report::TBaseReport& r) {
        // Two breaks give three pages: the cover and the two after it.
        r.NewPage();
        r.NewPage();
    };
    const report::Document doc = job.run();
    f->EndItem();
    ASSERT_EQ(doc.pages.size(), 3u);
    EXPECT_EQ(footerLabel(doc.pages[0]), "Cover Page");
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(footerFormId(doc.pages[i]), "Form EST-1/");
        // Header-Choice 2 puts no header of its own on the cover; the claim header elsewhere.
        EXPECT_EQ(pageMentions(doc.pages[i], "CL-2024-0117"), i != 0);
    }
    // The page after the cover prints as kind 0: it has the form id but no label.
    EXPECT_EQ(footerLabel(doc.pages[1]), "");
}

TEST(ContEstForm, ThePrintedItemKeepsItsMarginsAndGivesTheTablesBack)
{
    ui::RecordingDialogs dialogs;
    EstimateClaim claim;
    auto f = setUp(1);
    // Moves the cursor off the item's record. The UniqueTransaction check then shows that
    // BeginItem brings it back to record 1.
    claim.estimate.Last();
    double left = 0, right = 0, bottom = 0;
    report::ReportJob job;
    job.OnPrintHeader = [&](report::TBaseReport& r) {
        f->PrintHeader(r);
        left = r.MarginLeft();
        right = r.MarginRight();
        bottom = r.MarginBottom();
    };
    job.OnPrintFooter = [&](report::TBaseReport& r) { f->PrintFooter(r); };
    job.OnPrint = [&](report::TBaseReport& r) { f->PrintBody(r); };
    f->BeginItem();
    EXPECT_EQ(claim.estimate.FieldByName("UniqueTransaction").AsInteger(), 1);
    const report::Document doc = job.run();
    f->EndItem();
    EXPECT_DOUBLE_EQ(left, 0.5);
    EXPECT_DOUBLE_EQ(right, 0.5);
    EXPECT_DOUBLE_EQ(bottom, 0.5 + 0.3);   // the claim header keeps 0.3 for its footer
    // After EndItem, the global tables are released and the tables the item opened are closed.
    EXPECT_EQ(estimate::AreasTable, nullptr);
    EXPECT_FALSE(claim.repairs.Active());
    EXPECT_FALSE(f->RoofTable->Active());
    EXPECT_EQ(estimate::EstimateTotals, nullptr);
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST(ContEstForm, AnEstimateThatIsGoneEndsTheItemWithItsId)
{
    ui::RecordingDialogs dialogs;
    EstimateClaim claim;
    auto f = setUp(1);
    f->Id = 77;
    // A missing estimate throws, and first shows one error dialog that names the id.
    EXPECT_THROW(f->BeginItem(), db::EDatabaseError);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_NE(dialogs.messages[0].text.find("77"), std::string::npos);
    EXPECT_EQ(dialogs.messages[0].icon, ui::Icon::Error);

    // A form built directly, without setUp, fails the same way in SetupOptions.
    auto g = std::make_unique<TForm_ContEstPrint>(nullptr, false, 0);
    g->Id = 78;
    EXPECT_THROW(g->SetupOptions(), db::EDatabaseError);
    EXPECT_NE(dialogs.messages.back().text.find("78"), std::string::npos);
}

TEST(ContEstForm, TheFactoryMakesTheFormForBuildingContentsAndAps)
{
    ui::RecordingDialogs dialogs;
    EstimateClaim claim;
    // Pairs of source kind and id. Kind 23 is the contents estimate and kinds 22 and 24 are read
    // as building.
    const std::pair<int, int> kinds[] = {{22, 1}, {23, 2}, {24, 3}};
    for (const auto& [kind, id] : kinds) {
        SCOPED_TRACE(kind);
        TSourceIdent ident;
        ident.Kind = kind;
        ident.Id = id;
        std::unique_ptr<TForm_QUEPrint> form = CreatePrintForm(&ident);
        auto* estimate = dynamic_cast<TForm_ContEstPrint*>(form.get());
        ASSERT_NE(estimate, nullptr);
        EXPECT_EQ(form->objectName(), "Form_ContEstPrint");
        EXPECT_EQ(form->windowTitle(), "Contractor Estimate Printing Options");
        EXPECT_EQ(form->Id, id);
        EXPECT_EQ(form->Kind, kind);
        EXPECT_EQ(estimate->IsContents(), kind == 23);
        EXPECT_EQ(estimate->EDB->text().toStdString(), kind == 23 ? "Contents" : "Building");
    }
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST(ContEstForm, SetupWordsTheOptionsForContents)
{
    ui::RecordingDialogs dialogs;
    EstimateClaim claim;
    auto building = setUp(1);
    EXPECT_EQ(building->CBTPage->text(), "Formal Total Page");
    EXPECT_TRUE(building->CBUOMs->isEnabled() && building->CBUOMs->isChecked());
    EXPECT_EQ(building->ReportFontName, "Arial");
    EXPECT_TRUE(building->Cop_Cost->isChecked());
    ASSERT_GE(building->LUCB->count(), 2);   // the empty entry, then the claim's diagrams
    EXPECT_EQ(building->LUCB->itemText(0), "");
    EXPECT_EQ(building->LUCB->itemText(1), "Kitchen floor plan");

    auto contents = setUp(2);
    EXPECT_EQ(contents->CBTPage->text(), "Inventory Summary");
    EXPECT_EQ(contents->CBLessTrades->text(), "Salvage Report");
    EXPECT_EQ(contents->CBWall->text(), "Mark Non-taxable Items");
    EXPECT_EQ(contents->CBTrades->text(), "Category Breakdown");
    // These controls have nothing to act on for contents, so they are disabled.
    for (QWidget* off : std::initializer_list<QWidget*>{contents->CBUOMs, contents->CBMain, contents->CBNum,
                                                        contents->CBCSI, contents->CBELM, contents->CBAddons,
                                                        contents->CBLessTrades, contents->CBAreaDimSum})
        EXPECT_FALSE(off->isEnabled()) << off->objectName().toStdString();
    // CBNum stays checked even though it is disabled, so contents always get item numbers.
    EXPECT_TRUE(contents->CBNum->isChecked());
    EXPECT_FALSE(contents->CBUOMs->isChecked());
    EXPECT_TRUE(contents->CBInfo->isHidden() && contents->LUCB->isHidden());
    // Changing the format keeps the columns contents have no cells for switched off.
    contents->RGFormat->SetItemIndex(2);
    contents->RGFormat->SetItemIndex(0);
    EXPECT_FALSE(contents->CBELM->isEnabled());
    EXPECT_FALSE(contents->CBNum->isEnabled());
}

TEST(ContEstForm, TheTabSetsLayTheGridColumnsOutAsData)
{
    using namespace contractorprint;
    const double W = 7.5;
    // Width of each placed tab, with the set placed from 0.5 across the width W.
    auto widths = [&](const estimateprint::TabSetSpec& set) {
        std::vector<double> out;
        for (const estimateprint::PlacedTab& p : estimateprint::PlaceTabs(set, 0.5, W))
            out.push_back(p.spec.width);
        return out;
    };
    ContColumns all{true, true, true, true, true};
    // Item number, quantity, unit, description, unit cost, marker, L/M/E, estimate, trade code.
    const std::vector<double> line = widths(GridTabs(kSetLineItem, false, all));
    ASSERT_EQ(line.size(), 11u);
    // The description takes whatever the fixed columns leave: 7.5 - 6.375 = 1.125.
    EXPECT_NEAR(line[3], W - (0.425 + 1.05 + 0.85 + 0.15 + 2.55 + 0.85 + 0.5), 1e-9);
    // The totals set starts at the description, with the left line there and the right at the end.
    const estimateprint::TabSetSpec totals = GridTabs(kSetTotals, false, all);
    ASSERT_EQ(totals.size(), 8u);
    EXPECT_EQ(totals.front().box, report::BOXLINELEFT);
    EXPECT_EQ(totals.front().justify, report::Justify::Right);
    EXPECT_EQ(totals.back().box, report::BOXLINERIGHT);
    EXPECT_TRUE(totals.front().shaded);
    // A default ContColumns turns the optional columns off, leaving only description, unit cost
    // and estimate.
    ContColumns plain;
    const estimateprint::TabSetSpec bare = GridTabs(kSetTotals, false, plain);
    ASSERT_EQ(bare.size(), 3u);   // description, unit cost, estimate
    EXPECT_EQ(bare.back().box, report::BOXLINERIGHT);
    // Contents: the split description of set 11 and quantity and unit in the totals set.
    const std::vector<double> split = widths(GridTabs(kSetContentsDetail, true, plain));
    ASSERT_EQ(split.size(), 8u);
    // The split contents description gets the remainder: 7.5 - 3.8 = 3.7.
    EXPECT_NEAR(split[3], W - (0.35 + 0.75 + 0.75 + 0.35 + 0.75 + 0.85), 1e-9);
    // The contents totals set adds quantity and unit to the three bare columns.
    EXPECT_EQ(GridTabs(kSetTotals, true, plain).size(), 5u);
}

TEST(ContEstForm, TheSimplifiedFooterNamesTheInsuredDateAndPage)
{
    ui::RecordingDialogs dialogs;
    EstimateClaim claim;
    auto f = setUp(1);
    // Format 2 is the simplified format, which also switches the report font to Times Roman.
    f->RGFormat->SetItemIndex(2);
    // The date is the one every header prints, even on a German desktop.
    const QLocale desktop;
    // The default locale becomes German only while printing, and the desktop default is restored
    // afterwards, so the date format checked below cannot come from the locale.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    f->BeginItem();
    const report::Document doc = printKinds(*f, {10, 4});   // whatever the kind
    f->EndItem();
    QLocale::setDefault(desktop);
    const QDate today = QDate::currentDate();
    ASSERT_EQ(doc.pages.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        std::vector<std::string> footer;
        for (const report::Recorded& r : report::recordedTexts(doc.pages[i])) {
            EXPECT_EQ(r.font.name, "Times Roman");
            // Every footer text sits on one line at y 10.6.
            EXPECT_NEAR(r.y, 11 - 0.5 + 0.1, 1e-6);
            footer.push_back(r.text);
        }
        ASSERT_EQ(footer.size(), 3u);
        EXPECT_EQ(footer[0], "Harmon, Dana R.");
        // Month/day/year without leading zeros, whatever the default locale.
        EXPECT_EQ(footer[1], std::to_string(today.month()) + "/" + std::to_string(today.day()) + "/" +
                                 std::to_string(today.year()));
        EXPECT_EQ(footer[2], "Page: " + std::to_string(i + 1));
    }
}
