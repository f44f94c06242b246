#include "estimate/TableStores.h"

#include "datastore/ClaimGlobals.h"
#include "datastore/Misc_Funcs.h"
#include "datastore/TableGuards.h"
#include "datastore/WaitAnim.h"
#include "platform/db/Session.h"
#include "platform/db/TableSource.h"
#include "platform/fs/NoCase.h"
#include "platform/text/Cp1252.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace estimate {

TAreaTable* AreasTable = nullptr;

namespace {

constexpr int kIdent = kMsgGeneralDatabaseException;

// A field of a table that may predate it reads as null.
double num(db::TTable& t, const char* name)
{
    db::TField* f = t.FindField(name);
    return f ? f->AsFloat() : 0.0;
}
bool flag(db::TTable& t, const char* name)
{
    db::TField* f = t.FindField(name);
    return f && f->AsBoolean();
}
std::int32_t integer(db::TTable& t, const char* name)
{
    db::TField* f = t.FindField(name);
    return f && !f->IsNull() ? f->AsInteger() : 0;
}

bool hasIndex(const db::TTable& t, const std::string& name)
{
    for (const std::string& n : t.IndexNames()) {
        if (db::sameNameNoCase(n, name))
            return true;
    }
    return false;
}

std::unique_ptr<db::TTable> openTable(const std::string& DatabaseName, const std::string& Name,
                                      bool ReadOnly = false)
{
    return OpenTableOrAbort(DatabaseName, Name, kIdent, ReadOnly);
}

void writeAmounts(db::TTable& t, const EstimateRowTotals& r)
{
    auto set = [&](const char* name, double v) { t.FieldByName(name).SetAsFloat(v); };
    set("RCV", r.RCV);
    set("Mat_RCV", r.Mat_RCV);
    set("Lab_RCV", r.Lab_RCV);
    set("Equip_RCV", r.Equip_RCV);
    set("Recoverable", r.Recoverable);
    set("Mat_REC", r.Mat_REC);
    set("Lab_REC", r.Lab_REC);
    set("Equip_REC", r.Equip_REC);
    set("NonRecoverable", r.NonRecoverable);
    set("Mat_NON", r.Mat_NON);
    set("Lab_NON", r.Lab_NON);
    set("Equip_NON", r.Equip_NON);
    set("ACV", r.ACV);
    set("Mat_ACV", r.Mat_ACV);
    set("Lab_ACV", r.Lab_ACV);
    set("Equip_ACV", r.Equip_ACV);
}

void writeSalesTax(db::TTable& t, const EstimateRowTotals& r)
{
    t.FieldByName("STAmount").SetAsFloat(r.STAmount);
    t.FieldByName("STRDep").SetAsFloat(r.STRDep);
    t.FieldByName("STNRDep").SetAsFloat(r.STNRDep);
    t.FieldByName("STACV").SetAsFloat(r.STACV);
}

}  // namespace

bool DatabaseHasTable(const std::string& DatabaseName, const std::string& Name)
{
    const std::string folder = db::Session().DatabaseFolder(DatabaseName);
    return !folder.empty() && winfs::ResolveNoCase(folder, text::cp1252ToUtf8(Name)).has_value();
}

// --- TableTotalsStore

TableTotalsStore::TableTotalsStore(db::TTable* Estimate) : m_estimate(Estimate) {}

TableTotalsStore::~TableTotalsStore()
{
    CloseWaitPanel();
    CloseTableQuietly(m_repairs.get());
    CloseTableQuietly(m_areas.get());
}

bool TableTotalsStore::EstimateRow(EstimateRowKey& Row)
{
    if (!m_estimate || !m_estimate->Active())
        return false;
    Row.UniqueTransaction = integer(*m_estimate, "UniqueTransaction");
    Row.EstimateType = integer(*m_estimate, "EstimateType");
    Row.Description = m_estimate->FieldByName("Description").AsString();
    Row.DatabaseName = m_estimate->DatabaseName();
    return true;
}

