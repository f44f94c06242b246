// The Total Page: the estimate's totals walk on a page of its own, the depreciation box, the
// notes area down to the foot of the page and the sign-off under it.
#include "estimateprint/EstimatePrint.h"

#include "datastore/ClaimGlobals.h"
#include "datastore/Misc_Funcs.h"
#include "datastore/Qjvdata.h"
#include "datastore/TableGuards.h"
#include "estimate/Recalc.h"
#include "estimate/TableStores.h"
#include "estimateprint/AppendixFields.h"
#include "estimateprint/SignOff.h"
#include "estimateprint/TotalsLine.h"
#include "platform/db/Table.h"
#include "platform/fs/NoCase.h"
#include "platform/report/NumberFormat.h"
#include "platform/report/TMemoBuf.h"
#include "printbase/Common.h"

#include <QCheckBox>

#include <algorithm>
#include <fstream>
#include <optional>

using namespace estimateprint;

namespace {

// The message id every guarded open and close on this page reports when it fails.
constexpr int kIdent = kMsgGeneralDatabaseException;
// Height kept free at the foot of the page for the sign-off block. It sizes the notes frame and
// sets the line top where the sign-off starts.
constexpr double kSignOffHeight = 2.0;

// The kit's null-safe field reads under this file's names.
constexpr auto num = &estimateprint::fieldAmount;
constexpr auto flag = &estimateprint::fieldFlag;

// A memo's text; nothing when the field is null or missing.
std::optional<std::string> memo(db::TTable& t, const char* name)
{
    // A table without the field gives a null FindField, so a missing field and a null field both
    // give nullopt. Callers can therefore tell "no memo" apart from an empty memo.
    db::TField* f = t.FindField(name);
    if (!f || f->IsNull())
        return std::nullopt;
    return f->AsString();
}

// One totals component as four amounts: RCV, recoverable, non-recoverable and ACV. any() is true
// when at least one of the four is nonzero, and it decides whether the additional-items and
// sales-tax rows print.
struct Four {
    double rcv = 0, rec = 0, non = 0, acv = 0;
    bool any() const { return rcv != 0 || rec != 0 || non != 0 || acv != 0; }
};

// Reads the four fields named by the prefix plus a suffix. For example, "ST_" reads ST_RCV,
// ST_REC, ST_NON and ST_ACV, and each is 0 when null or missing.
Four four(db::TTable& t, const std::string& prefix)
{
    return {num(t, (prefix + "RCV").c_str()), num(t, (prefix + "REC").c_str()), num(t, (prefix + "NON").c_str()),
            num(t, (prefix + "ACV").c_str())};
}

using report::Justify;

// The page's tab sets: the label takes what the three 1.4 in money columns leave.
TabSetSpec boxedTabs()
{
    // Every cell has top and bottom lines, with a left line on the first cell and a right line on
    // the last, so a row in this set prints as one closed box. The header and final totals rows
    // use it.
    return {{kRest, Justify::Left, report::BOXLINELEFT | report::BOXLINETOP | report::BOXLINEBOTTOM, 5, true},
            {1.4, Justify::Right, report::BOXLINETOP | report::BOXLINEBOTTOM, 5, true},
            {1.4, Justify::Right, report::BOXLINETOP | report::BOXLINEBOTTOM, 5, true},
            {1.4, Justify::Right, report::BOXLINERIGHT | report::BOXLINETOP | report::BOXLINEBOTTOM, 5, true}};
}

// The plain set for the body rows between the boxed header and the boxed final row; no cell draws
// box lines.
TabSetSpec rowTabs()
{
    return {{kRest, Justify::Left, 0, 5}, {1.4, Justify::Right, 0, 5}, {1.4, Justify::Right, 0, 5},
            {1.4, Justify::Right, 0, 5}};
}

TabSetSpec framedTabs()
{
    // Only the outer sides are drawn, so rows in this set read as the walls of one frame, which
    // FinishTabBox closes.
    return {{kRest, Justify::Left, report::BOXLINELEFT, 5, true},
            {1.4, Justify::Right, 0, 5, true},
            {1.4, Justify::Right, 0, 5, true},
            {1.4, Justify::Right, report::BOXLINERIGHT, 5, true}};
}

TabSetSpec noteTabs()
{
    // A single cell over the full width with side lines only, so the footnote text stays inside
    // the depreciation frame.
    return {{kRest, Justify::Left, report::BOXLINELEFT | report::BOXLINERIGHT, 5, true}};
}

// Half a line of space: the font at half its size for one line.
void halfLine(report::TBaseReport& Report)
{
    Report.PushFont();
    // The size is halved in integer steps, so 12 pt gives 6 pt and 11 pt gives 5 pt. The one
    // NewLine then advances about half a normal line.
    Report.SetFontSize(double(int(Report.FontSize()) / 2));
    Report.NewLine();
    Report.PopFont();
}

void selectFont(report::TBaseReport& Report, double Size)
{
    // Bold, italic and underline are cleared, so a style left on by an earlier row does not carry
    // into what follows.
    Report.SetFont(kReportFont, Size);
    Report.SetBold(false);
    Report.SetItalic(false);
    Report.SetUnderline(false);
}

// A line of cell 1 in Arial 8; the font is restored.
void smallNote(report::TBaseReport& Report, const std::string& Text)
{
    // Prints in the current tab cell; push and pop give back the caller's size and style.
    Report.PushFont();
    selectFont(Report, 8);
    Report.PrintTab(Text);
    Report.PopFont();
}

// "fnotes.dat" of the claims database folder, as much of it as a memo holds; nothing when the
// file is missing or unreadable.
std::optional<std::string> floodNotes()
{
    // With no path for the alias there is nothing to read, so the flood notes are simply left out.
    const std::string folder = GetAliasPath("QJVClaimsDB");
    if (folder.empty())
        return std::nullopt;
    // The file name is resolved without regard to case; a missing file or a non-regular file gives
    // nothing.
    const std::optional<std::filesystem::path> path = winfs::ResolveNoCase(folder, "fnotes.dat");
    if (!path || !std::filesystem::is_regular_file(*path))
        return std::nullopt;
    std::ifstream in(*path, std::ios::binary);
    if (!in)
        return std::nullopt;
    // Reads at most kMaxMemoText bytes. The resize to gcount drops the unused tail of zero bytes
    // for a shorter file, and a longer file is cut at the memo's limit.
    std::string text(report::kMaxMemoText, '\0');
    in.read(text.data(), std::streamsize(text.size()));
    text.resize(std::size_t(in.gcount()));
    return text;
}

// The rows of "addons.db" the additional-items row counts.
int additionalItemCount(int EstimateId)
{
    // The table is built over the estimate's own database and filtered to this estimate's rows
    // whose remprot is false; only those rows are counted.
    auto t = std::make_unique<db::TTable>();
    t->SetDatabaseName(EstimateTable->DatabaseName());
    t->SetTableName("addons.db");
    t->SetFilter("(EstimateID = " + std::to_string(EstimateId) + ") and (remprot = false)");
    t->SetFiltered(true);
    // The guard takes ownership. A failed open or close aborts with the database error under
    // kIdent after its box.
    TGuardedTable addons(std::move(t));
    OpenTableOrAbort(addons.get(), kIdent);
    const int n = addons->RecordCount();
    addons.close(kIdent);
    return n;
}

}  // namespace

