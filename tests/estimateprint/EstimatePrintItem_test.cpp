/*
 * Unit tests of the estimate print form on one item at a time, each run with an EstimateClaim in
 * scope and ui::RecordingDialogs capturing the message boxes and supplying queued answers. A
 * typical test gets a form from setUp, calls BeginItem, runs a report::ReportJob whose footer
 * callback calls the form's PrintFooter, and calls EndItem. The recorded pages are then read back,
 * with footerLabel giving the page label and footerHas looking for the form id. Other tests cover
 * the disclaimer preference, estimates that cannot be found, the custom header choice and the
 * class the print form factory builds for each kind.
 */
#include "EstimateClaim.h"

#include "datastore/Misc_Funcs.h"
#include "driver/PrintFormFactory.h"
#include "estimateprint/EstimatePrint.h"
#include "platform/db/DbError.h"
#include "platform/ui/RecordingDialogs.h"

#include <QCheckBox>
#include <QLineEdit>

#include <gtest/gtest.h>

using estimatetest::EstimateClaim;
using estimatetest::footerLabel;

namespace {

// A pointer to the helper template, so setUp(id) returns a form of that id with its options
// already set up.
const auto setUp = &estimatetest::optionsForm<TForm_EstimatePrint>;

// Passes when any text on the page sits below y 10.0, which these tests treat as the footer band,
// and starts with Start. rfind(start, 0) == 0 is a prefix test, so the version text may be
// followed by anything.
bool footerHas(const report::Page& page, const std::string& start)
{
    for (const report::Recorded& r : report::recordedTexts(page))
        if (r.y > 10.0 && r.text.rfind(start, 0) == 0)
            return true;
    return false;
}

}  // namespace

TEST(EstimatePrintItem, EveryPageKindPrintsItsLabelCounterAndFormId)
{
    ui::RecordingDialogs dialogs;
    EstimateClaim claim;
    auto f = setUp(1);
    f->BeginItem();
    report::ReportJob job;
    job.OnPrintFooter = [&](report::TBaseReport& r) { f->PrintFooter(r); };
    job.OnPrint = [&](report::TBaseReport& r) {
        // The footer prints as each page ends, so page k carries the footer of kind k. After the
        // loop the last page ends with the kind still 14.
        for (int kind = 0; kind <= 14; ++kind) {
            f->EstimatePageKind = std::uint8_t(kind);
            r.NewPage();
        }
    };
    const report::Document doc = job.run();
    f->EndItem();
    // Fifteen NewPage calls leave sixteen pages; the sixteenth repeats kind 14.
    ASSERT_EQ(doc.pages.size(), 16u);
    struct Expect {
        const char* label;
        const char* formId;
    };
    // Kinds 2, 10, 12 and 13 share the body counter; kinds 5 and 8 both read "B." on counters
    // of their own.
    const Expect expected[] = {
        {"", "Form EST-1/"},          {"Cover Page", "Form EST-1/"}, {"Page: 1", "Form EST-1/"},
        {"Total Page", "Form EST-1/"}, {"Page: A.1", "Form EST-1/"}, {"Page: B.1", "Form EST-1/"},
        {"Page: D.1", "Form EST-1/"},  {"", "Form EST-1/"},          {"Page: B.1", "Form EST-1/"},
        {"Page: E.1", "Form EST-1/"},  {"Page: 2", "Form CEST-1/"},  {"Page: 1", "EST. Summary/"},
        {"Page: M.3", "Form BRKOUTEST-1/"}, {"Page: N.4", "Form NEST-1/"}, {"Page: 1", "UOM Summary/"},
    };
    for (int kind = 0; kind <= 14; ++kind) {
        SCOPED_TRACE(kind);
        EXPECT_EQ(footerLabel(doc.pages[std::size_t(kind)]), expected[kind].label);
        EXPECT_TRUE(footerHas(doc.pages[std::size_t(kind)], std::string(expected[kind].formId) + GetVersionText()));
    }
    EXPECT_EQ(footerLabel(doc.pages[15]), "Page: 2");   // kind 14 again, its counter raised
}

