// Printing a sketch read from arbitrary text: the print never throws or crashes, every page
// position it hands the report is finite and every shape bounded, and the page renders.
#include "sketch/QKDrawSurface.h"
#include "sketch/StretchDrawRP.h"

#include "platform/report/Recording.h"
#include "platform/report/ReportOutput.h"
#include "platform/report/TBaseReport.h"

#include <QGuiApplication>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace {

QGuiApplication& app()
{
    static int argc = 1;
    static char name[] = "fuzz_sketch_print";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication instance(argc, argv);
    return instance;
}

// Page positions are clamped to 1000 inches; a text baseline may miss it by rounding.
void checkBounded(const report::Recorded& r, double v)
{
    if (!std::isfinite(v) || std::abs(v) > 1000.001) {
        std::fprintf(stderr, "unbounded: %s\n", r.describe().c_str());
        std::abort();
    }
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
    sketch::TQKDrawSurface surface;
    surface.LoadFromText(std::string_view(reinterpret_cast<const char*>(data), size));

    for (bool stretch : {true, false}) {
        surface.StretchPrinting = stretch;
        report::TBaseReport report;
        sketch::StretchDrawSketch(surface, report, 0.5, 0.5, 7.5, 7.5);
        const report::Page& page = report.document().pages.back();
        for (const report::Recorded& r : report::recordPage(page)) {
            // A text starts at a bounded place, but a tab in it moves the rest on along the line.
            if (r.kind == report::Recorded::Kind::Text) {
                if (!std::isfinite(r.x) || !std::isfinite(r.y))
                    std::abort();
                continue;
            }
            for (double v : {r.x, r.y, r.x2, r.y2})
                checkBounded(r, v);
        }
        report::renderPageImage(page, 10);
    }
    return 0;
}
