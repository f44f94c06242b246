/*
 * Prints a contractor estimate's material listing. The estimate's repair lines with a positive
 * unit total are read into records, sorted by trade, subtrade and read order, and neighbouring
 * equal lines are merged so each item prints once with its quantities summed. The form holds the
 * options (shading, double spacing, a page break per trade and the excluded trades) and stores
 * them as ini text. SetupEstimate builds the records and fills the trade trees; BeginItem and
 * EndItem select and free the estimate; PrintBody prints the trade-ordered table and repeats its
 * heading on each new page. PageFresh records whether the page holds only its header; BodyPageNo
 * numbers the footers.
 */
#include "docprints/MaterialListPrint.h"

#include "docprints/ContractorRows.h"

#include "datastore/ClaimGlobals.h"
#include "datastore/Misc_Funcs.h"
#include "datastore/Qjvdata.h"
#include "datastore/TableGuards.h"
#include "datastore/UserPrefs.h"
#include "estimateprint/EstimateLayout.h"
#include "estimateprint/EstimatePrint.h"
#include "estimateprint/EstimateTables.h"
#include "platform/db/Table.h"
#include "platform/ini/IniFiles.h"
#include "platform/report/TBaseReport.h"
#include "platform/ui/Guard.h"
#include "printbase/ClaimPageFrame.h"
#include "printbase/Common.h"
#include "printbase/OptionsText.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QVBoxLayout>

#include <algorithm>

using docprints::FieldBool;
using docprints::FieldInt;
using docprints::FieldNum;
using docprints::FieldText;
using report::Justify;

namespace {

constexpr int kIdent = kMsgGeneralDatabaseException;
const char* const kSection = "MatLstPrint";
// Underscores fill the amount-ordered and date columns, for writing in by hand.
const std::string kOrderLine(14, '_');

// The layouts setColumns can build: the two heading rows, a trade heading row and the material
// rows.
enum { kColsHeading1, kColsHeading2, kColsTrade, kColsMaterial };

// Strips blanks, tabs, CR and LF from both ends; a string with nothing else comes back empty.
std::string trimmed(const std::string& s)
{
    const auto b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos)
        return {};
    const auto e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

}  // namespace

// --- Material records ----------------------------------------------------------------------

namespace docprints {

// Removes the first occurrence of scope Scope's name (Scopes[1..9]) from Name. For example, Name
// "Drywall Remove" with the scope name " Remove" becomes "Drywall". A scope outside 1..9, or a
// scope with an empty name, leaves Name as it is.
std::string NameWithoutScope(const std::string& Name, int Scope, const std::array<std::string, 10>& Scopes)
{
    if (Scope < 1 || Scope > 9)
        return Name;
    const std::string& scope = Scopes[std::size_t(Scope)];
    if (scope.empty())
        return Name;
    const auto at = Name.find(scope);
    if (at == std::string::npos)
        return Name;
    return Name.substr(0, at) + Name.substr(at + scope.size());
}

void SortMaterials(std::vector<TMatLstRepair>& Records)
{
    // The sort is stable on trade, then subtrade, then Sequence; records equal in all three keep
    // their input order.
    std::stable_sort(Records.begin(), Records.end(), [](const TMatLstRepair& a, const TMatLstRepair& b) {
        if (a.Trade != b.Trade)
            return a.Trade < b.Trade;
        if (a.Subtrade != b.Subtrade)
            return a.Subtrade < b.Subtrade;
        return a.Sequence < b.Sequence;
    });
}

std::vector<TMatLstRepair> MergeMaterials(const std::vector<TMatLstRepair>& LineRecords)
{
    std::vector<TMatLstRepair> out;
    // Walks runs of neighbouring records equal in Unique, Scope, Name, UCTotal, Trade and
    // Subtrade. Only neighbours merge, so equal records with another record between them stay
    // separate.
    for (std::size_t i = 0; i < LineRecords.size();) {
        const TMatLstRepair& first = LineRecords[i];
        // The merged record copies the run's first record with the quantity and area cleared, then
        // sums each member's quantity and joins each area followed by ';'. For example, areas "3"
        // and "5" with quantities 2 and 1.5 give Area "3;5;" and Quantity 3.5.
        TMatLstRepair merged = first;
        merged.Quantity = 0;
        merged.Area.clear();
        std::size_t j = i;
        for (; j < LineRecords.size(); ++j) {
            const TMatLstRepair& r = LineRecords[j];
            if (r.Unique != first.Unique || r.Scope != first.Scope || r.Name != first.Name ||
                r.UCTotal != first.UCTotal || r.Trade != first.Trade || r.Subtrade != first.Subtrade)
                break;
            merged.Quantity += r.Quantity;
            merged.Area += r.Area + ";";
        }
        // A run is dropped whole when its first record's material unit cost is not positive; the
        // UCTotal filter on reading does not ensure a material share.
        if (first.UCMaterial > 0)
            out.push_back(std::move(merged));
        i = j;
    }
    // The merged records are re-sorted by trade, subtrade and the Sequence of each run's first
    // record.
    SortMaterials(out);
    return out;
}

}  // namespace docprints

