// Number texts of the printed pages, always in US English whatever the machine's locale.
// A format holds literal text and one conversion:
//   %m      money: "$1,234.56", deductions in parentheses "($1,234.56)"; %.0m has no cents
//   %.Nf    fixed, N decimals, no thousands separators ("%.1f", "%.3f", "%1.1f%%")
//   %.Nn    fixed with thousands separators
//   %d      the value truncated to an integer
//   %%      a percent sign
// Amounts are rounded half away from zero at the last printed decimal, so 0.125 gives "0.13".
#pragma once

#include <string>
#include <string_view>

namespace report {

// Unknown or malformed conversions are copied as written.
std::string formatNumber(std::string_view format, double value);

}  // namespace report
