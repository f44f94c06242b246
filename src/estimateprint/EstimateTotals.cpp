// The estimate totals block that closes the body of each run (ordinary, mold and non-mold
// passes): its placement at the foot of the page, its line count and its walk of totals lines.
#include "estimateprint/EstimatePrint.h"

#include "datastore/ClaimGlobals.h"
#include "datastore/Misc_Funcs.h"
#include "datastore/Qjvdata.h"
#include "datastore/TableGuards.h"
#include "estimate/QJVTotals.h"
#include "estimate/Recalc.h"
#include "estimate/TableStores.h"
#include "estimateprint/AppendixFields.h"
#include "estimateprint/SignOff.h"
#include "estimateprint/TotalsLine.h"
#include "platform/db/Table.h"

#include <QCheckBox>

#include <optional>

using namespace estimateprint;

namespace {

// The message id every guarded open and close in this block reports when it fails.
constexpr int kIdent = kMsgGeneralDatabaseException;

// Which run the block closes. Mold and NonMold read the sub-estimate row of type 1 or 2, and
// Ordinary reads the estimate row.
enum class Pass { Ordinary, Mold, NonMold };

// The kit's null-safe field reads under this file's names.
constexpr auto num = &estimateprint::fieldAmount;
constexpr auto flag = &estimateprint::fieldFlag;
constexpr auto text = &estimateprint::fieldString;

struct Four {
    double rcv = 0, rec = 0, non = 0, acv = 0;
    bool any() const { return rcv != 0 || rec != 0 || non != 0 || acv != 0; }
};

Four four(db::TTable& t, const std::string& prefix)
{
    return {num(t, (prefix + "RCV").c_str()), num(t, (prefix + "REC").c_str()), num(t, (prefix + "NON").c_str()),
            num(t, (prefix + "ACV").c_str())};
}

// What one walk reads: the amounts of the estimate row or of a pass's sub-estimate row, the
// rates of the estimate row, and the part of the estimate that carries no overhead and profit.
struct WalkInputs {
    // Component amounts use REC and NON suffixes, while the totals come from the full-named
    // fields.
    Four totals;   // RCV, Recoverable, Nonrecoverable, ACV
    Four o, p, add, st, apt;
    Four excluded;
    // Only the ordinary run fills salvage, deductible and removal; a pass keeps them at 0.
    double salvage = 0, deductible = 0, removal = 0;
    bool opVariable = false;
    double oPercent = 0, pPercent = 0;
    bool aptOr = false;
    double aptPercent = 0;
    int newSTMethod = 0;
    std::string brkOut;

