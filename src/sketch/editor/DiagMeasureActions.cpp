/*
 * Installs the Notes and Calc actions. Notes binds the comment dialog to the diagram row. Calc
 * loads the roof type from the ini data (keyed by the row's UniqueTransaction), loads the row's
 * calc text and posts the row before showing the calculator. Afterwards it stores the roof type
 * and the edited text and posts again.
 */
#include "sketch/editor/DiagMeasureActions.h"

#include "sketch/Diag32.h"

#include "datastore/IniData.h"
#include "measure/MTArea.h"
#include "measure/MTCom1.h"
#include "platform/text/Cp1252.h"

#include <QComboBox>
#include <QPlainTextEdit>

namespace sketch {

namespace {

constexpr int kMsgPostDiagram = 2303;
constexpr int kMsgEditDiagram = 2304;

void notes(TForm_Diag32 &form)
{
    measure::TMTCom1 dialog(&form);
    dialog.DS_Diagram->SetDataSet(&form.TblDiagram);
    form.runModal(dialog);
}

void calc(TForm_Diag32 &form)
{
    db::TTable &row = form.TblDiagram;
    const std::string folder = row.DatabaseName();
    const std::string key = "DiagID-" + std::to_string(row.FieldByName("UniqueTransaction").AsInteger());
    measure::TForm_MTArea calculator(&form, folder);
    calculator.DS_2->SetDataSet(&row);
    calculator.CB_RoofType->setCurrentIndex(ReadIniDataInteger(folder, "RoofType2", key, 0));
    QString lines = text::toQString(row.FieldByName("calc").AsString());
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    calculator.Memo1->setPlainText(lines);
    // If the post fails, the calculator is not shown and neither the ini value nor the calc field
    // is written.
    if (!form.PostAndEdit(kMsgPostDiagram, kMsgEditDiagram))
        return;
    form.runModal(calculator);
    WriteIniDataInteger(folder, "RoofType2", key, calculator.CB_RoofType->currentIndex());
    QString out = calculator.Memo1->toPlainText();
    out.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    row.FieldByName("calc").SetAsString(text::fromQString(out));
    form.PostAndEdit(kMsgPostDiagram, kMsgEditDiagram);
}

}  // namespace

void InstallDiagramMeasureActions()
{
    TDiagramEditorActions &actions = DiagramEditorActions();
    actions.Notes = notes;
    actions.Calc = calc;
}

}  // namespace sketch
