// Mounting one claim archive as the temporary claim folder below the claims database folder:
// the folder from "QJTLP.ini", the "QJVCLAIMSDB" alias pointed at it, the archive unpacked flat
// into "claim.qje/claim.qjv", the missing tables added from the "EMPTY" templates, the tables
// upgraded, and the claim's "Claims.*" copied over the database folder's.
//
// A mount either completes or leaves things as it found them: on any failure the database
// folder's "Claims.*" files are what they were and the temporary folder is empty. The claim
// folder is one per database folder: a program holds it from the mount until CloseClaim (or
// its end, even by a crash), and a second program is refused without touching anything. The upgrade
// is handed in, so the mounting can run with whatever upgrade the build has. UI thread only.
#pragma once

#include "datastore/ClaimGlobals.h"

#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>

class QTreeWidget;
namespace db {
class TTable;
}

// RepairsTable, ValueTable and GenericBuffer (datastore/ClaimGlobals.h) are made by
// OpenClaimTables and freed by CloseClaim.

// A mount refused or failed; what() is the message for the user (cp1252).
class EMountError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Brings the tables of a claim folder to the current structure (claim mode True).
using UpgradeStep = std::function<void(const std::string& ClaimFolder, bool ClaimMode)>;

// "claim.qje" and "claim.qjv": the temporary claim folder below the database folder.
inline constexpr const char* kClaimDir = "claim.qje";
inline constexpr const char* kClaimSubdir = "claim.qjv";

// Section "BDEAlias", key "QJVCLAIMSDB" of ProgramIni; empty when missing or unreadable.
std::string ReadClaimsDatabaseFolder(const std::filesystem::path& ProgramIni);

// The claims database folder's temporary claim folder.
std::filesystem::path TemporaryClaimFolder(const std::string& DatabaseFolder);

// Deletes every file of the temporary claim folder. Throws EMountError naming what is left
// there (a file that could not be deleted, a folder): an old claim's table must never be
// taken for part of the next one.
void EmptyTemporaryClaimFolder(const std::filesystem::path& Folder);

// The whole mounting, from "QJTLP.ini" of the program folder to DatabaseFolderPath. Throws
// EMountError when the INI names no folder, another program holds the claim folder, the
// temporary folder cannot be emptied, or the archive is refused: unsafe, damaged, a bomb, or
// without a sound claims table (checked before the upgrade and before it is copied); a guarded step that fails has shown its box and throws
// db::EDatabaseError with an empty message; whatever Upgrade throws passes through. In each
// case the database folder's claims table and the temporary folder are as described above.
void PrepareClaim(const std::string& ClaimArchiveName, const UpgradeStep& Upgrade);

// Makes the tagged-block list and GenericBuffer, opens "claims.db" of the database folder as
// ClaimsTable and leaves its row in edit state with the claim-folder fields set to the
// temporary folder (never posted), repairs the estimate chain and opens EstimateTable when the
// claim has "estimate.db", and names RepairsTable and ValueTable. Requires PrepareClaim.
// Failures throw (a guarded step: silent db::EDatabaseError after its box).
void OpenClaimTables();

// Frees what the tree's nodes carry and clears it, frees the globals OpenClaimTables made (the
// claims row's unposted edit is discarded) and the claim logo, and deletes every file of the
// temporary claim folder if this program holds it, and lets go of it. Safe after a partial
// mount; never throws.
void CloseClaim(QTreeWidget& ODet);

// PrepareClaim, OpenClaimTables and BuildEnclosureTree into ODet. On failure everything made
// is freed again, the database folder's "Claims.*" files are put back as they were and the
// temporary folder is emptied before the failure travels on.
void MountClaim(const std::string& ClaimArchiveName, const UpgradeStep& Upgrade, QTreeWidget& ODet);

// The user the run prints for: CurrentUserSection (UserPrefs.h) and CurrentUserId.
extern int CurrentUserId;

// Once the claim is mounted: CurrentUserSection := "MANAGER", CurrentUserId := 0; the user's
// preferences are read from "UserP.ini" of the claims database folder, and the print
// routines' claim hooks (Common.h: claim folder, database folder, user id, claims row, phone
// book) read the mounted claim.
void SetClaimUser();
