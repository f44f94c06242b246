// The floor outline of one estimate area, built from the area's dimension sections (rows of the
// claim's roofs.db, lengths in feet) and drawn into a pixel rectangle of a recording canvas,
// scaled to fit. One section is the main body, a rectangle; every other section lies against a
// side of the main body, or of its parent section, and is drawn as the symbol of its kind.
// The estimate prints replay the recorded drawing on the page.
#pragma once

#include "platform/metafile/MetafileCanvas.h"

#include <string>
#include <vector>

namespace db {
class TTable;
}

namespace sketch {

// Section kinds (SectionType).
inline constexpr int kMainBody = 100;
inline constexpr int kOpenBumpOut = 101;
inline constexpr int kDoorBumpOut = 102;
inline constexpr int kWindow = 103;
inline constexpr int kDoor = 104;
inline constexpr int kWallOpening = 105;
inline constexpr int kBlock = 106;

// The fields of one roofs.db row that the drawing reads.
struct AreaSection {
    int SectionType = 0;
    int quadrant = 0;   // side it lies against: 0 top, 1 left, 2 right, 3 bottom
    int level = 2;      // 3: against the latest level-2 section before it
    double offset = 0;  // feet along the side from its left (top and bottom) or top end
    double M1 = 0, M2 = 0, M3 = 0, M4 = 0, M5 = 0;
    int sequence = 0;
    int hinged = 0;
    int swings = 0;
    int DoorType = 0;   // kind 102: 0 swing, 1 sliding, 2 bi-fold
};

// The sections of the open table's rows, from its first row in its current order (the caller
// opens roofs.db on its "ByOrder" index, the order a level-3 row's parent is found by, and
// filters it on the area). Null fields read as 0; a field the table lacks reads as 0 too.
// Throws what the table's reading throws.
std::vector<AreaSection> ReadAreaSections(db::TTable &roofs);

// Draws `sections` into the rectangle (Left, Top, Width, Height) of `Canvas`, in device pixels of
// a device with XDpi by YDpi pixels per inch. HighlightSeq: the sequence drawn in red when
// ColorBySection (-1: none). Fill: fill the rectangle with the canvas's brush first.
// The canvas's pen is left as the last section set it; its brush is as it was.
void DrawAreaShape(const std::vector<AreaSection> &sections, int HighlightSeq, metafile::MetafileCanvas &Canvas,
                   int Left, int Top, int Width, int Height, int XDpi, int YDpi, int PenWidth, bool Fill,
                   bool ColorBySection);

// The same, reading the sections of AreaID from roofs.db of the folder DatabaseName (an alias
// or a folder). Opening, index and closing are guarded: a failure shows its box and ends the
// call with the silent database error. Nothing is drawn, not even the fill, when the table
// cannot be opened.
void DrawAreaShape(const std::string &DatabaseName, int AreaID, int HighlightSeq, metafile::MetafileCanvas &Canvas,
                   int Left, int Top, int Width, int Height, int XDpi, int YDpi, int PenWidth, bool Fill,
                   bool ColorBySection);

// The pen colour of a section kind when drawing by section (Windows colour values).
metafile::ColorRef SectionColor(int SectionType);

}  // namespace sketch
