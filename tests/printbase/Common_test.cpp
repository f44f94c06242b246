#include "printbase/Common.h"

#include "datastore/Misc_Funcs.h"
#include "datastore/UserPrefs.h"
#include "platform/fs/NoCase.h"
#include "platform/ui/RecordingDialogs.h"

#include "ReportFakes.h"
#include "TestSupport.h"

#include <QCheckBox>
#include <QDate>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidgetItem>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <set>
#include <typeinfo>
#include <unistd.h>

using common::FieldKind;
using common::FieldValue;
using testsupport::readFile;
using testsupport::ScratchDir;
using testsupport::writeFile;

namespace {

using reporttest::FakeRow;
using reporttest::flag;
using reporttest::lookup;
using reporttest::memo;
using reporttest::Row;
using reporttest::text;

FieldValue blob(std::string s) { return {FieldKind::Blob, std::move(s), false}; }

// A table in memory; counts how many are open so tests see that lookups close theirs.
class FakeTable : public common::RowCursor {
public:
    FakeTable(std::vector<Row> rows, int& openCount) : m_rows(std::move(rows)), m_open(openCount)
    {
        ++m_open;
    }
    ~FakeTable() override { --m_open; }
    std::optional<FieldValue> findField(std::string_view name) const override
    {
        return lookup(m_rows.at(m_pos), name);
    }
    bool eof() const override { return m_pos >= m_rows.size(); }
    void next() override { ++m_pos; }

private:
    std::vector<Row> m_rows;
    std::size_t m_pos = 0;
    int& m_open;
};

}  // namespace

// --- Names, addresses, phones ----------------------------------------------------------

TEST(CommonFormat, PersonName)
{
    struct Case {
        const char *first, *initial, *last;
        bool lastFirst;
        const char* expected;
    };
    const Case cases[] = {
        {"John", "Q", "Public", true, "Public, John Q."},
        {"John", "Q", "Public", false, "John Q. Public"},
        {"John", "", "Public", true, "Public, John"},
        {"John", "", "Public", false, "John Public"},
        {"", "Q", "Public", false, "Q. Public"},
        {"", "Q", "Public", true, "Public"},  // without a first name the initial is dropped
        {"", "", "Public", false, "Public"},
        {"", "", "Public", true, "Public"},
        {"John", "Q", "", false, ""},  // no last name: nothing at all
        {"John", "Q", "", true, ""},
    };
    for (const Case& c : cases) {
        std::string out = "stale";
        FormatPersonName(c.first, c.initial, c.last, c.lastFirst, out);
        EXPECT_EQ(out, c.expected) << c.first << "|" << c.initial << "|" << c.last << "|"
                                   << c.lastFirst;
    }
}

TEST(CommonFormat, CityStateZipAndPhone)
{
    struct Case {
        const char *city, *state, *zip, *expected;
    };
    const Case cases[] = {
        {"Springfield", "IL", "62704", "Springfield, IL 62704"},
        {"Springfield", "IL", "", "Springfield, IL"},
        {"Springfield", "", "62704", "Springfield"},  // a zip without a state is dropped
        {"", "IL", "62704", ""},
        {"", "", "", ""},
    };
    for (const Case& c : cases) {
        std::string out = "stale";
        FormatCityStateZip(c.city, c.state, c.zip, out);
        EXPECT_EQ(out, c.expected) << c.city << "|" << c.state << "|" << c.zip;
    }

    const char* const phones[][3] = {
        {"555-1234", "12", "555-1234 Ext. 12"},
        {"555-1234", "", "555-1234"},
        {"", "12", ""},
    };
    for (const auto& p : phones) {
        std::string out = "stale";
        FormatPhone(p[0], p[1], out);
        EXPECT_EQ(out, p[2]) << p[0] << "|" << p[1];
    }
}

