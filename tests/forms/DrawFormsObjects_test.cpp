/*
 * Tests the form-item tree: loading FORMITEM.DB rows into a TDrawPage tree, saving items back,
 * packing subfield kinds, placing static text, printing onto a recorded report page, drawing onto
 * a preview image, and printing a demo form through to PDF. The helpers in the anonymous namespace
 * build a scratch claim folder holding the item table (ItemTable), a page with margins (PageTree),
 * single item rows (itemRow), BMP bytes (bmp), and a one-page report job (printTree). Printing and
 * drawing read global state: SetCurrentReport, SetCurrentPreview and SetScreenPixelsPerInch must
 * be set before Print or Draw runs. Each test resets them afterwards so later tests start from
 * null and 96 pixels per inch.
 */
#include "forms/Base64.h"
#include "forms/DrawFormsObjects.h"
#include "forms/Interp2.h"
#include "platform/db/Table.h"
#include "platform/report/FontMetrics.h"
#include "platform/report/Recording.h"
#include "platform/report/ReportOutput.h"
#include "platform/report/TBaseReport.h"
#include "platform/ui/RecordingDialogs.h"

#include "Fixture.h"
#include "DemoClaimTotals.h"
#include "FixtureRows.h"
#include "FormsFixture.h"
#include "forms/FormFamilyValues.h"
#include "TestSupport.h"

#include <QBuffer>
#include <QImage>
#include <QProcess>
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <set>
#include <functional>

using namespace forms;
using fixture::blob;
using fixture::integer;
using fixture::logical;
using fixture::number;
using fixture::text;

namespace {

// Builds one FORMITEM.DB record. Index is the form number and ItemIndex is the item's own number;
// the item is named "Item" plus that number. The ItemType values seen in these tests are 0 for the
// page, 1 for margins, 2 for a field box, 4 for static text, 5 for dynamic text and 6 for an
// image. For example, itemRow(3, 7, 5, 4, ...) is static text item 7 of form 3, placed under item
// 5.
fixture::Record itemRow(int form, int index, int parent, int type, double x1, double y1, double x2, double y2,
                        fixture::Record more = {})
{
    fixture::Record r{{"Index", integer(form)}, {"ItemIndex", integer(index)}, {"ParentIndex", integer(parent)},
                      {"ItemType", integer(type)}, {"X1", number(x1)}, {"Y1", number(y1)}, {"X2", number(x2)},
                      {"Y2", number(y2)}, {"ItemName", text("Item" + std::to_string(index))}};
    // Extra columns such as Text, PenWidth or ImageData go after the standard ones, so one call
    // describes a complete row.
    r.insert(r.end(), more.begin(), more.end());
    return r;
}

// FORMITEM.DB of a scratch claim folder holding these rows, open.
struct ItemTable {
    // Declared before table, so the table is destroyed first and closes before the scratch folder
    // is removed.
    testsupport::ScratchDir dir;
    db::TTable table;
    explicit ItemTable(const std::vector<fixture::Record> &rows)
    {
        fixture::ClaimDescription c;
        c.onlyTablesWithRows = true;
        // An empty table: one row written and deleted again.
        c.tables = {{"FormItem.db", rows.empty() ? std::vector<fixture::Record>{itemRow(9, 1, 0, 0, 0, 0, 1, 1)} : rows}};
        fixture::writeClaimFolder(dir.path(), c);
        table.SetDatabaseName(dir.path().string());
        table.SetTableName("FORMITEM.DB");
        table.Open();
        // Deleting the placeholder row, which is the only row, leaves an open table with
        // RecordCount 0 for tests that save into it.
        if (rows.empty()) {
            table.First();
            table.Delete();
        }
    }
};

// One page of a report job whose body prints the tree.
report::Page printTree(TDrawPage &root)
{
    report::ReportJob job;
    // OnPrint runs inside job.run(). The current report is set only while the tree prints, so no
    // item can reach a report once the job has ended.
    job.OnPrint = [&](report::TBaseReport &r) {
        SetCurrentReport(&r);
        root.Print();
        SetCurrentReport(nullptr);
    };
    report::Document doc = job.run();
    EXPECT_EQ(doc.pages.size(), 1u);
    // An empty Page stands in when the job produced no pages, so the caller never indexes past the
    // end; the EXPECT above still reports the count.
    return doc.pages.empty() ? report::Page{} : doc.pages.front();
}

// Uses the unchecked Assign setters, because the checked Set setters refuse corners that fall
// outside the parent or cross the opposite corner. Each item is added to its parent before its
// corners are set.
template <typename T>
T *add(TDrawRoot &parent, float x1, float y1, float x2, float y2)
{
    auto *item = new T;
    parent.Children->Add(item);
    item->AssignX1(x1);
    item->AssignY1(y1);
    item->AssignX2(x2);
    item->AssignY2(y2);
    return item;
}

// A page 8.5 by 11 with margins from (0.5, 0.5) to (8, 10.5).
struct PageTree {
    TDrawPage root;
    TPageMargins *margins = nullptr;
    PageTree()
    {
        root.AssignX2(8.5f);
        root.AssignY2(11);
        margins = add<TPageMargins>(root, 0.5f, 0.5f, 8, 10.5f);
    }
};

// Encodes a solid w by h image of one colour as BMP file bytes, in the form LoadFromFileImage
// takes.
std::string bmp(int w, int h, QColor colour)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    return bytes.toStdString();
}

