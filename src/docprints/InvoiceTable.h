// The claim's invoice table ("MTINV.DB" of the claim folder), which the invoice and the
// activity log print both read. UI thread only.
#pragma once

namespace db {
class TTable;
}

// Opens Table over "MTINV.DB" of the claim folder and, when it has no row, appends the
// claim's invoice row: "TandE Boolean" from the "R-Basis" preference (True when unset) and
// "Comment" from the user's invoice memo. Every step is guarded (999); a failure has shown
// its box and raises the silent database error, leaving Table closed.
void OpenInvoiceTable(db::TTable& Table);
