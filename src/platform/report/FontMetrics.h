// The one text metric every output lays out with: advances of a font measured once at a large
// unhinted pixel size and scaled linearly, so a line measures the same in the preview, the PDF
// and on paper. Kerning is off here and in paintPage() for the same reason.
//
// Font names are cp1252; "Arial", "Times New Roman" and "Courier New" resolve to the
// metric-compatible Liberation families. Thread rule: UI thread only (Qt font database).
#pragma once

#include "platform/report/PageModel.h"

#include <QFont>
#include <array>
#include <string_view>

namespace report {

class FontMetrics {
public:
    static double textWidthIn(const FontSpec &font, std::string_view cp1252);
    // The advance of each cp1252 byte in inches, for measuring text a character at a time.
    static std::array<double, 256> advancesIn(const FontSpec &font);
    // The advance of any character in inches, as the page draws it: where the face lacks the
    // character, the face that fills in for it.
    static double charAdvanceIn(const FontSpec &font, char32_t c);
    static double ascentIn(const FontSpec &font);
    static double descentIn(const FontSpec &font);
    // Ascent, descent and the font's own leading: the line height of a font-sized line.
    static double lineSpacingIn(const FontSpec &font);

    // The QFont a painter draws `font` with, sized in points for the painter's device.
    static QFont qfont(const FontSpec &font);
    // The installed family a cp1252 font name is drawn with.
    static QString resolveFamily(std::string_view name);
    // A face name that is a bold face of its family ("Times Bold"): drawn bold whatever the
    // font's bold flag says.
    static bool impliesBold(std::string_view name);
};

}  // namespace report
