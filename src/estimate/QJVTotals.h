// The estimate totals model: the line items of one estimate added up per area, per group, per
// estimate, and per trade and subtrade. Every estimate figure the prints show is read from here.
//
// A totals value is split into labour, material and equipment. A component code selects the
// split: 0 the sum (labour + material + equipment, added in that order), 1 labour, 2 material,
// 3 equipment; any other code reads as 0 and writes nothing. Depreciation is non-recoverable +
// recoverable; ACV is RCV - depreciation. UI thread only.
#pragma once

#include "estimate/TotalsStore.h"

#include <array>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace estimate {

// A broken area tree (a parent index that names no node).
class TotalsError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One set of totals: 17 doubles (RCV, NON and REC of material, labour and equipment, then
// Payment, Salvage, Hours, the four sales-tax sums and the RXD price difference).
class TQJVBaseTotals {
public:
    void Clear();
    void Add(const TQJVBaseTotals& Other);

    double GetRCV(std::uint8_t Component) const;
    double GetNonRecoverable(std::uint8_t Component) const;
    double GetRecoverable(std::uint8_t Component) const;
    double GetDepreciation(std::uint8_t Component) const;
    double GetACV(std::uint8_t Component) const;

    // Component 0 stores Value as material and zeroes labour and equipment.
    void SetRCV(std::uint8_t Component, double Value);
    void SetNonRecoverable(std::uint8_t Component, double Value);
    void SetRecoverable(std::uint8_t Component, double Value);

    double GetRXDDiff() const { return m_rxdDiff; }
    void SetRXDDiff(double Value) { m_rxdDiff = Value; }

    double Payment = 0;
    double Salvage = 0;
    double Hours = 0;
    double STAmount = 0;
    double STRDep = 0;
    double STNRDep = 0;
    double STACV = 0;

private:
    // Indexed by component - 1: labour, material, equipment.
    using Split = std::array<double, 3>;
    static double get(const Split& split, std::uint8_t Component);
    static void set(Split& split, std::uint8_t Component, double Value);

    Split m_rcv{};
    Split m_non{};
    Split m_rec{};
    double m_rxdDiff = 0;
};

// Totals with a 25 x 25 grid of totals per trade and subtrade (0..24 each). A cell exists only
// once a line uses it. The own values are the totals of all lines, those in no cell included.
class TQJVTotals : public TQJVBaseTotals {
public:
    static constexpr int kGridSize = 25;

    TQJVTotals() = default;
    virtual ~TQJVTotals();
    TQJVTotals(const TQJVTotals&) = delete;
    TQJVTotals& operator=(const TQJVTotals&) = delete;

    // Frees every cell and zeroes the own values; the highest indices stay as they were.
    void Clear();
    using TQJVBaseTotals::Add;
    // Adds Other's own values and each of its cells into the matching own cell.
    void Add(const TQJVTotals& Other);

    // Adds one line item: its normal fields, or its mold fields (no payment, salvage, hours
    // or RXD difference). A trade or subtrade outside 0..24 shows the limit message; the
    // line then counts in the own values only.
    void AddRepair(const RepairRecord& Repair);
    void AddMoldRepair(const RepairRecord& Repair);

    // One cell; 0 when Trade or Subtrade lies outside 0..24 or the cell is not in use.
    double GetCellRCV(std::uint8_t Component, int Trade, int Subtrade) const;
    double GetCellDepreciation(std::uint8_t Component, int Trade, int Subtrade) const;
    double GetCellNonRecoverable(std::uint8_t Component, int Trade, int Subtrade) const;
    double GetCellRecoverable(std::uint8_t Component, int Trade, int Subtrade) const;
    double GetCellACV(std::uint8_t Component, int Trade, int Subtrade) const;

    // The sum over the used cells of subtrades 0..24 of Trade; 0 when Trade lies outside 0..24.
    double GetTradeRCV(std::uint8_t Component, int Trade) const;
    double GetTradeDepreciation(std::uint8_t Component, int Trade) const;
    double GetTradeNonRecoverable(std::uint8_t Component, int Trade) const;
    double GetTradeRecoverable(std::uint8_t Component, int Trade) const;
    double GetTradeACV(std::uint8_t Component, int Trade) const;

    // The cell, or nullptr when it is not in use or lies outside the grid.
    const TQJVBaseTotals* Cell(int Trade, int Subtrade) const;
    // -1 while no cell has been used.
    int HighestTrade() const { return m_highestTrade; }
    int HighestSubtrade() const { return m_highestSubtrade; }

private:
    TQJVBaseTotals& useCell(int Trade, int Subtrade);
    void addLine(const TQJVBaseTotals& Line, const RepairRecord& Repair);
    template <class Getter>
    double tradeSum(int Trade, Getter get) const;

    std::array<std::unique_ptr<TQJVBaseTotals>, kGridSize * kGridSize> m_cells;
    int m_highestTrade = -1;
    int m_highestSubtrade = -1;
};

// TotalsMode: 0 the lines' normal fields, 1 their mold fields; 2 (estimates only) the non-mold
// remainder, which adds and writes nothing here.
enum : std::uint8_t { kTotalsNormal = 0, kTotalsMold = 1, kTotalsNonMold = 2 };

// The totals of one area, group (AreaKind 1), roof (2) or elevation (3).
class TQJVAreaTotals : public TQJVTotals {
public:
    TQJVAreaTotals(std::int32_t AreaID, std::int32_t AreaKind, std::uint8_t Mode);

    // Replaces the totals by the area's lines from Store (normal or mold fields by Mode; other
    // modes add nothing). Returns true. A failure while reading leaves the totals empty and
    // throws: the area is never counted with part of its lines.
    bool LoadRepairs(TotalsStore& Store);

    std::int32_t AreaID;
    std::int32_t AreaKind;
    std::uint8_t Mode;
};

// The totals of one estimate with the ordered tree of its area totals. Tree nodes are
// addressed by a 1-based index in depth-first pre-order; top-level nodes have level 1.
class TQJVEstimate : public TQJVTotals {
public:
    // Builds the totals of the store's estimate row (mode 0 normal, 1 mold, 2 non-mold) and
    // writes them back (mode 0 the estimate row, mode 1 the mold sub-estimate row). A closed
    // estimate table gives an empty object that has written nothing. Any failure throws; a
    // failure while an area is added or totalled is first shown with the area's id and
    // description. The store must outlive the object.
    explicit TQJVEstimate(TotalsStore& Store);
    TQJVEstimate(TotalsStore& Store, std::uint8_t Mode);
    ~TQJVEstimate() override;

    // Empties the tree, reloads the areas and lines of the folder and recalculates.
    void LoadAreas(const std::string& DatabaseName);
    // Rolls the tree up into the estimate's totals and writes them back as the mode says.
    void Recalculate();
    // The first node in index order with that area id, or nullptr.
    TQJVAreaTotals* FindArea(std::int32_t AreaID) const;

    // The estimate row's totals fields as the write-back stores them.
    EstimateRowTotals RowTotals() const;

    // The tree. Index runs 1..AreaCount().
    int AreaCount() const { return int(m_nodes.size()); }
    TQJVAreaTotals* Area(int Index) const;
    int AreaLevel(int Index) const;
    const std::string& AreaText(int Index) const;
    // Appends Totals as the last child of node ParentIndex (0: top level) and returns its
    // index. Throws TotalsError when ParentIndex names no node.
    int AddArea(int ParentIndex, std::unique_ptr<TQJVAreaTotals> Totals, std::string Text);
    void ClearAreas();

    std::string Description;
    std::int32_t UniqueTransaction = 0;
    std::int32_t EstimateType = 0;
    std::uint8_t Mode = kTotalsNormal;

private:
    struct Node {
        std::unique_ptr<TQJVAreaTotals> totals;
        std::string text;
        int level = 1;
    };
    void build();
    void rollUpGroup(int Index);

    TotalsStore* m_store = nullptr;
    bool m_hasRow = false;
    std::vector<Node> m_nodes;
};

// A whole estimate paired with its mold part, for the non-mold print. Owns neither.
class TQJVNonMoldTotals {
public:
    TQJVNonMoldTotals(TQJVEstimate* Estimate, TQJVEstimate* MoldEstimate)
        : Estimate(Estimate), MoldEstimate(MoldEstimate) {}

    TQJVEstimate* Estimate;
    TQJVEstimate* MoldEstimate;
};

// The totals of the estimate being printed, or nullptr. The estimate prints make it when an
// item begins and free it when the item ends.
extern TQJVEstimate* EstimateTotals;

extern const std::array<const char*, 30> DiaryEventNames;

}  // namespace estimate
