#include "EstimateClaim.h"

#include "FixtureRows.h"
#include "contractorprint/ContWastePrint.h"
#include "datastore/ClaimGlobals.h"
#include "platform/report/Recording.h"
#include "platform/ui/RecordingDialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QImage>
#include <QLocale>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using estimatetest::EstimateClaim;
using fixture::text;

namespace {

std::unique_ptr<TForm_ContWastePrint> letterhead(int id)
{
    auto f = std::make_unique<TForm_ContWastePrint>(nullptr, false, 0);
    f->Id = id;
    f->SetupOptions();
    return f;
}

// One page with the letterhead on top; `body` prints below it.
report::Document headedPage(TForm_ContWastePrint& f, double* topMargin = nullptr)
{
    report::ReportJob job;
    job.OnPrintHeader = [&](report::TBaseReport& r) { f.PrintHeader(r); };
    job.OnPrint = [&](report::TBaseReport& r) {
        if (topMargin)
            *topMargin = r.MarginTop();
        r.Println("Body");
    };
    return job.run();
}

std::vector<report::Recorded> images(const report::Page& page)
{
    std::vector<report::Recorded> out;
    for (const report::Recorded& r : report::recordPage(page))
        if (r.kind == report::Recorded::Kind::Image)
            out.push_back(r);
    return out;
}

struct LogoBack {
    ~LogoBack() { ClaimLogo.reset(); }
};

}  // namespace

TEST(ContWastePrint, TheLogoKeepsItsShapeWithinAnInch)
{
    ui::RecordingDialogs dialogs;
    EstimateClaim claim;
    auto f = letterhead(1);
    LogoBack back;
    struct Case {
        int w, h;
        double x2, y2;
    };
    for (const Case& c : {Case{300, 150, 1.5, 1.0}, Case{150, 300, 1.0, 1.5}}) {
        SCOPED_TRACE(c.w);
        ClaimLogo = std::make_unique<QImage>(c.w, c.h, QImage::Format_RGB32);
        const std::vector<report::Recorded> drawn = images(headedPage(*f).pages.at(0));
        ASSERT_EQ(drawn.size(), 1u);
        EXPECT_NEAR(drawn[0].x, 0.5, 1e-9);
        EXPECT_NEAR(drawn[0].y, 0.5, 1e-9);
        EXPECT_NEAR(drawn[0].x2, c.x2, 1e-9);
        EXPECT_NEAR(drawn[0].y2, c.y2, 1e-9);
    }
    ClaimLogo.reset();
    EXPECT_TRUE(images(headedPage(*f).pages.at(0)).empty());
}

TEST(ContWastePrint, TheLetterheadLinesComeFromTheContractorContact)
{
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, const char*>> fields;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"phone only",
         {{"Address 2", "1 Main St"}, {"City 2", "Springfield"}, {"State 2", "IL"}, {"Zip 2", "62703"},
          {"Phone 1", "217-555-0100"}, {"Ext 1", ""}, {"Phone 3", ""}, {"EMail", "a@b.example"}, {"FTID", "12-3"},
          {"License", ""}},
         {"1 Main St", "Springfield, IL 62703", "Phone - 217-555-0100", "a@b.example", "Tax ID - 12-3"}},
        {"ext and fax, empty place and mail, licence alone",
         {{"Address 2", ""}, {"City 2", ""}, {"State 2", ""}, {"Zip 2", ""}, {"Phone 1", "217-555-0100"},
          {"Ext 1", "7"}, {"Phone 3", "217-555-0199"}, {"EMail", ""}, {"FTID", ""}, {"License", "L-9"}},
         {"", ",  ", "Phone - 217-555-0100 Ext 7    Fax - 217-555-0199", "", "     License - L-9"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fixture::ClaimDescription claim = fixture::demoClaim();
        fixture::Record* contact = fixture::contactWithRole(claim, "Contractor");
        ASSERT_NE(contact, nullptr);
        for (const auto& [field, value] : c.fields)
            fixture::setField(*contact, field, std::string(field) == "Address 2" ? fixture::blob(value) : text(value));
        ui::RecordingDialogs dialogs;
        EstimateClaim mounted(claim);
        const std::array<std::string, 5> lines = TForm_ContWastePrint::ContactLines();
        EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.end()), c.lines);

        auto f = letterhead(1);
        const std::vector<report::Recorded> texts = report::recordedTexts(headedPage(*f).pages.at(0));
        ASSERT_GE(texts.size(), 1u);
        EXPECT_EQ(texts[0].text, "Capitol Restoration Co.");
        EXPECT_EQ(texts[0].font.name, "Times Bold");
        EXPECT_NEAR(texts[0].x, 1.5, 1e-9);
    }
}

