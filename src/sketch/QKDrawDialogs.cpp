/*
 * Qt dialogs and tool widgets that edit a drawing's default settings and its selected object, all
 * working through a TQKDraw reference. Small helpers run a modal dialog, a colour picker or a font
 * picker, either through an injected std::function or through the stock Qt dialog.
 * TForm_QKDrawOptions and TForm_QKDrawMode create the text, rotate, pen, fill and canvas dialogs
 * on the stack, load them from the drawing or the selected object, and write values back only when
 * the dialog is accepted. TForm_QKResize moves the selected object's two points one grid step at a
 * time. TForm_MTOrient writes a compass heading into the table's "Orientation" field.
 */
#include "sketch/QKDrawDialogs.h"

#include "platform/db/Table.h"
#include "platform/text/Cp1252.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guard.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QFontDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

namespace sketch {

namespace {

// The two buttons are parented to the dialog, but the returned row layout has no parent until the
// caller adds it to a layout. OK is the default button, so Enter accepts the dialog.
QHBoxLayout* okCancel(QDialog* dialog, QPushButton*& ok, QPushButton*& cancel)
{
    auto* row = new QHBoxLayout;
    ok = new QPushButton(QStringLiteral("OK"), dialog);
    cancel = new QPushButton(QStringLiteral("Cancel"), dialog);
    ok->setDefault(true);
    QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    row->addStretch();
    row->addWidget(ok);
    row->addWidget(cancel);
    return row;
}

// When a runner is injected it replaces exec(), and its return value counts as accepted or
// rejected.
bool runModal(const std::function<bool(QDialog&)>& runner, QDialog& dialog)
{
    return runner ? runner(dialog) : dialog.exec() == QDialog::Accepted;
}

// An injected chooser replaces QColorDialog. Cancelling the Qt dialog gives an invalid colour, so
// the function returns false and leaves color unchanged.
bool chooseColor(const std::function<bool(TColor&)>& chooser, TColor& color)
{
    if (chooser)
        return chooser(color);
    const QColor picked = QColorDialog::getColor(toQColor(color));
    if (!picked.isValid())
        return false;
    // TColor packs red into the low byte, green into the next and blue into the third. For
    // example, RGB (255, 128, 0) becomes 0x0080FF.
    color = TColor(picked.red() | (picked.green() << 8) | (picked.blue() << 16));
    return true;
}

// The style bit flags are mapped onto QFont attributes and back again. Name and size are converted
// in the same round trip.
bool chooseFont(const std::function<bool(TQKFont&)>& chooser, TQKFont& font)
{
    if (chooser)
        return chooser(font);
    QFont initial(text::toQString(font.Name), font.Size);
    initial.setBold(font.Style & fsBold);
    initial.setItalic(font.Style & fsItalic);
    initial.setUnderline(font.Style & fsUnderline);
    initial.setStrikeOut(font.Style & fsStrikeOut);
    bool ok = false;
    const QFont picked = QFontDialog::getFont(&ok, initial);
    if (!ok)
        return false;
    font.Name = text::fromQString(picked.family());
    // QFont::pointSize() returns -1 for a font whose size was set in pixels, so the size is
    // clamped to at least 1.
    font.Size = std::max(1, picked.pointSize());
    // Style is rebuilt from only these four flags, so any other bits the font had are dropped.
    font.Style = (picked.bold() ? fsBold : 0u) | (picked.italic() ? fsItalic : 0u)
        | (picked.underline() ? fsUnderline : 0u) | (picked.strikeOut() ? fsStrikeOut : 0u);
    return true;
}

}  // namespace

// --- text ---

TForm_QKTextSpec::TForm_QKTextSpec(QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Text Attributes"));
    auto* layout = new QVBoxLayout(this);
    Label1 = new QLabel(QStringLiteral("Enter Text:"), this);
    Edit1 = new QLineEdit(this);
    RotateButton = new QPushButton(QStringLiteral("Rotate"), this);
    layout->addWidget(Label1);
    layout->addWidget(Edit1);
    layout->addWidget(RotateButton);
    layout->addLayout(okCancel(this, OKBtn, CancelBtn));
    // The handler is wrapped in ui::guard, like the other signal handlers in this file.
    connect(RotateButton, &QPushButton::clicked, this, ui::guard([this] { RotateClick(); }));
}

std::string TForm_QKTextSpec::Text() const { return text::fromQString(Edit1->text()); }

void TForm_QKTextSpec::SetText(const std::string& value) { Edit1->setText(text::toQString(value)); }

// Opens a child rotate dialog seeded with the current m_angle. When RunRotate is set it runs the
// dialog instead of exec(), and its return value is not used. The angle is read back after either
// path.
void TForm_QKTextSpec::RotateClick()
{
    TForm_QKRotate rotate(this);
    rotate.SetAngle(m_angle);
    if (RunRotate)
        RunRotate(rotate);
    else
        rotate.exec();
    m_angle = rotate.Angle();
}

// Focus moves to the text field each time the dialog is shown, not only the first time.
void TForm_QKTextSpec::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    Edit1->setFocus();
}