bool hasTextStarting(const std::vector<std::string> &texts, const std::string &prefix)
{
    // rfind with start position 0 can match only at the front, so this is a starts-with test.
    return std::any_of(texts.begin(), texts.end(), [&](const std::string &t) { return t.rfind(prefix, 0) == 0; });
}

std::vector<std::string> textsOf(const report::Page &page)
{
    std::vector<std::string> out;
    // Texts come back in the order the page recorded them.
    for (const report::Recorded &r : report::recordedTexts(page))
        out.push_back(r.text);
    return out;
}

}  // namespace

TEST(LoadFormItems, StructuralErrorsLeaveNoHalfTreeAndNoRestriction)
{
    // Form 1 lists its margins before its page and form 2 has no margins, so each should fail at a
    // different check. Form 99 has no rows at all.
    const std::vector<fixture::Record> rows = {
        // Form 1: the margins first.
        itemRow(1, 1, 0, 1, 0.5, 0.5, 8, 10.5),
        itemRow(1, 2, 0, 0, 0, 0, 8.5, 11),
        // Form 2: only a page.
        itemRow(2, 3, 0, 0, 0, 0, 8.5, 11),
        // Form 3: page, margins, a text; a child listed before its parent; a row of no known
        // kind; a row under a handle's index.
        itemRow(3, 4, 0, 0, 0, 0, 8.5, 11),
        itemRow(3, 5, 4, 1, 0.5, 0.5, 8, 10.5),
        itemRow(3, 6, 9, 4, 0, 0, 1, 1),
        itemRow(3, 7, 5, 4, 1, 1, 3, 2, {{"Text", blob("Kept")}}),
        itemRow(3, 8, 5, 9, 0, 0, 1, 1),
        itemRow(3, 9, 5, 2, 0, 0, 1, 1),
        itemRow(3, 10, -1, 4, 0, 0, 1, 1),
    };
    ItemTable t(rows);
    // Count of the unfiltered table, used to show that a load lifts its per-form restriction even
    // when it throws.
    const int all = t.table.RecordCount();

    struct Case {
        int form;
        const char *error;
    };
    // Every failing load must throw EFormError with its exact message and leave the root with no
    // children and FormId 0. It must also leave the table showing all rows again.
    for (const Case &c : {Case{1, "First record must be page definition."},
                          Case{2, "Second record must be margin definitions."}, Case{99, "First record must be page definition."}}) {
        // A fresh root for each case, so children left by one case cannot hide those of another.
        std::unique_ptr<TDrawPage> root = std::make_unique<TDrawPage>();
        try {
            LoadFormItems(root, t.table, c.form);
            ADD_FAILURE() << "no error for form " << c.form;
        } catch (const EFormError &e) {
            EXPECT_STREQ(e.what(), c.error);
        }
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(root->Children->Count(), 0) << c.form;
        EXPECT_EQ(root->FormId, 0);
        EXPECT_EQ(t.table.RecordCount(), all) << "still restricted after form " << c.form;
    }

    // Forms 0 and -1 load without an error, starting even from a null pointer. LoadFormItems then
    // creates an empty root whose ItemIndex is -1.
    for (int form : {0, -1}) {
        std::unique_ptr<TDrawPage> root;
        LoadFormItems(root, t.table, form);
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(root->Children->Count(), 0);
        EXPECT_EQ(root->ItemIndex, -1);
    }

    std::unique_ptr<TDrawPage> root;
    LoadFormItems(root, t.table, 3);
    EXPECT_EQ(t.table.RecordCount(), all);
    EXPECT_EQ(root->FormId, 3);
    EXPECT_EQ(root->ItemIndex, 4);
    ASSERT_EQ(root->Children->Count(), 1);
    TDrawRoot *margins = root->Children->Items(0);
    // The single child of the page is the margins item, which holds the items of the form.
    EXPECT_EQ(margins->ItemType, itMargins);
    // Eight handles, the text and the field box; the child listed before its parent, the
    // unknown kind and the row under index -1 are not there.
    ASSERT_EQ(margins->Children->Count(), 10);
    // Items 6, 8 and 10 are the rows skipped by the load; item 9, of kind 2, loads as a field box.
    EXPECT_EQ(root->FindItemByIndex(6), nullptr);
    EXPECT_EQ(root->FindItemByIndex(8), nullptr);
    EXPECT_EQ(root->FindItemByIndex(10), nullptr);
    auto *kept = dynamic_cast<TStaticFormText *>(root->FindItemByIndex(7));
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->Text.Text(), "Kept");
    EXPECT_EQ(dynamic_cast<TDrawField *>(root->FindItemByIndex(9))->ItemType, itField);
    // A nested item finds the table its tree was loaded from through RootDataset.
    EXPECT_EQ(kept->RootDataset(), &t.table);
}

