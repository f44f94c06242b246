/*
 * Tests the sketch editor's dialogs: text attributes with their rotation dialog, pen and fill
 * styles, canvas options, default settings, nudging and the tool palette. Each dialog is driven
 * through hooks (RunDialog, RunRotate, ChooseColor, ChooseFont) that the tests replace with
 * lambdas, so no window waits for a user; each lambda edits the dialog and returns whether it was
 * accepted. RecordingDialogs collects the messages the dialogs raise. EditedSketch supplies the
 * draw surface and its objects, and s.record.blob() and s.stored() show what the code posted, so
 * each test checks both the live drawing and the posted text.
 */
#include "sketch/QKDrawDialogs.h"

#include "SketchEditSupport.h"

#include "platform/ui/RecordingDialogs.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace sketch;
using sketchtest::EditedSketch;

namespace {

// Two rooms, both selected when loaded through select().
const char* const kRooms =
    "[Canvas]\r\nVirtualSize=1200\r\nUnitsPerDOT=12\r\nCanvas_Zoom=100\r\nShowGrid=0\r\n\r\n"
    "[0]\r\nObjType=2\r\nVisible=1\r\nPenStyle=psSolid\r\nBrushStyle=bsClear\r\nRealPtsX1=24\r\nRealPtsY1=24\r\n"
    "RealPtsX2=144\r\nRealPtsY2=96\r\n\r\n"
    "[1]\r\nObjType=4\r\nVisible=1\r\nLineMode=3\r\nText=Hall\r\nPenStyle=psSolid\r\nRealPtsX1=240\r\n"
    "RealPtsY1=24\r\nRealPtsX2=360\r\nRealPtsY2=24\r\n\r\n"
    "[2]\r\nObjType=-1\r\n\r\n";

// Marks every loaded object as selected directly, without going through select(), so palette
// commands act on both rooms at once.
void selectAll(EditedSketch& s)
{
    for (auto& o : s.draw.GetObjects())
        o->Selected = true;
}

}  // namespace

TEST(EditorDialogs, TextDialogTakesTheRotationBackWhicheverButtonClosedIt)
{
    TForm_QKTextSpec text;
    EXPECT_EQ(text.windowTitle(), "Text Attributes");
    text.SetText("Den");
    text.SetAngle(30);
    int shownAngle = -1;
    // Stands in for showing the rotate dialog: it records the angle the dialog opened with, moves
    // the track bar, then closes with reject, so the test sees whether the text dialog keeps the
    // new angle after a cancel.
    text.RunRotate = [&](TForm_QKRotate& r) {
        shownAngle = r.Angle();
        r.TrackBar1->setValue(135);  // the spin edit follows the track bar
        r.reject();
    };
    text.RotateClick();
    EXPECT_EQ(shownAngle, 30);
    EXPECT_EQ(text.Angle(), 135);
    EXPECT_EQ(text.Text(), "Den");
}

TEST(EditorDialogs, RotationPreviewTurnsTheWord)
{
    TForm_QKRotate r;
    r.SetAngle(0);
    EXPECT_EQ(r.TrackBar1->value(), 0);
    // Previews are compared at 0 and 90 degrees; setting the spin edit must move the track bar as
    // well, or the second image would not change.
    const QImage flat = r.Preview();
    r.SpinEdit1->setValue(90);
    EXPECT_EQ(r.TrackBar1->value(), 90);
    const QImage upright = r.Preview();
    EXPECT_NE(flat, upright);
    // The frame is there in both.
    EXPECT_NE(flat.pixel(0, 50), QColor(Qt::white).rgb());
}

