// The contractor estimate's print form with every section off but those a test switches on,
// its section printers callable, and the texts of a printed page.
#pragma once

#include "AppendixClaim.h"

#include "contractorprint/ContEstPrint.h"

#include <QCheckBox>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace conttest {

class SectionsForm : public TForm_ContEstPrint {
public:
    SectionsForm() : TForm_ContEstPrint(nullptr, false, 0) {}
    using TForm_ContEstPrint::PrintAdditionalItemsReport;
    using TForm_ContEstPrint::PrintAreaSummary;
    using TForm_ContEstPrint::PrintCoverPage;
    using TForm_ContEstPrint::PrintExcludedTradesReport;
    using TForm_ContEstPrint::PrintSalvageReport;
    using TForm_ContEstPrint::PrintTotalPage;
    using TForm_ContEstPrint::PrintTradeBreakdown;
    using TForm_ContEstPrint::Letterhead;
};

inline std::unique_ptr<SectionsForm> sectionsForm(int Id)
{
    auto f = std::make_unique<SectionsForm>();
    f->Id = Id;
    f->SetupOptions();
    f->RGFormat->SetItemIndex(1);
    for (QCheckBox* off : {f->CBCover, f->CBEst, f->CBTPage, f->CBAddons, f->CBRemprot, f->CBLessTrades, f->CBTrades,
                           f->CBAST, f->CBAreaDimSum, f->CBSOff, f->CB_NoDeduct, f->CBor})
        off->setChecked(false);
    return f;
}

inline const report::Recorded* findText(const std::vector<report::Recorded>& texts, const std::string& t)
{
    for (const report::Recorded& r : texts)
        if (r.text == t)
            return &r;
    return nullptr;
}

// The text printed on the same line as Label and right of it.
inline std::string valueRightOf(const std::vector<report::Recorded>& texts, const std::string& label)
{
    const report::Recorded* l = findText(texts, label);
    if (!l)
        return "<no " + label + ">";
    const report::Recorded* best = nullptr;
    for (const report::Recorded& r : texts)
        if (&r != l && std::fabs(r.y - l->y) < 0.005 && r.x > l->x2 && (!best || r.x < best->x))
            best = &r;
    return best ? best->text : "<nothing right of " + label + ">";
}

}  // namespace conttest
