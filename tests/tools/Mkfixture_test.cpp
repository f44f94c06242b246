/*
 * Tests the fixture builder that writes Paradox tables for claims, the database folder and pricing
 * databases. The catalogue tests pin each table's upgrade field list, lookups and field-name
 * rules. The Fixture tests build rows, money text, a database folder and claim archives, then
 * reopen what was written with the Paradox reader, comparing structures through expectStructure
 * and values through valueOf. Archives are unpacked flat into scratch folders before checking. The
 * last test runs the mkfixture and tabledump executables as child processes and checks their
 * output and exit codes.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <set>
#include <sys/wait.h>

#include "Fixture.h"
#include "FixtureRows.h"
#include "TestSupport.h"
#include "platform/fs/NoCase.h"
#include "platform/ini/IniFiles.h"
#include "platform/paradox/Table.h"
#include "platform/zip/Extract.h"

namespace fs = std::filesystem;
using namespace fixture;
using testsupport::ScratchDir;

namespace {

// Runs a built tool from binaryDir/tools/<name>/<name> and returns its output with stderr folded
// in. Only the binary path is quoted here; callers quote their own path arguments. The exit code
// is the process's own status, or -1 if it did not exit normally. When popen fails, the text is
// empty and *exitCode keeps whatever the caller set.
std::string runTool(const std::string &name, const std::string &args, int *exitCode = nullptr)
{
    const fs::path bin = testsupport::binaryDir() / "tools" / name / name;
    const std::string cmd = "'" + bin.string() + "' " + args + " 2>&1";
    FILE *p = ::popen(cmd.c_str(), "r");
    std::string out;
    if (!p)
        return out;
    std::array<char, 4096> buf;
    std::size_t n;
    // Reads in 4096-byte chunks until the end of the stream, so output of any length is kept.
    while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0)
        out.append(buf.data(), n);
    const int status = ::pclose(p);
    if (exitCode)
        *exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return out;
}

// Opens the table file of `def` in `folder` and checks it has exactly the catalogue's structure.
paradox::Table expectStructure(const fs::path &folder, const TableDef &def, bool older = false)
{
    // Finds the file whatever the case of its name. A miss is reported, and the exact catalogue
    // name is opened instead.
    const auto path = winfs::ResolveNoCase(folder, def.file);
    EXPECT_TRUE(path) << def.file << " missing in " << folder;
    paradox::Table t(path ? path->string() : (folder / def.file).string());
    // older selects the structure a table had before the claim upgrade.
    const paradox::TableSpec desc = older ? def.olderDesc() : def.desc();
    EXPECT_EQ(t.info().fields, desc.fields) << def.file;
    EXPECT_EQ(t.info().keyFieldCount, desc.keyFieldCount) << def.file;
    EXPECT_EQ(t.validityChecks(), desc.checks) << def.file;
    return t;
}

// Looks a field up by name. An unknown name fails the test and yields a null value instead of
// indexing out of range.
paradox::Value valueOf(const paradox::Table &t, const paradox::Row &row, const char *field)
{
    const int i = t.fieldIndex(field);
    EXPECT_GE(i, 0) << field;
    return i < 0 ? paradox::Value() : row[std::size_t(i)];
}

// Extracts every entry straight into folder, creating the folder first, and returns it for
// chaining into the checks.
fs::path unpack(const fs::path &archive, const fs::path &folder)
{
    fs::create_directories(folder);
    ziparchive::extractFlat(QString::fromStdString(archive.string()), QString::fromStdString(folder.string()));
    return folder;
}

}  // namespace

// The field lists the claim upgrade adds are counted and ordered as the upgrade adds them; a
// slip here would let the upgrade tests pass on the wrong structure.
TEST(Catalogue, UpgradeFieldListsAndBuiltInTables)
{
    // Each case gives how many fields the upgrade adds to a table, and the first and last of them.
    struct Case {
        const char *table;
        std::size_t added;
        const char *first;
        const char *last;
    };
    for (const Case &c : {Case{"Claims.db", 43, "SRVClaimID", "DB_Version"},
                          Case{"Repairs.db", 48, "QueUCCost", "UCTax"},
                          Case{"Estimate.db", 31, "DebrisPercentofEst", "APT_BASIS"},
                          Case{"SubEst.db", 4, "APT_RCV", "APT_ACV"},
                          Case{"Areas.db", 6, "HighestSplit", "OldAID"},
                          Case{"Roofs.db", 10, "WallSQFT", "Swings"},
                          Case{"Addons.db", 5, "Mitigation", "MatAmt"},
                          Case{"Coverage.db", 1, "ReserveAmount", "ReserveAmount"},
                          Case{"StruValu.db", 1, "BaseAdjustment", "BaseAdjustment"},
                          Case{"History.db", 3, "MajorVer", "SP"},
                          Case{"LOCALPB.DB", 2, "Mortgagee", "ContactID"},
                          Case{"Form.db", 1, "Version", "Version"},
                          Case{"FormItem.db", 2, "Angle", "ImageData"},
                          Case{"MTINV.DB", 1, "InvNumber", "InvNumber"},
                          Case{"Image.db", 3, "Annotation", "ThumbNail"},
                          Case{"Diags.db", 3, "NewDiagramBlob", "VersionID"},
                          Case{"Report.db", 2, "Locked", "LockedReport"}}) {
        const TableDef &def = table(c.table);
        ASSERT_EQ(def.addedByUpgrade.size(), c.added) << c.table;
        EXPECT_EQ(def.addedByUpgrade.front(), c.first) << c.table;
        EXPECT_EQ(def.addedByUpgrade.back(), c.last) << c.table;
        // Added fields close the current structure, in the order added.
        const std::size_t n = def.fields.size();
        // For example, Claims.db has 43 added, so fields n-43 through n-1 must match the upgrade
        // list in order.
        for (std::size_t i = 0; i < c.added; ++i)
            EXPECT_EQ(def.fields[n - c.added + i].field.name, def.addedByUpgrade[i]) << c.table;
    }

    // Lookup also accepts a lower-case name without extension.
    const TableDef &inv = table("mtinv");
    EXPECT_EQ(inv.fields.size(), 38u);
    EXPECT_EQ(inv.checks.size(), 17u);
    EXPECT_EQ(paradox::describe(inv.fields[inv.fieldIndex("Hourly")].field), "N");
    // The test indexes olderDesc with the current field index, so Hourly keeps its position while
    // its type differs: N now against $ before.
    EXPECT_EQ(paradox::describe(inv.olderDesc().fields[inv.fieldIndex("Hourly")]), "$");
    const TableDef &ts = table("MTTS.db");
    EXPECT_EQ(ts.fields.size(), 18u);
    EXPECT_EQ(ts.checks.size(), 13u);
    ASSERT_EQ(ts.indexes.size(), 1u);
    EXPECT_EQ(ts.indexes[0].name, "MtDate");
    EXPECT_TRUE(ts.indexes[0].caseInsensitive);

    const paradox::TableSpec claimsOld = table("Claims.db").olderDesc();
    EXPECT_EQ(claimsOld.fields.back().name, "Est_Initial");
    // The older estimate holds LFBasis as A20.
    EXPECT_EQ(paradox::describe(table("Estimate.db").olderDesc().fields[table("Estimate.db").fieldIndex("LFBasis")]),
              "A20");
    EXPECT_EQ(paradox::describe(table("Coverage.db").fields[1].field), "A120");
}

TEST(Catalogue, LookupAndGuessMarks)
{
    // Lookup ignores case and the extension. Without a place it finds the claim table; with one it
    // picks that place's table of the same name. An unknown name gives null here but throws from
    // table().
    EXPECT_EQ(findTable("ESTIMATE")->file, "Estimate.db");
    EXPECT_EQ(findTable("trades.db")->place, Place::Claim);
    EXPECT_EQ(findTable("TRADES.DB", Place::PricingDatabase)->fields[1].field.name, "name");
    EXPECT_EQ(findTable("nosuch.db"), nullptr);
    EXPECT_THROW(table("nosuch.db"), std::out_of_range);
    // Types the program states are not marked as guesses; the ones chosen here are.
    const TableDef &est = table("Estimate.db");
    EXPECT_FALSE(est.fields[est.fieldIndex("ClmBrkOut")].guessed);
    EXPECT_TRUE(est.fields[est.fieldIndex("Description")].guessed);
    // In every table, field names must differ even when case is ignored, and there may be at most
    // 255 of them.
    for (const TableDef &def : catalogue()) {
        std::set<std::string> seen;
        for (const FieldDef &f : def.fields) {
            std::string upper;
            for (char ch : f.field.name)
                upper += char(std::toupper(static_cast<unsigned char>(ch)));
            EXPECT_TRUE(seen.insert(upper).second) << def.file << " repeats " << f.field.name;
        }
        EXPECT_LE(def.fields.size(), 255u) << def.file;
    }
}

TEST(Fixture, RowsRefuseFieldsTheStructureLacks)
{
    const TableDef &est = table("Estimate.db");
    // makeRow refuses an unknown name, a field the older structure lacks when its third argument
    // asks for that structure, a number for an integer field, and text where a blob is expected.
    EXPECT_THROW(makeRow(est, {{"NoSuchField", integer(1)}}), std::invalid_argument);
    // An older estimate has no TrackMold yet.
    EXPECT_THROW(makeRow(est, {{"TrackMold", logical(true)}}, true), std::invalid_argument);
    // A value of the wrong kind would be written as garbage; it is refused instead.
    EXPECT_THROW(makeRow(est, {{"EstimateType", number(2)}}), std::invalid_argument);
    EXPECT_THROW(makeRow(est, {{"Notes", text("memo as alpha")}}), std::invalid_argument);
    EXPECT_NO_THROW(makeRow(est, {{"Notes", blob("memo")}, {"DateOfEstimate", date(2024, 1, 2)}}));
    // Field names match regardless of case, and every field not given stays null.
    const paradox::Row row = makeRow(est, {{"lfbasis", text("x")}});
    EXPECT_EQ(row[std::size_t(est.fieldIndex("LFBasis"))], text("x"));
    EXPECT_TRUE(row[0].isNull());
}

TEST(Fixture, MoneyTextGroupsThousandsAndKeepsTheSignOfWhatRemains)
{
    // Commas come every three digits, with two decimals; -0.001 rounds to 0.00 and loses its minus
    // sign because nothing negative is left.
    const std::pair<double, const char *> cases[] = {
        {0, "0.00"},          {0.5, "0.50"},           {-0.5, "-0.50"},           {-0.001, "0.00"},
        {999.99, "999.99"},   {1000, "1,000.00"},      {-1234.5, "-1,234.50"},    {123456.78, "123,456.78"},
        {1234567, "1,234,567.00"}, {-100000, "-100,000.00"}};
    for (const auto &[v, expected] : cases)
        EXPECT_EQ(moneyText(v), expected) << v;
}

TEST(Fixture, DatabaseFolderReadsBack)
{
    ScratchDir dir;
    DatabaseFolderDescription d;
    d.claims = {{{"ClaimID", integer(7)}, {"ClaimNumber", text("A-7")}}};
    d.helpTopics = {{{"screen", text("PrintScreen")}, {"HelpTopic", integer(6510)}}};
    d.pricingDatabases = demoPricingDatabases();
    const fs::path db = dir / "ClaimsDB";
    writeDatabaseFolder(db, d);

    // EMPTY holds an empty copy of each claim table, plus an INIData.db.
    for (const TableDef *def : tablesAt(Place::Claim)) {
        const paradox::Table t = expectStructure(db / "EMPTY", *def);
        EXPECT_EQ(t.rowCount(), 0u) << def->file;
    }
    expectStructure(db / "EMPTY", table("INIData.db", Place::DatabaseFolder));
    for (const TableDef *def : tablesAt(Place::DatabaseFolder))
        expectStructure(db, *def);
    // The exact lower-case file name is checked directly, not through a case-insensitive lookup.
    EXPECT_TRUE(fs::exists(db / "claims.db"));
    const paradox::Table claims = expectStructure(db, table("Claims.db"));
    ASSERT_EQ(claims.rowCount(), 1u);
    EXPECT_EQ(valueOf(claims, claims.row(0), "ClaimNumber"), text("A-7"));
    const paradox::Table help = expectStructure(db / "Help", table("qjvhelp.db", Place::Help));
    EXPECT_EQ(valueOf(help, help.row(0), "HelpTopic"), integer(6510));
    EXPECT_TRUE(fs::exists(db / "UserP.ini"));

    // Pricing databases: each db.* with its own tables, each gmt.* with its id, and scopes in the
    // price list or, for the contents database, beside it.
    const fs::path building = db / "db.Building";
    const paradox::Table id = expectStructure(building, table("id.db", Place::PricingDatabase));
    EXPECT_EQ(valueOf(id, id.row(0), "Type"), text("BUILDING"));
    expectStructure(building, table("trades.db", Place::PricingDatabase));
    const paradox::Table subtrades = expectStructure(building, table("subtrade.db", Place::PricingDatabase));
    // The subtrades written match the description's count for the first pricing database.
    EXPECT_EQ(subtrades.rowCount(), d.pricingDatabases.front().subtrades.size());
    expectStructure(building / "gmt.IL2024", table("id.db", Place::PriceList));
    expectStructure(building / "gmt.IL2024", table("Scopes.db", Place::PriceList));
    EXPECT_EQ(expectStructure(building / "gmt.IL2024", table("Items.db", Place::PriceList)).rowCount(), 4u);
    expectStructure(building, table("Reps.db", Place::PricingDatabase));
    // Building's scopes live in its gmt.IL2024 price list, while the contents database keeps them
    // beside its price lists.
    EXPECT_FALSE(fs::exists(building / "Scopes.db"));
    expectStructure(db / "db.Contents", table("Scopes.db", Place::PriceList));
    EXPECT_FALSE(fs::exists(db / "db.Contents" / "gmt.Contents2024" / "Scopes.db"));

    // The program ini's BDEAlias section points QJVCLAIMSDB at the folder's absolute path.
    writeProgramIni(dir / "QJTLP.ini", db);
    const ini::TIniFile ini(dir / "QJTLP.ini");
    EXPECT_EQ(fs::path(ini.ReadString("BDEAlias", "QJVCLAIMSDB", "")), fs::absolute(db));
}

namespace {

// The areas and the line items of the demo's estimates, as its description holds them.
std::size_t demoAreaCount()
{
    // The counts come from the description itself, so the table checks follow any change to the
    // demo.
    std::size_t n = 0;
    for (const EstimateDescription &e : demoClaim().estimates)
        n += e.areas.size();
    return n;
}

std::size_t demoLineCount()
{
    std::size_t n = 0;
    for (const EstimateDescription &e : demoClaim().estimates)
        for (const AreaDescription &a : e.areas)
            n += a.lineItems.size();
    return n;
}

}  // namespace

TEST(Fixture, DemoArchiveUnpacksToConsistentTables)
{
    ScratchDir dir;
    writeClaimArchive(dir / "Demo.QJT", demoClaim());
    // The scratch folder the archive was built in is gone.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
    const fs::path claim = unpack(dir / "Demo.QJT", dir / "claim");
    // Flat: every entry is a file of the claim folder.
    for (const auto &e : fs::directory_iterator(claim))
        EXPECT_TRUE(e.is_regular_file()) << e.path();
    // Every claim table but those the demo leaves for the program to make.
    const std::vector<std::string> leftOut = demoClaim().leaveOut;
    // A table the demo leaves out must be absent under any case of its name; every other table
    // must have the current structure.
    for (const TableDef *def : tablesAt(Place::Claim)) {
        if (std::find(leftOut.begin(), leftOut.end(), def->file) != leftOut.end())
            EXPECT_FALSE(winfs::ResolveNoCase(claim, def->file)) << def->file;
        else
            expectStructure(claim, *def);
    }

    const paradox::Table est(winfs::ResolveNoCase(claim, "estimate.db")->string());
    const paradox::Table areas(winfs::ResolveNoCase(claim, "areas.db")->string());
    const paradox::Table repairs(winfs::ResolveNoCase(claim, "repairs.db")->string());
    const paradox::Table roofs(winfs::ResolveNoCase(claim, "roofs.db")->string());
    ASSERT_EQ(est.rowCount(), 4u);
    EXPECT_EQ(valueOf(est, est.row(0), "EstimateType"), integer(2));
    EXPECT_EQ(valueOf(est, est.row(1), "EstimateType"), integer(9));
    EXPECT_EQ(valueOf(est, est.row(2), "EstimateType"), integer(8));
    EXPECT_EQ(valueOf(est, est.row(3), "EstimateType"), integer(10));

    std::set<std::int64_t> estimateIds, areaIds;
    for (const paradox::Row &r : est.readAll())
        estimateIds.insert(valueOf(est, r, "UniqueTransaction").integer());
    for (const paradox::Row &r : areas.readAll()) {
        areaIds.insert(valueOf(areas, r, "UniqueTransaction").integer());
        // Every area must point at an estimate written in the same archive; below, every repair
        // must point at such an area and estimate, and every roof at such an area.
        EXPECT_TRUE(estimateIds.count(valueOf(areas, r, "EstimateID").integer()));
    }
    // Every area and line of the demo's estimates, each area under its own number.
    EXPECT_EQ(areaIds.size(), demoAreaCount());
    ASSERT_EQ(repairs.rowCount(), demoLineCount());
    for (const paradox::Row &r : repairs.readAll()) {
        EXPECT_TRUE(areaIds.count(valueOf(repairs, r, "Area").integer()));
        EXPECT_TRUE(estimateIds.count(valueOf(repairs, r, "Estimate").integer()));
        // Amounts are whole cents and add up.
        const double rcv = valueOf(repairs, r, "RCV").number();
        EXPECT_DOUBLE_EQ(rcv * 100, std::round(rcv * 100));
        EXPECT_NEAR(valueOf(repairs, r, "ACV").number() + valueOf(repairs, r, "Depreciation").number(), rcv, 1e-9);
        // The labour, material and equipment parts add up to the line's amounts.
        auto sum = [&](const char* a, const char* b, const char* c) {
            double total = 0;
            for (const char* n : {a, b, c}) {
                const paradox::Value v = valueOf(repairs, r, n);
                total += v.isNull() ? 0 : v.number();
            }
            return total;
        };
        EXPECT_NEAR(sum("Lab_RCV", "Mat_RCV", "Equip_RCV"), rcv, 1e-9);
        EXPECT_NEAR(sum("Lab_DEP", "Mat_DEP", "Equip_DEP"), valueOf(repairs, r, "Depreciation").number(), 1e-9);
        EXPECT_NEAR(sum("Lab_ACV", "Mat_ACV", "Equip_ACV"), valueOf(repairs, r, "ACV").number(), 1e-9);
    }
    for (const paradox::Row &r : roofs.readAll())
        EXPECT_TRUE(areaIds.count(valueOf(roofs, r, "Area").integer()));

    // The photo is a picture the image loader can decode, and the sketch carries the marker.
    const paradox::Table image(winfs::ResolveNoCase(claim, "image.db")->string());
    const paradox::Row photo = image.row(0);
    // The blob is read through the field's stored reference and handed to Qt's decoder. A null
    // image would mean the bytes are not a picture Qt recognises.
    const std::string bytes = image.readBlob(image.fieldIndex("ImageData"), valueOf(image, photo, "ImageData"));
    EXPECT_FALSE(QImage::fromData(reinterpret_cast<const uchar *>(bytes.data()), int(bytes.size())).isNull());
    EXPECT_TRUE(valueOf(image, photo, "ThumbNail").isNull());
    const paradox::Table diags(winfs::ResolveNoCase(claim, "diags.db")->string());
    EXPECT_EQ(valueOf(diags, diags.row(0), "Scale"), integer(-6969));

    const paradox::Table pb(winfs::ResolveNoCase(claim, "localpb.db")->string());
    // Rows with a negative MTIndex are collected, and the demo must carry exactly -9 through -6
    // and no other.
    std::set<std::int64_t> systemRows;
    for (const paradox::Row &r : pb.readAll())
        if (valueOf(pb, r, "MTIndex").integer() < 0)
            systemRows.insert(valueOf(pb, r, "MTIndex").integer());
    EXPECT_EQ(systemRows, (std::set<std::int64_t>{-9, -8, -7, -6}));
    // ExtraClm.db is written as well; the tool test later skips it when dumping tables.
    EXPECT_TRUE(winfs::ResolveNoCase(claim, "ExtraClm.db"));
}

namespace {

// Returns the first non-null value of the named field as a double, converting integers. An absent
// or null field reads as 0.
double amountOf(const Record &r, const std::string &name)
{
    for (const auto &[n, v] : r)
        if (n == name && !v.isNull())
            return v.isNumber() ? v.number() : double(v.integer());
    return 0;
}

// Finds the first line item, in any area, whose text field "name" equals the given one, or returns
// null.
const Record *lineNamed(const EstimateDescription &e, const std::string &name)
{
    for (const AreaDescription &a : e.areas)
        for (const Record &line : a.lineItems)
            for (const auto &[n, v] : line)
                if (n == "name" && v.isText() && v.text() == name)
                    return &line;
    return nullptr;
}

}  // namespace

TEST(Fixture, DemoBuildingKeepsEachGroupWithItsMembers)
{
    const ClaimDescription c = demoClaim();
    const EstimateDescription &building = c.estimates.at(0);
    // In the user order a member follows its group or another member of it: its ParentID names
    // the last group row of the level above, and a top-level area closes every group.
    std::vector<std::int64_t> openGroups;   // place of the open group of each level, from 1
    std::vector<std::string> order;
    // Example: a group at place 1 (level 1), a room at level 2 with parent 1, a group at place 3
    // (level 2), a room at level 3 with parent 3, then a level-1 area. openGroups goes {1}, {1},
    // {1,3}, {1,3}, {}, and the last area's parent must be 0.
    for (std::size_t i = 0; i < building.areas.size(); ++i) {
        const AreaDescription &a = building.areas[i];
        const auto level = std::int64_t(amountOf(a.values, "Level"));
        const auto parent = std::int64_t(amountOf(a.values, "ParentID"));
        std::string name;
        bool group = false;
        for (const auto &[n, v] : a.values) {
            if (n == "Description")
                name = v.text();
            if (n == "IsGroup")
                group = v.logical();
        }
        order.push_back(name);
        ASSERT_GE(level, 1) << name;
        // A level may be at most one deeper than the open groups allow, so no area can sit under a
        // group that was never opened.
        ASSERT_LE(std::size_t(level - 1), openGroups.size()) << name;
        // Dropping the deeper entries closes groups when the level returns upward.
        openGroups.resize(std::size_t(level - 1));
        EXPECT_EQ(parent, level == 1 ? 0 : openGroups.back()) << name;
        if (group)
            openGroups.push_back(std::int64_t(i) + 1);
    }
    EXPECT_EQ(order.back(), "Detached shed");
}

TEST(Fixture, DemoEstimatesDepreciateAsTheirMaterialsOnlySettingSays)
{
    const ClaimDescription c = demoClaim();
    for (const EstimateDescription &e : c.estimates) {
        bool matOnly = false;
        for (const auto &[n, v] : e.values)
            if (n == "DepMatOnly" && v.isLogical())
                matOnly = v.logical();
        if (!matOnly)
            continue;
        // Materials only: a line's depreciation is its material's, labour and equipment none.
        for (const AreaDescription &a : e.areas)
            for (const Record &line : a.lineItems) {
                EXPECT_EQ(amountOf(line, "Lab_DEP"), 0);
                EXPECT_EQ(amountOf(line, "Equip_DEP"), 0);
                EXPECT_DOUBLE_EQ(amountOf(line, "Depreciation"), amountOf(line, "Mat_DEP"));
            }
    }
    // The building's labour-only lines carry depreciation, so it is not materials only:
    // "Remove drywall": its quantity at 0.55 of labour, a tenth depreciated.
    const EstimateDescription &building = c.estimates.at(0);
    const Record *drywall = lineNamed(building, "Remove drywall");
    ASSERT_NE(drywall, nullptr);
    // Worked example: a quantity of 100 gives 55.00 of labour and a depreciation of round(550)/100
    // = 5.50, a tenth rounded to cents.
    const double labour = std::round(amountOf(*drywall, "Quantity") * 0.55 * 100) / 100;
    EXPECT_GT(labour, 0);
    EXPECT_DOUBLE_EQ(amountOf(*drywall, "Lab_RCV"), labour);
    EXPECT_DOUBLE_EQ(amountOf(*drywall, "Depreciation"), std::round(labour * 10) / 100);
    // DepMatOnly is checked only if the building carries it; when present it must be a false
    // logical.
    for (const auto &[n, v] : building.values)
        if (n == "DepMatOnly") {
            ASSERT_TRUE(v.isLogical());
            EXPECT_FALSE(v.logical());
        }
}

TEST(Fixture, OlderClaimLeavesTheUpgradeItsWork)
{
    ScratchDir dir;
    writeClaimArchive(dir / "Old.QJT", olderClaim());
    const fs::path claim = unpack(dir / "Old.QJT", dir / "claim");
    for (const TableDef *def : tablesAt(Place::Claim)) {
        if (def->file == "SubEst.db" || def->file == "History.db") {
            EXPECT_FALSE(winfs::ResolveNoCase(claim, def->file)) << def->file;
            continue;
        }
        // A table is expected in its older structure when the upgrade adds or drops fields or the
        // catalogue gives it an older form.
        const bool older = !def->addedByUpgrade.empty() || !def->olderForm.empty() || !def->droppedByUpgrade.empty();
        const paradox::Table t = expectStructure(claim, *def, older);
        for (const std::string &added : def->addedByUpgrade)
            EXPECT_LT(t.fieldIndex(added), 0) << def->file << " has " << added;
    }
    const paradox::Table claims(winfs::ResolveNoCase(claim, "claims.db")->string());
    EXPECT_EQ(valueOf(claims, claims.row(0), "Est_LastName"), text("Okafor"));
    const paradox::Table pb(winfs::ResolveNoCase(claim, "localpb.db")->string());
    // Unlike the demo, every MTIndex in the older claim is positive.
    for (const paradox::Row &r : pb.readAll())
        EXPECT_GT(valueOf(pb, r, "MTIndex").integer(), 0);
    // The data is the demo's: same line items.
    const paradox::Table repairs(winfs::ResolveNoCase(claim, "repairs.db")->string());
    EXPECT_EQ(repairs.rowCount(), demoLineCount());
}

TEST(Fixture, ClaimFolderOptions)
{
    ScratchDir dir;
    ClaimDescription c;
    c.claim = {{"ClaimID", integer(5)}};
    c.tables = {{"Coverage.db", {{{"UniqueTransaction", integer(1)}, {"Description", text("A")}}}}};
    // Only tables given rows are written, and Coverage, named without extension, takes its older
    // structure.
    c.onlyTablesWithRows = true;
    c.olderTables = {"Coverage"};
    writeClaimFolder(dir / "claim", c);
    std::set<std::string> files;
    for (const auto &e : fs::directory_iterator(dir / "claim"))
        if (e.path().extension() == ".db" || e.path().extension() == ".DB")
            files.insert(e.path().filename().string());
    EXPECT_EQ(files, (std::set<std::string>{"Claims.db", "Coverage.db"}));
    expectStructure(dir / "claim", table("Coverage.db"), true);
    expectStructure(dir / "claim", table("Claims.db"));

    // A structure of the test's own wins over the catalogue's, and rows still go by name.
    paradox::TableSpec wide = table("Estimate.db").desc();
    // Widens LFBasis to a 40-character alpha field; the row below stores a 40-character value in
    // it.
    wide.fields[std::size_t(table("Estimate.db").fieldIndex("LFBasis"))] =
        paradox::makeField("LFBasis", paradox::FieldType::Alpha, 40);
    ClaimDescription w;
    w.claim = {{"ClaimID", integer(6)}};
    w.estimates = {{{{"LFBasis", text(std::string(40, 'x'))}}, {}, {}, {}, {}}};
    // The key names the table in lower case without extension and is still matched to Estimate.db.
    w.structures = {{"estimate", wide}};
    w.onlyTablesWithRows = true;
    writeClaimFolder(dir / "wide", w);
    const paradox::Table est((dir / "wide" / "Estimate.db").string());
    EXPECT_EQ(est.info().fields, wide.fields);
    EXPECT_EQ(valueOf(est, est.row(0), "LFBasis"), text(std::string(40, 'x')));
}

// The command-line tool and tabledump both read what the builders make.
TEST(Mkfixture, CommandLineAndTabledump)
{
    ScratchDir dir;
    int rc = -1;
    // The demo command fills a folder with Demo.QJT, the program ini and ClaimsDB.
    std::string out = runTool("mkfixture", "demo '" + dir.path().string() + "'", &rc);
    ASSERT_EQ(rc, 0) << out;
    EXPECT_TRUE(fs::exists(dir / "Demo.QJT"));
    EXPECT_TRUE(fs::exists(dir / "QJTLP.ini"));
    EXPECT_TRUE(fs::exists(dir / "ClaimsDB" / "EMPTY" / "Repairs.db"));

    out = runTool("mkfixture", "claim '" + (dir / "old" / "Old.QJT").string() + "' --old", &rc);
    ASSERT_EQ(rc, 0) << out;
    const fs::path old = unpack(dir / "old" / "Old.QJT", dir / "oldclaim");
    // With --old, the estimate is written without TrackMold.
    EXPECT_LT(paradox::Table(winfs::ResolveNoCase(old, "estimate.db")->string()).fieldIndex("TrackMold"), 0);

    const fs::path demo = unpack(dir / "Demo.QJT", dir / "claim");
    std::vector<fs::path> tables;
    // Collects every .db file from the four folders by a case-insensitive extension match,
    // skipping ExtraClm.db.
    for (const fs::path &folder : {demo, dir / "ClaimsDB", dir / "ClaimsDB" / "Help", dir / "ClaimsDB" / "EMPTY"})
        for (const auto &e : fs::directory_iterator(folder))
            if (winfs::SameNameNoCase(e.path().extension().string(), ".db") && e.path().filename() != "ExtraClm.db")
                tables.push_back(e.path());
    // Claim tables in the archive (but those the demo leaves out) and in EMPTY, EMPTY's settings
    // and search tables, the folder's own tables with its claims.db, the help table, and the
    // claim's own INIData.db.
    EXPECT_EQ(tables.size(), 2 * tablesAt(Place::Claim).size() - demoClaim().leaveOut.size() + 2 +
                                 tablesAt(Place::DatabaseFolder).size() + 1 + 1 + 1);
    for (const fs::path &t : tables) {
        // Every table, blobs included, must dump with exit code 0.
        out = runTool("tabledump", "--blobs '" + t.string() + "'", &rc);
        EXPECT_EQ(rc, 0) << t << "\n" << out;
    }
    out = runTool("tabledump", "'" + (demo / "Repairs.db").string() + "'", &rc);
    // Without --blobs the dump still prints text fields, so a known line item description must
    // appear.
    EXPECT_NE(out.find("Hang, tape and finish drywall"), std::string::npos) << out;

    // An unknown command, and --old given to dbfolder, are both rejected with exit code 2.
    runTool("mkfixture", "bogus x", &rc);
    EXPECT_EQ(rc, 2);
    runTool("mkfixture", "dbfolder '" + (dir / "x").string() + "' --old", &rc);
    EXPECT_EQ(rc, 2);
}
