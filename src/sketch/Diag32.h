// The diagram form over one row of the claim's diagram table (DIAGS.DB): a sketch control
// bound to the row's DiagramBlob, and the mode display. The estimate prints create it hidden for
// one diagram key, show it, draw the diagram with StretchDrawDiagram, close it and free it.
//
// Creating the form positions the table on the key and leaves that row in edit state, so the
// form's later changes go to the same row; closing posts and closes. An old diagram (a row
// without the sketch-text marker) is converted once on the way; when it cannot be converted the
// row is left exactly as stored, the sketch control stays unbound, and the print shows the old
// metafile (or a placeholder when it cannot be read). A key that is not found shows an error box
// and the form stays empty: nothing is written to any row.
//
// Shown to a user the form is a sketch editor: the tool palette and the point-nudging form
// beside the sketch, and buttons for the default settings, the comment, the compass heading,
// the area calculator and the diagram library. The comment, calculator and library come from
// other libraries through DiagramEditorActions. UI thread only.
#pragma once

#include "sketch/QKDraw.h"
#include "sketch/QKDrawTableSource.h"

#include "platform/db/Table.h"

#include <QWidget>
#include <functional>
#include <string>

class QCheckBox;
class QDialog;
class QLabel;
class QLayout;
class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace report {
class TBaseReport;
}

namespace sketch {

class TForm_Diag32;
class TForm_QKDrawMode;
class TForm_QKResize;

// Editor buttons whose dialogs live outside the sketch library; each is handed the form with
// its row in edit state. Unset, the button does nothing.
struct TDiagramEditorActions {
    // The comment dialog ("Comments for Diagram") modally over the form's diagram row.
    std::function<void(TForm_Diag32 &)> Notes;
    // The area calculator over the row: roof type and calculation lines in and out.
    std::function<void(TForm_Diag32 &)> Calc;
    // The diagram library: save the row as a template (after the form posted it), load one.
    std::function<void(TForm_Diag32 &)> Save;
    std::function<void(TForm_Diag32 &)> Load;
    // Runs the blank diagram page as a report job (InstallBlankDiagramPrint of sketch/editor).
    std::function<void(TForm_Diag32 &)> PrintBlank;
};
TDiagramEditorActions &DiagramEditorActions();

class TForm_Diag32 : public QWidget {
public:
    // What the form found for its key.
    enum class TDiagramContent {
        None,        // key -1, or a key that is not found
        Sketch,      // sketch text, loaded into QKDraw1
        OldDiagram,  // a metafile of the earlier editor that could not be converted
    };

    // Key: the diagram's UniqueTransaction; 0 appends a new diagram, -1 opens no row. TreeView
    // may be null. A failed table operation shows its box and throws the silent database error.
    TForm_Diag32(QWidget *AOwner, const std::string &DatabaseName, const std::string &TableName, int Key,
                 QTreeWidget *TreeView);
    ~TForm_Diag32() override;

    // Components.
    db::TTable TblDiagram;
    TTableBlobSource DSDiagram{TblDiagram};
    TQKDraw *QKDraw1 = nullptr;
    QLabel *GS_Scale = nullptr;   // shown in CAD-to-scale mode
    QLabel *GS_Free = nullptr;    // shown in freehand mode
    QLabel *Label1 = nullptr;     // drawing hints; shown in CAD-to-scale mode
    QLabel *Label3 = nullptr;
    QCheckBox *CheckBox1 = nullptr;   // "Join"
    QWidget *FP1a = nullptr;          // hosts the point-nudging form
    QWidget *Panel_Tools = nullptr;   // hosts the tool palette
    QWidget *GS_QuickDraw = nullptr;  // the QuickSketch status panel, holding Label3
    QLabel *OrientLabel = nullptr;    // the compass heading; a click cycles it
    QLineEdit *EDescription = nullptr;  // the row's Description
    QPushButton *BtnTools = nullptr;  // hidden
    QPushButton *BtnSettings = nullptr;
    QPushButton *BtnNotes = nullptr;
    QPushButton *BtnOrient = nullptr;
    QPushButton *BtnCalc = nullptr;
    QPushButton *BtnSave = nullptr;
    QPushButton *BtnLoad = nullptr;
    QPushButton *BtnHelp = nullptr;
    TForm_QKDrawMode *Palette() const { return m_palette; }
    TForm_QKResize *ResizeForm() const { return m_resize; }
    // The help topic of "Diagram QJV", looked up when help is first asked for: the prints that
    // make this form hidden never need it.
    int HelpContext = 0;

