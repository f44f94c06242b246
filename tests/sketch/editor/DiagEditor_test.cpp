/*
 * Drives the diagram editor form over the demo diagram row and checks what reaches the database.
 * Each test opens the form on row 1 of Diags.db and plays palette tools with mouse and key events,
 * or replaces RunModal and the library runner to script the dialogs. It then calls FormClose and
 * reads the row back through a fresh table. The fixture installs the measurement actions before
 * any form is built and clears the global editor actions afterwards, so no hook carries into the
 * next test.
 */
#include "sketch/Diag32.h"
#include "sketch/QKDrawDialogs.h"
#include "sketch/editor/DiagLibraryActions.h"
#include "sketch/editor/DiagMeasureActions.h"
#include "sketch/library/DiagLibraryForm.h"

#include "DemoDiagram.h"
#include "SketchEditSupport.h"

#include "datastore/IniData.h"
#include "measure/MTArea.h"
#include "measure/MTCom1.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <QTreeWidget>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QToolButton>

using namespace sketch;

namespace {

class DiagramEditor : public DemoDiagram {
protected:
    void SetUp() override
    {
        DemoDiagram::SetUp();
        diagrams.Close();  // the form opens the table itself
        // Installed before any form exists; the Notes and Calc test below opens its measurement
        // screens with these in place.
        InstallDiagramMeasureActions();
    }
    void TearDown() override
    {
        DiagramEditorActions() = {};
        DemoDiagram::TearDown();
    }
    // The form is sized and shown so that visibility checks such as isVisible and isVisibleTo
    // report real on-screen state.
    std::unique_ptr<TForm_Diag32> open()
    {
        auto form = std::make_unique<TForm_Diag32>(nullptr, claimFolder.string(), "Diags.db", 1, nullptr);
        form->resize(900, 700);
        form->show();
        return form;
    }
    // The stored sketch of the demo diagram.
    std::unique_ptr<TQKDrawSurface> storedSketch()
    {
        db::TTable t;
        storedRow(t);
        // Reads the saved blob from the row, not from the form, and loads it into a surface of its
        // own, so counts reflect only what was stored.
        const QByteArray blob = t.FieldByName("DiagramBlob").AsBytes();
        auto s = std::make_unique<TQKDrawSurface>();
        s->LoadFromText(std::string(blob.constData(), std::size_t(blob.size())));
        return s;
    }
    std::string storedField(const char *name)
    {
        db::TTable t;
        return storedRow(t).FieldByName(name).AsString();
    }
};

}  // namespace

TEST_F(DiagramEditor, EveryPaletteToolDrawsOnTheDemoDiagramAndTheRowKeepsIt)
{
    const int before = storedSketch()->ObjCount();
    auto form = open();
    TQKDraw &draw = *form->QKDraw1;
    ASSERT_NE(form->Palette(), nullptr);
    for (const auto &o : draw.GetObjects())
        EXPECT_TRUE(o->Visible);  // the demo plan shows on screen
    // Replaces the modal text dialog so the text tool finishes without waiting on a user.
    draw.RunTextDialog = [](TForm_QKTextSpec &d) {
        d.SetText("Porch");
        return true;
    };
    const TQKDrawSurface &s = draw.Surface();
    // Mouse events take pixels, while positions here are written in inches and converted by the
    // surface.
    auto px = [&](double inches) { return s.InchesToPixel(inches); };
    using C = TForm_QKDrawMode;
    const C::Command tools[] = {C::cmLine, C::cmThickLine, C::cmDotLine, C::cmAutoDim, C::cmLabelLine,
                                C::cmText, C::cmEllipse, C::cmRect};
    // Each tool drags from 48 to 240 inches across and 48 down, with y stepping by 96 so the
    // strokes never overlap: 48, 144, …, 720. Each drag must add exactly one object.
    double y = 48;
    for (C::Command tool : tools) {
        SCOPED_TRACE(C::Hint(tool));
        form->Palette()->Run(tool);
        const int count = draw.DrawSurfaceObjCount();
        draw.Editor().MouseDown(TMouseButton::mbLeft, 0, px(48), px(y));
        draw.Editor().MouseMove(ssLeft, px(240), px(y + 48));
        draw.Editor().MouseUp(TMouseButton::mbLeft, 0, px(240), px(y + 48));
        EXPECT_EQ(draw.DrawSurfaceObjCount(), count + 1);
        y += 96;
    }
    // The pointer selects, the edit buttons follow, Erase removes.
    form->Palette()->Run(C::cmPointer);
    EXPECT_FALSE(form->Palette()->Buttons[C::cmErase]->isEnabled());
    // After the loop y is 816, so this clicks at (144, 744), inside the rectangle drawn last
    // between y 720 and 768.
    draw.Editor().MouseDown(TMouseButton::mbLeft, 0, px(144), px(y - 96 + 24));
    draw.Editor().MouseUp(TMouseButton::mbLeft, 0, px(144), px(y - 96 + 24));
    EXPECT_TRUE(form->Palette()->Buttons[C::cmErase]->isEnabled());
    EXPECT_FALSE(form->Label1->text().isEmpty());  // the size of the selected room
    form->Palette()->Run(C::cmErase);
    // Zoom.
    form->Palette()->Run(C::cmZoom);
    const double zoom = draw.DrawSurfaceZoom();
    draw.Editor().MouseDown(TMouseButton::mbRight, 0, px(100), px(100));
    draw.Editor().MouseUp(TMouseButton::mbRight, 0, px(100), px(100));
    EXPECT_GT(draw.DrawSurfaceZoom(), zoom);
    // QuickSketch shows its panel and status.
    form->Palette()->Run(C::cmQuickSketch);
    EXPECT_EQ(draw.DrawSurfaceMode(), 10);
    EXPECT_GE(draw.DrawSurfaceVirtualSize(), 2400);
    draw.Editor().MouseMove(0, draw.Surface().InchesToPixel(24), draw.Surface().InchesToPixel(24));
    draw.Editor().MouseDown(TMouseButton::mbLeft, 0, draw.Surface().InchesToPixel(24), draw.Surface().InchesToPixel(24));
    draw.Editor().MouseUp(TMouseButton::mbLeft, 0, draw.Surface().InchesToPixel(24), draw.Surface().InchesToPixel(24));
    draw.KeyDown('9', 0);
    draw.KeyDown(VK_RIGHT, 0);
    EXPECT_EQ(form->Label3->text().toStdString(), draw.GetStatusText());
    EXPECT_TRUE(form->GS_QuickDraw->isVisibleTo(form.get()));

    form->FormClose();
    // Eight objects were drawn and the selected one erased; the QuickSketch steps left one more.
    EXPECT_EQ(storedSketch()->ObjCount(), before + int(std::size(tools)) - 1 + 1);
}