TEST(CommonFormat, FieldVariantsReadTheCurrentRow)
{
    const FakeRow row({{"FIRST", text("Ann")}, {"mi", text("B")}, {"Last", text("Cole")},
                       {"City", text("Salem")}, {"State", text("OR")}, {"Zip", text("97301")},
                       {"Phone", text("555-0000")}, {"Ext", text("")}});
    std::string out;
    FormatPersonNameFields(row, "First", "MI", "Last", true, out);
    EXPECT_EQ(out, "Cole, Ann B.");
    FormatCityStateZipFields(row, "City", "State", "Zip", out);
    EXPECT_EQ(out, "Salem, OR 97301");
    FormatPhoneFields(row, "Phone", "Ext", out);
    EXPECT_EQ(out, "555-0000");
    EXPECT_THROW(FormatPhoneFields(row, "Phone", "NoSuchField", out), std::runtime_error);
}

TEST(CommonFormat, FeetInchesText)
{
    const std::pair<double, const char*> cases[] = {
        {12.0, "12'"},
        {0.25, "0' 3.0\""},
        {10.5, "10' 6.0\""},
        {-1.5, "-1' -6.0\""},
        {0.0, "0'"},
        {3.1, "3' 1.2\""},  // 0.1 ft is 1.2 in, one decimal
    };
    for (const auto& [feet, expected] : cases) {
        std::string out;
        FeetInchesText(out, feet);
        EXPECT_EQ(out, expected) << feet;
    }
    std::string out;
    EXPECT_THROW(FeetInchesText(out, std::nan("")), std::domain_error);
    EXPECT_THROW(FeetInchesText(out, 1e300), std::domain_error);
}

// --- Memo fields -----------------------------------------------------------------------

TEST(CommonMemo, LinesAndLineCount)
{
    struct Case {
        FieldValue field;
        std::vector<std::string> lines;  // lines 0.. then one past the end must be empty
        int count;
    };
    const Case cases[] = {
        {memo("first\r\nsecond"), {"first", "second"}, 2},
        {memo(""), {""}, 1},
        {memo("only\r\n"), {"only", ""}, 2},  // a final line break counts an empty last line
        {blob("a\r\n\r\nc"), {"a", "", "c"}, 3},
        {text("plain\r\ntext"), {"plain\r\ntext"}, 1},  // not a memo: the whole text is line 0
    };
    for (const Case& c : cases) {
        std::string line;
        for (std::size_t i = 0; i < c.lines.size(); ++i) {
            GetMemoLine(c.field, static_cast<int>(i), line);
            EXPECT_EQ(line, c.lines[i]) << c.field.text << " line " << i;
        }
        GetMemoLine(c.field, static_cast<int>(c.lines.size()), line);
        EXPECT_EQ(line, "") << c.field.text << " past the end";
        GetMemoLine(c.field, -1, line);
        EXPECT_EQ(line, "");
        EXPECT_EQ(GetMemoLineCount(c.field), c.count) << c.field.text;
    }
}

TEST(CommonMemo, ToBufferNeverWritesPastItsSize)
{
    char buf[12];
    auto fill = [&] { std::memset(buf, '#', sizeof buf); };

    fill();
    MemoToBuffer("ABCDEFG", buf, 5);  // seven characters into five bytes
    EXPECT_EQ(std::string(buf), "ABCD");
    EXPECT_EQ(std::string(buf + 5, 7), "#######");

    fill();
    MemoToBuffer("line\r\none\tx", buf, 12);
    EXPECT_EQ(std::string(buf), "line  one x");

    fill();
    MemoToBuffer("", buf, 4);
    EXPECT_EQ(std::string(buf, 4), std::string(4, '\0'));
    EXPECT_EQ(buf[4], '#');

    fill();
    MemoToBuffer("ABC", buf, 0);
    MemoToBuffer("ABC", buf, -3);
    EXPECT_EQ(buf[0], '#');

    const FakeRow row({{"Notes", memo("Hello")}});
    fill();
    MemoToBuffer(row, "notes", buf, 3);
    EXPECT_EQ(std::string(buf), "He");
    EXPECT_EQ(buf[3], '#');
}

TEST(CommonMemo, ToStringTakesMemoFieldsOnly)
{
    const FakeRow row({{"Notes", memo(std::string("a\r\nb\0c", 6))}, {"Name", text("x")}});
    std::string out;
    MemoToString(row, "NOTES", out);
    EXPECT_EQ(out, std::string("a\r\nb\0c", 6));
    EXPECT_THROW(MemoToString(row, "Name", out), std::bad_cast);
}

