// Feeds arbitrary bytes to the rich-text reader: it must load them (or refuse input over its size
// limit), and what it loads must lay out, merge, paint and write back.
#include "platform/richtext/RichText.h"

#include <QGuiApplication>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");   // layout measures with the font database
    static QGuiApplication app(*argc, *argv);
    return 0;
}

// Font lookups by the fuzzed font names fill fontconfig's caches, which it never frees.
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libfontconfig\n";
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    richtext::ReadLimits limits;
    limits.maxTextChars = 20000;   // keeps one run's layout short
    limits.maxPicturePixels = 1'000'000;
    try {
        richtext::RichDocument doc;
        richtext::load(doc, bytes, limits);
        richtext::applyMerge(*doc.body, [](const QString &name, const QString &) { return name; });
        richtext::layoutPages(doc);
        const int pages = std::min(richtext::pageCount(doc), 3);
        for (int i = 0; i < pages; ++i) {
            metafile::Metafile page;
            richtext::paintPage(doc, i, page);
        }
        richtext::RichDocument back;
        richtext::load(back, richtext::writeRtf(doc), limits);
    } catch (const richtext::RichTextError &) {
    }
    return 0;
}
