#include "DemoClaimTotals.h"
#include "FixtureRows.h"
#include "FormsFixture.h"

#include "datastore/ClaimGlobals.h"
#include "datastore/ClaimTableFuncs.h"
#include "estimate/CoverageLimits.h"
#include "estimate/QJVTotals.h"
#include "estimate/Recalc.h"
#include "estimate/TableStores.h"
#include "platform/db/Table.h"

#include <QTemporaryDir>

#include <cmath>
#include <cstdio>
#include <map>
#include <stdexcept>

namespace fixture {
namespace {

constexpr int kBuilding = 2, kAPS = 8, kContents = 9, kALE = 10, kRecap = 100;

double cents(double v)
{
    return std::round(v * 100) / 100;
}

// The program's globals point at the scratch tables for the run, and back after it.
class GlobalsSwap {
public:
    explicit GlobalsSwap(db::TTable *estimates)
        : m_claims(ClaimsTable), m_estimates(EstimateTable), m_totals(estimate::EstimateTotals)
    {
        // The claims row is filled from the figures below, not by the recalculation.
        ClaimsTable = nullptr;
        EstimateTable = estimates;
    }
    ~GlobalsSwap()
    {
        ClaimsTable = m_claims;
        EstimateTable = m_estimates;
        estimate::EstimateTotals = m_totals;
    }
    GlobalsSwap(const GlobalsSwap &) = delete;
    GlobalsSwap &operator=(const GlobalsSwap &) = delete;

private:
    db::TTable *m_claims;
    db::TTable *m_estimates;
    estimate::TQJVEstimate *m_totals;
};

CoverageFigures coverageFigures(db::TTable &row)
{
    estimate::TableCoverageStore store;
    bool apply = false, rccApplies = false, rccMet = false;
    double limit = 0, salvage = 0, deductible = 0, net = 0, over = 0, coveredRec = 0;
    double rcv = 0, rec = 0, non = 0, acv = 0, remaining = 0;
    estimate::GetCoverageTotals(store, estimate::ReadCoverageEstimateRow(row), apply, rccApplies, rccMet, limit,
                                salvage, deductible, net, over, coveredRec, rcv, rec, non, acv, true, remaining);
    CoverageFigures f;
    f.present = true;
    f.limit = cents(limit);
    f.deductible = cents(deductible);
    f.salvage = cents(salvage);
    f.removalProtection = cents(row.FieldByName("RemovalProtection").AsFloat());
    f.rcv = cents(rcv);
    f.rec = cents(rec);
    f.non = cents(non);
    f.acv = cents(acv);
    f.netClaim = cents(net);
    f.overLimit = cents(over);
    return f;
}

bool isStoredAmount(db::FieldType t)
{
    return t == db::FieldType::Number || t == db::FieldType::Money;
}

// A claim written to a scratch folder for the program's models to run over; gone with it.
class ScratchClaim {
public:
    explicit ScratchClaim(const ClaimDescription &claim)
    {
        if (!m_dir.isValid())
            throw std::runtime_error("no scratch folder for the demo's totals");
        m_folder = std::filesystem::path(m_dir.path().toStdString()) / "claim.qjv";
        writeClaimFolder(m_folder, claim);
    }
    // Opens one of its tables into `table`.
    void open(db::TTable &table, const char *name) const
    {
        table.SetDatabaseName(m_folder.string());
        table.SetTableName(name);
        table.Open();
    }

private:
    QTemporaryDir m_dir;
    std::filesystem::path m_folder;
};

// Every contents line's amounts (its sales tax among them) as the program's line total leaves
// them: mounting a claim totals its contents lines so, and the estimate totals build on them.
void totalContentsLines(ClaimDescription &c)
{
    for (EstimateDescription &e : c.estimates) {
        if (fieldInteger(e.values, "EstimateType") != kContents)
            continue;
        // The estimate alone, its areas and lines numbered here, so each row finds its line.
        ClaimDescription one;
        one.claim = c.claim;
        one.onlyTablesWithRows = true;
        EstimateDescription copy = e;
        for (std::size_t a = 0; a < copy.areas.size(); ++a) {
            setField(copy.areas[a].values, "UniqueTransaction", integer(std::int64_t(a + 1)));
            for (std::size_t i = 0; i < copy.areas[a].lineItems.size(); ++i) {
                setField(copy.areas[a].lineItems[i], "Area", integer(std::int64_t(a + 1)));
                setField(copy.areas[a].lineItems[i], "Sequence", integer(std::int64_t(i + 1)));
            }
        }
        one.estimates = {copy};
        const ScratchClaim scratch(one);
        db::TTable estimate, lines;
        scratch.open(estimate, "Estimate.db");
        scratch.open(lines, "Repairs.db");
        for (lines.First(); !lines.Eof(); lines.Next()) {
            TotalLineItem(lines, true, &estimate);
            const std::size_t a = std::size_t(lines.FieldByName("Area").AsInteger() - 1);
            const std::size_t i = std::size_t(lines.FieldByName("Sequence").AsInteger() - 1);
            if (a >= e.areas.size() || i >= e.areas[a].lineItems.size())
                throw std::logic_error("a demo contents line was not written where it belongs");
            Record &line = e.areas[a].lineItems[i];
            for (int f = 0; f < lines.FieldCount(); ++f) {
                db::TField &field = lines.Fields(f);
                if (isStoredAmount(field.DataType()) && !field.IsNull())
                    setField(line, field.FieldName(), number(field.AsFloat()));
            }
        }
        lines.Close();
        estimate.Close();
    }
}

// The totals of every estimate of the claim; with Rows, the estimate rows' stored amounts as
// the recalculation left them, by estimate id.
DemoClaimFigures runTotals(const ClaimDescription &claim, std::map<std::int64_t, Record> *rows)
{
    const ScratchClaim scratch(claim);
    db::TTable estimates;
    scratch.open(estimates, "Estimate.db");
    GlobalsSwap globals(&estimates);

    DemoClaimFigures figures;
    figures.policyNumber = fieldText(claim.claim, "PolicyNumber");
    for (const EstimateDescription &e : claim.estimates) {
        const std::int64_t id = fieldInteger(e.values, "UniqueTransaction");
        const std::int64_t type = fieldInteger(e.values, "EstimateType");
        if (!estimates.Locate("UniqueTransaction", {db::Variant(int(id))}))
            throw std::logic_error("the demo's estimate " + std::to_string(id) + " was not written");
        if (type == kBuilding || type == kAPS || type == kContents) {
            estimate::TableTotalsStore store(&estimates);
            estimate::TQJVEstimate totals(store);
            estimate::EstimateTotals = &totals;
            estimate::RecalcEstimate();
            estimate::EstimateTotals = nullptr;
        }
        CoverageFigures *section = type == kBuilding   ? &figures.building
                                   : type == kAPS      ? &figures.aps
                                   : type == kContents ? &figures.contents
                                   : type == kALE      ? &figures.ale
                                                       : nullptr;
        const bool onForms = estimates.FieldByName("UseOnForms").AsBoolean();
        if (section && !section->present && onForms)
            *section = coverageFigures(estimates);
    }
    if (rows) {
        for (estimates.First(); !estimates.Eof(); estimates.Next()) {
            Record &r = (*rows)[estimates.FieldByName("UniqueTransaction").AsInteger()];
            for (int i = 0; i < estimates.FieldCount(); ++i) {
                db::TField &f = estimates.Fields(i);
                if (isStoredAmount(f.DataType()) && !f.IsNull())
                    r.emplace_back(f.FieldName(), number(f.AsFloat()));
            }
        }
    }
    estimates.Close();
    return figures;
}

// A money entry as the form's fill step stores it.
std::string moneyEntry(double v)
{
    return moneyText(v) + "\\\r\n";
}

void setEntry(ClaimDescription &c, int form, const char *item, const std::string &entry)
{
    for (Record &r : rowsOf(c, "FormItem.db"))
        if (fieldInteger(r, "Index") == form && fieldText(r, "ItemName") == item) {
            setField(r, "Text", blob(entry));
            return;
        }
    throw std::logic_error(std::string("the demo's form has no item ") + item);
}

Record &solRow(std::vector<Record> &sol, int type)
{
    if (Record *r = rowWith(sol, "EstimateType", integer(type)))
        return *r;
    sol.push_back({{"EstimateType", integer(type)}});
    return sol.back();
}

void setSection(Record &r, const CoverageFigures &f)
{
    const std::pair<const char *, double> amounts[] = {
        {"CoverageAmount", f.limit}, {"CoverageDeductible", f.deductible}, {"RCV", f.rcv},
        {"DEP", f.depreciation()},   {"ACV", f.acv},                       {"Salvage", f.salvage},
        {"RemProt", f.removalProtection}, {"Payable", f.netClaim},        {"Excess", f.overLimit},
        {"REC", f.rec},              {"NON", f.non},                       {"Advance1", f.advance},
        {"PayableNow", f.payableNow()}};
    for (const auto &[name, v] : amounts)
        setField(r, name, number(cents(v)));
    if (f.advance > 0)
        setField(r, "AdvanceD1", date(f.advanceYear, f.advanceMonth, f.advanceDay));
    setField(r, "Advance2", number(0));
}

}  // namespace

DemoClaimFigures totalClaim(const ClaimDescription &claim)
{
    DemoClaimFigures f = runTotals(claim, nullptr);
    f.building.advance = kDemoBuildingAdvance;
    f.building.advanceYear = 2024, f.building.advanceMonth = 3, f.building.advanceDay = 15;
    // The A.L.E. worksheet deducts the payment it records; the statement shows the same advance.
    for (const EstimateDescription &e : claim.estimates)
        if (fieldInteger(e.values, "EstimateType") == kALE) {
            const std::optional<paradox::Value> paid = fieldValue(e.values, "Payment");
            f.ale.advance = paid && paid->isNumber() ? paid->number() : 0;
            f.ale.advanceYear = 2024, f.ale.advanceMonth = 3, f.ale.advanceDay = 11;
            break;

        }
    return f;
}

DemoClaimFigures demoClaimFigures()
{
    static const DemoClaimFigures figures = totalClaim(demoClaim());
    return figures;
}

void addDemoClaimTotals(ClaimDescription &c)
{
    totalContentsLines(c);
    std::map<std::int64_t, Record> rows;
    runTotals(c, &rows);
    for (EstimateDescription &e : c.estimates) {
        const auto stored = rows.find(fieldInteger(e.values, "UniqueTransaction"));
        if (stored == rows.end())
            continue;
        // Every amount as the recalculation left it, its zeros too.
        for (const auto &[name, v] : stored->second)
            setField(e.values, name, v);
    }
    const DemoClaimFigures f = totalClaim(c);

    // The statement of loss: one section per coverage the estimates use, and the recap.
    std::vector<Record> &sol = rowsOf(c, "SOL.DB");
    CoverageFigures recap;
    for (const auto &[type, section] : {std::pair{kBuilding, &f.building}, {kAPS, &f.aps},
                                        {kContents, &f.contents}, {kALE, &f.ale}}) {
        if (!section->present)
            continue;
        CoverageFigures shown = *section;
        // The worksheet's claim is what was spent above the household's normal costs: the
        // statement's A.L.E. total, with nothing depreciated.
        if (type == kALE) {
            shown.rcv = shown.acv;
            shown.rec = shown.non = 0;
        }
        setSection(solRow(sol, type), shown);
        recap.limit += shown.limit;
        recap.deductible += shown.deductible;
        recap.salvage += shown.salvage;
        recap.removalProtection += shown.removalProtection;
        recap.rcv += shown.rcv;
        recap.rec += shown.rec;
        recap.non += shown.non;
        recap.acv += shown.acv;
        recap.netClaim += shown.netClaim;
        recap.overLimit += shown.overLimit;
        recap.advance += shown.advance;
    }
    // The recap stays the last row.
    Record recapRow = solRow(sol, kRecap);
    std::erase_if(sol, [](const Record &r) { return holds(r, "EstimateType", integer(kRecap)); });
    setSection(recapRow, recap);
    setField(recapRow, "AdvanceD1", date(2024, 3, 15));
    sol.push_back(recapRow);

    // The claims row's totals, as the recalculation posts them.
    for (const auto &[prefix, section] :
         {std::pair{"Building_", &f.building}, {"APS_", &f.aps}, {"Contents_", &f.contents}}) {
        setField(c.claim, std::string(prefix) + "RCV", number(section->rcv));
        setField(c.claim, std::string(prefix) + "Claim", number(section->netClaim));
    }

    // The A.L.E. worksheet's cost of repairs is the building estimate's; the invoice bills on the
    // claim's net amount.
    for (EstimateDescription &e : c.estimates)
        if (fieldInteger(e.values, "EstimateType") == kALE)
            setField(e.values, "costofrepairs", number(f.building.rcv));
    for (Record &invoice : rowsOf(c, "MTINV.DB"))
        setField(invoice, "Claim Amount", number(cents(f.claimPayable())));

    // The forms: the building's figures on the proof of loss; the advance asked for.
    setEntry(c, kProofOfLossForm, "PolicyNumber", f.policyNumber + "\\\r\n");
    setEntry(c, kProofOfLossForm, "ReplacementCost", moneyEntry(f.building.rcv));
    setEntry(c, kProofOfLossForm, "Depreciation", moneyEntry(f.building.depreciation()));
    setEntry(c, kProofOfLossForm, "Salvage", moneyEntry(f.building.salvage));
    setEntry(c, kProofOfLossForm, "Deductible", moneyEntry(f.building.deductible));
    setEntry(c, kProofOfLossForm, "NonDeductible", moneyEntry(f.building.removalProtection));
    setEntry(c, kAdvanceRequestForm, "PolicyNumber", f.policyNumber + "\\\r\n");
    // The claim's number is the carrier's, the one every page header prints.
    for (int form : {kProofOfLossForm, kAdvanceRequestForm})
        setEntry(c, form, "ClaimNumber", fieldText(c.claim, "UsersClaimName") + "\\\r\n");
    setEntry(c, kAdvanceRequestForm, "AdvanceAmount", moneyEntry(f.building.advance));
}

}  // namespace fixture
