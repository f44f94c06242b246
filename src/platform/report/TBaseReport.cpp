#include "platform/report/TBaseReport.h"

#include "platform/report/CellObserver.h"
#include "platform/report/FontMetrics.h"
#include "platform/report/ReportError.h"
#include "platform/text/Cp1252.h"

#include <QBuffer>
#include <algorithm>
#include <cmath>

namespace report {
namespace {
// Rounding slack for "does this line still fit": layouts add up inch fractions.
constexpr double kEps = 1e-6;

CellObserver &cellObserver()
{
    static CellObserver observer;
    return observer;
}
}  // namespace

void SetCellObserver(CellObserver observer) { cellObserver() = std::move(observer); }

std::shared_ptr<const ImageData> ImageData::fromImage(const QImage &image)
{
    auto data = std::make_shared<ImageData>();
    QBuffer buffer(&data->encoded);
    buffer.open(QIODevice::WriteOnly);
    // Quality 80 is zlib's fastest level: a page of photos spends its time here, not decoding.
    image.save(&buffer, "PNG", 80);
    data->image = image;
    return data;
}

std::shared_ptr<const ImageData> ImageData::fromEncoded(const QByteArray &bytes)
{
    auto data = std::make_shared<ImageData>();
    data->encoded = bytes;
    if (!data->image.loadFromData(bytes, "PNG") || data->image.isNull())
        throw ReportError(ReportError::Kind::Corrupt, "report stream: an image is damaged");
    return data;
}

Document ReportJob::run() const
{
    TBaseReport report(settings, this);
    if (OnPrint)
        OnPrint(report);
    report.endPage();
    return report.takeDocument();
}

TBaseReport::TBaseReport(const JobSettings &settings) : TBaseReport(settings, nullptr) {}

TBaseReport::TBaseReport(const JobSettings &settings, const ReportJob *job)
    : m_settings(settings), m_job(job), m_orientation(settings.orientation)
{
    m_margin[0] = m_margin[1] = m_margin[2] = m_margin[3] = 0.5;
    beginPage();
}

TBaseReport::~TBaseReport() = default;

double TBaseReport::PageWidth() const
{
    return m_orientation == Orientation::Portrait ? m_settings.pageWidthIn : m_settings.pageHeightIn;
}

double TBaseReport::PageHeight() const
{
    return m_orientation == Orientation::Portrait ? m_settings.pageHeightIn : m_settings.pageWidthIn;
}

void TBaseReport::beginPage()
{
    Page page;
    page.widthIn = PageWidth();
    page.heightIn = PageHeight();
    m_doc.pages.push_back(std::move(page));
    ++m_pageNo;
    m_pageFont.reset();
    m_pagePen.reset();
    m_pageBrush.reset();
    m_pageTextBk.reset();
    ResetSection();
    Home();
    m_nextTab = 0;
    m_lineHasCells = false;
    m_horizontalRules.clear();
    // The header may itself move to a new line past the bottom; it must not start pages.
    m_inHeader = true;
    try {
        if (m_job && m_job->OnNewPage)
            m_job->OnNewPage(*this);
        if (m_job && m_job->OnPrintHeader)
            m_job->OnPrintHeader(*this);
        const auto hooks = m_pageHooks;   // a hook may remove itself
        for (const auto &hook : hooks)
            if (hook.atStart)
                hook.atStart(*this);
    } catch (...) {
        m_inHeader = false;
        throw;
    }
    m_inHeader = false;
}

void TBaseReport::endPage()
{
    m_inFooter = true;
    try {
        const auto hooks = m_pageHooks;
        for (auto it = hooks.rbegin(); it != hooks.rend(); ++it)
            if (it->atEnd)
                it->atEnd(*this);
        if (m_job && m_job->OnPrintFooter)
            m_job->OnPrintFooter(*this);
    } catch (...) {
        m_inFooter = false;
        throw;
    }
    m_inFooter = false;
}

int TBaseReport::addPageHook(std::function<void(TBaseReport &)> atStart, std::function<void(TBaseReport &)> atEnd)
{
    m_pageHooks.push_back({m_nextHookId, std::move(atStart), std::move(atEnd)});
    return m_nextHookId++;
}

void TBaseReport::removePageHook(int id)
{
    std::erase_if(m_pageHooks, [id](const PageHook &h) { return h.id == id; });
}

void TBaseReport::NewPage()
{
    if (m_inFooter || m_inHeader)
        throw ReportError(ReportError::Kind::Usage, "a new page cannot start inside a page header or footer");
    endPage();
    beginPage();
}

Document TBaseReport::takeDocument()
{
    Document doc = std::move(m_doc);
    m_doc = {};
    return doc;
}

void TBaseReport::SetSection(double left, double top, double right, double bottom)
{
    m_section[0] = left;
    m_section[1] = top;
    m_section[2] = right;
    m_section[3] = bottom;
}

void TBaseReport::ResetSection()
{
    SetSection(m_margin[0], m_margin[1], PageWidth() - m_margin[2], PageHeight() - m_margin[3]);
}

// Cursor ---------------------------------------------------------------------------------------

double TBaseReport::LineHeight() const
{
    return m_lineHeightMethod == LineHeightMethod::User ? m_userLineHeight : FontMetrics::lineSpacingIn(m_font);
}

void TBaseReport::SetLineHeight(double inches)
{
    m_userLineHeight = inches > 0 ? inches : 0;
    m_lineHeightMethod = LineHeightMethod::User;
}

void TBaseReport::SetLinesPerInch(double lines)
{
    SetLineHeight(lines > 0 ? 1.0 / lines : 0);
}

double TBaseReport::YPos() const
{
    const double ascent = FontMetrics::ascentIn(m_font);
    const double height = ascent + FontMetrics::descentIn(m_font);
    return m_lineTop + (LineHeight() - height) / 2 + ascent;
}

void TBaseReport::SetYPos(double y)
{
    m_lineTop += y - YPos();
}

void TBaseReport::GotoXY(double x, double y)
{
    m_x = x;
    SetYPos(y);
}

void TBaseReport::Home()
{
    m_x = m_section[0];
    m_lineTop = m_section[1];
    m_nextTab = 0;
    m_lineHasCells = false;
}

void TBaseReport::NewLine()
{
    m_lineTop += LineHeight();
    m_x = m_section[0];
    m_nextTab = 0;
    m_lineHasCells = false;
    if (!m_inHeader && !m_inFooter && m_lineTop + LineHeight() > m_section[3] + kEps)
        NewPage();
}

int TBaseReport::LinesLeft() const
{
    const double h = LineHeight();
    if (h <= 0)
        return 0;
    const double room = m_section[3] - LineBottom();
    return room < -kEps ? 0 : static_cast<int>(std::floor(room / h + kEps));
}

// Text -----------------------------------------------------------------------------------------

double TBaseReport::TextWidth(const std::string &text) const { return FontMetrics::textWidthIn(m_font, text); }
double TBaseReport::FontAscent() const { return FontMetrics::ascentIn(m_font); }
double TBaseReport::FontDescent() const { return FontMetrics::descentIn(m_font); }
double TBaseReport::FontHeight() const { return FontAscent() + FontDescent(); }

void TBaseReport::emitText(double x, double y, const std::string &text, bool utf8)
{
    if (text.empty())
        return;
    syncFont();
    if (!m_pageTextBk || !(*m_pageTextBk == m_textBk)) {
        m_pageTextBk = m_textBk;
        m_doc.pages.back().commands.emplace_back(m_textBk);
    }
    m_doc.pages.back().commands.emplace_back(cmd::Text{x, y, text, utf8});
}

void TBaseReport::Print(const std::string &text)
{
    // A tab character moves to the next tab stop; what follows it fills that cell.
    const std::size_t tab = text.find('\t');
    const std::string head = tab == std::string::npos ? text : text.substr(0, tab);
    emitText(m_x, YPos(), head);
    m_x += TextWidth(head);
    for (std::size_t from = tab; from != std::string::npos;) {
        const std::size_t nextTab = text.find('\t', from + 1);
        PrintTab(text.substr(from + 1, nextTab == std::string::npos ? std::string::npos : nextTab - from - 1));
        from = nextTab;
    }
}

void TBaseReport::Println(const std::string &text)
{
    Print(text);
    NewLine();
}

void TBaseReport::PrintLeft(const std::string &text, double x)
{
    m_x = x;
    Print(text);
}

void TBaseReport::PrintRight(const std::string &text, double x)
{
    emitText(x - TextWidth(text), YPos(), text);
    m_x = x;
}

void TBaseReport::PrintCenter(const std::string &text, double x)
{
    const double w = TextWidth(text);
    emitText(x - w / 2, YPos(), text);
    m_x = x + w / 2;
}

void TBaseReport::PrintXY(double x, double y, const std::string &text)
{
    GotoXY(x, y);
    Print(text);
}

void TBaseReport::PrintXYUtf8(double x, double y, const std::string &utf8)
{
    GotoXY(x, y);
    emitText(m_x, YPos(), utf8, true);
    m_x += TextWidth(text::utf8ToCp1252(utf8));
}

// Fonts ----------------------------------------------------------------------------------------

void TBaseReport::SetFont(const std::string &name, double sizePt)
{
    m_font.name = name;
    m_font.sizePt = sizePt;
}

void TBaseReport::PushFont() { m_fontStack.push_back(m_font); }

void TBaseReport::PopFont()
{
    if (m_fontStack.empty())
        throw ReportError(ReportError::Kind::Usage, "no saved font to restore");
    m_font = m_fontStack.back();
    m_fontStack.pop_back();
}

void TBaseReport::syncFont()
{
    if (!m_pageFont || !(*m_pageFont == m_font)) {
        m_pageFont = m_font;
        m_doc.pages.back().commands.emplace_back(cmd::SetFont{m_font});
    }
}

// Shapes ---------------------------------------------------------------------------------------

void TBaseReport::syncPenBrush()
{
    if (!m_pagePen || !(*m_pagePen == m_pen)) {
        m_pagePen = m_pen;
        m_doc.pages.back().commands.emplace_back(cmd::SetPen{m_pen});
    }
    if (!m_pageBrush || !(*m_pageBrush == m_brush)) {
        m_pageBrush = m_brush;
        m_doc.pages.back().commands.emplace_back(cmd::SetBrush{m_brush});
    }
}

void TBaseReport::addDrawing(Command command)
{
    syncPenBrush();
    m_doc.pages.back().commands.push_back(std::move(command));
}

void TBaseReport::LineTo(double x, double y)
{
    Line(m_penPos.x, m_penPos.y, x, y);
}

void TBaseReport::Line(double x1, double y1, double x2, double y2)
{
    addDrawing(cmd::Shape{cmd::ShapeKind::Line, {x1, y1}, {x2, y2}, {}, {}});
    m_penPos = {x2, y2};
}

void TBaseReport::Rectangle(double x1, double y1, double x2, double y2)
{
    addDrawing(cmd::Shape{cmd::ShapeKind::Rectangle, {x1, y1}, {x2, y2}, {}, {}});
}

void TBaseReport::RoundRect(double x1, double y1, double x2, double y2, double cornerW, double cornerH)
{
    addDrawing(cmd::Shape{cmd::ShapeKind::RoundRect, {x1, y1}, {x2, y2}, {cornerW, cornerH}, {}});
}

void TBaseReport::Ellipse(double x1, double y1, double x2, double y2)
{
    addDrawing(cmd::Shape{cmd::ShapeKind::Ellipse, {x1, y1}, {x2, y2}, {}, {}});
}

void TBaseReport::Arc(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4)
{
    addDrawing(cmd::Shape{cmd::ShapeKind::Arc, {x1, y1}, {x2, y2}, {x3, y3}, {x4, y4}});
}

void TBaseReport::Chord(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4)
{
    addDrawing(cmd::Shape{cmd::ShapeKind::Chord, {x1, y1}, {x2, y2}, {x3, y3}, {x4, y4}});
}

void TBaseReport::Pie(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4)
{
    addDrawing(cmd::Shape{cmd::ShapeKind::Pie, {x1, y1}, {x2, y2}, {x3, y3}, {x4, y4}});
}

void TBaseReport::Polygon(const std::vector<PointIn> &points)
{
    PolyPolygon({points}, cmd::FillRule::Alternate);
}

void TBaseReport::PolyLine(const std::vector<PointIn> &points)
{
    PolyPolyline({points});
}

namespace {

// Outlines of fewer than two points draw nothing; a poly left without any is not drawn.
cmd::Poly drawablePoly(cmd::PolyKind kind, const std::vector<std::vector<PointIn>> &outlines, cmd::FillRule rule)
{
    cmd::Poly poly{kind, {}, rule};
    for (const auto &outline : outlines)
        if (outline.size() >= 2)
            poly.outlines.push_back(outline);
    return poly;
}

}  // namespace

void TBaseReport::PolyPolygon(const std::vector<std::vector<PointIn>> &outlines, cmd::FillRule rule)
{
    cmd::Poly poly = drawablePoly(cmd::PolyKind::Polygon, outlines, rule);
    if (!poly.outlines.empty())
        addDrawing(std::move(poly));
}

void TBaseReport::PolyPolyline(const std::vector<std::vector<PointIn>> &outlines)
{
    cmd::Poly poly = drawablePoly(cmd::PolyKind::Polyline, outlines, cmd::FillRule::Alternate);
    if (!poly.outlines.empty())
        addDrawing(std::move(poly));
}

void TBaseReport::FillRect(double x1, double y1, double x2, double y2)
{
    addDrawing(cmd::Shape{cmd::ShapeKind::FillRect, {x1, y1}, {x2, y2}, {}, {}});
}

void TBaseReport::PrintBitmapRect(double x1, double y1, double x2, double y2, const QImage &image)
{
    if (image.isNull())
        return;
    // The same picture drawn on many pages (a logo) is stored once per job.
    auto &data = m_images[image.cacheKey()];
    if (!data)
        data = ImageData::fromImage(image);
    m_doc.pages.back().commands.emplace_back(cmd::Image{{x1, y1}, {x2, y2}, data});
}

void TBaseReport::SetClipRect(double x1, double y1, double x2, double y2)
{
    m_doc.pages.back().commands.emplace_back(cmd::Clip{cmd::ClipKind::Rectangle, {{x1, y1}, {x2, y2}}});
}

void TBaseReport::SetClipEllipse(double x1, double y1, double x2, double y2)
{
    m_doc.pages.back().commands.emplace_back(cmd::Clip{cmd::ClipKind::Ellipse, {{x1, y1}, {x2, y2}}});
}

void TBaseReport::SetClipPolygon(const std::vector<PointIn> &points)
{
    m_doc.pages.back().commands.emplace_back(cmd::Clip{cmd::ClipKind::Polygon, points});
}

void TBaseReport::ResetClip()
{
    m_doc.pages.back().commands.emplace_back(cmd::Clip{cmd::ClipKind::None, {}});
}

}  // namespace report

