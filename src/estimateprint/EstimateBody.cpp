// The body rows of the estimate print: line items in each format, the area and group header
// rows and the area totals line with its check against the totals model.
#include "estimateprint/EstimatePrint.h"

#include "estimateprint/BodyRows.h"

#include "datastore/ClaimGlobals.h"
#include "datastore/Misc_Funcs.h"
#include "estimate/PricingDatabase.h"
#include "estimate/QJVTotals.h"
#include "estimate/Recalc.h"
#include "estimate/TableStores.h"
#include "datastore/TableGuards.h"
#include "estimateprint/AppendixFields.h"
#include "platform/db/Table.h"
#include "platform/image/ImageLoader.h"
#include "platform/metafile/Metafile.h"
#include "platform/metafile/MetafileCanvas.h"
#include "sketch/DrawAreaShape.h"
#include "platform/report/NumberFormat.h"
#include "platform/ui/Dialogs.h"

#include <QCheckBox>
#include <QRectF>
#include <QString>

#include <algorithm>
#include <cmath>
#include <optional>

using namespace estimateprint;

namespace {

// The kit's null-safe field reads under this file's names.
constexpr auto num = &estimateprint::fieldAmount;
constexpr auto integer = &estimateprint::fieldNumber;
constexpr auto flag = &estimateprint::fieldFlag;
constexpr auto str = &estimateprint::fieldString;

// True only when the field exists, is not null and its text is not empty, so a column missing from
// this table counts as having no text.
bool hasText(db::TTable& t, const char* name)
{
    db::TField* f = t.FindField(name);
    return f && !f->IsNull() && !f->AsString().empty();
}

// Drops characters 10 to 13 (line feed, vertical tab, form feed, carriage return) without putting
// a space in their place, so "a\r\nb" becomes "ab"; tabs are kept.
std::string withoutControls(std::string text)
{
    text.erase(std::remove_if(text.begin(), text.end(), [](char c) { return c >= 10 && c <= 13; }), text.end());
    return text;
}

// Strips spaces, tabs, CR and LF from both ends; a string that is empty or all whitespace gives an
// empty string, e.g. "  x \n" gives "x".
std::string trimmed(const std::string& text)
{
    const auto b = text.find_first_not_of(" \t\r\n");
    if (b == std::string::npos)
        return {};
    return text.substr(b, text.find_last_not_of(" \t\r\n") - b + 1);
}

// One decimal place, e.g. 3 prints as "3.0"; used for quantities and ages.
std::string fixed1(double v)
{
    return report::formatNumber("%.1f", v);
}

// A photo is evidence: scaled to its frame with its aspect kept, centred in it.
QRectF FitPictureInFrame(QSize Picture, double X1, double Y1, double X2, double Y2)
{
    // Example: a 400 x 200 picture in the frame (0,0)-(4,4) gives scale min(0.01, 0.02) = 0.01, so
    // it is drawn 4 x 2 at (0,1) and centred vertically.
    const double w = X2 - X1, h = Y2 - Y1;
    // A picture or frame with no size is not scaled; the frame itself comes back, with a negative
    // width or height clamped to zero.
    if (Picture.width() <= 0 || Picture.height() <= 0 || w <= 0 || h <= 0)
        return QRectF(X1, Y1, std::max(0.0, w), std::max(0.0, h));
    const double scale = std::min(w / Picture.width(), h / Picture.height());
    const double dw = Picture.width() * scale, dh = Picture.height() * scale;
    return QRectF(X1 + (w - dw) / 2, Y1 + (h - dh) / 2, dw, dh);
}

// A number as a field gives it as text: no trailing zeros.
std::string plainNumber(double v)
{
    // Up to 15 significant digits in the shortest form, e.g. 12.5 gives "12.5" and 10.0 gives
    // "10".
    return QString::number(v, 'g', 15).toStdString();
}

// Underscore fills for the money cells (14) and the percent cell (8), printed when the costs
// option is 2.
const std::string kRowLine(14, '_');
const std::string kPercentLine(8, '_');

// The lines of a memo field one after another with no separator between them.
std::string joinedLines(const std::string& text)
{
    std::string out;
    for (char c : text)
        if (c != '\r' && c != '\n')
            out += c;
    return out;
}

}  // namespace

// --- Line items ----------------------------------------------------------------------------

struct TForm_EstimatePrint::RunValues {
    // Quantity and money amounts of the current repair row for the pass being printed; the area
    // sums are built from rcv, dep and acv.
    double quantity = 0, rcv = 0, dep = 0, acv = 0;
    // Labour, material, equipment: RCV, DEP, ACV.
    double parts[3][3] = {};
};

// Picks each value by pass: the mold pass reads the M-prefixed column, the non-mold pass subtracts
// it from the item's own column, and any other print takes the own column. E.g. RCV 500 with MRCV
// 200 gives 200, 300 and 500.
TForm_EstimatePrint::RunValues TForm_EstimatePrint::runValues() const
{
    db::TTable& r = *RepairsTable;
    // Rows are labour, material and equipment and columns RCV, DEP, ACV; the two tables are
    // parallel, so the same index pairs an own column with its mold column.
    static const char* const kParts[3][3] = {{"Lab_RCV", "Lab_DEP", "Lab_ACV"},
                                             {"Mat_RCV", "Mat_DEP", "Mat_ACV"},
                                             {"Equip_RCV", "Equip_DEP", "Equip_ACV"}};
    static const char* const kMoldParts[3][3] = {{"MLab_RCV", "MLab_DEP", "MLab_ACV"},
                                                 {"MMat_RCV", "MMat_DEP", "MMat_ACV"},
                                                 {"MEquip_RCV", "MEquip_DEP", "MEquip_ACV"}};
    RunValues v;
    auto value = [&](const char* own, const char* mold) {
        // MoldPass is tested first, so it wins if both pass flags were set.
        if (MoldPass)
            return num(r, mold);
        if (NonMoldPass)
            return num(r, own) - num(r, mold);
        return num(r, own);
    };
    v.quantity = value("Quantity", "MQuantity");
    v.rcv = value("RCV", "MRCV");
    v.dep = value("Depreciation", "MDepreciation");
    v.acv = value("ACV", "MACV");
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            v.parts[i][j] = value(kParts[i][j], kMoldParts[i][j]);
    return v;
}

std::string TForm_EstimatePrint::GetLineNumber()
{
    // Non-contents estimates number rows with a running counter that advances after each use and
    // restarts at 1 when MasterShell1RowPrint starts a new area number; contents estimates print
    // the record's RepUniqueID and leave the counter alone.
    if (IsNotContentsEstimate())
        return std::to_string(LineNumber++);
    return std::to_string(integer(*RepairsTable, "RepUniqueID"));
}

