// The estimate summaries by area and group: the areas and groups as an indented tree with
// connector lines and their amounts ("ESTIMATE SUMMARY TOTALS"), and with a block after each
// top-level group that recomputes its overhead and profit and taxes from the estimate's
// settings, the areas in no group, the additional items and the rounding that reconciles it
// all with the stored totals ("ESTIMATE SUMMARY DETAILS"). Both only read.
#include "estimateprint/AppendixFields.h"
#include "estimateprint/AppendixPage.h"
#include "estimateprint/EstimatePrint.h"

#include "datastore/ClaimGlobals.h"
#include "datastore/Misc_Funcs.h"
#include "estimate/QJVTotals.h"
#include "estimate/TableStores.h"

#include <QCheckBox>

#include <map>
#include <set>

using namespace estimateprint;

namespace {

struct Amounts {
    double rcv = 0, acv = 0, rec = 0, non = 0;
    Amounts& operator+=(const Amounts& o)
    {
        rcv += o.rcv;
        acv += o.acv;
        rec += o.rec;
        non += o.non;
        return *this;
    }
    Amounts operator-(const Amounts& o) const { return {rcv - o.rcv, acv - o.acv, rec - o.rec, non - o.non}; }
};

Amounts amountsOf(const estimate::TQJVBaseTotals* t)
{
    if (!t)
        return {};
    return {t->GetRCV(0), t->GetACV(0), t->GetRecoverable(0), t->GetNonRecoverable(0)};
}

double r2(double v)
{
    return RoundDecimal(v, 2);
}

std::string money(double v)
{
    return MoneyCell(v);
}

void emptyCells(report::TBaseReport& Report)
{
    for (int i = 0; i < 4; ++i)
        Report.PrintTab("");
}

const char* estimateKindCaption()
{
    if (!IsNotContentsEstimate())
        return "Contents Estimate";
    return IsAPSEstimate() ? "A.P.S Estimate" : "Building Estimate";
}

// The estimate row's settings the group blocks compute with.
struct BlockSettings {
    bool opVariable = false, opCumulative = false, exclOPNRDep = false;
    int opBasis = 0;
    double oPct = 0, pPct = 0;
    bool useRate = false, incMat = false, incLab = false, incEquip = false, incO = false, incP = false;
    double rate = 0;
    bool apt = false;
    double aPct = 0;

    explicit BlockSettings(db::TTable& e)
    {
        opVariable = fieldFlag(e, "IsOPVariable");
        opCumulative = fieldFlag(e, "IsOPCumulative");
        exclOPNRDep = fieldFlag(e, "ExclOPNRDep");
        opBasis = fieldNumber(e, "OPBasis");
        oPct = fieldAmount(e, "O_Percent") / 100;
        pPct = fieldAmount(e, "P_Percent") / 100;
        useRate = fieldFlag(e, "UseRate");
        incMat = fieldFlag(e, "IncMat");
        incLab = fieldFlag(e, "IncLab");
        incEquip = fieldFlag(e, "IncEquip");
        incO = fieldFlag(e, "IncO");
        incP = fieldFlag(e, "IncP");
        rate = fieldAmount(e, "SalesTaxRate") / 100;
        apt = fieldAmount(e, "APT_RCV") > 0 && !fieldFlag(e, "APT_OR");
        aPct = fieldAmount(e, "APT_Percent") / 100;
    }

    // Overhead or profit at Pct of base B.
    Amounts share(const Amounts& B, double Pct) const
    {
        Amounts a;
        switch (opBasis) {
        case 0:
            a.rcv = r2(B.rcv * Pct);
            a.acv = a.rcv;
            break;
        case 1:
            a.rcv = r2(B.acv * Pct);
            a.acv = a.rcv;
            break;
        case 2:
            a.rcv = r2(B.rcv * Pct);
            if (exclOPNRDep) {
                a.rec = r2(B.rec * Pct);
                a.non = r2(B.non * Pct);
                a.acv = a.rcv - (a.non + a.rec);
            } else {
                a.acv = r2(B.acv * Pct);
                a.rec = a.rcv - a.acv;
            }
            break;
        default:
            break;
        }
        return a;
    }
};

// The sales-tax components of an area or group: material, labour and equipment as chosen.
void addTaxBase(const BlockSettings& s, const estimate::TQJVBaseTotals* t, double& rcv, double& acv)
{
    if (!t || !s.useRate)
        return;
    const std::pair<bool, std::uint8_t> parts[] = {{s.incMat, 2}, {s.incLab, 1}, {s.incEquip, 3}};
    for (const auto& [on, component] : parts)
        if (on) {
            rcv += t->GetRCV(component);
            acv += t->GetACV(component);
        }
}

}  // namespace

// --- Summary totals -------------------------------------------------------------------------

