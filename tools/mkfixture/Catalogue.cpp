#include "Catalogue.h"

#include <algorithm>
#include <stdexcept>

#include "platform/fs/NoCase.h"

namespace fixture {

using paradox::FieldType;
using paradox::Value;

namespace {

// "A20", "N", "$", "S", "I", "D", "T", "@", "L", "M1", "B1", "+", "#2": the letters the
// engine's structure listings use.
paradox::Field parseField(const std::string &name, std::string_view type)
{
    const char letter = type.empty() ? 'A' : type.front();
    const int units = type.size() > 1 ? std::stoi(std::string(type.substr(1))) : 0;
    FieldType t = FieldType::Alpha;
    switch (letter) {
    case 'A': t = FieldType::Alpha; break;
    case 'D': t = FieldType::Date; break;
    case 'S': t = FieldType::Short; break;
    case 'I': t = FieldType::Long; break;
    case '$': t = FieldType::Money; break;
    case 'N': t = FieldType::Number; break;
    case 'L': t = FieldType::Logical; break;
    case 'M': t = FieldType::Memo; break;
    case 'B': t = FieldType::Binary; break;
    case 'G': t = FieldType::Graphic; break;
    case 'T': t = FieldType::Time; break;
    case '@': t = FieldType::Timestamp; break;
    case '+': t = FieldType::AutoInc; break;
    case '#': t = FieldType::Bcd; break;
    case 'Y': t = FieldType::Bytes; break;
    default: throw std::invalid_argument("unknown field type " + std::string(type) + " of " + name);
    }
    return paradox::makeField(name, t, units);
}

using Fields = std::initializer_list<std::pair<const char *, const char *>>;

// Builds one entry: `stated` fields carry the type the program gives them, `guessed` ones a
// type chosen here.
class Def {
public:
    Def(std::string file, Place place) { m_t.file = std::move(file); m_t.place = place; }
    Def &stated(Fields fields) { return add(fields, false); }
    Def &guessed(Fields fields) { return add(fields, true); }
    // Fields the claim upgrade adds: current tables end with them, older ones lack them.
    Def &upgradeAdds(Fields fields)
    {
        add(fields, false);
        for (const auto &[name, type] : fields)
            m_t.addedByUpgrade.push_back(name);
        return *this;
    }
    Def &key(int count) { m_t.keyFieldCount = count; return *this; }
    Def &index(std::string name, std::vector<std::string> fields, bool caseInsensitive, bool guessedFields)
    {
        m_t.indexes.push_back({std::move(name), std::move(fields), caseInsensitive, false, guessedFields});
        return *this;
    }
    // An index the tables are made with (case-sensitive, fields chosen here).
    Def &writtenIndex(std::string name, std::vector<std::string> fields)
    {
        m_t.indexes.push_back({std::move(name), std::move(fields), false, false, true, true});
        return *this;
    }
    Def &droppedByUpgrade(Fields fields)
    {
        for (const auto &[name, type] : fields)
            m_t.droppedByUpgrade.push_back(parseField(name, type));
        return *this;
    }
    Def &olderForm(const char *name, const char *type)
    {
        m_t.olderForm.push_back(parseField(name, type));
        return *this;
    }
    Def &defaultValue(const char *field, Value v)
    {
        paradox::ValidityCheck c;
        c.field = position(field);
        c.defaultValue = std::move(v);
        m_t.checks.push_back(std::move(c));
        return *this;
    }
    // A check with no flag set, as the invoice table keeps on its miscellaneous amounts.
    Def &emptyCheck(const char *field)
    {
        paradox::ValidityCheck c;
        c.field = position(field);
        m_t.checks.push_back(std::move(c));
        return *this;
    }
    TableDef done() { return std::move(m_t); }

private:
    Def &add(Fields fields, bool guessed)
    {
        for (const auto &[name, type] : fields)
            m_t.fields.push_back({parseField(name, type), guessed});
        return *this;
    }
    int position(const char *field) const
    {
        const int i = m_t.fieldIndex(field);
        if (i < 0)
            throw std::logic_error(std::string("no field ") + field + " in " + m_t.file);
        return i;
    }
    TableDef m_t;
};

// The four parts of an amount group: "O_" gives O_RCV, O_REC, O_NON, O_ACV.
std::vector<std::pair<std::string, std::string>> amountGroup(const std::string &prefix, const char *type = "$")
{
    return {{prefix + "RCV", type}, {prefix + "REC", type}, {prefix + "NON", type}, {prefix + "ACV", type}};
}

Def &addGuessed(Def &d, const std::vector<std::pair<std::string, std::string>> &fields)
{
    for (const auto &[name, type] : fields)
        d.guessed({{name.c_str(), type.c_str()}});
    return d;
}

// Amount fields that an estimate row and a sub-estimate row share; every type is money.
Def &estimateAmounts(Def &d)
{
    d.guessed({{"RCV", "$"}, {"Recoverable", "$"}, {"NonRecoverable", "$"}, {"ACV", "$"}});
    for (const char *group : {"Mat_", "Lab_", "Equip_", "MCA_", "O_", "P_", "ADD_", "ADDT_", "ADDN_", "ST_"})
        addGuessed(d, amountGroup(group));
    return d.guessed({{"STAmount", "$"}});
}

// Claims.db: the claim's row. The same structure serves the database folder's claims.db.
TableDef claims()
{
    Def d("Claims.db", Place::Claim);
    d.guessed({{"ClaimID", "I"}, {"ClaimNumber", "A30"}, {"UsersClaimName", "A30"}, {"PolicyNumber", "A30"},
               {"TypeOfPolicy", "A30"}, {"TypeOfLoss", "A30"}, {"CatNumber", "A10"}, {"DateOfLoss", "D"},
               {"TimeOfLoss", "T"}, {"PM", "L"}, {"PolicyFrom", "D"}, {"PolicyTo", "D"}, {"DReceived", "D"},
               {"DAssigned", "D"}, {"DContacted", "D"}, {"DInspected", "D"}, {"DInvoiced", "D"}, {"DClosed", "D"},
               {"Lstreet", "M40"}, {"LCity", "A30"}, {"LState", "A10"}, {"LZip", "A10"}});
    // The insured and claimant name fields follow the sizes the upgrade gives the claimant's.
    for (const std::string who : {"Primary Ins ", "Secondary Ins ", "Other Ins "})
        addGuessed(d, {{who + "Last Name", "A36"}, {who + "First Name", "A18"}, {who + "Initial", "A1"},
                       {who + "Street", "M40"}, {who + "City", "A30"}, {who + "State", "A10"}, {who + "Zip", "A10"},
                       {who + "Home Phone", "A16"}, {who + "Work Phone", "A16"}, {who + "Work Ext", "A6"},
                       {who + "Fax", "A16"}});
    d.guessed({{"Carrier", "A40"}, {"ADJCompany", "A40"}, {"ADJFirstName", "A18"}, {"ADJInitial", "A1"},
               {"ADJLastName", "A36"}, {"Contractor", "A40"}, {"Agency", "A40"}, {"Forms", "A40"},
               {"LossPayee", "A80"}, {"Mortgagee1", "A80"}, {"Mortgagee2", "A80"}, {"Claimdir", "A80"},
               {"ClaimSubdir", "A80"}, {"boxid", "I"}, {"userid", "I"}, {"Building_RCV", "$"},
               {"Building_Claim", "$"}, {"APS_RCV", "$"}, {"APS_Claim", "$"}, {"Contents_RCV", "$"},
               {"Contents_Claim", "$"}});
    // The adjusting company's phone, which the valuation report prints.
    d.guessed({{"AdjCompanyPhone", "A16"}});
    d.guessed({{"CarrierPhone", "A16"}});
    d.upgradeAdds({{"SRVClaimID", "I"}, {"CLVersion", "I"}, {"CLVerDate", "D"}, {"AssignmentID", "A30"},
                   {"MBuilding_RCV", "$"}, {"MAPS_RCV", "$"}, {"MContents_RCV", "$"}, {"MBuilding_Claim", "$"},
                   {"MAPS_Claim", "$"}, {"MContents_Claim", "$"}, {"ClaimType", "I"}, {"ClaimStatus", "I"},
                   {"ClaimIsClosed", "L"}, {"CompanyUID", "I"}, {"RegionUID", "I"}, {"OfficeUID", "I"},
                   {"DepartmentUID", "I"}, {"EmployeeUID", "I"}, {"Claimant_Last_Name", "A36"},
                   {"Claimant_First_Name", "A18"}, {"Claimant_Initial", "A1"}, {"Claimant_Type", "A14"},
                   {"Claimant_Prefix", "A4"}, {"Claimant_Street", "M40"}, {"Claimant_City", "A30"},
                   {"Claimant_State", "A10"}, {"Claimant_Zip", "A10"}, {"Claimant_County", "A24"},
                   {"Claimant_Home_Phone", "A16"}, {"Claimant_Work_Phone", "A16"}, {"Claimant_Work_Ext", "A6"},
                   {"Claimant_Fax", "A16"}, {"Claimant_Cell", "A16"}, {"Primary Ins Cell", "A16"},
                   {"Secondary Ins Cell", "A16"}, {"Other Ins Cell", "A16"}, {"Occupancy_Type", "A30"},
                   {"Primary_Ins_Email", "A128"}, {"Secondary_Ins_Email", "A128"}, {"Other_Ins_Email", "A128"},
                   {"Claimant_Email", "A128"}, {"Foreclosed", "L"}, {"DB_Version", "I"}});
    d.droppedByUpgrade({{"Est_LastName", "A36"}, {"Est_FirstName", "A18"}, {"Est_Initial", "A1"}});
    // The database folder's copy carried this index in older releases; its upgrade deletes it.
    d.index("Estimator", {"userid"}, false, true);
    return d.key(1).done();
}

TableDef estimate()
{
    Def d("Estimate.db", Place::Claim);
    d.guessed({{"UniqueTransaction", "I"}, {"Description", "A60"}, {"EstimateType", "I"}, {"DatabaseName", "A40"},
               {"GMTName", "A40"}});
    d.stated({{"LFBasis", "A36"}});
    d.guessed({{"coverage", "I"}, {"ApplyCoverage", "L"}, {"UseOnForms", "L"}, {"UseRate", "L"},
               {"SalesTaxRate", "N"}, {"IncMat", "L"}, {"IncLab", "L"}, {"IncEquip", "L"}, {"IncO", "L"},
               {"IncP", "L"}, {"IncAddon", "L"}, {"DepMatonly", "L"}, {"IsOPVariable", "L"}, {"O_Percent", "N"},
               {"P_Percent", "N"}, {"OPBasis", "I"}, {"IsOPCumulative", "L"}, {"ORST", "L"}, {"UserRCV_ST", "$"},
               {"UserACV_ST", "$"}});
    estimateAmounts(d);
    d.guessed({{"Payment", "$"}, {"Salvage", "$"}, {"UserSalvage", "$"}, {"ORSalvage", "L"}, {"WhyORSalvage", "M1"},
               {"Hours", "N"}, {"ORDeductible", "L"}, {"UserDeductible", "$"}, {"WhyORDeductible", "M1"},
               {"TNotes", "M1"}, {"RemovalProtection", "$"}, {"RccApplies", "L"}, {"coinsurance", "N"},
               {"VRCV", "$"}, {"VDEP", "$"}, {"VACV", "$"}, {"ForceRCC", "L"}, {"EstUppRCV", "$"},
               {"EstUppACV", "$"}, {"Notes", "M1"}, {"DepTableName", "A40"}, {"LFLabor", "N"},
               {"LFMaterial", "N"}, {"LFEquipment", "N"}, {"IncludeBurden", "L"}});
    // The building facts of the cover page.
    d.guessed({{"TypeOfRisk", "A30"}, {"Foundation", "A30"}, {"ExteriorWall", "A30"}, {"Roof", "A30"},
               {"InteriorWall", "A30"}, {"Age", "N"}, {"EconomicAge", "N"}, {"RoofAge", "N"}, {"Basement", "A20"},
               {"Elevated", "A20"}, {"Stories", "N"}, {"Rooms", "N"}, {"Baths", "N"}});
    // Up to three square-foot valuations.
    for (const std::string n : {"1", "2", "3"})
        addGuessed(d, {{"VID" + n, "I"}, {"VDescription" + n, "A40"}, {"VUser" + n, "L"}, {"VSQFT" + n, "N"},
                       {"VCost" + n, "N"}, {"VDep" + n, "N"}, {"VTotal" + n, "$"}});
    // The additional living expense worksheet's header.
    d.guessed({{"InsuredIncome", "$"}, {"Residents", "I"}, {"costofrepairs", "$"}, {"timetorepair", "A20"},
               {"timeagreedwith", "A40"}, {"monthlyfrv", "$"}, {"frvbasis", "A40"}, {"frvsource", "A40"}});
    d.upgradeAdds({{"DebrisPercentofEst", "L"}, {"DebrisPercent", "N"}, {"DebrisIsTax", "L"},
                   {"DebrisBeforeOandP", "L"}, {"DebrisRCV", "$"}, {"NewSTMethod", "I"}, {"STRDep", "$"},
                   {"STNRDep", "$"}, {"STACV", "$"}, {"RXDDiff", "$"}, {"DateOfEstimate", "D"}, {"PrismID", "A30"},
                   {"TrackMold", "L"}, {"ParentID", "I"}, {"DateOfSupplement", "D"}, {"Locked", "L"},
                   {"isSupplement", "L"}, {"OrigEstType", "I"}, {"ClmBrkOut", "A20"}, {"ExclSTNRDep", "L"},
                   {"ExclOPNRDep", "L"}, {"APT_RCV", "$"}, {"APT_REC", "$"}, {"APT_NON", "$"}, {"APT_ACV", "$"},
                   {"APT_PERCENT", "N"}, {"APT_STATUS", "I"}, {"APT_OR", "L"}, {"APT_ORAMOUNT", "$"},
                   {"APT_ORREASON", "M128"}, {"APT_BASIS", "N"}});
    // Older releases kept a shorter basis text, which the upgrade widens.
    d.olderForm("LFBasis", "A20");
    return d.key(1).done();
}

TableDef repairs()
{
    Def d("Repairs.db", Place::Claim);
    // Lines are keyed by estimate, area and their place in it (Sequence is ours); the orders
    // the prints range by area lead with it.
    d.guessed({{"Estimate", "I"}, {"Area", "I"}, {"Sequence", "I"}, {"name", "A120"}, {"notes", "M1"},
               {"PrintNotes", "L"}, {"trade", "I"}, {"subtrade", "I"}, {"Scope", "I"}, {"Unique", "I"},
               {"LastTreeIndex", "I"}, {"Quantity", "N"}, {"UOM", "A10"}, {"UOMCode", "I"}, {"Walls", "N"},
               {"Height", "N"}, {"UCTotal", "$"}, {"UCLabor", "$"}, {"UCMaterial", "$"}, {"UCEquipment", "$"},
               {"DBUCLabor", "$"}, {"DBUCMaterial", "$"}, {"DBUCEquipment", "$"}, {"DBUCUMH", "N"}, {"DepreciationPercent", "I"}, {"Age", "N"}, {"Waste", "N"}, {"STPercent", "N"},
               {"Recoverable", "L"},
               {"RCV", "$"}, {"Lab_RCV", "$"}, {"Mat_RCV", "$"}, {"Equip_RCV", "$"}, {"Depreciation", "$"},
               {"Lab_DEP", "$"}, {"Mat_DEP", "$"}, {"Equip_DEP", "$"}, {"ACV", "$"}, {"Lab_ACV", "$"},
               {"Mat_ACV", "$"}, {"Equip_ACV", "$"}, {"Hours", "N"}, {"STAmount", "$"}, {"Payment", "$"},
               {"Salvage", "$"}, {"printgraphspec", "L"}, {"Make", "A30"}, {"Model", "A30"}, {"Serial", "A30"},
               {"Source", "A30"}});
    d.upgradeAdds({{"QueUCCost", "$"}, {"ContUCCost", "$"}, {"OrigUnique", "I"}, {"STRDep", "$"}, {"STNRDep", "$"},
                   {"STACV", "$"}, {"SpentAmt", "$"}, {"SpentTax", "$"}, {"ItemLimit", "$"},
                   {"ItemLimitShadow", "$"}, {"DateOfReceipt", "D"}, {"DatePaid", "D"}, {"CheckNumber", "A10"},
                   {"ItemPaid", "L"}, {"RepUniqueID", "+"}, {"isRXD", "L"}, {"MSRP", "$"}, {"Year", "I"},
                   {"Features", "M1"}, {"OrigModel", "A13"}, {"OrigYear", "I"}, {"OrigFeatures", "M1"},
                   {"ExperationDate", "D"}, {"PrintFeatures", "L"}, {"VCode", "A3"}, {"MQuantity", "N"},
                   {"MRCV", "$"}, {"MDepreciation", "$"}, {"MACV", "$"}, {"MMat_RCV", "$"}, {"MMat_DEP", "$"},
                   {"MMat_ACV", "$"}, {"MLab_RCV", "$"}, {"MLab_DEP", "$"}, {"MLab_ACV", "$"},
                   {"MEquip_RCV", "$"}, {"MEquip_Dep", "$"}, {"MEquip_ACV", "$"}, {"MSTAmount", "$"},
                   {"MSTRDep", "$"}, {"MSTNRDep", "$"}, {"MSTACV", "$"}, {"Condition", "I"}, {"SpecDesc", "M1"},
                   {"PrintSpec", "L"}, {"LifeExpectancy", "I"}, {"PrintLifeExpectancy", "L"}, {"UCTax", "$"}});
    d.writtenIndex("UserOrder", {"Area", "Sequence"});
    d.writtenIndex("ScreenOrder", {"Area", "Unique", "Sequence"});
    d.writtenIndex("TradeOrder", {"Area", "trade", "subtrade"});
    return d.key(3).done();
}

TableDef areas()
{
    Def d("Areas.db", Place::Claim);
    d.guessed({{"UniqueTransaction", "I"}, {"EstimateID", "I"}, {"Sequence", "I"}, {"ParentID", "I"},
               {"IsGroup", "L"}, {"Level", "I"}, {"Description", "A60"}, {"notes", "M1"}, {"IsRoof", "L"},
               {"PagePrefix", "A10"}, {"FloorSQFT", "N"}, {"WallSQFT", "N"}, {"CeilingSQFT", "N"},
               {"LowerPerimeter", "N"}, {"UpperPerimeter", "N"}, {"RoofingSquares", "N"}, {"RoofingWaste", "N"},
               {"Length", "N"}, {"Width", "N"}, {"Height", "N"}, {"VaultHeight", "N"}, {"IsVaulted", "L"}});
    d.upgradeAdds({{"HighestSplit", "I"}, {"IsElevation", "L"}, {"DrawMe", "L"}, {"Pic1", "I"}, {"Pic2", "I"},
                   {"OldAID", "I"}});
    d.writtenIndex("UserOrder", {"EstimateID", "Sequence"});
    return d.key(1).done();
}

TableDef roofs()
{
    Def d("Roofs.db", Place::Claim);
    d.guessed({{"Area", "I"}, {"sequence", "I"}, {"SectionType", "I"}, {"level", "I"}, {"Description", "A40"},
               {"M1", "N"}, {"M2", "N"}, {"M3", "N"}, {"M4", "N"}, {"M5", "N"}, {"M6", "N"}, {"IsVaulted", "L"},
               {"RoofingSquares", "N"}});
    d.upgradeAdds({{"WallSQFT", "N"}, {"CeilingSQFT", "N"}, {"FloorSQFT", "N"}, {"UpperPerimeter", "N"},
                   {"LowerPerimeter", "N"}, {"Quadrant", "I"}, {"Offset", "N"}, {"DoorType", "I"}, {"Hinged", "I"},
                   {"Swings", "I"}});
    d.index("ByOrder", {"Area", "sequence"}, false, true);
    return d.key(2).done();
}

TableDef addons()
{
    Def d("Addons.db", Place::Claim);
    d.guessed({{"UniqueTransaction", "I"}, {"EstimateID", "I"}, {"Description", "A60"}, {"remprot", "L"},
               {"IsVariableCost", "L"}, {"Percentage", "N"}, {"ApplyTo", "I"}, {"RCV", "$"}, {"Depreciation", "$"},
               {"IsTaxable", "L"}, {"IsRecoverable", "L"},
               {"IncludeNotes", "L"}, {"notes", "M1"}});
    d.upgradeAdds({{"Mitigation", "I"}, {"IsInMold", "L"}, {"ComputeAmt", "L"}, {"HrsLabor", "N"}, {"MatAmt", "$"}});
    return d.key(1).done();
}

TableDef claimTrades()
{
    Def d("Trades.db", Place::Claim);
    d.guessed({{"EstimateID", "I"}, {"trade", "I"}, {"subtrade", "I"}, {"IsExcluded", "L"}});
    return d.key(3).done();
}

TableDef subEst()
{
    Def d("SubEst.db", Place::Claim);
    d.guessed({{"EstimateID", "I"}, {"SubEstimateType", "I"}, {"Description", "A60"}});
    estimateAmounts(d);
    d.guessed({{"STRDep", "$"}, {"STNRDep", "$"}, {"STACV", "$"}});
    d.upgradeAdds({{"APT_RCV", "$"}, {"APT_REC", "$"}, {"APT_NON", "$"}, {"APT_ACV", "$"}});
    return d.key(2).done();
}

TableDef coverage()
{
    Def d("Coverage.db", Place::Claim);
    d.guessed({{"UniqueTransaction", "I"}});
    d.stated({{"Description", "A120"}});
    d.guessed({{"title", "A40"}, {"parent", "I"}, {"LimitAmount", "$"}, {"LimitType", "I"}, {"LimitPercent", "N"},
               {"limitparent", "I"}, {"DeductibleType", "I"}, {"DeductibleAmount", "$"},
               {"DeductiblePercent", "N"}, {"deductibleparent", "I"}, {"ActualLimit", "$"},
               {"ActualDeductible", "$"}, {"ApplicableDeductible", "$"}, {"ApplicableLimit", "$"}, {"InUse", "L"}});
    d.upgradeAdds({{"ReserveAmount", "$"}});
    d.olderForm("Description", "A60");
    return d.key(1).done();
}

TableDef value()
{
    Def d("Value.db", Place::Claim);
    d.guessed({{"UniqueTransaction", "I"}, {"Description", "A60"}, {"DataYear", "A10"},
               {"Owner First Name", "A18"}, {"Owner Middle Initial", "A1"}, {"Owner Last Name", "A36"},
               {"Property Street", "M40"}, {"Property City", "A30"}, {"Property State", "A10"},
               {"Property Zip", "A10"}, {"Date Of Appraisal", "D"}, {"User Defined 1", "A40"},
               {"User Defined 2", "A40"}, {"CategoryDescription", "A40"}, {"TypeDescription", "A40"},
               {"ClassDescription", "A40"}, {"Category", "I"}, {"Type", "I"}, {"Class", "I"},
               {"Building Stories", "I"}, {"Building Year Built", "I"}, {"Building Area", "N"},
               {"Building Units", "I"}, {"Building Economic Age", "I"}, {"Building Story Height", "N"},
               {"Building Depreciation", "N"}, {"BuildingNearestCity", "A30"}, {"Building Outside Metro", "L"},
               {"Building is Repetitive", "L"}, {"Subtract Basement Cost", "L"}, {"Building Slab Size is Pct", "L"},
               {"Building Slab Size", "N"}, {"QualityIndex", "N"}, {"QualityDescription", "A40"},
               {"Building CPSF", "N"}, {"Building Dep", "N"}, {"Building TC", "N"}});
    return d.key(1).done();
}

TableDef struValu()
{
    Def d("StruValu.db", Place::Claim);
    d.guessed({{"UniqueTransaction", "I"}, {"ComponentIndex", "I"}, {"ComponentName", "A40"},
               {"ComponentQuality", "N"}, {"ComponentFraction", "N"}, {"ComponentText", "M1"},
               {"ComponentCost", "N"}, {"OverrideCost", "N"}, {"UseOverride", "L"}});
    d.upgradeAdds({{"BaseAdjustment", "N"}});
    return d.key(2).done();
}

// Add-ons and built-ins of a valuation.
TableDef stAddon()
{
    Def d("STADDON.DB", Place::Claim);
    d.guessed({{"DBKey", "I"}, {"AddonBuiltinType", "I"}, {"GroupIndex", "I"}, {"ItemIndex", "I"},
               {"Description", "A60"}, {"Quantity", "I"}, {"UnitCost", "N"}, {"TotalCost", "N"}, {"Override", "L"},
               {"Dim1", "N"}, {"Dim2", "N"}});
    return d.key(4).done();
}

// Floors of a valuation.
TableDef sFloor()
{
    Def d("SFLOOR.DB", Place::Claim);
    d.guessed({{"UniqueIdentifier", "I"}, {"FloorNumber", "I"}, {"FloorArea", "N"}});
    return d.key(2).done();
}

TableDef history()
{
    Def d("History.db", Place::Claim);
    d.guessed({{"Date", "D"}, {"Description", "A60"}});
    d.upgradeAdds({{"MajorVer", "I"}, {"MinorVer", "I"}, {"SP", "I"}});
    return d.done();
}

TableDef report()
{
    Def d("Report.db", Place::Claim);
    d.guessed({{"UniqueTransaction", "I"}, {"Description", "A60"}, {"QUELDA Standard Header", "L"},
               {"Contents", "B1"}, {"report", "B1"}, {"tm", "N"}, {"bm", "N"}, {"lm", "N"}, {"rm", "N"},
               {"pw", "N"}, {"ph", "N"}});
    d.upgradeAdds({{"Locked", "L"}, {"LockedReport", "B1"}});
    return d.key(1).done();
}

TableDef form()
{
    Def d("Form.db", Place::Claim);
    d.guessed({{"UniqueTransaction", "I"}, {"Description", "A60"}, {"LockForm", "L"}});
    d.upgradeAdds({{"Version", "S"}});
    return d.key(1).done();
}

TableDef formItem()
{
    Def d("FormItem.db", Place::Claim);
    d.guessed({{"Index", "I"}});
    d.stated({{"ItemIndex", "+"}});
    d.guessed({{"ItemName", "A40"}, {"ParentIndex", "I"}, {"ItemType", "I"}, {"X1", "N"}, {"Y1", "N"}, {"X2", "N"},
               {"Y2", "N"}, {"Color", "I"}, {"Logical2", "L"}, {"PenStyle", "I"}, {"PenWidth", "I"},
               {"PenWidthInInches", "L"}, {"Font", "A32"}, {"FontSize", "I"}, {"Bold", "L"}, {"Italic", "L"},
               {"Underline", "L"}, {"Strikeout", "L"}, {"Justify", "I"}, {"Text", "M1"}, {"Prompt", "M1"},
               {"Invisible", "L"}, {"Subfield00_07", "I"}, {"Subfield08_15", "I"}, {"Subfield16_23", "I"},
               {"Subfield24_31", "I"}, {"Integer1", "I"}, {"Integer2", "I"}, {"Integer3", "I"}, {"Logical1", "L"},
               {"Logical3", "L"}, {"Real1", "N"}, {"Real2", "N"}, {"Real3", "N"}});
    // The forms keep the item's bitmap as base64 text, so the current table holds it as memo;
    // the upgrade adds it as a binary field to tables that lack it.
    d.upgradeAdds({{"Angle", "S"}, {"ImageData", "M1"}});
    return d.key(2).done();
}

TableDef formEdit()
{
    Def d("FormEdit.db", Place::Claim);
    d.guessed({{"ExternalDataName", "A32"}, {"ExternalDataText", "A255"}, {"ExternalDataTextOriginal", "A255"}});
    return d.done();
}

TableDef diags()
{
    Def d("Diags.db", Place::Claim);
    d.guessed({{"UniqueTransaction", "I"}, {"Description", "A60"}, {"DiagramBlob", "B1"}, {"Scale", "I"},
               {"PicX", "I"}, {"PicY", "I"}, {"Zoom", "N"}});
    d.guessed({{"Orientation", "A10"}, {"calc", "M1"}, {"FontSize", "A4"}, {"FontColor", "A4"}, {"waste", "N"},
               {"Fl/Sq", "L"}, {"comment", "M1"}});
    d.upgradeAdds({{"NewDiagramBlob", "B1"}, {"ImageData", "B1"}, {"VersionID", "I"}});
    return d.key(1).done();
}

TableDef image()
{
    Def d("Image.db", Place::Claim);
    d.guessed({{"UniqueTransaction", "I"}, {"Description", "A60"}, {"ImageData", "B1"}, {"Comment", "M1"},
               {"Date", "D"}, {"TakenBy", "A30"}, {"ScalePicture", "L"}});
    d.upgradeAdds({{"Annotation", "B1"}, {"Print_Anno", "L"}, {"ThumbNail", "B1"}});
    return d.key(1).done();
}

TableDef scnDoc()
{
    Def d("ScnDoc.db", Place::Claim);
    d.guessed({{"UniqueTransaction", "I"}, {"Description", "A60"}, {"ImageData", "B1"}});
    return d.key(1).done();
}

TableDef attachDoc()
{
    Def d("AttachDoc.db", Place::Claim);
    d.guessed({{"UniqueTransaction", "I"}, {"Description", "A120"}, {"DataFile", "B1"}});
    return d.key(1).done();
}

TableDef books()
{
    Def d("Books.db", Place::Claim);
    d.guessed({{"UniqueTransaction", "I"}, {"description", "A60"}, {"bookdata", "M1"}});
    return d.key(1).done();
}

TableDef mtInv()
{
    Def d("MTINV.DB", Place::Claim);
    d.stated({{"Index", "+"}, {"Invoice Date", "D"}, {"Total Hours", "N"}, {"Total Miles", "N"},
              {"Total Photos", "N"}, {"Total Phone Bill", "$"}, {"Total Tolls", "$"}, {"Total Parking", "$"},
              {"Total Reports", "$"}, {"Total Other", "$"}, {"Total Misc", "$"}, {"Schedule Sub Total", "$"},
              {"Schedule Cost", "$"}, {"Time and Expense Cost", "$"}, {"Claim Amount", "$"},
              {"Schedule Name", "A40"}, {"Misc1", "$"}, {"Misc2", "$"}, {"Misc3", "$"}, {"Misc4", "$"},
              {"Misc5", "$"}, {"Misc Desc1", "A40"}, {"Misc Desc2", "A40"}, {"Misc Desc3", "A40"},
              {"Misc Desc4", "A40"}, {"Misc Desc5", "A40"}, {"Comment", "M1"}, {"Commision", "N"},
              // The rates are money as created and plain numbers once upgraded.
              {"Hourly", "N"}, {"Photo", "N"}, {"Mileage", "N"}, {"TandE Boolean", "L"},
              {"Include in Notes", "L"}, {"Retainage", "N"}, {"Expense", "N"}, {"To", "A20"}, {"From", "A20"}});
    d.upgradeAdds({{"InvNumber", "A20"}});
    d.olderForm("Hourly", "$").olderForm("Photo", "$").olderForm("Mileage", "$");
    for (const char *f : {"Total Hours", "Total Miles", "Total Photos", "Total Phone Bill", "Total Tolls",
                          "Total Parking", "Total Reports", "Total Other", "Schedule Cost", "Time and Expense Cost"})
        d.defaultValue(f, Value::number(0));
    for (const char *f : {"Misc1", "Misc2", "Misc3", "Misc4", "Misc5"})
        d.emptyCheck(f);
    d.defaultValue("TandE Boolean", Value::logical(true)).defaultValue("Include in Notes", Value::logical(true));
    return d.key(1).done();
}

// Scratch tables of the valuation report: its component rows and its additions rows.
TableDef strptTmp()
{
    Def d("STRPTTMP.DB", Place::Claim);
    d.stated({{"ComponentName", "A63"}, {"ComponentText", "M1"}});
    d.guessed({{"ComponentCost", "A20"}});
    return d.done();
}

TableDef rptXxx01()
{
    Def d("RPTXXX01.DB", Place::Claim);
    d.stated({{"Description", "M1"}, {"Cost", "$"}});
    return d.done();
}

TableDef mtTs()
{
    Def d("MTTS.DB", Place::Claim);
    d.stated({{"MTIndex", "+"}, {"Date", "D"}, {"Description", "M1"}, {"Comments", "M1"}, {"Print in Notes", "L"},
              {"Activity by", "A15"}, {"Hours", "N"}, {"Miles", "N"}, {"Photos", "N"}, {"Phone", "$"},
              {"Tolls", "$"}, {"Parking", "$"}, {"Official Reports", "$"}, {"Other", "$"}, {"Total cost", "$"},
              {"Paid", "L"}, {"Billable", "L"}, {"SecIndex", "N"}});
    d.defaultValue("Print in Notes", Value::logical(true)).defaultValue("Activity by", Value::text("Adjuster"));
    for (const char *f : {"Hours", "Miles", "Photos", "Phone", "Tolls", "Parking", "Official Reports", "Other",
                          "Total cost"})
        d.defaultValue(f, Value::number(0));
    d.defaultValue("Paid", Value::logical(false)).defaultValue("Billable", Value::logical(true));
    d.index("MtDate", {"Date", "SecIndex"}, true, false);
    return d.key(1).done();
}

TableDef sol()
{
    Def d("SOL.DB", Place::Claim);
    d.guessed({{"EstimateType", "I"}, {"CoverageAmount", "$"}, {"CoverageDeductible", "$"}, {"Replacement", "A20"},
               {"VRCV", "$"}, {"VDEP", "$"}, {"VACV", "$"}, {"RCV", "$"}, {"DEP", "$"}, {"REC", "$"}, {"NON", "$"},
               {"ACV", "$"}, {"Salvage", "$"}, {"RemProt", "$"}, {"Payable", "$"}, {"Excess", "$"},
               {"Advance1", "$"}, {"AdvanceD1", "D"}, {"Advance2", "$"}, {"AdvanceD2", "D"}, {"PayableNow", "$"},
               {"cnotes", "M1"}, {"vnotes", "M1"}, {"enotes", "M1"}});
    return d.key(1).done();
}

TableDef localPb()
{
    Def d("LOCALPB.DB", Place::Claim);
    d.guessed({{"MTIndex", "I"}, {"Carrier", "L"}, {"AdjCompany", "L"}, {"Adjuster", "L"}, {"Agent", "L"},
               {"Agency", "L"}, {"Contractor", "L"}, {"MT Bool", "L"}, {"Other", "L"}, {"First Name", "A18"},
               {"MI", "A1"}, {"Last Name", "A36"}, {"Company", "A40"}, {"Branch", "A40"}, {"Address 2", "M40"},
               {"City 2", "A30"}, {"State 2", "A10"}, {"Zip 2", "A10"}, {"Address 3", "M40"}, {"City 3", "A30"},
               {"State 3", "A10"}, {"Zip 3", "A10"}, {"Phone 1", "A16"}, {"Ext 1", "A6"}, {"Phone 3", "A16"},
               {"Ext 3", "A6"}, {"Phone 5", "A16"}, {"Ext 5", "A6"}, {"Phone 6", "A16"}, {"Ext 6", "A6"},
               {"Phone 7", "A16"}, {"Ext 7", "A6"},
               {"Phone 8", "A16"}, {"Ext 8", "A6"}, {"Phone 9", "A16"}, {"Ext 9", "A6"}, {"EMail", "A128"},
               {"License", "A30"}, {"State Licensed", "A10"}, {"NFIP", "A20"}, {"FTID", "A20"}, {"Ssn", "A11"}});
    d.upgradeAdds({{"Mortgagee", "L"}, {"ContactID", "A30"}});
    return d.key(1).done();
}

// The additional living expense worksheet's tables.
TableDef aleCats()
{
    Def d("ALECATS.DB", Place::Claim);
    d.guessed({{"catid", "I"}, {"category", "A40"}});
    return d.key(1).done();
}

TableDef aleItems()
{
    Def d("ALEITEMS.DB", Place::Claim);
    // ItemNo is ours: it keeps two items of one category apart.
    d.guessed({{"Estid", "I"}, {"catid", "I"}, {"ItemNo", "I"}, {"Title", "A60"}, {"normal", "$"}, {"actual", "$"}});
    return d.key(3).done();
}

TableDef aleAdvances()
{
    Def d("ALEAdvances.db", Place::Claim);
    d.guessed({{"EstID", "I"}, {"AdvDate", "D"}, {"Description", "A60"}, {"Amount", "$"}});
    return d.done();
}

// Billing rows and diary entries that the forms' computed values read.
TableDef mtBill()
{
    Def d("MTBill.db", Place::Claim);
    d.guessed({{"Invoiced", "$"}, {"Owed", "$"}, {"Paid", "$"}, {"Owed Date", "D"}, {"Paid Date", "D"}});
    return d.done();
}

TableDef mtDiary()
{
    Def d("MTDiary.DB", Place::Claim);
    d.guessed({{"Due Date", "D"}, {"Completed", "L"}, {"Description", "M1"}});
    return d.done();
}

// The flood policy facts an assignment brings with it, read by the flood program's forms.
TableDef floodCov()
{
    Def d("FloodCov.db", Place::Claim);
    d.guessed({{"Firm_Date", "D"}, {"Date_Of_Contruction", "D"}, {"Flood_Zone", "A10"}});
    return d.done();
}

// Tables of the claims database folder.

TableDef iniData()
{
    Def d("INIData.db", Place::DatabaseFolder);
    d.guessed({{"Group", "A40"}, {"Item", "A40"}, {"Data", "A255"}});
    return d.key(2).done();
}

TableDef pgt()
{
    Def d("PGT.db", Place::DatabaseFolder);
    d.stated({{"PGTID", "+"}});
    d.guessed({{"Description", "A60"}});
    d.index("DescrIndex", {"Description"}, true, false);
    return d.key(1).done();
}

TableDef pgti()
{
    Def d("PGTI.db", Place::DatabaseFolder);
    d.guessed({{"PGTID", "I"}, {"Description", "A60"}, {"PrtType", "I"}, {"StoredOptions", "M1"}});
    return d.done();
}

TableDef queue()
{
    // QueueID is ours: a key lets the writer name the row it appended.
    Def d("Queue.db", Place::DatabaseFolder);
    d.guessed({{"QueueID", "+"}, {"MTDate", "D"}, {"MTTime", "T"}, {"UserID", "I"}, {"MTFile", "B1"},
               {"MTName", "A60"}});
    return d.key(1).done();
}

TableDef wlPrintQueue()
{
    Def d("WLPrintQueue.DB", Place::DatabaseFolder);
    d.guessed({{"AttachmentID", "+"}, {"PrintDate", "@"}, {"UserID", "I"}, {"ClaimID", "I"}, {"ClaimNumber", "A30"},
               {"Policy_Number", "A30"}, {"Insured_Name", "A60"}, {"TaskID", "I"}, {"AttachmentType", "A20"},
               {"AttachmentName", "A120"}, {"ShortDescription", "A40"}, {"LongDescription", "M1"},
               {"AttachmentData", "B1"}, {"INIData", "M1"}});
    return d.key(1).done();
}

TableDef wlTasks()
{
    Def d("WLTasks.db", Place::DatabaseFolder);
    d.guessed({{"ClaimUID", "I"}, {"WL_ClaimUID", "I"}, {"WL_TaskUID", "I"}});
    return d.done();
}

TableDef qjvHelp()
{
    Def d("qjvhelp.db", Place::Help);
    d.guessed({{"screen", "A40"}, {"HelpTopic", "I"}});
    return d.key(1).done();
}

// The merge-field catalogue of rich-text reports and its groups. The fields and their types
// are given; the keys are ours (first field), the index is named for its field.
TableDef rptField()
{
    Def d("RPTFIELD.DB", Place::DatabaseFolder);
    d.stated({{"FieldName", "A30"}, {"UniqueIndex", "I"}, {"Database", "A32"}, {"Table", "A12"},
              {"DatabaseField", "A32"}, {"FieldCode", "A16"}, {"FieldKind", "S"}, {"DatabaseFieldType", "A12"},
              {"DatabaseFieldSize", "S"}, {"MemoFieldLine", "S"}, {"DisplayWidth", "N"}, {"Justify", "S"},
              {"Record", "S"}, {"FJPGroup", "I"}, {"FJPOrder", "I"}, {"InQJV", "L"}});
    d.index("UniqueIndex", {"UniqueIndex"}, false, true);
    return d.key(1).done();
}

TableDef rfGroups()
{
    Def d("RFGROUPS.DB", Place::DatabaseFolder);
    d.stated({{"GroupName", "A50"}, {"FJPGroup", "I"}, {"InQJV", "L"}});
    return d.key(1).done();
}

// The users' custom page headers.
TableDef header()
{
    Def d("Header.db", Place::DatabaseFolder);
    d.guessed({{"UserID", "I"}, {"Contents", "B1"}, {"TemplateName", "A40"}});
    return d.key(1).done();
}

// Sketch templates and their categories.
TableDef diagLibCat()
{
    Def d("DiagLibCat.db", Place::DatabaseFolder);
    d.guessed({{"Unique", "+"}, {"Name", "A40"}, {"UserID", "I"}, {"OrderNo", "I"}, {"VersionID", "I"},
               {"SystemCategory", "I"}});
    return d.key(1).done();
}

TableDef diagLib()
{
    Def d("DiagLib.db", Place::DatabaseFolder);
    d.guessed({{"Unique", "+"}, {"Name", "A40"}, {"Category", "I"}, {"SystemDiagram", "I"}, {"ImageData", "B1"},
               {"DiagramBlob", "B1"}, {"Calc", "B1"}, {"VersionID", "I"}});
    return d.key(1).done();
}

// Tables of the pricing databases.

TableDef databaseId()
{
    Def d("id.db", Place::PricingDatabase);
    d.guessed({{"Type", "A20"}, {"Owner", "A30"}, {"ReadOnly", "L"}, {"Version", "N"}, {"Name", "A40"}});
    return d.done();
}

TableDef priceListId()
{
    Def d("id.db", Place::PriceList);
    d.guessed({{"Version", "N"}, {"owner", "A30"}, {"ReadOnly", "L"}, {"Name", "A40"}});
    return d.done();
}

TableDef scopes()
{
    // Lies in the price-list folder, or in the database folder for price lists without one.
    Def d("Scopes.db", Place::PriceList);
    d.guessed({{"scopeindex", "I"}, {"description", "A30"}, {"screen", "A30"}});
    return d.key(1).done();
}

TableDef pricingTrades()
{
    Def d("trades.db", Place::PricingDatabase);
    d.guessed({{"Trade", "I"}, {"name", "A40"}});
    return d.key(1).done();
}

// A price list's unit costs, one row per item and scope. The key's names are ours.
TableDef items()
{
    Def d("Items.db", Place::PriceList);
    d.guessed({{"Unique", "I"}, {"Scope", "I"}, {"trade", "I"}, {"subtrade", "I"}, {"Crew", "A20"}, {"UMH", "N"},
               {"Fixlabor", "L"}, {"material", "$"}, {"FixMaterial", "L"}, {"equipment", "$"}, {"FixEquipment", "L"}});
    d.upgradeAdds({{"LifeExpectancy", "I"}, {"PrintLifeExpectancy", "L"}});
    return d.key(2).done();
}

// The cost-item catalogue of a pricing database. Its readers take the fields by position, so
// every name is ours.
TableDef reps()
{
    Def d("Reps.db", Place::PricingDatabase);
    d.guessed({{"ItemNumber", "N"}, {"ItemID", "I"}, {"RecordType", "I"}, {"GroupMarker", "I"}, {"Name", "A60"},
               {"ByteValue", "S"}, {"SearchFlags", "I"}, {"IntegerValue", "I"}, {"CaptionFlags", "I"}, {"Spare", "I"},
               {"SearchValue", "I"}, {"ShortName", "A30"}, {"RepHint", "M1"}});
    return d.key(1).done();
}

TableDef subtrade()
{
    Def d("subtrade.db", Place::PricingDatabase);
    d.guessed({{"Trade", "I"}, {"SubTrade", "I"}, {"name", "A40"}});
    return d.key(2).done();
}

// Wide rows need larger blocks: the smallest the engine takes that holds a row, 2048 at least.
void fitBlockSize(paradox::TableSpec &s)
{
    int record = 0;
    for (const paradox::Field &f : s.fields)
        record += f.size;
    while (s.blockSize < 32768 && s.blockSize - 6 < record)
        s.blockSize *= 2;
}

std::string baseName(std::string_view file)
{
    std::string s(file);
    if (s.size() < 3 || !winfs::SameNameNoCase(s.substr(s.size() - 3), ".db"))
        s += ".db";
    return s;
}

// The indexes marked written; the others only name what readers expect.
void addWrittenIndexes(paradox::TableSpec &s, const std::vector<IndexDef> &indexes)
{
    for (const IndexDef &i : indexes)
        if (i.written)
            s.secondaryIndexes.push_back({i.name, i.fields, i.caseInsensitive, i.unique});
}

}  // namespace

int TableDef::fieldIndex(std::string_view name) const
{
    for (std::size_t i = 0; i < fields.size(); ++i)
        if (winfs::SameNameNoCase(fields[i].field.name, name))
            return int(i);
    return -1;
}

paradox::TableSpec TableDef::desc() const
{
    paradox::TableSpec s;
    for (const FieldDef &f : fields)
        s.fields.push_back(f.field);
    s.keyFieldCount = keyFieldCount;
    s.checks = checks;
    addWrittenIndexes(s, indexes);
    fitBlockSize(s);
    return s;
}

paradox::TableSpec TableDef::olderDesc() const
{
    paradox::TableSpec s;
    std::vector<int> from;   // position in the current structure of each kept field
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const paradox::Field &f = fields[i].field;
        const bool added = std::any_of(addedByUpgrade.begin(), addedByUpgrade.end(),
                                       [&](const std::string &n) { return winfs::SameNameNoCase(n, f.name); });
        if (added)
            continue;
        paradox::Field kept = f;
        for (const paradox::Field &older : olderForm)
            if (winfs::SameNameNoCase(older.name, f.name))
                kept = older;
        s.fields.push_back(kept);
        from.push_back(int(i));
    }
    for (const paradox::Field &f : droppedByUpgrade)
        s.fields.push_back(f);
    s.keyFieldCount = keyFieldCount;
    // Checks follow their fields; a check on a field the older table lacks goes.
    for (paradox::ValidityCheck c : checks) {
        const auto at = std::find(from.begin(), from.end(), c.field);
        if (at == from.end())
            continue;
        c.field = int(at - from.begin());
        s.checks.push_back(c);
    }
    addWrittenIndexes(s, indexes);
    // The older release made its tables with room for the rows they grow into, so an upgrade
    // that adds fields finds them in the blocks they have.
    s.blockSize = desc().blockSize;
    fitBlockSize(s);
    return s;
}

