/*
 * Checks FillInForm against a form folder written to disk: one form row and its item rows, filled
 * through a callback that answers field names from a global map. Each item's prompt is a chain of
 * GET, GETIMAGE or GETMONEY calls, one per stored line. The tests read the rows back to see which
 * lines took the claim's answer, which kept their stored or user-typed text, and how the resolved
 * and user masks in Integer1 and Integer3 change over repeated fills with and without keeping.
 */
#include "forms/FormFill.h"
#include "forms/FormsTokens.h"
#include "forms/Interp2.h"
#include "platform/db/Table.h"

#include "Fixture.h"
#include "TestSupport.h"

#include <QFont>
#include <gtest/gtest.h>

#include <map>

using namespace forms;
using fixture::blob;
using fixture::integer;
using fixture::logical;
using fixture::text;

namespace {

// This value is the form row's UniqueTransaction and every item's Index. Index and ItemIndex
// together are the key row() looks up.
constexpr int kForm = 4;

// The resolved mask is written to Integer1 and the user mask to Integer3. Image items (type 7)
// keep their entries in ImageData instead of Text.
fixture::Record item(int index, int type, const std::string &prompt, const std::string &entries, int userMask = 0,
                     int resolvedMask = 0)
{
    fixture::Record r{{"Index", integer(kForm)},      {"ItemIndex", integer(index)},   {"ParentIndex", integer(0)},
                      {"ItemType", integer(type)},     {"ItemName", text("I" + std::to_string(index))},
                      {"Font", text("Arial")},         {"FontSize", integer(10)},       {"Prompt", blob(prompt)},
                      {"Integer1", integer(resolvedMask)}, {"Integer3", integer(userMask)}, {"Logical1", logical(false)}};
    r.push_back({type == 7 ? "ImageData" : "Text", blob(entries)});
    return r;
}

// The claim's answers: a name the map lacks stays unresolved; "=" before a value gives it
// through PValue (and a decoy through Value).
std::map<std::string, std::string> g_answers;
// Descriptions pile up across every fill in the run. Only the last is checked, and it should be
// the form's description.
std::vector<std::string> g_descriptions;

void answer(const std::string &FieldName, const std::string &Description, int LineIndex, std::string &Value,
            std::optional<std::string> &PValue, bool &Resolved, TFormIntegers &Integers, TFormLogicals &,
            TFormReals &, QFont &Font)
{
    if (FieldName == "Big")
        Font.setPointSize(14);
    g_descriptions.push_back(Description);
    // Integers[2] carries the user mask, one bit per line, with the line index wrapped modulo 32.
    // Returning here leaves the line unresolved, so the fill keeps its text.
    if ((Integers[2] >> (LineIndex % 32)) & 1)
        return;   // the user's line, as the claim catalogue leaves it
    auto at = g_answers.find(FieldName);
    if (at == g_answers.end()) {
        Resolved = false;
        return;
    }
    // A leading "=" sends the rest through PValue and puts "decoy" in Value. The expected text
    // then shows that the fill prefers PValue.
    if (!at->second.empty() && at->second[0] == '=') {
        PValue = at->second.substr(1);
        Value = "decoy";
    } else {
        Value = at->second;
    }
    Resolved = true;
    // Resolved lines are marked in Integers[0]. The fill stores this mask as Integer1, for example
    // 0b101 in MasksAfterASecondFill.
    Integers[0] |= 1 << (LineIndex % 32);
}

struct FormFolder {
    testsupport::ScratchDir dir;
    explicit FormFolder(const std::vector<fixture::Record> &items)
    {
        fixture::ClaimDescription c;
        c.onlyTablesWithRows = true;
        c.tables = {{"Form.db", {{{"UniqueTransaction", integer(kForm)}, {"Description", text("Test Form")},
                                  {"LockForm", logical(false)}}}},
                    {"FormItem.db", items}};
        fixture::writeClaimFolder(dir.path(), c);
    }
    std::string path() const { return dir.path().string(); }
    struct Row {
        std::string text;
        int integer1 = 0, integer3 = 0;
    };
    // The table is reopened on each call so it reads what FillInForm wrote to the folder.
    Row row(int index, const char *field = "Text") const
    {
        db::TTable t;
        t.SetDatabaseName(path());
        t.SetTableName("FORMITEM.DB");
        t.Open();
        EXPECT_TRUE(t.FindKey({db::Variant(kForm), db::Variant(index)}));
        const QByteArray bytes = t.FieldByName(field).AsBytes();
        return {bytes.toStdString(), t.FieldByName("Integer1").AsInteger(), t.FieldByName("Integer3").AsInteger()};
    }
};

const std::string kThree = "GET('Name') & GET('Street') & GET('City')";

TEST(FormFill, LinesKeepTheirPlaces)
{
    struct Case {
        const char *what;
        std::string prompt, stored;
        int userMask;
        bool keep;
        std::string expected;
    };
    // Stored entries are separated by a backslash followed by CRLF. Mask 0b010 marks the second
    // line as the user's.
    const Case cases[] = {
        {"a user line stays, the others take the claim", kThree, "a\\\r\nMY OWN\\\r\nc\\\r\n", 0b010, true,
         "Dana\\\r\nMY OWN\\\r\nSpringfield\\\r\n"},
        {"without keeping, the user's line is refilled", kThree, "a\\\r\nMY OWN\\\r\nc\\\r\n", 0b010, false,
         "Dana\\\r\n41 Alder\\\r\nSpringfield\\\r\n"},
        {"PValue wins over Value", "GET('Block')", "old\\\r\n", 0, true, "line 1\r\nline 2\\\r\n"},
        {"an unresolved middle line keeps its text and place", "GET('Name') & GET('Nobody') & GET('City')",
         "a\\\r\nb\\\r\nc\\\r\n", 0, true, "Dana\\\r\nb\\\r\nSpringfield\\\r\n"},
        {"an unresolved last line keeps its text; the others are stored",
         "GET('Name') & GET('City') & GET('Nobody')", "a\\\r\nb\\\r\nc\\\r\n", 0, false,
         "Dana\\\r\nSpringfield\\\r\nc\\\r\n"},
        {"an unresolved line past the stored ones stays empty in its place",
         "GET('Nobody') & GET('Name')", "", 0, true, "\\\r\nDana\\\r\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The answers are reset for each case, because the callback reads only this global.
        g_answers = {{"Name", "Dana"}, {"Street", "41 Alder"}, {"City", "Springfield"},
                     {"Block", "=line 1\r\nline 2"}};
        FormFolder folder({item(1, 0, "", ""), item(2, 5, c.prompt, c.stored, c.userMask)});
        FillInForm(folder.path(), kForm, c.keep, answer);
        EXPECT_EQ(folder.row(2).text, c.expected);
        // FillInForm is expected to reset its global form pointer to null once it finishes.
        EXPECT_EQ(FillInFormForm, nullptr);
    }
    EXPECT_EQ(g_descriptions.back(), "Test Form");
}

TEST(FormFill, MasksAfterASecondFill)
{
    g_answers = {{"Name", "Dana"}, {"City", "Springfield"}};
    // Mask 0b100 marks the third line as the user's. The middle line, Nobody, has no answer yet.
    FormFolder folder({item(1, 5, "GET('Name') & GET('Nobody') & GET('City')", "x\\\r\nkept\\\r\ny\\\r\n", 0b100)});
    FillInForm(folder.path(), kForm, false, answer);
    // Without keeping, the user mask is cleared and every resolved line is marked.
    auto first = folder.row(1);
    EXPECT_EQ(first.text, "Dana\\\r\nkept\\\r\nSpringfield\\\r\n");
    EXPECT_EQ(first.integer3, 0);
    EXPECT_EQ(first.integer1, 0b101);

    // The user edits line 1; the next fill keeps it and the claim's new name comes in.
    {
        db::TTable t;
        t.SetDatabaseName(folder.path());
        t.SetTableName("FORMITEM.DB");
        t.Open();
        ASSERT_TRUE(t.FindKey({db::Variant(kForm), db::Variant(1)}));
        t.Edit();
        t.FieldByName("Text").SetAsString("Dana\\\r\nTYPED\\\r\nSpringfield\\\r\n");
        t.FieldByName("Integer3").SetAsInteger(0b010);
        t.Post();
    }
    g_answers = {{"Name", "Dana Harmon"}, {"City", "Peoria"}, {"Nobody", "claim value"}};
    FillInForm(folder.path(), kForm, true, answer);
    auto second = folder.row(1);
    EXPECT_EQ(second.text, "Dana Harmon\\\r\nTYPED\\\r\nPeoria\\\r\n");
    EXPECT_EQ(second.integer3, 0b010);
    EXPECT_EQ(second.integer1, 0b101);
}

TEST(FormFill, TheFontIsWrittenAsTheCallbackLeftIt)
{
    g_answers = {{"Name", "Dana"}, {"Big", "HEADLINE"}};
    // FontSize is zeroed so this item stands for a size that was never set.
    fixture::Record unset = item(1, 5, "GET('Name')", "x\\\r\n");
    for (auto &f : unset)
        if (f.first == "FontSize")
            f.second = integer(0);
    FormFolder folder({unset, item(2, 5, "GET('Big')", "x\\\r\n")});
    FillInForm(folder.path(), kForm, false, answer);
    auto size = [&](int index) {
        db::TTable t;
        t.SetDatabaseName(folder.path());
        t.SetTableName("FORMITEM.DB");
        t.Open();
        EXPECT_TRUE(t.FindKey({db::Variant(kForm), db::Variant(index)}));
        return t.FieldByName("FontSize").AsInteger();
    };
    // A size never set still prints at the default; the callback's change is kept.
    EXPECT_EQ(size(1), 0);
    EXPECT_EQ(size(2), 14);
    EXPECT_EQ(folder.row(1).text, "Dana\\\r\n");
}

TEST(FormFill, ImagesAndMoney)
{
    // The signature goes through PValue via the "=" prefix. The amount is written with parentheses
    // to test reading a negative.
    g_answers = {{"Signature", "=QUJD"}, {"Amount", "(1,234.50)"}};
    FormFolder folder({item(1, 7, "GETIMAGE('Signature')", "OLDDATA"), item(2, 7, "GETIMAGE('Nobody')", "KEEPME"),
                       item(3, 5, "GETMONEY('Amount')", "0\\\r\n")});
    FillInForm(folder.path(), kForm, true, answer);
    EXPECT_EQ(folder.row(1, "ImageData").text, "QUJD");
    // An unresolved image keeps its picture.
    EXPECT_EQ(folder.row(2, "ImageData").text, "KEEPME");

    const std::string entries = folder.row(3).text;
    std::string line;
    // Entry 0 of the stored text parses back to -1234.5. Evaluating GETMONEY against the same
    // entries prints what FormatCurrency gives for that amount.
    TInterpreter2::GetEntryLine(line, 0, entries);
    EXPECT_DOUBLE_EQ(ParseMoneyText(line), -1234.5);
    TInterpreter2 interp;
    std::string printed;
    interp.Evaluate(printed, "GETMONEY('Amount')", entries);
    EXPECT_EQ(printed, FormatCurrency(-1234.5));
}

}  // namespace
