// A fixture claim mounted as the program leaves it for the estimate print: the database
// folder with the user's preferences, the claims row behind the claim hooks, the estimate
// table open on its first row and the repairs table named. And a report job run over one
// print form the way the print screen runs it.
#pragma once

#include "MountedClaim.h"

#include "datastore/ClaimGlobals.h"
#include "datastore/UserPrefs.h"
#include "driver/ClaimMount.h"
#include "estimate/QJVTotals.h"
#include "estimate/TableStores.h"
#include "platform/db/Table.h"
#include "platform/report/Recording.h"
#include "platform/report/TBaseReport.h"
#include "printbase/QUEPrint.h"

#include <memory>
#include <string>
#include <vector>

namespace estimatetest {

class EstimateClaim : public mounttest::MountedClaim {
public:
    explicit EstimateClaim(const fixture::ClaimDescription& claim = fixture::demoClaim(), std::string prefs = {})
        : MountedClaim(claim, true)
    {
        DatabaseFolderPath = databaseFolder.string();
        if (!prefs.empty())
            testsupport::writeFile(databaseFolder / "UserP.ini", "[MANAGER]\r\n" + prefs);
        FreeUserPrefs();
        SetClaimUser();
        estimate.SetDatabaseName(claimFolder.string());
        estimate.SetTableName("estimate.db");
        estimate.Open();
        estimate.First();
        EstimateTable = &estimate;
        repairs.SetDatabaseName(claimFolder.string());
        repairs.SetTableName("repairs.db");
        RepairsTable = &repairs;
    }
    ~EstimateClaim()
    {
        delete estimate::EstimateTotals;
        estimate::EstimateTotals = nullptr;
        estimate::AreasTable = nullptr;
        EstimateTable = nullptr;
        RepairsTable = nullptr;
        common::SetClaimAccess({});
        FreeUserPrefs();
        SetUserPrefsFolderSource({});
        DatabaseFolderPath.clear();
    }

    db::TTable estimate;
    db::TTable repairs;
};

// A print form of class Form for estimate Id with its options set up, as the print screen
// leaves it when the item is added.
template <class Form>
std::unique_ptr<Form> optionsForm(int id)
{
    auto form = std::make_unique<Form>(nullptr, false, 0);
    form->Id = id;
    form->SetupOptions();
    return form;
}

// The footer's label: the 10 point bold text of the footer band ("" when the page has none).
inline std::string footerLabel(const report::Page& page)
{
    for (const report::Recorded& r : report::recordedTexts(page))
        if (r.y > 10.0 && r.font.sizePt == 10 && r.font.bold)
            return r.text;
    return "";
}

// One item printed as the print screen prints it: BeginItem, the body with the item's header
// and footer on every page (the page number raised after each footer), EndItem; on pages of
// Settings.
inline report::Document printItem(TForm_QUEPrint& form, const report::JobSettings& settings = {})
{
    report::ReportJob job;
    job.settings = settings;
    job.OnPrintHeader = [&](report::TBaseReport& r) { form.PrintHeader(r); };
    job.OnPrintFooter = [&](report::TBaseReport& r) {
        form.PrintFooter(r);
        ++form.PageNo;
    };
    job.OnPrint = [&](report::TBaseReport& r) { form.PrintBody(r); };
    job.OnNewPage = [&](report::TBaseReport& r) { form.NewPage(r); };
    form.PageNo = 1;
    form.BeginItem();
    report::Document doc;
    try {
        doc = job.run();
    } catch (...) {
        form.EndItem();
        throw;
    }
    form.EndItem();
    return doc;
}

inline std::vector<std::string> pageTexts(const report::Page& page)
{
    std::vector<std::string> out;
    for (const report::Recorded& r : report::recordedTexts(page))
        out.push_back(r.text);
    return out;
}

inline bool pageHas(const report::Page& page, const std::string& text)
{
    for (const std::string& t : pageTexts(page))
        if (t == text)
            return true;
    return false;
}

}  // namespace estimatetest
