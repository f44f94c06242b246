// JPEG 2000 through OpenJPEG, read from memory.
#include "platform/image/ImageError.h"
#include "platform/image/ImageLoader_p.h"

#include <openjpeg.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace image::detail {
namespace {

using Kind = Error::Kind;

struct Source {
    const unsigned char *data;
    OPJ_SIZE_T size;
    OPJ_SIZE_T pos;
};

OPJ_SIZE_T readFrom(void *buffer, OPJ_SIZE_T bytes, void *user)
{
    auto *s = static_cast<Source *>(user);
    if (s->pos >= s->size)
        return OPJ_SIZE_T(-1);
    const OPJ_SIZE_T n = std::min(bytes, s->size - s->pos);
    std::memcpy(buffer, s->data + s->pos, n);
    s->pos += n;
    return n;
}

OPJ_OFF_T skipIn(OPJ_OFF_T bytes, void *user)
{
    auto *s = static_cast<Source *>(user);
    if (bytes < 0) {
        const OPJ_SIZE_T back = std::min(OPJ_SIZE_T(-bytes), s->pos);
        s->pos -= back;
        return -OPJ_OFF_T(back);
    }
    const OPJ_SIZE_T forward = std::min(OPJ_SIZE_T(bytes), s->size - s->pos);
    s->pos += forward;
    return OPJ_OFF_T(forward);
}

OPJ_BOOL seekTo(OPJ_OFF_T offset, void *user)
{
    auto *s = static_cast<Source *>(user);
    if (offset < 0 || OPJ_SIZE_T(offset) > s->size)
        return OPJ_FALSE;
    s->pos = OPJ_SIZE_T(offset);
    return OPJ_TRUE;
}

void keepFirstError(const char *message, void *user)
{
    auto *first = static_cast<QString *>(user);
    if (first->isEmpty())
        *first = QString::fromUtf8(message).trimmed();
}

void ignore(const char *, void *) {}

struct CodecFree { void operator()(opj_codec_t *c) const { opj_destroy_codec(c); } };
struct StreamFree { void operator()(opj_stream_t *s) const { opj_stream_destroy(s); } };
struct ImageFree { void operator()(opj_image_t *i) const { opj_image_destroy(i); } };

// One sample scaled to 8 bits.
inline int sample8(const opj_image_comp_t &c, int x, int y)
{
    const OPJ_UINT32 cx = std::min<OPJ_UINT32>(OPJ_UINT32(x) / std::max<OPJ_UINT32>(c.dx, 1), c.w - 1);
    const OPJ_UINT32 cy = std::min<OPJ_UINT32>(OPJ_UINT32(y) / std::max<OPJ_UINT32>(c.dy, 1), c.h - 1);
    std::int64_t v = c.data[std::size_t(cy) * c.w + cx];
    if (c.sgnd)
        v += std::int64_t(1) << (c.prec - 1);
    if (c.prec > 8)
        v >>= (c.prec - 8);
    else if (c.prec < 8)
        v = v * 255 / ((std::int64_t(1) << c.prec) - 1);
    return int(std::clamp<std::int64_t>(v, 0, 255));
}

QImage toQImage(const opj_image_t &img, const QString &source)
{
    const int width = int(img.x1 - img.x0);
    const int height = int(img.y1 - img.y0);
    const OPJ_UINT32 n = img.numcomps;
    for (OPJ_UINT32 i = 0; i < n; ++i) {
        const opj_image_comp_t &c = img.comps[i];
        if (!c.data || c.w == 0 || c.h == 0 || c.prec < 1 || c.prec > 31)
            throw Error(Kind::Damaged, source, -1, QStringLiteral("damaged JPEG 2000 picture: bad component %1").arg(i));
    }
    const bool colour = n >= 3;
    const bool alpha = (colour && n >= 4) || (!colour && n == 2);
    const bool ycc = colour && img.color_space == OPJ_CLRSPC_SYCC;

    QImage out(width, height, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (out.isNull())
        throw Error(Kind::TooLarge, source, -1, QStringLiteral("not enough memory for the picture"));
    for (int y = 0; y < height; ++y) {
        auto *line = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < width; ++x) {
            int r, g, b;
            if (colour) {
                r = sample8(img.comps[0], x, y);
                g = sample8(img.comps[1], x, y);
                b = sample8(img.comps[2], x, y);
                if (ycc) {
                    const double Y = r, cb = g - 128.0, cr = b - 128.0;
                    r = std::clamp(int(Y + 1.402 * cr + 0.5), 0, 255);
                    g = std::clamp(int(Y - 0.344136 * cb - 0.714136 * cr + 0.5), 0, 255);
                    b = std::clamp(int(Y + 1.772 * cb + 0.5), 0, 255);
                }
            } else {
                r = g = b = sample8(img.comps[0], x, y);
            }
            const int a = alpha ? sample8(img.comps[colour ? 3 : 1], x, y) : 255;
            line[x] = qRgba(r, g, b, a);
        }
    }
    return out;
}

}  // namespace

