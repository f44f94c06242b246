// The valuation engine's form: its header and six pages, their refresh routines, and the
// write-back of the totals when the engine ends.
#include "estimate/VCostForm1.h"

#include "datastore/ClaimGlobals.h"
#include "datastore/ClaimTableFuncs.h"
#include "datastore/Misc_Funcs.h"
#include "datastore/TableGuards.h"
#include "estimate/VCostForm1_p.h"
#include "platform/db/Session.h"
#include "platform/fs/NoCase.h"
#include "platform/text/Cp1252.h"
#include "platform/text/NumberText.h"
#include "platform/ui/Guard.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace estimate {

using vcost::Guarded;
using vcost::Num;
using vcost::Show;

namespace {

// Message id passed to every guarded edit and post in FormDestroy.
constexpr int kMsg = kMsgGeneralDatabaseException;

// Formats a double through the platform's general float-to-text routine, used for factors, ratios
// and areas that are not currency.
std::string general(double v)
{
    return text::floatToStr(v);
}

// Gives the literal "True" or "False" text shown for the engine's boolean settings.
std::string truth(bool b)
{
    return b ? "True" : "False";
}

// Creates a label parented to the page, gives it the object name, and adds it as a form row with
// the caption. The label is returned so the caller can keep the pointer for later Show calls.
QLabel *addLabel(QWidget *Page, QFormLayout *Form, const char *Caption, const char *Name)
{
    auto *label = new QLabel(Page);
    label->setObjectName(QString::fromLatin1(Name));
    Form->addRow(QString::fromLatin1(Caption), label);
    return label;
}

}  // namespace