TEST(CommonMemo, ChildCountCountsDirectChildren)
{
    QTreeWidgetItem root;
    auto* child = new QTreeWidgetItem(&root);
    new QTreeWidgetItem(child);
    new QTreeWidgetItem(&root);
    EXPECT_EQ(ChildCount(&root), 2);
    EXPECT_EQ(ChildCount(child), 1);
    EXPECT_EQ(ChildCount(nullptr), 0);
}

// --- Memory and diagnostics ------------------------------------------------------------

class CommonTagged : public ::testing::Test {
protected:
    void SetUp() override { CreateTaggedBlockList(); }
    void TearDown() override { FreeTaggedBlockList(); }
    ui::RecordingDialogs dialogs;
};

TEST_F(CommonTagged, BlocksAreRecordedAndFreedOnce)
{
    void* p = nullptr;
    ASSERT_TRUE(GetTagged(p, 8192, "Generic Buffer"));
    ASSERT_NE(p, nullptr);
    std::memset(p, 0, 8192);
    EXPECT_TRUE(TaggedBlockList->contains(p));

    void* const freed = p;
    FreeTagged(p, 8192, "Generic Buffer");
    EXPECT_EQ(p, freed);  // the pointer keeps its value
    EXPECT_EQ(TaggedBlockList->count(), 0u);
    EXPECT_TRUE(dialogs.messages.empty());

    FreeTagged(p, 8192, "Generic Buffer");  // freed before: a message, no second free
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, "Bad Pointer Freed");
    EXPECT_EQ(dialogs.messages[0].buttons, ui::Buttons::Ok);

    int onStack = 0;
    void* stranger = &onStack;
    FreeTagged(stranger, 4, "NewOutlineAdd");
    EXPECT_EQ(dialogs.messages.size(), 2u);
}

TEST_F(CommonTagged, OutOfMemoryShowsTheTagAndPropagates)
{
    void* p = nullptr;
    EXPECT_THROW(GetTagged(p, -1, "ProcessDatabase"), std::bad_alloc);
    EXPECT_EQ(p, nullptr);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, "Out of memory : ProcessDatabase");
    EXPECT_EQ(TaggedBlockList->count(), 0u);
}

TEST_F(CommonTagged, ClosingTheListReleasesLeftoverBlocks)
{
    void* a = nullptr;
    void* b = nullptr;
    GetTagged(a, 4, "NewOutlineAdd");
    GetTagged(b, 4, "NewOutlineAdd");
    EXPECT_EQ(TaggedBlockList->count(), 2u);
    FreeTaggedBlockList();  // the leak check of the address sanitizer would catch a leftover
    EXPECT_EQ(TaggedBlockList, nullptr);
    EXPECT_THROW(GetTagged(a, 4, "x"), std::logic_error);
}

TEST(CommonDiagnostics, UnexpectedExceptionIsAnErrorBox)
{
    ui::RecordingDialogs dialogs;
    ShowUnexpectedException("TVCostForm1.Reset");
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].icon, ui::Icon::Error);
    EXPECT_EQ(dialogs.messages[0].buttons, ui::Buttons::Ok);
    EXPECT_EQ(dialogs.messages[0].text, "Unexpected Exception\r\nTVCostForm1.Reset\r\nPlease Notify " +
                                            GetProductShortName());
    LogError("Can't make Temporary File.");  // sinks: nothing shown
    TraceCall("x");
    EXPECT_EQ(dialogs.messages.size(), 1u);
}

