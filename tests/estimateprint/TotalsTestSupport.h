// What the totals tests share: a print form with its hooks open, the estimate row set to
// chosen amounts, a bare page with the body's tab sets and the printed lines as texts.
#pragma once

#include "EstimateClaim.h"

#include "estimateprint/EstimateLayout.h"
#include "estimateprint/EstimatePrint.h"

#include <QCheckBox>

#include <cmath>
#include <map>
#include <memory>

namespace totalstest {

using fixture::logical;

// Absolute tolerance for comparing double amounts; 1e-6 is far below the smallest printed cent.
inline constexpr double kEps = 1e-6;

// The using-declarations raise MasterShell1GroupAfterLast and PrintTotalPage to public, so a test
// can call these two members directly on the form.
class Form : public TForm_EstimatePrint {
public:
    Form() : TForm_EstimatePrint(nullptr, false, 0) {}
    using TForm_EstimatePrint::MasterShell1GroupAfterLast;
    using TForm_EstimatePrint::PrintTotalPage;
};

// SetupOptions runs after Id is set and before the controls below, so whatever it chose for them
// is overwritten: item index 0 in both radio groups, only CBEst checked, every flag false and zero
// amounts hidden.
inline std::unique_ptr<Form> form(int id = 1)
{
    auto f = std::make_unique<Form>();
    f->Id = id;
    f->SetupOptions();
    f->RGFormat->SetItemIndex(0);
    f->RGCosts->SetItemIndex(0);
    f->CBEst->setChecked(true);
    f->CBrec->setChecked(false);
    f->CB_FMV->setChecked(false);
    f->CBSOff->setChecked(false);
    f->CBLessTrades->setChecked(false);
    f->Flags.fill(false);
    f->ShowZeroAmounts = false;
    return f;
}

using Values = std::map<std::string, double>;

// The estimate row's amounts as the test sets them; every other amount of the walk is 0.
inline void setRow(db::TTable& e, const Values& values)
{
    // Zeroes each of the 5 × 4 = 20 prefix and part combinations, for example "ADD_NON" or
    // "APT_ACV".
    for (const char* prefix : {"O_", "P_", "ADD_", "ST_", "APT_"})
        for (const char* part : {"RCV", "REC", "NON", "ACV"})
            e.FieldByName(std::string(prefix) + part).SetAsFloat(0);
    for (const char* name : {"RCV", "ACV", "Recoverable", "Nonrecoverable", "RemovalProtection", "UserSalvage",
                             "UserDeductible", "Salvage"})
        e.FieldByName(name).SetAsFloat(0);
    // Default flags; the values loop runs after these, so a test can still override ORSalvage,
    // ORDeductible or APT_OR.
    e.FieldByName("ORSalvage").SetAsBoolean(true);
    e.FieldByName("ORDeductible").SetAsBoolean(true);
    e.FieldByName("APT_OR").SetAsBoolean(false);
    for (const char* name : {"TNotes", "WhyORDeductible", "WhyORSalvage"})
        e.FieldByName(name).SetValue(db::Variant());
    // Applied last so they win over the defaults above, converted by field type: a Logical field
    // is true for any nonzero value, and Short or Long fields truncate, so 2.9 stores 2.
    for (const auto& [name, v] : values) {
        db::TField& f = e.FieldByName(name);
        if (f.DataType() == db::FieldType::Logical)
            f.SetAsBoolean(v != 0);
        else if (f.DataType() == db::FieldType::Short || f.DataType() == db::FieldType::Long)
            f.SetAsInteger(int(v));
        else
            f.SetAsFloat(v);
    }
}

struct Page {
    report::TBaseReport r;
    explicit Page(const TForm_EstimatePrint& f)
    {
        r.SetMarginLeft(0.5);
        r.SetMarginRight(0.5);
        r.SetMarginTop(0.5);
        r.SetMarginBottom(0.5);
        r.ResetSection();
        r.Home();
        // The body tab sets and fonts are saved first; kFontBody and kTabsEstimateTotals are
        // restored after them.
        estimateprint::SaveBodyTabSets(r, f.IsContents(), f.Columns(), 10);
        estimateprint::SaveBodyFonts(r);
        r.RestoreFont(estimateprint::kFontBody);
        r.RestoreTabs(estimateprint::kTabsEstimateTotals);
    }
};

// The non-empty texts of each printed line, top to bottom.
inline std::vector<std::vector<std::string>> lines(const report::Page& page)
{
    std::vector<std::vector<std::string>> out;
    // With out empty, the first kept text always opens a line, so the -1 start value never joins
    // anything.
    double y = -1;
    for (const report::Recorded& t : report::recordedTexts(page)) {
        // Empty texts are dropped before the y check, so they can neither open a line nor join
        // one.
        if (t.text.empty())
            continue;
        // Compared with the y of the line's first text, not the latest one: with a line at y
        // 2.000, a text at 2.005 joins it and a text at 2.02 opens a new line.
        if (out.empty() || std::fabs(t.y - y) > 0.01) {
            out.emplace_back();
            y = t.y;
        }
        out.back().push_back(t.text);
    }
    return out;
}

using Lines = std::vector<std::vector<std::string>>;

inline fixture::ClaimDescription withoutExcludedTrades()
{
    fixture::ClaimDescription c = fixture::demoClaim();
    // at(0) throws std::out_of_range if the demo claim has no estimate; every line item in each
    // area of that estimate gets printgraphspec false.
    c.estimates.at(0).trades.clear();
    for (fixture::AreaDescription& area : c.estimates.at(0).areas)
        for (fixture::Record& line : area.lineItems)
            mounttest::setValue(line, "printgraphspec", logical(false));
    return c;
}


}  // namespace totalstest