TEST(FormItems, SaveThenLoadKeepsEveryKind)
{
    // An empty item table, so every save below has to add a row.
    ItemTable t({});
    const std::string logo = bmp(12, 6, QColor(10, 120, 200));

    // Binds the page to the table and to form 5, which every saved row carries as its Index.
    TDrawPage page(&t.table, 5);
    page.AssignX2(8.5f);
    page.AssignY2(11);
    page.ItemName = "Page";
    auto *margins = add<TPageMargins>(page, 0.5f, 0.5f, 8, 10.5f);
    auto *field = add<TDrawField>(*margins, 0.25f, 1, 7, 3);
    field->ItemName = "Box";
    field->Color = 0x00336699;
    auto *line = add<TDrawLine>(*field, 0, 0.5f, 6.5f, 0.5f);
    line->PenStyle = 2;
    // A negative PenWidth is stored as its size with PenWidthInInches set: -2 is saved as 2 plus
    // the flag. The print test draws this as 0.02 inch.
    line->PenWidth = -2;
    auto *label = add<TStaticFormText>(*field, 0.1f, 0.1f, 3, 0.4f);
    label->Font = "Times New Roman";
    label->FontSize = 12;
    label->Bold = label->Italic = label->Underline = label->Strikeout = true;
    label->Justify = 3;
    label->Text.SetText("Caption\r\nsecond line");
    label->Angle = 90;   // never saved
    auto *value = add<TDynamicText>(*field, 3.2f, 0.1f, 6, 0.4f);
    value->ItemName = "Amount";
    value->Prompt.SetText("GETMONEY('Amount')");
    // The backslash before CRLF is kept as it is; the reload compares it byte for byte.
    value->Text.SetText("12.50\\\r\n");
    value->Invisible = true;
    value->Logical2 = true;
    auto *image = add<TStaticImage>(*margins, 0, 0, 1, 0.5f);
    image->Bitmap.LoadFromFileImage(QByteArray::fromStdString(logo));
    ASSERT_FALSE(image->Bitmap.Empty());
    auto *empty = add<TStaticImage>(*margins, 1, 0, 2, 0.5f);
    auto *signature = add<TDynamicImage>(*margins, 2, 0, 3, 0.5f);
    signature->Prompt.SetText("GETIMAGE('Signature')");
    signature->Bitmap.LoadFromFileImage(QByteArray::fromStdString(logo));

    // Parents come before their children in this list. Each save gives its item an ItemIndex above
    // 0.
    const std::vector<TDrawRoot *> order = {&page, margins, field, line, label, value, image, empty, signature};
    for (TDrawRoot *item : order)
        item->SaveToRecord();
    for (TDrawRoot *item : order)
        EXPECT_GT(item->ItemIndex, 0);

    // The line's width is stored as its size with the unit flag.
    ASSERT_TRUE(t.table.Locate("Index;ItemIndex", db::Row{db::Variant(5), db::Variant(line->ItemIndex)}));
    EXPECT_EQ(t.table.FieldByName("PenWidth").AsInteger(), 2);
    EXPECT_TRUE(t.table.FieldByName("PenWidthInInches").AsBoolean());
    ASSERT_TRUE(t.table.Locate("Index;ItemIndex", db::Row{db::Variant(5), db::Variant(empty->ItemIndex)}));
    EXPECT_TRUE(t.table.FieldByName("ImageData").IsNull());

    // A second save finds the row again instead of adding one.
    const int rows = t.table.RecordCount();
    label->Text.SetText("Caption changed");
    label->SaveToRecord();
    EXPECT_EQ(t.table.RecordCount(), rows);

    std::unique_ptr<TDrawPage> loaded;
    LoadFormItems(loaded, t.table, 5);
    EXPECT_EQ(loaded->ItemName, "Page");
    EXPECT_EQ(loaded->GetBottomRight(), (TPointS{8.5f, 11}));
    // Each saved item is found in the reloaded tree under the same index. It must have the same
    // kind, name, parent, corners, colour and Logical2.
    for (TDrawRoot *item : order) {
        TDrawRoot *back = loaded->FindItemByIndex(item->ItemIndex);
        ASSERT_NE(back, nullptr) << item->ItemIndex;
        EXPECT_EQ(back->ItemType, item->ItemType);
        EXPECT_EQ(back->ItemName, item->ItemName);
        EXPECT_EQ(back->ParentIndex(), item->ParentIndex());
        EXPECT_EQ(back->GetTopLeft(), item->GetTopLeft());
        EXPECT_EQ(back->GetBottomRight(), item->GetBottomRight());
        EXPECT_EQ(back->Color, item->Color);
        EXPECT_EQ(back->Logical2, item->Logical2);
    }
    auto *line2 = dynamic_cast<TDrawLine *>(loaded->FindItemByIndex(line->ItemIndex));
    EXPECT_EQ(line2->PenStyle, 2);
    EXPECT_EQ(line2->PenWidth, -2);
    auto *label2 = dynamic_cast<TStaticFormText *>(loaded->FindItemByIndex(label->ItemIndex));
    EXPECT_EQ(label2->Font, "Times New Roman");
    EXPECT_EQ(label2->FontSize, 12);
    EXPECT_TRUE(label2->Bold && label2->Italic && label2->Underline && label2->Strikeout);
    EXPECT_EQ(label2->Justify, 3);
    EXPECT_EQ(label2->Text.Text(), "Caption changed");
    // Angle comes back as 0 because it is never saved.
    EXPECT_EQ(label2->Angle, 0);
    auto *value2 = dynamic_cast<TDynamicText *>(loaded->FindItemByIndex(value->ItemIndex));
    EXPECT_EQ(value2->Prompt.Text(), "GETMONEY('Amount')");
    EXPECT_EQ(value2->Text.Text(), "12.50\\\r\n");
    EXPECT_TRUE(value2->Invisible);
    auto *image2 = dynamic_cast<TStaticImage *>(loaded->FindItemByIndex(image->ItemIndex));
    // The image's file bytes survive unchanged, and they still decode to the colour they were
    // built with.
    EXPECT_EQ(image2->Bitmap.FileImage, QByteArray::fromStdString(logo));
    EXPECT_EQ(image2->Bitmap.Image.pixelColor(3, 3), QColor(10, 120, 200));
    // The image without data was saved with a null ImageData and loads as empty.
    EXPECT_TRUE(dynamic_cast<TStaticImage *>(loaded->FindItemByIndex(empty->ItemIndex))->Bitmap.Empty());
    auto *signature2 = dynamic_cast<TDynamicImage *>(loaded->FindItemByIndex(signature->ItemIndex));
    EXPECT_EQ(signature2->Prompt.Text(), "GETIMAGE('Signature')");
    EXPECT_FALSE(signature2->Bitmap.Empty());
}