// Tabs -----------------------------------------------------------------------------------------

namespace report {

void TBaseReport::PrintCharJustify(const std::string &text, char ch, double x)
{
    const std::size_t at = text.find(ch);
    if (at == std::string::npos) {
        PrintRight(text, x);
        return;
    }
    PrintLeft(text, x - TextWidth(text.substr(0, at)));
}

void TBaseReport::ClearTabs()
{
    m_tabs.clear();
    m_nextTab = 0;
    m_override.reset();
}

void TBaseReport::SetTab(double pos, Justify justify, double width, int margin, int lines, int shade)
{
    TabStop tab;
    tab.pos = pos != NA ? pos : m_tabs.empty() ? m_section[0] : m_tabs.back().end();
    tab.justify = justify;
    tab.width = width < 0 ? 0 : width;
    tab.margin = margin;
    tab.lines = lines & BOXLINEALL;
    tab.shade = std::clamp(shade, 0, 100);
    m_tabs.push_back(tab);
}

const TabStop &TBaseReport::GetTab(int n) const
{
    if (n < 1 || n > int(m_tabs.size()))
        throw ReportError(ReportError::Kind::Usage, "there is no tab " + std::to_string(n));
    return m_tabs[std::size_t(n - 1)];
}

void TBaseReport::Tab(int leftWidth, int rightWidth, int topWidth, int bottomWidth, int shade)
{
    CellOverride o;
    o.widths[0] = leftWidth;
    o.widths[1] = rightWidth;
    o.widths[2] = topWidth;
    o.widths[3] = bottomWidth;
    o.shade = shade;
    m_override = o;
}

void TBaseReport::drawBoxLine(double x1, double y1, double x2, double y2, int widthDots)
{
    const PenSpec saved = m_pen;
    m_pen = PenSpec{m_boxLineColor, widthDots <= 1 ? 0 : widthDots / kDotsPerInch, PenStyle::Solid, PenMode::Copy};
    Line(x1, y1, x2, y2);
    m_pen = saved;
}

void TBaseReport::drawHorizontalRule(double x1, double x2, double y, int widthDots)
{
    drawBoxLine(x1, y, x2, y, widthDots);
    m_horizontalRules.push_back({x1, x2, y, widthDots});
}

void TBaseReport::printCell(const TabStop &tab, const std::string &text)
{
    const double x1 = tab.pos, x2 = tab.end();
    const double y1 = LineTop(), y2 = LineBottom();
    int widths[4] = {tab.lines & BOXLINELEFT ? 1 : 0, tab.lines & BOXLINERIGHT ? 1 : 0,
                     tab.lines & BOXLINETOP ? 1 : 0, tab.lines & BOXLINEBOTTOM ? 1 : 0};
    int shade = tab.shade;
    if (m_override) {
        for (int i = 0; i < 4; ++i)
            if (m_override->widths[i] != kKeepTab)
                widths[i] = std::max(0, m_override->widths[i]);
        if (m_override->shade != kKeepTab)
            shade = std::clamp(m_override->shade, 0, 100);
        m_override.reset();
    }
    if (shade > 0) {
        // The shade tints the tab colour towards the white of the paper.
        auto mix = [shade](Rgb c, int bits) {
            const int v = int(c >> bits & 0xFF);
            return Rgb(255 - (255 - v) * shade / 100) << bits;
        };
        const BrushSpec saved = m_brush;
        m_brush = BrushSpec{mix(m_tabColor, 16) | mix(m_tabColor, 8) | mix(m_tabColor, 0), BrushStyle::Solid};
        FillRect(x1, y1, x2, y2);
        m_brush = saved;
        // The fill covers half of a box rule drawn before along its top (the rule that closed
        // the box above, or the top of this box): that rule is drawn again over it. Rules
        // above this line are done with.
        constexpr double eps = 1e-9;
        std::erase_if(m_horizontalRules, [&](const HorizontalRule &r) { return r.y < y1 - eps; });
        for (const HorizontalRule &r : m_horizontalRules) {
            const double from = std::max(r.x1, x1), to = std::min(r.x2, x2);
            if (to > from && (std::abs(r.y - y1) < eps || std::abs(r.y - y2) < eps))
                drawBoxLine(from, r.y, to, r.y, r.width);
        }
        // The fill covers half of the rule the cell before drew on the shared edge.
        if (m_lineHasCells && m_lastRightRule && std::abs(m_lastRightRule->x - x1) < 1e-9)
            drawBoxLine(x1, y1, x1, y2, m_lastRightRule->width);
    }
    // A left rule on the edge the cell before has just ruled as wide is that rule again: boxed
    // rows would otherwise draw every inner edge twice.
    const bool ruled = m_lineHasCells && m_lastRightRule && std::abs(m_lastRightRule->x - x1) < 1e-9 &&
                       m_lastRightRule->width == widths[0];
    if (widths[0] && !ruled) drawBoxLine(x1, y1, x1, y2, widths[0]);
    if (widths[1]) drawBoxLine(x2, y1, x2, y2, widths[1]);
    if (widths[2]) drawHorizontalRule(x1, x2, y1, widths[2]);
    if (widths[3]) drawHorizontalRule(x1, x2, y2, widths[3]);
    if (const CellObserver &observe = cellObserver())
        observe(*this, tab, text);
    const double inset = tab.margin / 100.0;
    switch (tab.justify) {
    case Justify::Left:
    case Justify::Block:
        emitText(x1 + inset, YPos(), text);
        break;
    case Justify::Center:
        emitText((x1 + x2 - TextWidth(text)) / 2, YPos(), text);
        break;
    case Justify::Right:
        emitText(x2 - inset - TextWidth(text), YPos(), text);
        break;
    }
    m_x = x2;
    m_lineHasCells = true;
    m_lastRightRule.reset();
    if (widths[1])
        m_lastRightRule = RightRule{x2, widths[1]};
}

void TBaseReport::PrintTab(const std::string &text)
{
    if (m_tabs.empty()) {
        Print(text);
        return;
    }
    // Spacer rows print more empty cells than there are tabs to be sure every column is
    // ruled; past the last tab a cell has no box, and its text, if any, follows on the line.
    if (m_nextTab >= int(m_tabs.size())) {
        Print(text);
        return;
    }
    printCell(m_tabs[std::size_t(m_nextTab++)], text);
}

void TBaseReport::FinishTabBox(int width)
{
    if (m_tabs.empty())
        return;
    double left = m_tabs.front().pos, right = m_tabs.front().end();
    for (const auto &t : m_tabs) {
        left = std::min(left, t.pos);
        right = std::max(right, t.end());
    }
    const double y = m_lineHasCells ? LineBottom() : LineTop();
    drawHorizontalRule(left, right, y, width);
}

void TBaseReport::SaveTabs(int n) { m_savedTabs[n] = m_tabs; }

void TBaseReport::RestoreTabs(int n)
{
    auto it = m_savedTabs.find(n);
    if (it == m_savedTabs.end())
        throw ReportError(ReportError::Kind::Usage, "tab set " + std::to_string(n) + " was never saved");
    m_tabs = it->second;
    m_nextTab = 0;
    m_override.reset();
}

void TBaseReport::PushTabs() { m_tabStack.push_back({m_tabs, m_nextTab}); }

void TBaseReport::PopTabs()
{
    if (m_tabStack.empty())
        throw ReportError(ReportError::Kind::Usage, "no saved tabs to restore");
    m_tabs = std::move(m_tabStack.back().tabs);
    m_nextTab = m_tabStack.back().next;
    m_tabStack.pop_back();
}

void TBaseReport::SaveFont(int n) { m_savedFonts[n] = m_font; }

void TBaseReport::RestoreFont(int n)
{
    auto it = m_savedFonts.find(n);
    if (it == m_savedFonts.end())
        throw ReportError(ReportError::Kind::Usage, "font " + std::to_string(n) + " was never saved");
    m_font = it->second;
}

}  // namespace report