void TableTotalsStore::BeginLoad(const std::string& DatabaseName)
{
    m_repairs.reset();
    m_repairCount = 0;
    if (DatabaseHasTable(DatabaseName, "repairs.db")) {
        m_repairs = openTable(DatabaseName, "repairs.db", true);
        // Without the UserOrder index the key (estimate, area, the user's order) gives that
        // order within an area, but a range on it would take the estimate for the area: such a
        // table is read through a filter on the area instead.
        m_repairsByIndex = hasIndex(*m_repairs, "UserOrder");
        if (m_repairsByIndex)
            AbortIfFailed(SetIndexGuarded(m_repairs.get(), "UserOrder", kIdent));
        m_repairCount = m_repairs->RecordCount();
    }
    m_areas = std::make_unique<TAreaTable>();
    m_areas->SetDatabaseName(DatabaseName);
    m_areas->SetTableName("areas.db");
    AbortIfFailed(OpenTableGuarded(m_areas.get(), kIdent));
    if (hasIndex(*m_areas, "UserOrder"))
        AbortIfFailed(SetIndexGuarded(m_areas.get(), "UserOrder", kIdent));
}

void TableTotalsStore::ForEachArea(const std::function<void(const AreaRecord&)>& OnArea)
{
    db::TTable& t = *m_areas;
    const bool ordered = hasIndex(t, "UserOrder");
    std::vector<std::pair<std::int32_t, AreaRecord>> rows;
    for (t.First(); !t.Eof(); t.Next()) {
        AreaRecord a;
        a.UniqueTransaction = integer(t, "UniqueTransaction");
        a.EstimateID = integer(t, "EstimateID");
        a.ParentID = integer(t, "ParentID");
        a.IsGroup = flag(t, "IsGroup");
        a.IsRoof = flag(t, "IsRoof");
        a.IsElevation = flag(t, "IsElevation");
        a.Description = t.FieldByName("Description").AsString();
        if (ordered)
            OnArea(a);
        else
            rows.emplace_back(integer(t, "Sequence"), std::move(a));
    }
    if (ordered)
        return;
    // The index's order (estimate, then the user's order) made by hand.
    std::stable_sort(rows.begin(), rows.end(), [](const auto& x, const auto& y) {
        return std::tie(x.second.EstimateID, x.first) < std::tie(y.second.EstimateID, y.first);
    });
    for (const auto& r : rows)
        OnArea(r.second);
}

