// The field editor ("Edit Field Data"): the entries of one dynamic text of a form instance,
// typed by the user on one of three pages: "Single" (a memo, with spell check), "Multiple" (a
// grid over the scratch table FORMEDIT.DB, one row per input field) and "Money". Every entry
// the user changes sets its line's bit in the item's Integer3, so the next fill keeps it.
// UI thread only.
#pragma once

#include "platform/db/Table.h"

#include <QDialog>
#include <functional>
#include <memory>
#include <string>

class QLabel;
class QPlainTextEdit;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTableWidget;

namespace spell {
class TSpellChecker;
}

namespace forms {

class TFormFieldEditDlg : public QDialog {
    Q_OBJECT

public:
    enum class Page { None, Single, Multiple, Money };

    explicit TFormFieldEditDlg(QWidget *Parent = nullptr);
    ~TFormFieldEditDlg() override;

    // Shows the editor for item ItemIndex of form FormId; true when the user changed an entry.
    bool EditField(const std::string &DatabasePath, int FormId, int ItemIndex);

    // Runs the spell check over the single-entry memo; false when no dictionary is installed
    // (the button then says so).
    bool SpellCheck();
    // The checker of the "editor" folder below the claims database folder (the system's English
    // dictionary when that folder has none); null when no dictionary is installed, and the
    // button then says so.
    std::unique_ptr<spell::TSpellChecker> MakeChecker();

    Page CurrentPage() const { return m_page; }

    QStackedWidget *Notebook = nullptr;
    QLabel *Label1 = nullptr;          // field name, "Single"
    QPlainTextEdit *DBMemo1 = nullptr;
    QPushButton *SpellButton = nullptr;
    QTableWidget *wwDBGrid1 = nullptr;   // FORMEDIT.DB, "Multiple"
    QLabel *Label2 = nullptr;          // field name, "Money"
    QLineEdit *MoneyDBEdit = nullptr;
    QPushButton *OKBtn = nullptr;
    QPushButton *CancelBtn = nullptr;
    QPushButton *HelpBtn = nullptr;

    db::TTable FormTable;       // FORM.DB
    db::TTable FormItemTable;   // FORMITEM.DB
    db::TTable FormEditTable;   // FORMEDIT.DB

    // Runs instead of the modal loop when set (tests): fills in the dialog and returns its
    // result (QDialog::Accepted or Rejected).
    static std::function<int(TFormFieldEditDlg &)> ModalHook;

private:
    Page m_page = Page::None;
    bool m_changed = false;
};

// EditField on a dialog made for the call.
bool EditFormField(const std::string &DatabasePath, int FormId, int ItemIndex);

}  // namespace forms
