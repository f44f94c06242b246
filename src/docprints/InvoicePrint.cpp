#include "docprints/InvoicePrint.h"

#include "datastore/ClaimGlobals.h"
#include "datastore/Misc_Funcs.h"
#include "datastore/TableGuards.h"
#include "datastore/UserPrefs.h"
#include "docprints/DocPrintKit.h"
#include "docprints/InvoiceTable.h"
#include "platform/ini/IniFiles.h"
#include "platform/report/NumberFormat.h"
#include "platform/report/TBaseReport.h"
#include "platform/report/TMemoBuf.h"
#include "platform/ui/Guard.h"
#include "printbase/ClaimPageFrame.h"
#include "printbase/Common.h"
#include "printbase/DrawingState.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <memory>

using report::BOXLINEALL;
using report::BOXLINEBOTTOM;
using report::BOXLINELEFT;
using report::BOXLINENONE;
using report::BOXLINERIGHT;
using report::BOXLINETOP;
using report::Justify;
using report::NA;
using report::TBaseReport;

namespace {

constexpr int kInset = 3;   // every tab's text inset, hundredths of an inch
constexpr const char* kSection = "QUEPrint";
constexpr const char* kBlanks = "    ";

std::string money(double Value) { return report::formatNumber("%m", Value); }
std::string moneyOrEmpty(double Value) { return Value != 0 ? money(Value) : std::string(); }

std::string fieldText(db::TTable* Table, std::string_view Name)
{
    if (!Table || !Table->Active())
        return {};
    db::TField* field = Table->FindField(Name);
    return field ? field->AsString() : std::string();
}

// The phone-book line of a party role; nullptr for a role with none (the whole book applies).
// The role text only ever picks one of these lines.
const char* roleFilter(const std::string& Role)
{
    static const struct {
        const char* role;
        const char* filter;
    } roles[] = {
        {"Adjuster", "Adjuster = TRUE"},
        {"Adjusting Company", "AdjCompany = TRUE"},
        {"Contractor", "Contractor = TRUE"},
        {"Carrier / Client", "Carrier = TRUE"},
        {"Estimator", "MT Bool = TRUE"},
    };
    for (const auto& r : roles)
        if (Role == r.role)
            return r.filter;
    return nullptr;
}

// A party of the invoice as its address block prints it.
struct Party {
    std::string Name, Street, CityLine, TaxId;
};

// The phone book of the claim folder filtered to the role (the first row of the filter).
Party phoneBookParty(const std::string& Role, bool LastFirst)
{
    auto table = std::make_unique<db::TTable>();
    table->SetDatabaseName(GetClaimFolder());
    table->SetTableName("LOCALPB.DB");
    TGuardedTable book(std::move(table));
    OpenTableOrAbort(book.get(), 999);
    book->SetFiltered(false);
    if (const char* filter = roleFilter(Role)) {
        book->SetFilter(filter);
        book->SetFiltered(true);
    }
    if (book->RecordCount() != 1)
        LogError("More then one ******* was in database");
    Party p;
    book->First();
    if (!book->Eof()) {
        db::TTable* t = book.get();
        if (Role == "Adjuster" || Role == "Estimator" || LastFirst)
            FormatPersonName(fieldText(t, "First Name"), fieldText(t, "MI"), fieldText(t, "Last Name"), LastFirst,
                             p.Name);
        else
            p.Name = fieldText(t, "Company");
        p.Street = fieldText(t, "Address 2");
        FormatCityStateZip(fieldText(t, "City 2"), fieldText(t, "State 2"), fieldText(t, "Zip 2"), p.CityLine);
        p.TaxId = fieldText(t, "FTID");
    }
    book.close(999);
    return p;
}

// The insured of the claim folder's own claims table (its first row).
Party ownerParty()
{
    auto table = std::make_unique<db::TTable>();
    table->SetDatabaseName(GetClaimFolder());
    table->SetTableName("Claims.db");
    TGuardedTable claims(std::move(table));
    OpenTableOrAbort(claims.get(), 999);
    Party p;
    claims->First();
    if (!claims->Eof()) {
        db::TTable* t = claims.get();
        FormatPersonName(fieldText(t, "Primary Ins First Name"), fieldText(t, "Primary Ins Initial"),
                         fieldText(t, "Primary Ins Last Name"), false, p.Name);
        p.Street = fieldText(t, "Primary Ins Street");
        FormatCityStateZip(fieldText(t, "Primary Ins City"), fieldText(t, "Primary Ins State"),
                           fieldText(t, "Primary Ins Zip"), p.CityLine);
    }
    claims.close(999);
    return p;
}

// The street memo between the text edges of tab Tab: one line, or two when it wraps to more.
void printStreet(TBaseReport& Report, const std::string& Street, int Tab)
{
    report::TMemoBuf memo;
    memo.SetText(Street);
    memo.SetPrintStart(Report.TabTextStart(Tab));
    memo.SetPrintEnd(Report.TabTextEnd(Tab));
    Report.PrintMemo(memo, Report.MemoLines(memo) < 2 ? 1 : 2, false);
}

}  // namespace

