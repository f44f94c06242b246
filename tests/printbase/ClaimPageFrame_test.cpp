#include "printbase/ClaimPageFrame.h"

#include "ReportFakes.h"

#include "datastore/Misc_Funcs.h"
#include "platform/report/Code39Barcode.h"
#include "platform/report/Recording.h"
#include "platform/report/TBaseReport.h"
#include "platform/ui/RecordingDialogs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

using report::Recorded;
using report::TBaseReport;
using reporttest::FakeClaim;

namespace {

constexpr double kEps = 1e-6;

struct HeaderRun {
    report::Page page;
    double topAfter = 0, bottomAfter = 0, bodyY = 0;
};

// One page whose header event sets half-inch margins and draws the claim header; the body
// notes where it starts.
HeaderRun runHeader(const std::string& date = "4/1/2026", int headers = 1)
{
    HeaderRun run;
    report::ReportJob job;
    job.OnPrintHeader = [&](TBaseReport& r) {
        SetReportMargins(r, 0.5, 0.5, 0.5, 0.5);
        for (int i = 0; i < headers; ++i)
            PrintClaimPageHeader(r, date);
    };
    job.OnPrint = [&](TBaseReport& r) {
        run.topAfter = r.MarginTop();
        run.bottomAfter = r.MarginBottom();
        run.bodyY = r.YPos();
        r.Print("BODY");
    };
    report::Document doc = job.run();
    run.page = doc.pages.at(0);
    return run;
}

// The header's texts line by line (non-empty cells joined by "|"), the body left out.
std::vector<std::string> headerRows(const report::Page& page)
{
    std::vector<std::pair<double, std::string>> rows;
    for (const Recorded& t : report::recordedTexts(page)) {
        if (t.text == "BODY" || t.text.empty())
            continue;
        if (rows.empty() || std::abs(rows.back().first - t.y) > kEps)
            rows.push_back({t.y, t.text});
        else
            rows.back().second += "|" + t.text;
    }
    std::vector<std::string> out;
    for (auto& row : rows)
        out.push_back(row.second);
    return out;
}

std::vector<Recorded> itemsOf(const report::Page& page, Recorded::Kind kind)
{
    std::vector<Recorded> out;
    for (const Recorded& r : report::recordPage(page))
        if (r.kind == kind)
            out.push_back(r);
    return out;
}

const Recorded* findText(const std::vector<Recorded>& texts, const std::string& text)
{
    for (const Recorded& t : texts)
        if (t.text == text)
            return &t;
    return nullptr;
}

}  // namespace