void TableTotalsStore::ForEachRepair(std::int32_t AreaID,
                                     const std::function<void(const RepairRecord&)>& OnRepair)
{
    db::TTable& t = *m_repairs;
    if (m_repairsByIndex) {
        t.SetRange({db::Variant(AreaID)}, {db::Variant(AreaID)});
    } else {
        t.SetFiltered(false);
        t.SetFilter("Area = " + std::to_string(AreaID));
        t.SetFiltered(true);
    }
    db::TField& name = t.FieldByName("name");
    db::TField& trade = t.FieldByName("Trade");
    db::TField& subtrade = t.FieldByName("Subtrade");
    // The fields are found once, not by name on every line: the lookups were much of the
    // build on a large estimate. A field the table predates reads as zero.
    static constexpr std::pair<double RepairRecord::*, const char*> kAmounts[] = {
        {&RepairRecord::MAT_RCV, "MAT_RCV"},       {&RepairRecord::LAB_RCV, "LAB_RCV"},
        {&RepairRecord::Equip_RCV, "Equip_RCV"},   {&RepairRecord::MAT_DEP, "MAT_DEP"},
        {&RepairRecord::LAB_DEP, "LAB_DEP"},       {&RepairRecord::Equip_DEP, "Equip_DEP"},
        {&RepairRecord::Payment, "Payment"},       {&RepairRecord::Salvage, "Salvage"},
        {&RepairRecord::Hours, "Hours"},           {&RepairRecord::STAmount, "STAmount"},
        {&RepairRecord::STRDep, "STRDep"},         {&RepairRecord::STNRDep, "STNRDep"},
        {&RepairRecord::STACV, "STACV"},           {&RepairRecord::Quantity, "Quantity"},
        {&RepairRecord::MSRP, "MSRP"},             {&RepairRecord::UCMaterial, "UCMaterial"},
        {&RepairRecord::mMAT_RCV, "mMAT_RCV"},     {&RepairRecord::mLAB_RCV, "mLAB_RCV"},
        {&RepairRecord::mEquip_RCV, "mEquip_RCV"}, {&RepairRecord::mMAT_DEP, "mMAT_DEP"},
        {&RepairRecord::mLAB_DEP, "mLAB_DEP"},     {&RepairRecord::mEquip_DEP, "mEquip_DEP"},
        {&RepairRecord::mSTAmount, "mSTAmount"},   {&RepairRecord::mSTRDep, "mSTRDep"},
        {&RepairRecord::mSTNRDep, "mSTNRDep"},     {&RepairRecord::mSTACV, "mSTACV"}};
    std::vector<std::pair<double RepairRecord::*, db::TField*>> amounts;
    for (const auto& [member, field] : kAmounts) {
        if (db::TField* f = t.FindField(field))
            amounts.emplace_back(member, f);
    }
    db::TField* recoverable = t.FindField("Recoverable");
    db::TField* rxd = t.FindField("isRXD");
    for (t.First(); !t.Eof(); t.Next()) {
        RepairRecord r;
        r.name = name.AsString();
        r.Trade = trade.IsNull() ? 0 : trade.AsInteger();
        r.Subtrade = subtrade.IsNull() ? 0 : subtrade.AsInteger();
        r.Recoverable = recoverable && recoverable->AsBoolean();
        r.isRXD = rxd && rxd->AsBoolean();
        for (const auto& [member, f] : amounts)
            r.*member = f->AsFloat();
        OnRepair(r);
    }
}

void TableTotalsStore::EndLoad(bool Failed)
{
    if (Failed) {
        CloseTableQuietly(m_repairs.get());
        CloseTableQuietly(m_areas.get());
        m_repairs.reset();
        return;
    }
    if (m_repairs)
        AbortIfFailed(CloseTableGuarded(m_repairs.get(), kIdent));
    m_repairs.reset();
    AbortIfFailed(CloseTableGuarded(m_areas.get(), kIdent));
}

void TableTotalsStore::ShowWaitPanel(const std::string& Caption, const std::string& Message)
{
    CloseWaitPanel();
    m_wait = ::ShowWaitPanel(text::toQString(Caption), text::toQString(Message));
}

void TableTotalsStore::CloseWaitPanel() noexcept
{
    if (m_wait) {
        CloseWaitAnimation(m_wait);
        m_wait = nullptr;
    }
}

void TableTotalsStore::WriteEstimateRow(const EstimateRowTotals& Totals)
{
    db::TTable& t = *m_estimate;
    const bool wasEditing = IsTableEditing(t);
    if (!wasEditing)
        AbortIfFailed(EditTableGuarded(&t, kIdent));
    writeAmounts(t, Totals);
    t.FieldByName("Payment").SetAsFloat(Totals.Payment);
    t.FieldByName("Salvage").SetAsFloat(Totals.Salvage);
    if (!t.FieldByName("ORSalvage").AsBoolean())
        t.FieldByName("UserSalvage").SetAsFloat(Totals.Salvage);
    writeSalesTax(t, Totals);
    t.FieldByName("Hours").SetAsFloat(Totals.Hours);
    t.FieldByName("RXDDiff").SetAsFloat(Totals.RXDDiff);
    if (!wasEditing)
        AbortIfFailed(PostTableGuarded(&t, kIdent));
}