void TForm_EstimatePrint::printColumnCaptions(report::TBaseReport& Report)
{
    // The captions must follow the order the row printers fill the tabs in: contents rows are #, T
    // #, Description, Age, Quantity; other rows are T #, Quantity, Description.
    const bool contents = !IsNotContentsEstimate();
    const LineColumns c = Columns();
    // Tabs and font are pushed and popped around the captions, so the row that follows keeps the
    // caller's layout.
    Report.PushTabs();
    Report.PushFont();
    Report.RestoreTabs(kTabsColumnCaptions);
    Report.RestoreFont(kFontBodyBold);
    const bool fmv = CB_FMV->isChecked();
    if (contents) {
        Report.PrintTab("#");
        if (c.trackNumber)
            Report.PrintTab("T #");
        Report.PrintTab("Description");
        Report.PrintTab("Age");
        Report.PrintTab("Quantity");
    } else {
        if (c.trackNumber)
            Report.PrintTab(" #");
        Report.PrintTab("Quantity");
        Report.PrintTab("Description");
    }
    Report.PrintTab("Unit Cost");
    if (c.marker)
        Report.PrintTab("*");
    Report.PrintTab("RCV");
    // With FMV checked the depreciation and value columns read ADJ and FMV; otherwise the DEP
    // caption says Materials when the estimate's DepMatOnly flag is set, and reads plain DEP if
    // there is no estimate table.
    Report.PrintTab(fmv ? "ADJ"
                        : (EstimateTable && flag(*EstimateTable, "DepMatOnly") ? "DEP (Materials)" : "DEP"));
    if (c.percent)
        Report.PrintTab("%");
    Report.PrintTab(fmv ? "FMV" : "ACV");
    Report.NewLine();
    Report.PopFont();
    Report.PopTabs();
    PrintSpacerRow(Report, 4);
}

std::string TForm_EstimatePrint::markerCell(bool Contents)
{
    // Order of precedence: the price-list marker when CBGMT is checked; then "*" for a changed
    // unit cost, but on contents rows only when the costs option is 0; then "C" for an item whose
    // Unique lies between 100000 and 199999 (e.g. 150000); else an empty cell.
    db::TTable& r = *RepairsTable;
    if (CBGMT->isChecked())
        return PriceListMarker(r);
    if (Flags[fOr] && (!Contents || RGCosts->ItemIndex() == 0) && estimate::RepairUnitCostChanged(r))
        return "*";
    const int unique = integer(r, "Unique");
    if (Flags[fCustItem] && unique > 99999 && unique < 200000)
        return "C";
    return {};
}

void TForm_EstimatePrint::printMoneyCells(report::TBaseReport& Report, const RunValues& V, bool Contents)
{
    // A costs option of -1 (none selected) counts as 0. Option 1 leaves every money cell blank,
    // option 2 prints underscore fills, and anything else prints the amounts.
    const int costs = std::max(0, RGCosts->ItemIndex());
    const LineColumns c = Columns();
    auto cell = [&](double value, bool emptyWhenZero) -> std::string {
        if (costs == 1)
            return {};
        if (costs == 2)
            return kRowLine;
        return MoneyCell(value, MoneyStyle::Amount, emptyWhenZero);
    };
    // Only the depreciation cell is passed emptyWhenZero, so a zero DEP shows blank while zero
    // unit cost, RCV and ACV still print.
    Report.PrintTab(cell(num(*RepairsTable, "UCTotal"), false));
    if (c.marker) {
        const std::string marker = markerCell(Contents);
        Report.SetBold(true);
        Report.PrintTab(marker);
        Report.SetBold(false);
    }
    Report.PrintTab(cell(V.rcv, false));
    // Depreciation is bold only when amounts are printed, CBrec is checked and the item is not
    // recoverable.
    const bool boldDep = costs == 0 && CBrec->isChecked() && !flag(*RepairsTable, "Recoverable");
    if (boldDep)
        Report.SetBold(true);
    Report.PrintTab(cell(V.dep, true));
    if (boldDep)
        Report.SetBold(false);
    if (c.percent) {
        // Zero RCV gives 0 instead of dividing by zero; e.g. RCV 200 and DEP 50 print "25.0%", and
        // a zero percent prints as an empty cell.
        const double percent = V.rcv == 0 ? 0 : V.dep / V.rcv * 100;
        if (costs == 1)
            Report.PrintTab("");
        else if (costs == 2)
            Report.PrintTab(kPercentLine);
        else
            Report.PrintTab(percent == 0 ? std::string() : report::formatNumber("%1.1f", percent) + "%");
    }
    Report.PrintTab(cell(V.acv, false));
}

// Returns false when the item is to be printed again on the next page.
bool TForm_EstimatePrint::fitCheck(report::TBaseReport& Report, int& Need, int& NotesLines)
{
    // Need and NotesLines are passed by reference together with the page's PageHasLineItem and
    // RepeatLineItem state.
    return FitLineItem(Report, Need, NotesLines, PageHasLineItem, RepeatLineItem);
}

void TForm_EstimatePrint::DetailShell1RowPrint(report::TBaseReport& Report)
{
    // An item made with a destructor adds `added` to the area sums on every way out of this
    // method, an exception included.
    RunValues added;   // what the row adds to the area's sums, on every way out
    struct AddOnExit {
        TForm_EstimatePrint& form;
        const RunValues& v;
        ~AddOnExit()
        {
            form.AreaRCVSum += v.rcv;
            form.AreaDEPSum += v.dep;
            form.AreaACVSum += v.acv;
        }
    } addOnExit{*this, added};

    // Contents estimates always take the contents row; otherwise format 2 is the Detailed block
    // and the other formats print the building row.
    const RunValues v = runValues();
    const bool contents = !IsNotContentsEstimate();
    if (contents) {
        printContentsRow(Report, v);
    } else if (RGFormat->ItemIndex() == 2) {
        printDetailedRow(Report, v);
    } else {
        printBuildingRow(Report, v);
    }
    // When the row is marked to be printed again, `added` stays zero, so the row's amounts are not
    // counted twice.
    if (!RepeatLineItem)
        added = v;
}

