// The area calculator's arithmetic: the area of each shape it offers, its totals, and the
// rounding of an area to roofing squares (100 square feet each) in bundle steps, which the
// diagram print also uses. No widgets here; the calculator form shows these figures.
#pragma once

#include <string_view>

namespace estimate {

// The shapes of the area calculator, in the order of its buttons.
enum class AreaShape { Rectangle, PGram, Trapezoid, Triangle, Circle, Cone };

// The area of a shape from its inputs in the order the calculator asks for them:
// Rectangle and PGram: length m1, width m2. Trapezoid: upper base m1, lower base m2, height m3.
// Triangle: base m1, height m2. Circle: radius m1. Cone: base diameter m1, slope length m2.
// Unused inputs are ignored. The full value of pi is used, although the calculation text
// shows 3.14.
double shapeArea(AreaShape shape, double m1, double m2, double m3);

// The shape's name as the calculation list shows it ("Rectangle", "P-Gram", ...).
std::string_view shapeText(AreaShape shape);

// The figures of the calculator's totals panel, before formatting.
struct AreaCalcTotals {
    double computedArea = 0;     // the running total
    double effectiveArea = 0;    // with waste
    double squaresInPlace = 0;   // computed area / 100
    double squaresWithWaste = 0;
};
AreaCalcTotals areaCalcTotals(double TotalArea, double WastePct);

// The number of roofing squares for Area square feet plus WastePct percent waste, rounded by
// the settings row's rounding step (FontSize: "0" quarter bundle, "1" third bundle, "2" half
// bundle, "3" full square) and direction (FontColor: "0" down, "1" up, anything else none).
// Rounding up always moves one step above the truncated value, even when the squares lie on a
// step: 2.25 up in quarters is 2.5. In thirds a step is 0.33, and a third step turns into the
// next whole square. An unknown step or direction gives the unrounded squares.
double CalcRoofSquares(std::string_view FontSize, std::string_view FontColor, double Area,
                       double WastePct);

}  // namespace estimate
