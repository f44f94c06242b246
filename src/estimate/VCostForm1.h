// The square-foot valuation engine: prices one building valuation (a row of the claim's
// Value.DB with its component, add-on and floor rows) from the cost tables of a data-year
// folder below the claims database folder.
//
// It is a form ("Valuation Cost Basis") whose pages show the intermediate results, but it is
// never shown: its user creates it, sets Silent, calls Reset, SetDatabaseName (the claim
// folder) and SetDatabasekey (the valuation's UniqueTransaction), reads the getters and
// deletes it. Deleting it writes the totals back into the valuation row and into every
// estimate row that refers to the valuation.
//
// Failures: every method runs inside one guard that shows the "Unexpected Exception" report
// naming "TVCostForm1." and the method, then lets the failure go on, so one failure can give
// several reports, innermost first. Silent suppresses the engine's information and warning
// boxes, not these reports. Texts are cp1252. UI thread only.
#pragma once

#include "platform/db/Table.h"

#include <QWidget>

#include <array>
#include <string>
#include <string_view>

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QSpinBox;
class QTabWidget;
class QTableWidget;

namespace estimate {

// --- Unit utilities ---------------------------------------------------------------------

// Fails with "Nil object detected" when Object is missing.
void CheckAssigned(const void *Object);
// The "PATH=" text of the alias in the program's session (at most 255 characters), as
// written; empty when the alias has no such line.
void ReadAliasPath(std::string_view Alias, std::string &Path);
// The claims database folder (alias "QJVCLAIMSDB"), "\" and Name.
void ClaimsDbPath(std::string_view Name, std::string &Path);
// Path (Windows style or native) names an existing folder.
bool IsDirectory(const std::string &Path);
// A data-year code is one folder name: a year and a code of letters and digits ("2024Z2E",
// "2019I2VC"). Anything else (separators, "..", blanks) names no data folder, so a damaged
// or hostile DataYear never reaches outside the claims database folder.
bool IsDataYearCode(std::string_view DataYear);
// The folder DataYear of the claims database folder exists (false for a code that is not one
// folder name).
bool DataFolderExists(std::string_view DataYear);
// The greatest, in plain character order, of the folder names of the claims database folder
// that match "????Z2E*"; empty when none does.
void FindNewestDataFolder(std::string &Name);

// Add-on item strategies by their "Strategy" text.
enum : int {
    kStrategyPctOfMain = 0,
    kStrategyFactor = 1,
    kStrategyUnitArea = 2,
    kStrategyQualityArea = 3,
    kStrategySqFtArea = 4,
    kStrategyEach = 5,
    kStrategyMFBathroom = 6,
    kStrategyElevator = 7,
    kStrategyUnknown = 8,
};
// The code of a strategy text, compared without regard to case; kStrategyUnknown for others.
int StrategyFromName(std::string_view Text);

// The memo field FieldName of Table's current row := Text. Requires: Table is editing.
void LoadMemoFromText(db::TTable &Table, const std::string &FieldName, std::string_view Text);

// The grade a quality description names: its decimal digits as one number, divided by 10
// once when above 9 ("35" gives 3, "100" gives 10); Default when it holds no digit.
int QualityFromDescription(std::string_view Description, int Default);

// Value in the US currency format with 2 decimals, rounded half away from zero on its
// decimal digits: "$1,234.50", negatives in parentheses "($129.50)". Precision is the number
// of significant digits the format keeps; a value with more integer digits than that is
// written in the general format.
std::string CurrencyText(double Value, int Precision);

// --- The engine -------------------------------------------------------------------------

class TVCostForm1 : public QWidget {
    Q_OBJECT
public:
    // ValueTable: the claim's valuation table, which the user opens and positions on the
    // valuation being priced (not owned; may be null, then every read of it fails).
    explicit TVCostForm1(db::TTable *ValueTable, QWidget *Owner = nullptr);
    // Writes the valuation back (FormDestroy). A failure there is reported and goes no
    // further: a destructor does not throw.
    ~TVCostForm1() override;

    // Suppresses the engine's information and warning boxes.
    bool Silent = false;

