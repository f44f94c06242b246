// The service invoice print item: the adjuster's one-page invoice of the claim from the claim's
// invoice row (MTINV.DB), billed on time and expense or on a fee schedule, with an optional
// net column (the share due to the estimator), the totals and a comment box.
//
// The form's controls are the item's options; the edits show the invoice row's quantities as
// their texts, which is what the lines print and compute with. UI thread only.
#pragma once

#include "platform/db/Table.h"
#include "printbase/QUEPrint.h"

#include <string>
#include <vector>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;

class TForm_InvoicePrint : public TForm_QUEPrint {
    Q_OBJECT

public:
    explicit TForm_InvoicePrint(QWidget* parent = nullptr);
    ~TForm_InvoicePrint() override;

    void SaveOptions(db::TField& Field) override;
    void LoadOptions(db::TField& Field) override;
    void BeginItem() override;
    void EndItem() override;
    void PrintBody(report::TBaseReport& Report) override;

    // The shading radio group: item index 0..5 (None, 5% .. 25%); -1 when none is checked.
    // Setting it from code runs RGShadingClick as a click does.
    int ShadingIndex() const;
    void SetShadingIndex(int Index);
    void RGShadingClick();

    // One charge of the invoice as it prints: amounts already rounded to cents.
    struct Line {
        std::string Label;        // "Services:", "Misc:" ...
        std::string Description;
        double Gross = 0;
        double Net = 0;
        bool Misc = false;        // a misc line (spacer row above every one)
    };
    // The lines of the current row on its basis, each only when it prints; the misc lines last.
    std::vector<Line> InvoiceLines();

    QLabel* Label1 = nullptr;
    QCheckBox* CB1 = nullptr;
    QRadioButton* RB_TandE = nullptr;
    QRadioButton* RB_Sch = nullptr;
    QLineEdit *EHours = nullptr, *EPhotos = nullptr, *EMiles = nullptr, *EReports = nullptr, *ETolls = nullptr,
              *EPhone = nullptr, *EParking = nullptr, *EOther = nullptr, *EMiscTandE = nullptr;
    QLineEdit *ESubSch = nullptr, *EMiscSch = nullptr;
    QGroupBox* RGShading = nullptr;
    db::TTable Table_MTInv;

    bool ShowAdjusterPercent = false;
    int ShadePercent = 10;
    double PrintWidth = 0;
    double HourlyRate = 0, MileageRate = 0, PhotoRate = 0;

private:
    void FormCreate();
    void FormDestroy();
    // The data-aware edits show the row's fields.
    void ShowInvoiceRow();
    std::string RowText(const char* FieldName);
    double RowNumber(const char* FieldName);

    void PrintAddresses(report::TBaseReport& Report);
    void PrintClaimBlock(report::TBaseReport& Report);
    void PrintTimeAndExpense(report::TBaseReport& Report, const std::vector<Line>& Lines);
    void PrintFeeSchedule(report::TBaseReport& Report, const std::vector<Line>& Lines);
    void PrintMisc(report::TBaseReport& Report, const std::vector<Line>& Lines);
    void PrintTotals(report::TBaseReport& Report, const std::vector<Line>& Lines);
    void PrintCommentBox(report::TBaseReport& Report);
    void PrintSpacerRow(report::TBaseReport& Report);
    void SetHeaderTabs(report::TBaseReport& Report);
    // The column heads of the line tables: gross and net when the adjuster's share shows.
    void PrintColumnHeads(report::TBaseReport& Report);
    void SetBodyTabs(report::TBaseReport& Report);
    void PrintLine(report::TBaseReport& Report, const Line& L);

    QButtonGroup* m_shading = nullptr;
};
