// Rules and shading on a recorded page: a shaded fill must not lie over a rule drawn before it
// on its edge unless that rule is drawn again after the fill, and a shaded box (touching fills that make
// up a rectangle) must be ruled on all four sides.
#pragma once

#include "platform/report/Recording.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace estimatetest {

namespace boxrules {

constexpr double kEps = 1e-6;

struct Rect {
    double x1, y1, x2, y2;
};

inline Rect rectOf(const report::Recorded& r)
{
    return {std::min(r.x, r.x2), std::min(r.y, r.y2), std::max(r.x, r.x2), std::max(r.y, r.y2)};
}

inline bool horizontal(const report::Recorded& l) { return std::fabs(l.y - l.y2) < kEps; }
inline bool vertical(const report::Recorded& l) { return std::fabs(l.x - l.x2) < kEps; }

// The part of rule L that lies on an edge of R, as the span along the rule; empty when none
// does. (A fill over a rule inside it is a row laid over another, which the prints' own tests
// look for.)
inline std::pair<double, double> spanOnEdge(const report::Recorded& l, const Rect& r)
{
    auto on = [](double v, double a, double b) { return std::fabs(v - a) < kEps || std::fabs(v - b) < kEps; };
    if (horizontal(l) && on(l.y, r.y1, r.y2))
        return {std::max(std::min(l.x, l.x2), r.x1), std::min(std::max(l.x, l.x2), r.x2)};
    if (vertical(l) && on(l.x, r.x1, r.x2))
        return {std::max(std::min(l.y, l.y2), r.y1), std::min(std::max(l.y, l.y2), r.y2)};
    return {0, 0};
}

// How much of [From, To] the spans cover.
inline double covered(std::vector<std::pair<double, double>> spans, double from, double to)
{
    std::sort(spans.begin(), spans.end());
    double at = from, sum = 0;
    for (auto [a, b] : spans) {
        a = std::max(a, at);
        b = std::min(b, to);
        if (b > a) {
            sum += b - a;
            at = b;
        }
    }
    return sum;
}

// The spans of the rules along the line y = Y (Horizontal) or x = X, drawn from index From on.
inline std::vector<std::pair<double, double>> rulesAlong(const std::vector<report::Recorded>& items, bool Horizontal,
                                                         double At, std::size_t From = 0)
{
    std::vector<std::pair<double, double>> spans;
    for (std::size_t k = From; k < items.size(); ++k) {
        const report::Recorded& l = items[k];
        if (l.kind != report::Recorded::Kind::Line)
            continue;
        if (Horizontal && horizontal(l) && std::fabs(l.y - At) < kEps)
            spans.emplace_back(std::min(l.x, l.x2), std::max(l.x, l.x2));
        else if (!Horizontal && vertical(l) && !horizontal(l) && std::fabs(l.x - At) < kEps)
            spans.emplace_back(std::min(l.y, l.y2), std::max(l.y, l.y2));
    }
    return spans;
}

inline bool shaded(const report::Recorded& f)
{
    return f.kind == report::Recorded::Kind::FillRect && (f.brush.color & 0xFFFFFF) != 0xFFFFFF;
}

inline std::string at(const Rect& r)
{
    char text[96];
    std::snprintf(text, sizeof text, "(%.3f, %.3f)-(%.3f, %.3f)", r.x1, r.y1, r.x2, r.y2);
    return text;
}

}  // namespace boxrules

// What is wrong with the rules of Page, one line a fault; "" when nothing is.
inline std::string boxRuleFaults(const report::Page& page)
{
    using namespace boxrules;
    const std::vector<report::Recorded> items = report::recordPage(page);
    std::string faults;

    // A rule on the edge of a later fill comes back over it.
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (!shaded(items[i]))
            continue;
        const Rect f = rectOf(items[i]);
        for (std::size_t j = 0; j < i; ++j) {
            const report::Recorded& l = items[j];
            if (l.kind != report::Recorded::Kind::Line)
                continue;
            const auto [from, to] = spanOnEdge(l, f);
            if (to - from < kEps)
                continue;
            const bool h = horizontal(l);
            if (covered(rulesAlong(items, h, h ? l.y : l.x, i + 1), from, to) < to - from - kEps)
                faults += "fill " + at(f) + " covers the rule " + l.describe() + "\n";
        }
    }

    // Shaded boxes: touching fills, their union a rectangle, ruled all round.
    std::vector<Rect> fills;
    for (const report::Recorded& r : items)
        if (shaded(r))
            fills.push_back(rectOf(r));
    std::vector<int> box(fills.size(), -1);
    int boxes = 0;
    for (std::size_t s = 0; s < fills.size(); ++s) {
        if (box[s] >= 0)
            continue;
        box[s] = boxes;
        std::vector<std::size_t> todo{s};
        while (!todo.empty()) {
            const Rect a = fills[todo.back()];
            todo.pop_back();
            for (std::size_t t = 0; t < fills.size(); ++t) {
                const Rect b = fills[t];
                if (box[t] >= 0)
                    continue;
                const bool sideBySide = (std::fabs(a.x2 - b.x1) < kEps || std::fabs(b.x2 - a.x1) < kEps) &&
                                        std::min(a.y2, b.y2) - std::max(a.y1, b.y1) > kEps;
                const bool stacked = (std::fabs(a.y2 - b.y1) < kEps || std::fabs(b.y2 - a.y1) < kEps) &&
                                     std::min(a.x2, b.x2) - std::max(a.x1, b.x1) > kEps;
                if (sideBySide || stacked) {
                    box[t] = boxes;
                    todo.push_back(t);
                }
            }
        }
        ++boxes;
    }
    for (int b = 0; b < boxes; ++b) {
        Rect u{1e9, 1e9, -1e9, -1e9};
        double area = 0;
        for (std::size_t k = 0; k < fills.size(); ++k)
            if (box[k] == b) {
                u = {std::min(u.x1, fills[k].x1), std::min(u.y1, fills[k].y1), std::max(u.x2, fills[k].x2),
                     std::max(u.y2, fills[k].y2)};
                area += (fills[k].x2 - fills[k].x1) * (fills[k].y2 - fills[k].y1);
            }
        // Only a box that is a rectangle has four sides to rule.
        if (std::fabs(area - (u.x2 - u.x1) * (u.y2 - u.y1)) > 1e-4)
            continue;
        const struct {
            const char* name;
            bool horizontal;
            double at, from, to;
        } sides[] = {{"top", true, u.y1, u.x1, u.x2},
                     {"bottom", true, u.y2, u.x1, u.x2},
                     {"left", false, u.x1, u.y1, u.y2},
                     {"right", false, u.x2, u.y1, u.y2}};
        for (const auto& side : sides)
            if (covered(rulesAlong(items, side.horizontal, side.at), side.from, side.to) <
                side.to - side.from - 1e-4)
                faults += std::string("shaded box ") + at(u) + " has no " + side.name + " rule\n";
    }
    return faults;
}

}  // namespace estimatetest