// --- rotation ---

TForm_QKRotate::TForm_QKRotate(QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Rotate Angle"));
    auto* layout = new QVBoxLayout(this);
    // The slider and the spin box share the range 0..360, so the value from one always fits the
    // other.
    TrackBar1 = new QSlider(Qt::Horizontal, this);
    TrackBar1->setRange(0, 360);
    TrackBar1->setTickInterval(15);
    TrackBar1->setTickPosition(QSlider::TicksBelow);
    SpinEdit1 = new QSpinBox(this);
    SpinEdit1->setRange(0, 360);
    Image1 = new QLabel(this);
    Image1->setFixedSize(100, 100);
    layout->addWidget(TrackBar1);
    layout->addWidget(SpinEdit1);
    layout->addWidget(Image1);
    QPushButton *ok = nullptr, *cancel = nullptr;
    layout->addLayout(okCancel(this, ok, cancel));
    // The slider drives the spin box, and the spin box drives the slider and the preview. QSlider
    // and QSpinBox only emit valueChanged when the value actually changes, so the two-way link
    // stops after one round.
    connect(TrackBar1, &QSlider::valueChanged, SpinEdit1, &QSpinBox::setValue);
    connect(SpinEdit1, &QSpinBox::valueChanged, this, ui::guard([this](int v) {
        TrackBar1->setValue(v);
        redraw();
    }));
    // Draws the first preview for angle 0, before any value changes.
    redraw();
}

int TForm_QKRotate::Angle() const { return SpinEdit1->value(); }

void TForm_QKRotate::SetAngle(int angle) { SpinEdit1->setValue(angle); }

// Renders a 100x100 preview with the word "Text" drawn at the centre. The angle is multiplied by
// 10 before it goes into FontEscapement, so 45 degrees becomes 450.
QImage TForm_QKRotate::Preview() const
{
    QImage image(100, 100, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    SketchCanvas canvas(painter);
    canvas.Brush = {clWhite, TBrushStyle::bsSolid};
    canvas.Rectangle(0, 0, 100, 100);
    canvas.FontEscapement = Angle() * 10;
    canvas.TextOut(50, 50, "Text");
    return image;
}

void TForm_QKRotate::redraw() { Image1->setPixmap(QPixmap::fromImage(Preview())); }

// --- line style ---

TForm_QKPenStyle::TForm_QKPenStyle(QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Line Style"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Line Style:"), this));
    // The button index is cast straight to TPenStyle in Style(), so this name order must match the
    // enum values.
    const char* names[] = {"Solid", "Dash", "Dot", "Dash Dot", "Dash Dot Dot", "Clear"};
    for (int i = 0; i < 6; ++i) {
        Styles[i] = new QRadioButton(QString::fromLatin1(names[i]), this);
        layout->addWidget(Styles[i]);
        // toggled fires both for the button being unchecked and for the one being checked. The
        // handler only reads the current state of the Solid button, so it gives the same result
        // either way.
        connect(Styles[i], &QRadioButton::toggled, this, ui::guard([this] {
            // A thick line is always solid.
            const bool solid = Styles[0]->isChecked();
            if (!solid)
                CheckThick->setChecked(false);
            CheckThick->setEnabled(solid);
        }));
    }
    CheckThick = new QCheckBox(QStringLiteral("Thick line"), this);
    layout->addWidget(CheckThick);
    QPushButton *ok = nullptr, *cancel = nullptr;
    layout->addLayout(okCancel(this, ok, cancel));
    Styles[0]->setChecked(true);
}

