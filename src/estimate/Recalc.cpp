#include "estimate/Recalc.h"

#include "datastore/ClaimGlobals.h"
#include "datastore/Misc_Funcs.h"
#include "datastore/TableGuards.h"
#include "estimate/TableStores.h"
#include "platform/db/ParadoxTable.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"

#include <memory>
#include <set>
#include <utility>

namespace estimate {

namespace {

// The names the program's string table gives the claim folder's trade and add-on tables.
const char* const kTradesTable = "Trades.db";
const char* const kAddonsTable = "Addons.db";

double R2(double v) { return RoundDecimal(v, 2); }
double R4(double v) { return RoundDecimal(v, 4); }
double R5(double v) { return RoundDecimal(v, 5); }

db::TTable& settings()
{
    if (!EstimateTable || !EstimateTable->Active())
        throw db::EDatabaseError("The estimate table is not open");
    return *EstimateTable;
}

double num(db::TTable& t, const std::string& name) { return t.FieldByName(name).AsFloat(); }
bool flag(db::TTable& t, const char* name) { return t.FieldByName(name).AsBoolean(); }
int integer(db::TTable& t, const char* name)
{
    db::TField& f = t.FieldByName(name);
    return f.IsNull() ? 0 : f.AsInteger();
}
void set(db::TTable& t, const std::string& name, double v) { t.FieldByName(name).SetAsFloat(v); }

struct Amounts {
    double RCV = 0, REC = 0, NON = 0, ACV = 0;
};

Amounts group(db::TTable& t, const std::string& prefix)
{
    return {num(t, prefix + "RCV"), num(t, prefix + "REC"), num(t, prefix + "NON"),
            num(t, prefix + "ACV")};
}

std::string estimateFilter(int id, int subEstimateType)
{
    return "(EstimateID = " + std::to_string(id) + ") and (SubEstimateType = " +
           std::to_string(subEstimateType) + " )";
}

// Overhead or profit (prefix "O_" or "P_") at rate f on the base B, by basis.
void chargeOnBase(db::TTable& t, const std::string& prefix, int basis, bool exclNRDep, double f,
                  const Amounts& B)
{
    switch (basis) {
    case 0:
    case 1: {
        const double rcv = R2(f * (basis == 0 ? B.RCV : B.ACV));
        set(t, prefix + "RCV", rcv);
        set(t, prefix + "REC", 0);
        set(t, prefix + "ACV", rcv);
        break;
    }
    case 2:
        if (exclNRDep) {
            const double rcv = R2(f * B.RCV), non = R2(f * B.NON), rec = R2(f * B.REC);
            set(t, prefix + "RCV", rcv);
            set(t, prefix + "NON", non);
            set(t, prefix + "REC", rec);
            set(t, prefix + "ACV", rcv - (rec + non));
        } else {
            const double rcv = R2(f * B.RCV), acv = R2(f * B.ACV);
            set(t, prefix + "RCV", rcv);
            set(t, prefix + "ACV", acv);
            set(t, prefix + "REC", rcv - acv);
        }
        break;
    default:
        break;
    }
}

// Adds one excluded line's amounts by the totals' mode.
void addLine(Amounts& sum, std::uint8_t mode, db::TQuery& q)
{
    double rcv = q.FieldByName("RCV").AsFloat();
    double dep = q.FieldByName("depreciation").AsFloat();
    double acv = q.FieldByName("acv").AsFloat();
    const double mrcv = q.FieldByName("MRCV").AsFloat();
    const double mdep = q.FieldByName("Mdepreciation").AsFloat();
    const double macv = q.FieldByName("Macv").AsFloat();
    switch (mode) {
    case kTotalsNormal:
        break;
    case kTotalsMold:
        rcv = mrcv, dep = mdep, acv = macv;
        break;
    case kTotalsNonMold:
        rcv -= mrcv, dep -= mdep, acv -= macv;
        break;
    default:
        return;
    }
    sum.RCV += rcv;
    sum.ACV += acv;
    (q.FieldByName("recoverable").AsBoolean() ? sum.REC : sum.NON) += dep;
}

}  // namespace

void GetTradeTotals(double& RCV, double& REC, double& NON, double& ACV, bool ExcludedOnly,
                    db::TTable* TradesTable, int Trade, const TQJVEstimate& Estimate)
{
    RCV = REC = NON = ACV = 0;
    if (!ExcludedOnly) {
        if (Trade < 0) {
            RCV = Estimate.GetRCV(0);
            REC = Estimate.GetRecoverable(0);
            NON = Estimate.GetNonRecoverable(0);
            ACV = Estimate.GetACV(0);
        } else {
            RCV = Estimate.GetTradeRCV(0, Trade);
            REC = Estimate.GetTradeRecoverable(0, Trade);
            NON = Estimate.GetTradeNonRecoverable(0, Trade);
            ACV = Estimate.GetTradeACV(0, Trade);
        }
        return;
    }

    const int id = integer(settings(), "UniqueTransaction");
    db::TTable& trades = *TradesTable;
    Amounts sum;
    {
        const db::TBookmark mark = trades.GetBookmark();
        for (trades.First(); !trades.Eof(); trades.Next()) {
            if (integer(trades, "EstimateID") != id || !flag(trades, "IsExcluded"))
                continue;
            const int trade = integer(trades, "trade");
            if (Trade >= 0 && trade != Trade)
                continue;
            const int subtrade = integer(trades, "subtrade");
            sum.RCV += Estimate.GetCellRCV(0, trade, subtrade);
            sum.REC += Estimate.GetCellRecoverable(0, trade, subtrade);
            sum.NON += Estimate.GetCellNonRecoverable(0, trade, subtrade);
            sum.ACV += Estimate.GetCellACV(0, trade, subtrade);
        }
        if (mark.valid && trades.BookmarkValid(mark))
            trades.GotoBookmark(mark);
    }

    const db::TableResolver resolver = db::databaseResolver(trades.DatabaseName());
    // The excluded cells, read once: a flagged line in one of them is counted with its cell.
    std::set<std::pair<int, int>> excludedCells;
    {
        db::TQuery q(resolver);
        q.SQL = {"SELECT trade, subtrade FROM \"" + trades.TableName() + "\"",
                 "WHERE EstimateID = :id AND IsExcluded = TRUE"};
        q.ParamByName("id").SetAsInteger(id);
        q.Open();
        for (; !q.Eof(); q.Next())
            excludedCells.emplace(q.FieldByName("trade").AsInteger(),
                                  q.FieldByName("subtrade").AsInteger());
        q.Close();
    }
    db::TQuery q(resolver);
    q.SQL = {"SELECT trade, subtrade, RCV, recoverable, depreciation, acv, MRCV, Mdepreciation, Macv",
             "FROM Repairs WHERE estimate = :id AND printgraphspec = TRUE"};
    if (Trade >= 0)
        q.SQL.push_back("AND trade = :trade");
    q.ParamByName("id").SetAsInteger(id);
    if (Trade >= 0)
        q.ParamByName("trade").SetAsInteger(Trade);
    q.Open();
    for (; !q.Eof(); q.Next()) {
        const std::pair<int, int> cell{q.FieldByName("trade").AsInteger(),
                                       q.FieldByName("subtrade").AsInteger()};
        if (excludedCells.count(cell))
            continue;
        addLine(sum, Estimate.Mode, q);
    }
    q.Close();
    RCV = sum.RCV, REC = sum.REC, NON = sum.NON, ACV = sum.ACV;
}

void GetCurrentTradeTotals(double& RCV, double& REC, double& NON, double& ACV,
                           bool ExcludedOnly, db::TTable* TradesTable, int Trade)
{
    if (!EstimateTotals)
        throw db::EDatabaseError("The estimate totals are not built");
    GetTradeTotals(RCV, REC, NON, ACV, ExcludedOnly, TradesTable, Trade, *EstimateTotals);
}

void RetotalOP(db::TTable* Table, TQJVEstimate* Estimate)
{
    db::TTable& e = settings();
    db::TTable& t = *Table;
    auto trades = OpenTableOrAbort(t.DatabaseName(), kTradesTable, kMsgRetotalOP);
    AbortIfFailed(EditTableGuarded(&t, kMsgRetotalOP));
    set(t, "O_NON", 0);
    set(t, "P_NON", 0);
    if (flag(e, "IsOPVariable")) {
        if (!Estimate)
            throw db::EDatabaseError("The estimate totals are not built");
        Amounts T, X;
        GetTradeTotals(T.RCV, T.REC, T.NON, T.ACV, false, trades.get(), -1, *Estimate);
        GetTradeTotals(X.RCV, X.REC, X.NON, X.ACV, true, trades.get(), -1, *Estimate);
        Amounts B{T.RCV - X.RCV, T.REC - X.REC, T.NON - X.NON, T.ACV - X.ACV};
        const double o = R4(num(e, "O_Percent") / 100);
        const double p = R4(num(e, "P_Percent") / 100);
        const int basis = integer(e, "OPBasis");
        const bool exclNRDep = flag(e, "ExclOPNRDep");
        chargeOnBase(t, "O_", basis, exclNRDep, o, B);
        if (flag(e, "IsOPCumulative")) {
            const Amounts O = group(t, "O_");
            B.RCV += O.RCV, B.REC += O.REC, B.NON += O.NON, B.ACV += O.ACV;
        }
        chargeOnBase(t, "P_", basis, exclNRDep, p, B);
    } else {
        set(t, "O_ACV", num(t, "O_RCV") - num(t, "O_REC"));
        set(t, "P_ACV", num(t, "P_RCV") - num(t, "P_REC"));
    }
    AbortIfFailed(PostTableGuarded(&t, kMsgRetotalOP));
    CloseTableQuietly(trades.get());
}

void CalcArizonaTax(db::TTable* Table, int Mode)
{
    db::TTable& e = settings();
    db::TTable& t = *Table;
    AbortIfFailed(EditTableGuarded(&t, kMsgRetotalOP));
    for (const char* f : {"APT_RCV", "APT_REC", "APT_NON", "APT_ACV"})
        set(t, f, 0);
    const double r = R5(num(e, "APT_Percent") / 100);
    if (flag(e, "APT_OR")) {
        if (Mode == 0) {
            const double rcv = num(t, "APT_ORAmount");
            set(t, "APT_RCV", rcv);
            set(t, "APT_ACV", rcv);
        }
    } else if (r != 0) {
        const double rcv =
            R2(r * (num(e, "APT_Basis") / 100 * (num(e, "RCV") + num(e, "O_RCV") + num(e, "P_RCV"))));
        set(t, "APT_RCV", rcv);
        set(t, "APT_ACV", rcv);
    }
    AbortIfFailed(PostTableGuarded(&t, kMsgRetotalOP));
}

void RetotalAddons(db::TTable* Table, int Mode)
{
    db::TTable& e = settings();
    db::TTable& t = *Table;
    AbortIfFailed(EditTableGuarded(&t, kMsgRetotalAddons));
    const int id = integer(e, "UniqueTransaction");
    auto addons = OpenTableOrAbort(e.DatabaseName(), kAddonsTable, kMsgRetotalAddons);
    addons->SetFilter("(EstimateID =" + std::to_string(id) + ") and (remprot = False)");
    addons->SetFiltered(true);

    const double bases[4] = {num(t, "RCV"), num(t, "ACV"),
                             num(t, "O_RCV") + num(t, "RCV") + num(t, "P_RCV"),
                             num(t, "O_ACV") + num(t, "ACV") + num(t, "P_ACV")};
    Amounts add, addT, addN;
    for (addons->First(); !addons->Eof(); addons->Next()) {
        db::TTable& a = *addons;
        double amount = 0, dep = 0;
        bool included = true;
        if (flag(a, "IsVariableCost")) {
            const int applyTo = integer(a, "ApplyTo");
            const double f = num(a, "Percentage") / 100;
            if (applyTo >= 1 && applyTo <= 4)
                amount = R2(f * bases[applyTo - 1]);
            if (Mode == 0) {
                AbortIfFailed(EditTableGuarded(&a, kMsgRetotalAddons));
                set(a, "RCV", amount);
                set(a, "Depreciation", 0);
                AbortIfFailed(PostTableGuarded(&a, kMsgRetotalAddons));
            }
        } else {
            amount = num(a, "RCV");
            dep = num(a, "Depreciation");
            included = Mode == 0 || flag(a, "IsInMold");
        }
        if (!included)
            continue;
        Amounts& part = flag(a, "IsTaxable") ? addT : addN;
        const bool recoverable = flag(a, "IsRecoverable");
        for (Amounts* s : {&add, &part}) {
            s->RCV += amount;
            (recoverable ? s->REC : s->NON) += dep;
            s->ACV += amount - dep;
        }
    }
    for (const auto& [prefix, s] : {std::pair<const char*, const Amounts*>{"ADD_", &add},
                                    {"ADDT_", &addT},
                                    {"ADDN_", &addN}}) {
        const std::string p = prefix;
        set(t, p + "RCV", s->RCV);
        set(t, p + "REC", s->REC);
        set(t, p + "NON", s->NON);
        set(t, p + "ACV", s->ACV);
    }
    AbortIfFailed(PostTableGuarded(&t, kMsgRetotalAddons));
    AbortIfFailed(CloseTableGuarded(addons.get(), kMsgRetotalAddons));
}

void CalcRemovalProtection()
{
    db::TTable& e = settings();
    AbortIfFailed(EditTableGuarded(&e, kMsgRetotalAddons));
    const int id = integer(e, "UniqueTransaction");
    auto addons = OpenTableOrAbort(e.DatabaseName(), kAddonsTable, kMsgRetotalAddons);
    addons->SetFilter("(EstimateID =" + std::to_string(id) + ") and (remprot = True)");
    addons->SetFiltered(true);
    double sum = 0;
    for (addons->First(); !addons->Eof(); addons->Next())
        sum += num(*addons, "RCV");
    set(e, "RemovalProtection", sum);
    AbortIfFailed(PostTableGuarded(&e, kMsgRetotalAddons));
    AbortIfFailed(CloseTableGuarded(addons.get(), kMsgRetotalAddons));
}

void CalcSalesTax(db::TTable* Table, int Mode)
{
    db::TTable& e = settings();
    db::TTable& t = *Table;
    AbortIfFailed(EditTableGuarded(&t, kMsgRetotalAddons));
    Amounts st;
    if (integer(e, "OrigEstType") == kEstimateContents) {
        if (!flag(e, "ORST")) {
            st = {num(t, "STAmount"), num(t, "STRDep"), num(t, "STNRDep"), num(t, "STACV")};
        } else if (Mode == 0) {
            const double user = num(e, "UserRCV_ST");
            st = {user, 0, 0, user};
        }
    } else if (flag(e, "UseRate")) {
        Amounts base;
        const std::pair<const char*, const char*> parts[] = {
            {"IncMat", "MAT_"}, {"IncLab", "LAB_"}, {"IncEquip", "EQUIP_"},
            {"IncO", "O_"},     {"IncP", "P_"},     {"IncAddon", "ADDT_"}};
        for (const auto& [include, prefix] : parts) {
            if (!flag(e, include))
                continue;
            const Amounts g = group(t, prefix);
            base.RCV += g.RCV, base.REC += g.REC, base.NON += g.NON, base.ACV += g.ACV;
        }
        const double rate = num(e, "SalesTaxRate") / 100;
        st.RCV = R2(rate * base.RCV);
        if (flag(e, "ExclSTNRDep")) {
            st.NON = R2(rate * base.NON);
            st.REC = R2(rate * base.REC);
            st.ACV = st.RCV - (st.REC + st.NON);
        } else {
            st.ACV = R2(rate * base.ACV);
            st.NON = 0;
            st.REC = st.RCV - st.ACV;
        }
    } else if (Mode == 0) {
        st.RCV = num(e, "UserRCV_ST");
        st.ACV = num(e, "UserACV_ST");
        st.REC = st.RCV - st.ACV;
    }
    set(t, "ST_RCV", st.RCV);
    set(t, "ST_REC", st.REC);
    set(t, "ST_NON", st.NON);
    set(t, "ST_ACV", st.ACV);
    AbortIfFailed(PostTableGuarded(&t, kMsgRetotalAddons));
}

void PostClaimTotals()
{
    if (!ClaimsTable || !ClaimsTable->Active())
        return;
    bool apply = false, rccApplies = false, rccMet = false;
    double limit = 0, salvage = 0, deductible = 0, netClaim = 0, overLimit = 0, coveredREC = 0;
    double rcv = 0, rec = 0, non = 0, acv = 0, remaining = 0;
    GetCurrentCoverageTotals(apply, rccApplies, rccMet, limit, salvage, deductible, netClaim,
                             overLimit, coveredREC, rcv, rec, non, acv, true, remaining);
    db::TTable& c = *ClaimsTable;
    const bool wasEditing = IsTableEditing(c);
    if (!wasEditing)
        AbortIfFailed(EditTableGuarded(&c, kMsgGeneralDatabaseException));
    const char* prefix = nullptr;
    switch (integer(settings(), "OrigEstType")) {
    case kEstimateBuilding: prefix = "Building_"; break;
    case kEstimateAPS: prefix = "APS_"; break;
    case kEstimateContents: prefix = "Contents_"; break;
    default: break;
    }
    if (prefix) {
        set(c, std::string(prefix) + "RCV", rcv);
        set(c, std::string(prefix) + "Claim", netClaim);
    }
    if (!wasEditing)
        AbortIfFailed(PostTableGuarded(&c, kMsgGeneralDatabaseException));
}

void PostMoldClaimTotals(db::TTable* SubEstTable)
{
    if (!ClaimsTable || !ClaimsTable->Active())
        return;
    db::TTable& s = *SubEstTable;
    double rcv = 0, acv = 0;
    for (const char* g : {"MCA_", "", "APT_", "O_", "P_", "ADD_", "ST_"}) {
        rcv += num(s, std::string(g) + "RCV");
        acv += num(s, std::string(g) + "ACV");
    }
    db::TTable& c = *ClaimsTable;
    const bool wasEditing = IsTableEditing(c);
    if (!wasEditing)
        AbortIfFailed(EditTableGuarded(&c, kMsgGeneralDatabaseException));
    if (integer(s, "SubEstimateType") == 1) {
        const char* prefix = nullptr;
        switch (integer(settings(), "OrigEstType")) {
        case kEstimateBuilding: prefix = "MBuilding_"; break;
        case kEstimateAPS: prefix = "MAPS_"; break;
        case kEstimateContents: prefix = "MContents_"; break;
        default: break;
        }
        if (prefix) {
            set(c, std::string(prefix) + "RCV", rcv);
            set(c, std::string(prefix) + "Claim", acv);
        }
    }
    if (!wasEditing)
        AbortIfFailed(PostTableGuarded(&c, kMsgGeneralDatabaseException));
}

void RecalcEstimate()
{
    db::TTable* e = &settings();
    if (!EstimateTotals)
        throw db::EDatabaseError("The estimate totals are not built");
    RetotalOP(e, EstimateTotals);
    CalcArizonaTax(e, 0);
    RetotalAddons(e, 0);
    CalcRemovalProtection();
    CalcSalesTax(e, 0);
    PostClaimTotals();
}

namespace {

// The 52 amount fields the non-mold row takes as the estimate less its other sub-estimates.
std::vector<std::string> subEstimateAmountFields()
{
    std::vector<std::string> fields = {"rcv", "recoverable", "nonrecoverable", "acv"};
    for (const char* g : {"mat_", "lab_", "equip_", "mca_", "o_", "p_", "add_", "addt_", "addn_", "st_",
                          "apt_"}) {
        for (const char* s : {"rcv", "rec", "non", "acv"})
            fields.push_back(std::string(g) + s);
    }
    for (const char* f : {"stamount", "strdep", "stnrdep", "stacv"})
        fields.push_back(f);
    return fields;
}

void recalcMold(TQJVEstimate* Estimate)
{
    db::TTable& e = settings();
    const int id = integer(e, "UniqueTransaction");
    // Building the mold totals writes (or makes) the mold row first, so it is read after.
    std::unique_ptr<TableTotalsStore> store;
    std::unique_ptr<TQJVEstimate> own;
    if (!Estimate) {
        store = std::make_unique<TableTotalsStore>(&e);
        own = std::make_unique<TQJVEstimate>(*store, kTotalsMold);
        Estimate = own.get();
    }
    auto sub = OpenTableOrAbort(e.DatabaseName(), "subest.db", kMsgGeneralDatabaseException);
    sub->SetFilter(estimateFilter(id, 1));
    sub->SetFiltered(true);
    sub->First();
    if (!sub->IsEmpty()) {
        RetotalOP(sub.get(), Estimate);
        CalcArizonaTax(sub.get(), 1);
        RetotalAddons(sub.get(), 1);
        CalcSalesTax(sub.get(), 1);
        PostMoldClaimTotals(sub.get());
    }
    AbortIfFailed(CloseTableGuarded(sub.get(), kMsgGeneralDatabaseException));
}

void recalcNonMold()
{
    db::TTable& e = settings();
    const int id = integer(e, "UniqueTransaction");
    auto sub = OpenTableOrAbort(e.DatabaseName(), "subest.db", kMsgGeneralDatabaseException);
    sub->SetFilter(estimateFilter(id, 2));
    sub->SetFiltered(true);
    sub->First();
    if (sub->IsEmpty()) {
        AbortIfFailed(AppendTableGuarded(sub.get(), kMsgGeneralDatabaseException));
        sub->FieldByName("EstimateID").SetAsInteger(id);
        sub->FieldByName("SubEstimateType").SetAsInteger(2);
        AbortIfFailed(PostTableGuarded(sub.get(), kMsgGeneralDatabaseException));
        sub->First();
        AbortIfFailed(EditTableGuarded(sub.get(), kMsgGeneralDatabaseException));
    }
    const std::vector<std::string> fields = subEstimateAmountFields();
    db::TQuery q(db::databaseResolver(e.DatabaseName()));
    std::string select = "SELECT ";
    for (std::size_t i = 0; i < fields.size(); ++i)
        select += (i ? ", SUM(" : "SUM(") + fields[i] + ") AS s_" + fields[i];
    q.SQL = {select, "FROM subest WHERE EstimateID = :id AND SubEstimateType <> 2"};
    q.ParamByName("id").SetAsInteger(id);
    q.Open();
    AbortIfFailed(EditTableGuarded(sub.get(), kMsgGeneralDatabaseException));
    for (const std::string& f : fields)
        set(*sub, f, num(e, f) - q.FieldByName("s_" + f).AsFloat());
    q.Close();
    AbortIfFailed(PostTableGuarded(sub.get(), kMsgGeneralDatabaseException));
    AbortIfFailed(CloseTableGuarded(sub.get(), kMsgGeneralDatabaseException));
}

}  // namespace

void RecalcSubEstimate(int Kind, TQJVEstimate* Estimate)
{
    if (Kind == 0) {
        RecalcEstimate();
        return;
    }
    if (Kind != 1 && Kind != 2)
        return;
    const std::string claimFolder = GetClaimFolder();
    if (claimFolder.empty() || !DatabaseHasTable(claimFolder, "subest.db"))
        return;
    if (Kind == 1)
        recalcMold(Estimate);
    else
        recalcNonMold();
}

}  // namespace estimate
