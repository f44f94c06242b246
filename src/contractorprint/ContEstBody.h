// The area header of the contractor estimate body, callable by every contractor body (the
// Condensed and Formal ones, the Simplified one and the letterhead form's): what differs
// between them is an AreaHeaderStyle.
#pragma once

#include "contractorprint/ContEstLayout.h"
#include "estimateprint/AreaDimensions.h"
#include "estimateprint/BodyRows.h"

#include <cstdint>
#include <functional>
#include <string>

namespace db {
class TTable;
}
namespace report {
class TBaseReport;
}

namespace contractorprint {

// What a body's area header does its own way.
struct AreaHeaderStyle {
    int font = kFontBody;            // selected with tab set 1 at the start
    int condensedPageKind = 10;      // page kind set in the Condensed format
    int otherPageKind = 2;           // and in the others
    bool countElmLine = true;        // the labour columns take a line under the header
    // The name block: group lines and the condensed header stand in GroupSet; the "Area Name:"
    // line too unless NameSet is not 0 (then in NameSet and NameFont, not bold).
    int groupSet = kSetGroup;
    int nameSet = 0;
    int nameFont = 0;
    std::string nameLabel = "Area Name:";
    bool doubleRule = true;          // a second rule under the name block with dimensions or UOMs
    int sectionSet = kSetDetail9;    // roof and elevation sections, and the UOM totals
    int roomSet = kSetDetail8;       // room sections
    int measuresSet = kSetDimensions;
    // 4- and 2-point spacer lines.
    std::function<void(report::TBaseReport&, double)> spacer;
    // The unit-of-measure block; empty: the kit's, closed by a rule.
    std::function<void(report::TBaseReport&, const estimateprint::AreaMeasures&)> measuredTotals;
};
AreaHeaderStyle CondensedAreaHeaderStyle();

// The options the header reads.
struct AreaHeaderOptions {
    bool condensedFormat = true;   // RGFormat 0
    bool pageBreakAreas = false;   // CBBreak
    bool groupNotes = false;       // CBGnotes
    bool areaNotes = false;        // CBNotes
    bool mainDims = false;         // CBMain
    bool uoms = false;             // CBUOMs
    bool elm = false;              // CBELM
};

// The body state the header reads and sets.
struct AreaHeaderState {
    const estimateprint::GroupTitleArray& groupTitles;
    estimateprint::GroupNotesArray& groupNotes;
    int& pagePrefix;
    int& lastPagePrefix;
    int& bodyPageNo;
    bool& pageHasLines;
    bool& pageFresh;
    std::uint8_t& pageKind;
};

// A section row of the area, as the header prints it.
struct AreaSection {
    estimateprint::SectionMeasures measures;
    std::string description;
    int level = 1;
};

// The area header of the current "Areas.db" row (an area, not a group); Roofs: the sections
// table (may be null). Reprinting: the continuation line of a new page inside the area.
// Returns true when a header was printed (not a continuation): the caller clears its sums.
bool PrintContAreaHeader(report::TBaseReport& Report, db::TTable& Area, db::TTable* Roofs, bool Reprinting,
                         const AreaHeaderOptions& Options, AreaHeaderState& State, const AreaHeaderStyle& Style);

// The warning of a header too tall for an empty page.
std::string CondensedHeaderWarning(const std::string& Title);

}  // namespace contractorprint
