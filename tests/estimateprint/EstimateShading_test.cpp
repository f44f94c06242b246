#include "AppendixClaim.h"
#include "BoxRules.h"

#include "platform/ui/RecordingDialogs.h"

#include <QCheckBox>

#include <gtest/gtest.h>

#include <cmath>

using estimatetest::AppendixClaim;
using estimatetest::boxRuleFaults;

namespace {

// The demo estimate Id with every option the form offers switched on, in Format.
std::unique_ptr<TForm_EstimatePrint> everyOption(int Id, int Format)
{
    auto f = estimatetest::optionsForm<TForm_EstimatePrint>(Id);
    f->RGFormat->SetItemIndex(Format);
    for (QCheckBox* on : {f->CBCover, f->CBEst, f->CBTPage, f->CBAddons, f->CBRemprot, f->CBLessTrades, f->CBTrades,
                          f->CBAST, f->CBAST2, f->CBAreaDimSum, f->CBMold, f->CBNonmold, f->CBMain, f->CBUOMs,
                          f->CBNotes, f->CBGnotes, f->CBSOff})
        if (on->isEnabled())
            on->setChecked(true);
    return f;
}

}  // namespace

// Shaded boxes of the body, totals and appendices are ruled on every side, and no fill lies
// over a rule drawn before it without the rule drawn again.
TEST(EstimateShading, EveryShadedBoxIsClosedAndNoFillCoversARule)
{
    const struct {
        const char* name;
        int id, format;
    } cases[] = {{"building, condensed", 1, 0}, {"building, formal", 1, 1}, {"building, detailed", 1, 2},
                 {"contents, condensed", 2, 0}, {"A.P.S., detailed", 3, 2}};
    AppendixClaim claim;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ui::RecordingDialogs dialogs;
        auto f = everyOption(c.id, c.format);
        const report::Document doc = estimatetest::printItem(*f);
        estimatetest::keepPdf(doc, std::string("Shading ") + c.name);
        ASSERT_GE(doc.pages.size(), 3u);
        for (std::size_t p = 0; p < doc.pages.size(); ++p)
            EXPECT_EQ(boxRuleFaults(doc.pages[p]), "") << "page " << p + 1;
    }
}

// In the Detailed format the area's totals row is taller than a body line: what follows it
// (the next area's header, the totals block's box) starts below it.
TEST(EstimateShading, NothingIsDrawnAcrossADetailedTotalsRow)
{
    AppendixClaim claim;
    for (int id : {1, 3}) {
        SCOPED_TRACE(id);
        ui::RecordingDialogs dialogs;
        auto f = everyOption(id, 2);
        const report::Document doc = estimatetest::printItem(*f);
        int rows = 0;
        for (const report::Page& page : doc.pages) {
            const std::vector<report::Recorded> items = report::recordPage(page);
            for (const report::Recorded& t : items) {
                if (t.kind != report::Recorded::Kind::Text || t.text.find("Totals For ") == std::string::npos)
                    continue;
                // The row's box: the shaded cell under its label.
                const report::Recorded* cell = nullptr;
                for (const report::Recorded& r : items)
                    if (r.kind == report::Recorded::Kind::FillRect && r.x <= t.x && r.x2 >= t.x2 && r.y < t.y &&
                        r.y2 > t.y)
                        cell = &r;
                ASSERT_NE(cell, nullptr) << t.text;
                ++rows;
                const double top = cell->y, bottom = cell->y2;
                for (const report::Recorded& r : items) {
                    const bool line = r.kind == report::Recorded::Kind::Line && std::fabs(r.y - r.y2) < 1e-9;
                    const bool fill = r.kind == report::Recorded::Kind::FillRect;
                    if (!line && !fill)
                        continue;
                    // Inside the row, or a fill reaching into it from outside.
                    const bool inside = line && r.y > top + 1e-6 && r.y < bottom - 1e-6;
                    const bool overlaps = fill && std::min(r.y2, bottom) - std::max(r.y, top) > 1e-6 &&
                                          (std::fabs(r.y - top) > 1e-6 || std::fabs(r.y2 - bottom) > 1e-6);
                    EXPECT_FALSE(inside || overlaps) << t.text << ": " << r.describe();
                }
            }
        }
        EXPECT_GT(rows, 0);
    }
}
