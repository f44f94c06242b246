/*
 * Tests the print-group template window and the saving and restoring of the last print list,
 * against Paradox tables written into a mounted claim. FakeHost stands in for the print list the
 * window reads and refills: it keeps caption and form pairs in order and logs every SetBusy call.
 * OptionForm keeps one text option in an INI blob, so tests can see that options survive a store
 * and a recall, and it can throw while storing to check that a failed store leaves the old
 * template as it was. The fixture swaps the form maker for one that makes OptionForms, writes two
 * templates, and puts the previous maker back when it is destroyed. RecordingDialogs gives
 * scripted answers and records every message and prompt.
 */
#include "driver/PrintTemplates.h"

#include "MountedClaim.h"

#include "driver/PrintFormFactory.h"
#include "driver/PrintTemplates_p.h"
#include "platform/db/TableStream.h"
#include "platform/db/DbError.h"
#include "platform/db/Table.h"
#include "platform/ini/IniFiles.h"
#include "platform/paradox/TableWriter.h"
#include "platform/ui/RecordingDialogs.h"

#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <tuple>

namespace {

using fixture::integer;
using fixture::text;

// A print form that keeps one option, and can be told to fail while storing it.
class OptionForm : public TForm_QUEPrint {
public:
    std::string option;
    // When set, SaveOptions throws before writing anything. The tests use this to fail a store
    // part way and expect the thrown text, "The disk is full", to be the message shown.
    bool failSave = false;

    void SaveOptions(db::TField& Field) override
    {
        if (failSave)
            throw db::EDatabaseError("The disk is full");
        // The option goes through an in-memory INI, so the blob has the section layout that
        // storedItems reads back with ReadOptionsBlob.
        ini::TMemIniFile ini;
        ini.WriteString("Options", "Text", option);
        WriteOptionsBlob(Field, ini);
    }
    void LoadOptions(db::TField& Field) override
    {
        ini::TMemIniFile ini;
        ReadOptionsBlob(Field, ini);
        option = ini.ReadString("Options", "Text", "<none>");
    }
};

// Installed as the print form maker. It returns null for a null ident or for a kind
// FindPrintFormEntry does not know, as CreatePrintForm does. Otherwise it returns an OptionForm
// stamped with the ident's Id and Kind, so recalled nodes can be compared with itemsOf.
std::unique_ptr<TForm_QUEPrint> makeOptionForm(const TSourceIdent* ident)
{
    if (!ident || !FindPrintFormEntry(ident->Kind))
        return nullptr;
    auto form = std::make_unique<OptionForm>();
    form->Id = ident->Id;
    form->Kind = ident->Kind;
    return form;
}

// Plays the window's print list. nodes holds what was appended, in order. firstSelected counts
// SelectFirstPrintListItem calls. busyChanges logs each SetBusy argument, so a test can check that
// a recall wraps its work in true, then false. scan is what the code under test is told the claim
// contains.
class FakeHost : public TPrintListHost {
public:
    struct Node {
        std::string caption;
        std::unique_ptr<TForm_QUEPrint> form;
    };
    std::vector<Node> nodes;
    ClaimPrintScan scan;
    int firstSelected = 0;
    std::vector<bool> busyChanges;

    int PrintListCount() const override { return int(nodes.size()); }
    // Callers must pass 0 <= i < PrintListCount(). The index is not checked.
    std::string PrintListCaption(int i) const override { return nodes[std::size_t(i)].caption; }
    TForm_QUEPrint* PrintListForm(int i) const override { return nodes[std::size_t(i)].form.get(); }
    void ClearPrintList() override { nodes.clear(); }
    void AppendPrintListItem(const std::string& caption, std::unique_ptr<TForm_QUEPrint> form) override
    {
        nodes.push_back({caption, std::move(form)});
    }
    void SelectFirstPrintListItem() override { ++firstSelected; }
    void SetBusy(bool busy) override { busyChanges.push_back(busy); }
    const ClaimPrintScan& Scan() const override { return scan; }

