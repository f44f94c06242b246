#include "platform/image/Thumbnail.h"

#include "platform/image/Exif.h"
#include "platform/image/ImageError.h"

#include <QBuffer>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace image {

QImage thumbnail(const QImage &picture, int width)
{
    const double maxHeight = double(width) * kThumbnailMaxAspect;
    double scale = double(width) / picture.width();
    if (picture.height() * scale > maxHeight)
        scale = maxHeight / picture.height();
    const QSize size(std::max(1, int(std::lround(picture.width() * scale))),
                     std::max(1, int(std::lround(picture.height() * scale))));
    QImage scaled = picture.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QImage flat(scaled.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    QPainter painter(&flat);
    painter.drawImage(0, 0, scaled);
    painter.end();
    return flat;
}

QByteArray encodeBmp(const QImage &picture)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!picture.convertToFormat(QImage::Format_RGB888).save(&buffer, "BMP"))
        throw Error(Error::Kind::Io, {}, -1, QStringLiteral("cannot encode the bitmap"));
    return bytes;
}

QByteArray bmpThumbnail(const QByteArray &data, int width, const Limits &limits)
{
    // A camera's own preview, when it stands for the photo, saves decoding megapixels (as file
    // managers do); a 160 x 120 preview turned upright is 120 wide, and growing that by a few
    // percent costs the thumbnail no visible quality. Otherwise twice the width keeps the
    // smooth scaling's quality while the decoder skips most pixels.
    if (detectFormat(data) == Format::Jpeg) {
        const QImage preview = exifThumbnail(data, width * 15 / 16, limits);
        if (!preview.isNull())
            return encodeBmp(thumbnail(preview, width));
    }
    return encodeBmp(thumbnail(loadAtLeast(data, 2 * width, limits), width));
}

}  // namespace image
