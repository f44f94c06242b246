#include "printbase/EstimateChain.h"

#include "datastore/Misc_Funcs.h"
#include "datastore/TableGuards.h"
#include "platform/db/Table.h"
#include "platform/fs/NoCase.h"
#include "platform/text/Ascii.h"
#include "platform/text/Cp1252.h"
#include "platform/ui/Dialogs.h"

#include <algorithm>
#include <array>
#include <memory>

namespace {

constexpr int kSupplement = 1000;

bool isBaseKind(int kind)
{
    return kind == kEstimateBuilding || kind == kEstimateAPS || kind == kEstimateContents
           || kind == kEstimateALE;
}

// A null or non-numeric kind reads as no kind.
int intField(db::TTable& t, const char* name)
{
    const db::TField& f = t.FieldByName(name);
    if (f.IsNull())
        return 0;
    try {
        return f.AsInteger();
    } catch (const db::EDatabaseError&) {
        return 0;
    }
}

void setOrigEstType(db::TTable& t, int kind)
{
    if (EditTableGuarded(&t, kMsgGeneralDatabaseException))
        RaiseSilentDatabaseError();
    t.FieldByName("origesttype").SetAsInteger(kind);
    if (PostTableGuarded(&t, kMsgGeneralDatabaseException))
        RaiseSilentDatabaseError();
}

bool claimFolderHolds(const std::string& name)
{
    const std::string folder = GetClaimFolder();
    if (folder.empty())
        return false;
    const auto found = winfs::ResolveNoCase(folder, name);
    return found && std::filesystem::is_regular_file(*found);
}

}  // namespace

void RepairEstimateChain(const std::string& ClaimFolder)
{
    if (ClaimFolder.empty() || !winfs::ResolveNoCase(ClaimFolder, "Estimate.db"))
        return;

    db::TTable walk, parents;
    for (db::TTable* t : {&walk, &parents}) {
        t->SetDatabaseName(ClaimFolder);
        t->SetTableName("Estimate.db");
    }
    if (OpenTableGuarded(&walk, kMsgGeneralDatabaseException)
        || OpenTableGuarded(&parents, kMsgGeneralDatabaseException))
        RaiseSilentDatabaseError();

    for (walk.First(); !walk.Eof(); walk.Next()) {
        const int type = intField(walk, "EstimateType");
        const int orig = intField(walk, "origesttype");
        if (isBaseKind(orig)) {
            if (type != kSupplement && type != orig)
                setOrigEstType(walk, type);
            continue;
        }
        if (isBaseKind(type)) {
            setOrigEstType(walk, type);
            continue;
        }
        const std::string description = walk.FieldByName("description").AsString();
        // The walk posts through its own table; the lookup must see those posts.
        RefreshIfBrowsing(&parents);
        const db::TField& parentId = walk.FieldByName("ParentID");
        if (parentId.IsNull()
            || !parents.Locate("uniquetransaction", db::Row{parentId.Value()})) {
            ui::showError("Estimate Chain Error Type 2 Cannot Locate Parent\r\nEstimate:" + description
                          + "\r\nPlease Call Tech Support");
            continue;
        }
        const int parentType = intField(parents, "EstimateType");
        const int parentOrig = intField(parents, "origesttype");
        if (isBaseKind(parentType)) {
            setOrigEstType(walk, parentType);
        } else if (isBaseKind(parentOrig)) {
            setOrigEstType(walk, parentOrig);
        } else {
            ui::showError("Estimate Chain Error Type 1\r\nEstimate:" + description + "\r\nParent:"
                          + parents.FieldByName("description").AsString()
                          + "\r\nPlease Call Tech Support");
        }
    }

    const bool walkFailed = CloseTableGuarded(&walk, kMsgGeneralDatabaseException);
    const bool parentsFailed = CloseTableGuarded(&parents, kMsgGeneralDatabaseException);
    if (walkFailed || parentsFailed)
        RaiseSilentDatabaseError();
}

bool CheckValuationSource(std::uint8_t Kind, db::TTable& ValueTable, bool Silent)
{
    if (Kind == 1) {
        if (claimFolderHolds("SMVALU.DB"))
            return true;
        if (!Silent)
            ui::showError("This Valuation was not created by Dud Urevu Derura Zedarori");
        return false;
    }
    if (Kind == 2) {
        const std::string dataYear = ValueTable.FieldByName("DataYear").AsString();
        const std::string code = text::upperAscii(dataYear.size() > 4 ? dataYear.substr(4, 4) : std::string());
        static constexpr std::array<const char*, 7> kCodes{"Z2E",  "I2VA", "I2VB", "I2VC",
                                                           "I2VD", "I2VE", "I2VF"};
        const bool known = std::find(kCodes.begin(), kCodes.end(), code) != kCodes.end();
        if (known && claimFolderHolds("STRUVALU.DB"))
            return true;
        if (!Silent)
            ui::showError("This Valuation was not created by " + GetProductName(false));
        return false;
    }
    return false;
}
