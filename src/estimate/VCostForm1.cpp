// The valuation engine's set-up, its building inputs and the base square-foot cost.
#include "estimate/VCostForm1.h"

#include "datastore/Misc_Funcs.h"
#include "datastore/TableGuards.h"
#include "estimate/TextHelpers.h"
#include "estimate/VCostForm1_p.h"
#include "platform/db/Session.h"
#include "platform/fs/Mask.h"
#include "platform/fs/NoCase.h"
#include "platform/text/Cp1252.h"
#include "platform/text/NumberText.h"
#include "platform/ui/Dialogs.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <stdexcept>
#include <vector>

namespace estimate {

TVCostForm1 *VCostForm1 = nullptr;

using vcost::Divide;
using vcost::Flag;
using vcost::Guarded;
using vcost::Int;
using vcost::Num;
using vcost::Show;
using vcost::Text;

namespace vcost {

// Shows the "Unexpected Exception" box naming "TVCostForm1." and Method, then returns; it does not
// throw, so callers such as WallCost rethrow themselves.
void ReportFailure(std::string_view Method)
{
    ui::showError("Unexpected Exception\r\nTVCostForm1." + std::string(Method) + "\r\nPlease Notify "
                  + GetProductShortName());
}

// Throws std::domain_error when B is exactly zero instead of giving an infinity or NaN; for
// example, a per-unit valuation with 0 units fails in the floor-area division rather than pricing
// infinite floors.
double Divide(double A, double B)
{
    if (B == 0)
        throw std::domain_error("Floating point division by zero");
    return A / B;
}

}  // namespace vcost

namespace {

// The message code handed to every open, close and index helper in this file.
constexpr int kMsg = kMsgGeneralDatabaseException;

// Puts the cursor back as it was found, on every exit.
class KeepCursor {
public:
    // Saves the cursor at construction and restores it in the destructor, so the cursor comes back
    // even when a failure unwinds the scope; copying is deleted so it is restored only once.
    KeepCursor() : m_saved(ui::dialogs().cursor()) {}
    ~KeepCursor() { ui::dialogs().setCursor(m_saved); }
    KeepCursor(const KeepCursor &) = delete;
    KeepCursor &operator=(const KeepCursor &) = delete;

private:
    ui::Cursor m_saved;
};

void closeGuarded(db::TTable &Table) { CloseTableOrAbort(&Table, kMsg); }

void openGuarded(db::TTable &Table) { OpenTableOrAbort(&Table, kMsg); }

// The session's Windows-style, cp1252 path becomes a native folder and is then converted to UTF-8
// for the filesystem calls.
std::string nativeFolder(const std::string &Path)
{
    return text::cp1252ToUtf8(db::nativeFolder(Path));
}

// The lookup ignores case, so "TradeIdx.db" matches a file stored as "TRADEIDX.DB".
bool folderHolds(const std::string &Folder, std::string_view File)
{
    return winfs::ResolveNoCase(nativeFolder(Folder), File).has_value();
}

// One cost-table row, read from the fields "Area", "QualityValue" and "Cost".
struct CostRow {
    double area = 0;
    double quality = 0;
    double cost = 0;
};

// The rows of Table between the two keys, in index order; the range is removed afterwards.
std::vector<CostRow> costRows(db::TTable &Table, const db::Row &Key)
{
    // The range is on an index prefix, so Key may be shorter than the index; cancelling it at the
    // end lets a later FindKey on the same table see every row.
    Table.SetRange(Key, Key);
    std::vector<CostRow> rows;
    for (Table.First(); !Table.Eof(); Table.Next())
        rows.push_back({Num(Table, "Area"), Num(Table, "QualityValue"), Num(Table, "Cost")});
    Table.CancelRange();
    return rows;
}

[[noreturn]] void fail(const std::string &Message)
{
    throw std::runtime_error(Message);
}

}  // namespace

// --- Unit utilities -----------------------------------------------------------------------

void CheckAssigned(const void *Object)
{
    if (!Object)
        fail("Nil object detected");
}

// AliasPathOf is given a reader that fetches the alias's parameter lines from the program's
// session.
void ReadAliasPath(std::string_view Alias, std::string &Path)
{
    Path = AliasPathOf(
        [](std::string_view name) {
            std::vector<std::string> params;
            db::Session().GetAliasParams(name, params);
            return params;
        },
        Alias);
}

// The separator is always added, so an empty Name gives the alias path followed by "\".
void ClaimsDbPath(std::string_view Name, std::string &Path)
{
    ReadAliasPath("QJVCLAIMSDB", Path);
    Path += "\\";
    Path += Name;
}

// The error_code overload returns false for a missing or unreadable path instead of throwing.
bool IsDirectory(const std::string &Path)
{
    std::error_code ec;
    return std::filesystem::is_directory(nativeFolder(Path), ec);
}

// The 0x80 test keeps std::isalnum from accepting cp1252 letters under a non-C locale; "2024Z2E"
// passes, while "2024" (too short) and anything with "\" or "." fails.
bool IsDataYearCode(std::string_view DataYear)
{
    if (DataYear.size() < 5)
        return false;
    return std::all_of(DataYear.begin(), DataYear.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u < 0x80 && std::isalnum(u);
    });
}