// Prints the totals page in a fixed order: the boxed header, the walk of totals rows, the optional
// depreciation box, a notes frame filling the space left, then the sign-off pinned at the foot.
// Running amounts start from the repair items and each component is added only after its row is
// printed, so every subtotal row shows the sum so far.
void TForm_EstimatePrint::PrintTotalPage(report::TBaseReport& Report)
{
    db::TTable& e = *EstimateTable;
    const bool contents = !IsNotContentsEstimate();
    const bool isFlood = FloodPolicy;
    const int shade = ShadePercent;
    const bool fmv = CB_FMV->isChecked();

    // A user override of salvage takes the user's amount; otherwise the computed Salvage field is
    // used.
    const double salvage = flag(e, "ORSalvage") ? num(e, "UserSalvage") : num(e, "Salvage");
    double deductible = 0;
    // Without an override, the deductible comes from the current coverage terms; the apply flag
    // and limit they also return are not used here.
    if (flag(e, "ORDeductible")) {
        deductible = num(e, "UserDeductible");
    } else {
        bool apply = false;
        double limit = 0;
        estimate::GetCurrentCoverageTerms(apply, limit, deductible);
    }
    const double rp = num(e, "RemovalProtection");
    // Running totals. r and a are RCV and ACV, and rec + non is what the difference column shows
    // on each row.
    double r = num(e, "RCV"), a = num(e, "ACV"), rec = num(e, "Recoverable"), non = num(e, "Nonrecoverable");
    const Four o = four(e, "O_"), p = four(e, "P_"), add = four(e, "ADD_"), st = four(e, "ST_"), apt = four(e, "APT_");
    auto plus = [&](const Four& f) {
        r += f.rcv;
        rec += f.rec;
        non += f.non;
        a += f.acv;
    };

    // trades.db stays open for the whole page and is closed explicitly at the end.
    TGuardedTable trades(OpenTableOrAbort(e.DatabaseName(), "trades.db", kIdent));
    const std::array<double, 4> part = ExcludedTradeTotals(trades.get());
    const Four x{part[0], part[1], part[2], part[3]};
    // Recoverable and non-recoverable are tested as a sum, so rec 5 and non −5 with zero RCV and
    // ACV count as no excluded trades.
    const bool excluded = x.rcv != 0 || x.acv != 0 || x.rec + x.non != 0;
    // The O&P section prints when zero amounts are shown, or when overhead or profit has a nonzero
    // RCV or ACV.
    const bool opShows = ShowZeroAmounts || o.rcv != 0 || o.acv != 0 || p.rcv != 0 || p.acv != 0;

    // Page and title.
    StartSectionPage(Report, PageIsEmpty);
    // The header row is laid out in the boxed set. The set switches to rowTabs before NewLine, so
    // the body rows are unboxed.
    ApplyTabSet(Report, boxedTabs(), shade);
    selectFont(Report, 12);
    Report.Home();
    Report.PushFont();
    Report.SetFont(kReportFont, 20);
    Report.SetBold(true);
    Report.PrintCenter(contents ? "INVENTORY TOTALS" : "ESTIMATE TOTALS", Report.PageWidth() / 2);
    EstimatePageKind = 3;
    PageIsEmpty = false;
    Report.PopFont();
    Report.NewLine();
    Report.NewLine();
    Report.SetBold(true);
    Report.PrintTab(contents ? "INVENTORY SUMMARY ITEMS" : "ESTIMATE TOTAL PAGE ITEMS");
    Report.PrintTab("RCV");
    Report.PrintTab(fmv ? "ADJ" : "DIFF");
    Report.PrintTab(fmv ? "FMV" : "ACV");
    ApplyTabSet(Report, rowTabs(), shade);
    Report.SetBold(false);
    Report.NewLine();
    halfLine(Report);

    // With no rule, rows on this page are separated only by the gaps below.
    TotalsLinePrinter row(TotalPageLineLayout());
    row.TotalsRule = kRuleNone;
    // After a row: a half line on a building page, a whole one on a contents page.
    auto gap = [&] {
        if (contents)
            Report.NewLine();
        else
            halfLine(Report);
    };

    Report.SetBold(true);
    // The difference column is rec + non. With RCV 10000, recoverable 1500 and non-recoverable
    // 500, the row shows 10000, 2000 and the ACV.
    row.PrintTotalsLine(Report, contents ? "Inventory Item Totals" : "Repair Item Totals", r, rec + non, a);
    Report.SetBold(false);
    gap();
    if (opShows) {
        if (excluded) {
            // Excluded trades are shown bracketed and a subtotal gives the base for the O&P
            // percentages. For example, r 10000 less x.rcv 2000 gives a subtotal of 8000.
            row.PrintBracketed(Report, contents ? "Less Excluded O&P Trades" : "Less Excluded O&P Trade(s)", x.rcv,
                               x.rec + x.non, x.acv);
            gap();
            row.PrintTotalsLine(Report, "Subtotal For O&P %", r - x.rcv, (rec + non) - (x.rec + x.non), a - x.acv);
            gap();
        }
        // With variable O&P the percent shows in the label with one decimal, e.g. "(10.0%)".
        const bool variable = flag(e, "IsOpVariable");
        row.PrintTotalsLine(Report,
                            variable ? "General Contractor Overhead (" + FormatFixed(num(e, "O_Percent"), 1, 1) + "%)"
                                     : "General Contractor Overhead",
                            o.rcv, o.rec + o.non, o.acv);
        row.PrintTotalsLine(Report,
                            variable ? "General Contractor Profit (" + FormatFixed(num(e, "P_Percent"), 1, 1) + "%)"
                                     : "General Contractor Profit",
                            p.rcv, p.rec + p.non, p.acv);
        if (excluded)
            row.PrintTotalsLine(Report, "Plus Excluded O&P Trades", x.rcv, x.rec + x.non, x.acv);
        gap();
        // Only overhead and profit are added. The excluded trades were never taken out of r, so
        // adding them back would count them twice; their "Plus" row is for display only.
        plus(o);
        plus(p);
        row.PrintTotalsLine(Report, contents ? "Contents Estimate with O&P" : "Estimate Totals With O&P", r,
                            rec + non, a);
        gap();
    }

    bool additions = false;
    // Additional items print only on building pages. The count in the label comes from a separate
    // query of addons.db for this estimate.
    if (!contents && add.any()) {
        row.PrintTotalsLine(Report,
                            "Additional Items Totals (" + std::to_string(additionalItemCount(int(num(e, "UniqueTransaction")))) +
                                ")",
                            add.rcv, add.rec + add.non, add.acv);
        plus(add);
        additions = true;
    }
    if (st.any()) {
        row.PrintTotalsLine(Report, "Applicable Sales Tax", st.rcv, st.rec + st.non, st.acv);
        if (contents) {
            // The notes are indexed by NewSTMethod 1 to 4, and entry 0 is never used. A user
            // override of sales tax replaces any method note, and a method outside 1 to 4 prints
            // none.
            static const char* const notes[] = {"",
                                                "  <All Sales Tax included in RCV Totals>",
                                                "  <All Sales Tax included in ACV Totals>",
                                                "  <Depreciated Sales Tax included in ACV Totals>",
                                                "  <Only Depreciated Sales Tax included in Claim Totals>"};
            const int method = int(num(e, "NewSTMethod"));
            if (flag(e, "ORST"))
                smallNote(Report, "  <Sales Tax calculation edited by user>");
            else if (method >= 1 && method <= 4)
                smallNote(Report, notes[method]);
            Report.NewLine();
            Report.NewLine();
        } else if (flag(e, "UseRate")) {
            std::string parts;
            // Each included part adds its letter and a comma, and the last comma is then dropped.
            // For example, materials and labour give "M,L," and then "M,L".
            for (const auto& [field, letter] : {std::pair{"IncMat", "M,"}, {"IncLab", "L,"}, {"IncEquip", "E,"},
                                                {"IncO", "O,"}, {"IncP", "P,"}, {"IncAddon", "A,"}})
                if (flag(e, field))
                    parts += letter;
            if (!parts.empty())
                parts.pop_back();
            Report.PrintTab("Rate: " + FormatFixed(num(e, "SalesTaxRate"), 1, 2) + "% (Includes " + parts + ")");
            Report.NewLine();
        }
        plus(st);
        additions = true;
    } else if (contents && !flag(e, "ORST") && int(num(e, "NewSTMethod")) == 5) {
        row.PrintTotalsLine(Report, "Applicable Sales Tax", 0, 0, 0);
        smallNote(Report, "  <All Sales Tax included in Unit Cost>");
        Report.NewLine();
        Report.NewLine();
        plus(st);
        additions = true;
    }
    // The privilege tax prints only with a positive RCV, and its difference column is left empty.
    if (apt.rcv > 0) {
        row.PrintTotalsLine(Report,
                            flag(e, "APT_OR") ? "AZ Transaction Privilege Tax ($)"
                                              : "AZ Transaction Privilege Tax (" +
                                                    PercentText3(num(e, "APT_Percent")) + "%)",
                            apt.rcv, std::nullopt, apt.acv);
        plus(apt);
        additions = true;
    }
    // A single half line follows the block of additions, whichever of them printed.
    if (additions)
        halfLine(Report);

    row.PrintTotalsLine(Report, contents ? "Gross Contents Loss" : "Estimate Grand Totals", r, rec + non, a);
    if (contents) {
        Report.NewLine();
        Report.NewLine();
    } else {
        halfLine(Report);
    }
    // Salvage and deductible reduce RCV and ACV only; the difference amount on later rows is
    // unchanged.
    if (salvage != 0) {
        row.PrintBracketed(Report,
                           contents && CBLessTrades->isChecked() ? "Less Salvage  (See Report Attached)" : "Less Salvage",
                           salvage, std::nullopt, salvage);
        r -= salvage;
        a -= salvage;
    }
    if (deductible != 0) {
        row.PrintBracketed(Report, contents ? "Less Deductible/Participation" : "Less Deductible", deductible,
                           std::nullopt, deductible);
        r -= deductible;
        a -= deductible;
    }
    // The floor is applied before removal protection is added. For example, r 500 less a 1000
    // deductible is held at 0, then removal protection of 200 gives 200.
    if (r < 0)
        r = 0;
    if (a < 0)
        a = 0;
    if (rp != 0) {
        const char* label = isFlood ? (contents ? "Plus Removal" : "Plus Removal / Protection")
                                    : "Plus Non-Deductible Items";
        row.PrintTotalsLine(Report, label, rp, std::nullopt, rp);
        r += rp;
        a += rp;
    }
    gap();
    Report.SetBold(true);
    // The final row goes back to the boxed set and stays bold into the depreciation box.
    ApplyTabSet(Report, boxedTabs(), shade);
    if (contents)
        row.PrintTotalsLine(Report, "INVENTORY FINAL TOTALS", r, std::nullopt, a);
    else
        row.PrintTotalsLine(Report, IsAPSEstimate() ? "APS FINAL TOTALS" : "BUILDING FINAL TOTALS", r, rec + non, a);

    if (CBrec->isChecked()) {
        Report.NewLine();
        Report.PushTabs();
        ApplyTabSet(Report, framedTabs(), shade);
        Report.FinishTabBox(1);
        // The asterisk appears only on building pages, and it points to the footnote that only
        // building pages print.
        const char* star = contents ? "" : " *";
        for (const auto& [label, value] :
             {std::pair{std::string(fmv ? "RECOVERABLE ADJUSTMENT" : "RECOVERABLE DEPRECIATION") + star, rec},
              {std::string(fmv ? "NON-RECOVERABLE ADJUSTMENT" : "NON-RECOVERABLE DEPRECIATION"), non}}) {
            Report.PrintTab(label);
            Report.PrintTab("");
            // The amount goes in the third cell, under the DIFF/ADJ heading.
            Report.PrintTab(report::formatNumber("%m", value));
            Report.PrintTab("");
            Report.NewLine();
        }
        if (!contents) {
            // Four empty cells leave a blank framed row between the amounts and the footnote.
            for (int i = 0; i < 4; ++i)
                Report.PrintTab("");
            Report.NewLine();
            ApplyTabSet(Report, noteTabs(), shade);
            Report.SetBold(false);
            Report.PushFont();
            selectFont(Report, 8);
            const std::string what = fmv ? "adjustment" : "depreciation";
            PrintTabFitted(Report, 1,
                           "*This amount represents the total recoverable " + what +
                               " for this estimate. Any payable recoverable " + what +
                               " is subject to policy coverage limit.");
            Report.NewLine();
            PrintTabFitted(Report, 1,
                           "   Please check policy coverage limit prior to issuing any recoverable " + what +
                               " reimbursements.");
            Report.NewLine();
            Report.PopFont();
            Report.SetBold(true);
        }
        Report.FinishTabBox(1);
        Report.PopTabs();
    }
    Report.NewLine();

    // Notes, down to the sign-off or the foot of the page. With no room left under the
    // totals there is no notes area at all.
    const bool signOff = CBSOff->isChecked();
    // The page is recorded before the notes, to tell later whether printing the notes already
    // moved to a new page.
    const int page = Report.CurrentPage();
    const double left = Report.MarginLeft(), right = Report.PageWidth() - Report.MarginRight();
    const double bottom = Report.PageHeight() - Report.MarginBottom();
    const double y = Report.LineTop();
    // Totals reaching into the sign-off's place push the sign-off to the next page.
    const bool signOffPushed = y > bottom - kSignOffHeight + 1e-9;
    // The space from the line top down to the sign-off's place, or to the page foot, less 0.05.
    // For example, bottom 10.5, y 6.0 and a sign-off give 2.45. When the sign-off is pushed, this
    // is negative and no frame is drawn.
    const double notesHeight = bottom - y - ((signOff ? kSignOffHeight : 0) + 0.05);
    if (notesHeight > 0) {
        // The frame covers the whole area however little text follows.
        Report.Rectangle(left, y, right, y + notesHeight);
        selectFont(Report, 12);
        Report.NewLine();
        report::TMemoBuf buffer;
        buffer.SetBaseReport(&Report);
        buffer.SetPrintStart(left + 0.1);
        buffer.SetPrintEnd(right - 0.1);
        buffer.SetText(memo(e, "TNotes").value_or(""));
        selectFont(Report, 10);
        // The line count is taken at 10 pt, after the 12 pt NewLine has already moved the line top
        // into the frame.
        int room = int((notesHeight - 0.05) / Report.LineHeight());
        // No more lines than the frame holds below the first one, and never so many that the
        // line after the last would start a page of its own.
        const double lh = Report.LineHeight();
        // The epsilon stops a count like 2.9999 from truncating to 2.
        const int inFrame = int((y + notesHeight - Report.LineTop()) / lh + 1e-6);
        const int onPage = int((Report.SectionBottom() - Report.LineTop()) / lh + 1e-6) - 1;
        room = std::max(0, std::min({room, inFrame, onPage}));
        auto printLines = [&](report::TMemoBuf& m) {
            // One line budget is shared by the notes, the flood text and both override reasons, in
            // that order. Each call prints at most what is left of it.
            const int n = std::min(Report.MemoLines(m), room);
            room -= n;
            if (n >= 1)
                Report.PrintMemo(m, n, false);
        };
        printLines(buffer);
        // The flood notes take a blank line from the budget first, and they print only if the file
        // could be read.
        if (isFlood && room > 0) {
            selectFont(Report, 8);
            Report.NewLine();
            --room;
            if (const std::optional<std::string> text = floodNotes()) {
                report::TMemoBuf flood;
                flood.SetBaseReport(&Report);
                flood.SetPrintStart(left + 0.1);
                flood.SetPrintEnd(right - 0.1);
                flood.SetText(*text);
                printLines(flood);
                selectFont(Report, 10);
            }
        }
        // The deductible reason comes before the salvage reason. Each needs its override flag, a
        // memo and some room left.
        for (const auto& [flagName, memoName, heading] :
             {std::tuple{"ORDeductible", "WhyORDeductible", " Notes on Deductible"},
              {"ORSalvage", "WhyORSalvage", " Notes on Salvage"}}) {
            const std::optional<std::string> why = memo(e, memoName);
            if (!flag(e, flagName) || !why || room <= 0)
                continue;
            Report.NewLine();
            --room;
            Report.SetBold(true);
            // The blank line and the heading are each charged to the budget. The heading prints
            // only if room is still left after the blank line.
            if (room > 0) {
                Report.PrintLeft(heading, left + 0.1);
                Report.NewLine();
            }
            --room;
            Report.SetBold(false);
            buffer.SetText(*why);
            // The notes buffer is reused for each reason; Reset makes the new text print from its
            // first line.
            buffer.Reset();
            printLines(buffer);
        }
    } else {
        // The font the notes would have left: the sign-off's rows fit its place in it.
        selectFont(Report, 10);
    }

    if (signOff) {
        // The block stands at the foot of the page.
        if (signOffPushed && Report.CurrentPage() == page)
            Report.NewPage();
        // The block is placed at the reserved foot space of whatever page is now current.
        Report.SetLineTop(bottom - kSignOffHeight);
        Report.SetXPos(left);
        Report.NewLine();
        PrintSignOffBlock(Report, EstimateSignOffStyle(ShadePercent));
    }
    // Closing with kIdent reports a failed close like a failed open.
    trades.close(kIdent);
}
