/*
 * Prints a building valuation report for one item. BeginItem finds the item's row in Value.db,
 * sets up the valuation engine (making one when none exists) and fills the STRPTTMP scratch table
 * with component rows. PrintHeader then sets margins, the footer band and column widths, and
 * PrintBody runs the report shell. The shell prints three groups in turn: components from
 * STRPTTMP, then add-ons, then built-ins, with RPTXXX01 refilled for each of the last two. A value
 * summary follows the last group, and every page ends with a disclaimer. EndItem closes the tables
 * and deletes the engine only if this item made it. The report type and insurance-values choice
 * are kept in an options blob under the "QUEPrint" section.
 */
#include "docprints/ValPrint.h"

#include "datastore/ClaimGlobals.h"
#include "datastore/Misc_Funcs.h"
#include "datastore/TableGuards.h"
#include "estimate/VCostForm1.h"
#include "platform/fs/NoCase.h"
#include "platform/ini/IniFiles.h"
#include "platform/report/FontMetrics.h"
#include "platform/report/NumberFormat.h"
#include "platform/report/TBaseReport.h"
#include "platform/text/NumberText.h"
#include "platform/ui/Dialogs.h"
#include "printbase/Common.h"
#include "printbase/EstimateChain.h"
#include "printbase/WrapCheckBox.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <sstream>

using estimate::VCostForm1;
using report::BOXLINEALL;
using report::BOXLINENONE;
using report::BOXLINETOP;
using report::Justify;
using report::NA;
using report::TBaseReport;

namespace {

// Ini section that holds this form's options inside the options blob.
constexpr const char* kSection = "QUEPrint";

// Failures inside the report's events are shown and the printing goes on.
template <typename F>
void reported(const std::string& Prefix, F&& Body)
{
    // Only std::exception is caught and shown. Any other exception still leaves the report event.
    try {
        Body();
    } catch (const std::exception& e) {
        ui::showError(Prefix + e.what());
    }
}

std::string tableText(db::TTable& Table, const char* Name)
{
    // A closed table, a table past its last row or a field it lacks all give an empty string.
    if (!Table.Active() || Table.Eof())
        return {};
    db::TField* field = Table.FindField(Name);
    return field ? field->AsString() : std::string();
}

// "$#,##0.00".
std::string costText(double Value)
{
    // A negative value is formatted as its absolute value with a leading minus sign, for example
    // -12.5 prints as "-" followed by the formatted 12.5.
    return Value < 0 ? "-" + report::formatNumber("%m", -Value) : report::formatNumber("%m", Value);
}

}  // namespace

std::string ValFeetInchesText(double Feet)
{
    // The whole feet come from truncation, and the remaining fraction times 12 gives the inches.
    // For 9.5, 0.5 × 12 = 6, which prints "9Ft.6In.". A whole number of feet prints with no inch
    // part.
    const double whole = std::trunc(Feet);
    const double inches = std::trunc(RoundDecimal((Feet - whole) * 12, 2));
    std::string text = std::to_string(static_cast<long long>(whole)) + "Ft.";
    if (inches != 0)
        text += std::to_string(static_cast<long long>(inches)) + "In.";
    return text;
}

std::string ValDisclaimerText(const std::string& Template, const std::string& DataYear)
{
    std::string text = Template;
    // Only the first "%s" is replaced, by at most the first four characters of the data year. A
    // template without "%s" is returned as it is.
    const std::size_t at = text.find("%s");
    if (at != std::string::npos)
        text.replace(at, 2, DataYear.substr(0, 4));
    return text;
}

TForm_ValPrint::TForm_ValPrint(QWidget* parent) : TForm_QUEPrint(parent)
{
    setObjectName(QStringLiteral("Form_ValPrint"));
    setWindowTitle(QStringLiteral("Valuation Report"));
    auto* layout = new QVBoxLayout(this);
    RadioGroup1 = new QGroupBox(QStringLiteral("Report Type"), this);
    auto* group = new QVBoxLayout(RadioGroup1);
    SummaryRadioButton = new QRadioButton(QStringLiteral("&Summary"), RadioGroup1);
    DetailedRadioButton = new QRadioButton(QStringLiteral("&Detailed"), RadioGroup1);
    TradeRadioButton = new QRadioButton(QStringLiteral("Trade"), RadioGroup1);
    // The Trade choice is disabled, and Detailed is the default type.
    TradeRadioButton->setEnabled(false);
    DetailedRadioButton->setChecked(true);
    group->addWidget(SummaryRadioButton);
    group->addWidget(DetailedRadioButton);
    group->addWidget(TradeRadioButton);
    InsuranceValuesCheckBox = new QCheckBox(QStringLiteral("Show Insurance Values"), this);
    InsuranceValuesCheckBox->setChecked(true);
    ChkBox_BaseAdj = new TWrapCheckBox(QStringLiteral("Add Component Adjustments Factor Verbiage to Description."), this);
    ChkBox_BaseAdj->setChecked(true);
    layout->addWidget(RadioGroup1);
    layout->addWidget(InsuranceValuesCheckBox);
    layout->addWidget(ChkBox_BaseAdj);
    layout->addStretch();
    // Wires the report shell's events once for the life of the form.
    SetUpReport();
}

