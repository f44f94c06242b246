#include "estimate/RoofSquares.h"

#include <gtest/gtest.h>

#include <numbers>

using estimate::AreaShape;
using estimate::CalcRoofSquares;

TEST(CalcRoofSquares, AreaOf190WithTenPercentWaste)
{
    // 2.09 squares with waste: every step and direction.
    const struct { const char* step; const char* direction; double want; } cases[] = {
        {"0", "0", 2.0}, {"0", "1", 2.25},
        {"1", "0", 2.0}, {"1", "1", 2.33},
        {"2", "0", 2.0}, {"2", "1", 2.5},
        {"3", "0", 2.0}, {"3", "1", 3.0},
        {"0", "2", 2.09}, {"3", "2", 2.09}, {"1", "", 2.09}, {"3", "9", 2.09},
        {"7", "0", 2.09}, {"7", "1", 2.09}, {"", "1", 2.09},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("step ") + c.step + " direction " + c.direction);
        EXPECT_DOUBLE_EQ(CalcRoofSquares(c.step, c.direction, 190, 10), c.want);
    }
}

TEST(CalcRoofSquares, ThirdsTurnTheThirdStepIntoAWholeSquare)
{
    // 2.70 squares: two thirds down; up is the third step, which becomes 3, not 2.99.
    // Thirds are compared exactly: the result must be the double that prints as written.
    EXPECT_EQ(CalcRoofSquares("1", "0", 270, 0), 2.66);
    EXPECT_EQ(CalcRoofSquares("1", "1", 270, 0), 3.0);
    // 1.40 squares: one third down, two thirds up.
    EXPECT_EQ(CalcRoofSquares("1", "0", 140, 0), 1.33);
    EXPECT_EQ(CalcRoofSquares("1", "1", 140, 0), 1.66);
    EXPECT_EQ(CalcRoofSquares("1", "1", 1190, 10), 13.33);   // 13.09 squares, one third up
    // 2.995 squares: 99 hundredths make a third step even rounding down.
    EXPECT_EQ(CalcRoofSquares("1", "0", 299.5, 0), 3.0);
}

TEST(CalcRoofSquares, UpAlwaysMovesOneStepAboveOnAStep)
{
    EXPECT_DOUBLE_EQ(CalcRoofSquares("0", "1", 225, 0), 2.5);
    EXPECT_DOUBLE_EQ(CalcRoofSquares("0", "0", 225, 0), 2.25);
    EXPECT_DOUBLE_EQ(CalcRoofSquares("3", "1", 300, 0), 4.0);
    EXPECT_DOUBLE_EQ(CalcRoofSquares("3", "0", 300, 0), 3.0);
    EXPECT_DOUBLE_EQ(CalcRoofSquares("2", "1", 250, 0), 3.0);
    EXPECT_DOUBLE_EQ(CalcRoofSquares("0", "0", 0, 15), 0.0);
    EXPECT_DOUBLE_EQ(CalcRoofSquares("0", "1", 0, 15), 0.25);
}

TEST(CalcRoofSquares, FractionJustBelowAStepStaysBelowIt)
{
    // 2.75 squares from 250 ft2 + 10 %: the fraction is 0.75 (to the double), three quarters.
    EXPECT_DOUBLE_EQ(CalcRoofSquares("0", "0", 250, 10), 2.75);
    // 1.15 squares: 0.15 of a square is under a quarter.
    EXPECT_DOUBLE_EQ(CalcRoofSquares("0", "0", 115, 0), 1.0);
    // 3.999 squares in halves: one half down, a whole square up.
    EXPECT_DOUBLE_EQ(CalcRoofSquares("2", "0", 399.9, 0), 3.5);
    EXPECT_DOUBLE_EQ(CalcRoofSquares("2", "1", 399.9, 0), 4.0);
}

TEST(AreaCalculator, ShapeAreas)
{
    const struct { AreaShape shape; double m1, m2, m3, want; } cases[] = {
        {AreaShape::Rectangle, 10, 20, 99, 200},
        {AreaShape::PGram, 12.5, 4, 0, 50},
        {AreaShape::Trapezoid, 10, 20, 5, 75},   // mean base 15 times height 5
        {AreaShape::Trapezoid, 20, 10, 5, 75},   // the bases in either order
        {AreaShape::Triangle, 4, 5, 0, 10},
        {AreaShape::Circle, 2, 0, 0, 4 * std::numbers::pi},
        {AreaShape::Cone, 10, 6, 0, 30 * std::numbers::pi},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(estimate::shapeText(c.shape)));
        EXPECT_DOUBLE_EQ(estimate::shapeArea(c.shape, c.m1, c.m2, c.m3), c.want);
    }
    EXPECT_EQ(estimate::shapeText(AreaShape::PGram), "P-Gram");
}

TEST(AreaCalculator, TotalsWithWaste)
{
    // A 10 x 20 rectangle less a triangle of base 4 and height 5, with 10 % waste.
    const double total = estimate::shapeArea(AreaShape::Rectangle, 10, 20, 0)
                         - estimate::shapeArea(AreaShape::Triangle, 4, 5, 0);
    const estimate::AreaCalcTotals t = estimate::areaCalcTotals(total, 10);
    EXPECT_DOUBLE_EQ(t.computedArea, 190);
    EXPECT_DOUBLE_EQ(t.effectiveArea, 209);
    EXPECT_DOUBLE_EQ(t.squaresInPlace, 1.9);
    EXPECT_DOUBLE_EQ(t.squaresWithWaste, 2.09);
}
