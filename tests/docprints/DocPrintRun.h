// Print forms run the way the print driver runs them, on the recording back end: a demo-based
// claim mounted with the claim access the program installs, items in one job with their
// BeginItem, header, body, footer and EndItem calls and page numbers.
#pragma once

#include "FixtureRows.h"
#include "MountedClaim.h"

#include "datastore/ClaimGlobals.h"
#include "datastore/UserPrefs.h"
#include "driver/ClaimMount.h"
#include "platform/fs/NoCase.h"
#include "platform/report/Recording.h"
#include "platform/ui/RecordingDialogs.h"
#include "platform/report/TBaseReport.h"
#include "printbase/QUEPrint.h"

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace docprinttest {

using fixture::rowsOf;

// A claim mounted as the program leaves it for the prints, the estimate table open when the
// claim has one.
class Claim : public mounttest::MountedClaim {
public:
    explicit Claim(const fixture::ClaimDescription& claim) : MountedClaim(claim, true)
    {
        DatabaseFolderPath = databaseFolder.string();
        SetClaimUser();
        SetUserPrefsFolder(databaseFolder);
        if (winfs::ResolveNoCase(claimFolder, "estimate.db")) {
            estimates.SetDatabaseName(claimFolder.string());
            estimates.SetTableName("estimate.db");
            estimates.Open();
            EstimateTable = &estimates;
        }
    }
    ~Claim()
    {
        EstimateTable = nullptr;
        estimates.Close();
        common::SetClaimAccess({});
        FreeUserPrefs();
        SetUserPrefsFolderSource({});
        DatabaseFolderPath.clear();
    }
    db::TTable estimates;
    ui::RecordingDialogs dialogs;
};

// Runs the items as one job: the first item's BeginItem before the job, each further item on
// a new page with PageNo 1, the current item's header and footer on every page. A job that
// runs past kRunawayPages throws instead of paging on for ever.
inline constexpr int kRunawayPages = 1000;
inline report::Document runItems(const std::vector<TForm_QUEPrint*>& Items, const report::JobSettings& Settings = {})
{
    std::size_t current = 0;
    bool pendingSwitch = false;
    report::ReportJob job;
    job.settings = Settings;
    Items.front()->BeginItem();
    Items.front()->PageNo = 1;
    job.OnNewPage = [&](report::TBaseReport& R) {
        if (R.CurrentPage() > kRunawayPages)
            throw std::runtime_error("runaway job");
        if (pendingSwitch) {
            Items[current]->EndItem();
            ++current;
            Items[current]->BeginItem();
            Items[current]->PageNo = 1;
            pendingSwitch = false;
        }
    };
    job.OnPrintHeader = [&](report::TBaseReport& R) { Items[current]->PrintHeader(R); };
    job.OnPrintFooter = [&](report::TBaseReport& R) {
        Items[current]->PrintFooter(R);
        ++Items[current]->PageNo;
    };
    job.OnPrint = [&](report::TBaseReport& R) {
        for (std::size_t i = 0; i < Items.size(); ++i) {
            if (i > 0) {
                pendingSwitch = true;
                R.NewPage();
            }
            Items[i]->PrintBody(R);
        }
    };
    report::Document doc = job.run();
    Items[current]->EndItem();
    return doc;
}

inline report::Document runItem(TForm_QUEPrint& Item, const report::JobSettings& Settings = {})
{
    return runItems({&Item}, Settings);
}

inline std::vector<std::string> texts(const report::Page& page)
{
    std::vector<std::string> out;
    for (const report::Recorded& r : report::recordedTexts(page))
        out.push_back(r.text);
    return out;
}

inline bool hasText(const report::Page& page, const std::string& text)
{
    const std::vector<std::string> all = texts(page);
    return std::find(all.begin(), all.end(), text) != all.end();
}

// The first text item equal to text; nullopt when the page has none.
inline std::optional<report::Recorded> findText(const report::Page& page, const std::string& text)
{
    for (const report::Recorded& r : report::recordedTexts(page))
        if (r.text == text)
            return r;
    return std::nullopt;
}

}  // namespace docprinttest
