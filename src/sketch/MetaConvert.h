// Diagrams of the earlier diagram editor: rows of the claim's DIAGS.DB whose DiagramBlob holds
// a metafile instead of sketch text. The row's marker tells the two apart; the outside library
// "metaconvert.dll" turns an old diagram into sketch text. That library is loaded on demand
// from the program folder only (platform/plugin) and may well be missing.
//
// A conversion that cannot be made, fails, or yields no sketch text changes nothing: the caller
// keeps the stored metafile and leaves the row unmarked, so a later attempt (with a converter
// installed) can still succeed and the print can show the old drawing meanwhile.
// UI thread only.
#pragma once

#include <optional>
#include <string>

namespace db {
class TTable;
}

namespace sketch {

// Scale of a row whose blob holds sketch text; PicX, PicY and Zoom are then 1.
inline constexpr int kSketchMarkerScale = -6969;

// The current row of the diagram table holds sketch text: Scale -6969 and PicX, PicY and Zoom
// all 1. Every other row holds an old diagram.
bool HasSketchMarker(db::TTable &Diagrams);
// Writes the marker, with FontSize "3" and FontColor "2", into the row being edited.
void WriteSketchMarker(db::TTable &Diagrams);

// Loads "metaconvert.dll" from the program folder, calls its CONVERT_META_TO_INI with the two
// file names (native paths, zero-terminated) and the scale, and unloads it again. True exactly
// when the export returned 1; false when the library or its export is missing.
bool ConvertMetaToIni(const std::string &SourceFile, const std::string &TargetFile, int Scale);

// The old diagram `metafile` converted to sketch text by way of two temporary files (deleted
// afterwards), or nothing when the converter is missing, fails, or writes no sketch text (a
// text without a "[Canvas]" section).
std::optional<std::string> ConvertOldDiagram(const std::string &metafile, int Scale);

}  // namespace sketch
