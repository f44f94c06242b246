// Lengths as the measurement screens show and read them: a stored length (in the field's
// units) converted to display units and written as feet and inches ("12' 6.00\""), decimal
// feet, metres or centimetres, and typed text read back into the stored units. No widgets:
// the linear-measure edit (XXMeasureDBEdit.h) shows these texts.
//
// The feet-to-metre factor here is 3.2808 feet per metre, not 3.28084, so a value converted
// back and forth drifts in the last digits; stored lengths were written with it. The length
// calculator (CalcLMState.h) uses 0.3048 metres per foot instead. Texts are cp1252.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace measure {

enum class TRozuvMeasurementUnits { muEnglish, muMeters, muCentimeters, muEnglishDecimal };

// Display value = stored value x MeasureFactor(display, stored).
double MeasureFactor(TRozuvMeasurementUnits Display, TRozuvMeasurementUnits Stored);

// The formatting and reading of one control's lengths. Reading a text with a unit may switch
// the display units (AutoDisplayUnits); OnUnitsSwitched is then told.
class TMeasureFormat {
public:
    TRozuvMeasurementUnits DisplayUnits = TRozuvMeasurementUnits::muEnglish;
    TRozuvMeasurementUnits StoredUnits = TRozuvMeasurementUnits::muEnglish;
    bool AutoDisplayUnits = false;
    std::function<void(TRozuvMeasurementUnits)> OnUnitsSwitched;

    // The stored value in display units, two decimals: "10' 6.00\"", "10.50'", "3.20 M",
    // "320.04 cm". A negative English length carries its sign once: "-10' 6.00\"".
    std::string FormatMeasure(double Value) const;

    // The stored value of a typed length ("12' 6\"", "12 6", "6\"", "3.5M", "350CM", "12"),
    // blanks around and letter case ignored, a leading "-" negating the whole length.
    // Throws text::ConversionError with the message the user is shown; reads no partial value.
    double ParseMeasure(std::string_view Text);

private:
    void AutoSwitchUnits(TRozuvMeasurementUnits Units);
};

// What a line of the default-measures file lists.
enum class TDefaultMeasureKind { None, English, Metric };
// "#..." is a comment; a feet or inch mark makes a line English, then "M" or "C" metric, then
// "F" English; any other line lists nothing.
TDefaultMeasureKind ClassifyDefaultMeasure(std::string_view Line);
// The lines of the file that the display units list, in file order. An unreadable file lists
// what was read before the failure (nothing when it cannot be opened).
std::vector<std::string> ReadDefaultMeasures(const std::string &FilePath, TRozuvMeasurementUnits Display);

// What opening the list does with the box text: select an entry equal to it, or put the text
// into the list after the last entry below it (on a list sorted ascending: in order).
struct TDropDownMatch {
    int selectIndex = -1;   // -1: none
    int insertAt = -1;      // -1: nothing inserted; else the index the text takes
};
// Parse reads a text as a stored value; texts it cannot read take no part.
TDropDownMatch MatchDefaultMeasure(const std::function<double(std::string_view)> &Parse,
                                   std::string_view BoxText, const std::vector<std::string> &Entries);

}  // namespace measure
