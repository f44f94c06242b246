// Drawing a sketch onto a report page: the sketch's objects, in list order, mapped with one
// uniform scale into a square on the current page and drawn with the report's own pens, brushes,
// fonts and text, so that the page holds vector drawing and text rather than a picture.
// UI thread only, like the report engine.
#pragma once

namespace report {
class TBaseReport;
}

namespace sketch {

class TQKDraw;
class TQKDrawSurface;

// Draws the objects of `Sketch` into the square of side min(Width, Height) whose top-left corner
// is (Left, Top), in report inches. With the surface's StretchPrinting on, the drawn objects
// (labels of dimension lines included) with a margin of 25 sketch inches fill the square;
// otherwise the whole canvas of VirtualSize sketch inches does. Objects with a negative
// coordinate are not drawn; nothing is clipped. Coordinates too large to draw are clamped.
// The report's font name, colour, size and rotation, its text background mode, pen and brush are
// as they were on return; the text background colour is left white.
void StretchDrawSketch(const TQKDrawSurface& Sketch, report::TBaseReport& Report, double Left,
                       double Top, double Width, double Height);
// The sketch of a sketch control.
void StretchDrawSketch(const TQKDraw& Sketch, report::TBaseReport& Report, double Left, double Top,
                       double Width, double Height);

}  // namespace sketch
