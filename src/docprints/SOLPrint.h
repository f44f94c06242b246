// The statement of loss print item: the policy block, one section per coverage (building,
// A.P.S., contents, additional living expense) and the claim recapitulation, every figure as
// the claim's "SOL.DB" holds it. Section titles come from "Coverage.db" through the estimate
// that carries the coverage. No options. UI thread only.
#pragma once

#include "platform/db/Table.h"
#include "printbase/QUEPrint.h"

#include <string>

class QLabel;

class TForm_SOLPrint : public TForm_QUEPrint {
    Q_OBJECT

public:
    explicit TForm_SOLPrint(QWidget* parent = nullptr);
    ~TForm_SOLPrint() override;

    void BeginItem() override;
    void EndItem() override;
    void PrintHeader(report::TBaseReport& Report) override;
    void PrintFooter(report::TBaseReport& Report) override;
    void PrintBody(report::TBaseReport& Report) override;

    // One section of EstimateType 2, 8 or 9; the additional living expense section (10);
    // the recapitulation (100).
    void PrintCoverage(report::TBaseReport& Report, int EstimateType);
    void PrintAleCoverage(report::TBaseReport& Report);
    void PrintRecap(report::TBaseReport& Report);
    // An integer field of the claim's estimate of EstimateType, when that estimate applies
    // coverage and is used on forms.
    bool GetEstimateInteger(int EstimateType, const std::string& FieldName, int& Value);
    // The current "SOL.DB" row has something to print.
    bool RowHasData();

    db::TTable CoverageTable;
    db::TTable SOLTbl;
    QLabel* Label1 = nullptr;
    bool NoEstimate = true;
    std::string SectionTitle;
    bool AtPageTop = false;
    int HelpContext = 0;

private:
    void printBand(report::TBaseReport& Report, const std::string& Title);
    void printFigure(report::TBaseReport& Report, const std::string& Block, const std::string& Label,
                     double Amount);
    // The memo field's line count in tab 2 of set 2; the field must not be null.
    int memoLines(report::TBaseReport& Report, const std::string& Field);
    void printMemo(report::TBaseReport& Report, const std::string& Label, const std::string& Field);
    // The comments block of a coverage or valuation: a line or a page when null, else the memo.
    void printComments(report::TBaseReport& Report, const std::string& Label, const std::string& Field);
    std::string sectionTitle(int EstimateType);
    // Lines the estimate of loss needs: Base plus the optional lines of the current row.
    int linesNeeded(report::TBaseReport& Report, int Base, bool WithSalvage, bool WithReplacement);
    void printAdvances(report::TBaseReport& Report, bool Recap);
    // The estimate of loss from R.C.V. down, at the third tab stops; the recoverable and
    // non-recoverable depreciation under replacement cost.
    void printLossFigures(report::TBaseReport& Report, const std::string& Block, bool Replacement, bool Recap);
    // The estimate's comments under the figures, at the second tab stops.
    void printEstimateNotes(report::TBaseReport& Report, const std::string& Label);
    bool selectRow(int EstimateType);
    // Selects the coverage's row and prints its title, on a new page when fewer than MinLines
    // are left; false when the claim has no such coverage to print.
    bool startCoverage(report::TBaseReport& Report, int EstimateType, int MinLines);
    // A bold label and its text on one line.
    void printLabelled(report::TBaseReport& Report, const std::string& Label, const std::string& Text);

    double m_memoStart = 0;   // the memo span: tab 2 of set 2
    double m_memoEnd = 0;
};
