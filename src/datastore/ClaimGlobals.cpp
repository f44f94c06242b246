#include "datastore/ClaimGlobals.h"

db::TTable *ClaimsTable = nullptr;
db::TTable *EstimateTable = nullptr;
db::TTable *RepairsTable = nullptr;
db::TTable *ValueTable = nullptr;
void *GenericBuffer = nullptr;
std::unique_ptr<QImage> ClaimLogo;
std::string DatabaseFolderPath;