TEST(FormItems, SubfieldKindsCarryTheBitsOfThePreviousGroup)
{
    // Six name items: GET 0, GETMONEY 1, GET 0, GETMONEY 1, CURRENCY 14, another name 15.
    const std::string six = "GET('a') & GETMONEY('b') & GET('c') & GETMONEY('d') & CURRENCY('1 + 2') & Other";
    // Each of the four groups carries a Written flag and a 16-bit Value. Each byte of a Value
    // holds two 4-bit kinds, with the first one in the low nibble. For example, kinds 14 and 15
    // give the low byte 0xFE of Value[1], and its high byte 0x10 repeats bits 8-15 of Value[0].
    const TSubfieldPacking p = PackSubfieldKinds(six);
    EXPECT_TRUE(p.Written[0] && p.Written[1]);
    EXPECT_FALSE(p.Written[2] || p.Written[3]);
    EXPECT_EQ(p.Value[0], 0x1010);
    EXPECT_EQ(p.Value[1], 0x10FE);   // kinds 4 and 5 in bits 0-7, kinds 2 and 3 kept in bits 8-15

    // A prompt that cannot be read marks all four groups as written with -1.
    const TSubfieldPacking bad = PackSubfieldKinds("GET('unclosed");
    for (int g = 0; g < 4; ++g) {
        EXPECT_TRUE(bad.Written[g]);
        EXPECT_EQ(bad.Value[g], -1);
    }

    // Saved: the fields of groups without kinds keep what they held.
    ItemTable t({itemRow(4, 1, 0, 0, 0, 0, 8.5, 11), itemRow(4, 2, 1, 1, 0.5, 0.5, 8, 10.5),
                 itemRow(4, 3, 2, 5, 0, 0, 2, 0.3, {{"Subfield16_23", integer(77)}, {"Prompt", blob("GET('x')")}})});
    std::unique_ptr<TDrawPage> root;
    LoadFormItems(root, t.table, 4);
    auto *value = dynamic_cast<TDynamicText *>(root->FindItemByIndex(3));
    ASSERT_NE(value, nullptr);
    value->Prompt.SetText(six);
    value->SaveToRecord();
    ASSERT_TRUE(t.table.Locate("Index;ItemIndex", db::Row{db::Variant(4), db::Variant(3)}));
    EXPECT_EQ(t.table.FieldByName("Subfield00_07").AsInteger(), 0x1010);
    EXPECT_EQ(t.table.FieldByName("Subfield08_15").AsInteger(), 0x10FE);
    EXPECT_EQ(t.table.FieldByName("Subfield16_23").AsInteger(), 77);
    EXPECT_TRUE(t.table.FieldByName("Subfield24_31").IsNull());
}