QImage loadJpeg2000(const QByteArray &data, bool codestream, const Limits &limits, const QString &source)
{
    Source src{reinterpret_cast<const unsigned char *>(data.constData()), OPJ_SIZE_T(data.size()), 0};
    std::unique_ptr<opj_stream_t, StreamFree> stream(opj_stream_create(1 << 16, OPJ_TRUE));
    std::unique_ptr<opj_codec_t, CodecFree> codec(opj_create_decompress(codestream ? OPJ_CODEC_J2K : OPJ_CODEC_JP2));
    if (!stream || !codec)
        throw Error(Kind::TooLarge, source, -1, QStringLiteral("not enough memory for the JPEG 2000 decoder"));
    opj_stream_set_user_data(stream.get(), &src, nullptr);
    opj_stream_set_user_data_length(stream.get(), src.size);
    opj_stream_set_read_function(stream.get(), readFrom);
    opj_stream_set_skip_function(stream.get(), skipIn);
    opj_stream_set_seek_function(stream.get(), seekTo);

    QString firstError;
    opj_set_error_handler(codec.get(), keepFirstError, &firstError);
    opj_set_warning_handler(codec.get(), ignore, nullptr);
    opj_set_info_handler(codec.get(), ignore, nullptr);

    opj_dparameters_t parameters;
    opj_set_default_decoder_parameters(&parameters);
    if (!opj_setup_decoder(codec.get(), &parameters))
        throw Error(Kind::Damaged, source, -1, QStringLiteral("cannot set up the JPEG 2000 decoder"));
    // A cut-off stream is damage, not a blurrier picture.
    opj_decoder_set_strict_mode(codec.get(), OPJ_TRUE);

    const auto damaged = [&](const char *what) {
        return Error(Kind::Damaged, source, -1,
                     QStringLiteral("damaged JPEG 2000 picture: %1").arg(firstError.isEmpty() ? QString::fromUtf8(what) : firstError));
    };

    opj_image_t *raw = nullptr;
    if (!opj_read_header(stream.get(), codec.get(), &raw)) {
        opj_image_destroy(raw);
        throw damaged("unreadable header");
    }
    std::unique_ptr<opj_image_t, ImageFree> img(raw);
    if (img->x1 <= img->x0 || img->y1 <= img->y0)
        throw damaged("the picture has no size");
    checkSize(std::int64_t(img->x1) - img->x0, std::int64_t(img->y1) - img->y0, limits, source, -1);
    if (img->numcomps < 1 || img->numcomps > 16)
        throw Error(Kind::Unsupported, source, -1,
                    QStringLiteral("JPEG 2000 pictures with %1 components are not supported").arg(img->numcomps));

    if (!opj_decode(codec.get(), stream.get(), img.get()) || !opj_end_decompress(codec.get(), stream.get()))
        throw damaged("cannot decode the picture data");
    return toQImage(*img, source);
}

}  // namespace image::detail
