// Feeds arbitrary bytes to the EMF reader (built as fuzz_metafile_wmf: the WMF reader): it must
// read them or throw MetafileError, and what it reads must replay onto a report page.
#include "platform/metafile/EmfReader.h"
#include "platform/metafile/WmfReader.h"
#include "platform/report/TBaseReport.h"

#include <QGuiApplication>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");   // text is measured with the font database
    static QGuiApplication app(*argc, *argv);
    return 0;
}

// Font lookups by the fuzzed face names fill fontconfig's caches, which it never frees.
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libfontconfig\n";
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    try {
#ifdef FUZZ_WMF
        const metafile::EmfPicture pic = metafile::readWmf(bytes);
#else
        const metafile::EmfPicture pic = metafile::readEmf(bytes);
#endif
        report::TBaseReport page;
        metafile::replay(pic.drawing, metafile::Placement::atResolution(pic.unitsPerInchX, pic.unitsPerInchY, 0, 0), page);
    } catch (const metafile::MetafileError &) {
    }
    return 0;
}
