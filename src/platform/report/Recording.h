// The recording back end: a page as a readable list of what it draws, each item with the state
// it is drawn in, so tests assert texts, positions, fonts and boxes instead of pixels.
#pragma once

#include "platform/report/PageModel.h"

#include <string>
#include <vector>

namespace report {

struct Recorded {
    enum class Kind { Text, Line, Rectangle, RoundRect, Ellipse, Arc, Chord, Pie, FillRect, Polygon, Polyline, Image, Clip };
    Kind kind = Kind::Text;
    // Text: (x, y) its baseline start, x2 its end (x + width). Shapes and images: the box or
    // line ends. Polygons and clips: the bounds of their points.
    double x = 0, y = 0, x2 = 0, y2 = 0;
    std::string text;   // cp1252
    std::string utf8Text;   // the same text in UTF-8, letters cp1252 lacks included
    FontSpec font;
    PenSpec pen;
    BrushSpec brush;
    bool opaqueText = false;
    // Polygons and polylines: every outline's points one after another, and their counts.
    std::vector<PointIn> points;
    std::vector<std::size_t> outlineSizes;
    cmd::FillRule fill = cmd::FillRule::Alternate;

    // One line: `text 0.500 1.234 "ABC" Arial 10 B`, `line 0.500 1.000 8.000 1.000 w0.000`,
    // `rect 0.5 ... brush=solid:#eeeeee`; a polygon of several outlines adds `outlines=N`, one
    // filled by the winding rule `winding`. Coordinates to three decimals.
    std::string describe() const;
};

std::vector<Recorded> recordPage(const Page &page);
// Every item of the page described, one per line.
std::string describePage(const Page &page);
// Just the texts, in drawing order.
std::vector<Recorded> recordedTexts(const Page &page);

}  // namespace report
