#include "platform/report/Recording.h"
#include "platform/report/ReportError.h"
#include "platform/report/TMemoBuf.h"

#include <gtest/gtest.h>

#include <map>

using namespace report;

namespace {

std::vector<Recorded> textsOf(const Document &doc, std::size_t page)
{
    return recordedTexts(doc.pages.at(page));
}

// Words a line of memo text is made of.
std::string joinTexts(const std::vector<Recorded> &texts)
{
    std::string s;
    for (const auto &t : texts)
        s += (s.empty() ? "" : " ") + t.text;
    return s;
}

const std::string kText =
    "The total building estimate amount is 50% or greater than the total replacement cost of this structure.";

}  // namespace

TEST(TMemoBuf, WrapsBetweenItsEdgesWithTheCurrentFont)
{
    TBaseReport r;
    r.SetFont("Arial", 10);
    r.SetLineTop(1);
    TMemoBuf memo;
    memo.SetBaseReport(&r);
    memo.SetText(kText);
    memo.SetPrintStart(1);
    memo.SetPrintEnd(3);
    const int lines = memo.MemoLinesLeft();
    EXPECT_GE(lines, 4);
    EXPECT_EQ(r.MemoLines(memo), lines);
    r.SetFont("Arial", 20);
    EXPECT_GT(r.MemoLines(memo), lines);   // a larger font needs more lines
    r.SetFont("Arial", 10);

    memo.PrintLines(0, false);
    const auto texts = recordedTexts(r.document().pages[0]);
    ASSERT_EQ(int(texts.size()), lines);
    for (std::size_t i = 0; i < texts.size(); ++i) {
        EXPECT_NEAR(texts[i].x, 1, 1e-9);
        EXPECT_LE(texts[i].x2, 3 + 1e-9) << texts[i].text;
        if (i > 0) {
            EXPECT_NEAR(texts[i].y - texts[i - 1].y, r.LineHeight(), 1e-9);
        }
    }
    EXPECT_EQ(joinTexts(texts), kText);   // nothing lost or doubled at the breaks
    EXPECT_TRUE(memo.Empty());
    memo.Reset();
    EXPECT_EQ(memo.MemoLinesLeft(), lines);
}

TEST(TMemoBuf, KeepsLineBreaksAndBreaksLongWords)
{
    TBaseReport r;
    TMemoBuf memo;
    memo.SetPrintStart(1);
    memo.SetPrintEnd(2);
    const struct { const char *text; std::vector<std::string> lines; } cases[] = {
        // A leading break is an empty first line; a trailing one ends the last line.
        {"\r\nAPS Estimate\r\n\r\n", {"", "APS Estimate", ""}},
        {"a\nb\rc", {"a", "b", "c"}},
        {"", {}},
        // Wider than the span with no blank: broken between characters.
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJ", {"ABCDEFGHIJKLMN", "OPQRSTUVWXYZAB", "CDEFGHIJ"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        memo.SetText(c.text);
        std::vector<std::string> got;
        bool eol = false;
        while (!memo.Empty())
            got.push_back(r.GetMemoLine(memo, eol));
        if (std::string(c.text).rfind("ABC", 0) == 0) {
            // The exact split depends on the glyph widths; the lines must fit and rejoin.
            std::string joined;
            for (const auto &l : got) {
                EXPECT_LE(r.TextWidth(l), 1 + 1e-9);
                joined += l;
            }
            EXPECT_EQ(joined, c.text);
            EXPECT_GE(got.size(), 2u);
        } else {
            EXPECT_EQ(got, c.lines);
        }
    }
}

TEST(TMemoBuf, JustifiesEachLine)
{
    TBaseReport r;
    TMemoBuf memo;
    memo.SetBaseReport(&r);
    memo.SetPrintStart(1);
    memo.SetPrintEnd(3);
    memo.SetText(kText);
    memo.SetJustify(Justify::Right);
    memo.PrintLines(1, false);
    memo.SetJustify(Justify::Center);
    memo.PrintLines(1, false);
    memo.SetJustify(Justify::Block);
    memo.PrintLines(0, false);
    const auto texts = recordedTexts(r.document().pages[0]);
    EXPECT_NEAR(texts[0].x2, 3, 1e-9);
    EXPECT_NEAR((texts[1].x + texts[1].x2) / 2, 2, 1e-9);
    // A spread line runs from edge to edge; the paragraph's last line stays on the left.
    double lineEnd = 0;
    const double y = texts[2].y;
    for (const auto &t : texts)
        if (std::abs(t.y - y) < 1e-9)
            lineEnd = std::max(lineEnd, t.x2);
    EXPECT_NEAR(texts[2].x, 1, 1e-9);
    EXPECT_NEAR(lineEnd, 3, 1e-9);
    EXPECT_LT(texts.back().x2, 3 - 0.05);
}