// --- The form ------------------------------------------------------------------------------

TForm_ContMatListPrint::TForm_ContMatListPrint(QWidget* AOwner, bool SingleArea, int AreaId)
    : TForm_QUEPrint(AOwner), SingleArea(SingleArea), AreaId(AreaId)
{
    setObjectName(QStringLiteral("ContMatListPrint"));
    setWindowTitle(QStringLiteral("Material Listing Printing Options"));
    setFont(QFont(QStringLiteral("Arial")));
    buildControls();
}

TForm_ContMatListPrint::~TForm_ContMatListPrint()
{
    // The shading is saved only after FormShow has loaded it, so a form that was never shown does
    // not overwrite the user's preference.
    if (m_shown && RGShading->ItemIndex() >= 0)
        WriteUserPref("Est_Print_Shading", std::to_string(RGShading->ItemIndex()));
    // The repairs table is closed quietly because the destructor must not let an error escape.
    if (RepItems)
        CloseTableQuietly(RepItems.get());
}

void TForm_ContMatListPrint::buildControls()
{
    auto* top = new QVBoxLayout(this);
    top->setContentsMargins(4, 4, 4, 4);
    const QFont bold = docprints::OptionsFont(true);
    const QFont regular = docprints::OptionsFont(false);
    Panel1 = new QWidget(this);
    auto* p1 = new QVBoxLayout(Panel1);
    p1->setContentsMargins(0, 0, 0, 0);
    GBGeneral = new QGroupBox(QStringLiteral("General Options"), Panel1);
    GBGeneral->setFont(bold);
    auto* general = new QVBoxLayout(GBGeneral);
    RGShading = docprints::NewHeaderShading(GBGeneral);
    general->addWidget(RGShading);
    GroupBox3 = new QGroupBox(QStringLiteral("Material Listing Wide Options"), GBGeneral);
    GroupBox3->setFont(regular);
    auto* wide = new QVBoxLayout(GroupBox3);
    CBMatLstDblSpc = new QCheckBox(QStringLiteral("Double Spacing"), GroupBox3);
    CBMatLstPgBrk = new QCheckBox(QStringLiteral("Page Brake Trades"), GroupBox3);
    wide->addWidget(CBMatLstDblSpc);
    wide->addWidget(CBMatLstPgBrk);
    general->addWidget(GroupBox3);
    p1->addWidget(GBGeneral);
    top->addWidget(Panel1);

    Panel2 = new QWidget(this);
    auto* p2 = new QVBoxLayout(Panel2);
    p2->setContentsMargins(0, 0, 0, 0);
    GroupBox1 = new QGroupBox(QStringLiteral("Material Listing"), Panel2);
    GroupBox1->setFont(bold);
    auto* list = new QVBoxLayout(GroupBox1);
    TradePanel = new docprints::TTradeExclusionPanel(GroupBox1);
    TradePanel->setFont(regular);
    // After each move between the trees, both node counts are recounted from the trees themselves.
    TradePanel->OnChanged = [this] {
        InEstCount = Trades().NodeCount(Trades().InEst);
        ExcludedCount = Trades().NodeCount(Trades().Excluded);
    };
    list->addWidget(TradePanel);
    p2->addWidget(GroupBox1);
    top->addWidget(Panel2);
    top->addStretch(1);
}

void TForm_ContMatListPrint::showEvent(QShowEvent* Event)
{
    TForm_QUEPrint::showEvent(Event);
    ui::guarded([this] { FormShow(); });
}

