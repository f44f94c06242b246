// A job of PAGES pages (21 unless given) to the preview, its status window left shown and then
// hidden from the first page on (as when it is minimised or covered on another desktop). A
// hidden window should cost at most the one wait a new window is given to be mapped. Prints
// both times in milliseconds and the difference.
//   bench_status_window [PAGES]
#include "driver/DBReportSystem.h"
#include "platform/ui/RecordingDialogs.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QWidget>

#include <cstdio>
#include <cstdlib>

namespace {

qint64 runJob(int pages, bool hide)
{
    TDBReportSystem sys;
    sys.SystemSetups &= ~ssAllowSetup;
    sys.DefaultDest = ReportDest::Preview;
    sys.PreviewHandler = [](const report::Document&, const std::string&) {};
    sys.OnPrint = [pages](report::TBaseReport& r) {
        for (int i = 1; i <= pages; ++i) {
            r.Print("page " + std::to_string(i));
            if (i < pages)
                r.NewPage();
        }
    };
    sys.OnNewPage = [&](report::TBaseReport&) {
        if (hide && sys.StatusWindow() && sys.StatusWindow()->isVisible())
            sys.StatusWindow()->hide();
    };
    QElapsedTimer timer;
    timer.start();
    sys.RunReport("MANAGER", 0);
    return timer.elapsed();
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    ui::RecordingDialogs dialogs;
    const int pages = argc > 1 ? std::max(1, std::atoi(argv[1])) : 21;
    runJob(2, false);   // fonts and the first window made before anything is timed
    const qint64 shown = runJob(pages, false);
    const qint64 hidden = runJob(pages, true);
    std::printf("%d pages: status window shown %lld ms, hidden %lld ms, difference %lld ms\n", pages,
                static_cast<long long>(shown), static_cast<long long>(hidden),
                static_cast<long long>(hidden - shown));
    return 0;
}