    // --- Set-up
    // Chooses the data folder from the valuation row's DataYear (the newest data folder,
    // with a message unless Silent, when that one is missing), reopens the cost tables,
    // closes the claim tables and forgets the database name and key.
    void Reset();
    // Throws std::runtime_error "Error, cost not reset before changing database name" (or
    // "... key") when already set since the last Reset; no report then.
    void SetDatabaseName(const std::string &Name);
    void SetDatabasekey(int Key);
    void GetDataYear(std::string &Year);

    const std::string &DatabaseName() const { return m_databaseName; }
    int DatabaseKey() const { return m_databaseKey; }
    const std::string &DataPath() const { return m_dataPath; }
    bool DataAvailable() const { return m_dataAvailable; }
    bool Inaccurate() const { return m_inaccurate; }
    bool Warned() const { return m_warned; }
    bool HasWallHeight2() const { return m_hasWallHeight2; }
    bool HasTradeData() const { return m_hasTradeData; }
    void ClearWarningFlags();

    // --- Building inputs
    int GetCategoryIndex();
    int GetTypeIndex();
    int GetClassIndex();
    double GetArea();          // at least 0.1
    bool GetAreaIsPerUnit();
    int GetUnits();
    void GetTheState(std::string &S);
    void GetLocationFactorCity(std::string &S);
    double GetLocationFactor();
    bool GetUseUpperFloorTable();
    double GetSecondFloorPct();
    double GetThirdFloorPct();
    double GetUpperFloorPct();
    int GetFloors();
    double GetStoryHeight();
    double GetBaseWallHeight();
    int GetEconomicAge();
    double GetDepreciationPercent();
    bool GetBuildingOutsideMetro();
    bool GetBuildingIsRepetitive();
    bool GetSubtractBasementCost();
    double GetOutsideMetroRatio();
    double GetRepetitiveRatio();
    double GetFloorNArea(int N);
    double GetBuildingSlabArea();
    double GetSlabSqFtRatio();
    bool GetBuildingSlabDeduct();
    double GetWeightedQuality();
    bool UsesZipModFactors();

    // --- Base square-foot cost
    // Rounded to cents; 0 for a building of 1 square foot or less.
    double GetBaseSqFtCost(double Quality);
    double GetBaseCost(double Quality);
    // The cost of Table for an area and a quality, interpolated (or extrapolated) between the
    // two nearest distinct areas and qualities of the valuation's category, type and class.
    // FloorNo only words the area warning (0: the building).
    double InterpolateCost(db::TTable *Table, int FloorNo, double Quality, double Area);

    // --- Components (positions from 1; the deductions follow the rows)
    int GetBaseComponentCount();
    int GetComponentCount();
    void GetComponentNameByPos(int Pos, std::string &Name);
    void GetComponentNameByIndex(int Index, std::string &Name);
    // Engine-owned; valid until the next call or the engine's end. "Error" on failure.
    const char *GetComponentTextByPos(int Pos);
    double GetComponentCostByIndex(int Index);
    bool GetComponentCostIsOverrideByIndex(int Index);
    bool GetComponentCostIsOverrideByPos(int Pos);
    double GetComponentAdjFactorByPos(int Pos);
    double GetComponentCostByPos(int Pos);
    void GetComponentCostTextByPos(int Pos, std::string &Text);
    double GetBaseComponentsTotal();
    double GetComponentsTotal();
    void GetComponentsTotalText(std::string &Text);
    double GetComponentsPerSqFt();

    // --- Add-ons (Kind 1) and built-ins (Kind 2), places from 0. The texts are new
    // strings (the caller's to keep).
    int GetAddonBuiltinCount(int Kind);
    std::string GetAddonBuiltinText(int Kind, int I);
    std::string GetAddonBuiltinExpandedText(int Kind, int I);
    double GetAddonBuiltinCost(int Kind, int I);
    int GetAddonBuiltinQuantity(int Kind, int I);
    double GetAddonBuiltinUnitCost(int Kind, int I);
    bool GetAddonBuiltinCostIsOverride(int Kind, int I);
    double GetAddonBuiltinTotal(int Kind);

