/*
 * Tests the print form factory and the options blob that print forms share. The first test walks
 * every kind from -1 to 28, plus 1000, comparing the factory table entry with the form it makes.
 * It runs over a claim with building, contents and A.P.S. estimates, so the forms that set
 * themselves up from an estimate can do so. The second test stores bool, integer and numbered
 * string options in a Books.db blob, reopens the table and loads them back. It also checks that
 * the base form writes nothing and that options missing from a blob keep their current values.
 */
#include "driver/PrintFormFactory.h"

#include "Fixture.h"
#include "EstimateClaim.h"
#include "MountedClaim.h"
#include "TestSupport.h"

#include "datastore/ClaimGlobals.h"
#include "docprints/DiagramPrint.h"
#include "docprints/PDFPrint.h"
#include "docprints/PhotosPrint.h"
#include "docprints/ScanDocPrint.h"

#include "platform/db/Table.h"
#include "platform/ini/IniFiles.h"
#include "platform/ui/RecordingDialogs.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <set>
#include <string>
#include <typeinfo>

namespace {

TEST(CreatePrintForm, EveryKindMakesItsFormStampedWithIdAndKind)
{
    struct Case {
        int kind;
        const char* formClass;   // nullptr: no form
        PrintFormConstruction construction;
        PrintFormSetup setup;
    };
    using C = PrintFormConstruction;
    using S = PrintFormSetup;
    // A kind with a null class must have no table entry and make no form. Every other kind must
    // match the entry's class name, construction and setup.
    const Case cases[] = {
        {-1, nullptr, C::Plain, S::None},
        {0, nullptr, C::Plain, S::None},
        {1, "TForm_NoteBookPrint", C::Plain, S::None},
        {2, "TForm_DiagramPrint", C::Plain, S::None},
        {3, "TForm_LossControlPrint", C::Plain, S::None},
        {4, "TForm_PhotosPrint", C::Plain, S::None},
        {5, "TForm_FormsPrint", C::Plain, S::None},
        {6, "TForm_ReportPrint", C::Plain, S::None},
        // Building, contents and A.P.S. share one form; Kind tells them apart.
        {7, "TForm_EstimatePrint", C::Create, S::SetupOptions},
        {8, "TForm_EstimatePrint", C::Create, S::SetupOptions},
        {9, "TForm_EstimatePrint", C::Create, S::SetupOptions},
        {10, "TForm_ALEPrint", C::Plain, S::None},
        {11, "TForm_ValPrint", C::Plain, S::None},
        {12, "TForm_ActLogPrint", C::Plain, S::None},
        {13, "TForm_InvoicePrint", C::Plain, S::None},
        {14, "TForm_SOLPrint", C::Plain, S::None},
        {15, "TForm_ContWrkOrdPrint", C::CreateForPrint, S::SetupEstimate},
        {16, "TForm_ContMatListPrint", C::CreateForPrint, S::SetupEstimate},
        {17, "TForm_ScanDocPrint", C::Plain, S::None},
        {18, nullptr, C::Plain, S::None},
        {19, nullptr, C::Plain, S::None},
        {20, nullptr, C::Plain, S::None},
        {21, "TForm_PDFPrint", C::Plain, S::None},
        {22, "TForm_ContEstPrint", C::Create, S::SetupOptions},
        {23, "TForm_ContEstPrint", C::Create, S::SetupOptions},
        {24, "TForm_ContEstPrint", C::Create, S::SetupOptions},
        {25, "TForm_ContWastePrint", C::Create, S::SetupOptions},
        {26, "TForm_ContWastePrint", C::Create, S::SetupOptions},
        {27, "TForm_ContWastePrint", C::Create, S::SetupOptions},
        {28, nullptr, C::Plain, S::None},
        {1000, nullptr, C::Plain, S::None},
    };
    // The photo and scan forms offer the claim's rows from the time they are made; the
    // estimate forms, the work order and the material list set up from the claim's building
    // (1), contents (2) and A.P.S. (3) estimates.
    ui::RecordingDialogs dialogs;
    estimatetest::EstimateClaim claim;
    // Estimate kinds point at building 1, contents 2 or A.P.S. 3. Other kinds get 500 + kind, so
    // kind 6 gets Id 506, and kind 12 gets -1.
    const std::map<int, int> estimateIds{{7, 1},  {8, 2},  {9, 3},  {15, 1}, {16, 1}, {22, 1},
                                         {23, 2}, {24, 3}, {25, 1}, {26, 2}, {27, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        TSourceIdent ident;
        ident.Kind = c.kind;
        const auto estimate = estimateIds.find(c.kind);
        ident.Id = c.kind == 12 ? -1 : estimate != estimateIds.end() ? estimate->second : 500 + c.kind;
        const PrintFormEntry* entry = FindPrintFormEntry(c.kind);
        std::unique_ptr<TForm_QUEPrint> form = CreatePrintForm(&ident);
        if (!c.formClass) {
            EXPECT_EQ(form, nullptr);
            EXPECT_EQ(entry, nullptr);
            continue;
        }
        ASSERT_NE(form, nullptr);
        ASSERT_NE(entry, nullptr);
        EXPECT_STREQ(entry->FormClass, c.formClass);
        EXPECT_EQ(entry->Construction, c.construction);
        EXPECT_EQ(entry->Setup, c.setup);
        // The object name is the class name without its first character: "TForm_PDFPrint" gives
        // "Form_PDFPrint".
        EXPECT_EQ(form->objectName().toStdString(), std::string(c.formClass + 1));
        EXPECT_EQ(form->Kind, c.kind);
        EXPECT_EQ(form->Id, ident.Id);
        EXPECT_EQ(form->PageNo, 0);
        // Every kind makes its own print class, never the empty base.
        EXPECT_NE(typeid(*form), typeid(TForm_QUEPrint));
        const std::map<int, std::string> titles{
            {4, "Printing Photos"}, {5, "No Options for Form Printing"}, {10, "No Options for ALE Estimate Printing"},
            {11, "Valuation Report"}, {14, "Statement of Loss"}, {15, "ContWrkOrdPrint"},
            {16, "Material Listing Printing Options"}, {7, "Estimate Printing Options"},
            {8, "Estimate Printing Options"}, {9, "Estimate Printing Options"},
            {22, "Contractor Estimate Printing Options"}, {23, "Contractor Estimate Printing Options"},
            {24, "Contractor Estimate Printing Options"}, {25, "Contractor Simplified Printing Options"},
            {26, "Contractor Simplified Printing Options"}, {27, "Contractor Simplified Printing Options"}};
        const auto title = titles.find(c.kind);
        // Kinds without a title in the map expect "Printing...".
        EXPECT_EQ(form->windowTitle().toStdString(), title == titles.end() ? "Printing..." : title->second);
    }
    EXPECT_EQ(CreatePrintForm(nullptr), nullptr);
    // The streamed text is only evaluated when the check fails, so front() is only called when
    // there is at least one message.
    EXPECT_TRUE(dialogs.messages.empty()) << dialogs.messages.front().text;
}

// A form with options of each kind the contract names, in its own section.
class OptionsForm : public TForm_QUEPrint {
public:
    bool shading = false;
    int format = 0;
    std::vector<std::string> names;

    void SaveOptions(db::TField& Field) override
    {
        ini::TMemIniFile ini;
        ini.WriteBool("QUEPrint", "Shading", shading);
        ini.WriteInteger("QUEPrint", "Format", format);
        // Writes Name0, Name1 and so on. ReadNumberedStrings stops at the first missing number.
        WriteNumberedStrings(ini, "QUEPrint", "Name", names);
        WriteOptionsBlob(Field, ini);
    }
    void LoadOptions(db::TField& Field) override
    {
        ini::TMemIniFile ini;
        ReadOptionsBlob(Field, ini);
        // The current values are the defaults, so an option missing from the blob keeps what the
        // form already held.
        shading = ini.ReadBool("QUEPrint", "Shading", shading);
        format = ini.ReadInteger("QUEPrint", "Format", format);
        // The list is replaced, never merged: a blob without names gives an empty list.
        names = ReadNumberedStrings(ini, "QUEPrint", "Name");
    }
};

TEST(PrintOptions, RoundTripThroughABlobField)
{
    testsupport::ScratchDir dir;
    fixture::ClaimDescription claim;
    claim.onlyTablesWithRows = true;
    claim.tables = {{"Books.db", {{{"UniqueTransaction", fixture::integer(1)}}}}};
    fixture::writeClaimFolder(dir.path(), claim);

    OptionsForm saved;
    saved.shading = true;
    saved.format = 3;
    // Each name must survive: one has a non-ASCII byte and an embedded "=", and one is empty.
    saved.names = {"Kitchen", "Caf\xe9 =room", ""};
    TForm_QUEPrint plain;
    {
        db::TTable books;
        books.SetDatabaseName(dir.path().string());
        books.SetTableName("Books.db");
        books.Open();
        books.Edit();
        // Overwrites the blob of the single existing row, number 1.
        saved.SaveOptions(books.FieldByName("bookdata"));
        books.Post();
        books.Append();
        books.FieldByName("UniqueTransaction").SetAsInteger(2);
        books.FieldByName("bookdata").SetAsBytes("stale");
        // Row 2 already holds "stale". The check at the end shows that the base SaveOptions left
        // it as it was.
        plain.SaveOptions(books.FieldByName("bookdata"));   // the base writes nothing
        books.Post();
    }
    db::TTable books;
    books.SetDatabaseName(dir.path().string());
    books.SetTableName("Books.db");
    books.Open();
    // The table is reopened so the values come from disk, not from the writer's buffers.
    ASSERT_TRUE(books.Locate("UniqueTransaction", db::Row{db::Variant(1)}));
    EXPECT_NE(books.FieldByName("bookdata").AsBytes().indexOf("[QUEPrint]"), -1);

    OptionsForm loaded;
    // The preset 7 proves that the stored 3 replaces it.
    loaded.format = 7;
    loaded.LoadOptions(books.FieldByName("bookdata"));
    EXPECT_TRUE(loaded.shading);
    EXPECT_EQ(loaded.format, 3);
    EXPECT_EQ(loaded.names, saved.names);

    // A numbered list ends at the first missing key; absent options keep their defaults.
    ini::TMemIniFile gap;
    // Name1 is missing, so reading stops after "a" and Name2 is never reached.
    gap.SetText("[QUEPrint]\r\nName0=a\r\nName2=c\r\n");
    EXPECT_EQ(ReadNumberedStrings(gap, "QUEPrint", "Name"), std::vector<std::string>{"a"});
    ASSERT_TRUE(books.Locate("UniqueTransaction", db::Row{db::Variant(2)}));
    OptionsForm defaults;
    // Row 2's blob is "stale", which has no [QUEPrint] section. Loading it must not throw, and
    // format must stay at 7.
    defaults.format = 7;
    defaults.LoadOptions(books.FieldByName("bookdata"));
    EXPECT_EQ(defaults.format, 7);
    EXPECT_EQ(books.FieldByName("bookdata").AsBytes(), "stale");
}

}  // namespace