TForm_InvoicePrint::TForm_InvoicePrint(QWidget* parent) : TForm_QUEPrint(parent)
{
    setObjectName(QStringLiteral("Form_InvoicePrint"));
    auto* layout = new QVBoxLayout(this);
    Label1 = new QLabel(QStringLiteral("Options for Invoice Printing"), this);
    CB1 = new QCheckBox(QStringLiteral("Show Adjuster % on Invoice"), this);
    CB1->setObjectName(QStringLiteral("CB1"));
    CB1->setToolTip(QStringLiteral("Include Net on print out"));
    RB_TandE = new QRadioButton(QStringLiteral("Time and Expense"), this);
    RB_Sch = new QRadioButton(QStringLiteral("Fee Schedule"), this);
    RB_TandE->setChecked(true);
    auto edit = [this](const char* name) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        e->setReadOnly(true);
        e->hide();
        return e;
    };
    EHours = edit("EHours");
    EPhotos = edit("EPhotos");
    EMiles = edit("EMiles");
    EReports = edit("EReports");
    ETolls = edit("ETolls");
    EPhone = edit("EPhone");
    EParking = edit("EParking");
    EOther = edit("EOther");
    EMiscTandE = edit("EMiscTandE");
    ESubSch = edit("ESubSch");
    EMiscSch = edit("EMiscSch");
    RGShading = new QGroupBox(QStringLiteral("Shading"), this);
    RGShading->setObjectName(QStringLiteral("RGShading"));
    auto* shadingLayout = new QVBoxLayout(RGShading);
    m_shading = new QButtonGroup(this);
    const char* items[] = {"None", "5%", "10%", "15%", "20%", "25%"};
    for (int i = 0; i < 6; ++i) {
        auto* b = new QRadioButton(QString::fromLatin1(items[i]), RGShading);
        shadingLayout->addWidget(b);
        m_shading->addButton(b, i);
    }
    connect(m_shading, &QButtonGroup::idClicked, this, ui::guard([this](int) { RGShadingClick(); }));
    layout->addWidget(Label1);
    layout->addWidget(CB1);
    layout->addWidget(RB_TandE);
    layout->addWidget(RB_Sch);
    layout->addWidget(RGShading);
    layout->addStretch();
    FormCreate();
}

TForm_InvoicePrint::~TForm_InvoicePrint()
{
    FormDestroy();
    CloseTableQuietly(&Table_MTInv);
}

void TForm_InvoicePrint::FormCreate()
{
    int index = ReadUserPrefInt("Inv_CB2Shading_Value", 2);
    if (ReadUserPrefBool("MasterShading", false))
        index = ReadUserPrefInt("MasterShading_Value", 0);
    SetShadingIndex(index);
}

