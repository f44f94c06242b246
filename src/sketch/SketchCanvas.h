// A drawing target with the habits of a Windows device context, over a QPainter: the pen, brush
// and font are set as values and then used by the next primitive; rectangles and ellipses leave
// out their right and bottom edge; text is placed by its top-left corner and turned about it.
// Sketch objects draw through this so that the same geometry lands on screen, images and exports.
#pragma once

#include <QPainter>
#include <QRegion>
#include <cstdint>
#include <string>

#include "datastore/Misc_Funcs.h"

namespace sketch {

using ::TColor;

constexpr TColor clBlack = 0x000000;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clGreen = 0x008000;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clGray = 0x808080;

QColor toQColor(TColor color);

enum class TBrushStyle { bsSolid, bsClear, bsHorizontal, bsVertical, bsFDiagonal, bsBDiagonal, bsCross, bsDiagCross };
enum class TPenStyle { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame };

// Font style bits.
enum TFontStyleBit : unsigned { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };

// A font as the sketch stores it. Size is in points; Height is the Windows character height in
// pixels (negative) at PixelsPerInch, which is what page renderers convert back to points.
struct TQKFont {
    std::string Name = "Arial";  // cp1252
    TColor Color = clBlack;
    int Size = 8;
    unsigned Style = 0;  // TFontStyleBit bits
    int PixelsPerInch = 96;

    int Height() const;
    bool operator==(const TQKFont&) const = default;
};

struct CanvasPen {
    TColor Color = clBlack;
    TPenStyle Style = TPenStyle::psSolid;
    int Width = 1;
};

struct CanvasBrush {
    TColor Color = clWhite;
    TBrushStyle Style = TBrushStyle::bsSolid;
};

class SketchCanvas {
public:
    // The painter must stay live while this canvas is used. Antialiasing is switched off so that
    // edges fall on whole pixels as they do on the screen the coordinates were made for.
    explicit SketchCanvas(QPainter& painter);

    CanvasPen Pen;
    CanvasBrush Brush;
    TQKFont Font;
    int FontEscapement = 0;  // tenths of a degree, counter-clockwise

    // Outline with the pen, inside with the brush; the box runs from the smaller to the larger
    // coordinate, the larger edge excluded.
    void Rectangle(int x1, int y1, int x2, int y2);
    void Ellipse(int x1, int y1, int x2, int y2);
    void Line(int x1, int y1, int x2, int y2);
    void SetPixel(int x, int y, TColor color);
    // Text with its rotated top-left corner at (x, y); an opaque background in the brush colour
    // unless the brush is clear.
    void TextOut(int x, int y, const std::string& text);
    int TextWidth(const std::string& text) const;
    int TextHeight(const std::string& text) const;

    void FillRegion(const QRegion& region, TColor color, TBrushStyle style);
    // The region's edge pixels, one pixel wide and high.
    void FrameRegion(const QRegion& region, TColor color);

    QPainter& painter() { return m_painter; }

private:
    void applyPen();
    void applyBrush();
    QFont qfont() const;

    QPainter& m_painter;
};

}  // namespace sketch
