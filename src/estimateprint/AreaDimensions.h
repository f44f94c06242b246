// The dimension and shape texts of an area's sections ("roofs.db" rows), shared by the estimate
// prints. The prints word them a little differently; each passes its wording as data.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace db {
class TTable;
}

namespace estimateprint {

// What the texts read of one section row.
struct SectionMeasures {
    int type = 0;
    std::array<double, 5> m{};
    bool vaulted = false;
    double wallSqft = 0;
    double roofingSquares = 0;
};

// The wording of a room section type. Placeholders: {1} to {5} the measures' texts, {N} the
// count (m1 without decimals). `counted` stands for `first` when m1 > 1 (empty: never).
// `second` is line 2 (types 100 vaulted and 102 with an opening); with `secondJoined` it is
// appended to line 1 instead and the section has one line.
struct RoomWording {
    int type = 0;
    std::string first;
    std::string counted;
    std::string second;
    bool secondJoined = false;
    // Line 2 whenever asked for, not only for a vaulted room or an opening; the print puts it
    // on line 1 itself, so the section counts one line.
    bool secondAlways = false;
    // Stands for `first` when m3 is 0 (empty: never).
    std::string withoutThird = {};
};

struct DimensionWording {
    std::vector<RoomWording> rooms;
    // Type 107 (measured totals, plain numbers): line 1 and line 2 patterns; with
    // `summaryListed` the measures that are not 0 are listed on one line, each with its label,
    // separated by ", ".
    std::string summaryFirst, summarySecond;
    std::array<std::string, 5> summaryLabels;
    bool summaryListed = false;
    // Roof and elevation shapes by type: {1} to {4}; {A} the amount, {U} the unit text.
    std::vector<std::pair<int, std::string>> shapes;
    // The amount of a roof or elevation section, two decimals padded to this width.
    int amountWidth = 10;
    // Each measure's text is cut to this many characters; composed lines are never cut here.
    std::size_t figureLimit = 20;
    // Where the print lays the lines out: leading blanks and the width a line is cut to
    // (0: not cut).
    int indent = 0;
    std::size_t lineLimit = 0;
};

// The measures of the current row of a "roofs.db" table; a missing or empty field reads 0.
SectionMeasures ReadSectionMeasures(db::TTable& Row);

// The building estimate's wording, the contractor estimate's and the work order's.
DimensionWording EstimateDimensionWording();
DimensionWording ContractorDimensionWording();
DimensionWording WorkOrderDimensionWording();

// Lines of a section's dimension text: 0, 1 or 2.
int DimensionLineCount(const SectionMeasures& S, const DimensionWording& W);
// Line LineNo (1 or 2) of a room section's dimension text; empty when it has none.
std::string AreaDimensionText(const SectionMeasures& S, int LineNo, const DimensionWording& W);

// A roof or elevation section: its amount (wall SF of an elevation, else roofing squares),
// unit text and shape text.
struct ElevationDimensions {
    std::string value;
    std::string unit;
    std::string shape;
};
ElevationDimensions ElevationDimensionText(const SectionMeasures& S, bool IsElevation, const DimensionWording& W);

// A laid-out line: the wording's indent, then Text, cut to its line limit.
std::string DimensionLine(const std::string& Text, const DimensionWording& W);

// The measured totals of one area row: its kind (1 roof, 2 elevation, 3 area) and measures.
struct AreaMeasures {
    int kind = 3;
    double floorSqft = 0, wallSqft = 0, ceilingSqft = 0;
    double lowerPerimeter = 0, upperPerimeter = 0;
    double roofingSquares = 0, roofingWaste = 0;
};

// The measures of an estimate's areas added up: a room's only when it has a floor (its walls are
// interior walls), an elevation's walls as exterior walls, a roof's squares with their waste
// (rounded to cents).
struct DimensionTotals {
    double floorSqft = 0, interiorWallSqft = 0, exteriorWallSqft = 0, ceilingSqft = 0;
    double lowerPerimeter = 0, upperPerimeter = 0, roofingSquares = 0;
    void Add(const AreaMeasures& Area);
};

// A roof's squares with its waste percentage, rounded to cents.
double SquaresWithWaste(double Squares, double WastePercent);

// The rows of the totals page: label, amount text and unit. The roofing squares have a row
// only when there are any.
struct DimensionTotalsRow {
    std::string label;
    std::string value;
    std::string unit;
};
std::vector<DimensionTotalsRow> DimensionTotalsRows(const DimensionTotals& Totals);

}  // namespace estimateprint
