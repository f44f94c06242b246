// The mounted claim's shared objects that the data store and the prints read: the claims table
// (one row, the mounted claim), the claim's estimate table (only when the claim has an estimate),
// the repairs and valuation tables, the generic buffer, the claim logo and the claims database folder. The mounting makes and frees them; until then
// they are null or empty. Not owned here: the mounting owns the tables and the logo.
#pragma once

#include <QImage>

#include <memory>
#include <string>

namespace db {
class TTable;
}

extern db::TTable *ClaimsTable;
extern db::TTable *EstimateTable;
// The claim's line items and valuations: named when the claim is opened, not opened there.
extern db::TTable *RepairsTable;
extern db::TTable *ValueTable;
// The 8192-byte scratch block the prints share; null while no claim is open.
extern void *GenericBuffer;
// The logo the page headers print; null until one is attached or loaded.
extern std::unique_ptr<QImage> ClaimLogo;
// The claims database folder.
extern std::string DatabaseFolderPath;
