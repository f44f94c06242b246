#include "contractorprint/ContWastePrint.h"

#include "datastore/ClaimGlobals.h"
#include "datastore/Qjvdata.h"
#include "platform/db/Variant.h"
#include "platform/ini/IniFiles.h"
#include "platform/text/Cp1252.h"
#include "printbase/ClaimPageFrame.h"
#include "printbase/Common.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QRadioButton>
#include <QTabWidget>

#include <algorithm>

namespace {

constexpr const char* kSection = "EstPrint";

std::string onOff(bool on)
{
    return on ? "1" : "0";
}

bool ownEnabled(const QWidget* w)
{
    return w->testAttribute(Qt::WA_ForceDisabled) == false;
}

// A field of the claim's contractor contact; empty when the claim has none.
std::string contractorField(const std::string& Field)
{
    std::string text;
    try {
        GetPhoneBookLine("Contractor", Field, 0, text);
    } catch (const common::PhoneBookError&) {
        text.clear();
    }
    return text;
}

}  // namespace

TForm_ContWastePrint::TForm_ContWastePrint(QWidget* AOwner, bool SingleArea, int AreaId)
    : TForm_ContEstPrint(AOwner, SingleArea, AreaId)
{
    Letterhead = true;
    setObjectName(QStringLiteral("Form_ContWastePrint"));
    setWindowTitle(QStringLiteral("Contractor Simplified Printing Options"));
    // The layout is fixed: no format, shading, spacing, cost or audit choices.
    RGFormat->SetItemIndex(2);
    // The shading box hidden too: the form neither restores nor stores a shading setting.
    for (QWidget* w : std::initializer_list<QWidget*>{GBGeneral, RGShading, GroupBox3, CostOptions, CBInfo, CBVal, CBWall, CBor,
                                                      CBELM, CBCSI, CBNum, CBZeros, CBDep, RBUC, RBTC, CBNoUnitCost})
        w->hide();
    PageControl1->removeTab(PageControl1->indexOf(TabAudit));
    CBRemprot->hide();
    CBRemprot->setEnabled(false);
    for (QGroupBox* g : {GroupBox2, GBAppendicies}) {
        QFont f = g->font();
        f.setBold(true);
        g->setFont(f);
    }
    CBPrintSpec->setChecked(false);
    PrintSpec = false;
    CBUnotes->setChecked(true);
}

void TForm_ContWastePrint::SetupOptions()
{
    TForm_ContEstPrint::SetupOptions();
    RGFormat->SetItemIndex(2);
    CBCover->setChecked(false);
    CBTPage->setChecked(false);
    LUCB->setEnabled(false);
}

void TForm_ContWastePrint::BeginItem()
{
    // This form keeps no page kind: the shared one is left as it was.
    const std::uint8_t kind = contractorprint::EstimatePageKind;
    TForm_ContEstPrint::BeginItem();
    contractorprint::EstimatePageKind = kind;
    m_fontsSaved = false;
}

void TForm_ContWastePrint::RunShells(report::TBaseReport& Report)
{
    RGFormat->SetItemIndex(2);
    m_fontsSaved = true;
    MasterShellWaste.Execute(Report);
}

std::array<std::string, 5> TForm_ContWastePrint::ContactLines()
{
    std::array<std::string, 5> lines;
    lines[0] = contractorField("Address 2");
    lines[1] = contractorField("City 2") + ", " + contractorField("State 2") + " " + contractorField("Zip 2");
    lines[2] = "Phone - " + contractorField("Phone 1");
    if (const std::string ext = contractorField("Ext 1"); !ext.empty())
        lines[2] += " Ext " + ext;
    if (const std::string fax = contractorField("Phone 3"); !fax.empty())
        lines[2] += "    Fax - " + fax;
    lines[3] = contractorField("Email");
    if (const std::string id = contractorField("FTID"); !id.empty())
        lines[4] += "Tax ID - " + id;
    if (const std::string license = contractorField("license"); !license.empty())
        lines[4] += "     License - " + license;
    return lines;
}

void TForm_ContWastePrint::PrintHeader(report::TBaseReport& Report)
{
    SetReportMargins(Report, 0.5, 0.5, 0.5, 0.5);
    const double width = Report.PageWidth() - Report.MarginLeft() - Report.MarginRight();
    Report.ClearTabs();
    Report.SetTab(Report.MarginLeft(), report::Justify::Left, 1.0, 0, 0, 0);
    Report.SetTab(report::NA, report::Justify::Left, width - 1.0, 0, 0, 0);
    Report.GotoXY(Report.MarginLeft(), Report.MarginTop() - 0.01);
    Report.NewLine();
    Report.SetPenColor(0x000000);
    Report.SetPenStyle(report::PenStyle::Solid);
    Report.SetPenWidth(2);
    Report.SetPenMode(report::PenMode::Copy);
    Report.SetFont("Times Bold", 12);
    Report.SetBold(true);
    std::string contractor;
    if (const common::RowSource* claims = common::claimAccess().claimsRow ? common::claimAccess().claimsRow() : nullptr)
        if (const std::optional<common::FieldValue> f = claims->findField("Contractor"))
            contractor = f->text;
    Report.PrintTab("");
    Report.PrintTab(contractor);
    const double y = Report.YPos() + 0.05;
    Report.Line(Report.MarginLeft() + 1.0, y, Report.PageWidth() - Report.MarginRight(), y);
    Report.NewLine();
    Report.SetBold(false);
    Report.SetFont("Times Bold", 10);
    // A claim without a contractor contact still gets its letterhead, with empty lines.
    for (const std::string& line : ContactLines()) {
        Report.PrintTab("");
        Report.PrintTab(line);
        Report.NewLine();
    }
    if (ClaimLogo && !ClaimLogo->isNull() && ClaimLogo->width() > 0 && ClaimLogo->height() > 0) {
        const double s = std::min(1.0 / ClaimLogo->width(), 1.0 / ClaimLogo->height());
        Report.PrintBitmapRect(0.5, 0.5, 0.5 + ClaimLogo->width() * s, 0.5 + ClaimLogo->height() * s, *ClaimLogo);
    }
    Report.SetPenWidth(1);
    Report.SetMarginTop(2.0);
    Report.ResetSection();
    Report.Home();
    PageHasLines = false;
    PageFresh = true;
    LineOnPage = false;
}

