#include "estimate/RoofSquares.h"

#include <cmath>
#include <numbers>

namespace estimate {

double shapeArea(AreaShape shape, double m1, double m2, double m3)
{
    switch (shape) {
    case AreaShape::Rectangle:
    case AreaShape::PGram:
        return m1 * m2;
    case AreaShape::Trapezoid:
        return m1 * m3 + m3 * (m2 - m1) / 2;
    case AreaShape::Triangle:
        return m1 * m2 / 2;
    case AreaShape::Circle:
        return m1 * m1 * std::numbers::pi;
    case AreaShape::Cone:
        return m1 * std::numbers::pi * (m2 / 2);
    }
    return 0;
}

std::string_view shapeText(AreaShape shape)
{
    switch (shape) {
    case AreaShape::Rectangle: return "Rectangle";
    case AreaShape::PGram: return "P-Gram";
    case AreaShape::Trapezoid: return "Trapezoid";
    case AreaShape::Triangle: return "Triangle";
    case AreaShape::Circle: return "Circle";
    case AreaShape::Cone: return "Cone";
    }
    return {};
}

AreaCalcTotals areaCalcTotals(double TotalArea, double WastePct)
{
    AreaCalcTotals t;
    t.computedArea = TotalArea;
    t.effectiveArea = TotalArea + TotalArea * WastePct / 100;
    t.squaresInPlace = TotalArea / 100;
    t.squaresWithWaste = WastePct * (TotalArea / 100) / 100 + TotalArea / 100;
    return t;
}

double CalcRoofSquares(std::string_view FontSize, std::string_view FontColor, double Area,
                       double WastePct)
{
    // The squares and the hundredths are each stored as a double; the step arithmetic after
    // them runs wider and is rounded once, so 2 + 2 x 0.33 is the double nearest 2.66.
    const double squares = Area / 100 + (Area / 100 * WastePct) / 100;
    const bool down = FontColor == "0";
    const bool up = FontColor == "1";
    if (!down && !up)
        return squares;

    const double whole = std::trunc(squares);
    const double hundredths = (squares - whole) * 100;
    auto steps = [&](int width) {
        return static_cast<double>(
            std::trunc(static_cast<long double>(hundredths) / static_cast<long double>(width)));
    };

    if (FontSize == "0" || FontSize == "2") {
        const int width = FontSize == "0" ? 25 : 50;
        const double step = FontSize == "0" ? 0.25 : 0.5;
        const double p = steps(width) + (up ? 1 : 0);
        return static_cast<double>(whole + p * static_cast<long double>(step));
    }
    if (FontSize == "1") {
        const double p = steps(33) + (up ? 1 : 0);
        const long double sum = whole + p * 0.33L;
        // Three thirds written as 0.99 would under-count a whole square.
        return static_cast<double>(p > 2 ? std::trunc(sum + 0.5L) : sum);
    }
    if (FontSize == "3")
        return up ? std::trunc(squares + 1) : whole;
    return squares;
}

}  // namespace estimate