TForm_ValPrint::~TForm_ValPrint()
{
    CloseTableQuietly(&ReportTempTable);
    CloseTableQuietly(&RptXXXTable);
    CloseTableQuietly(&ClaimsTable);
    // The engine pointer is shared. It is deleted here only when this form made it, and it is set
    // to null so that later code does not use it after deletion.
    if (m_madeEngine) {
        delete VCostForm1;
        VCostForm1 = nullptr;
    }
}

// --- Options ---------------------------------------------------------------------------------

void TForm_ValPrint::SaveOptions(db::TField& Field)
{
    ini::TMemIniFile ini;
    // The report type is stored as "0" Summary, "1" Detailed, "2" Trade, in the same order as
    // m_reportKind.
    ini.WriteString(kSection, "RadioGroup1",
                    SummaryRadioButton->isChecked() ? "0" : DetailedRadioButton->isChecked() ? "1" : "2");
    ini.WriteString(kSection, "InsuranceValuesCheckBox", InsuranceValuesCheckBox->isChecked() ? "TRUE" : "FALSE");
    WriteOptionsBlob(Field, ini);
}

void TForm_ValPrint::LoadOptions(db::TField& Field)
{
    ini::TMemIniFile ini;
    ReadOptionsBlob(Field, ini);
    // A missing key gives 1, Detailed. An unknown number leaves the current choice.
    switch (ini.ReadInteger(kSection, "RadioGroup1", 1)) {
    case 0: SummaryRadioButton->setChecked(true); break;
    case 1: DetailedRadioButton->setChecked(true); break;
    case 2:
        (TradeRadioButton->isEnabled() ? TradeRadioButton : SummaryRadioButton)->setChecked(true);
        break;
    default: break;
    }
    // A missing key reads as "FALSE", so the check box starts unchecked even though the
    // constructor checked it.
    InsuranceValuesCheckBox->setChecked(ini.ReadString(kSection, "InsuranceValuesCheckBox", "FALSE") == "TRUE");
}

// --- Item ------------------------------------------------------------------------------------

std::string TForm_ValPrint::ValueText(const char* FieldName) const
{
    return ValueTable ? tableText(*ValueTable, FieldName) : std::string();
}

std::string TForm_ValPrint::ClaimText(const char* FieldName)
{
    // Empty when FillComponents could not locate the claim's row.
    return m_claimFound ? tableText(ClaimsTable, FieldName) : std::string();
}

void TForm_ValPrint::BeginItem()
{
    // Every item starts as not printable, so any early return below leaves PrintHeader and
    // PrintBody doing nothing. Only reaching the end of this method clears the flag.
    m_pageCounter = 1;
    m_notPrintable = true;
    m_claimFound = false;
    if (!ValueTable)
        return;
    const std::string claimFolder = GetClaimFolder();
    ValueTable->Close();
    ValueTable->SetDatabaseName(claimFolder);
    ValueTable->SetTableName("Value.db");
    OpenTableOrAbort(ValueTable, 999);
    if (!ValueTable->Locate("UniqueTransaction", {db::Variant(Id)}))
        return;
    // A valuation the report cannot price says why and prints nothing.
    if (!CheckValuationSource(2, *ValueTable, false))
        return;

    // The disclaimer memo lives for one item. The page footer prints only while it exists, and
    // EndItem releases it.
    m_memo = std::make_unique<report::TMemoBuf>();
    // An engine that already exists is reused. m_madeEngine records that this form owns the one it
    // makes, so EndItem and the destructor delete only that one.
    if (!VCostForm1) {
        VCostForm1 = new estimate::TVCostForm1(ValueTable);
        m_madeEngine = true;
    }
    VCostForm1->Silent = true;
    // 0 Summary, 1 Detailed, 2 Trade. This picks the title and which component printer runs.
    m_reportKind = SummaryRadioButton->isChecked() ? 0 : DetailedRadioButton->isChecked() ? 1 : 2;
    try {
        VCostForm1->Reset();
        VCostForm1->SetDatabaseName(claimFolder);
        VCostForm1->SetDatabasekey(Id);
        FillComponents(claimFolder);
    } catch (const std::exception&) {
        // The engine's report or the table's box has told the user; the item prints nothing
        // rather than rows of another valuation.
        CloseTableQuietly(&ReportTempTable);
        CloseTableQuietly(&RptXXXTable);
        return;
    }
    // GroupAfter raises this index through 0, 1 and 2, which are the three groups.
    m_groupIndex = 0;
    m_notPrintable = false;
}

