#include "platform/image/ImageError.h"
#include "platform/image/ImageLoader_p.h"

namespace image {

int bitsPerSample(const QByteArray &data, int page, const Limits &limits)
{
    const Format format = detectFormat(data);
    if (format == Format::Unknown)
        throw Error(Error::Kind::Unsupported, {}, -1, QStringLiteral("not a picture format we read"));
    if (format == Format::Tiff)
        return detail::tiffBitsPerSample(data, page, limits, {});
    if (page != 0)
        throw Error(Error::Kind::NoSuchPage, {}, page, QStringLiteral("the picture has only one page"));
    const auto byteAt = [&](int i) { return i < data.size() ? int(static_cast<unsigned char>(data[i])) : -1; };
    if (format == Format::Png) {
        // IHDR: the bit depth follows the signature, chunk header, width and height.
        const int depth = byteAt(24);
        if (depth < 0)
            throw Error(Error::Kind::Damaged, {}, -1, QStringLiteral("damaged PNG header"));
        return depth;
    }
    if (format == Format::Bmp) {
        const int bitCount = byteAt(28);
        if (bitCount < 0)
            throw Error(Error::Kind::Damaged, {}, -1, QStringLiteral("damaged BMP header"));
        return bitCount == 1 || bitCount == 4 ? bitCount : 8;
    }
    return 8;
}

}  // namespace image