TEST(FormPrint, StaticTextPlacementByAngle)
{
    // sqrt(5) is the diagonal of the 2 by 1 box, sqrt(2*2 + 1*1). Turned text spans that length.
    const double d = std::sqrt(5.0);
    using L = TTextPlacement::Line;
    struct Case {
        int angle;
        L line;
        double lineY, start, end;
    };
    // The box sits at (1, 1) with width 2 and height 1. At angle 0 the top of the line is at 1 and
    // the span runs 1 to 3. From 1 to 90 degrees the bottom of the line is at 2 and the span
    // starts at 3. From 91 to 179 the top is at 2. From 180 to 359 the top is at 1 and the span
    // starts at 1.
    for (const Case &c : {Case{0, L::TopAt, 1, 1, 3}, Case{1, L::BottomAt, 2, 3, 3 + d}, Case{90, L::BottomAt, 2, 3, 3 + d},
                          Case{91, L::TopAt, 2, 3, 3 + d}, Case{179, L::TopAt, 2, 3, 3 + d},
                          Case{180, L::TopAt, 1, 1, 1 + d}, Case{270, L::TopAt, 1, 1, 1 + d},
                          Case{359, L::TopAt, 1, 1, 1 + d}}) {
        const TTextPlacement p = StaticTextPlacement(c.angle, 1, 1, 2, 1);
        EXPECT_EQ(p.LineKind, c.line) << c.angle;
        EXPECT_DOUBLE_EQ(p.LineY, c.lineY) << c.angle;
        EXPECT_TRUE(p.SpanSet);
        EXPECT_DOUBLE_EQ(p.Start, c.start) << c.angle;
        EXPECT_DOUBLE_EQ(p.End, c.end) << c.angle;
    }
    // Angles outside 0 to 359 set no line and no span.
    for (int angle : {-1, 360, 720}) {
        const TTextPlacement p = StaticTextPlacement(angle, 1, 1, 2, 1);
        EXPECT_EQ(p.LineKind, L::NotSet);
        EXPECT_FALSE(p.SpanSet);
    }

    struct Cap {
        double h, lineHeight;
        int lines;
    };
    // The cap is the number of whole lines that fit, floored, with at least 1 and at most 10000.
    // For example, 0.5 / 0.2 = 2.5 gives 2 and 0.1 / 0.2 gives 1. A line height of 0, a negative
    // height and NaN all give 1.
    for (const Cap &c : {Cap{0.5, 0.2, 2}, Cap{0.1, 0.2, 1}, Cap{0.5, 0, 1}, Cap{-3, 0.2, 1}, Cap{1e30, 0.2, 10000},
                         Cap{std::nan(""), 0.2, 1}})
        EXPECT_EQ(MemoLineCap(c.h, c.lineHeight), c.lines) << c.h;
}

