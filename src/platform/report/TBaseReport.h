// The drawing target a report job's events draw on: a page in inches with margins, a section,
// a text cursor with lines, fonts, pens, brushes, shapes, images and clipping. Everything drawn
// becomes commands of the current page of the job's Document (PageModel.h); nothing is
// rendered here.
//
// The cursor: XPos is where the next Print starts; the current line runs from LineTop() for
// LineHeight() inches, and YPos() is its text baseline, placed so the current font sits centred
// in the line. GotoXY moves the baseline; NewLine moves to the next line and, outside the page
// header and footer events, starts a new page when that line would end below the section.
//
// Text arguments are cp1252. Lengths are inches from the page's top-left corner.
// Thread rule: one job on the UI thread (the font metric uses Qt's font database).
#pragma once

#include "platform/report/PageModel.h"

#include <QImage>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace report {

class TBaseReport;
class TMemoBuf;

enum class Orientation { Portrait, Landscape };
enum class TextBKMode { Transparent, Opaque };
enum class LineHeightMethod { Font, User };

// Justification of tab cells and memo lines; Block spreads a memo line over its width.
enum class Justify { Left, Center, Right, Block };

// Box lines of a tab cell, summed.
inline constexpr int BOXLINENONE = 0;
inline constexpr int BOXLINELEFT = 1;
inline constexpr int BOXLINERIGHT = 2;
inline constexpr int BOXLINETOP = 4;
inline constexpr int BOXLINEBOTTOM = 8;
inline constexpr int BOXLINEALL = 15;
// A tab position that means "where the previous tab ends".
inline constexpr double NA = -1e30;
// In a per-cell override: keep the tab's own line or shade.
inline constexpr int kKeepTab = -1;

struct TabStop {
    double pos = 0;          // left edge, inches from the page's left edge
    Justify justify = Justify::Left;
    double width = 0;        // inches
    int margin = 0;          // text inset from the cell's edges, hundredths of an inch
    int lines = BOXLINENONE; // BOXLINE* sum
    int shade = 0;           // percent of the tab colour filling the cell
    double end() const { return pos + width; }
};

// Pen widths given in dots are dots of a 600 dpi printer, the device the layouts were made for.
inline constexpr double kDotsPerInch = 600;

struct JobSettings {
    double pageWidthIn = 8.5;   // Letter
    double pageHeightIn = 11;
    Orientation orientation = Orientation::Portrait;
    // Unprintable border of the device at each edge, in inches.
    double leftWaste = 0.25, topWaste = 0.25, rightWaste = 0.25, bottomWaste = 0.25;
};

// A report job: the body event draws the pages; the engine raises the page events around it.
// Order: OnNewPage then OnPrintHeader at the start of every page (the first, those the body
// starts with NewPage, and those NewLine starts), OnPrint once, OnPrintFooter at the end of
// every page. NewPage is refused inside OnPrintFooter and OnPrintHeader.
struct ReportJob {
    JobSettings settings;
    std::function<void(TBaseReport &)> OnPrint;
    std::function<void(TBaseReport &)> OnNewPage;
    std::function<void(TBaseReport &)> OnPrintHeader;
    std::function<void(TBaseReport &)> OnPrintFooter;

    // Runs the events; exceptions from them propagate and no document is returned.
    Document run() const;
};

class TBaseReport {
public:
    // A target with no job events, its first page begun (for drawings recorded outside a job).
    explicit TBaseReport(const JobSettings &settings = {});
    TBaseReport(const TBaseReport &) = delete;
    TBaseReport &operator=(const TBaseReport &) = delete;
    virtual ~TBaseReport();

    // Page
    double PageWidth() const;
    double PageHeight() const;
    Orientation GetOrientation() const { return m_orientation; }
    // Takes effect from the next page.
    void SetOrientation(Orientation orientation) { m_orientation = orientation; }
    int CurrentPage() const { return m_pageNo; }
    void NewPage();

