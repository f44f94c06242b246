// The contractor estimate's variants of the estimate layout kit: its numbered tab sets, body
// fonts and page-kind table, as data for the kit's routines.
#pragma once

#include "estimateprint/EstimateLayout.h"
#include "estimateprint/TotalsLine.h"

#include <string>

namespace report {
class TBaseReport;
}

namespace contractorprint {

// The optional columns of the line-item grids.
struct ContColumns {
    bool number = false;       // "Number Line Items"
    bool unitCost = true;      // not "No Unit Cost Col."
    bool marker = false;       // "Unit Cost Overrides" or "Show GPT Differences"
    bool elm = false;          // "Labor, Material, and Equipment"
    bool tradeCode = false;    // "Trade Codes"
};

// The numbered tab sets of the body.
enum : int {
    kSetAreaHeader = 1,
    kSetLineItem = 2,
    kSetAreaTotals = 3,
    kSetCentredBox = 4,
    kSetCentredSides = 5,
    kSetCaptions = 6,
    kSetDimensions = 7,
    kSetDetail8 = 8,
    kSetDetail9 = 9,
    kSetTotals = 10,
    kSetContentsDetail = 11,
    kSetGroup = 12,
};

// One line-item grid (sets 2, 6, 10, 3 and, for contents, 11).
estimateprint::TabSetSpec GridTabs(int Set, bool Contents, const ContColumns& Columns);
// Sets 1, 4, 5, 7, 8, 9 and 12.
estimateprint::TabSetSpec FrameTabs(int Set);
// Every set saved in the order the body starts with: 1, 2, 6, 10, 3, (11), 4, 5, 7, 8, 9, 12.
void SaveContTabSets(report::TBaseReport& Report, bool Contents, const ContColumns& Columns, int Shade);

// Font slots 1 to 5 of the family: 12 pt, the body (8 pt with the labour columns, else 10),
// 18 pt, the body bold, 8 pt.
enum : int { kFontTitle = 1, kFontBody = 2, kFontLarge = 3, kFontBodyBold = 4, kFontSmall = 5 };
void SaveContFonts(report::TBaseReport& Report, const std::string& Family, bool LabourColumns);

// The totals line across tab set 10: the label, the empty cells of the columns between, the
// amount in the estimate cell, an empty trade-code cell. EmptyCells: "Blanks" or "Lines".
estimateprint::TotalsLineLayout ContTotalsLineLayout(bool Contents, const ContColumns& Columns, bool EmptyCells);

// Page kinds 0 to 12. Counters (estimateprint::kCounter*): body, additional items, excluded
// trades, trades, salvage, removal/protection; kinds 11 and 12 share the summary counter.
estimateprint::PageKindTable ContractorPageKinds(bool Contents);

}  // namespace contractorprint
