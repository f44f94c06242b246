/*
 * Builds the contractor estimate print options panel, keeps its options consistent with one
 * another through rules, and stores or restores those options as INI text in a single section.
 * buildControls must run before connectRules, because it picks the radio groups' first items while
 * no OnChange handler is attached yet. The rules check, uncheck and enable other controls. Because
 * setChecked emits toggled, a change made by one rule can run a connected handler again.
 * OptionsText and SetOptionsText use the same keys, and SaveOptions and LoadOptions pass that text
 * through a database field.
 */
#include "contractorprint/ContEstPrint.h"

#include "estimateprint/CoverDiagramChoice.h"

#include "datastore/UserPrefs.h"
#include "platform/db/Table.h"
#include "platform/ini/IniFiles.h"
#include "platform/text/Cp1252.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guard.h"
#include "printbase/OptionsText.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Every stored option is written to and read from this one INI section.
const char* const kSection = "EstPrint";

// Converts CP1252 bytes from storage into a QString for display.
QString q(const std::string& cp1252)
{
    return text::toQString(cp1252);
}

// Converts widget text back to CP1252 bytes for storage.
std::string s(const QString& text)
{
    return text::fromQString(text);
}

// Stored booleans are "1" or "0"; SetOptionsText treats any other value as off.
std::string onOff(bool on)
{
    return on ? "1" : "0";
}

// The control's own enabled state, whatever its parents say.
bool ownEnabled(const QWidget* w)
{
    // WA_ForceDisabled is set only by setEnabled(false) on this widget itself, whereas isEnabled
    // also turns false when a parent is disabled.
    return !w->testAttribute(Qt::WA_ForceDisabled);
}

// Creates a checkbox with a Latin-1 caption, already checked or unchecked before any rule is
// connected.
QCheckBox* box(const char* caption, QWidget* parent, bool on = false)
{
    auto* c = new QCheckBox(QString::fromLatin1(caption), parent);
    c->setChecked(on);
    return c;
}

}  // namespace

