// The demo's room figures, measured the way the estimating application measures them: from an
// area's dimension sections, with the area calculator's shapes (estimate/RoofSquares.h).
#pragma once

#include "Fixture.h"

namespace fixture {

struct RoomFigures {
    double floor = 0, walls = 0, ceiling = 0;
    double lowerPerimeter = 0, upperPerimeter = 0;
};

// The figures of a room's sections: the main body (100: length M1, width M2, wall height M3;
// vaulted: ridge M4 high, M5 from the first long wall, running along the length), less its
// doors (104) and windows (103: count M1, width M2, height M3), plus measured totals (107:
// floor, wall, ceiling SF, lower and upper LF). Doors come off the lower perimeter too.
RoomFigures measureRoom(const std::vector<Record> &sections);

// Stores those figures in every area of the claim's building and A.P.S. estimates that has a
// main body: FloorSQFT, WallSQFT, CeilingSQFT, LowerPerimeter and UpperPerimeter.
void measureDemoAreas(ClaimDescription &claim);

}  // namespace fixture