void TForm_InvoicePrint::FormDestroy()
{
    if (!RGShading->isHidden())
        WriteUserPref("Inv_CB2Shading_Value", std::to_string(ShadingIndex()));
}

int TForm_InvoicePrint::ShadingIndex() const { return m_shading->checkedId(); }

void TForm_InvoicePrint::SetShadingIndex(int Index)
{
    // As a radio group does: an index past the items selects the last, below 0 none.
    Index = std::clamp(Index, -1, 5);
    if (Index < 0) {
        m_shading->setExclusive(false);
        if (QAbstractButton* b = m_shading->checkedButton())
            b->setChecked(false);
        m_shading->setExclusive(true);
    } else {
        m_shading->button(Index)->setChecked(true);
    }
    RGShadingClick();
}

void TForm_InvoicePrint::RGShadingClick()
{
    const int index = ShadingIndex();
    if (index >= 0 && index <= 5)
        ShadePercent = 5 * index;
}

void TForm_InvoicePrint::SaveOptions(db::TField& Field)
{
    ini::TMemIniFile ini;
    ini.WriteString(kSection, "CB1", CB1->isChecked() ? "TRUE" : "FALSE");
    ini.WriteInteger(kSection, "CB2Shading_Value", ShadingIndex());
    WriteOptionsBlob(Field, ini);
}

void TForm_InvoicePrint::LoadOptions(db::TField& Field)
{
    ini::TMemIniFile ini;
    ReadOptionsBlob(Field, ini);
    CB1->setChecked(ini.ReadString(kSection, "CB1", "FALSE") == "TRUE");
    SetShadingIndex(ini.ReadInteger(kSection, "CB2Shading_Value", 2));
}

void TForm_InvoicePrint::BeginItem()
{
    CloseTableOrAbort(&Table_MTInv, 999);
    OpenInvoiceTable(Table_MTInv);
    HourlyRate = MoneyTextToFloat(RowText("Hourly"), 4);
    MileageRate = MoneyTextToFloat(RowText("Mileage"), 4);
    PhotoRate = MoneyTextToFloat(RowText("Photo"), 4);
    ShowAdjusterPercent = CB1->isChecked();
    const bool timeAndExpense = Table_MTInv.FieldByName("TandE Boolean").AsBoolean();
    RB_TandE->setChecked(timeAndExpense);
    RB_Sch->setChecked(!timeAndExpense);
    ShowInvoiceRow();
}

void TForm_InvoicePrint::EndItem() { CloseTableOrAbort(&Table_MTInv, 999); }

void TForm_InvoicePrint::ShowInvoiceRow()
{
    const std::pair<QLineEdit*, const char*> edits[] = {
        {EHours, "Total Hours"},      {EPhotos, "Total Photos"},   {EMiles, "Total Miles"},
        {EReports, "Total Reports"},  {ETolls, "Total Tolls"},     {EPhone, "Total Phone Bill"},
        {EParking, "Total Parking"},  {EOther, "Total Other"},     {EMiscTandE, "Total Misc"},
        {ESubSch, "Schedule Sub Total"}, {EMiscSch, "Total Misc"},
    };
    for (const auto& [e, field] : edits)
        e->setText(QString::fromLatin1(RowText(field).c_str()));
}

std::string TForm_InvoicePrint::RowText(const char* FieldName) { return fieldText(&Table_MTInv, FieldName); }

double TForm_InvoicePrint::RowNumber(const char* FieldName)
{
    db::TField* field = Table_MTInv.Active() ? Table_MTInv.FindField(FieldName) : nullptr;
    return field ? field->AsFloat() : 0;
}