TEST_F(DiagramEditor, NotesAndCalcOpenTheMeasurementScreensOverTheRow)
{
    auto form = open();
    std::vector<std::string> titles;
    bool sketchHidden = false;
    // Records each dialog's title and whether the sketch was hidden while the dialog was up, then
    // accepts. For the area calculator it also sets roof type index 2 and a three-line memo.
    form->RunModal = [&](QDialog &d) {
        titles.push_back(d.windowTitle().toStdString());
        sketchHidden = !form->QKDraw1->isVisible();
        if (auto *calc = dynamic_cast<measure::TForm_MTArea *>(&d)) {
            // The memo starts empty exactly when the row's calc field is empty.
            EXPECT_EQ(calc->Memo1->toPlainText().isEmpty(), storedField("calc").empty());
            calc->CB_RoofType->setCurrentIndex(2);
            calc->Memo1->setPlainText("Rectangle\n10 x 20\n200.00");
        }
        return int(QDialog::Accepted);
    };
    form->BtnNotes->click();
    ASSERT_EQ(titles.size(), 1u);
    EXPECT_EQ(titles[0], "Comments for Diagram");
    EXPECT_TRUE(sketchHidden);
    EXPECT_TRUE(form->QKDraw1->isVisible());

    form->BtnCalc->click();
    ASSERT_EQ(titles.size(), 2u);
    EXPECT_EQ(titles[1], "Area Calculator");
    // The memo's line feeds are stored as CR LF pairs.
    EXPECT_EQ(storedField("calc"), "Rectangle\r\n10 x 20\r\n200.00");
    // The roof type is read back from the claim folder's ini data rather than from the row.
    EXPECT_EQ(ReadIniDataInteger(claimFolder.string(), "RoofType2", "DiagID-1", 0), 2);
    form->FormClose();
}

