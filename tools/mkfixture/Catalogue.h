// The structures of every table the fixtures make: the claim's own tables at their current
// structure, the tables of the claims database folder and those of the pricing databases.
// One list, field by field; later work adds the fields its readers need here, so that every
// test and the demo build their tables from the same description.
//
// Where the program itself never says a field's type or size, the entry carries a guess and
// is marked `guessed` (the fixture makes such a field the same way everywhere).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/paradox/TableSpec.h"

namespace fixture {

// Where a table lives.
enum class Place {
    Claim,            // a claim folder (and the EMPTY template folder)
    DatabaseFolder,   // the claims database folder itself
    Help,             // the Help subfolder of the claims database folder
    PricingDatabase,  // a db.* folder
    PriceList,        // a gmt.* folder inside a db.* folder
};

struct FieldDef {
    paradox::Field field;
    bool guessed = false;   // type or size chosen here; no reader states it
};

// A secondary index as the readers name it. Tables are made with the indexes marked written;
// the others only say what the readers expect.
struct IndexDef {
    std::string name;
    std::vector<std::string> fields;
    bool caseInsensitive = false;
    bool unique = false;
    bool guessed = false;   // the fields are chosen here
    bool written = false;   // tables are made with it
};

struct TableDef {
    std::string file;                // file name as the program spells it ("Estimate.db")
    Place place = Place::Claim;
    std::vector<FieldDef> fields;    // current structure, in order
    int keyFieldCount = 0;           // the first n fields form the primary key
    paradox::ValidityChecks checks;  // defaults the table carries
    std::vector<IndexDef> indexes;

    // What an older release's table looks like: these fields are missing (the upgrade adds
    // them), these are there instead (the upgrade drops them, appended at the end), and these
    // have their older type or size.
    std::vector<std::string> addedByUpgrade;
    std::vector<paradox::Field> droppedByUpgrade;
    std::vector<paradox::Field> olderForm;

    int fieldIndex(std::string_view name) const;   // without regard to case; -1 when absent
    bool hasField(std::string_view name) const { return fieldIndex(name) >= 0; }

    // The table as the engine creates it now: every field, the key, the checks.
    paradox::TableSpec desc() const;
    // The table as an older release left it.
    paradox::TableSpec olderDesc() const;
};

// Every table, claim tables first.
const std::vector<TableDef> &catalogue();
// The table of that file name (without regard to case; a missing ".db" is allowed), or
// nullptr. Two places may hold tables of one name (the claim's trades.db is not the pricing
// database's); `place` picks one.
const TableDef *findTable(std::string_view file, Place place = Place::Claim);
// Throws std::out_of_range naming the table when it is not catalogued.
const TableDef &table(std::string_view file, Place place = Place::Claim);
std::vector<const TableDef *> tablesAt(Place place);

}  // namespace fixture