std::vector<TForm_InvoicePrint::Line> TForm_InvoicePrint::InvoiceLines()
{
    const double commission = RowNumber("Commision");
    const double expense = RowNumber("Expense");
    auto text = [](const QLineEdit* e) { return e->text().toLatin1().toStdString(); };
    // Each line's gross is computed once, to cents, and its net from it, so the net total is
    // the sum of what the net column shows.
    auto net = [](double Percent, double Gross) { return RoundDecimal(Percent * Gross / 100, 2); };
    std::vector<Line> lines;
    if (RB_TandE->isChecked()) {
        auto rated = [&](const char* label, const QLineEdit* e, const char* unit, double rate, double percent) {
            const double quantity = MoneyTextToFloat(text(e), 4);
            if (quantity == 0)
                return;
            const double gross = RoundDecimal(quantity * rate, 2);
            lines.push_back({label, text(e) + unit + report::formatNumber("%.4m", rate), gross, net(percent, gross)});
        };
        rated("Services:", EHours, " Hours @ ", HourlyRate, commission);
        rated("Photographs:", EPhotos, " Photos @ ", PhotoRate, expense);
        rated("Miles:", EMiles, " Miles @ ", MileageRate, expense);
        const std::pair<const char*, const QLineEdit*> expenses[] = {
            {"Official Reports:", EReports}, {"Tolls:", ETolls}, {"Phone:", EPhone},
            {"Parking:", EParking},          {"Other:", EOther},
        };
        for (const auto& [label, e] : expenses) {
            const double gross = MoneyTextToFloat(text(e), 2);
            if (gross != 0)
                lines.push_back({label, "", gross, net(expense, gross)});
        }
    } else {
        const double subTotal = MoneyTextToFloat(text(ESubSch), 2);
        if (subTotal != 0) {
            const std::string name = RowText("Schedule Name");
            lines.push_back({"Services:", name.empty() ? "" : "Fee Based on " + name, subTotal,
                             net(commission, subTotal)});
        }
    }
    for (int n = 1; n <= 5; ++n) {
        const std::string description = RowText(("Misc Desc" + std::to_string(n)).c_str());
        const double amount = MoneyTextToFloat(RowText(("Misc" + std::to_string(n)).c_str()), 2);
        if (description.empty() && amount == 0)
            continue;
        lines.push_back({"Misc:", description, amount, net(expense, amount), true});
    }
    return lines;
}

// --- Printing ------------------------------------------------------------------------------

void TForm_InvoicePrint::PrintBody(TBaseReport& Report)
{
    RGShadingClick();
    Report.SetTextBKMode(report::TextBKMode::Transparent);
    ResetDrawingState(Report);
    SetReportMargins(Report, 0.5, 0.5, 0.5, 0.5);
    docprints::PrintSheetFooter(Report, "Invoice", "INV-1/" + GetVersionText());
    PrintWidth = Report.PageWidth() - (Report.MarginLeft() + Report.MarginRight());

    const std::vector<Line> lines = InvoiceLines();
    PrintAddresses(Report);
    PrintClaimBlock(Report);
    Report.NewLine();
    if (RB_TandE->isChecked())
        PrintTimeAndExpense(Report, lines);
    else
        PrintFeeSchedule(Report, lines);
    PrintMisc(Report, lines);
    PrintTotals(Report, lines);
    if (Table_MTInv.FieldByName("Include in Notes").AsBoolean())
        PrintCommentBox(Report);
}

