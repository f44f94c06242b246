/*
 * Brings a folder's Paradox tables up to the current layout while a small fixed-size dialog shows
 * progress and an animated bar. UpdateDatabaseTables creates the dialog, resets errorlog.txt,
 * blocks closing and calls RunUpdate. Outside claim mode, RunUpdate hands the folder to
 * UpdateDatabaseFolder and then RunSystemSteps. In claim mode it runs UpdateClaimFolderTables,
 * which adds fields from the upgradefields lists, ensures phone book rows, widens or converts a
 * few columns, copies missing tables from an Empty folder and retotals contents line items. Each
 * step runs through step(), which turns an escaping exception into a log entry. Every logged error
 * clears m_success, which gates most later steps. TableAddRem, Table1 and Table2 are shared table
 * objects that pointAt retargets for each step, while image thumbnails are decoded on worker
 * threads.
 */
#include "datastore/Update_QKX_Tables.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDate>
#include <QFrame>
#include <QImageReader>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QThread>
#include <QTime>
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <filesystem>
#include <fstream>
#include <thread>

#include "datastore/AnimationThread.h"
#include "datastore/ClaimTableFuncs.h"
#include "datastore/Misc_Funcs.h"
#include "datastore/restructure.h"
#include "platform/db/DbError.h"
#include "platform/db/ParadoxTable.h"
#include "platform/db/Query.h"
#include "platform/fs/Mask.h"
#include "platform/fs/NoCase.h"
#include "platform/image/Thumbnail.h"
#include "platform/ini/IniFiles.h"
#include "platform/text/Cp1252.h"
#include "platform/ui/Guard.h"

namespace fs = std::filesystem;

namespace {

// Line ending put after each log line; the log is opened in binary mode, so these two bytes are
// written as they are.
constexpr char kCrLf[] = "\r\n";

using namespace fieldtypes;

// True when ResolveNoCase finds file in folder; the table is only located, never opened.
bool tableExists(const std::string &folder, const std::string &file)
{
    return winfs::ResolveNoCase(folder, file).has_value();
}

// Folder and table name joined with a backslash for log entries; folder Claims and table
// Estimate.db give Claims\Estimate.db.
std::string tablePath(const db::TTable &t)
{
    return t.DatabaseName() + "\\" + t.TableName();
}

// Closes t and retargets it with no index and no filter, so nothing a previous step left on a
// shared table object carries over. The exclusive flag also switches cached updates, so callers
// that open non-exclusively post each row directly.
void pointAt(db::TTable &t, const std::string &folder, const std::string &table, bool exclusive)
{
    t.Close();
    t.SetDatabaseName(folder);
    t.SetTableName(table);
    t.SetIndexName("");
    t.SetFilter("");
    t.SetFiltered(false);
    t.SetExclusive(exclusive);
    // An exclusive table here is this pass's alone: its posts are written together when it
    // closes, one change of the table's files instead of one per row.
    t.SetCachedUpdates(exclusive);
}

// Date in the locale's short format and time in its long format, joined by " - ", for the log's
// Date - Time line.
std::string nowStamp()
{
    const QLocale loc;
    return text::fromQString(loc.toString(QDate::currentDate(), QLocale::ShortFormat) + QStringLiteral(" - ") +
                             loc.toString(QTime::currentTime(), QLocale::LongFormat));
}

}  // namespace

