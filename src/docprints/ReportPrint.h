// The print item of one claim report: a rich-text document of the claim's Report.DB with its
// merge fields filled from the claim, the standard claim header at the top of every page and the
// form-id footer. Every page is painted at 600 dpi into a recorded drawing and replayed onto the
// report page. The one option: merge fields print the text stored in the document. An Id that
// Report.DB lacks prints nothing, with one warning.
// UI thread only.
#pragma once

#include "platform/db/Table.h"
#include "platform/richtext/RichText.h"
#include "printbase/QUEPrint.h"

#include <QString>
#include <functional>

class QCheckBox;
class QLabel;

class TForm_ReportPrint : public TForm_QUEPrint {
    Q_OBJECT

public:
    explicit TForm_ReportPrint(QWidget* parent = nullptr);
    ~TForm_ReportPrint() override;

    void SaveOptions(db::TField& Field) override;
    void LoadOptions(db::TField& Field) override;
    void BeginItem() override;
    void EndItem() override;
    void PrintBody(report::TBaseReport& Report) override;

    // Loads the current Report.DB row and prepares header, footer and merge values.
    void LoadReport();
    // Runs the page dialog and stores page size and margins in the current row.
    void EditReportPage();
    // The merge event: the text one merge field prints.
    QString MailMergeGetText(const QString& FieldName, const QString& Shown);

    QLabel* Label1 = nullptr;
    QCheckBox* CB_PrintDefs = nullptr;
    richtext::RichDocument WPRichText1;
    db::TTable ReportTable;
    db::TTable ReportFieldTable;

    // The page size and margins dialog; true when the user accepted. Tests replace it.
    std::function<bool(richtext::PageSetup&)> PageDialog;

private:
    void StoreDocument();

    bool Found = false;       // the row of Id is in Report.DB
    QByteArray StoredBytes;   // the document blob as read from the row
    richtext::PageSetup DocumentPage;   // the page the document itself gives
};

// The page size and margins dialog of the reports (inches).
bool RunReportPageDialog(richtext::PageSetup& Page, QWidget* Parent = nullptr);