    // Margins and section. Setting a margin leaves the section alone until ResetSection.
    double MarginLeft() const { return m_margin[0]; }
    double MarginTop() const { return m_margin[1]; }
    double MarginRight() const { return m_margin[2]; }
    double MarginBottom() const { return m_margin[3]; }
    void SetMarginLeft(double v) { m_margin[0] = v; }
    void SetMarginTop(double v) { m_margin[1] = v; }
    void SetMarginRight(double v) { m_margin[2] = v; }
    void SetMarginBottom(double v) { m_margin[3] = v; }
    double SectionLeft() const { return m_section[0]; }
    double SectionTop() const { return m_section[1]; }
    double SectionRight() const { return m_section[2]; }
    double SectionBottom() const { return m_section[3]; }
    void SetSection(double left, double top, double right, double bottom);
    void ResetSection();
    double LeftWaste() const { return m_settings.leftWaste; }
    double TopWaste() const { return m_settings.topWaste; }
    double RightWaste() const { return m_settings.rightWaste; }
    double BottomWaste() const { return m_settings.bottomWaste; }

    // Cursor and lines
    double XPos() const { return m_x; }
    double YPos() const;
    void SetXPos(double x) { m_x = x; }
    void SetYPos(double y);
    void GotoXY(double x, double y);
    void Home();
    double LineTop() const { return m_lineTop; }
    double LineBottom() const { return m_lineTop + LineHeight(); }
    void SetLineTop(double y) { m_lineTop = y; m_lineHasCells = false; }
    double LineHeight() const;
    // A set line height stays until ResetLineHeight, which goes back to the font's.
    void SetLineHeight(double inches);
    void SetLinesPerInch(double lines);
    void ResetLineHeight() { m_lineHeightMethod = LineHeightMethod::Font; }
    LineHeightMethod GetLineHeightMethod() const { return m_lineHeightMethod; }
    // Re-centres the current font in the current line; the baseline always follows the font,
    // so this keeps the call sites of the ported code and changes nothing.
    void AdjustLine() {}
    void NewLine();
    // Whole lines of the current height that fit between the bottom of the current line and
    // the bottom of the section.
    int LinesLeft() const;

    // Text
    void Print(const std::string &text);
    void Println(const std::string &text);
    void PrintLeft(const std::string &text, double x);
    void PrintRight(const std::string &text, double x);
    void PrintCenter(const std::string &text, double x);
    void PrintXY(double x, double y, const std::string &text);
    // A text in UTF-8 with letters cp1252 lacks (rich text of another code page), as PrintXY.
    void PrintXYUtf8(double x, double y, const std::string &utf8);
    double TextWidth(const std::string &text) const;
    double FontHeight() const;   // ascent + descent
    double FontAscent() const;
    double FontDescent() const;
    void SetTextBKMode(TextBKMode mode) { m_textBk.opaque = mode == TextBKMode::Opaque; }
    TextBKMode GetTextBKMode() const { return m_textBk.opaque ? TextBKMode::Opaque : TextBKMode::Transparent; }
    void SetBackgroundColor(Rgb color) { m_textBk.color = color; }
    Rgb BackgroundColor() const { return m_textBk.color; }

    // Text with the first `ch` (a decimal point) at x; without `ch`, right-aligned at x.
    void PrintCharJustify(const std::string &text, char ch, double x);

    // Tab stops. PrintTab prints into the next tab of the current line: the cell is shaded,
    // boxed and filled with the text (justified inside the cell margin) even when the text is
    // empty. Past the last tab there is no cell: text prints at XPos and empty cells draw
    // nothing. NewLine starts again at the first tab. A tab character in Print's text moves to
    // the next tab the same way.
    void ClearTabs();
    void SetTab(double pos, Justify justify, double width, int margin, int lines, int shade);
    void PrintTab(const std::string &text);
    // Overrides the next cell's box lines (0 none, a width in dots draws it, kKeepTab keeps the
    // tab's own) and shade (percent, or kKeepTab).
    void Tab(int leftWidth, int rightWidth, int topWidth, int bottomWidth, int shade);
    // Draws a line across the tabs of the current line: under the last printed line when the
    // current line has no cell yet, else under the current line. Closes boxes at a page end.
    void FinishTabBox(int width);
    int TabCount() const { return int(m_tabs.size()); }
    // 1-based: the cell's edges, and the edges of its text inside the margin.
    const TabStop &GetTab(int n) const;
    double TabStart(int n) const { return GetTab(n).pos; }
    double TabEnd(int n) const { return GetTab(n).end(); }
    double TabTextStart(int n) const { return GetTab(n).pos + GetTab(n).margin / 100.0; }
    double TabTextEnd(int n) const { return GetTab(n).end() - GetTab(n).margin / 100.0; }
    // The colour a cell's shade percent tints (black gives greys).
    Rgb TabColor() const { return m_tabColor; }
    void SetTabColor(Rgb color) { m_tabColor = color; }
    Rgb BoxLineColor() const { return m_boxLineColor; }
    void SetBoxLineColor(Rgb color) { m_boxLineColor = color; }
    // Numbered saved tab sets and font slots; restoring a number never saved throws
    // ReportError (Usage). The tab stack saves the tabs and the position in them.
    void SaveTabs(int n);
    void RestoreTabs(int n);
    void PushTabs();
    void PopTabs();
    void SaveFont(int n);
    void RestoreFont(int n);

