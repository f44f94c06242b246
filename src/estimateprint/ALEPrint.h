// The print item of an additional-living-expense estimate: the worksheet of the household, its
// expense categories with the normal and actual amount of each item, the advances paid, the
// claim computation, the estimate's notes and the adjuster's signature line. No options.
//
// Printing writes to the claim folder: BeginItem totals the estimate's items into its row and,
// the first time for a claim without "ALEAdvances.db", makes that table with the previous
// payment as its first advance; EndItem posts the totals and marks the estimate's coverage row
// in use (or switches the estimate's coverage off when the link names no row). An estimate the
// claim's tables do not hold is reported and the item prints and writes nothing.
//
// The body runs a master shell over the categories and a detail shell over each category's
// items; the shell's page-before event prints the page frame. UI thread only.
#pragma once

#include "platform/db/Table.h"
#include "platform/report/TReportShell.h"
#include "printbase/QUEPrint.h"

#include <string>
#include <vector>

class QLabel;

// One line of the worksheet's claim block: its label and the texts of its second and third
// cells.
struct ALEClaimLine {
    std::string Label;
    std::string Normal;   // second cell
    std::string Amount;   // third cell
    bool operator==(const ALEClaimLine&) const = default;
};

// The claim block from the estimate's totals: the additional living expense is the actual
// total less the normal total (never below 0), then less the deductible and the previous
// payment, each line only when its amount is above 0; the claim amount is never below 0.
std::vector<ALEClaimLine> ALEClaimBlock(double Normal, double Actual, double Deductible, double Payment);

class TForm_ALEPrint : public TForm_QUEPrint {
    Q_OBJECT

public:
    explicit TForm_ALEPrint(QWidget* parent = nullptr);
    ~TForm_ALEPrint() override;

    // Throws the silent database error after a failed table operation's box; the tables it
    // opened are closed again.
    void BeginItem() override;
    // Posts and closes; a failed operation's box is followed by the silent database error.
    void EndItem() override;
    void PrintBody(report::TBaseReport& Report) override;

    // Sets RCV (actual), Nonrecoverable (normal) and ACV of TblALE's edited row from the
    // estimate's items.
    void TotalALEItems();

    // Whether BeginItem found the estimate, so that the item prints and writes.
    bool Printable() const { return m_printable; }

    QLabel* Label1 = nullptr;

    db::TTable TblALE;
    db::TTable TblAleCats;
    db::TTable TblAleItems;
    db::TTable Tbl_AleAdvances;
    db::TTable CoverageTable;
    report::TMasterShell ReportShell1;
    report::TDetailShell DetailShell1;

    int EstId = -1;
    std::string ClaimFolder;
    int WorksheetPageNo = 1;
    double CoverageDeductible = 0;
    int HelpContext = 0;

private:
    void SetUpShells();
    void closeTables() noexcept;
    // Filters the items by the current category and the estimate; NonZero leaves out items
    // whose normal and actual amounts are both 0.
    void filterItems(bool NonZero);
    // From the current category on, the first one with an item to print; at the end when none.
    void seekPrintableCategory();

    void ReportShell1ReportBefore(report::TBaseReport& Report);
    void ReportShell1PageBefore(report::TBaseReport& Report);
    void ReportShell1GroupBeforeFirst(report::TBaseReport& Report);
    void ReportShell1RowPrint(report::TBaseReport& Report, bool Reprinting);
    void DetailShell1RowPrint(report::TBaseReport& Report);
    void DetailShell1RowAfter(bool& Valid);
    void ReportShell1GroupAfter(bool& Valid);
    void ReportShell1GroupAfterLast(report::TBaseReport& Report);
    void ReportShell1ReportAfter();

    void printAdvances(report::TBaseReport& Report);
    void printNotes(report::TBaseReport& Report, const std::string& Notes, double Top);

    bool m_printable = false;
    db::TBookmark m_categoryBookmark;
    db::TBookmark m_itemBookmark;
};
