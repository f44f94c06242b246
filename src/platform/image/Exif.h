// The small preview a camera stores in a JPEG photo's EXIF block (usually 160 x 120), for
// thumbnails that need not decode the whole photo.
#pragma once

#include "platform/image/ImageLoader.h"

#include <QByteArray>
#include <QImage>

namespace image {

// The EXIF preview of `jpeg`, turned upright by the photo's orientation tag as the loader turns
// the photo, when it can stand for the photo: at least `minWidth` wide and of the photo's
// proportions (a cropped or turned photo keeps the camera's old preview). A null image
// otherwise: no EXIF block, no preview, or any damage in either; never throws. A photo larger
// than `limits` allows gives a null image too, so that it fails where it is decoded.
QImage exifThumbnail(const QByteArray &jpeg, int minWidth, const Limits &limits = {});

// The orientation tag (1 to 8) of a JPEG photo's EXIF block, whatever integer type holds it; 1
// when there is none or it is damaged.
int exifOrientation(const QByteArray &jpeg);
// `picture` as stored, turned upright as orientation tag `orientation` says.
QImage oriented(const QImage &picture, int orientation);

}  // namespace image
