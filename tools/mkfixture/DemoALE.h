// The demo claim's additional living expense worksheet, on the claim's one A.L.E. estimate and
// its loss-of-use coverage (both made by the form-fields demo): the household, three expense
// categories (one with nothing spent) and the items of the other two, a previous payment, and
// no advances table, so the first print makes it.
#pragma once

#include "Fixture.h"

namespace fixture {

// Runs after addFormFieldsDemo and addStatementDemo, whose A.L.E. estimate and coverage it fills.
void addALEDemo(ClaimDescription &claim);

}  // namespace fixture
