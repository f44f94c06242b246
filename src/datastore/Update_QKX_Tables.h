// The claim table upgrade: brings one folder of claim tables to the current structure inside
// a small window with a moving bar. It never stops on a failed table; each failure is one
// entry of errorlog.txt in the folder and clears the success flag, and the guarded steps
// after it do nothing.
#pragma once
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "platform/db/Table.h"

class QLabel;
class QFrame;
class QPlainTextEdit;
class TAnimationThread;

// One field to add: the type terms of the upgrade lists (see restructure.h).
struct TMyFieldType {
    std::string Name;
    int FldType = 0;
    int SubType = 0;
    int Units1 = 0;
    int Units2 = 0;
};

// Short makers for the field lists the upgrade checks tables against: alpha and memo take
// their size.
namespace fieldtypes {
inline TMyFieldType A(const char *n, int size) { return {n, 1, 0, size, 0}; }
inline TMyFieldType D(const char *n) { return {n, 2, 0, 0, 0}; }
inline TMyFieldType M(const char *n, int size) { return {n, 3, 22, size, 0}; }
inline TMyFieldType B(const char *n) { return {n, 3, 23, 0, 0}; }
inline TMyFieldType L(const char *n) { return {n, 4, 0, 0, 0}; }
inline TMyFieldType S(const char *n) { return {n, 5, 0, 0, 0}; }
inline TMyFieldType I(const char *n) { return {n, 6, 0, 0, 0}; }
inline TMyFieldType AI(const char *n) { return {n, 6, 29, 0, 0}; }
inline TMyFieldType N(const char *n) { return {n, 7, 0, 0, 0}; }
inline TMyFieldType C(const char *n) { return {n, 7, 21, 0, 0}; }
}  // namespace fieldtypes

class TForm_Update : public QWidget {
    Q_OBJECT
public:
    explicit TForm_Update(QWidget *Owner = nullptr);
    ~TForm_Update() override;   // FormDestroy: stops and waits for the bar thread

    void RunUpdate(const std::string &Folder, bool ClaimMode);
    void UpdateFolder(const std::string &Folder, bool ClaimMode);
    bool UpdateClaimFolderTables(const std::string &Title, const std::string &Folder, bool WithMaster,
                                 const std::string &EmptyRoot);

    void LogUpgradeError(const std::string &What, const std::string &FileName, const std::string &ErrorText);
    void ShowStep(const std::string &Text);
    void ResetErrorLog();
    void AddTableFields(const std::string &Folder, const std::string &TableName,
                        const std::vector<TMyFieldType> &Fields);
    void DropTableField(const std::string &Folder, const std::string &TableName, const std::string &FieldName);
    static std::string ReadExtraClm(const std::string &Folder, const std::string &Section,
                                    const std::string &Key, const std::string &Default);
    bool CopySubEstFromEmpty(const std::string &Folder, const std::string &EmptyRoot);
    bool CopyHistoryFromEmpty(const std::string &Folder, const std::string &EmptyRoot);
    bool CopyMasterFromEmpty(const std::string &Folder, const std::string &EmptyRoot);

    // The steps of the claim-folder pass; each returns the success flag as it ends.
    virtual bool UpgradeClaims(const std::string &Folder);
    virtual void ResetClaimVersion(const std::string &Folder);
    virtual bool UpgradeRepairs(const std::string &Folder);
    virtual bool UpgradeEstimate(const std::string &Folder);
    virtual bool WidenLFBasis(const std::string &Folder);
    virtual bool UpdateClmBreakOutType(const std::string &Folder);
    virtual bool UpgradeAreas(const std::string &Folder);
    virtual bool UpgradeRoofs(const std::string &Folder);
    virtual bool UpgradeAddons(const std::string &Folder);
    virtual bool UpgradeSubEst(const std::string &Folder);
    virtual bool UpgradeHistory(const std::string &Folder);
    virtual bool UpgradeCoverage(const std::string &Folder);
    virtual bool UpgradeStruValu(const std::string &Folder);
    virtual bool UpgradeForm(const std::string &Folder);
    virtual bool UpgradeFormItem(const std::string &Folder);
    virtual bool UpgradeReport(const std::string &Folder);
    virtual bool UpgradeImage(const std::string &Folder);
    virtual bool UpgradeDiags(const std::string &Folder);
    virtual bool UpgradeMTInv(const std::string &Folder);
    virtual void EnsurePhoneBookRow(const std::string &Folder, const std::string &TableName,
                                    const std::string &FieldName, int MTIndex);
    virtual void RebuildClaimTable(const std::string &Folder, const std::string &TableName, bool Force, bool Skip);
    virtual void RecalcContentsLineItems(const std::string &Folder);

