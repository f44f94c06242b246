// Feeds arbitrary bytes to the picture loader: every page it reports must load or throw
// image::Error, and a loaded page must have the size the caps allow.
#include "platform/image/ImageError.h"
#include "platform/image/ImageLoader.h"

#include <QCoreApplication>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication app(*argc, *argv);   // Qt finds its picture plugins through it
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    image::Limits limits;
    limits.maxSide = 4096;
    limits.maxPixels = 4 << 20;
    int pages = 0;
    try {
        pages = image::pageCount(bytes, limits);
    } catch (const image::Error &) {
        return 0;
    }
    for (int page = 0; page < pages && page < 4; ++page) {
        try {
            const QImage img = image::load(bytes, page, limits);
            if (img.isNull() || img.width() > limits.maxSide || img.height() > limits.maxSide)
                std::abort();
        } catch (const image::Error &) {
        }
    }
    return 0;
}
