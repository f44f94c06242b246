// Small pieces the claim document prints share: the drawing state a body starts from, the
// report date of a page header, and field reads of the dataset layer's tables.
// Texts are cp1252. UI thread only.
#pragma once

#include "printbase/DrawingState.h"

#include <string>
#include <string_view>

namespace db {
class TTable;
}
namespace report {
class TBaseReport;
}
namespace common {
class RowSource;
}

namespace docprints {

// The print base's drawing state a body starts from.
using ::ResetDrawingState;
// Today in the short date format (the report date of a page without an estimate).
std::string TodayText();
// The claims row as the shared name and address routines read it; throws std::logic_error
// when no claim is mounted.
const common::RowSource& ClaimsRow();

// Field reads by name; a null reads 0 / empty. Throw db::EDatabaseError for an unknown field.
double FieldFloat(db::TTable& Table, std::string_view Name);
std::string FieldText(db::TTable& Table, std::string_view Name);
bool FieldNull(db::TTable& Table, std::string_view Name);
// The text of a field of the mounted claims row (ClaimsTable).
std::string ClaimText(std::string_view Name);

// The claim page footer of a sheet that prints no claim page header. The footer hangs below
// the bottom margin, where the header's 0.3 in keeps it clear of the paper's edge; without a
// header it is set as though that band were there, level with the footers of the other prints.
void PrintSheetFooter(report::TBaseReport& Report, const std::string& RightText, const std::string& LeftText);

}  // namespace docprints