void TForm_EstimatePrint::printBuildingRow(report::TBaseReport& Report, const RunValues& V)
{
    db::TTable& r = *RepairsTable;
    const LineColumns c = Columns();
    // The description is tab 3 when the track-number column comes first, else tab 2.
    const int descTab = c.trackNumber ? 3 : 2;

    report::TMemoBuf description;
    description.SetBaseReport(&Report);
    description.SetPrintStart(Report.TabTextStart(descTab));
    description.SetPrintEnd(Report.TabTextEnd(descTab));
    std::string text = withoutControls(str(r, "name"));
    // E.g. Waste 10 adds " (Includes 10% waste)" and Age 5 adds " (Age: 5)"; zero or negative
    // values add nothing.
    if (Flags[fShowWaste] && num(r, "Waste") > 0)
        text += " (Includes " + plainNumber(num(r, "Waste")) + "% waste)";
    if (Flags[fShowAge] && num(r, "Age") > 0)
        text += " (Age: " + plainNumber(num(r, "Age")) + ")";
    // A table without the pricing database's quantity has no changed quantity to tell.
    if (Flags[fWall] && !(r.FindField("DBQuantity") && estimate::RepairQuantityChanged(r))) {
        // An item without a unit code has no wall text.
        db::TField* codeField = r.FindField("UOMCode");
        // A missing or null unit code is passed on as -1.
        const int code = codeField && !codeField->IsNull() ? codeField->AsInteger() : -1;
        // The elevation flag comes from the current area row, and is false when there is no areas
        // table.
        const bool elevation = estimate::AreasTable && flag(*estimate::AreasTable, "IsElevation");
        text += WallSuffix(code, num(r, "Walls"), num(r, "Height"), elevation, " / ");
    }
    description.SetText(text);
    // An empty description still takes one line.
    const int p = std::max(1, Report.MemoLines(description));

    report::TMemoBuf notes;
    notes.SetBaseReport(&Report);
    // The notes sit 0.1 inside the tab's outer edges, not its text edges.
    notes.SetPrintStart(Report.TabStart(descTab) + 0.1);
    notes.SetPrintEnd(Report.TabEnd(descTab) - 0.1);
    std::string notesText = str(r, "notes");
    // The spec description is added when the item or the global flag asks for it and it has text;
    // the break goes in only after non-blank notes, so no notes text starts with an empty line.
    if ((flag(r, "PrintSpec") || Flags[fPrintSpec]) && hasText(r, "SpecDesc")) {
        if (!trimmed(notesText).empty())
            notesText += "\r\n";
        notesText += joinedLines(str(r, "SpecDesc"));
        const int scope = integer(r, "scope");
        // Only scope values 2, 3, 7 and 9 with PrintLifeExpectancy set get the material-life line.
        if ((scope == 2 || scope == 3 || scope == 7 || scope == 9) && flag(r, "PrintLifeExpectancy"))
            notesText += "\r\nAverage Material Life:   " + str(r, "LifeExpectancy") + " Years";
    }
    notes.SetText(notesText);
    // Notes lines count only when both the global notes flag and the item's PrintNotes are set.
    int q = Flags[fUNotes] && flag(r, "PrintNotes") ? Report.MemoLines(notes) : 0;
    // Description lines plus notes lines plus 2; e.g. a 3-line description with 2 notes lines
    // needs 7.
    int need = p + q + 2;

    // Captions head the first item of each area (every area or group row asks for them, as for
    // the Detailed format) and the first item of each page.
    if (!PageHasLineItem || DetailedCaptionsDue) {
        printColumnCaptions(Report);
        DetailedCaptionsDue = false;
    }
    // Nothing of this row is printed when the check fails.
    if (!fitCheck(Report, need, q))
        return;
    PageHasLineItem = true;

    if (c.trackNumber)
        Report.PrintTab(GetLineNumber());
    // Quantity and upper-cased unit, e.g. 12 and "sf" print "12.0 SF".
    Report.PrintTab(fixed1(V.quantity) + " " + QString::fromLatin1(str(r, "UOM").c_str()).toUpper().toStdString());
    // For a description of several lines, all but its last line are printed first, then blank
    // cells skip the number and quantity columns, so the money cells line up with the
    // description's last line.
    if (p > 1) {
        Report.PrintMemo(description, p - 1, true);
        if (c.trackNumber)
            Report.PrintTab("");
        Report.PrintTab("");
    }
    // The description cell is left blank here; its last line is printed after the money cells.
    Report.PrintTab("");
    printMoneyCells(Report, V, false);
    Report.PrintMemo(description, 1, false);
    if (q > 0)
        Report.PrintMemo(notes, q, true);
    // A full page gets its tab box closed.
    if (Report.LinesLeft() <= 0)
        Report.FinishTabBox(1);
    PageHasItems = true;
    PageIsEmpty = false;
}

void TForm_EstimatePrint::printDetailedRow(report::TBaseReport& Report, const RunValues& V)
{
    db::TTable& r = *RepairsTable;
    Report.PushFont();
    Report.PushTabs();
    const double lineHeight = Report.LineHeight();
    const auto method = Report.GetLineHeightMethod();
    TAReportPrint& p = LineItemPrinter;
    p.Clear();
    // The depreciation extras are filled only when the item has depreciation, and are cleared
    // otherwise so no earlier item's text stays on the shared printer.
    if (V.dep != 0) {
        const double matDep = num(r, "Mat_DEP");
        const int percent = integer(r, "DepreciationPercent");
        // Age is cut to whole years, e.g. 7.8 prints "7 Years"; without material depreciation it
        // reads "Not specified".
        const std::string age = matDep != 0 ? std::to_string(int(num(r, "Age"))) + " Years" : "Not specified";
        // "(Material Only)" is added when material depreciation equals the total within 0.00001.
        const std::string pct = std::to_string(percent) +
                                (matDep != 0 && SameWithin(matDep, num(r, "Depreciation"), 0.00001) ? " % (Material Only)"
                                                                                                     : " %");
        p.SetExtra2("Material Age:", age);
        p.SetExtra3("Total Depreciation %:", pct);
    } else {
        p.SetExtra2("", "");
        p.SetExtra3("", "");
    }
    p.SetExtra1("", "");
    p.SetExtra4("", "");
    auto m = [](double x) { return MoneyCell(x); };
    p.SetItemRow(fixed1(V.quantity) + " " + QString::fromLatin1(str(r, "UOM").c_str()).toUpper().toStdString(),
                 str(r, "name"), m(num(r, "UCTotal")), m(V.rcv), m(V.dep), m(V.acv));
    p.SetLaborRow(m(num(r, "UCLabor")), m(V.parts[0][0]), m(V.parts[0][1]), m(V.parts[0][2]));
    p.SetMaterialRow(m(num(r, "UCMaterial")), m(V.parts[1][0]), m(V.parts[1][1]), m(V.parts[1][2]));
    p.SetEquipmentRow(m(num(r, "UCEquipment")), m(V.parts[2][0]), m(V.parts[2][1]), m(V.parts[2][2]));
    p.SetNotes(str(r, "SpecDesc"));
    // The totals row is emptied here; DetailShell1BodyFooter fills it for the area's totals.
    p.SetTotalsRow("", "", "", "");
    // The predicted bottom of the item's block; fitAreaHeader makes the same sum for an area's
    // first row.
    const double y = Report.LineTop() + TAReportPrint::Height(1) + 0.2 + 1.3;
    // The first item of an area prints the column header, on a new page first when the block would
    // pass the page bottom.
    if (DetailedCaptionsDue) {
        if (y >= Report.PageHeight()) {
            Report.NewPage();
            p.PrintColumnHeader(true);
        } else {
            p.PrintColumnHeader(false);
        }
        DetailedCaptionsDue = false;
    } else if (y >= Report.PageHeight()) {
        p.PrintRule();
        Report.NewPage();
        p.PrintColumnHeader(true);
        // The new page's continued header asked for captions: they are printed.
        DetailedCaptionsDue = false;
    }
    p.PrintItem();
    // The line height goes back the way it was set: reset when it came from the font, else the
    // saved value.
    if (method == report::LineHeightMethod::Font)
        Report.ResetLineHeight();
    else
        Report.SetLineHeight(lineHeight);
    Report.PopTabs();
    Report.PopFont();
}