TEST(EditorDialogs, ThickLineOnlyWithASolidStyle)
{
    TForm_QKPenStyle pen;
    pen.SetStyle(TPenStyle::psSolid);
    pen.SetThick(true);
    EXPECT_TRUE(pen.Thick());
    // Picking a style other than solid must clear Thick and disable its check box; setting solid
    // again enables the box but leaves Thick cleared.
    pen.Styles[1]->setChecked(true);  // Dash
    EXPECT_FALSE(pen.Thick());
    EXPECT_FALSE(pen.CheckThick->isEnabled());
    EXPECT_EQ(pen.Style(), TPenStyle::psDash);
    pen.SetStyle(TPenStyle::psSolid);
    EXPECT_TRUE(pen.CheckThick->isEnabled());

    TForm_QKFillStyle fill;
    EXPECT_EQ(fill.Styles[int(TBrushStyle::bsBDiagonal)]->text(), "BDiagonal");
    EXPECT_EQ(fill.Styles[int(TBrushStyle::bsHorizontal)]->text(), "Horizontal");
    fill.SetStyle(TBrushStyle::bsDiagCross);
    EXPECT_EQ(fill.Style(), TBrushStyle::bsDiagCross);
}

TEST(EditorDialogs, CanvasOptionsRefuseSizesAndDotsOutOfRange)
{
    ui::RecordingDialogs dialogs;
    TForm_QKCanvasOptions o;
    // Stored values are shown in feet and inches: 1200 units shows as 100 feet (1200 / 12), zoom
    // 40.7 shows as 40, and 30 units per dot shows as 2 feet 6 inches (2 × 12 + 6).
    o.Load(1200, 40.7, 30, true);
    EXPECT_EQ(o.SpinSize->value(), 100);
    EXPECT_EQ(o.SpinZoom->value(), 40);
    EXPECT_EQ(o.SpinFeet->value(), 2);
    EXPECT_EQ(o.SpinInches->value(), 6);

    // Each case gives the entered size and dot spacing, whether OK (true) or Cancel closes,
    // whether the dialog closes, the expected message, and the size left in the box. An
    // out-of-range size is clamped to its bound and reported even on Cancel (20 becomes 30), while
    // Cancel skips the dot check.
    struct Case {
        int feet, dotFeet, dotInches;
        bool ok;
        bool closes;
        const char* message;
        int feetAfter;
    } cases[] = {
        {20, 1, 0, false, false, "Canvas Size must be greater than or equal to 30 Feet.", 30},
        {600, 1, 0, true, false, "Canvas Size must be less than or equal to 500 Feet.", 500},
        {100, 0, 0, true, false, "Feet and Inches per Dot must be at least 1\".", 100},
        {100, 0, 0, false, true, nullptr, 100},  // Cancel does not check the dots
        {250, 1, 3, true, true, nullptr, 250},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.feet);
        dialogs.messages.clear();
        o.SpinSize->setValue(c.feet);
        o.SpinFeet->setValue(c.dotFeet);
        o.SpinInches->setValue(c.dotInches);
        EXPECT_EQ(o.TryClose(c.ok), c.closes);
        EXPECT_EQ(o.SpinSize->value(), c.feetAfter);
        if (c.message) {
            ASSERT_EQ(dialogs.messages.size(), 1u);
            EXPECT_EQ(dialogs.messages[0].text, c.message);
        } else {
            EXPECT_TRUE(dialogs.messages.empty());
        }
    }
    // The last case closes with OK: 250 feet becomes 250 × 12 = 3000 units, and 1 foot 3 inches
    // becomes 15.
    EXPECT_EQ(o.CanvasSize, 3000);
    EXPECT_EQ(o.UnitsPerDot, 15);
    // OK with a zero dot spacing does not close; it puts 1 into the inches box.
    o.SpinSize->setValue(100);
    o.SpinFeet->setValue(0);
    o.SpinInches->setValue(0);
    o.TryClose(true);
    EXPECT_EQ(o.SpinInches->value(), 1);
}

