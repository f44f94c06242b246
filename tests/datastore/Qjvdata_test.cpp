#include "datastore/Misc_Funcs.h"
#include "datastore/Qjvdata.h"
#include "platform/db/DbError.h"
#include "platform/db/Session.h"
#include "platform/paradox/TableWriter.h"
#include "platform/ui/RecordingDialogs.h"

#include "Fixture.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QWidget>

namespace fs = std::filesystem;
using namespace fixture;

namespace {

struct ListSpec {
    const char *folder;
    const char *name;
    double version;
    std::vector<Record> scopes;   // its own Scopes.db; none when empty
};

Record scope(int index, const std::string &description, const std::string &screen)
{
    return {{"scopeindex", integer(index)}, {"description", text(description)}, {"screen", text(screen)}};
}

PricingDatabaseDescription database(const char *folder, const char *type, const char *owner, const char *name,
                                    std::vector<std::pair<int, int>> subtrades, std::vector<ListSpec> lists,
                                    std::vector<Record> scopes = {})
{
    PricingDatabaseDescription d;
    d.folder = folder;
    d.id = {{"Type", text(type)}, {"Owner", text(owner)}, {"ReadOnly", logical(true)},
            {"Version", number(24.5)}, {"Name", text(name)}};
    for (auto [t, s] : subtrades)
        d.subtrades.push_back({{"Trade", integer(t)}, {"SubTrade", integer(s)}, {"name", text("x")}});
    for (const ListSpec &l : lists)
        d.priceLists.push_back({l.folder,
                                {{"Version", number(l.version)}, {"owner", text(std::string(owner) + "-list")},
                                 {"ReadOnly", logical(false)}, {"Name", text(l.name)}},
                                l.scopes, {}});
    d.scopes = std::move(scopes);
    return d;
}

const std::string kLong = "A description of thirty chars.";

// Every case the registry must tell apart, one database folder each; names sort in this order.
std::vector<PricingDatabaseDescription> registryDatabases()
{
    return {
        // Trade and subtrade 24 are the last ones allowed: no box.
        database("db.01main", "BUILDING", "QUELDA", "Main", {{24, 3}, {2, 24}},
                 {{"gmt.spring", "Spring", 5.01,
                   {scope(1, "Remove", "REMOVE"), scope(2, kLong, kLong), scope(10, "Ignored", "IGNORED")}},
                  {"gmt.summer", "Summer", 5.1, {}}},
                 {scope(1, "DbRemove", "DBREMOVE"), scope(3, "DbClean", "DBCLEAN")}),
        // A second building database of the same name.
        database("db.02main", "BUILDING", "QUELDA", "Main", {{1, 1}},
                 {{"gmt.autumn", "Autumn", 5.011, {}}, {"gmt.ete", "\xC9t\xE9", 1, {}}},
                 {scope(1, "AutumnRemove", "AR")}),
        database("db.03contents", "CONTENTS", "QUELDA", "Contents", {}, {{"gmt.home", "Home", 1, {}}},
                 {scope(1, "Replace", "REPLACE")}),
        // Contents names differing from the one above only in case.
        database("db.04replacement", "REPLACEMENT", "QUELDA", "CONTENTS", {{3, 1}}, {{"gmt.home", "Home", 2, {}}},
                 {scope(1, "Replacement", "REPL")}),
        database("db.05salvage", "SALVAGE", "QUELDA", "Salvage", {{1, 1}}, {{"gmt.x", "X", 1, {}}}),
        // No gmt.* folder at all.
        database("db.06empty", "BUILDING", "QUELDA", "Empty", {{1, 1}}, {}),
        database("db.07mobile", "MOBILE HOME", "QUELDA", "Mobile", {{30, 2}}, {{"gmt.mh", "MH", 3, {}}},
                 {scope(1, "M", "M")}),
        // An owner that differs from the filter only in case.
        database("db.08commercial", "COMMERCIAL", "Quelda", "Stores", {{1, 1}}, {{"gmt.c", "C", 1, {}}}),
        database("db.09commercial", "COMMERCIAL", "QUELDA", "Shops", {{1, 25}}, {{"gmt.c", "C", 1, {}}},
                 {scope(1, "S", "S")}),
        // subtrade.db removed below.
        database("db.10lost", "BUILDING", "QUELDA", "Lost", {{1, 1}}, {{"gmt.l", "L", 1, {}}}),
        // The id.db of gmt.broken removed below.
        database("db.11partial", "BUILDING", "QUELDA", "Partial", {{1, 1}},
                 {{"gmt.broken", "Broken", 1, {}}, {"gmt.fine", "Fine", 1, {}}}, {scope(1, "P", "P")}),
        // Type texts are compared with their case.
        database("db.12lower", "building", "QUELDA", "Lower", {{1, 1}}, {{"gmt.x", "X", 1, {}}}),
    };
}

class RegistryTest : public ::testing::Test {
public:
    void SetUp() override
    {
        db::Session().Clear();
        db::Session().AddStandardAlias("QJVCLAIMSDB", root());
        ClearAliasPathCache();
        // Only what the registry reads: the pricing databases and the help table.
        for (const PricingDatabaseDescription &d : registryDatabases())
            writePricingDatabase(dir.path(), d);
        const TableDef &help = table("qjvhelp.db", Place::Help);
        fs::create_directories(dir / "Help");
        paradox::TableWriter::create(
            (dir / "Help/qjvhelp.db").string(), help.desc(),
            {makeRow(help, {{"screen", text("Print Screen")}, {"HelpTopic", integer(7001)}}),
             makeRow(help, {{"screen", text("O'Brien's Screen")}, {"HelpTopic", integer(7002)}})});
        fs::remove(dir / "db.10lost/subtrade.db");
        fs::remove(dir / "db.11partial/gmt.broken/id.db");
        ScopeNames.fill("old");
        ScopeScreens.fill("old");
    }
    void TearDown() override
    {
        db::Session().Clear();
        ClearAliasPathCache();
    }