    // Adds a node without going through the maker and returns the form, which the node owns. A
    // test can then set failSave on it. The pointer dies with the node, so nodes.clear() ends it.
    // id defaults to -1, the id the lookup tests expect for photo sheets and invoices.
    OptionForm* add(const std::string& caption, int kind, const std::string& option, int id = -1)
    {
        auto form = std::make_unique<OptionForm>();
        form->Kind = kind;
        form->Id = id;
        form->option = option;
        OptionForm* raw = form.get();
        nodes.push_back({caption, std::move(form)});
        return raw;
    }
};

// caption, kind, record id, option of each node
using Item = std::tuple<std::string, int, int, std::string>;

// Each node must hold a form. A form that is not an OptionForm reports "<plain>" instead of an
// option, so a form from another maker shows up in a mismatch.
std::vector<Item> itemsOf(const FakeHost& host)
{
    std::vector<Item> items;
    for (const auto& n : host.nodes) {
        const auto* form = dynamic_cast<const OptionForm*>(n.form.get());
        items.emplace_back(n.caption, n.form->Kind, n.form->Id, form ? form->option : "<plain>");
    }
    return items;
}

// PGTID, Description, PrtType and the Text option of each PGTI.db row, in stored order.
using StoredItem = std::tuple<int, std::string, int, std::string>;

// Gives FindPrintItemRecord its cases. Two reports share "Same", written as ids 5 and then 3, but
// the test expects 3 as "the first in table order", so that order is the table's, not this list's.
// The notebook rows pair a negative id with id 4 under "Diary". Report row 7 is the "Roof Report"
// that composeList refers to.
fixture::ClaimDescription claimWithRecords()
{
    fixture::ClaimDescription c;
    c.onlyTablesWithRows = true;
    c.claim = {{"ClaimID", integer(1)}, {"ClaimNumber", text("CL-1")}};
    c.tables = {
        {"Report.db",
         {{{"UniqueTransaction", integer(5)}, {"Description", text("Same")}},
          {{"UniqueTransaction", integer(3)}, {"Description", text("Same")}},
          {{"UniqueTransaction", integer(7)}, {"Description", text("Roof Report")}}}},
        {"Books.db",
         {{{"UniqueTransaction", integer(-1)}, {"description", text("Diary")}},
          {{"UniqueTransaction", integer(4)}, {"description", text("Diary")}}}},
        {"Diags.db", {{{"UniqueTransaction", integer(9)}, {"Description", text("Plan")}}}},
    };
    return c;
}

class Templates : public ::testing::Test {
protected:
    // The maker is swapped before any window exists, so forms made during a recall are
    // OptionForms. The scan reports a building estimate with id 11, the id that composeList gives
    // the building item.
    Templates() : claim(claimWithRecords())
    {
        previousMaker = SetPrintFormMaker(makeOptionForm);
        host.scan.HasReports = true;
        host.scan.HasNotebooks = true;
        host.scan.HasBuilding = true;
        host.scan.BuildingId = 11;
        makeDefaultTemplates();
    }
    ~Templates() override { SetPrintFormMaker(previousMaker); }

    // Weekly (1) with a report and an invoice, Monthly (2) with photo sheets.
    void makeDefaultTemplates()
    {
        // Roof Report starts with the option "old", so a store can be seen replacing it. Template
        // 2's Photo Sheets row has no options and reads back as "".
        makeTemplates({{{"PGTID", integer(1)}, {"Description", text("Weekly")}},
                       {{"PGTID", integer(2)}, {"Description", text("Monthly")}}},
                      {{{"PGTID", integer(1)}, {"Description", text("Roof Report")}, {"PrtType", integer(6)},
                        {"StoredOptions", fixture::blob("[Options]\r\nText=old\r\n")}},
                       {{"PGTID", integer(2)}, {"Description", text("Photo Sheets")}, {"PrtType", integer(4)}},
                       {{"PGTID", integer(1)}, {"Description", text("Invoice")}, {"PrtType", integer(13)}}});
    }

