#include "estimateprint/AreaDimensions.h"

#include "datastore/Misc_Funcs.h"
#include "platform/db/Table.h"
#include "printbase/Common.h"

#include <cmath>

namespace estimateprint {
namespace {

std::string feetInches(double feet, std::size_t limit)
{
    if (!std::isfinite(feet) || std::fabs(feet) >= 9.2e18)
        return {};   // no length an archive row can mean
    std::string text;
    FeetInchesText(text, feet);
    return text.substr(0, limit);
}

std::string fill(std::string pattern, const std::array<std::string, 5>& a, const std::string& count,
                 const std::string& amount = {}, const std::string& unit = {})
{
    std::string out;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '{' && i + 2 < pattern.size() && pattern[i + 2] == '}') {
            const char k = pattern[i + 1];
            if (k >= '1' && k <= '5') {
                out += a[std::size_t(k - '1')];
                i += 2;
                continue;
            }
            if (k == 'N' || k == 'A' || k == 'U') {
                out += k == 'N' ? count : k == 'A' ? amount : unit;
                i += 2;
                continue;
            }
        }
        out += pattern[i];
    }
    return out;
}

const RoomWording* roomOf(const DimensionWording& W, int type)
{
    for (const RoomWording& r : W.rooms)
        if (r.type == type)
            return &r;
    return nullptr;
}

bool nothingToShow(const SectionMeasures& S)
{
    if (S.type == 107)
        return S.m[0] == 0 && S.m[1] == 0 && S.m[2] == 0 && S.m[3] == 0 && S.m[4] == 0;
    return S.m[0] == 0;
}

bool hasSecond(const SectionMeasures& S)
{
    return (S.type == 100 && S.vaulted) || (S.type == 102 && S.m[3] != 0 && S.m[4] != 0);
}

std::vector<std::pair<int, std::string>> shapes(bool silo, const std::string& prefix)
{
    std::vector<std::pair<int, std::string>> s = {
        {1, prefix + "Rectangle: {1} x {2} )"},
        {2, prefix + "Parallelogram: {1} x {2} )"},
        {3, prefix + "Trapezoid: {1} and {2} Bases,{3} High)"},
        {4, prefix + "Triangle: {1} x {2} High)"},
        {5, prefix + "Circle: {1} Radius)"},
        {6, prefix + "Cone: {1} Dia. Base, {2} Slope)"},
        {7, prefix + "Ground: {1} Run, {2} Rise, {3} Eave, {4} Length)"},
    };
    if (silo)
        s.push_back({9, prefix + "Silo: {1} Diameter, {2} High)"});
    return s;
}

}  // namespace

SectionMeasures ReadSectionMeasures(db::TTable& Row)
{
    auto field = [&](const char* name) -> db::TField* {
        db::TField* f = Row.FindField(name);
        return f && !f->IsNull() ? f : nullptr;
    };
    SectionMeasures s;
    if (db::TField* f = field("SectionType"))
        s.type = f->AsInteger();
    const char* const names[5] = {"m1", "m2", "m3", "m4", "m5"};
    for (std::size_t i = 0; i < 5; ++i)
        if (db::TField* f = field(names[i]))
            s.m[i] = f->AsFloat();
    if (db::TField* f = field("IsVaulted"))
        s.vaulted = f->AsBoolean();
    if (db::TField* f = field("WallSQFT"))
        s.wallSqft = f->AsFloat();
    if (db::TField* f = field("RoofingSquares"))
        s.roofingSquares = f->AsFloat();
    return s;
}

DimensionWording EstimateDimensionWording()
{
    DimensionWording w;
    w.rooms = {{100, "{1} x {2} x {3}", "", "({4} High at {5} )"},
               {101, "{1} x {2} x {3}", "", ""},
               {102, "{1} x {2} x {3}", "", "Opening: {4} x {5}"},
               {103, "{2} x {3} (Sill @ {4})", "{N} @ {2} x {3} (Sill @ {4})", ""},
               {104, "{2} x {3}", "{N} @ {2} x {3}", ""},
               {105, "{1} x {2}", "", ""},
               {106, "{1} x {2} x {3}", "", "", false, false, "{1} x {2}"}};
    w.summaryFirst = "{1} FSF, {2} WSF, {3} CSF";
    w.summarySecond = "{4} LLF, {5} ULF";
    w.shapes = shapes(true, "(");
    w.shapes.push_back({12, "(Opening: {1} x {2} )"});
    return w;
}

DimensionWording ContractorDimensionWording()
{
    DimensionWording w;
    w.rooms = {{100, "{1} x {2} x {3}", "", " - ({4} High At {5} )", true},
               {101, "{1} x {2} x {3}", "", ""},
               {102, "{1} x {2} x {3}", "", "{4} x {5}", false, true},
               {103, "{2} x {3} (Sill Height: {4} )", "{N} @ {2} x {3} (Sill Height: {4} )", ""},
               {104, "{2} x {3}", "{N} @ {2} x {3}", ""},
               {105, "{1} x {2}", "", ""},
               {106, "{1} x {3} x {2}", "", "", false, false, "{1} x {2}"}};
    w.summaryLabels = {" Floor SF", " Wall SF", " Ceiling SF", " Lower LF", " Upper LF"};
    w.summaryListed = true;
    w.shapes = shapes(true, "(");
    return w;
}

