// The drawing surface of one sketch, as a model: the ordered object list (index 0 drawn first),
// the canvas settings and current drawing attributes that the sketch INI text stores, the zoom
// and pixel size derived from them, the operations on the selected objects, the measurement texts
// and the painting of sheet, grid and objects onto any canvas. It owns its objects.
//
// It holds no window: the control that shows it paints it with DrawSketch and learns of changes
// through the callbacks below. UI thread only.
#pragma once

#include "sketch/QKDrawObjects.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ini {
class TCustomIniFile;
}

namespace sketch {

struct SketchBox {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
    bool operator==(const SketchBox&) const = default;
};

// Names of the styles in sketch text. A value outside the table leaves `name` unchanged.
void BrushStyleToName(TBrushStyle style, std::string& name);
void PenStyleToName(TPenStyle style, std::string& name);
// Exact, case-sensitive match; false (style untouched) when nothing matches.
bool NameToBrushStyle(std::string_view name, TBrushStyle& style);
// Case-insensitive; any other name gives solid.
TPenStyle NameToPenStyle(std::string_view name);

using ObjectList = std::vector<std::unique_ptr<TQKDrawObject>>;

class TQKDrawSurface {
public:
    TQKDrawSurface();
    TQKDrawSurface(const TQKDrawSurface&) = delete;
    TQKDrawSurface& operator=(const TQKDrawSurface&) = delete;

    // --- host notifications (all optional) ---
    std::function<void()> repaintRequested;  // the picture changed
    std::function<void()> rescaled;          // Width/Height may have changed: update scroll bars
    std::function<void()> postRequested;     // store the sketch (FitGridDots)

    // --- canvas settings; setters rescale and repaint unless noted ---
    int VirtualSize() const { return m_virtualSize; }
    void SetVirtualSize(int value);  // <= 0 becomes 1
    double UnitsPerDOT() const { return m_unitsPerDot; }
    void SetUnitsPerDOT(double value);  // below 1 ignored
    bool ShowGrid() const { return m_showGrid; }
    void SetShowGrid(bool value);  // repaint only
    bool JoinObjects() const { return m_joinObjects; }
    void SetJoinObjects(bool value);  // repaint only
    double Canvas_Zoom() const { return m_canvasZoom; }
    void SetCanvas_Zoom(double value);  // no lower limit here
    int StartSize() const { return m_startSize; }
    void SetStartSize(int value);  // <= 0 becomes 1
    bool fScaleMode = false;

    // --- current attributes, copied into each new object ---
    TBrushStyle CurrentBrushStyle = TBrushStyle::bsSolid;
    TColor CurrentBrushColor = 0;
    TPenStyle CurrentPenStyle = TPenStyle::psSolid;
    TColor CurrentPenColor = 0;
    TQKFont CurrentFont;
    int CurrentTextLocation = 0;
    std::string CurrentText;
    int CurrentAngle = 0;
    bool CurrentThick = false;

