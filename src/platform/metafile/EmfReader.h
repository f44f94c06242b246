// Windows enhanced metafiles (EMF) read into a recorded drawing. The records the application's
// drawings use become report commands in the device pixels of the device the file was made for:
// map modes, window and viewport, world transform, saved states, pens, brushes, fonts, lines,
// shapes, polygons and curves (several outlines of one record or path filled together by the
// polygon fill mode), paths and clip paths, text, device-independent bitmaps with their raster
// operations as on white paper, pattern brushes, palettes and alpha blends. Records of other
// kinds (regions other than a reset, EMF+ comments) are passed over.
//
// Raster operations that combine a bitmap with what is under it are composed in memory with the
// bitmap drawn last at the same place (an icon's mask and picture), over white and over black:
// where the result leaves the paper as it was, the picture is transparent. A pattern brush
// fills as a picture of its tiles clipped to the shape. Text set in Symbol, MT Extra or
// Wingdings (or a symbol character set face named like Symbol) is drawn as the Unicode
// characters its codes stand for (SymbolFonts.h), wide text
// outside cp1252 as UTF-8, and each character where the record's spacing puts it.
//
// Damage is reported, never read past: a record that does not fit the data, a count that does
// not fit its record, a bitmap over the size cap. Thread rule: UI thread (text is measured with
// the report engine's font metric).
#pragma once

#include "platform/metafile/Metafile.h"

#include <QByteArray>
#include <stdexcept>
#include <string>

namespace metafile {

class MetafileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct EmfPicture {
    // Commands in device pixels of the reference device; frame: the picture frame in them.
    Metafile drawing;
    // Of the reference device, from the header (96 when the header gives no size).
    double unitsPerInchX = 96;
    double unitsPerInchY = 96;
    // With EmfReadOptions::stopAtDamage: what ended the reading early, else empty.
    std::string damage;
};

// How pictures replayed onto report pages as page images are read (the rich-text pages and the
// page header template, at a fixed resolution), where they differ from a faithful rendering:
// - font heights count in twentieths of a point before any map mode is set and in the
//   isotropic and anisotropic modes, in screen pixels (96 per inch) in the others; the size
//   in whole points becomes drawing units at unitsPerInch;
// - only a weight of exactly 700 is bold;
// - wide text keeps the low byte of every character;
// - deleting the selected pen gives black, solid, thinnest; the selected brush white, solid;
// - a BITBLT without a source draws its rectangle with the pen and brush for the fifteen
//   standard raster operations and nothing for the others; a STRETCHBLT or STRETCHDIBITS
//   without one fills with the brush, or draws a line in the brush colour when it has no area;
// - the text map mode resets the window and viewport;
// - a text's opaque rectangle is taken as given: a line in the brush colour without area,
//   filled with the background colour in opaque mode only;
// - text and background colours with the high byte set count as black;
// - FILLRGN fills the region's bounds with its brush.
// stopAtDamage keeps what was read before a damaged record and names the damage instead of
// throwing.
// acrossPerDown: how many units across one unit down spans where the drawing is placed
// (Placement::inchesPerUnitY / inchesPerUnitX). Text is laid out for that page: its height
// follows the scale down and its characters advance by the font's own widths there, as under a
// window stretched one way. Page images keep the replay's layout.
struct EmfReadOptions {
    bool pageImageRules = false;
    double unitsPerInch = 600;
    bool stopAtDamage = false;
    double acrossPerDown = 1;
};

// True when the bytes begin with an EMF header.
bool looksLikeEmf(const QByteArray &bytes);

// Throws MetafileError when the bytes are no EMF or a record is damaged.
EmfPicture readEmf(const QByteArray &bytes);
EmfPicture readEmf(const QByteArray &bytes, const EmfReadOptions &options);

}  // namespace metafile