namespace upgradefields {

// Fields UpgradeClaims passes to AddTableFields for Claims. Like every list here, it is a
// function-local static, so it is built on the first call and then shared by reference.
// AddTableFields cuts names to 31 characters, and every name in these lists fits within that
// limit.
const std::vector<TMyFieldType> &Claims()
{
    static const std::vector<TMyFieldType> f{
        I("SRVClaimID"), I("CLVersion"), D("CLVerDate"), A("AssignmentID", 30), C("MBuilding_RCV"),
        C("MAPS_RCV"), C("MContents_RCV"), C("MBuilding_Claim"), C("MAPS_Claim"), C("MContents_Claim"),
        I("ClaimType"), I("ClaimStatus"), L("ClaimIsClosed"), I("CompanyUID"), I("RegionUID"), I("OfficeUID"),
        I("DepartmentUID"), I("EmployeeUID"), A("Claimant_Last_Name", 36), A("Claimant_First_Name", 18),
        A("Claimant_Initial", 1), A("Claimant_Type", 14), A("Claimant_Prefix", 4), M("Claimant_Street", 40),
        A("Claimant_City", 30), A("Claimant_State", 10), A("Claimant_Zip", 10), A("Claimant_County", 24),
        A("Claimant_Home_Phone", 16), A("Claimant_Work_Phone", 16), A("Claimant_Work_Ext", 6),
        A("Claimant_Fax", 16), A("Claimant_Cell", 16), A("Primary Ins Cell", 16), A("Secondary Ins Cell", 16),
        A("Other Ins Cell", 16), A("Occupancy_Type", 30), A("Primary_Ins_Email", 128),
        A("Secondary_Ins_Email", 128), A("Other_Ins_Email", 128), A("Claimant_Email", 128), L("Foreclosed"),
        I("DB_Version")};
    return f;
}

// Field list for Repairs, applied by UpgradeRepairs only when Repairs.db was present at the start
// of the pass.
const std::vector<TMyFieldType> &Repairs()
{
    static const std::vector<TMyFieldType> f{
        C("QueUCCost"), C("ContUCCost"), I("OrigUnique"), C("STRDep"), C("STNRDep"), C("STACV"), C("SpentAmt"),
        C("SpentTax"), C("ItemLimit"), C("ItemLimitShadow"), D("DateOfReceipt"), D("DatePaid"),
        A("CheckNumber", 10), L("ItemPaid"), AI("RepUniqueID"), L("isRXD"), C("MSRP"), I("Year"),
        M("Features", 1), A("OrigModel", 13), I("OrigYear"), M("OrigFeatures", 1), D("ExperationDate"),
        L("PrintFeatures"), A("VCode", 3), N("MQuantity"), C("MRCV"), C("MDepreciation"), C("MACV"),
        C("MMat_RCV"), C("MMat_DEP"), C("MMat_ACV"), C("MLab_RCV"), C("MLab_DEP"), C("MLab_ACV"),
        C("MEquip_RCV"), C("MEquip_Dep"), C("MEquip_ACV"), C("MSTAmount"), C("MSTRDep"), C("MSTNRDep"),
        C("MSTACV"), I("Condition"), M("SpecDesc", 1), L("PrintSpec"), I("LifeExpectancy"),
        L("PrintLifeExpectancy"), C("UCTax")};
    return f;
}

// Field list for Estimate. It adds ClmBrkOut, which UpdateClmBreakOutType later fills, so
// UpgradeEstimate must run before that step.
const std::vector<TMyFieldType> &Estimate()
{
    static const std::vector<TMyFieldType> f{
        L("DebrisPercentofEst"), N("DebrisPercent"), L("DebrisIsTax"), L("DebrisBeforeOandP"), C("DebrisRCV"),
        I("NewSTMethod"), C("STRDep"), C("STNRDep"), C("STACV"), C("RXDDiff"), D("DateOfEstimate"),
        A("PrismID", 30), L("TrackMold"), I("ParentID"), D("DateOfSupplement"), L("Locked"), L("isSupplement"),
        I("OrigEstType"), A("ClmBrkOut", 20), L("ExclSTNRDep"), L("ExclOPNRDep"), C("APT_RCV"), C("APT_REC"),
        C("APT_NON"), C("APT_ACV"), N("APT_PERCENT"), I("APT_STATUS"), L("APT_OR"), C("APT_ORAMOUNT"),
        M("APT_ORREASON", 128), N("APT_BASIS")};
    return f;
}

// SubEst list, used only when SubEst.db already exists; otherwise the table is copied from the
// Empty folder and gets no fields from this list in the same pass.
const std::vector<TMyFieldType> &SubEst()
{
    static const std::vector<TMyFieldType> f{C("APT_RCV"), C("APT_REC"), C("APT_NON"), C("APT_ACV")};
    return f;
}

// Field list for Areas, applied by UpgradeAreas.
const std::vector<TMyFieldType> &Areas()
{
    static const std::vector<TMyFieldType> f{I("HighestSplit"), L("IsElevation"), L("DrawMe"),
                                             I("Pic1"),         I("Pic2"),        I("OldAID")};
    return f;
}

// Field list for Roofs, applied by UpgradeRoofs.
const std::vector<TMyFieldType> &Roofs()
{
    static const std::vector<TMyFieldType> f{N("WallSQFT"), N("CeilingSQFT"), N("FloorSQFT"), N("UpperPerimeter"),
                                             N("LowerPerimeter"), I("Quadrant"), N("Offset"), I("DoorType"),
                                             I("Hinged"), I("Swings")};
    return f;
}

// Field list for Addons, applied by UpgradeAddons.
const std::vector<TMyFieldType> &Addons()
{
    static const std::vector<TMyFieldType> f{I("Mitigation"), L("IsInMold"), L("ComputeAmt"), N("HrsLabor"),
                                             C("MatAmt")};
    return f;
}

// History list; UpgradeHistory runs after CopyHistoryFromEmpty, so a History table copied in
// during this pass gets these fields too.
const std::vector<TMyFieldType> &History()
{
    static const std::vector<TMyFieldType> f{I("MajorVer"), I("MinorVer"), I("SP")};
    return f;
}

// Fields added to LocalPB before EnsurePhoneBookRow sets Mortgagee on its rows.
const std::vector<TMyFieldType> &PhoneBook()
{
    static const std::vector<TMyFieldType> f{L("Mortgagee"), A("ContactID", 30)};
    return f;
}

}  // namespace upgradefields

// Builds the dialog by hand at a fixed 420 by 300, stacked top to bottom: a heading, a sunken
// label for the current step, a raised frame the animation thread paints into, a read-only details
// box and an icon label. The details box's textChanged signal is wired to Memo_DetailsChange,
// which trims it.
TForm_Update::TForm_Update(QWidget *Owner) : QWidget(Owner, Qt::Dialog)
{
    setWindowTitle(QStringLiteral("Updating QUELDA System Files"));
    setFont(QFont(QStringLiteral("Verdana"), 9));
    setFixedSize(420, 300);
    Label1 = new QLabel(QStringLiteral("Update / Validation in progress, please wait ..."), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(10, 10, 400, 20);
    Panel_Dir = new QLabel(this);
    Panel_Dir->setObjectName(QStringLiteral("Panel_Dir"));
    Panel_Dir->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Panel_Dir->setGeometry(10, 40, 400, 24);
    RzPanel1 = new QFrame(this);
    RzPanel1->setObjectName(QStringLiteral("RzPanel1"));
    RzPanel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    RzPanel1->setLineWidth(1);
    RzPanel1->setAutoFillBackground(true);
    RzPanel1->setGeometry(10, 72, 400, 22);
    Memo_Details = new QPlainTextEdit(this);
    Memo_Details->setObjectName(QStringLiteral("Memo_Details"));
    Memo_Details->setReadOnly(true);
    Memo_Details->setGeometry(10, 102, 400, 150);
    connect(Memo_Details, &QPlainTextEdit::textChanged, this, ui::guard(this, &TForm_Update::Memo_DetailsChange));
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(10, 260, 32, 32);
}

TForm_Update::~TForm_Update()
{
    m_bar.reset();   // before the panel it paints goes
}

// Queued rather than called here, so the bar starts at the next event processing, such as the
// processEvents in ShowStep during the update.
void TForm_Update::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    QMetaObject::invokeMethod(this, ui::guard(this, &TForm_Update::WMStartBar), Qt::QueuedConnection);
}

// Close requests are refused while m_mayClose is false; UpdateDatabaseTables clears it before the
// run and sets it only right before calling close.
void TForm_Update::closeEvent(QCloseEvent *event)
{
    if (m_mayClose)
        event->accept();
    else
        event->ignore();
}

// Runs once; a later show finds m_bar set and returns. The bar covers RzPanel1 less its bevel, so
// the 400 by 22 frame with line width 1 gives a 398 by 20 rect at (1,1). It is painted in the
// panel's background and the dialog's highlight colour, with 500 passed as the last argument.
void TForm_Update::WMStartBar()
{
    if (m_bar)
        return;
    const int bevel = RzPanel1->lineWidth();
    const QRect rect = RzPanel1->rect().adjusted(bevel, bevel, -bevel, -bevel);
    m_bar = std::make_unique<TAnimationThread>(RzPanel1, rect, RzPanel1->palette().color(QPalette::Window),
                                               palette().color(QPalette::Highlight), 500);
    m_bar->start();
}