    std::string root() const { return dir.path().string(); }
    std::string folder(const std::string &name) const { return name.empty() ? "" : root() + "/" + name; }
    std::unique_ptr<TQJVDBRegistry> quelda()
    {
        return std::make_unique<TQJVDBRegistry>(root(), "QUELDA", "QUELDA", "QUELDA", "QUELDA");
    }

    testsupport::ScratchDir dir;
    ui::RecordingDialogs dialogs;
};

std::vector<std::string> folderNames(const TQJVDBRegistry::TDatabaseList &list)
{
    std::vector<std::string> names;
    for (const auto &d : list)
        names.push_back(fs::path(d->Path).filename().string());
    return names;
}

} // namespace

TEST_F(RegistryTest, ScanKeepsKnownDatabasesWithPriceListsOfTheOwner)
{
    auto registry = quelda();

    EXPECT_EQ(folderNames(registry->BuildingList()),
              (std::vector<std::string>{"db.01main", "db.02main", "db.07mobile", "db.09commercial", "db.11partial"}));
    EXPECT_EQ(folderNames(registry->ContentsList()), (std::vector<std::string>{"db.03contents", "db.04replacement"}));

    struct ListWant {
        const char *folder;
        const char *name;
        const char *scopesFolder;   // relative to the root
        bool x01;
    };
    struct Want {
        const TQJVDatabase *db;
        const char *name;
        bool mobileHome, replacement;
        int maxTrade, maxSubtrade;
        std::vector<ListWant> lists;
    };
    const auto &b = registry->BuildingList();
    const auto &c = registry->ContentsList();
    const std::vector<Want> wants = {
        {b[0].get(), "Main", false, false, 24, 24,
         {{"gmt.spring", "Spring", "db.01main/gmt.spring", true},   // 5.01
          {"gmt.summer", "Summer", "db.01main", false}}},           // 5.1; the database's Scopes.db
        {b[1].get(), "Main", false, false, 1, 1,
         {{"gmt.autumn", "Autumn", "db.02main", false},   // 5.011
          {"gmt.ete", "\xC9t\xE9", "db.02main", false}}},
        {b[2].get(), "Mobile", true, false, 30, 2, {{"gmt.mh", "MH", "db.07mobile", false}}},
        {b[3].get(), "Shops", false, false, 1, 25, {{"gmt.c", "C", "db.09commercial", false}}},
        {b[4].get(), "Partial", false, false, 1, 1, {{"gmt.fine", "Fine", "db.11partial", false}}},
        {c[0].get(), "Contents", false, false, -1, -1, {{"gmt.home", "Home", "db.03contents", false}}},
        {c[1].get(), "CONTENTS", false, true, 3, 1, {{"gmt.home", "Home", "db.04replacement", false}}},
    };
    for (const Want &w : wants) {
        SCOPED_TRACE(w.db->Path);
        EXPECT_EQ(w.db->Name, w.name);
        EXPECT_EQ(w.db->Owner, "QUELDA");
        EXPECT_TRUE(w.db->ReadOnly);
        EXPECT_DOUBLE_EQ(w.db->Version, 24.5);
        EXPECT_EQ(w.db->IsMobileHome, w.mobileHome);
        EXPECT_EQ(w.db->IsReplacement, w.replacement);
        EXPECT_EQ(w.db->MaxTrade, w.maxTrade);
        EXPECT_EQ(w.db->MaxSubtrade, w.maxSubtrade);
        ASSERT_EQ(w.db->PriceLists.size(), w.lists.size());
        for (std::size_t i = 0; i < w.lists.size(); ++i) {
            const TQJVGMT &g = *w.db->PriceLists[i];
            EXPECT_EQ(g.Path, w.db->Path + "/" + w.lists[i].folder);
            EXPECT_EQ(g.Name, w.lists[i].name);
            EXPECT_EQ(g.Owner, "QUELDA-list");
            EXPECT_FALSE(g.ReadOnly);
            EXPECT_EQ(g.ScopesFolder, folder(w.lists[i].scopesFolder));
            EXPECT_EQ(g.IsX01Version, w.lists[i].x01);
        }
    }

    // The boxes, in folder order: the unknown type, the limit of the mobile-home and commercial
    // databases (which stay all the same), the missing subtrade.db and price-list id.db, and the
    // lower-case type. The empty database and the other owner's go without a word.
    const std::string opened = "General Database Exception\nOpen Table Name : ";
    struct Box {
        ui::Icon icon;
        std::string text;
        bool prefixOnly;
    };
    const std::vector<Box> boxes = {
        {ui::Icon::Information, "Unknown Database Type Found, Ignoring", false},
        {ui::Icon::Error,
         "Trade/Subtrade Totaller Limit Exceeded by Mobile.\r30 trades in table - max allowed is 24.\r"
         "2 subtrades in table - max allowed is 24.",
         false},
        {ui::Icon::Error,
         "Trade/Subtrade Totaller Limit Exceeded by Shops.\r1 trades in table - max allowed is 24.\r"
         "25 subtrades in table - max allowed is 24.",
         false},
        {ui::Icon::Error, opened + "subtrade.db\r\n", true},
        {ui::Icon::Error, opened + "id.db\r\n", true},
        {ui::Icon::Information, "Unknown Database Type Found, Ignoring", false},
    };
    ASSERT_EQ(dialogs.messages.size(), boxes.size());
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(dialogs.messages[i].icon, boxes[i].icon);
        EXPECT_EQ(dialogs.messages[i].buttons, ui::Buttons::Ok);
        if (boxes[i].prefixOnly)
            EXPECT_EQ(dialogs.messages[i].text.substr(0, boxes[i].text.size()), boxes[i].text);
        else
            EXPECT_EQ(dialogs.messages[i].text, boxes[i].text);
    }
    // The failed opens leave the rebuild marker.
    EXPECT_TRUE(fs::exists(dir / "NeedRbld.txt"));
}