    void makeTemplates(const std::vector<fixture::Record>& groups, const std::vector<fixture::Record>& items)
    {
        // The data, index and memo files of both tables are deleted first. The writer then creates
        // fresh tables instead of meeting those left by the constructor or by an earlier loop
        // pass.
        for (const char* name : {"PGT.db", "PGTI.db"}) {
            for (const char* ext : {".db", ".px", ".mb"})
                std::filesystem::remove(claim.databaseFolder / (std::filesystem::path(name).stem().string() + ext));
        }
        write("PGT.db", groups);
        write("PGTI.db", items);
    }
    void write(const char* file, const std::vector<fixture::Record>& records)
    {
        const fixture::TableDef& def = fixture::table(file, fixture::Place::DatabaseFolder);
        std::vector<paradox::Row> rows;
        for (const auto& r : records)
            rows.push_back(fixture::makeRow(def, r));
        paradox::TableWriter::create((claim.databaseFolder / file).string(), def.desc(), rows);
    }

    // Rows come back in the table's stored order, and the tests compare them exactly. A blob
    // without the option reads as "", which is how template 2's untouched Photo Sheets row
    // appears.
    std::vector<StoredItem> storedItems()
    {
        db::TTable t;
        t.SetDatabaseName(claim.databaseFolder.string());
        t.SetTableName("PGTI.db");
        t.Open();
        std::vector<StoredItem> items;
        for (t.First(); !t.Eof(); t.Next()) {
            ini::TMemIniFile ini;
            ReadOptionsBlob(t.FieldByName("StoredOptions"), ini);
            items.emplace_back(t.FieldByName("PGTID").AsInteger(), t.FieldByName("Description").AsString(),
                               t.FieldByName("PrtType").AsInteger(), ini.ReadString("Options", "Text", ""));
        }
        return items;
    }
    std::vector<std::pair<int, std::string>> storedTemplates()
    {
        db::TTable t;
        t.SetDatabaseName(claim.databaseFolder.string());
        t.SetTableName("PGT.db");
        t.Open();
        std::vector<std::pair<int, std::string>> rows;
        for (t.First(); !t.Eof(); t.Next())
            rows.emplace_back(t.FieldByName("PGTID").AsInteger(), t.FieldByName("Description").AsString());
        return rows;
    }

    // The grid is found by its object name, so every grid helper depends on that name.
    QTableWidget* grid(TPrintTemplates& w) { return w.findChild<QTableWidget*>("DBGrid1"); }
    QStringList gridTexts(TPrintTemplates& w)
    {
        QStringList texts;
        for (int r = 0; r < grid(w)->rowCount(); ++r)
            texts << grid(w)->item(r, 0)->text();
        return texts;
    }
    // An ASSERT inside a void helper only returns from the helper. The failure is recorded, but
    // the calling test goes on.
    void selectTemplate(TPrintTemplates& w, const QString& name)
    {
        // indexOf gives -1 for a missing name, which the assertion below catches.
        const int row = int(gridTexts(w).indexOf(name));
        ASSERT_GE(row, 0) << name.toStdString();
        grid(w)->setCurrentCell(row, 0);
    }
    // The list the tests store: a report found by name, a photo item, the first building
    // estimate's single-column print.
    void composeList()
    {
        // The ids agree with claimWithRecords and the scan. Roof Report is report row 7, Photo
        // Sheets has no record (-1), and the building print carries BuildingId 11.
        host.add("Roof Report", 6, "two copies", 7);
        host.add("Photo Sheets", 4, "4 per page");
        host.add("Bldg Single column (RCV) Estimate", 7, "rcv only", 11);
    }

