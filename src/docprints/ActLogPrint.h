// The activity log print item: the claim's time sheet ("MTTS.DB", date order) as the
// "Employee Activity / Time Sheet", the billable figures of each entry in columns and a totals
// box priced at the rates of the claim's invoice row; or dates and descriptions only. It draws
// its own page header, frame and footer. UI thread only.
#pragma once

#include "platform/db/Table.h"
#include "printbase/QUEPrint.h"

class QCheckBox;
class QLabel;

class TForm_ActLogPrint : public TForm_QUEPrint {
    Q_OBJECT

public:
    explicit TForm_ActLogPrint(QWidget* parent = nullptr);
    ~TForm_ActLogPrint() override;

    // Section "QUEPrint", keys "CB_Print" and "CB_2Col": "TRUE" or "FALSE".
    void SaveOptions(db::TField& Field) override;
    void LoadOptions(db::TField& Field) override;
    void BeginItem() override;
    void EndItem() override;
    void PrintBody(report::TBaseReport& Report) override;

    // Header, footer and frame of the log's page PageNumber.
    void PrintPageHeader(report::TBaseReport& Report, int PageNumber);
    // The totals box, its top at Y.
    void PrintTotals(report::TBaseReport& Report, double Hours, double Miles, double Photos, double Phone,
                     double Tolls, double Parking, double Reports, double Other, double Y);

    QLabel* Label1 = nullptr;
    QCheckBox* CB_Print = nullptr;
    QCheckBox* CB_2Col = nullptr;
    db::TTable Table_TS;
    db::TTable Table_MTInv;

    double PrintWidth = 0;
    double HourlyRate = 0;
    double MileageRate = 0;
    double PhotoRate = 0;

private:
    // A new page of the log: the page, its header and two lines down.
    void nextPage(report::TBaseReport& Report, int& PageNumber);
};
