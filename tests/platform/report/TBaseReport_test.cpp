#include "platform/report/FontMetrics.h"
#include "platform/report/Recording.h"
#include "platform/report/ReportError.h"
#include "platform/report/TBaseReport.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace report;

namespace {

// Finds the one text run with this text on the page.
Recorded textOn(const Page &page, const std::string &text)
{
    std::vector<Recorded> found;
    for (auto &r : recordedTexts(page))
        if (r.text == text)
            found.push_back(r);
    EXPECT_EQ(found.size(), 1u) << text;
    return found.empty() ? Recorded{} : found.front();
}

}  // namespace

TEST(ReportJob, PageEventsWrapEveryPageTheBodyStarts)
{
    // The body starts page 2 itself and runs onto page 3 by new lines; every page must see
    // new-page then header before anything of the body, and a footer at its end.
    std::vector<std::string> events;
    ReportJob job;
    job.OnNewPage = [&](TBaseReport &r) { events.push_back("newpage " + std::to_string(r.CurrentPage())); };
    job.OnPrintHeader = [&](TBaseReport &r) {
        events.push_back("header " + std::to_string(r.CurrentPage()));
        r.PrintLeft("H" + std::to_string(r.CurrentPage()), 1);
    };
    job.OnPrintFooter = [&](TBaseReport &r) { events.push_back("footer " + std::to_string(r.CurrentPage())); };
    job.OnPrint = [&](TBaseReport &r) {
        events.push_back("body");
        r.NewLine();
        r.PrintLeft("first", 1);
        r.NewPage();
        events.push_back("body after NewPage");
        const int page = r.CurrentPage();
        while (r.CurrentPage() == page)
            r.NewLine();
        events.push_back("body on " + std::to_string(r.CurrentPage()));
        r.PrintLeft("last", 1);
    };
    const Document doc = job.run();
    const std::vector<std::string> want = {
        "newpage 1", "header 1", "body",
        "footer 1", "newpage 2", "header 2", "body after NewPage",
        "footer 2", "newpage 3", "header 3", "body on 3",
        "footer 3"};
    EXPECT_EQ(events, want);
    ASSERT_EQ(doc.pages.size(), 3u);
    EXPECT_EQ(recordedTexts(doc.pages[0]).front().text, "H1");
    EXPECT_EQ(recordedTexts(doc.pages[2]).front().text, "H3");
    EXPECT_EQ(recordedTexts(doc.pages[2]).back().text, "last");
}

TEST(ReportJob, NewPageInsideFooterIsRefused)
{
    ReportJob job;
    job.OnPrintFooter = [](TBaseReport &r) { r.NewPage(); };
    job.OnPrint = [](TBaseReport &r) { r.PrintLeft("x", 1); };
    EXPECT_THROW(job.run(), ReportError);
}

TEST(ReportJob, FooterBelowTheBottomMarginDoesNotStartAPage)
{
    ReportJob job;
    job.OnPrintFooter = [](TBaseReport &r) {
        r.GotoXY(r.MarginLeft(), r.PageHeight() - r.MarginBottom() + 0.35);
        r.PrintLeft("foot", 1);
        r.NewLine();
        r.PrintLeft("foot 2", 1);
    };
    job.OnPrint = [](TBaseReport &r) { r.PrintLeft("x", 1); };
    const Document doc = job.run();
    ASSERT_EQ(doc.pages.size(), 1u);
    EXPECT_GT(textOn(doc.pages[0], "foot 2").y, textOn(doc.pages[0], "foot").y);
}

TEST(TBaseReport, AlignsTextAtAPosition)
{
    TBaseReport r;
    r.SetFont("Arial", 10);
    r.GotoXY(0.5, 2);
    r.PrintLeft("Left", 1);
    r.PrintRight("Right", 7.5);
    r.PrintCenter("Centre", 4.25);
    const Page &page = r.document().pages[0];
    const Recorded left = textOn(page, "Left"), right = textOn(page, "Right"), centre = textOn(page, "Centre");
    EXPECT_NEAR(left.x, 1, 1e-9);
    EXPECT_NEAR(right.x2, 7.5, 1e-9);
    EXPECT_NEAR((centre.x + centre.x2) / 2, 4.25, 1e-9);
    for (const auto &t : {left, right, centre})
        EXPECT_NEAR(t.y, 2, 1e-9);
    EXPECT_EQ(left.font.name, "Arial");
    EXPECT_EQ(left.font.sizePt, 10);
}

TEST(TBaseReport, MeasuresArialAsLiberationSans)
{
    // Liberation Sans shares Arial's advances (units of 2048 per em): H 1479, e 1139, l 455,
    // o 1139, so "Hello" is 4667/2048 em.
    const FontSpec arial{"Arial", 10};
    EXPECT_NEAR(FontMetrics::textWidthIn(arial, "Hello"), 4667.0 / 2048 * 10 / 72, 1e-4);
    FontSpec bold = arial;
    bold.bold = true;
    EXPECT_GT(FontMetrics::textWidthIn(bold, "Hello"), FontMetrics::textWidthIn(arial, "Hello"));
    // Twice the size, twice the width: the metric is linear, not hinted per size.
    FontSpec big = arial;
    big.sizePt = 20;
    EXPECT_NEAR(FontMetrics::textWidthIn(big, "Hello"), 2 * FontMetrics::textWidthIn(arial, "Hello"), 1e-9);
}