TEST(CommonTempFile, EachCallMakesANewEmptyFile)
{
    ScratchDir dir;
    const char* oldTmp = std::getenv("TMPDIR");
    const std::string saved = oldTmp ? oldTmp : "";
    setenv("TMPDIR", dir.path().c_str(), 1);

    writeFile(dir / "keep.tmp", "earlier content");
    std::set<std::filesystem::path> names;
    for (int i = 0; i < 20; ++i) {
        std::filesystem::path name;
        MakeTempFileName("QJVPRINT", name);
        EXPECT_EQ(name.parent_path(), dir.path());
        EXPECT_EQ(name.filename().string().substr(0, 3), "QJV");  // three characters of the prefix
        EXPECT_TRUE(std::filesystem::is_regular_file(name));
        EXPECT_EQ(std::filesystem::file_size(name), 0u);
        EXPECT_TRUE(names.insert(name).second) << name;
    }
    EXPECT_EQ(readFile(dir / "keep.tmp"), "earlier content");

    std::filesystem::path escaped;
    MakeTempFileName("../", escaped);  // a prefix never leads out of the folder
    EXPECT_EQ(escaped.parent_path(), dir.path());

    std::filesystem::permissions(dir.path(), std::filesystem::perms::owner_read |
                                                 std::filesystem::perms::owner_exec);
    std::filesystem::path none;
    if (::access(dir.path().c_str(), W_OK) != 0) {  // root writes anyway
        EXPECT_THROW(MakeTempFileName("PDF", none), std::filesystem::filesystem_error);
    }
    std::filesystem::permissions(dir.path(), std::filesystem::perms::owner_all);

    if (oldTmp)
        setenv("TMPDIR", saved.c_str(), 1);
    else
        unsetenv("TMPDIR");
}

// --- The mounted claim -----------------------------------------------------------------

class CommonClaim : public ::testing::Test {
protected:
    void SetUp() override
    {
        FreeUserPrefs();
        CurrentUserSection = "MANAGER";
        SetUserPrefsFolder(dbDir.path());
        common::ClaimAccess access;
        access.claimFolder = [this] { return claimDir.path(); };
        access.claimsDatabaseFolder = [this] { return dbDir.path(); };
        access.currentUserId = [] { return 0; };
        access.claimsRow = [this] { return &claims; };
        access.openPhoneBook = [this](const std::filesystem::path& folder) {
            EXPECT_EQ(folder, claimDir.path());
            return std::make_unique<FakeTable>(phoneBook, openTables);
        };
        common::SetClaimAccess(std::move(access));
    }
    void TearDown() override
    {
        common::SetClaimAccess({});
        FreeUserPrefs();
        SetUserPrefsFolderSource({});
        EXPECT_EQ(openTables, 0);  // every lookup closed its phone book
    }

    ScratchDir claimDir;
    ScratchDir dbDir;
    FakeRow claims{Row{}};
    std::vector<Row> phoneBook;
    int openTables = 0;
};

TEST_F(CommonClaim, InsuredNames)
{
    claims.row = {
        {"Primary Ins First Name", text("Ann")},   {"Primary Ins Initial", text("B")},
        {"Primary Ins Last Name", text("Cole")},   {"Secondary Ins First Name", text("")},
        {"Secondary Ins Initial", text("D")},      {"Secondary Ins Last Name", text("Cole")},
        {"Other Ins First Name", text("")},        {"Other Ins Initial", text("")},
        {"Other Ins Last Name", text("")},         {"Claimant_First_Name", text("Eve")},
        {"Claimant_Initial", text("")},            {"Claimant_Last_Name", text("Fox")},
    };
    const std::tuple<int, bool, const char*> cases[] = {
        {1, false, "Ann B. Cole"}, {1, true, "Cole, Ann B."}, {2, false, "D. Cole"},
        {3, false, ""},            {4, true, "Fox, Eve"},     {0, false, ""},
        {5, false, ""},
    };
    for (const auto& [which, lastFirst, expected] : cases) {
        std::string out = "stale";
        GetInsuredName(which, lastFirst, out);
        EXPECT_EQ(out, expected) << which;
    }
}

TEST_F(CommonClaim, PolicyTypes)
{
    struct Case {
        const char* type;
        bool flood, icc;
    };
    const Case cases[] = {
        {"Flood - Dwelling", true, false}, {"flOOD", true, false}, {"icc claim", true, true},
        {"ICC", true, true},               {"Homeowners FLOOD", false, false},
        {"FLOO", false, false},            {"", false, false},
    };
    for (const Case& c : cases) {
        claims.row = {{"TypeOfPolicy", text(c.type)}};
        EXPECT_EQ(IsFloodPolicy(), c.flood) << c.type;
        EXPECT_EQ(IsICCPolicy(), c.icc) << c.type;
    }
    common::SetClaimAccess({});
    EXPECT_THROW(IsFloodPolicy(), std::logic_error);
}