    bool excludedPresent() const
    {
        // Recoverable and non-recoverable are tested as a sum, so amounts that cancel count as no
        // excluded trades.
        return excluded.rcv != 0 || excluded.acv != 0 || excluded.rec + excluded.non != 0;
    }
    // Here only the RCV of overhead and profit decides whether the O&P section prints; a nonzero
    // ACV alone does not.
    bool opShows(bool showZero) const { return showZero || o.rcv != 0 || p.rcv != 0; }
};

// The same reads serve the estimate row and a sub-estimate row.
void readAmounts(db::TTable& row, WalkInputs& in)
{
    in.totals = {num(row, "RCV"), num(row, "Recoverable"), num(row, "Nonrecoverable"), num(row, "ACV")};
    in.o = four(row, "O_");
    in.p = four(row, "P_");
    in.add = four(row, "ADD_");
    in.st = four(row, "ST_");
    in.apt = four(row, "APT_");
}

// Rates, the sales-tax method and the break-out name always come from the estimate row, even for a
// pass.
void readRates(db::TTable& e, WalkInputs& in)
{
    in.opVariable = flag(e, "IsOpVariable");
    in.oPercent = num(e, "O_Percent");
    in.pPercent = num(e, "P_Percent");
    in.aptOr = flag(e, "APT_OR");
    in.aptPercent = num(e, "APT_Percent");
    in.newSTMethod = int(num(e, "NewSTMethod"));
    in.brkOut = text(e, "ClmBrkOut");
}

// trades.db of the estimate's database, open for one block or count and closed on the way out.
TGuardedTable openTrades()
{
    // Opened on the estimate's database; a failed open aborts after its box.
    return TGuardedTable(OpenTableOrAbort(EstimateTable->DatabaseName(), "trades.db", kIdent));
}

// With an estimate given, that estimate's trade totals are read; otherwise the current estimate's
// are.
Four excludedOf(db::TTable* trades, const estimate::TQJVEstimate* Estimate)
{
    Four x;
    if (Estimate)
        estimate::GetTradeTotals(x.rcv, x.rec, x.non, x.acv, true, trades, -1, *Estimate);
    else
        estimate::GetCurrentTradeTotals(x.rcv, x.rec, x.non, x.acv, true, trades, -1);
    return x;
}

// The ordinary run's inputs: the estimate row with salvage, deductible and removal protection.
WalkInputs ordinaryInputs(TForm_EstimatePrint& f, db::TTable* trades)
{
    db::TTable& e = *EstimateTable;
    WalkInputs in;
    readAmounts(e, in);
    readRates(e, in);
    in.salvage = flag(e, "ORSalvage") ? num(e, "UserSalvage") : num(e, "Salvage");
    if (flag(e, "ORDeductible")) {
        in.deductible = num(e, "UserDeductible");
    } else {
        bool apply = false;
        double limit = 0;
        estimate::GetCurrentCoverageTerms(apply, limit, in.deductible);
    }
    in.removal = num(e, "RemovalProtection");
    // The form caches this result on its first call, so later calls give the same four amounts
    // whatever table they are passed.
    const std::array<double, 4> x = f.ExcludedTradeTotals(trades);
    in.excluded = {x[0], x[1], x[2], x[3]};
    return in;
}

// A pass's inputs from its sub-estimate row; nothing when the pass has no row.
std::optional<WalkInputs> passInputs(TForm_EstimatePrint& f, Pass pass, const estimate::TQJVEstimate* Mold)
{
    db::TTable& e = *EstimateTable;
    TGuardedTable trades = openTrades();
    TGuardedTable sub(OpenTableOrAbort(e.DatabaseName(), "subest.db", kIdent));
    // The filter is switched off before it is replaced and back on after, so the new condition
    // applies. SubEstimateType 1 is the mold pass and 2 the non-mold pass.
    sub->SetFiltered(false);
    sub->SetFilter("(EstimateID = " + std::to_string(int(num(e, "UniqueTransaction"))) +
                   ") and (SubEstimateType = " + std::to_string(pass == Pass::Mold ? 1 : 2) + " )");
    sub->SetFiltered(true);
    sub->First();
    std::optional<WalkInputs> in;
    // An empty filtered table means the pass has no row, and the caller prints or counts nothing.
    if (!sub->IsEmpty()) {
        in.emplace();
        readAmounts(*sub, *in);
        readRates(e, *in);
        const Four mold = Mold ? excludedOf(trades.get(), Mold) : Four{};
        if (pass == Pass::Mold) {
            in->excluded = mold;
        } else {
            const std::array<double, 4> w = f.ExcludedTradeTotals(trades.get());
            const Four whole{w[0], w[1], w[2], w[3]};
            // Non-mold excluded trades are the whole estimate's minus the mold estimate's. For
            // example, 3000 RCV less 1000 mold gives 2000.
            in->excluded = {whole.rcv - mold.rcv, whole.rec - mold.rec, whole.non - mold.non, whole.acv - mold.acv};
        }
    }
    // Both tables are closed before returning; the inputs read from them are plain values.
    sub.close(kIdent);
    trades.close(kIdent);
    return in;
}

struct WalkOptions {
    Pass pass = Pass::Ordinary;
    bool contents = false;
    bool aps = false;
    bool showZero = false;
    bool rec = false;        // "Show Non-recoverable Depreciation"
    bool fmv = false;        // "Sub FMV for ACV"
    bool signOff = false;
    bool lessTrades = false; // contents: "Salvage Report"
    bool flood = false;
};

// Counts the rows the walk may print, then adds room for the sign-off. For example, an ordinary
// building run with no O&P, sales tax, a 500 deductible, depreciation unchecked and sign-off on
// gives 1 + 1 + 1, plus 1 for the final row, plus 12, which is 16.
int countLines(const WalkInputs& in, const WalkOptions& o)
{
    const bool op = in.opShows(o.showZero);
    int n = 1;
    if (op) {
        // Three rows are counted for excluded trades: the bracketed row, the subtotal and the
        // "Plus" row.
        if (in.excludedPresent())
            n += 3;
        if (o.showZero || in.o.rcv != 0)
            ++n;
        if (o.showZero || in.p.rcv != 0)
            ++n;
        ++n;
    }
    if (!o.contents && in.add.any())
        ++n;
    if (in.st.any())
        ++n;
    if (in.apt.rcv > 0)
        ++n;
    if (o.pass == Pass::Ordinary) {
        if (o.contents)
            ++n;   // the grand-totals line
        if (in.salvage != 0)
            ++n;
        if (in.deductible != 0)
            ++n;
        if (!o.contents && o.rec)
            ++n;
        if (in.removal != 0)
            ++n;
    } else if (o.contents || o.rec) {
        ++n;
    }
    if (o.rec)
        n += 2;
    ++n;
    // Twelve lines are reserved for the sign-off block when it is checked, otherwise one.
    return n + (o.signOff ? 12 : 1);
}

std::string grandLabel(const WalkOptions& o, const std::string& brk)
{
    switch (o.pass) {
    case Pass::Ordinary: return o.contents ? "Gross Contents Loss" : "Estimate Grand Totals";
    // brk is the estimate's ClmBrkOut text. With brk "Mold", a building page reads "Mold Grand
    // Totals".
    case Pass::Mold: return o.contents ? "Gross " + brk + " Loss" : brk + " Grand Totals";
    case Pass::NonMold: return o.contents ? "Gross Non-" + brk + " Loss" : "Non-" + brk + " Grand Totals";
    }
    return {};
}

std::string finalLabel(const WalkOptions& o, const std::string& brk)
{
    // Contents takes priority over APS, and APS over building.
    const std::string kind = o.contents ? "INVENTORY" : o.aps ? "APS" : "BUILDING";
    switch (o.pass) {
    case Pass::Ordinary: return kind + " FINAL TOTALS";
    case Pass::Mold: return kind + " " + brk + " TOTALS";
    case Pass::NonMold: return kind + " NON-" + brk + " TOTALS";
    }
    return {};
}

void printWalk(report::TBaseReport& Report, TotalsLinePrinter& line, const WalkInputs& in, const WalkOptions& o)
{
    double r = in.totals.rcv, rec = in.totals.rec, non = in.totals.non, a = in.totals.acv;
    auto add = [&](const Four& f) {
        r += f.rcv;
        rec += f.rec;
        non += f.non;
        a += f.acv;
    };
    const Four& x = in.excluded;

    // Only the first row gets a top rule; the rule is cleared right after it.
    line.TotalsRule = kRuleTop;
    Report.SetBold(true);
    line.PrintTotalsLine(Report, o.contents ? "Inventory Item Totals" : "Repair Item Totals", r, rec + non, a);
    Report.SetBold(false);
    line.TotalsRule = kRuleNone;

    if (in.opShows(o.showZero)) {
        if (in.excludedPresent()) {
            line.PrintBracketed(Report, "Less Non-OHP Trades", x.rcv, x.rec + x.non, x.acv);
            line.PrintTotalsLine(Report, "SubTotal For OHP", r - x.rcv, (rec + non) - (x.rec + x.non), a - x.acv);
        }
        line.PrintTotalsLine(Report,
                             in.opVariable ? "General Contractor's Overhead (" + PercentText1(in.oPercent) + "%)"
                                           : "General Contractor's Overhead",
                             in.o.rcv, in.o.non + in.o.rec, in.o.acv);
        line.PrintTotalsLine(Report,
                             in.opVariable ? "General Contractor's Profit (" + PercentText1(in.pPercent) + "%)"
                                           : "General Contractor's Profit",
                             in.p.rcv, in.p.non + in.p.rec, in.p.acv);
        // Contents runs always show the "Plus" row, even with all zeros; building runs show it
        // only when excluded trades exist.
        if (o.contents || in.excludedPresent())
            line.PrintTotalsLine(Report, "Plus Non-OHP Trades", x.rcv, x.rec + x.non, x.acv);
        add(in.o);
        add(in.p);
        line.PrintTotalsLine(Report, "Estimate Totals With OHP", r, rec + non, a);
    }
    if (!o.contents && in.add.any()) {
        line.PrintTotalsLine(Report, "Additional Items Total", in.add.rcv, in.add.non + in.add.rec, in.add.acv);
        add(in.add);
    }
    if (in.st.any()) {
        line.PrintTotalsLine(Report, "Applicable Sales Tax", in.st.rcv, in.st.non + in.st.rec, in.st.acv);
        add(in.st);
    } else if (o.contents && o.pass == Pass::Ordinary && in.newSTMethod == 5) {
        line.PrintTotalsLine(Report, "Applicable Sales Tax (Included in Unit Cost)", in.st.rcv,
                             in.st.non + in.st.rec, in.st.acv);
        add(in.st);
    }
    if (in.apt.rcv > 0) {
        line.PrintTotalsLine(Report,
                             in.aptOr ? "Arizona Transaction Privilege Tax ($)"
                                      : "Arizona Transaction Privilege Tax (" + PercentText3(in.aptPercent) + "%)",
                             in.apt.rcv, in.apt.non + in.apt.rec, in.apt.acv);
        add(in.apt);
    }
    line.PrintTotalsLine(Report, grandLabel(o, in.brkOut), r, rec + non, a);
    // Salvage and deductible apply only to the ordinary run; a pass's final row shows its grand
    // totals, floored at zero.
    if (o.pass == Pass::Ordinary) {
        if (in.salvage != 0) {
            line.PrintBracketed(Report,
                                o.contents && o.lessTrades ? "Less Salvage (See Report Attached)" : "Less Salvage",
                                in.salvage, 0, in.salvage);
            r -= in.salvage;
            a -= in.salvage;
        }
        if (in.deductible != 0) {
            line.PrintBracketed(Report, o.contents ? "Less Deductible/Participation" : "Policy Deductible",
                                in.deductible, 0, in.deductible);
            r -= in.deductible;
            a -= in.deductible;
        }
    }
    if (r < 0)
        r = 0;
    if (a < 0)
        a = 0;
    // The flood policy and the page kind together pick the label.
    if (o.pass == Pass::Ordinary && in.removal != 0) {
        const char* label = o.contents ? (o.flood ? "Plus Removal/Protection" : "Plus Non-Deductible Items")
                                       : (o.flood ? "Flood Protection" : "Non-Deductible Items");
        line.PrintTotalsLine(Report, label, in.removal, 0, in.removal);
        r += in.removal;
        a += in.removal;
    }
    // Without depreciation rows the final row closes the block with the bottom rule; with them,
    // the last depreciation row does.
    if (!o.rec)
        line.TotalsRule = kRuleBottom;
    Report.SetBold(true);
    line.PrintTotalsLine(Report, finalLabel(o, in.brkOut), r, 0, a);
    Report.SetBold(false);
    if (o.rec) {
        // The zero RCV and ACV cells print blank on the depreciation rows. The flag is reset
        // afterwards so later rows print zeros again.
        line.BlankZeroAmounts = true;
        line.PrintTotalsLine(Report, o.fmv ? "Recoverable Adjustment" : "Recoverable Depreciation", 0, rec, 0);
        line.TotalsRule = kRuleBottom;
        line.PrintTotalsLine(Report, o.fmv ? "Non-Recoverable Adjustment" : "Non-Recoverable Depreciation", 0, non,
                             0);
        line.BlankZeroAmounts = false;
    }
}

// The report's tab colour for the duration of a pass's block, put back on every way out.
class TabColorScope {
public:
    // The current colour is saved in the initializer before it is replaced, and the destructor
    // puts it back even when a guarded operation aborts.
    TabColorScope(report::TBaseReport& Report, report::Rgb Color) : m_report(Report), m_saved(Report.TabColor())
    {
        Report.SetTabColor(Color);
    }
    ~TabColorScope() { m_report.SetTabColor(m_saved); }
    TabColorScope(const TabColorScope&) = delete;
    TabColorScope& operator=(const TabColorScope&) = delete;

private:
    report::TBaseReport& m_report;
    report::Rgb m_saved;
};

}  // namespace

