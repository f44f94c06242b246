/*
 * Writes the demo fixtures: claim folders and archives, the database folder with its pricing
 * databases, and the program's INI file. Records are lists of field names and values; makeRow
 * checks each one against a table structure before createTable hands the rows to the table writer.
 * writeClaimFolder flattens a ClaimDescription into rows per table, filling in ids and parent
 * links. buildDemoClaim assembles the demo claim and passes it through each add* step in order;
 * demoClaim caches the result. writeDemo runs the writers in sequence, starting with the database
 * folder that later steps add files to.
 */
#include "Fixture.h"
#include "FormsFixture.h"
#include "DemoContractorLetterhead.h"
#include "DemoContractorSections.h"
#include "DemoEstimateAppendix.h"
#include "DemoValuationTotals.h"
#include "DemoEstimateCover.h"
#include "DemoEstimatePrint.h"
#include "DemoWorkOrder.h"
#include "DemoEstimateTotals.h"
#include "DemoStatement.h"
#include "UploadFixture.h"
#include "MeasureFixture.h"
#include "DiagLibFixture.h"
#include "PricingFixture.h"
#include "ValuationFixture.h"
#include "DemoInvoice.h"
#include "DemoMedia.h"
#include "DemoPrintList.h"
#include "FormFieldsFixture.h"
#include "DemoReports.h"
#include "DemoALE.h"
#include "DemoEstimateBody.h"
#include "DemoClaimTotals.h"
#include "DemoMeasure.h"

#include "sketch/QKDrawSurface.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cmath>
#include <map>
#include <stdexcept>

#include "platform/fs/AtomicFile.h"
#include "platform/fs/NoCase.h"
#include "platform/ini/IniDocument.h"
#include "platform/paradox/TableWriter.h"
#include "platform/text/Cp1252.h"
#include "platform/zip/Write.h"

namespace fs = std::filesystem;

