// A panel that shows another form inside itself, borderless and fitted to its client area,
// scrollable when the form needs more room. The print screen shows the selected print item's
// option form in one. The panel never owns the form: a form it stops showing goes back to the
// parent it had, hidden, and so does the shown form when the panel is destroyed.
// UI thread only.
#pragma once

#include <QFrame>
#include <QPointer>

#include <functional>
#include <string>

class QScrollArea;

class TcsFormPanel : public QFrame {
    Q_OBJECT

public:
    explicit TcsFormPanel(QWidget* parent = nullptr);
    ~TcsFormPanel() override;

    // Shows NewForm (nullptr: nothing). Showing the form already shown does nothing and fires
    // no event.
    void ShowForm(QWidget* NewForm);
    QWidget* Form() const { return m_form; }

    // The form to look for on the next paint while none is shown: the first top-level widget
    // whose class name is "T" + FormName, compared without regard to case. Stored with its
    // first letter upper-cased; a change stops showing the current form.
    const std::string& FormName() const { return m_formName; }
    void SetFormName(const std::string& Value);

    // Always false; setting true throws std::invalid_argument.
    bool FormInDLL() const { return false; }
    void SetFormInDLL(bool Value);

    std::function<void(TcsFormPanel*)> OnBeforeFormChanged;
    std::function<void(TcsFormPanel*)> OnAfterFormChanged;

protected:
    virtual void DoAfterFormChanged();
    virtual void DoBeforeFormChanged();
    bool eventFilter(QObject* Watched, QEvent* Event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void release();
    static QList<QWidget*> wheelTakers(QWidget* Form);   // the controls a wheel turns
    QWidget* findNamedForm() const;

    QScrollArea* m_scroll = nullptr;
    QPointer<QWidget> m_form;
    QPointer<QWidget> m_formParent;   // where the shown form came from
    std::string m_formName;
    bool m_lookupQueued = false;
    QMetaObject::Connection m_focusWatch;   // keeps the focused control in view
};
