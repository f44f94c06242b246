#include "docprints/ReportPrint.h"

#include "datastore/ClaimGlobals.h"
#include "datastore/ClaimLogo.h"
#include "datastore/Misc_Funcs.h"
#include "datastore/TableGuards.h"
#include "datastore/UserPrefs.h"
#include "docprints/StandardHeader.h"
#include "forms/EMFtoRP.h"
#include "forms/MergeFields.h"
#include "platform/ini/IniFiles.h"
#include "platform/report/TBaseReport.h"
#include "platform/text/Cp1252.h"
#include "platform/ui/Dialogs.h"

#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLabel>
#include <QTextCursor>
#include <QVBoxLayout>

#include <cmath>

namespace {

constexpr const char* kSection = "QUEPrint";
constexpr int kHeaderTopTw = 2520;   // the top margin the standard header needs

// To the nearest twip: 0.7 in is 1008 twips, though 0.7 * 1440 falls just short of it, and a
// value stored and read again must come back the same.
int toTwips(double Inches) { return int(std::lround(Inches * 1440)); }

double fieldFloat(db::TTable& Table, const char* Name, double Default)
{
    db::TField* f = Table.FindField(Name);
    return f && !f->IsNull() ? f->AsFloat() : Default;
}

}  // namespace

TForm_ReportPrint::TForm_ReportPrint(QWidget* parent) : TForm_QUEPrint(parent)
{
    setObjectName(QStringLiteral("Form_ReportPrint"));
    auto* layout = new QVBoxLayout(this);
    Label1 = new QLabel(QStringLiteral("Options for Report Printing"), this);
    Label1->hide();
    CB_PrintDefs = new QCheckBox(QStringLiteral("Print Merge Fields"), this);
    layout->addWidget(Label1);
    layout->addWidget(CB_PrintDefs);
    layout->addStretch();
    PageDialog = [this](richtext::PageSetup& Page) { return RunReportPageDialog(Page, this); };
}

TForm_ReportPrint::~TForm_ReportPrint()
{
    CloseTableQuietly(&ReportTable);
    CloseTableQuietly(&ReportFieldTable);
}

void TForm_ReportPrint::SaveOptions(db::TField& Field)
{
    ini::TMemIniFile ini;
    ini.WriteString(kSection, "CB_PrintDefs", CB_PrintDefs->isChecked() ? "TRUE" : "FALSE");
    WriteOptionsBlob(Field, ini);
}

void TForm_ReportPrint::LoadOptions(db::TField& Field)
{
    ini::TMemIniFile ini;
    ReadOptionsBlob(Field, ini);
    CB_PrintDefs->setChecked(ini.ReadString(kSection, "CB_PrintDefs", "FALSE") == "TRUE");
}

void TForm_ReportPrint::BeginItem()
{
    CloseTableOrAbort(&ReportTable, 999);
    ReportTable.SetDatabaseName(GetClaimFolder());
    ReportTable.SetTableName("Report.DB");
    OpenTableOrAbort(&ReportTable, 999);
    // Without its row the table would stay on another report, which would print (and be
    // rewritten by Retry) in its place.
    Found = ReportTable.Locate("UniqueTransaction", {db::Variant(Id)});
    CloseTableOrAbort(&ReportFieldTable, 999);
    ReportFieldTable.SetDatabaseName(GetAliasPath("QJVCLAIMSDB"));
    ReportFieldTable.SetTableName("RPTFIELD.DB");
    ReportFieldTable.SetReadOnly(true);
    OpenTableOrAbort(&ReportFieldTable, 999);
    if (!Found) {
        WPRichText1.clear();
        StoredBytes.clear();
        ui::showWarning("Report " + std::to_string(Id) + " is no longer in this claim and cannot be printed.");
        return;
    }
    LoadReport();
}

void TForm_ReportPrint::EndItem()
{
    AbortIfFailed(CloseTableGuarded(&ReportTable, 999));
    AbortIfFailed(CloseTableGuarded(&ReportFieldTable, 999));
}