void TableTotalsStore::WriteMoldRow(std::int32_t EstimateID, const EstimateRowTotals& Totals)
{
    const std::string claimFolder = GetClaimFolder();
    if (claimFolder.empty() || !DatabaseHasTable(claimFolder, "subest.db"))
        return;
    auto t = openTable(m_estimate->DatabaseName(), "subest.db");
    t->SetFilter("(EstimateID = " + std::to_string(EstimateID) + ") and (SubEstimateType = 1 )");
    t->SetFiltered(true);
    t->First();
    if (t->IsEmpty()) {
        AbortIfFailed(AppendTableGuarded(t.get(), kIdent));
        t->FieldByName("EstimateID").SetAsInteger(EstimateID);
        t->FieldByName("SubEstimateType").SetAsInteger(1);
        t->FieldByName("Description").SetAsString("Mold Estimate");
        AbortIfFailed(PostTableGuarded(t.get(), kIdent));
        t->First();
    }
    AbortIfFailed(EditTableGuarded(t.get(), kIdent));
    writeAmounts(*t, Totals);
    writeSalesTax(*t, Totals);
    AbortIfFailed(PostTableGuarded(t.get(), kIdent));
    AbortIfFailed(CloseTableGuarded(t.get(), kIdent));
}

// --- TableCoverageStore

bool TableCoverageStore::HasCoverageTable(const std::string& Folder)
{
    return DatabaseHasTable(Folder, "coverage.db");
}

bool TableCoverageStore::HasEstimateTable(const std::string& Folder)
{
    return DatabaseHasTable(Folder, "estimate.db");
}

std::vector<CoverageRecord> TableCoverageStore::ReadCoverages(const std::string& Folder)
{
    auto t = openTable(Folder, "coverage.db", true);
    std::vector<CoverageRecord> rows;
    for (t->First(); !t->Eof(); t->Next()) {
        CoverageRecord c;
        c.UniqueTransaction = integer(*t, "UniqueTransaction");
        c.parent = integer(*t, "parent");
        c.LimitAmount = num(*t, "LimitAmount");
        c.LimitType = integer(*t, "LimitType");
        c.LimitPercent = num(*t, "LimitPercent");
        c.limitparent = integer(*t, "limitparent");
        c.DeductibleType = integer(*t, "DeductibleType");
        c.DeductibleAmount = num(*t, "DeductibleAmount");
        c.DeductiblePercent = num(*t, "DeductiblePercent");
        c.deductibleparent = integer(*t, "deductibleparent");
        c.ReserveAmount = num(*t, "ReserveAmount");
        c.ActualLimit = num(*t, "ActualLimit");
        c.ActualDeductible = num(*t, "ActualDeductible");
        c.ApplicableDeductible = num(*t, "ApplicableDeductible");
        c.ApplicableLimit = num(*t, "ApplicableLimit");
        rows.push_back(c);
    }
    AbortIfFailed(CloseTableGuarded(t.get(), kIdent));
    return rows;
}

std::vector<CoverageEstimateRow> TableCoverageStore::ReadEstimates(const std::string& Folder)
{
    auto t = openTable(Folder, "estimate.db", true);
    std::vector<CoverageEstimateRow> rows;
    for (t->First(); !t->Eof(); t->Next())
        rows.push_back(ReadCoverageEstimateRow(*t));
    AbortIfFailed(CloseTableGuarded(t.get(), kIdent));
    for (CoverageEstimateRow& r : rows)
        r.DatabaseName = Folder;
    return rows;
}

void TableCoverageStore::WriteCoverage(const std::string& Folder, const CoverageRecord& Coverage)
{
    auto t = openTable(Folder, "coverage.db");
    if (!t->FindKey({db::Variant(Coverage.UniqueTransaction)}))
        throw db::EDatabaseError("Coverage " + std::to_string(Coverage.UniqueTransaction) +
                                 " is no longer in the coverage table");
    AbortIfFailed(EditTableGuarded(t.get(), kIdent));
    t->FieldByName("ActualLimit").SetAsFloat(Coverage.ActualLimit);
    t->FieldByName("ActualDeductible").SetAsFloat(Coverage.ActualDeductible);
    t->FieldByName("ApplicableDeductible").SetAsFloat(Coverage.ApplicableDeductible);
    t->FieldByName("ApplicableLimit").SetAsFloat(Coverage.ApplicableLimit);
    AbortIfFailed(PostTableGuarded(t.get(), kIdent));
    AbortIfFailed(CloseTableGuarded(t.get(), kIdent));
}

