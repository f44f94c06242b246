// The Global Print Screen: the one screen the user works with. It lists what the mounted claim
// can print (from the enclosure tree and the claim folder), lets the user compose and order a
// print list, hosts the selected item's option form, and prints the list as one report job
// whose page events walk the list item by item. It also attaches or deletes the claim logo,
// runs the flood checks, and prints the list into a PDF for the export and upload roads.
//
// The screen owns the print forms of its list and the source idents of its available items;
// both are freed when the screen closes. Done is the only way out. UI thread only.
#pragma once

#include "driver/DBReportSystem.h"
#include "driver/PrintListHost.h"
#include "printbase/QUEPrint.h"

#include <QDateTime>
#include <QDialog>
#include <QPointer>
#include <QTreeWidget>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

class QAction;
class QLabel;
class QMenu;
class QPushButton;
class QToolButton;
class TcsFormPanel;
class TPrintTemplates;
namespace db {
class TTable;
}
namespace driver {
class TFloodAudit;
}

// A claim logo was attached on the print screen in this run (not set by the standing logo of
// the claims database folder).
extern bool ClaimLogoPresent;

// Text fit for a file name: blanks and punctuation become "_", "&" becomes "_AND_", runs of
// up to four "_" become one, and one leading "_" is dropped. Empty gives empty. cp1252.
std::string CleanFileNamePart(const std::string& Text);

// The report file name proposed for the next job: with AutoCreate the claims row's cleaned
// user claim number (or "NoUserClaimNumber"), the cleaned primary insured, last name first
// (or "NoPrimIns"), and Now as "YYYYMMDD_HHNNSS", joined by "_"; without it empty. Reads the
// claims row through common::claimAccess().
std::string PrintOutputFileName(bool AutoCreate, const QDateTime& Now);

// The PDF of the hidden "WQPN Print": the first six characters of ClaimNumber (cp1252), "_01_"
// and Now as "YYYYMMDD_HHNNSS", with the extension ".PDF", in the folder of key "OPath" of section "WQPN" of the program
// folder's "QJTLP.ini" (a Windows path; missing or empty: the program folder). Slashes and
// backslashes of the claim number become "_", so the file stays in that folder. When the INI
// cannot be read the name has no folder.
std::filesystem::path WqpnPdfPath(const std::string& ClaimNumber, const QDateTime& Now);

// A tree of the screen: forwards drags, drops, mouse-ups and keys to the screen's handlers.
class TGPrintTree : public QTreeWidget {
    Q_OBJECT

public:
    explicit TGPrintTree(QWidget* Parent = nullptr);

    std::function<bool(QObject* Source)> OnDragOver;
    std::function<void(QObject* Source, QTreeWidgetItem* Target)> OnDragDrop;
    std::function<void(QTreeWidget* Tree, const QPoint& Pos)> OnMouseUp;
    // True when the key was consumed.
    std::function<bool(QKeyEvent* Event)> OnKeyDown;

protected:
    void dragEnterEvent(QDragEnterEvent* Event) override;
    void dragMoveEvent(QDragMoveEvent* Event) override;
    void dropEvent(QDropEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;
    void keyPressEvent(QKeyEvent* Event) override;
};

class TForm_GPrint : public QDialog, public TPrintListHost {
    Q_OBJECT

public:
    explicit TForm_GPrint(QWidget* Owner = nullptr);
    ~TForm_GPrint() override;

    // --- Controls (object names as their member names) ---
    QPushButton* BitBtn_Print;
    QPushButton* Btn_Flood;
    QPushButton* BTN_EDS;
    QPushButton* BitBtn1;       // "Wirelink"
    QPushButton* BitBtn3;       // "WQPN Print", never shown
    QPushButton* BitBtn4;       // "Claim Logo"
    QPushButton* BitBtn5;       // "Delete Claim Logo"
    QPushButton* BitBtn2;       // "Restore"
    QPushButton* BB_Help;
    QPushButton* BB_Done;
    TGPrintTree* TV_Source;
    TGPrintTree* TV_Contractor;
    TGPrintTree* TV_Dest;
    QToolButton* IncludeBtn;
    QToolButton* ExcludeBtn;
    QToolButton* MoveUp;
    QToolButton* MoveDown;
    TcsFormPanel* OptionFP;
    QWidget* Panel_Hide;
    QLabel* Label_Gen;
    TPrintTemplates* Templates;
    QMenu* PopupMenu_Source;
    QAction* AddPrintItem1;
    QMenu* PopupMenu_Dest;
    QAction* RemovePrintItem1;
    QAction* MoveItemUp1;
    QAction* MoveItemDown1;

    TDBReportSystem ReportSystem1;

    // The PDF export's preferences: its own setup dialog and opening the file once made.
    struct PdfExportSettings {
        bool ShowSetupDialog = false;
        bool OpenAfterCreate = false;
    } PdfExport;

    // Asks for the logo file, starting in Folder; empty when cancelled. Replaceable (tests).
    std::function<QString(QWidget* Parent, const QString& Folder)> OpenDialog1;
    // The clock of the output file name. Replaceable (tests).
    std::function<QDateTime()> Now;