void TForm_EstimatePrint::printContentsRow(report::TBaseReport& Report, const RunValues& V)
{
    db::TTable& r = *RepairsTable;
    const LineColumns c = Columns();
    const int descTab = c.trackNumber ? 3 : 2;
    Report.PushFont();
    Report.SetFont(kReportFont, 10);
    // The destructor pops the 10-point font on every return, the early one after a failed fit
    // check included.
    struct FontBack {
        report::TBaseReport& r;
        ~FontBack() { r.PopFont(); }
    } fontBack{Report};

    report::TMemoBuf description;
    description.SetBaseReport(&Report);
    description.SetPrintStart(Report.TabTextStart(descTab));
    description.SetPrintEnd(Report.TabTextEnd(descTab));
    std::string text = withoutControls(str(r, "name"));
    // "  *" is added when the wall flag is set and STPercent is zero within 0.00001.
    if (Flags[fWall] && SameWithin(num(r, "STPercent"), 0, 0.00001))
        text += "  *";
    description.SetText(text);
    const int p = std::max(1, Report.MemoLines(description));

    // The notes and features widths are taken under the split tabs, from descTab to descTab + 2,
    // and the tabs are popped straight after.
    Report.PushTabs();
    Report.RestoreTabs(kTabsContentsSplit);
    report::TMemoBuf notes, features;
    for (report::TMemoBuf* m : {&notes, &features}) {
        m->SetBaseReport(&Report);
        m->SetPrintStart(Report.TabStart(descTab) + 0.2);
        m->SetPrintEnd(Report.TabEnd(descTab + 2) - 0.2);
    }
    Report.PopTabs();
    std::string notesText = str(r, "notes");
    if ((flag(r, "PrintSpec") || Flags[fPrintSpec]) && hasText(r, "SpecDesc")) {
        if (!trimmed(notesText).empty())
            notesText += "\r\n";
        // The spec description is followed by an empty line.
        notesText += joinedLines(str(r, "SpecDesc")) + "\r\n\r\n";
    }
    notes.SetText(notesText);
    int q = 0;
    if (Flags[fUNotes] && flag(r, "PrintNotes")) {
        const int n = Report.MemoLines(notes);
        // The extra line is the "NOTES : " label row; the memo itself gets n lines below it.
        q = n > 0 ? n + 1 : 0;
    }
    features.SetText(str(r, "Features"));
    int f = 0;
    if (Flags[fRXDFeatures] && flag(r, "PrintFeatures")) {
        const int n = Report.MemoLines(features);
        // As for notes, one extra line holds the "FEATURES : " label row.
        f = n > 0 ? n + 1 : 0;
    }

    // The identification lines below the row.
    const bool rxd = flag(r, "IsRXD");
    std::vector<std::pair<std::string, bool>> idLines;   // text, bold
    auto add = [&](bool when, std::string line, bool bold = false) {
        if (when)
            idLines.emplace_back(std::move(line), bold);
    };
    const std::string origModel = str(r, "OrigModel");
    // A year of 0 counts as absent.
    const std::string origYear = integer(r, "OrigYear") ? std::to_string(integer(r, "OrigYear")) : std::string();
    const std::string year = integer(r, "Year") ? std::to_string(integer(r, "Year")) : std::string();
    add(hasText(r, "Make"), "MAKE : " + str(r, "Make"));
    add(hasText(r, "Model"), "MODEL # :" + str(r, "Model"));
    add(hasText(r, "Serial"), "SERIAL # : " + str(r, "Serial"));
    add(rxd && !year.empty(), "YEAR : " + year);
    add(rxd && hasText(r, "Source"), "SOURCE : " + str(r, "Source"));
    const bool replaces = rxd && (!origModel.empty() || !origYear.empty());
    // The REPLACES heading appears only for RXD items with an original model or year.
    add(replaces, "REPLACES : ", true);
    add(replaces && !origModel.empty(), "MODEL # : " + origModel);
    add(replaces && !origYear.empty(), "YEAR : " + origYear);

    // Adds one line for each of Make, Model, Serial and Source with text, and for RXD items one
    // each for a year, the REPLACES heading, an original model and an original year. E.g. a
    // one-line row with only Make and Model needs 1 + 0 + 0 + 3 + 2 = 6.
    int need = p + q + f + 3;
    for (const char* field : {"Make", "Model", "Serial", "Source"})
        if (hasText(r, field))
            ++need;
    if (rxd) {
        need += !year.empty();
        need += replaces;
        need += !origModel.empty();
        need += !origYear.empty();
    }

    // Captions head the first item of each area (every area or group row asks for them, as for
    // the Detailed format) and the first item of each page.
    if (!PageHasLineItem || DetailedCaptionsDue) {
        printColumnCaptions(Report);
        DetailedCaptionsDue = false;
    }
    if (!fitCheck(Report, need, q))
        return;
    PageHasLineItem = true;

    // ItemCounter restarts at 1 when MasterShell1RowPrint starts a new area number.
    Report.PrintTab(std::to_string(ItemCounter++));
    if (c.trackNumber)
        Report.PrintTab(GetLineNumber());
    if (p > 1) {
        Report.PrintMemo(description, p - 1, true);
        Report.PrintTab("");
        if (c.trackNumber)
            Report.PrintTab("");
    }
    Report.PrintTab("");
    // An age of 0 leaves the cell empty.
    Report.PrintTab(num(r, "Age") != 0 ? fixed1(num(r, "Age")) : std::string());
    Report.PrintTab(fixed1(V.quantity) + " " + QString::fromLatin1(str(r, "UOM").c_str()).toUpper().toStdString());
    printMoneyCells(Report, V, true);
    Report.PrintMemo(description, 1, false);

    Report.PushTabs();
    Report.RestoreTabs(kTabsContentsLine);
    Report.PushFont();
    Report.RestoreFont(kFontSmall);
    // A blank row in the small font: every tab printed empty, then a new line.
    auto emptyRow = [&] {
        for (int i = 0; i < Report.TabCount(); ++i)
            Report.PrintTab("");
        Report.NewLine();
    };
    // Skips the # and T # cells, prints the label, then fills the rest of the row with empty tabs
    // while the position stays inside the tab range.
    auto labelRow = [&](const std::string& label, bool bold) {
        Report.PrintTab("");
        if (c.trackNumber)
            Report.PrintTab("");
        if (bold)
            Report.SetBold(true);
        Report.PrintTab(label);
        if (bold)
            Report.SetBold(false);
        // The 1e-6 margins stop rounding from adding or losing a cell; the loop also ends when
        // printing a tab doesn't move the position, so it can't run forever.
        while (Report.XPos() < Report.TabEnd(Report.TabCount()) - 1e-6 &&
               Report.XPos() >= Report.TabStart(1) - 1e-6) {
            const double before = Report.XPos();
            Report.PrintTab("");
            if (Report.XPos() <= before)
                break;
        }
        Report.NewLine();
    };
    if (!idLines.empty()) {
        emptyRow();
        for (const auto& [line, bold] : idLines)
            labelRow(line, bold);
    }
    if (q > 0) {
        emptyRow();
        labelRow("NOTES : ", false);
        // The memo gets q - 1 lines; the label row was the extra one.
        if (q - 1 > 0)
            Report.PrintMemo(notes, q - 1, true);
    }
    if (f > 0) {
        emptyRow();
        labelRow("FEATURES : ", false);
        if (f - 1 > 0)
            Report.PrintMemo(features, f - 1, true);
    }
    // A blank row closes the item's block.
    emptyRow();
    Report.PopFont();
    Report.PopTabs();
    if (Report.LinesLeft() <= 0)
        Report.FinishTabBox(1);
    PageHasItems = true;
    PageIsEmpty = false;
}

// --- Area totals ---------------------------------------------------------------------------

std::string TForm_EstimatePrint::areaTotalsLabel() const
{
    // E.g. with break-out text B and area Kitchen: "B Related Totals For Kitchen" in the mold
    // pass, "Non-B Related Totals For Kitchen" in the non-mold pass. Without an estimate table the
    // break-out text is empty.
    const std::string brk = EstimateTable ? str(*EstimateTable, "ClmBrkOut") : std::string();
    const std::string area = str(*estimate::AreasTable, "Description");
    if (MoldPass)
        return brk + " Related Totals For " + area;
    if (NonMoldPass)
        return "Non-" + brk + " Related Totals For " + area;
    return "Totals For " + area;
}

