#include "contractorprint/ContEstLayout.h"

#include "platform/report/TBaseReport.h"

namespace contractorprint {

using estimateprint::kRest;
using estimateprint::TabSetSpec;
using estimateprint::TabSpec;
using report::Justify;

namespace {

constexpr Justify L = Justify::Left;
constexpr Justify C = Justify::Center;
constexpr Justify R = Justify::Right;

TabSpec tab(double width, Justify justify, int box, int margin = 2, bool shaded = false)
{
    return TabSpec{width, justify, box, margin, shaded};
}

// How each grid draws its cells: box lines of every tab, the justification of the number
// columns, whether the header shade fills it.
struct GridStyle {
    int box;
    Justify numbers;
    bool shaded;
};

GridStyle styleOf(int set)
{
    switch (set) {
    case kSetLineItem: return {3, R, false};
    case kSetCaptions: return {15, C, false};
    case kSetTotals: return {0, R, true};
    case kSetAreaTotals: return {15, R, true};
    default: return {3, R, false};   // contents detail (11)
    }
}

}  // namespace

TabSetSpec GridTabs(int Set, bool Contents, const ContColumns& c)
{
    const GridStyle st = styleOf(Set);
    const bool full = Set == kSetLineItem || Set == kSetCaptions || Set == kSetContentsDetail;
    const Justify text = Set == kSetCaptions ? C : L;
    auto cell = [&](double width, Justify j) { return tab(width, j, st.box, 2, st.shaded); };
    TabSetSpec set;
    TabSpec description = cell(kRest, text);
    switch (Set) {
    case kSetTotals: description.justify = R; description.box = 1; break;
    case kSetAreaTotals: description.justify = R; break;
    case kSetContentsDetail: description.box = 2; break;
    default: break;
    }
    if (!Contents) {
        description.margin = 10;
        if (full && c.number)
            set.push_back(cell(0.425, C));
        if (full) {
            set.push_back(cell(0.7, st.numbers));
            set.push_back(cell(0.35, text));
        }
        set.push_back(description);
        if (c.unitCost)
            set.push_back(cell(0.85, st.numbers));
        if (c.marker)
            set.push_back(cell(0.15, C));
        if (c.elm)
            for (int i = 0; i < 3; ++i)
                set.push_back(cell(0.85, st.numbers));
        set.push_back(cell(0.85, st.numbers));
        if (c.tradeCode)
            set.push_back(cell(0.5, text));
        if (Set == kSetTotals)
            set.back().box = 2;
        return set;
    }
    if (full)
        set.push_back(cell(0.35, C));
    if (Set == kSetContentsDetail) {
        set.push_back(tab(0.05, L, 1));
        set.push_back(tab(0.7, L, 0));
    }
    set.push_back(description);
    set.push_back(cell(0.75, st.numbers));
    set.push_back(cell(0.35, text));
    if (c.unitCost)
        set.push_back(cell(0.75, st.numbers));
    if (c.marker)
        set.push_back(cell(0.15, C));
    set.push_back(cell(0.85, st.numbers));
    if (Set == kSetTotals)
        set.back().box = 2;
    return set;
}

TabSetSpec FrameTabs(int Set)
{
    switch (Set) {
    case kSetAreaHeader: return {tab(kRest, L, 15, 2, true)};
    case kSetCentredBox: return {tab(kRest, C, 15, 2, true)};
    case kSetCentredSides: return {tab(kRest, C, 3, 2, true)};
    case kSetDimensions:
        return {tab(1.1, R, 1, 2, true),  tab(0.75, R, 0, 2, true), tab(0.65, L, 0, 2, true),
                tab(1.0, R, 0, 2, true),  tab(0.75, R, 0, 2, true), tab(0.75, L, 0, 2, true),
                tab(1.0, R, 0, 2, true),  tab(0.75, R, 0, 2, true), tab(0.75, L, 2, 2, true)};
    case kSetDetail8: return {tab(2.9, L, 1, 2, true), tab(kRest, L, 2, 2, true)};
    case kSetDetail9:
        return {tab(2.0, L, 1, 2, true), tab(1.5, R, 0, 2, true), tab(0.32, L, 0, 2, true),
                tab(kRest, L, 2, 2, true)};
    case kSetGroup: return {tab(1.2, L, 1, 2, true), tab(kRest, L, 2, 2, true)};
    default: return {};
    }
}

void SaveContTabSets(report::TBaseReport& Report, bool Contents, const ContColumns& Columns, int Shade)
{
    using estimateprint::SaveTabSet;
    SaveTabSet(Report, kSetAreaHeader, FrameTabs(kSetAreaHeader), Shade);
    for (int set : {kSetLineItem, kSetCaptions, kSetTotals, kSetAreaTotals})
        SaveTabSet(Report, set, GridTabs(set, Contents, Columns), Shade);
    if (Contents)
        SaveTabSet(Report, kSetContentsDetail, GridTabs(kSetContentsDetail, true, Columns), Shade);
    for (int set : {kSetCentredBox, kSetCentredSides, kSetDimensions, kSetDetail8, kSetDetail9, kSetGroup})
        SaveTabSet(Report, set, FrameTabs(set), Shade);
}

void SaveContFonts(report::TBaseReport& Report, const std::string& Family, bool LabourColumns)
{
    const double body = LabourColumns ? 8 : 10;
    auto save = [&](int slot, double size, bool bold) {
        // Selecting a font starts from plain black text.
        Report.SetFont(Family, size);
        Report.SetItalic(false);
        Report.SetUnderline(false);
        Report.SetFontColor(report::kBlack);
        Report.SetBold(bold);
        Report.SaveFont(slot);
        Report.SetBold(false);
        if (slot <= kFontBodyBold)
            Report.ResetLineHeight();
    };
    save(kFontTitle, 12, false);
    save(kFontBody, body, false);
    save(kFontLarge, 18, false);
    save(kFontBodyBold, body, true);
    save(kFontSmall, 8, false);
}

estimateprint::TotalsLineLayout ContTotalsLineLayout(bool Contents, const ContColumns& c, bool EmptyCells)
{
    using estimateprint::TotalsCell;
    estimateprint::TotalsLineLayout layout;
    layout.cells = {TotalsCell::Label};
    if (Contents)
        layout.cells.insert(layout.cells.end(), {TotalsCell::Empty, TotalsCell::Empty});
    if (c.unitCost)
        layout.cells.push_back(TotalsCell::Empty);
    if (c.marker)
        layout.cells.push_back(TotalsCell::Empty);
    if (!Contents && c.elm)
        layout.cells.insert(layout.cells.end(), 3, TotalsCell::Empty);
    layout.cells.push_back(TotalsCell::RCV);
    if (!Contents && c.tradeCode)
        layout.cells.push_back(TotalsCell::Empty);
    layout.emptyCells = EmptyCells;
    return layout;
}

estimateprint::PageKindTable ContractorPageKinds(bool Contents)
{
    using namespace estimateprint;
    const std::string est = "Form EST-1/";
    PageKindTable t(13);
    t[0] = {"", kNoCounter, false, est};
    t[1] = {"Cover Page", kNoCounter, false, est};
    t[2] = {"Page: ", kCounterBody, true, est};
    t[3] = {Contents ? "Summary" : "Total Page", kNoCounter, false, est};
    t[4] = {"Page: A.", kCounterAddItems, false, "Form Add'l Items-1/"};
    t[5] = {"Page: B.", kCounterExclTrades, false, est};
    t[6] = {"Page: D.", kCounterTrades, false, est};
    t[7] = {"", kNoCounter, false, "", false};
    t[8] = {"Page: B.", kCounterSalvage, false, est};
    t[9] = {"Page: E.", kCounterNonDeduct, false, est};
    t[10] = {"Page: ", kCounterBody, true, "Form CEST-1/"};
    t[11] = {"Page: ", kCounterSummary, false, "EST. Summary/"};
    t[12] = {"Page: ", kCounterSummary, false, "EST. Dimen. Summary/"};
    return t;
}

}  // namespace contractorprint