void TForm_InvoicePrint::PrintAddresses(TBaseReport& Report)
{
    const int S = ShadePercent;
    const double right = Report.PageWidth() - Report.MarginRight();
    const double boxes = right - 3;
    Report.SetFont("Arial", 16);
    Report.Home();
    Report.NewLine();
    Report.PrintRight("SERVICE INVOICE", right);
    Report.SetFont("Arial", 10);

    auto twoTabs = [&](double first, Justify justify, double width, int lines1, int shade1, int lines2, int shade2) {
        Report.ClearTabs();
        Report.SetTab(first, justify, width, kInset, lines1, shade1);
        Report.SetTab(first == boxes ? NA : boxes, justify, width, kInset, lines2, shade2);
    };
    twoTabs(boxes, Justify::Center, 1.5, BOXLINEALL, S, BOXLINEALL, S);
    for (int i = 0; i < 4; ++i)
        Report.NewLine();
    Report.PrintTab("DATE");
    Report.PrintTab("OUR FILE NUMBER");
    twoTabs(boxes, Justify::Center, 1.5, BOXLINENONE, 0, BOXLINENONE, 0);
    Report.NewLine();
    Report.PrintTab(fieldText(ClaimsTable, "DInvoiced"));
    Report.PrintTab(fieldText(ClaimsTable, "ClaimNumber"));
    Report.NewLine();
    Report.NewLine();
    twoTabs(boxes, Justify::Center, 1.5, BOXLINEALL, S, BOXLINEALL, 0);
    Report.PrintTab("INVOICE NUMBER");
    Report.PrintTab(RowText("InvNumber"));
    Report.NewLine();

    const double left = Report.MarginLeft();
    twoTabs(left, Justify::Left, 3, BOXLINEALL, S, BOXLINEALL, S);
    for (int i = 0; i < 3; ++i)
        Report.NewLine();
    Report.PrintTab("FROM:");
    Report.PrintTab("TO:");
    auto partyTabs = [&] { twoTabs(left, Justify::Left, 3, BOXLINENONE, 0, BOXLINENONE, 0); };
    partyTabs();

    const std::string fromRole = RowText("From");
    const std::string toRole = RowText("To");
    const Party from = phoneBookParty(fromRole, false);
    const Party to = toRole == "Owner" ? ownerParty() : phoneBookParty(toRole, false);

    Report.NewLine();
    Report.PrintTab(from.Name);
    Report.PrintTab(to.Name);
    Report.NewLine();
    const double top = Report.LineTop();
    printStreet(Report, from.Street, 1);
    Report.PrintTab(from.CityLine);
    const double fromEnd = Report.LineTop();
    Report.SetLineTop(top);
    partyTabs();
    printStreet(Report, to.Street, 2);
    Report.PrintTab("");
    Report.PrintTab(to.CityLine);
    // A two-line address beside a one-line one: go on below the longer.
    Report.SetLineTop(std::max(Report.LineTop(), fromEnd));
    Report.NewLine();
    Report.PrintTab(from.TaxId.empty() ? std::string() : "Fed. Tax ID : " + from.TaxId);
    Report.PrintTab("");
}

void TForm_InvoicePrint::PrintClaimBlock(TBaseReport& Report)
{
    const int S = ShadePercent;
    const double third = PrintWidth / 3;
    auto tabs = [&](int shade) {
        Report.ClearTabs();
        Report.SetTab(Report.MarginLeft(), Justify::Left, third, kInset, BOXLINEALL, shade);
        Report.SetTab(NA, Justify::Left, third, kInset, BOXLINEALL, shade);
        Report.SetTab(NA, Justify::Left, third, kInset, BOXLINEALL, shade);
    };
    auto claim = [](const char* name) { return fieldText(ClaimsTable, name); };
    std::string insured, adjuster;
    FormatPersonName(claim("Primary Ins First Name"), claim("Primary Ins Initial"), claim("Primary Ins Last Name"),
                     true, insured);
    adjuster = phoneBookParty("Adjuster", true).Name;
    const double amount = RowNumber("Claim Amount");
    const std::array<std::array<std::string, 3>, 3> labels{{
        {"INSURED", "POLICY NUMBER", "CLAIM NUMBER"},
        {"TYPE OF LOSS", "DATE OF LOSS", "ADJUSTER"},
        {"DATE RECEIVED", "DATE CLOSED", "CLAIM AMOUNT"},
    }};
    const std::array<std::array<std::string, 3>, 3> values{{
        {insured, claim("PolicyNumber"), claim("UsersClaimName")},
        {claim("TypeOfLoss"), claim("DateOfLoss"), adjuster},
        {claim("DReceived"), claim("DClosed"), moneyOrEmpty(amount)},
    }};
    Report.NewLine();
    for (int row = 0; row < 3; ++row) {
        Report.NewLine();
        tabs(S);
        for (const std::string& label : labels[row])
            Report.PrintTab(label);
        Report.NewLine();
        tabs(0);
        for (const std::string& value : values[row])
            Report.PrintTab(value);
    }
}