void TForm_ValPrint::FillComponents(const std::string& ClaimFolder)
{
    // The claim id comes from the global claims table's current row, or 0 when there is no global
    // table. It is then looked up again in this form's own read-only copy of CLAIMS.DB.
    const int claimId = ::ClaimsTable ? ::ClaimsTable->FieldByName("ClaimID").AsInteger() : 0;
    ClaimsTable.Close();
    ClaimsTable.SetDatabaseName(GetAliasPath("QJVCLAIMSDB"));
    ClaimsTable.SetTableName("CLAIMS.DB");
    ClaimsTable.SetReadOnly(true);
    OpenTableOrAbort(&ClaimsTable, 999);
    m_claimFound = ClaimsTable.Locate("ClaimID", {db::Variant(claimId)});

    // The scratch tables come from the template folder when the claim has none yet.
    for (const char* mask : {"STRPTTMP.*", "RPTXXX01.*"})
        if (!CopyEmptyClaimComponent(ClaimFolder, mask))
            RaiseSilentDatabaseError();
    // RPTXXX01 is opened exclusively, and FillAdditions later deletes and inserts its rows.
    CloseTableOrAbort(&RptXXXTable, 999);
    RptXXXTable.SetDatabaseName(ClaimFolder);
    RptXXXTable.SetTableName("RPTXXX01.DB");
    RptXXXTable.SetExclusive(true);
    OpenTableOrAbort(&RptXXXTable, 999);
    CloseTableOrAbort(&ReportTempTable, 999);
    ReportTempTable.SetDatabaseName(ClaimFolder);
    ReportTempTable.SetTableName("STRPTTMP.DB");
    OpenTableOrAbort(&ReportTempTable, 999);
    ReportTempTable.First();
    // Deletes from the first row until the table is empty, so no component rows from an earlier
    // item are left.
    while (!ReportTempTable.IsEmpty())
        AbortIfFailed(DeleteRecordGuarded(&ReportTempTable, 999));

    const int count = VCostForm1->GetComponentCount();
    // Component positions run from 1 to count. Components with zero cost are skipped and get no
    // row.
    for (int i = 1; i <= count; ++i) {
        if (VCostForm1->GetComponentCostByPos(i) == 0)
            continue;
        std::string name, cost;
        VCostForm1->GetComponentNameByPos(i, name);
        std::string text = VCostForm1->GetComponentTextByPos(i);
        const double factor = VCostForm1->GetComponentAdjFactorByPos(i);
        // The adjustment factor line is added only when the check box is on and the factor is
        // positive.
        if (ChkBox_BaseAdj->isChecked() && factor > 0)
            text += "\r\nComponent Adjustment Factor: " + text::floatToStr(factor) + "%.";
        VCostForm1->GetComponentCostTextByPos(i, cost);
        AbortIfFailed(AppendTableGuarded(&ReportTempTable, 999));
        // The name is cut to 63 characters before it is stored.
        ReportTempTable.FieldByName("ComponentName").SetAsString(name.substr(0, 63));
        ReportTempTable.FieldByName("ComponentText").SetAsString(text);
        ReportTempTable.FieldByName("ComponentCost").SetAsString(cost);
        AbortIfFailed(PostTableGuarded(&ReportTempTable, 999));
    }
    ReportTempTable.First();
}

void TForm_ValPrint::EndItem()
{
    // Tables are closed only when BeginItem got all the way through. Otherwise its failure path
    // has already closed the scratch tables.
    if (!m_notPrintable) {
        // A failed close has shown its box; the item ends all the same.
        CloseTableGuarded(&ReportTempTable, 999);
        CloseTableGuarded(&RptXXXTable, 999);
        CloseTableGuarded(&ClaimsTable, 999);
    }
    // An engine this item made goes with it (writing its valuation back); one made elsewhere
    // stays.
    if (m_madeEngine) {
        delete VCostForm1;
        VCostForm1 = nullptr;
        m_madeEngine = false;
    }
    m_memo.reset();
    m_notPrintable = true;
}

// --- Pages -----------------------------------------------------------------------------------

