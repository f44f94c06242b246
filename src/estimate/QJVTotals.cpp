#include "estimate/QJVTotals.h"

#include "datastore/Misc_Funcs.h"
#include "platform/ui/Dialogs.h"

#include <utility>

namespace estimate {

TQJVEstimate* EstimateTotals = nullptr;

const std::array<const char*, 30> DiaryEventNames = {
    "Claim Created",
    "Building Estimate Created",
    "APS Estimate Created",
    "Contents Estimate Created",
    "ALE Estimate Created",
    "Claim Closed",
    "Building Supplement Created",
    "APS Supplement Created",
    "Contents Supplement Created",
    "ALE Supplement Created",
    "Building Estimate Locked",
    "APS Estimate Locked",
    "Contents Estimate Locked",
    "ALE Estimate Locked",
    "Building Estimate Closed",
    "APS Estimate Closed",
    "Contents Estimate Closed",
    "ALE Estimate Closed",
    "Building Supplement Locked",
    "APS Supplement Locked",
    "Contents Supplement Locked",
    "Building Supplement Closed",
    "APS Supplement Closed",
    "Contents Supplement Closed",
    "Building Area First Created",
    "Contents Area First Created",
    "APS Area First Created",
    "Building First Repair Created",
    "Contents First Repair Created",
    "APS First Repair Create",
};

namespace {

constexpr std::uint8_t kLabour = 1;
constexpr std::uint8_t kMaterial = 2;
constexpr std::uint8_t kEquipment = 3;

// Above this many lines in the claim's repairs table a build shows the wait panel.
constexpr std::int64_t kWaitPanelLines = 250;

bool inGrid(int index)
{
    return index >= 0 && index < TQJVTotals::kGridSize;
}

// Closes the wait panel on every way out of a build.
class WaitPanelGuard {
public:
    explicit WaitPanelGuard(TotalsStore& store) : m_store(store) {}
    ~WaitPanelGuard()
    {
        if (m_shown)
            m_store.CloseWaitPanel();
    }
    WaitPanelGuard(const WaitPanelGuard&) = delete;
    WaitPanelGuard& operator=(const WaitPanelGuard&) = delete;