void TForm_EstimatePrint::checkAreaTotals()
{
    // Compares the sums the rows added with the totals model: the mold pass against MoldEstimate's
    // area, a plain print against EstimateTotals, and the non-mold pass against all minus mold.
    db::TTable& a = *estimate::AreasTable;
    const int id = integer(a, "UniqueTransaction");
    const std::string area = str(a, "Description");
    const estimate::TQJVEstimate* all = estimate::EstimateTotals;
    const estimate::TQJVAreaTotals* t = nullptr;
    const estimate::TQJVAreaTotals* m = nullptr;
    bool found = true;
    if (MoldPass) {
        t = MoldEstimate ? MoldEstimate->FindArea(id) : nullptr;
        found = t != nullptr;
    } else {
        // An area missing from a needed model counts as a mismatch, so the message is shown.
        t = all ? all->FindArea(id) : nullptr;
        found = t != nullptr;
        if (NonMoldPass) {
            m = MoldEstimate ? MoldEstimate->FindArea(id) : nullptr;
            found = found && m != nullptr;
        }
    }
    bool same = found;
    if (found) {
        // E.g. an area RCV of 1000 with 400 of mold gives 600 expected in the non-mold pass; each
        // of RCV, DEP and ACV must match within 0.001.
        auto expected = [&](auto get) { return get(*t) - (m ? get(*m) : 0.0); };
        same = SameWithin(AreaRCVSum, expected([](const estimate::TQJVAreaTotals& x) { return x.GetRCV(0); }), 0.001) &&
               SameWithin(AreaDEPSum,
                          expected([](const estimate::TQJVAreaTotals& x) { return x.GetDepreciation(0); }), 0.001) &&
               SameWithin(AreaACVSum, expected([](const estimate::TQJVAreaTotals& x) { return x.GetACV(0); }), 0.001);
    }
    if (same)
        return;
    // The non-mold pass gets a shorter message than the others.
    const std::string text =
        NonMoldPass ? "An error has been encountered with this Estimate.\nPlease Exit " + GetProductName(false) +
                          ", and reprint estimate."
                    : "An error has been encountered with this Estimate.\n\rPlease check the Quantity and Unit Cost "
                      "for all line items in area : " +
                          area + "\r\nCheck the area totals, and reprint the estimate.";
    // Only a message: the method returns and the print goes on.
    ui::messageBox(text, "Error", ui::Icon::Error, ui::Buttons::Ok);
}

void TForm_EstimatePrint::DetailShell1BodyFooter(report::TBaseReport& Report)
{
    // Nothing is printed unless the estimate section is chosen or a pass is running, and only
    // while an area row is current.
    if (!CBEst->isChecked() && !MoldPass && !NonMoldPass)
        return;
    estimate::TAreaTable* areas = estimate::AreasTable;
    if (!areas || areas->Eof())
        return;
    const bool group = flag(*areas, "IsGroup");
    const int costs = std::max(0, RGCosts->ItemIndex());
    const bool contents = !IsNotContentsEstimate();
    // The Detailed format closes every row, a group's too, with two new lines.
    if (RGFormat->ItemIndex() == 2) {
        // Contents estimates and group rows get no totals; the check still runs when the costs
        // option hides the amounts.
        if (!contents && !group) {
            checkAreaTotals();
            if (costs == 0) {
                // The shared row printer prints the area totals row in its own layout.
                LineItemPrinter.SetTotalsRow(areaTotalsLabel(), MoneyCell(AreaRCVSum), MoneyCell(AreaDEPSum),
                                             MoneyCell(AreaACVSum));
                Report.PushTabs();
                Report.PushFont();
                const double lineHeight = Report.LineHeight();
                const auto method = Report.GetLineHeightMethod();
                LineItemPrinter.PrintTotalsRow();
                // The row is taller than a body line: the lines after it start below its box,
                // so that nothing printed next covers its bottom rule.
                const double rowBottom = Report.LineBottom();
                if (method == report::LineHeightMethod::Font)
                    Report.ResetLineHeight();
                else
                    Report.SetLineHeight(lineHeight);
                Report.PopFont();
                Report.PopTabs();
                // The line top is set one line height above the box bottom, so the next NewLine
                // starts below the box.
                Report.SetLineTop(rowBottom - Report.LineHeight());
            }
        }
        Report.NewLine();
        Report.NewLine();
        // A group's two lines are empty: a page that holds nothing else still holds no items,
        // so the first area's header is never sent on from it.
        if (!group) {
            PageHasItems = true;
            PageIsEmpty = false;
        }
        return;
    }
    if (group)
        return;
    // The shade is saved so the pass colour can be undone after the totals line.
    const std::uint32_t shade = Report.TabColor();
    if (MoldPass)
        Report.SetTabColor(MoldShadeColor);
    else if (NonMoldPass)
        Report.SetTabColor(NonMoldShadeColor);
    // The check runs before any amounts are printed, also when the costs option blanks them.
    checkAreaTotals();
    Report.PushTabs();
    Report.RestoreTabs(kTabsLineItem);
    PrintSpacerRow(Report, 4);
    Report.PopTabs();
    const LineColumns c = Columns();
    // With costs hidden, the same number of empty cells is printed as the amounts take, so the
    // row's box keeps its shape.
    if (costs != 0) {
        Report.PrintTab("");
        Report.PrintTab("");
        if (c.marker)
            Report.PrintTab("");
        Report.PrintTab("");
        Report.PrintTab("");
        if (c.percent)
            Report.PrintTab("");
        Report.PrintTab("");
    } else {
        Report.PrintTab(areaTotalsLabel());
        Report.PrintTab("");
        if (c.marker)
            Report.PrintTab("");
        Report.PrintTab(MoneyCell(AreaRCVSum));
        Report.PrintTab(MoneyCell(AreaDEPSum));
        if (c.percent) {
            // E.g. RCV 800 and DEP 200 print "25.0%"; zero RCV or zero depreciation leaves the
            // cell empty.
            const double percent = AreaRCVSum == 0 ? 0 : AreaDEPSum / AreaRCVSum * 100;
            Report.PrintTab(percent == 0 ? std::string() : report::formatNumber("%1.1f", percent) + "%");
        }
        Report.PrintTab(MoneyCell(AreaACVSum));
    }
    Report.NewLine();
    Report.NewLine();
    // Area totals count as page content for the page-break tests.
    PageHasItems = true;
    PageIsEmpty = false;
    if (MoldPass || NonMoldPass)
        Report.SetTabColor(shade);
    // The bold of the totals would carry into a page started before the next row section.
    Report.RestoreFont(kFontBody);
}

// --- Area and group headers ----------------------------------------------------------------

std::string TForm_EstimatePrint::passSuffix() const
{
    // E.g. break-out text B gives " ( B Related Items )" or " ( Non-B Related Items )"; a plain
    // print gets no suffix.
    const std::string brk = EstimateTable ? str(*EstimateTable, "ClmBrkOut") : std::string();
    if (MoldPass)
        return " ( " + brk + " Related Items )";
    if (NonMoldPass)
        return " ( Non-" + brk + " Related Items )";
    return {};
}

void TForm_EstimatePrint::printPassTitle(report::TBaseReport& Report)
{
    // Only the mold and non-mold passes have a title.
    if (!MoldPass && !NonMoldPass)
        return;
    const std::string brk = EstimateTable ? str(*EstimateTable, "ClmBrkOut") : std::string();
    const std::string title =
        MoldPass ? "Estimate - " + brk + " Related Items" : "Estimate - Non-" + brk + " Related Items";
    Report.PushFont();
    Report.SetFont(kReportFont, 20);
    Report.SetBold(true);
    // The line height is reset after the font change so the title line is 20-point high, and again
    // after the pop for the body font.
    Report.ResetLineHeight();
    Report.NewLine();
    Report.PrintCenter(title, Report.PageWidth() / 2);
    Report.NewLine();
    Report.PopFont();
    Report.ResetLineHeight();
    Report.NewLine();
    // Called when a page is empty and after fitAreaHeader breaks a page, so each page of a pass
    // starts with the title.
    PageIsEmpty = false;
}