TEST(EstimatePrintItem, PageBreakAreasPutsTheAreaNumberBeforeTheCounter)
{
    ui::RecordingDialogs dialogs;
    EstimateClaim claim;
    auto f = setUp(1);
    // Checking CBBreak raises a confirmation, and the queued Yes accepts it.
    dialogs.answers = {ui::Answer::Yes};
    f->CBBreak->setChecked(true);
    f->BeginItem();
    // With area 2 and body counter 3, the body page reads "Page: 2.3". Kind 12 shares that
    // counter, so the next page reads "Page: M.2.4", keeping the area number.
    f->AreaNumber = 2;
    f->BodyPageNo() = 3;
    report::ReportJob job;
    job.OnPrintFooter = [&](report::TBaseReport& r) { f->PrintFooter(r); };
    job.OnPrint = [&](report::TBaseReport& r) {
        f->EstimatePageKind = 2;
        r.NewPage();
        f->EstimatePageKind = 12;
        r.NewPage();
        f->EstimatePageKind = 4;   // appendices keep their own labels
    };
    const report::Document doc = job.run();
    f->EndItem();
    ASSERT_EQ(doc.pages.size(), 3u);
    EXPECT_EQ(footerLabel(doc.pages[0]), "Page: 2.3");
    EXPECT_EQ(footerLabel(doc.pages[1]), "Page: M.2.4");
    EXPECT_EQ(footerLabel(doc.pages[2]), "Page: A.1");
}

TEST(EstimatePrintItem, TheCoverFooterIsFollowedByTheBodyPageLabels)
{
    ui::RecordingDialogs dialogs;
    EstimateClaim claim;
    auto f = setUp(1);
    f->CBCover->setChecked(true);
    f->CBMold->setChecked(false);
    f->CBNonmold->setChecked(false);
    const report::Document doc = estimatetest::printItem(*f);
    ASSERT_GE(doc.pages.size(), 2u);
    EXPECT_EQ(footerLabel(doc.pages[0]), "Cover Page");
    // The area headers set the body's page kind.
    EXPECT_EQ(footerLabel(doc.pages[1]), "Page: 1");
    // Format index 0 prints the CEST-1 form id; any other format prints EST-1.
    EXPECT_TRUE(footerHas(doc.pages[1], f->RGFormat->ItemIndex() == 0 ? "Form CEST-1/" : "Form EST-1/"));
    EXPECT_TRUE(dialogs.messages.empty()) << dialogs.messages.front().text;
}

TEST(EstimatePrintItem, TheDisclaimerPrintsAsSetAndABlankOneNotAtAll)
{
    ui::RecordingDialogs dialogs;
    // Prints one item under the given preference text, with both mold passes off, and returns the
    // first page's italic texts. The disclaimer is the only italic text looked for.
    auto disclaimers = [&](const std::string& prefs, bool include) {
        EstimateClaim claim(fixture::demoClaim(), prefs);
        auto f = setUp(1);
        f->CBDisclaimer->setChecked(include);
        f->CBMold->setChecked(false);
        f->CBNonmold->setChecked(false);
        const report::Document doc = estimatetest::printItem(*f);
        std::vector<report::Recorded> found;
        for (const report::Recorded& r : report::recordedTexts(doc.pages.at(0)))
            if (r.font.italic)
                found.push_back(r);
        return found;
    };
    const auto set = disclaimers("Est-Disclaimer=Subject to policy terms.\r\n", true);
    ASSERT_EQ(set.size(), 1u);
    EXPECT_EQ(set[0].text, "Subject to policy terms.");
    EXPECT_TRUE(set[0].font.bold);
    EXPECT_EQ(set[0].font.sizePt, 9);
    EXPECT_GT(set[0].y, 10.0);   // in the bottom margin, above the footer lines
    EXPECT_LT(set[0].y, 10.35);
    // A disclaimer of spaces alone prints nothing, even when it is included.
    EXPECT_TRUE(disclaimers("Est-Disclaimer=   \r\n", true).empty());
    EXPECT_TRUE(disclaimers("Est-Disclaimer=Subject to policy terms.\r\n", false).empty());
    // "Include Disclaimer" starts from the user's default.
    EstimateClaim claim(fixture::demoClaim(), "Est-DisclaimerDefault=FALSE\r\n");
    // The preference is read when the form is set up, so this form must be made after this claim.
    EXPECT_FALSE(setUp(1)->CBDisclaimer->isChecked());
}

