// What the valuation engine's source files share: the failure guard of its methods and the
// few arithmetic and field helpers they all use.
#pragma once

#include "platform/db/Table.h"
#include "platform/text/Cp1252.h"

#include <QLabel>

#include <string>
#include <string_view>
#include <utility>

namespace estimate::vcost {

// The "Unexpected Exception" report naming "TVCostForm1." and Method.
void ReportFailure(std::string_view Method);

// Runs Body; on any failure shows the report for Method and lets the failure go on.
template <typename Body>
decltype(auto) Guarded(std::string_view Method, Body &&body)
{
    try {
        return std::forward<Body>(body)();
    } catch (...) {
        ReportFailure(Method);
        throw;
    }
}

// A / B, failing with "Floating point division by zero" when B is 0, as the engine's
// divisions by a unit count or an area must fail rather than give an infinity.
double Divide(double A, double B);

// Field readers of the current row.
inline double Num(db::TTable &T, std::string_view Name) { return T.FieldByName(Name).AsFloat(); }
inline int Int(db::TTable &T, std::string_view Name) { return T.FieldByName(Name).AsInteger(); }
inline bool Flag(db::TTable &T, std::string_view Name) { return T.FieldByName(Name).AsBoolean(); }
inline std::string Text(db::TTable &T, std::string_view Name) { return T.FieldByName(Name).AsString(); }

// A label shows cp1252 text.
inline void Show(QLabel *Label, const std::string &Text)
{
    if (Label)
        Label->setText(text::toQString(Text));
}

}  // namespace estimate::vcost