void TForm_ContMatListPrint::FormShow()
{
    // The default index 2 prints as 10% shading, since PrintBody multiplies the index by 5.
    RGShading->SetItemIndex(ReadUserPrefInt("Est_Print_Shading", 2));
    m_shown = true;
}

void TForm_ContMatListPrint::buildMaterialRecords()
{
    // The records are rebuilt from scratch on each call; LineRecords keeps the sorted, unmerged
    // lines.
    LineRecords.clear();
    int sequence = 0;
    for (RepItems->First(); !RepItems->Eof(); RepItems->Next()) {
        db::TTable& r = *RepItems;
        // Lines whose unit total is zero or less never become records.
        if (FieldNum(r, "UCTotal") <= 0)
            continue;
        TMatLstRepair m;
        m.Unique = FieldInt(r, "Unique");
        // Area is kept as text so a merge can join the area ids of its run.
        m.Area = std::to_string(FieldInt(r, "Area"));
        m.Scope = FieldInt(r, "Scope");
        m.UOM = FieldText(r, "UOM");
        m.Name = docprints::NameWithoutScope(FieldText(r, "Name"), m.Scope, ScopeNames);
        m.Quantity = FieldNum(r, "Quantity");
        m.UCTotal = FieldNum(r, "UCTotal");
        m.UCMaterial = FieldNum(r, "UCMaterial");
        m.Trade = FieldInt(r, "trade");
        m.Subtrade = FieldInt(r, "subtrade");
        // Sequence is the read order, the last key of the sort.
        m.Sequence = sequence++;
        LineRecords.push_back(std::move(m));
    }
    // Sorting before the merge brings the lines of each trade/subtrade pair together in read
    // order, so equal consecutive lines become neighbours.
    docprints::SortMaterials(LineRecords);
    MaterialRecords = docprints::MergeMaterials(LineRecords);
}

void TForm_ContMatListPrint::SetupEstimate()
{
    docprints::SelectContractorEstimate(Id);
    AbortIfFailed(EditTableGuarded(EstimateTable, kIdent));
    AbortIfFailed(EditTableGuarded(EstimateTable, kIdent));
    const int id = FieldInt(*EstimateTable, "UniqueTransaction");
    // A repairs table left over from an earlier setup is closed before the new one opens; a failed
    // close aborts the setup.
    if (RepItems)
        AbortIfFailed(CloseTableGuarded(RepItems.get(), kIdent));
    RepItems = docprints::OpenEstimateRepairs(id);
    buildMaterialRecords();
    std::vector<docprints::TradePair> pairs;
    // One pair per merged record, duplicates included, is handed to Fill together with the trade
    // names.
    for (const TMatLstRepair& m : MaterialRecords)
        pairs.emplace_back(m.Trade, m.Subtrade);
    Names = docprints::LoadTradeNames();
    Trades().Fill(pairs, Names);
    // Exclusions stored before the records were built keep their pairs.
    for (const docprints::TradePair& p : Trades().ExclusionList) {
        const docprints::NodeRef node = docprints::TTradeTrees::FindNode(Trades().InEst, p.first, p.second);
        // Stored pairs that are not in the estimate have no node and are skipped.
        if (node.valid())
            Trades().MoveToExcluded(node);
    }
    Trades().ExpandExcluded();
    // The selection goes to the first excluded node when there is one, and is otherwise empty.
    Trades().SelectedExcluded = Trades().Excluded.empty() ? docprints::NodeRef{} : docprints::NodeRef{0, -1};
    TradePanel->Refresh();
}

// --- Stored options ------------------------------------------------------------------------

std::string TForm_ContMatListPrint::OptionsText() const
{
    ini::TMemIniFile ini;
    // The options are stored as ini text in kSection, with the check boxes as "1" or "0".
    ini.WriteString(kSection, "CBMatLstDblSpc", CBMatLstDblSpc->isChecked() ? "1" : "0");
    ini.WriteString(kSection, "CBMatLstPgBrk", CBMatLstPgBrk->isChecked() ? "1" : "0");
    ini.WriteString(kSection, "RGShading", std::to_string(RGShading->ItemIndex()));
    TradePanel->Model.WriteStored(ini, kSection);
    return ini.GetText();
}