// Keeps at most 15 blocks. Each pass selects the first block up to the start of the next one and
// removes it with its line break, so a 17-block memo loses its first two blocks.
void TForm_Update::Memo_DetailsChange()
{
    while (Memo_Details->document()->blockCount() > 15) {
        QTextCursor c(Memo_Details->document()->firstBlock());
        c.select(QTextCursor::BlockUnderCursor);
        c.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor);
        c.removeSelectedText();
    }
}

// Raises the dialog and processes pending events so the label repaints during long synchronous
// work; this is also where queued calls such as WMStartBar get run.
void TForm_Update::ShowStep(const std::string &Text)
{
    Panel_Dir->setText(text::toQString(Text));
    raise();
    QApplication::processEvents();
}

// Removes the log and recreates it empty, so each run starts a fresh errorlog.txt; errors from
// either call are ignored.
void TForm_Update::ResetErrorLog()
{
    std::error_code ec;
    fs::remove(m_logPath, ec);
    std::ofstream(m_logPath, std::ios::binary | std::ios::trunc);
}

// Appends one entry per error and clears m_success. It shows the dialog again if it was hidden and
// a log path is set. The header carries the entry and folder numbers; UpdateFolder sets both to 1
// in claim mode, so the first entry reads "( 1 , 1 )" and the next "( 2 , 1 )".
void TForm_Update::LogUpgradeError(const std::string &What, const std::string &FileName,
                                   const std::string &ErrorText)
{
    if (isHidden() && m_logPath.size())
        show();
    m_success = false;
    std::string e;
    e += "( " + std::to_string(m_entryNumber) + " , " + std::to_string(m_folderNumber) + " )" + std::string(46, '-') + kCrLf;
    e += "   Error       :\t" + What + kCrLf;
    e += "   E.Message   :\t" + ErrorText + kCrLf;
    e += "   File Name   :\t" + FileName + kCrLf;
    e += "   Date - Time :\t" + nowStamp() + kCrLf;
    // The engine keeps no open database connections; each table is opened on its own.
    e += "   DBCount     :\t0" + std::string(kCrLf);
    e += std::string(57, '-') + kCrLf + kCrLf;
    // Events are processed before writing, so a dialog just shown above can paint.
    QApplication::processEvents();
    std::ofstream out(m_logPath, std::ios::binary | std::ios::app);
    out << e;
    ++m_entryNumber;
}

// Runs f and logs any exception that escapes as "Failed in " plus the step name, with file "NA".
// The text is the exception's message, or empty for non-std exceptions. A failing step therefore
// never ends the pass, but it does clear m_success through LogUpgradeError.
template <typename F>
void TForm_Update::step(const char *name, F &&f)
{
    try {
        f();
    } catch (const std::exception &e) {
        LogUpgradeError(std::string("Failed in ") + name, "NA", e.what());
    } catch (...) {
        LogUpgradeError(std::string("Failed in ") + name, "NA", "");
    }
}

// A missing table is skipped without logging. Otherwise the table is opened exclusively on
// TableAddRem and every spec goes to restructure::AddFields in one call. On failure the table is
// closed and the names are logged; for Form this gives "Fields ( Version)".
void TForm_Update::AddTableFields(const std::string &Folder, const std::string &TableName,
                                  const std::vector<TMyFieldType> &Fields)
{
    if (!tableExists(Folder, TableName + ".db"))
        return;
    std::string names;
    for (const TMyFieldType &f : Fields)
        names += " " + f.Name;
    std::vector<restructure::FieldSpec> specs;
    for (const TMyFieldType &f : Fields)
        specs.push_back({f.Name.substr(0, 31), std::uint16_t(f.FldType), std::uint16_t(f.SubType),
                         std::int16_t(f.Units1), std::uint8_t(f.Units2)});
    pointAt(TableAddRem, Folder, TableName + ".db", true);
    try {
        TableAddRem.Open();
        restructure::AddFields(TableAddRem, specs);
        TableAddRem.Close();
    } catch (const std::exception &e) {
        TableAddRem.Close();
        LogUpgradeError("Error While Adding new item to Database (DBAddField)", tablePath(TableAddRem),
                        "Fields (" + names + ")" + kCrLf + e.what());
    }
}

// Errors from opening, deleting and closing are all swallowed, so a missing table or field ends
// silently and leaves m_success untouched. Close is tried separately so a failed delete still
// closes the table.
void TForm_Update::DropTableField(const std::string &Folder, const std::string &TableName,
                                  const std::string &FieldName)
{
    try {
        pointAt(TableAddRem, Folder, TableName + ".db", true);
        TableAddRem.Open();
        restructure::DeleteField(TableAddRem, FieldName);
    } catch (...) {
    }
    try {
        TableAddRem.Close();
    } catch (...) {
    }
}

// Reads Section/Key from ExtraClm.db as an ini file. A missing file or any exception yields
// Default, so UpdateFolder's "0" default also covers an unreadable file.
std::string TForm_Update::ReadExtraClm(const std::string &Folder, const std::string &Section,
                                       const std::string &Key, const std::string &Default)
{
    try {
        const auto file = winfs::ResolveNoCase(Folder, "ExtraClm.db");
        if (!file)
            return Default;
        ini::TIniFile ini(*file);
        return ini.ReadString(Section, Key, Default);
    } catch (...) {
        return Default;
    }
}

// Copies each file matching Table.* from EmptyRoot\Empty into Folder. With no Empty folder it
// returns m_success unchanged and logs nothing. If a copy throws, the files already copied are
// removed, the error is logged and false is returned. Otherwise it returns m_success, so a caller
// assigning the result keeps any earlier failure.
bool TForm_Update::copyFromEmpty(const std::string &Folder, const std::string &EmptyRoot, const std::string &Table)
{
    const auto empty = winfs::ResolveNoCase(EmptyRoot, "Empty");
    if (!empty)
        return m_success;
    std::vector<fs::path> copied;
    try {
        // A table's files go together or not at all: a lone index beside other rows is worse
        // than no table.
        for (const fs::path &src : winfs::ListByMask(*empty, Table + ".*")) {
            const fs::path dst = fs::path(Folder) / src.filename();
            CopyFileChecked(src, dst);
            copied.push_back(dst);
        }
    } catch (const std::exception &e) {
        for (const fs::path &p : copied) {
            std::error_code ec;
            fs::remove(p, ec);
        }
        LogUpgradeError("Failed to update " + Table + ".DB ", Folder + "\\" + Table + ".db", e.what());
        return false;
    }
    return m_success;
}

