#include "docprints/ActLogPrint.h"

#include "datastore/Misc_Funcs.h"
#include "datastore/TableGuards.h"
#include "docprints/DocPrintKit.h"
#include "docprints/InvoiceTable.h"
#include "platform/ini/IniFiles.h"
#include "platform/report/NumberFormat.h"
#include "platform/report/TBaseReport.h"
#include "platform/report/TMemoBuf.h"
#include "printbase/ClaimPageFrame.h"
#include "printbase/WrapCheckBox.h"

#include <QCheckBox>
#include <QLabel>
#include <QVBoxLayout>

#include <array>

using report::Justify;
using report::NA;

namespace {

constexpr const char* kSection = "QUEPrint";

// One figure column: its heading, field, tab width, number format, where its decimal point
// (or right edge) falls and the rule after it, both from the left margin + (W - 5.2).
struct Column {
    const char* heading;
    const char* field;
    double width;
    const char* format;
    double point;
    double rule;   // 0: the frame closes it
};

constexpr std::array<Column, 8> kColumns{{
    {"Hours", "Hours", 0.65, "%.2f", 1.05, 1.25},
    {"Miles", "Miles", 0.45, "%.2f", 1.5, 1.7},
    {"Photos", "Photos", 0.35, "%.0n", 2.05, 2.05},
    {"Phone", "Phone", 0.55, "%.2n", 2.41, 2.6},
    {"Tolls", "Tolls", 0.55, "%.2n", 2.95, 3.15},
    {"Parking", "Parking", 0.55, "%.2n", 3.5, 3.7},
    {"Reports", "Official Reports", 0.75, "%.2n", 4.25, 4.45},
    {"Other", "Other", 0.75, "%.2n", 4.99, 0},
}};
// The rule between the description and the figures.
constexpr double kDescriptionRule = 0.6;

}  // namespace

