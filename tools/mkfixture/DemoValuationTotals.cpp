#include "DemoValuationTotals.h"
#include "FixtureRows.h"
#include "ValuationFixture.h"

#include "datastore/ClaimGlobals.h"
#include "datastore/Misc_Funcs.h"
#include "estimate/VCostForm1.h"
#include "platform/db/Session.h"
#include "platform/db/Table.h"
#include "platform/fs/NoCase.h"
#include "platform/text/NumberText.h"

#include <QApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

namespace fixture {
namespace {

constexpr int kValuation = 1;
constexpr const char *kAlias = "QJVCLAIMSDB";

// The claims database alias and the mounted claim's estimate table point at the scratch
// folder for the run, and back after it.
class SessionSwap {
public:
    SessionSwap(const std::string &databaseFolder, db::TTable *estimates) : m_estimates(EstimateTable)
    {
        m_had = db::Session().IsAlias(kAlias);
        if (m_had)
            db::Session().GetAliasParams(kAlias, m_params);
        db::Session().AddStandardAlias(kAlias, databaseFolder);
        ClearAliasPathCache();
        EstimateTable = estimates;
    }
    ~SessionSwap()
    {
        EstimateTable = m_estimates;
        db::Session().DeleteAlias(kAlias);
        if (m_had)
            db::Session().AddAlias(kAlias, "PARADOX", m_params);
        ClearAliasPathCache();
    }
    SessionSwap(const SessionSwap &) = delete;
    SessionSwap &operator=(const SessionSwap &) = delete;

private:
    db::TTable *m_estimates;
    bool m_had = false;
    std::vector<std::string> m_params;
};

double numberOf(const Record &r, const char *name)
{
    const std::optional<paradox::Value> v = fieldValue(r, name);
    return v && v->isNumber() ? v->number() : 0;
}

// "1,450" and "$125.33" for the statement's note.
std::string grouped(double v, int decimals)
{
    const std::string s = text::formatFloat(v, text::FloatStyle::Fixed, decimals);
    const std::size_t point = std::min(s.find('.'), s.size());
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (i > 0 && i < point && (point - i) % 3 == 0)
            out += ',';
        out += s[i];
    }
    return out;
}

}  // namespace

DemoValuationFigures valuationFigures(const ClaimDescription &claim)
{
    for (const auto &[name, rows] : claim.tables) {
        if (!winfs::SameNameNoCase(name, "Value.db"))
            continue;
        for (const Record &r : rows)
            if (holds(r, "UniqueTransaction", integer(kValuation)))
                return {numberOf(r, "Building Area"), numberOf(r, "Building CPSF"), numberOf(r, "Building TC"),
                        numberOf(r, "Building Dep")};
    }
    throw std::logic_error("the claim has no valuation 1");
}

void addDemoValuationTotals(ClaimDescription &c)
{
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        throw std::logic_error("the demo's valuation is priced by a form: make a QApplication first");
    QTemporaryDir scratch;
    if (!scratch.isValid())
        throw std::runtime_error("no scratch folder for the demo's valuation");
    const std::filesystem::path root = std::filesystem::path(scratch.path().toStdString()) / "ClaimsDB";
    const std::filesystem::path folder = root / "claim.qjv";
    writeCostData(root, demoCostData());
    writeClaimFolder(folder, c);

    db::TTable estimates, value;
    estimates.SetDatabaseName(folder.string());
    estimates.SetTableName("Estimate.db");
    estimates.Open();
    SessionSwap session(root.string(), &estimates);
    value.SetDatabaseName(folder.string());
    value.SetTableName("Value.db");
    value.Open();
    if (!value.Locate("UniqueTransaction", {db::Variant(kValuation)}))
        throw std::logic_error("the demo's valuation was not written");
    {
        estimate::TVCostForm1 engine(&value);
        engine.Silent = true;
        engine.Reset();
        engine.SetDatabaseName(folder.string());
        engine.SetDatabasekey(kValuation);
        if (!engine.DataAvailable() || engine.GetTotalCost() <= 0)
            throw std::runtime_error("the valuation engine priced nothing for the demo's valuation");
    }

    value.Refresh();
    if (!value.Locate("UniqueTransaction", {db::Variant(kValuation)}))
        throw std::logic_error("the demo's valuation was lost");
    for (Record &r : rowsOf(c, "Value.db"))
        if (holds(r, "UniqueTransaction", integer(kValuation)))
            for (const char *name : {"Building Area", "Building CPSF", "Building TC", "Building Dep"})
                setField(r, name, number(value.FieldByName(name).AsFloat()));
    value.Close();

    // The estimates' valuation lines, as the engine and the line recalculation left them.
    for (EstimateDescription &e : c.estimates) {
        if (!estimates.Locate("UniqueTransaction", {db::Variant(int(fieldInteger(e.values, "UniqueTransaction")))}))
            continue;
        bool refers = false;
        for (int n = 1; n <= 3; ++n) {
            const std::string slot = std::to_string(n);
            if (fieldInteger(e.values, "VID" + slot) != kValuation)
                continue;
            refers = true;
            for (const std::string name : {"VSQFT", "VCost", "VDep", "VTotal"})
                setField(e.values, name + slot, number(estimates.FieldByName(name + slot).AsFloat()));
        }
        if (refers)
            for (const char *name : {"VRCV", "VDEP", "VACV"})
                setField(e.values, name, number(estimates.FieldByName(name).AsFloat()));
    }
    estimates.Close();

    // The statement's building section shows the same valuation.
    const DemoValuationFigures f = valuationFigures(c);
    if (Record *building = rowWith(rowsOf(c, "SOL.DB"), "EstimateType", integer(2))) {
        setField(*building, "VRCV", number(f.total));
        setField(*building, "VDEP", number(f.depreciation));
        setField(*building, "VACV", number(f.acv()));
        setField(*building, "vnotes", blob("Square-foot valuation: " + grouped(f.area, 0) + " sq ft at $" +
                                           grouped(f.perSqFt, 2) + "."));
    }
}

}  // namespace fixture