TEST(ClaimPageHeader, LogoAndClaimantLayouts)
{
    const std::vector<std::string> withoutClaimant = {
        "INSURED|: Mary Insured|DATE OF REPORT|: 4/1/2026",
        "LOCATION|: 12 Elm Street|DATE OF LOSS|: 3/14/2026",
        ": Springfield, IL 62704|POLICY NUMBER|: POL-77",
        "COMPANY|: Carrier Mutual|CLAIM NUMBER|: CLM-1",
        ": 1 Carrier Plaza|OUR FILE NUMBER|: F-900",
        ": Chicago, IL 60601|ADJUSTER NAME|: Ann Adjuster",
    };
    const std::vector<std::string> withClaimant = {
        "INSURED|: Mary Insured|DATE OF REPORT|: 4/1/2026",
        "CLAIMANT|: Carl Claimant|DATE OF LOSS|: 3/14/2026",
        "LOCATION|: 12 Elm Street|POLICY NUMBER|: POL-77",
        ": Springfield, IL 62704|CLAIM NUMBER|: CLM-1",
        "COMPANY|: Carrier Mutual|OUR FILE NUMBER|: F-900",
        ": 1 Carrier Plaza|ADJUSTER NAME|: Ann Adjuster",
        ": Chicago, IL 60601",
    };
    for (const bool logo : {false, true}) {
        for (const bool claimant : {false, true}) {
            SCOPED_TRACE(std::string(logo ? "logo" : "no logo") + (claimant ? ", claimant" : ""));
            FakeClaim claim;
            if (claimant) {
                claim.set("Claimant_First_Name", "Carl");
                claim.set("Claimant_Last_Name", "Claimant");
            }
            if (logo) {
                ClaimLogo = std::make_unique<QImage>(30, 30, QImage::Format_RGB32);
                ClaimLogo->fill(Qt::red);
            }
            const HeaderRun run = runHeader();
            ClaimLogo.reset();

            EXPECT_EQ(headerRows(run.page), claimant ? withClaimant : withoutClaimant);

            const auto texts = report::recordedTexts(run.page);
            const Recorded* insured = findText(texts, "INSURED");
            ASSERT_NE(insured, nullptr);
            // Text columns begin beside the logo square, or at the left margin without it.
            EXPECT_NEAR(insured->x, (logo ? 0.5 + 1.2 : 0.5) + 0.03, kEps);
            EXPECT_DOUBLE_EQ(insured->font.sizePt, logo ? 9 : 10);
            EXPECT_EQ(insured->font.name, "Arial");

            const auto boxes = itemsOf(run.page, Recorded::Kind::Rectangle);
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_NEAR(boxes[0].x, 0.5, kEps);
            EXPECT_NEAR(boxes[0].y, 0.5, kEps);
            EXPECT_NEAR(boxes[0].x2, 8.0, kEps);
            EXPECT_NEAR(boxes[0].y2, 1.7, kEps);

            const auto images = itemsOf(run.page, Recorded::Kind::Image);
            ASSERT_EQ(images.size(), logo ? 1u : 0u);
            if (logo) {
                EXPECT_NEAR(images[0].x, 0.575, kEps);
                EXPECT_NEAR(images[0].y, 0.575, kEps);
                EXPECT_NEAR(images[0].x2, 1.575, kEps);
                EXPECT_NEAR(images[0].y2, 1.575, kEps);
            }

            // The body starts below the box; the footer band is kept free.
            EXPECT_NEAR(run.topAfter, 0.5 + 1.21, kEps);
            EXPECT_NEAR(run.bottomAfter, 0.8, kEps);
            EXPECT_GT(run.bodyY, 1.71);
            EXPECT_LT(run.bodyY, 2.0);
            // Every header row sits inside the box.
            EXPECT_LT(texts[texts.size() - 2].y, 1.7);
            // The font the body gets is the one the page had.
            const Recorded* body = findText(texts, "BODY");
            ASSERT_NE(body, nullptr);
            EXPECT_DOUBLE_EQ(body->font.sizePt, 10);
        }
    }
}

TEST(ClaimPageHeader, PreferencesAndMissingValues)
{
    struct Case {
        const char* name;
        std::function<void(FakeClaim&)> setup;
        std::vector<std::string> expectedRows;   // the rows that must appear
    };
    const std::vector<Case> cases = {
        {"adjuster as the party",
         [](FakeClaim&) { WriteUserPref("Header-Choice-Address", "2"); },
         {"COMPANY|: Ann Adjuster|CLAIM NUMBER|: CLM-1", ": 9 Field Road|OUR FILE NUMBER|: F-900",
          ": Peoria, IL 61602|ADJUSTER NAME|: Ann Adjuster"}},
        {"adjusting company, contractor",
         [](FakeClaim& c) {
             WriteUserPref("Header-Choice-Address", "3");
             for (auto& row : c.phoneBook)
                 row["Contractor"] = reporttest::flag(row["Adjuster"].flag);
         },
         {"COMPANY|: Builder Inc|CLAIM NUMBER|: CLM-1"}},
        {"estimator label", [](FakeClaim&) { WriteUserPref("Header-Choice-PEorA", "1"); },
         {": Chicago, IL 60601|ESTIMATOR NAME|: Ann Adjuster"}},
        {"adjuster without a first name", [](FakeClaim& c) { c.set("ADJFirstName", ""); },
         {": Chicago, IL 60601|ADJUSTER NAME|: Adjuster"}},
        {"loss address without a city", [](FakeClaim& c) { c.set("lCity", ""); },
         {": |POLICY NUMBER|: POL-77"}},
        {"no date of loss", [](FakeClaim& c) { c.set("Dateofloss", ""); },
         {"LOCATION|: 12 Elm Street|DATE OF LOSS|: "}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeClaim claim;
        c.setup(claim);
        const auto rows = headerRows(runHeader().page);
        for (const std::string& expected : c.expectedRows)
            EXPECT_NE(std::find(rows.begin(), rows.end(), expected), rows.end())
                << "missing row " << expected;
    }
}

TEST(ClaimPageHeader, SecondCallOnOnePageIsDrawnLower)
{
    FakeClaim claim;
    const HeaderRun run = runHeader("d", 2);
    const auto boxes = itemsOf(run.page, Recorded::Kind::Rectangle);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_NEAR(boxes[1].y - boxes[0].y, 1.21, kEps);
    EXPECT_NEAR(run.topAfter, 0.5 + 2 * 1.21, kEps);
}

TEST(ClaimPageHeader, APageStartedInABoldRowGetsAPlainHeader)
{
    FakeClaim claim;
    report::ReportJob job;
    bool boldAfter = false;
    job.OnPrintHeader = [&](TBaseReport& r) {
        SetReportMargins(r, 0.5, 0.5, 0.5, 0.5);
        r.SetBold(true);
        r.SetItalic(true);
        PrintClaimPageHeader(r, "d");
        boldAfter = r.Bold();
    };
    job.OnPrint = [](TBaseReport& r) { r.Print("BODY"); };
    const report::Document doc = job.run();
    for (const Recorded& t : report::recordedTexts(doc.pages.at(0))) {
        if (t.text == "BODY" || t.text.empty())
            continue;
        EXPECT_FALSE(t.font.bold) << t.text;
        EXPECT_FALSE(t.font.italic) << t.text;
    }
    EXPECT_TRUE(boldAfter);   // the caller's font comes back
}

TEST(ClaimPageHeader, MissingPhoneBookContactIsShownAndEndsTheJob)
{
    FakeClaim claim;
    claim.phoneBook.erase(claim.phoneBook.begin());   // nobody is the carrier
    ui::RecordingDialogs dialogs;
    EXPECT_THROW(runHeader(), common::PhoneBookError);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, "Invalid Phone Book Field - Carrier");
    EXPECT_EQ(dialogs.messages[0].icon, ui::Icon::Error);
}