TEST(FormPrint, ItemsOnTheReportPage)
{
    PageTree t;
    // At origin (1, 1) absolute: 90 degrees, width 2, height 1.
    auto *turned = add<TStaticFormText>(*t.margins, 0.5f, 0.5f, 2.5f, 1.5f);
    turned->Angle = 90;
    turned->Justify = 1;
    turned->FontSize = 10;
    turned->Text.SetText("TURNED");
    // Lines in device dots and in hundredths of an inch.
    auto *thin = add<TDrawLine>(*t.margins, 0, 2, 7.5f, 2);
    // A positive width prints in dots of 1/600 inch, so 6 records as 0.01 inch.
    thin->PenWidth = 6;
    auto *heavy = add<TDrawLine>(*t.margins, 0, 2.5f, 7.5f, 2.5f);
    // Negative width -2 prints as 0.02 inch, and PenStyle 2 prints as a dotted pen.
    heavy->PenWidth = -2;
    heavy->PenStyle = 2;
    // A dynamic text two and a half lines of Arial 10 high; an invisible one with a child.
    const double lh = report::FontMetrics::lineSpacingIn(report::FontSpec{});
    auto *value = add<TDynamicText>(*t.margins, 1, 3, 3, float(3 + 2.5 * lh));
    value->Justify = 1;
    value->FontSize = 10;
    value->Prompt.SetText("GET('Words')");
    value->Text.SetText("one two three four five six seven eight nine ten eleven twelve\\\r\n");
    auto *hidden = add<TDynamicText>(*t.margins, 1, 4, 3, 4.5f);
    hidden->Invisible = true;
    hidden->Prompt.SetText("'HIDDEN'");
    add<TStaticFormText>(*hidden, 0, 0, 1, 0.3f)->Text.SetText("HIDDEN CHILD");
    // Images: one good, one without data, one whose data is damaged.
    auto *logo = add<TStaticImage>(*t.margins, 5, 5, 6, 5.5f);
    logo->Bitmap.LoadFromFileImage(QByteArray::fromStdString(bmp(10, 5, Qt::red)));
    add<TStaticImage>(*t.margins, 5, 6, 6, 6.5f);
    auto *damaged = add<TDynamicImage>(*t.margins, 5, 7, 6, 7.5f);
    // The first 30 characters of the encoded BMP decode to a cut file, which must load as an empty
    // bitmap.
    std::string broken = EncodeBase64(bmp(10, 5, Qt::red)).substr(0, 30);
    damaged->Bitmap.LoadFromFileImage(QByteArray::fromStdString(DecodeBase64(broken)));
    EXPECT_TRUE(damaged->Bitmap.Empty());

    // Filled inside OnPrint, where the current report is still set.
    double margins[4] = {};
    report::ReportJob job;
    job.OnPrint = [&](report::TBaseReport &r) {
        SetCurrentReport(&r);
        t.root.Print();
        margins[0] = r.MarginLeft();
        margins[1] = r.MarginTop();
        margins[2] = r.MarginRight();
        margins[3] = r.MarginBottom();
        SetCurrentReport(nullptr);
    };
    const report::Document doc = job.run();
    ASSERT_EQ(doc.pages.size(), 1u);
    const std::vector<report::Recorded> page = report::recordPage(doc.pages[0]);

    // The margins item's 0.5 inch insets on each side come back as the report's margins.
    EXPECT_DOUBLE_EQ(margins[0], 0.5);
    EXPECT_DOUBLE_EQ(margins[1], 0.5);
    EXPECT_DOUBLE_EQ(margins[2], 0.5);
    EXPECT_DOUBLE_EQ(margins[3], 0.5);

    std::vector<std::string> words;
    for (const report::Recorded &r : page) {
        if (r.kind == report::Recorded::Kind::Text) {
            words.push_back(r.text);
            if (r.text == "TURNED") {
                // Line bottom at 2, print start 3, turned 90 degrees.
                EXPECT_NEAR(r.x, 3, 1e-9);
                EXPECT_DOUBLE_EQ(r.font.rotationDeg, 90);
                const double ascent = report::FontMetrics::ascentIn(r.font);
                const double height = ascent + report::FontMetrics::descentIn(r.font);
                // The bottom of the line at 2 minus lh gives the top of the line. Half of lh left
                // over after the font's height centres the glyphs, and adding the ascent gives the
                // baseline. The start at x 3 matches the 90-degree placement case.
                EXPECT_NEAR(r.y, 2 - lh + (lh - height) / 2 + ascent, 1e-9);
            }
        }
    }
    // Two lines of the dynamic text fit; the rest is cut.
    int valueLines = 0;
    // The dynamic text's absolute box starts at x 1.5 and y 3.5, since the margins add 0.5 to
    // each. Lines inside 3.5 to 4.5 are its lines.
    for (const report::Recorded &r : page)
        if (r.kind == report::Recorded::Kind::Text && r.x == 1.5 && r.y > 3.5 && r.y < 4.5)
            ++valueLines;
    EXPECT_EQ(valueLines, 2);
    // Neither the invisible dynamic text nor its static child prints anything.
    for (const std::string &w : words)
        EXPECT_EQ(w.find("HIDDEN"), std::string::npos) << w;

    std::vector<report::Recorded> rules;
    int images = 0;
    for (const report::Recorded &r : page) {
        if (r.kind == report::Recorded::Kind::Line)
            rules.push_back(r);
        images += r.kind == report::Recorded::Kind::Image;
    }
    // rules[0] is the thin line at y 2.5, running to x 8 (0.5 + 7.5). rules[1] is the heavy one at
    // y 3.
    ASSERT_EQ(rules.size(), 2u);
    EXPECT_DOUBLE_EQ(rules[0].y, 2.5);
    EXPECT_DOUBLE_EQ(rules[0].x2, 8);
    EXPECT_DOUBLE_EQ(rules[0].pen.widthIn, 6.0 / 600);
    EXPECT_EQ(rules[0].pen.style, report::PenStyle::Solid);
    EXPECT_DOUBLE_EQ(rules[1].y, 3);
    EXPECT_DOUBLE_EQ(rules[1].pen.widthIn, 0.02);
    EXPECT_EQ(rules[1].pen.style, report::PenStyle::Dot);
    EXPECT_EQ(rules[1].pen.color, report::kBlack);
    // Only the good image is drawn; the image without data and the damaged one print nothing.
    EXPECT_EQ(images, 1);
}