void TForm_ContMatListPrint::SetOptionsText(const std::string& Text)
{
    ini::TMemIniFile ini;
    ini.SetText(Text);
    // Missing keys read as unchecked boxes and shading index 2.
    CBMatLstDblSpc->setChecked(ini.ReadString(kSection, "CBMatLstDblSpc", "0") == "1");
    CBMatLstPgBrk->setChecked(ini.ReadString(kSection, "CBMatLstPgBrk", "0") == "1");
    RGShading->SetItemIndex(ini.ReadInteger(kSection, "RGShading", 2));
    // The stored trade exclusions are read into the panel's model, then the panel is redrawn to
    // show them.
    TradePanel->Model.ReadStored(ini, kSection);
    TradePanel->Refresh();
}

void TForm_ContMatListPrint::SaveOptions(db::TField& Field)
{
    WriteOptionsText(Field, OptionsText());
}

void TForm_ContMatListPrint::LoadOptions(db::TField& Field)
{
    SetOptionsText(ReadOptionsText(Field));
}

// --- The item in the job -------------------------------------------------------------------

void TForm_ContMatListPrint::BeginItem()
{
    docprints::SelectContractorEstimate(Id);
    // Reset for each item, so its footers count from page 1.
    BodyPageNo = 1;
}

void TForm_ContMatListPrint::EndItem()
{
    docprints::FreeContractorEstimate();
}

void TForm_ContMatListPrint::PrintHeader(report::TBaseReport& Report)
{
    docprints::PrintContractorPageHeader(Report);
    // Set right after the header prints, so PrintMaterialList can use this page instead of
    // starting another.
    PageFresh = true;
}

void TForm_ContMatListPrint::PrintFooter(report::TBaseReport& Report)
{
    PrintClaimPageFooter(Report, "Page: " + std::to_string(BodyPageNo), "Material Listing/" + GetVersionText());
    // Incremented after each footer, so the next page carries the following number.
    ++BodyPageNo;
}

void TForm_ContMatListPrint::PrintBody(report::TBaseReport& Report)
{
    // The shade percent is the index times 5, e.g. index 3 gives 15; no selection (-1) is clamped
    // to 0, which means no shade.
    PrintMaterialList(Report, std::max(0, RGShading->ItemIndex()) * 5);
}

// --- The listing ---------------------------------------------------------------------------

void TForm_ContMatListPrint::setColumns(report::TBaseReport& Report, int Kind, int Shade)
{
    using report::BOXLINEBOTTOM;
    using report::BOXLINELEFT;
    using report::BOXLINERIGHT;
    using report::BOXLINETOP;
    const Justify L = Justify::Left, C = Justify::Center, R = Justify::Right;
    Report.ClearTabs();
    // x advances by each width, so the columns abut from the left margin.
    double x = Report.MarginLeft();
    auto add = [&](double width, Justify justify, int margin, int lines, int shade) {
        Report.SetTab(x, justify, width, margin, lines, shade);
        x += width;
    };
    // The columns fill the 7.5 in of Letter between the margins; on narrower paper (A4) the
    // description gives way, so the table ends under the page header's box.
    const double narrower = std::max(0.0, 7.5 - (Report.PageWidth() - Report.MarginLeft() - Report.MarginRight()));
    switch (Kind) {
    case kColsHeading1:
    case kColsHeading2: {
        // The first heading row draws the top edge and the second the bottom edge, so together
        // they form one boxed, two-line heading.
        const int edge = Kind == kColsHeading1 ? BOXLINETOP : BOXLINEBOTTOM;
        add(3.5 - narrower, C, 4, BOXLINELEFT | edge, Shade);
        add(1.0, C, 5, BOXLINELEFT | edge, Shade);
        add(1.0, C, 6, BOXLINELEFT | edge, Shade);
        add(1.0, C, 7, BOXLINELEFT | edge, Shade);
        add(1.0, C, 8, BOXLINELEFT | BOXLINERIGHT | edge, Shade);
        break;
    }
    case kColsTrade:
        // The trade row splits the description column into a 1.0 in indent and the rest, while the
        // other widths match the heading, so the box lines meet.
        add(1.0, L, 2, BOXLINELEFT, 0);
        add(2.5 - narrower, L, 3, 0, 0);
        add(0.68, R, 5, BOXLINELEFT, 0);
        add(0.32, L, 5, 0, 0);
        add(1.0, C, 6, BOXLINELEFT, 0);
        add(1.0, C, 7, BOXLINELEFT, 0);
        add(1.0, C, 8, BOXLINELEFT | BOXLINERIGHT, 0);
        break;
    default:
        add(3.5 - narrower, L, 4, BOXLINELEFT, 0);
        // The 1.0 in amount column is split into a 0.68 in right-justified quantity and a 0.32 in
        // unit of measure.
        add(0.68, R, 5, BOXLINELEFT, 0);
        add(0.32, L, 5, 0, 0);
        add(1.0, C, 6, BOXLINELEFT, 0);
        add(1.0, C, 7, BOXLINELEFT, 0);
        add(1.0, C, 8, BOXLINELEFT | BOXLINERIGHT, 0);
        break;
    }
}

