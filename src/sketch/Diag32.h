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
// The form's editing buttons, the options dialogs and the blank diagram page are not part of
// this form yet. UI thread only.
#pragma once

#include "sketch/QKDraw.h"
#include "sketch/QKDrawTableSource.h"

#include "platform/db/Table.h"

#include <QWidget>
#include <string>

class QCheckBox;
class QLabel;
class QTreeWidget;

namespace report {
class TBaseReport;
}

namespace sketch {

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

    // The report form operations.
    void DeleteSelection();       // deletes the selected sketch objects (posts the sketch)
    bool StoreData();             // posts the sketch into the row; false
    void PrepareReport() {}
    void PrintForm() {}           // the blank diagram page is not built yet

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
};

// The form's diagram in the square of side min(Width, Height) whose top-left corner is (Left,
// Top), in report inches: a sketch through StretchDrawSketch; an old diagram's metafile fitted
// into the square, or, when it cannot be read, the square's outline with a note that the
// diagram is from the earlier editor and cannot be shown; nothing without a diagram. The
// report's font, pen and brush are as before afterwards.
void StretchDrawDiagram(const TForm_Diag32 &Form, report::TBaseReport &Report, double Left, double Top, double Width,
                        double Height);

}  // namespace sketch