    int GetAddonCount() { return GetAddonBuiltinCount(1); }
    std::string GetAddonText(int I) { return GetAddonBuiltinText(1, I); }
    std::string GetAddonExpandedText(int I) { return GetAddonBuiltinExpandedText(1, I); }
    double GetAddonCost(int I) { return GetAddonBuiltinCost(1, I); }
    int GetAddonQuantity(int I) { return GetAddonBuiltinQuantity(1, I); }
    double GetAddonUnitCost(int I) { return GetAddonBuiltinUnitCost(1, I); }
    bool GetAddonCostIsOverride(int I) { return GetAddonBuiltinCostIsOverride(1, I); }
    double GetAddonsTotal() { return GetAddonBuiltinTotal(1); }
    void GetAddonsTotalText(std::string &Text);
    double GetAddonsPerSqFt();
    int GetBuiltinCount() { return GetAddonBuiltinCount(2); }
    std::string GetBuiltinText(int I) { return GetAddonBuiltinText(2, I); }
    std::string GetBuiltinExpandedText(int I) { return GetAddonBuiltinExpandedText(2, I); }
    double GetBuiltinCost(int I) { return GetAddonBuiltinCost(2, I); }
    int GetBuiltinQuantity(int I) { return GetAddonBuiltinQuantity(2, I); }
    double GetBuiltinUnitCost(int I) { return GetAddonBuiltinUnitCost(2, I); }
    bool GetBuiltinCostIsOverride(int I) { return GetAddonBuiltinCostIsOverride(2, I); }
    double GetBuiltinsTotal() { return GetAddonBuiltinTotal(2); }
    void GetBuiltinsTotalText(std::string &Text);
    double GetBuiltinsPerSqFt();

    // --- Totals
    double GetTotalCost();
    double GetCostPerSqFt();
    double GetDepreciation();
    double GetACV();
    double GetACVPerSqFt();
    void GetTotalCostText(std::string &Text);
    void GetCostPerSqFtText(std::string &Text);
    void GetDepreciationText(std::string &Text);
    void GetACVText(std::string &Text);
    void GetACVPerSqFtText(std::string &Text);

    // --- Trade breakdown (rows from 1, of the trade selected by the last GetTradeCount)
    int GetTradeCount();
    void GetTradeDescription(int N, std::string &Text);
    void GetTradeSpecifierText(int N, std::string &Text);
    void GetTradeCostText(int N, std::string &Text);

    // --- Form pages
    void UpdateLabels();
    void UpdateComponentPage();
    void UpdateAddonPage();
    void UpdateBuiltinPage();
    void UpdateValuationPage();
    void TabbedNotebook1Change(int NewTab);
    void ComponentDBSpinEditChange();
    void AddonDBSpinEditChange();
    void BuiltinDBSpinEditChange();

    // The claim and cost tables, for the pages and for tests that look at what is open.
    db::TTable &StructValueTable() { return m_struValu; }
    db::TTable &AddonTable() { return m_addons; }
    db::TTable &FloorTable() { return m_floors; }

private:
    void FormCreate();
    void FormDestroy();
    void BuildControls();

    void OpenAndSeekTables();
    void OpenEstimateTables();
    void CloseEstimateTables();
    void SeekValuationTables();
    db::TTable &Valuation();
    db::TTable &Strategy();
    void RangeOnValuation(db::TTable &Table);

    double BaseCostUsingUpperFloorTable(double Quality);
    double BaseCostUsingUpperFloorFactors(double Quality);
    double WallCost(double Quality, double FloorCost);
    double FloorNWallCost(int FloorNo, double DeltaHeight);
    double FloorNWallCost2(double Quality, int FloorNo);
    double AreaDivisor();
    void Warn(bool AreaOut, int FloorNo, double Quality, double Area, double MinArea, double MaxArea);

    void StructValueTableByPos(int Pos);
    void SeekStructValueTable(int Index);
    int ExtraFromPos(int Pos);
    double ExtraAmount(int Kind);
    void SetUserAddonFilter(int Kind);
    void SeekAddonTable(int I);
    double PerSqFt(double Total);
    void SeekTradeRow(int N);