// The area's path: its enclosing groups' titles, outermost first, then its own description.
std::string TForm_EstimatePrint::areaPath() const
{
    db::TTable& a = *estimate::AreasTable;
    // An area at Level 1 has no groups, and the count is clamped to the slots there are. E.g.
    // Level 3 with group titles "House" and "Floor 1" gives "House : Floor 1 : Kitchen"; a Level
    // of 0 or less adds none.
    const int levels = std::min(integer(a, "Level") - 1, int(GroupTitles.size()));
    std::string path = str(a, "Description");
    for (int n = levels; n >= 1; --n)
        path = GroupTitles[std::size_t(n - 1)] + " : " + path;
    return path;
}

void TForm_EstimatePrint::rememberGroup(report::TBaseReport& Report)
{
    db::TTable& a = *estimate::AreasTable;
    const int level = integer(a, "Level");
    // Groups nest at most 15 deep; a row outside that is no group of any area.
    if (level < 1 || level > int(GroupTitles.size()))
        return;
    // Titles are cut to 48 characters, and a later group at the same level overwrites the slot.
    GroupTitles[std::size_t(level - 1)] = str(a, "Description").substr(0, 48);
    report::TMemoBuf& notes = GroupNotes[std::size_t(level - 1)];
    notes.SetText(str(a, "notes"));
    notes.SetPrintStart(Report.MarginLeft() + 0.2);
    notes.SetPrintEnd(Report.PageWidth() - (Report.MarginRight() + 0.05));
    // The memo is reset so the group's notes print from their start the next time they are
    // printed.
    notes.Reset();
}

void TForm_EstimatePrint::MasterShell1RowPrint(report::TBaseReport& Report, bool Reprinting)
{
    // Set before the early returns, so the next item prints its column captions even after a group
    // row.
    DetailedCaptionsDue = true;
    if (!CBEst->isChecked() && !MoldPass && !NonMoldPass)
        return;
    estimate::TAreaTable* areas = estimate::AreasTable;
    if (!areas || areas->Eof())
        return;
    db::TTable& a = *areas;
    if (PageIsEmpty)
        printPassTitle(Report);
    // Group rows print nothing; they only keep their title and notes for the areas under them.
    if (flag(a, "IsGroup")) {
        rememberGroup(Report);
        return;
    }
    const bool pass = MoldPass || NonMoldPass;
    // One page per area when CBBreak is checked and the page already has items, but not for a
    // repeated header or in a pass.
    if (CBBreak->isChecked() && PageHasItems && !Reprinting && !pass)
        Report.NewPage();
    Report.RestoreTabs(kTabsAreaHeader);
    Report.RestoreFont(kFontBody);
    // The page the header sends on still carries the number of the area printed on it: the
    // number moves, and the page counter restarts, only once the header has its page.
    std::optional<AreaHeaderFit> fit;
    if (!Reprinting)
        fit = fitAreaHeader(Report);
    // The prefix is text; one that is no number counts as 0.
    AreaNumber = std::atoi(str(a, "PagePrefix").c_str());
    // When CBBreak is checked and the area number changes, page, line and item numbering restart
    // at 1.
    if (CBBreak->isChecked() && LastAreaNumber != AreaNumber) {
        BodyPageNo() = 1;
        LineNumber = 1;
        ItemCounter = 1;
    }
    LastAreaNumber = AreaNumber;

    const std::uint32_t shade = Report.TabColor();
    if (MoldPass) {
        // EstimatePageKind is set per pass and format, and the tab colour to the pass's shade.
        EstimatePageKind = 12;
        Report.SetTabColor(MoldShadeColor);
    } else if (NonMoldPass) {
        EstimatePageKind = 13;
        Report.SetTabColor(NonMoldShadeColor);
    } else {
        EstimatePageKind = RGFormat->ItemIndex() == 0 ? 10 : 2;
    }
    const std::string path = areaPath();
    // A repeated header is a single "Continued..." line with the full path; the sums are not
    // reset, so the area totals run on across pages.
    if (Reprinting) {
        Report.RestoreTabs(kTabsDetail12);
        Report.FinishTabBox(1);
        PrintSpacerRow(Report, 4);
        Report.SetBold(true);
        Report.PrintTab("Estimate Section:");
        Report.PrintTab(path + " - Continued...");
        Report.NewLine();
        Report.SetBold(false);
        PrintSpacerRow(Report, 4);
    } else {
        printAreaHeader(Report, path, *fit);
        PageIsEmpty = false;
        // The sums start from zero only under a new area header.
        AreaRCVSum = AreaDEPSum = AreaACVSum = 0;
    }
    if (pass)
        Report.SetTabColor(shade);
}

TForm_EstimatePrint::AreaHeaderFit TForm_EstimatePrint::fitAreaHeader(report::TBaseReport& Report)
{
    db::TTable& a = *estimate::AreasTable;
    AreaHeaderFit fit;
    // A Level of 1 or less gives no groups, and the count is clamped to the available slots.
    fit.groups = std::clamp(integer(a, "Level") - 1, 0, int(GroupTitles.size()));
    report::TMemoBuf areaNotes;
    SetHeaderNotes(areaNotes, Report, str(a, "notes"));
    const double lineHeight = Report.LineHeight();

    // The lines the header needs.
    fit.areaNoteLines = CBNotes->isChecked() ? Report.MemoLines(areaNotes) : 0;
    fit.need = AreaHeaderLines(Report, GroupNotes, fit.groups, CBGnotes->isChecked(), fit.areaNoteLines);
    // The area block's lines (dimensions, measured totals, pictures) are added to the header's own
    // lines.
    fit.block = measureAreaBlock(Report);
    fit.need += fit.block.lines;

    // The header never ends a page that holds items alone: it goes over unless the area's first
    // row fits under it. In the Detailed format that row is the row printer's block, and the
    // test is the one that row makes for itself.
    fit.left = LinesLeftCounted(Report);
    const bool firstRowFits =
        RGFormat->ItemIndex() != 2 ||
        Report.LineTop() + fit.need * lineHeight + TAReportPrint::Height(1) + 0.2 + 1.3 < Report.PageHeight();
    // E.g. with 20 lines left and 15 needed, 20 <= 15 + 5, so a page holding items is ended; a
    // page without items is never ended, so an oversized header prints condensed there.
    if ((fit.left <= fit.need + 5 || !firstRowFits) && PageHasItems) {
        Report.NewPage();
        if (MoldPass || NonMoldPass)
            printPassTitle(Report);
        Report.RestoreTabs(kTabsAreaHeader);
        Report.RestoreFont(kFontBody);
        // The lines left are counted again on the new page, after the pass title.
        fit.left = LinesLeftCounted(Report);
    }
    return fit;
}

