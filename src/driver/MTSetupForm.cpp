#include "driver/MTSetupForm.h"

#include "driver/DBReportSystem.h"
#include "platform/fs/ProgramFolder.h"
#include "platform/ini/IniFiles.h"
#include "platform/text/Cp1252.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guard.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const char* const kOutput = "PrintDefault_Output";
const char* const kPdfFile = "PrintDefault_PDFFile";
const char* const kOutFile = "PrintDefault_OutFile";
const char* const kOutFileName = "PrintDefault_OutFileName";
const char* const kFormatIndex = "PrintDefault_OF_Index";

// Renderers that stand for "PDF" instead of taking a place in the format list.
bool isPdfRendererName(const std::string& name)
{
    const QString upper = text::toQString(name).toUpper();
    return upper == "ADOBE ACROBAT (PDF)" || upper == "ADOBE PDF FILES" ||
           upper == "ADOBE ACROBAT DOCUMENT (*.PDF)";
}

// Native paths: the folder part keeps its trailing separator; the name part follows it.
QString folderPart(const QString& path)
{
    return path.left(path.lastIndexOf('/') + 1);
}

QString namePart(const QString& path)
{
    return path.mid(path.lastIndexOf('/') + 1);
}

bool hasNameAndText(const QString& path)
{
    return !namePart(path).isEmpty() && !path.trimmed().isEmpty();
}

// The extension (from the last point of the name part) replaced by `ext`, or `ext` appended.
QString changeExt(const QString& path, const QString& ext)
{
    const int dot = path.lastIndexOf('.');
    if (dot > path.lastIndexOf('/'))
        return path.left(dot) + ext;
    return path + ext;
}

// Where a file without a remembered folder is proposed: the user's home folder.
QString startFolder()
{
    return QDir::homePath() + '/';
}

// Asks before an existing file is replaced; true to go on.
bool mayOverwrite(const QString& name)
{
    if (!QFileInfo::exists(name))
        return true;
    return ui::confirm("File " + text::fromQString(name) + "  exists,\r\n" +
                       "Do you want to overwrite the file?");
}

}  // namespace

std::filesystem::path PrintDefaultsFile()
{
    return winfs::ProgramFolder() / "PrtDeflts.ini";
}

