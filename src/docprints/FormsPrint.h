// The fill-in form print item: one form instance of the claim (FORM.DB row Id with its items in
// FORMITEM.DB). Unless the form is locked it is first refilled from the current claim, keeping
// the lines the user typed; the form screen then renders it and its item tree prints on the
// job's report. The options panel's preview shows the form so refilled, in memory only: showing
// it writes nothing. The pages carry only what the form draws. No options.
// UI thread only.
#pragma once

#include "platform/db/Table.h"
#include "printbase/QUEPrint.h"

#include <memory>
#include <string>

namespace forms {
class TFormProcessForm;
}

class QLabel;
class QScrollArea;

class TForm_FormsPrint : public TForm_QUEPrint {
    Q_OBJECT

public:
    explicit TForm_FormsPrint(QWidget* parent = nullptr);
    ~TForm_FormsPrint() override;

    void BeginItem() override;
    void EndItem() override;
    void PrintBody(report::TBaseReport& Report) override;
    void PrintHeader(report::TBaseReport&) override {}
    void PrintFooter(report::TBaseReport&) override {}

    QLabel* Label1 = nullptr;
    QScrollArea* ScrollBox1 = nullptr;
    // The form as a page in the options panel while the item is shown there and not printing:
    // a click in a blue box edits that field.
    QScrollArea* PreviewBox = nullptr;
    forms::TFormProcessForm* PanelPreview() const { return m_panel.get(); }
    db::TTable FormTable;        // FORM.DB on the form instance
    db::TTable FieldItemTable;   // FORMITEM.DB on the form instance

    // The form could not be rendered: the item prints no pages, and says why once.
    bool RenderFailed = false;
    std::string RenderFailure;

protected:
    void showEvent(QShowEvent* Event) override;
    void hideEvent(QHideEvent* Event) override;

private:
    // Unless the form is locked, its dynamic items take the claim's values (typed lines stay);
    // FormTable is open on the form.
    void refillFromClaim(const std::string& Folder);

    bool m_failureShown = false;
    bool m_printing = false;
    std::unique_ptr<forms::TFormProcessForm> m_panel;
};
