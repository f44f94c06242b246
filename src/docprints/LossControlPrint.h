// The loss control sheet print item: the one-page "Adjuster Assignment" sheet of the claim
// (client and agent, loss, adjuster, insured and addresses, policy, up to six coverages,
// mortgagees, contact dates and ruled note lines to the page's end). No options, no claim page
// header. UI thread only.
#pragma once

#include "platform/db/Table.h"
#include "printbase/QUEPrint.h"

#include <string>

class QLabel;

class TForm_LossControlPrint : public TForm_QUEPrint {
    Q_OBJECT

public:
    explicit TForm_LossControlPrint(QWidget* parent = nullptr);
    ~TForm_LossControlPrint() override;

    void PrintBody(report::TBaseReport& Report) override;
    void PrintFooter(report::TBaseReport& Report) override;

    QLabel* Label1 = nullptr;
    db::TTable Table_Temp;   // the claim's "Coverage.db" while the body prints

private:
    // The description of the coverage UniqueTransaction; empty when there is none.
    std::string parentDescription(int UniqueTransaction);
};