void TForm_ValPrint::SetUpReport()
{
    // No minimum height for the group and body footers: the value summary finds its own room
    // at the foot of a page, and a minimum there only broke pages before empty footers.
    ReportShell1.Reprint = true;
    // The report shell's events are set once here and read the form's state (group index, counts,
    // engine) each time they run.
    ReportShell1.ReportBefore = [](TBaseReport& R, report::TReportShell&) {
        R.SetFont("Arial", 10);
        R.SetBold(true);
    };
    ReportShell1.BodyBefore = [](TBaseReport& R, report::TReportShell&) {
        R.SetTextBKMode(report::TextBKMode::Transparent);
        R.SetBackgroundColor(0xFFFFFF);
        R.SetPenColor(0x000000);
        R.SetPenStyle(report::PenStyle::Solid);
        R.SetPenWidth(1);
        R.SetBrushColor(0xFFFFFF);
        R.SetBrushStyle(report::BrushStyle::Solid);
    };
    ReportShell1.ReportHeader = [this](TBaseReport& R, report::TReportShell&) { PrintReportTitle(R, false); };
    ReportShell1.GroupBefore = [this](TBaseReport& R, report::TReportShell&) { ReportShell1GroupBefore(R); };
    ReportShell1.DetailBefore = [this](TBaseReport& R, report::TReportShell&) { ReportShell1DetailBefore(R); };
    ReportShell1.GroupFooter = [this](TBaseReport& R, report::TReportShell&) { ReportShell1GroupFooter(R); };
    // Three groups run: 0 components, 1 add-ons, 2 built-ins. After the third increment Valid is
    // false and the shell stops.
    ReportShell1.GroupAfter = [this](TBaseReport&, report::TReportShell&, bool& Valid) {
        ++m_groupIndex;
        Valid = m_groupIndex < 3;
    };
    ReportShell1.PageFooter = [this](TBaseReport& R, report::TReportShell&) { ReportShell1PageFooter(R); };

    // Settings shared by the three table printers. Only the body header inset differs between
    // them.
    auto table = [](report::TDBTablePrinter& P, double HeaderInset) {
        P.RowFont = {"Arial", 10};
        P.PenWidth = 9;
        P.BodyHeader.Font = {"Times New Roman", 12, true};
        P.BodyHeader.BandJustify = Justify::Center;
        P.BodyHeader.RuleAbove = true;
        P.BodyHeader.RuleBelow = true;
        P.BodyHeader.MinHeight = 0.25;
        P.BodyHeader.Inset = HeaderInset;
        P.BodyFooter.Font = {"Arial", 10, true};
        P.BodyFooter.BandJustify = Justify::Right;
    };
    auto column = [](double Width, Justify J, bool Bottom, bool Wrap, std::function<std::string()> Text) {
        report::TableColumn c;
        c.Width = Width;
        c.ColumnJustify = J;
        c.BottomJustify = Bottom;
        c.Wrap = Wrap;
        c.Inset = 0.05;
        c.Text = std::move(Text);
        return c;
    };
    // Each column reads its field from ReportTempTable's current row at print time, not when the
    // column is set up.
    auto temp = [this](const char* name) { return [this, name] { return tableText(ReportTempTable, name); }; };

    table(DBTablePrinter1, 0.15);
    // Detailed components: name, a wrapped description and cost. PrintHeader resets the middle
    // width to the page.
    DBTablePrinter1.Columns = {column(2.0, Justify::Left, false, false, temp("ComponentName")),
                               column(4.0, Justify::Left, false, true, temp("ComponentText")),
                               column(1.5, Justify::Right, false, false, temp("ComponentCost"))};
    table(DBTablePrinter3, 0.15);
    // Summary components: the same layout with a blank middle column and the cost at the bottom of
    // the row.
    DBTablePrinter3.Columns = {column(2.0, Justify::Left, false, false, temp("ComponentName")),
                               column(4.0, Justify::Left, false, false, [] { return std::string(); }),
                               column(1.5, Justify::Right, true, false, temp("ComponentCost"))};
    table(DBTablePrinter2, 0.05);
    // Additions: a running item number, a wrapped description and cost, where the cost is 0 when
    // the table is past its last row.
    DBTablePrinter2.Columns = {
        column(0.5, Justify::Center, false, false, [this] { return std::to_string(m_itemCounter); }),
        column(5.5, Justify::Left, false, true, [this] { return tableText(RptXXXTable, "Description"); }),
        column(1.5, Justify::Right, true, false,
               [this] { return costText(RptXXXTable.Eof() ? 0 : RptXXXTable.FieldByName("Cost").AsFloat()); })};
    // The item number goes up in the cost column's AddTotal hook and is reset to 1 in GroupBefore
    // for each group.
    DBTablePrinter2.Columns[2].AddTotal = [this](report::TDBTablePrinter&) { ++m_itemCounter; };

    // Rows: the first, then the next ones, a new page first when less than 1.5 in is left.
    auto init = [](db::TTable& T) {
        return [&T](report::TDBTablePrinter&, bool& Valid) {
            T.First();
            Valid = !T.Eof();
        };
    };
    auto next = [](db::TTable& T) {
        return [&T](report::TDBTablePrinter& P, bool& Valid) {
            // Before moving to the next row, a new page starts when less than 1.5 in is left below
            // the current line.
            if (P.Report().PageHeight() - P.Report().YPos() < 1.5)
                P.Report().NewPage();
            T.Next();
            Valid = !T.Eof();
        };
    };
    for (report::TDBTablePrinter* p : {&DBTablePrinter1, &DBTablePrinter3}) {
        p->InitTable = init(ReportTempTable);
        p->GetNextRow = next(ReportTempTable);
        // The component total comes from the engine when the footer is about to print.
        p->BodyFooterBefore = [](report::TDBTablePrinter& P) {
            std::string total;
            VCostForm1->GetComponentsTotalText(total);
            P.BodyFooter.Text = "Total Components Value:  " + total;
        };
    }
    DBTablePrinter2.InitTable = init(RptXXXTable);
    DBTablePrinter2.GetNextRow = next(RptXXXTable);
    DBTablePrinter2.BodyFooterBefore = [this](report::TDBTablePrinter& P) {
        std::string total;
        // Group 1 gives the add-ons total and any other group the built-ins total. The footer is
        // blank when the group's count is zero.
        if (m_groupIndex == 1) {
            VCostForm1->GetAddonsTotalText(total);
            P.BodyFooter.Text = m_addons > 0 ? "Total Construction Additions:  " + total : std::string();
        } else {
            VCostForm1->GetBuiltinsTotalText(total);
            P.BodyFooter.Text = m_builtins > 0 ? "Total Building Systems and Equipment:  " + total : std::string();
        }
    };
}