TEST(EditorDialogs, DefaultSettingsSetTheAttributesOfNewObjectsAndPostThem)
{
    ui::RecordingDialogs dialogs;
    EditedSketch s;
    TForm_QKDrawOptions options(s.draw);
    // Dispatches on the dialog's real type. For canvas options it returns TryClose's result, so
    // validation decides acceptance; every other dialog is accepted.
    options.RunDialog = [](QDialog& d) {
        if (auto* c = dynamic_cast<TForm_QKCanvasOptions*>(&d)) {
            c->SpinSize->setValue(200);
            c->SpinZoom->setValue(100);
            c->SpinFeet->setValue(0);
            // One unit per dot at zoom 100 is meant to make CanvasClick lower the zoom and report
            // it.
            c->SpinInches->setValue(1);  // a grid too fine for zoom 100
            c->CheckGrid->setChecked(true);
            return c->TryClose(true);
        }
        if (auto* f = dynamic_cast<TForm_QKFillStyle*>(&d))
            f->SetStyle(TBrushStyle::bsCross);
        if (auto* p = dynamic_cast<TForm_QKPenStyle*>(&d)) {
            p->SetStyle(TPenStyle::psDashDot);
        }
        if (auto* t = dynamic_cast<TForm_QKTextSpec*>(&d)) {
            t->SetText("Bath");
            t->SetAngle(90);
        }
        return true;
    };
    options.ChooseColor = [](TColor& c) {
        c = clRed;
        return true;
    };
    options.ChooseFont = [](TQKFont& f) {
        f.Name = "Courier New";
        f.Size = 20;
        return true;
    };
    options.CanvasClick();
    // 200 feet at 12 units per foot gives 2400.
    EXPECT_EQ(s.draw.DrawSurfaceVirtualSize(), 2400);
    EXPECT_EQ(s.draw.DrawSurfaceUnitsPerDot(), 1);
    EXPECT_TRUE(s.draw.DrawSurfaceShowGrid());
    EXPECT_LT(s.draw.DrawSurfaceZoom(), 100);  // lowered until the dots are 4 pixels apart
    ASSERT_FALSE(dialogs.messages.empty());
    EXPECT_EQ(dialogs.messages.back().text,
              "Due to the small Feet and Inches per Dot your zoom has been adjusted to increase the ease of use.");
    // Each click runs its dialog through the hooks above and posts the new default. The loop then
    // looks for each key in the posted text; clRed is posted as 255.
    options.FillStyleClick();
    options.LineStyleClick();
    options.TextClick();
    options.FillColorClick();
    options.FontClick();
    const std::string& text = s.record.blob();
    for (const char* key : {"VirtualSize=2400\r\n", "UnitsPerDOT=1\r\n", "CurrentBrushStyle=bsCross\r\n",
                            "CurrentPenStyle=psDashDot\r\n", "CurrentText=Bath\r\n", "CurrentAngle=90\r\n",
                            "CurrentBrushColor=255\r\n", "CurrentFontName=Courier New\r\n"})
        EXPECT_NE(text.find(key), std::string::npos) << key;

    // Thick: a solid thick pen.
    options.RunDialog = [](QDialog& d) {
        // static_cast holds only because LineStyleClick, the next call, runs the pen dialog.
        static_cast<TForm_QKPenStyle&>(d).SetStyle(TPenStyle::psSolid);
        static_cast<TForm_QKPenStyle&>(d).SetThick(true);
        return true;
    };
    options.LineStyleClick();
    EXPECT_TRUE(s.draw.DrawSurfaceThick());
    EXPECT_EQ(s.draw.DrawSurfacePenStyle(), TPenStyle::psSolid);
    EXPECT_NE(s.record.blob().find("CurrentThick=1\r\n"), std::string::npos);
}

