/*
 * Keeps the help file path and an optional viewer in function-local statics, and opens that file
 * on request or when F1 reaches any widget. HelpFileOf picks the path and SetApplicationHelpFile
 * must store it before ShowApplicationHelp can open anything. An application-wide event filter,
 * added once per application object, turns each non-repeated F1 press into a guarded
 * ShowApplicationHelp call.
 */
#include "driver/ApplicationHelp.h"

#include "platform/db/Session.h"
#include "platform/fs/NoCase.h"
#include "platform/ui/Guard.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QKeyEvent>

namespace fs = std::filesystem;

namespace {

fs::path& helpFile()
{
    static fs::path file;
    return file;
}

std::function<bool(const QUrl&)>& viewer()
{
    static std::function<bool(const QUrl&)> open;
    return open;
}

class HelpKey : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        // Taken at the first widget it reaches, so it never travels on to a parent as well.
        if (Event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(Event)->key() == Qt::Key_F1
            && Watched->isWidgetType() && !static_cast<QKeyEvent*>(Event)->isAutoRepeat()) {
            ui::guarded([] { ShowApplicationHelp(); });
            return true;
        }
        return QObject::eventFilter(Watched, Event);
    }
};

}  // namespace

fs::path HelpFileOf(const std::string& DatabaseFolder)
{
    const fs::path help = winfs::PathNoCase(fs::path(db::nativeFolder(DatabaseFolder)), "help");
    if (const auto hlp = winfs::ResolveNoCase(help, "printer.hlp"))
        return *hlp;
    return winfs::PathNoCase(help, "printer.chm");
}

void SetApplicationHelpFile(const fs::path& File) { helpFile() = File; }

const fs::path& ApplicationHelpFile() { return helpFile(); }

bool ShowApplicationHelp()
{
    std::error_code ec;
    // Passing ec keeps a failing file-system check from throwing; it counts as a missing file.
    if (helpFile().empty() || !fs::is_regular_file(helpFile(), ec))
        return false;
    const QUrl url = QUrl::fromLocalFile(QString::fromStdString(helpFile().string()));
    // A viewer set through SetHelpViewer replaces the desktop default.
    return viewer() ? viewer()(url) : QDesktopServices::openUrl(url);
}

void SetHelpViewer(std::function<bool(const QUrl&)> Viewer) { viewer() = std::move(Viewer); }

void InstallHelpKey(QCoreApplication& App)
{
    static QCoreApplication* installedOn = nullptr;
    // Only a repeat call for the same application returns early. Another application object gets
    // its own filter.
    if (installedOn == &App)
        return;
    installedOn = &App;
    App.installEventFilter(new HelpKey(&App));
}