TEST_F(CommonClaim, PhoneBookFindsTheFirstContactInTheRole)
{
    phoneBook = {
        {{"Carrier", flag(false)}, {"Adjuster", flag(false)}, {"First Name", text("Not")},
         {"MI", text("")}, {"Last Name", text("Me")}, {"Address 2", memo("x")}},
        {{"Carrier", flag(true)}, {"Adjuster", flag(false)}, {"First Name", text("Gail")},
         {"MI", text("h")}, {"Last Name", text("Ives")},
         {"Address 2", memo("1 Main St\r\n\xA0Suite 2\r\nBox 9")}, {"City 2", text("\xA0")}},
        {{"Carrier", flag(true)}, {"Adjuster", flag(true)}, {"First Name", text("Jo")},
         {"MI", text("")}, {"Last Name", text("\xA0Kent")}},
    };
    std::string out;
    GetPhoneBookLine("carrier", "Address 2", 0, out);
    EXPECT_EQ(out, "1 Main St");
    GetPhoneBookLine("Carrier", "Address 2", 1, out);
    EXPECT_EQ(out, "");  // begins with a no-break space: empty
    GetPhoneBookLine("Carrier", "Address 2", 2, out);
    EXPECT_EQ(out, "Box 9");
    GetPhoneBookLine("Carrier", "City 2", 0, out);
    EXPECT_EQ(out, "");
    EXPECT_EQ(GetPhoneBookLineCount("Carrier", "Address 2"), 3);
    EXPECT_EQ(GetPhoneBookLineCount("Carrier", "City 2"), 1);

    GetPhoneBookPersonName("Carrier", out);
    EXPECT_EQ(out, "Gail H. Ives");
    GetPhoneBookPersonName("Adjuster", out);
    EXPECT_EQ(out, "");  // the last name counts as empty

    {
        const auto entry = OpenPhoneBookEntry("Adjuster");
        EXPECT_EQ(entry->fieldByName("First Name").text, "Jo");
        EXPECT_EQ(openTables, 1);  // the caller holds the table open
    }
    EXPECT_EQ(openTables, 0);
}

TEST_F(CommonClaim, PhoneBookWithoutTheRoleRaisesItsMessage)
{
    phoneBook = {{{"Carrier", flag(false)}, {"Name", text("A")}}};
    const std::pair<const char*, const char*> cases[] = {
        {"Carrier", "Invalid Phone Book Field - Carrier"},        // nobody in the role
        {"Contractor", "Invalid Phone Book Field - Contractor"},  // no such field
        {"Name", "Invalid Phone Book Field - Name"},              // not a Boolean
    };
    for (const auto& [role, message] : cases) {
        try {
            std::string out;
            GetPhoneBookLine(role, "Name", 0, out);
            ADD_FAILURE() << role << " did not raise";
        } catch (const common::PhoneBookError& e) {
            EXPECT_STREQ(e.what(), message);
        }
        EXPECT_EQ(openTables, 0);
    }
    phoneBook.clear();  // an empty phone book
    std::string out;
    EXPECT_THROW(GetPhoneBookPersonName("Carrier", out), common::PhoneBookError);
    EXPECT_THROW(GetPhoneBookLineCount("Carrier", "Name"), common::PhoneBookError);
}

TEST_F(CommonClaim, ExtraClmValues)
{
    std::string v;
    ReadClaimExtra("Merrow", "oKa", "F", v);
    EXPECT_EQ(v, "F");  // no file
    EXPECT_FALSE(IsEdsExportSuppressed());

    writeFile(claimDir / "EXTRACLM.DB", "[merrow]\r\noka=T\r\n[Wirelink]\r\nClaimuid=42\r\n");
    EXPECT_TRUE(IsEdsExportSuppressed());
    ReadClaimExtra("Wirelink", "Claimuid", "0", v);
    EXPECT_EQ(v, "42");
    ReadClaimExtra("Wirelink", "Missing", "dflt", v);
    EXPECT_EQ(v, "dflt");
    ReadExtraClmValue(dbDir.path(), "Wirelink", "Claimuid", "0", v);
    EXPECT_EQ(v, "0");  // another folder: its own file, missing
    ReadExtraClmValue("", "Wirelink", "Claimuid", "0", v);
    EXPECT_EQ(v, "0");

    writeFile(claimDir / "EXTRACLM.DB", "[Merrow]\r\noKa=t\r\n");
    EXPECT_FALSE(IsEdsExportSuppressed());  // exactly "T"

    std::filesystem::remove(claimDir / "EXTRACLM.DB");
    std::filesystem::create_directory(claimDir / "ExtraClm.db");  // unreadable as a file
    ReadClaimExtra("Merrow", "oKa", "F", v);
    EXPECT_EQ(v, "F");
}