// Builds the header form and then the tab widget, whose pages are added in a fixed order: Building
// (0), Components (1), Addons (2), Builtins (3), Valuation (4) and Wall Height 2 (5).
// TabbedNotebook1Change picks a refresh routine by this index, so inserting or reordering a tab
// here also means changing that switch.
void TVCostForm1::BuildControls()
{
    setWindowTitle(QStringLiteral("Valuation Cost Basis"));
    setFont(QFont(QStringLiteral("Arial")));
    auto *layout = new QVBoxLayout(this);
    auto *header = new QWidget(this);
    auto *hf = new QFormLayout(header);
    DBNameLabel = addLabel(header, hf, "Database", "DBNameLabel");
    DBKeyLabel = addLabel(header, hf, "Key", "DBKeyLabel");
    CategoryLabel = addLabel(header, hf, "Category", "CategoryLabel");
    ClassLabel = addLabel(header, hf, "Class", "ClassLabel");
    TypeLabel = addLabel(header, hf, "Type", "TypeLabel");
    QualityLabel = addLabel(header, hf, "Quality", "QualityLabel");
    BaseCostSFLabel = addLabel(header, hf, "Base Cost / SF", "BaseCostSFLabel");
    BaseCostLabel = addLabel(header, hf, "Base Cost", "BaseCostLabel");
    AdjCostSFLabel = addLabel(header, hf, "Adjusted Cost / SF", "AdjCostSFLabel");
    AdjCostLabel = addLabel(header, hf, "Adjusted Cost", "AdjCostLabel");
    DataYearLabel = addLabel(header, hf, "Data Year", "DataYearLabel");
    DataPathLabel = addLabel(header, hf, "Data Path", "DataPathLabel");
    layout->addWidget(header);

    TabbedNotebook1 = new QTabWidget(this);
    TabbedNotebook1->setObjectName(QStringLiteral("TabbedNotebook1"));
    layout->addWidget(TabbedNotebook1);

    // Each page is created without a parent; addTab reparents it into the tab widget, which then
    // owns it.
    auto *building = new QWidget;
    auto *bf = new QFormLayout(building);
    StateLabel = addLabel(building, bf, "State", "StateLabel");
    CityLabel = addLabel(building, bf, "City", "CityLabel");
    LocationFactorLabel = addLabel(building, bf, "Location Factor", "LocationFactorLabel");
    AreaLabel = addLabel(building, bf, "Area (SF)", "AreaLabel");
    PerUnitLabel = addLabel(building, bf, "Area Is Per Unit", "PerUnitLabel");
    UnitsLabel = addLabel(building, bf, "Units", "UnitsLabel");
    FloorsLabel = addLabel(building, bf, "Floors", "FloorsLabel");
    UpperFloorTableLabel = addLabel(building, bf, "Use Upper Floor Table", "UpperFloorTableLabel");
    SecondFloorLabel = addLabel(building, bf, "Second Floor Factor", "SecondFloorLabel");
    ThirdFloorLabel = addLabel(building, bf, "Third Floor Factor", "ThirdFloorLabel");
    UpperFloorLabel = addLabel(building, bf, "Additional Floor Factor", "UpperFloorLabel");
    StoryHeightLabel = addLabel(building, bf, "Story Height", "StoryHeightLabel");
    BaseWallHeightLabel = addLabel(building, bf, "Base Wall Height", "BaseWallHeightLabel");
    WallCostLabel = addLabel(building, bf, "Wall Cost ($/SF)", "WallCostLabel");
    OutsideMetroLabel = addLabel(building, bf, "Outside Metro Ratio", "OutsideMetroLabel");
    RepetitiveLabel = addLabel(building, bf, "Repetitive Construction Ratio", "RepetitiveLabel");
    SlabAreaLabel = addLabel(building, bf, "Slab Area", "SlabAreaLabel");
    SlabRatioLabel = addLabel(building, bf, "Slab Ratio", "SlabRatioLabel");
    EconomicAgeLabel = addLabel(building, bf, "Economic Age", "EconomicAgeLabel");
    DepreciationLabel = addLabel(building, bf, "Depreciation %", "DepreciationLabel");
    WallHeight2Label = addLabel(building, bf, "Wall Height 2", "WallHeight2Label");
    // Starts with no rows and two columns; UpdateLabels empties and refills it on each refresh.
    FloorGrid = new QTableWidget(0, 2, building);
    FloorGrid->setObjectName(QStringLiteral("FloorGrid"));
    FloorGrid->setHorizontalHeaderLabels({QStringLiteral("Floor"), QStringLiteral("Area")});
    bf->addRow(FloorGrid);
    TabbedNotebook1->addTab(building, QStringLiteral("Building"));

    auto *components = new QWidget;
    auto *cf = new QFormLayout(components);
    ComponentCountLabel = addLabel(components, cf, "Count", "ComponentCountLabel");
    // Its range is left at the QSpinBox default here. UpdateComponentPage narrows it to 1..count
    // after it reads the component count.
    ComponentDBSpinEdit = new QSpinBox(components);
    ComponentDBSpinEdit->setObjectName(QStringLiteral("ComponentDBSpinEdit"));
    cf->addRow(QStringLiteral("Position"), ComponentDBSpinEdit);
    ComponentNameLabel = addLabel(components, cf, "Name", "ComponentNameLabel");
    ComponentMemo = new QPlainTextEdit(components);
    ComponentMemo->setObjectName(QStringLiteral("ComponentMemo"));
    cf->addRow(QStringLiteral("Text"), ComponentMemo);
    ComponentOverrideCheck = new QCheckBox(QStringLiteral("Override Cost"), components);
    ComponentOverrideCheck->setObjectName(QStringLiteral("ComponentOverrideCheck"));
    cf->addRow(ComponentOverrideCheck);
    ComponentCostLabel = addLabel(components, cf, "Cost", "ComponentCostLabel");
    ComponentsTotalLabel = addLabel(components, cf, "Total Component Value", "ComponentsTotalLabel");
    ComponentsSqFtLabel = addLabel(components, cf, "Total Component SF Value", "ComponentsSqFtLabel");
    FractionSumLabel = addLabel(components, cf, "Sum of Fractions", "FractionSumLabel");
    TabbedNotebook1->addTab(components, QStringLiteral("Components"));

    // Addons and builtins share one page layout. The widgets are stored in an ItemPage, so
    // UpdateItemPage can fill either page, and each object name takes the prefix, such as
    // "AddonCountLabel" or "BuiltinDBSpinEdit".
    auto itemPage = [&](ItemPage &Page, const char *Caption, const QString &Prefix) {
        auto *page = new QWidget;
        auto *f = new QFormLayout(page);
        // Returns a temporary byte array. Its constData pointer stays valid until the end of the
        // full addLabel call, which copies it into the object name at once.
        auto name = [&](const char *part) { return (Prefix + QString::fromLatin1(part)).toLatin1(); };
        Page.count = addLabel(page, f, "Count", name("CountLabel").constData());
        Page.spin = new QSpinBox(page);
        Page.spin->setObjectName(Prefix + QStringLiteral("DBSpinEdit"));
        f->addRow(QStringLiteral("Item"), Page.spin);
        Page.name = addLabel(page, f, "Name", name("NameLabel").constData());
        Page.text = new QPlainTextEdit(page);
        Page.text->setObjectName(Prefix + QStringLiteral("Memo"));
        f->addRow(QStringLiteral("Text"), Page.text);
        Page.expanded = new QPlainTextEdit(page);
        Page.expanded->setObjectName(Prefix + QStringLiteral("ExpandedMemo"));
        f->addRow(QStringLiteral("Expanded Text"), Page.expanded);
        Page.override = new QCheckBox(QStringLiteral("Override Cost"), page);
        Page.override->setObjectName(Prefix + QStringLiteral("OverrideCheck"));
        f->addRow(Page.override);
        Page.cost = addLabel(page, f, "Cost", name("CostLabel").constData());
        Page.quantity = addLabel(page, f, "Quantity", name("QuantityLabel").constData());
        Page.unitCost = addLabel(page, f, "Unit Cost", name("UnitCostLabel").constData());
        Page.total = addLabel(page, f, "Total Value", name("TotalLabel").constData());
        Page.perSqFt = addLabel(page, f, "Total SF Value", name("SqFtLabel").constData());
        TabbedNotebook1->addTab(page, QString::fromLatin1(Caption));
    };
    itemPage(AddonPage, "Addons", QStringLiteral("Addon"));
    itemPage(BuiltinPage, "Builtins", QStringLiteral("Builtin"));

    auto *valuation = new QWidget;
    auto *vf = new QFormLayout(valuation);
    TotalValueLabel = addLabel(valuation, vf, "Total Valuation", "TotalValueLabel");
    TotalSqFtLabel = addLabel(valuation, vf, "Total SF Valuation", "TotalSqFtLabel");
    DepreciationValueLabel = addLabel(valuation, vf, "Depreciation", "DepreciationValueLabel");
    ACVLabel = addLabel(valuation, vf, "Depreciated Valuation", "ACVLabel");
    ACVSqFtLabel = addLabel(valuation, vf, "Depreciated SF Valuation", "ACVSqFtLabel");
    TabbedNotebook1->addTab(valuation, QStringLiteral("Valuation"));

    auto *wall2 = new QWidget;
    auto *wf = new QFormLayout(wall2);
    // Builds three rows for floors 1 to 3. r indexes WallHeight2Rows from 0, while captions and
    // names use r + 1, giving "Floor 1 Area" and "Floor1AreaLabel".
    for (int r = 0; r < 3; ++r) {
        const std::string floor = "Floor" + std::to_string(r + 1);
        const std::string caption = "Floor " + std::to_string(r + 1);
        WallHeight2Row &row = WallHeight2Rows[std::size_t(r)];
        row.area = addLabel(wall2, wf, (caption + " Area").c_str(), (floor + "AreaLabel").c_str());
        row.tableCost = addLabel(wall2, wf, (caption + " Table Cost").c_str(), (floor + "TableCostLabel").c_str());
        row.deltaHeight = addLabel(wall2, wf, (caption + " Delta Height").c_str(), (floor + "DeltaHeightLabel").c_str());
        row.adjustment = addLabel(wall2, wf, (caption + " Adjustment ($/SF)").c_str(), (floor + "AdjustmentLabel").c_str());
    }
    TabbedNotebook1->addTab(wall2, QStringLiteral("Wall Height 2"));

    // Switching tabs refreshes the page that becomes current. Each spin box change refreshes its
    // own page, so only the visible page's labels are recomputed.
    connect(TabbedNotebook1, &QTabWidget::currentChanged, this, ui::guard(this, &TVCostForm1::TabbedNotebook1Change));
    connect(ComponentDBSpinEdit, &QSpinBox::valueChanged, this,
            ui::guard(this, &TVCostForm1::ComponentDBSpinEditChange));
    connect(AddonPage.spin, &QSpinBox::valueChanged, this, ui::guard(this, &TVCostForm1::AddonDBSpinEditChange));
    connect(BuiltinPage.spin, &QSpinBox::valueChanged, this, ui::guard(this, &TVCostForm1::BuiltinDBSpinEditChange));
}

