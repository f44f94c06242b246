// The demo valuation's stored figures, made the way the estimating application stores them:
// the program's valuation engine prices the demo's valuation over the demo cost data and
// writes its totals back into the valuation row and the building estimate's valuation line.
// The statement of loss shows the same figures, so every print of the valuation agrees.
#pragma once

#include "Fixture.h"

namespace fixture {

struct DemoValuationFigures {
    double area = 0, perSqFt = 0, total = 0, depreciation = 0;
    double acv() const { return total - depreciation; }
};

// The figures the claim's valuation 1 stores (Value.db). Throws when it has none.
DemoValuationFigures valuationFigures(const ClaimDescription &claim);

// Runs the valuation engine over the claim's valuation 1 in a scratch claims database folder
// and stores what it writes back: the valuation row's totals, the valuation lines of every
// estimate that refers to it, and the statement of loss's valuation figures and note. Needs
// a QApplication (the engine is a form). Throws when the engine prices nothing.
void addDemoValuationTotals(ClaimDescription &claim);

}  // namespace fixture
