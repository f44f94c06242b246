// The small forms of the sketch editor: the text and rotation dialogs, the line and fill style
// choosers, the canvas options, the default-settings bar, the point-nudging form, the compass
// heading and the tool palette. Each works only through the sketch control's properties and
// forwarders, which store the sketch. Every dialog can be driven without showing it: set its
// controls, then call the handler its button would. UI thread only.
#pragma once

#include "sketch/QKDraw.h"

#include <QDialog>
#include <array>
#include <functional>
#include <string>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSlider;
class QSpinBox;
class QToolButton;
class QWidget;

namespace db {
class TTable;
}

namespace sketch {

// "Text Attributes": the text and its angle.
class TForm_QKTextSpec : public QDialog {
public:
    explicit TForm_QKTextSpec(QWidget* parent = nullptr);

    QLabel* Label1 = nullptr;  // "Enter Text:"
    QLineEdit* Edit1 = nullptr;
    QPushButton* RotateButton = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

    std::string Text() const;  // cp1252
    void SetText(const std::string& text);
    int Angle() const { return m_angle; }
    void SetAngle(int angle) { m_angle = angle; }
    // The rotation dialog with the angle; its value comes back whichever button closed it.
    void RotateClick();
    // Runs the rotation dialog; replaceable (tests answer it).
    std::function<void(class TForm_QKRotate&)> RunRotate;

protected:
    void showEvent(QShowEvent* event) override;

private:
    int m_angle = 0;
};

// "Rotate Angle": a track bar and a spin edit kept equal, and a preview of the turned text.
class TForm_QKRotate : public QDialog {
public:
    explicit TForm_QKRotate(QWidget* parent = nullptr);

    QSlider* TrackBar1 = nullptr;
    QSpinBox* SpinEdit1 = nullptr;
    QLabel* Image1 = nullptr;

    int Angle() const;
    void SetAngle(int angle);
    // The preview: a 100 by 100 frame and "Text" turned by the angle about its middle.
    QImage Preview() const;

private:
    void redraw();
};

// "Line Style": pen styles 0 to 5 and "Thick line", which only goes with a solid line.
class TForm_QKPenStyle : public QDialog {
public:
    explicit TForm_QKPenStyle(QWidget* parent = nullptr);

    std::array<QRadioButton*, 6> Styles{};  // Solid, Dash, Dot, Dash Dot, Dash Dot Dot, Clear
    QCheckBox* CheckThick = nullptr;

    TPenStyle Style() const;
    void SetStyle(TPenStyle style);  // checks its button
    bool Thick() const;
    void SetThick(bool thick);
};

// "Fill Style".
class TForm_QKFillStyle : public QDialog {
public:
    explicit TForm_QKFillStyle(QWidget* parent = nullptr);

    std::array<QRadioButton*, 8> Styles{};  // indexed by brush style

    TBrushStyle Style() const;
    void SetStyle(TBrushStyle style);
};

// "Canvas Options": canvas size in feet, zoom, feet and inches per dot, grid.
class TForm_QKCanvasOptions : public QDialog {
public:
    explicit TForm_QKCanvasOptions(QWidget* parent = nullptr);

    QSpinBox* SpinSize = nullptr;    // feet, 10 to 500 (wider while typing, checked on close)
    QSpinBox* SpinZoom = nullptr;    // 10 to 500
    QSpinBox* SpinFeet = nullptr;    // 0 to 1200
    QSpinBox* SpinInches = nullptr;  // 0 to 11
    QCheckBox* CheckGrid = nullptr;

    // Values in, from the control's settings.
    void Load(int VirtualSize, double Zoom, double UnitsPerDot, bool ShowGrid);
    // The close of a button: false (refused, with its box) while the size is out of range or,
    // after OK, the distance per dot is 0.
    bool TryClose(bool Ok);

    int CanvasSize = 0;  // inches
    int Zoom = 0;
    int UnitsPerDot = 0;  // inches
    bool ShowGrid = false;

    void done(int result) override;
};

// "Default Settings": the attributes of new objects and the canvas options.
class TForm_QKDrawOptions : public QDialog {
public:
    TForm_QKDrawOptions(TQKDraw& Draw, QWidget* parent = nullptr);

    QPushButton* CanvasBtn = nullptr;
    QPushButton* TextBtn = nullptr;
    QPushButton* FontBtn = nullptr;
    QPushButton* FillColorBtn = nullptr;
    QPushButton* FillStyleBtn = nullptr;
    QPushButton* LineColorBtn = nullptr;
    QPushButton* LineStyleBtn = nullptr;
    QPushButton* DoneBtn = nullptr;

    // Each runs its dialog through the runner below, then sets the control.
    void CanvasClick();
    void TextClick();
    void FontClick();
    void FillColorClick();
    void FillStyleClick();
    void LineColorClick();
    void LineStyleClick();

    // Runs a dialog modally; true when confirmed. Replaceable (tests answer it).
    std::function<bool(QDialog&)> RunDialog;
    // Colour and font choosers; replaceable. False when cancelled.
    std::function<bool(TColor&)> ChooseColor;
    std::function<bool(TQKFont&)> ChooseFont;

private:
    TQKDraw& m_draw;
};

// The point-nudging form: moves the topmost selected object's start or end point by one grid
// step.
class TForm_QKResize : public QWidget {
public:
    enum Button { StartUp, StartLeft, StartDown, StartRight, EndUp, EndLeft, EndDown, EndRight };
    TForm_QKResize(TQKDraw& Draw, QLabel* HintLabel, QWidget* parent = nullptr);

    std::array<QToolButton*, 8> Buttons{};
    void Nudge(Button button);

private:
    TQKDraw& m_draw;
    QLabel* m_hint;
};

// "Compass Heading": the Orientation of the current diagram row.
class TForm_MTOrient : public QDialog {
public:
    TForm_MTOrient(db::TTable& Diagram, QWidget* parent = nullptr);

    QListWidget* ListBox1 = nullptr;
    QPushButton* OKBtn = nullptr;
    // Writes the item into the row's Orientation.
    void Choose(int Item);

private:
    db::TTable& m_table;
};

// The tool palette: the tools, QuickSketch and the edit commands.
class TForm_QKDrawMode : public QWidget {
public:
    enum Command {
        cmPointer, cmZoom, cmLine, cmThickLine, cmDotLine, cmAutoDim, cmLabelLine, cmText, cmEllipse, cmRect,
        cmQuickSketch, cmEditText, cmEditFont, cmEditFillColor, cmEditFillStyle, cmEditPenColor, cmEditPenStyle,
        cmLabelUp, cmLabelDown, cmLineType, cmBringToFront, cmSendToBack, cmErase, cmCount
    };
    // QuickSketchPanel: the host's panel for the QuickSketch status, shown in mode 10 only.
    TForm_QKDrawMode(TQKDraw& Draw, QWidget* QuickSketchPanel, QWidget* parent = nullptr);

    std::array<QToolButton*, cmCount> Buttons{};
    QWidget* NoticePanel = nullptr;

    static const char* Hint(Command command);
    void Run(Command command);
    // Edit commands only with the pointer tool and a selection; the notice shows otherwise.
    void UpdateEditButtons();

    std::function<bool(QDialog&)> RunDialog;
    std::function<bool(TColor&)> ChooseColor;
    std::function<bool(TQKFont&)> ChooseFont;

private:
    void setMode(int mode);
    TQKDraw& m_draw;
    QWidget* m_quickPanel;
};

}  // namespace sketch
