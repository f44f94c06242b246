// A recorded drawing: the report engine's page commands (PageModel.h), kept in the drawing's
// own units instead of inches, to be replayed later onto a report page at a chosen place and
// scale. Floor shapes, header templates and rich-text pages are made this way: drawn once on a
// canvas of device pixels (MetafileCanvas), placed on the page by the print that wants them.
//
// In a Metafile every length is in drawing units: point coordinates, pen widths (PenSpec::widthIn
// holds units) and font sizes (FontSpec::sizePt holds the em height in units). Replaying turns
// them all into inches and points with one Placement.
#pragma once

#include "platform/report/PageModel.h"

#include <QRectF>
#include <vector>

namespace report {
class TBaseReport;
}

namespace metafile {

struct Metafile {
    // The drawing's extent in its units, as the canvas that made it was sized (may be empty).
    QRectF frame;
    std::vector<report::Command> commands;

    bool empty() const { return commands.empty(); }
    bool operator==(const Metafile &) const = default;
};

// Where a drawing lands: a unit point (u, v) goes to the page point
// (originXIn + u * inchesPerUnitX, originYIn + v * inchesPerUnitY).
struct Placement {
    double originXIn = 0;
    double originYIn = 0;
    double inchesPerUnitX = 1;
    double inchesPerUnitY = 1;

    // Units of a device with the given resolution, unit (0, 0) at the given page point.
    static Placement atResolution(double unitsPerInchX, double unitsPerInchY, double originXIn, double originYIn);
    // `units` (a rectangle of the drawing) stretched over `inches` (a rectangle of the page); with
    // keepAspect one scale serves both axes (the smaller) and the drawing keeps to the top left.
    // An empty `units` rectangle gives scale 1 at the rectangle's top left.
    static Placement into(const QRectF &units, const QRectF &inches, bool keepAspect);

    report::PointIn map(report::PointIn p) const
    {
        return {originXIn + p.x * inchesPerUnitX, originYIn + p.y * inchesPerUnitY};
    }
};

// The drawing's commands with every length converted by `placement`: coordinates and pen widths
// to inches, font sizes to points. A pen one unit wide or less becomes the thinnest line the
// device draws (width 0), as a one-pixel pen is on the device the drawing was made for.
std::vector<report::Command> placedCommands(const Metafile &drawing, const Placement &placement);

// Draws the drawing onto the report's current page through its drawing calls. The report's font,
// pen, brush, text background mode and print position are as before afterwards; a clip the
// drawing set is removed at its end. The text background colour is left as the drawing last set
// it (the report keeps no way to read it back). Tab characters in texts are drawn as blanks, so
// a recorded text never moves the report's tab cursor.
void replay(const Metafile &drawing, const Placement &placement, report::TBaseReport &report);

}  // namespace metafile
