// The form screen: one fill-in form instance shown as a page inside a scroll box its caller
// provides. The form prints into an in-memory report stream; the page of that stream is shown
// with the overlay (input frames, images) the items draw on it. A left click on a dynamic text
// opens the field editor, the right button the zoom menu. While it lives it is the named-field
// source of the shared interpreter: a bare name is the text of the dynamic item of that name.
// UI thread only.
#pragma once

#include "forms/DrawFormsObjects.h"
#include "forms/Interp2.h"
#include "platform/db/Table.h"
#include "platform/report/PageModel.h"

#include <QByteArray>
#include <QPointer>
#include <QWidget>
#include <memory>
#include <string>

class QLabel;
class QMenu;
#include <QScrollArea>

#include <functional>

namespace report {
class TBaseReport;
}

namespace forms {

class TFormPageView;

class TFormProcessForm : public QWidget {
    Q_OBJECT

public:
    // CreateWithScrollBox: the page shows in ScrollBox; the next refresh is the first.
    TFormProcessForm(QWidget *Owner, QScrollArea *ScrollBox);
    ~TFormProcessForm() override;

    // Points FORM.DB and FORMITEM.DB at Path; a failure ends with the silent database error.
    void SetDatabasePath(const std::string &Path);
    // FormId when FORM.DB holds it, else -1 (the next refresh shows an empty page).
    void SelectForm(int FormId);
    // Rebuilds the item tree and the page; returns at once while a refresh runs. Structural
    // errors of the form's rows leave with EFormError.
    void RefreshForm();
    void ShowStatus(const std::string &Text);
    // The zoom in percent; the overlay follows.
    void SetZoom(double Percent);
    double Zoom() const { return m_preview.ZoomFactor; }
    double WholePageZoom() const;
    double PageWidthZoom() const;
    // The screen's named-field callback: the evaluated text of the dynamic text Name.
    void GetFieldValue(std::string &Value, bool &Found, const std::string &Name);
    // A press at preview pixel (X, Y).
    void PreviewMouseDown(Qt::MouseButton Button, int X, int Y);
    // The item under preview pixel (X, Y) at the current zoom; null when none.
    TDrawRect *ItemAtPixel(int X, int Y);
    // OnPrint of a report system printing the form: the tree on Report.
    void ReportSystem1Print(report::TBaseReport &Report);

    // Makes this screen's interpreter the shared one (it is from construction on): for a caller
    // that prints Root itself while another screen may have been made since.
    void MakeCurrent() { Interpreter2 = &m_interpreter; }

    TDrawPage *Root() const { return m_root.get(); }
    // Runs on the items each refresh loads, before they are shown (a preview's own values).
    std::function<void(TDrawPage &)> OnItemsLoaded;
    int FormId() const { return m_formId; }
    const QByteArray &Stream() const { return m_stream; }
    const report::Document &Document() const { return m_document; }
    const QImage &PageImage() const { return m_preview.Image; }
    std::string DatabasePath() const { return ItemsTable.DatabaseName(); }

    QLabel *Label1 = nullptr;
    QMenu *FormViewPopupMenu = nullptr;
    db::TTable FormsTable;   // FORM.DB
    db::TTable ItemsTable;   // FORMITEM.DB

    // Set by a new screen, cleared by the first refresh of any screen.
    static bool FirstRefresh;

protected:
    // Follows the scroll box's width while the page is shown at the page width.
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    void ReportFiler1Print(report::TBaseReport &Report);
    void renderPage();

    QPointer<QScrollArea> m_scrollBox;   // the caller's; may go first
    TFormPageView *m_view = nullptr;
    std::unique_ptr<TDrawPage> m_root;
    int m_formId = -1;
    report::TBaseReport *m_report = nullptr;   // the report printing the tree, or null
    QByteArray m_stream;
    report::Document m_document;
    TFormPreview m_preview;
    bool m_refreshing = false;
    bool m_fitWidth = false;   // the zoom is the page width
    TInterpreter2 m_interpreter;
};

// The screen the forms print made, or null.
extern TFormProcessForm *FormProcessForm;

}  // namespace forms