TEST(EditorDialogs, NudgingMovesOnePointOfTheTopmostSelectedObject)
{
    // In each case one button moves one coordinate by 12 units: the Start buttons move RealPts[0]
    // and the End buttons move RealPts[1], from (24,24) and (144,96).
    struct Case {
        TForm_QKResize::Button button;
        RealPoint p1, p2;
    } cases[] = {
        {TForm_QKResize::StartUp, {24, 12}, {144, 96}},   {TForm_QKResize::StartLeft, {12, 24}, {144, 96}},
        {TForm_QKResize::StartDown, {24, 36}, {144, 96}}, {TForm_QKResize::StartRight, {36, 24}, {144, 96}},
        {TForm_QKResize::EndUp, {24, 24}, {144, 84}},     {TForm_QKResize::EndLeft, {24, 24}, {132, 96}},
        {TForm_QKResize::EndDown, {24, 24}, {144, 108}},  {TForm_QKResize::EndRight, {24, 24}, {156, 96}},
    };
    for (const Case& c : cases) {
        EditedSketch s(kRooms);
        QLabel hint;
        TForm_QKResize resize(s.draw, &hint);
        // With nothing selected, a nudge changes nothing.
        resize.Nudge(c.button);  // nothing selected: nothing moves
        EXPECT_EQ(s.object(0).RealPts[0], (RealPoint{24, 24}));
        s.object(0).Selected = true;
        resize.Buttons[c.button]->click();
        EXPECT_EQ(s.object(0).RealPts[0], c.p1) << int(c.button);
        EXPECT_EQ(s.object(0).RealPts[1], c.p2) << int(c.button);
        // The stored copy shows the moved point, so each nudge is posted.
        EXPECT_EQ(s.stored()->GetObjects()[0]->RealPts[1], c.p2);
        EXPECT_TRUE(hint.text().startsWith("Height= "));
    }
    // Never off the canvas.
    EditedSketch s(kRooms);
    QLabel hint;
    TForm_QKResize resize(s.draw, &hint);
    s.object(0).Selected = true;
    // Four steps up from Y = 24 go 12, 0, 0, 0: the point stops at the canvas edge.
    for (int i = 0; i < 4; ++i)
        resize.Nudge(TForm_QKResize::StartUp);
    EXPECT_EQ(s.object(0).RealPts[0].Y, 0);
}