TEST_F(DiagramEditor, OrientationCyclesAndModeToggles)
{
    auto form = open();
    db::TField &orientation = form->TblDiagram.FieldByName("Orientation");
    // Known headings advance one step and wrap from West to No Clue. Anything else, including
    // lower-case "north" and an empty value, falls back to No Clue.
    const std::pair<const char *, const char *> cycle[] = {
        {"No Clue", "North"}, {"North", "South"}, {"South", "East"}, {"East", "West"}, {"West", "No Clue"},
        {"north", "No Clue"}, {"", "No Clue"}};
    for (const auto &[from, to] : cycle) {
        orientation.SetAsString(from);
        form->CycleOrientation();
        EXPECT_EQ(orientation.AsString(), to) << from;
    }

    const bool scale = form->QKDraw1->ScaleMode();
    const int size = form->QKDraw1->DrawSurfaceVirtualSize();
    form->ToggleScaleMode();
    EXPECT_NE(form->QKDraw1->ScaleMode(), scale);
    // Only a form that starts in scale mode exercises the freehand branch; otherwise the toggle's
    // effect on the canvas goes unchecked.
    if (scale) {
        // Freehand: the fixed canvas, no auto-dimension tool; back to scale restores the canvas.
        EXPECT_EQ(form->QKDraw1->DrawSurfaceVirtualSize(), 960);
        EXPECT_FALSE(form->Palette()->Buttons[TForm_QKDrawMode::cmAutoDim]->isVisibleTo(form->Palette()));
        form->ToggleScaleMode();
        EXPECT_EQ(form->QKDraw1->DrawSurfaceVirtualSize(), size);
        EXPECT_TRUE(form->Palette()->Buttons[TForm_QKDrawMode::cmAutoDim]->isVisibleTo(form->Palette()));
    }

    // Settings: the canvas options only to scale.
    bool canvasEnabled = false;
    // Only records whether the canvas button is enabled, then rejects the dialog.
    form->RunModal = [&](QDialog &d) {
        if (auto *o = dynamic_cast<TForm_QKDrawOptions *>(&d))
            canvasEnabled = o->CanvasBtn->isEnabled();
        return int(QDialog::Rejected);
    };
    form->BtnSettings->click();
    EXPECT_EQ(canvasEnabled, form->QKDraw1->ScaleMode());
    form->FormClose();
    // The last cycle case left No Clue, and that is the value FormClose saves.
    EXPECT_EQ(storedField("Orientation"), "No Clue");
}

TEST_F(DiagramEditor, CompassHeadingWritesTheOrientation)
{
    auto form = open();
    form->RunModal = [](QDialog &d) {
        auto &orient = dynamic_cast<TForm_MTOrient &>(d);
        EXPECT_EQ(orient.windowTitle(), "Compass Heading");
        orient.ListBox1->setCurrentRow(3);  // East
        return int(QDialog::Accepted);
    };
    form->BtnOrient->click();
    EXPECT_EQ(form->OrientLabel->text(), "East");
    form->FormClose();
    EXPECT_EQ(storedField("Orientation"), "East");
}

TEST_F(DiagramEditor, TheDescriptionGoesIntoTheRowAndTheTree)
{
    QTreeWidget tree;
    auto *node = new QTreeWidgetItem(&tree, QStringList{"old"});
    tree.setCurrentItem(node);
    // The current tree node is handed to the form, which renames it as the description is typed.
    TForm_Diag32 form(nullptr, claimFolder.string(), "Diags.db", 1, &tree);
    form.show();
    // Selecting everything first makes the typed text replace the old description instead of
    // adding to it.
    form.EDescription->selectAll();
    QTest::keyClicks(form.EDescription, "Kitchen plan");
    EXPECT_EQ(node->text(0), "Kitchen plan");
    form.FormClose();
    EXPECT_EQ(storedField("Description"), "Kitchen plan");
}

TEST_F(DiagramEditor, SaveAndLoadGoThroughTheTemplateLibrary)
{
    // Only this test installs the library actions.
    InstallDiagramLibraryActions();
    auto form = open();
    const QByteArray sketch = form->TblDiagram.FieldByName("DiagramBlob").AsBytes();
    ASSERT_FALSE(sketch.isEmpty());

    // Save into the first category under a name of the user's.
    SetDiagLibraryRunner([](TDiagLibraryForm &library) {
        library.FormShow();
        library.CategoryList()->setCurrentRow(0);
        library.lbCatBoxClick();
        library.NameEdit()->setText(QStringLiteral("Harmon kitchen"));
        library.btnDiagItemsSaveClick();
        return library.result();
    });
    form->BtnSave->click();

    // Another template loaded over the row, then the saved one back.
    form->TblDiagram.FieldByName("DiagramBlob").SetAsBytes("");
    form->PostAndEdit(2303, 2304);
    SetDiagLibraryRunner([](TDiagLibraryForm &library) {
        library.FormShow();
        // Selects each grid row whose first column holds the saved name; the last match stays
        // current for Load.
        for (int row = 0; row < library.DiagramGrid()->rowCount(); ++row) {
            const QTableWidgetItem *item = library.DiagramGrid()->item(row, 0);
            if (item && item->text() == QStringLiteral("Harmon kitchen")) {
                library.DiagramGrid()->setCurrentCell(row, 0);
                library.sgDiagramsClick();
            }
        }
        library.btnDiagItemsLoadClick();
        return library.result();
    });
    form->BtnLoad->click();
    // Clears the runner so no later code reaches this script.
    SetDiagLibraryRunner({});
    EXPECT_EQ(QByteArray::fromStdString(storedField("DiagramBlob")), sketch);
    EXPECT_GT(form->QKDraw1->DrawSurfaceObjCount(), 0);
    form->FormClose();
}