// The code is checked before it is joined to the alias path, so the joined path names exactly one
// folder below it.
bool DataFolderExists(std::string_view DataYear)
{
    if (!IsDataYearCode(DataYear))
        return false;
    std::string alias;
    ReadAliasPath("QJVCLAIMSDB", alias);
    return IsDirectory(alias + "\\" + std::string(DataYear));
}

// Name is cleared first, so it stays empty when no folder matches; plain string order makes the
// folder with the greatest four-digit year win, e.g. "2024Z2E" over "2019Z2E".
void FindNewestDataFolder(std::string &Name)
{
    std::string alias;
    ReadAliasPath("QJVCLAIMSDB", alias);
    Name.clear();
    for (const std::filesystem::path &p : winfs::ListByMask(nativeFolder(alias), "????Z2E*", winfs::EntryKind::Folders)) {
        const std::string name = text::utf8ToCp1252(p.filename().string());
        if (name > Name)
            Name = name;
    }
}

// The position in kNames is the enum code: "each" gives 5 and "elevator" gives 7.
int StrategyFromName(std::string_view Text)
{
    static constexpr std::string_view kNames[] = {"% of Main", "Factor",      "Unit Area",   "Quality Area",
                                                  "Sq. Ft. Area", "Each", "MF Bathroom", "Elevator"};
    for (int i = 0; i < int(std::size(kNames)); ++i)
        if (winfs::SameNameNoCase(Text, kNames[i]))
            return i;
    return kStrategyUnknown;
}

void LoadMemoFromText(db::TTable &Table, const std::string &FieldName, std::string_view Text)
{
    // The bytes are stored as given, with no text conversion.
    Table.FieldByName(FieldName).SetAsBytes(QByteArray(Text.data(), qsizetype(Text.size())));
}

// Digits are gathered from the whole text, even where words separate them: "Class 3, grade 5"
// gives "35", and then 3.
int QualityFromDescription(std::string_view Description, int Default)
{
    std::string digits;
    for (char c : Description)
        if (c >= '0' && c <= '9')
            digits += c;
    if (IsBlank(digits))
        return Default;
    // Only the leading digits matter once the number is past any grade.
    long long n = 0;
    // The loop stops once n passes 10^9, which keeps n inside long long for any length of digits;
    // the final min keeps the result inside int.
    for (char c : digits) {
        n = n * 10 + (c - '0');
        if (n > 1000000000LL)
            break;
    }
    if (n > 9)
        n /= 10;
    return int(std::min<long long>(n, 1000000000LL));
}

std::string CurrencyText(double Value, int Precision)
{
    // Rounding comes first, so the range test and the sign test see the cent value.
    const double v = RoundDecimal(Value, 2);
    const double magnitude = std::fabs(v);
    // A non-finite value, or one with at least Precision integer digits, falls back to the general
    // format of the unrounded Value.
    if (!std::isfinite(Value) || magnitude >= std::pow(10.0, Precision))
        return text::floatToStr(Value);
    const std::string fixed = FormatFixed(magnitude, 1, 2);   // "1234.50"
    const std::size_t point = fixed.find('.');
    std::string whole = fixed.substr(0, point);
    // Commas go in from the right every three digits: "1234567" gives "1234,567" and then
    // "1,234,567".
    for (int at = int(whole.size()) - 3; at > 0; at -= 3)
        whole.insert(std::size_t(at), ",");
    const std::string out = "$" + whole + fixed.substr(point);
    // For -1234.5 this gives "$1,234.50" wrapped as "($1,234.50)".
    return v < 0 ? "(" + out + ")" : out;
}

// --- Creation and set-up ------------------------------------------------------------------

TVCostForm1::TVCostForm1(db::TTable *ValueTable, QWidget *Owner) : QWidget(Owner), m_valueTable(ValueTable)
{
    // The controls are built first, then the tables are named; no table is opened until Reset.
    BuildControls();
    FormCreate();
}

void TVCostForm1::FormCreate()
{
    // The claim tables get only their table names here; OpenEstimateTables supplies their database
    // name.
    m_struValu.SetTableName("STRUVALU.DB");
    m_addons.SetTableName("STADDON.DB");
    m_floors.SetTableName("SFLOOR.DB");
    m_floors.SetReadOnly(true);
    m_valueView.SetTableName("VALUE.DB");
    ComponentTextBuffer.clear();
    m_addons.SetFilter("");
    AddonFilterText.clear();
    Silent = false;
}

// Clearing m_warned lets InterpolateCost show its warning once more.
void TVCostForm1::ClearWarningFlags()
{
    m_inaccurate = false;
    m_warned = false;
}

db::TTable &TVCostForm1::Valuation()
{
    // With a null table, every reader of the valuation fails with "Nil object detected".
    CheckAssigned(m_valueTable);
    return *m_valueTable;
}

db::TTable &TVCostForm1::Strategy()
{
    return m_strategy;
}

// Limits Table to rows whose leading index field equals the database key; before SetDatabasekey
// that key is -1.
void TVCostForm1::RangeOnValuation(db::TTable &Table)
{
    Table.SetRange({db::Variant(m_databaseKey)}, {db::Variant(m_databaseKey)});
}

