// TEMPORARY: the shared money rounding (RoundDecimal of datastore/Misc_Funcs) has not reached
// this branch yet. This stand-in follows the same rule (half away from zero on the value's
// 15-significant-digit text; 0 below 0.0001 and from 10^15 up) and goes once the shared one
// is merged.
#pragma once

#include "estimate/Bcd.h"

#include <cmath>

namespace estimate {

inline double RoundDecimal(double Value, int Places)
{
    const double magnitude = std::fabs(Value);
    if (!(magnitude >= 1e-4 && magnitude < 1e15))
        return 0;
    return Bcd::fromDouble(Value, Bcd::kMaxPrecision, Places).toDouble();
}

}  // namespace estimate