TEST(ClaimPageHeader, PrintClaimHeaderIgnoresItsNumber)
{
    FakeClaim claim;
    report::ReportJob a, b;
    a.OnPrintHeader = [](TBaseReport& r) { PrintClaimPageHeader(r, "x"); };
    b.OnPrintHeader = [](TBaseReport& r) { PrintClaimHeader(r, 42, "x"); };
    EXPECT_EQ(report::describePage(a.run().pages.at(0)), report::describePage(b.run().pages.at(0)));
}

TEST(SetReportMarginsTest, ClampsToTheUnprintableBorder)
{
    struct Case {
        double top, bottom, left, right;
        double eTop, eBottom, eLeft, eRight;
        bool result;
    };
    // The target starts with margins of 1 on every side; the border is 0.25, 0.3, 0.2, 0.4.
    const Case cases[] = {
        {0, 0, 0, 0, 1, 1, 1, 1, true},                      // 0 leaves every margin alone
        {0.5, 0.6, 0.7, 0.8, 0.5, 0.6, 0.7, 0.8, true},
        {0, 0, 0.1, 0, 1, 1, 0.2, 1, false},                  // raised to the left border
        {0.25, 0.3, 0.2, 0.4, 0.25, 0.3, 0.2, 0.4, true},     // exactly the border is taken
        {0.1, 0.1, 0, 0.1, 0.25, 0.3, 1, 0.4, false},
        {-1, 0, 0, 0, 0.25, 1, 1, 1, false},
    };
    for (const Case& c : cases) {
        report::JobSettings settings;
        settings.topWaste = 0.25;
        settings.bottomWaste = 0.3;
        settings.leftWaste = 0.2;
        settings.rightWaste = 0.4;
        TBaseReport r(settings);
        r.SetMarginTop(1);
        r.SetMarginBottom(1);
        r.SetMarginLeft(1);
        r.SetMarginRight(1);
        EXPECT_EQ(SetReportMargins(r, c.top, c.bottom, c.left, c.right), c.result);
        EXPECT_DOUBLE_EQ(r.MarginTop(), c.eTop);
        EXPECT_DOUBLE_EQ(r.MarginBottom(), c.eBottom);
        EXPECT_DOUBLE_EQ(r.MarginLeft(), c.eLeft);
        EXPECT_DOUBLE_EQ(r.MarginRight(), c.eRight);
        // The section follows the margins.
        EXPECT_DOUBLE_EQ(r.SectionLeft(), c.eLeft);
        EXPECT_DOUBLE_EQ(r.SectionTop(), c.eTop);
        EXPECT_DOUBLE_EQ(r.SectionRight(), r.PageWidth() - c.eRight);
        EXPECT_DOUBLE_EQ(r.SectionBottom(), r.PageHeight() - c.eBottom);
    }
}