TEST_F(RegistryTest, EmptyOwnerFiltersTakeEveryOwner)
{
    TQJVDBRegistry registry(root(), "", "", "", "");
    EXPECT_EQ(folderNames(registry.BuildingList()),
              (std::vector<std::string>{"db.01main", "db.02main", "db.07mobile", "db.08commercial", "db.09commercial",
                                        "db.11partial"}));
    TQJVDBRegistry contentsOnly(root(), "NOBODY", "", "NOBODY", "NOBODY");
    EXPECT_TRUE(contentsOnly.BuildingList().empty());
    EXPECT_EQ(contentsOnly.ContentsList().size(), 2u);
}

TEST_F(RegistryTest, SelectFollowsTheCaseRulesOfEachKind)
{
    auto registry = quelda();
    dialogs.messages.clear();
    struct Case {
        const char *db;
        const char *gmt;
        bool result;
        const char *type;       // SelectedType afterwards
        const char *dbFolder;   // GetDatabasePath; "" for empty
        const char *dbName;
        const char *gmtName;    // GetGmtName; its path is checked against dbFolder
    };
    const Case cases[] = {
        {"Main", "Spring", true, "BUILDING", "db.01main", "Main", "Spring"},
        // Building names without regard to case, for the database and the price list.
        {"MAIN", "spring", true, "BUILDING", "db.01main", "Main", "Spring"},
        // The first Main lacks Autumn: the second one has it.
        {"main", "AUTUMN", true, "BUILDING", "db.02main", "Main", "Autumn"},
        // Accented letters of the code page have their case too.
        {"MAIN", "\xC9T\xC9", true, "BUILDING", "db.02main", "Main", "\xC9t\xE9"},
        // Neither has Winter: the last Main that matched stays selected without a price list.
        {"Main", "Winter", false, "BUILDING", "db.02main", "Main", ""},
        {"Contents", "Home", true, "CONTENTS", "db.03contents", "Contents", "Home"},
        {"CONTENTS", "Home", true, "CONTENTS", "db.04replacement", "CONTENTS", "Home"},
        // Contents names with their case: no database at all.
        {"contents", "Home", false, "CONTENTS", "", "", ""},
        // The database matches, its price list only without regard to case.
        {"Contents", "home", false, "CONTENTS", "db.03contents", "Contents", ""},
        {"Stores", "C", false, "CONTENTS", "", "", ""},   // another owner's, not scanned
        {"Empty", "", false, "CONTENTS", "", "", ""},
        {"Shops", "c", true, "BUILDING", "db.09commercial", "Shops", "C"},
        {"Mobile", "MH", true, "BUILDING", "db.07mobile", "Mobile", "MH"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.db) + " / " + c.gmt);
        EXPECT_EQ(registry->SelectDatabase(c.db, c.gmt), c.result);
        EXPECT_EQ(registry->Selected(), c.result);
        EXPECT_EQ(registry->HasGmt(), c.result);
        EXPECT_EQ(registry->HasDatabase(), *c.dbFolder != 0);
        EXPECT_EQ(registry->SelectedType(), c.type);
        EXPECT_EQ(registry->GetDatabasePath(), folder(c.dbFolder));
        EXPECT_EQ(registry->GetDatabaseName(), c.dbName);
        EXPECT_EQ(registry->GetGmtName(), c.gmtName);
        if (c.result)
            EXPECT_EQ(fs::path(registry->GetGmtPath()).parent_path().string(), folder(c.dbFolder));
        else
            EXPECT_EQ(registry->GetGmtPath(), "");
        std::string path = "kept";
        registry->GetDatabasePath(path);
        EXPECT_EQ(path, folder(c.dbFolder));
    }
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(RegistryTest, FindListsThePriceListsOfTheFirstExactName)
{
    auto registry = quelda();
    struct Case {
        const char *name;
        std::vector<std::string> want;
    };
    const Case cases[] = {
        {"Main", {"before", "Spring", "Summer"}},   // the first Main only, appended
        {"CONTENTS", {"before", "Home"}},
        {"main", {"before"}},                       // exact, even for building databases
        {"Nowhere", {"before"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> strings{"before"};
        registry->FindDatabase(strings, c.name);
        EXPECT_EQ(strings, c.want);
    }
}

TEST_F(RegistryTest, SelectLoadsTheScopesOfThePriceList)
{
    auto registry = quelda();
    ASSERT_TRUE(registry->SelectDatabase("Main", "Spring"));
    // Index 10 is ignored, 30 characters are cut to 20, unnamed indexes keep what they held.
    EXPECT_EQ(ScopeNames[1], "Remove");
    EXPECT_EQ(ScopeScreens[1], "REMOVE");
    EXPECT_EQ(ScopeNames[2], kLong.substr(0, 20));
    EXPECT_EQ(ScopeScreens[2], kLong.substr(0, 20));
    for (int i = 3; i <= 9; ++i) {
        EXPECT_EQ(ScopeNames[i], "old") << i;
        EXPECT_EQ(ScopeScreens[i], "old") << i;
    }

    // A price list without its own Scopes.db reads the database's.
    ASSERT_TRUE(registry->SelectDatabase("Main", "Summer"));
    EXPECT_EQ(ScopeNames[1], "DbRemove");
    EXPECT_EQ(ScopeNames[2], kLong.substr(0, 20));
    EXPECT_EQ(ScopeNames[3], "DbClean");
    EXPECT_EQ(ScopeScreens[3], "DBCLEAN");

    // A failed select loads nothing.
    EXPECT_FALSE(registry->SelectDatabase("Main", "Winter"));
    EXPECT_EQ(ScopeNames[1], "DbRemove");
}

TEST_F(RegistryTest, SelectedPriceListWithoutScopesTableFailsSilently)
{
    auto registry = quelda();
    fs::remove(dir / "db.03contents/Scopes.db");
    dialogs.messages.clear();
    EXPECT_THROW(registry->SelectDatabase("Contents", "Home"), db::EDatabaseError);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_NE(dialogs.messages[0].text.find("Open Table Name : Scopes.db"), std::string::npos);
}

TEST_F(RegistryTest, RescanDropsTheSelectionWithTheOldEntries)
{
    auto registry = quelda();
    ASSERT_TRUE(registry->SelectDatabase("Main", "Spring"));
    fs::remove_all(dir / "db.01main");
    registry->Rescan();
    EXPECT_FALSE(registry->Selected());
    EXPECT_EQ(registry->GetDatabasePath(), "");
    EXPECT_EQ(registry->GetGmtPath(), "");
    EXPECT_EQ(folderNames(registry->BuildingList()).front(), "db.02main");
    EXPECT_TRUE(registry->SelectDatabase("Main", "Autumn"));

    registry->ClearSelection();
    EXPECT_FALSE(registry->HasDatabase());
    EXPECT_EQ(registry->GetDatabaseName(), "");
    EXPECT_EQ(registry->SelectedType(), "BUILDING");
}

TEST(RegistryVersion, OnlyPointZeroOneIsTheX01Version)
{
    const struct {
        double version;
        bool want;
    } cases[] = {{5.01, true}, {24.01, true}, {0.01, true}, {5.1, false}, {5.011, false}, {5.0, false}, {5.02, false}};
    for (const auto &c : cases)
        EXPECT_EQ(IsX01Version(c.version), c.want) << c.version;
}

TEST_F(RegistryTest, HelpTopicOfAScreen)
{
    const struct {
        const char *screen;
        int want;
    } cases[] = {
        {"Print Screen", 7001},
        {"O'Brien's Screen", 7002},   // the quote is a character of the name, not the filter's end
        {"print screen", 6501},       // screen names with their case
        {"Report Template QJV", 6501},
    };
    for (const auto &c : cases)
        EXPECT_EQ(GetHelpTopic(c.screen), c.want) << c.screen;
    EXPECT_TRUE(dialogs.messages.empty());

    fs::remove(dir / "Help/qjvhelp.db");
    EXPECT_THROW(GetHelpTopic("Print Screen"), db::EDatabaseError);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_NE(dialogs.messages[0].text.find("Open Table Name : qjvhelp.db"), std::string::npos);
}

TEST(CloseButton, RemovedFromAShownWindow)
{
    QWidget window;
    window.show();
    DisableCloseButton(&window);
    EXPECT_FALSE(window.windowFlags().testFlag(Qt::WindowCloseButtonHint));
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::WindowTitleHint));
    EXPECT_TRUE(window.isVisible());
    DisableCloseButton(nullptr);
}
