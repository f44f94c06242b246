// JPEG photos as cameras write them: an EXIF block after the start marker holding the
// orientation tag and a small JPEG preview.
#pragma once

#include <QByteArray>
#include <QImage>

namespace fixture {

// `jpeg` with an EXIF block inserted that holds `preview` (encoded as JPEG) and the
// orientation tag, of TIFF type `orientationType` (3 SHORT as the standard has it; writers also
// use 1 BYTE, 4 LONG and the signed 6, 8 and 9). Big-endian TIFF data when `motorola`, as some
// makers write it.
QByteArray withExifPreview(const QByteArray &jpeg, const QImage &preview, int orientation = 1,
                           bool motorola = false, unsigned orientationType = 3);

// The preview a camera makes: the picture scaled to 160 pixels wide.
QImage cameraPreview(const QImage &picture);

}  // namespace fixture