void TVCostForm1::Reset()
{
    Guarded("Reset", [&] {
        ClearWarningFlags();
        // Restores the caller's cursor when the lambda ends, whether it returns or fails.
        KeepCursor cursor;
        std::string code = Text(Valuation(), "DataYear");
        ClaimsDbPath(code, m_dataPath);
        if (DataFolderExists(code)) {
            m_dataAvailable = true;
        } else {
            // Sets the default cursor so the message box can be used while the rest of Reset runs.
            ui::dialogs().setCursor(ui::Cursor::Default);
            if (!Silent)
                ui::showInformation("No Z2E data for year " + code.substr(0, 4) + ".\r\n"
                                    + "Entry forms or fields that will cause" + "\r\n"
                                    + "recalculation have been disabled");
            // The path and labels then show the newest data folder, but m_dataAvailable stays
            // false, so no cost table is reopened below.
            FindNewestDataFolder(code);
            m_dataAvailable = false;
        }
        ClaimsDbPath(code, m_dataPath);
        Show(DataYearLabel, code.substr(0, 4));
        Show(DataPathLabel, m_dataPath);

        db::TTable *const all[] = {&m_strategy,  &m_cityFactors, &m_compTable, &m_compRates, &m_qualities,
                                   &m_depTable,  &m_lifeTable,   &m_wallTable, &m_tradeIdx,  &m_tradeDat,
                                   &m_zipFactors, &m_compHeads,  &m_costs,     &m_upperCosts, &m_addonItems,
                                   &m_addonGroups, &m_addonCosts};
        // Every cost table is closed first, so a Reset without data leaves all of them closed.
        for (db::TTable *t : all)
            closeGuarded(*t);
        if (m_dataAvailable) {
            m_hasWallHeight2 = folderHolds(m_dataPath, "STWALHT2.DB");
            Show(WallHeight2Label, m_hasWallHeight2 ? "True" : "False");
            m_hasTradeData = folderHolds(m_dataPath, "TradeIdx.db");
            // Location factors by zip code came with the data years after 1998.
            const bool zipYears = code.substr(0, 4) > "1998";
            const std::pair<db::TTable *, const char *> tables[] = {
                {&m_strategy, "STCOSTR1.DB"},
                {&m_cityFactors, "SCITYMOD.DB"},
                {&m_compTable, "STRUCOMP.DB"},
                {&m_compRates, "STCMPRAT.DB"},
                {&m_qualities, "STRUQUAL.DB"},
                {&m_depTable, "DEPTABLE.DB"},
                {&m_lifeTable, "LIFEXP1.DB"},
                {&m_wallTable, m_hasWallHeight2 ? "STWALHT2.DB" : "STWALHGT.DB"},
                {m_hasTradeData ? &m_tradeIdx : nullptr, "TradeIdx.db"},
                {m_hasTradeData ? &m_tradeDat : nullptr, "TradeDat.db"},
                {zipYears ? &m_zipFactors : nullptr, "szipmod.db"},
                {&m_compHeads, "STCOMPHD.DB"},
                {&m_costs, "STRUCOST.DB"},
                {&m_upperCosts, "STRUCOS2.DB"},
                {&m_addonItems, "STABITM.DB"},
                {&m_addonGroups, "STABGRP.DB"},
                {&m_addonCosts, "STABCOST.DB"},
            };
            for (const auto &[table, name] : tables) {
                // A null entry skips its table: the trade tables without trade data and the zip
                // table for the early years stay closed.
                if (!table)
                    continue;
                table->SetDatabaseName(m_dataPath);
                table->SetTableName(name);
                // An empty index name selects the table's primary index.
                table->SetIndexName("");
                openGuarded(*table);
                // Set once open: the dataset layer checks the name against the open table.
                if (table == &m_zipFactors && SetIndexGuarded(table, "StateCity", kMsg))
                    RaiseSilentDatabaseError();
            }
        }
        // With the claim tables closed, the name cleared and the key at -1, both SetDatabaseName
        // and SetDatabasekey must follow before claim rows can be read.
        CloseEstimateTables();
        m_databaseName.clear();
        m_databaseKey = -1;
        UpdateLabels();
    });
}

void TVCostForm1::SetDatabaseName(const std::string &Name)
{
    // The check runs outside the guard, so this refusal gives no report; whichever of name and key
    // is set second opens and seeks the claim tables.
    if (!m_databaseName.empty())
        fail("Error, cost not reset before changing database name");
    Guarded("SetDatabaseName", [&] {
        m_databaseName = Name;
        if (m_databaseKey != -1)
            OpenAndSeekTables();
        UpdateLabels();
    });
}

void TVCostForm1::SetDatabasekey(int Key)
{
    // Mirrors SetDatabaseName: the key may be set before or after the name, but only once per
    // Reset.
    if (m_databaseKey != -1)
        fail("Error, cost not reset before changing database key");
    Guarded("SetDatabasekey", [&] {
        m_databaseKey = Key;
        if (!m_databaseName.empty())
            OpenAndSeekTables();
        UpdateLabels();
    });
}

void TVCostForm1::GetDataYear(std::string &Year)
{
    // The first four characters of DataYear; no guard and no report around this read.
    Year = Text(Valuation(), "DataYear").substr(0, 4);
}

void TVCostForm1::OpenAndSeekTables()
{
    // The claim tables are opened before seeking, because seeking ranges m_floors.
    OpenEstimateTables();
    SeekValuationTables();
}