void TForm_ValPrint::PrintHeader(TBaseReport& Report)
{
    if (m_notPrintable)
        return;
    // Each margin is the larger of its fixed minimum and the printer's unprintable border.
    Report.SetMarginTop(std::max(0.75, Report.TopWaste()));
    Report.SetMarginBottom(std::max(1.25, Report.BottomWaste()));
    Report.SetMarginLeft(std::max(0.75, Report.LeftWaste()));
    Report.SetMarginRight(std::max(0.75, Report.RightWaste()));
    Report.ResetSection();
    // The disclaimer sits in the inch above the sheet's foot (10 in down on Letter), below the
    // bottom margin and so below the value summary on any paper.
    ReportShell1.PageFooterSection = {Report.PageHeight() - 1.0, 0.5};
    // Middle columns take what the fixed columns leave. On Letter with 0.75 in margins W is 7, so
    // the component text column gets 3.5 in and the additions text column gets 5.0 in.
    const double W = Report.PageWidth() - Report.MarginLeft() - Report.MarginRight();
    DBTablePrinter1.Columns[1].Width = W - 3.5;
    DBTablePrinter3.Columns[1].Width = W - 3.5;
    DBTablePrinter2.Columns[1].Width = W - 2.0;
    // The first page's title comes from the shell's ReportHeader. m_pageCounter, raised in each
    // page footer, adds the "(Cont.)" title on the pages after it.
    if (m_pageCounter > 1)
        PrintReportTitle(Report, true);
}

void TForm_ValPrint::PrintBody(TBaseReport& Report)
{
    if (m_notPrintable)
        return;
    ReportShell1.Execute(Report);
    // The pen is set back after the shell runs, because its events leave their own pen settings
    // behind.
    Report.SetPenColor(0x000000);
    Report.SetPenStyle(report::PenStyle::Solid);
    Report.SetPenWidth(1);
}

void TForm_ValPrint::PrintRule(TBaseReport& Report) { PrintRuleWidth(Report, 9); }

void TForm_ValPrint::PrintRuleWidth(TBaseReport& Report, int PenWidth)
{
    Report.SetPenColor(0x000000);
    Report.SetPenStyle(report::PenStyle::Solid);
    Report.SetPenWidth(PenWidth);
    Report.PushTabs();
    Report.ClearTabs();
    const double W = Report.PageWidth() - Report.MarginLeft() - Report.MarginRight();
    // One tab spans the whole space between the margins with only its top line drawn, which makes
    // a full-width rule. The caller's tabs are saved and restored around it.
    Report.SetTab(Report.MarginLeft(), Justify::Left, W, 0, BOXLINETOP, 0);
    Report.Tab(report::kKeepTab, report::kKeepTab, PenWidth, report::kKeepTab, report::kKeepTab);
    Report.PrintTab("");
    Report.PopTabs();
}

void TForm_ValPrint::PrintSectionHeading(TBaseReport& Report, const std::string& Text)
{
    // The heading is printed centered between two full-width rules.
    PrintRule(Report);
    Report.PushTabs();
    Report.SetFont("Times New Roman", 12);
    Report.SetBold(true);
    Report.SetLineHeight(0.25);
    Report.ClearTabs();
    const double W = Report.PageWidth() - Report.MarginLeft() - Report.MarginRight();
    Report.SetTab(Report.MarginLeft(), Justify::Center, W, 15, BOXLINENONE, 0);
    Report.PrintTab(Text);
    Report.SetBold(false);
    Report.NewLine();
    Report.PopTabs();
    Report.ResetLineHeight();
    PrintRule(Report);
}

