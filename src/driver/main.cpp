#include "driver/ApplicationHelp.h"
#include "driver/CmdLineQJTPrinter.h"
#include "driver/FloodAudit.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    driver::InitFormInterpreterMessages();
    InstallHelpKey(app);

    TCmdLineQJTPrinter form;
    const std::string archive = form.ChooseClaimArchive(QApplication::arguments());
    if (archive.empty())
        return 0;
    if (!form.Button1Click(archive))
        return 1;
    form.show();
    const int result = app.exec();
    form.CloseClaim();
    return result;
}