TEST(FormPrint, DamagedItemsPrintWhatCanBePrinted)
{
    // Far off the page, sizes of 0 and 10,000 points, negative extents, huge pen widths, a
    // missing font, an image of garbage: one page, no crash.
    const std::string garbage = "Qk0AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA" + std::string(200, '/');
    const std::vector<fixture::Record> rows = {
        itemRow(1, 1, 0, 0, 0, 0, 8.5, 11),
        itemRow(1, 2, 1, 1, 0.5, 0.5, 8, 10.5),
        itemRow(1, 3, 2, 4, 1e30, 1e30, 2e30, 2e30, {{"Text", blob("FAR")}, {"FontSize", integer(10)}}),
        itemRow(1, 4, 2, 4, 1, 1, 3, 1.5, {{"Text", blob("ZERO")}, {"FontSize", integer(0)}}),
        itemRow(1, 5, 2, 4, 1, 2, 3, 2.5, {{"Text", blob("HUGE")}, {"FontSize", integer(10000)}}),
        itemRow(1, 6, 2, 5, 3, 3, 1, -4, {{"Prompt", blob("'NEGATIVE word word word word word word word'")}}),
        itemRow(1, 7, 2, 3, 0, 5, 7, 5, {{"PenWidth", integer(2000000000)}}),
        itemRow(1, 8, 2, 3, 0, 6, 7, 6, {{"PenWidth", integer(2000000000)}, {"PenWidthInInches", logical(true)}}),
        itemRow(1, 9, 2, 6, 1, 7, 2, 8, {{"ImageData", blob(garbage)}}),
        itemRow(1, 10, 2, 4, 1, 9.9, 3, 11, {{"Text", blob("BOTTOM line one\r\nline two\r\nline three")},
                                            {"Font", text("No Such Font")}}),
    };
    ItemTable t(rows);
    std::unique_ptr<TDrawPage> root;
    LoadFormItems(root, t.table, 1);
    auto *far = dynamic_cast<TDrawRoot *>(root->FindItemByIndex(3));
    ASSERT_NE(far, nullptr);
    // A coordinate of 1e30 is brought down to at most 1000 on load.
    EXPECT_LE(far->GetX1(), 1000);
    EXPECT_TRUE(dynamic_cast<TStaticImage *>(root->FindItemByIndex(9))->Bitmap.Empty());

    const report::Page page = printTree(*root);
    const std::vector<std::string> texts = textsOf(page);
    // The 400-point text breaks inside its word; the text of negative extent prints in its span.
    for (const char *want : {"ZERO", "H", "NEGATIVE word", "BOTTOM line one", "line two"})
        EXPECT_TRUE(hasTextStarting(texts, want)) << want;
    // Every printed text has a size above 0 and at most 400, so the size 0 row prints too. Every
    // pen is at most 1 inch wide.
    for (const report::Recorded &r : report::recordPage(page)) {
        if (r.kind == report::Recorded::Kind::Text) {
            EXPECT_GT(r.font.sizePt, 0);
            EXPECT_LE(r.font.sizePt, 400);
        }
        if (r.kind == report::Recorded::Kind::Line) {
            EXPECT_LE(r.pen.widthIn, 1.0);
        }
    }
}

TEST(FormPreview, OverlayFramesAndSelection)
{
    SetScreenPixelsPerInch(100);
    TFormPreview preview;
    // 850 by 1100 pixels is the 8.5 by 11 page at 100 pixels per inch.
    preview.Image = QImage(850, 1100, QImage::Format_RGB32);
    preview.Image.fill(Qt::white);
    SetCurrentPreview(&preview);

    // Half to even at the pixel; zoom scales.
    SetScreenPixelsPerInch(64);
    // Rounding goes half to even. At 64 pixels per inch, 0.5 pixel gives 0, 1.5 gives 2, 2.5 gives
    // 2 and -2.5 gives -2.
    EXPECT_EQ(InchesToPixels(0.5 / 64), 0);
    EXPECT_EQ(InchesToPixels(1.5 / 64), 2);
    EXPECT_EQ(InchesToPixels(2.5 / 64), 2);
    EXPECT_EQ(InchesToPixels(-2.5 / 64), -2);
    preview.ZoomFactor = 200;
    // Zoom 200 doubles the 64 pixels per inch to 128. A value too large for an int gives INT_MAX.
    EXPECT_EQ(InchesToPixels(1), 128);
    EXPECT_DOUBLE_EQ(PixelsToInches(128), 1);
    EXPECT_EQ(InchesToPixels(1e30), INT_MAX);
    preview.ZoomFactor = 100;
    SetScreenPixelsPerInch(100);

    PageTree t;
    auto *input = add<TDynamicText>(*t.margins, 1, 1, 3, 1.5f);   // pixels 150..350, 150..200
    input->Prompt.SetText("GET('Name')");
    auto *locked = add<TDynamicText>(*t.margins, 1, 3, 3, 3.5f);
    locked->Prompt.SetText("GET('Name')");
    locked->Logical2 = true;
    auto *computed = add<TDynamicText>(*t.margins, 1, 4, 3, 4.5f);
    computed->Prompt.SetText("'fixed'");
    auto *hidden = add<TDynamicText>(*t.margins, 1, 5, 3, 5.5f);
    hidden->Prompt.SetText("GET('Name')");
    hidden->Invisible = true;
    auto *image = add<TStaticImage>(*t.margins, 5, 1, 6, 2);   // pixels 550..650, 150..250
    image->Bitmap.LoadFromFileImage(QByteArray::fromStdString(bmp(4, 4, QColor(0, 200, 0))));

    t.root.Draw();
    const QRgb blue = qRgb(0, 0, 255), white = qRgb(255, 255, 255);
    // Collects the colours along one pixel row across x 150 to 350. That is the width of each
    // dynamic text, starting at inch 1 plus the 0.5 margin.
    auto frameColours = [&](int top) {
        std::set<QRgb> seen;
        for (int x = 150; x <= 350; ++x)
            seen.insert(preview.Image.pixel(x, top));
        return seen;
    };
    // Only an item that takes input gets a frame: a GET prompt, not locked by Logical2, and not
    // invisible. The rows checked are 150, 350, 450 and 550, the top edge of each item.
    EXPECT_EQ(frameColours(150), (std::set<QRgb>{blue, white}));   // dotted
    EXPECT_EQ(frameColours(350), (std::set<QRgb>{white}));         // locked: no frame
    EXPECT_EQ(frameColours(450), (std::set<QRgb>{white}));         // no input
    EXPECT_EQ(frameColours(550), (std::set<QRgb>{white}));         // invisible
    // A pixel inside the image's box at 550..650 by 150..250 shows the bitmap's green.
    EXPECT_EQ(preview.Image.pixel(600, 200), qRgb(0, 200, 0));

    // Selecting toggles an XOR frame; selecting again changes nothing; deselecting restores.
    const QImage before = preview.Image.copy();
    // Selecting changes the locked item's frameless row, so the frame is drawn by selection alone.
    locked->SetSelected(true);
    EXPECT_TRUE(locked->Selected);
    EXPECT_EQ(frameColours(350).count(qRgb(255, 255, 0)), 1u);
    const QImage selected = preview.Image.copy();
    // A second select with the same state must not draw again, since another XOR would erase the
    // frame.
    locked->SetSelected(true);
    EXPECT_EQ(preview.Image, selected);
    locked->SetSelected(false);
    EXPECT_EQ(preview.Image, before);

    // Without a canvas nothing is drawn and nothing fails.
    preview.Image = QImage();
    t.root.Draw();
    input->SetSelected(true);
    SetCurrentPreview(nullptr);
    SetScreenPixelsPerInch(96);
}