// The index of the checked button is the style value. If no button is checked, the result is
// Solid.
TPenStyle TForm_QKPenStyle::Style() const
{
    for (int i = 0; i < 6; ++i) {
        if (Styles[i]->isChecked())
            return TPenStyle(i);
    }
    return TPenStyle::psSolid;
}

// A value outside 0..5 selects Solid.
void TForm_QKPenStyle::SetStyle(TPenStyle style)
{
    const int i = int(style);
    Styles[i >= 0 && i < 6 ? i : 0]->setChecked(true);
}

bool TForm_QKPenStyle::Thick() const { return CheckThick->isChecked(); }

// Thick can only be set while Solid is checked, so callers must call SetStyle before SetThick.
void TForm_QKPenStyle::SetThick(bool thick) { CheckThick->setChecked(thick && CheckThick->isEnabled()); }

// --- fill style ---

TForm_QKFillStyle::TForm_QKFillStyle(QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Fill Style"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Fill Style:"), this));
    // Shown in this order; each button stands for its brush style.
    const std::pair<TBrushStyle, const char*> items[] = {
        {TBrushStyle::bsSolid, "Solid"},         {TBrushStyle::bsClear, "Clear"},
        {TBrushStyle::bsBDiagonal, "BDiagonal"}, {TBrushStyle::bsFDiagonal, "FDiagonal"},
        {TBrushStyle::bsCross, "Cross"},         {TBrushStyle::bsDiagCross, "DiagCross"},
        {TBrushStyle::bsHorizontal, "Horizontal"}, {TBrushStyle::bsVertical, "Vertical"}};
    // Each button is stored at the index equal to its style's integer value, so the array order
    // differs from the display order. Every slot from 0 to 7 is filled only if the eight styles
    // listed cover the values 0..7.
    for (const auto& [style, name] : items) {
        Styles[int(style)] = new QRadioButton(QString::fromLatin1(name), this);
        layout->addWidget(Styles[int(style)]);
    }
    QPushButton *ok = nullptr, *cancel = nullptr;
    layout->addLayout(okCancel(this, ok, cancel));
    // Checks the button whose style has the integer value 0, whichever of the listed styles that
    // is.
    Styles[0]->setChecked(true);
}

// Casts the slot index back to TBrushStyle. If nothing is checked, the result is bsSolid.
TBrushStyle TForm_QKFillStyle::Style() const
{
    for (int i = 0; i < 8; ++i) {
        if (Styles[i]->isChecked())
            return TBrushStyle(i);
    }
    return TBrushStyle::bsSolid;
}

void TForm_QKFillStyle::SetStyle(TBrushStyle style)
{
    const int i = int(style);
    Styles[i >= 0 && i < 8 ? i : 0]->setChecked(true);
}

// --- canvas options ---

