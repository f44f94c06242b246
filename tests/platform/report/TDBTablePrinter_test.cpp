#include "platform/report/Recording.h"
#include "platform/report/TDBTablePrinter.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace report;

namespace {

struct Additions {
    std::vector<std::pair<std::string, std::string>> rows;
    std::size_t at = 0;
    int item = 1;
};

void setUp(TDBTablePrinter &printer, Additions &table)
{
    printer.RowFont = {"Arial", 10};
    printer.PenWidth = 9;
    printer.BodyHeader.Text = "Construction Additions to the Building";
    printer.BodyHeader.Font = {"Times New Roman", 12, true};
    printer.BodyHeader.BandJustify = Justify::Center;
    printer.BodyHeader.RuleAbove = printer.BodyHeader.RuleBelow = true;
    printer.BodyHeader.MinHeight = 0.25;
    printer.BodyFooter.Font = {"Arial", 10, true};
    printer.BodyFooter.BandJustify = Justify::Right;
    TableColumn item;
    item.Width = 0.5;
    item.ColumnJustify = Justify::Center;
    item.Text = [&table] { return std::to_string(table.item); };
    item.AddTotal = [&table](TDBTablePrinter &) { ++table.item; };
    TableColumn description;
    description.Width = 2;
    description.Wrap = true;
    description.Text = [&table] { return table.rows[table.at].first; };
    TableColumn cost;
    cost.Width = 1.5;
    cost.ColumnJustify = Justify::Right;
    cost.BottomJustify = true;
    cost.Text = [&table] { return table.rows[table.at].second; };
    printer.Columns = {item, description, cost};
    printer.InitTable = [&table](TDBTablePrinter &, bool &valid) {
        table.at = 0;
        valid = !table.rows.empty();
    };
    printer.GetNextRow = [&table](TDBTablePrinter &, bool &valid) { valid = ++table.at < table.rows.size(); };
    printer.BodyFooterBefore = [](TDBTablePrinter &p) { p.BodyFooter.Text = "Total Construction Additions:  $1,500.00"; };
}

}  // namespace

TEST(TDBTablePrinter, PrintsHeaderRowsAndFooterInColumns)
{
    Additions table{{{"Deck", "$500.00"}, {"Covered porch with a railing on three sides and steps", "$1,000.00"}}};
    TDBTablePrinter printer;
    setUp(printer, table);
    TBaseReport r;
    r.SetMarginLeft(0.75);
    r.ResetSection();
    r.SetLineTop(1);
    printer.Execute(r);

    const auto texts = recordedTexts(r.document().pages[0]);
    ASSERT_GE(texts.size(), 8u);
    EXPECT_EQ(texts[0].text, "Construction Additions to the Building");
    EXPECT_NEAR((texts[0].x + texts[0].x2) / 2, 0.75 + 2, 1e-9);   // centred over the 4 in table
    EXPECT_TRUE(texts[0].font.bold);
    EXPECT_EQ(texts[1].text, "1");
    EXPECT_NEAR((texts[1].x + texts[1].x2) / 2, 1.0, 1e-9);
    EXPECT_EQ(texts[2].text, "Deck");
    EXPECT_NEAR(texts[2].x, 1.25 + 0.05, 1e-9);
    EXPECT_EQ(texts[3].text, "$500.00");
    EXPECT_NEAR(texts[3].x2, 4.75 - 0.05, 1e-9);
    EXPECT_NEAR(texts[3].y, texts[2].y, 1e-9);

    // Row 2 wraps its description; its number is on the first line, its cost on the last.
    std::vector<Recorded> row2(texts.begin() + 4, texts.end() - 1);
    EXPECT_EQ(row2.front().text, "2");
    const Recorded cost = *std::find_if(row2.begin(), row2.end(), [](const Recorded &t) { return t.text == "$1,000.00"; });
    double lastDescriptionY = 0;
    for (const auto &t : row2)
        if (t.x > 1.25 && t.x < 3.25) {
            EXPECT_LE(t.x2, 3.25 - 0.05 + 1e-9) << t.text;
            lastDescriptionY = std::max(lastDescriptionY, t.y);
        }
    EXPECT_GT(lastDescriptionY, row2.front().y);
    EXPECT_NEAR(cost.y, lastDescriptionY, 1e-9);

    EXPECT_EQ(texts.back().text, "Total Construction Additions:  $1,500.00");
    EXPECT_NEAR(texts.back().x2, 4.75 - 0.05, 1e-9);
    EXPECT_EQ(table.item, 3);

    int rules = 0;
    for (const auto &item : recordPage(r.document().pages[0]))
        if (item.kind == Recorded::Kind::Line && item.y == item.y2 && std::abs(item.pen.widthIn - 9 / kDotsPerInch) < 1e-12)
            ++rules;
    EXPECT_EQ(rules, 2);
}

TEST(TDBTablePrinter, RepeatsTheHeaderOnEveryPageTheRowsContinueOn)
{
    Additions table;
    for (int i = 0; i < 80; ++i)
        table.rows.push_back({"Row " + std::to_string(i + 1), "$1.00"});
    TDBTablePrinter printer;
    setUp(printer, table);
    ReportJob job;
    job.OnPrint = [&](TBaseReport &r) { printer.Execute(r); };
    const Document doc = job.run();
    ASSERT_EQ(doc.pages.size(), 2u);
    const auto page2 = recordedTexts(doc.pages[1]);
    EXPECT_EQ(page2[0].text, "Construction Additions to the Building");
    EXPECT_EQ(page2.back().text, "Total Construction Additions:  $1,500.00");
}

TEST(TDBTablePrinter, EmptyTablePrintsHeaderAndFooterOnly)
{
    Additions table;
    TDBTablePrinter printer;
    setUp(printer, table);
    TBaseReport r;
    printer.Execute(r);
    const auto texts = recordedTexts(r.document().pages[0]);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(table.item, 1);
}
