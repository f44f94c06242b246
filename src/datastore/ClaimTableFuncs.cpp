#include "datastore/ClaimTableFuncs.h"

#include <filesystem>

#include "datastore/ClaimGlobals.h"
#include "datastore/Misc_Funcs.h"
#include "datastore/TableGuards.h"
#include "platform/db/DbError.h"
#include "platform/db/Session.h"
#include "platform/db/TableSource.h"
#include "platform/db/Table.h"
#include "platform/fs/Mask.h"
#include "platform/fs/NoCase.h"
#include "platform/paradox/Error.h"
#include "platform/paradox/TableWriter.h"
#include "platform/text/Ascii.h"
#include "platform/text/Cp1252.h"
#include "platform/ui/Dialogs.h"

namespace fs = std::filesystem;

namespace {

double cents(double v) { return RoundDecimal(v, 2); }

double num(db::TTable &t, const char *name) { return t.FieldByName(name).AsFloat(); }
void set(db::TTable &t, const char *name, double v) { t.FieldByName(name).SetAsFloat(v); }

struct TaxFields {
    const char *amount, *rdep, *nrdep, *acv;
};

void applySalesTax(db::TTable &r, int method, double rcv, const TaxFields &f)
{
    const double pct = num(r, "STPercent");
    const double i = num(r, "DepreciationPercent") / 100.0;
    const bool recoverable = r.FieldByName("Recoverable").AsBoolean();
    const double t = cents(pct / 100.0 * rcv);
    switch (method) {
    case 0:
    case 5:
        set(r, f.amount, 0); set(r, f.rdep, 0); set(r, f.nrdep, 0); set(r, f.acv, 0);
        break;
    case 1:
        set(r, f.amount, t);
        set(r, f.rdep, recoverable ? t : 0);
        set(r, f.nrdep, recoverable ? 0 : t);
        set(r, f.acv, 0);
        break;
    case 2:
        set(r, f.amount, t); set(r, f.rdep, 0); set(r, f.nrdep, 0); set(r, f.acv, t);
        break;
    case 3: {
        const double dep = cents(i * t);
        const double rdep = recoverable ? dep : 0;
        const double nrdep = recoverable ? 0 : dep;
        set(r, f.amount, t); set(r, f.rdep, rdep); set(r, f.nrdep, nrdep);
        set(r, f.acv, cents(t - rdep - nrdep));
        break;
    }
    case 4: {
        const double p = pct * rcv / 100.0;
        const double amount = cents(p - i * p);
        set(r, f.amount, amount); set(r, f.rdep, 0); set(r, f.nrdep, 0); set(r, f.acv, amount);
        break;
    }
    default:
        break;   // an unknown method keeps what is stored
    }
}

}  // namespace

bool IsNotContentsEstimateTable(db::TTable *Estimate)
{
    if (!Estimate || !Estimate->Active())
        return true;
    return Estimate->FieldByName("OrigEstType").AsInteger() != 9;
}