TForm_QKCanvasOptions::TForm_QKCanvasOptions(QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Canvas Options"));
    auto* grid = new QGridLayout(this);
    auto spin = [this](int lo, int hi, int step) {
        auto* s = new QSpinBox(this);
        s->setRange(lo, hi);
        s->setSingleStep(step);
        return s;
    };
    // The size takes any typed value; the close checks its range with a message.
    SpinSize = spin(0, 100000, 10);
    // Zoom ranges from 10 to 500 in steps of 10.
    SpinZoom = spin(10, 500, 10);
    // The length per dot is split into feet and inches. Inches stay within 0..11, so the total in
    // inches is feet*12 + inches.
    SpinFeet = spin(0, 1200, 1);
    SpinInches = spin(0, 11, 1);
    CheckGrid = new QCheckBox(QStringLiteral("Show Grid"), this);
    grid->addWidget(new QLabel(QStringLiteral("Canvas Size in Feet"), this), 0, 0);
    grid->addWidget(SpinSize, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Zoom"), this), 1, 0);
    grid->addWidget(SpinZoom, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Feet & Inches per Dot"), this), 2, 0);
    grid->addWidget(SpinFeet, 2, 1);
    grid->addWidget(SpinInches, 2, 2);
    grid->addWidget(CheckGrid, 3, 0);
    grid->addWidget(new QLabel(QStringLiteral("Grid spacing less than 6\"s will display a  6\" grid."), this), 4, 0,
                    1, 3);
    QPushButton *ok = nullptr, *cancel = nullptr;
    grid->addLayout(okCancel(this, ok, cancel), 5, 0, 1, 3);
}

// VirtualSize and PerDot are in inches and are shown as whole feet and feet plus inches. For
// example, size 3010 shows as 250 feet, and PerDot 30.7 truncates to 30, shown as 2 feet 6 inches.
void TForm_QKCanvasOptions::Load(int VirtualSize, double ZoomValue, double PerDot, bool Grid)
{
    SpinSize->setValue(VirtualSize / 12);
    SpinZoom->setValue(int(std::trunc(ZoomValue)));
    const int perDot = int(std::trunc(PerDot));
    SpinFeet->setValue(perDot / 12);
    SpinInches->setValue(perDot % 12);
    CheckGrid->setChecked(Grid);
}

// Returns whether the dialog may close. The size bounds are checked for Cancel as well as OK, so
// an out-of-range size keeps the dialog open either way. The size is then reset to the nearest
// bound, 500 or 30, and the user must close again.
bool TForm_QKCanvasOptions::TryClose(bool Ok)
{
    if (SpinSize->value() > 500) {
        ui::showInformation("Canvas Size must be less than or equal to 500 Feet.");
        SpinSize->setValue(500);
        return false;
    }
    if (SpinSize->value() < 30) {
        ui::showInformation("Canvas Size must be greater than or equal to 30 Feet.");
        SpinSize->setValue(30);
        return false;
    }
    // On Cancel the result fields are left untouched.
    if (!Ok)
        return true;
    // Converts feet back to inches, so 250 feet gives 3000.
    CanvasSize = SpinSize->value() * 12;
    Zoom = SpinZoom->value();
    UnitsPerDot = SpinFeet->value() * 12 + SpinInches->value();
    ShowGrid = CheckGrid->isChecked();
    // A zero length per dot is rejected after the other fields have already been written. The
    // inches box is set to 1 so the next OK passes.
    if (UnitsPerDot == 0) {
        ui::showInformation("Feet and Inches per Dot must be at least 1\".");
        UnitsPerDot = 1;
        SpinInches->setValue(1);
        return false;
    }
    return true;
}

// Overrides done() so that both accept and reject pass through TryClose. QDialog::done is reached
// only when TryClose allowed the close.
void TForm_QKCanvasOptions::done(int result)
{
    bool close = false;
    ui::guarded([&] { close = TryClose(result == QDialog::Accepted); });
    if (close)
        QDialog::done(result);
}

// --- default settings ---

TForm_QKDrawOptions::TForm_QKDrawOptions(TQKDraw& Draw, QWidget* parent)
    : QDialog(parent), m_draw(Draw)
{
    setWindowTitle(QStringLiteral("Default Settings"));
    auto* row = new QHBoxLayout(this);
    // The lambda captures row by reference and is only called inside this constructor. handler is
    // a pointer to a member function that is invoked on this when the button is clicked.
    auto button = [&](const char* caption, void (TForm_QKDrawOptions::*handler)()) {
        auto* b = new QPushButton(QString::fromLatin1(caption), this);
        row->addWidget(b);
        connect(b, &QPushButton::clicked, this, [this, handler] { ui::guarded([&] { (this->*handler)(); }); });
        return b;
    };
    CanvasBtn = button("Canvas", &TForm_QKDrawOptions::CanvasClick);
    TextBtn = button("Text", &TForm_QKDrawOptions::TextClick);
    FontBtn = button("Font", &TForm_QKDrawOptions::FontClick);
    FillColorBtn = button("Fill Color", &TForm_QKDrawOptions::FillColorClick);
    FillStyleBtn = button("Fill Style", &TForm_QKDrawOptions::FillStyleClick);
    LineColorBtn = button("Line Color", &TForm_QKDrawOptions::LineColorClick);
    LineStyleBtn = button("Line Style", &TForm_QKDrawOptions::LineStyleClick);
    DoneBtn = new QPushButton(QStringLiteral("Done"), this);
    row->addWidget(DoneBtn);
    connect(DoneBtn, &QPushButton::clicked, this, &QDialog::accept);
}

// All four canvas values are written back before PostEdit. After that, FitGridDots may adjust the
// zoom, and the user is told if it did.
void TForm_QKDrawOptions::CanvasClick()
{
    TForm_QKCanvasOptions options(this);
    options.Load(m_draw.DrawSurfaceVirtualSize(), m_draw.DrawSurfaceZoom(), m_draw.DrawSurfaceUnitsPerDot(),
                 m_draw.DrawSurfaceShowGrid());
    // Canceling leaves the drawing unchanged.
    if (!runModal(RunDialog, options))
        return;
    m_draw.SetDrawSurfaceVirtualSize(options.CanvasSize);
    m_draw.SetDrawSurfaceZoom(options.Zoom);
    m_draw.SetDrawSurfaceUnitsPerDot(options.UnitsPerDot);
    m_draw.SetDrawSurfaceShowGrid(options.ShowGrid);
    m_draw.PostEdit();
    if (m_draw.FitGridDots())
        ui::showInformation(
            "Due to the small Feet and Inches per Dot your zoom has been adjusted to increase the ease of use.");
}

void TForm_QKDrawOptions::TextClick()
{
    TForm_QKTextSpec dialog(this);
    dialog.SetText(m_draw.DrawSurfaceText());
    dialog.SetAngle(m_draw.DrawSurfaceAngle());
    // On accept, the angle is stored before the text.
    if (!runModal(RunDialog, dialog))
        return;
    m_draw.SetDrawSurfaceAngle(dialog.Angle());
    m_draw.SetDrawSurfaceText(dialog.Text());
}

// The font and colour handlers edit a copy and write it back only when the chooser reports
// success.
void TForm_QKDrawOptions::FontClick()
{
    TQKFont font = m_draw.DrawSurfaceFont();
    if (chooseFont(ChooseFont, font))
        m_draw.SetDrawSurfaceFont(font);
}

void TForm_QKDrawOptions::FillColorClick()
{
    TColor color = m_draw.DrawSurfaceBrushColor();
    if (chooseColor(ChooseColor, color))
        m_draw.SetDrawSurfaceBrushColor(color);
}

void TForm_QKDrawOptions::FillStyleClick()
{
    TForm_QKFillStyle dialog(this);
    dialog.SetStyle(m_draw.DrawSurfaceBrushStyle());
    if (runModal(RunDialog, dialog))
        m_draw.SetDrawSurfaceBrushStyle(dialog.Style());
}

void TForm_QKDrawOptions::LineColorClick()
{
    TColor color = m_draw.DrawSurfacePenColor();
    if (chooseColor(ChooseColor, color))
        m_draw.SetDrawSurfacePenColor(color);
}

void TForm_QKDrawOptions::LineStyleClick()
{
    TForm_QKPenStyle dialog(this);
    dialog.SetStyle(m_draw.DrawSurfacePenStyle());
    dialog.SetThick(m_draw.DrawSurfaceThick());
    if (!runModal(RunDialog, dialog))
        return;
    // A thick line is stored as Solid whatever style button was left checked, which matches the
    // rule in the pen dialog.
    if (dialog.Thick()) {
        m_draw.SetDrawSurfaceThick(true);
        m_draw.SetDrawSurfacePenStyle(TPenStyle::psSolid);
    } else {
        m_draw.SetDrawSurfaceThick(false);
        m_draw.SetDrawSurfacePenStyle(dialog.Style());
    }
}

// --- point nudging ---

TForm_QKResize::TForm_QKResize(TQKDraw& Draw, QLabel* HintLabel, QWidget* parent)
    : QWidget(parent), m_draw(Draw), m_hint(HintLabel)
{
    setToolTip(QStringLiteral("Resize Object"));
    auto* grid = new QGridLayout(this);
    auto* startLabel = new QLabel(QStringLiteral("Move &Start /"), this);
    auto* endLabel = new QLabel(QStringLiteral("&End Points"), this);
    grid->addWidget(startLabel, 0, 0, 1, 3);
    grid->addWidget(endLabel, 0, 3, 1, 3);
    // Entries 0..3 are up, left, down and right, placed as a cross in a 3x3 cell block. Buttons
    // 4..7 reuse the same entries shifted three columns right. For example, i = 5 is a left arrow
    // at row 2, column 3.
    const Qt::ArrowType arrows[] = {Qt::UpArrow, Qt::LeftArrow, Qt::DownArrow, Qt::RightArrow};
    const int rows[] = {1, 2, 3, 2};
    const int cols[] = {1, 0, 1, 2};
    for (int i = 0; i < 8; ++i) {
        auto* b = new QToolButton(this);
        b->setArrowType(arrows[i % 4]);
        b->setText(i < 4 ? QStringLiteral("S") : QStringLiteral("E"));
        grid->addWidget(b, rows[i % 4], cols[i % 4] + (i < 4 ? 0 : 3));
        // Button(i) casts the loop index to the enum, so the enum order must match the arrow order
        // used here, with start points first and end points second.
        connect(b, &QToolButton::clicked, this, [this, i] { ui::guarded([&] { Nudge(Button(i)); }); });
        Buttons[i] = b;
    }
    // The & in each label text gives an Alt shortcut that moves focus to that label's buddy, the
    // up button of its group.
    startLabel->setBuddy(Buttons[StartUp]);
    endLabel->setBuddy(Buttons[EndUp]);
}

// Moves one point of the selected object by one dot in inches, snaps it, and clamps it to the
// canvas. All four coordinates are then written back together. For example, with 6 per dot and y1
// = 24, StartUp passes 18 to SnapInches. Nothing happens when no object is selected.
void TForm_QKResize::Nudge(Button button)
{
    TQKDrawObject* o = m_draw.GetSelected();
    if (!o)
        return;
    const double step = m_draw.DrawSurfaceUnitsPerDot();
    double x1 = o->RealPts[0].X, y1 = o->RealPts[0].Y, x2 = o->RealPts[1].X, y2 = o->RealPts[1].Y;
    switch (button) {
    case StartUp: y1 = m_draw.SnapInches(y1 - step); break;
    case StartLeft: x1 = m_draw.SnapInches(x1 - step); break;
    case StartDown: y1 = m_draw.SnapInches(y1 + step); break;
    case StartRight: x1 = m_draw.SnapInches(x1 + step); break;
    case EndUp: y2 = m_draw.SnapInches(y2 - step); break;
    case EndLeft: x2 = m_draw.SnapInches(x2 - step); break;
    case EndDown: y2 = m_draw.SnapInches(y2 + step); break;
    case EndRight: x2 = m_draw.SnapInches(x2 + step); break;
    }
    TQKDrawEditor& e = m_draw.Editor();
    m_draw.SetSelectedPoints(e.ClampToCanvas(x1), e.ClampToCanvas(y1), e.ClampToCanvas(x2), e.ClampToCanvas(y2));
    // The hint label is optional. When present it is refreshed so it shows the new point values.
    if (m_hint)
        m_hint->setText(text::toQString(m_draw.GetHintText()));
}

// --- compass heading ---

TForm_MTOrient::TForm_MTOrient(db::TTable& Diagram, QWidget* parent)
    : QDialog(parent), m_table(Diagram)
{
    setWindowTitle(QStringLiteral("Compass Heading"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Select Compass Heading"), this));
    ListBox1 = new QListWidget(this);
    ListBox1->addItems({"No Clue", "North", "South", "East", "West"});
    layout->addWidget(ListBox1);
    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    layout->addWidget(OKBtn);
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    // Preselects the list row whose text exactly matches the stored heading, but only when the
    // table is active and has the field. This runs before currentRowChanged is connected, so the
    // preselection does not write back to the table.
    if (db::TField* f = m_table.Active() ? m_table.FindField("Orientation") : nullptr) {
        const auto found = ListBox1->findItems(text::toQString(f->AsString()), Qt::MatchExactly);
        if (!found.isEmpty())
            ListBox1->setCurrentItem(found.first());
    }
    connect(ListBox1, &QListWidget::currentRowChanged, this, ui::guard([this](int row) { Choose(row); }));
    // A double-click accepts the dialog straight away.
    connect(ListBox1, &QListWidget::itemDoubleClicked, this, ui::guard([this] {
        OKBtn->setFocus();
        accept();
    }));
}

// Rows outside the list, an inactive table or a missing field are all ignored. A table in browse
// state is put into edit state before the field is set. Nothing here posts the change. An
// exception from the table is shown as an error message.
void TForm_MTOrient::Choose(int Item)
{
    if (Item < 0 || Item >= ListBox1->count() || !m_table.Active())
        return;
    db::TField* f = m_table.FindField("Orientation");
    if (!f)
        return;
    try {
        if (m_table.State() == db::TDataSetState::dsBrowse)
            m_table.Edit();
        f->SetAsString(text::fromQString(ListBox1->item(Item)->text()));
    } catch (const std::exception& e) {
        ui::showError(e.what());
    }
}

// --- tool palette ---

const char* TForm_QKDrawMode::Hint(Command command)
{
    // The table holds one hint per command, indexed by the command value, so command must be
    // within 0..cmCount-1.
    static const char* const hints[cmCount] = {"Pointer Tool for Selecting Objects",
                                               "Zoom Tool",
                                               "Line Tool",
                                               "Thick Line Tool",
                                               "Dot Line Tool",
                                               "Auto-dimension Line Tool",
                                               "Label Line Tool",
                                               "Text Tool",
                                               "Circle/Ellipse Tool",
                                               "Square/Rectangle Tool",
                                               "QuikSketch",
                                               "Edit Text",
                                               "Edit Font",
                                               "Edit Fill Color",
                                               "Edit Fill Style",
                                               "Edit Pen Color",
                                               "Edit Pen Style",
                                               "Move Dim/Label Up",
                                               "Move Dim/Label Down",
                                               "Change Selected Line's Type",
                                               "Bring To Front",
                                               "Send To Back",
                                               "Erase All Selected"};
    return hints[command];
}

TForm_QKDrawMode::TForm_QKDrawMode(TQKDraw& Draw, QWidget* QuickSketchPanel, QWidget* parent)
    : QWidget(parent), m_draw(Draw), m_quickPanel(QuickSketchPanel)
{
    setWindowTitle(QStringLiteral("Tools"));
    setMaximumSize(58, 309);
    auto* grid = new QGridLayout(this);
    grid->setSpacing(0);
    grid->setContentsMargins(0, 0, 0, 0);
    // One short label per command, in the same order as the hints.
    static const char* const glyphs[cmCount] = {"Ptr", "Zm", "Ln", "Tk", "Dt", "Dim", "Lbl", "T", "O", "[]", "QS",
                                                "eT", "eF", "FC", "FS", "PC", "PS", "Up", "Dn", "Ty", "Fr", "Bk",
                                                "Del"};
    for (int c = 0; c < cmCount; ++c) {
        auto* b = new QToolButton(this);
        b->setText(QString::fromLatin1(glyphs[c]));
        b->setToolTip(QString::fromLatin1(Hint(Command(c))));
        b->setFixedSize(25, 22);
        // Commands up to cmRect are the drawing tools. Making them checkable and auto-exclusive
        // turns them into one radio group.
        if (c <= cmRect) {
            b->setCheckable(true);
            b->setAutoExclusive(true);
        }
        connect(b, &QToolButton::clicked, this, [this, c] { ui::guarded([&] { Run(Command(c)); }); });
        // Two buttons per row: a command goes to row c/2, column c%2. For example, command 11 goes
        // to row 5, column 1.
        grid->addWidget(b, c / 2, c % 2);
        Buttons[c] = b;
    }
    // Over the edit tools while they cannot be used, saying why.
    auto* notice = new QLabel(QStringLiteral("Not\nAvailable\n\nObject(s)\nMust be\nSelected\nfor Edit\nTools to\nFunction"),
                              this);
    notice->setAlignment(Qt::AlignCenter);
    notice->setAutoFillBackground(true);
    notice->setFrameShape(QFrame::Panel);
    QFont small = notice->font();
    small.setPointSizeF(small.pointSizeF() * 0.75);
    notice->setFont(small);
    NoticePanel = notice;
    // The notice spans both columns and every row from cmEditFont's row to cmErase's row. raise()
    // keeps it drawn over the edit buttons it covers.
    grid->addWidget(NoticePanel, cmEditFont / 2, 0, (cmErase - cmEditFont) / 2 + 1, 2);
    NoticePanel->raise();
    Buttons[cmPointer]->setChecked(m_draw.DrawSurfaceMode() == 0);
    UpdateEditButtons();
}

// Maps a drawing mode back to its tool button. For example, mode 5 checks cmZoom. This table must
// stay the inverse of modes[] in Run. Modes outside 0..9 update the drawing but check no button.
void TForm_QKDrawMode::setMode(int mode)
{
    m_draw.SetDrawSurfaceMode(mode);
    static const Command tools[] = {cmPointer, cmLine, cmRect, cmText, cmAutoDim, cmZoom,
                                    cmEllipse, cmThickLine, cmLabelLine, cmDotLine};
    if (mode >= 0 && mode < 10)
        Buttons[tools[mode]]->setChecked(true);
    if (mode != 7)
        UpdateEditButtons();
}

void TForm_QKDrawMode::UpdateEditButtons()
{
    // Edit tools work only in mode 0, the pointer mode (tools[0] is cmPointer), and only while
    // something is selected.
    const bool enabled = m_draw.DrawSurfaceMode() == 0 && m_draw.HasSelection();
    for (int c = cmEditFont; c <= cmErase; ++c)
        Buttons[c]->setEnabled(enabled);
    NoticePanel->setVisible(!enabled);
    // The QuickSketch panel stays visible only in mode 10.
    if (m_quickPanel && m_draw.DrawSurfaceMode() != 10)
        m_quickPanel->setVisible(false);
}

void TForm_QKDrawMode::Run(Command command)
{
    // Maps each tool command to its drawing mode, the inverse of tools[] in setMode.
    static const int modes[] = {0, 5, 1, 7, 9, 4, 8, 3, 6, 2};
    if (command <= cmRect) {
        setMode(modes[command]);
        return;
    }
    // QuickSketch saves the cursor, switches to mode 10, hides the grid, sets zoom 30, and raises
    // the canvas to at least 2400 inches (200 feet). UpdateEditButtons runs after the mode change,
    // so it does not hide the panel that is shown just after it.
    if (command == cmQuickSketch) {
        m_draw.SavedCursor = m_draw.ScreenCursor();
        m_draw.SetDrawSurfaceMode(10);
        m_draw.SetDrawSurfaceShowGrid(false);
        m_draw.SetDrawSurfaceZoom(30);
        if (m_draw.DrawSurfaceVirtualSize() < 2400)
            m_draw.SetDrawSurfaceVirtualSize(2400);
        UpdateEditButtons();
        if (m_quickPanel)
            m_quickPanel->setVisible(true);
        return;
    }
    // Every remaining command acts on the selection. With no selection the command returns before
    // the edit buttons are refreshed.
    TQKDrawObject* o = m_draw.GetSelected();
    if (!o)
        return;
    switch (command) {
    case cmEditText: {
        TForm_QKTextSpec dialog(this);
        dialog.SetText(o->Text);
        dialog.SetAngle(o->Angle);
        // The label reads "Edit Text" while an existing object is being edited.
        dialog.Label1->setText(QStringLiteral("Edit Text"));
        if (runModal(RunDialog, dialog))
            m_draw.SetSelectedText(dialog.Text(), dialog.Angle());
        dialog.Label1->setText(QStringLiteral("Enter Text"));
        break;
    }
    case cmEditFont: {
        TQKFont font = o->GetFont();
        if (chooseFont(ChooseFont, font))
            m_draw.SetSelectedFont(font);
        break;
    }
    case cmEditFillColor: {
        TColor color = o->BrushColor;
        if (chooseColor(ChooseColor, color))
            m_draw.SetSelectedBrushColor(color);
        break;
    }
    case cmEditFillStyle: {
        TForm_QKFillStyle dialog(this);
        dialog.SetStyle(o->BrushStyle);
        if (runModal(RunDialog, dialog))
            m_draw.SetSelectedBrushStyle(dialog.Style());
        break;
    }
    case cmEditPenColor: {
        TColor color = o->PenColor;
        if (chooseColor(ChooseColor, color))
            m_draw.SetSelectedPenColor(color);
        break;
    }
    case cmEditPenStyle: {
        TForm_QKPenStyle dialog(this);
        dialog.SetStyle(o->PenStyle);
        dialog.SetThick(o->Thick);
        // Style is applied before Thick, and SetThick in the dialog already cleared Thick for any
        // style other than Solid.
        if (runModal(RunDialog, dialog)) {
            m_draw.SetSelectedPenStyle(dialog.Style());
            m_draw.SetSelectedThick(dialog.Thick());
        }
        break;
    }
    case cmLabelUp:
        m_draw.NudgeTextLocation(true);
        break;
    case cmLabelDown:
        m_draw.NudgeTextLocation(false);
        break;
    case cmLineType:
        m_draw.CycleLineMode();
        break;
    case cmBringToFront:
        m_draw.BringToFront();
        break;
    case cmSendToBack:
        m_draw.SendToBack();
        break;
    case cmErase:
        m_draw.DeleteSelection();
        break;
    default:
        break;
    }
    // Refreshes the edit tools and the notice, since the command may have removed or changed the
    // selection.
    UpdateEditButtons();
}

}  // namespace sketch