// --- Pages --------------------------------------------------------------------------------

void TVCostForm1::UpdateLabels()
{
    // Fills the header and the Building page from the engine's getters. It returns without
    // touching any label while there is no database name, the key is -1, or no data is available,
    // so the labels keep their previous text.
    Guarded("UpdateLabels", [&] {
        if (m_databaseName.empty() || m_databaseKey == -1 || !m_dataAvailable)
            return;
        Show(DBNameLabel, m_databaseName);
        Show(DBKeyLabel, std::to_string(m_databaseKey));
        Show(CategoryLabel, std::to_string(GetCategoryIndex()));
        Show(TypeLabel, std::to_string(GetTypeIndex()));
        Show(ClassLabel, std::to_string(GetClassIndex()));
        Show(QualityLabel, general(GetWeightedQuality()));
        Show(AreaLabel, general(GetArea()));
        Show(PerUnitLabel, truth(GetAreaIsPerUnit()));
        Show(UnitsLabel, std::to_string(GetUnits()));
        Show(FloorsLabel, std::to_string(GetFloors()));
        std::string s;
        // One string serves as the output buffer for both the state and the location factor city.
        // Each value is shown before the next getter is called.
        GetTheState(s);
        Show(StateLabel, s);
        GetLocationFactorCity(s);
        Show(CityLabel, s);
        Show(LocationFactorLabel, general(GetLocationFactor()));
        Show(UpperFloorTableLabel, truth(GetUseUpperFloorTable()));
        // Both base cost figures are computed at the weighted quality. Currency values on every
        // page use CurrencyText with width 15.
        Show(BaseCostSFLabel, CurrencyText(GetBaseSqFtCost(GetWeightedQuality()), 15));
        Show(BaseCostLabel, CurrencyText(GetBaseCost(GetWeightedQuality()), 15));
        Show(SecondFloorLabel, general(GetSecondFloorPct()));
        Show(ThirdFloorLabel, general(GetThirdFloorPct()));
        Show(UpperFloorLabel, general(GetUpperFloorPct()));
        Show(StoryHeightLabel, general(GetStoryHeight()));
        Show(BaseWallHeightLabel, general(GetBaseWallHeight()));
        // The outside-metro and repetitive ratios are shown only when the building has that flag;
        // otherwise the label reads "N/A".
        Show(OutsideMetroLabel, GetBuildingOutsideMetro() ? general(GetOutsideMetroRatio()) : "N/A");
        Show(RepetitiveLabel, GetBuildingIsRepetitive() ? general(GetRepetitiveRatio()) : "N/A");
        Show(SlabAreaLabel, general(GetBuildingSlabArea()));
        Show(SlabRatioLabel, general(GetSlabSqFtRatio()));
        Show(EconomicAgeLabel, std::to_string(GetEconomicAge()));
        Show(DepreciationLabel, general(GetDepreciationPercent()));

        // Clearing the grid first keeps repeated refreshes from adding duplicate rows. The loop
        // then appends one row per m_floors record, from First to Eof, with its FloorNumber and
        // FloorArea text.
        FloorGrid->setRowCount(0);
        RangeOnValuation(m_floors);
        for (m_floors.First(); !m_floors.Eof(); m_floors.Next()) {
            const int row = FloorGrid->rowCount();
            FloorGrid->insertRow(row);
            FloorGrid->setItem(row, 0, new QTableWidgetItem(text::toQString(vcost::Text(m_floors, "FloorNumber"))));
            FloorGrid->setItem(row, 1, new QTableWidgetItem(text::toQString(vcost::Text(m_floors, "FloorArea"))));
        }
    });
}

