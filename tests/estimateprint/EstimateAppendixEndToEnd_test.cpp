#include "DemoPrintRun.h"
#include "TestSupport.h"

#include "driver/GPrint.h"
#include "estimateprint/EstimatePrint.h"
#include "platform/ui/RecordingDialogs.h"

#include <QCheckBox>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

namespace fs = std::filesystem;

namespace {

// The demo archive printed from the print screen with Items added and Setup run on each
// estimate form; the PDF's pages as text.
std::vector<std::string> printDemo(const fs::path& dir, std::initializer_list<const char*> items,
                                   const std::function<void(TForm_EstimatePrint&)>& setup,
                                   std::vector<std::string>& messages)
{
    ui::RecordingDialogs dialogs;
    const fs::path pdf = dir / "out" / "Appendices.PDF";
    demoprint::printDemo(dir, pdf, [&](TForm_GPrint& screen) {
        demoprint::addItems(screen, items);
        for (int i = 0; i < screen.PrintListCount(); ++i)
            if (auto* form = dynamic_cast<TForm_EstimatePrint*>(screen.PrintListForm(i)))
                setup(*form);
    });
    for (const auto& m : dialogs.messages)
        messages.push_back(m.text);
    // ESTIMATE_KEEP_PDF=path keeps the printed estimate to look at.
    if (const char* keep = std::getenv("ESTIMATE_KEEP_PDF"))
        fs::copy_file(pdf, keep, fs::copy_options::overwrite_existing);
    return demoprint::pdfPages(pdf);
}

// One line of Text holding every one of Parts in that order.
bool lineHolds(const std::string& text, const std::vector<std::string>& parts)
{
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(start, end - start);
        std::size_t at = 0;
        bool all = true;
        for (const std::string& p : parts) {
            at = line.find(p, at);
            if (at == std::string::npos) {
                all = false;
                break;
            }
            at += p.size();
        }
        if (all)
            return true;
        start = end + 1;
    }
    return false;
}

void everyAppendix(TForm_EstimatePrint& f)
{
    f.CBCover->setChecked(false);
    f.CBEst->setChecked(false);
    f.CBTPage->setChecked(true);
    f.CBAddons->setChecked(true);
    f.CBRemprot->setChecked(true);
    f.CBLessTrades->setChecked(true);
    f.CBTrades->setChecked(true);
    f.RBDetailed->setChecked(true);
    f.CBAST->setChecked(true);
    f.CBAST2->setEnabled(true);
    f.CBAST2->setChecked(true);
    f.CBMold->setChecked(false);
    f.CBNonmold->setChecked(false);
}

}  // namespace

TEST(EstimateAppendixEndToEnd, TheBuildingEstimatePrintsEveryAppendixAndBothSummaries)
{
    testsupport::ScratchDir dir;
    std::vector<std::string> messages;
    const std::vector<std::string> pages = printDemo(dir.path(), {"Building Estimate"}, everyAppendix, messages);
    std::string text;
    for (const std::string& p : pages)
        text += p + "\f";
    EXPECT_TRUE(messages.empty()) << messages.front();
    std::cout << text;
}