    PrintFormMaker previousMaker;
    mounttest::MountedClaim claim;
    FakeHost host;
    ui::RecordingDialogs dialogs;
};

// What a recall or a restore must rebuild after composeList's list was stored: each caption, kind
// and id, with its option read back through LoadOptions.
const std::vector<Item> kComposed = {
    {"Roof Report", 6, 7, "two copies"},
    {"Photo Sheets", 4, -1, "4 per page"},
    {"Bldg Single column (RCV) Estimate", 7, 11, "rcv only"},
};

// The order "alpha", "beta", "Gamma" shows that the sort ignores case; a sort by character code
// would put "Gamma" first. CloseTemplates must then empty the grid.
TEST_F(Templates, ShowsTheTemplatesInNameOrder)
{
    makeTemplates({{{"PGTID", integer(1)}, {"Description", text("beta")}},
                   {{"PGTID", integer(2)}, {"Description", text("Gamma")}},
                   {{"PGTID", integer(3)}, {"Description", text("alpha")}}},
                  {});
    TPrintTemplates w(host);
    w.OpenTemplates();
    EXPECT_EQ(w.findChild<QLabel*>("Label1")->text(), "Print Group Templates");
    EXPECT_EQ(grid(w)->horizontalHeaderItem(0)->text(), "Description");
    EXPECT_EQ(grid(w)->columnWidth(0), 330);
    EXPECT_EQ(gridTexts(w), (QStringList{"alpha", "beta", "Gamma"}));
    w.CloseTemplates();
    EXPECT_EQ(grid(w)->rowCount(), 0);
}

TEST_F(Templates, StoreThenRecallKeepsCaptionsKindsAndOptions)
{
    TPrintTemplates w(host);
    w.OpenTemplates();
    selectTemplate(w, "Weekly");
    composeList();

    // Queued answers are used in turn; the overwrite question gets Yes.
    dialogs.answers = {ui::Answer::Yes};
    w.BitBtn_StoreClick();
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text,
              "This will overwrite the existing template: Weekly\r\nDo you want to overwrite it?");
    EXPECT_EQ(dialogs.messages[0].buttons, ui::Buttons::YesNo);

    // The old items of template 1 are replaced; template 2 keeps its own.
    EXPECT_EQ(storedItems(), (std::vector<StoredItem>{
                                 {2, "Photo Sheets", 4, ""},
                                 {1, "Roof Report", 6, "two copies"},
                                 {1, "Photo Sheets", 4, "4 per page"},
                                 {1, "Bldg Single column (RCV) Estimate", 7, "rcv only"},
                             }));

    host.nodes.clear();
    host.busyChanges.clear();
    // Emitting the signal stands in for a user's double click on the selected row.
    emit grid(w)->cellDoubleClicked(grid(w)->currentRow(), 0);   // a double click recalls
    EXPECT_EQ(itemsOf(host), kComposed);
    EXPECT_EQ(host.busyChanges, (std::vector<bool>{true, false}));
    EXPECT_EQ(dialogs.messages.size(), 1u);
}

