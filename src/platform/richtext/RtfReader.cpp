// The RTF reader: a group stack of character, paragraph and destination state feeding a
// QTextCursor. Control words it does not know are passed over, as RTF readers do; destinations
// marked \* that it does not know are skipped whole.
#include "platform/richtext/RichText.h"

#include "platform/image/ImageError.h"
#include "platform/image/ImageLoader.h"
#include "platform/metafile/EmfReader.h"
#include "platform/metafile/WmfReader.h"
#include "platform/report/ReportOutput.h"
#include "platform/text/CodePage.h"
#include "platform/text/Cp1252.h"

#include <QByteArrayView>
#include <QColor>
#include <QtEndian>
#include <QImage>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextFrame>
#include <QTextTable>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <vector>

namespace richtext {

namespace {

// Where the text of a group goes. pushGroup copies the whole State, so a group inherits its
// parent's destination and popGroup restores the parent's. Text and FieldResult reach the
// document, Skip drops everything, and the rest gather font names, colours, picture bytes or a
// field instruction.
enum class Dest { Text, Skip, FontTable, FontEntry, ColorTable, Picture, FieldInst, FieldResult, Field };

// sides is a bit mask: 1 left, 2 top, 4 right, 8 bottom, so \box sets 15. Width and space are in
// twips, and color indexes the colour table.
struct BorderSpec {
    int sides = 0;
    int widthTw = 0;
    int spaceTw = 0;
    int color = 0;
};

// halfPoints 24 is 12 points. font -1 means no \f was seen, so charFormat and codePage fall back
// to the \deff font.
struct CharState {
    int font = -1;
    int halfPoints = 24;
    bool bold = false, italic = false, underline = false, strike = false;
    int color = 0;
    int vertical = 0;   // 1 super, -1 sub
};

// \pard resets this state except the page break. li, ri, fi, sb, sa and sl are twips. For sl, a
// negative value is an exact line height and a positive one a minimum; with slMult it is a
// multiple of 240, which is single spacing.
struct ParaState {
    int align = 0;   // 0 left 1 centre 2 right 3 justified
    int li = 0, ri = 0, fi = 0, sb = 0, sa = 0, sl = 0;
    bool slMult = false;
    int itap = 0;   // table nesting depth of the paragraph: 0 body text, 1 a cell, 2 a cell of a table in a cell...
    bool pageBreakBefore = false;
    std::vector<QTextOption::Tab> tabs;
    // Applies only to the next \tx or \tb, which reset it to 0.
    int pendingTabKind = 0;   // 0 left 1 centre 2 right 3 decimal
    BorderSpec border;
};

// rightTw is the cell's right edge from \cellx. Its width is the distance from the previous edge,
// or from the row's left edge for the first cell (columnWidths).
struct CellDef {
    int rightTw = 0;
    BorderSpec border;
};

// The picture being read. data gathers bytes from hex digit pairs, with nibble holding the first
// digit of a pair (-1 when none), or from \bin. overLimit records dropped bytes, so finishPicture
// puts a box instead. scalex and scaley are percentages.
struct PictState {
    enum Kind { None, Png, Jpeg, Dib, Wmf, Emf, Bmp } kind = None;
    int picw = 0, pich = 0, goalw = 0, goalh = 0, scalex = 100, scaley = 100;
    QByteArray data;
    bool overLimit = false;
    int nibble = -1;
};

// Everything a group can change; it is saved on m_stack when a group opens and restored when it
// closes, so properties set inside a group end with it. target is the document text goes to: body,
// header or footer.
struct State {
    Dest dest = Dest::Text;
    CharState chr;
    ParaState para;
    int uc = 1;
    int borderTarget = 0;   // 0 paragraph, 1.. cell side being defined (1 l, 2 t, 3 r, 4 b)
    bool nestProps = false;   // row words define the row of a nested table
    QTextDocument *target = nullptr;
};

struct FontDef {
    QString name;
    int codePage = 0;   // 0: the document's
};

// Tables nested deeper than this are read as cells of the deepest one.
constexpr int kMaxTableDepth = 8;

// One open \field. inst gathers the \fldinst text, up to 1000 characters, and mergeName is taken
// from it when \fldrslt starts. gotResult tells endField whether the result had text. id numbers
// fields from 1 in reading order and tags each merge field's characters.
struct FieldState {
    QString inst;
    QString mergeName;
    int id = 0;
    bool gotResult = false;
    QTextDocument *target = nullptr;
};

// Truncates twipsToUnits' result toward zero, for whole-unit margins and indents.
int toUnitsInt(int tw) { return int(twipsToUnits(tw)); }

// Reads one RTF byte stream into a RichDocument's body, header and footer. run scans the bytes:
// braces push and pop the State, control words go to controlWord, and plain bytes go through
// byteChar into text. text batches characters in m_pending until the next control word or brace
// flushes them at the cursor of the group's target document. Table rows open only when content at
// a table depth arrives (toDepth).
class Reader {
public:
    Reader(RichDocument &doc, const ReadLimits &limits) : m_doc(doc), m_limits(limits) {}
    // Ends any edit block still open when run did not reach its end. A finished run ends them
    // itself and clears m_editing, so no block is ended twice.
    ~Reader()
    {
        for (QTextDocument *d : m_editing) QTextCursor(d).endEditBlock();
    }
    Reader(const Reader &) = delete;
    Reader &operator=(const Reader &) = delete;

    void run(const QByteArray &in);

private:
    RichDocument &m_doc;
    const ReadLimits &m_limits;
    // The read position in the input; controlWord also advances m_p past the raw bytes of \bin.
    const char *m_p = nullptr;
    const char *m_end = nullptr;

    std::vector<State> m_stack;
    State m_st;
    int m_skipDepth = 0;   // groups over the depth limit being passed over
    // Font number to definition. commitFont and the \fcharset branch add no new entries once there
    // are 1000.
    std::map<int, FontDef> m_fonts;
    int m_defaultFont = 0;
    // The font-table entry being read: its number from \f and its name gathered from text until
    // ';' or the entry group's end commits it.
    int m_fontNo = 0;
    QString m_fontName;
    std::vector<QColor> m_colors;
    // The colour being read in the colour table. If none of \red, \green or \blue came before the
    // ';', m_colorSet is false and an invalid QColor is stored, which colorAt shows as black.
    int m_r = 0, m_g = 0, m_b = 0;
    bool m_colorSet = false;
    int m_skipChars = 0;   // fallback characters still to drop after \u
    // Characters accepted so far, counted across all target documents against maxTextChars.
    qsizetype m_textChars = 0;
    // Bytes of finished pictures; with the current picture's bytes, it must stay under
    // maxPictureBytesTotal when hex data arrives.
    qsizetype m_pictureTotal = 0;
    int m_pictureNo = 0;
    // Stack of open fields, nested at most 16 deep (controlWord).
    std::vector<FieldState> m_fields;
    int m_fieldIds = 0;
    bool m_truncated = false;
    bool m_deepSkipped = false;

    // One table of each nesting depth: [0] a table of the body, [1] a table in its current cell...
    struct TableLevel {
        QTextTable *table = nullptr;
        int row = -1, col = 0;
        bool rowOpen = false;
        bool justEnded = false;   // a row ended and nothing followed: the next row joins the table
        // The row's \cellx definitions. The body's table reads them before the row's content; a
        // nested table (after \nesttableprops) reads them after its cells, in endRow.
        std::vector<CellDef> cells;
        // From \trleft; it becomes the table's left margin and the origin of the first column's
        // width.
        int rowLeftTw = 0;
        // Collects \clbrdr borders until \cellx appends it to cells and resets it.
        CellDef pendingCell;
    };
    // Output per destination document.
    struct Out {
        QTextCursor cursor;
        bool paraStarted = false;   // the current block has content or a format set
        // Stays true until a paragraph or row ends in this document. While it is true and no
        // content has been added, a table is inserted without setting that first block's format
        // (enterTableCell).
        bool firstBlock = true;
        // One TableLevel per nesting depth; depth() clamps itap so deeper tables use the deepest
        // levels.
        std::vector<TableLevel> levels = std::vector<TableLevel>(kMaxTableDepth);
    };
    std::map<QTextDocument *, Out> m_out;
    // Each document is built in one edit block: Qt rescans all frames of a document when an edit
    // ends, which made every table cost as much as the document before it.
    std::vector<QTextDocument *> m_editing;
    PictState m_pict;

