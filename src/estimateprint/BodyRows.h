// Body rows both estimate prints lay out alike: the enclosing group lines of an area header,
// the unit-of-measure lines under it, the wall suffix of a line item's description and the
// fit check that keeps a line item whole on its page. Each print passes what differs as data.
#pragma once

#include "estimateprint/AreaDimensions.h"

#include <array>
#include <string>

namespace db {
class TTable;
}
namespace report {
class TBaseReport;
class TMemoBuf;
}

namespace estimateprint {

inline constexpr int kGroupLevels = 15;
using GroupTitleArray = std::array<std::string, kGroupLevels>;
using GroupNotesArray = std::array<report::TMemoBuf, kGroupLevels>;

// The levels an area row's groups take: 1 to min(Level - 1, 15).
int EnclosingGroups(int AreaLevel);
// Lines the group block takes: one per group, and the notes and a spacer when ShowNotes.
int GroupLinesNeeded(report::TBaseReport& Report, GroupNotesArray& Notes, int Groups, bool ShowNotes);
// "Main Grouping:" for level 1, "Sub-group #" n ":" below it, each with its title in bold; with
// ShowNotes a group's notes follow between spacers and are rewound for the next area.
void PrintGroupLines(report::TBaseReport& Report, const GroupTitleArray& Titles, GroupNotesArray& Notes, int Groups,
                     bool ShowNotes);

// The measured totals of the current "Areas.db" row, as kind Kind (1 roof, 2 elevation, 3 room).
AreaMeasures ReadAreaMeasures(db::TTable& Area, int Kind);
// Lines the unit-of-measure block takes (0 when the area has no measures of its kind).
int MeasuredTotalsLines(const AreaMeasures& A);
// The unit-of-measure block in tab set DetailSet (roof squares, elevation wall SF) or, for a
// room, in MeasuresSet, then back to DetailSet; closed by a rule.
void PrintMeasuredTotals(report::TBaseReport& Report, const AreaMeasures& A, int DetailSet, int MeasuresSet);

// The wall suffix of a line item: " (" W "%" Separator H "')" for a wall-height unit on a room,
// " (" W "%)" for another wall-percentage unit, else nothing.
std::string WallSuffix(int UOMCode, double Walls, double Height, bool Elevation, const std::string& Separator);

// The price-list marker of the current repairs row against the loaded pricing database: "-"
// when the list prices the item above the line's unit cost, "+" below, empty when within 0.001
// or the item is not in the list.
std::string PriceListMarker(db::TTable& Repair);

// The page fit of a line item needing Need lines. Not enough lines left: with a line item on
// the page already the table is closed, the page run out and Deferred set (print nothing);
// else the notes give up the missing lines with a warning. True: print the row.
bool FitLineItem(report::TBaseReport& Report, int& Need, int& NotesLines, bool LineOnPage, bool& Deferred);

}  // namespace estimateprint