namespace {

report::Page footerPage(report::FontSpec* fontAfter = nullptr)
{
    report::ReportJob job;
    job.OnPrintFooter = [&](TBaseReport& r) {
        SetReportMargins(r, 0.5, 0.5, 0.5, 0.5);
        r.SetFont("Times New Roman", 12);
        r.SetItalic(true);
        PrintClaimPageFooter(r, "Cover Page", "Form EST-1/1.0");
        if (fontAfter)
            *fontAfter = r.Font();
    };
    return job.run().pages.at(0);
}

}  // namespace

TEST(ClaimPageFooter, LinesBelowTheBottomMargin)
{
    FakeClaim claim;
    report::FontSpec after;
    const report::Page page = footerPage(&after);
    const auto texts = report::recordedTexts(page);

    const Recorded* mark = findText(texts, GetSupportContact());
    ASSERT_NE(mark, nullptr);
    EXPECT_NEAR(mark->x, 0.51, kEps);
    EXPECT_NEAR(mark->y, 11 - 0.5 + 0.35, kEps);
    EXPECT_DOUBLE_EQ(mark->font.sizePt, 6);
    EXPECT_TRUE(mark->font.bold);
    EXPECT_EQ(mark->font.name, "Arial");

    const Recorded* left = findText(texts, "Form EST-1/1.0");
    ASSERT_NE(left, nullptr);
    EXPECT_NEAR(left->x, 0.51, kEps);
    EXPECT_NEAR(left->y, 11 - 0.5 + 0.45, kEps);
    EXPECT_DOUBLE_EQ(left->font.sizePt, 6);

    const Recorded* right = findText(texts, "Cover Page");
    ASSERT_NE(right, nullptr);
    EXPECT_NEAR(right->x2, 8.5 - 0.5 - 0.01, 1e-4);
    EXPECT_NEAR(right->y, 11 - 0.5 + 0.35, kEps);
    EXPECT_DOUBLE_EQ(right->font.sizePt, 10);
    EXPECT_TRUE(right->font.bold);

    // The caller's font comes back.
    EXPECT_EQ(after.name, "Times New Roman");
    EXPECT_DOUBLE_EQ(after.sizePt, 12);
    EXPECT_TRUE(after.italic);
    EXPECT_FALSE(after.bold);
}

TEST(ClaimPageFooter, BarcodeOnlyWhenSwitchedOn)
{
    struct Case {
        const char* use;          // "Barcode-Use"; nullptr: not set
        const char* fieldName;    // "Barcode-FieldName"; nullptr: not set
        const char* encoded;      // nullptr: no barcode
    };
    const Case cases[] = {
        {nullptr, "0", nullptr},          // off by default, whatever the field
        {"FALSE", "1", nullptr},
        {"TRUE", nullptr, "CLAIM-0001"},  // the user's claim number by default
        {"TRUE", "0", "F-900"},
        {"TRUE", "1", "POL-77"},
        {"TRUE", "2", "CLAIM-0001"},
        {"TRUE", "7", "CLAIM-0001"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.use ? c.use : "-") + "/" + (c.fieldName ? c.fieldName : "-"));
        FakeClaim claim;
        claim.set("UsersClaimName", "CLAIM-0001");
        if (c.use)
            WriteUserPref("Barcode-Use", c.use);
        if (c.fieldName)
            WriteUserPref("Barcode-FieldName", c.fieldName);
        const auto bars = itemsOf(footerPage(), Recorded::Kind::FillRect);
        if (!c.encoded) {
            EXPECT_TRUE(bars.empty());
            continue;
        }
        ASSERT_FALSE(bars.empty());
        report::Code39Barcode expected;
        expected.setExtended(true);
        expected.setText(c.encoded);
        double minX = 1e9, maxX = -1e9;
        for (const Recorded& bar : bars) {
            minX = std::min(minX, bar.x);
            maxX = std::max(maxX, bar.x2);
            EXPECT_NEAR(bar.y, 10.85, kEps);
            EXPECT_NEAR(bar.y2 - bar.y, 0.125, kEps);
        }
        EXPECT_NEAR(maxX - minX, expected.width(), 1e-3);
        EXPECT_NEAR((minX + maxX) / 2, 4.25, 1e-3);   // centred between the margins
    }
}

TEST(ClaimPageFooter, EmptyBarcodeFieldPrintsNoBarcode)
{
    FakeClaim claim;
    claim.set("UsersClaimName", "");
    WriteUserPref("Barcode-Use", "TRUE");
    report::Page page;
    EXPECT_NO_THROW(page = footerPage());
    EXPECT_TRUE(itemsOf(page, Recorded::Kind::FillRect).empty());
    EXPECT_NE(findText(report::recordedTexts(page), "Cover Page"), nullptr);
}