// Names the table for copyFromEmpty; the History and Master wrappers below do the same.
bool TForm_Update::CopySubEstFromEmpty(const std::string &Folder, const std::string &EmptyRoot)
{
    return copyFromEmpty(Folder, EmptyRoot, "SubEst");
}

bool TForm_Update::CopyHistoryFromEmpty(const std::string &Folder, const std::string &EmptyRoot)
{
    return copyFromEmpty(Folder, EmptyRoot, "History");
}

bool TForm_Update::CopyMasterFromEmpty(const std::string &Folder, const std::string &EmptyRoot)
{
    return copyFromEmpty(Folder, EmptyRoot, "Master");
}

// Always returns 0; the outcome is only in errorlog.txt inside Folder. Outside claim mode,
// Updates\force.txt is removed after the run, ignoring errors.
int UpdateDatabaseTables(const std::string &Folder, bool ClaimMode)
{
    auto form = std::make_unique<TForm_Update>();
    form->SetLogPath((fs::path(Folder) / "errorlog.txt").string());
    form->ResetErrorLog();
    form->SetMayClose(false);
    form->show();
    form->RunUpdate(Folder, ClaimMode);
    if (!ClaimMode) {
        std::error_code ec;
        if (auto force = winfs::ResolveNoCase(Folder, "Updates\\force.txt"))
            fs::remove(*force, ec);
    }
    form->SetMayClose(true);
    form->close();
    return 0;
}

// m_scratch is created only when absent, and the Free guard resets it on exit only if this call
// made it, even when UpdateFolder throws. RecalcContentsLineItems dereferences m_scratch, so it
// relies on this setup.
void TForm_Update::RunUpdate(const std::string &Folder, bool ClaimMode)
{
    const bool made = !m_scratch;
    if (made)
        m_scratch = std::make_unique<db::TTable>();
    struct Free {
        TForm_Update *f;
        bool made;
        ~Free()
        {
            if (made)
                f->m_scratch.reset();
        }
    } freeScratch{this, made};
    UpdateFolder(Folder, ClaimMode);
    if (!ClaimMode)
        RunSystemSteps(Folder);
}

// In claim mode, resets the counters and success flag, runs the claim tables with WithMaster false
// and the folder as its own Empty root, then links the claim to a task row.
void TForm_Update::UpdateFolder(const std::string &Folder, bool ClaimMode)
{
    if (!ClaimMode) {
        UpdateDatabaseFolder(Folder);
        return;
    }
    m_folderNumber = 1;
    m_entryNumber = 1;
    m_success = true;
    // m_success takes the pass's result; it was set true just before, so failures from earlier
    // runs do not carry in.
    m_success = UpdateClaimFolderTables("Updating", Folder, false, Folder);
    // Both tables must exist in Folder, even though the task row is written to WLTasks.db in the
    // QJVCLAIMSDB alias folder.
    if (!tableExists(Folder, "claims.db") || !tableExists(Folder, "WLTasks.db"))
        return;

    db::TTable claims;
    claims.SetDatabaseName(Folder);
    claims.SetTableName("claims.db");
    claims.Open();
    // Only the first claims row's ClaimID is used.
    claims.First();
    // "0", whether read from the file or used as the default, skips the link entirely.
    const std::string uid = ReadExtraClm(Folder, "Wirelink", "Claimuid", "0");
    if (uid != "0") {
        // stoi must consume the whole string, so "12a" throws EDatabaseError; empty or non-numeric
        // text throws from stoi itself. Neither is caught here.
        auto whole = [](const std::string &s) {
            std::size_t used = 0;
            const int v = std::stoi(s, &used);
            if (used != s.size())
                throw db::EDatabaseError("'" + s + "' is not a valid integer value");
            return v;
        };
        const int wlClaim = whole(uid);
        const int wlTask = whole(ReadExtraClm(Folder, "Wirelink", "ClaimTask_TaskID", "0"));
        const int claimId = claims.FieldByName("ClaimID").AsInteger();
        pointAt(tbl_WLTask, GetAliasPath("QJVCLAIMSDB"), "WLTasks.db", false);
        tbl_WLTask.Open();
        // A claim mounted again keeps the one row it has.
        bool there = false;
        // Linear scan of all task rows; a row is appended only when none matches on all three ids.
        for (tbl_WLTask.First(); !tbl_WLTask.Eof(); tbl_WLTask.Next())
            if (tbl_WLTask.FieldByName("ClaimUID").AsInteger() == claimId &&
                tbl_WLTask.FieldByName("WL_ClaimUID").AsInteger() == wlClaim &&
                tbl_WLTask.FieldByName("WL_TaskUID").AsInteger() == wlTask) {
                there = true;
                break;
            }
        if (!there) {
            tbl_WLTask.Append();
            tbl_WLTask.FieldByName("ClaimUID").SetAsInteger(claimId);
            tbl_WLTask.FieldByName("WL_ClaimUID").SetAsInteger(wlClaim);
            tbl_WLTask.FieldByName("WL_TaskUID").SetAsInteger(wlTask);
            tbl_WLTask.Post();
        }
        tbl_WLTask.Close();
    }
    claims.Close();
}