void TVCostForm1::OpenEstimateTables()
{
    Guarded("OpenEstimateTables", [&] {
        // Active tables are closed before the database name changes, so the new claim folder takes
        // effect.
        for (db::TTable *t : {&m_struValu, &m_addons, &m_floors}) {
            if (t->Active())
                closeGuarded(*t);
            t->SetDatabaseName(m_databaseName);
            openGuarded(*t);
        }
        // The filter text refers to the table just opened.
        AddonFilterText.clear();
        m_addons.SetFiltered(false);
        m_addons.SetFilter("");
    });
}

void TVCostForm1::CloseEstimateTables()
{
    Guarded("CloseEstimateTables", [&] {
        for (db::TTable *t : {&m_struValu, &m_addons, &m_floors})
            closeGuarded(*t);
    });
}

void TVCostForm1::SeekValuationTables()
{
    Guarded("SeekValuationTables", [&] {
        // Without data the strategy table stays closed and m_floors is left unranged.
        if (!m_dataAvailable)
            return;
        db::TTable &v = Valuation();
        // A description with digits wins: "Q4" gives grade 4; without digits, QualityIndex 3.7
        // gives 3; a negative grade skips the strategy lookup.
        const int grade = QualityFromDescription(Text(v, "QualityDescription"), int(std::trunc(Num(v, "QualityIndex"))));
        if (grade >= 0) {
            const int category = Int(v, "Category"), type = Int(v, "Type"), klass = Int(v, "Class");
            // Cancels any earlier range so it cannot hide the wanted strategy row.
            m_strategy.CancelRange();
            if (!m_strategy.FindKey({db::Variant(category), db::Variant(type), db::Variant(klass), db::Variant(grade)}))
                fail(std::to_string(category) + " " + std::to_string(type) + " " + std::to_string(klass) + " "
                     + std::to_string(grade) + " not found in Strategy Table");
        }
        RangeOnValuation(m_floors);
    });
}

bool TVCostForm1::UsesZipModFactors()
{
    // The factors by zip code are used only where Reset opened them: data years up to 1998
    // keep their city factors even when the folder holds the zip table.
    return folderHolds(m_dataPath, "szipmod.db") && m_zipFactors.Active();
}

// --- Building inputs ----------------------------------------------------------------------

int TVCostForm1::GetCategoryIndex()
{
    // Each building input reads a field of the valuation row the caller has positioned; a failure
    // is reported under the getter's name and passed on.
    return Guarded("GetCategoryIndex", [&] { return Int(Valuation(), "Category"); });
}

int TVCostForm1::GetTypeIndex()
{
    return Guarded("GetTypeIndex", [&] { return Int(Valuation(), "Type"); });
}

int TVCostForm1::GetClassIndex()
{
    return Guarded("GetClassIndex", [&] { return Int(Valuation(), "Class"); });
}

double TVCostForm1::GetArea()
{
    // The 0.1 floor keeps divisions by the building area away from zero; such a building then
    // prices at 0 in GetBaseSqFtCost.
    return Guarded("GetArea", [&] { return std::max(Num(Valuation(), "Building Area"), 0.1); });
}

bool TVCostForm1::GetAreaIsPerUnit()
{
    // False without data, when the strategy table is closed.
    return Guarded("GetAreaIsPerUnit", [&] { return m_dataAvailable && Flag(Strategy(), "AreaIsPerUnit"); });
}

int TVCostForm1::GetUnits()
{
    return Guarded("GetUnits", [&] {
        db::TTable &v = Valuation();
        // 0 while the table is inactive, which makes AreaDivisor 0 and the per-unit floor
        // divisions fail.
        return v.Active() ? Int(v, "Building Units") : 0;
    });
}

void TVCostForm1::GetTheState(std::string &S)
{
    Guarded("GetTheState", [&] { S = Text(Valuation(), "Property State"); });
}

void TVCostForm1::GetLocationFactorCity(std::string &S)
{
    Guarded("GetLocationFactorCity", [&] { S = Text(Valuation(), "BuildingNearestCity"); });
}

double TVCostForm1::GetLocationFactor()
{
    return Guarded("GetLocationFactor", [&] {
        db::TTable &t = UsesZipModFactors() ? m_zipFactors : m_cityFactors;
        std::string state, city;
        GetTheState(state);
        GetLocationFactorCity(city);
        // An earlier miss left the table on one state's rows.
        t.CancelRange();
        // An exact state-and-city row wins; otherwise the first row of the state in index order is
        // used, and 0 when the state has none, which makes the base square-foot cost 0.
        if (t.FindKey({db::Variant(state), db::Variant(city)}))
            return Num(t, "Area Modification Factor");
        t.SetRange({db::Variant(state)}, {db::Variant(state)});
        t.First();
        return t.Eof() ? 0.0 : Num(t, "Area Modification Factor");
    });
}

bool TVCostForm1::GetUseUpperFloorTable()
{
    return Guarded("GetUseUpperFloorTable", [&] { return Flag(Strategy(), "UseUpperFloorTable"); });
}

double TVCostForm1::GetSecondFloorPct()
{
    // A percentage becomes a multiplier: SecondFloorIncPct 5 gives 1.05.
    return Guarded("GetSecondFloorPct", [&] { return 1 + Num(Strategy(), "SecondFloorIncPct") / 100; });
}

