// The valuation engine's components, add-ons and built-ins, totals, depreciation, trade
// breakdown and their texts.
#include "estimate/VCostForm1.h"

#include "datastore/Misc_Funcs.h"
#include "estimate/VCostForm1_p.h"

#include <stdexcept>

namespace estimate {

using vcost::Divide;
using vcost::Flag;
using vcost::Guarded;
using vcost::Int;
using vcost::Num;
using vcost::Text;

namespace {

// Kinds of the extra components that follow the table's components in position order. kExtraNone
// marks a position past the extras present; ExtraAmount gives it 0 and the name and text switches
// give it nothing.
enum : int { kExtraNone = -1, kExtraFoundation = 0, kExtraSlab = 1, kExtraAdjustment = 2 };

// The share of the components a basement or crawl space foundation takes out.
constexpr double kFoundationShare = 0.037;

}  // namespace

// --- Components ---------------------------------------------------------------------------

void TVCostForm1::StructValueTableByPos(int Pos)
{
    // Positions are 1-based within the valuation's range of the structure value table, e.g.
    // position 3 moves two rows past the first. The range is left set, so reads of the current row
    // stay within this valuation.
    Guarded("StructValueTableByPos", [&] {
        RangeOnValuation(m_struValu);
        m_struValu.First();
        if (Pos > 1)
            m_struValu.MoveBy(Pos - 1);
    });
}

// Looks a component up by its ComponentIndex key, not by position. The range is cancelled first so
// FindKey searches the whole table. The not-found error is thrown outside this method's guard;
// guarded callers report it under their own name.
void TVCostForm1::SeekStructValueTable(int Index)
{
    Guarded("SeekStructValueTable", [&] { CheckAssigned(&m_struValu); });
    m_struValu.CancelRange();
    if (!m_struValu.FindKey({db::Variant(m_databaseKey), db::Variant(Index)}))
        throw std::runtime_error(std::to_string(m_databaseKey) + " " + std::to_string(Index)
                                 + " not found in Structure Value Table");
}

// Counts the valuation's rows, then cancels the range, so the table is left unranged; position
// reads set the range again through StructValueTableByPos.
int TVCostForm1::GetBaseComponentCount()
{
    return Guarded("GetBuildingSlabDeduct", [&] {
        RangeOnValuation(m_struValu);
        const int n = m_struValu.RecordCount();
        m_struValu.CancelRange();
        return n;
    });
}

// Each extra whose condition holds adds one position, with each bool counting as 0 or 1. Example:
// 8 table components with the basement subtraction and outside-metro adjustment on but no slab
// deduction give 10 positions.
int TVCostForm1::GetComponentCount()
{
    return Guarded("GetComponentCount", [&] {
        return GetBaseComponentCount() + int(GetSubtractBasementCost()) + int(GetBuildingSlabDeduct())
               + int(GetBuildingOutsideMetro());
    });
}

// The extras present are packed in the fixed order foundation, slab, adjustment, so the first one
// present takes the first extra position. Example: with 8 table components and only slab and
// adjustment, position 9 is slab, 10 is adjustment, 11 is kExtraNone and 12 throws; so do
// positions at or below 8.
int TVCostForm1::ExtraFromPos(int Pos)
{
    return Guarded("ExtraFromPos", [&] {
        const int d = Pos - GetBaseComponentCount();
        if (d < 1 || d > 3)
            throw std::out_of_range("Index out of range in TVCostForm1.ExtraFromPos");
        int present[3];
        int count = 0;
        if (GetSubtractBasementCost())
            present[count++] = kExtraFoundation;
        if (GetBuildingSlabDeduct())
            present[count++] = kExtraSlab;
        if (GetBuildingOutsideMetro())
            present[count++] = kExtraAdjustment;
        return d <= count ? present[d - 1] : int(kExtraNone);
    });
}

double TVCostForm1::ExtraAmount(int Kind)
{
    switch (Kind) {
    case kExtraFoundation:
        return -kFoundationShare * GetBaseComponentsTotal();
    case kExtraSlab:
        return -(1 - GetSlabSqFtRatio()) * GetBaseComponentsTotal();
    case kExtraAdjustment:
        return -(1 - GetOutsideMetroRatio()) * GetBaseComponentsTotal();
    default:
        return 0;
    }
}

// A kExtraNone position leaves Name as the caller passed it.
void TVCostForm1::GetComponentNameByPos(int Pos, std::string &Name)
{
    Guarded("GetComponentNameByPos", [&] {
        if (Pos <= GetBaseComponentCount()) {
            StructValueTableByPos(Pos);
            Name = Text(m_struValu, "ComponentName");
            return;
        }
        switch (ExtraFromPos(Pos)) {
        case kExtraFoundation: Name = "Foundation"; break;
        case kExtraSlab: Name = "Slab"; break;
        case kExtraAdjustment: Name = "Adjustment"; break;
        default: break;
        }
    });
}

void TVCostForm1::GetComponentNameByIndex(int Index, std::string &Name)
{
    Guarded("GetComponentNameByIndex", [&] {
        SeekStructValueTable(Index);
        Name = Text(m_struValu, "ComponentName");
    });
}

// Returns a pointer into ComponentTextBuffer that stays valid only until the next call overwrites
// it. Any failure, an out-of-range position included, gives "Error" instead of a throw. The memo
// bytes are copied with their length, so a zero byte does not cut the text short.
const char *TVCostForm1::GetComponentTextByPos(int Pos)
{
    try {
        std::string text;
        if (Pos <= GetBaseComponentCount()) {
            StructValueTableByPos(Pos);
            const QByteArray memo = m_struValu.FieldByName("ComponentText").AsBytes();
            text.assign(memo.constData(), std::size_t(memo.size()));
        } else {
            switch (ExtraFromPos(Pos)) {
            case kExtraFoundation:
                text = "Deduct 3.7% of total component value for foundation related construction items.";
                break;
            case kExtraSlab:
                // The percentages shown come from the strategy row's percent fields, not from the
                // ratios ExtraAmount applies.
                text = "Deduct " + FormatFixed(Num(Strategy(), "AreaOnSlabDecPct"), 4, 1)
                       + "% for area of building on slab.";
                break;
            case kExtraAdjustment:
                text = "Deduct " + FormatFixed(Num(Strategy(), "OutOfMetroDecPct"), 4, 1)
                       + "% for building outside metropolitan area.";
                break;
            default:
                break;
            }
        }
        ComponentTextBuffer = std::move(text);
    } catch (...) {
        ComponentTextBuffer = "Error";
    }
    return ComponentTextBuffer.c_str();
}

// UseOverride swaps in OverrideCost for the computed ComponentCost. The value comes back
// unrounded; GetComponentCostByPos and GetBaseComponentsTotal round it to cents.
double TVCostForm1::GetComponentCostByIndex(int Index)
{
    return Guarded("GetComponentCostByIndex", [&] {
        SeekStructValueTable(Index);
        return Flag(m_struValu, "UseOverride") ? Num(m_struValu, "OverrideCost") : Num(m_struValu, "ComponentCost");
    });
}

bool TVCostForm1::GetComponentCostIsOverrideByIndex(int Index)
{
    return Guarded("GetComponentCostIsOverrideByIndex", [&] {
        SeekStructValueTable(Index);
        return Flag(m_struValu, "UseOverride");
    });
}

bool TVCostForm1::GetComponentCostIsOverrideByPos(int Pos)
{
    return Guarded("GetComponentCostIsOverrideByIndex", [&] {
        StructValueTableByPos(Pos);
        return Flag(m_struValu, "UseOverride");
    });
}

double TVCostForm1::GetComponentAdjFactorByPos(int Pos)
{
    return Guarded("GetComponentAdjFactorByPos", [&] {
        StructValueTableByPos(Pos);
        return Num(m_struValu, "BaseAdjustment");
    });
}

// Table positions are mapped to their ComponentIndex and looked up again by key, which cancels the
// range this method just set. Both kinds of position are rounded to cents.
double TVCostForm1::GetComponentCostByPos(int Pos)
{
    return Guarded("GetComponentCostByPos", [&] {
        double v = 0;
        if (Pos <= GetBaseComponentCount()) {
            StructValueTableByPos(Pos);
            v = GetComponentCostByIndex(Int(m_struValu, "ComponentIndex"));
        } else {
            v = ExtraAmount(ExtraFromPos(Pos));
        }
        return RoundDecimal(v, 2);
    });
}

void TVCostForm1::GetComponentCostTextByPos(int Pos, std::string &Text)
{
    Text = CurrencyText(GetComponentCostByPos(Pos), 18);
    // Keeps the figures of positive and negative amounts in one column.
    if (Text.empty() || Text.back() != ')')
        Text += ' ';
}

// Sums only the table's rows, each rounded to cents first, so the total equals the sum of the
// printed figures; this is the base the extras are taken from.
double TVCostForm1::GetBaseComponentsTotal()
{
    return Guarded("GetBaseComponentsTotal", [&] {
        const int n = GetBaseComponentCount();
        double sum = 0;
        for (int p = 1; p <= n; ++p) {
            // The range is set again on each pass because the key lookup cancels it; without that,
            // MoveBy would count through the whole table.
            StructValueTableByPos(p);
            sum += RoundDecimal(GetComponentCostByIndex(Int(m_struValu, "ComponentIndex")), 2);
        }
        // A sum of cents, cleared of the binary remainder of the additions.
        return RoundDecimal(sum, 2);
    });
}

// Adds every position, extras included, each already rounded to cents. Example: 100,000.00 of
// table components with the foundation extra gives 100,000.00 - 3,700.00 = 96,300.00.
double TVCostForm1::GetComponentsTotal()
{
    return Guarded("GetComponentsTotal", [&] {
        const int count = GetComponentCount();
        double sum = 0;
        for (int p = 1; p <= count; ++p)
            sum += GetComponentCostByPos(p);
        return RoundDecimal(sum, 2);
    });
}

void TVCostForm1::GetComponentsTotalText(std::string &Text)
{
    Text = CurrencyText(GetComponentsTotal(), 18);
}

// A non-positive area, or a NaN one, gives 0 instead of a division. A per-unit area is divided by
// the unit count too, and a count of 0 makes Divide fail. Example: 96,300.00 over 1,500 sq ft is
// 64.20, and with 2 units 32.10.
double TVCostForm1::PerSqFt(double Total)
{
    const double area = GetArea();
    if (!(area > 0))
        return 0;
    double v = Total / area;
    if (GetAreaIsPerUnit())
        v = Divide(v, GetUnits());
    return v;
}

double TVCostForm1::GetComponentsPerSqFt()
{
    return Guarded("GetComponentsPerSqFt", [&] { return PerSqFt(GetComponentsTotal()); });
}

// --- Add-ons and built-ins ----------------------------------------------------------------

void TVCostForm1::SetUserAddonFilter(int Kind)
{
    // The filter is applied only when the table is open and the text differs from the last one, so
    // repeated per-row reads of one kind do not refilter. Filtering is switched off around
    // SetFilter. AddonFilterText records the text either way.
    Guarded("SetUserAddonFilter", [&] {
        const std::string text = "(DBKey = " + std::to_string(m_databaseKey) + ") AND (AddonBuiltinType = "
                                 + std::to_string(Kind) + ")";
        if (m_addons.Active() && text != AddonFilterText) {
            m_addons.SetFiltered(false);
            m_addons.SetFilter(text);
            m_addons.SetFiltered(true);
        }
        AddonFilterText = text;
    });
}

void TVCostForm1::SeekAddonTable(int I)
{
    Guarded("SeekAddonTable", [&] {
        m_addons.First();
        if (I > 0)
            m_addons.MoveBy(I);
        if (I < 0 || I >= m_addons.RecordCount())
            throw std::runtime_error(std::to_string(m_databaseKey) + " " + std::to_string(I)
                                     + " not found in Addon Table");
        if (m_addonItems.Active())
            m_addonItems.FindKey({db::Variant(Int(m_addons, "GroupIndex")), db::Variant(Int(m_addons, "ItemIndex"))});
    });
}

int TVCostForm1::GetAddonBuiltinCount(int Kind)
{
    return Guarded("GetAddonBuiltinCount", [&] {
        SetUserAddonFilter(Kind);
        return m_addons.RecordCount();
    });
}

std::string TVCostForm1::GetAddonBuiltinText(int Kind, int I)
{
    // A filter failure is reported and thrown; a seek or field failure after it returns "Error"
    // instead.
    Guarded("GetAddonBuiltinText", [&] { SetUserAddonFilter(Kind); });
    try {
        SeekAddonTable(I);
        return Text(m_addons, "Description");
    } catch (...) {
        return "Error";
    }
}

// The detail shown depends on how the item's price was reached. A negative GroupIndex gives count
// and unit cost. Area strategies show the cost per sq ft as UnitCost / Dim1, e.g. 3,000.00 over
// 200 SF is 15.00/SF; a Dim1 of 0 shows 0. Dim1 is cut to a whole number in the text, and an
// unknown strategy name is appended in angle brackets.
std::string TVCostForm1::GetAddonBuiltinExpandedText(int Kind, int I)
{
    return Guarded("GetAddonBuiltinExpandedText", [&] {
        std::string text = GetAddonBuiltinText(Kind, I);
        SeekAddonTable(I);
        const int quantity = Int(m_addons, "Quantity");
        const double unitCost = Num(m_addons, "UnitCost");
        const std::string count = std::to_string(quantity);
        if (Int(m_addons, "GroupIndex") < 0)
            return text + " (" + count + " @ " + CurrencyText(unitCost, 15) + ")";
        if (!m_addonItems.Active())
            return text;
        const std::string strategy = Text(m_addonItems, "Strategy");
        const std::string factor = Text(m_addonItems, "FactorText");
        const double dim1 = Num(m_addons, "Dim1");
        const double perSqFt = dim1 != 0 ? unitCost / dim1 : 0;
        const std::string area = std::to_string(static_cast<long long>(dim1));
        switch (StrategyFromName(strategy)) {
        case kStrategyPctOfMain:
        case kStrategyUnitArea:
        case kStrategyQualityArea:
        case kStrategySqFtArea:
            return text + " (" + count + " of " + area + "SF @ " + CurrencyText(perSqFt, 15) + "/SF)";
        case kStrategyFactor:
            return text + " (" + count + " of " + FormatFixed(Num(m_addons, "Dim2"), 1, 2) + " " + factor + " "
                   + area + "SF @ " + CurrencyText(perSqFt, 15) + "/SF)";
        case kStrategyEach:
            return text + " (" + count + " @ " + CurrencyText(unitCost, 15) + ")";
        case kStrategyMFBathroom:
        case kStrategyElevator:
            return text;
        default:
            return text + " <" + strategy + ">";
        }
    });
}

double TVCostForm1::GetAddonBuiltinCost(int Kind, int I)
{
    return Guarded("GetAddonBuiltinCost", [&] {
        SetUserAddonFilter(Kind);
        SeekAddonTable(I);
        return Num(m_addons, "TotalCost");
    });
}

int TVCostForm1::GetAddonBuiltinQuantity(int Kind, int I)
{
    return Guarded("GetAddonBuiltinQuantity", [&] {
        SetUserAddonFilter(Kind);
        SeekAddonTable(I);
        return Int(m_addons, "Quantity");
    });
}

double TVCostForm1::GetAddonBuiltinUnitCost(int Kind, int I)
{
    return Guarded("GetAddonBuiltinUnitCost", [&] {
        SetUserAddonFilter(Kind);
        SeekAddonTable(I);
        return Num(m_addons, "UnitCost");
    });
}

bool TVCostForm1::GetAddonBuiltinCostIsOverride(int Kind, int I)
{
    return Guarded("GetAddonBuiltinCostIsOverride", [&] {
        SetUserAddonFilter(Kind);
        SeekAddonTable(I);
        return Flag(m_addons, "Override");
    });
}

double TVCostForm1::GetAddonBuiltinTotal(int Kind)
{
    return Guarded("GetAddonBuiltinTotal", [&] {
        SetUserAddonFilter(Kind);
        double sum = 0;
        // Walks the filtered add-ons of Kind from the first row, leaving the table at Eof.
        for (m_addons.First(); !m_addons.Eof(); m_addons.Next())
            sum += Num(m_addons, "TotalCost");
        // Stored amounts are cents; the sum is given as cents too, without the binary
        // remainder of the additions.
        return RoundDecimal(sum, 2);
    });
}

void TVCostForm1::GetAddonsTotalText(std::string &Text)
{
    Text = CurrencyText(GetAddonsTotal(), 18);
}

void TVCostForm1::GetBuiltinsTotalText(std::string &Text)
{
    Text = CurrencyText(GetBuiltinsTotal(), 18);
}

double TVCostForm1::GetAddonsPerSqFt()
{
    return Guarded("GetAddonsPerSqFt", [&] { return PerSqFt(GetAddonsTotal()); });
}

double TVCostForm1::GetBuiltinsPerSqFt()
{
    return Guarded("GetBuiltinsPerSqFt", [&] { return PerSqFt(GetBuiltinsTotal()); });
}

// --- Totals -------------------------------------------------------------------------------

double TVCostForm1::GetTotalCost()
{
    return Guarded("GetTotalCost", [&] {
        // The three totals are already in cents; the sum is rounded again to clear the addition's
        // remainder.
        return RoundDecimal(GetComponentsTotal() + GetAddonsTotal() + GetBuiltinsTotal(), 2);
    });
}

double TVCostForm1::GetCostPerSqFt()
{
    return Guarded("GetCostPerSqFt", [&] {
        // The sum of three separately divided, unrounded parts, not the total cost divided once.
        return GetComponentsPerSqFt() + GetAddonsPerSqFt() + GetBuiltinsPerSqFt();
    });
}

double TVCostForm1::GetDepreciation()
{
    return Guarded("GetDepreciation", [&] {
        // Example: 20% of 250,000.00 is 50,000.00, which leaves an ACV of 200,000.00.
        return RoundDecimal(GetDepreciationPercent() * GetTotalCost() / 100, 2);
    });
}

double TVCostForm1::GetACV()
{
    return Guarded("GetACV", [&] { return RoundDecimal(GetTotalCost() - GetDepreciation(), 2); });
}

double TVCostForm1::GetACVPerSqFt()
{
    // Scales the cost per sq ft by the share that remains instead of dividing the ACV, e.g. 20% on
    // 166.67 gives 133.336; the figure is not rounded here.
    return Guarded("GetACVPerSqFt", [&] { return (1 - GetDepreciationPercent() / 100) * GetCostPerSqFt(); });
}

void TVCostForm1::GetTotalCostText(std::string &Text)
{
    Text = CurrencyText(GetTotalCost(), 18);
}

void TVCostForm1::GetCostPerSqFtText(std::string &Text)
{
    Text = CurrencyText(GetCostPerSqFt(), 18);
}

void TVCostForm1::GetDepreciationText(std::string &Text)
{
    Text = CurrencyText(GetDepreciation(), 18);
}

void TVCostForm1::GetACVText(std::string &Text)
{
    Text = CurrencyText(GetACV(), 18);
}

void TVCostForm1::GetACVPerSqFtText(std::string &Text)
{
    Text = CurrencyText(GetACVPerSqFt(), 18);
}

// --- Trade breakdown ----------------------------------------------------------------------

int TVCostForm1::GetTradeCount()
{
    // Gives 0 when there is no trade data, when the index table is closed, or when no entry exists
    // for the building's category, type and class. On success it leaves the trade data ranged to
    // that TradeIndex's rows, which SeekTradeRow and the trade getters read, so they depend on
    // this call coming first.
    if (!m_hasTradeData || !m_tradeIdx.Active())
        return 0;
    m_tradeDat.CancelRange();
    if (!m_tradeIdx.FindKey({db::Variant(GetCategoryIndex()), db::Variant(GetTypeIndex()),
                             db::Variant(GetClassIndex())}))
        return 0;
    const db::Row key{db::Variant(Int(m_tradeIdx, "TradeIndex"))};
    m_tradeDat.SetRange(key, key);
    return m_tradeDat.RecordCount();
}

void TVCostForm1::SeekTradeRow(int N)
{
    // N is 1-based within the range GetTradeCount set.
    m_tradeDat.First();
    if (N > 1)
        m_tradeDat.MoveBy(N - 1);
}

void TVCostForm1::GetTradeDescription(int N, std::string &Text)
{
    SeekTradeRow(N);
    Text = vcost::Text(m_tradeDat, "TradeDescription");
}

void TVCostForm1::GetTradeSpecifierText(int N, std::string &Text)
{
    SeekTradeRow(N);
    Text = FormatFixed(Num(m_tradeDat, "TradeSpecifier"), 1, 1);
}

void TVCostForm1::GetTradeCostText(int N, std::string &Text)
{
    const double total = GetTotalCost();
    SeekTradeRow(N);
    // Fraction is a percentage of the total cost: 12.5 of 200,000.00 gives 25,000.00.
    Text = CurrencyText(total * Num(m_tradeDat, "Fraction") / 100, 12);
}

}  // namespace estimate