// Presence flags are taken once before any step. A table copied in during the pass, such as
// SubEst, is not seen as present and so gets no upgrade step of its own this time.
bool TForm_Update::UpdateClaimFolderTables(const std::string &Title, const std::string &Folder, bool WithMaster,
                                           const std::string &EmptyRoot)
{
    auto has = [&](const char *f) { return tableExists(Folder, f); };
    const bool repairs = has("Repairs.db"), estimate = has("Estimate.db"), areas = has("Areas.db"),
               roofs = has("Roofs.db"), addons = has("Addons.db"), form = has("Form.db"),
               formItem = has("FormItem.db"), master = has("Master.db"), subEst = has("SubEst.db"),
               history = has("History.db"), report = has("Report.db"), struValu = has("StruValu.db"),
               mtInv = has("MTInv.db"), image = has("Image.db"), diags = has("Diags.db"),
               coverage = has("Coverage.db");

    ShowStep(Title + " - " + Folder);
    step("AddTableFields", [&] { AddTableFields(Folder, "LocalPB", upgradefields::PhoneBook()); });
    // Four LocalPB rows keyed by negative MTIndex, each with its named boolean set; Mortgagee
    // appears for both -7 and -8. Each row is skipped once m_success is false.
    const std::pair<const char *, int> rows[] = {{"MT Bool", -6}, {"Mortgagee", -7}, {"Mortgagee", -8}, {"Other", -9}};
    for (const auto &row : rows)
        if (m_success)
            step("EnsurePhoneBookRow", [&] { EnsurePhoneBookRow(Folder, "LocalPB", row.first, row.second); });
    if (m_success)
        step("RebuildClaimTable", [&] { RebuildClaimTable(Folder, "MTInv.db", false, false); });
    if (m_success)
        step("RebuildClaimTable", [&] { RebuildClaimTable(Folder, "MTTS.db", false, false); });

    // Guarded steps are skipped after a failure, while unguarded ones always run. The method's
    // return is stored in m_success; each upgrade method returns m_success, which LogUpgradeError
    // clears when that method logs. UpgradeClaims, for example, still runs after a phone book row
    // failed.
    auto run = [&](const char *name, bool guarded, bool (TForm_Update::*fn)(const std::string &)) {
        if (guarded && !m_success)
            return;
        step(name, [&] { m_success = (this->*fn)(Folder); });
    };
    run("UpgradeClaims", false, &TForm_Update::UpgradeClaims);
    if (repairs)
        run("UpgradeRepairs", true, &TForm_Update::UpgradeRepairs);
    if (estimate) {
        run("UpgradeEstimate", true, &TForm_Update::UpgradeEstimate);
        // Unguarded, so LFBasis is widened even after UpgradeEstimate logged an error;
        // UpdateClmBreakOutType, which fills the new ClmBrkOut, stays guarded.
        run("WidenLFBasis", false, &TForm_Update::WidenLFBasis);
        run("UpdateClmBreakOutType", true, &TForm_Update::UpdateClmBreakOutType);
    }
    if (areas) run("UpgradeAreas", true, &TForm_Update::UpgradeAreas);
    if (roofs) run("UpgradeRoofs", true, &TForm_Update::UpgradeRoofs);
    if (addons) run("UpgradeAddons", true, &TForm_Update::UpgradeAddons);
    if (form) run("UpgradeForm", true, &TForm_Update::UpgradeForm);
    if (formItem) run("UpgradeFormItem", true, &TForm_Update::UpgradeFormItem);
    if (mtInv) run("UpgradeMTInv", true, &TForm_Update::UpgradeMTInv);
    if (image) run("UpgradeImage", true, &TForm_Update::UpgradeImage);
    if (diags) run("UpgradeDiags", true, &TForm_Update::UpgradeDiags);
    if (coverage) run("UpgradeCoverage", true, &TForm_Update::UpgradeCoverage);
    if (formItem) run("UpgradeFormItem", true, &TForm_Update::UpgradeFormItem);
    // Master is copied only when WithMaster is set and Master.db is already present; UpdateFolder
    // passes false.
    if (WithMaster && master)
        step("CopyMasterFromEmpty", [&] { m_success = CopyMasterFromEmpty(Folder, EmptyRoot); });
    // An existing SubEst gets its fields; a missing one is copied from Empty without the success
    // guard.
    if (subEst)
        run("UpgradeSubEst", true, &TForm_Update::UpgradeSubEst);
    else
        step("CopySubEstFromEmpty", [&] { m_success = CopySubEstFromEmpty(Folder, EmptyRoot); });
    if (!history)
        step("CopyHistoryFromEmpty", [&] { m_success = CopyHistoryFromEmpty(Folder, EmptyRoot); });
    run("UpgradeHistory", true, &TForm_Update::UpgradeHistory);
    if (report) run("UpgradeReport", true, &TForm_Update::UpgradeReport);
    if (struValu) run("UpgradeStruValu", true, &TForm_Update::UpgradeStruValu);
    // Line items are retotalled last, after Estimate and Repairs have their new fields.
    if (m_success)
        step("RecalcContentsLineItems", [&] { RecalcContentsLineItems(Folder); });
    return m_success;
}

// ---- claim, estimate and line-item tables

bool TForm_Update::UpgradeClaims(const std::string &Folder)
{
    // Three old name fields are dropped from claims before the new ones are added. DropTableField
    // never logs, so these calls cannot stop the rest of the step.
    for (const char *f : {"Est_LastName", "Est_FirstName", "Est_Initial"})
        if (m_success)
            DropTableField(Folder, "claims", f);
    if (m_success)
        AddTableFields(Folder, "Claims", upgradefields::Claims());
    if (m_success)
        ResetClaimVersion(Folder);
    return m_success;
}

// Logs and returns when Claims.db is missing. The first update stamps rows whose three version
// fields are all null with 0, 1 and today's date. The second catches rows whose date is still null
// and whose CLVersion is 0 or null. A row with CLVersion 0 and no date gets 1 and today, while a
// row with CLVersion 0 and a date keeps both.
void TForm_Update::ResetClaimVersion(const std::string &Folder)
{
    if (!tableExists(Folder, "Claims.db")) {
        LogUpgradeError("File Not Found when resetting SrvVersion ", Folder + "\\Claims.db", "");
        return;
    }
    try {
        db::TQuery q(db::databaseResolver(Folder));
        q.SQL = {"UPDATE Claims SET SRVClaimID = 0, CLVersion = 1, CLVerDate = :Now",
                 "WHERE SRVClaimID IS NULL AND CLVersion IS NULL AND CLVerDate IS NULL"};
        q.ParamByName("Now").SetAsDate(QDate::currentDate());
        q.ExecSQL();
        db::TQuery q2(db::databaseResolver(Folder));
        q2.SQL = {"UPDATE Claims SET CLVersion = 1, CLVerDate = :Today",
                  "WHERE (CLVersion = 0 OR CLVersion IS NULL) AND CLVerDate IS NULL"};
        q2.ParamByName("Today").SetAsDate(QDate::currentDate());
        q2.ExecSQL();
    } catch (const std::exception &e) {
        LogUpgradeError("Failed to Reset Record", Folder + "\\Claims.db", e.what());
    }
}

