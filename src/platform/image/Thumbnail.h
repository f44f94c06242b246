// Small previews kept with a claim's photos and scans: a Windows bitmap of a fixed width, the
// height in proportion; a picture far taller than wide is fitted into a bounded box instead.
#pragma once

#include "platform/image/ImageLoader.h"

#include <QByteArray>
#include <QImage>

namespace image {

constexpr int kThumbnailWidth = 128;
// The tallest thumbnail, in widths: a strip of a few pixels across would otherwise make one
// hundreds of thousands of pixels tall.
constexpr int kThumbnailMaxAspect = 8;

// `width` pixels wide, height in proportion (at least 1), bilinear filtering, smaller pictures
// scaled up; a picture taller than kThumbnailMaxAspect widths is made that tall instead, its
// width in proportion (at least 1). Transparent parts are laid on white, since a bitmap has
// no transparency.
// Requires: width > 0 and a non-null image.
QImage thumbnail(const QImage &picture, int width = kThumbnailWidth);

// The image as a 24-bit Windows bitmap file.
QByteArray encodeBmp(const QImage &picture);

// The thumbnail of the first page of `data` as a bitmap file: from a JPEG's EXIF preview when
// it can stand for the photo (see exifThumbnail), otherwise decoded.
// Throws image::Error when the data cannot be decoded.
QByteArray bmpThumbnail(const QByteArray &data, int width = kThumbnailWidth, const Limits &limits = {});

}  // namespace image