TEST_F(CommonClaim, DateOfEstimate)
{
    const std::string today =
        QDate::currentDate().toString(QStringLiteral("M/d/yyyy")).toStdString();
    std::string out;
    GetDateOfEstimate(nullptr, out);
    EXPECT_EQ(out, today);

    const FakeRow given({{"DateOfEstimate", text("3/4/2025")}});
    GetDateOfEstimate(&given, out);
    EXPECT_EQ(out, "3/4/2025");

    const FakeRow empty({{"DateOfEstimate", text("")}});
    GetDateOfEstimate(&empty, out);
    EXPECT_EQ(out, today);

    const FakeRow without({{"Other", text("x")}});
    GetDateOfEstimate(&without, out);
    EXPECT_EQ(out, today);
}

TEST_F(CommonClaim, InvoiceMemoFromPreferenceOrUserFile)
{
    std::string stream;
    LoadUserInvoiceMemo(stream);
    EXPECT_EQ(stream, "");  // neither

    WriteUserPref("R-Memo", "Thank you for your business");
    writeFile(dbDir / "userinvoicenp_0.DAT", "from the file");
    LoadUserInvoiceMemo(stream);
    EXPECT_EQ(stream, "Thank you for your business");

    WriteUserPref("R-Memo", "");
    stream.clear();
    LoadUserInvoiceMemo(stream);
    EXPECT_EQ(stream, "from the file");
    EXPECT_EQ(ReadUserPref("R-Memo", "gone"), "gone");  // the key is deleted
    EXPECT_EQ(readFile(dbDir / "UserP.ini").find("R-Memo"), std::string::npos);
}

TEST(CommonAuditForm, ControlsInCreationOrder)
{
    QWidget owner;
    QDialog* form = CreateAuditMessageForm(&owner);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->parent(), &owner);
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(form->windowTitle(), "Audit Message");
    EXPECT_EQ(form->size(), QSize(400, 270));

    const QObjectList kids = form->children();
    std::vector<QWidget*> widgets;
    for (QObject* o : kids)
        if (auto* w = qobject_cast<QWidget*>(o))
            widgets.push_back(w);
    ASSERT_EQ(widgets.size(), 4u);

    auto* label = qobject_cast<QLabel*>(widgets[0]);
    ASSERT_NE(label, nullptr);
    EXPECT_TRUE(label->text().isEmpty());
    EXPECT_TRUE(label->wordWrap());
    EXPECT_EQ(label->geometry(), QRect(20, 10, 345, 140));
    EXPECT_EQ(label->font().pointSize(), 8);

    auto* always = qobject_cast<QCheckBox*>(widgets[1]);
    ASSERT_NE(always, nullptr);
    EXPECT_EQ(always->text(), "Always Show this Message in this claim");
    EXPECT_TRUE(always->isChecked());
    EXPECT_EQ(always->geometry(), QRect(20, 160, 220, 17));

    auto* ignore = qobject_cast<QPushButton*>(widgets[2]);
    auto* cancel = qobject_cast<QPushButton*>(widgets[3]);
    ASSERT_NE(ignore, nullptr);
    ASSERT_NE(cancel, nullptr);
    EXPECT_EQ(ignore->text(), "Ignore Warning");
    EXPECT_EQ(cancel->text(), "Cancel");
    EXPECT_EQ(ignore->geometry().topLeft(), QPoint(46, 187));
    EXPECT_EQ(ignore->width(), 107);
    EXPECT_EQ(cancel->geometry().topLeft(), QPoint(262, 187));

    ignore->click();
    EXPECT_EQ(form->result(), QDialog::Accepted);
    cancel->click();
    EXPECT_EQ(form->result(), QDialog::Rejected);
    delete form;
}