double TVCostForm1::GetThirdFloorPct()
{
    return Guarded("GetThirdFloorPct", [&] { return 1 + Num(Strategy(), "ThirdFloorIncPct") / 100; });
}

double TVCostForm1::GetUpperFloorPct()
{
    return Guarded("GetUpperFloorPct", [&] { return 1 + Num(Strategy(), "AdditionalFloorIncPercent") / 100; });
}

int TVCostForm1::GetFloors()
{
    return Guarded("GetFloors", [&] { return Int(Valuation(), "Building Stories"); });
}

double TVCostForm1::GetStoryHeight()
{
    return Guarded("GetStoryHeight", [&] { return Num(Valuation(), "Building Story Height"); });
}

double TVCostForm1::GetBaseWallHeight()
{
    return Guarded("GetBaseWallHeight", [&] {
        db::TTable &s = Strategy();
        // 8 feet when there is no data and the strategy table is closed.
        if (!s.Active())
            return 8.0;
        // Buildings at or above SmallIsLessThan_SqFt use BaseWallHeight; smaller ones use
        // BaseWallHeightSmall.
        return GetArea() >= Num(s, "SmallIsLessThan_SqFt") ? Num(s, "BaseWallHeight") : Num(s, "BaseWallHeightSmall");
    });
}

int TVCostForm1::GetEconomicAge()
{
    return Guarded("GetEconomicAge", [&] { return Int(Valuation(), "Building Economic Age"); });
}

double TVCostForm1::GetDepreciationPercent()
{
    return Guarded("GetDepreciationPercent", [&] { return Num(Valuation(), "Building Depreciation"); });
}

bool TVCostForm1::GetBuildingOutsideMetro()
{
    return Guarded("GetBuildingOutsideMetro", [&] { return Flag(Valuation(), "Building Outside Metro"); });
}

bool TVCostForm1::GetBuildingIsRepetitive()
{
    return Guarded("GetBuildingIsRepetitive", [&] { return Flag(Valuation(), "Building is Repetitive"); });
}

bool TVCostForm1::GetSubtractBasementCost()
{
    return Guarded("GetSubtractBasementCost", [&] { return Flag(Valuation(), "Subtract Basement Cost"); });
}

double TVCostForm1::GetOutsideMetroRatio()
{
    return Guarded("GetOutsideMetroRatio", [&] {
        // OutOfMetroDecPct 10 gives 0.9; 1 when the building is inside a metro area.
        return GetBuildingOutsideMetro() ? 1 - Num(Strategy(), "OutOfMetroDecPct") / 100 : 1.0;
    });
}

double TVCostForm1::GetRepetitiveRatio()
{
    return Guarded("GetRepetitiveRatio", [&] {
        return GetBuildingIsRepetitive() ? 1 - Num(Strategy(), "RepetitiveDecPct") / 100 : 1.0;
    });
}

double TVCostForm1::GetFloorNArea(int N)
{
    return Guarded("GetFloorNArea", [&] {
        RangeOnValuation(m_floors);
        // Floors are counted from 1 in index order within the valuation; asking beyond the last
        // floor gives 0.
        if (m_floors.RecordCount() < N)
            return 0.0;
        m_floors.First();
        if (N > 1)
            m_floors.MoveBy(N - 1);
        return Num(m_floors, "FloorArea");
    });
}

double TVCostForm1::GetBuildingSlabArea()
{
    return Guarded("GetBuildingSlabArea", [&] {
        db::TTable &v = Valuation();
        const double size = Num(v, "Building Slab Size");
        // Slab size 50 as a percentage of a 2000 sq. ft. first floor gives 1000.
        return Flag(v, "Building Slab Size is Pct") ? GetFloorNArea(1) * size / 100 : size;
    });
}

double TVCostForm1::GetSlabSqFtRatio()
{
    return Guarded("GetSlabSqFtRatio", [&] {
        const double first = GetFloorNArea(1);
        if (first == 0)
            return 1.0;
        // Slab 1000 on a 2000 first floor with AreaOnSlabDecPct 10 gives 1 - 0.5 * 10 / 100 =
        // 0.95; 1 when there is no first floor.
        return 1 - GetBuildingSlabArea() / first * Num(Strategy(), "AreaOnSlabDecPct") / 100;
    });
}

bool TVCostForm1::GetBuildingSlabDeduct()
{
    return Guarded("GetBuildingSlabDeduct", [&] {
        return m_dataAvailable && GetBuildingSlabArea() > 0 && Num(Strategy(), "AreaOnSlabDecPct") != 0;
    });
}

double TVCostForm1::GetWeightedQuality()
{
    return Guarded("GetWeightedQuality", [&] {
        // Averages component qualities weighted by fraction: 0.6 at 3 and 0.4 at 5 gives 3.8; with
        // no rows or fractions summing to 0 it falls back to QualityIndex, or 0 while the
        // valuation is inactive.
        RangeOnValuation(m_struValu);
        double weighted = 0, fractions = 0;
        for (m_struValu.First(); !m_struValu.Eof(); m_struValu.Next()) {
            const double fraction = Num(m_struValu, "ComponentFraction");
            weighted += Num(m_struValu, "ComponentQuality") * fraction;
            fractions += fraction;
        }
        if (fractions != 0)
            return weighted / fractions;
        db::TTable &v = Valuation();
        return v.Active() ? Num(v, "QualityIndex") : 0.0;
    });
}