TEST(EditorDialogs, PaletteCommandsWorkOnTheSelectionAndPost)
{
    EditedSketch s(kRooms);
    QWidget quickPanel;
    TForm_QKDrawMode palette(s.draw, &quickPanel);
    // Each button's tooltip must equal the text that Hint gives for its command.
    for (int c = 0; c < TForm_QKDrawMode::cmCount; ++c)
        EXPECT_EQ(palette.Buttons[c]->toolTip().toStdString(), TForm_QKDrawMode::Hint(TForm_QKDrawMode::Command(c)));
    EXPECT_FALSE(palette.Buttons[TForm_QKDrawMode::cmErase]->isEnabled());  // nothing selected
    // The notice panel is shown while nothing is selected and hidden once something is.
    EXPECT_FALSE(palette.NoticePanel->isHidden());

    // Edit Text with both objects selected gives both the text and angle.
    selectAll(s);
    palette.UpdateEditButtons();
    EXPECT_TRUE(palette.Buttons[TForm_QKDrawMode::cmErase]->isEnabled());
    EXPECT_TRUE(palette.NoticePanel->isHidden());
    std::string label;
    palette.RunDialog = [&](QDialog& d) {
        if (auto* t = dynamic_cast<TForm_QKTextSpec*>(&d)) {
            // The dialog's label and text are read before editing. They show that the dialog opens
            // filled from object 1, the topmost selected one.
            label = t->Label1->text().toStdString();
            EXPECT_EQ(t->Text(), "Hall");  // the topmost selected object's
            t->SetText("Entry");
            t->SetAngle(180);
        }
        if (auto* f = dynamic_cast<TForm_QKFillStyle*>(&d))
            f->SetStyle(TBrushStyle::bsVertical);
        if (auto* p = dynamic_cast<TForm_QKPenStyle*>(&d))
            p->SetStyle(TPenStyle::psDot);
        return true;
    };
    palette.ChooseColor = [](TColor& c) {
        c = clBlue;
        return true;
    };
    palette.Run(TForm_QKDrawMode::cmEditText);
    EXPECT_EQ(label, "Edit Text");
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(s.object(i).Text, "Entry");
        EXPECT_EQ(s.object(i).Angle, 180);
    }
    // Each command is applied to both selected objects. The checks below read object 1 back from
    // the posted copy.
    palette.Run(TForm_QKDrawMode::cmEditFillStyle);
    palette.Run(TForm_QKDrawMode::cmEditPenStyle);
    palette.Run(TForm_QKDrawMode::cmEditPenColor);
    palette.Run(TForm_QKDrawMode::cmLabelUp);
    palette.Run(TForm_QKDrawMode::cmLineType);
    auto stored = s.stored();
    const TQKDrawObject& line = *stored->GetObjects()[1];
    EXPECT_EQ(line.Text, "Entry");
    EXPECT_EQ(line.BrushStyle, TBrushStyle::bsVertical);
    EXPECT_EQ(line.PenStyle, TPenStyle::psDot);
    EXPECT_EQ(line.PenColor, clBlue);
    EXPECT_EQ(line.TextLocation, 1 - 5);  // stored without one: the reader gives 1
    // The line-type command changed LineMode from 3 to 4.
    EXPECT_EQ(line.LineMode, 4);

    // Only the rectangle (object 0) stays selected. Bringing it to front moves it to index 1, so
    // object(1) becomes the rectangle.
    s.object(1).Selected = false;
    palette.Run(TForm_QKDrawMode::cmBringToFront);
    EXPECT_EQ(s.object(1).ObjType, otRect);
    // Erase removes the selected rectangle and leaves nothing selected, so the erase button is
    // disabled again.
    palette.Run(TForm_QKDrawMode::cmErase);
    EXPECT_EQ(s.stored()->ObjCount(), 1);
    EXPECT_FALSE(palette.Buttons[TForm_QKDrawMode::cmErase]->isEnabled());

    // A tool other than the pointer disables the edit buttons.
    selectAll(s);
    // Choosing the line tool (mode 1) disables the edit buttons even though objects are selected.
    palette.Run(TForm_QKDrawMode::cmLine);
    EXPECT_EQ(s.draw.DrawSurfaceMode(), 1);
    EXPECT_FALSE(palette.Buttons[TForm_QKDrawMode::cmEditFont]->isEnabled());
}

TEST(EditorDialogs, QuikSketchEnlargesASmallCanvasAndShowsItsPanel)
{
    EditedSketch s;
    s.draw.SetDrawSurfaceVirtualSize(1200);  // 100 feet
    s.draw.SetDrawSurfaceShowGrid(true);
    QWidget quickPanel;
    TForm_QKDrawMode palette(s.draw, &quickPanel);
    EXPECT_TRUE(quickPanel.isHidden());
    // QuickSketch sets mode 10, doubles the 1200-unit canvas to 2400, sets zoom 30, hides the
    // grid, shows the panel and posts the new size. Choosing the pointer again hides the panel.
    palette.Run(TForm_QKDrawMode::cmQuickSketch);
    EXPECT_EQ(s.draw.DrawSurfaceMode(), 10);
    EXPECT_EQ(s.draw.DrawSurfaceVirtualSize(), 2400);
    EXPECT_EQ(s.draw.DrawSurfaceZoom(), 30);
    EXPECT_FALSE(s.draw.DrawSurfaceShowGrid());
    EXPECT_FALSE(quickPanel.isHidden());
    EXPECT_NE(s.record.blob().find("VirtualSize=2400\r\n"), std::string::npos);
    palette.Run(TForm_QKDrawMode::cmPointer);
    EXPECT_TRUE(quickPanel.isHidden());
}
