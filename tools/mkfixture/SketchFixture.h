// Sketch data for tests and the demo: an estimate area whose dimension sections (Roofs.db)
// hold one section of every kind, and a diagram table (Diags.db) holding a converted sketch
// beside diagrams of the earlier diagram editor (enhanced metafiles), one of them damaged.
#pragma once

#include <string>
#include <vector>

#include "Fixture.h"

namespace fixture {

// Roofs.db rows of one area, in drawing order: main body (24 by 16 ft), an open bump-out on
// top with a swing-door bump-out against it (level 3), a sliding-door bump-out on the left, a
// bi-fold-door bump-out on the right, a window and a door in the bottom wall, a wall opening
// in the top wall, a block inside and a row of kind 107. Area and sequence are left out.
std::vector<Record> everySectionKind();

// Keys of the diagram rows below.
inline constexpr int kConvertedDiagram = 1;   // sketch text, marked converted
inline constexpr int kOldDiagram = 2;         // metafile of the earlier editor
inline constexpr int kOldDiagramZoom2 = 3;    // metafile; Scale -6969 but Zoom 2: not marked
inline constexpr int kEmptyOldDiagram = 4;    // unmarked, no drawing
inline constexpr int kDamagedOldDiagram = 5;  // unmarked, bytes no metafile reader can read
// The Scale the old rows hand to a converter.
inline constexpr int kOldDiagramScale = 48;

// An enhanced metafile as the earlier diagram editor stored it: a garage plan 6 by 4 inches
// at 96 pixels per inch: the walls (a rectangle), a door line, a car (an ellipse) and the label
// "GARAGE".
std::string oldDiagramMetafile();
// The sketch text of the converted row: a room outline and its label.
std::string convertedSketchText();

// Diags.db rows with the keys above.
std::vector<Record> diagramRows();

// A small claim holding the area above (area 1 of estimate 1) and the diagram rows; only the
// tables with rows are written.
ClaimDescription sketchClaim();

}  // namespace fixture
