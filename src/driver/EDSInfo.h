// The flood data-submission export: after the print screen has printed the print list into
// the database folder's "EDS/edsworking.pdf" and written the upload packet
// "EDS/edsworking.ini", the dialog "EDS Exporter Information" lets the user pick the
// attachment type, checks that the needed forms were printed and processed, renames the PDF
// after the claim, builds the report's XML from the installed template and has the outside
// library "EDS_Encrypt.dll" encrypt it in place.
//
// The export succeeds (modal result Yes) only when every step did: a missing or failing
// library, a failed XML build or a failed encryption is reported and ends in Cancel, and an
// XML file that was not encrypted is not left behind. Texts are cp1252. UI thread only.
#pragma once

#include <QDate>
#include <QDialog>

#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
namespace db {
class TTable;
}
namespace ini {
class TCustomIniFile;
}

namespace driver {

// The claims row's values the export shows and writes.
struct EdsClaimHead {
    std::string LastName;       // "Primary Ins Last Name"
    std::string FirstName;      // "Primary Ins First Name"
    std::string PolicyNumber;
    std::string ClaimNumber;
    QDate DateOfLoss;           // invalid when the claim has none
};
EdsClaimHead EdsClaimHeadFromRow(db::TTable &Claims);

enum class EdsKind { Prelim, Final };

// Entry point of the outside library: the ".XMLX" file's path (native, zero-terminated); it
// encrypts the file in place and returns 0 on failure.
using EncryptEdsFn = int (*)(const char *Path);
inline constexpr const char *kEdsEncryptLibrary = "EDS_Encrypt.dll";
inline constexpr const char *kEncryptEdsSymbol = "Encrypt_EDS";

// Builds the XML of Kind into Output from the database folder's template ("XML/
// EDSPrelimTemplate.xml" or "XML/EDSFinalTemplate.xml", root "AdjusterData") with the answers
// of Packet and the claim's head. Status receives each progress text; the last one says what
// went wrong. True when Output was written.
bool BuildEdsXml(EdsKind Kind, const std::filesystem::path &DatabaseFolder, const ini::TCustomIniFile &Packet,
                 const EdsClaimHead &Head, const std::filesystem::path &Output,
                 const std::function<void(const std::string &)> &Status);

// The dialog. DatabaseFolder: the claims database folder, whose "EDS_Types.dat" lists the
// attachment types and whose "EDS" folder holds the working files and the output.
class TEDS_info : public QDialog {
    Q_OBJECT

public:
    TEDS_info(QWidget *Owner, std::filesystem::path DatabaseFolder, EdsClaimHead Head);
    ~TEDS_info() override;

    // Fills the type list and the claim boxes; the constructor runs it.
    void FormShow();
    // "EDS EXPORT": the export of the chosen type.
    void BitBtn1Click();
    // "Cancel": after a Yes, the working files are deleted and the dialog closes with Cancel.
    void BitBtn3Click();

    // For the print screen and tests: the type list and the status line.
    QComboBox *TypeList() const { return ComboBox1; }
    std::string StatusText() const;
    // Selects the type whose caption is Caption; false when there is none.
    bool SelectType(const std::string &Caption);

private:
    bool exportType(const std::string &Key);
    bool encryptXml(EdsKind Kind, const std::filesystem::path &Output);
    void setStatus(const std::string &Text);
    std::filesystem::path edsFolder() const;

    std::filesystem::path m_databaseFolder;
    EdsClaimHead m_head;
    std::vector<std::pair<std::string, std::string>> m_types;   // key, caption of each list line

    QLineEdit *Edit1 = nullptr;
    QLineEdit *Edit2 = nullptr;
    QLineEdit *Edit3 = nullptr;
    QLineEdit *Edit4 = nullptr;
    QComboBox *ComboBox1 = nullptr;
    QLabel *Label2 = nullptr;
    QPushButton *BitBtn2 = nullptr;
    QPushButton *BitBtn3 = nullptr;
};

}  // namespace driver
