#include "datastore/ClaimGlobals.h"

db::TTable *ClaimsTable = nullptr;
db::TTable *EstimateTable = nullptr;
std::unique_ptr<QImage> ClaimLogo;
std::string DatabaseFolderPath;
