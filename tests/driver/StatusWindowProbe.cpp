// Runs a three-page job on the display the environment names (a real display server, not the
// offscreen platform) and checks at each new page that what the screen shows of the status
// window is the window with that page's count. Prints what it saw; exits 0 when every page
// showed, 1 when one did not.
#include "driver/DBReportSystem.h"
#include "platform/ui/RecordingDialogs.h"

#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QWidget>

#include <cstdio>
#include <cstdlib>

namespace {

class NoPrinter : public TPrinterDevice {
public:
    std::vector<std::string> Printers() const override { return {}; }
    std::string DeviceName() const override { return {}; }
    std::string PortName() const override { return {}; }
    int MaxCopies() const override { return 1; }
    bool PrinterSetup(QWidget*) override { return false; }
    report::JobSettings JobSettings() const override { return {}; }
    void Print(const report::Document&, const report::PrintOptions&) override {}
    void PrintToFile(const report::Document&, const QString&, const QString&) override {}
};

// Share of the pixels that differ by more than a little in any channel.
double differing(const QImage& a, const QImage& b)
{
    if (a.size() != b.size() || a.isNull())
        return 1;
    qint64 off = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            if (std::abs(qRed(p) - qRed(q)) > 24 || std::abs(qGreen(p) - qGreen(q)) > 24
                || std::abs(qBlue(p) - qBlue(q)) > 24)
                ++off;
        }
    return double(off) / (qint64(a.width()) * a.height());
}

}  // namespace

int main(int argc, char** argv)
{
    setenv("LC_ALL", "C", 1);
    QApplication app(argc, argv);
    ui::RecordingDialogs dialogs;
    TDBReportSystem sys;
    sys.SetPrinter(std::make_unique<NoPrinter>());
    sys.SystemSetups &= ~ssAllowSetup;
    sys.DefaultDest = ReportDest::Preview;
    sys.PreviewHandler = [](const report::Document&, const std::string&) {};
    sys.OnPrint = [](report::TBaseReport& r) {
        r.Print("one");
        r.NewPage();
        r.Print("two");
        r.NewPage();
        r.Print("three");
    };
    int failures = 0, pages = 0;
    QImage previous;
    sys.OnNewPage = [&](report::TBaseReport& r) {
        ++pages;
        QWidget* window = sys.StatusWindow();
        if (!window) {
            std::printf("page %d: no status window\n", r.CurrentPage());
            ++failures;
            return;
        }
        // The display server's pixels of the window, against the window drawn with its text.
        const QImage shown = window->screen()->grabWindow(window->winId()).toImage().convertToFormat(QImage::Format_RGB32);
        const QImage drawn = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const double off = differing(shown, drawn);
        const bool changed = previous.isNull() || differing(shown, previous) > 0;
        std::printf("page %d: \"%s\", %dx%d shown, %.4f differing, %s\n", r.CurrentPage(),
                    qPrintable(sys.StatusText()), shown.width(), shown.height(), off,
                    changed ? "changed" : "unchanged");
        if (sys.StatusText() != QStringLiteral("Generating page %1").arg(r.CurrentPage()) || off > 0.01 || !changed)
            ++failures;
        previous = shown;
    };
    sys.RunReport("MANAGER", 0);
    std::printf("%d pages, %d failed\n", pages, failures);
    return pages == 3 && failures == 0 ? 0 : 1;
}