void TForm_InvoicePrint::SetHeaderTabs(TBaseReport& Report)
{
    const double W = PrintWidth;
    const int S = ShadePercent;
    Report.ClearTabs();
    if (ShowAdjusterPercent) {
        const double amount = (W / 4 - 0.2) / 2 + 0.25;
        Report.SetTab(Report.MarginLeft(), Justify::Center, W / 4 - 0.5, kInset, BOXLINEALL, S);
        Report.SetTab(NA, Justify::Center, W / 2, kInset, BOXLINELEFT | BOXLINETOP | BOXLINEBOTTOM, S);
        Report.SetTab(NA, Justify::Center, 0.2, kInset, BOXLINERIGHT | BOXLINETOP | BOXLINEBOTTOM, S);
        Report.SetTab(NA, Justify::Center, amount, kInset, BOXLINEALL, S);
        Report.SetTab(NA, Justify::Center, amount, kInset, BOXLINEALL, S);
    } else {
        Report.SetTab(Report.MarginLeft(), Justify::Center, W / 4, kInset, BOXLINEALL, S);
        Report.SetTab(NA, Justify::Center, W / 2, kInset, BOXLINELEFT | BOXLINETOP | BOXLINEBOTTOM, S);
        Report.SetTab(NA, Justify::Center, 0.2, kInset, BOXLINERIGHT | BOXLINETOP | BOXLINEBOTTOM, S);
        Report.SetTab(NA, Justify::Center, W / 4 - 0.2, kInset, BOXLINEALL, S);
    }
}

void TForm_InvoicePrint::SetBodyTabs(TBaseReport& Report)
{
    const double W = PrintWidth;
    Report.ClearTabs();
    if (ShowAdjusterPercent) {
        const double amount = (W / 4 - 0.2) / 2 + 0.25;
        Report.SetTab(Report.MarginLeft(), Justify::Right, W / 4 - 0.5, kInset, BOXLINELEFT, 0);
        Report.SetTab(NA, Justify::Left, W / 2, kInset, BOXLINELEFT, 0);
        Report.SetTab(NA, Justify::Right, 0.2, kInset, BOXLINERIGHT, 0);
        Report.SetTab(NA, Justify::Right, amount, kInset, BOXLINERIGHT, 0);
        Report.SetTab(NA, Justify::Right, amount, kInset, BOXLINERIGHT, 0);
    } else {
        Report.SetTab(Report.MarginLeft(), Justify::Right, W / 4, kInset, BOXLINELEFT, 0);
        Report.SetTab(NA, Justify::Left, W / 2, kInset, BOXLINELEFT, 0);
        Report.SetTab(NA, Justify::Right, 0.2, kInset, BOXLINERIGHT, 0);
        Report.SetTab(NA, Justify::Right, W / 4 - 0.4, kInset, BOXLINENONE, 0);
        Report.SetTab(NA, Justify::Right, 0.2, kInset, BOXLINERIGHT, 0);
    }
}

void TForm_InvoicePrint::PrintLine(TBaseReport& Report, const Line& L)
{
    Report.PrintTab(L.Label + kBlanks);
    Report.PrintTab(L.Description);
    Report.PrintTab("");
    // A misc line leaves a zero amount (and a zero net) empty.
    Report.PrintTab(L.Misc ? moneyOrEmpty(L.Gross) : money(L.Gross));
    if (ShowAdjusterPercent)
        Report.PrintTab(L.Misc ? moneyOrEmpty(L.Net) : money(L.Net));
    else
        Report.PrintTab("");
}

