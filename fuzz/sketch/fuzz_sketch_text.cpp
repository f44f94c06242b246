// Sketch text from a blob on arbitrary input: loading never crashes or throws, the text written
// back settles after one pass, and the loaded sketch paints.
#include "sketch/QKDrawSurface.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

QGuiApplication& app()
{
    static int argc = 1;
    static char name[] = "fuzz_sketch_text";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication instance(argc, argv);
    return instance;
}

}  // namespace

// Font lookups by the fuzzed font names fill fontconfig's caches, which it never frees.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig\n";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    app();
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    sketch::TQKDrawSurface surface;
    surface.SetStartSize(200);
    surface.LoadFromText(text);
    const std::string once = surface.SaveToText();

    sketch::TQKDrawSurface again;
    again.SetStartSize(200);
    again.LoadFromText(once);
    const std::string twice = again.SaveToText();
    sketch::TQKDrawSurface third;
    third.SetStartSize(200);
    third.LoadFromText(twice);
    if (third.SaveToText() != twice)
        std::abort();

    QImage image(200, 200, QImage::Format_RGB32);
    QPainter painter(&image);
    surface.DrawSketch(painter);
    return 0;
}
