// The demo claim's invoice and the print of its square-foot valuation: a time-and-expense
// invoice row with every charge (and the fee-schedule fields of the other basis), the claim
// dates, the adjusting company's contact, the valuation's descriptive fields and the
// disclaimer text of the database folder.
#pragma once

#include <filesystem>

#include "Fixture.h"

namespace fixture {

// Sets (or adds) the fields of the demo's MTINV.DB row, claims row, phone book and Value.db
// row; the valuation's priced figures are left as they are.
void addInvoiceValuationDemo(ClaimDescription &claim);

// "disclmyy.txt" of the claims database folder: the valuation report's disclaimer, with one
// "%s" for the data year.
void writeValuationDisclaimer(const std::filesystem::path &databaseFolder);

}  // namespace fixture