TEST(EstimatePrintItem, AnEstimateThatIsGoneEndsTheItemWithItsId)
{
    ui::RecordingDialogs dialogs;
    EstimateClaim claim;
    auto f = setUp(1);
    claim.estimate.Last();   // the table stands elsewhere
    // Read before the failing call, to show that BeginItem leaves the row's UniqueTransaction
    // unchanged when it throws.
    const double before = claim.estimate.FieldByName("UniqueTransaction").AsFloat();
    f->Id = 77;
    EXPECT_THROW(f->BeginItem(), db::EDatabaseError);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_NE(dialogs.messages[0].text.find("77"), std::string::npos);
    EXPECT_EQ(dialogs.messages[0].icon, ui::Icon::Error);
    EXPECT_EQ(claim.estimate.FieldByName("UniqueTransaction").AsFloat(), before);

    // A form built directly, without setUp, has had no options read; SetupOptions for a missing id
    // 78 throws as well, and its message names the id.
    auto g = std::make_unique<TForm_EstimatePrint>(nullptr, false, 0);
    g->Id = 78;
    EXPECT_THROW(g->SetupOptions(), db::EDatabaseError);
    EXPECT_NE(dialogs.messages.back().text.find("78"), std::string::npos);
}

namespace {

// Records the current page number each time the custom page header prints, then calls the base
// version so the output stays the same.
class HeaderCounter : public TForm_EstimatePrint {
public:
    HeaderCounter() : TForm_EstimatePrint(nullptr, false, 0) {}
    std::vector<int> customOnPages;

protected:
    void PrintCustomPageHeader(report::TBaseReport& Report) override
    {
        customOnPages.push_back(Report.CurrentPage());
        TForm_EstimatePrint::PrintCustomPageHeader(Report);
    }
};

}  // namespace

TEST(EstimatePrintItem, TheCustomHeaderChoiceTakesOnlyTheCoverPage)
{
    ui::RecordingDialogs dialogs;
    for (const char* choice : {"0", "2"}) {
        SCOPED_TRACE(choice);
        EstimateClaim claim(fixture::demoClaim(), std::string("Header-Choice=") + choice + "\r\n");
        HeaderCounter f;
        f.Id = 1;
        f.SetupOptions();
        f.CBCover->setChecked(true);
        const report::Document doc = estimatetest::printItem(f);
        ASSERT_GE(doc.pages.size(), 2u);   // the cover, then the body
        // Choice "0" never prints the custom header; choice "2" prints it on page 1, the cover,
        // and not on the body pages that follow.
        EXPECT_EQ(f.customOnPages, std::string(choice) == "0" ? std::vector<int>{} : std::vector<int>{1});
    }
}

TEST(EstimatePrintItem, TheFactoryMakesTheEstimateFormForBuildingContentsAndAps)
{
    ui::RecordingDialogs dialogs;
    EstimateClaim claim;
    // Pairs of kind and id; only kind 8 should give a form that reports IsContents.
    const std::pair<int, int> kinds[] = {{7, 1}, {8, 2}, {9, 3}};
    for (const auto& [kind, id] : kinds) {
        SCOPED_TRACE(kind);
        TSourceIdent ident;
        ident.Kind = kind;
        ident.Id = id;
        std::unique_ptr<TForm_QUEPrint> form = CreatePrintForm(&ident);
        auto* estimate = dynamic_cast<TForm_EstimatePrint*>(form.get());
        ASSERT_NE(estimate, nullptr);
        EXPECT_EQ(form->objectName(), "Form_EstimatePrint");
        EXPECT_EQ(form->Id, id);
        EXPECT_EQ(form->Kind, kind);
        EXPECT_EQ(estimate->IsContents(), kind == 8);
        // A non-empty EDB shows the form read its estimate during creation.
        EXPECT_EQ(estimate->EDB->text().isEmpty(), false);   // set up from its estimate
    }
    TSourceIdent ale;
    ale.Kind = 10;
    ale.Id = 4;
    // Kind 10 still yields a form, but not an estimate form.
    std::unique_ptr<TForm_QUEPrint> standIn = CreatePrintForm(&ale);
    ASSERT_NE(standIn, nullptr);
    EXPECT_EQ(dynamic_cast<TForm_EstimatePrint*>(standIn.get()), nullptr);
    // None of the four creations raised a message box.
    EXPECT_TRUE(dialogs.messages.empty());
}
