// Windows enhanced metafiles (EMF) read into a recorded drawing. The records the application's
// drawings use become report commands in the device pixels of the device the file was made for:
// map modes, window and viewport, world transform, saved states, pens, brushes, fonts, lines,
// shapes, polygons and curves, paths, text and device-independent bitmaps. Records of other
// kinds (palettes, regions other than a reset, EMF+ comments) are passed over.
//
// Damage is reported, never read past: a record that does not fit the data, a count that does
// not fit its record, a bitmap over the size cap. Thread rule: UI thread (text is measured with
// the report engine's font metric).
#pragma once

#include "platform/metafile/Metafile.h"

#include <QByteArray>
#include <stdexcept>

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
};

// True when the bytes begin with an EMF header.
bool looksLikeEmf(const QByteArray &bytes);

// Throws MetafileError when the bytes are no EMF or a record is damaged.
EmfPicture readEmf(const QByteArray &bytes);

}  // namespace metafile
