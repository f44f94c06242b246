#include "forms/Header.h"

#include "datastore/ClaimGlobals.h"
#include "datastore/ClaimLogo.h"
#include "datastore/Misc_Funcs.h"
#include "datastore/TableGuards.h"
#include "datastore/UserPrefs.h"
#include "forms/EMFtoRP.h"
#include "forms/MergeFields.h"
#include "platform/db/DbError.h"
#include "platform/report/TBaseReport.h"
#include "platform/text/Cp1252.h"
#include "platform/ui/Dialogs.h"
#include "printbase/Common.h"

#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextDocument>

#include <cmath>

namespace {

// An empty template still takes a band: the size a new template's page has.
constexpr int kEmptyWidthTw = 10440;   // 7.25 in
constexpr int kEmptyHeightTw = 1440;

int currentUserId()
{
    const auto& hook = common::claimAccess().currentUserId;
    return hook ? hook() : 0;
}

}  // namespace

TForm_Header::TForm_Header(QWidget* parent) : TQueldaReportForm(parent)
{
    setObjectName(QStringLiteral("Form_Header"));
    setWindowTitle(QStringLiteral("Estimate Pages Custom Header Template"));
}

TForm_Header::~TForm_Header()
{
    CloseTableQuietly(&HeaderTable);
    CloseTableQuietly(&ReportFieldTable);
}

std::unique_ptr<TForm_Header> TForm_Header::CreateHeader(QWidget* Owner, bool PrintOnly)
{
    std::unique_ptr<TForm_Header> form(new TForm_Header(Owner));
    form->PrintOnly = PrintOnly;
    form->HeaderTable.SetDatabaseName(GetAliasPath("QJVCLAIMSDB"));
    form->HeaderTable.SetTableName("Header.db");
    form->HeaderTable.SetReadOnly(true);
    OpenTableOrAbort(&form->HeaderTable, 999);
    // A user without a row prints the empty template; the row is not made here.
    if (form->HeaderTable.Locate("UserID", {db::Variant(currentUserId())})) {
        try {
            form->m_template = form->HeaderTable.FieldByName("Contents").AsBytes();
        } catch (const db::EDatabaseError& e) {
            form->m_loadError = e.what();   // said when the header prints
        }
    }
    form->ReportFieldTable.SetDatabaseName(GetAliasPath("QJVCLAIMSDB"));
    form->ReportFieldTable.SetTableName("RPTFIELD.DB");
    form->ReportFieldTable.SetReadOnly(true);
    OpenTableOrAbort(&form->ReportFieldTable, 999);
    return form;
}

double TForm_Header::HeaderWidth() const { return DBWP1.page.widthTw / 1440.0; }
double TForm_Header::HeaderHeight() const { return DBWP1.page.heightTw / 1440.0; }

QString TForm_Header::MailMergeGetText(const QString& FieldName)
{
    if (!LocateMergeField(ReportFieldTable, FieldName))
        return QStringLiteral("<invalid code: \"") + FieldName + QStringLiteral("\">");
    std::string value;
    GetMergeFieldValue(ReportFieldTable, ClaimsTable, value);
    return text::toQString(value);
}

double TForm_Header::PrintHeader(report::TBaseReport& Report)
{
    const ui::Cursor cursor = SetHourglassCursor();
    struct Restore {
        ui::Cursor c;
        ~Restore() { RestoreCursor(c); }
    } restore{cursor};

    // The merged copy lives only in this form.
    std::string loadError = m_loadError;
    if (loadError.empty()) {
        try {
            richtext::load(DBWP1, m_template);
        } catch (const richtext::RichTextError& e) {
            loadError = e.what();
        }
    }
    const bool loaded = loadError.empty();
    if (!loaded) {
        // No custom header then: the empty template's band, and the reason once.
        DBWP1.clear();
        ui::showError(loadError);
    }
    if (!loaded || m_template.trimmed().isEmpty()) {
        DBWP1.page.widthTw = kEmptyWidthTw;
        DBWP1.page.heightTw = kEmptyHeightTw;
    }
    BeginMergeRun();
    richtext::applyMerge(*DBWP1.body, [this](const QString& Name, const QString&) { return MailMergeGetText(Name); });
    richtext::layoutPages(DBWP1);
    if (loaded && !m_template.trimmed().isEmpty() && !DBWP1.pageHeightGiven) {
        // A template that names no page height is as tall as what it holds, not a Letter page.
        const QTextDocument& body = *DBWP1.body;
        const double contentBottom = body.documentLayout()->blockBoundingRect(body.lastBlock()).bottom();
        DBWP1.page.heightTw = int(std::ceil(richtext::unitsToTwips(DBWP1.geometry.bodyTop + contentBottom))) + DBWP1.page.bottomTw;
        richtext::layoutPages(DBWP1);
    }

    Report.SetBrushColor(report::kBlack);
    Report.SetBrushStyle(report::BrushStyle::Clear);
    Report.SetPenColor(report::kBlack);
    Report.SetPenWidth(1);
    Report.SetPenStyle(report::PenStyle::Solid);
    Report.SetPenMode(report::PenMode::Copy);
    Report.SetFont("Arial", 10);

    const double left = (Report.PageWidth() - 7.25) / 2;
    const double top = Report.MarginTop() + 0.02;
    metafile::Metafile page;
    richtext::paintPage(DBWP1, 0, page);
    page.frame = QRectF(0, 0, std::trunc(HeaderWidth() * 600), std::trunc(HeaderHeight() * 600));
    const bool stretch = IsWin9x() || ReadUserPrefBool("UseAltReportPrint", false);
    try {
        if (stretch)
            metafile::replay(page, metafile::Placement::into(page.frame, QRectF(left, top, HeaderWidth(), HeaderHeight()), false),
                             Report);
        else
            forms::PlayEmfOnReportScreen(Report, page,
                                         forms::TEmfRect{0, 0, int(std::lround(left * 10000)), int(std::lround(top * 10000))},
                                         600.0, 600.0, 600, 600);
    } catch (const std::exception& e) {
        ui::messageBox(std::string(e.what()) + " ReportPrint RSOnPrint Error", "Information", ui::Icon::Information,
                       ui::Buttons::Ok);
    }
    return Report.MarginTop() + HeaderHeight() + 0.04 + 0.01;
}

void PrintCustomHeader(report::TBaseReport& Report)
{
    if (ReadUserPrefInt("Header-Choice", 0) == 1) {
        std::unique_ptr<TForm_Header> form = TForm_Header::CreateHeader(nullptr, true);
        Report.SetMarginTop(form->PrintHeader(Report));
    } else {
        Report.SetMarginTop(Report.MarginTop() + 1.0 + 0.01);
    }
    Report.SetMarginBottom(Report.MarginBottom() + 0.3);
    Report.Home();
}