void TForm_ContEstPrint::buildControls()
{
    auto* top = new QVBoxLayout(this);
    top->setContentsMargins(4, 4, 4, 4);
    // Two tabs: Estimate holds the print groups and Audit holds the price list comparison.
    PageControl1 = new QTabWidget(this);
    top->addWidget(PageControl1);
    TabEstimate = new QWidget(PageControl1);
    TabAudit = new QWidget(PageControl1);
    PageControl1->addTab(TabEstimate, QStringLiteral("Estimate"));
    PageControl1->addTab(TabAudit, QStringLiteral("Audit"));
    // The groups one below the other: the options panel is narrow and scrolls downwards only.
    auto* page = new QGridLayout(TabEstimate);

    GBGeneral = new QGroupBox(QStringLiteral("General Options"), TabEstimate);
    auto* general = new QVBoxLayout(GBGeneral);
    RGFormat = new TRadioGroup(QStringLiteral("Estimate Formats"), {"Condensed", "Formal", "Simplified"}, 1, GBGeneral);
    RGShading = new TRadioGroup(QStringLiteral("Header Shading"), {"None", "5%", "10%", "15%", "20%", "25%"}, 2,
                                GBGeneral);
    general->addWidget(RGFormat);
    general->addWidget(RGShading);
    page->addWidget(GBGeneral, 0, 0);

    GroupBox3 = new QGroupBox(QStringLiteral("Estimate Wide Options"), TabEstimate);
    auto* wide = new QVBoxLayout(GroupBox3);
    CBSOff = box("Sign-Off", GroupBox3);
    CBDSpace = box("Double Spacing", GroupBox3);
    CB_NoDeduct = box("Show Deductible", GroupBox3);
    for (QCheckBox* c : {CBSOff, CBDSpace, CB_NoDeduct})
        wide->addWidget(c);
    page->addWidget(GroupBox3, 1, 0);

    // The group has no title; the bold Cover Page checkbox below acts as its heading.
    GBCover = new QGroupBox(TabEstimate);
    auto* cover = new QGridLayout(GBCover);
    CBCover = box("Cover Page", GBCover);
    QFont bold = CBCover->font();
    bold.setBold(true);
    CBCover->setFont(bold);
    CBVital = box("Estimate Vitals", GBCover);
    CBInfo = box("Building Info", GBCover);
    CBVal = box("Building Valuation", GBCover);
    CBRecap = box("Estimate Recap", GBCover);
    CBEnote = box("Estimate Comments", GBCover);
    CBIns = box("Insurance Info", GBCover);
    Label1 = new QLabel(QStringLiteral("Diagram:"), GBCover);
    LUCB = new QComboBox(GBCover);
    // Long diagram names would widen the group past the options panel; the list shows them whole.
    LUCB->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    LUCB->setMinimumContentsLength(10);
    Label5 = new QLabel(QStringLiteral("Must check Building Info"), GBCover);
    cover->addWidget(CBCover, 0, 0, 1, 2);
    // Starting at 2 places the six boxes two per row from row 1, under the full-width heading in
    // row 0. For example, i=2 gives (1,0) and i=7 gives (3,1), which leaves rows 4 and 5 for the
    // diagram label, combo and note.
    int i = 2;
    for (QCheckBox* c : {CBVital, CBInfo, CBVal, CBRecap, CBEnote, CBIns}) {
        cover->addWidget(c, i / 2, i % 2);
        ++i;
    }
    cover->addWidget(Label1, 4, 0);
    cover->addWidget(LUCB, 4, 1);
    cover->addWidget(Label5, 5, 0, 1, 2);
    page->addWidget(GBCover, 2, 0);

    GBEstimate = new QGroupBox(TabEstimate);
    auto* est = new QGridLayout(GBEstimate);
    CBEst = box("Estimate", GBEstimate, true);
    CBEst->setFont(bold);
    CBUOMs = box("Show UOMs", GBEstimate, true);
    CBMain = box("Show Main Dims", GBEstimate, true);
    CBBreak = box("Page Break Areas", GBEstimate);
    CBNotes = box("Show Area Notes", GBEstimate, true);
    CBGnotes = box("Show Group Notes", GBEstimate, true);
    CBOrder = box("User Order", GBEstimate);
    est->addWidget(CBEst, 0, 0, 1, 2);
    // Uses the same two-column layout as the cover group, filling rows 1 to 3 under the bold
    // Estimate heading.
    i = 2;
    for (QCheckBox* c : {CBUOMs, CBMain, CBBreak, CBNotes, CBGnotes, CBOrder}) {
        est->addWidget(c, i / 2, i % 2);
        ++i;
    }
    page->addWidget(GBEstimate, 3, 0);

    CostOptions = new QGroupBox(QStringLiteral("Cost Options"), TabEstimate);
    auto* cost = new QGridLayout(CostOptions);
    Cop_Cost = new QRadioButton(QStringLiteral("Costs"), CostOptions);
    Cop_Blanks = new QRadioButton(QStringLiteral("Blanks"), CostOptions);
    Cop_lines = new QRadioButton(QStringLiteral("Lines"), CostOptions);
    CBNoUnitCost = box("No Unit Cost Col.", CostOptions);
    cost->addWidget(Cop_Cost, 0, 0);
    cost->addWidget(Cop_Blanks, 0, 1);
    cost->addWidget(Cop_lines, 0, 2);
    cost->addWidget(CBNoUnitCost, 1, 0, 1, 3);
    page->addWidget(CostOptions, 4, 0);

    GroupBox5 = new QGroupBox(QStringLiteral("Show with each Line Item"), TabEstimate);
    auto* items = new QGridLayout(GroupBox5);
    CBWall = box("Wall/Height Information", GroupBox5);
    CBor = box("Unit Cost Overrides", GroupBox5);
    CBUnotes = box("User Notes", GroupBox5, true);
    CBELM = box("Labor, Material, and Equipment", GroupBox5);
    CBCSI = box("Trade Codes", GroupBox5);
    CBNum = box("Number Line Items", GroupBox5);
    CBPrintSpec = box("Print Specification", GroupBox5, true);
    CBZeros = box("Print Zero Amounts (rather than blanks)", GroupBox5);
    // Zero amounts and the Unit/Total cost choice start disabled. CBBreakClick and RGFormatClick
    // enable them only while Labor, Material, and Equipment is checked.
    CBZeros->setEnabled(false);
    RBUC = new QRadioButton(QStringLiteral("Unit Cost"), GroupBox5);
    RBTC = new QRadioButton(QStringLiteral("Total Cost"), GroupBox5);
    RBUC->setChecked(true);
    RBUC->setEnabled(false);
    RBTC->setEnabled(false);
    // Hidden from view, but still enabled and disabled with the format through formatSwitched.
    CBDep = box("Depreciation %", GroupBox5);
    CBDep->hide();
    // The eight boxes take rows 0 to 7, so after the loop i is 8 and the two radio buttons share
    // row 8.
    i = 0;
    for (QCheckBox* c : {CBWall, CBor, CBUnotes, CBELM, CBCSI, CBNum, CBPrintSpec, CBZeros})
        items->addWidget(c, i++, 0, 1, 2);
    items->addWidget(RBUC, i, 0);
    items->addWidget(RBTC, i, 1);
    page->addWidget(GroupBox5, 5, 0);

    GroupBox2 = new QGroupBox(QStringLiteral("Formal Total Page"), TabEstimate);
    auto* total = new QVBoxLayout(GroupBox2);
    CBTPage = box("Formal Total Page", GroupBox2);
    total->addWidget(CBTPage);
    page->addWidget(GroupBox2, 6, 0);

    GBAppendicies = new QGroupBox(QStringLiteral("Appendices"), TabEstimate);
    auto* app = new QGridLayout(GBAppendicies);
    CBAddons = box("Additional Item Report", GBAppendicies);
    CBLessTrades = box("Less Trades Summary", GBAppendicies);
    CBAST = box("Group/Area Report", GBAppendicies);
    CBTrades = box("Trade Breakdown", GBAppendicies);
    CBAreaDimSum = box("Area Dimension Summary", GBAppendicies);
    RGTradeBrkDwn = new TRadioGroup(QString(), {"Detailed", "Summary"}, 2, GBAppendicies);
    // Never added to a layout and kept hidden and disabled, yet its state is still stored and
    // checked before the removal/protection appendix prints.
    CBRemprot = box("Removal/Protection Summary", GBAppendicies);
    CBRemprot->hide();
    CBRemprot->setEnabled(false);
    i = 0;
    for (QCheckBox* c : {CBAddons, CBLessTrades, CBAST, CBTrades})
        app->addWidget(c, i++, 0);
    app->addWidget(RGTradeBrkDwn, i++, 0);
    app->addWidget(CBAreaDimSum, i++, 0);
    page->addWidget(GBAppendicies, 7, 0);
    // Stretch below the last group keeps the groups packed at the top.
    page->setRowStretch(8, 1);

    auto* auditPage = new QVBoxLayout(TabAudit);
    GBAudit = new QGroupBox(QStringLiteral("Audit"), TabAudit);
    auto* audit = new QGridLayout(GBAudit);
    CBGMT = box("Show GPT Differences", GBAudit);
    Label2 = new QLabel(QStringLiteral("Repair Database:"), GBAudit);
    EDB = new QLineEdit(GBAudit);
    EDB->setReadOnly(true);
    Label3 = new QLabel(QStringLiteral("GPT To Compare:"), GBAudit);
    EGMT = new QComboBox(GBAudit);
    EGMT->setEditable(true);
    audit->addWidget(CBGMT, 0, 0, 1, 2);
    audit->addWidget(Label2, 1, 0);
    audit->addWidget(EDB, 1, 1);
    audit->addWidget(Label3, 2, 0);
    audit->addWidget(EGMT, 2, 1);
    auditPage->addWidget(GBAudit);
    auditPage->addStretch(1);
    // Only the shown page's height counts: the short Audit page would otherwise scroll through
    // the blank height of the Estimate page.
    auto fitToPage = [this](int Shown) {
        // Every page except the shown one gets an Ignored vertical policy, so the tab widget sizes
        // itself to the shown page alone.
        for (int i = 0; i < PageControl1->count(); ++i)
            PageControl1->widget(i)->setSizePolicy(QSizePolicy::Preferred,
                                                   i == Shown ? QSizePolicy::Preferred : QSizePolicy::Ignored);
        PageControl1->updateGeometry();
    };
    connect(PageControl1, &QTabWidget::currentChanged, this, fitToPage);
    // Applies the sizing once for the starting tab, because currentChanged fires only on later
    // switches.
    fitToPage(PageControl1->currentIndex());

    // The first items, chosen before the rules are tied to the groups.
    RGFormat->SetItemIndex(0);
    // Item 2 of the shading group is 10%; FormShow may replace it with the user's saved
    // preference.
    RGShading->SetItemIndex(2);
    RGTradeBrkDwn->SetItemIndex(0);
}