void TForm_ValPrint::PrintReportTitle(TBaseReport& Report, bool Continued)
{
    Report.PushFont();
    Report.PushTabs();
    const double ml = Report.MarginLeft();
    const double W = Report.PageWidth() - ml - Report.MarginRight();
    // The title block always starts at the top margin, whatever line the caller was on.
    Report.SetLineTop(Report.MarginTop());
    Report.SetXPos(ml);

    Report.SetFont("Arial", 20);
    Report.SetBold(true);
    Report.ClearTabs();
    Report.SetTab(ml, Justify::Center, W, 50, BOXLINEALL, 10);
    const char* titles[] = {"Building Valuation Summary Report", "Building Valuation Report",
                            "Building Valuation Trade Report"};
    // m_reportKind is clamped so it always indexes one of the three titles.
    Report.PrintTab(std::string(titles[std::clamp(m_reportKind, 0, 2)]) + (Continued ? " (Cont.)" : ""));
    Report.NewLine();
    Report.NewLine();

    Report.SetFont("Arial", 10);
    auto row = [&](const std::string& l1, const std::string& v1, const std::string& l2, const std::string& v2) {
        Report.SetBold(true);
        Report.PrintTab(l1);
        Report.SetBold(false);
        Report.PrintTab(v1);
        Report.SetBold(true);
        Report.PrintTab(l2);
        Report.SetBold(false);
        Report.PrintTab(v2);
        Report.NewLine();
    };
    // The rows fill the 7 in of Letter between the margins; on narrower paper (A4, a wide
    // unprintable border) the first value column gives way, so the right-hand values end where
    // the title box does.
    const double narrower = std::max(0.0, 7.0 - W);
    Report.ClearTabs();
    Report.SetTab(ml, Justify::Left, 1.5, 0, BOXLINENONE, 0);
    Report.SetTab(NA, Justify::Left, 2.5 - narrower, 0, BOXLINENONE, 0);
    Report.SetTab(NA, Justify::Left, 1.5, 0, BOXLINENONE, 0);
    Report.SetTab(NA, Justify::Right, 1.5, 0, BOXLINENONE, 0);
    std::string owner, appraiser, city;
    FormatPersonName(ValueText("Owner First Name"), ValueText("Owner Middle Initial"), ValueText("Owner Last Name"),
                     false, owner);
    FormatPersonName(ClaimText("ADJFirstName"), ClaimText("ADJInitial"), ClaimText("ADJLastName"), false, appraiser);
    FormatCityStateZip(ValueText("Property City"), ValueText("Property State"), ValueText("Property Zip"), city);
    std::string street = ValueText("Property Street");
    // Control characters such as line breaks in a multi-line street are replaced by spaces,
    // keeping the address on one line.
    std::replace_if(street.begin(), street.end(), [](char c) { return static_cast<unsigned char>(c) < 32; }, ' ');
    std::string phone = ValueText("User Defined 1");
    // A blank first phone field falls back to the second.
    if (phone.find_first_not_of(" \t\r\n") == std::string::npos)
        phone = ValueText("User Defined 2");
    row("Property Owner:", owner, "Policy Number:", ClaimText("PolicyNumber"));
    row("Property Address:", street, "Date:", ValueText("Date Of Appraisal"));
    row("", city, "Appraiser:", appraiser);
    row("Phone Number:", phone, "Phone Number:", ClaimText("AdjCompanyPhone"));
    Report.NewLine();

    if (Continued) {
        PrintRule(Report);
    } else {
        PrintSectionHeading(Report, "Building Description");
        Report.SetFont("Arial", 10);
        Report.ClearTabs();
        // The label column is wide enough for "Wall Height:" in bold.
        Report.SetTab(ml, Justify::Left, 0.95, 0, BOXLINENONE, 0);
        // These columns also come to 7 in on Letter (0.95 + 4.5 + 1.05 + 0.5), and the second one
        // is narrowed the same way.
        Report.SetTab(NA, Justify::Left, 4.5 - narrower, 0, BOXLINENONE, 0);
        Report.SetTab(NA, Justify::Left, 1.05, 0, BOXLINENONE, 0);
        Report.SetTab(NA, Justify::Right, 0.5, 0, BOXLINENONE, 0);
        Report.NewLine();
        row("Category:", ValueText("CategoryDescription"), "Stories:", ValueText("Building Stories"));
        row("Type:", ValueText("TypeDescription"), "Year Built:", ValueText("Building Year Built"));
        // The Sub-Type row is left out when the class is "All".
        if (ValueText("ClassDescription") != "All")
            row("Sub-Type:", ValueText("ClassDescription"), "", "");
        const std::string area = ValueText("Building Area") + " Sq. Ft.";
        // Per-unit area prints as an average unit with the number of units, and otherwise as the
        // whole area.
        if (VCostForm1->GetAreaIsPerUnit())
            row("Avg Unit:", area + " (" + ValueText("Building Units") + " Units)", "Economic Age:",
                ValueText("Building Economic Age"));
        else
            row("Area:", area, "Economic Age:", ValueText("Building Economic Age"));
        const double base = VCostForm1->GetBaseWallHeight();
        // The wall height prints only when the engine has a base height. An asterisk marks a story
        // height that differs from that base.
        if (base > 0) {
            const double story = ValueTable->FieldByName("Building Story Height").AsFloat();
            row("Wall Height:", ValFeetInchesText(story) + (story != base ? "*" : ""), "", "");
        }
    }
    Report.PopTabs();
    Report.PopFont();
}