void TForm_EstimatePrint::printAreaHeader(report::TBaseReport& Report, const std::string& Path,
                                          const AreaHeaderFit& Fit)
{
    db::TTable& a = *estimate::AreasTable;
    const int groups = Fit.groups;
    const int need = Fit.need, left = Fit.left, areaNoteLines = Fit.areaNoteLines;
    const AreaHeaderBlock& block = Fit.block;
    report::TMemoBuf areaNotes;
    SetHeaderNotes(areaNotes, Report, str(a, "notes"));
    Report.RestoreTabs(kTabsDetail12);
    // The shaded box is closed on top as on every other side.
    Report.FinishTabBox(1);
    // E.g. 40 lines needed with 30 left: a warning, then a one-line header with the full path and
    // no area block.
    if (left < need + 3) {
        ui::messageBox("Header Larger Than Printable Area, Printing Condensed Header.\nEstimate Section: " + Path,
                       "Warning", ui::Icon::Warning, ui::Buttons::Ok);
        Report.SetBold(true);
        PrintSpacerRow(Report, 4);
        Report.PrintTab("Estimate Section:");
        Report.PrintTab(Path + passSuffix());
        Report.NewLine();
        PrintSpacerRow(Report, 4);
        Report.FinishTabBox(1);
        Report.SetBold(false);
        return;
    }

    PrintSpacerRow(Report, 4);
    // The group lines come before the area row; the full path is not printed here, only the area's
    // own description.
    printEnclosingGroups(Report, groups);
    Report.SetBold(true);
    Report.PrintTab("Estimate Section:");
    Report.PrintTab(str(a, "Description") + passSuffix());
    Report.SetBold(false);
    Report.NewLine();
    if (areaNoteLines > 0) {
        PrintSpacerRow(Report, 4);
        Report.PrintMemo(areaNotes, 0, true);
    }
    PrintSpacerRow(Report, 4);
    Report.FinishTabBox(1);
    // A small spacer comes only when a dimensions or measured-totals block follows.
    if (CBMain->isChecked() || CBUOMs->isChecked())
        PrintSpacerRow(Report, 2);
    printAreaBlock(Report, block);
}

void TForm_EstimatePrint::printEnclosingGroups(report::TBaseReport& Report, int Groups)
{
    PrintGroupLines(Report, GroupTitles, GroupNotes, Groups, CBGnotes->isChecked());
}

TForm_EstimatePrint::AreaHeaderBlock TForm_EstimatePrint::measureAreaBlock(report::TBaseReport& Report)
{
    db::TTable& a = *estimate::AreasTable;
    AreaHeaderBlock b;
    // Kind 3 is a non-roof area, 2 a roof area flagged as elevation, 1 any other roof area.
    b.kind = !flag(a, "IsRoof") ? 3 : flag(a, "IsElevation") ? 2 : 1;
    const double lineHeight = Report.LineHeight();
    // E.g. a line height of 0.2 gives int(7.5) + 1 = 8 lines for the shape box.
    const int shapeBoxLines = lineHeight > 0 ? int(1.5 / lineHeight) + 1 : 1;
    if (RoofTable && RoofTable->Active()) {
        const int id = integer(a, "UniqueTransaction");
        // The loop scans the whole RoofTable for sections of this area and leaves its cursor at
        // the end.
        for (RoofTable->First(); !RoofTable->Eof(); RoofTable->Next()) {
            db::TTable& t = *RoofTable;
            if (integer(t, "Area") != id)
                continue;
            AreaHeaderBlock::Section s;
            s.measures.type = integer(t, "SectionType");
            const char* const names[5] = {"m1", "m2", "m3", "m4", "m5"};
            for (int i = 0; i < 5; ++i)
                s.measures.m[std::size_t(i)] = num(t, names[i]);
            s.measures.vaulted = flag(t, "IsVaulted");
            s.measures.wallSqft = num(t, "WallSQFT");
            s.measures.roofingSquares = num(t, "RoofingSquares");
            s.description = str(t, "Description");
            s.level = integer(t, "Level");
            b.dimensionLines += DimensionLineCount(s.measures, DimensionTexts);
            b.sections.push_back(std::move(s));
        }
    }
    b.drawShape = b.kind == 3 && flag(a, "drawme") && ckbx_Include_Diagram->isChecked();
    if (CBMain->isChecked()) {
        if (b.kind != 3) {
            // Roof kinds take one line per section plus one.
            b.lines += int(b.sections.size()) + 1;
        } else if (flag(a, "drawme")) {
            // A drawn floor takes the larger of its dimension lines and the shape box, and the
            // drawing spans all but one of those lines.
            b.shapeLines = std::max(b.dimensionLines, shapeBoxLines);
            b.lines += b.shapeLines;
            b.shapeHeight = lineHeight * (b.shapeLines - 1);
        } else {
            b.shapeLines = b.dimensionLines;
            b.lines += b.dimensionLines;
        }
        if (b.kind == 3)
            b.lines += 1;
    }
    if (CBUOMs->isChecked()) {
        // Measured totals add 2 lines for roofing squares or wall area and 3 for floor area, only
        // when that measure is positive.
        if (b.kind == 1 && num(a, "RoofingSquares") > 0)
            b.lines += 2;
        else if (b.kind == 2 && num(a, "WallSQFT") > 0)
            b.lines += 2;
        else if (b.kind == 3 && num(a, "FloorSQFT") > 0)
            b.lines += 3;
    }
    if (CBAreaPics->isChecked() && (HasAreaPicture(integer(a, "pic1")) || HasAreaPicture(integer(a, "pic2")))) {
        b.pictures = true;
        // E.g. a line height of 0.2 gives int(8.5) + 1 = 9 lines for the 1.7-high picture band.
        b.lines += (lineHeight > 0 ? int(1.7 / lineHeight) : 0) + 1;
    }
    return b;
}

void TForm_EstimatePrint::printAreaBlock(report::TBaseReport& Report, const AreaHeaderBlock& B)
{
    Report.RestoreTabs(kTabsDetail9);
    // Under the small spacer row: the shaded box ends there.
    Report.FinishTabBox(1);
    // The parts print in the order measureAreaBlock counted them: dimensions, measured totals,
    // then pictures.
    if (CBMain->isChecked())
        printDimensionLines(Report, B, B.drawShape);
    Report.RestoreTabs(kTabsDetail9);
    if (CBUOMs->isChecked())
        printMeasuredTotals(Report, B.kind);
    if (B.pictures)
        printPictureBand(Report);
}

void TForm_EstimatePrint::printDimensionLines(report::TBaseReport& Report, const AreaHeaderBlock& B, bool Shape)
{
    db::TTable& a = *estimate::AreasTable;
    // The block's top is kept for the floor drawing, which is placed beside the dimension lines.
    const double top = Report.LineTop();
    PrintSpacerRow(Report, 4);
    // pad starts at the shape's line count and drops by one for each dimension line; blank rows
    // make up the rest below.
    int pad = Shape ? B.shapeLines : 0;
    const std::string leader = " " + std::string(68, '.');
    for (const AreaHeaderBlock::Section& s : B.sections) {
        if (B.kind != 3) {
            Report.RestoreTabs(kTabsDetail9);
            const ElevationDimensions e =
                ElevationDimensionText(s.measures, B.kind == 2, DimensionTexts);
            // A section with no dimension text is skipped; a negative wall area or roofing squares
            // value is labelled "(DEDUCT)".
            if (trimmed(e.value).empty())
                continue;
            const double value = B.kind == 2 ? s.measures.wallSqft : s.measures.roofingSquares;
            Report.PrintTab(s.description + (value >= 0 ? ":" : " (DEDUCT):"));
            Report.PrintTab(e.value);
            Report.PrintTab(e.unit);
            Report.PrintTab(e.shape);
            Report.NewLine();
            continue;
        }
        Report.RestoreTabs(kTabsDetail8);
        const int lines = DimensionLineCount(s.measures, DimensionTexts);
        for (int n = 1; n <= lines; ++n) {
            if (n == 1) {
                // Section type 100 takes the area's description; other sections are indented three
                // spaces for each level past 1.
                const std::string label =
                    s.measures.type == 100
                        ? str(a, "Description")
                        : std::string(std::size_t(std::max(0, s.level - 1) * 3), ' ') + s.description;
                // The leader fills the cell and stops at its edge.
                std::string cell = label + leader;
                const double room = Report.TabTextEnd(1) - Report.TabTextStart(1);
                // Leader dots are dropped one at a time until the cell fits its tab; the label
                // itself is never cut.
                while (cell.size() > label.size() && Report.TextWidth(cell) > room)
                    cell.pop_back();
                Report.PrintTab(cell);
            } else {
                Report.PrintTab("");
            }
            Report.PrintTab(AreaDimensionText(s.measures, n, DimensionTexts));
            Report.NewLine();
            --pad;
        }
    }
    if (Shape) {
        Report.RestoreTabs(kTabsDetail8);
        // Blank rows fill the space the shape needs beyond the dimension lines.
        while (pad-- > 0) {
            Report.PrintTab("");
            Report.PrintTab("");
            Report.NewLine();
        }
        Report.RestoreTabs(kTabsDetail9);
        drawFloorShape(Report, B, top);
    }
    Report.RestoreTabs(kTabsDetail9);
    PrintSpacerRow(Report, 4);
    Report.FinishTabBox(1);
}