void TForm_ContEstPrint::connectRules()
{
    // Each of these thirteen boxes passes itself as Sender, so checking any one of them turns the
    // Estimate section on.
    for (QCheckBox* c : {CBUOMs, CBMain, CBBreak, CBNotes, CBWall, CBor, CBUnotes, CBELM, CBZeros, CBCSI, CBNum,
                         CBOrder, CBGnotes})
        connect(c, &QCheckBox::toggled, this, ui::guard([this, c] { CBBreakClick(c); }));
    // The radio groups report changes through an OnChange callback instead of a Qt signal.
    RGShading->OnChange = [this] { RGShadingClick(); };
    RGFormat->OnChange = [this] { RGFormatClick(); };
    for (QCheckBox* c : {CBVital, CBInfo, CBVal, CBRecap, CBEnote, CBIns})
        connect(c, &QCheckBox::toggled, this, ui::guard([this] { CBInfoClick(); }));
    // The mode numbers 0, 1 and 2 are the same values OptionsText stores under RGCosts.
    const std::pair<QRadioButton*, int> costs[] = {{Cop_Cost, 0}, {Cop_Blanks, 1}, {Cop_lines, 2}};
    for (const auto& [button, mode] : costs)
        connect(button, &QRadioButton::toggled, this, ui::guard([this, mode = mode](bool on) {
            // Switching buttons also emits toggled(false) on the old button; only the newly
            // checked button runs the rule.
            if (on)
                CostClick(mode);
        }));
    connect(CB_NoDeduct, &QCheckBox::toggled, this, ui::guard([this] { CB_NoDeductClick(); }));
    connect(CBPrintSpec, &QCheckBox::toggled, this, ui::guard([this] { CBPrintSpecClick(); }));
    connect(LUCB, qOverload<int>(&QComboBox::currentIndexChanged), this, ui::guard([this] { LUCBChange(); }));
}

