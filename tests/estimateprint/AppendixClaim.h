// The estimate claim with the demo's pricing databases installed and the registry over them,
// for the appendices that name trades; and the recorded rows of a printed appendix.
#pragma once

#include "EstimateClaim.h"

#include "Fixture.h"
#include "datastore/Qjvdata.h"
#include "estimateprint/EstimatePrint.h"
#include "platform/report/Recording.h"
#include "platform/report/ReportOutput.h"

#include <QCheckBox>

#include <algorithm>
#include <cstdlib>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace estimatetest {

class AppendixClaim : public EstimateClaim {
public:
    explicit AppendixClaim(const fixture::ClaimDescription& claim = fixture::demoClaim()) : EstimateClaim(claim)
    {
        for (const fixture::PricingDatabaseDescription& d : fixture::demoPricingDatabases())
            fixture::writePricingDatabase(databaseFolder, d);
        DBRegistry = new TQJVDBRegistry(databaseFolder.string(), "QUELDA", "QUELDA", "QUELDA", "QUELDA");
    }
    ~AppendixClaim()
    {
        delete DBRegistry;
        DBRegistry = nullptr;
    }
};

// The estimate's print form with every section off but those the test switches on.
inline std::unique_ptr<TForm_EstimatePrint> appendixForm(int Id)
{
    auto f = std::make_unique<TForm_EstimatePrint>(nullptr, false, 0);
    f->Id = Id;
    f->SetupOptions();
    for (QCheckBox* off : {f->CBCover, f->CBEst, f->CBTPage, f->CBAddons, f->CBRemprot, f->CBLessTrades, f->CBTrades,
                           f->CBAST, f->CBAST2, f->CBAreaDimSum, f->CBMold, f->CBNonmold, f->CBDisclaimer})
        off->setChecked(false);
    f->Flags.fill(false);
    return f;
}

// A printed line: its texts left to right.
struct PrintedRow {
    int page = -1;
    double y = 0;
    std::vector<report::Recorded> cells;
    std::vector<std::string> texts() const
    {
        std::vector<std::string> out;
        for (const report::Recorded& c : cells)
            out.push_back(c.text);
        return out;
    }
};

// A printed row's texts; none for a row not found.
inline std::vector<std::string> texts(const PrintedRow* r)
{
    return r ? r->texts() : std::vector<std::string>{};
}

// The rows of the document: texts on one baseline of one page.
inline std::vector<PrintedRow> printedRows(const report::Document& doc)
{
    std::vector<PrintedRow> rows;
    for (std::size_t p = 0; p < doc.pages.size(); ++p) {
        std::vector<PrintedRow> page;
        for (const report::Recorded& t : report::recordedTexts(doc.pages[p])) {
            auto it = std::find_if(page.begin(), page.end(), [&](const PrintedRow& r) { return std::fabs(r.y - t.y) < 0.05; });
            if (it == page.end()) {
                page.push_back(PrintedRow{int(p), t.y, {}});
                it = page.end() - 1;
            }
            it->cells.push_back(t);
        }
        for (PrintedRow& r : page)
            std::sort(r.cells.begin(), r.cells.end(),
                      [](const report::Recorded& a, const report::Recorded& b) { return a.x < b.x; });
        std::sort(page.begin(), page.end(), [](const PrintedRow& a, const PrintedRow& b) { return a.y < b.y; });
        rows.insert(rows.end(), page.begin(), page.end());
    }
    return rows;
}

// The first row whose first text is Label; null when none is.
inline const PrintedRow* rowStarting(const std::vector<PrintedRow>& rows, const std::string& label)
{
    for (const PrintedRow& r : rows)
        if (!r.cells.empty() && r.cells.front().text == label)
            return &r;
    return nullptr;
}

// The first row holding Text anywhere; null when none does.
inline const PrintedRow* rowHolding(const std::vector<PrintedRow>& rows, const std::string& text)
{
    for (const PrintedRow& r : rows)
        for (const report::Recorded& c : r.cells)
            if (c.text == text)
                return &r;
    return nullptr;
}

// APPENDIX_KEEP_DIR=folder keeps the printed document there as Name.pdf, to look at.
inline void keepPdf(const report::Document& doc, const std::string& name)
{
    if (const char* dir = std::getenv("APPENDIX_KEEP_DIR"))
        report::savePdf(QString::fromStdString(std::string(dir) + "/" + name + ".pdf"), doc);
}

inline int countText(const report::Document& doc, const std::string& text)
{
    int n = 0;
    for (const report::Page& p : doc.pages)
        for (const report::Recorded& r : report::recordedTexts(p))
            n += r.text == text;
    return n;
}

// Sixty areas of Estimate after its others, each one cleaning line of $10.00, all at level 1
// but the last, at a level of 25.
inline void addSixtyRooms(fixture::EstimateDescription& Estimate)
{
    using fixture::integer;
    using fixture::number;
    using fixture::text;
    for (int i = 1; i <= 60; ++i) {
        fixture::Record line{{"name", text("Clean")}, {"trade", integer(20)}, {"subtrade", integer(1)},
                             {"Quantity", number(1)},  {"Lab_RCV", number(10)}, {"RCV", number(10)},
                             {"ACV", number(10)}};
        Estimate.areas.push_back(fixture::AreaDescription{{{"UniqueTransaction", integer(100 + i)},
                                                           {"Description", text("Room " + std::to_string(i))},
                                                           {"Level", integer(i == 60 ? 25 : 1)}},
                                                          {line},
                                                          {}});
    }
}

}  // namespace estimatetest
