// A claims database folder as an older release left it, with update packages waiting in its
// Updates folder: every step of the database-folder upgrade finds work there.
#pragma once

#include <filesystem>

#include "platform/paradox/TableSpec.h"

namespace fixture {

// Writes the folder (made when missing):
// - its own tables at their older structures: claims.db (with the fields the upgrade drops,
//   an "Estimator" index, claims whose owner differs from their box's), Mtadds (blank names),
//   Custom, MTAddons, MacroN (MacroName 30 wide), DiagLib, DiagLibCat, Messages and PGT.db
//   without any index;
// - NewSetup with the same tables empty, and EMPTY with two claim tables at their older form;
// - report templates: Rpttmpgr.db with a "QUELDA Templates" group and a client group not yet
//   marked as the system's, RPTTMPL1.DB (the old template table) and RPTTMPL2.DB holding
//   templates of a group that is gone, one of them named as a template of group 2;
// - fee schedules MTSCHIDX.DB and Mtschdat.DB;
// - Updates: QUETmpl.DB, Client1Tmpl.DB, Client2Tmpl.DB, FeeGrp.DB and FeeData.DB (one
//   schedule new, one already there) and force.txt;
// - Boxes.db, and two pricing databases whose Items tables lack the life-expectancy fields.
void writeOldDatabaseFolder(const std::filesystem::path &folder);

// The older structures, for tests that build one table of them.
namespace olderdb {
paradox::TableSpec mtadds();
paradox::TableSpec pgt();
paradox::TableSpec templateGroups();   // Rpttmpgr.db
paradox::TableSpec templates();        // RPTTMPL2.DB
paradox::TableSpec templateUpdate();   // RPTTMPL1.DB and the template tables of Updates
}  // namespace olderdb

}  // namespace fixture
