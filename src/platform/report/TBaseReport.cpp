#include "platform/report/TBaseReport.h"

#include "platform/report/FontMetrics.h"
#include "platform/report/ReportError.h"

#include <QBuffer>
#include <algorithm>
#include <cmath>

namespace report {
namespace {
// Rounding slack for "does this line still fit": layouts add up inch fractions.
constexpr double kEps = 1e-6;
}  // namespace

std::shared_ptr<const ImageData> ImageData::fromImage(const QImage &image)
{
    auto data = std::make_shared<ImageData>();
    QBuffer buffer(&data->encoded);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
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
    if (OnPrintFooter) {
        report.m_inFooter = true;
        OnPrintFooter(report);
        report.m_inFooter = false;
    }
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
    if (!m_job)
        return;
    // The header may itself move to a new line past the bottom; it must not start pages.
    m_inHeader = true;
    try {
        if (m_job->OnNewPage)
            m_job->OnNewPage(*this);
        if (m_job->OnPrintHeader)
            m_job->OnPrintHeader(*this);
    } catch (...) {
        m_inHeader = false;
        throw;
    }
    m_inHeader = false;
}

void TBaseReport::NewPage()
{
    if (m_inFooter || m_inHeader)
        throw ReportError(ReportError::Kind::Usage, "a new page cannot start inside a page header or footer");
    if (m_job && m_job->OnPrintFooter) {
        m_inFooter = true;
        try {
            m_job->OnPrintFooter(*this);
        } catch (...) {
            m_inFooter = false;
            throw;
        }
        m_inFooter = false;
    }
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
}

void TBaseReport::NewLine()
{
    m_lineTop += LineHeight();
    m_x = m_section[0];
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

void TBaseReport::emitText(double x, double y, const std::string &text)
{
    if (text.empty())
        return;
    syncFont();
    if (!m_pageTextBk || !(*m_pageTextBk == m_textBk)) {
        m_pageTextBk = m_textBk;
        m_doc.pages.back().commands.emplace_back(m_textBk);
    }
    m_doc.pages.back().commands.emplace_back(cmd::Text{x, y, text});
}

void TBaseReport::Print(const std::string &text)
{
    emitText(m_x, YPos(), text);
    m_x += TextWidth(text);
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
    if (points.size() >= 2)
        addDrawing(cmd::Poly{cmd::PolyKind::Polygon, points});
}

void TBaseReport::PolyLine(const std::vector<PointIn> &points)
{
    if (points.size() >= 2)
        addDrawing(cmd::Poly{cmd::PolyKind::Polyline, points});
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