void TForm_InvoicePrint::PrintSpacerRow(TBaseReport& Report)
{
    Report.PushFont();
    Report.SetFont("Arial", 4);
    Report.Println("\t\t\t\t\t\t\t\t\t\t");
    Report.PopFont();
}

void TForm_InvoicePrint::PrintColumnHeads(TBaseReport& Report)
{
    SetHeaderTabs(Report);
    Report.NewLine();
    for (const char* h : {"ITEM", "DESCRIPTION", ""})
        Report.PrintTab(h);
    if (ShowAdjusterPercent) {
        Report.PrintTab("GROSS");
        Report.PrintTab("NET");
    } else {
        Report.PrintTab("AMOUNT");
    }
}

void TForm_InvoicePrint::PrintTimeAndExpense(TBaseReport& Report, const std::vector<Line>& Lines)
{
    PrintColumnHeads(Report);
    SetBodyTabs(Report);
    bool first = true;
    for (const Line& L : Lines) {
        if (L.Misc)
            continue;
        Report.NewLine();
        if (!first)
            PrintSpacerRow(Report);
        first = false;
        PrintLine(Report, L);
    }
}

void TForm_InvoicePrint::PrintFeeSchedule(TBaseReport& Report, const std::vector<Line>& Lines)
{
    PrintColumnHeads(Report);
    SetBodyTabs(Report);
    for (const Line& L : Lines) {
        if (L.Misc)
            continue;
        Report.NewLine();
        PrintLine(Report, L);
    }
}

void TForm_InvoicePrint::PrintMisc(TBaseReport& Report, const std::vector<Line>& Lines)
{
    SetBodyTabs(Report);
    for (const Line& L : Lines) {
        if (!L.Misc)
            continue;
        Report.NewLine();
        PrintSpacerRow(Report);
        PrintLine(Report, L);
    }
}