namespace {

// Form state is read on each call, so counting and printing for one block see the same options.
WalkOptions walkOptions(const TForm_EstimatePrint& f, Pass pass)
{
    WalkOptions o;
    o.pass = pass;
    o.contents = !IsNotContentsEstimate();
    o.aps = IsAPSEstimate();
    o.showZero = f.ShowZeroAmounts;
    o.rec = f.CBrec->isChecked();
    o.fmv = f.CB_FMV->isChecked();
    o.signOff = f.CBSOff->isChecked();
    o.lessTrades = f.CBLessTrades->isChecked();
    o.flood = f.FloodPolicy;
    return o;
}

TotalsLinePrinter totalsLinePrinter(const TForm_EstimatePrint& f)
{
    const LineColumns c = f.Columns();
    // Any RGCosts choice other than the first changes the layout of the totals line.
    return TotalsLinePrinter(EstimateTotalsLineLayout(c.marker, c.percent, f.RGCosts->ItemIndex() != 0));
}

}  // namespace

// Computed once from the current estimate's trades and kept in m_excludedPart, in the order RCV,
// recoverable, non-recoverable, ACV. Callers unpack it in that order.
std::array<double, 4> TForm_EstimatePrint::ExcludedTradeTotals(db::TTable* Trades)
{
    if (!m_excludedPart) {
        const Four x = excludedOf(Trades, nullptr);
        m_excludedPart = std::array<double, 4>{x.rcv, x.rec, x.non, x.acv};
    }
    return *m_excludedPart;
}