bool TForm_Update::UpgradeRepairs(const std::string &Folder)
{
    AddTableFields(Folder, "Repairs", upgradefields::Repairs());
    return m_success;
}

bool TForm_Update::UpgradeEstimate(const std::string &Folder)
{
    AddTableFields(Folder, "Estimate", upgradefields::Estimate());
    return m_success;
}

// Widens only when LFBasis exists and is under 36, so a size of 30 becomes 36 and 40 is left
// alone. Open errors escape to step(); a change error is logged here and the table is still
// closed.
bool TForm_Update::WidenLFBasis(const std::string &Folder)
{
    pointAt(TableAddRem, Folder, "Estimate.db", true);
    TableAddRem.Open();   // a failure here ends the step and is logged by the pass
    try {
        db::TField *f = TableAddRem.FindField("LFBasis");
        if (f && f->Size() < 36)
            restructure::ChangeField(TableAddRem, *f, {"LFBasis", 0, 0, 36, 0});
    } catch (const std::exception &e) {
        LogUpgradeError("Error While Changing item to Database (DBChangeField)", tablePath(TableAddRem),
                        std::string("Fields ( LFBasis )") + kCrLf + e.what());
    }
    TableAddRem.Close();
    return m_success;
}

// Uses its own table object rather than TableAddRem. Rows with TrackMold true and an empty
// ClmBrkOut get "Mold". A failed edit or post on one row is logged and the loop moves on, and a
// failed post cancels the edit so the next row can be edited.
bool TForm_Update::UpdateClmBreakOutType(const std::string &Folder)
{
    db::TTable t;
    pointAt(t, Folder, "Estimate.db", true);
    try {
        t.Open();
    } catch (const std::exception &e) {
        LogUpgradeError("Failed in UpdateClmBreakOutType to open the Estimate table", Folder, e.what());
        return m_success;
    }
    for (t.First(); !t.Eof(); t.Next()) {
        if (!t.FieldByName("TrackMold").AsBoolean() || !t.FieldByName("ClmBrkOut").AsString().empty())
            continue;
        try {
            t.Edit();
        } catch (const std::exception &e) {
            LogUpgradeError("Failed in UpdateClmBreakOutType to edit the Estimate table", Folder, e.what());
            continue;
        }
        try {
            t.FieldByName("ClmBrkOut").SetAsString("Mold");
            t.Post();
        } catch (const std::exception &e) {
            t.Cancel();
            LogUpgradeError("Failed in UpdateClmBreakOutType to post the Estimate table", Folder, e.what());
        }
    }
    try {
        t.Close();
    } catch (const std::exception &e) {
        LogUpgradeError("Failed in UpdateClmBreakOutType to close the Estimate table", Folder, e.what());
    }
    return m_success;
}

bool TForm_Update::UpgradeAreas(const std::string &Folder)
{
    AddTableFields(Folder, "Areas", upgradefields::Areas());
    return m_success;
}

bool TForm_Update::UpgradeRoofs(const std::string &Folder)
{
    AddTableFields(Folder, "Roofs", upgradefields::Roofs());
    return m_success;
}

bool TForm_Update::UpgradeAddons(const std::string &Folder)
{
    AddTableFields(Folder, "Addons", upgradefields::Addons());
    return m_success;
}

bool TForm_Update::UpgradeSubEst(const std::string &Folder)
{
    AddTableFields(Folder, "SubEst", upgradefields::SubEst());
    return m_success;
}

bool TForm_Update::UpgradeHistory(const std::string &Folder)
{
    AddTableFields(Folder, "History", upgradefields::History());
    return m_success;
}

// Adds ReserveAmount, then widens Description to 120. Unlike the methods above, errors from
// opening or changing the field are not caught here and reach step().
bool TForm_Update::UpgradeCoverage(const std::string &Folder)
{
    AddTableFields(Folder, "Coverage", {C("ReserveAmount")});
    db::TTable t;
    pointAt(t, Folder, "Coverage.db", true);
    t.Open();
    // Only widened: a longer description keeps its text rather than being cut at 120.
    if (t.FieldByName("Description").Size() < 120)
        restructure::ChangeField(t, t.FieldByName("Description"), {"", 0, 0, 120, 0});
    t.Close();
    return m_success;
}

// Adds BaseAdjustment to STRUVALU; the caller runs this only when StruValu.db was found at the
// start of the pass.
bool TForm_Update::UpgradeStruValu(const std::string &Folder)
{
    AddTableFields(Folder, "STRUVALU", {N("BaseAdjustment")});
    return m_success;
}

// ---- phone book, forms, images, sketches, reports, invoice

void TForm_Update::EnsurePhoneBookRow(const std::string &Folder, const std::string &TableName,
                                      const std::string &FieldName, int MTIndex)
{
    // Adds a row with MTIndex set and FieldName true unless one with that MTIndex exists; the
    // filter limits the open table to that index, so IsEmpty answers the question. On error a
    // pending append is cancelled, the table closed and the failure logged without exception text.
    // The filter is cleared at the end for Table1's next user.
    const std::string path = Folder + "\\" + TableName + ".db";
    if (!tableExists(Folder, TableName + ".db")) {
        LogUpgradeError("File Not Found when adding " + FieldName + " Record", path, "");
        return;
    }
    try {
        pointAt(Table1, Folder, TableName + ".db", false);
        Table1.SetFilter("MTIndex = " + std::to_string(MTIndex));
        Table1.SetFiltered(true);
        Table1.Open();
        if (Table1.IsEmpty()) {
            Table1.Append();
            Table1.FieldByName("MTIndex").SetAsInteger(MTIndex);
            Table1.FieldByName(FieldName).SetAsBoolean(true);
            Table1.Post();
        }
        Table1.Close();
    } catch (...) {
        try {
            if (Table1.State() != db::TDataSetState::dsBrowse && Table1.Active())
                Table1.Cancel();
            Table1.Close();
        } catch (...) {
        }
        LogUpgradeError("Failed to add " + FieldName + " Record", path, "");
    }
    Table1.SetFiltered(false);
    Table1.SetFilter("");
}