    // --- scale and layout ---
    bool StretchPrinting = true;
    bool NoPaint = false;  // painting suppressed while set
    bool Saving = false;   // set while exporting; the host ignores field events meanwhile
    double CanvasScale() const { return m_canvasScale; }
    // Screen pixels per sketch inch: 100 / Canvas_Zoom × CanvasScale.
    double Zoom() const { return 100.0 / m_canvasZoom * m_canvasScale; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    // Throws std::range_error when the pixel size does not fit an integer.
    void Rescale(bool Repaint);
    void Repaint();

    double PixelToInches(double P) const { return P / Zoom(); }
    int InchesToPixel(double X) const { return RoundToInt(Zoom() * X); }
    // Down to the grid line below unless at least three quarters of the way to the next.
    double SnapInches(double X) const;
    double PixelToSnappedInches(double P) const { return SnapInches(P / Zoom()); }
    void SnapPointToGrid(int& X, int& Y) const;

    // --- objects ---
    const ObjectList& GetObjects() const { return m_objects; }
    ObjectList& GetObjects() { return m_objects; }
    int ObjCount() const { return int(m_objects.size()); }
    TQKDrawObject& AddObject(std::unique_ptr<TQKDrawObject> object);
    void Clear();

    // --- selection ---
    // The topmost selected object (remembered as SelectedIndex), or null.
    TQKDrawObject* GetSelected();
    int SelectedIndex() const { return m_selectedIndex; }
    bool HasSelection() const;
    void DeselectAll();
    void SetSelectedBrushColor(TColor value);
    void SetSelectedPenColor(TColor value);
    void SetSelectedBrushStyle(TBrushStyle value);
    void SetSelectedPenStyle(TPenStyle value);
    void SetSelectedThick(bool value);
    void SetSelectedFont(const TQKFont& value);
    void SetSelectedText(const std::string& Text, int Angle);
    void DeleteSelection();
    // Selected objects to the top, in the reverse of their order.
    void BringToFront();
    // Selected objects to the bottom, in the reverse of their order; index 0 never moves.
    void SendToBack();
    void NudgeTextLocation(bool Up);
    void CycleLineMode();
    void SetSelectedPoints(double X1, double Y1, double X2, double Y2);
    void ShowSelectedHint();
    SketchBox GetObjectsBounds();

    // --- measurement texts ---
    std::string HintText;
    double MeasureWidth = 0;
    double MeasureHeight = 0;
    double MeasureLength = 0;
    static std::string FeetInchText(double V) { return sketch::FeetInchText(V); }
    void Measure(double X1, double Y1, double X2, double Y2);
    void ShowLengthHint(double X1, double Y1, double X2, double Y2);
    void ShowSizeHint(double X1, double Y1, double X2, double Y2);

    // --- painting ---
    void PaintAllOffset(SketchCanvas& Canvas, int OffsetX, int OffsetY, double Zoom);
    // Lowers Canvas_Zoom in steps of 10 (not below 10) until the grid is at least 4 pixels apart.
    bool FitGridDots();
    // Sheet, grid and objects. An object whose coordinates cannot be drawn is left out and the
    // rest are still drawn.
    void DrawSketch(SketchCanvas& Canvas);
    void DrawSketch(QPainter& painter);
    // DrawSketch unless NoPaint is set.
    void Paint(QPainter& painter);
    // Draws the objects once onto a scratch canvas at the current zoom, as a shown control
    // does, so that what drawing derives is current: a text's box (points 2 to 4), which a
    // sketch made without ever being shown lacks and a page places the text by.
    void LayOutObjects();

    // --- sketch text ---
    // Replaces every canvas setting and the whole object list from the sketch text: section
    // "Canvas", then sections "0", "1" ... up to the first without an ObjType. Missing or
    // unreadable values take their defaults; a section of an unknown kind is skipped.
    void LoadFromIni(const ini::TCustomIniFile& Ini);
    // Writes section "Canvas", one numbered section per object and the terminating section
    // holding only ObjType=-1; sections it does not write are left alone.
    void SaveToIni(ini::TCustomIniFile& Ini) const;
    void LoadFromText(std::string_view text);
    // The sketch text of this surface alone, CR LF lines, an empty line after each section.
    std::string SaveToText() const;
    // Mode 0 reads the file (a missing file reads as empty); other modes read nothing. Repaints.
    // Throws ini::IniError when the file exists but cannot be read.
    void LoadFromIniFile(const std::filesystem::path& FileName, int Mode);
    // Mode 0 writes the sketch text into the file, keeping sections it does not write; mode 1
    // writes a 24-bit bitmap of the drawn objects cut from a 300-pixel drawing; other modes do
    // nothing. Size is unused. Throws ini::IniError or std::runtime_error when the file cannot
    // be written.
    void SaveToIniFile(const std::filesystem::path& FileName, int Size, int Mode);

private:
    void selectedChanged(const std::function<void(TQKDrawObject&)>& change);

    int m_virtualSize = 0;
    double m_unitsPerDot = 0;
    bool m_showGrid = false;
    bool m_joinObjects = false;
    double m_canvasZoom = 100;
    int m_startSize = 0;
    double m_canvasScale = 2;
    int m_width = 0;
    int m_height = 0;
    int m_selectedIndex = -1;
    ObjectList m_objects;
};

}  // namespace sketch