void TForm_ReportPrint::LoadReport()
{
    const bool locked = ReportTable.FindField("Locked") && ReportTable.FieldByName("Locked").AsBoolean();
    CB_PrintDefs->setEnabled(!locked);
    const char* blobName = locked ? "lockedreport" : "report";
    db::TField* blob = ReportTable.FindField(blobName);
    const QByteArray bytes = blob && !ReportTable.Eof() ? blob->AsBytes() : QByteArray();
    StoredBytes = bytes;
    try {
        richtext::load(WPRichText1, bytes);
    } catch (const richtext::RichTextError& e) {
        WPRichText1.clear();
        ui::showError(e.what());
    }
    // Text the document does not format itself is written in the user's report font.
    QFont font(text::toQString(ReadUserPref("RFontName", "Arial")));
    font.setPointSizeF(ReadUserPrefInt("RFontSize", 10));
    WPRichText1.body->setDefaultFont(font);

    richtext::PageSetup& page = WPRichText1.page;
    page.topTw = toTwips(fieldFloat(ReportTable, "tm", page.topTw / 1440.0));
    page.bottomTw = toTwips(fieldFloat(ReportTable, "bm", page.bottomTw / 1440.0));
    page.leftTw = toTwips(fieldFloat(ReportTable, "lm", page.leftTw / 1440.0));
    page.rightTw = toTwips(fieldFloat(ReportTable, "rm", page.rightTw / 1440.0));
    // Without a stored size the document keeps its own.
    DocumentPage = page;
    const double pw = fieldFloat(ReportTable, "pw", 0), ph = fieldFloat(ReportTable, "ph", 0);
    if (pw > 0)
        page.widthTw = toTwips(pw);
    if (ph > 0)
        page.heightTw = toTwips(ph);
    page.headerTw = 0;
    page.footerTw = 0;

    const bool standardHeader = ReportTable.FindField("QUELDA Standard Header")
        && ReportTable.FieldByName("QUELDA Standard Header").AsBoolean();
    if (standardHeader) {
        while (page.topTw < kHeaderTopTw) {
            const ui::Answer a = ui::messageBox(
                "Top Margin Is Too Small to Support Header.\nPress Ignore To Print Anyway Or,\nRetry To Edit The Margins.",
                "Warning", ui::Icon::Warning, ui::Buttons::RetryIgnore);
            if (a == ui::Answer::Retry) {
                EditReportPage();
                StoreDocument();
                continue;
            }
            if (a == ui::Answer::Ignore)
                break;
            // Closed without a choice: the document prints as loaded.
            richtext::layoutPages(WPRichText1);
            return;
        }
    }
    BeginMergeRun();
    if (!locked)
        richtext::applyMerge(*WPRichText1.body,
                             [this](const QString& Name, const QString& Shown) { return MailMergeGetText(Name, Shown); });

    {
        // The stored header and footer give way to the standard ones.
        richtext::RichDocument fresh;
        WPRichText1.header = std::move(fresh.header);
        WPRichText1.footer = std::move(fresh.footer);
    }
    WriteStandardHeader(WPRichText1, ReportTable);

    QTextCharFormat small;
    small.setFontFamilies({QStringLiteral("Arial")});
    small.setFontPointSize(6);
    QTextCursor foot(WPRichText1.footer.get());
    foot.setBlockCharFormat(small);
    foot.insertText(text::toQString(GetSupportContact()) + QChar::LineSeparator + QStringLiteral("Form REP-1/")
                        + text::toQString(GetVersionText()),
                    small);
    richtext::layoutPages(WPRichText1);
}

void TForm_ReportPrint::EditReportPage()
{
    richtext::PageSetup page = WPRichText1.page;
    if (PageDialog && PageDialog(page))
        WPRichText1.page = page;
    richtext::layoutPages(WPRichText1);
    if (!ReportTable.Active())
        return;
    AbortIfFailed(EditTableGuarded(&ReportTable, 999));
    const richtext::PageSetup& p = WPRichText1.page;
    ReportTable.FieldByName("pw").SetAsFloat(p.widthTw / 1440.0);
    ReportTable.FieldByName("ph").SetAsFloat(p.heightTw / 1440.0);
    ReportTable.FieldByName("lm").SetAsFloat(p.leftTw / 1440.0);
    ReportTable.FieldByName("rm").SetAsFloat(p.rightTw / 1440.0);
    ReportTable.FieldByName("tm").SetAsFloat(p.topTw / 1440.0);
    ReportTable.FieldByName("bm").SetAsFloat(p.bottomTw / 1440.0);
    AbortIfFailed(PostTableGuarded(&ReportTable, 999));
}