    // Runs a dialog modally and returns its result; replaceable (tests answer it).
    std::function<int(QDialog &)> RunModal;
    int runModal(QDialog &dialog);

    // The editor buttons.
    void SettingsClick();
    void NotesClick();
    void OrientClick();
    void CalcClick();
    void SaveClick();
    void LoadClick();
    void HelpClick();
    // "No Clue", "North", "South", "East", "West" and round again; anything else to "No Clue".
    void CycleOrientation();
    // The description typed: into the row, and into the tree view's selected node.
    void DescriptionEdited(const std::string &Text);
    // CAD to scale and freehand in turn.
    void ToggleScaleMode();
    // Posts and re-opens the row for editing as the buttons need it; false after a failure,
    // which the guarded operation has shown.
    bool PostAndEdit(int PostIdent, int EditIdent);

    // The report form operations.
    void DeleteSelection();       // deletes the selected sketch objects (posts the sketch)
    bool StoreData();             // posts the sketch into the row; false
    void PrepareReport() {}
    // The blank diagram page (a dotted 50 by 50 grid and ruled notes under it) through
    // DiagramEditorActions().PrintBlank; sketches print unstretched from then on.
    void PrintForm();

    // GS_Free in freehand mode, GS_Scale and Label1 in CAD-to-scale mode. Switching to freehand
    // keeps the canvas size, grid step and grid flag for a later return, sets 960, 24 and the
    // grid on, and posts the sketch.
    void RefreshModeDisplay();
    // What showing the form does (also for a hidden instance).
    void FormShow();
    // Posts a pending change and closes the table; runs once. A failed post or close shows its
    // box and throws the silent database error.
    void FormClose();

    TDiagramContent Content() const { return m_content; }
    // The stored metafile of an old diagram that could not be converted; empty otherwise.
    const std::string &OldDiagram() const { return m_oldDiagram; }
    QTreeWidget *TreeView() const { return m_treeView; }

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void buildComponents();
    void newDiagram();
    void openDiagram(int Key);
    void bindSketch();
    // Marks the row in edit as a sketch, binds it and gives it the user's defaults.
    void startSketch();
    void applyUserDefaults();
    void editOrAbort(int Ident);
    void postOrAbort(int Ident);

    QTreeWidget *m_treeView = nullptr;
    TDiagramContent m_content = TDiagramContent::None;
    std::string m_oldDiagram;
    bool m_settingsSaved = false;
    int m_savedVirtualSize = 0;
    double m_savedUnitsPerDot = 0;
    bool m_savedShowGrid = false;
    bool m_closed = false;
    TForm_QKDrawMode *m_palette = nullptr;
    TForm_QKResize *m_resize = nullptr;

    void buildEditor(QLayout *layout);
    void embedEditorForms();
    void releaseEditorForms();
    void layOutPalette(bool Scale);
    void surfaceMouse(int Phase);
    void surfaceKey();
};

// The form's diagram in the square of side min(Width, Height) whose top-left corner is (Left,
// Top), in report inches: a sketch through StretchDrawSketch; an old diagram's metafile fitted
// into the square, or, when it cannot be read, the square's outline with a note that the
// diagram is from the earlier editor and cannot be shown; nothing without a diagram. The
// report's font, pen and brush are as before afterwards.
void StretchDrawDiagram(const TForm_Diag32 &Form, report::TBaseReport &Report, double Left, double Top, double Width,
                        double Height);

}  // namespace sketch
