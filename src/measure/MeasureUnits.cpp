/*
 * Converts lengths between a field's stored units and its display units through one factor table,
 * writes them as text and reads typed text back, throwing text::ConversionError with the user's
 * message on text it cannot read. ParseMeasure walks the upper-cased text once: an optional sign,
 * a number, then a feet mark or blank (feet and inches), an inch mark, "CM" or "M". A text that
 * names a unit may switch the display units through AutoSwitchUnits, which then calls
 * OnUnitsSwitched. The default-measure helpers read a file's lines, keep those of the display's
 * system, and place the box text among them by parsed value.
 */
#include "measure/MeasureUnits.h"

#include "datastore/Misc_Funcs.h"
#include "estimate/TextHelpers.h"
#include "platform/text/NumberText.h"

#include <cmath>
#include <fstream>

namespace measure {

namespace {

constexpr char kFeetMark = '\'';
constexpr char kInchMark = '"';

using U = TRozuvMeasurementUnits;

// Rows: display units; columns: stored units (the order of TRozuvMeasurementUnits).
constexpr double kFactors[4][4] = {
    {1.0, 3.2808, 0.032808, 1.0},
    {0.3048, 1.0, 0.01, 0.3048},
    {30.48, 100.0, 1.0, 30.48},
    {1.0, 3.2808, 0.032808, 1.0},
};

bool isNumberChar(char c) { return (c >= '0' && c <= '9') || c == '.'; }

// Only ASCII letters are changed; cp1252 letters above 127 stay as they are.
std::string upper(std::string_view s)
{
    std::string out(s);
    for (char &c : out)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    return out;
}

// The run of digits and "." at Pos as a number; an empty run is 0.
double readNumber(const std::string &t, std::size_t &Pos)
{
    const std::size_t start = Pos;
    while (Pos < t.size() && isNumberChar(t[Pos]))
        ++Pos;
    // An empty run leaves Pos where it was, so "'6" reads as 0 feet before the feet mark and then
    // 6 inches, 0.5 feet in all.
    if (Pos == start)
        return 0;
    return text::strToFloat(std::string_view(t).substr(start, Pos - start));
}

[[noreturn]] void fail(const std::string &Message) { throw text::ConversionError(Message); }

}  // namespace

// Rows and columns follow the enum order, and muEnglishDecimal shares muEnglish's factors because
// both are feet. Example: 10 stored feet shown in metres is 10 × 0.3048 = 3.048.
double MeasureFactor(TRozuvMeasurementUnits Display, TRozuvMeasurementUnits Stored)
{
    return kFactors[int(Display)][int(Stored)];
}

std::string TMeasureFormat::FormatMeasure(double Value) const
{
    const double v = MeasureFactor(DisplayUnits, StoredUnits) * Value;
    switch (DisplayUnits) {
    case U::muMeters:
        return FormatFixed(v, 0, 2) + " M";
    case U::muCentimeters:
        return FormatFixed(v, 0, 2) + " cm";
    case U::muEnglishDecimal:
        return FormatFixed(v, 0, 2) + "'";
    case U::muEnglish:
        break;
    }
    // Feet and inches each signed would read "-10' -6.00\"", which no one can type back.
    const double a = std::fabs(v);
    // Example: v = -10.5 gives a = 10.5, feet 10 and inches (10.5 - 10) × 12 = 6, so the text is
    // "-10' 6.00\"".
    const double feet = std::trunc(a);
    std::string out = v < 0 ? "-" : "";
    out += FormatFixed(feet, 0, 0) + kFeetMark + ' ' + FormatFixed((a - feet) * 12, 0, 2) + kInchMark;
    // A tiny negative such as -0.0001 rounds to "-0' 0.00\"", and the sign is dropped so that zero
    // reads the same either way.
    return out == "-0' 0.00\"" ? out.substr(1) : out;
}

double TMeasureFormat::ParseMeasure(std::string_view Text)
{
    const std::string t = upper(estimate::TrimBlanks(Text));
    std::size_t i = 0;
    // The calculator hands back negative lengths; without the sign they would read as 0.
    const bool negative = !t.empty() && t[0] == '-';
    if (negative || (!t.empty() && t[0] == '+'))
        ++i;
    const double number = readNumber(t, i);
    const double sign = negative ? -1 : 1;

    // A bare number is taken in display units: "3.5" with metres shown and feet stored gives 3.5 /
    // 3.2808 ≈ 1.067 feet.
    if (i >= t.size())
        return sign * number / MeasureFactor(DisplayUnits, StoredUnits);

    // The metric texts this control writes have a blank before the unit ("3.20 M"): a blank
    // before a unit mark or letter is no feet-inch separator.
    if (t[i] == ' ') {
        std::size_t j = i;
        while (j < t.size() && t[j] == ' ')
            ++j;
        // In "3.20 M" i moves onto the "M". In "12 6" a digit follows the blank, so i stays on the
        // blank and it separates feet from inches.
        if (j < t.size() && (t[j] == 'M' || t[j] == 'C' || t[j] == kInchMark || t[j] == kFeetMark))
            i = j;
    }
    const char unit = t[i];
    if (unit == ' ' || unit == kFeetMark) {
        double inches = 0;
        ++i;
        if (i < t.size()) {
            while (i < t.size() && t[i] == ' ')
                ++i;
            // The calculator writes negative lengths with both parts signed.
            if (negative && i < t.size() && t[i] == '-')
                ++i;
            // "12'" has no inch part, because i then equals the size and this block is skipped;
            // after a separator, anything but a digit or "." fails here.
            if (i >= t.size() || !isNumberChar(t[i]))
                fail("Invalid inch specification");
            inches = readNumber(t, i);
            if (i < t.size() && t[i] != kInchMark)
                fail(std::string(1, t[i]) + " is not a valid inch specifier.");
        }
        // Example: "12' 6\"" is 12 + 6 / 12 = 12.5 feet, divided by the feet-to-stored factor (1
        // when feet are stored). No switch is made while decimal feet are shown, since both are
        // feet.
        const double result = sign * (number + inches / 12) / MeasureFactor(U::muEnglish, StoredUnits);
        if (DisplayUnits != U::muEnglishDecimal)
            AutoSwitchUnits(U::muEnglish);
        return result;
    }
    if (unit == kInchMark) {
        if (i + 1 < t.size())
            fail("C" + t.substr(i) + " is not a value unit spec.");
        // "6\"" gives 6 / 12 = 0.5 feet when feet are stored.
        const double result = sign * number / MeasureFactor(U::muEnglish, StoredUnits) / 12;
        AutoSwitchUnits(U::muEnglish);
        return result;
    }
    if (unit == 'C') {
        // Only "CM" is accepted; a lone "C" or "CX" fails.
        if (i + 1 >= t.size() || t[i + 1] != 'M')
            fail("C" + (i + 1 < t.size() ? std::string(1, t[i + 1]) : std::string()) + " is not a valid unit spec.");
        const double result = sign * number / MeasureFactor(U::muCentimeters, StoredUnits);
        AutoSwitchUnits(U::muCentimeters);
        return result;
    }
    if (unit == 'M') {
        if (i + 1 < t.size())
            fail("C" + t.substr(i) + " is not a value unit spec.");
        const double result = sign * number / MeasureFactor(U::muMeters, StoredUnits);
        AutoSwitchUnits(U::muMeters);
        return result;
    }
    // Any other unit would store 0 over the length the user meant.
    fail(t.substr(i) + " is not a valid unit spec.");
}

// Without AutoDisplayUnits the unit in the text only sets the conversion. OnUnitsSwitched runs
// only on a real change.
void TMeasureFormat::AutoSwitchUnits(TRozuvMeasurementUnits Units)
{
    if (!AutoDisplayUnits || Units == DisplayUnits)
        return;
    DisplayUnits = Units;
    if (OnUnitsSwitched)
        OnUnitsSwitched(Units);
}

TDefaultMeasureKind ClassifyDefaultMeasure(std::string_view Line)
{
    const std::string u = upper(Line);
    if (!u.empty() && u[0] == '#')
        return TDefaultMeasureKind::None;
    auto has = [&](char c) { return u.find(c) != std::string::npos; };
    // Marks are tested first, so "3M 10'" counts as English. "F" is tested last, so "10 FT" is
    // English while "3 CM" is metric.
    if (has(kFeetMark) || has(kInchMark))
        return TDefaultMeasureKind::English;
    if (has('M') || has('C'))
        return TDefaultMeasureKind::Metric;
    if (has('F'))
        return TDefaultMeasureKind::English;
    return TDefaultMeasureKind::None;
}

std::vector<std::string> ReadDefaultMeasures(const std::string &FilePath, TRozuvMeasurementUnits Display)
{
    // Decimal feet use the English lines.
    const TDefaultMeasureKind wanted = Display == U::muMeters || Display == U::muCentimeters
                                           ? TDefaultMeasureKind::Metric
                                           : TDefaultMeasureKind::English;
    std::vector<std::string> out;
    std::ifstream in(FilePath, std::ios::binary);
    std::string line;
    while (in && std::getline(in, line)) {
        // Strips the carriage return that CRLF files leave on each line, so the list entries end
        // clean.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (ClassifyDefaultMeasure(line) == wanted)
            out.push_back(line);
    }
    return out;
}

TDropDownMatch MatchDefaultMeasure(const std::function<double(std::string_view)> &Parse,
                                   std::string_view BoxText, const std::vector<std::string> &Entries)
{
    TDropDownMatch match;
    // A box text the parser cannot read selects and inserts nothing.
    double v = 0;
    try {
        v = Parse(BoxText);
    } catch (const text::ConversionError &) {
        return match;
    }
    int index = -1;
    double difference = 0;
    for (std::size_t n = 0; n < Entries.size(); ++n) {
        double w = 0;
        try {
            w = Parse(Entries[n]);
        } catch (const text::ConversionError &) {
            continue;
        }
        // Keeps the last entry not above the box value (within 9e-8), so on an ascending list
        // index ends on the nearest entry at or below it. Example: entries 10, 12, 15 with box 13
        // leave index 1 and difference -1; box 12 leaves index 1 and difference 0.
        if (w - v < 9e-8) {
            index = int(n);
            difference = w - v;
        }
    }
    // An equal entry is selected; otherwise the text goes just after index, at 2 for box 13 above.
    // With no entry at or below the box value, index stays -1 and difference 0, so nothing is
    // selected or inserted.
    if (std::fabs(difference) < 9e-9) {
        match.selectIndex = index;
    } else if (!estimate::IsBlank(BoxText)) {
        match.insertAt = index + 1;
        match.selectIndex = index + 1;
    }
    return match;
}

}  // namespace measure
