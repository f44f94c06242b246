/*
 * Checks the helpers that turn a section's five measures into printed text: the one-line room
 * dimensions for each section type, the room indent, and the elevation area, units, shape and
 * deduct label. Each test runs a table of cases through one loop, and SCOPED_TRACE names the case
 * that fails.
 */
#include "contractorprint/ContEstDimensions.h"

#include <gtest/gtest.h>

using estimateprint::SectionMeasures;

namespace {

// Sets only type, m and vaulted. Every other field keeps what a default-constructed
// SectionMeasures holds, so a case that needs more, such as the elevation areas, sets it
// afterwards.
SectionMeasures section(int type, std::array<double, 5> m, bool vaulted = false)
{
    SectionMeasures s;
    s.type = type;
    s.m = m;
    s.vaulted = vaulted;
    return s;
}

}  // namespace

TEST(ContEstDimensionText, RoomSectionsReadOnOneLine)
{
    using contractorprint::RoomDimensionText;
    struct Case {
        SectionMeasures s;
        const char* text;
    };
    // Fractional feet print as feet and inches: 6.5 gives 6' 6.0" and 0.5 gives 0' 6.0". The
    // opening and sill parts appear only when m[3] is non-zero. "2 @" appears only when the count
    // in m[0] is above 1. Type 106 puts a non-zero m[2] between m[0] and m[1]. Type 107 lists only
    // its non-zero figures. A zero m[0] or an unknown type such as 12 gives "".
    const Case cases[] = {
        {section(100, {14, 12, 8, 0, 0}), "14' x 12' x 8'"},
        {section(100, {14, 12, 8, 10, 6}, true), "14' x 12' x 8' - (10' High At 6' )"},
        {section(101, {10, 4, 8, 0, 0}), "10' x 4' x 8'"},
        {section(102, {3, 6.5, 0.5, 3, 6.5}), "3' x 6' 6.0\" x 0' 6.0\" (Opening: 3' x 6' 6.0\")"},
        {section(102, {3, 6.5, 0.5, 0, 6.5}), "3' x 6' 6.0\" x 0' 6.0\""},
        {section(103, {2, 3, 4, 3, 0}), "2 @ 3' x 4' (Sill Height: 3' )"},
        {section(103, {1, 3, 4, 3, 0}), "3' x 4' (Sill Height: 3' )"},
        {section(104, {2, 3, 7, 0, 0}), "2 @ 3' x 7'"},
        {section(105, {10, 12, 0, 0, 0}), "10' x 12'"},
        {section(106, {10, 12, 2, 0, 0}), "10' x 2' x 12'"},
        {section(106, {10, 12, 0, 0, 0}), "10' x 12'"},
        {section(107, {0, 96, 0, 0, 0}), "96.0 Wall SF"},
        {section(107, {168, 416, 168, 52, 52}), "168.0 Floor SF, 416.0 Wall SF, 168.0 Ceiling SF, 52.0 Lower LF, 52.0 Upper LF"},
        {section(107, {0, 0, 0, 0, 0}), ""},
        {section(100, {0, 12, 8, 0, 0}), ""},   // m1 0: nothing to show
        {section(12, {4, 10, 0, 0, 0}), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(RoomDimensionText(c.s), c.text);
    }
    // Level 3 gives eight spaces, level 1 or any lower level gives none, and a huge level is
    // capped at 60 characters.
    EXPECT_EQ(contractorprint::RoomIndent(3), "        ");
    EXPECT_EQ(contractorprint::RoomIndent(1), "");
    EXPECT_EQ(contractorprint::RoomIndent(-40), "");
    EXPECT_EQ(contractorprint::RoomIndent(1000).size(), 60u);
}

TEST(ContEstDimensionText, RoofAndElevationShapes)
{
    struct Case {
        int type;
        const char* shape;
    };
    const Case cases[] = {
        {1, "(Rectangle: 50' x 42' )"},
        {2, "(Parallelogram: 50' x 42' )"},
        {3, "(Trapezoid: 50' and 42' Bases,6' High)"},
        {4, "(Triangle: 50' x 42' High)"},
        {5, "(Circle: 50' Radius)"},
        {6, "(Cone: 50' Dia. Base, 42' Slope)"},
        {7, "(Ground: 50' Run, 42' Rise, 6' Eave, 3' Length)"},
        {8, ""},
        {9, "(Silo: 50' Diameter, 42' High)"},
        {12, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // Every shape gets the same measures, so only the type changes the shape text.
        SectionMeasures s = section(c.type, {50, 42, 6, 3, 0});
        // Squares and wall square feet get different values, so the area shows which of the two
        // the flag picked: false prints the squares as " SQ  " and true prints the square feet as
        // " SF  ".
        s.roofingSquares = 21;
        s.wallSqft = -40;
        std::string area, units, shape;
        contractorprint::PrintElevationDimensions(s, false, area, units, shape);
        EXPECT_EQ(shape, c.shape);
        EXPECT_EQ(units, " SQ  ");
        EXPECT_EQ(area, "     21.00");   // ten wide, two decimals
        contractorprint::PrintElevationDimensions(s, true, area, units, shape);
        EXPECT_EQ(units, " SF  ");
        EXPECT_EQ(area, "    -40.00");
        // The area just printed is negative (-40.00), so the label gains "(DEDUCT)". A positive
        // area leaves the label plain.
        EXPECT_EQ(contractorprint::ElevationLabel("Front door", area), "Front door(DEDUCT):");
    }
    EXPECT_EQ(contractorprint::ElevationLabel("Front wall", "420.00"), "Front wall:");
}
