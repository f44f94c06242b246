#include "forms/MergeFields.h"

#include "datastore/Misc_Funcs.h"
#include "estimate/CoverageLimits.h"
#include "estimate/TableStores.h"
#include "platform/db/Table.h"
#include "platform/fs/NoCase.h"
#include "platform/report/NumberFormat.h"
#include "platform/text/Ascii.h"
#include "platform/text/Cp1252.h"
#include "platform/ui/Dialogs.h"
#include "printbase/Common.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QTime>

#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace {

using Routine = std::function<std::string(db::TTable& Row, db::TTable* Claims)>;

bool g_reportedReadFailure = false;

std::string money(double v) { return report::formatNumber("%m", v); }

bool onRow(db::TTable* t) { return t && t->Active() && !t->Eof(); }

std::string field(db::TTable* t, const char* name)
{
    if (!onRow(t))
        return {};
    db::TField* f = t->FindField(name);
    return f ? f->AsString() : std::string();
}

// Every line that is not empty, after line 0 preceded by ", ".
std::string addressLines(const std::string& memo)
{
    const common::FieldValue v{common::FieldKind::Memo, memo, false};
    const int n = GetMemoLineCount(v);
    std::string out;
    for (int i = 0; i < n; ++i) {
        std::string line;
        GetMemoLine(v, i, line);
        if (line.empty())
            continue;
        if (i != 0)
            out += ", ";
        out += line;
    }
    return out;
}

std::string csz(db::TTable* t, const char* c, const char* s, const char* z)
{
    std::string text;
    FormatCityStateZip(field(t, c), field(t, s), field(t, z), text);
    return text;
}

std::string phone(db::TTable* t, const char* p, const char* e)
{
    std::string text;
    FormatPhone(field(t, p), field(t, e), text);
    return text;
}

std::string personName(db::TTable* t, const char* first, const char* mi, const char* last, int style)
{
    std::string text;
    FormatPersonName(field(t, first), field(t, mi), field(t, last), style == 1, text);
    return text;
}

std::string initial(db::TTable* t)
{
    const std::string mi = field(t, "MI");
    return mi.empty() ? mi : mi + ".";
}

std::string claimFolder(db::TTable* claims)
{
    std::string folder;
    GetReportClaimFolder(claims, folder);
    return folder;
}

// A claim table opened on a table object of the call's own; nullptr when the file is missing.
std::unique_ptr<db::TTable> openClaimTable(db::TTable* claims, const std::string& name, bool mustExist)
{
    const std::string folder = claimFolder(claims);
    if (!mustExist && (folder.empty() || !winfs::ResolveNoCase(folder, name)))
        return nullptr;
    auto t = std::make_unique<db::TTable>();
    t->SetDatabaseName(folder);
    t->SetTableName(name);
    t->SetReadOnly(true);
    t->Open();
    return t;
}

// --- Phone book ---------------------------------------------------------------------------

std::string contact(db::TTable* claims, const char* filter, const std::function<std::string(db::TTable*)>& value)
{
    std::unique_ptr<db::TTable> pb = openClaimTable(claims, "LocalPB.db", true);
    pb->SetFilter(filter);
    pb->SetFiltered(true);
    pb->First();
    // No matching row: the fields of no row, empty.
    return pb->Eof() ? std::string() : value(pb.get());
}

// --- Estimate totals ----------------------------------------------------------------------

struct Totals {
    double rcv = 0, rec = 0, non = 0, acv = 0, held = 0, overLimit = 0, claim = 0, salvage = 0, deductible = 0;
    double limit = 0, reserve = 0, enteredDeductible = 0, removal = 0, rxdDiff = 0;
};

struct ReadFailure {};

