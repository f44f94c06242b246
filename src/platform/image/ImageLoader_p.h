// Decoders behind ImageLoader; each throws image::Error with the given source and page.
#pragma once

#include "platform/image/ImageLoader.h"

namespace image::detail {

void checkSize(std::int64_t width, std::int64_t height, const Limits &limits, const QString &source, int page);

// A bitmap of 16 or 32 bits a pixel, whatever its masks and header; null for the bitmaps Qt
// reads, which bmpForQt gives in a header Qt knows.
QImage loadMaskedBmp(const QByteArray &data, const Limits &limits, const QString &source);
QByteArray bmpForQt(const QByteArray &data);

QImage loadJpeg2000(const QByteArray &data, bool codestream, const Limits &limits, const QString &source);

int tiffPageCount(const QByteArray &data, const Limits &limits, const QString &source);
int tiffBitsPerSample(const QByteArray &data, int page, const Limits &limits, const QString &source);
QImage loadTiff(const QByteArray &data, int page, const Limits &limits, const QString &source);

}  // namespace image::detail