void TForm_EstimatePrint::printMeasuredTotals(report::TBaseReport& Report, int Kind)
{
    PrintMeasuredTotals(Report, ReadAreaMeasures(*estimate::AreasTable, Kind), kTabsDetail9, kTabsDimensions);
}

void TForm_EstimatePrint::drawFloorShape(report::TBaseReport& Report, const AreaHeaderBlock& B, double Top)
{
    constexpr int kResolution = 600;
    // E.g. a width of 2.5 gives 1500 by shapeHeight * 600 units; with no width left, nothing is
    // drawn.
    const double w = PrintableWidth(Report) - 5.1;
    if (w <= 0)
        return;
    const double x = Report.XPos(), y = Report.LineTop();
    metafile::Metafile drawing;
    const int width = int(w * kResolution), height = int(B.shapeHeight * kResolution);
    {
        metafile::MetafileCanvas canvas(drawing, kResolution, QSize(width, height));
        sketch::DrawAreaShape(estimate::AreasTable->DatabaseName(),
                              integer(*estimate::AreasTable, "UniqueTransaction"), -1, canvas, 0, 0, width + 1,
                              height + 1, kResolution, kResolution, 1, false, false);
    }
    // The drawing is replayed 5 units in from the left margin at the block's top, then the print
    // position is put back so drawing doesn't move it.
    metafile::replay(drawing, metafile::Placement::atResolution(kResolution, kResolution, Report.MarginLeft() + 5, Top),
                     Report);
    Report.SetLineTop(y);
    Report.SetXPos(x);
}

bool TForm_EstimatePrint::HasAreaPicture(int PictureId)
{
    // A non-positive id or no areas table returns false without opening the image table.
    if (PictureId <= 0 || !estimate::AreasTable)
        return false;
    db::TTable t;
    t.SetDatabaseName(estimate::AreasTable->DatabaseName());
    t.SetTableName("Image.db");
    // The image table is opened and closed on each call.
    AbortIfFailed(OpenTableGuarded(&t, kMsgGeneralDatabaseException));
    const bool found = t.Locate("UniqueTransaction", {db::Variant(PictureId)});
    AbortIfFailed(CloseTableGuarded(&t, kMsgGeneralDatabaseException));
    return found;
}

std::string TForm_EstimatePrint::PrintAreaPictures(report::TBaseReport& Report, int PictureId, double X1, double Y1,
                                                   double X2, double Y2)
{
    db::TTable t;
    t.SetDatabaseName(estimate::AreasTable->DatabaseName());
    t.SetTableName("Image.db");
    AbortIfFailed(OpenTableGuarded(&t, kMsgGeneralDatabaseException));
    // An id with no image record draws nothing and gives no caption.
    if (!t.Locate("UniqueTransaction", {db::Variant(PictureId)})) {
        AbortIfFailed(CloseTableGuarded(&t, kMsgGeneralDatabaseException));
        return {};
    }
    QImage picture;
    try {
        picture = image::load(t.FieldByName("ImageData").AsBytes());
    } catch (const std::exception&) {
        picture = QImage();   // unreadable: its place stays empty
    }
    if (!picture.isNull()) {
        const QRectF r = FitPictureInFrame(picture.size(), X1, Y1, X2, Y2);
        Report.PrintBitmapRect(r.left(), r.top(), r.right(), r.bottom(), picture);
    }
    const double w = PrintableWidth(Report);
    const double x = Report.XPos(), y = Report.LineTop();
    Report.PushTabs();
    Report.PushFont();
    Report.ClearTabs();
    // The comment goes in a tab just right of the picture, a sixth of the printable width wide, in
    // 7-point type, starting two lines below 0.2 above the picture's top.
    Report.SetTab(X2 + 0.05, report::Justify::Left, w / 6 - 0.03, 1, 0, 0);
    Report.SetFont(kReportFont, 7);
    Report.ResetLineHeight();
    Report.SetLineTop(Y1 - 0.2);
    Report.NewLine();
    Report.NewLine();
    report::TMemoBuf comment;
    comment.SetBaseReport(&Report);
    comment.SetText(withoutControls(str(t, "Comment")));
    if (!comment.Text().empty()) {
        comment.SetPrintStart(Report.TabStart(1));
        comment.SetPrintEnd(Report.TabEnd(1));
        // The comment is cut to the band's height less 0.25, e.g. a line height of 0.15 allows
        // int(9.67) = 9 lines.
        const int lines = std::max(1, int((1.7 - 0.25) / Report.LineHeight()));
        Report.PrintMemo(comment, std::min(lines, Report.MemoLines(comment)), false);
    }
    Report.PopFont();
    Report.ResetLineHeight();
    Report.PopTabs();
    // The caller's print position is put back after the comment.
    Report.SetLineTop(y);
    Report.SetXPos(x);
    // The caption is read before the table is closed.
    const std::string caption = str(t, "description");
    AbortIfFailed(CloseTableGuarded(&t, kMsgGeneralDatabaseException));
    return caption;
}

void TForm_EstimatePrint::printPictureBand(report::TBaseReport& Report)
{
    db::TTable& a = *estimate::AreasTable;
    const double w = PrintableWidth(Report), left = Report.MarginLeft();
    // The band starts half a line up, on the spacer under the block above it.
    const double top = Report.LineTop() - Report.LineHeight() / 2;
    // A 1.7-high frame across the printable width, starting half a line above the current line.
    Report.Rectangle(left, top, Report.PageWidth() - Report.MarginRight(), top + 1.7);
    const int ids[2] = {integer(a, "pic1"), integer(a, "pic2")};
    // Each picture gets a third of the width with its comment on the next sixth; e.g. a width of
    // 7.5 from margin 0 gives pictures 0.05-2.45 and 3.8-6.2.
    const double lefts[2] = {left + 0.05, left + w / 2 + 0.05};
    const double rights[2] = {left + w / 3 - 0.05, left + 5 * w / 6 - 0.05};
    for (int i = 0; i < 2; ++i) {
        if (ids[i] <= 0)
            continue;
        const std::string caption = PrintAreaPictures(Report, ids[i], lefts[i], top + 0.2, rights[i], top + 1.65);
        if (!caption.empty()) {
            Report.PushFont();
            Report.SetBold(true);
            // The caption sits above the picture, which starts 0.2 below the band's top.
            Report.PrintXY(lefts[i], top + 0.125, caption);
            Report.PopFont();
        }
    }
    // Printing goes on from one line below the band's bottom.
    Report.SetLineTop(top + 1.7);
    Report.SetXPos(left);
    Report.NewLine();
}