void TotalLineItem(db::TTable &r, bool WithMold, db::TTable *Estimate)
{
    if (!r.Active())
        return;
    db::TTable *est = Estimate ? Estimate : EstimateTable;
    const bool estOpen = est && est->Active();
    const bool contents = !IsNotContentsEstimateTable(est);
    if (contents && r.FieldByName("ItemPaid").AsBoolean())
        return;
    const bool wasEditing = r.State() == db::TDataSetState::dsEdit || r.State() == db::TDataSetState::dsInsert;
    if (!wasEditing && EditTableGuarded(&r, kMsgTotalLineItem))
        RaiseSilentDatabaseError();

    const int method = estOpen ? est->FieldByName("NewSTMethod").AsInteger() : 0;
    const bool matOnly = estOpen && est->FieldByName("DepMatonly").AsBoolean();

    const double q = num(r, "Quantity");
    const double i = num(r, "DepreciationPercent") / 100.0;
    const double lab = num(r, "UCLabor"), mat = num(r, "UCMaterial"), equip = num(r, "UCEquipment");
    const double pct = num(r, "STPercent");
    double u = lab + mat + equip;
    double ucTax = 0;
    if (method == 5 && pct != 0) {
        ucTax = cents(pct / 100.0 * u);
        u = lab + mat + equip + ucTax;
    }
    set(r, "UCTax", ucTax);
    set(r, "UCTotal", u);

    struct Amounts {
        double rcv, equipRcv, matRcv, labRcv, dep = 0, equipDep = 0, matDep = 0, labDep = 0;
    };
    auto compute = [&](double qty) {
        Amounts a{};
        a.rcv = cents(u * qty);
        a.equipRcv = cents(qty * equip);
        a.matRcv = cents(qty * mat);
        a.labRcv = a.rcv - (a.matRcv + a.equipRcv);
        if (estOpen && matOnly) {
            a.dep = cents(i * a.matRcv);
            a.matDep = cents(i * a.matRcv);
        } else if (estOpen) {
            a.dep = cents(a.rcv * i);
            a.equipDep = cents(i * a.equipRcv);
            a.matDep = cents(i * a.matRcv);
            a.labDep = a.dep - (a.matDep + a.equipDep);
        }
        return a;
    };
    auto write = [&](const Amounts &a, const char *prefix) {
        const std::string p = prefix;
        auto f = [&](const char *n) { return (p + n); };
        r.FieldByName(f(p.empty() ? "RCV" : "RCV")).SetAsFloat(a.rcv);
        r.FieldByName(f("Equip_RCV")).SetAsFloat(a.equipRcv);
        r.FieldByName(f("Mat_RCV")).SetAsFloat(a.matRcv);
        r.FieldByName(f("Lab_RCV")).SetAsFloat(a.labRcv);
        r.FieldByName(f("Depreciation")).SetAsFloat(a.dep);
        r.FieldByName(f("Equip_DEP")).SetAsFloat(a.equipDep);
        r.FieldByName(f("Mat_DEP")).SetAsFloat(a.matDep);
        r.FieldByName(f("Lab_DEP")).SetAsFloat(a.labDep);
        const double acv = a.rcv - a.dep;
        const double equipAcv = a.equipRcv - a.equipDep;
        const double matAcv = a.matRcv - a.matDep;
        r.FieldByName(f("ACV")).SetAsFloat(acv);
        r.FieldByName(f("Equip_ACV")).SetAsFloat(equipAcv);
        r.FieldByName(f("Mat_ACV")).SetAsFloat(matAcv);
        r.FieldByName(f("Lab_ACV")).SetAsFloat(acv - (matAcv + equipAcv));
    };
    const Amounts main = compute(q);
    write(main, "");
    Amounts mold{};
    if (WithMold) {
        mold = compute(num(r, "MQuantity"));
        write(mold, "M");
    }
    set(r, "Hours", RoundDecimal(q * num(r, "DBUCUMH"), 4));

    const TaxFields plain{"STAmount", "STRDep", "STNRDep", "STACV"};
    const TaxFields moldTax{"MSTAmount", "MSTRDep", "MSTNRDep", "MSTACV"};
    if (!contents || pct == 0) {
        applySalesTax(r, 0, 0, plain);
        if (WithMold)
            applySalesTax(r, 0, 0, moldTax);
    } else {
        applySalesTax(r, method, main.rcv, plain);
        if (WithMold)
            applySalesTax(r, method, mold.rcv, moldTax);
    }

    if (!wasEditing && PostTableGuarded(&r, kMsgTotalLineItem))
        RaiseSilentDatabaseError();
}