void TForm_ValPrint::FillAdditions(int Kind)
{
    // Kind 1 add-ons, 2 built-ins: the rows of RPTXXX01.DB the additions table prints.
    RptXXXTable.First();
    // The rows of the previous group are cleared first. Add-on and built-in indexes here run from
    // 0, unlike the component positions.
    while (!RptXXXTable.IsEmpty())
        AbortIfFailed(DeleteRecordGuarded(&RptXXXTable, 999));
    const int count = Kind == 1 ? VCostForm1->GetAddonCount() : VCostForm1->GetBuiltinCount();
    for (int i = 0; i < count; ++i) {
        AbortIfFailed(InsertTableGuarded(&RptXXXTable, 999));
        RptXXXTable.FieldByName("Description")
            .SetAsString(Kind == 1 ? VCostForm1->GetAddonExpandedText(i) : VCostForm1->GetBuiltinExpandedText(i));
        RptXXXTable.FieldByName("Cost").SetAsFloat(Kind == 1 ? VCostForm1->GetAddonCost(i)
                                                             : VCostForm1->GetBuiltinCost(i));
        AbortIfFailed(PostTableGuarded(&RptXXXTable, 999));
    }
}

void TForm_ValPrint::ReportShell1GroupBefore(TBaseReport& Report)
{
    reported("Unexpected exception in TValuationPrintForm.ReportShell1GroupBefore", [&] {
        bool something = false;
        if (m_groupIndex == 0) {
            // The captions stand over their columns by the blanks between them, 32 and 30 on
            // Letter; on narrower paper the blanks give way until the line fits inside the rules.
            const double room = Report.PageWidth() - Report.MarginLeft() - Report.MarginRight();
            std::string header;
            // The cut goes from 0 to 29. If no cut fits the header, the last try with 3 and 1
            // blanks is used anyway.
            for (int cut = 0; cut <= 29; ++cut) {
                header = "Building Component" + std::string(32 - cut, ' ') + "General Description" +
                         std::string(30 - cut, ' ') + "Approximate Value";
                if (report::FontMetrics::textWidthIn(DBTablePrinter1.BodyHeader.Font, header) <= room)
                    break;
            }
            for (report::TDBTablePrinter* p : {&DBTablePrinter1, &DBTablePrinter3}) {
                p->BodyHeader.Text = header;
                // Both component printers get the header, because the report type picks between
                // them only in DetailBefore.
                p->Left = Report.MarginLeft();
            }
            something = true;
        } else {
            DBTablePrinter2.BodyHeader.Text.clear();
            m_itemCounter = 1;
            const int kind = m_groupIndex;
            const int count = kind == 1 ? VCostForm1->GetAddonCount() : VCostForm1->GetBuiltinCount();
            (kind == 1 ? m_addons : m_builtins) = count;
            if (count > 0) {
                DBTablePrinter2.BodyHeader.Text =
                    kind == 1 ? "Construction Additions to the Building" : "Building Systems and Equipment";
                FillAdditions(kind);
                DBTablePrinter2.Left = Report.MarginLeft();
                // The built-ins group gets an extra blank line to set it apart from the add-ons
                // above.
                if (kind == 2)
                    Report.NewLine();
                something = true;
            }
        }
        if (something) {
            Report.SetBold(false);
            Report.SetFont("Arial", 10);
            Report.NewLine();
        }
    });
}

void TForm_ValPrint::ReportShell1DetailBefore(TBaseReport& Report)
{
    reported("Unexpected exception in TValuationPrintForm.ReportShell1DetailBefore", [&] {
        if (m_groupIndex == 0)
            (m_reportKind == 0 ? DBTablePrinter3 : DBTablePrinter1).Execute(Report);
        else if ((m_groupIndex == 1 ? m_addons : m_builtins) > 0)
            DBTablePrinter2.Execute(Report);
    });
}