// The first estimate of the kind; nothing when the file is missing or no row matches. A read
// that fails is reported once per run and throws ReadFailure.
std::optional<Totals> estimateTotals(db::TTable* claims, int kind)
{
    try {
        std::unique_ptr<db::TTable> est = openClaimTable(claims, "Estimate.db", false);
        if (!est)
            return std::nullopt;
        est->SetFilter("(UniqueTransaction > 0) and (EstimateType = " + std::to_string(kind) + ")");
        est->SetFiltered(true);
        est->First();
        if (est->Eof())
            return std::nullopt;
        const estimate::CoverageEstimateRow row = estimate::ReadCoverageEstimateRow(*est);
        estimate::TableCoverageStore store;
        Totals t;
        bool apply = false, rccApplies = false, rccMet = false;
        double remaining = 0;
        estimate::GetCoverageTotals(store, row, apply, rccApplies, rccMet, t.limit, t.salvage, t.deductible, t.claim,
                                    t.overLimit, t.held, t.rcv, t.rec, t.non, t.acv, false, remaining);
        bool applyTerms = false;
        double termLimit = 0;
        estimate::GetCoverageTerms(store, row, applyTerms, termLimit, t.enteredDeductible, t.reserve);
        t.removal = row.RemovalProtection;
        if (db::TField* f = est->FindField("RXDDiff"))
            t.rxdDiff = f->AsFloat();
        return t;
    } catch (const std::exception& e) {
        if (!g_reportedReadFailure) {
            g_reportedReadFailure = true;
            ui::showError(std::string("The estimate totals of the claim could not be read: ") + e.what());
        }
        throw ReadFailure{};
    }
}

// Money of the estimate of a kind; 0 when the estimate is absent, empty after a read failure.
std::string estimateMoney(db::TTable* claims, int kind, double Totals::*member)
{
    try {
        const std::optional<Totals> t = estimateTotals(claims, kind);
        return money(t ? (*t).*member : 0);
    } catch (const ReadFailure&) {
        return {};
    }
}

template <typename F>
std::string estimateSum(db::TTable* claims, std::initializer_list<int> kinds, F&& value)
{
    try {
        double sum = 0;
        for (int kind : kinds)
            if (const std::optional<Totals> t = estimateTotals(claims, kind))
                sum += value(kind, *t);
        return money(sum);
    } catch (const ReadFailure&) {
        return {};
    }
}

// --- Invoice ------------------------------------------------------------------------------

// The invoice rows; a row the table does not have is absent (never the last row again).
struct Invoice {
    std::unique_ptr<db::TTable> table;
    // Stands on row n (from 0); false when there is no such row.
    bool at(int n)
    {
        if (n < 0)
            return false;
        table->First();
        for (int i = 0; i < n && !table->Eof(); ++i)
            table->Next();
        return !table->Eof();
    }
    double value(const char* name) { return table->FieldByName(name).AsFloat(); }
};

Invoice openInvoice(db::TTable* claims) { return Invoice{openClaimTable(claims, "MTBill.db", true)}; }

std::string invoiceSum(db::TTable* claims, std::initializer_list<int> rows, const std::function<double(Invoice&)>& value)
{
    Invoice inv = openInvoice(claims);
    double sum = 0;
    for (int r : rows)
        if (inv.at(r))
            sum += value(inv);
    return money(sum);
}

std::string invoiceDate(db::TTable* claims, int row, const char* name)
{
    Invoice inv = openInvoice(claims);
    if (row == -1) {
        inv.table->Last();
        if (inv.table->Eof() || inv.table->RecordCount() == 0)
            return {};
        return inv.table->FieldByName(name).AsString();
    }
    return inv.at(row) ? inv.table->FieldByName(name).AsString() : std::string();
}

int recordOffset(db::TTable& row)
{
    db::TField* f = row.FindField("Record");
    return f ? f->AsInteger() : 0;
}

// --- Diary --------------------------------------------------------------------------------

struct DiaryWalk {
    int overdue = 0;
    bool stopped = false;
    QDate due;
    std::string description;
};

DiaryWalk walkDiary(db::TTable* claims)
{
    std::unique_ptr<db::TTable> t = openClaimTable(claims, "MTDiary.DB", true);
    DiaryWalk w;
    const QDate today = QDate::currentDate();
    for (t->First(); !t->Eof(); t->Next()) {
        const bool completed = t->FieldByName("Completed").AsBoolean();
        const QDate due = t->FieldByName("Due Date").AsDateTime().date();
        if (!completed && due.isValid() && due >= today) {
            w.stopped = true;
            w.due = due;
            w.description = t->FieldByName("Description").AsString();
            break;
        }
        if (!completed)
            ++w.overdue;
    }
    return w;
}