const std::vector<TableDef> &catalogue()
{
    static const std::vector<TableDef> all = {
        // The claim's tables.
        claims(), estimate(), repairs(), areas(), roofs(), addons(), claimTrades(), subEst(), coverage(), value(),
        struValu(), stAddon(), sFloor(), history(), report(), form(), formItem(), formEdit(), diags(), image(),
        scnDoc(), attachDoc(), books(), mtInv(), mtTs(), sol(), localPb(), aleCats(), aleItems(), aleAdvances(),
        mtBill(), mtDiary(), strptTmp(), rptXxx01(), floodCov(),
        // The claims database folder's own.
        iniData(), pgt(), pgti(), queue(), wlPrintQueue(), wlTasks(), rptField(), rfGroups(), header(), diagLibCat(),
        diagLib(), qjvHelp(),
        // The pricing databases'.
        databaseId(), priceListId(), scopes(), pricingTrades(), subtrade(), items(), reps(),
    };
    return all;
}

const TableDef *findTable(std::string_view file, Place place)
{
    const std::string name = baseName(file);
    for (const TableDef &t : catalogue())
        if (t.place == place && winfs::SameNameNoCase(t.file, name))
            return &t;
    return nullptr;
}

const TableDef &table(std::string_view file, Place place)
{
    if (const TableDef *t = findTable(file, place))
        return *t;
    throw std::out_of_range("table not catalogued: " + std::string(file));
}

std::vector<const TableDef *> tablesAt(Place place)
{
    std::vector<const TableDef *> out;
    for (const TableDef &t : catalogue())
        if (t.place == place)
            out.push_back(&t);
    return out;
}

}  // namespace fixture
