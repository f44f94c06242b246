#include "DemoPrintList.h"

#include "FixtureRows.h"

#include "platform/db/ParadoxTable.h"
#include "platform/db/TableStream.h"
#include "platform/fs/NoCase.h"
#include "platform/ini/IniFiles.h"

#include <algorithm>
#include <tuple>

namespace fixture {

namespace {

using Options = std::vector<std::pair<std::string, std::string>>;

// Option texts as the print forms write them: one section, keys in the form's order.
std::string optionsText(const std::string &section, const Options &options)
{
    ini::TMemIniFile ini;
    for (const auto &[key, value] : options)
        ini.WriteString(section, key, value);
    return ini.GetText();
}

// The estimate print's options as a user leaves them who never changed one; the three
// estimates differ in what their kind of estimate turns on by default.
std::string estimateOptions(bool building, bool contents, const std::string &priceList)
{
    const std::string on = "1", off = "0";
    return optionsText(
        "EstPrint",
        {{"RGFormat", "0"},         {"CBSOff", off},           {"CB_FMV", off},         {"CBrec", building ? on : off},
         {"RGShading", "2"},        {"CBEst", on},             {"CBBreak", off},        {"CBUOMs", contents ? off : on},
         {"CBMain", contents ? off : on},                      {"CBIncDiag", off},      {"CBAreaPics", building ? on : off},
         {"CBNotes", on},           {"CBGNotes", on},          {"CBOrder", contents ? on : off},
         {"CBDisclaimer", on},      {"CBUNotes", on},          {"CBOr", off},           {"CBCustItem", off},
         {"CBWall", off},           {"CBDep", off},            {"CBTrackNum", off},     {"CBRXDFeatures", off},
         {"CBShowAge", off},        {"CBShowWaste", off},      {"CBPrintSpec", off},    {"RGCosts", "0"},
         {"CBCover", off},          {"CBRecap", off},          {"CBENote", off},        {"CBVital", off},
         {"CBInfo", off},           {"CBVal", off},            {"CBTPage", off},        {"CBAddons", building ? on : off},
         {"CBAST", off},            {"CBAST2", building ? on : off},                    {"CBMold", building ? on : off},
         {"CBNonMold", building ? on : off},                   {"CBLessTrades", building || contents ? on : off},
         {"CBTrades", off},         {"RBDetailed", off},       {"CBRemProt", building ? on : off},
         {"CBAreaDimSum", off},     {"CBGMT", off},            {"EGMT", priceList}});
}

// Descriptions of the claim's rows of `file` with a key of 0 or more, in key order.
std::vector<std::string> descriptionsOf(ClaimDescription &claim, const std::string &file)
{
    std::vector<std::pair<std::int64_t, std::string>> rows;
    for (const Record &r : rowsOf(claim, file)) {
        const std::int64_t id = fieldInteger(r, "UniqueTransaction", -1);
        if (id >= 0)
            rows.emplace_back(id, fieldText(r, "Description"));
    }
    std::sort(rows.begin(), rows.end());
    std::vector<std::string> names;
    for (auto &[id, name] : rows)
        names.push_back(name);
    return names;
}

// A pick list's chosen names as the photo and scan prints store them.
Options chosen(const std::vector<std::string> &names)
{
    Options options;
    for (std::size_t i = 0; i < names.size(); ++i)
        options.emplace_back("Name" + std::to_string(i), names[i]);
    return options;
}

std::string priceListOf(ClaimDescription &claim, std::int64_t estimateType)
{
    const EstimateDescription *e = estimateOfType(claim, estimateType);
    return e ? fieldText(e->values, "GMTName") : std::string();
}

}  // namespace

void addDemoPrintList(ClaimDescription &claim)
{
    Options photos = chosen(descriptionsOf(claim, "Image.db"));
    photos.insert(photos.end(), {{"NBlank", "0"}, {"DSample", "1"}});
    const std::string report = optionsText("QUEPrint", {{"CB_PrintDefs", "FALSE"}});

    // Caption, print kind, options: the items as the print screen lists them.
    const std::vector<std::tuple<std::string, int, std::string>> items = {
        {"Statement Of Loss", 14, ""},
        {"Proof of Loss", 5, ""},
        {"First report", 6, report},
        {"Building Estimate", 7, estimateOptions(true, false, priceListOf(claim, 2))},
        {"A.P.S Estimate", 9, estimateOptions(false, false, priceListOf(claim, 8))},
        {"Contents Estimate", 8, estimateOptions(false, true, priceListOf(claim, 9))},
        {"A.L.E Estimate", 10, ""},
        {"Dwelling valuation", 11, optionsText("QUEPrint", {{"RadioGroup1", "1"}, {"InsuranceValuesCheckBox", "TRUE"}})},
        {"Kitchen floor plan", 2, optionsText("QUEPrint", {{"CB_Stretch", "TRUE"}})},
        {"Photo Sheets", 4, optionsText("PhotoPrint", photos)},
        {"Scanned Document", 17, optionsText("ScanDocPrint", chosen(descriptionsOf(claim, "ScnDoc.db")))},
        {"Invoice", 13, optionsText("QUEPrint", {{"CB1", "FALSE"}, {"CB2Shading_Value", "2"}})},
    };

    // The fields of the database folder's print-list items, as the print screen reads them.
    tablestream::Table list;
    for (const paradox::Field &f : table("PGTI.db", Place::DatabaseFolder).desc().fields)
        list.fields.push_back(db::fieldDefOf(f));
    const auto is = [](const db::FieldDef &f, const char *name) { return winfs::SameNameNoCase(f.name, name); };
    for (const auto &[caption, kind, options] : items) {
        db::Row row;
        for (const db::FieldDef &f : list.fields) {
            db::Variant v;
            if (is(f, "PGTID"))
                v = 1;   // the last list's own template id
            else if (is(f, "Description"))
                v = caption;
            else if (is(f, "PrtType"))
                v = kind;
            else if (is(f, "StoredOptions") && !options.empty())   // a form without options stores none
                v = QByteArray(options.data(), qsizetype(options.size()));   // as the forms write them
            row.push_back(db::coerceToField(f, v));
        }
        list.rows.push_back(std::move(row));
    }
    claim.files.emplace_back("PrintTempl.dat", tablestream::encode(list));
}

}  // namespace fixture