void TForm_EstimatePrint::PrintAreaSummary(report::TBaseReport& Report)
{
    estimate::TAreaTable* areas = estimate::AreasTable;
    const estimate::TQJVEstimate* totals = estimate::EstimateTotals;
    if (!areas || !totals)
        return;
    const SummaryStyle style{AmountCaptions(CB_FMV->isChecked()), 1.0, 5};
    AppendixPage page(Report, AreaSummaryLayout("ESTIMATE SUMMARY TOTALS", 11, style), ShadePercent);
    SummaryTree tree;
    page.OnTitle = [this](int kind) {
        EstimatePageKind = std::uint8_t(kind);
        PageIsEmpty = false;
    };
    HookSummaryBreaks(page, tree, style);

    page.Start(PageIsEmpty);
    PrintSummaryCaption(Report, style, estimateKindCaption());
    ConnectorPen pen(Report);
    const std::vector<double> sums = PrintSummaryTreeRows(page, tree, style, *areas, [&](int id) {
        const Amounts a = amountsOf(totals->FindArea(id));
        return std::vector<double>{a.rcv, a.rcv - a.acv, a.acv};
    });

    page.MakeRoom(3);
    pen.Restore();
    PrintSummaryTotalRow(Report, style, ShadePercent,
                         {"ESTIMATE TOTALS:  ", money(sums[0]), money(sums[1]), money(sums[2])});

    Report.SetFont(kReportFont, 12);
    page.MakeRoom(5);
    PrintClosingNote(Report, 12,
                     {"The estimate summary totals displayed in the above appendix do not reflect the",
                      "final estimate totals. Please refer to the Estimate Totals Page printout for",
                      "the complete and final totals for this estimate."});
    PageIsEmpty = false;
}

// --- Summary details ------------------------------------------------------------------------

