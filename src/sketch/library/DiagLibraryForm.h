// The library form "Import / Export Diagram Library" over the sketch template library of the
// claims database folder: categories in a list box, the templates of every category in a grid
// below its header row, the maintenance buttons, a preview of the template's picture and a
// read-only view of its sketch. Modal; the diagram form shows it in save or load mode and
// reads the user's choice back (SelectedId, DiagramName, result 6).
//
// Every change is written at once through TDiagLibrary. The handlers throw the library's
// failures; the buttons and mouse events of the form show them in an error box instead, since
// an exception must not cross the event loop. UI thread only.
#pragma once

#include "sketch/library/DiagLibrary.h"

#include <QDialog>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTableWidget;
class QWidget;

namespace db {
class TTable;
}

namespace sketch {

class TQKDraw;
class TTableBlobSource;

// One category or template of the lists.
struct TIDObject {
    int Id = 0;
    bool IsCategory = false;
    int Link = -1;   // a category: its grid row; a template: its category's entry index
    std::string Name;   // cp1252; upper-cased for categories
    bool IsSystem = false;
};

class TDiagLibraryForm : public QDialog {
public:
    // `databaseName`: the alias or folder holding "DiagLib.db" and "DiagLibCat.db".
    explicit TDiagLibraryForm(QWidget *parent = nullptr, std::string databaseName = "QJVCLAIMSDB");
    ~TDiagLibraryForm() override;

    // Set by the caller before showing; DiagramName and SelectedId read back after.
    bool LoadMode = false;
    bool SaveMode = false;
    std::string DiagramName;
    int SelectedId = 0;
    // The user the categories are listed for; every user's when the level is 10.
    int CurrentUserId = 0;
    int CurrentUserLevel = 0;

    // FormShow, then runs modally; the result: 6 when the user chose, else 1 (OK) or 2.
    int ShowModal();
    // Closes with `result` after FormClose.
    void done(int result) override;

    // --- handlers (throw the library's failures) ---
    void FormShow();
    void FormClose();
    void lbCatBoxClick();
    void lbCatBoxDblClick();
    // Whether a template dragged from the grid may be dropped on list row `row`.
    bool lbCatBoxDragOver(int row) const;
    void lbCatBoxDragDrop(int row);
    void sgDiagramsClick();
    void sgDiagramsSelectCell(int row);
    // Whether a drag may start from the grid's selected row.
    bool sgDiagramsCanDrag() const;
    void btnCategoriesAddClick();
    void btnCategoriesRenameClick();
    void btnCategoriesDeleteClick();
    void btnDiagItemsEditClick();
    void btnDiagItemsDeleteClick();
    void btnDiagItemsSaveClick();
    void btnDiagItemsLoadClick();
    void btnViewClick();
    void Button1Click();

    // --- what the form shows, for its owner and tests ---
    QListWidget *CategoryList() const { return lbCatBox; }
    QTableWidget *DiagramGrid() const { return sgDiagrams; }
    const TIDObject *EntryOfRow(int gridRow) const;
    QLabel *Preview() const { return imgPreview; }
    TQKDraw *SketchView() const { return qkView; }
    QWidget *SavePanel() const { return pnlSave; }
    QWidget *LoadPanel() const { return pnlLoad; }
    QWidget *MaintainPanel() const { return pnlMaintain; }
    QLabel *CreateHint() const { return lblHintCreate; }
    QLabel *PickHint() const { return lblHintPick; }
    QLineEdit *NameEdit() const { return edtName; }
    QPushButton *Button(const char *objectName) const;

private:
    void fillLists();
    void updateCategoryButtons();
    void selectCategory(int listRow);
    void setTemplateButtons(bool renameDelete, bool loadView);
    void showPreview(int templateId);
    const TIDObject &selectedCategory() const;
    const TIDObject &selectedGridEntry() const;
    void refillAndSelectCategory(int id);
    void startDrag();
    bool eventFilter(QObject *watched, QEvent *event) override;

    std::string m_databaseName;
    TDiagLibrary m_library;
    std::vector<std::unique_ptr<TIDObject>> m_entries;   // one per grid row
    std::vector<int> m_categoryRows;                     // list row -> grid row of its entry

    QListWidget *lbCatBox = nullptr;
    QTableWidget *sgDiagrams = nullptr;
    QPushButton *btnCategoriesAdd = nullptr;
    QPushButton *btnCategoriesRename = nullptr;
    QPushButton *btnCategoriesDelete = nullptr;
    QWidget *pnlSave = nullptr;
    QLineEdit *edtName = nullptr;
    QPushButton *btnDiagItemsSave = nullptr;
    QWidget *pnlLoad = nullptr;
    QPushButton *btnLoadRename = nullptr;
    QPushButton *btnLoadDelete = nullptr;
    QPushButton *btnDiagItemsLoad = nullptr;
    QPushButton *btnView = nullptr;
    QWidget *pnlMaintain = nullptr;
    QPushButton *btnMaintainRename = nullptr;
    QPushButton *btnMaintainDelete = nullptr;
    QLabel *lblHintCreate = nullptr;
    QLabel *lblHintPick = nullptr;
    QLabel *imgPreview = nullptr;
    QWidget *pnlLists = nullptr;
    QWidget *pnlView = nullptr;
    TQKDraw *qkView = nullptr;
    QPushButton *Button1 = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;
    QPushButton *btnHelp = nullptr;
    std::unique_ptr<db::TTable> m_viewTable;
    std::unique_ptr<TTableBlobSource> m_viewSource;
    QPoint m_dragStart;
    bool m_dragArmed = false;
};

// --- Entry points of the diagram form's Save and Load buttons ---

// How the form is run modally; tests put in a runner that clicks instead of a user. Returns the
// runner it replaces; an empty runner restores ShowModal.
using TDiagLibraryRunner = std::function<int(TDiagLibraryForm &)>;
TDiagLibraryRunner SetDiagLibraryRunner(TDiagLibraryRunner runner);

// Save: the library in save mode with `proposedName`; when the user picks a category, the
// sketch is appended to it under the name typed (with VersionID 2, so that the library keeps
// it) and true is returned. `databaseName` as for the form.
bool SaveSketchToLibrary(QWidget *parent, const std::string &proposedName, const TDiagLibSketch &sketch,
                         const std::string &databaseName = "QJVCLAIMSDB");
// Load: the library in load mode; the chosen template's sketch text and companion data, or
// nothing when the user chose none.
std::optional<TDiagLibSketch> LoadSketchFromLibrary(QWidget *parent, const std::string &databaseName = "QJVCLAIMSDB");

}  // namespace sketch
