// The rows of the estimate's areas table: groups are remembered by level for the areas below
// them; an area prints its header.
#include "contractorprint/ContEstPrint.h"

#include "estimate/TableStores.h"
#include "estimateprint/AppendixFields.h"
#include "platform/db/Table.h"

#include <QCheckBox>

#include <algorithm>

namespace {

// The kit's null-safe field reads under this file's names.
constexpr auto fieldInt = &estimateprint::fieldNumber;
constexpr auto fieldBool = &estimateprint::fieldFlag;
constexpr auto fieldText = &estimateprint::fieldString;

constexpr int kLevels = 15;

}  // namespace

void TForm_ContEstPrint::MasterShell1RowPrint(report::TBaseReport& Report, bool Reprinting, bool& Valid)
{
    if (!CBEst->isChecked()) {
        Valid = false;
        return;
    }
    estimate::TAreaTable* areas = estimate::AreasTable;
    if (!areas || areas->Eof())
        return;
    if (fieldBool(*areas, "IsGroup")) {
        // The level comes from the archive: a group outside the levels kept is not stored.
        const int level = fieldInt(*areas, "Level");
        if (level < 1 || level > kLevels)
            return;
        GroupTitles[std::size_t(level - 1)] = fieldText(*areas, "Description").substr(0, 24);
        report::TMemoBuf& notes = GroupNotes[std::size_t(level - 1)];
        estimateprint::SetHeaderNotes(notes, Report, fieldText(*areas, "notes"));
        return;
    }
    PrintAreaHeader(Report, Reprinting);
}

std::string TForm_ContEstPrint::AreaTitle() const
{
    estimate::TAreaTable* areas = estimate::AreasTable;
    if (!areas || areas->Eof())
        return {};
    const int groups = std::clamp(fieldInt(*areas, "Level") - 1, 0, kLevels);
    std::string title;
    for (int level = 1; level <= groups; ++level)
        title += GroupTitles[std::size_t(level - 1)] + " : ";
    return title + fieldText(*areas, "Description");
}