void TForm_InvoicePrint::PrintTotals(TBaseReport& Report, const std::vector<Line>& Lines)
{
    const double W = PrintWidth;
    const int S = ShadePercent;
    const bool withNet = ShowAdjusterPercent;
    const double amount = (W / 4 - 0.2) / 2 + 0.25;
    auto totalsTabs = [&] {
        Report.ClearTabs();
        if (withNet) {
            Report.SetTab(Report.MarginLeft(), Justify::Right, W / 4 - 0.5, kInset, BOXLINELEFT, 0);
            Report.SetTab(NA, Justify::Center, W / 2 + 0.2, kInset, BOXLINELEFT | BOXLINERIGHT, 0);
            Report.SetTab(NA, Justify::Right, W / 8 + 0.15, kInset, BOXLINERIGHT, 0);
            Report.SetTab(NA, Justify::Right, W / 8 + 0.15, kInset, BOXLINERIGHT, 0);
        } else {
            Report.SetTab(Report.MarginLeft(), Justify::Right, W / 4, kInset, BOXLINELEFT, 0);
            Report.SetTab(NA, Justify::Center, W / 2, kInset, BOXLINELEFT, 0);
            Report.SetTab(NA, Justify::Right, 0.2, kInset, BOXLINERIGHT, 0);
            Report.SetTab(NA, Justify::Right, W / 4 - 0.4, kInset, BOXLINENONE, 0);
            Report.SetTab(NA, Justify::Right, 0.2, kInset, BOXLINERIGHT, 0);
        }
    };
    auto emptyCells = [&](int n) {
        for (int i = 0; i < n; ++i)
            Report.PrintTab("");
    };

    totalsTabs();
    const bool notes = Table_MTInv.FieldByName("Include in Notes").AsBoolean();
    double limit = Report.PageHeight() - Report.MarginBottom() - (notes ? 1.8 : 0.3) - 0.4;
    if (withNet)
        limit -= 0.4;
    // The rows end at the limit or, on a page too short to reach it, on the page's last line.
    do {
        Report.NewLine();
        emptyCells(Report.TabCount());
    } while (Report.YPos() <= limit && Report.LinesLeft() > 0);

    if (withNet) {
        Report.ClearTabs();
        Report.SetTab(Report.MarginLeft(), Justify::Right, W / 4 - 0.5, kInset, BOXLINELEFT, 0);
        Report.SetTab(NA, Justify::Left, W / 2, kInset, BOXLINELEFT, 0);
        Report.SetTab(NA, Justify::Right, 0.2, kInset, BOXLINERIGHT, 0);
        Report.SetTab(NA, Justify::Right, amount, kInset, BOXLINERIGHT, 0);
        Report.SetTab(NA, Justify::Right, amount, kInset, BOXLINERIGHT, 0);
        Report.NewLine();
        if (RowNumber("Commision") != 0) {
            Report.PrintTab(std::string("Commission:") + kBlanks);
            Report.PrintTab(RowText("Commision") + "%");
            Report.PrintTab("");
        } else {
            emptyCells(3);
        }
        emptyCells(2);
        Report.NewLine();
        if (RowNumber("Expense") != 0) {
            Report.PrintTab(std::string("Expense:") + kBlanks);
            Report.PrintTab(RowText("Expense") + "%");
            emptyCells(3);
        } else {
            emptyCells(5);
        }
    }

    Report.NewLine();
    totalsTabs();
    Report.PushFont();
    Report.SetFont("Arial", 14);
    Report.SetBold(true);
    Report.PrintTab("");
    Report.PrintTab("THANK YOU");
    emptyCells(withNet ? 2 : 3);
    Report.PopFont();
    Report.NewLine();
    emptyCells(withNet ? 4 : 5);

    Report.ClearTabs();
    const int top = BOXLINELEFT | BOXLINETOP | BOXLINEBOTTOM, end = BOXLINERIGHT | BOXLINETOP | BOXLINEBOTTOM;
    Report.SetTab(Report.MarginLeft(), Justify::Center, withNet ? W / 4 - 0.5 : W / 4, kInset, BOXLINEALL, S);
    Report.SetTab(NA, Justify::Center, W / 2, kInset, top, S);
    Report.SetTab(NA, Justify::Center, 0.2, kInset, end, S);
    if (withNet) {
        Report.SetTab(NA, Justify::Right, amount, kInset, BOXLINEALL, S);
        Report.SetTab(NA, Justify::Right, amount, kInset, BOXLINEALL, S);
    } else {
        Report.SetTab(NA, Justify::Right, W / 4 - 0.4, kInset, top, S);
        Report.SetTab(NA, Justify::Right, 0.2, kInset, end, S);
    }
    Report.NewLine();
    Report.PrintTab("");
    Report.PrintTab(withNet ? "Total Amount Due / Amount Due Estimator" : "Total Amount Due");
    Report.PrintTab("");
    const double gross = RowNumber(RB_TandE->isChecked() ? "Time and Expense cost" : "Schedule cost");
    Report.PrintTab(moneyOrEmpty(gross));
    if (withNet) {
        double net = 0;
        for (const Line& L : Lines)
            net += L.Net;
        Report.PrintTab(moneyOrEmpty(RoundDecimal(net, 2)));
    } else {
        Report.PrintTab("");
    }
    Report.PrintTab("");
}

void TForm_InvoicePrint::PrintCommentBox(TBaseReport& Report)
{
    Report.ClearTabs();
    const double left = Report.MarginLeft(), right = Report.PageWidth() - Report.MarginRight();
    const double bottom = Report.PageHeight() - Report.MarginBottom();
    Report.Rectangle(left, bottom - 1.3, right, bottom - 0.3);
    Report.GotoXY(left, bottom - 1.1);
    report::TMemoBuf memo;
    memo.SetText(RowText("Comment"));
    memo.SetPrintStart(left + 0.1);
    memo.SetPrintEnd(right - 0.1);
    Report.PrintMemo(memo, 5, false);
}
