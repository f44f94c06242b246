#include "DemoMeasure.h"
#include "FixtureRows.h"

#include "estimate/RoofSquares.h"

#include <algorithm>
#include <cmath>

namespace fixture {
namespace {

double cents(double v)
{
    return std::round(v * 100) / 100;
}

}  // namespace

RoomFigures measureRoom(const std::vector<Record> &sections)
{
    using estimate::AreaShape;
    using estimate::shapeArea;
    RoomFigures f;
    for (const Record &s : sections) {
        const double m1 = fieldNumber(s, "M1"), m2 = fieldNumber(s, "M2"), m3 = fieldNumber(s, "M3");
        const double m4 = fieldNumber(s, "M4"), m5 = fieldNumber(s, "M5");
        switch (fieldInteger(s, "SectionType")) {
        case 100: {
            const double perimeter = 2 * (m1 + m2);
            f.floor += shapeArea(AreaShape::Rectangle, m1, m2, 0);
            f.walls += perimeter * m3;
            f.lowerPerimeter += perimeter;
            f.upperPerimeter += perimeter;
            const std::optional<paradox::Value> vaulted = fieldValue(s, "IsVaulted");
            if (vaulted && vaulted->isLogical() && vaulted->logical() && m4 > m3) {
                // The two gable ends over the end walls; the ceiling slopes up to the ridge.
                const double rise = m4 - m3;
                f.walls += 2 * shapeArea(AreaShape::Triangle, m2, rise, 0);
                f.ceiling += shapeArea(AreaShape::Rectangle, m1, std::hypot(m5, rise), 0) +
                             shapeArea(AreaShape::Rectangle, m1, std::hypot(m2 - m5, rise), 0);
            } else {
                f.ceiling += shapeArea(AreaShape::Rectangle, m1, m2, 0);
            }
            break;
        }
        case 103:
            f.walls -= m1 * shapeArea(AreaShape::Rectangle, m2, m3, 0);
            break;
        case 104:
            f.walls -= m1 * shapeArea(AreaShape::Rectangle, m2, m3, 0);
            f.lowerPerimeter -= m1 * m2;
            break;
        case 107:
            f.floor += m1;
            f.walls += m2;
            f.ceiling += m3;
            f.lowerPerimeter += m4;
            f.upperPerimeter += m5;
            break;
        default:
            break;
        }
    }
    f.floor = cents(f.floor);
    f.walls = cents(f.walls);
    f.ceiling = cents(f.ceiling);
    f.lowerPerimeter = cents(f.lowerPerimeter);
    f.upperPerimeter = cents(f.upperPerimeter);
    return f;
}

void measureDemoAreas(ClaimDescription &c)
{
    for (EstimateDescription &e : c.estimates) {
        const std::int64_t type = fieldInteger(e.values, "EstimateType");
        if (type != 2 && type != 8)
            continue;
        for (AreaDescription &a : e.areas) {
            const bool room = std::any_of(a.sections.begin(), a.sections.end(),
                                          [](const Record &s) { return fieldInteger(s, "SectionType") == 100; });
            if (!room)
                continue;
            const RoomFigures f = measureRoom(a.sections);
            setField(a.values, "FloorSQFT", number(f.floor));
            setField(a.values, "WallSQFT", number(f.walls));
            setField(a.values, "CeilingSQFT", number(f.ceiling));
            setField(a.values, "LowerPerimeter", number(f.lowerPerimeter));
            setField(a.values, "UpperPerimeter", number(f.upperPerimeter));
        }
    }
}

}  // namespace fixture