// --- Rules ---------------------------------------------------------------------------------

void TForm_ContEstPrint::CBBreakClick(QCheckBox* Sender)
{
    // A null Sender skips the Estimate switch and only updates the dependent enables.
    if (Sender && Sender->isChecked())
        CBEst->setChecked(true);
    // The cost-column choice and zero amounts need labour detail and are unavailable in Simplified
    // format (item 2).
    const bool labour = CBELM->isChecked() && RGFormat->ItemIndex() != 2;
    for (QWidget* w : std::initializer_list<QWidget*>{RBUC, RBTC, CBZeros})
        w->setEnabled(labour);
    // The question is asked only while no earlier answer stands. On Yes, the format moves to
    // Formal (item 1) unless Letterhead is set. On No, unchecking CBBreak emits toggled and runs
    // this handler again, which stores false.
    if (CBBreak->isChecked() && !FormalConfirmed) {
        const ui::Answer a = ui::messageBox(
            "Page Break Areas is only available for Formal Estimate format.\r\n\r\n"
            "Are you sure you want Formal estimate format?",
            "Warning", ui::Icon::Warning, ui::Buttons::YesNo);
        if (a == ui::Answer::Yes) {
            if (!Letterhead)
                RGFormat->SetItemIndex(1);
            FormalConfirmed = true;
        } else {
            CBBreak->setChecked(false);
            FormalConfirmed = false;
        }
        return;
    }
    // The answer is kept only while Page Break stays checked, so unchecking and checking it again
    // asks the question again.
    FormalConfirmed = CBBreak->isChecked();
}

void TForm_ContEstPrint::RGShadingClick()
{
    // Choosing a header shading implies the Estimate section is printed.
    CBEst->setChecked(true);
}