// Adds Version, then sets it to 1 on rows where it is null or 0; query errors reach step().
bool TForm_Update::UpgradeForm(const std::string &Folder)
{
    AddTableFields(Folder, "Form", {S("Version")});
    db::TQuery q(db::databaseResolver(Folder));
    q.SQL = {"UPDATE Form SET Version = :One WHERE Version IS NULL OR Version = 0"};
    q.ParamByName("One").SetAsInteger(1);
    q.ExecSQL();
    return m_success;
}

// Adds Angle and ImageData to FormItem.
bool TForm_Update::UpgradeFormItem(const std::string &Folder)
{
    AddTableFields(Folder, "FormItem", {S("Angle"), B("ImageData")});
    return m_success;
}

// Adds Locked and LockedReport to Report.
bool TForm_Update::UpgradeReport(const std::string &Folder)
{
    AddTableFields(Folder, "Report", {L("Locked"), B("LockedReport")});
    return m_success;
}

// Adds the new diagram, image and version fields to Diags.
bool TForm_Update::UpgradeDiags(const std::string &Folder)
{
    AddTableFields(Folder, "Diags", {B("NewDiagramBlob"), B("ImageData"), I("VersionID")});
    return m_success;
}

// Adds InvNumber, then converts Mileage, Hourly and Photo, where present and not already Number,
// in one ChangeFields call with type code 7. A failure in the conversion logs its message; a
// failure opening the table logs a generic line.
bool TForm_Update::UpgradeMTInv(const std::string &Folder)
{
    AddTableFields(Folder, "MTInv", {A("InvNumber", 20)});
    if (!tableExists(Folder, "MTInv.db"))
        return m_success;
    pointAt(TableAddRem, Folder, "MTInv.db", true);
    try {
        TableAddRem.Open();
        try {
            std::vector<restructure::FieldChange> items;
            for (const char *name : {"Mileage", "Hourly", "Photo"}) {
                db::TField *f = TableAddRem.FindField(name);
                if (f && f->DataType() != db::FieldType::Number)
                    items.push_back({f, {name, 7, 0, 0, 0}});
            }
            if (!items.empty())
                restructure::ChangeFields(TableAddRem, items);
        } catch (const std::exception &e) {
            TableAddRem.Close();
            LogUpgradeError("Error While Adding new item to Database (DBAddField)", tablePath(TableAddRem),
                            std::string("Error converting Currency Fields") + kCrLf + e.what());
            return m_success;
        }
        TableAddRem.Close();
    } catch (const std::exception &) {
        TableAddRem.Close();
        LogUpgradeError("Error While Adding new item to Database (DBAddField)", tablePath(TableAddRem),
                        "Fields (Error converting  Currency Fields)");
    }
    return m_success;
}

namespace {

// Decoding the photos is nearly all of this step's time: they are handed one by one from the
// thread that reads the table to several decoding threads through a short queue, so only a
// few photos are in memory at once; the table is read and written from this thread only.
// JPEGs give their camera preview or decode at a reduced scale; other formats take tens of
// megabytes each while decoded, hence the bound on threads.
int thumbnailThreads() { return std::clamp(QThread::idealThreadCount(), 1, 8); }

// order is the row's position in the scan, mark finds the row again later, and data holds the raw
// photo bytes.
struct PhotoJob {
    std::size_t order = 0;
    db::TBookmark mark;
    QByteArray data;
};

// Either bmp holds the thumbnail or failed is set; error is empty when a non-std exception was
// thrown.
struct PhotoResult {
    std::size_t order = 0;
    db::TBookmark mark;
    QByteArray bmp;
    bool failed = false;
    std::string error;
};

// Bounded blocking queue: push waits while full, and pop waits for a job or for close. After
// close, pop still drains the remaining jobs before returning false.
class PhotoQueue {
public:
    explicit PhotoQueue(std::size_t capacity) : m_capacity(capacity) {}

    void push(PhotoJob job)
    {
        std::unique_lock lock(m_mutex);
        // m_space is signalled by pop, one slot at a time.
        m_space.wait(lock, [&] { return m_jobs.size() < m_capacity; });
        m_jobs.push_back(std::move(job));
        m_ready.notify_one();
    }
    // False once the queue is closed and empty.
    bool pop(PhotoJob &job)
    {
        std::unique_lock lock(m_mutex);
        m_ready.wait(lock, [&] { return !m_jobs.empty() || m_closed; });
        if (m_jobs.empty())
            return false;
        job = std::move(m_jobs.front());
        m_jobs.pop_front();
        m_space.notify_one();
        return true;
    }
    // Wakes every waiting worker so each can drain what is left and exit.
    void close()
    {
        std::lock_guard lock(m_mutex);
        m_closed = true;
        m_ready.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_ready, m_space;
    std::deque<PhotoJob> m_jobs;
    std::size_t m_capacity;
    bool m_closed = false;
};

// Decoding threads for the life of one pass; results are collected for the table's thread.
class ThumbnailMaker {
public:
    // Queue capacity and worker count are both thumbnailThreads(), so 12 cores clamp to 8 workers
    // with at most 8 photos queued besides those being decoded. The limit is in megabytes and only
    // raised; a higher value is kept.
    ThumbnailMaker() : m_queue(std::size_t(thumbnailThreads()))
    {
        // The loader raises Qt's allocation limit for camera-sized pictures; raised here,
        // before the threads read it.
        if (QImageReader::allocationLimit() < 1024)
            QImageReader::setAllocationLimit(1024);
        for (int k = 0; k < thumbnailThreads(); ++k)
            m_threads.emplace_back([this] { work(); });
    }
    // Joins the workers even when the table scan throws before finish is called.
    ~ThumbnailMaker() { finish(); }

    void add(PhotoJob job) { m_queue.push(std::move(job)); }
    // Waits for the photos given; the results in the order they were given.
    std::vector<PhotoResult> finish()
    {
        m_queue.close();
        for (std::thread &t : m_threads)
            t.join();
        m_threads.clear();
        std::sort(m_results.begin(), m_results.end(),
                  [](const PhotoResult &a, const PhotoResult &b) { return a.order < b.order; });
        return std::move(m_results);
    }

private:
    // Each worker pops until the queue is closed and empty. A decode that throws marks the result
    // failed rather than ending the thread, and results are appended under m_mutex because all
    // workers share one vector.
    void work()
    {
        for (PhotoJob job; m_queue.pop(job);) {
            PhotoResult r;
            r.order = job.order;
            r.mark = std::move(job.mark);
            try {
                r.bmp = image::bmpThumbnail(job.data, image::kThumbnailWidth);
            } catch (const std::exception &e) {
                r.failed = true;
                r.error = e.what();
            } catch (...) {
                r.failed = true;
            }
            job.data = QByteArray();   // the photo goes as soon as its thumbnail is made
            std::lock_guard lock(m_mutex);
            m_results.push_back(std::move(r));
        }
    }

