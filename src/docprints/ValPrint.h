// The building valuation report print item: one square-foot valuation of the claim (a row of
// Value.db) as the valuation engine prices it: title block, building description, the
// components table, the construction additions and the building systems, the value summary and
// the disclaimer at the foot of every page. Detailed (components with their descriptions) or
// summary.
//
// The report is a report shell with three table printers over two scratch tables of the claim
// folder (STRPTTMP.DB: the components, RPTXXX01.DB: the additions of the group printing).
// UI thread only.
#pragma once

#include "platform/db/Table.h"
#include "platform/report/TDBTablePrinter.h"
#include "platform/report/TMemoBuf.h"
#include "platform/report/TReportShell.h"
#include "printbase/QUEPrint.h"

#include <memory>
#include <string>

class QCheckBox;
class QGroupBox;
class QRadioButton;

// "8Ft.6In.", "9Ft.": whole feet and the rest as whole inches (rounded to 2 places first).
std::string ValFeetInchesText(double Feet);

// The disclaimer text with its first "%s" replaced by the first four characters of DataYear
// (all of a shorter one); every other character, "%" signs included, as written.
std::string ValDisclaimerText(const std::string& Template, const std::string& DataYear);

class TForm_ValPrint : public TForm_QUEPrint {
    Q_OBJECT

public:
    explicit TForm_ValPrint(QWidget* parent = nullptr);
    ~TForm_ValPrint() override;

    void SaveOptions(db::TField& Field) override;
    void LoadOptions(db::TField& Field) override;
    void BeginItem() override;
    void EndItem() override;
    void PrintBody(report::TBaseReport& Report) override;
    void PrintHeader(report::TBaseReport& Report) override;

    // Whether BeginItem left the item printable.
    bool Printable() const { return !m_notPrintable; }

    QGroupBox* RadioGroup1 = nullptr;
    QRadioButton* SummaryRadioButton = nullptr;
    QRadioButton* DetailedRadioButton = nullptr;
    QRadioButton* TradeRadioButton = nullptr;
    QCheckBox* InsuranceValuesCheckBox = nullptr;
    QCheckBox* ChkBox_BaseAdj = nullptr;

    report::TReportShell ReportShell1;
    report::TDBTablePrinter DBTablePrinter1;   // detailed components
    report::TDBTablePrinter DBTablePrinter2;   // construction additions, building systems
    report::TDBTablePrinter DBTablePrinter3;   // summary components
    db::TTable ReportTempTable;
    db::TTable RptXXXTable;
    db::TTable ClaimsTable;

private:
    void SetUpReport();
    void FillComponents(const std::string& ClaimFolder);

    void PrintReportTitle(report::TBaseReport& Report, bool Continued);
    void PrintSectionHeading(report::TBaseReport& Report, const std::string& Text);
    void PrintRule(report::TBaseReport& Report);
    void PrintRuleWidth(report::TBaseReport& Report, int PenWidth);

    void ReportShell1GroupBefore(report::TBaseReport& Report);
    void ReportShell1DetailBefore(report::TBaseReport& Report);
    void ReportShell1GroupFooter(report::TBaseReport& Report);
    void ReportShell1PageFooter(report::TBaseReport& Report);
    void FillAdditions(int Kind);

    std::string ValueText(const char* FieldName) const;
    std::string ClaimText(const char* FieldName);

    int m_reportKind = 1;      // 0 summary, 1 detailed, 2 trade
    int m_groupIndex = 0;      // 0 components, 1 construction additions, 2 building systems
    int m_pageCounter = 1;
    int m_itemCounter = 1;
    int m_addons = 0, m_builtins = 0;
    bool m_madeEngine = false;
    bool m_notPrintable = true;
    bool m_claimFound = false;
    std::unique_ptr<report::TMemoBuf> m_memo;
};
