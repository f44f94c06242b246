// Feeds arbitrary bytes to the replay of enhanced metafiles onto a report page, with the
// page-image rules, at 600 dpi and at a small resolution. Boxes go to a recording dialog.
#include "forms/EMFtoRP.h"
#include "platform/report/TBaseReport.h"
#include "platform/ui/RecordingDialogs.h"

#include <QByteArray>
#include <QGuiApplication>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");   // text is measured with the font database
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    ui::RecordingDialogs dialogs;
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    report::TBaseReport report;
    forms::PlayEmfOnReport(report, bytes, {}, 600, 600, 600, 600);
    forms::PlayEmfOnReportScreen(report, bytes, {0, 0, 10000, 10000}, 96, 96, 600, 600);
    return 0;
}
