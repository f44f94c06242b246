// The online-service attachment dialog "Wirelink Attachment Information": the print screen has
// queued the printed PDF as a row of the database folder's "WLPrintQueue.DB" and kept its id
// in WLAttachmentId; here the user types the attachment, checks run against the claim's
// upload packet "WL_Upload.ini", and the closing types queue a second row holding a zipped
// archive of the whole claim. A check that fails, a failed archive or a cancel deletes the
// queued row, so nothing half-made is uploaded. Texts are cp1252. UI thread only.
#pragma once

#include <QDateTime>
#include <QDialog>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QWidget;
namespace db {
class TTable;
}

// The AttachmentID of the queue row the print screen posted last.
extern int WLAttachmentId;

namespace driver {

// Which section of "Wirelink_Types.dat" lists the attachment types.
enum class WirelinkPolicy { Property, Flood, ICC };
const char *WirelinkTypesSection(WirelinkPolicy Policy);
// "Other", or "ICC Other" under an ICC policy: the type that needs a description.
const char *WirelinkFreeTypeCaption(WirelinkPolicy Policy);

// The caption with each blank made "_", then "_", the time "yyyymmdd_hhnnss" and ".pdf".
std::string WirelinkAttachmentName(const std::string &Caption, const QDateTime &PrintDate);

// The fields of a queue row that describe the claim, from the claims row.
struct WirelinkQueueRow {
    QDateTime PrintDate;
    int UserID = 0;
    int ClaimID = 0;
    std::string ClaimNumber;    // the claims row's UsersClaimName
    std::string PolicyNumber;
    std::string InsuredName;    // primary insured, last name first
    int TaskID = 0;
};
WirelinkQueueRow WirelinkQueueRowFromClaim(db::TTable &Claims, int UserId, int TaskId, const QDateTime &Now);
// Sets those fields on Queue's row, which is being inserted or edited.
void FillWirelinkQueueRow(db::TTable &Queue, const WirelinkQueueRow &Row);

// The claim archive of a closing report: a new, exclusively created temporary ".QJT" file
// holding every file of DatabaseFolder/ClaimDir/ClaimSubDir stored under that relative path
// (lock files, "LOCKOUT.TXT" and "ERRORLOG.TXT" left out) and, at the top level, "arcs1.*": a
// one-row claims table with the claim's row of the database folder's "claims.db". A file that
// cannot be read is reported and skipped. Nothing, after an error box, when the archive could
// not be made. The caller deletes the file.
std::optional<std::filesystem::path> MakeClaimArchive(const std::filesystem::path &DatabaseFolder,
                                                      const std::string &ClaimDir, const std::string &ClaimSubDir,
                                                      int ClaimID);

// The "Confirm" box of an attachment type. Under the preference "UseWLAttachmentWarning" a
// type other than the free type is confirmed without asking; otherwise the box asks, and for
// such a type its check box becomes the preference. True when confirmed.
bool ConfirmAttachmentType(QWidget *Owner, const std::string &Caption, bool FreeType);

class TWL_AttachmentInfo : public QDialog {
    Q_OBJECT

public:
    // Claims: the claims row (ClaimID, names, ClaimDir, ClaimSubDir). The queue row is the
    // user's row whose AttachmentID is WLAttachmentId, else the user's last row.
    TWL_AttachmentInfo(QWidget *Owner, std::filesystem::path DatabaseFolder, std::filesystem::path ClaimFolder,
                       WirelinkPolicy Policy, int UserId, db::TTable &Claims);
    ~TWL_AttachmentInfo() override;

    void FormCreate();
    void FormShow();
    // "Wirelink": checks, names and posts the attachment, adds the archive of closing types.
    void BitBtn1Click();
    // "Cancel": after a Yes the queued row is deleted and the dialog closes with Cancel.
    void BitBtn3Click();

    // For the print screen and tests.
    bool SelectType(const std::string &Caption);
    QComboBox *TypeList() const { return ComboBox1; }
    QLineEdit *Description() const { return DBEdit1; }
    QPlainTextEdit *Comment() const { return DBMemo1; }

private:
    bool send(const std::string &Key, const std::string &Caption);
    void deleteQueuedRow();
    void addArchiveRow(const std::string &Key, int TaskId);

    std::filesystem::path m_databaseFolder;
    std::filesystem::path m_claimFolder;
    WirelinkPolicy m_policy;
    int m_userId;
    db::TTable &m_claims;
    std::vector<std::pair<std::string, std::string>> m_types;   // key, caption

    std::unique_ptr<db::TTable> Tbl_WL;
    int m_rowId = -1;   // AttachmentID of the row the dialog works on
    QLabel *m_printDate = nullptr;
    QLabel *m_claimNumber = nullptr;
    QLabel *m_insuredName = nullptr;
    QLabel *m_policyNumber = nullptr;
    QLineEdit *DBEdit1 = nullptr;
    QPlainTextEdit *DBMemo1 = nullptr;
    QComboBox *ComboBox1 = nullptr;
    QPushButton *BitBtn2 = nullptr;
    QPushButton *BitBtn3 = nullptr;
};

}  // namespace driver