    void show(const std::string& caption)
    {
        m_store.ShowWaitPanel(caption, "Please Wait");
        m_shown = true;
    }

private:
    TotalsStore& m_store;
    bool m_shown = false;
};

std::int32_t areaKindOf(const AreaRecord& row)
{
    // A roof stays a roof even when its group flag is set too.
    if (row.IsRoof)
        return row.IsElevation ? 3 : 2;
    return row.IsGroup ? 1 : 0;
}

}  // namespace

// ---- TQJVBaseTotals ----

double TQJVBaseTotals::get(const Split& split, std::uint8_t Component)
{
    switch (Component) {
    case 0:
        return split[kLabour - 1] + split[kMaterial - 1] + split[kEquipment - 1];
    case kLabour:
    case kMaterial:
    case kEquipment:
        return split[Component - 1];
    default:
        return 0;
    }
}

void TQJVBaseTotals::set(Split& split, std::uint8_t Component, double Value)
{
    switch (Component) {
    case 0:
        split[kMaterial - 1] = Value;
        split[kLabour - 1] = 0;
        split[kEquipment - 1] = 0;
        break;
    case kLabour:
    case kMaterial:
    case kEquipment:
        split[Component - 1] = Value;
        break;
    default:
        break;
    }
}

void TQJVBaseTotals::Clear()
{
    *this = TQJVBaseTotals();
}

void TQJVBaseTotals::Add(const TQJVBaseTotals& Other)
{
    for (int i = 0; i < 3; ++i) {
        m_rcv[i] += Other.m_rcv[i];
        m_non[i] += Other.m_non[i];
        m_rec[i] += Other.m_rec[i];
    }
    Payment += Other.Payment;
    Salvage += Other.Salvage;
    Hours += Other.Hours;
    STAmount += Other.STAmount;
    STRDep += Other.STRDep;
    STNRDep += Other.STNRDep;
    STACV += Other.STACV;
    m_rxdDiff += Other.m_rxdDiff;
}

double TQJVBaseTotals::GetRCV(std::uint8_t Component) const { return get(m_rcv, Component); }
double TQJVBaseTotals::GetNonRecoverable(std::uint8_t Component) const { return get(m_non, Component); }
double TQJVBaseTotals::GetRecoverable(std::uint8_t Component) const { return get(m_rec, Component); }

double TQJVBaseTotals::GetDepreciation(std::uint8_t Component) const
{
    return GetNonRecoverable(Component) + GetRecoverable(Component);
}

double TQJVBaseTotals::GetACV(std::uint8_t Component) const
{
    return GetRCV(Component) - GetDepreciation(Component);
}

void TQJVBaseTotals::SetRCV(std::uint8_t Component, double Value) { set(m_rcv, Component, Value); }
void TQJVBaseTotals::SetNonRecoverable(std::uint8_t Component, double Value) { set(m_non, Component, Value); }
void TQJVBaseTotals::SetRecoverable(std::uint8_t Component, double Value) { set(m_rec, Component, Value); }

// ---- TQJVTotals ----

TQJVTotals::~TQJVTotals() = default;

void TQJVTotals::Clear()
{
    for (auto& cell : m_cells)
        cell.reset();
    TQJVBaseTotals::Clear();
}

TQJVBaseTotals& TQJVTotals::useCell(int Trade, int Subtrade)
{
    auto& cell = m_cells[Trade * kGridSize + Subtrade];
    if (!cell) {
        cell = std::make_unique<TQJVBaseTotals>();
        if (Trade > m_highestTrade)
            m_highestTrade = Trade;
        if (Subtrade > m_highestSubtrade)
            m_highestSubtrade = Subtrade;
    }
    return *cell;
}

const TQJVBaseTotals* TQJVTotals::Cell(int Trade, int Subtrade) const
{
    if (!inGrid(Trade) || !inGrid(Subtrade))
        return nullptr;
    return m_cells[Trade * kGridSize + Subtrade].get();
}

void TQJVTotals::Add(const TQJVTotals& Other)
{
    TQJVBaseTotals::Add(Other);
    for (int trade = 0; trade <= Other.m_highestTrade; ++trade) {
        for (int subtrade = 0; subtrade <= Other.m_highestSubtrade; ++subtrade) {
            if (const TQJVBaseTotals* cell = Other.Cell(trade, subtrade))
                useCell(trade, subtrade).Add(*cell);
        }
    }
}

void TQJVTotals::addLine(const TQJVBaseTotals& Line, const RepairRecord& Repair)
{
    TQJVBaseTotals::Add(Line);
    if (!inGrid(Repair.Trade) || !inGrid(Repair.Subtrade)) {
        ui::showError("Trade/Subtrade Limit Exceeded in Line Item.\r" + Repair.name +
                      "\rFix Trade/Subtrade Values in Item Override Screen"
                      "\ror Call QUELDA Tech Support.");
        return;
    }
    useCell(Repair.Trade, Repair.Subtrade).Add(Line);
}

void TQJVTotals::AddRepair(const RepairRecord& Repair)
{
    TQJVBaseTotals line;
    line.SetRCV(kMaterial, Repair.MAT_RCV);
    line.SetRCV(kLabour, Repair.LAB_RCV);
    line.SetRCV(kEquipment, Repair.Equip_RCV);
    if (Repair.Recoverable) {
        line.SetRecoverable(kMaterial, Repair.MAT_DEP);
        line.SetRecoverable(kLabour, Repair.LAB_DEP);
        line.SetRecoverable(kEquipment, Repair.Equip_DEP);
    } else {
        line.SetNonRecoverable(kMaterial, Repair.MAT_DEP);
        line.SetNonRecoverable(kLabour, Repair.LAB_DEP);
        line.SetNonRecoverable(kEquipment, Repair.Equip_DEP);
    }
    line.Payment = Repair.Payment;
    line.Salvage = Repair.Salvage;
    line.Hours = Repair.Hours;
    line.STAmount = Repair.STAmount;
    line.STRDep = Repair.STRDep;
    line.STNRDep = Repair.STNRDep;
    line.STACV = Repair.STACV;
    if (Repair.isRXD)
        line.SetRXDDiff(RoundDecimal(Repair.Quantity * Repair.MSRP -
                                         Repair.Quantity * Repair.UCMaterial,
                                     2));
    addLine(line, Repair);
}

void TQJVTotals::AddMoldRepair(const RepairRecord& Repair)
{
    TQJVBaseTotals line;
    line.SetRCV(kMaterial, Repair.mMAT_RCV);
    line.SetRCV(kLabour, Repair.mLAB_RCV);
    line.SetRCV(kEquipment, Repair.mEquip_RCV);
    if (Repair.Recoverable) {
        line.SetRecoverable(kMaterial, Repair.mMAT_DEP);
        line.SetRecoverable(kLabour, Repair.mLAB_DEP);
        line.SetRecoverable(kEquipment, Repair.mEquip_DEP);
    } else {
        line.SetNonRecoverable(kMaterial, Repair.mMAT_DEP);
        line.SetNonRecoverable(kLabour, Repair.mLAB_DEP);
        line.SetNonRecoverable(kEquipment, Repair.mEquip_DEP);
    }
    line.STAmount = Repair.mSTAmount;
    line.STRDep = Repair.mSTRDep;
    line.STNRDep = Repair.mSTNRDep;
    line.STACV = Repair.mSTACV;
    addLine(line, Repair);
}

double TQJVTotals::GetCellRCV(std::uint8_t Component, int Trade, int Subtrade) const
{
    const TQJVBaseTotals* cell = Cell(Trade, Subtrade);
    return cell ? cell->GetRCV(Component) : 0;
}

double TQJVTotals::GetCellDepreciation(std::uint8_t Component, int Trade, int Subtrade) const
{
    const TQJVBaseTotals* cell = Cell(Trade, Subtrade);
    return cell ? cell->GetDepreciation(Component) : 0;
}

double TQJVTotals::GetCellNonRecoverable(std::uint8_t Component, int Trade, int Subtrade) const
{
    const TQJVBaseTotals* cell = Cell(Trade, Subtrade);
    return cell ? cell->GetNonRecoverable(Component) : 0;
}

double TQJVTotals::GetCellRecoverable(std::uint8_t Component, int Trade, int Subtrade) const
{
    const TQJVBaseTotals* cell = Cell(Trade, Subtrade);
    return cell ? cell->GetRecoverable(Component) : 0;
}

double TQJVTotals::GetCellACV(std::uint8_t Component, int Trade, int Subtrade) const
{
    const TQJVBaseTotals* cell = Cell(Trade, Subtrade);
    return cell ? cell->GetACV(Component) : 0;
}

template <class Getter>
double TQJVTotals::tradeSum(int Trade, Getter get) const
{
    double sum = 0;
    if (!inGrid(Trade))
        return sum;
    for (int subtrade = 0; subtrade < kGridSize; ++subtrade) {
        if (const TQJVBaseTotals* cell = Cell(Trade, subtrade))
            sum += get(*cell);
    }
    return sum;
}

double TQJVTotals::GetTradeRCV(std::uint8_t Component, int Trade) const
{
    return tradeSum(Trade, [&](const TQJVBaseTotals& c) { return c.GetRCV(Component); });
}

double TQJVTotals::GetTradeDepreciation(std::uint8_t Component, int Trade) const
{
    return tradeSum(Trade, [&](const TQJVBaseTotals& c) { return c.GetDepreciation(Component); });
}

double TQJVTotals::GetTradeNonRecoverable(std::uint8_t Component, int Trade) const
{
    return tradeSum(Trade, [&](const TQJVBaseTotals& c) { return c.GetNonRecoverable(Component); });
}

double TQJVTotals::GetTradeRecoverable(std::uint8_t Component, int Trade) const
{
    return tradeSum(Trade, [&](const TQJVBaseTotals& c) { return c.GetRecoverable(Component); });
}

double TQJVTotals::GetTradeACV(std::uint8_t Component, int Trade) const
{
    return tradeSum(Trade, [&](const TQJVBaseTotals& c) { return c.GetACV(Component); });
}

// ---- TQJVAreaTotals ----

TQJVAreaTotals::TQJVAreaTotals(std::int32_t AreaID, std::int32_t AreaKind, std::uint8_t Mode)
    : AreaID(AreaID), AreaKind(AreaKind), Mode(Mode)
{
}

bool TQJVAreaTotals::LoadRepairs(TotalsStore& Store)
{
    Clear();
    if (Mode != kTotalsNormal && Mode != kTotalsMold)
        return true;
    try {
        Store.ForEachRepair(AreaID, [&](const RepairRecord& repair) {
            if (Mode == kTotalsNormal)
                AddRepair(repair);
            else
                AddMoldRepair(repair);
        });
    } catch (...) {
        // Half an area's lines must never pass for its total.
        Clear();
        throw;
    }
    return true;
}

// ---- TQJVEstimate ----

TQJVEstimate::TQJVEstimate(TotalsStore& Store) : TQJVEstimate(Store, kTotalsNormal) {}

TQJVEstimate::TQJVEstimate(TotalsStore& Store, std::uint8_t Mode) : Mode(Mode), m_store(&Store)
{
    build();
}

TQJVEstimate::~TQJVEstimate() = default;

void TQJVEstimate::build()
{
    EstimateRowKey row;
    if (!m_store->EstimateRow(row))
        return;
    UniqueTransaction = row.UniqueTransaction;
    EstimateType = row.EstimateType;
    Description = row.Description;
    m_hasRow = true;
    LoadAreas(row.DatabaseName);
}

void TQJVEstimate::ClearAreas()
{
    m_nodes.clear();
}

TQJVAreaTotals* TQJVEstimate::Area(int Index) const
{
    if (Index < 1 || Index > AreaCount())
        return nullptr;
    return m_nodes[Index - 1].totals.get();
}

int TQJVEstimate::AreaLevel(int Index) const
{
    if (Index < 1 || Index > AreaCount())
        return 0;
    return m_nodes[Index - 1].level;
}

const std::string& TQJVEstimate::AreaText(int Index) const
{
    static const std::string none;
    if (Index < 1 || Index > AreaCount())
        return none;
    return m_nodes[Index - 1].text;
}

int TQJVEstimate::AddArea(int ParentIndex, std::unique_ptr<TQJVAreaTotals> Totals, std::string Text)
{
    if (ParentIndex == 0) {
        m_nodes.push_back(Node{std::move(Totals), std::move(Text), 1});
        return AreaCount();
    }
    if (ParentIndex < 0 || ParentIndex > AreaCount())
        throw TotalsError("Area parent " + std::to_string(ParentIndex) + " is not in the area tree");
    // The last child goes after the parent's last descendant.
    const int parentLevel = m_nodes[ParentIndex - 1].level;
    std::size_t pos = std::size_t(ParentIndex);
    while (pos < m_nodes.size() && m_nodes[pos].level > parentLevel)
        ++pos;
    m_nodes.insert(m_nodes.begin() + std::ptrdiff_t(pos),
                   Node{std::move(Totals), std::move(Text), parentLevel + 1});
    return int(pos) + 1;
}

TQJVAreaTotals* TQJVEstimate::FindArea(std::int32_t AreaID) const
{
    for (const Node& node : m_nodes) {
        if (node.totals->AreaID == AreaID)
            return node.totals.get();
    }
    return nullptr;
}

void TQJVEstimate::LoadAreas(const std::string& DatabaseName)
{
    ClearAreas();
    TQJVTotals::Clear();

    TotalsStore& store = *m_store;
    WaitPanelGuard wait(store);
    store.BeginLoad(DatabaseName);
    try {
        const bool hasRepairs = store.HasRepairs();
        if (store.RepairCount() > kWaitPanelLines)
            wait.show((Mode == kTotalsMold ? "Building Mold Estimate Totaller for "
                                           : "Building Estimate Totaller for ") +
                      Description);
        store.ForEachArea([&](const AreaRecord& row) {
            if (row.EstimateID != UniqueTransaction)
                return;
            try {
                const std::int32_t kind = areaKindOf(row);
                auto totals = std::make_unique<TQJVAreaTotals>(row.UniqueTransaction, kind, Mode);
                TQJVAreaTotals& area = *totals;
                AddArea(row.ParentID, std::move(totals), row.Description);
                // A group's own lines are never read: its totals are its children's.
                if (kind != 1 && hasRepairs)
                    area.LoadRepairs(store);
            } catch (const std::exception& e) {
                ui::showWarning(std::string(e.what()) + "\r\nAreaID = " +
                                std::to_string(row.UniqueTransaction) +
                                "\r\nDescription = " + row.Description);
                throw;
            }
        });
    } catch (...) {
        store.EndLoad(true);
        throw;
    }
    store.EndLoad(false);
    Recalculate();
}

void TQJVEstimate::rollUpGroup(int Index)
{
    TQJVAreaTotals& group = *m_nodes[Index - 1].totals;
    const int level = m_nodes[Index - 1].level;
    for (int child = Index + 1; child <= AreaCount() && m_nodes[child - 1].level > level; ++child) {
        if (m_nodes[child - 1].level != level + 1)
            continue;
        TQJVAreaTotals& totals = *m_nodes[child - 1].totals;
        if (totals.AreaKind == 1) {
            totals.Clear();
            rollUpGroup(child);
        }
        group.Add(totals);
    }
}

void TQJVEstimate::Recalculate()
{
    TQJVTotals::Clear();
    for (int index = 1; index <= AreaCount(); ++index) {
        if (m_nodes[index - 1].level != 1)
            continue;
        TQJVAreaTotals& totals = *m_nodes[index - 1].totals;
        if (totals.AreaKind == 1) {
            totals.Clear();
            rollUpGroup(index);
        }
        Add(totals);
    }

    // Over a closed table there is no row to write into.
    if (!m_hasRow)
        return;
    if (Mode == kTotalsNormal)
        m_store->WriteEstimateRow(RowTotals());
    else if (Mode == kTotalsMold)
        m_store->WriteMoldRow(UniqueTransaction, RowTotals());
}

EstimateRowTotals TQJVEstimate::RowTotals() const
{
    EstimateRowTotals t;
    t.RCV = GetRCV(0);
    t.Mat_RCV = GetRCV(kMaterial);
    t.Lab_RCV = GetRCV(kLabour);
    t.Equip_RCV = GetRCV(kEquipment);
    t.Recoverable = GetRecoverable(0);
    t.Mat_REC = GetRecoverable(kMaterial);
    t.Lab_REC = GetRecoverable(kLabour);
    t.Equip_REC = GetRecoverable(kEquipment);
    t.NonRecoverable = GetNonRecoverable(0);
    t.Mat_NON = GetNonRecoverable(kMaterial);
    t.Lab_NON = GetNonRecoverable(kLabour);
    t.Equip_NON = GetNonRecoverable(kEquipment);
    t.ACV = GetACV(0);
    t.Mat_ACV = GetACV(kMaterial);
    t.Lab_ACV = GetACV(kLabour);
    t.Equip_ACV = GetACV(kEquipment);
    t.Payment = Payment;
    t.Salvage = Salvage;
    t.STAmount = STAmount;
    t.STRDep = STRDep;
    t.STNRDep = STNRDep;
    t.STACV = STACV;
    t.Hours = Hours;
    t.RXDDiff = GetRXDDiff();
    return t;
}

}  // namespace estimate