// --- Statement of loss --------------------------------------------------------------------

std::string solValue(db::TTable* claims, int index)
{
    static const char* const fields[21] = {"CoverageAmount", "CoverageDeductible", "Replacement", "VRCV", "VDEP",
                                           "VACV", "RCV", "DEP", "REC", "NON", "ACV", "Salvage",
                                           "CoverageDeductible", "RemProt", "Payable", "Excess", "Advance1",
                                           "AdvanceD1", "Advance2", "AdvanceD2", "PayableNow"};
    static const int kinds[5] = {2, 8, 9, 10, 100};
    const int block = (index - 490) / 21, pos = (index - 490) % 21;
    try {
        std::unique_ptr<db::TTable> t = openClaimTable(claims, "Sol.db", false);
        if (!t)
            return money(0);
        t->SetFiltered(false);
        t->SetFilter("EstimateType = " + std::to_string(kinds[block]));
        t->SetFiltered(true);
        t->First();
        if (t->Eof())
            return {};
        db::TField& f = t->FieldByName(fields[pos]);
        if (pos == 2)
            return f.AsString();
        if (pos == 17 || pos == 19)
            return f.IsNull() ? std::string() : db::shortDateText(f.AsDateTime().date());
        return money(f.AsFloat());
    } catch (const std::exception& e) {
        if (!g_reportedReadFailure) {
            g_reportedReadFailure = true;
            ui::showError(std::string("The statement of loss of the claim could not be read: ") + e.what());
        }
        return {};
    }
}

// --- The table of computed values ---------------------------------------------------------