void RecalcValuation(db::TTable &e)
{
    if (!e.Active())
        return;
    const double economic = num(e, "EconomicAge");
    const double a = economic != 0 ? economic / 100.0 : num(e, "Age") / 100.0;
    if (e.State() != db::TDataSetState::dsEdit && e.State() != db::TDataSetState::dsInsert)
        e.Edit();
    for (int n = 1; n <= 3; ++n) {
        const std::string s = std::to_string(n);
        if (!e.FieldByName("VUser" + s).AsBoolean())
            continue;
        const double total = cents(e.FieldByName("VCost" + s).AsFloat() * e.FieldByName("VSQFT" + s).AsFloat());
        e.FieldByName("VTotal" + s).SetAsFloat(total);
        if (e.FieldByName("VDep" + s).AsFloat() == 0)
            e.FieldByName("VDep" + s).SetAsFloat(cents(total * a));
    }
    const double rcv = num(e, "VTotal1") + num(e, "VTotal2") + num(e, "VTotal3");
    const double dep = num(e, "VDep1") + num(e, "VDep2") + num(e, "VDep3");
    set(e, "VRCV", rcv);
    set(e, "VDEP", dep);
    set(e, "VACV", rcv - dep);
}

namespace {

using paradox::FieldType;
using paradox::Value;

paradox::ValidityCheck defaultOf(int field, std::optional<Value> v)
{
    paradox::ValidityCheck c;
    c.field = field;
    c.defaultValue = std::move(v);
    return c;
}

}  // namespace

paradox::TableSpec BuildMTInvDesc()
{
    paradox::TableSpec s;
    s.field("Index", FieldType::AutoInc)
        .field("Invoice Date", FieldType::Date)
        .field("Total Hours", FieldType::Number)
        .field("Total Miles", FieldType::Number)
        .field("Total Photos", FieldType::Number)
        .field("Total Phone Bill", FieldType::Money)
        .field("Total Tolls", FieldType::Money)
        .field("Total Parking", FieldType::Money)
        .field("Total Reports", FieldType::Money)
        .field("Total Other", FieldType::Money)
        .field("Total Misc", FieldType::Money)
        .field("Schedule Sub Total", FieldType::Money)
        .field("Schedule Cost", FieldType::Money)
        .field("Time and Expense Cost", FieldType::Money)
        .field("Claim Amount", FieldType::Money)
        .field("Schedule Name", FieldType::Alpha, 40);
    for (int i = 1; i <= 5; ++i)
        s.field("Misc" + std::to_string(i), FieldType::Money);
    for (int i = 1; i <= 5; ++i)
        s.field("Misc Desc" + std::to_string(i), FieldType::Alpha, 40);
    s.field("Comment", FieldType::Memo, 1)
        .field("Commision", FieldType::Number)
        .field("Hourly", FieldType::Money)
        .field("Photo", FieldType::Money)
        .field("Mileage", FieldType::Money)
        .field("TandE Boolean", FieldType::Logical)
        .field("Include in Notes", FieldType::Logical)
        .field("Retainage", FieldType::Number)
        .field("Expense", FieldType::Number)
        .field("To", FieldType::Alpha, 20)
        .field("From", FieldType::Alpha, 20)
        .key(1);
    for (int f : {3, 4, 5, 6, 7, 8, 9, 10, 13, 14})
        s.check(defaultOf(f - 1, Value::number(0)));
    for (int f = 17; f <= 21; ++f)
        s.check(defaultOf(f - 1, std::nullopt));
    s.check(defaultOf(31, Value::logical(true)));
    s.check(defaultOf(32, Value::logical(true)));
    return s;
}