TEST(ContWastePrint, WithoutAContractorContactTheHeaderStillSetsTheBodyTwoInchesDown)
{
    fixture::ClaimDescription claim = fixture::demoClaim();
    std::vector<fixture::Record>& book = fixture::rowsOf(claim, "LOCALPB.DB");
    book.erase(std::remove_if(book.begin(), book.end(),
                              [](const fixture::Record& r) {
                                  for (const auto& [n, v] : r)
                                      if (n == "Contractor" && v.isLogical() && v.logical())
                                          return true;
                                  return false;
                              }),
               book.end());
    ui::RecordingDialogs dialogs;
    EstimateClaim mounted(claim);
    auto f = letterhead(1);
    double top = 0;
    const std::vector<report::Recorded> texts = report::recordedTexts(headedPage(*f, &top).pages.at(0));
    EXPECT_NEAR(top, 2.0, 1e-9);
    EXPECT_EQ(texts.front().text, "Capitol Restoration Co.");
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.back().text, "Body");
    EXPECT_GT(texts.back().y, 2.0);
    EXPECT_TRUE(f->PageFresh);
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST(ContWastePrint, TheFooterNamesTheInsuredDateAndPage)
{
    ui::RecordingDialogs dialogs;
    EstimateClaim claim;
    auto f = letterhead(1);
    // The date is the one every header prints, even on a German desktop.
    const QLocale desktop;
    const QDate today = QDate::currentDate();
    const std::string date =
        std::to_string(today.month()) + "/" + std::to_string(today.day()) + "/" + std::to_string(today.year());
    for (int run = 0; run < 2; ++run) {
        f->BeginItem();
        EXPECT_EQ(f->BodyPageNo(), 1);
        report::ReportJob job;
        job.OnPrintFooter = [&](report::TBaseReport& r) { f->PrintFooter(r); };
        job.OnPrint = [&](report::TBaseReport& r) { r.NewPage(); };
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        const report::Document doc = job.run();
        QLocale::setDefault(desktop);
        f->EndItem();
        ASSERT_EQ(doc.pages.size(), 2u);
        for (std::size_t i = 0; i < 2; ++i) {
            const std::vector<report::Recorded> t = report::recordedTexts(doc.pages[i]);
            ASSERT_EQ(t.size(), 3u);
            EXPECT_EQ(t[0].text, "Harmon, Dana R.");
            EXPECT_NEAR(t[0].x, 0.51, 1e-9);
            EXPECT_EQ(t[1].text, date);
            EXPECT_NEAR(t[1].x2, 6.0, 1e-9);
            EXPECT_EQ(t[2].text, "Page: " + std::to_string(i + 1));
            EXPECT_NEAR(t[2].x2, 8.0, 1e-9);
            EXPECT_NEAR(t[2].y, 11 - 0.5 + 0.1, 1e-9);
            EXPECT_EQ(t[2].font.name, "Times Roman");
        }
    }
}