std::map<int, Routine> buildTable()
{
    std::map<int, Routine> t;
    auto add = [&](std::initializer_list<int> indexes, Routine r) {
        for (int i : indexes)
            t[i] = r;
    };
    auto claimField = [&](int i, const char* name) { add({i}, [name](db::TTable&, db::TTable* c) { return field(c, name); }); };

    add({1, 286, 287}, [](db::TTable&, db::TTable*) { return db::shortDateText(QDate::currentDate()); });
    add({2}, [](db::TTable&, db::TTable*) {
        // The long time format: "3:04:05 PM", without the zone name Qt's long format adds.
        return text::fromQString(QTime::currentTime().toString(QStringLiteral("h:mm:ss AP")));
    });
    claimField(190, "DAssigned");
    claimField(191, "DClosed");
    claimField(192, "DInspected");
    claimField(196, "Primary Ins First Name");
    claimField(197, "Primary Ins Last Name");
    claimField(277, "Secondary Ins First Name");
    claimField(278, "Secondary Ins Last Name");
    claimField(279, "Other Ins First Name");
    claimField(280, "Other Ins Last Name");
    claimField(268, "ClaimNumber");
    claimField(269, "UsersClaimName");
    claimField(270, "LCity");
    claimField(271, "LState");
    claimField(272, "LStreet");
    claimField(273, "LZip");
    add({346}, [](db::TTable&, db::TTable* c) { return csz(c, "LCity", "LState", "LZip"); });
    claimField(336, "PolicyNumber");
    claimField(450, "TypeOfLoss");
    auto insured = [&](std::initializer_list<int> idx, int which, int style) {
        add(idx, [which, style](db::TTable&, db::TTable* c) {
            std::string s;
            GetMergeInsuredName(c, which, style, s);
            return s;
        });
    };
    insured({239, 333}, 1, 0);
    insured({240, 334}, 1, 1);
    insured({241}, 2, 0);
    insured({242}, 2, 1);
    insured({243}, 3, 0);
    insured({244}, 3, 1);
    insured({461}, 4, 0);
    insured({462}, 4, 1);
    auto address = [&](std::initializer_list<int> idx, const char* name) {
        add(idx, [name](db::TTable&, db::TTable* c) { return addressLines(field(c, name)); });
    };
    auto cityLine = [&](std::initializer_list<int> idx, const char* a, const char* b, const char* z) {
        add(idx, [a, b, z](db::TTable&, db::TTable* c) { return csz(c, a, b, z); });
    };
    auto claimFields = [&](std::initializer_list<int> idx, const char* name) {
        add(idx, [name](db::TTable&, db::TTable* c) { return field(c, name); });
    };
    address({245}, "Primary Ins Street");
    cityLine({246, 335}, "Primary Ins City", "Primary Ins State", "Primary Ins Zip");
    claimFields({247, 337}, "Primary Ins Home Phone");
    claimFields({248, 338}, "Primary Ins Work Phone");
    claimFields({249, 339}, "Primary Ins Fax");
    address({250}, "Secondary Ins Street");
    cityLine({251}, "Secondary Ins City", "Secondary Ins State", "Secondary Ins Zip");
    claimFields({253}, "Secondary Ins Home Phone");
    claimFields({254}, "Secondary Ins Work Phone");
    claimFields({255}, "Secondary Ins Fax");
    address({256}, "Other Ins Street");
    cityLine({257}, "Other Ins City", "Other Ins State", "Other Ins Zip");
    claimFields({258}, "Other Ins Home Phone");
    claimFields({259}, "Other Ins Work Phone");
    claimFields({260}, "Other Ins Fax");
    address({463}, "Claimant_Street");
    cityLine({467}, "Claimant_City", "Claimant_State", "Claimant_Zip");
    claimFields({468}, "Claimant_Home_Phone");
    claimFields({469}, "Claimant_Work_Phone");
    claimFields({470}, "Claimant_Fax");
    claimFields({595}, "Primary Ins Cell");
    claimFields({596}, "Secondary Ins Cell");
    claimFields({597}, "Other Ins Cell");
    claimFields({598}, "Claimant_Cell");
    claimFields({599}, "Primary_Ins_Email");
    claimFields({600}, "Secondary_Ins_Email");
    claimFields({601}, "Other_Ins_Email");
    claimFields({602}, "Claimant_Email");

    // Phone-book contacts.
    using Get = std::function<std::string(db::TTable*)>;
    auto pb = [&](std::initializer_list<int> idx, const char* filter, Get get) {
        add(idx, [filter, get](db::TTable&, db::TTable* c) { return contact(c, filter, get); });
    };
    auto f = [](const char* name) -> Get { return [name](db::TTable* t) { return field(t, name); }; };
    auto addr = [](const char* name) -> Get { return [name](db::TTable* t) { return addressLines(field(t, name)); }; };
    auto cs = [](const char* a, const char* b, const char* z) -> Get { return [a, b, z](db::TTable* t) { return csz(t, a, b, z); }; };
    auto ph = [](const char* p, const char* e) -> Get { return [p, e](db::TTable* t) { return phone(t, p, e); }; };
    auto name = [](int style) -> Get { return [style](db::TTable* t) { return personName(t, "First Name", "MI", "Last Name", style); }; };
    const Get init = [](db::TTable* t) { return initial(t); };

    const char* agent = "Agent = true";
    pb({52}, agent, f("Company"));
    pb({222}, agent, addr("Address 2"));
    pb({223}, agent, cs("City 2", "State 2", "Zip 2"));
    pb({224}, agent, ph("Phone 1", "Ext 1"));
    pb({225}, agent, ph("Phone 3", "Ext 3"));
    pb({228}, agent, f("Branch"));
    pb({368}, agent, name(0));
    pb({369}, agent, name(1));
    pb({443}, agent, f("City 2"));
    pb({444}, agent, f("State 2"));
    pb({445}, agent, f("Zip 2"));
    pb({446}, agent, f("First Name"));
    pb({447}, agent, f("Last Name"));
    pb({448}, agent, init);
    pb({449}, agent, f("EMail"));

    const char* carrier = "Carrier = true";
    pb({69}, carrier, f("Company"));
    pb({202}, carrier, addr("Address 2"));
    pb({203}, carrier, cs("City 2", "State 2", "Zip 2"));
    pb({204}, carrier, ph("Phone 1", "Ext 1"));
    pb({205}, carrier, ph("Phone 3", "Ext 3"));
    pb({227}, carrier, f("Branch"));
    pb({370}, carrier, name(0));
    pb({371}, carrier, name(1));
    pb({396}, carrier, f("First Name"));
    pb({397}, carrier, f("Last Name"));
    pb({398}, carrier, init);
    pb({399}, carrier, f("City 2"));
    pb({400}, carrier, f("State 2"));
    pb({401}, carrier, f("Zip 2"));
    pb({441}, carrier, f("EMail"));

    // The adjuster's block, and the same values for the "mt bool" contact.
    const std::vector<Get> adjusterBlock = {addr("Address 2"), cs("City 2", "State 2", "zip 2"), addr("Address 3"),
                                            cs("City 3", "State 3", "zip 3"), ph("Phone 1", "Ext 1"),
                                            ph("Phone 3", "Ext 3"), ph("Phone 8", "Ext 8"), ph("Phone 9", "Ext 9"),
                                            ph("Phone 6", "Ext 6"), ph("Phone 7", "Ext 7")};
    const char* adjuster = "Adjuster = true";
    for (int i = 0; i < 10; ++i) {
        pb({206 + i, 352 + i}, adjuster, adjusterBlock[std::size_t(i)]);
        pb({298 + i}, "mt bool = true", adjusterBlock[std::size_t(i)]);
    }
    pb({216, 347}, adjuster, name(0));
    pb({217, 348}, adjuster, name(1));
    pb({442}, adjuster, f("EMail"));
    pb({457}, adjuster, f("NFIP"));
    const char* mt = "mt bool = true";
    pb({293}, mt, name(0));
    pb({294}, mt, name(1));
    pb({295}, mt, f("First Name"));
    pb({296}, mt, init);
    pb({297}, mt, f("Last Name"));

    const char* adjCompany = "AdjCompany = true";
    pb({218, 364}, adjCompany, addr("Address 2"));
    pb({219, 365}, adjCompany, cs("City 2", "State 2", "zip 2"));
    pb({220, 366}, adjCompany, ph("Phone 1", "Ext 1"));
    pb({221, 367}, adjCompany, ph("Phone 3", "Ext 3"));

    const char* contractor = "Contractor = true";
    pb({232}, contractor, addr("Address 2"));
    pb({233}, contractor, cs("City 2", "State 2", "zip 2"));
    pb({234}, contractor, ph("Phone 1", "Ext 1"));
    pb({235}, contractor, ph("Phone 3", "Ext 3"));
    pb({288}, contractor, f("First Name"));
    pb({289}, contractor, init);
    pb({290}, contractor, f("Last Name"));
    pb({291}, contractor, name(0));
    pb({292}, contractor, name(1));

    const char* mort1 = "(Mortgagee = true) and (MTIndex = -7)";
    pb({237}, mort1, f("Company"));
    pb({310}, mort1, f("Branch"));
    pb({311}, mort1, addr("Address 2"));
    pb({312}, mort1, cs("City 2", "State 2", "zip 2"));
    pb({313}, mort1, ph("Phone 1", "Ext 1"));
    pb({314}, mort1, ph("Phone 3", "Ext 3"));
    pb({385}, mort1, f("City 2"));
    pb({386}, mort1, f("State 2"));
    pb({387}, mort1, f("Zip 2"));
    const char* mort2 = "(Mortgagee = true) and (MTIndex = -8)";
    pb({238}, mort2, f("Company"));
    pb({316}, mort2, f("Branch"));
    pb({317}, mort2, addr("Address 2"));
    pb({318}, mort2, cs("City 2", "State 2", "zip 2"));
    pb({319}, mort2, ph("Phone 1", "Ext 1"));
    pb({320}, mort2, ph("Phone 3", "Ext 3"));
    pb({382}, mort2, f("City 2"));
    pb({383}, mort2, f("State 2"));
    pb({384}, mort2, f("Zip 2"));

    const char* other = "Other = true";
    pb({471}, other, f("Company"));
    pb({472}, other, addr("Address 2"));
    pb({473}, other, f("City 2"));
    pb({474}, other, f("State 2"));
    pb({475}, other, f("Zip 2"));
    pb({476}, other, cs("City 2", "State 2", "Zip 2"));
    pb({477}, other, ph("Phone 1", "Ext 1"));
    pb({478}, other, ph("Phone 3", "Ext 3"));
    pb({479}, other, f("First Name"));
    pb({480}, other, f("Last Name"));
    pb({481}, other, init);
    pb({482}, other, name(0));
    pb({483}, other, name(1));
    pb({484}, other, f("EMail"));

    const std::pair<int, const char*> licences[] = {{321, "Carrier = true"}, {323, "Adjuster = true"},
                                                    {325, "AdjCompany = true"}, {327, "Contractor = true"},
                                                    {329, "agent = true"}, {331, "mt bool = true"}};
    for (const auto& [i, filter] : licences) {
        pb({i}, filter, f("License"));
        pb({i + 1}, filter, f("State Licensed"));
    }

    // Estimate totals by kind 2 / 8 / 9.
    auto est = [&](std::initializer_list<int> k2, std::initializer_list<int> k8, std::initializer_list<int> k9,
                   double Totals::*member) {
        add(k2, [member](db::TTable&, db::TTable* c) { return estimateMoney(c, 2, member); });
        add(k8, [member](db::TTable&, db::TTable* c) { return estimateMoney(c, 8, member); });
        add(k9, [member](db::TTable&, db::TTable* c) { return estimateMoney(c, 9, member); });
    };
    est({140, 198}, {141, 200}, {142, 281}, &Totals::rcv);
    est({180}, {182}, {181}, &Totals::held);
    est({183}, {185}, {184}, &Totals::overLimit);
    est({143}, {144}, {145}, &Totals::claim);
    est({171}, {173}, {172}, &Totals::salvage);
    est({174}, {176}, {175}, &Totals::deductible);
    est({177}, {179}, {178}, &Totals::removal);
    est({340}, {341}, {342}, &Totals::reserve);
    est({376}, {377}, {378}, &Totals::limit);
    est({603}, {604}, {605}, &Totals::enteredDeductible);
    est({169}, {168}, {170}, &Totals::acv);
    add({606}, [](db::TTable&, db::TTable* c) { return estimateMoney(c, 10, &Totals::enteredDeductible); });
    add({392}, [](db::TTable&, db::TTable* c) { return estimateMoney(c, 9, &Totals::rxdDiff); });
    auto estSum = [&](int i, int kind, std::function<double(const Totals&)> v) {
        add({i}, [kind, v](db::TTable&, db::TTable* c) { return estimateSum(c, {kind}, [&](int, const Totals& t) { return v(t); }); });
    };
    estSum(165, 2, [](const Totals& t) { return t.rec + t.non; });
    estSum(167, 8, [](const Totals& t) { return t.rec + t.non; });
    estSum(166, 9, [](const Totals& t) { return t.rec + t.non; });
    estSum(199, 2, [](const Totals& t) { return t.rcv - t.deductible; });
    estSum(201, 8, [](const Totals& t) { return t.rcv - t.deductible; });
    estSum(282, 9, [](const Totals& t) { return t.rcv - t.deductible; });
    add({283}, [](db::TTable&, db::TTable* c) { return estimateSum(c, {9, 2}, [](int, const Totals& t) { return t.rcv - t.deductible; }); });
    add({284}, [](db::TTable&, db::TTable* c) { return estimateSum(c, {9, 2}, [](int, const Totals& t) { return t.rcv; }); });
    add({285}, [](db::TTable&, db::TTable* c) { return estimateSum(c, {9, 2}, [](int, const Totals& t) { return t.deductible; }); });
    estSum(186, 10, [](const Totals& t) { return t.acv; });
    estSum(187, 10, [](const Totals& t) { return t.deductible; });
    estSum(188, 10, [](const Totals& t) { return t.non; });
    estSum(189, 10, [](const Totals& t) { return t.rcv; });
    estSum(343, 10, [](const Totals& t) { return t.reserve; });
    estSum(379, 10, [](const Totals& t) { return t.limit; });
    estSum(146, 10, [](const Totals& t) {
        if (t.limit != 0)
            return t.claim;
        return std::max(0.0, t.acv - t.deductible);
    });
    add({485}, [](db::TTable&, db::TTable* c) {
        return estimateSum(c, {2, 9, 8, 10}, [](int k, const Totals& t) { return k == 10 ? t.acv : t.rcv; });
    });
    add({486}, [](db::TTable&, db::TTable* c) { return estimateSum(c, {2, 9, 8}, [](int, const Totals& t) { return t.rec + t.non; }); });
    add({487}, [](db::TTable&, db::TTable* c) { return estimateSum(c, {2, 9, 8, 10}, [](int, const Totals& t) { return t.acv; }); });
    add({488}, [](db::TTable&, db::TTable* c) { return estimateSum(c, {2, 9, 8, 10}, [](int, const Totals& t) { return t.deductible; }); });
    add({489}, [](db::TTable&, db::TTable* c) { return estimateSum(c, {2, 9, 8, 10}, [](int, const Totals& t) { return t.claim; }); });

    // Invoice.
    add({147, 164}, [](db::TTable& row, db::TTable* c) {
        Invoice inv = openInvoice(c);
        if (!inv.at(recordOffset(row)))
            return money(0);
        db::TField* f = inv.table->FindField(field(&row, "DatabaseField"));
        if (!f)
            return std::string();
        const double v = f->AsFloat();
        return money(v == -999 ? 0 : v);
    });
    add({152}, [](db::TTable&, db::TTable* c) { return invoiceSum(c, {0, 1, 2}, [](Invoice& i) { return i.value("Paid"); }); });
    add({154}, [](db::TTable&, db::TTable* c) {
        return invoiceSum(c, {0, 1}, [](Invoice& i) {
            const double v = i.value("Invoiced");
            return v == -999 ? 0.0 : v;
        });
    });
    add({156}, [](db::TTable&, db::TTable* c) { return invoiceSum(c, {0, 1, 2}, [](Invoice& i) { return i.value("Owed"); }); });
    add({160, 161, 162}, [](db::TTable& row, db::TTable* c) {
        Invoice inv = openInvoice(c);
        if (!inv.at(recordOffset(row)))
            return money(0);
        return money(inv.value("Owed") - inv.value("Paid"));
    });
    add({163}, [](db::TTable&, db::TTable* c) {
        return invoiceSum(c, {0, 1, 2}, [](Invoice& i) { return i.value("Owed") - i.value("Paid"); });
    });
    add({453}, [](db::TTable&, db::TTable* c) { return invoiceDate(c, 0, "Owed Date"); });
    add({454}, [](db::TTable&, db::TTable* c) { return invoiceDate(c, 0, "Paid Date"); });
    add({451}, [](db::TTable&, db::TTable* c) { return invoiceDate(c, 1, "Owed Date"); });
    add({452}, [](db::TTable&, db::TTable* c) { return invoiceDate(c, 1, "Paid Date"); });
    add({455}, [](db::TTable&, db::TTable* c) { return invoiceDate(c, -1, "Owed Date"); });
    add({456}, [](db::TTable&, db::TTable* c) { return invoiceDate(c, -1, "Paid Date"); });

    // Diary.
    add({264}, [](db::TTable&, db::TTable* c) {
        const DiaryWalk w = walkDiary(c);
        return w.stopped ? db::shortDateText(w.due) : std::string();
    });
    add({266}, [](db::TTable&, db::TTable* c) {
        const DiaryWalk w = walkDiary(c);
        return w.stopped ? w.description : std::string();
    });
    add({267}, [](db::TTable&, db::TTable* c) { return std::to_string(walkDiary(c).overdue); });

    // Statement of loss.
    for (int i = 490; i <= 594; ++i)
        add({i}, [i](db::TTable&, db::TTable* c) { return solValue(c, i); });
    return t;
}