int TForm_EstimatePrint::CountTotalsLines(report::TBaseReport&)
{
    // The trades table is opened only long enough to build the inputs; the report argument is not
    // used.
    TGuardedTable trades = openTrades();
    const WalkInputs in = ordinaryInputs(*this, trades.get());
    trades.close(kIdent);
    return countLines(in, walkOptions(*this, Pass::Ordinary));
}

int TForm_EstimatePrint::CountMoldTotalsLines(report::TBaseReport&)
{
    // Gives 0 when the mold sub-estimate has no row.
    const std::optional<WalkInputs> in = passInputs(*this, Pass::Mold, MoldEstimate);
    return in ? countLines(*in, walkOptions(*this, Pass::Mold)) : 0;
}

int TForm_EstimatePrint::CountNonMoldTotalsLines(report::TBaseReport&)
{
    const std::optional<WalkInputs> in = passInputs(*this, Pass::NonMold, MoldEstimate);
    return in ? countLines(*in, walkOptions(*this, Pass::NonMold)) : 0;
}

void TForm_EstimatePrint::PrintEstimateTotals(report::TBaseReport& Report)
{
    TGuardedTable trades = openTrades();
    const WalkInputs in = ordinaryInputs(*this, trades.get());
    TotalsLinePrinter line = totalsLinePrinter(*this);
    printWalk(Report, line, in, walkOptions(*this, Pass::Ordinary));
    // The sign-off follows the walk in the same block, which is why countLines reserves twelve
    // lines for it.
    if (CBSOff->isChecked())
        PrintSignOffBlock(Report, EstimateSignOffStyle(ShadePercent));
    trades.close(kIdent);
}

