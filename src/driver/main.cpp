#include "driver/ApplicationHelp.h"
#include "driver/CmdLineQJTPrinter.h"
#include "driver/FloodAudit.h"
#include "driver/GPrint.h"
#include "platform/ui/FrameStyle.h"
#include "sketch/editor/DiagLibraryActions.h"
#include "sketch/editor/DiagMeasureActions.h"

#include <QApplication>
#include <QPushButton>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setStyle(new ui::FrameStyle);
    driver::InitFormInterpreterMessages();
    InstallHelpKey(app);
    // The diagram form's editor buttons: the measurement screens and the template library.
    sketch::InstallDiagramMeasureActions();
    sketch::InstallDiagramLibraryActions();

    TCmdLineQJTPrinter form;
    const std::string archive = form.ChooseClaimArchive(QApplication::arguments());
    if (archive.empty())
        return 0;
    if (!form.Button1Click(archive))
        return 1;
    {
        TForm_GPrint screen(&form);
        screen.BB_Help->setEnabled(false);
        screen.BB_Help->hide();
        screen.exec();
    }
    form.CloseClaim();
    return 0;
}