    // --- Screen state ---
    bool Busy = false;
    ClaimPrintScan ScanResult;
    bool IsFlood = false;
    QWidget* OwnerForm = nullptr;
    int CurrentIndex = 0;
    TForm_QUEPrint* CurrentForm = nullptr;
    bool ItemDone = false;
    bool ItemBegun = false;   // CurrentForm's BeginItem ran and its EndItem has not

    // --- Handlers ---
    void FormShow();
    void FormClose();
    void TV_DestChange(QTreeWidgetItem* Node);
    bool TV_DestDragOver(QObject* Source);
    void TV_DestDragDrop(QObject* Source, QTreeWidgetItem* Target);
    bool TV_DestKeyDown(QKeyEvent* Event);
    bool TV_SourceDragOver(QObject* Source);
    void TV_SourceDragDrop(QObject* Source);
    void TV_SourceMouseUp(QTreeWidget* Tree, const QPoint& Pos);
    void AddPrintItem1Click();
    void RemovePrintItem1Click();
    void IncludeBtnClick();
    void ExcludeBtnClick();
    void MoveUpClick();
    void MoveDownClick();
    void BitBtn4Click();
    void BitBtn5Click();
    void BitBtn2Click();
    void BB_DoneClick();
    void BB_HelpClick();
    void Btn_FloodClick();
    void BitBtn_PrintClick();
    // "EDS" (Tag 1) and "Wirelink" (Tag 0).
    void BitBtn1Click(int Tag);
    // "WQPN Print": every available item, fixed option profiles, into WqpnPdfPath.
    void BitBtn3Click();

    // The report events of the print run.
    void ReportSystem1Print(report::TBaseReport& Report);
    void ReportSystem1NewPage(report::TBaseReport& Report);
    void ReportSystem1PrintHeader(report::TBaseReport& Report);
    void ReportSystem1PrintFooter(report::TBaseReport& Report);

    // The items of SourceNode (a group: all its children in order) into the print list before
    // BeforeNode (nullptr: at the end); the last one inserted is selected.
    void AddToPrintList(QTreeWidgetItem* SourceNode, QTreeWidgetItem* BeforeNode);

    // What a node of the screen's trees carries; nullptr for none.
    static TSourceIdent* SourceIdentOf(const QTreeWidgetItem* Node);
    static TForm_QUEPrint* PrintFormOf(const QTreeWidgetItem* Node);

    driver::TFloodAudit* FloodAudit() const { return m_floodAudit.get(); }

    // --- TPrintListHost ---
    int PrintListCount() const override;
    std::string PrintListCaption(int Index) const override;
    TForm_QUEPrint* PrintListForm(int Index) const override;
    void ClearPrintList() override;
    void AppendPrintListItem(const std::string& Caption,
                             std::unique_ptr<TForm_QUEPrint> Form) override;
    void SelectFirstPrintListItem() override;
    void SetBusy(bool Value) override { Busy = Value; }
    const ClaimPrintScan& Scan() const override { return ScanResult; }

protected:
    void showEvent(QShowEvent* Event) override;
    void closeEvent(QCloseEvent* Event) override;
    void done(int Result) override;
    void keyPressEvent(QKeyEvent* Event) override;

private:
    void buildControls();
    void bindPrintEvents();
    void addSourceItem(const std::string& Caption, std::int32_t Kind, std::int32_t Id,
                       bool InContractorTree);
    void addSourceGroup(const std::string& Caption, const std::string& TableName,
                        std::int32_t Kind, db::TTable& Table);
    QTreeWidgetItem* insertPrintNode(const std::string& Caption,
                                     std::unique_ptr<TForm_QUEPrint> Form,
                                     QTreeWidgetItem* BeforeNode);
    void removePrintNode(QTreeWidgetItem* Node);
    void hostNode(QTreeWidgetItem* Node);
    void moveSelected(int Direction);
    // Include's work for a source tree: its current item into the print list, then the next.
    void includeFrom(QTreeWidget* tree);
    // The tab order: lists, arrows, the hosted options, then the controls below.
    void orderTabs();
    // Steps of a run before the job: the "Generating..." panel, the first item made current
    // and the output file name proposed.
    void beginRun();
    void endRun();
    void endItem();      // ends the current item when it was begun
    void abandonRun();   // after a failed run
    // A run of the (non-empty) list into the PDF file OutputFile names, without the setup
    // dialog; the report system and the PDF export get their settings back however the job
    // ends. OutputFile is asked only once a PDF renderer is found. Returns the file.
    std::filesystem::path printListToPdf(const std::function<std::filesystem::path()>& OutputFile);
    // The fixed option profiles of the WQPN print, set on the list's forms by caption.
    void applyWqpnProfiles();
    void showGenerating(bool Show);
    void layoutOptionalButtons();

    std::unique_ptr<driver::TFloodAudit> m_floodAudit;
    bool m_shown = false;
    bool m_closed = false;
    QPointer<QTreeWidget> m_lastSourceTree;   // the source tree that had the focus last
    QMetaObject::Connection m_focusWatch;      // keeps m_lastSourceTree
};