    // Gives the document its own cursor at its start and opens the single edit block that run
    // later ends.
    void startOutput(QTextDocument *d)
    {
        m_out[d].cursor = QTextCursor(d);
        m_out[d].cursor.beginEditBlock();
        m_editing.push_back(d);
    }

    // Code pages: \ansicpg (or \mac, \pc, \pca) and the fonts' \fcharset or \cpg.
    int m_ansiCodePage = 1252;
    // One decoder per code page, made on first use and kept for the whole read, so a lead byte
    // held in one survives until its trail byte arrives.
    std::map<int, std::unique_ptr<text::CodePageDecoder>> m_decoders;
    text::CodePageDecoder *m_held = nullptr;   // holds a lead byte

    Out &out() { return m_out[m_st.target]; }
    // Table depth of the current paragraph, 0 to kMaxTableDepth.
    int depth() const { return std::clamp(m_st.para.itap, 0, kMaxTableDepth); }
    // The level of a nested table's cell or row end, and the level row definitions go to.
    int nestLevel() const { return std::max(2, depth()) - 1; }
    // The level that \trowd, \trleft, \cellx and \clbrdr words write to: the body's table, or
    // after \nesttableprops in this group, the nested level.
    TableLevel &defs() { return out().levels[std::size_t(m_st.nestProps ? nestLevel() : 0)]; }

    // Adds each distinct warning once, joined by "; ". A text already contained in doc.warnings as
    // a substring is not added again.
    void warn(const std::string &w)
    {
        if (m_doc.warnings.find(w) == std::string::npos) {
            if (!m_doc.warnings.empty()) m_doc.warnings += "; ";
            m_doc.warnings += w;
        }
    }