    // Memo buffers, word-wrapped with the current font between the buffer's print start and
    // end. MemoLines counts the lines left from the buffer's position; PrintMemo prints at most
    // `lines` of them (0: all), each on the current line followed by NewLine (so a long memo
    // continues on the next page), with the empty cells of the remaining tabs first when
    // `printTabs`; GetMemoLine takes the next line without printing it.
    int MemoLines(TMemoBuf &memo);
    void PrintMemo(TMemoBuf &memo, int lines, bool printTabs);
    std::string GetMemoLine(TMemoBuf &memo, bool &eol);

    // Fonts
    const FontSpec &Font() const { return m_font; }
    void SetFont(const std::string &name, double sizePt);
    void SetFontSpec(const FontSpec &font) { m_font = font; }
    const std::string &FontName() const { return m_font.name; }
    void SetFontName(const std::string &name) { m_font.name = name; }
    double FontSize() const { return m_font.sizePt; }
    void SetFontSize(double pt) { m_font.sizePt = pt; }
    bool Bold() const { return m_font.bold; }
    void SetBold(bool on) { m_font.bold = on; }
    bool Italic() const { return m_font.italic; }
    void SetItalic(bool on) { m_font.italic = on; }
    bool Underline() const { return m_font.underline; }
    void SetUnderline(bool on) { m_font.underline = on; }
    bool Strikeout() const { return m_font.strikeout; }
    void SetStrikeout(bool on) { m_font.strikeout = on; }
    Rgb FontColor() const { return m_font.color; }
    void SetFontColor(Rgb color) { m_font.color = color; }
    double FontRotation() const { return m_font.rotationDeg; }
    void SetFontRotation(double degrees) { m_font.rotationDeg = degrees; }
    // Kept for the callers that set them; every font here is a Unicode outline font, so they
    // change nothing on the page.
    void SetFontCharset(int charset) { m_fontCharset = charset; }
    void SetFontPitch(int pitch) { m_fontPitch = pitch; }
    void PushFont();
    // Throws ReportError (Usage) on an empty font stack.
    void PopFont();

    // Pens and brushes
    const PenSpec &Pen() const { return m_pen; }
    const BrushSpec &Brush() const { return m_brush; }
    void SetPenColor(Rgb color) { m_pen.color = color; }
    void SetPenWidth(int dots) { m_pen.widthIn = dots <= 1 ? 0 : dots / kDotsPerInch; }
    void SetPenWidthInches(double inches) { m_pen.widthIn = inches < 0 ? 0 : inches; }
    void SetPenStyle(PenStyle style) { m_pen.style = style; }
    void SetPenMode(PenMode mode) { m_pen.mode = mode; }
    void SetBrushColor(Rgb color) { m_brush.color = color; }
    void SetBrushStyle(BrushStyle style) { m_brush.style = style; }
    // The whole pen or brush at once, as Pen() and Brush() gave it: put back what was saved.
    void SetPenSpec(const PenSpec &pen)
    {
        m_pen = pen;
        SetPenWidthInches(pen.widthIn);
    }
    void SetBrushSpec(const BrushSpec &brush) { m_brush = brush; }

    // Shapes: outlines with the pen, insides with the brush.
    void MoveTo(double x, double y) { m_penPos = {x, y}; }
    void LineTo(double x, double y);
    void Line(double x1, double y1, double x2, double y2);
    void Rectangle(double x1, double y1, double x2, double y2);
    void RoundRect(double x1, double y1, double x2, double y2, double cornerW, double cornerH);
    void Ellipse(double x1, double y1, double x2, double y2);
    void Arc(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4);
    void Chord(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4);
    void Pie(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4);
    void Polygon(const std::vector<PointIn> &points);
    void PolyLine(const std::vector<PointIn> &points);
    // Several outlines filled as one shape by `rule` (the hole of an "o" stays open); polylines
    // of several outlines draw each as its own line.
    void PolyPolygon(const std::vector<std::vector<PointIn>> &outlines, cmd::FillRule rule);
    void PolyPolyline(const std::vector<std::vector<PointIn>> &outlines);
    void FillRect(double x1, double y1, double x2, double y2);
    void PrintBitmapRect(double x1, double y1, double x2, double y2, const QImage &image);