void TVCostForm1::UpdateComponentPage()
{
    Guarded("UpdateComponentPage", [&] {
        // The spin value goes to the ByPos getters as is; only values below zero are clamped to 0.
        // The item pages subtract one instead, so a spin value of 1 means position 1 here but
        // index 0 on the Addons page.
        const int p = std::max(ComponentDBSpinEdit->value(), 0);
        std::string name;
        GetComponentNameByPos(p, name);
        Show(ComponentNameLabel, name);
        ComponentMemo->setPlainText(text::toQString(GetComponentTextByPos(p)));
        ComponentOverrideCheck->setChecked(GetComponentCostIsOverrideByPos(p));
        Show(ComponentCostLabel, CurrencyText(GetComponentCostByPos(p), 15));
        Show(ComponentsTotalLabel, CurrencyText(GetComponentsTotal(), 15));
        Show(ComponentsSqFtLabel, CurrencyText(GetComponentsPerSqFt(), 15));
        // The count is read after the current position is shown, so the spin range set below takes
        // effect on the next change.
        const int count = GetComponentCount();
        Show(ComponentCountLabel, std::to_string(count));
        // Blocks valueChanged while setRange may clamp the current value. Without the block the
        // clamp would call ComponentDBSpinEditChange and re-enter this refresh. The minimum stays
        // 1 even when the count is 0, so the range becomes 1..1.
        const QSignalBlocker block(ComponentDBSpinEdit);
        ComponentDBSpinEdit->setRange(1, std::max(count, 1));
    });
}

