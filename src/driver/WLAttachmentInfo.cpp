#include "driver/WLAttachmentInfo.h"

#include "datastore/TableGuards.h"
#include "datastore/UserPrefs.h"
#include "driver/FieldText.h"
#include "driver/UploadDialogs.h"
#include "platform/db/Table.h"
#include "platform/fs/NoCase.h"
#include "platform/fs/TempFile.h"
#include "platform/ini/IniFiles.h"
#include "platform/text/Ascii.h"
#include "platform/text/Cp1252.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guard.h"
#include "platform/zip/Write.h"
#include "platform/zip/ZipError.h"
#include "printbase/Common.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QVBoxLayout>

int WLAttachmentId = 0;

namespace driver {

namespace {

namespace sfs = std::filesystem;

constexpr int kIdent = kMsgGeneralDatabaseException;
const std::string kL = "\r\n";
const char *const kPreferenceKey = "UseWLAttachmentWarning";

std::string timeStamp(const QDateTime &When)
{
    return When.toString(QStringLiteral("yyyyMMdd_HHmmss")).toStdString();
}

// Lock and log files belong to the running program, not to the claim.
bool archived(const QString &Name)
{
    const QString up = Name.toUpper();
    return !up.contains(QStringLiteral("LOCKOUT.TXT")) && !up.contains(QStringLiteral("ERRORLOG.TXT")) &&
           !up.endsWith(QStringLiteral(".LCK")) && !up.endsWith(QStringLiteral(".NET"));
}

void reportFailedFile(const ziparchive::Error &Failure)
{
    // Code 4: the file could not be opened for reading.
    const std::string file = text::fromQString(Failure.entry());
    std::string message = "Add: ErrorCode : 4 - " + text::fromQString(Failure.detail()) + kL + "Filename: " + file;
    const std::string base = text::upperAscii(text::fromQString(QFileInfo(Failure.entry()).fileName()));
    if (base == "IMAGE.MB" || base == "SCNDOC.MB")
        message += kL + "Verify your Images and Scan Documents for this claim.";
    ui::showError(message);
}

// Deletes a file on every way out unless kept.
class FileGuard {
public:
    explicit FileGuard(sfs::path Path) : m_path(std::move(Path)) {}
    ~FileGuard()
    {
        if (!m_path.empty()) {
            std::error_code ec;
            sfs::remove(m_path, ec);
        }
    }
    FileGuard(const FileGuard &) = delete;
    FileGuard &operator=(const FileGuard &) = delete;
    sfs::path release() { return std::exchange(m_path, {}); }
    const sfs::path &path() const { return m_path; }

private:
    sfs::path m_path;
};

}  // namespace

const char *WirelinkTypesSection(WirelinkPolicy Policy)
{
    switch (Policy) {
    case WirelinkPolicy::ICC: return "ICC";
    case WirelinkPolicy::Flood: return "Flood";
    case WirelinkPolicy::Property: break;
    }
    return "Property";
}

const char *WirelinkFreeTypeCaption(WirelinkPolicy Policy)
{
    return Policy == WirelinkPolicy::ICC ? "ICC Other" : "Other";
}

std::string WirelinkAttachmentName(const std::string &Caption, const QDateTime &PrintDate)
{
    std::string name = Caption;
    for (char &c : name)
        if (c == ' ')
            c = '_';
    return name + "_" + timeStamp(PrintDate) + ".pdf";
}

WirelinkQueueRow WirelinkQueueRowFromClaim(db::TTable &Claims, int UserId, int TaskId, const QDateTime &Now)
{
    WirelinkQueueRow row;
    row.PrintDate = Now;
    row.UserID = UserId;
    row.ClaimID = Claims.FieldByName("ClaimID").AsInteger();
    row.ClaimNumber = fieldText(Claims, "UsersClaimName");
    row.PolicyNumber = fieldText(Claims, "PolicyNumber");
    FormatPersonName(fieldText(Claims, "Primary Ins First Name"), fieldText(Claims, "Primary Ins Initial"),
                     fieldText(Claims, "Primary Ins Last Name"), true, row.InsuredName);
    row.TaskID = TaskId;
    return row;
}

void FillWirelinkQueueRow(db::TTable &Queue, const WirelinkQueueRow &Row)
{
    Queue.FieldByName("PrintDate").SetAsDateTime(Row.PrintDate);
    Queue.FieldByName("UserID").SetAsInteger(Row.UserID);
    Queue.FieldByName("ClaimID").SetAsInteger(Row.ClaimID);
    Queue.FieldByName("ClaimNumber").SetAsString(Row.ClaimNumber);
    Queue.FieldByName("Policy_Number").SetAsString(Row.PolicyNumber);
    Queue.FieldByName("Insured_Name").SetAsString(Row.InsuredName);
    Queue.FieldByName("TaskID").SetAsInteger(Row.TaskID);
}

std::optional<sfs::path> MakeClaimArchive(const sfs::path &DatabaseFolder, const std::string &ClaimDir,
                                          const std::string &ClaimSubDir, int ClaimID)
{
    const char *const kNoArchive = "Could not create QJT file for Closing Report Upload";
    FileGuard archive(winfs::MakeTempFile("QJT", ".QJT"));

    // The one-row claims table is made in a folder of its own, so no other run's "arcs1.*"
    // can be taken into this archive.
    QTemporaryDir work;
    if (!work.isValid() || !MakeTempEmptyCopy(text::fromQString(work.path()), "Claims", "Arcs1") ||
        !winfs::ResolveNoCase(work.path().toStdString(), "Arcs1.db")) {
        ui::showError(kNoArchive);
        return std::nullopt;
    }
    {
        TGuardedTable claims(OpenTableOrAbort(DatabaseFolder.string(), "claims.db", kIdent, true));
        TGuardedTable copy(OpenTableOrAbort(work.path().toStdString(), "Arcs1.db", kIdent));
        // Only the claim's own row: when it is missing the table stays empty rather than
        // carry another claim's.
        if (claims->Locate("ClaimID", {db::Variant(ClaimID)})) {
            AbortIfFailed(AppendTableGuarded(&*copy, kIdent));
            CopyRecordFields(*claims, *copy);
            AbortIfFailed(PostTableGuarded(&*copy, kIdent));
        }
        copy.close(kIdent);
        claims.close(kIdent);
    }

    const QString relative = text::toQString(ClaimDir + "/" + ClaimSubDir + "/");
    const auto claimFolder = winfs::ResolveNoCase(DatabaseFolder, text::cp1252ToUtf8(ClaimDir + "/" + ClaimSubDir));
    std::vector<ziparchive::WriteEntry> entries;
    if (claimFolder)
        entries = ziparchive::filesOfFolder(QString::fromStdString(claimFolder->string()), relative);
    for (auto &entry : ziparchive::filesOfFolder(work.path()))
        entries.push_back(std::move(entry));

    ziparchive::WriteOptions options;
    options.comment = QStringLiteral("Wirelink Archive");
    options.include = [](const ziparchive::WriteEntry &Entry) { return archived(QFileInfo(Entry.name).fileName()); };
    options.skipFailed = [](const ziparchive::Error &Failure) {
        reportFailedFile(Failure);
        return true;
    };
    try {
        ziparchive::writeArchive(QString::fromStdString(archive.path().string()), entries, options);
    } catch (const ziparchive::Error &e) {
        ui::showError(text::fromQString(e.message()) + kL + kNoArchive);
        return std::nullopt;
    }
    return archive.release();
}

bool ConfirmAttachmentType(QWidget *Owner, const std::string &Caption, bool FreeType)
{
    if (!FreeType && ReadUserPrefBool(kPreferenceKey, false))
        return true;

    std::unique_ptr<QDialog> form(CreateAuditMessageForm(Owner));
    auto *label = form->findChild<QLabel *>();
    auto *check = form->findChild<QCheckBox *>();
    const auto buttons = form->findChildren<QPushButton *>();
    form->setWindowTitle(QStringLiteral("Confirm"));
    form->setFixedSize(360, 200);
    const int width = 360;

    QFont font(QStringLiteral("Arial"));
    font.setBold(true);
    QFont labelFont = font;
    labelFont.setPointSize(10);
    label->setFont(labelFont);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    label->setGeometry(1, 12, width - 1, 120);
    label->setText(text::toQString("You are uploading an attachment type " + kL + kL + "\"" + Caption + "\"." + kL +
                                   kL + "Are you sure?"));

    check->setFont(font);
    check->setText(text::toQString("Don\x92t show this dialog again."));
    check->move(32, 130);
    check->adjustSize();
    check->setChecked(ReadUserPrefBool(kPreferenceKey, false));
    check->setVisible(!FreeType);

    if (buttons.size() >= 2) {
        buttons[0]->setText(QStringLiteral("Yes"));
        buttons[1]->setText(QStringLiteral("No"));
        for (auto *button : buttons.mid(0, 2))
            button->setFont(font);
        buttons[0]->setGeometry(32, 160, 75, buttons[0]->height());
        buttons[1]->setGeometry(width - 75 - 32, 160, 75, buttons[1]->height());
    }

    const bool confirmed = RunModal(*form) == QDialog::Accepted;
    if (!FreeType)
        WriteUserPrefBool(kPreferenceKey, check->isChecked());
    return confirmed;
}

TWL_AttachmentInfo::TWL_AttachmentInfo(QWidget *Owner, sfs::path DatabaseFolder, sfs::path ClaimFolder,
                                       WirelinkPolicy Policy, int UserId, db::TTable &Claims)
    : QDialog(Owner),
      m_databaseFolder(std::move(DatabaseFolder)),
      m_claimFolder(std::move(ClaimFolder)),
      m_policy(Policy),
      m_userId(UserId),
      m_claims(Claims)
{
    setWindowTitle(QStringLiteral("Wirelink Attachment Information"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    resize(535, 340);

    auto *form = new QFormLayout;
    m_printDate = new QLabel(this);
    m_claimNumber = new QLabel(this);
    m_insuredName = new QLabel(this);
    m_policyNumber = new QLabel(this);
    DBEdit1 = new QLineEdit(this);
    DBEdit1->setMaxLength(39);
    DBMemo1 = new QPlainTextEdit(this);
    ComboBox1 = new QComboBox(this);
    form->addRow(QStringLiteral("Date:"), m_printDate);
    form->addRow(QStringLiteral("Claim Number:"), m_claimNumber);
    form->addRow(QStringLiteral("Insured Name:"), m_insuredName);
    form->addRow(QStringLiteral("Policy Number:"), m_policyNumber);
    form->addRow(QStringLiteral("Attachment Type:"), ComboBox1);
    form->addRow(QStringLiteral("Description:"), DBEdit1);
    form->addRow(QStringLiteral("Comment:"), DBMemo1);

    BitBtn2 = new QPushButton(QStringLiteral("Wirelink"), this);
    BitBtn3 = new QPushButton(QStringLiteral("Cancel"), this);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn2);
    buttons->addWidget(BitBtn3);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);

    connect(BitBtn2, &QPushButton::clicked, this, ui::guard(this, &TWL_AttachmentInfo::BitBtn1Click));
    connect(BitBtn3, &QPushButton::clicked, this, ui::guard(this, &TWL_AttachmentInfo::BitBtn3Click));
    FormCreate();
    FormShow();
}

TWL_AttachmentInfo::~TWL_AttachmentInfo()
{
    CloseTableQuietly(Tbl_WL.get());
}

void TWL_AttachmentInfo::FormCreate()
{
    m_types = ReadAttachmentTypes(m_databaseFolder, "Wirelink_Types.dat", WirelinkTypesSection(m_policy));
}

bool TWL_AttachmentInfo::SelectType(const std::string &Caption)
{
    const int index = ComboBox1->findText(text::toQString(Caption));
    ComboBox1->setCurrentIndex(index);
    return index >= 0;
}

void TWL_AttachmentInfo::FormShow()
{
    ComboBox1->clear();
    for (const auto &type : m_types)
        ComboBox1->addItem(text::toQString(type.second));
    SelectType(WirelinkFreeTypeCaption(m_policy));

    Tbl_WL = OpenTableOrAbort(m_databaseFolder.string(), "WLPrintQueue.DB", kIdent);
    Tbl_WL->SetFilter("UserID = " + std::to_string(m_userId));
    Tbl_WL->SetFiltered(true);
    if (!Tbl_WL->Locate("AttachmentID", {db::Variant(WLAttachmentId)}))
        Tbl_WL->Last();
    if (Tbl_WL->IsEmpty())
        return;
    m_rowId = Tbl_WL->FieldByName("AttachmentID").AsInteger();
    const std::string type = fieldText(*Tbl_WL, "AttachmentType");
    for (const auto &known : m_types)
        if (!type.empty() && known.first == type)
            SelectType(known.second);
    m_printDate->setText(text::toQString(fieldText(*Tbl_WL, "PrintDate")));
    m_claimNumber->setText(text::toQString(fieldText(*Tbl_WL, "ClaimNumber")));
    m_insuredName->setText(text::toQString(fieldText(*Tbl_WL, "Insured_Name")));
    m_policyNumber->setText(text::toQString(fieldText(*Tbl_WL, "Policy_Number")));
    DBEdit1->setText(text::toQString(fieldText(*Tbl_WL, "ShortDescription")));
    DBMemo1->setPlainText(text::toQString(fieldText(*Tbl_WL, "LongDescription")));
}

void TWL_AttachmentInfo::BitBtn1Click()
{
    const int chosen = ComboBox1->currentIndex();
    if (chosen < 0 || chosen >= static_cast<int>(m_types.size())) {
        ui::showError("You must select an Attachment type.");
        return;
    }
    const auto &[key, caption] = m_types[static_cast<std::size_t>(chosen)];
    const bool freeType = text::upperAscii(caption) == text::upperAscii(WirelinkFreeTypeCaption(m_policy));
    if (freeType && DBEdit1->text().trimmed().isEmpty()) {
        ui::showError("You must enter a textual comment for the attachment.");
        return;
    }
    if (!ConfirmAttachmentType(this, caption, freeType))
        return;

    ui::WaitCursor wait;
    bool sent = false;
    try {
        sent = send(key, caption);
    } catch (const std::exception &e) {
        if (*e.what())
            ui::showError(e.what());
    }
    done(sent ? mrYes : mrCancel);
}

bool TWL_AttachmentInfo::send(const std::string &Key, const std::string &Caption)
{
    if (!Tbl_WL || m_rowId < 0 || !Tbl_WL->Locate("AttachmentID", {db::Variant(m_rowId)})) {
        ui::showError("The Wirelink queue holds no attachment to send.");
        return false;
    }
    Tbl_WL->Edit();
    Tbl_WL->FieldByName("AttachmentType").SetAsString(Key);
    const QDateTime printDate = db::toDateTime(Tbl_WL->FieldByName("PrintDate").Value());
    Tbl_WL->FieldByName("AttachmentName").SetAsString(WirelinkAttachmentName(Caption, printDate));
    Tbl_WL->FieldByName("ShortDescription").SetAsString(text::fromQString(DBEdit1->text().left(39)));
    Tbl_WL->FieldByName("LongDescription").SetAsString(text::fromQString(DBMemo1->toPlainText()));
    Tbl_WL->Post();
    const int taskId = Tbl_WL->FieldByName("TaskID").AsInteger();

    if (Key == "PRE" || Key == "ADVPAY" || Key == "POL" || Key == "FINAL") {
        const ini::TMemIniFile packet(winfs::PathNoCase(m_claimFolder, "WL_Upload.ini"));
        auto message = MissingFormsMessage(UploadTarget::Wirelink, Key, packet);
        if (!message)
            message = UnprocessedFormMessage(UploadTarget::Wirelink, Key, packet);
        if (message) {
            ui::showWarning(*message);
            deleteQueuedRow();
            return false;
        }
    }
    if (Key == "FINAL" || Key == "ICCFINAL" || Key == "PROPFINAL") {
        try {
            addArchiveRow(Key, taskId);
        } catch (...) {
            deleteQueuedRow();
            throw;
        }
    }
    return true;
}

void TWL_AttachmentInfo::addArchiveRow(const std::string &Key, int TaskId)
{
    const auto archive = MakeClaimArchive(m_databaseFolder, fieldText(m_claims, "ClaimDir"),
                                          fieldText(m_claims, "ClaimSubDir"),
                                          m_claims.FieldByName("ClaimID").AsInteger());
    if (!archive)
        throw std::runtime_error("");
    FileGuard removeArchive(*archive);

    const WirelinkQueueRow row =
        WirelinkQueueRowFromClaim(m_claims, m_userId, TaskId, QDateTime::currentDateTime());
    const char *type = Key == "FINAL" ? "QJT" : Key == "ICCFINAL" ? "ICCQJT" : "PROPQJT";
    AbortIfFailed(AppendTableGuarded(Tbl_WL.get(), kIdent));
    FillWirelinkQueueRow(*Tbl_WL, row);
    Tbl_WL->FieldByName("AttachmentType").SetAsString(type);
    Tbl_WL->FieldByName("AttachmentName").SetAsString("Archive_" + timeStamp(row.PrintDate) + ".QJT");
    Tbl_WL->FieldByName("ShortDescription").SetAsString("Claim Archive");
    Tbl_WL->FieldByName("AttachmentData").LoadFromFile(archive->string());
    AbortIfFailed(PostTableGuarded(Tbl_WL.get(), kIdent));
}

void TWL_AttachmentInfo::deleteQueuedRow()
{
    if (!Tbl_WL || !Tbl_WL->Active() || m_rowId < 0)
        return;
    if (Tbl_WL->State() != db::TDataSetState::dsBrowse)
        Tbl_WL->Cancel();
    if (Tbl_WL->Locate("AttachmentID", {db::Variant(m_rowId)}))
        AbortIfFailed(DeleteRecordGuarded(Tbl_WL.get(), kIdent));
}

void TWL_AttachmentInfo::BitBtn3Click()
{
    if (!ui::confirm("Are you sure you want to Cancel this" + kL + "Wirelink upload?"))
        return;
    try {
        deleteQueuedRow();
    } catch (const std::exception &e) {
        if (*e.what())
            ui::showError(e.what());
    }
    done(mrCancel);
}

}  // namespace driver