DimensionWording WorkOrderDimensionWording()
{
    DimensionWording w = ContractorDimensionWording();
    w.shapes = shapes(false, "{A}{U}(");
    // A door or window cut out of an elevation, so that its deduction shows beside the wall.
    w.shapes.push_back({12, "{A}{U}(Opening: {1} x {2} )"});
    // The shape lines stand in a left-justified cell: padding would push the amounts apart.
    w.amountWidth = 1;
    w.indent = 2;
    w.lineLimit = 80;
    return w;
}

int DimensionLineCount(const SectionMeasures& S, const DimensionWording& W)
{
    if (nothingToShow(S))
        return 0;
    if (S.type == 107)
        return W.summaryListed ? 1 : 2;
    const RoomWording* r = roomOf(W, S.type);
    if (!r)
        return 0;
    return hasSecond(S) && !r->secondJoined && !r->secondAlways && !r->second.empty() ? 2 : 1;
}

std::string AreaDimensionText(const SectionMeasures& S, int LineNo, const DimensionWording& W)
{
    if (nothingToShow(S) || LineNo < 1 || LineNo > 2)
        return {};
    std::array<std::string, 5> a;
    if (S.type == 107) {
        for (std::size_t i = 0; i < 5; ++i)
            a[i] = FormatFixed(S.m[i], 1, 1).substr(0, W.figureLimit);
        if (W.summaryListed) {
            if (LineNo != 1)
                return {};
            std::string out;
            for (std::size_t i = 0; i < 5; ++i)
                if (S.m[i] != 0)
                    out += (out.empty() ? "" : ", ") + a[i] + W.summaryLabels[i];
            return out;
        }
        return fill(LineNo == 1 ? W.summaryFirst : W.summarySecond, a, {});
    }
    const RoomWording* r = roomOf(W, S.type);
    if (!r)
        return {};
    for (std::size_t i = 0; i < 5; ++i)
        a[i] = feetInches(S.m[i], W.figureLimit);
    const std::string count = FormatFixed(S.m[0], 1, 0);
    if (LineNo == 2) {
        if (r->secondJoined)
            return {};
        if (r->secondAlways)
            return fill(r->second, a, count);
        return hasSecond(S) ? fill(r->second, a, count) : std::string();
    }
    const std::string& pattern = S.m[0] > 1 && !r->counted.empty()         ? r->counted
                                 : S.m[2] == 0 && !r->withoutThird.empty() ? r->withoutThird
                                                                           : r->first;
    std::string line = fill(pattern, a, count);
    if (r->secondJoined && hasSecond(S))
        line += fill(r->second, a, count);
    return line;
}

ElevationDimensions ElevationDimensionText(const SectionMeasures& S, bool IsElevation, const DimensionWording& W)
{
    ElevationDimensions out;
    out.value = FormatFixed(IsElevation ? S.wallSqft : S.roofingSquares, W.amountWidth, 2);
    out.unit = IsElevation ? " SF  " : " SQ  ";
    std::array<std::string, 5> a;
    for (std::size_t i = 0; i < 5; ++i)
        a[i] = feetInches(S.m[i], W.figureLimit);
    for (const auto& [type, pattern] : W.shapes)
        if (type == S.type)
            out.shape = fill(pattern, a, {}, out.value, out.unit);
    return out;
}

std::string DimensionLine(const std::string& Text, const DimensionWording& W)
{
    std::string line = std::string(std::size_t(std::max(0, W.indent)), ' ') + Text;
    if (W.lineLimit > 0 && line.size() > W.lineLimit)
        line.resize(W.lineLimit);
    return line;
}

double SquaresWithWaste(double Squares, double WastePercent)
{
    return RoundDecimal((WastePercent / 100 + 1) * Squares, 2);
}

void DimensionTotals::Add(const AreaMeasures& Area)
{
    switch (Area.kind) {
    case 1:
        if (Area.roofingSquares > 0)
            roofingSquares += SquaresWithWaste(Area.roofingSquares, Area.roofingWaste);
        break;
    case 2:
        if (Area.wallSqft > 0)
            exteriorWallSqft += Area.wallSqft;
        break;
    case 3:
        if (Area.floorSqft > 0) {
            floorSqft += Area.floorSqft;
            interiorWallSqft += Area.wallSqft;
            ceilingSqft += Area.ceilingSqft;
            lowerPerimeter += Area.lowerPerimeter;
            upperPerimeter += Area.upperPerimeter;
        }
        break;
    default:
        break;
    }
}

std::vector<DimensionTotalsRow> DimensionTotalsRows(const DimensionTotals& T)
{
    auto f = [](double v) { return FormatFixed(v, 1, 2); };
    std::vector<DimensionTotalsRow> rows = {
        {"Total Floor Square Footage", f(T.floorSqft), " SF "},
        {"Total Floor Square Yardage", f(T.floorSqft / 9), " SY "},
        {"Total Interior Wall Square Footage", f(T.interiorWallSqft), " SF "},
        {"Total Interior Wall Square Yardage", f(T.interiorWallSqft / 9), " SY "},
        {"Total Exterior Wall Square Footage", f(T.exteriorWallSqft), " SF "},
        {"Total Exterior Wall Square Yardage", f(T.exteriorWallSqft / 9), " SY "},
        {"Total Ceiling Square Footage", f(T.ceilingSqft), " SF "},
        {"Total Ceiling Square Yardage", f(T.ceilingSqft / 9), " SY "},
        {"Total Lower Perimeter", f(T.lowerPerimeter), " LF "},
        {"Total Upper Perimeter", f(T.upperPerimeter), " LF "},
    };
    if (T.roofingSquares > 0)
        rows.push_back({"Total Roofing Squares", f(T.roofingSquares), " SQ "});
    return rows;
}

}  // namespace estimateprint