// --- Base square-foot cost ----------------------------------------------------------------

double TVCostForm1::GetBaseSqFtCost(double Quality)
{
    if (GetArea() <= 1)
        return 0;
    // Each InterpolateCost call overwrites m_inaccurate, so afterwards it tells whether the last
    // interpolation left its bracket.
    m_inaccurate = false;
    const double floorCost =
        GetUseUpperFloorTable() ? BaseCostUsingUpperFloorTable(Quality) : BaseCostUsingUpperFloorFactors(Quality);
    const double wall = WallCost(Quality, floorCost);
    const double increase = 1 + Num(Strategy(), "QualityIncPercent") / 100;
    // Floor cost 100, wall cost 10, QualityIncPercent 5 and location factor 1.1 give 1.1 * (110 *
    // 1.05) = 127.05.
    return RoundDecimal(GetLocationFactor() * ((floorCost + wall) * increase), 2);
}

double TVCostForm1::GetBaseCost(double Quality)
{
    // A per-unit strategy prices one unit's area, so 1000 sq. ft. at 127.05 with 4 units gives
    // 508,200.
    double cost = GetArea() * GetBaseSqFtCost(Quality);
    if (GetAreaIsPerUnit())
        cost *= GetUnits();
    return RoundDecimal(cost, 2);
}

// A floor's area as the cost tables take it: per unit when the strategy prices by unit.
double TVCostForm1::AreaDivisor()
{
    // Floor areas are divided by this, so per-unit cost tables see the area of one unit.
    return GetAreaIsPerUnit() ? double(GetUnits()) : 1.0;
}

double TVCostForm1::BaseCostUsingUpperFloorTable(double Quality)
{
    // An area-weighted average of floor costs: floors 1200 at 100 and 800 at 90 in a 2000 building
    // give 60 + 36 = 96; the whole-building cost stands when there are no floor rows.
    return Guarded("BaseCostUsingUpperFloorTable", [&] {
        const double a = GetArea();
        const double base = InterpolateCost(&m_costs, 0, Quality, a);
        RangeOnValuation(m_floors);
        if (m_floors.IsEmpty() || a <= 0)
            return base;
        const double units = AreaDivisor();
        struct Floor { int number; double area; };
        std::vector<Floor> floors;
        for (m_floors.First(); !m_floors.Eof(); m_floors.Next())
            floors.push_back({Int(m_floors, "FloorNumber"), Divide(Num(m_floors, "FloorArea"), units)});
        double sum = 0;
        for (const Floor &f : floors) {
            // The first floor is priced from the main cost table, the others from the upper-floor
            // table by their floor number.
            const double c = f.number == 1 ? InterpolateCost(&m_costs, 1, Quality, f.area)
                                           : InterpolateCost(&m_upperCosts, f.number, Quality, f.area);
            sum += f.area * c / a;
        }
        return sum;
    });
}

double TVCostForm1::BaseCostUsingUpperFloorFactors(double Quality)
{
    return Guarded("BaseCostUsingUpperFloorFactors", [&] {
        const double a = GetArea();
        const double base = InterpolateCost(&m_costs, 0, Quality, a);
        const double f2 = GetSecondFloorPct(), f3 = GetThirdFloorPct();
        RangeOnValuation(m_floors);
        if (m_floors.IsEmpty() || a <= 0)
            return base;
        const double units = AreaDivisor();
        struct Floor { int number; double area; };
        std::vector<Floor> floors;
        for (m_floors.First(); !m_floors.Eof(); m_floors.Next())
            floors.push_back({Int(m_floors, "FloorNumber"), Divide(Num(m_floors, "FloorArea"), units)});
        double sum = 0;
        // With both second- and third-floor factors at 1, floors 1 and 2 cost base, and each
        // further row in read order gets one more power of the step: 1.02, then 1.0404.
        if (f2 == 1 && f3 == 1) {
            // Each floor above the second costs the additional-floor increase more than the
            // one below it.
            const double step = GetUpperFloorPct();
            double m = step;
            for (const Floor &f : floors) {
                if (f.number == 1 || f.number == 2) {
                    sum += f.area * base / a;
                } else {
                    sum += f.area * (base * m) / a;
                    m *= step;
                }
            }
        } else {
            // Otherwise floor 1 costs base, floor 2 base * f2, and every higher floor base * f3:
            // base 100 with three 1000 floors in 3000 gives 33.33 + 35 + 36.67 = 105.
            for (const Floor &f : floors)
                sum += f.area * (base * (f.number == 1 ? 1.0 : f.number == 2 ? f2 : f3)) / a;
        }
        return sum;
    });
}