TMTSetupForm::TMTSetupForm(QWidget* owner, const std::string& setupSection, int userId,
                           const std::string& defaultName, TDBReportSystem& system)
    : QDialog(owner), m_setupSection(setupSection), m_userId(userId),
      m_defaultName(defaultName), m_system(system)
{
    setWindowTitle(text::toQString(system.TitleSetup));
    auto named = [](auto* widget, const char* name) {
        widget->setObjectName(name);
        return widget;
    };

    DestGB = named(new QGroupBox("Report Destination", this), "DestGB");
    PrinterRB = named(new QRadioButton("&Printer", DestGB), "PrinterRB");
    PreviewRB = named(new QRadioButton("Pre&view", DestGB), "PreviewRB");
    FileRB = named(new QRadioButton("&Queue", DestGB), "FileRB");
    FileNameED = named(new QLineEdit(DestGB), "FileNameED");
    RB_PDF = named(new QRadioButton("PDF", DestGB), "RB_PDF");
    Edit_PDF = named(new QLineEdit(DestGB), "Edit_PDF");
    SB_PDF = named(new QToolButton(DestGB), "SB_PDF");
    SB_PDF->setText("...");
    RadioButton1 = named(new QRadioButton("&File", DestGB), "RadioButton1");
    editFileName = named(new QLineEdit(DestGB), "editFileName");
    SpeedButton1 = named(new QToolButton(DestGB), "SpeedButton1");
    SpeedButton1->setText("...");
    Label1 = named(new QLabel("Format:", DestGB), "Label1");
    cboxFormat = named(new QComboBox(DestGB), "cboxFormat");

    auto* destLayout = new QGridLayout(DestGB);
    destLayout->addWidget(PrinterRB, 0, 0);
    destLayout->addWidget(PreviewRB, 1, 0);
    destLayout->addWidget(FileRB, 2, 0);
    destLayout->addWidget(FileNameED, 2, 1, 1, 2);
    destLayout->addWidget(RB_PDF, 3, 0);
    destLayout->addWidget(Edit_PDF, 3, 1);
    destLayout->addWidget(SB_PDF, 3, 2);
    destLayout->addWidget(RadioButton1, 4, 0);
    destLayout->addWidget(editFileName, 4, 1);
    destLayout->addWidget(SpeedButton1, 4, 2);
    destLayout->addWidget(Label1, 5, 0);
    destLayout->addWidget(cboxFormat, 5, 1, 1, 2);

    GroupBox1 = named(new QGroupBox("Selected Printer", this), "GroupBox1");
    PrinterLabel = named(new QLabel("(none)", GroupBox1), "PrinterLabel");
    (new QVBoxLayout(GroupBox1))->addWidget(PrinterLabel);

    GroupBox2 = named(new QGroupBox("Options", this), "GroupBox2");
    CopiesLabel = named(new QLabel("&Copies", GroupBox2), "CopiesLabel");
    CopiesED = named(new QLineEdit(GroupBox2), "CopiesED");
    CopiesLabel->setBuddy(CopiesED);
    CollateCK = named(new QCheckBox("C&ollate", GroupBox2), "CollateCK");
    DuplexCK = named(new QCheckBox("&Duplex", GroupBox2), "DuplexCK");
    auto* optionsLayout = new QGridLayout(GroupBox2);
    optionsLayout->addWidget(CopiesLabel, 0, 0);
    optionsLayout->addWidget(CopiesED, 0, 1);
    optionsLayout->addWidget(CollateCK, 1, 0, 1, 2);
    optionsLayout->addWidget(DuplexCK, 2, 0, 1, 2);

    RangeGB = named(new QGroupBox("Print Range", this), "RangeGB");
    AllRB = named(new QRadioButton("All", RangeGB), "AllRB");
    SelectionRB = named(new QRadioButton("Selection", RangeGB), "SelectionRB");
    PagesRB = named(new QRadioButton("Pages", RangeGB), "PagesRB");
    FromLabel = named(new QLabel("From", RangeGB), "FromLabel");
    FromED = named(new QLineEdit(RangeGB), "FromED");
    ToLabel = named(new QLabel("to", RangeGB), "ToLabel");
    ToED = named(new QLineEdit(RangeGB), "ToED");
    SelectionLabel = named(new QLabel("Selection", RangeGB), "SelectionLabel");
    SelectionED = named(new QLineEdit(RangeGB), "SelectionED");
    auto* rangeLayout = new QGridLayout(RangeGB);
    rangeLayout->addWidget(AllRB, 0, 0);
    rangeLayout->addWidget(SelectionRB, 1, 0);
    rangeLayout->addWidget(PagesRB, 2, 0);
    rangeLayout->addWidget(FromLabel, 2, 1);
    rangeLayout->addWidget(FromED, 2, 2);
    rangeLayout->addWidget(ToLabel, 2, 3);
    rangeLayout->addWidget(ToED, 2, 4);
    rangeLayout->addWidget(SelectionLabel, 1, 1);
    rangeLayout->addWidget(SelectionED, 1, 2, 1, 3);

    OKBB = named(new QPushButton("   OK   ", this), "OKBB");
    OKBB->setDefault(true);
    CancelBB = named(new QPushButton("Cancel", this), "CancelBB");
    SetupBB = named(new QPushButton("&Setup", this), "SetupBB");

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKBB);
    buttons->addWidget(CancelBB);
    buttons->addWidget(SetupBB);
    auto* side = new QVBoxLayout;
    side->addWidget(GroupBox1);
    side->addWidget(GroupBox2);
    side->addStretch();
    auto* top = new QHBoxLayout;
    top->addWidget(DestGB, 3);
    top->addLayout(side, 2);
    auto* main = new QVBoxLayout(this);
    main->addLayout(top);
    main->addWidget(RangeGB);
    main->addLayout(buttons);
    resize(386, 287);

    SaveDialog1 = [](QWidget* parent, const QString& folder) {
        QFileDialog dialog(parent, QString(), folder, "All Files (*)");
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setOption(QFileDialog::DontUseNativeDialog, false);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return QString();
        return dialog.selectedFiles().first();
    };

    connect(PrinterRB, &QRadioButton::clicked, this, ui::guard(this, &TMTSetupForm::PrinterRBClick));
    connect(PreviewRB, &QRadioButton::clicked, this, ui::guard(this, &TMTSetupForm::PrinterRBClick));
    connect(FileRB, &QRadioButton::clicked, this, ui::guard(this, &TMTSetupForm::FileRBClick));
    connect(RB_PDF, &QRadioButton::clicked, this, ui::guard(this, &TMTSetupForm::RB_PDFClick));
    connect(RadioButton1, &QRadioButton::clicked, this, ui::guard(this, &TMTSetupForm::RadioButton1Click));
    connect(SpeedButton1, &QToolButton::clicked, this, ui::guard(this, &TMTSetupForm::FileNameSBClick));
    connect(SB_PDF, &QToolButton::clicked, this, ui::guard(this, &TMTSetupForm::SB_PDFClick));
    connect(SetupBB, &QPushButton::clicked, this, ui::guard(this, &TMTSetupForm::SetupBBClick));
    connect(OKBB, &QPushButton::clicked, this, ui::guard(this, &TMTSetupForm::OKBBClick));
    connect(CancelBB, &QPushButton::clicked, this, &QDialog::reject);
    connect(FileNameED, &QLineEdit::textChanged, this, ui::guard(this, &TMTSetupForm::FileNameEDChange));
    connect(Edit_PDF, &QLineEdit::textChanged, this, ui::guard(this, &TMTSetupForm::Edit_PDFChange));
    connect(editFileName, &QLineEdit::textChanged, this, ui::guard(this, &TMTSetupForm::editFileNameChange));
    connect(AllRB, &QRadioButton::clicked, this, ui::guard(this, &TMTSetupForm::AllRBClick));
    connect(SelectionRB, &QRadioButton::clicked, this, ui::guard(this, &TMTSetupForm::SelectionRBClick));
    connect(PagesRB, &QRadioButton::clicked, this, ui::guard(this, &TMTSetupForm::PagesRBClick));

    FormCreate();
}

