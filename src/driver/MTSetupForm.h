// The report setup dialog "Report Setup": where a job goes (printer, preview, PDF file, report
// file in a chosen format, or the report queue under a job name), the printer's copies,
// collate and duplex, and the printer's own setup. The last choice and folders are kept per
// user section in "PrtDeflts.ini" in the program folder.
//
// Made and shown by TDBReportSystem for one run. OK writes the choice into the report system
// (destination, output file, native output, renderer, printer settings) and closes with
// Accepted; Cancel closes with Rejected. Controls carry their names as object names.
// UI thread only.
#pragma once

#include <QDialog>

#include <filesystem>
#include <functional>
#include <string>

class QCheckBox;
class QComboBox;
class QFileDialog;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;
class TDBReportSystem;
class TRenderer;

// "PrtDeflts.ini" in the program folder.
std::filesystem::path PrintDefaultsFile();

// The format list's fixed entries.
inline constexpr const char* kFormatQJN = "Quelda Format (QJN)";
inline constexpr const char* kFormatPRN = "Native Printer Output (PRN)";

class TMTSetupForm : public QDialog {
    Q_OBJECT

public:
    TMTSetupForm(QWidget* owner, const std::string& setupSection, int userId,
                 const std::string& defaultName, TDBReportSystem& system);

    bool QueueChosen = false;
    TRenderer* PdfRenderer = nullptr;
    bool PreviewSetup = false;

    QGroupBox* DestGB;
    QRadioButton* PrinterRB;
    QRadioButton* PreviewRB;
    QRadioButton* FileRB;
    QLineEdit* FileNameED;
    QRadioButton* RB_PDF;
    QLineEdit* Edit_PDF;
    QToolButton* SB_PDF;
    QRadioButton* RadioButton1;
    QLineEdit* editFileName;
    QToolButton* SpeedButton1;
    QLabel* Label1;
    QComboBox* cboxFormat;
    QGroupBox* GroupBox1;
    QLabel* PrinterLabel;
    QGroupBox* GroupBox2;
    QLabel* CopiesLabel;
    QLineEdit* CopiesED;
    QCheckBox* CollateCK;
    QCheckBox* DuplexCK;
    QPushButton* OKBB;
    QPushButton* CancelBB;
    QPushButton* SetupBB;
    QGroupBox* RangeGB;
    QRadioButton* AllRB;
    QRadioButton* SelectionRB;
    QRadioButton* PagesRB;
    QLabel* FromLabel;
    QLineEdit* FromED;
    QLabel* ToLabel;
    QLineEdit* ToED;
    QLabel* SelectionLabel;
    QLineEdit* SelectionED;

    // Asks for a file to save to, starting in `folder`; empty when cancelled. Replaceable so
    // tests need no file dialog.
    std::function<QString(QWidget* parent, const QString& folder)> SaveDialog1;

public slots:
    void FormCreate();
    void FormShow();
    void PrinterRBClick();
    void FileRBClick();
    void RB_PDFClick();
    void RadioButton1Click();
    void FileNameSBClick();
    void SB_PDFClick();
    void SetupBBClick();
    void OKBBClick();
    void FileNameEDChange();
    void Edit_PDFChange();
    void editFileNameChange();
    void AllRBClick();
    void SelectionRBClick();
    void PagesRBClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FillFormatList();
    void ShowSelectedPrinter();
    void writeDefaults(int output);

    std::string m_setupSection;
    int m_userId = 0;
    std::string m_defaultName;
    TDBReportSystem& m_system;
};