TForm_ActLogPrint::TForm_ActLogPrint(QWidget* parent) : TForm_QUEPrint(parent)
{
    setObjectName(QStringLiteral("Form_ActLogPrint"));
    auto* layout = new QVBoxLayout(this);
    Label1 = new QLabel(QStringLiteral("Options for Activity Log Summary Printing"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    // The captions are wider than the options panel: they wrap, the panel grows downwards.
    Label1->setWordWrap(true);
    CB_Print = new TWrapCheckBox(QStringLiteral("Print All Selected Additional Comments"), this);
    CB_Print->setObjectName(QStringLiteral("CB_Print"));
    CB_2Col = new TWrapCheckBox(QStringLiteral("Only Print Dates and Activity Descriptions (2 Column Report)"), this);
    CB_2Col->setObjectName(QStringLiteral("CB_2Col"));
    layout->addWidget(Label1);
    layout->addWidget(CB_Print);
    layout->addWidget(CB_2Col);
    layout->addStretch();
}

TForm_ActLogPrint::~TForm_ActLogPrint() = default;

void TForm_ActLogPrint::SaveOptions(db::TField& Field)
{
    ini::TMemIniFile ini;
    ini.WriteString(kSection, "CB_Print", CB_Print->isChecked() ? "TRUE" : "FALSE");
    ini.WriteString(kSection, "CB_2Col", CB_2Col->isChecked() ? "TRUE" : "FALSE");
    WriteOptionsBlob(Field, ini);
}

void TForm_ActLogPrint::LoadOptions(db::TField& Field)
{
    ini::TMemIniFile ini;
    ReadOptionsBlob(Field, ini);
    CB_Print->setChecked(ini.ReadString(kSection, "CB_Print", "FALSE") == "TRUE");
    CB_2Col->setChecked(ini.ReadString(kSection, "CB_2Col", "FALSE") == "TRUE");
}

void TForm_ActLogPrint::BeginItem()
{
    OpenInvoiceTable(Table_MTInv);
    try {
        Table_TS.SetDatabaseName(GetClaimFolder());
        Table_TS.SetTableName("MTTS.DB");
        Table_TS.SetIndexName("MtDate");
        OpenTableOrAbort(&Table_TS, kMsgGeneralDatabaseException);
    } catch (...) {
        CloseTableQuietly(&Table_MTInv);
        throw;
    }
}

void TForm_ActLogPrint::EndItem()
{
    CloseTableOrAbort(&Table_TS, kMsgGeneralDatabaseException);
    CloseTableOrAbort(&Table_MTInv, kMsgGeneralDatabaseException);
}

void TForm_ActLogPrint::PrintPageHeader(report::TBaseReport& Report, int PageNumber)
{
    SetReportMargins(Report, 0.5, 0.5, 0.5, 0.5);
    const double W = Report.PageWidth() - (Report.MarginLeft() + Report.MarginRight());
    PrintWidth = W;
    PrintClaimPageHeader(Report, docprints::TodayText());
    PrintClaimPageFooter(Report, "page " + std::to_string(PageNumber), "ACT-1/" + GetVersionText());
    const bool twoColumns = CB_2Col->isChecked();
    const double left = Report.MarginLeft();
    const double top = Report.MarginTop();

    Report.SetFont("Arial", 12);
    Report.SetBold(false);
    Report.SetYPos(top + 0.2);
    Report.PrintCenter("Employee Activity / Time Sheet", Report.PageWidth() / 2);

    Report.SetFont("Arial", 7);
    Report.SetBold(true);
    Report.ClearTabs();
    Report.SetTab(left, Justify::Center, 0.8, 0, report::BOXLINEALL, 20);
    if (twoColumns) {
        Report.SetTab(NA, Justify::Center, W - 0.8, 0, report::BOXLINEALL, 20);
    } else {
        Report.SetTab(NA, Justify::Center, W - 5.4, 0, report::BOXLINEALL, 20);
        for (const Column& c : kColumns)
            Report.SetTab(NA, Justify::Center, c.width, 0, report::BOXLINEALL, 20);
    }
    Report.SetYPos(top + 0.45);
    Report.PrintTab("Date");
    Report.PrintTab("Description of Activity");
    if (!twoColumns)
        for (const Column& c : kColumns)
            Report.PrintTab(c.heading);
    Report.SetBold(false);

    Report.SetFont("Arial", 10);
    const double frameTop = top + 0.5;
    const double frameBottom = Report.PageHeight() - Report.MarginBottom() - 0.1;
    Report.Rectangle(left, frameTop, W + Report.MarginRight(), frameBottom);
    Report.Line(left + 0.8, frameTop, left + 0.8, frameBottom);
    if (!twoColumns) {
        const double base = left + (W - 5.2);
        Report.Line(base + kDescriptionRule, frameTop, base + kDescriptionRule, frameBottom);
        for (const Column& c : kColumns)
            if (c.rule > 0)
                Report.Line(base + c.rule, frameTop, base + c.rule, frameBottom);
    }
    Report.ClearTabs();
    Report.SetTab(left, Justify::Center, 0.8, 0, report::BOXLINENONE, 0);
}

void TForm_ActLogPrint::nextPage(report::TBaseReport& Report, int& PageNumber)
{
    Report.NewPage();
    ++PageNumber;
    PrintPageHeader(Report, PageNumber);
    Report.NewLine();
    Report.NewLine();
}

void TForm_ActLogPrint::PrintBody(report::TBaseReport& Report)
{
    docprints::ResetDrawingState(Report);
    const bool twoColumns = CB_2Col->isChecked();
    const bool withComments = CB_Print->isChecked();
    std::array<double, kColumns.size()> totals{};
    int n = 1;
    PrintPageHeader(Report, n);
    Report.NewLine();
    const double left = Report.MarginLeft();

    Table_TS.First();
    do {
        // A line that would start a page by itself gets the log's page header instead.
        if (Report.LinesLeft() == 0) {
            nextPage(Report, n);
        } else {
            Report.NewLine();
            if (Report.YPos() > Report.PageHeight() - (Report.MarginBottom() + 0.3))
                nextPage(Report, n);
        }
        const std::string date = Table_TS.IsEmpty() ? std::string() : docprints::FieldText(Table_TS, "Date");
        Report.PrintTab(date);

        std::string text;
        if (!Table_TS.IsEmpty()) {
            if (!twoColumns && Table_TS.FieldByName("Billable").AsBoolean()) {
                const double base = left + (PrintWidth - 5.2);
                for (std::size_t i = 0; i < kColumns.size(); ++i) {
                    const double value = docprints::FieldFloat(Table_TS, kColumns[i].field);
                    totals[i] += value;
                    // Every figure that counts in a total is shown, negatives signed.
                    if (value != 0)
                        Report.PrintCharJustify(report::formatNumber(kColumns[i].format, value), '.',
                                                base + kColumns[i].point);
                }
            }
            text = docprints::FieldText(Table_TS, "Description");
            if (withComments && Table_TS.FieldByName("Print in Notes").AsBoolean()) {
                const std::string comments = docprints::FieldText(Table_TS, "Comments");
                if (!comments.empty())
                    text += "\r\n\r\n" + comments;
            }
        }

        report::TMemoBuf memo;
        memo.SetText(text);
        memo.SetPrintStart(left + 0.82);
        memo.SetPrintEnd(twoColumns ? Report.PageWidth() - Report.MarginRight()
                                    : left + 0.82 + (PrintWidth - 5.2) - 0.2);
        const int k = std::max(1, Report.MemoLines(memo));
        if (Report.LinesLeft() < k) {
            nextPage(Report, n);
            Report.PrintTab(date);
        }
        // A memo taller than a page goes on over the next pages, the date repeated on each.
        for (int i = 0; i < k; ++i) {
            if (Report.LinesLeft() == 0) {
                nextPage(Report, n);
                Report.PrintTab(date);
            }
            bool eol = false;
            Report.PrintLeft(Report.GetMemoLine(memo, eol), memo.PrintStart());
            Report.NewLine();
        }
        const double y = Report.YPos() - 0.02;
        Report.Line(left, y, Report.PageWidth() - Report.MarginRight(), y);
        if (!Table_TS.Eof())
            Table_TS.Next();
    } while (!Table_TS.Eof());

    if (twoColumns)
        return;
    const double pageBottom = Report.PageHeight() - Report.MarginBottom();
    if (!(Report.YPos() > pageBottom - 2.1)) {
        PrintTotals(Report, totals[0], totals[1], totals[2], totals[3], totals[4], totals[5], totals[6],
                    totals[7], Report.YPos());
        return;
    }
    Report.SetBold(true);
    if (Report.YPos() < pageBottom - 0.1)
        Report.PrintXY(left + 0.82, Report.YPos() + 0.25, "Total On Next Page");
    Report.SetBold(false);
    Report.NewPage();
    ++n;
    PrintPageHeader(Report, n);
    PrintTotals(Report, totals[0], totals[1], totals[2], totals[3], totals[4], totals[5], totals[6], totals[7],
                Report.MarginTop() + 1.45);
}

void TForm_ActLogPrint::PrintTotals(report::TBaseReport& Report, double Hours, double Miles, double Photos,
                                   double Phone, double Tolls, double Parking, double Reports, double Other,
                                   double Y)
{
    HourlyRate = MoneyTextToFloat(docprints::FieldText(Table_MTInv, "Hourly"), 4);
    MileageRate = MoneyTextToFloat(docprints::FieldText(Table_MTInv, "Mileage"), 4);
    PhotoRate = MoneyTextToFloat(docprints::FieldText(Table_MTInv, "Photo"), 4);

    const double left = Report.MarginLeft();
    Report.SetBrushColor(report::kWhite);
    Report.SetBrushStyle(report::BrushStyle::Solid);
    Report.Rectangle(left, Y, PrintWidth + Report.MarginRight(), Y + 2);
    Report.SetBrushStyle(report::BrushStyle::Clear);

    Report.SetFont("Arial", 12);
    Report.SetBold(false);
    Report.SetYPos(Y + 0.2);
    Report.PrintCenter("Employee Activity / Time Sheet Totals", Report.PageWidth() / 2);
    Report.NewLine();
    Report.SetFont("Arial", 10);

    const double tabs = Report.LeftWaste() + 1.8;
    Report.ClearTabs();
    Report.SetTab(tabs, Justify::Left, 1.1, 0, 0, 0);
    Report.SetTab(NA, Justify::Left, 0.2, 0, 0, 0);
    Report.SetTab(NA, Justify::Right, 0.75, 0, 0, 0);
    Report.SetTab(NA, Justify::Center, 0.25, 0, 0, 0);
    Report.SetTab(NA, Justify::Right, 0.75, 0, 0, 0);
    Report.SetTab(NA, Justify::Center, 0.25, 0, 0, 0);
    Report.SetTab(NA, Justify::Right, 1.0, 0, 0, 0);
    auto priced = [&](const char* Label, double Quantity, double Rate) {
        const double amount = Quantity * Rate;
        if (amount == 0)
            return;
        Report.PrintTab(Label);
        Report.PrintTab(":");
        Report.PrintTab(report::formatNumber("%.2n", Quantity));
        Report.PrintTab("@");
        Report.PrintTab(report::formatNumber("%.4m", Rate));
        Report.PrintTab("=");
        Report.PrintTab(report::formatNumber("%m", amount));
        Report.NewLine();
    };
    priced("Hours", Hours, HourlyRate);
    priced("Miles", Miles, MileageRate);
    priced("Photographs", Photos, PhotoRate);

    Report.ClearTabs();
    Report.SetTab(tabs, Justify::Left, 1.1, 0, 0, 0);
    Report.SetTab(NA, Justify::Left, 0.2, 0, 0, 0);
    Report.SetTab(NA, Justify::Right, 3.0, 0, 0, 0);
    auto charge = [&](const char* Label, double Total) {
        if (Total == 0)
            return;
        Report.PrintTab(Label);
        Report.PrintTab(":");
        Report.PrintTab(report::formatNumber("%m", Total));
        Report.NewLine();
    };
    charge("Phone Charges", Phone);
    charge("Tolls", Tolls);
    charge("Parking Charges", Parking);
    charge("Report Charges", Reports);
    charge("Other Charges", Other);

    const double grand =
        Hours * HourlyRate + Miles * MileageRate + Photos * PhotoRate + Phone + Tolls + Parking + Reports + Other;
    Report.NewLine();
    Report.ClearTabs();
    Report.SetTab(tabs, Justify::Left, 1.1, 0, report::BOXLINELEFT + report::BOXLINETOP + report::BOXLINEBOTTOM, 20);
    Report.SetTab(NA, Justify::Left, 0.2, 0, report::BOXLINETOP + report::BOXLINEBOTTOM, 20);
    Report.SetTab(NA, Justify::Right, 3.0, 0, report::BOXLINERIGHT + report::BOXLINETOP + report::BOXLINEBOTTOM,
                  20);
    Report.SetBold(true);
    Report.PrintTab("Grand Totals");
    Report.PrintTab(":");
    Report.PrintTab(report::formatNumber("%m", grand));
    Report.NewLine();
    Report.SetBold(false);
    Report.ClearTabs();
}
