// The area header of the contractor estimate body: group lines, the area's name and notes, its
// sections and unit-of-measure totals, or the continuation line on a new page inside the area.
#include "contractorprint/ContEstBody.h"

#include "contractorprint/ContEstDimensions.h"
#include "contractorprint/ContEstPrint.h"
#include "estimate/TableStores.h"
#include "estimateprint/EstimateLayout.h"
#include "platform/db/Table.h"
#include "platform/report/TBaseReport.h"
#include "platform/report/TMemoBuf.h"
#include "platform/ui/Dialogs.h"

#include <QCheckBox>

#include <cstdlib>
#include <vector>

using namespace estimateprint;

namespace contractorprint {

namespace {

int integer(db::TTable& t, const char* name)
{
    db::TField* f = t.FindField(name);
    return f && !f->IsNull() ? f->AsInteger() : 0;
}

bool flag(db::TTable& t, const char* name)
{
    db::TField* f = t.FindField(name);
    return f && !f->IsNull() && f->AsBoolean();
}

std::string str(db::TTable& t, const char* name)
{
    db::TField* f = t.FindField(name);
    return f && !f->IsNull() ? f->AsString() : std::string();
}

std::vector<AreaSection> sectionsOf(db::TTable* Roofs, int AreaId)
{
    std::vector<AreaSection> out;
    if (!Roofs || !Roofs->Active())
        return out;
    for (Roofs->First(); !Roofs->Eof(); Roofs->Next()) {
        if (integer(*Roofs, "Area") != AreaId)
            continue;
        AreaSection s;
        s.measures = ReadSectionMeasures(*Roofs);
        s.description = str(*Roofs, "Description");
        s.level = integer(*Roofs, "Level");
        out.push_back(std::move(s));
    }
    return out;
}

void printSections(report::TBaseReport& Report, db::TTable& Area, int Kind, const std::vector<AreaSection>& Sections,
                   const AreaHeaderStyle& Style)
{
    Style.spacer(Report, 4);
    for (const AreaSection& s : Sections) {
        if (Kind != 3) {
            Report.RestoreTabs(Style.sectionSet);
            std::string area, units, shape;
            PrintElevationDimensions(s.measures, Kind == 2, area, units, shape);
            Report.PrintTab(FitToTab(Report, ElevationLabel(s.description, area), 1));
            Report.PrintTab(area);
            Report.PrintTab(units);
            Report.PrintTab(FitToTab(Report, shape, 4));
            Report.NewLine();
            continue;
        }
        Report.RestoreTabs(Style.roomSet);
        const int type = s.measures.type;
        if (type < 100 || type > 107)
            continue;
        const std::string text = RoomDimensionText(s.measures);
        if (text.empty())
            continue;
        const std::string label = type == 100 ? str(Area, "Description") : RoomIndent(s.level) + s.description;
        Report.PrintTab(LeaderCell(Report, label, 1));
        Report.PrintTab(FitToTab(Report, text, 2));
        Report.NewLine();
    }
    Report.RestoreTabs(Style.sectionSet);
    Style.spacer(Report, 4);
    PrintBoxRule(Report);
}

}  // namespace

AreaHeaderStyle CondensedAreaHeaderStyle()
{
    AreaHeaderStyle s;
    s.spacer = [](report::TBaseReport& r, double size) { PrintSpacerRow(r, size); };
    return s;
}

std::string CondensedHeaderWarning(const std::string& Title)
{
    return "Header Larger Than Printable Area, Printing Condensed Header.\nArea: " + Title;
}

bool PrintContAreaHeader(report::TBaseReport& Report, db::TTable& Area, db::TTable* Roofs, bool Reprinting,
                         const AreaHeaderOptions& O, AreaHeaderState& St, const AreaHeaderStyle& Style)
{
    const AreaHeaderStyle style = [&] {
        AreaHeaderStyle s = Style;
        if (!s.spacer)
            s.spacer = [](report::TBaseReport& r, double size) { PrintSpacerRow(r, size); };
        return s;
    }();
    const int kind = !flag(Area, "IsRoof") ? 3 : flag(Area, "IsElevation") ? 2 : 1;
    if (O.pageBreakAreas && St.pageHasLines && !Reprinting)
        Report.NewPage();
    // The prefix is text; one that is no number counts as 0.
    St.pagePrefix = std::atoi(str(Area, "PagePrefix").c_str());
    if (O.pageBreakAreas && St.lastPagePrefix != St.pagePrefix)
        St.bodyPageNo = 1;
    St.lastPagePrefix = St.pagePrefix;

    Report.RestoreTabs(kSetAreaHeader);
    Report.RestoreFont(style.font);
    St.pageKind = std::uint8_t(O.condensedFormat ? style.condensedPageKind : style.otherPageKind);
    const int groups = EnclosingGroups(integer(Area, "Level"));
    std::string title = str(Area, "Description");
    for (int level = groups; level >= 1; --level)
        title = St.groupTitles[std::size_t(level - 1)] + " : " + title;
    if (Reprinting) {
        Report.PrintTab(FitToTab(Report, title + " - continued...", 1));
        Report.NewLine();
        return false;
    }

    const std::vector<AreaSection> sections = sectionsOf(Roofs, integer(Area, "UniqueTransaction"));
    report::TMemoBuf areaNotes;
    areaNotes.SetBaseReport(&Report);
    areaNotes.SetPrintStart(Report.MarginLeft() + 0.2);
    areaNotes.SetPrintEnd(Report.PageWidth() - (Report.MarginRight() + 0.05));
    areaNotes.SetText(str(Area, "notes"));

    int need = 1 + GroupLinesNeeded(Report, St.groupNotes, groups, O.groupNotes) + 1;
    const int areaNoteLines = O.areaNotes ? Report.MemoLines(areaNotes) : 0;
    if (areaNoteLines > 0)
        need += areaNoteLines + 1;
    if (O.mainDims)
        need += int(sections.size()) + 1;
    const AreaMeasures measures = ReadAreaMeasures(Area, kind);
    if (O.uoms)
        need += MeasuredTotalsLines(measures);
    if (O.elm && style.countElmLine)
        need += 1;

    // The header never ends a page alone: it goes over with room for its first row too, the
    // column headings and a one-line item.
    constexpr int kFirstRowLines = 5;
    if (LinesLeftCounted(Report) < need + kFirstRowLines && St.pageHasLines) {
        Report.NewPage();
        Report.RestoreTabs(kSetAreaHeader);
        Report.RestoreFont(style.font);
    }
    Report.RestoreTabs(style.groupSet);
    if (LinesLeftCounted(Report) < need + 3) {
        ui::messageBox(CondensedHeaderWarning(title), "Warning", ui::Icon::Warning, ui::Buttons::Ok);
        PrintBoxRule(Report);
        Report.SetBold(true);
        style.spacer(Report, 4);
        Report.PrintTab(style.nameLabel);
        Report.PrintTab(FitToTab(Report, title, 2));
        Report.NewLine();
        style.spacer(Report, 4);
        PrintBoxRule(Report);
        Report.SetBold(false);
        St.pageFresh = false;
        return true;
    }

    PrintBoxRule(Report);
    style.spacer(Report, 4);
    PrintGroupLines(Report, St.groupTitles, St.groupNotes, groups, O.groupNotes);
    if (style.nameSet != 0) {
        Report.PushTabs();
        Report.PushFont();
        Report.RestoreTabs(style.nameSet);
        if (style.nameFont != 0)
            Report.RestoreFont(style.nameFont);
        Report.PrintTab(style.nameLabel);
        Report.PrintTab(FitToTab(Report, str(Area, "Description"), 2));
        Report.NewLine();
        Report.PopFont();
        Report.PopTabs();
    } else {
        Report.SetBold(true);
        Report.PrintTab(style.nameLabel);
        Report.PrintTab(FitToTab(Report, str(Area, "Description"), 2));
        Report.SetBold(false);
        Report.NewLine();
    }
    if (areaNoteLines > 0) {
        style.spacer(Report, 4);
        Report.PrintMemo(areaNotes, 0, true);
    }
    style.spacer(Report, 4);
    PrintBoxRule(Report);
    if (style.doubleRule && (O.mainDims || O.uoms)) {
        style.spacer(Report, 2);
        PrintBoxRule(Report);
    }
    Report.RestoreTabs(style.sectionSet);
    if (O.mainDims)
        printSections(Report, Area, kind, sections, style);
    Report.RestoreTabs(style.sectionSet);
    if (O.uoms) {
        if (style.measuredTotals)
            style.measuredTotals(Report, measures);
        else
            PrintMeasuredTotals(Report, measures, style.sectionSet, style.measuresSet);
    }
    St.pageFresh = false;
    return true;
}

}  // namespace contractorprint

// --- The form's hook -----------------------------------------------------------------------

void TForm_ContEstPrint::PrintAreaHeader(report::TBaseReport& Report, bool Reprinting)
{
    estimate::TAreaTable* areas = estimate::AreasTable;
    if (!areas || areas->Eof())
        return;
    contractorprint::AreaHeaderOptions o;
    o.condensedFormat = RGFormat->ItemIndex() == 0;
    o.pageBreakAreas = CBBreak->isChecked();
    o.groupNotes = CBGnotes->isChecked();
    o.areaNotes = CBNotes->isChecked();
    o.mainDims = CBMain->isChecked();
    o.uoms = CBUOMs->isChecked();
    o.elm = CBELM->isChecked();
    contractorprint::AreaHeaderState st{GroupTitles, GroupNotes,  PagePrefix, LastPagePrefix,
                                        BodyPageNo(), PageHasLines, PageFresh,  contractorprint::EstimatePageKind};
    static const contractorprint::AreaHeaderStyle style = contractorprint::CondensedAreaHeaderStyle();
    CaptionsDue = true;
    if (PrintContAreaHeader(Report, *areas, RoofTable.get(), Reprinting, o, st, style))
        AreaLinesRCV = AreaLinesDepreciation = AreaLinesACV = 0;
}