void TForm_EstimatePrint::PrintMoldTotals(report::TBaseReport& Report)
{
    // The colour is set before the sub-estimate is read, so a pass without a row still restores it
    // on the way out.
    TabColorScope colour(Report, MoldShadeColor);
    if (const std::optional<WalkInputs> in = passInputs(*this, Pass::Mold, MoldEstimate)) {
        TotalsLinePrinter line = totalsLinePrinter(*this);
        printWalk(Report, line, *in, walkOptions(*this, Pass::Mold));
        if (CBSOff->isChecked())
            PrintSignOffBlock(Report, EstimateSignOffStyle(ShadePercent));
    }
}

void TForm_EstimatePrint::PrintNonMoldTotals(report::TBaseReport& Report)
{
    TabColorScope colour(Report, NonMoldShadeColor);
    if (const std::optional<WalkInputs> in = passInputs(*this, Pass::NonMold, MoldEstimate)) {
        TotalsLinePrinter line = totalsLinePrinter(*this);
        printWalk(Report, line, *in, walkOptions(*this, Pass::NonMold));
        if (CBSOff->isChecked())
            PrintSignOffBlock(Report, EstimateSignOffStyle(ShadePercent));
    }
}

// The ordinary block prints only for format 0 or 2 with CBEst checked. A mold or non-mold pass
// prints its own block regardless, and the mold pass takes priority over the non-mold pass.
void TForm_EstimatePrint::MasterShell1GroupAfterLast(report::TBaseReport& Report)
{
    const int format = RGFormat->ItemIndex();
    const bool ordinary = (format == 0 || format == 2) && CBEst->isChecked();
    if (!ordinary && !MoldPass && !NonMoldPass)
        return;
    // The count is taken for the same pass the lambda prints and passed to
    // PrintTotalsBlockAtPageFoot together with the printing lambda.
    const int n = MoldPass ? CountMoldTotalsLines(Report) : NonMoldPass ? CountNonMoldTotalsLines(Report)
                                                                        : CountTotalsLines(Report);
    PrintTotalsBlockAtPageFoot(Report, n, kTabsEstimateTotals, [&] {
        PageIsEmpty = false;
        if (MoldPass)
            PrintMoldTotals(Report);
        else if (NonMoldPass)
            PrintNonMoldTotals(Report);
        else
            PrintEstimateTotals(Report);
    });
}