double TVCostForm1::WallCost(double Quality, double FloorCost)
{
    try {
        // The total area includes all units, so per-floor wall costs weighted by floor area are
        // spread over the whole building.
        const double ta = GetArea() * (GetAreaIsPerUnit() ? GetUnits() : 1);
        const double h = GetStoryHeight(), b = GetBaseWallHeight();
        const bool useTable = Flag(Strategy(), "UseWallHgtTable");
        double result = 0;
        if (m_hasWallHeight2) {
            if (useTable) {
                const int floors = GetFloors();
                for (int r = 1; r <= floors; ++r)
                    result += Divide(FloorNWallCost2(Quality, r) * GetFloorNArea(r), ta);
            } else if (b > 0) {
                // Without the table the extra height scales the floor cost: cost 100, story height
                // 10, base 8 gives 100 * 2 / 8 = 25.
                result = FloorCost * (h - b) / b;
            }
        } else if (h - b != 0) {
            if (useTable) {
                const int floors = GetFloors();
                for (int r = 1; r <= floors; ++r)
                    result += Divide(GetFloorNArea(r) * FloorNWallCost(r, h - b), ta);
            } else if (b > 0) {
                result = FloorCost * (h - b) / b;
            }
        }
        Show(WallCostLabel, FormatFixed(result, 1, 2));
        return result;
    } catch (...) {
        // The label shows "ERROR", the failure is reported once here, and it is rethrown to the
        // caller.
        Show(WallCostLabel, "ERROR");
        vcost::ReportFailure("WallCost");
        throw;
    }
}

double TVCostForm1::FloorNWallCost(int FloorNo, double DeltaHeight)
{
    // Interpolates the wall table's cost by the building's area, not the floor's, within the
    // valuation's category and type, holding the end costs beyond either end.
    return Guarded("FloorNWallCost", [&] {
        RangeOnValuation(m_floors);
        m_floors.First();
        if (FloorNo > 1)
            m_floors.MoveBy(FloorNo - 1);
        const db::Row key{db::Variant(GetCategoryIndex()), db::Variant(GetTypeIndex())};
        m_wallTable.SetRange(key, key);
        std::vector<std::pair<double, double>> rows;   // area, cost
        for (m_wallTable.First(); !m_wallTable.Eof(); m_wallTable.Next())
            rows.emplace_back(Num(m_wallTable, "Area"), Num(m_wallTable, "Cost"));
        const double area = GetArea();
        std::size_t i = 0;
        while (i < rows.size() && area > rows[i].first)
            ++i;
        double c = 0;
        if (i == rows.size()) {
            c = rows.empty() ? 0 : rows.back().second;
        } else if (i == 0) {
            c = rows[0].second;
        } else {
            const auto [a1, c1] = rows[i];
            const auto [a0, c0] = rows[i - 1];
            if (a1 - a0 <= 0)
                fail("Error 0x1 in Wall Height Database");
            // Rows (1000, 2) and (3000, 4) at area 2000 give 3; with a height difference of 2 that
            // is 6, scaled by WallHeightAdjForUpperFl above the first floor.
            c = c0 + (area - a0) * (c1 - c0) / (a1 - a0);
        }
        double result = DeltaHeight * c;
        if (FloorNo > 1)
            result *= Num(Strategy(), "WallHeightAdjForUpperFl");
        return result;
    });
}

double TVCostForm1::FloorNWallCost2(double Quality, int FloorNo)
{
    const double fa = GetFloorNArea(FloorNo);
    // FloorNo 0 makes any range warning word the building area.
    const double t = InterpolateCost(&m_wallTable, 0, Quality, fa);
    const double dh = GetStoryHeight() - GetBaseWallHeight();
    const double result = t * dh;
    // Only the first three floors have rows on the wall-height page.
    if (FloorNo >= 1 && FloorNo <= 3) {
        const WallHeight2Row &row = WallHeight2Rows[std::size_t(FloorNo - 1)];
        Show(row.area, FormatFixed(fa, 1, 2));
        Show(row.tableCost, FormatFixed(t, 1, 2));
        Show(row.deltaHeight, FormatFixed(dh, 1, 2));
        Show(row.adjustment, FormatFixed(result, 1, 2));
    }
    return result;
}