// "Old Name" has no report row, and the Work Order needs a building estimate that HasBuilding =
// false takes away. Only "Roof Report" survives, with its stored option. The earlier "Something"
// node disappears, so a recall replaces the list instead of adding to it.
TEST_F(Templates, RecallLeavesOutWhatTheClaimNoLongerHas)
{
    // "Roof Report" kept; a building item of a claim without a building estimate and a report
    // renamed since are left out without a word.
    host.scan.HasBuilding = false;
    makeTemplates({{{"PGTID", integer(1)}, {"Description", text("Weekly")}}},
                  {{{"PGTID", integer(1)}, {"Description", text("Old Name")}, {"PrtType", integer(6)}},
                   {{"PGTID", integer(1)}, {"Description", text("Work Order")}, {"PrtType", integer(15)}},
                   {{"PGTID", integer(1)}, {"Description", text("Roof Report")}, {"PrtType", integer(6)},
                    {"StoredOptions", fixture::blob("[Options]\r\nText=kept\r\n")}}});
    host.add("Something", 3, "replaced");
    TPrintTemplates w(host);
    w.OpenTemplates();
    w.BitBtn_RecallClick();
    EXPECT_EQ(itemsOf(host), (std::vector<Item>{{"Roof Report", 6, 7, "kept"}}));
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(Templates, AStoreThatFailsHalfWayLeavesTheOldTemplateWhole)
{
    const std::vector<StoredItem> before = storedItems();
    TPrintTemplates w(host);
    w.OpenTemplates();
    selectTemplate(w, "Weekly");
    composeList();
    // Node 1 is the second item, so Roof Report's options have already been written when Photo
    // Sheets throws. The unchanged snapshot shows that the whole store is undone.
    static_cast<OptionForm*>(host.nodes[1].form.get())->failSave = true;

    dialogs.answers = {ui::Answer::Yes};
    w.BitBtn_StoreClick();
    ASSERT_EQ(dialogs.messages.size(), 2u);
    EXPECT_EQ(dialogs.messages[1].text, "The disk is full");
    EXPECT_EQ(storedItems(), before);
}

TEST_F(Templates, AStoreRefusedByTheTableLeavesTheOldTemplateWhole)
{
    const std::vector<StoredItem> before = storedItems();
    TPrintTemplates w(host);
    w.OpenTemplates();
    selectTemplate(w, "Weekly");
    composeList();
    {
        // Another user writing the items table all along.
        paradox::TableWriter other((claim.databaseFolder / "PGTI.db").string());
        dialogs.answers = {ui::Answer::Yes};
        w.BitBtn_StoreClick();
    }
    ASSERT_EQ(dialogs.messages.size(), 2u);
    EXPECT_EQ(dialogs.messages[1].text.rfind("General Database Exception\nPost Table Name : PGTI.db\r\n", 0), 0u)
        << dialogs.messages[1].text;
    EXPECT_EQ(storedItems(), before);
}

TEST_F(Templates, NewWithAnExistingNameInAnotherCaseAsksToOverwrite)
{
    // makeDefaultTemplates rewrites the tables on each pass because the Ok pass changes them.
    // host.nodes is cleared because the nodes of the previous pass are still there.
    for (const ui::Answer answer : {ui::Answer::Cancel, ui::Answer::Ok}) {
        SCOPED_TRACE(answer == ui::Answer::Ok ? "OK" : "Cancel");
        makeDefaultTemplates();
        TPrintTemplates w(host);
        w.OpenTemplates();
        host.nodes.clear();
        composeList();
        dialogs.messages.clear();
        // "WEEKLY" must match "Weekly", so the name check ignores case, and the new row keeps the
        // name as typed.
        dialogs.inputAnswers = {std::string("WEEKLY")};
        dialogs.answers = {answer};
        w.BitBtn_NewClick();

        ASSERT_EQ(dialogs.inputs.size(), 1u);
        EXPECT_EQ(dialogs.inputs[0].caption, "Print Template");
        EXPECT_EQ(dialogs.inputs[0].prompt, "Enter Template Name");
        ASSERT_EQ(dialogs.messages.size(), 1u);
        EXPECT_EQ(dialogs.messages[0].text, "Template: WEEKLY already exists.\r\nDo you want to overwrite it?");
        EXPECT_EQ(dialogs.messages[0].buttons, ui::Buttons::OkCancel);
        dialogs.inputs.clear();

        if (answer == ui::Answer::Cancel) {
            EXPECT_EQ(storedTemplates(), (std::vector<std::pair<int, std::string>>{{1, "Weekly"}, {2, "Monthly"}}));
            EXPECT_EQ(storedItems().size(), 3u);
            continue;
        }
        // One row of that name, holding the current list; the other template untouched.
        EXPECT_EQ(storedTemplates(), (std::vector<std::pair<int, std::string>>{{2, "Monthly"}, {3, "WEEKLY"}}));
        EXPECT_EQ(storedItems(), (std::vector<StoredItem>{
                                     {2, "Photo Sheets", 4, ""},
                                     {3, "Roof Report", 6, "two copies"},
                                     {3, "Photo Sheets", 4, "4 per page"},
                                     {3, "Bldg Single column (RCV) Estimate", 7, "rcv only"},
                                 }));
        EXPECT_EQ(gridTexts(w), (QStringList{"Monthly", "WEEKLY"}));
        EXPECT_EQ(grid(w)->currentRow(), 1);
    }
}

TEST_F(Templates, NewAsksAgainForAnEmptyNameAndCancelEndsIt)
{
    TPrintTemplates w(host);
    w.OpenTemplates();
    composeList();
    // An empty name brings the prompt back. std::nullopt stands for Cancel and ends the command
    // with nothing stored.
    dialogs.inputAnswers = {std::string(), std::nullopt};
    w.BitBtn_NewClick();
    EXPECT_EQ(dialogs.inputs.size(), 2u);
    EXPECT_EQ(storedTemplates().size(), 2u);

    dialogs.inputAnswers = {std::string("Adjuster set")};
    w.BitBtn_NewClick();
    EXPECT_TRUE(dialogs.messages.empty());
    // "Adjuster set" sorts first and becomes the current row. Its three items are stored under id
    // 3.
    EXPECT_EQ(gridTexts(w), (QStringList{"Adjuster set", "Monthly", "Weekly"}));
    EXPECT_EQ(grid(w)->currentRow(), 0);
    const auto items = storedItems();
    EXPECT_EQ(std::count_if(items.begin(), items.end(), [](const StoredItem& i) { return std::get<0>(i) == 3; }), 3);
}

TEST_F(Templates, NewWhoseItemsCannotBeStoredLeavesNoEmptyTemplate)
{
    TPrintTemplates w(host);
    w.OpenTemplates();
    composeList();
    // Node 2, the last item, fails after the new row and the first items may already be written.
    // The test expects Weekly, with its id and items, still there and no template left behind.
    static_cast<OptionForm*>(host.nodes[2].form.get())->failSave = true;
    dialogs.inputAnswers = {std::string("weekly")};
    dialogs.answers = {ui::Answer::Ok};
    w.BitBtn_NewClick();
    EXPECT_EQ(storedTemplates(), (std::vector<std::pair<int, std::string>>{{1, "Weekly"}, {2, "Monthly"}}));
    EXPECT_EQ(storedItems().size(), 3u);
    EXPECT_EQ(gridTexts(w), (QStringList{"Monthly", "Weekly"}));
}

TEST_F(Templates, DeleteRemovesTheTemplateAndItsItems)
{
    TPrintTemplates w(host);
    w.OpenTemplates();
    selectTemplate(w, "Weekly");
    // No leaves both tables as they were. The second call below gets Yes and removes the template
    // row, all of its PGTI.db rows and its grid line.
    dialogs.answers = {ui::Answer::No};
    w.BitBtn_DeleteClick();
    EXPECT_EQ(storedTemplates().size(), 2u);

    dialogs.answers = {ui::Answer::Yes};
    w.BitBtn_DeleteClick();
    ASSERT_EQ(dialogs.messages.size(), 2u);
    EXPECT_EQ(dialogs.messages[1].text, "Deleting the existing template: Weekly\r\nAre you sure?");
    EXPECT_EQ(storedTemplates(), (std::vector<std::pair<int, std::string>>{{2, "Monthly"}}));
    EXPECT_EQ(storedItems(), (std::vector<StoredItem>{{2, "Photo Sheets", 4, ""}}));
    EXPECT_EQ(gridTexts(w), (QStringList{"Monthly"}));
}

TEST_F(Templates, StoreAndDeleteOnAnEmptyTableDoNothing)
{
    // With empty tables there is no current template. Delete and recall must show nothing and
    // leave the three nodes. Store still asks its question but writes no items.
    makeTemplates({}, {});
    TPrintTemplates w(host);
    w.OpenTemplates();
    composeList();
    w.BitBtn_DeleteClick();
    w.BitBtn_RecallClick();
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_EQ(host.nodes.size(), 3u);

    dialogs.answers = {ui::Answer::Yes};
    w.BitBtn_StoreClick();
    EXPECT_EQ(dialogs.messages.size(), 1u);   // the question only
    EXPECT_TRUE(storedItems().empty());
}

TEST_F(Templates, TheLastPrintListComesBack)
{
    composeList();
    // This item has no report row, so restoring must drop it. The saved file still has four rows
    // while kComposed has three.
    host.add("Old Report", 6, "gone since");   // its row was deleted: left out on restore
    SaveLastPrintList(host);
    const std::string bytes = testsupport::readFile(claim.claimFolder / "PrintTempl.dat");
    // The file starts with an 8-byte tag, and the rest decodes as a table stream.
    EXPECT_EQ(bytes.substr(0, 8), "CPMEMTBL");
    const tablestream::Table stored = tablestream::decode(bytes);
    ASSERT_EQ(stored.rows.size(), 4u);
    EXPECT_EQ(db::toText(stored.rows[0][0]), "1");   // PGTID of every row

    host.nodes.clear();
    host.busyChanges.clear();
    RestoreLastPrintList(host);
    EXPECT_EQ(itemsOf(host), kComposed);
    EXPECT_EQ(host.busyChanges, (std::vector<bool>{true, false}));
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(Templates, RestoreOfAMissingOrForeignFileShowsTheErrorAndKeepsTheList)
{
    tablestream::Table noKind;
    noKind.fields = {{"Description", db::FieldType::Alpha, 60}};
    noKind.rows = {{db::Variant("Roof Report")}};
    composeList();
    SaveLastPrintList(host);
    const std::string good = testsupport::readFile(claim.claimFolder / "PrintTempl.dat");

    const struct {
        const char* what;
        std::optional<std::string> content;   // nothing: no file
    } cases[] = {
        {"missing", std::nullopt},
        {"another program's file", std::string("TPF0\x0bTMemTable\x00\x01", 16)},
        {"cut short", good.substr(0, good.size() - 3)},
        {"one byte more", good + "x"},
        {"a table without the kind", tablestream::encode(noKind)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto file = claim.claimFolder / "PrintTempl.dat";
        // The file is removed first so the "missing" case really has no file, and every other case
        // writes its own bytes.
        std::filesystem::remove(file);
        if (c.content)
            testsupport::writeFile(file, *c.content);
        dialogs.messages.clear();
        host.busyChanges.clear();
        std::vector<TForm_QUEPrint*> forms;
        for (const auto& n : host.nodes)
            forms.push_back(n.form.get());

        RestoreLastPrintList(host);
        ASSERT_EQ(dialogs.messages.size(), 1u);
        EXPECT_EQ(dialogs.messages[0].icon, ui::Icon::Error);
        EXPECT_EQ(dialogs.messages[0].text.rfind("Cannot open file \"" + file.string() + "\".", 0), 0u)
            << dialogs.messages[0].text;
        std::vector<TForm_QUEPrint*> after;
        for (const auto& n : host.nodes)
            after.push_back(n.form.get());
        EXPECT_EQ(after, forms);
        EXPECT_TRUE(host.busyChanges.empty());
    }
}

TEST_F(Templates, FindsEachKindsRecordByItsRules)
{
    ClaimPrintScan full = host.scan;
    // Diags.db does have a "Plan" row, so the lookup must trust the scan over the table and find
    // nothing for kind 2.
    full.HasDiagrams = false;   // Diags.db has "Plan", but the scan found no diagrams
    ClaimPrintScan noBuilding = full;
    noBuilding.HasBuilding = false;

    const struct {
        const char* why;
        const ClaimPrintScan& scan;
        int kind;
        const char* description;
        std::optional<int> want;
    } cases[] = {
        {"two reports of one description: the first in table order", full, 6, "Same", 3},
        {"descriptions compare exactly", full, 6, "same", std::nullopt},
        {"a report deleted since", full, 6, "Gone", std::nullopt},
        {"a notebook row with a negative id is not a notebook", full, 1, "Diary", 4},
        {"a kind the scan did not find", full, 2, "Plan", std::nullopt},
        {"photo sheets without Image.db", full, 4, "Photo Sheets", -1},
        {"an invoice belongs to the claim", full, 13, "Invoice", -1},
        {"a contractor material list: the first building estimate", full, 16, "Material List", 11},
        {"a contractor work order", full, 15, "Work Order", 11},
        {"a contractor work order without a building estimate", noBuilding, 15, "Work Order", std::nullopt},
        {"a building estimate print without a building estimate", noBuilding, 7, "Bldg", std::nullopt},
        {"contents without a contents estimate", full, 8, "Contents", std::nullopt},
        {"kind 0", full, 0, "x", std::nullopt},
        {"kind 18", full, 18, "x", std::nullopt},
        {"kind 27", full, 27, "x", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(FindPrintItemRecord(c.scan, claim.claimFolder.string(), c.kind, c.description), c.want);
    }
    EXPECT_TRUE(dialogs.messages.empty());
}

}  // namespace