void TForm_ContMatListPrint::spacer(report::TBaseReport& Report)
{
    estimateprint::PrintSpacerRow(Report, 4);
}

void TForm_ContMatListPrint::emptyRow(report::TBaseReport& Report)
{
    // Printing every current tab, even empty, keeps the columns' box lines running through the
    // blank row.
    for (int i = 0; i < Report.TabCount(); ++i)
        Report.PrintTab("");
    Report.NewLine();
}

void TForm_ContMatListPrint::PrintTradeHeading(report::TBaseReport& Report, bool Continued)
{
    // The shade comes from m_shade, so this must run after PrintMaterialList has set it.
    const int shade = m_shade;
    Report.SetBold(true);
    setColumns(Report, kColsHeading1, shade);
    Report.Home();
    // The 20 pt title is printed between PushFont and PopFont, with the line height reset on both
    // sides so the heading rows get their own height.
    Report.PushFont();
    Report.SetFont(estimateprint::kReportFont, 20);
    Report.SetBold(true);
    Report.ResetLineHeight();
    Report.PrintCenter(Continued ? "MATERIAL LISTING - Trade Order (Continued)" : "MATERIAL LISTING - Trade Order",
                       Report.PageWidth() / 2);
    // Cleared as soon as the title prints, because the page now holds more than its header.
    PageFresh = false;
    Report.NewLine();
    Report.PopFont();
    Report.ResetLineHeight();
    Report.NewLine();
    for (const char* caption : {" ", "Estimated", "Amount", "Date", "Date"})
        Report.PrintTab(caption);
    Report.NewLine();
    setColumns(Report, kColsHeading2, shade);
    for (const char* caption : {"Description", "Amount", "Ordered", "Ordered", "Delivered"})
        Report.PrintTab(caption);
    Report.NewLine();
    // Leaves the material columns and the 10 pt font set for the rows that follow.
    setColumns(Report, kColsMaterial, shade);
    Report.SetFont(estimateprint::kReportFont, 10);
    Report.ResetLineHeight();
}