void TMTSetupForm::FormCreate()
{
    for (QWidget* w : {static_cast<QWidget*>(FromLabel), static_cast<QWidget*>(FromED),
                       static_cast<QWidget*>(ToLabel), static_cast<QWidget*>(ToED),
                       static_cast<QWidget*>(SelectionLabel), static_cast<QWidget*>(SelectionED),
                       static_cast<QWidget*>(RangeGB), static_cast<QWidget*>(DestGB)})
        w->hide();
    SelectionLabel->setEnabled(false);
    SelectionED->setEnabled(false);
    FileNameED->setEnabled(false);
    QueueChosen = false;
    cboxFormat->setCurrentIndex(0);
    RB_PDF->setEnabled(false);
    Edit_PDF->setEnabled(false);
    SB_PDF->setEnabled(false);
}

void TMTSetupForm::FillFormatList()
{
    cboxFormat->clear();
    cboxFormat->addItem(kFormatQJN);
    cboxFormat->addItem(kFormatPRN);
    PdfRenderer = nullptr;
    for (TRenderer* renderer : RegisteredRenderers()) {
        if (!renderer->Active())
            continue;
        if (isPdfRendererName(renderer->DisplayName())) {
            PdfRenderer = renderer;
            RB_PDF->setEnabled(true);
            continue;
        }
        cboxFormat->addItem(text::toQString(renderer->DisplayName()),
                            QVariant::fromValue(static_cast<void*>(renderer)));
    }
    cboxFormat->setCurrentIndex(0);
}

void TMTSetupForm::ShowSelectedPrinter()
{
    TPrinterDevice& printer = m_system.Printer();
    if (printer.Printers().empty()) {
        PrinterLabel->setText("No printers installed!");
        return;
    }
    QString label = text::toQString(printer.DeviceName());
    if (!printer.PortName().empty())
        label = QString("%1 on %2").arg(label, text::toQString(printer.PortName()));
    PrinterLabel->setText(label);
}

void TMTSetupForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        ui::guarded([this] { FormShow(); });
}

void TMTSetupForm::FormShow()
{
    FillFormatList();
    ShowSelectedPrinter();
    QueueChosen = false;

    DestGB->show();
    DestGB->setEnabled(true);
    const unsigned setups = m_system.SystemSetups;
    const bool printers = !m_system.Printer().Printers().empty();
    if (printers) {
        PrinterRB->setEnabled(setups & ssAllowDestPrinter);
        PreviewRB->setEnabled(setups & ssAllowDestPreview);
        FileRB->setEnabled(setups & ssAllowDestFile);
        switch (m_system.ReportDestination) {
        case ReportDest::Preview: PreviewRB->setChecked(true); break;
        case ReportDest::Printer: PrinterRB->setChecked(true); break;
        case ReportDest::File: FileRB->setChecked(true); break;
        }
    } else {
        PrinterRB->setEnabled(false);
        FileRB->setEnabled(false);
        if (setups & ssAllowDestPreview)
            PreviewRB->setChecked(true);
        else
            PreviewRB->setEnabled(false);
    }

    CollateCK->setEnabled(printers && (setups & ssAllowCollate));
    CopiesED->setEnabled(printers && (setups & ssAllowCopies));
    CopiesLabel->setEnabled(CopiesED->isEnabled());
    DuplexCK->setEnabled(printers && (setups & ssAllowDuplex));
    SetupBB->setEnabled(printers && (setups & ssAllowPrinterSetup));
    CopiesED->setText(QString::number(m_system.SystemPrinter.Copies));
    CollateCK->setChecked(m_system.SystemPrinter.Collate);
    DuplexCK->setChecked(m_system.SystemPrinter.Duplex != DuplexMode::Simplex);

    int output = 0;
    try {
        const ini::TIniFile defaults(PrintDefaultsFile());
        FileNameED->setText(text::toQString(m_defaultName));
        Edit_PDF->setText(text::toQString(defaults.ReadString(m_setupSection, kPdfFile, "")));
        QString outFolder = text::toQString(defaults.ReadString(m_setupSection, kOutFile, ""));
        if (!outFolder.isEmpty()) {
            if (!outFolder.endsWith('/'))
                outFolder += '/';
            editFileName->setText(
                outFolder + text::toQString(defaults.ReadString(m_setupSection, kOutFileName, "")));
        } else {
            editFileName->setText(startFolder());
        }
        cboxFormat->setCurrentIndex(defaults.ReadInteger(m_setupSection, kFormatIndex, 0));
        output = defaults.ReadInteger(m_setupSection, kOutput, 0);
    } catch (const std::filesystem::filesystem_error&) {
        // No program folder to keep defaults in: the dialog starts from its own.
        FileNameED->setText(text::toQString(m_defaultName));
        editFileName->setText(startFolder());
    }
    if (cboxFormat->currentIndex() < 0)
        cboxFormat->setCurrentIndex(0);

    // A remembered destination this run does not allow (no printer, no PDF renderer, a
    // destination the owner switched off) is not offered: the one checked above stands.
    QRadioButton* const remembered[] = {nullptr, PrinterRB, PreviewRB, RB_PDF, RadioButton1, FileRB};
    if (output < 0 || output > 5 || !remembered[output] || !remembered[output]->isEnabled())
        output = 0;
    switch (output) {
    case 1: PrinterRB->setChecked(true); PrinterRBClick(); break;
    case 2: PreviewRB->setChecked(true); PrinterRBClick(); break;
    case 3: RB_PDF->setChecked(true); RB_PDFClick(); break;
    case 4:
        RadioButton1->setChecked(true);
        RadioButton1Click();
        editFileName->setFocus();
        break;
    case 5: FileRB->setChecked(true); FileRBClick(); break;
    default:
        // Nothing remembered: the controls still follow the destination checked above.
        if (FileRB->isChecked())
            FileRBClick();
        else if (PrinterRB->isChecked() || PreviewRB->isChecked())
            PrinterRBClick();
        break;
    }
}

