// Merge fields of the rich-text reports and the page-header template: the text of one row of
// the merge-field catalogue RPTFIELD.DB for the mounted claim. A row names a field of the claims
// row (kind 1), a field of a row of another claim table (kind 2) or one of the computed values
// chosen by its UniqueIndex (kinds 0, 3 and 5). Each call opens what it reads and closes it
// before it returns. Texts are cp1252. UI thread only.
#pragma once

#include <QString>

#include <string>
#include <vector>

namespace db {
class TTable;
}

// The claim folder from the claims row: the claims database folder, ClaimDir, ClaimSubDir;
// empty when the claims table is not open.
void GetReportClaimFolder(db::TTable* ClaimsTable, std::string& Folder);

// Puts FieldTable (RPTFIELD.DB) on the row a document's merge field names: "TAG" and a number
// names a row by its UniqueIndex, anything else by its FieldCode without regard to case. False
// when no row is named ("TAG" without a number names none).
bool LocateMergeField(db::TTable& FieldTable, const QString& FieldName);

// FieldRow stands on the catalogue row; "error" for a kind or computed index not known.
void GetMergeFieldValue(db::TTable& FieldRow, db::TTable* ClaimsTable, std::string& Text);
void GetMergeRecordField(db::TTable& FieldRow, db::TTable* ClaimsTable, std::string& Text);
void GetMergeTableField(db::TTable& FieldRow, db::TTable* ClaimsTable, std::string& Text);
void GetComputedMergeField(db::TTable& FieldRow, db::TTable* ClaimsTable, std::string& Text);
// Which: 1 primary insured, 2 secondary, 3 other insured, 4 claimant; Style 0 first name
// first, 1 last name first.
void GetMergeInsuredName(db::TTable* ClaimsTable, int Which, int Style, std::string& Text);

// The computed indexes, ascending.
std::vector<int> ComputedMergeIndexes();

// A merge run (one document) reports a failed read of the estimate or statement-of-loss values
// once; the field prints empty. Call before each run.
void BeginMergeRun();