const std::map<int, Routine>& computedTable()
{
    static const std::map<int, Routine> table = buildTable();
    return table;
}

std::string formatted(db::TField& f, const std::string& type)
{
    const std::string t = text::upperAscii(text::trimmed(type));
    if (t == "CURRENCY")
        return money(f.AsFloat());
    return f.AsString();   // a memo's text is its whole text
}

}  // namespace

void GetReportClaimFolder(db::TTable* ClaimsTable, std::string& Folder)
{
    Folder.clear();
    if (!ClaimsTable || !ClaimsTable->Active())
        return;
    Folder = GetAliasPath("QJVCLAIMSDB") + "/" + ClaimsTable->FieldByName("ClaimDir").AsString() + "/"
        + ClaimsTable->FieldByName("ClaimSubDir").AsString();
}

bool LocateMergeField(db::TTable& FieldTable, const QString& FieldName)
{
    if (FieldName.startsWith(QLatin1String("TAG"))) {
        bool ok = false;
        const int n = FieldName.mid(3).toInt(&ok);
        return ok && FieldTable.Locate("UniqueIndex", {db::Variant(n)});
    }
    return FieldTable.Locate("FieldCode", {db::Variant(text::fromQString(FieldName))}, db::TLocateOptions{true, false});
}

void GetMergeFieldValue(db::TTable& FieldRow, db::TTable* ClaimsTable, std::string& Text)
{
    switch (FieldRow.FieldByName("FieldKind").AsInteger()) {
    case 0:
    case 3:
    case 5: GetComputedMergeField(FieldRow, ClaimsTable, Text); break;
    case 1: GetMergeRecordField(FieldRow, ClaimsTable, Text); break;
    case 2: GetMergeTableField(FieldRow, ClaimsTable, Text); break;
    default: Text = "error"; break;
    }
}