void TMTSetupForm::PrinterRBClick()
{
    const bool printer = PrinterRB->isChecked();
    const bool printers = !m_system.Printer().Printers().empty();
    const unsigned setups = m_system.SystemSetups;
    OKBB->setEnabled(true);
    SetupBB->setEnabled(printer && printers && (setups & ssAllowPrinterSetup));
    CopiesED->setEnabled(printer && printers && (setups & ssAllowCopies));
    CopiesLabel->setEnabled(CopiesED->isEnabled());
    CollateCK->setEnabled(printer && printers && (setups & ssAllowCollate));
    DuplexCK->setEnabled(printer && printers && (setups & ssAllowDuplex));
    for (QWidget* w : {static_cast<QWidget*>(FileNameED), static_cast<QWidget*>(editFileName),
                       static_cast<QWidget*>(SpeedButton1), static_cast<QWidget*>(cboxFormat),
                       static_cast<QWidget*>(Edit_PDF), static_cast<QWidget*>(SB_PDF)})
        w->setEnabled(false);
}

void TMTSetupForm::FileRBClick()
{
    FileNameED->setEnabled(true);
    for (QWidget* w : {static_cast<QWidget*>(Edit_PDF), static_cast<QWidget*>(SB_PDF),
                       static_cast<QWidget*>(editFileName), static_cast<QWidget*>(SpeedButton1),
                       static_cast<QWidget*>(cboxFormat), static_cast<QWidget*>(SetupBB)})
        w->setEnabled(false);
    FileNameEDChange();
}

void TMTSetupForm::RB_PDFClick()
{
    Edit_PDF->setEnabled(true);
    SB_PDF->setEnabled(true);
    for (QWidget* w : {static_cast<QWidget*>(FileNameED), static_cast<QWidget*>(editFileName),
                       static_cast<QWidget*>(SpeedButton1), static_cast<QWidget*>(cboxFormat),
                       static_cast<QWidget*>(SetupBB)})
        w->setEnabled(false);
    Edit_PDFChange();
}

void TMTSetupForm::RadioButton1Click()
{
    editFileName->setEnabled(true);
    SpeedButton1->setEnabled(true);
    cboxFormat->setEnabled(true);
    for (QWidget* w : {static_cast<QWidget*>(FileNameED), static_cast<QWidget*>(Edit_PDF),
                       static_cast<QWidget*>(SB_PDF), static_cast<QWidget*>(SetupBB)})
        w->setEnabled(false);
    editFileNameChange();
}

// Each edit decides OK only while its own destination is chosen; otherwise filling the edits
// at show time would disable OK for the printer or the preview.
void TMTSetupForm::FileNameEDChange()
{
    if (FileRB->isChecked())
        OKBB->setEnabled(!FileNameED->text().trimmed().isEmpty());
}

void TMTSetupForm::Edit_PDFChange()
{
    if (RB_PDF->isChecked())
        OKBB->setEnabled(hasNameAndText(Edit_PDF->text()));
}

void TMTSetupForm::editFileNameChange()
{
    if (RadioButton1->isChecked())
        OKBB->setEnabled(hasNameAndText(editFileName->text()));
}

void TMTSetupForm::FileNameSBClick()
{
    const QString chosen = SaveDialog1(this, editFileName->text().isEmpty()
                                                 ? QString()
                                                 : folderPart(editFileName->text()));
    if (!chosen.isEmpty())
        editFileName->setText(chosen);
}

void TMTSetupForm::SB_PDFClick()
{
    const QString chosen =
        SaveDialog1(this, Edit_PDF->text().isEmpty() ? QString() : folderPart(Edit_PDF->text()));
    if (!chosen.isEmpty())
        Edit_PDF->setText(chosen);
}

void TMTSetupForm::SetupBBClick()
{
    m_system.Printer().PrinterSetup(this);
    ShowSelectedPrinter();
}

