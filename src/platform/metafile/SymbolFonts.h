// The faces whose codes stand for symbols instead of letters: text set in them is drawn as the
// Unicode characters the codes show, in a face that has those characters.
#pragma once

#include <string>
#include <string_view>

namespace metafile {

enum class SymbolFace { None, Symbol, MtExtra, Wingdings };

// Which symbol face a face (name in cp1252, character set of the font) is: Symbol, MT Extra and
// Wingdings by name; a face in the symbol character set (2) whose name holds "Symbol", as
// equation editors name theirs, reads as Symbol.
SymbolFace symbolFace(std::string_view face, int charset);

// The character a code (0 to 255, or the same in the private area at 0xF000 where wide text
// puts it) of the face stands for; a code the face leaves empty gives a blank.
char32_t symbolCharacter(SymbolFace face, char32_t code);

// The face the characters are drawn in.
inline constexpr const char *kSymbolDrawingFace = "Symbola";

}  // namespace metafile