TEST(TMemoBuf, BreaksAcrossAPageWhenFewerLinesAreLeft)
{
    // Four lines are left under the first memo line: the memo's fifth line goes to the next
    // page, below that page's header.
    ReportJob job;
    job.OnPrintHeader = [](TBaseReport &r) {
        r.SetLineHeight(0.25);
        r.PrintLeft("HEADER", 1);
        r.NewLine();
    };
    int linesLeft = -1, memoLines = -1;
    job.OnPrint = [&](TBaseReport &r) {
        r.SetLineTop(r.SectionBottom() - 5 * 0.25);
        linesLeft = r.LinesLeft();
        TMemoBuf memo;
        memo.SetText("one\r\ntwo\r\nthree\r\nfour\r\nfive\r\nsix\r\nseven");
        memo.SetPrintStart(1);
        memo.SetPrintEnd(4);
        memoLines = r.MemoLines(memo);
        r.PrintMemo(memo, 0, false);
    };
    const Document doc = job.run();
    EXPECT_EQ(linesLeft, 4);
    EXPECT_EQ(memoLines, 7);
    ASSERT_EQ(doc.pages.size(), 2u);
    EXPECT_EQ(joinTexts(textsOf(doc, 0)), "HEADER one two three four five");
    EXPECT_EQ(joinTexts(textsOf(doc, 1)), "HEADER six seven");
    const auto second = textsOf(doc, 1);
    EXPECT_NEAR(second[1].y - second[0].y, 0.25, 1e-9);   // right under the header
}

TEST(TMemoBuf, PrintsLineByLineWithTheBoxesOfEveryTab)
{
    TBaseReport r;
    r.SetLineHeight(0.2);
    r.SetLineTop(1);
    r.SetTab(1, Justify::Right, 0.5, 0, BOXLINELEFT | BOXLINERIGHT, 0);
    r.SetTab(NA, Justify::Left, 2, 0, BOXLINELEFT | BOXLINERIGHT, 0);
    r.SetTab(NA, Justify::Right, 1, 0, BOXLINELEFT | BOXLINERIGHT, 0);
    TMemoBuf memo;
    memo.SetText("first\r\nsecond\r\nlast");
    memo.SetPrintStart(1.55);
    memo.SetPrintEnd(3.45);
    r.PrintTab("2.0");            // the quantity stands on the first line
    r.PrintMemo(memo, 2, true);   // lines 1 and 2 of the description with the rules
    r.PrintTab("");
    r.PrintTab("");
    r.PrintTab("$5.00");          // the money on the last line
    r.PrintMemo(memo, 1, false);
    // Three cells on each of three lines: their four edges, each ruled once.
    std::map<std::pair<double, double>, int> sides;   // (x, top) -> rules
    for (const auto &item : recordPage(r.document().pages[0]))
        if (item.kind == Recorded::Kind::Line && item.x == item.x2)
            ++sides[{item.x, std::min(item.y, item.y2)}];
    EXPECT_EQ(sides.size(), 4u * 3u);
    for (const auto &[edge, rules] : sides)
        EXPECT_EQ(rules, 1) << edge.first << " " << edge.second;
    const auto texts = recordedTexts(r.document().pages[0]);
    std::vector<std::string> order;
    for (const auto &t : texts)
        order.push_back(t.text);
    EXPECT_EQ(order, (std::vector<std::string>{"2.0", "first", "second", "$5.00", "last"}));
    EXPECT_NEAR(texts[4].y, texts[3].y, 1e-9);
    EXPECT_NEAR(texts[4].y - texts[0].y, 0.4, 1e-9);
}

TEST(TMemoBuf, HoldsAtMostItsLimit)
{
    TMemoBuf memo;
    memo.SetText(std::string(kMaxMemoText + 100, 'x'));
    EXPECT_EQ(memo.Text().size(), kMaxMemoText);
    memo.AppendText("more");
    EXPECT_EQ(memo.Text().size(), kMaxMemoText);
    // A full buffer of words in one paragraph wraps into lines that rejoin to the text.
    std::string words;
    while (words.size() + 6 <= kMaxMemoText)
        words += "abcde ";
    memo.SetText(words);
    memo.SetPrintStart(0);
    memo.SetPrintEnd(2);
    TBaseReport r;
    const int lines = r.MemoLines(memo);
    EXPECT_GT(lines, 500);
    std::string joined;
    bool eol = false;
    for (int i = 0; i < lines; ++i)
        joined += r.GetMemoLine(memo, eol) + " ";
    EXPECT_TRUE(memo.Empty());
    auto trimmed = [](std::string t) { return t.erase(t.find_last_not_of(' ') + 1); };
    EXPECT_TRUE(trimmed(joined) == trimmed(words));   // not EXPECT_EQ: 64 KB of text on failure
    memo.SetText(std::string("ab\0cd", 5));
    memo.CutAtZero();
    EXPECT_EQ(memo.Text(), "ab");
    TMemoBuf lonely;
    EXPECT_THROW(lonely.MemoLinesLeft(), ReportError);
}
