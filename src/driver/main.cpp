#include "driver/ApplicationHelp.h"
#include "driver/CmdLineQJTPrinter.h"
#include "driver/FloodAudit.h"
#include "driver/GPrint.h"
#include "platform/ui/FrameStyle.h"
#include "sketch/editor/DiagLibraryActions.h"
#include "sketch/editor/DiagMeasureActions.h"

#include <QApplication>
#include <QPushButton>

#include <clocale>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // Constructing the application took the desktop's locale for the C library. Our own number
    // texts do not depend on it; this keeps the libraries we link from writing "1234,56" too.
    // Dates and the rest keep the desktop's settings.
    std::setlocale(LC_NUMERIC, "C");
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