paradox::TableSpec BuildMTTSDesc()
{
    paradox::TableSpec s;
    s.field("MTIndex", FieldType::AutoInc)
        .field("Date", FieldType::Date)
        .field("Description", FieldType::Memo, 1)
        .field("Comments", FieldType::Memo, 1)
        .field("Print in Notes", FieldType::Logical)
        .field("Activity by", FieldType::Alpha, 15)
        .field("Hours", FieldType::Number)
        .field("Miles", FieldType::Number)
        .field("Photos", FieldType::Number)
        .field("Phone", FieldType::Money)
        .field("Tolls", FieldType::Money)
        .field("Parking", FieldType::Money)
        .field("Official Reports", FieldType::Money)
        .field("Other", FieldType::Money)
        .field("Total cost", FieldType::Money)
        .field("Paid", FieldType::Logical)
        .field("Billable", FieldType::Logical)
        .field("SecIndex", FieldType::Number)
        .key(1);
    s.check(defaultOf(4, Value::logical(true)));
    s.check(defaultOf(5, Value::text("Adjuster")));
    for (int f = 7; f <= 15; ++f)
        s.check(defaultOf(f - 1, Value::number(0)));
    s.check(defaultOf(15, Value::logical(false)));
    s.check(defaultOf(16, Value::logical(true)));
    s.secondaryIndexes.push_back({"MtDate", {"Date", "SecIndex"}, true, false});
    return s;
}

void DeleteFilesOfMask(const std::string &Mask)
{
    const fs::path m(Mask);
    try {
        winfs::DeleteByMask(m.parent_path(), m.filename().string());
    } catch (...) {
    }
}

void RecreateTable(db::TTable &Table, bool Force)
{
    const ui::Cursor previous = SetHourglassCursor();
    struct Restore {
        ui::Cursor c;
        ~Restore() { RestoreCursor(c); }
    } restore{previous};

    const std::string folder = db::Session().DatabaseFolder(Table.DatabaseName());
    std::string name = text::upperAscii(Table.TableName());
    if (name.size() >= 3 && name.compare(name.size() - 3, 3, ".DB") == 0)
        name.resize(name.size() - 3);
    paradox::TableSpec desc;
    if (name == "MTINV")
        desc = BuildMTInvDesc();
    else if (name == "MTTS")
        desc = BuildMTTSDesc();
    else
        return;

    const auto existing = winfs::ResolveNoCase(folder, name + ".db");
    if (!existing) {
        if (!Force)
            return;
        const std::string path = (fs::path(folder) / (name + ".DB")).string();
        try {
            paradox::TableWriter::create(path, desc);
        } catch (const paradox::Error &e) {
            if (e.kind() != paradox::Error::Kind::Unsupported)
                return;
            // An engine that cannot write secondary indexes still gets the table itself.
            desc.secondaryIndexes.clear();
            try {
                paradox::TableWriter::create(path, desc);
            } catch (...) {
            }
        } catch (...) {
        }
        return;
    }

    // The table is there: keep its fields and rows, make fresh index and validity files.
    const fs::path base = existing->parent_path() / existing->stem();
    for (const char *ext : {".PX", ".VAL", ".X*", ".Y*"})
        DeleteFilesOfMask(base.string() + ext);
    try {
        paradox::TableWriter w(existing->string());
        paradox::ValidityChecks checks;
        const auto &fields = w.info().fields;
        for (paradox::ValidityCheck c : desc.checks) {
            // Checks go to the fields of those names; a table of another shape keeps fewer.
            if (c.field < int(desc.fields.size())) {
                const std::string &n = desc.fields[c.field].name;
                for (std::size_t i = 0; i < fields.size(); ++i)
                    if (db::sameNameNoCase(fields[i].name, n)) {
                        c.field = int(i);
                        checks.push_back(c);
                        break;
                    }
            }
        }
        w.setValidityChecks(checks);
        w.rebuild();
        for (const paradox::IndexSpec &index : desc.secondaryIndexes) {
            bool there = false;
            for (const paradox::IndexInfo &have : w.table().secondaryIndexes())
                there = there || db::sameNameNoCase(have.name, index.name);
            if (!there)
                w.addSecondaryIndex(index);
        }
    } catch (const std::exception &e) {
        ui::messageBox(e.what(), "", ui::Icon::Warning, ui::Buttons::Ok);
    }
}