double TVCostForm1::InterpolateCost(db::TTable *Table, int FloorNo, double Quality, double Area)
{
    // The null check runs inside the guard so it is reported; the rest of the method is not
    // guarded.
    Guarded("InterpolateCost", [&] { CheckAssigned(Table); });
    KeepCursor cursor;
    const db::Row ctc{db::Variant(GetCategoryIndex()), db::Variant(GetTypeIndex()), db::Variant(GetClassIndex())};
    // The later keys add area and then quality, so these rows run by area and then by quality
    // within the category, type and class.
    const std::vector<CostRow> rows = costRows(*Table, ctc);
    // The extreme areas serve only the warning text.
    const double minArea = rows.empty() ? 0 : rows.front().area;
    const double maxArea = rows.empty() ? 0 : rows.back().area;

    // Area bracket: the two nearest distinct areas around Area, or the two at the near end.
    double areaLo = 0, areaHi = 0;
    std::size_t i = 0;
    // Finds the first area above Area: with areas 1000, 1000, 2000, 2000, 3000, Area 1500 brackets
    // 1000-2000, and Area 3000 or more brackets 2000-3000.
    while (i < rows.size() && !(rows[i].area > Area))
        ++i;
    if (i == rows.size()) {
        if (rows.empty())
            fail("Error 0x1 in Cost Database");
        areaHi = rows.back().area;
        std::size_t j = rows.size();
        while (j > 0 && rows[j - 1].area == areaHi)
            --j;
        if (j == 0)
            fail("Error 0x1 in Cost Database");
        areaLo = rows[j - 1].area;
    } else {
        areaHi = rows[i].area;
        // Below the first area the bracket is the first two distinct areas, so Area 500 uses
        // 1000-2000 and extrapolates.
        if (i == 0) {
            std::size_t k = 0;
            while (k < rows.size() && rows[k].area == areaHi)
                ++k;
            if (k == rows.size())
                fail("Error 0x2 in Cost Database");
            areaLo = minArea;
            areaHi = rows[k].area;
        } else {
            areaLo = rows[i - 1].area;
        }
    }

    // Quality bracket among the rows of the lower area.
    db::Row loKey = ctc;
    loKey.emplace_back(areaLo);
    const std::vector<CostRow> atLo = costRows(*Table, loKey);
    double qLo = 0, qHi = 0, cLoLo = 0, cHiLo = 0;
    std::size_t j = 0;
    // Finds the first quality at least Quality: qualities 1, 2, 3, 4 give 2-3 for 2.5, 1-2 for 2,
    // 3-4 for 5, and 1-2 for 0.5.
    while (j < atLo.size() && !(atLo[j].quality >= Quality))
        ++j;
    if (j == atLo.size()) {
        if (atLo.size() < 2)
            fail("Error 0x3 in Cost Database");
        qHi = atLo.back().quality;
        cHiLo = atLo.back().cost;
        qLo = atLo[atLo.size() - 2].quality;
        cLoLo = atLo[atLo.size() - 2].cost;
    } else {
        qHi = atLo[j].quality;
        cHiLo = atLo[j].cost;
        if (j == 0) {
            std::size_t k = 0;
            while (k < atLo.size() && atLo[k].quality == qHi)
                ++k;
            if (k == atLo.size())
                fail("Error 0x4 in Cost Database");
            qLo = qHi;
            cLoLo = cHiLo;
            qHi = atLo[k].quality;
            cHiLo = atLo[k].cost;
        } else {
            qLo = atLo[j - 1].quality;
            cLoLo = atLo[j - 1].cost;
        }
    }

    // The two costs at the upper area.
    auto costAt = [&](double q, const char *error) {
        db::Row key = ctc;
        key.emplace_back(areaHi);
        key.emplace_back(q);
        if (!Table->FindKey(key))
            fail(error);
        return Num(*Table, "Cost");
    };
    const double cLoHi = costAt(qLo, "Error 0x5 in Cost Database");
    const double cHiHi = costAt(qHi, "Error ox6 in Cost Database");

    // Interpolates by quality at each area, then by area; with costs 100/120 at 1000 and 90/108 at
    // 2000, Quality 2.5 and Area 1500 give 110, 99 and 104.5.
    double costAtLo = cLoLo;
    if (cHiLo != cLoLo)
        costAtLo = cLoLo + (Quality - qLo) * (cHiLo - cLoLo) / (qHi - qLo);
    double costAtHi = cLoHi;
    if (cHiHi != cLoHi)
        costAtHi = cLoHi + (Quality - qLo) * (cHiHi - cLoHi) / (qHi - qLo);
    double result = costAtLo;
    if (costAtHi != costAtLo)
        result = costAtLo + (Area - areaLo) * (costAtHi - costAtLo) / (areaHi - areaLo);

    const bool areaOut = Area < areaLo || Area > areaHi;
    const bool qualityOut = Quality < qLo || Quality > qHi;
    m_inaccurate = areaOut || qualityOut;
    // Warns once until ClearWarningFlags and never when Silent, but m_warned is set even in silent
    // runs.
    if (m_inaccurate && !m_warned && !Silent)
        Warn(areaOut, FloorNo, Quality, Area, minArea, maxArea);
    m_warned = m_warned || m_inaccurate;
    return result;
}

void TVCostForm1::Warn(bool AreaOut, int FloorNo, double Quality, double Area, double MinArea, double MaxArea)
{
    auto sqft = [](double v) { return FormatFixed(v, 1, 0); };
    std::string message;
    if (AreaOut) {
        ui::dialogs().setCursor(ui::Cursor::Default);
        // The limits are the class's smallest and largest areas, not the bracket used.
        const std::string limits = sqft(MinArea) + " to " + sqft(MaxArea) + " Sq. Ft.\nThe valuation may be inaccurate.";
        if (GetAreaIsPerUnit())
            message = "Warning.  Unit area (" + sqft(Area) + " Sq. Ft.)\nis outside allowable limits of\n" + limits;
        else if (FloorNo != 0)
            message = "Warning.  Floor " + std::to_string(FloorNo) + " area (" + sqft(Area)
                      + " Sq. Ft.)\nis not within the allowable limits of\n" + limits;
        else
            message = "Warning.  Building area (" + sqft(Area)
                      + " Sq. Ft.)\nis not within the allowable limits of\n" + limits;
    } else if (Quality >= 0) {
        message = "Warning.  The selected building quality is\ntoo high for the specified building floor area\n"
                  "The valuation will be inaccurate.";
    } else {
        message = "Warning.  You have not yet selected building\nquality.  The valuation will be inaccurate.";
    }
    ui::showWarning(message);
}

}  // namespace estimate