void TForm_ContEstPrint::CBInfoClick()
{
    // Any checked cover item turns the Cover Page on; unchecking them never turns it off.
    for (QCheckBox* c : {CBInfo, CBIns, CBRecap, CBEnote, CBVital, CBVal})
        if (c->isChecked()) {
            CBCover->setChecked(true);
            break;
        }
    // The diagram choice applies only with Building Info checked and no letterhead. A disabled
    // combo gets the button background as a visible cue.
    const bool info = CBInfo->isChecked() && !Letterhead;
    LUCB->setEnabled(info);
    LUCB->setStyleSheet(info ? QString() : QStringLiteral("background-color: palette(button)"));
}

void TForm_ContEstPrint::CostClick(int Mode)
{
    // Unchecks every button other than Mode and records Mode for the print; for example, Mode 1
    // keeps Blanks and clears Costs and Lines.
    QRadioButton* buttons[] = {Cop_Cost, Cop_Blanks, Cop_lines};
    for (int i = 0; i < 3; ++i)
        if (i != Mode)
            buttons[i]->setChecked(false);
    CostMode = Mode;
}

void TForm_ContEstPrint::CB_NoDeductClick()
{
    if (!CB_NoDeduct->isChecked())
        return;
    CBTPage->setChecked(true);
    RGFormat->SetItemIndex(1);
}

std::vector<QWidget*> TForm_ContEstPrint::formatSwitched() const
{
    // These widgets are enabled in Condensed and Formal and disabled in Simplified.
    std::vector<QWidget*> w{GroupBox3, RGShading, CostOptions, CBSOff, CBDSpace, CB_NoDeduct, Cop_Cost, Cop_lines,
                            Cop_Blanks, CBNoUnitCost, CBInfo, CBVal, CBor, CBNum, CBWall, CBDep};
    // Set-up keeps these off for contents, whose grids have no such cells.
    if (!m_contents) {
        w.push_back(CBCSI);
        w.push_back(CBELM);
    }
    return w;
}

void TForm_ContEstPrint::RGFormatClick()
{
    // Items are 0 Condensed, 1 Formal and 2 Simplified, in the order buildControls created them.
    const int format = RGFormat->ItemIndex();
    const bool simplified = format == 2;
    if (simplified) {
        ReportFontName = "Times Roman";
    } else {
        ReportFontName = "Arial";
        // Formal turns the cover and total pages on. Condensed turns them off along with Page
        // Break, which needs Formal.
        if (format == 1) {
            CBCover->setChecked(true);
            CBTPage->setChecked(true);
        } else {
            CBCover->setChecked(false);
            CBTPage->setChecked(false);
            if (CBBreak->isChecked())
                CBBreak->setChecked(false);
        }
    }
    for (QWidget* w : formatSwitched())
        w->setEnabled(!simplified);
    // For contents, set-up fixes line numbering on; this keeps the box disabled after the loop
    // above re-enables it.
    if (m_contents)
        CBNum->setEnabled(false);
    // Uses the same labour rule as CBBreakClick, recomputed because the format change can alter
    // it.
    const bool labour = !simplified && CBELM->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{RBUC, RBTC, CBZeros})
        w->setEnabled(labour);
}

void TForm_ContEstPrint::CBPrintSpecClick()
{
    // Keeps the member in step with the checkbox; OptionsText stores the member and not the box.
    PrintSpec = CBPrintSpec->isChecked();
}

void TForm_ContEstPrint::LUCBChange()
{
    // The helper receives the current id together with the combo's selection and returns the id to
    // use.
    DiagramId = estimateprint::ChosenCoverDiagram(*LUCB, DiagramId);
}

contractorprint::ContColumns TForm_ContEstPrint::Columns() const
{
    // Builds the line-item column set from the options. The marker column appears for unit cost
    // overrides or GPT differences. Labour and trade code columns never appear for contents.
    contractorprint::ContColumns c;
    c.number = CBNum->isChecked();
    c.unitCost = !CBNoUnitCost->isChecked();
    c.marker = CBor->isChecked() || CBGMT->isChecked();
    c.elm = !m_contents && CBELM->isChecked();
    c.tradeCode = !m_contents && CBCSI->isChecked();
    return c;
}

void TForm_ContEstPrint::FormShow()
{
    // Options the item was stored with keep their shading.
    if (!RGShading->isHidden() && !m_optionsLoaded)
        RGShading->SetItemIndex(ReadUserPrefInt("Est_Print_Shading", 2));
    // Clears any earlier Page Break answer so the question is asked again.
    FormalConfirmed = false;
}

