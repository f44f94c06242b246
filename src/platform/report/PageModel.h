// Pages of drawing commands, in inches from the page's top-left corner. This is the whole output
// of a report job: every back end (printer, preview, PDF, PostScript, PNG, recording) renders
// these lists through paintPage(), and the report stream stores them byte for byte.
//
// Drawing state (font, pen, brush, text background, clip) is carried by state commands that
// precede the drawing commands they affect; every page starts from the default state.
#pragma once

#include <QByteArray>
#include <QImage>
#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace report {

// 0xRRGGBB.
using Rgb = std::uint32_t;
inline constexpr Rgb kBlack = 0x000000;
inline constexpr Rgb kWhite = 0xFFFFFF;

struct PointIn {
    double x = 0;
    double y = 0;
    bool operator==(const PointIn &) const = default;
};

struct FontSpec {
    std::string name = "Arial";   // cp1252
    double sizePt = 10;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeout = false;
    Rgb color = kBlack;
    double rotationDeg = 0;   // counter-clockwise, about the text's start point
    bool operator==(const FontSpec &) const = default;
};

enum class PenStyle : std::uint8_t { Solid, Dash, Dot, DashDot, DashDotDot, Clear };
// Copy draws the pen colour; Xor and NotXor invert against what is under the pen, which on paper
// (white) gives the pen colour's inverse or the pen colour; Nop draws nothing.
enum class PenMode : std::uint8_t { Copy, Xor, NotXor, Nop };
enum class BrushStyle : std::uint8_t {
    Solid, Clear, Horizontal, Vertical, FDiagonal, BDiagonal, Cross, DiagCross
};

struct PenSpec {
    Rgb color = kBlack;
    double widthIn = 0;   // 0: the thinnest line the device draws
    PenStyle style = PenStyle::Solid;
    PenMode mode = PenMode::Copy;
    bool operator==(const PenSpec &) const = default;
};

struct BrushSpec {
    Rgb color = kWhite;
    BrushStyle style = BrushStyle::Solid;
    bool operator==(const BrushSpec &) const = default;
};

// An image as stored: its encoded bytes (PNG) and, decoded once, the picture itself.
struct ImageData {
    QByteArray encoded;
    QImage image;
    static std::shared_ptr<const ImageData> fromImage(const QImage &image);
    // Throws ReportError (Corrupt) when the bytes are no image.
    static std::shared_ptr<const ImageData> fromEncoded(const QByteArray &bytes);
};

namespace cmd {
struct SetFont { FontSpec font; bool operator==(const SetFont &) const = default; };
struct SetPen { PenSpec pen; bool operator==(const SetPen &) const = default; };
struct SetBrush { BrushSpec brush; bool operator==(const SetBrush &) const = default; };
// Opaque text fills its box with `color` before drawing.
struct SetTextBackground {
    bool opaque = false;
    Rgb color = kWhite;
    bool operator==(const SetTextBackground &) const = default;
};
// Text with its baseline starting at (x, y), in the current font.
struct Text {
    double x = 0, y = 0;
    std::string text;   // cp1252, or UTF-8 when utf8
    // Set only for a text with letters cp1252 lacks (rich text of another code page).
    bool utf8 = false;
    bool operator==(const Text &) const = default;
};
enum class ShapeKind : std::uint8_t { Line, Rectangle, RoundRect, Ellipse, Arc, Chord, Pie, FillRect };
// Line: p1-p2. Rectangle, Ellipse, FillRect: the box p1-p2. RoundRect: p3.x, p3.y the corner
// ellipse's width and height. Arc, Chord, Pie: the ellipse's box p1-p2, from the ray to p3
// counter-clockwise to the ray to p4. FillRect fills with the brush and draws no outline.
struct Shape {
    ShapeKind kind = ShapeKind::Line;
    PointIn p1, p2, p3, p4;
    bool operator==(const Shape &) const = default;
};
enum class PolyKind : std::uint8_t { Polygon, Polyline };
// Which parts of a polygon with crossing or nested outlines are inside: Alternate, those that a
// ray from them crosses an odd number of outlines (the hole of an "o"); Winding, those the
// outlines wind around at all.
enum class FillRule : std::uint8_t { Alternate, Winding };
// A polygon of one or more outlines is one shape: filled together by the rule, each outline
// closed and outlined with the pen. A polyline of several outlines draws each as its own line.
struct Poly {
    PolyKind kind = PolyKind::Polygon;
    std::vector<std::vector<PointIn>> outlines;
    FillRule fill = FillRule::Alternate;
    bool operator==(const Poly &) const = default;
};
struct Image {
    PointIn topLeft, bottomRight;
    std::shared_ptr<const ImageData> data;
    bool operator==(const Image &o) const
    {
        return topLeft == o.topLeft && bottomRight == o.bottomRight
            && (data == o.data || (data && o.data && data->encoded == o.data->encoded));
    }
};
enum class ClipKind : std::uint8_t { None, Rectangle, Ellipse, Polygon };
// Replaces the clip region; kind None removes it. Rectangle and Ellipse use points[0..1].
struct Clip {
    ClipKind kind = ClipKind::None;
    std::vector<PointIn> points;
    bool operator==(const Clip &) const = default;
};
}  // namespace cmd

using Command = std::variant<cmd::SetFont, cmd::SetPen, cmd::SetBrush, cmd::SetTextBackground,
                             cmd::Text, cmd::Shape, cmd::Poly, cmd::Image, cmd::Clip>;

struct Page {
    double widthIn = 8.5;
    double heightIn = 11;
    std::vector<Command> commands;
    bool operator==(const Page &) const = default;
};

struct Document {
    std::vector<Page> pages;
    bool operator==(const Document &) const = default;
};

}  // namespace report