// Shared refresh for the Addons page (Kind 1) and the Builtins page (Kind 2). It is not wrapped
// itself; each caller runs it inside Guarded with its own name.
void TVCostForm1::UpdateItemPage(ItemPage &Page, int Kind)
{
    // Converts the 1-based spin value to a 0-based item index: spin 3 gives i = 2, and spin 0
    // gives max(-1, 0) = 0.
    const int i = std::max(Page.spin->value() - 1, 0);
    Page.text->setPlainText(text::toQString(GetAddonBuiltinText(Kind, i)));
    Page.expanded->setPlainText(text::toQString(GetAddonBuiltinExpandedText(Kind, i)));
    Page.override->setChecked(GetAddonBuiltinCostIsOverride(Kind, i));
    Show(Page.cost, CurrencyText(GetAddonBuiltinCost(Kind, i), 15));
    Show(Page.quantity, std::to_string(GetAddonBuiltinQuantity(Kind, i)));
    Show(Page.unitCost, CurrencyText(GetAddonBuiltinUnitCost(Kind, i), 15));
    // The total covers every item of this kind, not just item i. The per-SF figure picks the addon
    // value when Kind is 1 and the builtin value for any other kind.
    const double total = GetAddonBuiltinTotal(Kind);
    Show(Page.total, CurrencyText(total, 15));
    Show(Page.perSqFt, CurrencyText(Kind == 1 ? GetAddonsPerSqFt() : GetBuiltinsPerSqFt(), 15));
    const int count = GetAddonBuiltinCount(Kind);
    Show(Page.count, std::to_string(count));
    // As on the component page, signals are blocked so that clamping the value while the range is
    // reset does not trigger AddonDBSpinEditChange or BuiltinDBSpinEditChange.
    const QSignalBlocker block(Page.spin);
    Page.spin->setRange(1, std::max(count, 1));
}

void TVCostForm1::UpdateAddonPage()
{
    Guarded("UpdateAddonPage", [&] { UpdateItemPage(AddonPage, 1); });
}

void TVCostForm1::UpdateBuiltinPage()
{
    Guarded("UpdateBuiltinPage", [&] { UpdateItemPage(BuiltinPage, 2); });
}

void TVCostForm1::UpdateValuationPage()
{
    Guarded("UpdateValuationPage", [&] {
        // Each label is a direct engine getter formatted as currency; nothing is computed on this
        // page.
        Show(TotalValueLabel, CurrencyText(GetTotalCost(), 15));
        Show(TotalSqFtLabel, CurrencyText(GetCostPerSqFt(), 15));
        Show(DepreciationValueLabel, CurrencyText(GetDepreciation(), 15));
        Show(ACVLabel, CurrencyText(GetACV(), 15));
        Show(ACVSqFtLabel, CurrencyText(GetACVPerSqFt(), 15));
    });
}

void TVCostForm1::TabbedNotebook1Change(int NewTab)
{
    // The cases follow the tab order set in BuildControls. Tab 5, Wall Height 2, falls to default,
    // and no shown code fills its labels.
    switch (NewTab) {
    case 0: UpdateLabels(); break;
    case 1: UpdateComponentPage(); break;
    case 2: UpdateAddonPage(); break;
    case 3: UpdateBuiltinPage(); break;
    case 4: UpdateValuationPage(); break;
    default: break;
    }
}

void TVCostForm1::ComponentDBSpinEditChange()
{
    UpdateComponentPage();
}

void TVCostForm1::AddonDBSpinEditChange()
{
    UpdateAddonPage();
}

void TVCostForm1::BuiltinDBSpinEditChange()
{
    UpdateBuiltinPage();
}

// --- Write-back ---------------------------------------------------------------------------