    db::TTable *m_valueTable = nullptr;
    std::string m_databaseName;
    int m_databaseKey = -1;
    std::string m_dataPath;
    bool m_dataAvailable = false;
    bool m_inaccurate = false;
    bool m_warned = false;
    bool m_hasWallHeight2 = false;
    bool m_hasTradeData = false;
    std::string ComponentTextBuffer;
    std::string AddonFilterText;

    // Claim tables (ClaimTables[1..3] in this order) and the second view of the valuations.
    db::TTable m_struValu, m_addons, m_floors, m_valueView;
    // Cost tables of the data folder.
    db::TTable m_strategy, m_cityFactors, m_compTable, m_compRates, m_qualities, m_depTable,
        m_lifeTable, m_wallTable, m_tradeIdx, m_tradeDat, m_zipFactors, m_compHeads, m_costs,
        m_upperCosts, m_addonItems, m_addonGroups, m_addonCosts;

    // Controls: the header, then the six pages.
    QLabel *DBNameLabel = nullptr, *DBKeyLabel = nullptr, *CategoryLabel = nullptr, *TypeLabel = nullptr,
           *ClassLabel = nullptr, *QualityLabel = nullptr, *BaseCostSFLabel = nullptr, *BaseCostLabel = nullptr,
           *AdjCostSFLabel = nullptr, *AdjCostLabel = nullptr, *DataYearLabel = nullptr, *DataPathLabel = nullptr;
    QTabWidget *TabbedNotebook1 = nullptr;
    QLabel *StateLabel = nullptr, *CityLabel = nullptr, *LocationFactorLabel = nullptr, *AreaLabel = nullptr,
           *PerUnitLabel = nullptr, *UnitsLabel = nullptr, *FloorsLabel = nullptr, *UpperFloorTableLabel = nullptr,
           *SecondFloorLabel = nullptr, *ThirdFloorLabel = nullptr, *UpperFloorLabel = nullptr,
           *StoryHeightLabel = nullptr, *BaseWallHeightLabel = nullptr, *WallCostLabel = nullptr,
           *OutsideMetroLabel = nullptr, *RepetitiveLabel = nullptr, *SlabAreaLabel = nullptr,
           *SlabRatioLabel = nullptr, *EconomicAgeLabel = nullptr, *DepreciationLabel = nullptr,
           *WallHeight2Label = nullptr;
    QTableWidget *FloorGrid = nullptr;
    QLabel *ComponentCountLabel = nullptr, *ComponentNameLabel = nullptr, *ComponentCostLabel = nullptr,
           *ComponentsTotalLabel = nullptr, *ComponentsSqFtLabel = nullptr, *FractionSumLabel = nullptr;
    QSpinBox *ComponentDBSpinEdit = nullptr;
    QPlainTextEdit *ComponentMemo = nullptr;
    QCheckBox *ComponentOverrideCheck = nullptr;

    struct ItemPage {
        QLabel *count = nullptr, *name = nullptr, *cost = nullptr, *quantity = nullptr, *unitCost = nullptr,
               *total = nullptr, *perSqFt = nullptr;
        QSpinBox *spin = nullptr;
        QPlainTextEdit *text = nullptr, *expanded = nullptr;
        QCheckBox *override = nullptr;
    };
    ItemPage AddonPage, BuiltinPage;
    void UpdateItemPage(ItemPage &Page, int Kind);

    QLabel *TotalValueLabel = nullptr, *TotalSqFtLabel = nullptr, *DepreciationValueLabel = nullptr,
           *ACVLabel = nullptr, *ACVSqFtLabel = nullptr;
    struct WallHeight2Row {
        QLabel *area = nullptr, *tableCost = nullptr, *deltaHeight = nullptr, *adjustment = nullptr;
    };
    std::array<WallHeight2Row, 3> WallHeight2Rows;
};

// The engine the program shares, made by whoever needs it first and freed by its maker; null
// while there is none.
extern TVCostForm1 *VCostForm1;

}  // namespace estimate
