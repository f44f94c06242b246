#include "driver/CmdLineQJTPrinter.h"

#include "datastore/ClaimGlobals.h"
#include "datastore/Qjvdata.h"
#include "datastore/Update_QKX_Tables.h"
#include "driver/ApplicationHelp.h"
#include "driver/ClaimMount.h"
#include "platform/text/Cp1252.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guard.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <exception>

namespace {

void UpgradeClaim(const std::string& ClaimFolder, bool ClaimMode)
{
    UpdateDatabaseTables(ClaimFolder, ClaimMode);
}

}  // namespace

TCmdLineQJTPrinter::TCmdLineQJTPrinter(QWidget* Parent)
    : QWidget(Parent), ODet(new QTreeWidget(this))
{
    setWindowTitle(QStringLiteral("Command Line Claim Printer - V1.0"));
    ODet->setHeaderHidden(true);
    ODet->setEditTriggers(QAbstractItemView::NoEditTriggers);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(ODet);
    resize(480, 600);
}

TCmdLineQJTPrinter::~TCmdLineQJTPrinter()
{
    CloseClaim();
}

std::string TCmdLineQJTPrinter::ChooseClaimArchive(const QStringList& Arguments)
{
    if (Arguments.size() > 1)
        return text::fromQString(Arguments.at(1));
    QFileDialog dialog(this, QStringLiteral("Open Claim Archive"), QDir::homePath());
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters({QStringLiteral("Claim Archives (*.QJT *.qjt)"), QStringLiteral("All Files (*)")});
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return text::fromQString(dialog.selectedFiles().constFirst());
}

bool TCmdLineQJTPrinter::Button1Click(const std::string& ClaimArchiveName)
{
    if (m_mounted || ClaimArchiveName.empty())
        return false;
    try {
        MountClaim(ClaimArchiveName, UpgradeClaim, *ODet);
        m_mounted = true;
        SetApplicationHelpFile(HelpFileOf(DatabaseFolderPath));
        SetClaimUser();
        if (!DBRegistry)
            DBRegistry = new TQJVDBRegistry(DatabaseFolderPath, "QUELDA", "QUELDA", "QUELDA", "QUELDA");
        ODet->expandToDepth(0);
        return true;
    } catch (const std::exception& e) {
        CloseClaim();
        // An empty message: the failed step has shown its own box.
        const std::string message = e.what();
        if (!message.empty())
            ui::showError(message);
    } catch (...) {
        CloseClaim();
        ui::showError("The claim could not be opened.");
    }
    return false;
}

void TCmdLineQJTPrinter::CloseClaim()
{
    if (!m_mounted)
        return;
    m_mounted = false;
    ::CloseClaim(*ODet);
    delete DBRegistry;
    DBRegistry = nullptr;
}

void TCmdLineQJTPrinter::closeEvent(QCloseEvent* Event)
{
    ui::guarded([this] { CloseClaim(); });
    QWidget::closeEvent(Event);
}