    // Database-folder mode: the folder pass (\NewSetup, \Empty, the folder's own tables, the
    // claims index, the price lists) and the system steps that follow it.
    void UpdateDatabaseFolder(const std::string &Folder);
    void RunSystemSteps(const std::string &Folder);
    virtual bool UpgradeMtadds(const std::string &Folder);
    virtual bool UpgradeCustom(const std::string &Folder);
    virtual void ResetCustomCategory(const std::string &Folder);
    virtual bool UpgradeMTAddons(const std::string &Folder);
    virtual bool WidenMacroName(const std::string &Folder);
    virtual bool UpgradeDiagLib(const std::string &Folder);
    virtual bool UpgradeDiagLibCat(const std::string &Folder);
    virtual bool AddPGTIndexes(const std::string &Folder);
    virtual bool UpgradeMessages(const std::string &Folder);
    virtual void DropEstimatorIndex(const std::string &Folder);
    virtual void UpgradePriceListItems(const std::string &Folder);
    virtual void AddTemplateGroups(const std::string &Folder);
    virtual void FixTemplateGroups(const std::string &Folder);
    virtual void RunCFix(const std::string &Folder);
    virtual void ReplaceBlankNames(const std::string &Folder);
    virtual void AddNewFeeSchedules(const std::string &Folder);
    void ImportTemplateTable(const std::string &Folder, const std::string &TableName, int GroupIndex);

    bool Success() const { return m_success; }
    const std::string &LogPath() const { return m_logPath; }
    void SetLogPath(const std::string &path) { m_logPath = path; }
    void SetMayClose(bool on) { m_mayClose = on; }

    QLabel *Label1 = nullptr;
    QLabel *Panel_Dir = nullptr;
    QFrame *RzPanel1 = nullptr;
    QPlainTextEdit *Memo_Details = nullptr;
    QLabel *Image1 = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void WMStartBar();
    void Memo_DetailsChange();
    bool copyFromEmpty(const std::string &Folder, const std::string &EmptyRoot, const std::string &Table);
    // Runs one step; a failure it does not catch itself is logged as any other and the pass
    // goes on.
    template <typename F>
    void step(const char *name, F &&f);

    int m_folderNumber = 1;
    int m_entryNumber = 1;
    std::unique_ptr<db::TTable> m_scratch;
    std::string m_logPath;
    bool m_mayClose = true;
    bool m_success = true;

    db::TTable TableAddRem;
    db::TTable Table1;
    db::TTable Table2;
    db::TTable tbl_WLTask;
    std::unique_ptr<TAnimationThread> m_bar;

    friend class UpgradeTestAccess;
};

// Upgrades the folder inside a TForm_Update and returns 0. The claim mounting calls it with the
// temporary claim folder and ClaimMode True.
int UpdateDatabaseTables(const std::string &Folder, bool ClaimMode);

// The field lists the steps add, in their order.
namespace upgradefields {
const std::vector<TMyFieldType> &Claims();
const std::vector<TMyFieldType> &Repairs();
const std::vector<TMyFieldType> &Estimate();
const std::vector<TMyFieldType> &SubEst();
const std::vector<TMyFieldType> &Areas();
const std::vector<TMyFieldType> &Roofs();
const std::vector<TMyFieldType> &Addons();
const std::vector<TMyFieldType> &History();
const std::vector<TMyFieldType> &PhoneBook();
const std::vector<TMyFieldType> &Custom();
}  // namespace upgradefields

// A set of report templates shipped for one client: its table in \Updates and its group.
struct TTemplateSet {
    std::string TableName;
    std::string GroupName;
};
// The client template sets, in the order they are imported.
const std::vector<TTemplateSet> &ClientTemplateSets();

// Deletes every file matching the mask's name part in the mask's folder; failures are ignored.
void DeleteMatchingFiles(const std::string &Mask);
// Moves `Boxes` from its first row to the first row whose boxid is BoxID; false when none.
bool LocateBox(db::TTable &Boxes, int BoxID);