void TForm_ValPrint::ReportShell1GroupFooter(TBaseReport& Report)
{
    // The summary follows only the last group, the built-ins.
    if (m_groupIndex != 2)
        return;
    reported("Unexpected Exception:  ", [&] {
        const bool shown = InsuranceValuesCheckBox->isChecked();
        Report.SetFont("Arial", 10);
        // The summary sits at the foot of the page: x above the bottom margin, or as high as
        // its lines need.
        const int lines = shown ? 6 : 3;
        // With a 0.15 in line height, the full summary needs max(0.75, 7 × 0.15) = 1.05 in and the
        // short one needs max(0.25, 4 × 0.15) = 0.6 in.
        const double x = std::max(shown ? 0.75 : 0.25, (lines + 1) * Report.LineHeight());
        const double bottom = Report.PageHeight() - Report.MarginBottom();
        // A new page starts when the room left between the current line and the bottom margin is
        // less than x. The block is then placed so it ends at the bottom margin.
        if (bottom - Report.LineTop() < x)
            Report.NewPage();
        Report.SetLineTop(bottom - x);
        Report.NewLine();
        PrintRule(Report);
        const double right = Report.PageWidth() - Report.MarginRight();
        auto summaryTabs = [&] {
            Report.ClearTabs();
            // The labels are right-aligned in a 4 in tab ending 1.05 in from the right margin, and
            // the values in a 1 in tab ending 0.05 in from it.
            Report.SetTab(right - 5.05, Justify::Right, 4, 0, BOXLINENONE, 0);
            Report.SetTab(right - 1.05, Justify::Right, 1, 0, BOXLINENONE, 0);
        };
        auto row = [&](const std::string& label, const std::string& value) {
            Report.SetBold(true);
            Report.PrintTab(label);
            Report.SetBold(false);
            Report.PrintTab(value);
            Report.NewLine();
        };
        const bool perUnit = VCostForm1->GetAreaIsPerUnit();
        std::string total, perSqFt;
        VCostForm1->GetTotalCostText(total);
        VCostForm1->GetCostPerSqFtText(perSqFt);
        summaryTabs();
        row(shown ? "Replacement Value:" : "Total Building Estimated Value:", total);
        row(shown ? (perUnit ? "Average Unit Replacement Sq. Ft Value:" : "Replacement Sq. Ft. Value:")
                  : (perUnit ? "Average Unit Estimated Sq. Ft. Value:" : "Total Building Estimated Sq. Ft. Value:"),
            perSqFt);
        // Depreciation and actual cash value are printed only with the insurance values shown,
        // each set off by thin rules.
        if (shown) {
            std::string depreciation, acv, acvPerSqFt;
            VCostForm1->GetDepreciationText(depreciation);
            VCostForm1->GetACVText(acv);
            VCostForm1->GetACVPerSqFtText(acvPerSqFt);
            PrintRuleWidth(Report, 1);
            summaryTabs();
            row("Depreciation (" + FormatFixed(VCostForm1->GetDepreciationPercent(), 1, 2) + " %):", depreciation);
            PrintRuleWidth(Report, 1);
            summaryTabs();
            row("Actual Cash Value:", acv);
            row("Actual Cash Sq. Ft. Value:", acvPerSqFt);
        }
        PrintRule(Report);
        Report.SetBold(false);
    });
}

void TForm_ValPrint::ReportShell1PageFooter(TBaseReport& Report)
{
    reported("Unexpected Exception:  ", [&] {
        std::string year;
        VCostForm1->GetDataYear(year);
        std::string disclaimer;
        const std::filesystem::path folder = GetAliasPath("QJVCLAIMSDB");
        // The disclaimer text is read again on every page, from a file found by a case-insensitive
        // name in the claims folder. A missing file gives an empty text.
        if (const auto file = winfs::ResolveNoCase(folder, "disclmyy.txt")) {
            std::ifstream in(*file, std::ios::binary);
            disclaimer.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        // The bold state is saved separately and set back after PopFont.
        const bool bold = Report.Bold();
        Report.PushFont();
        PrintRule(Report);
        Report.SetFont("Arial", 8);
        Report.SetBold(false);
        // The memo exists only between BeginItem and EndItem. Without it the footer prints only
        // its rule.
        if (m_memo) {
            m_memo->SetText(ValDisclaimerText(disclaimer, year));
            m_memo->SetPrintStart(Report.MarginLeft());
            m_memo->SetPrintEnd(Report.PageWidth() - Report.MarginRight());
            m_memo->SetJustify(Justify::Block);
            Report.PrintMemo(*m_memo, 0, false);
        }
        Report.PopFont();
        Report.SetBold(bold);
        // Raising the counter here is what makes PrintHeader print the continued title on the next
        // page.
        ++m_pageCounter;
    });
}