TEST(ContWastePrint, OptionsKeepTheirOwnKeysAndRules)
{
    ui::RecordingDialogs dialogs;
    EstimateClaim claim;
    auto f = letterhead(1);
    EXPECT_EQ(f->windowTitle().toStdString(), "Contractor Simplified Printing Options");
    EXPECT_EQ(f->RGFormat->ItemIndex(), 2);
    EXPECT_TRUE(f->CBRemprot->isHidden());
    EXPECT_TRUE(f->RGShading->isHidden());
    std::vector<std::string> keys;
    std::string all = f->OptionsText();
    for (std::size_t at = 0; at < all.size();) {
        std::size_t end = all.find('\n', at);
        if (end == std::string::npos)
            end = all.size();
        std::string line = all.substr(at, end - at);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (const std::size_t eq = line.find('='); eq != std::string::npos)
            keys.push_back(line.substr(0, eq));
        at = end + 1;
    }
    const std::vector<std::string> expected{"CBCover",  "CBRecap",  "CBENote",  "CBVital",      "CBIns",   "CBPrintSpec",
                                            "CBEst",    "CBOrder",  "CBUOMs",   "CBMain",       "CBNotes", "CBGNotes",
                                            "CBBreak",  "CBUNotes", "CBTPage",  "CBAddons",     "CBAST",   "CBLessTrades",
                                            "CBTrades", "RBDetailed"};
    EXPECT_EQ(keys, expected);

    // Building info would enable the diagram list in the estimate form; never here.
    f->CBRecap->setChecked(true);
    EXPECT_TRUE(f->CBCover->isChecked());
    EXPECT_FALSE(f->LUCB->isEnabled());

    auto g = letterhead(1);
    g->SetOptionsText("[EstPrint]\r\nCBEst=0\r\nCBOrder=1\r\nCBRemProt=1\r\nCBAreaDimSum=1\r\n");
    EXPECT_TRUE(g->CBEst->isChecked());
    EXPECT_TRUE(g->CBRemprot->isChecked());
    EXPECT_FALSE(g->CBAreaDimSum->isChecked());

    // The page-break question changes no format.
    dialogs.answers.push_back(ui::Answer::Yes);
    g->CBBreak->setChecked(true);
    EXPECT_EQ(g->RGFormat->ItemIndex(), 2);
    EXPECT_TRUE(g->CBBreak->isChecked());
    EXPECT_FALSE(dialogs.messages.empty());
}

TEST(ContWastePrint, TheBodyIsSimplifiedWithoutThePrivilegeTax)
{
    fixture::ClaimDescription c = fixture::demoClaim();
    ui::RecordingDialogs dialogs;
    EstimateClaim claim(c);
    auto f = letterhead(1);
    const report::Document doc = estimatetest::printItem(*f);
    bool remove = false, totals = false;
    for (const report::Page& p : doc.pages)
        for (const report::Recorded& r : report::recordedTexts(p)) {
            remove = remove || r.text == "REMOVE";
            totals = totals || r.text == "BUILDING ESTIMATE FINAL TOTAL";
            EXPECT_EQ(r.text.find("Arizona"), std::string::npos);
            EXPECT_EQ(r.text.find("Form CEST"), std::string::npos);
        }
    EXPECT_TRUE(remove);
    EXPECT_TRUE(totals);
    EXPECT_TRUE(dialogs.messages.empty()) << dialogs.messages.front().text;
}

TEST(ContWastePrint, CoverAndTotalPageTakeTheLetterheadsParameters)
{
    ui::RecordingDialogs dialogs;
    EstimateClaim claim;
    auto f = letterhead(1);
    for (QCheckBox* c : {f->CBRecap, f->CBVital, f->CBTPage})
        c->setChecked(true);
    ASSERT_TRUE(f->CBCover->isChecked());
    ASSERT_FALSE(f->CB_NoDeduct->isChecked());
    const report::Document doc = estimatetest::printItem(*f);
    std::vector<std::string> all;
    for (const report::Page& p : doc.pages)
        for (const report::Recorded& r : report::recordedTexts(p)) {
            all.push_back(r.text);
            if (r.y > 2.0 && r.y < 10.5 && !r.text.empty()) {
                EXPECT_EQ(r.font.name.rfind("Times", 0), 0u) << r.text << " " << r.font.name;
            }
        }
    auto has = [&](const std::string& t) { return std::find(all.begin(), all.end(), t) != all.end(); };
    EXPECT_TRUE(has("Estimate Grand Total:"));
    EXPECT_TRUE(has("Less Deductible:"));
    EXPECT_FALSE(has("Show Overrides:"));
    EXPECT_FALSE(has("   Labor Total"));
    EXPECT_TRUE(has("ESTIMATE RECAP"));
    EXPECT_TRUE(dialogs.messages.empty()) << dialogs.messages.front().text;
}
