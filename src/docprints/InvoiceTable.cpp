/*
 * Opens the claim's invoice table and makes sure it holds one row. A new row takes its basis flag
 * from the user's preference and its comment from the user's invoice memo. Any failure after the
 * open cancels a pending edit, closes the table and rethrows, so callers never see it half open.
 */
#include "docprints/InvoiceTable.h"

#include "datastore/Misc_Funcs.h"
#include "datastore/TableGuards.h"
#include "datastore/UserPrefs.h"
#include "platform/db/Table.h"
#include "printbase/Common.h"

#include <string>

void OpenInvoiceTable(db::TTable& Table)
{
    Table.SetDatabaseName(GetClaimFolder());
    Table.SetTableName("MTINV.DB");
    OpenTableOrAbort(&Table, 999);
    try {
        if (Table.RecordCount() == 0) {
            AbortIfFailed(AppendTableGuarded(&Table, 999));
            Table.FieldByName("TandE Boolean").SetAsBoolean(ReadUserPrefBool("R-Basis", true));
            std::string memo;
            LoadUserInvoiceMemo(memo);
            Table.FieldByName("Comment").SetAsString(memo);
            AbortIfFailed(PostTableGuarded(&Table, 999));
        }
    } catch (...) {
        // A half-made row must not stay pending for whoever closes the table next.
        if (IsTableEditing(Table))
            Table.Cancel();
        CloseTableQuietly(&Table);
        throw;
    }
}