void TMTSetupForm::OKBBClick()
{
    TDBReportSystem& sys = m_system;
    int output = 0;
    if (PrinterRB->isChecked()) {
        sys.ReportDestination = ReportDest::Printer;
        sys.OutputFileName.clear();
        output = 1;
    } else if (PreviewRB->isChecked()) {
        sys.ReportDestination = ReportDest::Preview;
        sys.OutputFileName.clear();
        output = 2;
    } else if (FileRB->isChecked()) {
        QueueChosen = true;
        sys.ReportDestination = ReportDest::File;
        sys.OutputFileName = FileNameED->text();
        sys.DoNativeOutput = false;
        sys.RenderObject = nullptr;
        output = 5;
    } else if (RB_PDF->isChecked()) {
        // Without a PDF renderer the job would write its report stream under a ".PDF" name.
        if (!PdfRenderer) {
            ui::showError(kNoPdfRenderer);
            return;
        }
        const QString name = changeExt(Edit_PDF->text().trimmed(), ".PDF");
        if (!mayOverwrite(name))
            return;
        sys.ReportDestination = ReportDest::File;
        sys.OutputFileName = name;
        sys.DoNativeOutput = false;
        sys.RenderObject = PdfRenderer;
        output = 3;
    } else if (RadioButton1->isChecked()) {
        QString name = editFileName->text().trimmed();
        const int format = cboxFormat->currentIndex();
        if (format <= 0) {
            name = changeExt(name, ".QJN");
            if (!mayOverwrite(name))
                return;
            sys.DoNativeOutput = false;
            sys.RenderObject = nullptr;
        } else if (format == 1) {
            if (!name.contains('.'))
                name += ".PRN";
            sys.DoNativeOutput = true;
            sys.RenderObject = nullptr;
        } else {
            sys.DoNativeOutput = false;
            sys.RenderObject = static_cast<TRenderer*>(cboxFormat->currentData().value<void*>());
        }
        sys.ReportDestination = ReportDest::File;
        sys.OutputFileName = name;
        output = 4;
    } else {
        return;
    }

    const unsigned setups = sys.SystemSetups;
    if (setups & ssAllowCopies) {
        bool ok = false;
        const int copies = CopiesED->text().trimmed().toInt(&ok);
        if (ok)
            sys.SystemPrinter.Copies = QueueChosen ? 0 : copies;
    }
    if (setups & ssAllowCollate)
        sys.SystemPrinter.Collate = QueueChosen ? false : CollateCK->isChecked();
    if (setups & ssAllowDuplex) {
        if (!DuplexCK->isChecked())
            sys.SystemPrinter.Duplex = DuplexMode::Simplex;
        else if (sys.SystemPrinter.Duplex == DuplexMode::Simplex)
            sys.SystemPrinter.Duplex = DuplexMode::Vertical;
    }

    writeDefaults(output);
    accept();
}

void TMTSetupForm::writeDefaults(int output)
{
    // The defaults only spare the user typing; a program folder that cannot be written must
    // not stop the job.
    try {
        ini::TIniFile defaults(PrintDefaultsFile());
        defaults.WriteInteger(m_setupSection, kOutput, output);
        if (output == 3)
            defaults.WriteString(m_setupSection, kPdfFile,
                                 text::fromQString(folderPart(Edit_PDF->text())));
        if (output == 4) {
            defaults.WriteString(m_setupSection, kOutFile,
                                 text::fromQString(folderPart(editFileName->text())));
            defaults.WriteInteger(m_setupSection, kFormatIndex, cboxFormat->currentIndex());
        }
    } catch (const ini::IniError&) {
    } catch (const std::filesystem::filesystem_error&) {
    }
}

void TMTSetupForm::AllRBClick()
{
    FromED->setEnabled(false);
    ToED->setEnabled(false);
    FromLabel->setEnabled(false);
    ToLabel->setEnabled(false);
}

void TMTSetupForm::SelectionRBClick()
{
    SelectionLabel->show();
    SelectionED->show();
    SelectionLabel->setEnabled(true);
    SelectionED->setEnabled(true);
    FromLabel->hide();
    FromED->hide();
    ToLabel->hide();
    ToED->hide();
}

void TMTSetupForm::PagesRBClick()
{
    FromLabel->show();
    FromED->show();
    ToLabel->show();
    ToED->show();
    FromLabel->setEnabled(true);
    FromED->setEnabled(true);
    ToLabel->setEnabled(true);
    ToED->setEnabled(true);
    SelectionLabel->hide();
    SelectionED->hide();
}
