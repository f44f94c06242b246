// The rows of the estimate's areas table: groups are remembered by level for the areas below
// them; an area prints its header.
#include "contractorprint/ContEstPrint.h"

#include "estimate/TableStores.h"
#include "platform/db/Table.h"

#include <QCheckBox>

#include <algorithm>

namespace {

int fieldInt(db::TTable& t, const char* name)
{
    db::TField* f = t.FindField(name);
    return f && !f->IsNull() ? f->AsInteger() : 0;
}

bool fieldBool(db::TTable& t, const char* name)
{
    db::TField* f = t.FindField(name);
    return f && !f->IsNull() && f->AsBoolean();
}

std::string fieldText(db::TTable& t, const char* name)
{
    db::TField* f = t.FindField(name);
    return f && !f->IsNull() ? f->AsString() : std::string();
}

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