TEST(FormPrint, DemoProofOfLossToPdf)
{
    testsupport::ScratchDir dir;
    const fixture::ClaimDescription demo = fixture::demoClaim();
    // The building coverage figures; the form must print them formatted by FormMoney.
    const fixture::CoverageFigures building = fixture::totalClaim(demo).building;
    const std::string rcv = forms::FormMoney(building.rcv), acv = forms::FormMoney(building.acv),
                      net = forms::FormMoney(building.netClaim);
    fixture::writeClaimFolder(dir.path(), demo);
    db::TTable table;
    table.SetDatabaseName(dir.path().string());
    table.SetTableName("FORMITEM.DB");
    table.Open();

    std::unique_ptr<TDrawPage> root;
    LoadFormItems(root, table, fixture::kProofOfLossForm);
    // Bare names evaluate the dynamic item of that name, as the form screen arranges.
    SharedInterpreter shared;
    // Any bare name in a prompt is resolved by evaluating the prompt and text of the dynamic item
    // with that name. Found stays false when no such item exists.
    shared.get().SetFieldValueCallback([&](std::string &Value, bool &Found, const std::string &Name) {
        auto *item = dynamic_cast<TDynamicText *>(root->FindItemByName(Name));
        if (!item)
            return;
        shared.get().Evaluate(Value, item->Prompt.Text(), item->Text.Text());
        Found = true;
    });
    // Records any dialog messages raised while printing; the form must print without any.
    ui::RecordingDialogs dialogs;
    const report::Page page = printTree(*root);
    EXPECT_TRUE(dialogs.messages.empty());

    const std::vector<std::string> texts = textsOf(page);
    // The building estimate's figures: its net claim is the estimate's final ACV.
    for (const std::string &want :
         {std::string("SWORN STATEMENT IN PROOF OF LOSS"), std::string("HO-558812"), fixture::fieldText(demo.claim, "UsersClaimName"), rcv,
          forms::FormMoney(building.depreciation()), acv, forms::FormMoney(building.salvage),
          forms::FormMoney(building.deductible), forms::FormMoney(building.removalProtection), net,
          std::string("FORM PL-1 (03/24)"), std::string("INSURED'S COPY"),
          std::string("Adjuster: Chris Okafor, Lakeside Adjusting")})
        EXPECT_NE(std::find(texts.begin(), texts.end(), want), texts.end()) << want;
    // This text must not reach the printed page.
    EXPECT_EQ(std::find(texts.begin(), texts.end(), std::string("LA-7731")), texts.end());
    int images = 0;
    for (const report::Recorded &r : report::recordPage(page))
        images += r.kind == report::Recorded::Kind::Image;
    // The form prints exactly two images.
    EXPECT_EQ(images, 2);

    // To PDF and back to text.
    const QString pdf = QString::fromStdString((dir / "form.pdf").string());
    report::Document doc;
    doc.pages.push_back(page);
    report::savePdf(pdf, doc, "Proof of Loss");
    QProcess p;
    // Needs the pdftotext tool on the path. With -layout it keeps the text's columns, and "-"
    // sends the output to standard output. The wait is up to 60 seconds.
    p.start("pdftotext", {"-layout", pdf, "-"});
    ASSERT_TRUE(p.waitForFinished(60000));
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    for (const std::string &want : {std::string("SWORN STATEMENT IN PROOF OF LOSS"), std::string("POLICY NUMBER"),
                                    std::string("HO-558812"), std::string("Dana R. Harmon"), std::string("03/09/2024"),
                                    rcv, acv, net, std::string("Net amount claimed")})
        EXPECT_TRUE(out.contains(QString::fromStdString(want))) << want << "\n" << out.toStdString();
    EXPECT_FALSE(out.contains("LA-7731"));

    // The second form loads with its items.
    LoadFormItems(root, table, fixture::kAdvanceRequestForm);
    EXPECT_NE(root->FindItemByName("AdvanceAmount"), nullptr);
}