namespace fixture {

// The string is stored as given, with no conversion, so callers pass bytes already in the tables'
// code page.
paradox::Value text(std::string cp1252) { return paradox::Value::text(std::move(cp1252)); }
paradox::Value integer(std::int64_t i) { return paradox::Value::integer(i); }
paradox::Value number(double d) { return paradox::Value::number(d); }
paradox::Value logical(bool b) { return paradox::Value::logical(b); }
// Dates are stored as integer day numbers, which fits() accepts for Date fields. A date written as
// text would be rejected.
paradox::Value date(int year, int month, int day)
{
    return paradox::Value::integer(paradox::dayNumberFromCivil(year, month, day));
}
paradox::Value blob(std::string bytes) { return paradox::Value::blobData(std::move(bytes)); }

namespace {

// Whether the value is of the kind the engine takes for the field.
bool fits(const paradox::Field &f, const paradox::Value &v)
{
    using paradox::FieldType;
    // A null value suits any field and leaves that column empty.
    if (v.isNull())
        return true;
    // Blob fields are handled before the switch, so any blob type takes only blob data and never
    // reaches the default case.
    if (paradox::isBlobType(f.type))
        return v.isBlobData();
    switch (f.type) {
    case FieldType::Alpha:
    case FieldType::Bytes:
    case FieldType::Bcd:
        return v.isText();
    case FieldType::Short:
    case FieldType::Long:
    case FieldType::AutoInc:
    case FieldType::Date:
    case FieldType::Time:
        return v.isInteger();
    case FieldType::Number:
    case FieldType::Money:
    case FieldType::Timestamp:
        return v.isNumber();
    case FieldType::Logical:
        return v.isLogical();
    // Any field type not listed here rejects every non-null value, so makeRow throws for it.
    default:
        return false;
    }
}

}  // namespace

// Field names are matched case-insensitively. An unknown name or a value of the wrong kind throws
// invalid_argument, and the message names `file`. If a record lists the same field twice, the
// later value overwrites the earlier one at the same index. Fields the record leaves out keep the
// row's default value.
paradox::Row makeRow(const paradox::TableSpec &desc, const std::string &file, const Record &values)
{
    paradox::Row row(desc.fields.size());
    for (const auto &entry : values) {
        const std::string &name = entry.first;
        const auto &value = entry.second;
        const auto at = std::find_if(desc.fields.begin(), desc.fields.end(),
                                     [&](const paradox::Field &f) { return winfs::SameNameNoCase(f.name, name); });
        if (at == desc.fields.end())
            throw std::invalid_argument("no field " + name + " in " + file);
        if (!fits(*at, value))
            throw std::invalid_argument("value of the wrong kind for " + name + " (" + paradox::describe(*at) +
                                        ") in " + file);
        row[std::size_t(at - desc.fields.begin())] = value;
    }
    return row;
}

// With `older`, the row is checked against the older structure, and error messages name the file
// with " (older structure)" appended.
paradox::Row makeRow(const TableDef &def, const Record &values, bool older)
{
    return makeRow(older ? def.olderDesc() : def.desc(), def.file + (older ? " (older structure)" : ""), values);
}

namespace {

// Returns the first entry whose name matches case-insensitively, or nullptr. The pointer is into
// the record's storage, so it must be used before anything is added to the record.
paradox::Value *find(Record &r, std::string_view name)
{
    for (auto &[n, v] : r)
        if (winfs::SameNameNoCase(n, name))
            return &v;
    return nullptr;
}

// The record's integer `name`, set to `fallback` when the record leaves it out.
std::int64_t idOf(Record &r, std::string_view name, std::int64_t fallback)
{
    // An integer value already in the record wins. Otherwise the fallback is appended, so the
    // written row and the returned id agree.
    if (paradox::Value *v = find(r, name); v && v->isInteger())
        return v->integer();
    r.emplace_back(std::string(name), integer(fallback));
    return fallback;
}

// Values the caller set explicitly are kept, so fixtures can override generated links and
// sequences.
void setIfAbsent(Record &r, std::string_view name, std::int64_t value)
{
    if (!find(r, name))
        r.emplace_back(std::string(name), integer(value));
}

// Only these tables have an older structure. Any other table is written in its current form even
// when olderTables names it.
bool hasOlderForm(const TableDef &def)
{
    return !def.addedByUpgrade.empty() || !def.droppedByUpgrade.empty() || !def.olderForm.empty();
}

// Accepts names with or without ".db", in any case, so "SubEst", "subest.db" and "SubEst.db" all
// match the SubEst.db table.
bool listed(const std::vector<std::string> &names, const TableDef &def)
{
    return std::any_of(names.begin(), names.end(), [&](const std::string &n) {
        return winfs::SameNameNoCase(n, def.file) || winfs::SameNameNoCase(n + ".db", def.file);
    });
}

// All records are converted first, so a bad record throws before the table file is created.
void createTable(const fs::path &folder, const std::string &file, const paradox::TableSpec &desc,
                 const std::vector<Record> &records)
{
    std::vector<paradox::Row> rows;
    rows.reserve(records.size());
    for (const Record &r : records)
        rows.push_back(makeRow(desc, file, r));
    paradox::TableWriter::create((folder / file).string(), desc, rows);
}

// `fileName` replaces the definition's file name when given, as for the lower-case claims.db in
// the database folder.
void createTable(const fs::path &folder, const TableDef &def, const std::vector<Record> &records, bool older,
                 const std::string &fileName = {})
{
    createTable(folder, fileName.empty() ? def.file : fileName, older ? def.olderDesc() : def.desc(), records);
}

// A kitchen plan with one object of every kind, in the sketch text format: the room, a column,
// a label, the hallway's far wall as a plain wall line and a dimension line over the room.
std::string sketchText()
{
    // The same surface settings as demoTemplateSketch, with the grid shown in addition.
    sketch::TQKDrawSurface surface;
    surface.SetVirtualSize(960);
    surface.SetUnitsPerDOT(24);
    surface.SetShowGrid(true);

    auto room = std::make_unique<sketch::TQKDrawRectObject>();
    // 12 sketch units a foot: the kitchen's 14' by 12'.
    room->SetPoints(96, 96, 264, 240);
    room->BrushStyle = sketch::TBrushStyle::bsClear;
    surface.AddObject(std::move(room));

    auto column = std::make_unique<sketch::TQKDrawEllipseObject>();
    // A 24-unit circle inside the kitchen rectangle.
    column->SetPoints(200, 180, 224, 204);
    surface.AddObject(std::move(column));

    auto label = std::make_unique<sketch::TQKDrawTextObject>();
    label->SetPoints(120, 120, 120, 120);
    label->Text = "Kitchen";
    label->BrushStyle = sketch::TBrushStyle::bsClear;
    // The box the editor gives the label when it draws it (about 44 by 13 sketch inches at its
    // font): a print starts the text at its corners, so a sketch saved by the editor has them.
    label->PlaceTextBox(44, 13);
    surface.AddObject(std::move(label));

    auto wall = std::make_unique<sketch::TQKDrawDimLineObject>();
    // LineMode 0 makes this object a plain line. The dimension line further down uses LineMode 1.
    wall->SetPoints(96, 288, 216, 288);
    wall->LineMode = 0;
    surface.AddObject(std::move(wall));

    auto dimension = std::make_unique<sketch::TQKDrawDimLineObject>();
    dimension->SetPoints(96, 72, 264, 72);
    dimension->LineMode = 1;
    surface.AddObject(std::move(dimension));

    // Drawn on screen too, as the editor makes its objects.
    for (auto &o : surface.GetObjects())
        o->Visible = true;
    return surface.SaveToText();
}

}  // namespace

// The generated rows are collected per table definition first, and each table is written once at
// the end. Records from claim.tables can add to a table that the estimates also fill.
void writeClaimFolder(const fs::path &folder, const ClaimDescription &claim)
{
    fs::create_directories(folder);
    std::map<const TableDef *, std::vector<Record>> rows;
    rows[&table("Claims.db")].push_back(claim.claim);

    // These counters persist across all estimates, so area and add-on ids are unique within the
    // claim, not just within an estimate. The next value is one above the largest id seen so far.
    // With explicit ids 1 and 2, the counter ends at 3.
    std::int64_t nextEstimate = 1, nextArea = 1, nextAddon = 1;
    for (const EstimateDescription &e : claim.estimates) {
        Record est = e.values;
        const std::int64_t id = idOf(est, "UniqueTransaction", nextEstimate);
        // Taking the maximum means an explicit id never pulls the counter back below a value
        // already used.
        nextEstimate = std::max(nextEstimate, id) + 1;
        rows[&table("Estimate.db")].push_back(std::move(est));
        for (std::size_t a = 0; a < e.areas.size(); ++a) {
            Record area = e.areas[a].values;
            const std::int64_t areaId = idOf(area, "UniqueTransaction", nextArea);
            nextArea = std::max(nextArea, areaId) + 1;
            // A missing EstimateID and Sequence come from the owning estimate and the area's
            // position, counted from 1. With nothing set, the areas group, kitchen and hall get
            // ids 1, 2 and 3, which is why the kitchen and hall can name ParentID 1 for the group.
            setIfAbsent(area, "EstimateID", id);
            setIfAbsent(area, "Sequence", std::int64_t(a + 1));
            rows[&table("Areas.db")].push_back(std::move(area));
            // Line items get their area, their estimate and their 1-based position within the
            // area.
            for (std::size_t i = 0; i < e.areas[a].lineItems.size(); ++i) {
                Record line = e.areas[a].lineItems[i];
                setIfAbsent(line, "Area", areaId);
                setIfAbsent(line, "Estimate", id);
                setIfAbsent(line, "Sequence", std::int64_t(i + 1));
                rows[&table("Repairs.db")].push_back(std::move(line));
            }
            for (std::size_t i = 0; i < e.areas[a].sections.size(); ++i) {
                Record section = e.areas[a].sections[i];
                setIfAbsent(section, "Area", areaId);
                // Written in lower case. The lookup is case-insensitive, so an existing "Sequence"
                // entry still counts as present.
                setIfAbsent(section, "sequence", std::int64_t(i + 1));
                rows[&table("Roofs.db")].push_back(std::move(section));
            }
        }
        // Each add-on is a copy taken by value, so the added id and EstimateID do not change the
        // ClaimDescription.
        for (Record addon : e.addons) {
            const std::int64_t addonId = idOf(addon, "UniqueTransaction", nextAddon);
            nextAddon = std::max(nextAddon, addonId) + 1;
            setIfAbsent(addon, "EstimateID", id);
            rows[&table("Addons.db")].push_back(std::move(addon));
        }
        for (Record trade : e.trades) {
            setIfAbsent(trade, "EstimateID", id);
            rows[&table("Trades.db")].push_back(std::move(trade));
        }
        for (Record sub : e.subEstimates) {
            setIfAbsent(sub, "EstimateID", id);
            rows[&table("SubEst.db")].push_back(std::move(sub));
        }
    }
    // A name that is not a claim-level table is looked up as a database-folder table instead. Its
    // rows are written in the second loop below.
    for (const auto &[name, records] : claim.tables) {
        const TableDef *def = findTable(name, Place::Claim);
        std::vector<Record> &into = rows[def ? def : &table(name, Place::DatabaseFolder)];
        into.insert(into.end(), records.begin(), records.end());
    }

    // "*" in olderTables selects the older structure for every table that has one.
    const bool allOlder = std::find(claim.olderTables.begin(), claim.olderTables.end(), "*") != claim.olderTables.end();
    for (const TableDef *def : tablesAt(Place::Claim)) {
        if (listed(claim.leaveOut, *def))
            continue;
        const auto found = rows.find(def);
        // Without onlyTablesWithRows, every claim table is written, and those without rows are
        // created empty.
        if (claim.onlyTablesWithRows && found == rows.end())
            continue;
        const std::vector<Record> &records = found == rows.end() ? std::vector<Record>{} : found->second;
        // A structure the claim supplies for a table overrides both the current and the older
        // definition.
        const auto own = std::find_if(claim.structures.begin(), claim.structures.end(),
                                      [&](const auto &s) { return listed({s.first}, *def); });
        if (own != claim.structures.end()) {
            createTable(folder, def->file, own->second, records);
            continue;
        }
        const bool older = hasOlderForm(*def) && (allOlder || listed(claim.olderTables, *def));
        createTable(folder, *def, records, older);
    }
    // A claim's own copy of a folder-level table (its INIData.db) when it has rows.
    for (const auto &[def, records] : rows)
        if (def->place != Place::Claim && !listed(claim.leaveOut, *def))
            createTable(folder, *def, records, false);
    addTimeSheetIndex(folder);
    // Written as raw bytes, and only when the claim has content for it.
    if (!claim.extraClm.empty())
        winfs::WriteFileAtomic(folder / "ExtraClm.db", claim.extraClm);
    // Extra files are written last, after every table in the folder.
    for (const auto &[name, bytes] : claim.files)
        winfs::WriteFileAtomic(folder / name, bytes);
}

// Builds the claim in a scratch folder, then zips that folder's files into `archive`.
void writeClaimArchive(const fs::path &archive, const ClaimDescription &claim)
{
    if (archive.has_parent_path())
        fs::create_directories(archive.parent_path());
    // A new scratch folder beside the archive, so that nothing depends on a shared temp folder
    // and nothing already there is touched.
    std::string pattern = (archive.has_parent_path() ? archive.parent_path() : fs::path(".")).string() + "/.qjtXXXXXX";
    // mkdtemp replaces the X's inside `pattern` in place, so `pattern` then holds the real folder
    // name used below.
    if (!::mkdtemp(pattern.data()))
        throw fs::filesystem_error("cannot make a scratch folder", fs::path(pattern),
                                   std::error_code(errno, std::generic_category()));
    const fs::path scratch = pattern;
    // The destructor removes the scratch folder on every exit, including a throw from
    // writeClaimFolder or the zip writer. The error_code overload keeps the destructor from
    // throwing.
    struct Cleanup {
        fs::path p;
        ~Cleanup() { std::error_code ec; fs::remove_all(p, ec); }
    } cleanup{scratch};
    writeClaimFolder(scratch, claim);
    ziparchive::writeArchive(QString::fromStdString(archive.string()),
                             ziparchive::filesOfFolder(QString::fromStdString(scratch.string())));
}

// Lays out a database folder: the EMPTY folder of blank claim tables, the folder-level tables, the
// help table, user preferences, pricing databases and the extra library files.
void writeDatabaseFolder(const fs::path &folder, const DatabaseFolderDescription &db)
{
    const fs::path empty = folder / "EMPTY";
    const fs::path help = folder / "Help";
    fs::create_directories(empty);
    fs::create_directories(help);
    // EMPTY gets every claim table in its current structure, with no rows.
    for (const TableDef *def : tablesAt(Place::Claim))
        createTable(empty, *def, {}, false);
    // A folder without its settings table gets it from the templates.
    createTable(empty, table("INIData.db", Place::DatabaseFolder), {}, false);

    // The database folder keeps the claims table under its lower-case name.
    createTable(folder, table("Claims.db"), db.claims, false, "claims.db");

    createTable(folder, table("INIData.db", Place::DatabaseFolder), db.iniData, false);
    createTable(folder, table("PGT.db", Place::DatabaseFolder), db.printGroups, false);
    createTable(folder, table("PGTI.db", Place::DatabaseFolder), db.printGroupItems, false);
    createTable(folder, table("Queue.db", Place::DatabaseFolder), {}, false);
    createTable(folder, table("WLPrintQueue.DB", Place::DatabaseFolder), {}, false);
    // The diagram library tables are created empty here and then replaced by writeDiagramLibrary
    // at the end of this function.
    for (const char *name : {"WLTasks.db", "RPTFIELD.DB", "RFGROUPS.DB", "Header.db", "DiagLibCat.db", "DiagLib.db"})
        createTable(folder, table(name, Place::DatabaseFolder), {}, false);
    createTable(help, table("qjvhelp.db", Place::Help), db.helpTopics, false);
    // An empty userPrefs still produces a file, containing just a [MANAGER] section header.
    winfs::WriteFileAtomic(folder / "UserP.ini", db.userPrefs.empty() ? std::string("[MANAGER]\r\n") : db.userPrefs);
    for (const PricingDatabaseDescription &p : db.pricingDatabases)
        writePricingDatabase(folder, p);
    writePricingTemplates(folder);
    writeMeasureFiles(folder);
    writeDiagramLibrary(folder);
}

// Writes one pricing database folder beneath the database folder. Each price list gets its own
// subfolder with an id table, an items table and optional scopes.
void writePricingDatabase(const fs::path &databaseFolder, const PricingDatabaseDescription &db)
{
    const fs::path folder = databaseFolder / db.folder;
    fs::create_directories(folder);
    createTable(folder, table("id.db", Place::PricingDatabase), {db.id}, false);
    createTable(folder, table("trades.db", Place::PricingDatabase), db.trades, false);
    createTable(folder, table("subtrade.db", Place::PricingDatabase), db.subtrades, false);
    createTable(folder, table("Reps.db", Place::PricingDatabase), db.reps, false);
    // Database-level scopes use the price list's Scopes.db definition and are written only when
    // there are any.
    if (!db.scopes.empty())
        createTable(folder, table("Scopes.db", Place::PriceList), db.scopes, false);
    for (const PriceListDescription &list : db.priceLists) {
        const fs::path listFolder = folder / list.folder;
        fs::create_directories(listFolder);
        createTable(listFolder, table("id.db", Place::PriceList), {list.id}, false);
        createTable(listFolder, table("Items.db", Place::PriceList), list.items, false);
        if (!list.scopes.empty())
            createTable(listFolder, table("Scopes.db", Place::PriceList), list.scopes, false);
    }
    // Gets the database folder, not the pricing folder.
    writePricingExtras(databaseFolder, db);
}

void writeProgramIni(const fs::path &iniFile, const fs::path &databaseFolder)
{
    ini::IniDocument doc;
    // The path is made absolute and converted from UTF-8 to the single-byte code page before it is
    // stored.
    doc.setValue("BDEAlias", "QJVCLAIMSDB", text::utf8ToCp1252(fs::absolute(databaseFolder).string()));
    if (iniFile.has_parent_path())
        fs::create_directories(iniFile.parent_path());
    winfs::WriteFileAtomic(iniFile, doc.text());
}

namespace {

// Builds the demo claim: two estimates with their areas, lines and sections, then the claim's
// other tables. The add* steps run after that and extend the claim in place.
ClaimDescription buildDemoClaim()
{
    ClaimDescription c;
    c.claim = {{"ClaimID", integer(1001)},
               {"ClaimNumber", text("CL-2024-0117")},
               {"UsersClaimName", text("PM-24-0031187")},
               {"PolicyNumber", text("HO-558812")},
               {"TypeOfPolicy", text("HOMEOWNERS")},
               {"TypeOfLoss", text("FIRE")},
               {"DateOfLoss", date(2024, 3, 9)},
               {"Lstreet", blob("41 Alder Lane")},
               {"LCity", text("Springfield")},
               {"LState", text("IL")},
               {"LZip", text("62704")},
               {"Primary Ins First Name", text("Dana")},
               {"Primary Ins Initial", text("R")},
               {"Primary Ins Last Name", text("Harmon")},
               {"Primary Ins Street", blob("41 Alder Lane")},
               {"Primary Ins City", text("Springfield")},
               {"Primary Ins State", text("IL")},
               {"Primary Ins Zip", text("62704")},
               {"Primary Ins Home Phone", text("217-555-0141")},
               {"Carrier", text("Prairie Mutual")},
               {"ADJCompany", text("Lakeside Adjusting")},
               {"ADJFirstName", text("Chris")},
               {"ADJLastName", text("Okafor")},
               {"SRVClaimID", integer(0)},
               {"CLVersion", integer(1)},
               {"CLVerDate", date(2024, 3, 12)},
               {"DB_Version", integer(0)}};

    EstimateDescription building;
    building.values = {{"UniqueTransaction", integer(1)},
                       {"Description", text("Dwelling")},
                       {"EstimateType", integer(2)},
                       {"OrigEstType", integer(2)},
                       {"DatabaseName", text("Building")},
                       {"GMTName", text("IL Spring 2024")},
                       {"LFBasis", text("Linear feet of wall")},
                       {"coverage", integer(1)},
                       {"ApplyCoverage", logical(true)},
                       {"UseOnForms", logical(true)},
                       {"IsOPVariable", logical(true)},
                       {"O_Percent", number(10)},
                       {"P_Percent", number(10)},
                       {"UseRate", logical(true)},
                       {"SalesTaxRate", number(6.25)},
                       {"IncMat", logical(true)},
                       {"NewSTMethod", integer(1)},
                       {"DateOfEstimate", date(2024, 3, 14)},
                       {"TrackMold", logical(false)},
                       {"ParentID", integer(0)},
                       {"TypeOfRisk", text("Single family")},
                       {"Age", number(22)},
                       {"VID1", integer(1)},
                       {"VDescription1", text("Dwelling")},
                       {"VSQFT1", number(1450)},
                       {"VCost1", number(112.4)},
                       {"VTotal1", number(162980)},
                       {"VRCV", number(162980)}};
    // Amounts as the recalculation leaves them: cents, depreciation a share of the RCV.
    auto cents = [](double v) { return std::round(v * 100) / 100; };
    // Labor and material totals are rounded to cents separately. Depreciation is 10% of their sum,
    // also rounded. For example, 56 SF of drywall removal at 0.55 gives labor 30.80, material 0,
    // RCV 30.80, depreciation 3.08 and ACV 27.72.
    auto line = [cents](const char *name, int trade, int subtrade, double qty, const char *uom, double labor,
                        double material) {
        const double lab = cents(qty * labor), mat = cents(qty * material), rcv = lab + mat;
        const double dep = cents(rcv / 10);
        return Record{{"name", text(name)},
                      {"trade", integer(trade)},
                      {"subtrade", integer(subtrade)},
                      {"Quantity", number(qty)},
                      {"UOM", text(uom)},
                      {"UCLabor", number(labor)},
                      {"UCMaterial", number(material)},
                      {"UCEquipment", number(0)},
                      {"UCTotal", number(labor + material)},
                      {"Lab_RCV", number(lab)},
                      {"Mat_RCV", number(mat)},
                      {"Equip_RCV", number(0)},
                      {"RCV", number(rcv)},
                      {"DepreciationPercent", integer(10)},
                      {"Depreciation", number(dep)},
                      {"Recoverable", logical(true)},
                      {"ACV", number(rcv - dep)},
                      {"ItemPaid", logical(false)}};
    };
    // A contents item at material price only, with depreciation a given percent of the rounded
    // RCV. The microwave at 189.99 and 30% gives 57.00 and an ACV of 132.99. Two dish sets at
    // 54.50 and 20% give 109.00, 21.80 and 87.20.
    auto item = [cents](const char *name, double qty, double unit, int depPercent, bool recoverable, double age) {
        const double rcv = cents(qty * unit), dep = cents(rcv * depPercent / 100);
        return Record{{"name", text(name)},
                      {"Quantity", number(qty)},
                      {"UOM", text("EA")},
                      {"Age", number(age)},
                      {"UCMaterial", number(unit)},
                      {"UCTotal", number(unit)},
                      {"Mat_RCV", number(rcv)},
                      {"RCV", number(rcv)},
                      {"STPercent", number(6.25)},
                      {"DepreciationPercent", integer(depPercent)},
                      {"Depreciation", number(dep)},
                      {"Recoverable", logical(recoverable)},
                      {"ACV", number(rcv - dep)},
                      {"ItemPaid", logical(false)}};
    };
    // Has no UniqueTransaction, so writeClaimFolder gives it the next area id.
    AreaDescription group{{{"Description", text("Main Level")}, {"IsGroup", logical(true)}, {"Level", integer(1)}},
                          {},
                          {}};
    // The kitchen: 14' x 12' with 8' walls under a ceiling vaulted to 10' along the middle of
    // its width, a door to the hallway and a pair of windows. Its figures are the measured
    // ones; the range wall (north, 14') is cut out to 4' above the floor, every wall painted.
    const std::vector<Record> kitchenSections = {
        {{"SectionType", integer(100)}, {"level", integer(1)}, {"M1", number(14)}, {"M2", number(12)},
         {"M3", number(8)}, {"M4", number(10)}, {"M5", number(6)}, {"IsVaulted", logical(true)}},
        {{"SectionType", integer(104)}, {"level", integer(2)}, {"Description", text("Door to hallway")},
         {"Quadrant", integer(3)}, {"Offset", number(2)}, {"M1", number(1)}, {"M2", number(3)},
         {"M3", number(20.0 / 3)}},
        {{"SectionType", integer(103)}, {"level", integer(2)}, {"Description", text("Windows")},
         {"Quadrant", integer(1)}, {"Offset", number(4)}, {"M1", number(2)}, {"M2", number(3)}, {"M3", number(4)},
         {"M4", number(3)}}};
    // The wall, floor and ceiling figures come from measureRoom over these sections. The paint
    // line uses the walls figure as its quantity.
    const RoomFigures kitchenFigures = measureRoom(kitchenSections);
    // 56 SF: the range wall's 14 feet times the 4 feet cut out.
    const double rangeWallCut = 14 * 4;
    // Hanging the drywall on the same 56 SF gives labor 61.60, material 29.12, RCV 90.72,
    // depreciation 9.07 and ACV 81.65.
    AreaDescription kitchen{{{"Description", text("Kitchen")},
                             {"Level", integer(2)},
                             {"ParentID", integer(1)},
                             {"DrawMe", logical(true)},
                             {"Pic1", integer(1)}},
                            {line("Remove drywall", 4, 1, rangeWallCut, "SF", 0.55, 0),
                             line("Hang, tape and finish drywall", 4, 2, rangeWallCut, "SF", 1.10, 0.52),
                             line("Paint walls, two coats", 14, 1, kitchenFigures.walls, "SF", 0.62, 0.21),
                             // The pane of the window beside the range, broken by the heat.
                             line("Replace window glass, 3' x 4'", 10, 1, 1, "EA", 95, 180)},
                            kitchenSections};
    // The hallway, 10' x 4' x 8', and its linen closet (4' x 2' x 8', open to the hallway on one
    // long side), measured on site rather than drawn: its floor, walls, ceiling and perimeters
    // as typed. Smoke filmed the walls and ceilings of both, and all of it is cleaned.
    const std::vector<Record> hallSections = {
        {{"SectionType", integer(100)}, {"level", integer(1)}, {"M1", number(10)}, {"M2", number(4)},
         {"M3", number(8)}},
        {{"SectionType", integer(107)}, {"level", integer(2)}, {"Description", text("Linen closet")},
         {"M1", number(8)}, {"M2", number(64)}, {"M3", number(8)}, {"M4", number(8)}, {"M5", number(8)}}};
    const RoomFigures hallFigures = measureRoom(hallSections);
    AreaDescription hall{{{"Description", text("Hallway")}, {"Level", integer(2)}, {"ParentID", integer(1)}},
                         {line("Clean smoke residue", 20, 1, hallFigures.walls + hallFigures.ceiling, "SF", 0.35,
                               0.05)},
                         hallSections};
    // The group comes first, so it is the first area written for this estimate and takes area id 1
    // from the counter.
    building.areas = {group, kitchen, hall};
    // A fixed RCV of 150 rather than a quantity and unit price.
    building.addons = {{{"Description", text("Debris removal")}, {"RCV", number(150)}, {"ApplyTo", integer(1)},
                        {"IsTaxable", logical(false)}, {"remprot", logical(false)}}};
    // A trade row for the estimate. It marks trade 20, subtrade 1 with IsExcluded.
    building.trades = {{{"trade", integer(20)}, {"subtrade", integer(1)}, {"IsExcluded", logical(true)}}};

    EstimateDescription contents;
    contents.values = {{"UniqueTransaction", integer(2)},
                       {"Description", text("Contents")},
                       {"EstimateType", integer(9)},
                       {"OrigEstType", integer(9)},
                       {"DatabaseName", text("Contents")},
                       {"GMTName", text("Contents 2024")},
                       {"UseRate", logical(true)},
                       {"SalesTaxRate", number(6.25)},
                       {"NewSTMethod", integer(2)},
                       {"coverage", integer(2)},
                       {"ApplyCoverage", logical(true)},
                       // Written after the inventory was gone through with the insured.
                       {"DateOfEstimate", date(2024, 3, 20)}};
    // The contents settle at actual cash value: their depreciation is not recoverable.
    Record microwave = item("Microwave oven", 1, 189.99, 30, false, 5);
    // Make, model and year are appended after the item's standard fields.
    microwave.insert(microwave.end(), {{"Make", text("Ovenline")}, {"Model", text("MW-900")}, {"Year", integer(2019)}});
    AreaDescription room{{{"Description", text("Kitchen contents")}, {"Level", integer(1)}, {"PagePrefix", text("1")}},
                         {microwave, item("Dish set, 12 pieces", 2, 54.5, 20, false, 4)},
                         {}};
    contents.areas = {room};
    c.estimates = {building, contents};

    // The same caption appears in the Image.db row that stores this photo.
    const std::string photo = demoRoomPhotoJpeg(1600, 1200, "Kitchen, north wall");
    // Extra tables keyed by file name. Each name is looked up as a claim table first, and as a
    // database-folder table if that fails.
    c.tables = {
        {"Coverage.db",
         {{{"UniqueTransaction", integer(1)}, {"Description", text("Coverage A - Dwelling")}, {"parent", integer(0)},
           {"LimitAmount", number(250000)}, {"DeductibleType", integer(1)}, {"DeductibleAmount", number(1000)},
           {"ReserveAmount", number(12000)}},
          {{"UniqueTransaction", integer(2)}, {"Description", text("Coverage C - Personal Property")},
           {"parent", integer(0)}, {"LimitAmount", number(125000)}, {"DeductibleType", integer(3)},
           {"deductibleparent", integer(1)}, {"ReserveAmount", number(3000)}}}},
        {"LOCALPB.DB",
         {{{"MTIndex", integer(1)}, {"Carrier", logical(true)}, {"Company", text("Prairie Mutual")},
           {"Address 2", blob("PO Box 220")}, {"City 2", text("Peoria")}, {"State 2", text("IL")},
           {"Zip 2", text("61602")}, {"Phone 1", text("309-555-0100")}},
          {{"MTIndex", integer(2)}, {"Adjuster", logical(true)}, {"First Name", text("Chris")},
           {"Last Name", text("Okafor")}, {"Company", text("Lakeside Adjusting")}, {"EMail", text("chris@example.com")}},
          {{"MTIndex", integer(-6)}, {"MT Bool", logical(true)}},
          {{"MTIndex", integer(-7)}, {"Mortgagee", logical(true)}},
          {{"MTIndex", integer(-8)}, {"Mortgagee", logical(true)}},
          {{"MTIndex", integer(-9)}, {"Other", logical(true)}}}},
        {"Image.db",
         {{{"UniqueTransaction", integer(1)}, {"Description", text("Kitchen, north wall")}, {"ImageData", blob(photo)},
           {"Comment", blob("Smoke damage above the range.")}, {"Date", date(2024, 3, 12)},
           {"TakenBy", text("C. Okafor")}, {"Print_Anno", logical(false)}}}},
        {"Diags.db",
         {{{"UniqueTransaction", integer(1)}, {"Description", text("Kitchen floor plan")},
           {"DiagramBlob", blob(sketchText())}, {"Scale", integer(-6969)}, {"PicX", integer(1)}, {"PicY", integer(1)},
           {"Zoom", number(1)}, {"VersionID", integer(1)}, {"FontSize", text("0")}, {"FontColor", text("1")},
           {"waste", number(10)}, {"Fl/Sq", logical(true)},
           {"comment", blob("Measured on site 3/12; walls 8', ceiling vaulted to 10'.")},
           {"calc", blob("Rectangle\r\n(14.00 X 12.00)\r\n168.00\r\n")}}}},
        {"Form.db", demoForms()},
        {"FormItem.db", demoFormItems()},
        {"Report.db",
         {{{"UniqueTransaction", integer(1)}, {"Description", text("First report")},
           {"QUELDA Standard Header", logical(true)},
           {"Contents", blob("{\\rtf1\\ansi Fire started at the range; kitchen and hallway affected.\\par}")}}}},
        {"Books.db",
         {{{"UniqueTransaction", integer(1)}, {"description", text("Field notes")},
           {"bookdata", blob("Met the insured on site.\r\nPhotos taken of kitchen and hallway.")}}}},
        {"MTINV.DB",
         {{{"Invoice Date", date(2024, 3, 28)}, {"Schedule Name", text("Standard")}, {"Total Hours", number(6.5)},
           {"Hourly", number(85)}, {"Time and Expense Cost", number(552.5)}, {"Schedule Cost", number(0)},
           {"InvNumber", text("INV-0117")}}}},
        {"MTTS.DB",
         {{{"Date", date(2024, 3, 12)}, {"Description", blob("Site inspection")}, {"Hours", number(3)},
           {"Miles", number(42)}, {"SecIndex", number(1)}},
          {{"Date", date(2024, 3, 14)}, {"Description", blob("Estimate written")}, {"Hours", number(3.5)},
           {"SecIndex", number(2)}}}},
        {"Value.db",
         {{{"UniqueTransaction", integer(1)}, {"Description", text("Dwelling valuation")}, {"DataYear", text("2024Z2E")},
           {"Owner First Name", text("Dana")}, {"Owner Middle Initial", text("R")}, {"Owner Last Name", text("Harmon")},
           {"Property Street", blob("41 Alder Lane")}, {"Property City", text("Springfield")},
           {"Property State", text("IL")}, {"Property Zip", text("62704")}, {"Building Area", number(1450)},
           {"Building Units", integer(1)}, {"Building Stories", integer(2)}, {"Building CPSF", number(112.4)},
           {"Building TC", number(162980)}, {"Building Dep", number(24447)}}}},
        {"StruValu.db",
         {{{"UniqueTransaction", integer(1)}, {"ComponentIndex", integer(1)}, {"ComponentName", text("Foundation")},
           {"ComponentFraction", number(0.12)}, {"ComponentCost", number(19557.6)}, {"BaseAdjustment", number(0)}},
          {{"UniqueTransaction", integer(1)}, {"ComponentIndex", integer(2)}, {"ComponentName", text("Roof cover")},
           {"ComponentFraction", number(0.08)}, {"ComponentCost", number(13038.4)}, {"BaseAdjustment", number(0)}}}},
        {"MTDiary.DB",
         {{{"Due Date", date(2024, 4, 1)}, {"Completed", logical(false)}, {"Description", blob("Call contractor")}}}},
        {"SOL.DB",
         {{{"EstimateType", integer(2)}, {"CoverageAmount", number(250000)}, {"RCV", number(1790.4)},
           {"ACV", number(1611.36)}},
          {{"EstimateType", integer(100)}, {"CoverageAmount", number(375000)}, {"RCV", number(2088.49)},
           {"PayableNow", number(1234.56)}}}},
    };
    // Stored as the raw content of the claim's ExtraClm.db.
    c.extraClm = "[Wirelink]\r\nClaimuid=0\r\n";
    // Each step adds to or changes `c` in place. Area measuring and claim totals run after every
    // step that adds records, so they run over all of them.
    addDemoValuation(c);
    addInvoiceValuationDemo(c);
    addEstimatePrintDemo(c);
    addStatementDemo(c);
    addMediaDemo(c);
    addFormFieldsDemo(c);
    addALEDemo(c);
    addEstimateCoverDemo(c);
    addEstimateAppendixDemo(c);
    addEstimateTotalsDemo(c);
    addWorkOrderDemo(c);
    addEstimateBodyAuditDemo(c);
    addContractorSectionsDemo(c);
    addContractorLetterheadDemo(c);
    addReportDemo(c);
    addLockedReportDemo(c);
    addDemoValuationTotals(c);
    measureDemoAreas(c);
    addDemoClaimTotals(c);
    addDemoPrintList(c);
    return c;
}

}  // namespace

// Returns a copy of the cached claim.
ClaimDescription demoClaim()
{
    // Its stored figures come from running the totals model over a written copy: made once a
    // process, every caller gets its own copy to change.
    static const ClaimDescription demo = buildDemoClaim();
    return demo;
}

// The demo claim in the older table structures: every table with an older form is written that
// way, and the fields the upgrade adds are removed so makeRow accepts each record.
ClaimDescription olderClaim()
{
    ClaimDescription c = demoClaim();
    c.olderTables = {"*"};
    // Strip every value of a field the older tables lack.
    for (auto &[name, records] : c.tables) {
        const TableDef *found = findTable(name, Place::Claim);
        if (!found)
            continue;
        const TableDef &def = *found;
        for (Record &r : records)
            std::erase_if(r, [&](const auto &v) {
                return std::any_of(def.addedByUpgrade.begin(), def.addedByUpgrade.end(),
                                   [&](const std::string &n) { return winfs::SameNameNoCase(n, v.first); });
            });
        // No system rows yet: the upgrade appends them.
        if (winfs::SameNameNoCase(name, "LOCALPB.DB"))
            std::erase_if(records, [](Record &r) { return find(r, "MTIndex")->integer() < 0; });
    }
    // The same filter as above, applied to the records writeClaimFolder generates from the claim
    // and its estimates.
    auto strip = [](Record &r, const TableDef &def) {
        std::erase_if(r, [&](const auto &v) {
            return std::any_of(def.addedByUpgrade.begin(), def.addedByUpgrade.end(),
                               [&](const std::string &n) { return winfs::SameNameNoCase(n, v.first); });
        });
    };
    strip(c.claim, table("Claims.db"));
    // Appended after stripping, so it is kept. makeRow throws unless the older Claims structure
    // has this field.
    c.claim.emplace_back("Est_LastName", text("Okafor"));
    for (EstimateDescription &e : c.estimates) {
        strip(e.values, table("Estimate.db"));
        for (AreaDescription &a : e.areas) {
            strip(a.values, table("Areas.db"));
            for (Record &l : a.lineItems)
                strip(l, table("Repairs.db"));
            for (Record &s : a.sections)
                strip(s, table("Roofs.db"));
        }
        for (Record &r : e.addons)
            strip(r, table("Addons.db"));
        for (Record &r : e.subEstimates)
            strip(r, table("SubEst.db"));
    }
    // The older release had no sub-estimates table at all.
    c.leaveOut = {"SubEst.db", "History.db"};
    return c;
}

// The building and contents pricing databases that writeDemo writes into the demo database folder.
std::vector<PricingDatabaseDescription> demoPricingDatabases()
{
    auto scope = [](int index, const char *description, const char *screen) {
        return Record{{"scopeindex", integer(index)}, {"description", text(description)}, {"screen", text(screen)}};
    };
    auto trade = [](int t, const char *name) { return Record{{"Trade", integer(t)}, {"name", text(name)}}; };
    auto sub = [](int t, int s, const char *name) {
        return Record{{"Trade", integer(t)}, {"SubTrade", integer(s)}, {"name", text(name)}};
    };
    // Labor, material and equipment are all left unfixed, and life expectancy is 0 and not
    // printed.
    auto item = [](int id, int scope, int t, int s, double umh, double material) {
        return Record{{"Unique", integer(id)}, {"Scope", integer(scope)}, {"trade", integer(t)},
                      {"subtrade", integer(s)}, {"Crew", text("GEN")}, {"UMH", number(umh)},
                      {"Fixlabor", logical(false)}, {"material", number(material)}, {"FixMaterial", logical(false)},
                      {"equipment", number(0)}, {"FixEquipment", logical(false)}, {"LifeExpectancy", integer(0)},
                      {"PrintLifeExpectancy", logical(false)}};
    };
    PricingDatabaseDescription building;
    building.folder = "db.Building";
    building.id = {{"Type", text("BUILDING")}, {"Owner", text("QUELDA")}, {"ReadOnly", logical(true)},
                   {"Version", number(24.0)}, {"Name", text("Building")}};
    // Every trade and subtrade the demo's building and A.P.S. lines use.
    building.trades = {trade(2, "General Demolition"), trade(4, "Drywall"),   trade(6, "Cabinetry"),
                       trade(8, "Doors"),              trade(10, "Windows"),  trade(11, "Floor Covering"),
                       trade(12, "Electrical"),        trade(14, "Painting"), trade(17, "Plumbing"),
                       trade(20, "Cleaning")};
    building.subtrades = {sub(2, 1, "Haul Off"),    sub(4, 1, "Removal"),        sub(4, 2, "Installation"),
                          sub(6, 1, "Wall Cabinets"), sub(8, 1, "Overhead Doors"), sub(10, 1, "Glass"),
                          sub(11, 2, "Vinyl"),
                          sub(12, 1, "Light Fixtures"), sub(14, 1, "Walls"),     sub(14, 2, "Trim"),
                          sub(17, 1, "Rough-in"),    sub(20, 1, "Smoke")};
    // The building database's scopes belong to its price list. The contents database keeps its
    // scope at database level instead.
    building.priceLists = {{"gmt.IL2024",
                            {{"Version", number(24.01)}, {"owner", text("QUELDA")}, {"ReadOnly", logical(true)},
                             {"Name", text("IL Spring 2024")}},
                            {scope(1, "Remove", "REMOVE"), scope(2, "Replace", "REPLACE"), scope(3, "Clean", "CLEAN")},
                            {item(101, 1, 4, 1, 0.011, 0), item(102, 2, 4, 2, 0.022, 0.52), item(103, 2, 14, 1, 0.012, 0.21),
                             item(104, 3, 20, 1, 0.007, 0.05)}}};
    // Adds further catalogue data to the building database after the base lists are set.
    addDemoCatalogue(building);
    PricingDatabaseDescription contents;
    contents.folder = "db.Contents";
    contents.id = {{"Type", text("CONTENTS")}, {"Owner", text("QUELDA")}, {"ReadOnly", logical(true)},
                   {"Version", number(24.0)}, {"Name", text("Contents")}};
    contents.trades = {trade(1, "Appliances"), trade(2, "Kitchenware")};
    contents.subtrades = {sub(1, 1, "Small appliances"), sub(2, 1, "Dishes")};
    contents.scopes = {scope(1, "Replace", "REPLACE")};
    // A price list with an id row but no scopes and no items.
    contents.priceLists = {{"gmt.Contents2024",
                            {{"Version", number(24.0)}, {"owner", text("QUELDA")}, {"ReadOnly", logical(true)},
                             {"Name", text("Contents 2024")}},
                            {},
                            {}}};
    return {building, contents};
}

// Writes the full demo under `dir`. The database folder is created first, because the writers
// after it add files inside it. The claim archive comes from a fresh copy of demoClaim.
DemoPaths writeDemo(const fs::path &dir)
{
    // In order: the database folder, the program INI file and the claim archive.
    DemoPaths p{dir / "ClaimsDB", dir / "QJTLP.ini", dir / "Demo.QJT"};
    DatabaseFolderDescription db;
    db.helpTopics = {{{"screen", text("PrintScreen")}, {"HelpTopic", integer(6510)}}};
    // The folder's settings table gets a single row, with the value 100.00 under item EL1 in group
    // ContractorEstimate.
    db.iniData = {{{"Group", text("ContractorEstimate")}, {"Item", text("EL1")}, {"Data", text("100.00")}}};
    db.pricingDatabases = demoPricingDatabases();
    writeDatabaseFolder(p.databaseFolder, db);
    writeEstimatePrintPrefs(p.databaseFolder);
    writeEstimateTotalsFiles(p.databaseFolder);
    writeUploadFiles(p.databaseFolder);
    // The INI file points at the database folder by its absolute path.
    writeProgramIni(p.programIni, p.databaseFolder);
    writeClaimArchive(p.archive, demoClaim());
    writeCostData(p.databaseFolder, demoCostData());
    writeValuationDisclaimer(p.databaseFolder);
    writeMediaDatabaseFiles(p.databaseFolder);
    writeReportCatalogue(p.databaseFolder);
    writeClaimLogo(p.databaseFolder);
    return p;
}

}  // namespace fixture