void GetMergeRecordField(db::TTable& FieldRow, db::TTable* ClaimsTable, std::string& Text)
{
    Text.clear();
    if (!onRow(ClaimsTable))
        return;
    db::TField* f = ClaimsTable->FindField(field(&FieldRow, "DatabaseField"));
    if (f)
        Text = formatted(*f, field(&FieldRow, "DatabaseFieldType"));
}

void GetMergeTableField(db::TTable& FieldRow, db::TTable* ClaimsTable, std::string& Text)
{
    Text.clear();
    std::unique_ptr<db::TTable> t = openClaimTable(ClaimsTable, field(&FieldRow, "Table"), true);
    t->First();
    // Moving past the last row finds no row: the field is absent.
    const int n = recordOffset(FieldRow);
    for (int i = 0; i < n && !t->Eof(); ++i)
        t->Next();
    if (t->Eof())
        return;
    if (db::TField* f = t->FindField(field(&FieldRow, "DatabaseField")))
        Text = formatted(*f, field(&FieldRow, "DatabaseFieldType"));
}

void GetComputedMergeField(db::TTable& FieldRow, db::TTable* ClaimsTable, std::string& Text)
{
    const auto& table = computedTable();
    const auto it = table.find(FieldRow.FieldByName("UniqueIndex").AsInteger());
    Text = it == table.end() ? std::string("error") : it->second(FieldRow, ClaimsTable);
}

void GetMergeInsuredName(db::TTable* ClaimsTable, int Which, int Style, std::string& Text)
{
    static const char* const names[4][3] = {
        {"Primary Ins First Name", "Primary Ins Initial", "Primary Ins Last Name"},
        {"Secondary Ins First Name", "Secondary Ins Initial", "Secondary Ins Last Name"},
        {"Other Ins First Name", "Other Ins Initial", "Other Ins Last Name"},
        {"Claimant_First_Name", "Claimant_Initial", "Claimant_Last_Name"}};
    Text.clear();
    if (Which < 1 || Which > 4)
        return;
    const auto& n = names[Which - 1];
    Text = personName(ClaimsTable, n[0], n[1], n[2], Style);
}

std::vector<int> ComputedMergeIndexes()
{
    std::vector<int> out;
    for (const auto& [i, r] : computedTable())
        out.push_back(i);
    return out;
}

void BeginMergeRun() { g_reportedReadFailure = false; }
