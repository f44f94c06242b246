// The per-line value callback of the form fill: asked once for every input line of every
// dynamic item of a form, with the line's field name, the form's description and the item's
// values. Texts are cp1252.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

class QFont;

namespace forms {

// Line n of an item is told by bit (n mod 32) of its masks: Integers[2] (Integer3) the lines the
// user edited, Integers[0] (Integer1) the lines the callback resolved.
using TFormIntegers = std::array<std::int32_t, 3>;
using TFormLogicals = std::array<bool, 3>;
using TFormReals = std::array<double, 3>;

// FieldName: the first argument of the line's input call; LineIndex: the line from 0. Value is
// the line's new text; PValue, empty on entry, holds a composed block instead and then takes
// precedence over Value. Resolved says whether the callee supplied the line. A plain routine.
using TFormFillCallback = void (*)(const std::string &FieldName, const std::string &Description, int LineIndex,
                                   std::string &Value, std::optional<std::string> &PValue, bool &Resolved,
                                   TFormIntegers &Integers, TFormLogicals &Logicals, TFormReals &Reals,
                                   QFont &Font);

}  // namespace forms
