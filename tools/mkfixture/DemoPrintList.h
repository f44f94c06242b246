// The demo claim's last print list: the package its adjuster printed last, stored as the print
// screen stores it, so that restoring it prints a whole package with the claim's photos and
// scanned documents chosen.
#pragma once

#include "Fixture.h"

namespace fixture {

// Adds "PrintTempl.dat" to the claim folder's files. Photos and scans are those of the claim's
// Image.db and ScnDoc.db rows, in key order.
void addDemoPrintList(ClaimDescription &claim);

}  // namespace fixture