    PhotoQueue m_queue;
    std::mutex m_mutex;
    std::vector<PhotoResult> m_results;
    std::vector<std::thread> m_threads;
};

}  // namespace

// Adds Annotation, Print_Anno and ThumbNail, then fills ThumbNail for rows that lack one. Rows
// with a thumbnail are skipped, so a rerun only does the missing ones, and rows with empty
// ImageData are skipped too. Any table error shows a message box, cancels, closes and logs.
// Exclusive and cached updates are turned off at the end because pointAt set them.
bool TForm_Update::UpgradeImage(const std::string &Folder)
{
    AddTableFields(Folder, "Image", {B("Annotation"), L("Print_Anno"), B("ThumbNail")});
    pointAt(Table1, Folder, "Image.db", true);
    try {
        Table1.Open();
        std::vector<PhotoResult> results;
        {
            ThumbnailMaker maker;
            std::size_t order = 0;
            for (Table1.First(); !Table1.Eof(); Table1.Next()) {
                if (!Table1.FieldByName("ThumbNail").IsNull())
                    continue;
                // The table lets go of a row's photo once the next row's is read.
                QByteArray data = Table1.FieldByName("ImageData").AsBytes();
                if (!data.isEmpty())
                    maker.add({order++, Table1.GetBookmark(), std::move(data)});
            }
            // The maker's scope ends right after finish, so every worker has been joined before
            // any row is written.
            results = maker.finish();
        }
        for (PhotoResult &p : results) {
            if (p.failed) {
                // One photo that cannot be read must not cost the others their thumbnails.
                LogUpgradeError("Failed Updating Image data", Folder + "\\Image.db", p.error);
                continue;
            }
            Table1.GotoBookmark(p.mark);
            Table1.Edit();
            Table1.FieldByName("ThumbNail").SetAsBytes(p.bmp);
            Table1.Post();
            // The thumbnail is released as soon as its row is posted.
            p.bmp = QByteArray();
        }
        Table1.Close();
    } catch (const std::exception &e) {
        // The message box waits for OK before cleanup and logging go on.
        ui::messageBox(Folder + " - " + e.what(), "", ui::Icon::Error, ui::Buttons::Ok);
        try {
            if (Table1.Active() && Table1.State() != db::TDataSetState::dsBrowse)
                Table1.Cancel();
            Table1.Close();
        } catch (...) {
        }
        LogUpgradeError("Failed Updating Image data", Folder + "\\Image.db", "");
    }
    Table1.SetExclusive(false);
    Table1.SetCachedUpdates(false);
    return m_success;
}

// ---- invoice and activity log, line items

void TForm_Update::RebuildClaimTable(const std::string &Folder, const std::string &TableName, bool Force, bool Skip)
{
    // Points Table2 at the table non-exclusively and rebuilds it through RecreateTable unless Skip
    // is set; any failure is swallowed without logging.
    try {
        pointAt(Table2, Folder, TableName, false);
        if (!Skip)
            RecreateTable(Table2, Force);
    } catch (...) {
    }
}

// Two queries first set NewSTMethod on EstimateType 9 rows where it is 0 or null: 2 when UseRate
// is true and 4 when false, each with its own log message. Then, if Repairs.db exists, each line
// item of those estimates goes to TotalLineItem with the estimate row. m_scratch must already be
// set, as RunUpdate ensures.
void TForm_Update::RecalcContentsLineItems(const std::string &Folder)
{
    if (!tableExists(Folder, "Estimate.db"))
        return;
    const std::pair<int, const char *> methods[] = {{2, "Failed to update Sales Tax Method - 1 Set NewSTMethod"},
                                                    {4, "Failed to update Sales Tax Method - 2 Set NewSTMethod"}};
    for (const auto &[method, message] : methods) {
        try {
            db::TQuery q(db::databaseResolver(Folder));
            q.SQL = {"UPDATE Estimate SET NewSTMethod = :Method",
                     "WHERE (NewSTMethod IS NULL OR NewSTMethod = 0) AND UseRate = :Rate AND EstimateType = 9"};
            q.ParamByName("Method").SetAsInteger(method);
            q.ParamByName("Rate").SetAsBoolean(method == 2);
            q.ExecSQL();
        } catch (const std::exception &e) {
            LogUpgradeError(message, Folder + "\\Estimate.db", e.what());
        }
    }
    if (!tableExists(Folder, "Repairs.db"))
        return;
    db::TTable &est = *m_scratch;
    try {
        pointAt(est, Folder, "Estimate.db", false);
        est.Open();
        // The line items are read once and written once for all contents estimates.
        pointAt(Table1, Folder, "Repairs.db", true);
        for (est.First(); !est.Eof(); est.Next()) {
            if (est.FieldByName("EstimateType").AsInteger() != 9)
                continue;
            // Each contents estimate narrows Table1 to the line items whose Estimate matches its
            // UniqueTransaction.
            Table1.SetFilter("Estimate = " + est.FieldByName("UniqueTransaction").AsString());
            Table1.SetFiltered(true);
            Table1.Open();
            for (Table1.First(); !Table1.Eof(); Table1.Next())
                TotalLineItem(Table1, true, &est);
        }
        Table1.Close();
        est.Close();
    } catch (const std::exception &e) {
        try {
            if (Table1.Active() && Table1.State() != db::TDataSetState::dsBrowse)
                Table1.Cancel();
            Table1.Close();
            est.Close();
        } catch (...) {
        }
        LogUpgradeError("Failed to update Sales Tax Method - TotalLineItem", Folder + "\\Estimate.db", e.what());
    }
    // Table1 is left unfiltered and non-exclusive for the other steps that reuse it.
    Table1.SetFiltered(false);
    Table1.SetFilter("");
    Table1.SetExclusive(false);
    Table1.SetCachedUpdates(false);
}