void TForm_ContMatListPrint::PrintMaterialList(report::TBaseReport& Report, int Shade)
{
    m_shade = Shade;
    // The drawing state is set explicitly rather than taken over from whatever printed before.
    Report.SetBackgroundColor(0xFFFFFF);
    Report.SetPenColor(0x000000);
    Report.SetPenStyle(report::PenStyle::Solid);
    Report.SetPenWidth(1);
    Report.SetBrushColor(0xFFFFFF);
    Report.SetBrushStyle(report::BrushStyle::Solid);
    Report.SetFont(estimateprint::kReportFont, 10);
    Report.ResetLineHeight();
    // A new page starts only when the current page holds more than its header; right after
    // PrintHeader, the listing uses that page.
    if (!PageFresh)
        Report.NewPage();
    PrintTradeHeading(Report, false);
    spacer(Report);
    Report.SetBold(false);
    // The saved pen is restored on both the normal and the error path; the rows draw with a 2-wide
    // pen.
    const report::PenSpec savedPen = Report.Pen();
    Report.SetPenWidth(2);
    // Closes the box on this page, starts a new page and repeats the heading marked "(Continued)".
    auto continuePage = [&] {
        spacer(Report);
        estimateprint::PrintBoxRule(Report);
        Report.NewPage();
        PrintTradeHeading(Report, true);
        spacer(Report);
        Report.SetBold(false);
    };
    try {
        Names = docprints::LoadTradeNames();
        const TMatLstRepair* previous = nullptr;
        for (const TMatLstRepair& m : MaterialRecords) {
            bool newPage = false;
            // With 4 counted lines or fewer left, the page is continued before the record, so the
            // record's headings and rows start on the new page.
            if (estimateprint::LinesLeftCounted(Report) <= 4) {
                continuePage();
                newPage = true;
            }
            if (Trades().IsExcluded(m.Trade, m.Subtrade))
                continue;
            const bool sameTrade = previous && previous->Trade == m.Trade;
            const bool samePair = sameTrade && previous->Subtrade == m.Subtrade;
            // A blank row separates different trade/subtrade pairs, but not at the top of a new
            // page.
            if (previous && !newPage && !samePair)
                emptyRow(Report);
            docprints::TradeHeadingTexts texts = docprints::TradeHeadings(Names, m.Trade, m.Subtrade);
            // On a new page both headings print again. For example, when the previous record was
            // trade 3/subtrade 1 and this one is 3/1 after a break, both headings get " (cont.)";
            // when this one is 3/2 on the same page, only the subtrade heading prints.
            bool tradeHeading = !previous || !sameTrade || newPage;
            if (previous && sameTrade && newPage)
                texts.trade += " (cont.)";
            const bool subtradeHeading = !(samePair && !newPage);
            if (samePair && newPage)
                texts.subtrade += " (cont.)";
            if (tradeHeading) {
                // With the per-trade page break, each new trade after the first starts a page; the
                // first trade stays under the title.
                if (CBMatLstPgBrk->isChecked() && previous && !sameTrade)
                    continuePage();
                setColumns(Report, kColsTrade, 0);
                Report.SetBold(true);
                Report.PrintTab("");
                // The trade name is fitted to the wide second column of the trade layout.
                Report.PrintTab(estimateprint::FitToTab(Report, texts.trade, 2));
                for (int i = 0; i < 5; ++i)
                    Report.PrintTab("");
                Report.NewLine();
                spacer(Report);
                Report.SetBold(false);
            }
            setColumns(Report, kColsMaterial, 0);
            if (subtradeHeading) {
                Report.SetBold(true);
                Report.PrintTab(estimateprint::FitToTab(Report, texts.subtrade, 1));
                for (int i = 0; i < 5; ++i)
                    Report.PrintTab("");
                Report.NewLine();
                Report.SetBold(false);
            }
            if (CBMatLstDblSpc->isChecked())
                emptyRow(Report);
            else
                spacer(Report);
            // The name wraps between the left margin and 3.5 in from the page's edge.
            report::TMemoBuf name;
            name.SetBaseReport(&Report);
            name.SetPrintStart(Report.TabTextStart(1));
            // The name's wrap ends at 3.5 in from the page's edge, or 0.5 in past its start when
            // that lies further right.
            name.SetPrintEnd(std::max(Report.TabTextStart(1) + 0.5, 3.5));
            name.SetText(trimmed(m.Name));
            std::vector<std::string> lines;
            // GetMemoLine takes text from the buffer until it is empty; each piece is one printed
            // line.
            for (bool eol = false; !name.Empty();)
                lines.push_back(Report.GetMemoLine(name, eol));
            // An empty name still gives one row, which carries the quantity and unit.
            if (lines.empty())
                lines.emplace_back();
            // All wrapped lines but the last print alone with empty cells; the last one shares its
            // row with the quantity, the unit and the three order blanks.
            for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
                Report.PrintTab(lines[i]);
                for (int c = 0; c < 5; ++c)
                    Report.PrintTab("");
                Report.NewLine();
            }
            Report.PrintTab(lines.back());
            Report.PrintTab(FormatFixed(m.Quantity, 1, 0));
            Report.PrintTab(estimateprint::FitToTab(Report, m.UOM, 3));
            // Tabs 4 to 6 each get the underscore line cut to fit their width.
            for (int c = 4; c <= 6; ++c)
                Report.PrintTab(estimateprint::FitToTab(Report, kOrderLine, c));
            Report.NewLine();
            // previous points into MaterialRecords, which the loop does not change, so the pointer
            // stays valid.
            previous = &m;
        }
        // The closing rule is drawn whenever there are records.
        if (!MaterialRecords.empty()) {
            spacer(Report);
            estimateprint::PrintBoxRule(Report);
        }
    } catch (...) {
        Report.SetPenSpec(savedPen);
        throw;
    }
    Report.SetPenSpec(savedPen);
    // Left false, so the next item's list starts on a page of its own.
    PageFresh = false;
}
