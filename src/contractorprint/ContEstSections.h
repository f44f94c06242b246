// Texts of the contractor estimate's cover page, Total Page and appendices that are worked out
// from a few fields, for the section printers and their tests.
#pragma once

#include <string>

namespace db {
class TTable;
}

namespace contractorprint {

// An "INIData.db" figure: the text as a number, 0 when it is not one.
double IniFigure(const std::string& Text);
// "(100L/100M/100E)": labour, material and equipment rounded to whole numbers.
std::string FactorsText(double Labour, double Material, double Equipment);

// "Rate: 7.25% (Includes M,L)": the parts the sales tax is charged on, in the order M, L, E,
// O, P, A.
struct TaxParts {
    bool material = false, labour = false, equipment = false, overhead = false, profit = false, addons = false;
};
std::string SalesTaxRateText(double Rate, const TaxParts& Parts);

// The deductible the estimate takes off: the adjuster's own when it overrides, else the
// coverage's.
double EstimateDeductible(db::TTable& Estimate);


}  // namespace contractorprint
