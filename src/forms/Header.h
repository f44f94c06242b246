// The estimate pages' custom page header: the user's rich-text template of Header.db, merged
// with the mounted claim, printed at the top of the page with the page's top margin moved below
// it. The template form only ever prints here; it reads Header.db and never writes it (the
// template is one user's, shared by every claim). UI thread only.
#pragma once

#include "platform/db/Table.h"
#include "platform/richtext/RichText.h"
#include "printbase/QueldaReportForm.h"

#include <QString>
#include <memory>

namespace report {
class TBaseReport;
}

class TForm_Header : public TQueldaReportForm {
    Q_OBJECT

public:
    // Opens the user's template (an empty one when the user has no row) and the merge-field
    // catalogue; a failed open has shown its box and raises the silent database error.
    static std::unique_ptr<TForm_Header> CreateHeader(QWidget* Owner, bool PrintOnly);
    ~TForm_Header() override;

    // Prints the merged template centred on a 7.25-in band at the top of the page; the new top
    // margin in inches.
    double PrintHeader(report::TBaseReport& Report);
    // The merge event: the text of one merge field.
    QString MailMergeGetText(const QString& FieldName);

    // The template's page: its width and height are the header's.
    double HeaderWidth() const;
    double HeaderHeight() const;

    richtext::RichDocument DBWP1;
    db::TTable HeaderTable;
    db::TTable ReportFieldTable;
    bool PrintOnly = true;

private:
    explicit TForm_Header(QWidget* parent);
    QByteArray m_template;
    std::string m_loadError;   // the template could not be read
};

// The page-header hook of the estimate prints: by the user setting "Header-Choice" the template
// (1) or an empty band of 1.01 in (any other value) above the top margin; then 0.3 in more
// bottom margin and the cursor home.
void PrintCustomHeader(report::TBaseReport& Report);
