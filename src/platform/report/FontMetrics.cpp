#include "platform/report/FontMetrics.h"

#include "platform/text/Cp1252.h"

#include <QFontMetricsF>
#include <array>
#include <map>
#include <tuple>

namespace report {
namespace {

// Advances are taken at this pixel size; at 1000 px per em the rounding of a glyph advance is
// a millionth of an inch at 10 points.
constexpr int kReferencePx = 1000;

struct FaceMetrics {
    std::array<double, 256> advance{};   // per cp1252 byte, in reference pixels
    double ascent = 0, descent = 0, leading = 0;
};

QFont referenceFont(const QString &family, bool bold, bool italic)
{
    QFont f(family);
    f.setPixelSize(kReferencePx);
    f.setBold(bold);
    f.setItalic(italic);
    f.setKerning(false);
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setStyleStrategy(QFont::StyleStrategy(QFont::PreferOutline | QFont::NoSubpixelAntialias));
    return f;
}

const FaceMetrics &faceMetrics(const FontSpec &font)
{
    static std::map<std::tuple<std::string, bool, bool>, FaceMetrics> cache;
    auto key = std::make_tuple(font.name, font.bold, font.italic);
    auto it = cache.find(key);
    if (it != cache.end())
        return it->second;
    QFontMetricsF fm(referenceFont(FontMetrics::resolveFamily(font.name), font.bold || FontMetrics::impliesBold(font.name),
                                   font.italic));
    FaceMetrics m;
    for (int b = 0; b < 256; ++b) {
        char32_t cp = text::cp1252ToUnicode(static_cast<unsigned char>(b));
        m.advance[b] = (cp < 0x20 || (cp >= 0x7F && cp < 0xA0)) ? 0.0
                                                               : fm.horizontalAdvance(QChar(char16_t(cp)));
    }
    m.ascent = fm.ascent();
    m.descent = fm.descent();
    m.leading = fm.leading();
    return cache.emplace(key, m).first->second;
}

double pxToIn(const FontSpec &font, double px) { return px * font.sizePt / 72.0 / kReferencePx; }

}  // namespace

QString FontMetrics::resolveFamily(std::string_view name)
{
    QString n = text::toQString(name).trimmed();
    const QString lower = n.toLower();
    if (lower.isEmpty() || lower == "arial" || lower == "helvetica" || lower == "ms sans serif")
        return QStringLiteral("Liberation Sans");
    if (lower == "times new roman" || lower == "times" || lower == "times roman" || lower == "times bold")
        return QStringLiteral("Liberation Serif");
    if (lower == "courier new" || lower == "courier")
        return QStringLiteral("Liberation Mono");
    return n;
}

bool FontMetrics::impliesBold(std::string_view name)
{
    return text::toQString(name).trimmed().toLower() == QLatin1String("times bold");
}

double FontMetrics::textWidthIn(const FontSpec &font, std::string_view cp1252)
{
    const FaceMetrics &m = faceMetrics(font);
    double px = 0;
    for (char c : cp1252)
        px += m.advance[static_cast<unsigned char>(c)];
    return pxToIn(font, px);
}

std::array<double, 256> FontMetrics::advancesIn(const FontSpec &font)
{
    const FaceMetrics &m = faceMetrics(font);
    std::array<double, 256> out;
    for (int b = 0; b < 256; ++b)
        out[std::size_t(b)] = pxToIn(font, m.advance[std::size_t(b)]);
    return out;
}

double FontMetrics::charAdvanceIn(const FontSpec &font, char32_t c)
{
    const unsigned char byte = static_cast<unsigned char>(text::unicodeToCp1252(c));
    if (byte != '?' || c == U'?')
        return pxToIn(font, faceMetrics(font).advance[byte]);
    static std::map<std::tuple<std::string, bool, bool, char32_t>, double> cache;
    auto key = std::make_tuple(font.name, font.bold, font.italic, c);
    auto it = cache.find(key);
    if (it == cache.end()) {
        QFontMetricsF fm(referenceFont(resolveFamily(font.name), font.bold || impliesBold(font.name), font.italic));
        it = cache.emplace(key, fm.horizontalAdvance(QString::fromUcs4(&c, 1))).first;
    }
    return pxToIn(font, it->second);
}

double FontMetrics::ascentIn(const FontSpec &font) { return pxToIn(font, faceMetrics(font).ascent); }
double FontMetrics::descentIn(const FontSpec &font) { return pxToIn(font, faceMetrics(font).descent); }
double FontMetrics::lineSpacingIn(const FontSpec &font)
{
    const FaceMetrics &m = faceMetrics(font);
    return pxToIn(font, m.ascent + m.descent + m.leading);
}

QFont FontMetrics::qfont(const FontSpec &font)
{
    QFont f(resolveFamily(font.name));
    f.setPointSizeF(font.sizePt > 0 ? font.sizePt : 1);
    f.setBold(font.bold || impliesBold(font.name));
    f.setItalic(font.italic);
    f.setUnderline(font.underline);
    f.setStrikeOut(font.strikeout);
    f.setKerning(false);
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

}  // namespace report
