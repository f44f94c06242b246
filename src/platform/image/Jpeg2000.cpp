// JPEG 2000 through OpenJPEG, read from memory.
#include "platform/image/ImageError.h"
#include "platform/image/ImageLoader_p.h"

#include <openjpeg.h>

#include <QColorSpace>
#include <QThread>

#include <algorithm>
#include <cmath>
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

// One sample scaled to 8 bits; x and y are on the image's reference grid, where a
// subsampled component has one sample for every dx x dy points.
inline int sample8(const opj_image_comp_t &c, OPJ_UINT32 x, OPJ_UINT32 y)
{
    const auto index = [](OPJ_UINT32 at, OPJ_UINT32 step, OPJ_UINT32 origin, OPJ_UINT32 count) {
        const OPJ_UINT32 i = at / std::max<OPJ_UINT32>(step, 1);
        return std::min(i > origin ? i - origin : 0, count - 1);
    };
    std::int64_t v = c.data[std::size_t(index(y, c.dy, c.y0, c.h)) * c.w + index(x, c.dx, c.x0, c.w)];
    if (c.sgnd)
        v += std::int64_t(1) << (c.prec - 1);
    if (c.prec > 8)
        v >>= (c.prec - 8);
    else if (c.prec < 8)
        v = v * 255 / ((std::int64_t(1) << c.prec) - 1);
    return int(std::clamp<std::int64_t>(v, 0, 255));
}

int to8(double v) { return std::clamp(int(v + 0.5), 0, 255); }

// The colour model of the first three (or four) components.
enum class Model { Grey, Rgb, Sycc, Esycc, Cmyk, Lab };

// CIELab as the colour box gives it: the range and offset of each component, or the defaults
// of the standard (L 0..100; a over 170, b over 200, around set offsets), under D50.
struct LabScale {
    double min[3];
    double range[3];
};

LabScale labScale(const opj_image_t &img)
{
    std::uint32_t box[9] = {};
    std::memcpy(box, img.icc_profile_buf, sizeof box);
    const bool defaults = box[1] == 0x44454600;   // "DEF": no ranges were stored
    LabScale s{};
    for (int i = 0; i < 3; ++i) {
        const double top = double((std::uint64_t(1) << img.comps[i].prec) - 1);
        double range = box[2 + 2 * i], offset = box[3 + 2 * i];
        if (defaults) {
            const OPJ_UINT32 prec = img.comps[i].prec;
            range = i == 0 ? 100 : i == 1 ? 170 : 200;
            offset = i == 0 ? 0 : i == 1 ? double(1u << (prec - 1)) : double((1u << (prec - 2)) + (1u << (prec - 3)));
        }
        s.min[i] = -range * offset / top;
        s.range[i] = range;
    }
    return s;
}

// L*a*b* (D50) to sRGB: to XYZ, then the sRGB matrix adapted to D50 (Bradford), then the
// sRGB curve.
QRgb labToRgb(double L, double a, double b)
{
    const auto finv = [](double t) { return t > 6.0 / 29 ? t * t * t : 3 * (6.0 / 29) * (6.0 / 29) * (t - 4.0 / 29); };
    const double fy = (L + 16) / 116;
    const double X = 0.9642 * finv(fy + a / 500), Y = finv(fy), Z = 0.8249 * finv(fy - b / 200);
    const double lin[3] = {3.1338561 * X - 1.6168667 * Y - 0.4906146 * Z,
                           -0.9787684 * X + 1.9161415 * Y + 0.0334540 * Z,
                           0.0719453 * X - 0.2289914 * Y + 1.4052427 * Z};
    int c[3];
    for (int i = 0; i < 3; ++i) {
        const double v = std::clamp(lin[i], 0.0, 1.0);
        c[i] = to8(255 * (v <= 0.0031308 ? 12.92 * v : 1.055 * std::pow(v, 1 / 2.4) - 0.055));
    }
    return qRgb(c[0], c[1], c[2]);
}

