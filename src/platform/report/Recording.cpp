#include "platform/report/Recording.h"

#include "platform/report/FontMetrics.h"
#include "platform/text/Cp1252.h"
#include "platform/text/NumberText.h"

#include <algorithm>
#include <cstdio>

namespace report {
namespace {

std::string num(double v)
{
    std::string s = text::formatFloat(v, text::FloatStyle::Fixed, 3);
    return s == "-0.000" ? "0.000" : s;
}

std::string shortNum(double v)
{
    return text::formatFloat(v, text::FloatStyle::General, 6);
}

std::string rgb(Rgb c)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "#%06x", c & 0xFFFFFFu);
    return buf;
}

const char *brushName(BrushStyle s)
{
    static const char *names[] = {"solid", "clear", "horizontal", "vertical", "fdiagonal", "bdiagonal", "cross", "diagcross"};
    return names[int(s)];
}

void bounds(Recorded &r)
{
    if (r.points.empty())
        return;
    r.x = r.x2 = r.points[0].x;
    r.y = r.y2 = r.points[0].y;
    for (const auto &p : r.points) {
        r.x = std::min(r.x, p.x);
        r.x2 = std::max(r.x2, p.x);
        r.y = std::min(r.y, p.y);
        r.y2 = std::max(r.y2, p.y);
    }
}

}  // namespace

std::vector<Recorded> recordPage(const Page &page)
{
    std::vector<Recorded> out;
    FontSpec font;
    PenSpec pen;
    BrushSpec brush;
    bool opaque = false;
    for (const Command &c : page.commands) {
        Recorded r;
        r.font = font;
        r.pen = pen;
        r.brush = brush;
        r.opaqueText = opaque;
        if (auto *f = std::get_if<cmd::SetFont>(&c)) {
            font = f->font;
            continue;
        } else if (auto *p = std::get_if<cmd::SetPen>(&c)) {
            pen = p->pen;
            continue;
        } else if (auto *b = std::get_if<cmd::SetBrush>(&c)) {
            brush = b->brush;
            continue;
        } else if (auto *bk = std::get_if<cmd::SetTextBackground>(&c)) {
            opaque = bk->opaque;
            continue;
        } else if (auto *t = std::get_if<cmd::Text>(&c)) {
            r.kind = Recorded::Kind::Text;
            r.x = t->x;
            r.y = t->y;
            // A UTF-8 text is recorded in cp1252 as tests read every text, letters it lacks as '?'.
            r.text = t->utf8 ? text::utf8ToCp1252(t->text) : t->text;
            r.x2 = t->x + FontMetrics::textWidthIn(font, r.text);
            r.y2 = t->y;
            r.utf8Text = t->utf8 ? t->text : text::cp1252ToUtf8(t->text);
        } else if (auto *s = std::get_if<cmd::Shape>(&c)) {
            static const Recorded::Kind kinds[] = {Recorded::Kind::Line, Recorded::Kind::Rectangle, Recorded::Kind::RoundRect,
                                                   Recorded::Kind::Ellipse, Recorded::Kind::Arc, Recorded::Kind::Chord,
                                                   Recorded::Kind::Pie, Recorded::Kind::FillRect};
            r.kind = kinds[int(s->kind)];
            r.x = s->p1.x;
            r.y = s->p1.y;
            r.x2 = s->p2.x;
            r.y2 = s->p2.y;
            if (s->kind >= cmd::ShapeKind::Arc && s->kind <= cmd::ShapeKind::Pie)
                r.points = {s->p3, s->p4};
            if (s->kind == cmd::ShapeKind::RoundRect)
                r.points = {s->p3};
        } else if (auto *poly = std::get_if<cmd::Poly>(&c)) {
            r.kind = poly->kind == cmd::PolyKind::Polygon ? Recorded::Kind::Polygon : Recorded::Kind::Polyline;
            for (const auto &outline : poly->outlines) {
                r.points.insert(r.points.end(), outline.begin(), outline.end());
                r.outlineSizes.push_back(outline.size());
            }
            r.fill = poly->fill;
            bounds(r);
        } else if (auto *img = std::get_if<cmd::Image>(&c)) {
            r.kind = Recorded::Kind::Image;
            r.x = img->topLeft.x;
            r.y = img->topLeft.y;
            r.x2 = img->bottomRight.x;
            r.y2 = img->bottomRight.y;
        } else if (auto *clip = std::get_if<cmd::Clip>(&c)) {
            static const char *names[] = {"none", "rect", "ellipse", "polygon"};
            r.kind = Recorded::Kind::Clip;
            r.text = names[int(clip->kind)];
            r.points = clip->points;
            bounds(r);
        }
        out.push_back(std::move(r));
    }
    return out;
}

std::string Recorded::describe() const
{
    static const char *names[] = {"text", "line", "rect", "roundrect", "ellipse", "arc", "chord", "pie",
                                  "fill", "polygon", "polyline", "image", "clip"};
    std::string s = names[int(kind)];
    if (kind == Kind::Text) {
        s += " " + num(x) + " " + num(y) + " \"" + text + "\" " + font.name + " " + shortNum(font.sizePt);
        if (font.bold) s += " B";
        if (font.italic) s += " I";
        if (font.underline) s += " U";
        if (font.strikeout) s += " S";
        if (font.color != kBlack) s += " " + rgb(font.color);
        if (font.rotationDeg != 0) s += " rot" + num(font.rotationDeg);
        if (opaqueText) s += " opaque";
        return s;
    }
    if (kind == Kind::Clip) {
        s += " " + text;
        if (!points.empty())
            s += " " + num(x) + " " + num(y) + " " + num(x2) + " " + num(y2);
        return s;
    }
    s += " " + num(x) + " " + num(y) + " " + num(x2) + " " + num(y2);
    if (outlineSizes.size() > 1)
        s += " outlines=" + std::to_string(outlineSizes.size());
    if (kind == Kind::Polygon && fill == cmd::FillRule::Winding)
        s += " winding";
    if (kind != Kind::Image && kind != Kind::FillRect)
        s += " pen=" + rgb(pen.color) + "/" + num(pen.widthIn);
    if (kind != Kind::Image && kind != Kind::Line && kind != Kind::Arc && kind != Kind::Polyline)
        s += std::string(" brush=") + brushName(brush.style) + ":" + rgb(brush.color);
    return s;
}

std::string describePage(const Page &page)
{
    std::string out;
    for (const auto &r : recordPage(page))
        out += r.describe() + "\n";
    return out;
}

std::vector<Recorded> recordedTexts(const Page &page)
{
    std::vector<Recorded> out;
    for (auto &r : recordPage(page))
        if (r.kind == Recorded::Kind::Text)
            out.push_back(std::move(r));
    return out;
}

}  // namespace report
