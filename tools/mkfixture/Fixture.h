// Builds what the program reads, from small descriptions: a claims database folder, a claim
// folder and its archive (".QJT", the claim folder's files zipped flat), a demo claim and an
// older claim whose tables the upgrade must bring up to date. Tables come from the catalogue
// (Catalogue.h) and are written through our own Paradox engine.
//
// Texts are cp1252 bytes. Every builder throws on failure (paradox::Error, ziparchive::Error,
// std::filesystem::filesystem_error, or std::invalid_argument for a field the catalogue does
// not know).
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Catalogue.h"
#include "platform/paradox/Value.h"

namespace fixture {

// Field values of one row by field name (without regard to case); fields not named are null.
using Record = std::vector<std::pair<std::string, paradox::Value>>;

paradox::Value text(std::string cp1252);
paradox::Value integer(std::int64_t i);
paradox::Value number(double d);          // number and money fields
paradox::Value logical(bool b);
paradox::Value date(int year, int month, int day);
paradox::Value blob(std::string bytes);   // memo, binary and graphic fields

// The row of `def` (current or older structure) holding these values. Throws
// std::invalid_argument naming a field the structure lacks or a value of the wrong kind.
paradox::Row makeRow(const TableDef &def, const Record &values, bool older = false);
paradox::Row makeRow(const paradox::TableSpec &desc, const std::string &file, const Record &values);

struct AreaDescription {
    Record values;                    // Areas.db; UniqueTransaction, EstimateID, Sequence filled in
    std::vector<Record> lineItems;    // Repairs.db; Area, Estimate, Sequence filled in
    std::vector<Record> sections;     // Roofs.db; Area, sequence filled in
};

struct EstimateDescription {
    Record values;                    // Estimate.db; UniqueTransaction filled in when absent
    std::vector<AreaDescription> areas;
    std::vector<Record> addons;       // Addons.db; UniqueTransaction, EstimateID filled in
    std::vector<Record> trades;       // Trades.db; EstimateID filled in
    std::vector<Record> subEstimates; // SubEst.db; EstimateID filled in
};

struct ClaimDescription {
    Record claim;                     // the one Claims.db row
    std::vector<EstimateDescription> estimates;
    // Rows of the other claim tables, by file name ("Coverage.db", "LOCALPB.DB", ...).
    std::vector<std::pair<std::string, std::vector<Record>>> tables;
    // INI text of ExtraClm.db; no file when empty.
    std::string extraClm;
    // Other files of the claim folder, by name, written byte for byte ("PrintTempl.dat").
    std::vector<std::pair<std::string, std::string>> files;

    // Tables at the structure an older release left; empty: all at the current structure.
    // "*" stands for every table with fields the upgrade adds, drops or changes.
    std::vector<std::string> olderTables;
    // Tables with a structure of their own, for the cases the catalogue's two forms do not
    // cover (a description of 150 characters, a basis already 40 wide). Rows are matched to
    // it by field name.
    std::vector<std::pair<std::string, paradox::TableSpec>> structures;
    // Tables left out of the folder ("SubEst.db", "Estimate.db", ...).
    std::vector<std::string> leaveOut;
    // Write only the tables that receive rows (plus Claims.db), not every claim table.
    bool onlyTablesWithRows = false;
};

// Writes the claim's tables into `folder` (made when missing); ids that refer to each other
// (estimate, area, line, section) are numbered from 1 where the description leaves them out.
void writeClaimFolder(const std::filesystem::path &folder, const ClaimDescription &claim);
// Writes the claim folder into a scratch folder and zips its files flat into `archive`.
void writeClaimArchive(const std::filesystem::path &archive, const ClaimDescription &claim);

// A price list: a gmt.* folder of a pricing database.
struct PriceListDescription {
    std::string folder;               // "gmt.IL2024"
    Record id;                        // its id.db row (Version, owner, ReadOnly, Name)
    std::vector<Record> scopes;       // its Scopes.db; no table when empty
    std::vector<Record> items;        // its Items.db
};

// A pricing database: a db.* folder of the claims database folder.
struct PricingDatabaseDescription {
    std::string folder;               // "db.Building"
    Record id;                        // its id.db row (Type, Owner, ReadOnly, Version, Name)
    std::vector<Record> trades;       // trades.db
    std::vector<Record> subtrades;    // subtrade.db
    std::vector<Record> reps;         // Reps.db
    std::vector<Record> scopes;       // Scopes.db for price lists without their own; none when empty
    std::vector<PriceListDescription> priceLists;
    // Crews.db of the price lists, by the list's folder; an empty one for a list not named.
    std::vector<std::pair<std::string, std::vector<Record>>> crews;
    // DBSearch.db with these rows, dated before Reps.db (stale) or after it; none when unset.
    std::optional<std::vector<Record>> searchRows;
    bool searchStale = false;
};

// Writes the db.* folder below the claims database folder.
void writePricingDatabase(const std::filesystem::path &databaseFolder, const PricingDatabaseDescription &db);

struct DatabaseFolderDescription {
    std::vector<Record> claims;       // claims.db rows of the folder
    std::vector<Record> iniData;      // INIData.db
    std::vector<Record> helpTopics;   // Help/qjvhelp.db
    std::vector<Record> printGroups;  // PGT.db
    std::vector<Record> printGroupItems;  // PGTI.db
    std::string userPrefs;            // UserP.ini text; a MANAGER section when empty
    std::vector<PricingDatabaseDescription> pricingDatabases;
};

// The claims database folder: EMPTY (every claim table at the current structure, no rows),
// claims.db, INIData.db, PGT.db, PGTI.db, Queue.db, WLPrintQueue.DB, WLTasks.db, the
// merge-field, header and sketch-template tables (empty), Help/qjvhelp.db, UserP.ini and the
// pricing databases described.
void writeDatabaseFolder(const std::filesystem::path &folder, const DatabaseFolderDescription &db = {});

// QJTLP.ini naming the claims database folder (section "BDEAlias", key "QJVCLAIMSDB").
void writeProgramIni(const std::filesystem::path &iniFile, const std::filesystem::path &databaseFolder);

// A claim with a building estimate (areas, line items, dimension sections, add-ons), a
// contents estimate, coverages, a phone book, a photo, a sketch, a form, a report, a notebook,
// an invoice, an activity log, a statement of loss and the last print list.
ClaimDescription demoClaim();
// A claim from an older release: the same data with every upgradable table at its older
// structure (so the fields the upgrade adds are null after it), the claims row with a field
// the upgrade drops, the phone book without system rows, no SubEst.db and no History.db.
ClaimDescription olderClaim();

// A building and a contents pricing database with one price list each.
std::vector<PricingDatabaseDescription> demoPricingDatabases();

// The demo: DIR/ClaimsDB (database folder with the demo pricing databases), DIR/QJTLP.ini,
// DIR/Demo.QJT.
struct DemoPaths {
    std::filesystem::path databaseFolder, programIni, archive;
};
DemoPaths writeDemo(const std::filesystem::path &dir);

}  // namespace fixture