void TForm_ReportPrint::StoreDocument()
{
    // The margin change goes into the stored bytes themselves: a document written back from
    // what was loaded would lose whatever the reader does not keep.
    // A size the document already has is left as it stands.
    richtext::PageSetup page = WPRichText1.page;
    if (page.widthTw == DocumentPage.widthTw)
        page.widthTw = 0;
    if (page.heightTw == DocumentPage.heightTw)
        page.heightTw = 0;
    const QByteArray bytes = richtext::withPageSetup(StoredBytes, page);
    if (bytes == StoredBytes)
        return;
    const bool locked = ReportTable.FindField("Locked") && ReportTable.FieldByName("Locked").AsBoolean();
    AbortIfFailed(EditTableGuarded(&ReportTable, 999));
    ReportTable.FieldByName(locked ? "lockedreport" : "report").SetAsBytes(bytes);
    AbortIfFailed(PostTableGuarded(&ReportTable, 999));
    StoredBytes = bytes;
}

QString TForm_ReportPrint::MailMergeGetText(const QString& FieldName, const QString& Shown)
{
    if (CB_PrintDefs->isChecked())
        return Shown;
    if (!LocateMergeField(ReportFieldTable, FieldName))
        return QStringLiteral("<invalid code: \"") + Shown + QStringLiteral("\">");
    std::string value;
    GetMergeFieldValue(ReportFieldTable, ClaimsTable, value);
    return text::toQString(value);
}

void TForm_ReportPrint::PrintBody(report::TBaseReport& Report)
{
    if (!Found)
        return;
    const double w = WPRichText1.page.widthTw / 1440.0, h = WPRichText1.page.heightTw / 1440.0;
    Report.SetBrushColor(report::kBlack);
    Report.SetBrushStyle(report::BrushStyle::Clear);
    Report.SetPenColor(report::kBlack);
    Report.SetPenWidth(1);
    Report.SetPenStyle(report::PenStyle::Solid);
    Report.SetPenMode(report::PenMode::Copy);
    Report.SetFont("Arial", 10);
    const int pages = richtext::pageCount(WPRichText1);
    const bool stretch = IsWin9x() || ReadUserPrefBool("UseAltReportPrint", false);
    for (int i = 0; i < pages; ++i) {
        metafile::Metafile page;
        richtext::paintPage(WPRichText1, i, page);
        page.frame = QRectF(0, 0, std::floor(w * 600), std::floor(h * 600));
        if (stretch) {
            metafile::replay(page, metafile::Placement::into(page.frame, QRectF(0, 0, w, h), false), Report);
        } else {
            try {
                forms::PlayEmfOnReport(Report, page,
                                       forms::TEmfRect{0, 0, int(page.frame.width()), int(page.frame.height())},
                                       600.0, 600.0, 600, 600);
            } catch (const std::exception& e) {
                ui::messageBox(std::string(e.what()) + " ReportPrint RSOnPrint Error", "Information",
                               ui::Icon::Information, ui::Buttons::Ok);
            }
        }
        if (i < pages - 1)
            Report.NewPage();
    }
}

bool RunReportPageDialog(richtext::PageSetup& Page, QWidget* Parent)
{
    QDialog dlg(Parent);
    dlg.setWindowTitle(QStringLiteral("Page Setup"));
    auto* form = new QFormLayout;
    auto spin = [&](const QString& Label, int Twips, double Max) {
        auto* s = new QDoubleSpinBox(&dlg);
        s->setDecimals(2);
        s->setRange(0, Max);
        s->setSingleStep(0.05);
        s->setSuffix(QStringLiteral(" in"));
        s->setValue(Twips / 1440.0);
        form->addRow(Label, s);
        return s;
    };
    QDoubleSpinBox* pw = spin(QStringLiteral("Page width"), Page.widthTw, 22);
    QDoubleSpinBox* ph = spin(QStringLiteral("Page height"), Page.heightTw, 22);
    QDoubleSpinBox* tm = spin(QStringLiteral("Top margin"), Page.topTw, 10);
    QDoubleSpinBox* bm = spin(QStringLiteral("Bottom margin"), Page.bottomTw, 10);
    QDoubleSpinBox* lm = spin(QStringLiteral("Left margin"), Page.leftTw, 10);
    QDoubleSpinBox* rm = spin(QStringLiteral("Right margin"), Page.rightTw, 10);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dlg);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
    auto* layout = new QVBoxLayout(&dlg);
    layout->addLayout(form);
    layout->addWidget(buttons);
    if (dlg.exec() != QDialog::Accepted)
        return false;
    Page.widthTw = toTwips(pw->value());
    Page.heightTw = toTwips(ph->value());
    Page.topTw = toTwips(tm->value());
    Page.bottomTw = toTwips(bm->value());
    Page.leftTw = toTwips(lm->value());
    Page.rightTw = toTwips(rm->value());
    return true;
}
