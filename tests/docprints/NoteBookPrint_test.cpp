#include "docprints/NoteBookPrint.h"

#include "DocPrintRun.h"

#include <gtest/gtest.h>

using namespace docprinttest;
using fixture::blob;
using fixture::integer;
using fixture::text;

namespace {

fixture::ClaimDescription withNotebook(const std::string& body)
{
    fixture::ClaimDescription c = fixture::demoClaim();
    rowsOf(c, "Books.db") = {{{"UniqueTransaction", integer(1)}, {"description", text("Field notes")}},
                             {{"UniqueTransaction", integer(5)},
                              {"description", text("Roof notes")},
                              {"bookdata", blob(body)}}};
    return c;
}

std::string numberedLines(int n)
{
    std::string s;
    for (int i = 1; i <= n; ++i)
        s += (i > 1 ? "\r\n" : "") + std::string("Note ") + std::to_string(i);
    return s;
}

// The lines the body has on the notebook's first page.
class Probe : public TForm_NoteBookPrint {
public:
    void PrintBody(report::TBaseReport& Report) override
    {
        Report.SetFont("Arial", 10);
        linesLeft = Report.LinesLeft();
    }
    int linesLeft = -1;
};

report::Document printNotebook(const fixture::ClaimDescription& c, int id, std::vector<std::string>* messages = nullptr,
                               const report::JobSettings& settings = {})
{
    Claim claim(c);
    TForm_NoteBookPrint form;
    form.Id = id;
    report::Document doc = runItem(form, settings);
    if (messages)
        for (const auto& m : claim.dialogs.messages)
            messages->push_back(m.text);
    else
        EXPECT_TRUE(claim.dialogs.messages.empty());
    return doc;
}

TEST(NoteBookPrint, TheLinesLeftFitOnePageAndOneMoreStartsPageTwo)
{
    int left = 0;
    {
        Claim claim(withNotebook("x"));
        Probe probe;
        probe.Id = 5;
        runItem(probe);
        left = probe.linesLeft;
    }
    ASSERT_GT(left, 30);

    const report::Document fits = printNotebook(withNotebook(numberedLines(left)), 5);
    ASSERT_EQ(fits.pages.size(), 1u);
    EXPECT_TRUE(hasText(fits.pages[0], "Note " + std::to_string(left)));
    EXPECT_TRUE(hasText(fits.pages[0], "Page: 1"));

    const report::Document over = printNotebook(withNotebook(numberedLines(left + 1)), 5);
    ASSERT_EQ(over.pages.size(), 2u);
    EXPECT_FALSE(hasText(over.pages[0], "Note " + std::to_string(left + 1)));
    EXPECT_TRUE(hasText(over.pages[1], "Note " + std::to_string(left + 1)));
    EXPECT_TRUE(hasText(over.pages[1], "Page: 2"));
    // Every page carries the heading and the title; the text in Arial 10.
    EXPECT_TRUE(hasText(over.pages[1], "CLAIM NOTEBOOK"));
    EXPECT_TRUE(hasText(over.pages[1], "Roof notes"));
    const auto line = findText(over.pages[1], "Note " + std::to_string(left + 1));
    EXPECT_EQ(line->font.name, "Arial");
    EXPECT_EQ(line->font.sizePt, 10);
    EXPECT_FALSE(line->font.bold);
    EXPECT_EQ(findText(over.pages[1], "Roof notes")->font.sizePt, 16);
}

TEST(NoteBookPrint, AnEmptyTextPrintsTheHeaderOnly)
{
    const report::Document doc = printNotebook(withNotebook(""), 5);
    ASSERT_EQ(doc.pages.size(), 1u);
    const std::vector<std::string> all = texts(doc.pages[0]);
    const auto title = std::find(all.begin(), all.end(), "Roof notes");
    ASSERT_NE(title, all.end());
    // After the title only the footer's texts.
    EXPECT_EQ(std::find_if(title + 1, all.end(), [](const std::string& t) { return t.starts_with("Note"); }),
              all.end());
    EXPECT_TRUE(hasText(doc.pages[0], "NBK-1/5.1"));
}

TEST(NoteBookPrint, AKeyTheTableDoesNotHoldPrintsNoOtherNotebook)
{
    std::vector<std::string> messages;
    const report::Document doc = printNotebook(withNotebook(numberedLines(3)), 9, &messages);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("9"), std::string::npos) << messages[0];
    ASSERT_EQ(doc.pages.size(), 1u);
    EXPECT_TRUE(hasText(doc.pages[0], "CLAIM NOTEBOOK"));
    EXPECT_FALSE(hasText(doc.pages[0], "Field notes"));
    EXPECT_FALSE(hasText(doc.pages[0], "Roof notes"));
    EXPECT_FALSE(hasText(doc.pages[0], "Note 1"));
}

// Pages whose header leaves the body no line below its first, or only a few: the text still
// ends, every line printed once and in order.
TEST(NoteBookPrint, APageTooSmallForTheTextEnds)
{
    for (const double height : {2.0, 2.6, 3.5}) {
        SCOPED_TRACE(height);
        report::JobSettings small;
        small.pageHeightIn = height;
        const report::Document doc = printNotebook(withNotebook(numberedLines(12)), 5, nullptr, small);
        std::vector<std::string> notes;
        for (const report::Page& page : doc.pages)
            for (const std::string& t : texts(page))
                if (t.starts_with("Note "))
                    notes.push_back(t);
        const std::vector<std::string> all = [] {
            std::vector<std::string> v;
            for (int i = 1; i <= 12; ++i)
                v.push_back("Note " + std::to_string(i));
            return v;
        }();
        EXPECT_EQ(notes, all);
        EXPECT_LE(doc.pages.size(), 14u);
    }
}

}  // namespace