Model modelOf(const opj_image_t &img)
{
    const OPJ_UINT32 n = img.numcomps;
    if (n < 3)
        return Model::Grey;
    if (img.icc_profile_buf && img.icc_profile_len == 0) {
        // The decoder hands a CIELab colour box over as its numbers, in place of a profile.
        return Model::Lab;
    }
    switch (img.color_space) {
    case OPJ_CLRSPC_SYCC: return Model::Sycc;
    case OPJ_CLRSPC_EYCC: return Model::Esycc;
    case OPJ_CLRSPC_CMYK: return n >= 4 ? Model::Cmyk : Model::Rgb;
    default: break;
    }
    // Chroma at a lower resolution than brightness: YCbCr, whatever the file says (a bare
    // codestream says nothing).
    if (img.comps[0].dx == 1 && img.comps[0].dy == 1 && (img.comps[1].dx > 1 || img.comps[1].dy > 1))
        return Model::Sycc;
    return Model::Rgb;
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
    const Model model = modelOf(img);
    const OPJ_UINT32 colours = model == Model::Grey ? 1 : model == Model::Cmyk ? 4 : 3;
    // Opacity is the component the file marks as such; without marks, the one after the colours.
    OPJ_UINT32 alpha = n;
    for (OPJ_UINT32 i = 0; i < n && alpha == n; ++i)
        if (img.comps[i].alpha)
            alpha = i;
    if (alpha == n && n == colours + 1 && model != Model::Cmyk)
        alpha = colours;
    const LabScale lab = model == Model::Lab ? labScale(img) : LabScale{};

    QImage out(width, height, alpha < n ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (out.isNull())
        throw Error(Kind::TooLarge, source, -1, QStringLiteral("not enough memory for the picture"));
    for (int y = 0; y < height; ++y) {
        auto *line = reinterpret_cast<QRgb *>(out.scanLine(y));
        const OPJ_UINT32 gy = img.y0 + OPJ_UINT32(y);
        for (int x = 0; x < width; ++x) {
            const OPJ_UINT32 gx = img.x0 + OPJ_UINT32(x);
            const int c0 = sample8(img.comps[0], gx, gy);
            int r = c0, g = c0, b = c0;
            if (model != Model::Grey) {
                const int c1 = sample8(img.comps[1], gx, gy), c2 = sample8(img.comps[2], gx, gy);
                const double Y = c0, cb = c1 - 128.0, cr = c2 - 128.0;
                switch (model) {
                case Model::Rgb:
                    r = c0, g = c1, b = c2;
                    break;
                case Model::Sycc:
                    r = to8(Y + 1.402 * cr);
                    g = to8(Y - 0.344136 * cb - 0.714136 * cr);
                    b = to8(Y + 1.772 * cb);
                    break;
                case Model::Esycc:
                    r = to8(Y - 0.0000368 * cb + 1.40199 * cr);
                    g = to8(1.0003 * Y - 0.344125 * cb - 0.7141128 * cr);
                    b = to8(0.999823 * Y + 1.77204 * cb - 0.000008 * cr);
                    break;
                case Model::Cmyk: {
                    const double k = 255 - sample8(img.comps[3], gx, gy);
                    r = to8((255 - c0) * k / 255);
                    g = to8((255 - c1) * k / 255);
                    b = to8((255 - c2) * k / 255);
                    break;
                }
                case Model::Lab: {
                    // A code scaled to 8 bits is still the same fraction of its range.
                    const auto value = [&](int i, int c8) { return lab.min[i] + lab.range[i] * c8 / 255.0; };
                    const QRgb rgb = labToRgb(value(0, c0), value(1, c1), value(2, c2));
                    r = qRed(rgb), g = qGreen(rgb), b = qBlue(rgb);
                    break;
                }
                case Model::Grey:
                    break;
                }
            }
            const int a = alpha < n ? sample8(img.comps[alpha], gx, gy) : 255;
            line[x] = qRgba(r, g, b, a);
        }
    }
    // An embedded profile: the pixels are made sRGB, as every page and PDF assumes.
    if (img.icc_profile_buf && img.icc_profile_len > 0 && model == Model::Rgb) {
        const QColorSpace space = QColorSpace::fromIccProfile(
            QByteArray(reinterpret_cast<const char *>(img.icc_profile_buf), qsizetype(img.icc_profile_len)));
        if (space.isValid() && space != QColorSpace(QColorSpace::SRgb)) {
            out.setColorSpace(space);
            out.convertToColorSpace(QColorSpace::SRgb);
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
    // Code blocks decode in parallel; a build without threads keeps to one.
    opj_codec_set_threads(codec.get(), std::max(1, QThread::idealThreadCount()));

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