    // Clipping, until replaced or reset.
    void SetClipRect(double x1, double y1, double x2, double y2);
    void SetClipEllipse(double x1, double y1, double x2, double y2);
    void SetClipPolygon(const std::vector<PointIn> &points);
    void ResetClip();

    // Called at the start of every page after its header events, and at the end of every page
    // before its footer event (report shells hook their page events here). Returns an id.
    int addPageHook(std::function<void(TBaseReport &)> atStart, std::function<void(TBaseReport &)> atEnd);
    void removePageHook(int id);

    // The pages drawn so far; the last is the current page.
    const Document &document() const { return m_doc; }
    Document takeDocument();

protected:
    TBaseReport(const JobSettings &settings, const ReportJob *job);
    void beginPage();
    void endPage();
    void addDrawing(Command command);
    void emitText(double x, double y, const std::string &text, bool utf8 = false);
    void syncFont();
    void syncPenBrush();
    void printCell(const TabStop &tab, const std::string &text);
    void drawBoxLine(double x1, double y1, double x2, double y2, int widthDots);
    void printMemoLine(TMemoBuf &memo, const std::string &line, bool lastOfParagraph);

    JobSettings m_settings;
    Document m_doc;
    const ReportJob *m_job = nullptr;
    int m_pageNo = 0;
    bool m_inHeader = false;
    bool m_inFooter = false;
    Orientation m_orientation = Orientation::Portrait;

    double m_margin[4] = {0, 0, 0, 0};   // left, top, right, bottom
    double m_section[4] = {0, 0, 8.5, 11};
    double m_x = 0;
    double m_lineTop = 0;
    double m_userLineHeight = 1.0 / 6;
    LineHeightMethod m_lineHeightMethod = LineHeightMethod::Font;
    PointIn m_penPos;

    FontSpec m_font;
    int m_fontCharset = 0;
    int m_fontPitch = 0;
    std::vector<FontSpec> m_fontStack;
    PenSpec m_pen;
    BrushSpec m_brush;
    cmd::SetTextBackground m_textBk;

    // What the current page's commands last set, so state is written only when it changes.
    std::optional<FontSpec> m_pageFont;
    std::optional<PenSpec> m_pagePen;
    std::optional<BrushSpec> m_pageBrush;
    std::optional<cmd::SetTextBackground> m_pageTextBk;
    std::map<qint64, std::shared_ptr<const ImageData>> m_images;

    struct TabState {
        std::vector<TabStop> tabs;
        int next = 0;
    };
    std::vector<TabStop> m_tabs;
    int m_nextTab = 0;           // index of the tab PrintTab fills next
    bool m_lineHasCells = false; // a cell was printed on the current line
    struct CellOverride {
        int widths[4] = {kKeepTab, kKeepTab, kKeepTab, kKeepTab};   // left, right, top, bottom
        int shade = kKeepTab;
    };
    std::optional<CellOverride> m_override;
    struct RightRule {
        double x;
        int width;
    };
    std::optional<RightRule> m_lastRightRule;   // of the cell printed last on this line
    // The box's horizontal rules drawn on this page at or below the current line, so that a
    // shaded cell filled after them can draw them again over its fill.
    struct HorizontalRule {
        double x1, x2, y;
        int width;
    };
    std::vector<HorizontalRule> m_horizontalRules;
    void drawHorizontalRule(double x1, double x2, double y, int widthDots);
    Rgb m_tabColor = kBlack;
    Rgb m_boxLineColor = kBlack;
    std::map<int, std::vector<TabStop>> m_savedTabs;
    std::vector<TabState> m_tabStack;
    std::map<int, FontSpec> m_savedFonts;

    struct PageHook {
        int id;
        std::function<void(TBaseReport &)> atStart, atEnd;
    };
    std::vector<PageHook> m_pageHooks;
    int m_nextHookId = 1;

    friend struct ReportJob;
    friend class TReportShell;
};

}  // namespace report