CoverageEstimateRow ReadCoverageEstimateRow(db::TTable& t)
{
    CoverageEstimateRow e;
    e.UniqueTransaction = integer(t, "UniqueTransaction");
    e.EstimateType = integer(t, "EstimateType");
    e.coverage = integer(t, "coverage");
    e.ApplyCoverage = flag(t, "ApplyCoverage");
    e.UseOnForms = flag(t, "UseOnForms");
    e.Salvage = num(t, "Salvage");
    e.ORSalvage = flag(t, "ORSalvage");
    e.UserSalvage = num(t, "UserSalvage");
    e.ORDeductible = flag(t, "ORDeductible");
    e.UserDeductible = num(t, "UserDeductible");
    e.RccApplies = flag(t, "RccApplies");
    e.coinsurance = num(t, "coinsurance");
    e.VRCV = num(t, "VRCV");
    e.ForceRCC = flag(t, "ForceRCC");
    e.RemovalProtection = num(t, "RemovalProtection");
    e.RCV = num(t, "RCV");
    e.Recoverable = num(t, "Recoverable");
    e.Nonrecoverable = num(t, "Nonrecoverable");
    e.ACV = num(t, "ACV");
    const char* groups[] = {"MCA_", "APT_", "O_", "P_", "ADD_", "ST_"};
    double* parts[][4] = {{&e.MCA_RCV, &e.MCA_REC, &e.MCA_NON, &e.MCA_ACV},
                          {&e.APT_RCV, &e.APT_REC, &e.APT_NON, &e.APT_ACV},
                          {&e.O_RCV, &e.O_REC, &e.O_NON, &e.O_ACV},
                          {&e.P_RCV, &e.P_REC, &e.P_NON, &e.P_ACV},
                          {&e.ADD_RCV, &e.ADD_REC, &e.ADD_NON, &e.ADD_ACV},
                          {&e.ST_RCV, &e.ST_REC, &e.ST_NON, &e.ST_ACV}};
    const char* suffixes[] = {"RCV", "REC", "NON", "ACV"};
    for (int g = 0; g < 6; ++g) {
        for (int s = 0; s < 4; ++s)
            *parts[g][s] = num(t, (std::string(groups[g]) + suffixes[s]).c_str());
    }
    e.DatabaseName = t.DatabaseName();
    return e;
}

void ApplyClaimCoverageLimits()
{
    TableCoverageStore store;
    ApplyCoverageLimits(store, GetClaimFolder());
}

namespace {
db::TTable& currentEstimate()
{
    if (!EstimateTable || !EstimateTable->Active())
        throw db::EDatabaseError("The estimate table is not open");
    return *EstimateTable;
}
}  // namespace

bool GetCurrentCoverageTotals(bool& ApplyCoverage, bool& RccApplies, bool& RCCMet, double& Limit,
                              double& Salvage, double& Deductible, double& NetClaim,
                              double& OverLimit, double& CoveredREC, double& RCV, double& REC,
                              double& NON, double& ACV, bool Recalc, double& LimitRemaining)
{
    TableCoverageStore store;
    return GetCoverageTotals(store, ReadCoverageEstimateRow(currentEstimate()), ApplyCoverage,
                             RccApplies, RCCMet, Limit, Salvage, Deductible, NetClaim, OverLimit,
                             CoveredREC, RCV, REC, NON, ACV, Recalc, LimitRemaining);
}

void GetCurrentCoverageTerms(bool& ApplyCoverage, double& Limit, double& Deductible)
{
    double reserve = 0;
    GetCurrentCoverageTermsWithReserve(ApplyCoverage, Limit, Deductible, reserve);
}

void GetCurrentCoverageTermsWithReserve(bool& ApplyCoverage, double& Limit, double& Deductible,
                                        double& Reserve)
{
    TableCoverageStore store;
    GetCoverageTerms(store, ReadCoverageEstimateRow(currentEstimate()), ApplyCoverage, Limit,
                     Deductible, Reserve);
}

}  // namespace estimate
