#include "sketch/editor/DiagLibraryActions.h"

#include "sketch/Diag32.h"
#include "sketch/QKDraw.h"
#include "sketch/library/DiagLibraryForm.h"

#include "platform/db/Table.h"

namespace sketch {

namespace {

constexpr int kMsgPostDiagram = 2303;
constexpr int kMsgEditDiagram = 2304;

// The form has posted the sketch and holds the row in edit state.
void save(TForm_Diag32 &form)
{
    db::TTable &row = form.TblDiagram;
    TDiagLibSketch sketch{row.FieldByName("DiagramBlob").AsBytes(), row.FieldByName("calc").AsBytes()};
    SaveSketchToLibrary(&form, row.FieldByName("Description").AsString(), sketch);
}

// The chosen template replaces the row's sketch and calculations, and is shown at once.
void load(TForm_Diag32 &form)
{
    const std::optional<TDiagLibSketch> chosen = LoadSketchFromLibrary(&form);
    if (!chosen)
        return;
    db::TTable &row = form.TblDiagram;
    row.FieldByName("DiagramBlob").SetAsBytes(chosen->DiagramBlob);
    row.FieldByName("calc").SetAsBytes(chosen->Calc);
    form.QKDraw1->DataChange();
    form.PostAndEdit(kMsgPostDiagram, kMsgEditDiagram);
}

}  // namespace

void InstallDiagramLibraryActions()
{
    TDiagramEditorActions &actions = DiagramEditorActions();
    actions.Save = save;
    actions.Load = load;
}

}  // namespace sketch