void TForm_ContEstPrint::showEvent(QShowEvent* Event)
{
    // The base class handles the show first; the options logic runs only after that.
    TForm_QUEPrint::showEvent(Event);
    // Every show asks the Page Break Areas question anew; the shading is set on the first only.
    if (m_shown) {
        FormalConfirmed = false;
        return;
    }
    m_shown = true;
    // The first show runs FormShow inside ui::guarded.
    ui::guarded([this] { FormShow(); });
}

// --- Stored options ------------------------------------------------------------------------

std::string TForm_ContEstPrint::OptionsText() const
{
    // Writes one key per option into an in-memory INI and returns its text. SetOptionsText reads
    // back the same keys.
    ini::TMemIniFile ini;
    auto put = [&](const char* key, const std::string& value) { ini.WriteString(kSection, key, value); };
    // Shadows the file-level box helper inside this method only.
    auto box = [&](const char* key, const QCheckBox* c) { put(key, onOff(c->isChecked())); };
    put("RGFormat", std::to_string(RGFormat->ItemIndex()));
    box("CBSOff", CBSOff);
    box("CBDSpace", CBDSpace);
    box("CB_NoDeduct", CB_NoDeduct);
    put("RGShading", std::to_string(RGShading->ItemIndex()));
    box("CBCover", CBCover);
    box("CBRecap", CBRecap);
    box("CBENote", CBEnote);
    box("CBVital", CBVital);
    box("CBIns", CBIns);
    box("CBInfo", CBInfo);
    box("CBVal", CBVal);
    put("CBPrintSpec", onOff(PrintSpec));
    // LUDiag is written only when the helper returns true, which leaves the key absent otherwise.
    if (std::string diagram; estimateprint::StoredCoverDiagram(*LUCB, DiagramId, diagram))
        put("LUDiag", diagram);
    box("CBEst", CBEst);
    box("CBOrder", CBOrder);
    box("CBUOMs", CBUOMs);
    box("CBMain", CBMain);
    box("CBNotes", CBNotes);
    box("CBGNotes", CBGnotes);
    box("CBBreak", CBBreak);
    // No checked button stores 2, the same value as Lines.
    put("RGCosts", Cop_Cost->isChecked() ? "0" : Cop_Blanks->isChecked() ? "1" : "2");
    box("CBOr", CBor);
    box("CBUNotes", CBUnotes);
    box("CBCSI", CBCSI);
    box("CBNum", CBNum);
    box("CBWall", CBWall);
    box("CBELM", CBELM);
    // Stores "1" only when labour detail is on and Unit Cost is not checked. SetOptionsText
    // restores "1" as Total Cost.
    put("RBUC", CBELM->isChecked() && !RBUC->isChecked() ? "1" : "0");
    put("CBZeros", onOff(CBELM->isChecked() && CBZeros->isChecked()));
    box("CBTPage", CBTPage);
    box("CBAddons", CBAddons);
    box("CBRemProt", CBRemprot);
    box("CBAST", CBAST);
    box("CBLessTrades", CBLessTrades);
    box("CBTrades", CBTrades);
    box("CBAreaDimSum", CBAreaDimSum);
    const int trade = RGTradeBrkDwn->ItemIndex();
    // Detailed is decided by the checked button's caption; with no checked button, -1, it stores
    // "0".
    put("RBDetailed", onOff(trade >= 0 && RGTradeBrkDwn->Button(trade)->text() == QLatin1String("Detailed")));
    box("CBGMT", CBGMT);
    // With no selected price list, an empty name is stored.
    put("EGMT", EGMT->currentIndex() >= 0 ? s(EGMT->currentText()) : std::string());
    return ini.GetText();
}

