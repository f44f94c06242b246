// Field reads and table helpers the contractor work order and material list share. A missing
// or null field reads as 0, false or empty: the claim's tables come from outside.
#pragma once

#include "docprints/TradeExclusion.h"
#include "platform/db/Table.h"

#include <memory>
#include <string>

class QFont;
class QWidget;
class TRadioGroup;

namespace report {
class TBaseReport;
}

namespace docprints {

int FieldInt(db::TTable& T, const char* Name);
double FieldNum(db::TTable& T, const char* Name);
bool FieldBool(db::TTable& T, const char* Name);
std::string FieldText(db::TTable& T, const char* Name);

// The names of Trades.db and Subtrade.db of the selected pricing database; none when no
// pricing database is selected. A table that cannot be opened aborts after its error box.
TradeNames LoadTradeNames();

// Positions the global estimate table on the estimate Id, makes the global estimate totals
// anew and selects the estimate's pricing database. An estimate the claim lacks is reported
// and ends the operation silently.
void SelectContractorEstimate(int Id);
// Frees the global estimate totals.
void FreeContractorEstimate();

// "repairs.db" of the claim folder filtered to the estimate, open.
std::unique_ptr<db::TTable> OpenEstimateRepairs(int EstimateId);

// The heading texts of a trade and subtrade: "4.0 Drywall", "4.1 Removal"; a trade the
// pricing database lacks reads "Unknown Trade" with no subtrade text, a subtrade it lacks
// "Unknown Subtrade" after the trade and subtrade numbers.
struct TradeHeadingTexts {
    std::string trade, subtrade;
};
TradeHeadingTexts TradeHeadings(const TradeNames& Names, int Trade, int Subtrade);

// The "Header Shading" choice of a contractor form's general options: None to 25 % in steps of
// 5 %, two columns, 5 % chosen.
TRadioGroup* NewHeaderShading(QWidget* Parent);

// The face of a contractor form's options: bold for the captions of its main groups, regular
// for what they hold. The weight is always set: a family alone would take the weight of the
// parent, and everything under a bold caption would turn bold and wider.
QFont OptionsFont(bool Bold);

// The top of every page of a contractor form: half-inch margins, the claim page header dated as
// the estimate, and the body a quarter inch below it.
void PrintContractorPageHeader(report::TBaseReport& Report);

}  // namespace docprints
