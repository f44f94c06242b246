#include "datastore/ClaimGlobals.h"
#include "datastore/UserPrefs.h"
#include "driver/CmdLineQJTPrinter.h"
#include "driver/FloodAudit.h"
#include "driver/GPrint.h"
#include "platform/db/Session.h"

#include <QApplication>
#include <QPushButton>

#include <filesystem>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    driver::InitFormInterpreterMessages();

    TCmdLineQJTPrinter form;
    const std::string archive = form.ChooseClaimArchive(QApplication::arguments());
    if (archive.empty())
        return 0;
    if (!form.Button1Click(archive))
        return 1;
    // The current user and where the preferences live.
    CurrentUserSection = "MANAGER";
    SetUserPrefsFolderSource([] { return std::filesystem::path(db::nativeFolder(DatabaseFolderPath)); });
    InstallMountedClaimAccess();
    {
        TForm_GPrint screen(&form);
        screen.BB_Help->setEnabled(false);
        screen.BB_Help->hide();
        screen.exec();
    }
    form.CloseClaim();
    return 0;
}
