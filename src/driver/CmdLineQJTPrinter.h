// The program's main form: takes one claim archive, mounts it, shows what it holds and tears
// everything down again when closed. One claim per run. UI thread only.
#pragma once

#include <QStringList>
#include <QWidget>

#include <string>

class QCloseEvent;
class QTreeWidget;

class TCmdLineQJTPrinter : public QWidget {
    Q_OBJECT
public:
    explicit TCmdLineQJTPrinter(QWidget* Parent = nullptr);
    ~TCmdLineQJTPrinter() override;   // tears down a claim still mounted

    // The archive to mount: the first parameter after the program name when there is one (a
    // missing file included: the mount reports it), otherwise the open-file dialog's choice;
    // empty when the dialog is cancelled.
    std::string ChooseClaimArchive(const QStringList& Arguments);

    // Mounts the archive with the claim upgrade, builds the enclosure tree into ODet and makes
    // the pricing-database registry. A failure shows its message, leaves nothing mounted and
    // returns false.
    bool Button1Click(const std::string& ClaimArchiveName);

    // Frees the tree, the claim tables and the registry and empties the temporary claim folder.
    // Does nothing when no claim is mounted.
    void CloseClaim();

    bool Mounted() const { return m_mounted; }
    QTreeWidget& Tree() { return *ODet; }

protected:
    void closeEvent(QCloseEvent* Event) override;

private:
    QTreeWidget* ODet;
    bool m_mounted = false;
};
