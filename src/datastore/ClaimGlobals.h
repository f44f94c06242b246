// The mounted claim's shared objects that the data store reads: the claims table (one row,
// the mounted claim), the claim's estimate table (only when the claim has an estimate), the
// claim logo and the claims database folder. The mounting makes and frees them; until then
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
// The logo the page headers print; null until one is attached or loaded.
extern std::unique_ptr<QImage> ClaimLogo;
// The claims database folder.
extern std::string DatabaseFolderPath;
