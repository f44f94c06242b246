#include "docprints/DocPrintKit.h"

#include "datastore/ClaimGlobals.h"
#include "platform/db/Table.h"
#include "platform/report/TBaseReport.h"
#include "printbase/ClaimPageFrame.h"
#include "printbase/Common.h"

#include <stdexcept>

namespace docprints {

std::string TodayText()
{
    std::string text;
    GetDateOfEstimate(nullptr, text);
    return text;
}

const common::RowSource& ClaimsRow()
{
    const auto& hook = common::claimAccess().claimsRow;
    const common::RowSource* row = hook ? hook() : nullptr;
    if (!row)
        throw std::logic_error("No claim is mounted");
    return *row;
}

double FieldFloat(db::TTable& Table, std::string_view Name)
{
    db::TField& f = Table.FieldByName(Name);
    return f.IsNull() ? 0.0 : f.AsFloat();
}

std::string FieldText(db::TTable& Table, std::string_view Name)
{
    db::TField& f = Table.FieldByName(Name);
    return f.IsNull() ? std::string() : f.AsString();
}

bool FieldNull(db::TTable& Table, std::string_view Name) { return Table.FieldByName(Name).IsNull(); }

std::string ClaimText(std::string_view Name)
{
    if (!ClaimsTable || !ClaimsTable->Active())
        throw std::logic_error("No claim is mounted");
    return FieldText(*ClaimsTable, Name);
}

void PrintSheetFooter(report::TBaseReport& Report, const std::string& RightText, const std::string& LeftText)
{
    constexpr double kHeaderBand = 0.3;   // what the claim page header adds to the bottom margin
    const double bottom = Report.MarginBottom();
    Report.SetMarginBottom(bottom + kHeaderBand);
    PrintClaimPageFooter(Report, RightText, LeftText);
    Report.SetMarginBottom(bottom);
}

}  // namespace docprints