    void pushGroup();
    void popGroup();
    void controlWord(const std::string &word, bool hasParam, int param);
    void controlSymbol(char c);
    void text(const QString &s);
    // A held lead byte is finished first, so its character comes out before this one.
    void emitChar(QChar c)
    {
        endBytes();
        text(QString(c));
    }
    void flush();
    // The cursor where text of the current paragraph goes, its block format set.
    QTextCursor &contentCursor();
    QString m_pending;
    void byteChar(unsigned char c);
    void endBytes();
    int codePage() const;
    void endParagraph(bool newBlock);
    void toDepth(int depth);
    void enterTableCell(int level);
    void endCell(int level);
    void endRow(int level);
    void formatRow(TableLevel &t);
    void finishPicture();
    void insertImage(const QImage &img, double wUnits, double hUnits);
    QTextCharFormat charFormat() const;
    QTextBlockFormat blockFormat() const;
    void startField();
    // An empty trimmed name leaves the entry as it was. Called at each ';' in the font table and
    // when a font entry's group closes.
    void commitFont()
    {
        const QString name = m_fontName.trimmed();
        if (!name.isEmpty() && m_fonts.size() < 1000) m_fonts[m_fontNo].name = name;
        m_fontName.clear();
    }
    void endField();
    void settleSpacing(QTextFrame::iterator it, std::vector<int> &spacers);
};

// Negative indexes, indexes past the table and entries whose ';' came without colour words also
// give black.
QColor colorAt(const std::vector<QColor> &colors, int index)
{
    if (index <= 0 || std::size_t(index) >= colors.size() || !colors[std::size_t(index)].isValid())
        return Qt::black;   // index 0 is the automatic colour
    return colors[std::size_t(index)];
}

// Builds a Qt character format from the group's character state. A font missing from the table, or
// without a name, becomes Times New Roman. The size is clamped to 1 to 1638 points. Text in the
// result of a merge field also carries that field's name and id as properties.
QTextCharFormat Reader::charFormat() const
{
    QTextCharFormat f;
    const CharState &c = m_st.chr;
    const int fontNo = c.font >= 0 ? c.font : m_defaultFont;
    auto it = m_fonts.find(fontNo);
    QString family = it != m_fonts.end() && !it->second.name.isEmpty() ? it->second.name : QStringLiteral("Times New Roman");
    f.setFontFamilies({family});
    f.setFontPointSize(std::clamp(c.halfPoints, 2, 3276) / 2.0);
    f.setFontWeight(c.bold ? QFont::Bold : QFont::Normal);
    f.setFontItalic(c.italic);
    f.setFontUnderline(c.underline);
    f.setFontStrikeOut(c.strike);
    f.setForeground(colorAt(m_colors, c.color));
    if (c.vertical > 0) f.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
    if (c.vertical < 0) f.setVerticalAlignment(QTextCharFormat::AlignSubScript);
    if (!m_fields.empty() && m_st.dest == Dest::FieldResult && !m_fields.back().mergeName.isEmpty()) {
        f.setProperty(MergeFieldName, m_fields.back().mergeName);
        f.setProperty(MergeFieldId, m_fields.back().id);
    }
    return f;
}

// Builds a Qt block format from the paragraph state. Margins below 0 become 0, while the
// first-line indent may be negative. With \slmult, sl 360 gives 150% proportional spacing, clamped
// to 50 to 500%; otherwise the height is capped at 14400 twips. Paragraph borders apply only
// outside tables.
QTextBlockFormat Reader::blockFormat() const
{
    const ParaState &p = m_st.para;
    QTextBlockFormat f;
    static const Qt::Alignment aligns[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight, Qt::AlignJustify};
    // AlignAbsolute keeps left and right from swapping in right-to-left text.
    f.setAlignment(aligns[std::clamp(p.align, 0, 3)] | Qt::AlignAbsolute);
    f.setLeftMargin(std::max(0, toUnitsInt(p.li)));
    f.setRightMargin(std::max(0, toUnitsInt(p.ri)));
    f.setTextIndent(toUnitsInt(p.fi));
    f.setTopMargin(std::max(0.0, twipsToFormat(p.sb)));
    f.setBottomMargin(std::max(0.0, twipsToFormat(p.sa)));
    if (p.sl != 0) {
        if (p.slMult)
            f.setLineHeight(std::clamp(p.sl * 100.0 / 240.0, 50.0, 500.0), QTextBlockFormat::ProportionalHeight);
        else if (p.sl > 0)
            f.setLineHeight(twipsToFormat(std::min(p.sl, 14400)), QTextBlockFormat::MinimumHeight);
        else
            f.setLineHeight(twipsToFormat(std::min(-p.sl, 14400)), QTextBlockFormat::FixedHeight);
    }
    if (!p.tabs.empty()) f.setTabPositions(QList<QTextOption::Tab>(p.tabs.begin(), p.tabs.end()));
    if (p.pageBreakBefore) f.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
    if (p.border.sides && p.itap == 0) {
        f.setProperty(BorderSides, p.border.sides);
        f.setProperty(BorderWidth, twipsToUnits(std::clamp(p.border.widthTw, 1, 1440)));
        f.setProperty(BorderColor, colorAt(m_colors, p.border.color));
        f.setProperty(BorderSpace, twipsToUnits(std::clamp(p.border.spaceTw, 0, 1440)));
    }
    return f;
}

// Pending text is inserted first, with the state it was read in. Once the stack reaches maxDepth,
// this group and every group inside it only raise m_skipDepth, and run drops their content until
// they close.
void Reader::pushGroup()
{
    endBytes();
    flush();
    if (m_skipDepth > 0 || int(m_stack.size()) >= m_limits.maxDepth) {
        ++m_skipDepth;
        m_deepSkipped = true;
        return;
    }
    m_stack.push_back(m_st);
}

void Reader::popGroup()
{
    endBytes();
    flush();
    if (m_skipDepth > 0) {
        --m_skipDepth;
        return;
    }
    if (m_stack.empty()) return;   // an extra closing brace: nothing to close
    // A destination is finished only where it ends, not when an inner group that kept the same
    // destination closes inside it.
    const Dest ending = m_st.dest;
    const Dest outer = m_stack.back().dest;
    if (ending == Dest::Picture && outer != Dest::Picture) finishPicture();
    if (ending == Dest::FontEntry && outer != Dest::FontEntry) commitFont();
    if (ending == Dest::Field && outer != Dest::Field) endField();
    m_st = m_stack.back();
    m_stack.pop_back();
    m_skipChars = 0;
}

// The field remembers the document it started in. In Field state text is dropped until \fldinst or
// \fldrslt names a part.
void Reader::startField()
{
    FieldState f;
    f.id = ++m_fieldIds;
    f.target = m_st.target;
    m_fields.push_back(f);
    m_st.dest = Dest::Field;
}

// A merge field whose result had no text shows «name» in its place. The placeholder is written as
// field-result text, so it carries the field's properties. The state is restored afterwards,
// leaving the closing group unchanged.
void Reader::endField()
{
    if (m_fields.empty()) return;
    FieldState f = m_fields.back();
    if (!f.mergeName.isEmpty() && !f.gotResult) {
        // a merge field stored without its shown text
        State saved = m_st;
        m_st.dest = Dest::FieldResult;
        text(QStringLiteral("\u00AB") + f.mergeName + QStringLiteral("\u00BB"));
        flush();
        m_st = saved;
    }
    m_fields.pop_back();
}

// The keyword match ignores case. MERGEFIELD "First Name" \* MERGEFORMAT gives First Name, and
// MERGEFIELD City \* Upper gives City. An unclosed quote takes the rest of the text. Other
// instructions give an empty name, and their result is read as plain text.
QString mergeFieldName(const QString &inst)
{
    QString s = inst.trimmed();
    if (!s.startsWith(QLatin1String("MERGEFIELD"), Qt::CaseInsensitive)) return {};
    s = s.mid(10).trimmed();
    if (s.startsWith(u'"')) {
        const qsizetype close = s.indexOf(u'"', 1);
        return close > 0 ? s.mid(1, close - 1) : s.mid(1);
    }
    const qsizetype blank = s.indexOf(u' ');
    return blank >= 0 ? s.left(blank) : s;
}

// With trleft 100 and cellx 2100 and 5100, the widths are 2000 and 3000 twips. An edge left of the
// previous one gets the minimum width and does not move the running edge back.
QList<QTextLength> columnWidths(const std::vector<CellDef> &cells, int leftTw)
{
    QList<QTextLength> widths;
    for (const CellDef &c : cells) {
        widths.append(QTextLength(QTextLength::FixedLength, std::max(1.0, twipsToFormat(c.rightTw - leftTw))));
        leftTw = std::max(leftTw, c.rightTw);
    }
    return widths;
}

// Puts the cursor where a paragraph of table depth `depth` goes: rows of deeper tables end, rows
// of the tables it sits in are opened.
void Reader::toDepth(int depth)
{
    Out &o = out();
    // Rows at this depth or deeper end, deepest first, so a depth-1 paragraph after a nested table
    // leaves the nested row.
    for (int k = kMaxTableDepth - 1; k >= depth; --k)
        if (o.levels[std::size_t(k)].rowOpen) endRow(k);
    // Each enclosing level, outermost first, gets an open row. A level whose column index moved
    // past its last column (endCell in a nested table) gains that column now, when content
    // arrives.
    for (int k = 0; k < depth; ++k) {
        TableLevel &t = o.levels[std::size_t(k)];
        if (!t.rowOpen) {
            enterTableCell(k);
        } else if (t.col >= t.table->columns()) {
            // a nested row's next cell: the table grows by a column
            t.table->appendColumns(t.col + 1 - t.table->columns());
            o.cursor = t.table->cellAt(t.row, t.col).firstCursorPosition();
            o.paraStarted = false;
        }
    }
    // content between two rows keeps them apart
    o.levels[std::size_t(std::min(depth, kMaxTableDepth - 1))].justEnded = false;
}

// Opens a row of the table at `level` (its enclosing rows open): a row of the body's table takes
// the cells defined before it; a nested table's row learns its cells as they end, its definition
// comes after them.
void Reader::enterTableCell(int level)
{
    Out &o = out();
    TableLevel &t = o.levels[std::size_t(level)];
    // A nested row starts with one column and grows as its cells end. A body row takes its \cellx
    // cells: with none, one cell as wide as the page's text area, and at most maxTableColumns.
    int n = 1;
    std::vector<CellDef> cells;
    if (level == 0) {
        cells = t.cells;
        if (cells.empty()) cells.push_back({int(m_doc.page.widthTw - m_doc.page.leftTw - m_doc.page.rightTw), {}});
        if (int(cells.size()) > m_limits.maxTableColumns) cells.resize(std::size_t(m_limits.maxTableColumns));
        n = int(cells.size());
    }
    // A row that directly follows the previous one joins its table: always for nested tables, and
    // for the body's table only when the column count matches. Otherwise a new table is inserted
    // at the cursor.
    if (t.table && t.justEnded && (level > 0 || t.table->columns() == n)) {
        t.table->appendRows(1);
        t.row = t.table->rows() - 1;
    } else {
        // The block holding the table gets the paragraph's format, unless it is the untouched
        // first block of the document.
        if (o.paraStarted || !o.firstBlock) {
            o.cursor.setBlockFormat(blockFormat());
        }
        QTextTableFormat tf;
        tf.setBorder(0);
        tf.setCellPadding(0);
        tf.setCellSpacing(0);
        tf.setMargin(0);
        tf.setBorderCollapse(true);
        tf.setAlignment(Qt::AlignLeft);
        tf.setLeftMargin(std::max(0.0, twipsToFormat(t.rowLeftTw)));
        if (level == 0) tf.setColumnWidthConstraints(columnWidths(cells, t.rowLeftTw));
        t.table = o.cursor.insertTable(1, n, tf);
        t.row = 0;
    }
    if (level == 0) formatRow(t);
    // Every deeper level is reset, so tables nested in an earlier cell are not continued in this
    // one.
    for (std::size_t k = std::size_t(level) + 1; k < o.levels.size(); ++k) o.levels[k] = TableLevel{};
    t.col = 0;
    t.rowOpen = true;
    t.justEnded = false;
    o.cursor = t.table->cellAt(t.row, 0).firstCursorPosition();
    o.paraStarted = false;
}

// Borders and padding of the cells of the current row from the row's cell definitions.
void Reader::formatRow(TableLevel &t)
{
    // A missing \brdrw gives 15 twips, and each side is drawn only if its bit is set. Columns past
    // the definitions get no borders. Padding is 72 twips left and right and 20 top and bottom.
    for (int c = 0; c < t.table->columns(); ++c) {
        QTextTableCell cell = t.table->cellAt(t.row, c);
        QTextTableCellFormat cf = cell.format().toTableCellFormat();
        const BorderSpec b = std::size_t(c) < t.cells.size() ? t.cells[std::size_t(c)].border : BorderSpec{};
        const double w = twipsToFormat(std::clamp(b.widthTw ? b.widthTw : 15, 1, 1440));
        const QColor col = colorAt(m_colors, b.color);
        cf.setLeftBorder((b.sides & 1) ? w : 0);
        cf.setTopBorder((b.sides & 2) ? w : 0);
        cf.setRightBorder((b.sides & 4) ? w : 0);
        cf.setBottomBorder((b.sides & 8) ? w : 0);
        cf.setBorderBrush(col);
        cf.setLeftBorderStyle(QTextFrameFormat::BorderStyle_Solid);
        cf.setTopBorderStyle(QTextFrameFormat::BorderStyle_Solid);
        cf.setRightBorderStyle(QTextFrameFormat::BorderStyle_Solid);
        cf.setBottomBorderStyle(QTextFrameFormat::BorderStyle_Solid);
        const double pad = twipsToFormat(72);
        cf.setLeftPadding(pad);
        cf.setRightPadding(pad);
        cf.setTopPadding(twipsToFormat(20));
        cf.setBottomPadding(twipsToFormat(20));
        cell.setFormat(cf);
    }
}

// The rows up to this level are opened first, so an empty cell still counts. The cell's last
// paragraph takes the current format. At the body table's last column the cursor stays in that
// cell; a nested table only advances its index, and toDepth adds the column if content follows.
void Reader::endCell(int level)
{
    Out &o = out();
    toDepth(level + 1);
    TableLevel &t = o.levels[std::size_t(level)];
    o.cursor.setBlockFormat(blockFormat());
    if (t.col + 1 < t.table->columns()) {
        ++t.col;
        o.cursor = t.table->cellAt(t.row, t.col).firstCursorPosition();
    } else if (level > 0 && t.col + 1 < m_limits.maxTableColumns) {
        ++t.col;   // the column is added when the cell has content
    }
    for (std::size_t k = std::size_t(level) + 1; k < o.levels.size(); ++k) o.levels[k] = TableLevel{};
    o.paraStarted = false;
}

void Reader::endRow(int level)
{
    Out &o = out();
    // Deeper open rows end first, by recursion, so ending a row of the body's table also ends the
    // nested rows inside it.
    for (int k = kMaxTableDepth - 1; k > level; --k)
        if (o.levels[std::size_t(k)].rowOpen) endRow(k);
    TableLevel &t = o.levels[std::size_t(level)];
    if (!t.rowOpen) return;
    if (level > 0) {
        // the definition came after the cells: the row takes its borders, the table its widths
        const int n = std::min(int(t.cells.size()), m_limits.maxTableColumns);
        if (n > t.table->columns()) t.table->appendColumns(n - t.table->columns());
        if (n > 0) {
            QTextTableFormat tf = t.table->format();
            QList<QTextLength> widths = columnWidths(t.cells, t.rowLeftTw);
            // never wider than the cell it sits in
            const TableLevel &outer = o.levels[std::size_t(level - 1)];
            const QList<QTextLength> outerWidths = outer.table->format().columnWidthConstraints();
            if (outer.col < outerWidths.size()) {
                // The room is the enclosing cell's width minus its 72-twip padding on both sides.
                // If the widths add up to more, they are scaled down in proportion: room 2000 with
                // widths 1500 and 1500 gives 1000 each.
                const double room = outerWidths[outer.col].rawValue() - 2 * twipsToFormat(72);
                double sum = 0;
                for (const QTextLength &w : widths) sum += w.rawValue();
                if (room > 0 && sum > room)
                    for (QTextLength &w : widths) w = QTextLength(QTextLength::FixedLength, w.rawValue() * room / sum);
            }
            tf.setColumnWidthConstraints(widths);
            tf.setLeftMargin(std::max(0.0, twipsToFormat(t.rowLeftTw)));
            t.table->setFormat(tf);
        }
        formatRow(t);
    }
    // The cursor moves just past the table, so what follows goes below it. justEnded lets a next
    // row that comes straight after join this table.
    t.rowOpen = false;
    t.justEnded = true;
    o.cursor = t.table->lastCursorPosition();
    o.cursor.movePosition(QTextCursor::NextCharacter);
    o.paraStarted = false;
    o.firstBlock = false;
}

// The space between paragraphs as RTF means it, in Qt's layout: a paragraph's space before and
// the space after of the one above add up (Qt keeps the larger). A paragraph right after a table
// gets none from Qt; its position goes into `spacers`.
void Reader::settleSpacing(QTextFrame::iterator it, std::vector<int> &spacers)
{
    QTextBlock above;
    bool tableAbove = false;
    QTextCursor cursor;
    for (; !it.atEnd(); ++it) {
        if (QTextFrame *frame = it.currentFrame()) {
            auto *table = qobject_cast<QTextTable *>(frame);
            if (table)
                for (int r = 0; r < table->rows(); ++r)
                    for (int c = 0; c < table->columns(); ++c) {
                        const QTextTableCell cell = table->cellAt(r, c);
                        if (cell.row() == r && cell.column() == c) settleSpacing(cell.begin(), spacers);
                    }
            // A table breaks the pairing: the first block after it adds no space after from a
            // block above.
            above = QTextBlock();
            tableAbove = table != nullptr;
            continue;
        }
        const QTextBlock block = it.currentBlock();
        QTextBlockFormat f = block.blockFormat();
        const double own = f.topMargin();
        if (above.isValid()) {
            const double after = above.blockFormat().bottomMargin();
            if (after > 0) {
                f.setProperty(SpaceBefore, own);
                f.setTopMargin(own + after);
                if (cursor.isNull()) cursor = QTextCursor(it.parentFrame()->document());
                cursor.setPosition(block.position());
                cursor.setBlockFormat(f);
            }
        } else if (tableAbove && own > 0 && block.length() > 1) {
            // An empty one Qt hides right under the table: it has no line to move down.
            spacers.push_back(block.position());
        }
        above = block;
        tableAbove = false;
    }
}

// Puts a spacer paragraph before each paragraph at `spacers` (positions in document order).
void insertSpacers(QTextDocument &doc, const std::vector<int> &spacers)
{
    // The spacer block's format holds only the AfterTableSpacer property; it replaces the whole
    // format of the empty block inserted ahead.
    QTextBlockFormat spacer;
    spacer.setProperty(AfterTableSpacer, true);
    QTextCursor cursor(&doc);
    // From the end, so earlier positions stay valid.
    for (auto it = spacers.rbegin(); it != spacers.rend(); ++it) {
        cursor.setPosition(*it);
        // Splitting at the start of the block leaves an empty block before the content, with the
        // same formats.
        cursor.insertBlock(cursor.blockFormat(), cursor.blockCharFormat());
        cursor.movePosition(QTextCursor::PreviousBlock);
        cursor.setBlockFormat(spacer);
    }
}

// The cursor goes to the paragraph's table depth first, so a \par inside a cell opens its row. The
// ending block takes the current format, and with newBlock the next one starts with it too. The
// page break is cleared so it applies to one paragraph only.
void Reader::endParagraph(bool newBlock)
{
    Out &o = out();
    toDepth(depth());
    o.cursor.setBlockFormat(blockFormat());
    if (newBlock) o.cursor.insertBlock(blockFormat(), charFormat());
    o.paraStarted = false;
    o.firstBlock = false;
    m_st.para.pageBreakBefore = false;
}

void Reader::text(const QString &s)
{
    // Font-table text is split at ';' into entries, each name capped at 200 characters, and field
    // instructions are gathered up to 1000. Only Text and FieldResult text goes on to the
    // document.
    if (s.isEmpty()) return;
    switch (m_st.dest) {
    case Dest::Skip:
    case Dest::ColorTable:
    case Dest::Picture:
    case Dest::Field:
        return;
    case Dest::FontTable:
    case Dest::FontEntry:
        for (QChar ch : s) {
            if (ch == u';') {
                commitFont();
            } else if (m_fontName.size() < 200) {
                m_fontName += ch;
            }
        }
        return;
    case Dest::FieldInst:
        if (!m_fields.empty() && m_fields.back().inst.size() < 1000) m_fields.back().inst += s;
        return;
    case Dest::FieldResult:
        if (!m_fields.empty()) m_fields.back().gotResult = true;
        break;
    case Dest::Text:
        break;
    }
    if (!m_st.target) return;
    // A run that would pass the limit is dropped whole and m_truncated is set; shorter runs later
    // can still be accepted.
    if (m_textChars + s.size() > m_limits.maxTextChars) {
        m_truncated = true;
        return;
    }
    m_textChars += s.size();
    // Runs of text are inserted at once: the state cannot change before the next control word
    // or group, which flush them.
    m_pending += s;
}

// Inserts the batched text with the current character format at the paragraph's cursor.
void Reader::flush()
{
    if (m_pending.isEmpty()) return;
    const QString s = m_pending;
    m_pending.clear();
    contentCursor().insertText(s, charFormat());
}

QTextCursor &Reader::contentCursor()
{
    Out &o = out();
    toDepth(depth());
    // The block format is set once, when a paragraph's first content arrives, so format words
    // given before its text still apply.
    if (!o.paraStarted) {
        o.cursor.setBlockFormat(blockFormat());
        o.paraStarted = true;
    }
    return o.cursor;
}

void Reader::byteChar(unsigned char c)
{
    if (m_skipChars > 0) {
        --m_skipChars;
        return;
    }
    if (m_st.dest == Dest::Picture) {
        int v = -1;
        if (c >= '0' && c <= '9') v = c - '0';
        else if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
        if (v < 0) return;
        if (m_pict.nibble < 0) {
            m_pict.nibble = v;
        } else {
            if (m_pict.data.size() < m_limits.maxPictureBytes
                && m_pictureTotal + m_pict.data.size() < m_limits.maxPictureBytesTotal)
                m_pict.data.append(char(m_pict.nibble * 16 + v));
            else
                m_pict.overLimit = true;
            m_pict.nibble = -1;
        }
        return;
    }
    if (m_st.dest == Dest::ColorTable) return;
    const int cp = codePage();
    auto it = m_decoders.find(cp);
    if (it == m_decoders.end()) it = m_decoders.emplace(cp, std::make_unique<text::CodePageDecoder>(cp)).first;
    text::CodePageDecoder &decoder = *it->second;
    // A lead byte held by another code page's decoder is finished before this byte is decoded.
    if (m_held && m_held != &decoder) endBytes();
    QString s;
    decoder.put(c, s);
    m_held = decoder.pending() ? &decoder : nullptr;
    text(s);
}

// A lead byte that no trail byte followed.
void Reader::endBytes()
{
    if (!m_held) return;
    QString s;
    m_held->finish(s);
    m_held = nullptr;
    text(s);
}

// Bytes are in the code page of the font (of the font being defined, in the font table), else
// in the document's.
int Reader::codePage() const
{
    const int fontNo = m_st.dest == Dest::FontEntry ? m_fontNo : m_st.chr.font >= 0 ? m_st.chr.font : m_defaultFont;
    const auto it = m_fonts.find(fontNo);
    return it != m_fonts.end() && it->second.codePage > 0 ? it->second.codePage : m_ansiCodePage;
}

void setBorderSide(BorderSpec &b, int side) { b.sides |= side; }

// Escaped \, { and } are literal bytes and go through the code page. \~ is a no-break space and \_
// a non-breaking hyphen. A backslash before a line break ends a paragraph.
void Reader::controlSymbol(char c)
{
    switch (c) {
    case '\\': case '{': case '}':
        byteChar(static_cast<unsigned char>(c));
        break;
    case '~':
        emitChar(QChar(0x00A0));
        break;
    case '_':
        emitChar(QChar(0x2011));
        break;
    case '-':
        break;   // optional hyphen
    case '*':
        break;   // handled by the caller
    case '\n': case '\r':
        controlWord("par", false, 0);
        break;
    case '\t':
        controlWord("tab", false, 0);
        break;
    default:
        break;
    }
}

// The order of the tests matters. Destination words act even inside Skip groups. After them, a
// Skip group ignores everything, and the colour table, font table and picture accept only their
// own words. The remaining words apply to text.
void Reader::controlWord(const std::string &w, bool hasParam, int param)
{
    endBytes();
    flush();
    CharState &c = m_st.chr;
    ParaState &p = m_st.para;
    // \b gives 1 and \b0 gives 0.
    const int on = hasParam ? param : 1;
    // Destinations
    if (w == "fonttbl") { m_st.dest = Dest::FontTable; return; }
    // A new colour table replaces any earlier one.
    if (w == "colortbl") { m_st.dest = Dest::ColorTable; m_colors.clear(); m_colorSet = false; m_r = m_g = m_b = 0; return; }
    if (w == "stylesheet" || w == "info" || w == "listtable" || w == "listoverridetable" || w == "revtbl"
        || w == "footnote" || w == "headerf" || w == "footerf" || w == "pn" || w == "nonshppict" || w == "xe"
        || w == "tc" || w == "rsidtbl" || w == "generator" || w == "themedata" || w == "colorschememapping"
        || w == "latentstyles" || w == "datastore" || w == "fldtype" || w == "bkmkstart" || w == "bkmkend"
        || w == "template" || w == "object" || w == "objdata" || w == "nonesttables") {
        if (w == "object") return;   // its \result is printed
        m_st.dest = Dest::Skip;
        return;
    }
    // Any header variant fills the one header document, and any footer variant the one footer,
    // read only from text state and only once.
    if (w == "header" || w == "headerl" || w == "headerr" || w == "footer" || w == "footerl" || w == "footerr") {
        const bool isHeader = w[0] == 'h';
        QTextDocument *target = isHeader ? m_doc.header.get() : m_doc.footer.get();
        if (m_st.dest != Dest::Text || !target->isEmpty() || m_out.count(target)) {
            m_st.dest = Dest::Skip;   // the first header and footer serve every page
            return;
        }
        m_st.target = target;
        startOutput(target);
        // The header or footer starts with default paragraph properties, not the body's.
        m_st.para = ParaState{};
        return;
    }
    if (w == "pict") {
        // Pictures are read only in text or a field's result; anywhere else they are skipped.
        if (m_st.dest != Dest::Text && m_st.dest != Dest::FieldResult) { m_st.dest = Dest::Skip; return; }
        m_pict = PictState{};
        m_st.dest = Dest::Picture;
        return;
    }
    if (w == "field") {
        if (m_st.dest != Dest::Text && m_st.dest != Dest::FieldResult) { m_st.dest = Dest::Skip; return; }
        // Past 16 open fields, further ones are skipped whole.
        if (m_fields.size() >= 16) { m_st.dest = Dest::Skip; return; }
        startField();
        return;
    }
    if (w == "fldinst") {
        m_st.dest = m_st.dest == Dest::Field ? Dest::FieldInst : Dest::Skip;
        return;
    }
    if (w == "fldrslt") {
        if (m_st.dest != Dest::Field || m_fields.empty()) { m_st.dest = Dest::Skip; return; }
        FieldState &f = m_fields.back();
        // The instruction is complete by the time the result starts, so the merge name is taken
        // here.
        f.mergeName = mergeFieldName(f.inst);
        m_st.dest = Dest::FieldResult;
        return;
    }
    if (m_st.dest == Dest::Skip) return;

    if (m_st.dest == Dest::ColorTable) {
        if (w == "red") { m_r = std::clamp(param, 0, 255); m_colorSet = true; }
        else if (w == "green") { m_g = std::clamp(param, 0, 255); m_colorSet = true; }
        else if (w == "blue") { m_b = std::clamp(param, 0, 255); m_colorSet = true; }
        return;
    }
    if (m_st.dest == Dest::FontTable || m_st.dest == Dest::FontEntry) {
        // Inside the font table, \f starts a new entry with the parameter as its font number.
        if (w == "f") {
            m_st.dest = Dest::FontEntry;
            m_fontNo = param;
            m_fontName.clear();
        } else if ((w == "fcharset" || w == "cpg") && m_st.dest == Dest::FontEntry
                   && (m_fonts.size() < 1000 || m_fonts.count(m_fontNo))) {
            const int cp = w == "cpg" ? param : text::codePageOfCharset(param);
            if (cp > 0 && text::codePageKnown(cp)) m_fonts[m_fontNo].codePage = cp;
        }
        return;
    }
    if (m_st.dest == Dest::Picture) {
        if (w == "pngblip") m_pict.kind = PictState::Png;
        else if (w == "jpegblip") m_pict.kind = PictState::Jpeg;
        else if (w == "dibitmap") m_pict.kind = PictState::Dib;
        else if (w == "wbitmap") m_pict.kind = PictState::Bmp;
        else if (w == "wmetafile") m_pict.kind = PictState::Wmf;
        else if (w == "emfblip") m_pict.kind = PictState::Emf;
        else if (w == "picw") m_pict.picw = param;
        else if (w == "pich") m_pict.pich = param;
        else if (w == "picwgoal") m_pict.goalw = param;
        else if (w == "pichgoal") m_pict.goalh = param;
        else if (w == "picscalex") m_pict.scalex = param;
        else if (w == "picscaley") m_pict.scaley = param;
        else if (w == "bin" && hasParam && param > 0) {
            // \bin is followed by param raw bytes, cut at the input's end. Bytes past
            // maxPictureBytes are dropped and mark the picture over the limit, but all are skipped
            // so reading resumes after them.
            const qsizetype n = std::min<qsizetype>(param, m_end - m_p);
            const qsizetype room = std::max<qsizetype>(0, m_limits.maxPictureBytes - m_pict.data.size());
            m_pict.data.append(m_p, std::min(n, room));
            if (n > room) m_pict.overLimit = true;
            m_p += n;
        }
        return;
    }
    if (m_st.dest == Dest::FieldInst) return;

    // Document and section
    if (w == "deff") { m_defaultFont = param; return; }
    if (w == "ansicpg") { if (text::codePageKnown(param)) m_ansiCodePage = param; return; }
    if (w == "mac") { m_ansiCodePage = 10000; return; }
    if (w == "pc") { m_ansiCodePage = 437; return; }
    if (w == "pca") { m_ansiCodePage = 850; return; }
    // Values of 720 twips or less are ignored, and larger ones are capped at 31680 twips.
    if (w == "paperw" || w == "pgwsxn") { if (param > 720) m_doc.page.widthTw = std::min(param, 31680); return; }
    if (w == "paperh" || w == "pghsxn") {
        if (param > 720) {
            m_doc.page.heightTw = std::min(param, 31680);
            m_doc.pageHeightGiven = true;
        }
        return;
    }
    if (w == "margl" || w == "marglsxn") { m_doc.page.leftTw = std::clamp(param, 0, 14400); return; }
    if (w == "margr" || w == "margrsxn") { m_doc.page.rightTw = std::clamp(param, 0, 14400); return; }
    if (w == "margt" || w == "margtsxn") { m_doc.page.topTw = std::clamp(param, 0, 14400); return; }
    if (w == "margb" || w == "margbsxn") { m_doc.page.bottomTw = std::clamp(param, 0, 14400); return; }
    if (w == "headery") { m_doc.page.headerTw = std::clamp(param, 0, 14400); return; }
    if (w == "footery") { m_doc.page.footerTw = std::clamp(param, 0, 14400); return; }
    if (w == "uc") { m_st.uc = std::clamp(param, 0, 10); return; }
    if (w == "u") {
        int v = param;
        if (v < 0) v += 65536;
        if (v >= 0 && v <= 0xFFFF) emitChar(QChar(char16_t(v)));
        m_skipChars = m_st.uc;
        return;
    }

    // Characters
    if (w == "plain") { c = CharState{}; return; }
    if (w == "f") { c.font = param; return; }
    // \fs without a number restores 12 points.
    if (w == "fs") { c.halfPoints = hasParam ? std::clamp(param, 2, 3276) : 24; return; }
    if (w == "b") { c.bold = on != 0; return; }
    if (w == "i") { c.italic = on != 0; return; }
    if (w == "ul" || w == "uld" || w == "uldb" || w == "ulw" || w == "uldash") { c.underline = on != 0; return; }
    if (w == "ulnone") { c.underline = false; return; }
    if (w == "strike" || w == "striked") { c.strike = on != 0; return; }
    if (w == "cf") { c.color = param; return; }
    if (w == "super") { c.vertical = 1; return; }
    if (w == "sub") { c.vertical = -1; return; }
    if (w == "nosupersub") { c.vertical = 0; return; }

    // Paragraphs
    if (w == "pard") {
        // A \page before \pard still breaks before the next paragraph.
        const bool page = p.pageBreakBefore;
        p = ParaState{};
        p.pageBreakBefore = page;
        m_st.borderTarget = 0;
        return;
    }
    if (w == "par") { endParagraph(true); return; }
    if (w == "ql") { p.align = 0; return; }
    if (w == "qc") { p.align = 1; return; }
    if (w == "qr") { p.align = 2; return; }
    if (w == "qj") { p.align = 3; return; }
    if (w == "li") { p.li = std::clamp(param, -31680, 31680); return; }
    if (w == "ri") { p.ri = std::clamp(param, -31680, 31680); return; }
    if (w == "fi") { p.fi = std::clamp(param, -31680, 31680); return; }
    if (w == "sb") { p.sb = std::clamp(param, 0, 31680); return; }
    if (w == "sa") { p.sa = std::clamp(param, 0, 31680); return; }
    if (w == "sl") { p.sl = std::clamp(param, -31680, 31680); return; }
    if (w == "slmult") { p.slMult = param != 0; return; }
    if (w == "tqr") { p.pendingTabKind = 2; return; }
    if (w == "tqc") { p.pendingTabKind = 1; return; }
    if (w == "tqdec") { p.pendingTabKind = 3; return; }
    // At most 64 tabs per paragraph. Positions run from 0 to 31680 twips, and a decimal tab
    // becomes a delimiter tab on '.'.
    if (w == "tx" || w == "tb") {
        if (p.tabs.size() < 64) {
            QTextOption::Tab t;
            t.position = twipsToFormat(std::clamp(param, 0, 31680));
            t.type = p.pendingTabKind == 1 ? QTextOption::CenterTab
                : p.pendingTabKind == 2    ? QTextOption::RightTab
                : p.pendingTabKind == 3    ? QTextOption::DelimiterTab
                                           : QTextOption::LeftTab;
            if (p.pendingTabKind == 3) t.delimiter = u'.';
            p.tabs.push_back(t);
        }
        p.pendingTabKind = 0;
        return;
    }
    // The current paragraph ends and the next one starts on a new page.
    if (w == "page") { endParagraph(true); m_st.para.pageBreakBefore = true; return; }
    if (w == "pagebb") { p.pageBreakBefore = true; return; }
    if (w == "line") { emitChar(QChar::LineSeparator); return; }
    if (w == "tab") { emitChar(u'\t'); return; }
    if (w == "emdash") { emitChar(QChar(0x2014)); return; }
    if (w == "endash") { emitChar(QChar(0x2013)); return; }
    if (w == "bullet") { emitChar(QChar(0x2022)); return; }
    if (w == "lquote") { emitChar(QChar(0x2018)); return; }
    if (w == "rquote") { emitChar(QChar(0x2019)); return; }
    if (w == "ldblquote") { emitChar(QChar(0x201C)); return; }
    if (w == "rdblquote") { emitChar(QChar(0x201D)); return; }

    // Borders: of the paragraph, or of the cell being defined
    TableLevel &t = defs();
    // After \clbrdrl/t/r/b and until \cellx or a paragraph border word, \brdrw, \brsp and \brdrcf
    // set the cell's border; otherwise they set the paragraph's.
    BorderSpec *border = m_st.borderTarget > 0 ? &t.pendingCell.border : &p.border;
    if (w == "brdrt" || w == "brdrb" || w == "brdrl" || w == "brdrr" || w == "box") {
        m_st.borderTarget = 0;
        border = &p.border;
        if (w == "box") border->sides = 15;
        else setBorderSide(*border, w == "brdrl" ? 1 : w == "brdrt" ? 2 : w == "brdrr" ? 4 : 8);
        return;
    }
    if (w == "clbrdrl" || w == "clbrdrt" || w == "clbrdrr" || w == "clbrdrb") {
        m_st.borderTarget = 1;
        setBorderSide(t.pendingCell.border, w == "clbrdrl" ? 1 : w == "clbrdrt" ? 2 : w == "clbrdrr" ? 4 : 8);
        return;
    }
    if (w == "brdrw") { border->widthTw = std::clamp(param, 0, 1440); return; }
    if (w == "brsp") { border->spaceTw = std::clamp(param, 0, 1440); return; }
    if (w == "brdrcf") { border->color = param; return; }
    // Cell borders are left as they are; only paragraph borders are cleared.
    if (w == "brdrnone") { if (m_st.borderTarget == 0) p.border = BorderSpec{}; return; }

    // Tables
    if (w == "trowd") {
        // Starts a new row definition at the defs() level: its cells, pending cell and left edge.
        t.cells.clear();
        t.pendingCell = CellDef{};
        t.rowLeftTw = 0;
        m_st.borderTarget = 0;
        return;
    }
    if (w == "trleft") { t.rowLeftTw = std::clamp(param, -14400, 31680); return; }
    if (w == "cellx") {
        // Cells past maxTableColumns are not added, but the pending cell is still reset.
        if (int(t.cells.size()) < m_limits.maxTableColumns) {
            t.pendingCell.rightTw = std::clamp(param, -14400, 31680);
            t.cells.push_back(t.pendingCell);
        }
        t.pendingCell = CellDef{};
        m_st.borderTarget = 0;
        return;
    }
    // \intbl puts the paragraph at depth 1 unless \itap already set it deeper.
    if (w == "intbl") { p.itap = std::max(p.itap, 1); return; }
    if (w == "itap") { p.itap = std::clamp(param, 0, kMaxTableDepth); return; }
    if (w == "cell") { endCell(0); return; }
    if (w == "row") { endRow(0); return; }
    if (w == "nestcell") { endCell(nestLevel()); return; }
    if (w == "nestrow") { endRow(nestLevel()); return; }
    if (w == "sect") { endParagraph(true); return; }
    if (w == "nesttableprops") { m_st.nestProps = true; return; }
}

// Each picture is stored in the target document as a resource named rtfpic:N, N counting from 1
// over the whole read, and referenced by that name at the content cursor.
void Reader::insertImage(const QImage &img, double wUnits, double hUnits)
{
    flush();
    const QString name = QStringLiteral("rtfpic:%1").arg(++m_pictureNo);
    m_st.target->addResource(QTextDocument::ImageResource, QUrl(name), img);
    QTextImageFormat f;
    f.setName(name);
    f.setWidth(wUnits);
    f.setHeight(hUnits);
    State saved = m_st;
    m_st.dest = Dest::Text;
    contentCursor().insertImage(f);
    m_st = saved;
}

// A white image with a one-pixel black frame, each side clamped to 2 to 2000 pixels, shown where a
// picture could not be read.
QImage framedBox(int w, int h)
{
    QImage img(std::clamp(w, 2, 2000), std::clamp(h, 2, 2000), QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setPen(QPen(Qt::black, 1));
    p.drawRect(0, 0, img.width() - 1, img.height() - 1);
    return img;
}

void Reader::finishPicture()
{
    PictState pic = std::move(m_pict);
    m_pict = PictState{};
    if (!m_st.target) return;
    m_pictureTotal += pic.data.size();
    // Size on the page: the goal size (twips) scaled, else the picture's own.
    double wTw = pic.goalw > 0 ? pic.goalw : 0;
    double hTw = pic.goalh > 0 ? pic.goalh : 0;
    if (pic.kind == PictState::Wmf) {
        // A Windows metafile's picw/pich are in hundredths of a millimetre.
        if (wTw <= 0) wTw = pic.picw * 1440.0 / 2540.0;
        if (hTw <= 0) hTw = pic.pich * 1440.0 / 2540.0;
    }
    image::Limits lim;
    lim.maxPixels = m_limits.maxPicturePixels;
    lim.maxSide = 20000;
    QImage img;
    std::string failure;
    if (pic.overLimit) {
        failure = "a picture over the size limit was left out";
    } else {
        try {
            switch (pic.kind) {
            case PictState::Png:
            case PictState::Jpeg:
            case PictState::Bmp:
                img = image::load(pic.data, 0, lim);
                break;
            // A 14-byte BMP file header is added: "BM", the file size, 4 zero bytes and the offset
            // to the pixel bits. The offset is 14 plus the info header size plus 4 bytes per
            // palette colour. A 40-byte header with 8 bits and 0 colours used gives 256 colours
            // and offset 1078.
            case PictState::Dib: {
                // A packed DIB: give it the file header a BMP file has.
                QByteArray bmp("BM");
                const quint32 size = quint32(14 + pic.data.size());
                quint32 offset = 14;
                if (pic.data.size() >= 40) {
                    // Read through a view: GCC's bounds check under the sanitizers mistakes the
                    // guarded reads for reads of an empty array's shared byte.
                    const QByteArrayView head(pic.data.constData(), 40);
                    quint32 hdr = qFromLittleEndian<quint32>(head.data());
                    const quint16 bits = qFromLittleEndian<quint16>(head.data() + 14);
                    quint32 colors = qFromLittleEndian<quint32>(head.data() + 32);
                    // Header sizes outside 12 to 1024 are read as 40, and the palette is capped at
                    // 256 entries.
                    if (hdr < 12 || hdr > 1024) hdr = 40;
                    if (colors == 0 && bits <= 8) colors = 1u << bits;
                    if (colors > 256) colors = 256;
                    offset = 14 + hdr + colors * 4;
                }
                bmp.append(reinterpret_cast<const char *>(&size), 4);
                bmp.append(4, '\0');
                bmp.append(reinterpret_cast<const char *>(&offset), 4);
                bmp.append(pic.data);
                img = image::load(bmp, 0, lim);
                break;
            }
            case PictState::Emf:
            case PictState::Wmf: {
                metafile::EmfReadOptions opts;
                opts.stopAtDamage = true;
                auto read = [&] {
                    return pic.kind == PictState::Emf ? metafile::readEmf(pic.data, opts)
                                                      : metafile::readWmf(pic.data, opts);
                };
                metafile::EmfPicture emf = read();
                const QRectF frame = emf.drawing.frame;
                // The frame is in metafile units; dividing by units per inch and multiplying by
                // 1440 gives twips.
                if (wTw <= 0 && frame.width() > 0) wTw = frame.width() * 1440.0 / emf.unitsPerInchX;
                if (hTw <= 0 && frame.height() > 0) hTw = frame.height() * 1440.0 / emf.unitsPerInchY;
                // Drawn at 150 dpi into the picture the document shows.
                const double wIn = std::clamp(wTw / 1440.0, 0.05, 20.0), hIn = std::clamp(hTw / 1440.0, 0.05, 20.0);
                const metafile::Placement placement = metafile::Placement::into(frame, QRectF(0, 0, wIn, hIn), false);
                // A picture shown in a box of another shape than its own: its text read again for
                // that box, so the letters keep their shape and advances as the document shows them.
                const double acrossPerDown = placement.inchesPerUnitY / placement.inchesPerUnitX;
                if (std::abs(acrossPerDown - 1) > 1e-6) {
                    opts.acrossPerDown = acrossPerDown;
                    emf = read();
                }
                // The metafile is drawn as a page of the box's size in inches, rendered at 150
                // dpi.
                report::Page page;
                page.widthIn = wIn;
                page.heightIn = hIn;
                page.commands = metafile::placedCommands(emf.drawing, placement);
                img = report::renderPageImage(page, 150);
                break;
            }
            case PictState::None:
                failure = "a picture of a kind not read was left as a box";
                break;
            }
        } catch (const image::Error &e) {
            failure = "a damaged picture was left as a box";
        } catch (const std::exception &) {
            failure = "a damaged picture was left as a box";
        }
    }
    if (!img.isNull()) {
        // A read image's size assumes 96 pixels per inch: 960 pixels give 14400 twips.
        if (wTw <= 0) wTw = img.width() * 1440.0 / 96.0;
        if (hTw <= 0) hTw = img.height() * 1440.0 / 96.0;
    } else {
        warn(failure);
        // A box uses picw and pich at 15 twips per pixel, or one inch when those are missing too.
        if (wTw <= 0) wTw = pic.picw * 15.0;
        if (hTw <= 0) hTw = pic.pich * 15.0;
        if (wTw <= 0) wTw = 1440;
        if (hTw <= 0) hTw = 1440;
    }
    // Scaling is clamped to 1 to 1000 percent.
    wTw = wTw * std::clamp(pic.scalex, 1, 1000) / 100.0;
    hTw = hTw * std::clamp(pic.scaley, 1, 1000) / 100.0;
    // Never wider or taller than a page.
    wTw = std::clamp(wTw, 15.0, double(m_doc.page.widthTw));
    hTw = std::clamp(hTw, 15.0, double(m_doc.page.heightTw));
    // The box gets one pixel per 15 twips of its size on the page.
    if (img.isNull()) img = framedBox(int(wTw / 15), int(hTw / 15));
    insertImage(img, twipsToFormat(wTw), twipsToFormat(hTw));
}

// Bytes before the first opening brace are ignored, and line breaks are ignored everywhere outside
// control words. Inside groups over the depth limit only braces count, and a backslash also skips
// the next byte so an escaped brace does not close a group.
void Reader::run(const QByteArray &in)
{
    m_p = in.constData();
    m_end = m_p + in.size();
    m_st.target = m_doc.body.get();
    startOutput(m_doc.body.get());
    bool star = false;         // \* right after the group's brace: the group is a destination
    bool skipWord = false;     // \* anywhere else: only the next control word is passed over
    bool groupStart = false;   // nothing but line breaks since the last opening brace
    bool started = false;
    while (m_p < m_end) {
        const char ch = *m_p++;
        if (ch == '{') {
            pushGroup();
            started = true;
            star = skipWord = false;
            groupStart = true;
            continue;
        }
        if (ch == '}') {
            popGroup();
            star = skipWord = groupStart = false;
            continue;
        }
        if (ch == '\r' || ch == '\n') continue;
        const bool atGroupStart = groupStart;
        groupStart = false;
        if (m_skipDepth > 0) {
            if (ch == '\\' && m_p < m_end) ++m_p;   // an escaped brace does not count
            continue;
        }
        if (ch == '\\') {
            if (m_p >= m_end) break;
            const char c2 = *m_p;
            if (std::isalpha(static_cast<unsigned char>(c2))) {
                std::string word;
                while (m_p < m_end && std::isalpha(static_cast<unsigned char>(*m_p))) {
                    // Words longer than 32 letters keep only their first 32, so they match no
                    // known word.
                    if (word.size() < 32) word += *m_p;
                    ++m_p;
                }
                bool hasParam = false;
                bool neg = false;
                long long v = 0;
                if (m_p < m_end && *m_p == '-') {
                    neg = true;
                    ++m_p;
                }
                while (m_p < m_end && std::isdigit(static_cast<unsigned char>(*m_p))) {
                    hasParam = true;
                    // Digits past a billion no longer grow the value, and one space after the word
                    // is part of it.
                    if (v < 1'000'000'000) v = v * 10 + (*m_p - '0');
                    ++m_p;
                }
                if (m_p < m_end && *m_p == ' ') ++m_p;
                const int param = int(std::clamp<long long>(neg ? -v : v, -1'000'000'000, 1'000'000'000));
                // A group opened with \* is skipped whole unless its first word is one the reader
                // handles.
                if (star) {
                    star = false;
                    static const char *known[] = {"fldinst", "fldrslt", "shppict", "picprop", "bkmkstart", "bkmkend", "nesttableprops"};
                    if (std::find_if(std::begin(known), std::end(known), [&](const char *k) { return word == k; })
                        == std::end(known)) {
                        m_st.dest = Dest::Skip;
                        continue;
                    }
                    // Picture properties inside a picture are skipped; the picture's destination
                    // returns when that group closes.
                    if (word == "picprop") {
                        if (m_st.dest == Dest::Picture) {
                            // properties of the picture inside it: skip without losing the picture
                            m_st.dest = Dest::Skip;
                        }
                        continue;
                    }
                }
                if (skipWord) {
                    skipWord = false;
                    continue;
                }
                if (word == "shppict") continue;
                if (m_skipChars > 0 && word != "u") {
                    // a control word counts as one fallback character
                    --m_skipChars;
                    continue;
                }
                controlWord(word, hasParam, param);
            } else if (c2 == '\'') {
                ++m_p;
                int v = 0, n = 0;
                while (n < 2 && m_p < m_end && std::isxdigit(static_cast<unsigned char>(*m_p))) {
                    const char h = *m_p++;
                    v = v * 16 + (std::isdigit(static_cast<unsigned char>(h)) ? h - '0' : (std::tolower(h) - 'a' + 10));
                    ++n;
                }
                if (n == 2) byteChar(static_cast<unsigned char>(v));
            } else {
                ++m_p;
                if (c2 == '*') {
                    if (atGroupStart) star = true;
                    else skipWord = true;
                    continue;
                }
                if (m_skipChars > 0) {
                    --m_skipChars;
                    continue;
                }
                controlSymbol(c2);
            }
            star = skipWord = false;
            continue;
        }
        if (!started) continue;
        // Each ';' in the colour table ends one entry, and other bytes there are ignored.
        if (m_st.dest == Dest::ColorTable) {
            if (ch == ';') {
                m_colors.push_back(m_colorSet ? QColor(m_r, m_g, m_b) : QColor());
                m_r = m_g = m_b = 0;
                m_colorSet = false;
            }
            continue;
        }
        byteChar(static_cast<unsigned char>(ch));
    }
    // An unbalanced document: close what is open.
    endBytes();
    flush();
    while (!m_stack.empty()) popGroup();
    // The open rows of the body's tables are ended last.
    m_st.target = m_doc.body.get();
    endRow(0);
    // Qt finds the tables of a document when its edit ends: the spacing is settled after that.
    for (QTextDocument *d : m_editing) QTextCursor(d).endEditBlock();
    m_editing.clear();
    // Each document's spacing is settled in its own edit block, after Qt has found its tables.
    for (const auto &[d, o] : m_out) {
        QTextCursor edit(d);
        edit.beginEditBlock();
        std::vector<int> spacers;
        settleSpacing(d->rootFrame()->begin(), spacers);
        insertSpacers(*d, spacers);
        edit.endEditBlock();
    }
    if (m_truncated) warn("text past the size limit was left out");
    if (m_deepSkipped) warn("groups nested too deep were left out");
}

// Newlines are normalised, CR LF and lone CR both becoming LF, and each line becomes a block in
// 10-point Courier New. Text past maxTextChars is cut off with a warning.
void loadPlain(RichDocument &doc, const QByteArray &bytes, const ReadLimits &limits)
{
    QString s = text::toQString(std::string_view(bytes.constData(), std::size_t(bytes.size())));
    if (s.size() > limits.maxTextChars) {
        s.truncate(limits.maxTextChars);
        doc.warnings = "text past the size limit was left out";
    }
    s.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    s.replace(u'\r', u'\n');
    QTextCursor cur(doc.body.get());
    QTextCharFormat f;
    f.setFontFamilies({QStringLiteral("Courier New")});
    f.setFontPointSize(10);
    const QStringList lines = s.split(u'\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i) cur.insertBlock();
        cur.insertText(lines[i], f);
    }
}

}  // namespace

// Leading blanks, tabs and line breaks are skipped; anything not starting with {\rtf is read as
// plain text.
Format detectFormat(const QByteArray &bytes)
{
    qsizetype i = 0;
    while (i < bytes.size() && (bytes[i] == ' ' || bytes[i] == '\r' || bytes[i] == '\n' || bytes[i] == '\t')) ++i;
    return bytes.mid(i, 5) == "{\\rtf" ? Format::Rtf : Format::PlainText;
}

// The size is checked before the document is cleared, so an input that is too large throws and
// leaves the document unchanged.
void load(RichDocument &doc, const QByteArray &bytes, const ReadLimits &limits)
{
    if (bytes.size() > limits.maxInputBytes)
        throw RichTextError("The document is too large to load (" + std::to_string(bytes.size()) + " bytes).");
    doc.clear();
    if (detectFormat(bytes) == Format::PlainText) {
        loadPlain(doc, bytes, limits);
        return;
    }
    Reader r(doc, limits);
    r.run(bytes);
}

}  // namespace richtext