TEST(TBaseReport, LinesFollowTheLineHeightAndBreakPagesAtTheSectionBottom)
{
    ReportJob job;
    std::vector<int> linesLeft;
    job.OnPrint = [&](TBaseReport &r) {
        r.SetMarginTop(1);
        r.SetMarginBottom(1);
        r.ResetSection();
        r.Home();
        r.SetLineHeight(0.5);   // 9 inches of section: 18 lines
        EXPECT_NEAR(r.LineTop(), 1, 1e-9);
        linesLeft.push_back(r.LinesLeft());
        for (int i = 0; i < 17; ++i)
            r.NewLine();
        linesLeft.push_back(r.LinesLeft());
        EXPECT_EQ(r.CurrentPage(), 1);
        EXPECT_NEAR(r.LineBottom(), 10, 1e-9);
        r.NewLine();
        EXPECT_EQ(r.CurrentPage(), 2);
        // The section is reset to the margins on the new page.
        EXPECT_NEAR(r.LineTop(), 1, 1e-9);
    };
    job.run();
    EXPECT_EQ(linesLeft, (std::vector<int>{17, 0}));
}

TEST(TBaseReport, FontLineHeightFitsSevenRowsOfNinePointInAHeaderBox)
{
    // A seven-row header at 9 points plus the line it starts below must stay inside 1.2 in.
    TBaseReport r;
    r.SetFont("Arial", 9);
    EXPECT_LT(8 * r.LineHeight(), 1.2);
    r.SetFont("Arial", 10);
    EXPECT_NEAR(r.LineHeight(), 10 * 1.149 / 72, 0.002);
}

TEST(TBaseReport, BaselineSitsCentredInATallLine)
{
    TBaseReport r;
    r.SetFont("Arial", 8);
    r.SetLineHeight(0.37);
    r.SetLineTop(3);
    const double textMiddle = r.YPos() - r.FontAscent() + r.FontHeight() / 2;
    EXPECT_NEAR(textMiddle, 3 + 0.37 / 2, 1e-9);
    r.GotoXY(1, 4);
    EXPECT_NEAR(r.YPos(), 4, 1e-9);
}

TEST(TBaseReport, FontStackRestoresTheSavedFont)
{
    TBaseReport r;
    r.SetFont("Arial", 10);
    r.PushFont();
    r.SetFont("Times New Roman", 6);
    r.SetBold(true);
    r.PopFont();
    EXPECT_EQ(r.FontName(), "Arial");
    EXPECT_EQ(r.FontSize(), 10);
    EXPECT_FALSE(r.Bold());
    EXPECT_THROW(r.PopFont(), ReportError);
}

TEST(TBaseReport, StateIsWrittenOnlyWhenItChanges)
{
    TBaseReport r;
    r.PrintLeft("a", 1);
    r.PrintLeft("b", 2);
    r.SetBold(true);
    r.PrintLeft("c", 3);
    r.Line(0, 0, 1, 1);
    r.Line(0, 1, 1, 2);
    const std::vector<Recorded> items = recordPage(r.document().pages[0]);
    ASSERT_EQ(items.size(), 5u);
    EXPECT_FALSE(items[1].font.bold);
    EXPECT_TRUE(items[2].font.bold);
    EXPECT_EQ(items[3].describe(), "line 0.000 0.000 1.000 1.000 pen=#000000/0.000");
    size_t fonts = 0;
    for (const auto &c : r.document().pages[0].commands)
        fonts += std::holds_alternative<cmd::SetFont>(c);
    EXPECT_EQ(fonts, 2u);
}

TEST(TBaseReport, LandscapeSwapsThePageSides)
{
    JobSettings settings;
    settings.orientation = Orientation::Landscape;
    TBaseReport r(settings);
    EXPECT_EQ(r.PageWidth(), 11);
    EXPECT_EQ(r.PageHeight(), 8.5);
    EXPECT_EQ(r.document().pages[0].widthIn, 11);
}

TEST(TBaseReport, MeasuresTimesFacesAsLiberationSerif)
{
    // The Simplified layout's faces: "Times Roman" regular, "Times Bold" bold without the flag.
    EXPECT_EQ(FontMetrics::resolveFamily("Times Roman"), QStringLiteral("Liberation Serif"));
    EXPECT_EQ(FontMetrics::resolveFamily("Times Bold"), QStringLiteral("Liberation Serif"));
    const FontSpec roman{"Times Roman", 10};
    const FontSpec serif{"Times New Roman", 10};
    FontSpec boldFlag = serif;
    boldFlag.bold = true;
    EXPECT_NEAR(FontMetrics::textWidthIn(roman, "Hello"), FontMetrics::textWidthIn(serif, "Hello"), 1e-9);
    EXPECT_NEAR(FontMetrics::textWidthIn({"Times Bold", 10}, "Hello"), FontMetrics::textWidthIn(boldFlag, "Hello"), 1e-9);
    EXPECT_TRUE(FontMetrics::qfont({"Times Bold", 12}).bold());
    EXPECT_FALSE(FontMetrics::qfont(roman).bold());
}