void TForm_EstimatePrint::PrintAreaSummaryDetails(report::TBaseReport& Report)
{
    estimate::TAreaTable* areas = estimate::AreasTable;
    const estimate::TQJVEstimate* totals = estimate::EstimateTotals;
    if (!areas || !totals || !EstimateTable)
        return;
    db::TTable& e = *EstimateTable;
    const BlockSettings set(e);
    const std::string folder = e.DatabaseName();
    const std::string n = std::to_string(fieldNumber(e, "UniqueTransaction"));

    // The trades and subtrades that carry no overhead and profit, and the lines the adjuster
    // excluded outside them, by area.
    std::set<std::pair<int, int>> excludedCells;
    {
        auto trades = OpenAppendixTable(folder, "trades.db");
        for (; !trades->Eof(); trades->Next())
            if (std::to_string(fieldNumber(*trades, "EstimateID")) == n && fieldFlag(*trades, "IsExcluded"))
                excludedCells.emplace(fieldNumber(*trades, "trade"), fieldNumber(*trades, "subtrade"));
        CloseAppendixTable(trades);
    }
    std::map<int, Amounts> adjusterExclusions;
    {
        auto lines = OpenAppendixTable(folder, "repairs.db", "(estimate = " + n + ") and (printgraphspec = true)");
        for (; !lines->Eof(); lines->Next()) {
            if (excludedCells.count({fieldNumber(*lines, "trade"), fieldNumber(*lines, "subtrade")}))
                continue;
            Amounts& a = adjusterExclusions[fieldNumber(*lines, "area")];
            const double dep = fieldAmount(*lines, "Depreciation");
            a.rcv += fieldAmount(*lines, "RCV");
            (fieldFlag(*lines, "Recoverable") ? a.rec : a.non) += dep;
            a.acv += fieldAmount(*lines, "ACV");
        }
        CloseAppendixTable(lines);
    }
    auto excludedCellsOf = [&](const estimate::TQJVTotals* t) {
        Amounts a;
        if (!t)
            return a;
        for (const auto& [trade, sub] : excludedCells) {
            a.rcv += t->GetCellRCV(0, trade, sub);
            a.non += t->GetCellNonRecoverable(0, trade, sub);
            a.rec += t->GetCellRecoverable(0, trade, sub);
            a.acv += t->GetCellACV(0, trade, sub);
        }
        return a;
    };

    const SummaryStyle style{AmountCaptions(CB_FMV->isChecked()), 1.0, fieldAmount(e, "APT_RCV") > 0 ? 10 : 9};
    AppendixPage page(Report, AreaSummaryLayout("ESTIMATE SUMMARY DETAILS", 11, style), ShadePercent);
    SummaryTree tree;
    page.OnTitle = [this](int kind) {
        EstimatePageKind = std::uint8_t(kind);
        PageIsEmpty = false;
    };
    HookSummaryBreaks(page, tree, style);
    const double x0 = Report.MarginLeft();
    const double blockX = x0 + 0.05 + 0.375;

    page.Start(PageIsEmpty);
    PrintSummaryCaption(Report, style, estimateKindCaption());
    ConnectorPen pen(Report);

    double sumRCV = 0, sumACV = 0;
    Amounts excl;   // the adjuster's exclusions of the current group's rows

    // A row of the block (or of the closing lines) hung on the level-2 connector.
    auto hungRow = [&](const std::string& label, double rcv, double dep, double acv, bool bold, double topTo) {
        const double lh = Report.LineHeight();
        const double mid = Report.LineTop() + lh * 2 / 3;
        Report.SetBold(bold);
        Report.PrintLeft(label, blockX);
        for (const std::string& c : {std::string(), money(rcv), money(dep), money(acv)})
            Report.PrintTab(c);
        Report.SetBold(false);
        if (topTo < 0)
            topTo = tree.LastY(2) > 0 ? tree.LastY(2) + lh * 2 / 3 : 0;
        tree.Hang(Report, 2, x0 + 0.375, mid, topTo);
        Report.NewLine();
    };

    struct BlockInput {
        std::string name;   // "<Kitchen>" or "Ungrouped Areas"
        Amounts g;
        Amounts e;
        double taxRCV = 0, taxACV = 0;   // sales-tax bases before overhead and profit
        double aptRCV = 0, aptACV = 0;
    };
    auto printBlock = [&](const BlockInput& in) {
        const Amounts& g = in.g;
        Amounts b = g - in.e;
        Amounts o, p;
        if (set.opVariable) {
            o = set.share(b, set.oPct);
            if (set.opCumulative)
                b += o;
            p = set.share(b, set.pPct);
        }
        double tRCV = in.taxRCV, tACV = in.taxACV;
        if (set.useRate) {
            if (set.incO) {
                tRCV += o.rcv;
                tACV += o.acv;
            }
            if (set.incP) {
                tRCV += p.rcv;
                tACV += p.acv;
            }
        }
        const double stRCV = set.useRate ? r2(set.rate * tRCV) : 0, stACV = set.useRate ? r2(set.rate * tACV) : 0;
        const double aRCV = set.apt ? r2(set.aPct * in.aptRCV) : 0, aACV = set.apt ? r2(set.aPct * in.aptACV) : 0;
        const double termRCV = stRCV + g.rcv + o.rcv + p.rcv + aRCV;
        const double termACV = stACV + g.acv + o.acv + p.acv + aACV;
        sumRCV += termRCV;
        sumACV += termACV;

        const int rows = 1 + int(set.opVariable) + int(set.useRate) + int(set.apt);
        page.MakeRoom(rows + (rows > 1 ? 1 : 0));
        hungRow("Totals for " + in.name, g.rcv, g.rcv - g.acv, g.acv, true, -1);
        if (set.opVariable)
            hungRow("Contractor O & P for " + in.name, o.rcv + p.rcv, o.rec + p.rec + o.non + p.non, o.acv + p.acv,
                    false, -1);
        if (set.useRate)
            hungRow("Sales Tax for " + in.name, stRCV, stRCV - stACV, stACV, false, -1);
        if (set.apt)
            hungRow("ATP Tax for " + in.name, aRCV, aRCV - aACV, aACV, false, -1);
        if (rows > 1)
            hungRow("Grand Totals for " + in.name, termRCV, termRCV - termACV, termACV, true, -1);
    };
    auto groupBlock = [&](int id, const std::string& description) {
        const estimate::TQJVAreaTotals* t = totals->FindArea(id);
        BlockInput in;
        in.name = "<" + description + ">";
        in.g = amountsOf(t);
        if (set.opVariable) {
            in.e = excludedCellsOf(t);
            in.e += excl;
        }
        excl = {};
        addTaxBase(set, t, in.taxRCV, in.taxACV);
        if (set.apt) {
            in.aptRCV = in.g.rcv;
            in.aptACV = in.g.acv;
        }
        printBlock(in);
    };

    struct Listed {
        int id;
        std::string description;
    };
    std::vector<Listed> ungrouped;
    int currentId = 0;
    std::string currentDescription;
    bool firstGroup = true;
    for (areas->First(); !areas->Eof(); areas->Next()) {
        page.MakeRoom(style.breakBelow);
        const bool group = fieldFlag(*areas, "IsGroup");
        const int level = fieldNumber(*areas, "Level");
        const int id = fieldNumber(*areas, "UniqueTransaction");
        const std::string description = fieldString(*areas, "Description");
        const bool top = SummaryTree::TopLevel(level);
        if (!group && top) {
            ungrouped.push_back({id, description});
            continue;
        }
        double lh = Report.LineHeight();
        SummaryTree::Row row = tree.Begin(x0, Report.LineTop(), lh, level, group);
        const Amounts a = amountsOf(totals->FindArea(id));
        if (group && top) {
            const int previousId = currentId;
            const std::string previousDescription = currentDescription;
            currentId = id;
            currentDescription = description;
            if (!firstGroup) {
                groupBlock(previousId, previousDescription);
                // The group's row follows its predecessor's block.
                page.MakeRoom(style.breakBelow);
                lh = Report.LineHeight();
                row.midY = Report.LineTop() + lh * 2 / 3;
            }
            tree.SetAllLastY(Report.LineTop());
            firstGroup = false;
        }
        if (auto it = adjusterExclusions.find(id); it != adjusterExclusions.end())
            excl += it->second;

        Report.PrintLeft(description, row.textX);
        if (group)
            emptyCells(Report);
        else
            for (const std::string& c : {std::string(), money(a.rcv), money(a.rcv - a.acv), money(a.acv)})
                Report.PrintTab(c);
        tree.Connect(Report, row, lh);
        Report.NewLine();
    }
    if (currentId > 0)
        groupBlock(currentId, currentDescription);

    if (!ungrouped.empty()) {
        page.MakeRoom(style.breakBelow - 2);
        const double lh = Report.LineHeight();
        const double mid = Report.LineTop() + lh * 2 / 3;
        tree.X(2) = x0 + 0.15;
        tree.LastY(2) = mid;
        // The areas hang from this heading even where no level-2 row came before.
        if (tree.TopY(2) == 0)
            tree.TopY(2) = mid;
        tree.ClearGroup();
        Report.PrintLeft("Ungrouped Areas", x0 + 0.05 + 0.225);
        emptyCells(Report);
        tree.Hang(Report, 1, x0 + 0.225, mid, tree.TopY(1));
        Report.NewLine();

        BlockInput in;
        in.name = "Ungrouped Areas";
        for (const Listed& u : ungrouped) {
            page.MakeRoom(style.breakBelow - 2);
            const estimate::TQJVAreaTotals* t = totals->FindArea(u.id);
            const Amounts a = amountsOf(t);
            in.g += a;
            if (set.opVariable)
                in.e += excludedCellsOf(t);
            if (auto it = adjusterExclusions.find(u.id); it != adjusterExclusions.end())
                in.e += it->second;
            addTaxBase(set, t, in.taxRCV, in.taxACV);
            if (set.apt) {
                in.aptRCV += a.rcv;
                in.aptACV += a.acv;
            }
            const double rowLh = Report.LineHeight();
            const SummaryTree::Row row = tree.Begin(x0, Report.LineTop(), rowLh, 2, false);
            Report.PrintLeft(u.description, row.textX);
            for (const std::string& c : {std::string(), money(a.rcv), money(a.rcv - a.acv), money(a.acv)})
                Report.PrintTab(c);
            tree.Connect(Report, row, rowLh);
            Report.NewLine();
        }
        if (!set.opVariable)
            in.e = {};
        printBlock(in);
    }

    // Closing lines: the additional items with their tax, and what rounding leaves over.
    page.MakeRoom(6);
    emptyCells(Report);
    Report.NewLine();
    const double rate = fieldAmount(e, "SalesTaxRate") / 100;
    const double addRCV = fieldAmount(e, "ADD_RCV") + r2(fieldAmount(e, "ADDT_RCV") * rate);
    const double addACV = fieldAmount(e, "ADD_ACV") + r2(fieldAmount(e, "ADDT_ACV") * rate);
    hungRow("Estimate Additional Items (Including Tax) :", addRCV, addRCV - addACV, addACV, false, tree.TopY(2));
    sumRCV += addRCV;
    sumACV += addACV;
    auto stored = [&](const char* base, const char* suffix) {
        double v = fieldAmount(e, base);
        for (const std::string prefix : {"O_", "P_", "ADD_", "ST_", "APT_"})
            v += fieldAmount(e, (prefix + suffix).c_str());
        return v;
    };
    const double storedRCV = stored("RCV", "RCV"), storedACV = stored("ACV", "ACV");
    const double storedNON = stored("Nonrecoverable", "NON"), storedREC = stored("Recoverable", "REC");
    hungRow("Rounding Adjustments :", storedRCV - sumRCV, (storedRCV - storedACV) - (sumRCV - sumACV),
            storedACV - sumACV, false, tree.TopY(2));

    pen.Restore();
    PrintSummaryTotalRow(Report, style, ShadePercent,
                         {"ESTIMATE GRAND TOTALS:  ", money(storedRCV), money(storedREC + storedNON), money(storedACV)});

    Report.SetFont(kReportFont, 12);
    page.MakeRoom(5);
    PrintClosingNote(Report, 12,
                     {"The estimate summary details displayed in the above appendix do not reflect the",
                      "final estimate totals. Please refer to the Estimate Totals Page printout for",
                      "the complete and final totals for this estimate."});
    PageIsEmpty = false;
}
