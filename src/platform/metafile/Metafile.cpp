#include "platform/metafile/Metafile.h"

#include "platform/report/TBaseReport.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

namespace metafile {

Placement Placement::atResolution(double unitsPerInchX, double unitsPerInchY, double originXIn, double originYIn)
{
    Placement p;
    p.originXIn = originXIn;
    p.originYIn = originYIn;
    p.inchesPerUnitX = unitsPerInchX > 0 ? 1.0 / unitsPerInchX : 1;
    p.inchesPerUnitY = unitsPerInchY > 0 ? 1.0 / unitsPerInchY : 1;
    return p;
}

Placement Placement::into(const QRectF &units, const QRectF &inches, bool keepAspect)
{
    const QRectF src = units.normalized();
    Placement p;
    if (src.width() > 0)
        p.inchesPerUnitX = inches.width() / src.width();
    if (src.height() > 0)
        p.inchesPerUnitY = inches.height() / src.height();
    if (keepAspect) {
        const double s = std::min(p.inchesPerUnitX, p.inchesPerUnitY);
        p.inchesPerUnitX = p.inchesPerUnitY = s;
    }
    p.originXIn = inches.left() - src.left() * p.inchesPerUnitX;
    p.originYIn = inches.top() - src.top() * p.inchesPerUnitY;
    return p;
}

namespace {

report::PenSpec placedPen(report::PenSpec pen, const Placement &pl)
{
    pen.widthIn = pen.widthIn <= 1 ? 0 : pen.widthIn * std::abs(pl.inchesPerUnitX);
    return pen;
}

report::FontSpec placedFont(report::FontSpec font, const Placement &pl)
{
    font.sizePt = font.sizePt * std::abs(pl.inchesPerUnitY) * 72.0;
    return font;
}

report::Command place(const report::Command &command, const Placement &pl)
{
    using namespace report;
    return std::visit(
        [&](const auto &c) -> Command {
            using T = std::decay_t<decltype(c)>;
            if constexpr (std::is_same_v<T, cmd::SetFont>) {
                return cmd::SetFont{placedFont(c.font, pl)};
            } else if constexpr (std::is_same_v<T, cmd::SetPen>) {
                return cmd::SetPen{placedPen(c.pen, pl)};
            } else if constexpr (std::is_same_v<T, cmd::Text>) {
                const PointIn at = pl.map({c.x, c.y});
                return cmd::Text{at.x, at.y, c.text, c.utf8};
            } else if constexpr (std::is_same_v<T, cmd::Shape>) {
                cmd::Shape s = c;
                s.p1 = pl.map(c.p1);
                s.p2 = pl.map(c.p2);
                if (c.kind == cmd::ShapeKind::RoundRect)
                    s.p3 = {c.p3.x * std::abs(pl.inchesPerUnitX), c.p3.y * std::abs(pl.inchesPerUnitY)};
                else
                    s.p3 = pl.map(c.p3);
                s.p4 = pl.map(c.p4);
                return s;
            } else if constexpr (std::is_same_v<T, cmd::Poly>) {
                cmd::Poly p = c;
                for (auto &outline : p.outlines)
                    for (PointIn &pt : outline)
                        pt = pl.map(pt);
                return p;
            } else if constexpr (std::is_same_v<T, cmd::Image>) {
                cmd::Image i = c;
                i.topLeft = pl.map(c.topLeft);
                i.bottomRight = pl.map(c.bottomRight);
                return i;
            } else if constexpr (std::is_same_v<T, cmd::Clip>) {
                cmd::Clip k = c;
                for (PointIn &pt : k.points)
                    pt = pl.map(pt);
                return k;
            } else {
                return c;   // brush and text background carry no length
            }
        },
        command);
}

}  // namespace

std::vector<report::Command> placedCommands(const Metafile &drawing, const Placement &placement)
{
    std::vector<report::Command> out;
    out.reserve(drawing.commands.size());
    for (const report::Command &c : drawing.commands)
        out.push_back(place(c, placement));
    return out;
}

void replay(const Metafile &drawing, const Placement &placement, report::TBaseReport &report)
{
    using namespace report;
    const FontSpec savedFont = report.Font();
    const PenSpec savedPen = report.Pen();
    const BrushSpec savedBrush = report.Brush();
    const TextBKMode savedBk = report.GetTextBKMode();
    const double savedX = report.XPos();
    const double savedY = report.YPos();
    bool clipped = false;

    // Every recorded drawing starts from the page defaults, as a page does.
    report.SetFontSpec(FontSpec{});
    report.SetPenColor(PenSpec{}.color);
    report.SetPenWidthInches(0);
    report.SetPenStyle(PenStyle::Solid);
    report.SetPenMode(PenMode::Copy);
    report.SetBrushColor(BrushSpec{}.color);
    report.SetBrushStyle(BrushStyle::Solid);
    report.SetTextBKMode(TextBKMode::Transparent);

    for (const Command &placed : placedCommands(drawing, placement)) {
        std::visit(
            [&](const auto &c) {
                using T = std::decay_t<decltype(c)>;
                if constexpr (std::is_same_v<T, cmd::SetFont>) {
                    report.SetFontSpec(c.font);
                } else if constexpr (std::is_same_v<T, cmd::SetPen>) {
                    report.SetPenSpec(c.pen);
                } else if constexpr (std::is_same_v<T, cmd::SetBrush>) {
                    report.SetBrushSpec(c.brush);
                } else if constexpr (std::is_same_v<T, cmd::SetTextBackground>) {
                    report.SetTextBKMode(c.opaque ? TextBKMode::Opaque : TextBKMode::Transparent);
                    report.SetBackgroundColor(c.color);
                } else if constexpr (std::is_same_v<T, cmd::Text>) {
                    std::string text = c.text;
                    std::replace(text.begin(), text.end(), '\t', ' ');
                    if (c.utf8)
                        report.PrintXYUtf8(c.x, c.y, text);
                    else
                        report.PrintXY(c.x, c.y, text);
                } else if constexpr (std::is_same_v<T, cmd::Shape>) {
                    switch (c.kind) {
                    case cmd::ShapeKind::Line: report.Line(c.p1.x, c.p1.y, c.p2.x, c.p2.y); break;
                    case cmd::ShapeKind::Rectangle: report.Rectangle(c.p1.x, c.p1.y, c.p2.x, c.p2.y); break;
                    case cmd::ShapeKind::RoundRect:
                        report.RoundRect(c.p1.x, c.p1.y, c.p2.x, c.p2.y, c.p3.x, c.p3.y);
                        break;
                    case cmd::ShapeKind::Ellipse: report.Ellipse(c.p1.x, c.p1.y, c.p2.x, c.p2.y); break;
                    case cmd::ShapeKind::Arc:
                        report.Arc(c.p1.x, c.p1.y, c.p2.x, c.p2.y, c.p3.x, c.p3.y, c.p4.x, c.p4.y);
                        break;
                    case cmd::ShapeKind::Chord:
                        report.Chord(c.p1.x, c.p1.y, c.p2.x, c.p2.y, c.p3.x, c.p3.y, c.p4.x, c.p4.y);
                        break;
                    case cmd::ShapeKind::Pie:
                        report.Pie(c.p1.x, c.p1.y, c.p2.x, c.p2.y, c.p3.x, c.p3.y, c.p4.x, c.p4.y);
                        break;
                    case cmd::ShapeKind::FillRect: report.FillRect(c.p1.x, c.p1.y, c.p2.x, c.p2.y); break;
                    }
                } else if constexpr (std::is_same_v<T, cmd::Poly>) {
                    if (c.kind == cmd::PolyKind::Polygon)
                        report.PolyPolygon(c.outlines, c.fill);
                    else
                        report.PolyPolyline(c.outlines);
                } else if constexpr (std::is_same_v<T, cmd::Image>) {
                    if (c.data)
                        report.PrintBitmapRect(c.topLeft.x, c.topLeft.y, c.bottomRight.x, c.bottomRight.y, c.data->image);
                } else if constexpr (std::is_same_v<T, cmd::Clip>) {
                    switch (c.kind) {
                    case cmd::ClipKind::None: report.ResetClip(); break;
                    case cmd::ClipKind::Rectangle:
                        if (c.points.size() >= 2)
                            report.SetClipRect(c.points[0].x, c.points[0].y, c.points[1].x, c.points[1].y);
                        break;
                    case cmd::ClipKind::Ellipse:
                        if (c.points.size() >= 2)
                            report.SetClipEllipse(c.points[0].x, c.points[0].y, c.points[1].x, c.points[1].y);
                        break;
                    case cmd::ClipKind::Polygon: report.SetClipPolygon(c.points); break;
                    }
                    clipped = c.kind != cmd::ClipKind::None;
                }
            },
            placed);
    }

    if (clipped)
        report.ResetClip();
    report.SetFontSpec(savedFont);
    report.SetPenSpec(savedPen);
    report.SetBrushSpec(savedBrush);
    report.SetTextBKMode(savedBk);
    // The baseline follows the font, so the position goes back after the font does.
    report.GotoXY(savedX, savedY);
}

}  // namespace metafile
