// Windows metafiles (WMF: the 16-bit format in which word processors and the rich-edit control
// keep pictures, and old drawings were stored) read into a recorded drawing. Each record becomes
// its enhanced-metafile counterpart and the EMF reader plays them: one replay for both formats,
// with the same pens, brushes, fonts, shapes, paths, clipping, raster operations and bitmaps.
//
// The picture is played as a program plays it into a rectangle: the viewport is the picture
// itself, so the metafile's window (its own SETWINDOWORG and SETWINDOWEXT, or the bounding box of
// a placeable header) is what fills it; a window of one unit is a placeholder and is passed over.
// Viewport records in the file are passed over, except SCALEVIEWPORTEXT, which scales the
// picture's viewport as the writer scaled its own. Regions, device-dependent bitmaps other than
// monochrome and 24-bit ones, and pattern brushes of device-dependent bitmaps (CREATEPATTERNBRUSH)
// are not read (an object of those kinds keeps its place in the object table so later indexes
// stay right).
//
// Damage is reported, never read past, as in the EMF reader. Thread rule: UI thread.
#pragma once

#include "platform/metafile/EmfReader.h"

#include <QByteArray>

namespace metafile {

// True when the bytes begin with a WMF header, placeable or not.
bool looksLikeWmf(const QByteArray &bytes);

// `drawing` in the units of the picture's first window (or placeable bounding box), its frame
// that window from (0, 0); unitsPerInch from the placeable header, else 96. Throws
// MetafileError when the bytes are no WMF or a record is damaged (with options.stopAtDamage:
// keeps what came before and names the damage).
EmfPicture readWmf(const QByteArray &bytes, const EmfReadOptions &options = {});

}  // namespace metafile