void TForm_ContWastePrint::PrintFooter(report::TBaseReport& Report)
{
    Report.PushFont();
    // Pages before the body (none today) have no saved slot yet.
    if (m_fontsSaved)
        Report.RestoreFont(1);
    else
        Report.SetFont("Times Roman", 10);
    Report.ClearTabs();
    const double y = Report.PageHeight() - Report.MarginBottom() + 0.1;
    std::string insured;
    if (common::claimAccess().claimsRow && common::claimAccess().claimsRow())
        GetInsuredName(1, true, insured);
    Report.PrintXY(Report.MarginLeft() + 0.01, y, insured);
    Report.GotoXY(Report.MarginLeft(), y);
    Report.PrintRight(db::shortDateText(QDate::currentDate()), Report.MarginLeft() + 5.5);
    Report.GotoXY(Report.MarginLeft(), y);
    Report.PrintRight("Page: " + std::to_string(BodyPageNo()), 8.0);
    ++BodyPageNo();
    Report.PopFont();
}

std::string TForm_ContWastePrint::OptionsText() const
{
    ini::TMemIniFile ini;
    auto put = [&](const char* key, const std::string& value) { ini.WriteString(kSection, key, value); };
    auto box = [&](const char* key, const QCheckBox* c) { put(key, onOff(c->isChecked())); };
    box("CBCover", CBCover);
    box("CBRecap", CBRecap);
    box("CBENote", CBEnote);
    box("CBVital", CBVital);
    box("CBIns", CBIns);
    put("CBPrintSpec", onOff(PrintSpec));
    if (LUCB->isEnabled())
        put("LUDiag", std::to_string(DiagramId));
    box("CBEst", CBEst);
    box("CBOrder", CBOrder);
    box("CBUOMs", CBUOMs);
    box("CBMain", CBMain);
    box("CBNotes", CBNotes);
    box("CBGNotes", CBGnotes);
    box("CBBreak", CBBreak);
    box("CBUNotes", CBUnotes);
    box("CBTPage", CBTPage);
    box("CBAddons", CBAddons);
    box("CBAST", CBAST);
    box("CBLessTrades", CBLessTrades);
    box("CBTrades", CBTrades);
    const int trade = RGTradeBrkDwn->ItemIndex();
    put("RBDetailed", onOff(trade >= 0 && RGTradeBrkDwn->Button(trade)->text() == QLatin1String("Detailed")));
    return ini.GetText();
}

void TForm_ContWastePrint::SetOptionsText(const std::string& Text)
{
    ini::TMemIniFile ini;
    ini.SetText(Text);
    auto value = [&](const char* key) { return ini.ReadString(kSection, key, "0"); };
    auto read = [&](QCheckBox* c, const char* key) { c->setChecked(value(key) == "1"); };
    read(CBCover, "CBCover");
    read(CBRecap, "CBRecap");
    read(CBEnote, "CBENote");
    read(CBVital, "CBVital");
    read(CBIns, "CBIns");
    LUCB->blockSignals(true);
    LUCB->setCurrentIndex(LUCB->count() > 0 ? 0 : -1);
    LUCB->blockSignals(false);
    DiagramId = -1;
    read(CBEst, "CBEst");
    read(CBOrder, "CBOrder");
    for (auto [c, key] : {std::pair{CBUOMs, "CBUOMs"}, std::pair{CBMain, "CBMain"}}) {
        if (ownEnabled(c))
            read(c, key);
        else
            c->setChecked(false);
    }
    read(CBNotes, "CBNotes");
    read(CBGnotes, "CBGNotes");
    read(CBBreak, "CBBreak");
    read(CBUnotes, "CBUNotes");
    read(CBTPage, "CBTPage");
    read(CBAddons, "CBAddons");
    read(CBRemprot, "CBRemProt");
    read(CBAST, "CBAST");
    read(CBLessTrades, "CBLessTrades");
    read(CBTrades, "CBTrades");
    RGTradeBrkDwn->SetItemIndex(value("RBDetailed") == "1" ? 0 : 1);
    read(CBPrintSpec, "CBPrintSpec");
    PrintSpec = CBPrintSpec->isChecked();
}
