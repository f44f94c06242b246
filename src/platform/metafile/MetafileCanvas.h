// A drawing surface with the habits of a Windows canvas that records into a Metafile instead of
// painting: integer device coordinates, a pen position that MoveTo and LineTo carry, and a pen,
// brush and font set as values and used by the next call. Colours are Windows colour values (red
// in the low byte, blue in the high byte). The canvas keeps a pointer to its Metafile, which
// must stay live while the canvas is used; what was drawn is in the Metafile at once.
#pragma once

#include "platform/metafile/Metafile.h"

#include <QPoint>
#include <QSize>
#include <cstdint>
#include <string>
#include <vector>

namespace metafile {

// A Windows colour value: 0x00BBGGRR.
using ColorRef = std::uint32_t;

report::Rgb toRgb(ColorRef color);

class MetafileCanvas {
public:
    struct PenState {
        ColorRef Color = 0x000000;
        int Width = 1;   // device pixels
        report::PenStyle Style = report::PenStyle::Solid;
        report::PenMode Mode = report::PenMode::Copy;
    };
    struct BrushState {
        ColorRef Color = 0xFFFFFF;
        report::BrushStyle Style = report::BrushStyle::Solid;
    };
    struct FontState {
        std::string Name = "Arial";   // cp1252
        int Size = 10;                // points
        ColorRef Color = 0x000000;
        bool Bold = false, Italic = false, Underline = false, StrikeOut = false;
        int Orientation = 0;          // tenths of a degree, counter-clockwise
    };

    // `pixelsPerInch`: the device resolution that turns font points into pixels. The drawing's
    // frame becomes `size` (0 by 0 leaves the frame as it was).
    explicit MetafileCanvas(Metafile &target, int pixelsPerInch = 96, QSize size = {});

    PenState Pen;
    BrushState Brush;
    FontState Font;

    int PixelsPerInch() const { return m_ppi; }
    QPoint PenPos() const { return m_penPos; }
    void MoveTo(int x, int y) { m_penPos = {x, y}; }
    // A line from the pen position to (x, y), which becomes the pen position.
    void LineTo(int x, int y);

    // Outline with the pen, inside with the brush.
    void Rectangle(int x1, int y1, int x2, int y2);
    void RoundRect(int x1, int y1, int x2, int y2, int cornerW, int cornerH);
    void Ellipse(int x1, int y1, int x2, int y2);
    // The ellipse inscribed in the box, counter-clockwise from the ray to (x3, y3) to the ray to
    // (x4, y4); Arc draws the curve only, Chord closes it with a chord, Pie with two radii.
    void Arc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);
    void Chord(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);
    void Pie(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);
    void Polygon(const std::vector<QPoint> &points);
    void Polyline(const std::vector<QPoint> &points);
    // The box filled with the brush, no outline.
    void FillRect(int left, int top, int right, int bottom);

    // Text with its top-left corner at (x, y), turned about it by the font's orientation; the
    // background is filled in the brush colour unless the brush is clear.
    void TextOut(int x, int y, const std::string &text);
    int TextWidth(const std::string &text) const;
    int TextHeight(const std::string &text) const;

private:
    report::FontSpec fontInPoints() const;
    void syncPenBrush();
    void add(report::Command command);
    static report::PointIn pt(int x, int y) { return {double(x), double(y)}; }

    Metafile *m_target;
    int m_ppi;
    QPoint m_penPos;
    bool m_havePen = false, m_haveBrush = false, m_haveFont = false, m_haveBk = false;
    report::PenSpec m_lastPen;
    report::BrushSpec m_lastBrush;
    report::FontSpec m_lastFont;
    report::cmd::SetTextBackground m_lastBk;
};

}  // namespace metafile