void TForm_ContEstPrint::SetOptionsText(const std::string& Text)
{
    ini::TMemIniFile ini;
    // Missing keys fall back to the defaults below; checkboxes default to off.
    ini.SetText(Text);
    auto value = [&](const char* key, const char* def) { return ini.ReadString(kSection, key, def); };
    auto number = [&](const char* key, int def) { return ini.ReadInteger(kSection, key, def); };
    auto read = [&](QCheckBox* c, const char* key) { c->setChecked(value(key, "0") == "1"); };

    // Checkboxes are restored after this, and their toggled signals run the connected rules as
    // they change. For example, a restored Recap turns Cover Page on through CBInfoClick, even
    // after CBCover was read as off.
    RGFormat->SetItemIndex(number("RGFormat", 0));
    read(CBSOff, "CBSOff");
    read(CBDSpace, "CBDSpace");
    read(CB_NoDeduct, "CB_NoDeduct");
    RGShading->SetItemIndex(number("RGShading", 2));
    read(CBCover, "CBCover");
    read(CBRecap, "CBRecap");
    read(CBEnote, "CBENote");
    read(CBVital, "CBVital");
    read(CBIns, "CBIns");
    read(CBInfo, "CBInfo");
    read(CBVal, "CBVal");
    // The diagram is stored while Building Info is checked: it comes back with it.
    const int stored = CBInfo->isChecked() ? number("LUDiag", -1) : -1;
    // The helper selects the stored diagram in LUCB and returns the id to print; -1 is passed when
    // Building Info is off.
    DiagramId = estimateprint::RestoreCoverDiagram(*LUCB, TblDiagram.get(), stored);
    read(CBEst, "CBEst");
    read(CBOrder, "CBOrder");
    // Boxes that set-up disabled for contents are forced off instead of taking the stored value.
    for (auto [c, key] : {std::pair{CBUOMs, "CBUOMs"}, std::pair{CBMain, "CBMain"}}) {
        if (ownEnabled(c))
            read(c, key);
        else
            c->setChecked(false);
    }
    read(CBNotes, "CBNotes");
    read(CBGnotes, "CBGNotes");
    read(CBBreak, "CBBreak");
    // Values outside 0 to 2 leave the cost buttons as they are.
    switch (number("RGCosts", 0)) {
    case 0: Cop_Cost->setChecked(true); break;
    case 1: Cop_Blanks->setChecked(true); break;
    case 2: Cop_lines->setChecked(true); break;
    default: break;
    }
    read(CBor, "CBOr");
    read(CBUnotes, "CBUNotes");
    read(CBCSI, "CBCSI");
    read(CBNum, "CBNum");
    read(CBWall, "CBWall");
    read(CBELM, "CBELM");
    // Values other than 0 or 1 leave Unit Cost and Total Cost as they are.
    switch (number("RBUC", 0)) {
    case 0: RBUC->setChecked(true); break;
    case 1: RBTC->setChecked(true); break;
    default: break;
    }
    for (auto [c, key] : {std::pair{CBZeros, "CBZeros"}, std::pair{CBTPage, "CBTPage"}, std::pair{CBAddons, "CBAddons"},
                          std::pair{CBRemprot, "CBRemProt"}, std::pair{CBAST, "CBAST"},
                          std::pair{CBLessTrades, "CBLessTrades"}, std::pair{CBTrades, "CBTrades"},
                          std::pair{CBAreaDimSum, "CBAreaDimSum"}})
        read(c, key);
    // "1" selects item 0 (Detailed); anything else selects item 1 (Summary).
    RGTradeBrkDwn->SetItemIndex(value("RBDetailed", "0") == "1" ? 0 : 1);
    read(CBGMT, "CBGMT");
    const int gmt = EGMT->findText(q(value("EGMT", "")));
    // Uses the stored price list if it is still offered, otherwise the first entry, or no
    // selection if the list is empty.
    EGMT->setCurrentIndex(gmt >= 0 ? gmt : (EGMT->count() > 0 ? 0 : -1));
    read(CBPrintSpec, "CBPrintSpec");
    // The PrintSpec member is synced explicitly, because CBPrintSpecClick runs only on a change.
    PrintSpec = CBPrintSpec->isChecked();
    // Marks the options as loaded, so FormShow no longer replaces the restored shading with the
    // user preference.
    m_optionsLoaded = true;
}

void TForm_ContEstPrint::SaveOptions(db::TField& Field)
{
    WriteOptionsText(Field, OptionsText());
}

void TForm_ContEstPrint::LoadOptions(db::TField& Field)
{
    SetOptionsText(ReadOptionsText(Field));
}