TVCostForm1::~TVCostForm1()
{
    try {
        FormDestroy();
    } catch (...) {
        // Reported by FormDestroy; a destructor lets nothing out.
    }
    // The tables close with their objects; a pending change is discarded there.
}

void TVCostForm1::FormDestroy()
{
    // Writes the engine's totals back when the form is destroyed. It first releases the component
    // text buffer's memory, then stores the totals in the Valuation record, then copies them into
    // any Estimate.DB slot that refers to this valuation key.
    Guarded("FormDestroy", [&] {
        ComponentTextBuffer.clear();
        ComponentTextBuffer.shrink_to_fit();
        // An engine that was never given a valuation has nothing to write.
        if (!m_dataAvailable || m_databaseName.empty() || m_databaseKey == -1)
            return;
        db::TTable &v = Valuation();
        // A true result from the guarded edit or post is treated as failure.
        // RaiseSilentDatabaseError then leaves the lambda, so no later field or table is written.
        if (EditTableGuarded(&v, kMsg))
            RaiseSilentDatabaseError();
        // The four engine totals are computed at this moment, from the engine's state as it stands
        // at destruction.
        v.FieldByName("Building Area").SetAsFloat(GetArea());
        v.FieldByName("Building CPSF").SetAsFloat(GetCostPerSqFt());
        v.FieldByName("Building TC").SetAsFloat(GetTotalCost());
        v.FieldByName("Building Dep").SetAsFloat(GetDepreciation());
        if (PostTableGuarded(&v, kMsg))
            RaiseSilentDatabaseError();

        // The Estimate step runs only when an estimate table exists and a file matching
        // "Estimate.DB" is found, ignoring case, in its folder. The folder name is converted from
        // CP1252 to UTF-8 before the lookup. Otherwise only the Valuation record is updated.
        db::TTable *e = EstimateTable;
        if (!e || !winfs::ResolveNoCase(text::cp1252ToUtf8(db::nativeFolder(e->Folder())), "Estimate.DB"))
            return;
        // The table is closed before its database and table names change, then reopened on
        // Estimate.DB in the engine's database.
        e->Close();
        e->SetDatabaseName(m_databaseName);
        e->SetTableName("Estimate.DB");
        e->Open();
        // Value.DB is opened only to look up each matching transaction's unit count. ViewCloser
        // closes it quietly when the lambda's scope ends, on return or on a raised error.
        m_valueView.Close();
        m_valueView.SetDatabaseName(m_databaseName);
        m_valueView.SetTableName("Value.DB");
        m_valueView.Open();
        m_valueView.First();
        struct ViewCloser {
            db::TTable &t;
            ~ViewCloser() { CloseTableQuietly(&t); }
        } closer{m_valueView};

        // The totals are read back from the posted Valuation record, so the estimate receives the
        // stored values rather than fresh getter results.
        const double area = Num(v, "Building Area"), cpsf = Num(v, "Building CPSF"), dep = Num(v, "Building Dep"),
                     total = Num(v, "Building TC");
        for (e->First(); !e->Eof(); e->Next()) {
            // Each estimate record has three valuation slots, VID1 to VID3. Every slot whose id
            // equals this valuation key is updated, so a record can be written more than once.
            for (int n = 1; n <= 3; ++n) {
                const std::string slot = std::to_string(n);
                const int id = vcost::Int(*e, "VID" + slot);
                if (id != m_databaseKey)
                    continue;
                // Finds the Value.DB record whose UniqueTransaction equals the id and takes its
                // Building Units. If no record matches, units is 0 and VSQFT becomes 0. For
                // example, area 1200 with 3 units stores 3600.
                const int units = m_valueView.Locate("UniqueTransaction", {db::Variant(id)})
                                      ? vcost::Int(m_valueView, "Building Units")
                                      : 0;
                if (EditTableGuarded(e, kMsg))
                    RaiseSilentDatabaseError();
                e->FieldByName("VSQFT" + slot).SetAsFloat(area * units);
                e->FieldByName("VCost" + slot).SetAsFloat(cpsf);
                e->FieldByName("VDep" + slot).SetAsFloat(dep);
                e->FieldByName("VTotal" + slot).SetAsFloat(total);
                // Runs while the record is still in edit, so the recalculated fields are posted
                // together with the four slot values.
                RecalcValuation(*e);
                if (PostTableGuarded(e, kMsg))
                    RaiseSilentDatabaseError();
            }
        }
    });
}

}  // namespace estimate
