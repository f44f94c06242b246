// Writes the subset of RTF the reader reads (test documents), and changes the page setup of
// stored RTF without rewriting the rest of it.
#include "platform/richtext/RichText.h"

#include <QBuffer>
#include <QImage>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextFrame>
#include <QTextTable>
#include <QUrl>
#include <QVariant>

#include <cmath>
#include <vector>

namespace richtext {

namespace {

// Collects output in out while filling the font and color tables as formats are met; document()
// writes the body before building the header, so both tables already hold every entry the body
// uses.
class Writer {
public:
    // Buffer that every writing method appends to; document() swaps other buffers into it to write
    // a part apart from the rest.
    QByteArray out;
    // Position in this list is the \f number; writeRtf puts Arial at 0 so that \deff0 and the
    // fallback in charFormat name the same font.
    QStringList fonts;
    QList<QColor> colors{QColor()};   // index 0: automatic

    // Returns the name's position, appending it on first use: with fonts {Arial}, "Times" gets 1
    // and every later call for "Times" returns 1 again.
    int fontIndex(const QString &name)
    {
        qsizetype i = fonts.indexOf(name);
        if (i < 0) {
            fonts.append(name);
            i = fonts.size() - 1;
        }
        return int(i);
    }
    // Invalid colors and plain black both map to 0, the automatic entry, so black text gets no \cf
    // word; other colors are numbered from 1 in the order first met.
    int colorIndex(const QColor &c)
    {
        if (!c.isValid() || c == QColor(Qt::black)) return 0;
        qsizetype i = colors.indexOf(c);
        if (i < 0) {
            colors.append(c);
            i = colors.size() - 1;
        }
        return int(i);
    }
    // Both round to the nearest whole number, halves away from zero, so a converted 2.5 becomes 3.
    static int tw(double units) { return int(std::lround(unitsToTwips(units))); }
    static int ftw(double px) { return int(std::lround(formatToTwips(px))); }

    void text(const QString &s)
    {
        for (QChar ch : s) {
            const char16_t u = ch.unicode();
            if (u == '\\' || u == '{' || u == '}') {
                out += '\\';
                out += char(u);
            } else if (u == '\t') {
                out += "\\tab ";
            } else if (u == QChar::LineSeparator) {
                out += "\\line ";
            } else if (u >= 32 && u < 128) {
                out += char(u);
            } else {
                out += "\\u" + QByteArray::number(int(int16_t(u))) + "?";
            }
        }
    }

    // \plain resets the character state first, so each fragment group carries its full format.
    // Size is in half-points: an unset size gives 10pt and \fs20, and 12.5pt gives \fs25. The
    // trailing space ends the last control word so the text is not read as part of it.
    void charFormat(const QTextCharFormat &f)
    {
        const QStringList fam = f.fontFamilies().toStringList();
        out += "\\plain\\f" + QByteArray::number(fontIndex(fam.isEmpty() ? QStringLiteral("Arial") : fam.first()));
        const double pt = f.fontPointSize() > 0 ? f.fontPointSize() : 10;
        out += "\\fs" + QByteArray::number(int(std::lround(pt * 2)));
        // Any weight from DemiBold upward is written as bold.
        if (f.fontWeight() >= QFont::DemiBold) out += "\\b";
        if (f.fontItalic()) out += "\\i";
        if (f.fontUnderline()) out += "\\ul";
        if (f.fontStrikeOut()) out += "\\strike";
        const int c = colorIndex(f.foreground().color());
        if (c) out += "\\cf" + QByteArray::number(c);
        out += ' ';
    }

    // \pard clears paragraph properties each time, so a block never inherits from the one before.
    // Centre is tested before right and justify, and left alignment writes no word.
    void blockFormat(const QTextBlockFormat &f, bool inTable)
    {
        out += "\\pard";
        if (inTable) out += "\\intbl";
        const Qt::Alignment a = f.alignment() & Qt::AlignHorizontal_Mask;
        if (a & Qt::AlignHCenter) out += "\\qc";
        else if (a & Qt::AlignRight) out += "\\qr";
        else if (a & Qt::AlignJustify) out += "\\qj";
        if (f.leftMargin()) out += "\\li" + QByteArray::number(tw(f.leftMargin()));
        if (f.rightMargin()) out += "\\ri" + QByteArray::number(tw(f.rightMargin()));
        if (f.textIndent()) out += "\\fi" + QByteArray::number(tw(f.textIndent()));
        // The SpaceBefore property wins over topMargin when both are set.
        const double before = f.hasProperty(SpaceBefore) ? f.doubleProperty(SpaceBefore) : f.topMargin();
        if (before) out += "\\sb" + QByteArray::number(ftw(before));
        if (f.bottomMargin()) out += "\\sa" + QByteArray::number(ftw(f.bottomMargin()));
        if (f.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore) out += "\\pagebb";
        // Left tabs get no type word; only right, centre and decimal tabs put a prefix before
        // their \tx position.
        for (const QTextOption::Tab &t : f.tabPositions()) {
            if (t.type == QTextOption::RightTab) out += "\\tqr";
            else if (t.type == QTextOption::CenterTab) out += "\\tqc";
            else if (t.type == QTextOption::DelimiterTab) out += "\\tqdec";
            out += "\\tx" + QByteArray::number(ftw(t.position));
        }
        // Bits of the side mask: 1 left, 2 top, 4 right, 8 bottom. All set sides share one spec of
        // width, spacing and colour.
        if (f.hasProperty(BorderSides)) {
            const int sides = f.intProperty(BorderSides);
            const QByteArray spec = "\\brdrs\\brdrw" + QByteArray::number(tw(f.doubleProperty(BorderWidth)))
                + "\\brsp" + QByteArray::number(tw(f.doubleProperty(BorderSpace)))
                + (colorIndex(f.colorProperty(BorderColor)) ? "\\brdrcf" + QByteArray::number(colorIndex(f.colorProperty(BorderColor))) : QByteArray());
            if (sides & 2) out += "\\brdrt" + spec;
            if (sides & 1) out += "\\brdrl" + spec;
            if (sides & 8) out += "\\brdrb" + spec;
            if (sides & 4) out += "\\brdrr" + spec;
        }
        out += ' ';
    }

    // Fragments with the same MergeFieldId share one field group, and a change of id closes it.
    // Ids 3, 3, -1 open the field before the first fragment and close it before the third. A field
    // still open at the block's end is closed after the loop.
    void fragments(const QTextBlock &b, const QTextDocument &doc)
    {
        int lastField = -1;
        bool inField = false;
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            const QTextCharFormat f = frag.charFormat();
            const int field = f.hasProperty(MergeFieldName) ? f.intProperty(MergeFieldId) : -1;
            if (inField && field != lastField) {
                out += "}}}";
                inField = false;
            }
            if (field >= 0 && field != lastField) {
                out += "{\\field{\\*\\fldinst{ MERGEFIELD ";
                text(f.stringProperty(MergeFieldName));
                out += " }}{\\fldrslt{";
                inField = true;
            }
            lastField = field;
            // Images go straight to image() without a character group, but they still count toward
            // the field tracking above.
            if (f.isImageFormat()) {
                image(f.toImageFormat(), doc);
                continue;
            }
            out += '{';
            charFormat(f);
            text(frag.text());
            out += '}';
        }
        if (inField) out += "}}}";
    }

    // An image missing from the document's resources writes nothing. Otherwise it is re-encoded as
    // PNG. \picw and \pich take its pixel size, and the goal sizes come from the format's width
    // and height. The hex runs 128 characters per line.
    void image(const QTextImageFormat &f, const QTextDocument &doc)
    {
        const QImage img = doc.resource(QTextDocument::ImageResource, QUrl(f.name())).value<QImage>();
        if (img.isNull()) return;
        QByteArray png;
        QBuffer buf(&png);
        buf.open(QIODevice::WriteOnly);
        img.save(&buf, "PNG");
        out += "{\\pict\\pngblip\\picw" + QByteArray::number(img.width()) + "\\pich" + QByteArray::number(img.height())
            + "\\picwgoal" + QByteArray::number(ftw(f.width())) + "\\pichgoal" + QByteArray::number(ftw(f.height())) + "\n";
        const QByteArray hex = png.toHex();
        for (qsizetype i = 0; i < hex.size(); i += 128) out += hex.mid(i, 128) + "\n";
        out += '}';
    }

    // Every row repeats the full row definition. \cellx values are cumulative right edges from the
    // left offset, with 1440 for a column that has no width constraint. Offset 0 and widths
    // converting to 2000 and 3000 give \cellx2000 and \cellx5000.
    void table(QTextTable *t, const QTextDocument &doc)
    {
        const QTextTableFormat tf = t->format();
        const QList<QTextLength> widths = tf.columnWidthConstraints();
        for (int r = 0; r < t->rows(); ++r) {
            out += "\\trowd\\trgaph72";
            const int left = ftw(tf.leftMargin());
            if (left) out += "\\trleft" + QByteArray::number(left);
            int x = left;
            for (int c = 0; c < t->columns(); ++c) {
                const QTextTableCellFormat cf = t->cellAt(r, c).format().toTableCellFormat();
                auto side = [&](double w, const char *name) {
                    // A side with zero or negative width writes no border word.
                    if (w > 0) out += QByteArray(name) + "\\brdrs\\brdrw" + QByteArray::number(ftw(w));
                };
                side(cf.leftBorder(), "\\clbrdrl");
                side(cf.topBorder(), "\\clbrdrt");
                side(cf.rightBorder(), "\\clbrdrr");
                side(cf.bottomBorder(), "\\clbrdrb");
                x += c < widths.size() ? ftw(widths[c].rawValue()) : 1440;
                out += "\\cellx" + QByteArray::number(x);
            }
            out += '\n';
            // Blocks inside a cell are separated by \par, and \cell closes the last one, so an
            // empty cell is still written as \cell.
            for (int c = 0; c < t->columns(); ++c) {
                const QTextTableCell cell = t->cellAt(r, c);
                bool first = true;
                for (QTextFrame::iterator it = cell.begin(); !it.atEnd(); ++it) {
                    const QTextBlock b = it.currentBlock();
                    if (!b.isValid() || isSpacer(b)) continue;
                    if (!first) out += "\\par ";
                    blockFormat(b.blockFormat(), true);
                    fragments(b, doc);
                    first = false;
                }
                out += "\\cell ";
            }
            out += "\\row\n";
        }
    }

    // the reader's own paragraph after a table: the reader makes it again
    static bool isSpacer(const QTextBlock &b) { return b.blockFormat().hasProperty(AfterTableSpacer); }

    // A child frame that is a table goes to table(); any other child frame is skipped whole.
    void frame(QTextFrame *frame, const QTextDocument &doc)
    {
        for (QTextFrame::iterator it = frame->begin(); !it.atEnd(); ++it) {
            if (QTextFrame *child = it.currentFrame()) {
                if (auto *t = qobject_cast<QTextTable *>(child)) table(t, doc);
                continue;
            }
            const QTextBlock b = it.currentBlock();
            if (isSpacer(b)) continue;
            QTextFrame::iterator next = it;
            ++next;
            // the empty paragraph Qt keeps before a table: the reader makes it again
            if (b.length() <= 1 && !next.atEnd() && qobject_cast<QTextTable *>(next.currentFrame())) continue;
            blockFormat(b.blockFormat(), false);
            fragments(b, doc);
            // The root frame's last block gets no \par, so the final paragraph is closed by the
            // document's closing brace. Blocks in any other frame always get one.
            if (!next.atEnd() || frame != doc.rootFrame()) out += "\\par\n";
        }
    }

    // Header and footer groups are written before the body, all into bodyPart. Only then is head
    // built, since the font and color tables must list what those parts used.
    QByteArray document(const RichDocument &doc)
    {
        QByteArray bodyPart;
        std::swap(out, bodyPart);
        if (!doc.header->isEmpty()) {
            out += "{\\header ";
            frame(doc.header->rootFrame(), *doc.header);
            out += "}\n";
        }
        if (!doc.footer->isEmpty()) {
            out += "{\\footer ";
            frame(doc.footer->rootFrame(), *doc.footer);
            out += "}\n";
        }
        frame(doc.body->rootFrame(), *doc.body);
        std::swap(out, bodyPart);
        // The color table opens with an empty entry, the automatic color 0.
        QByteArray head = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1\n{\\fonttbl";
        for (qsizetype i = 0; i < fonts.size(); ++i) {
            head += "{\\f" + QByteArray::number(i) + " ";
            QByteArray name;
            // Font names go through text() for escaping by lending it a separate buffer.
            std::swap(out, name);
            text(fonts[i]);
            std::swap(out, name);
            head += name + ";}";
        }
        head += "}\n{\\colortbl;";
        for (qsizetype i = 1; i < colors.size(); ++i)
            head += "\\red" + QByteArray::number(colors[i].red()) + "\\green" + QByteArray::number(colors[i].green())
                + "\\blue" + QByteArray::number(colors[i].blue()) + ";";
        head += "}\n";
        const PageSetup &p = doc.page;
        head += "\\paperw" + QByteArray::number(p.widthTw) + "\\paperh" + QByteArray::number(p.heightTw) + "\\margl"
            + QByteArray::number(p.leftTw) + "\\margr" + QByteArray::number(p.rightTw) + "\\margt"
            + QByteArray::number(p.topTw) + "\\margb" + QByteArray::number(p.bottomTw) + "\n";
        return head + bodyPart + "}";
    }
};

}  // namespace

QByteArray writeRtf(const RichDocument &doc)
{
    Writer w;
    // Seeding Arial makes it font 0, as \deff0 in the header expects.
    w.fontIndex(QStringLiteral("Arial"));
    return w.document(doc);
}

namespace {

// Groups whose content is not the document's own formatting: tables, pictures, fields,
// headers and footers, information and the like. Page words met inside them are theirs.
bool isDestinationWord(const QByteArray &name)
{
    // Exact, case-sensitive match against a fixed list by linear scan.
    static const char *const words[] = {
        "fonttbl", "colortbl", "stylesheet", "info", "listtable", "listoverridetable", "revtbl", "rsidtbl",
        "generator", "themedata", "colorschememapping", "latentstyles", "datastore", "template", "pict",
        "shppict", "nonshppict", "object", "objdata", "result", "field", "fldinst", "fldrslt", "fldtype",
        "header", "headerl", "headerr", "headerf", "footer", "footerl", "footerr", "footerf", "footnote",
        "annotation", "xe", "tc", "txe", "pn", "bkmkstart", "bkmkend", "shp", "shpinst", "sp", "pgdsctbl"};
    for (const char *w : words)
        if (name == w)
            return true;
    return false;
}

}  // namespace

// Bytes that are not RTF come back unchanged. Otherwise the control words are scanned while
// tracking groups. The numbers of page words outside destinations are replaced, and every other
// byte is copied as it was. Page words never met are inserted right after the \rtf word.
QByteArray withPageSetup(const QByteArray &bytes, const PageSetup &page)
{
    if (detectFormat(bytes) != Format::Rtf)
        return bytes;
    struct Word {
        const char *name;
        const char *section;
        int value;
        // kept holds for width and height when the new value is not positive, so that word is
        // neither replaced nor added.
        int absent;   // what the reader assumes without the word
        bool kept;    // the word stays as it stands
        bool seen = false;
    };
    // A default PageSetup supplies the values the reader assumes when a word is absent.
    const PageSetup none;
    Word words[] = {
        {"paperw", "pgwsxn", page.widthTw, none.widthTw, page.widthTw <= 0},
        {"paperh", "pghsxn", page.heightTw, none.heightTw, page.heightTw <= 0},
        {"margl", "marglsxn", page.leftTw, none.leftTw, false},
        {"margr", "margrsxn", page.rightTw, none.rightTw, false},
        {"margt", "margtsxn", page.topTw, none.topTw, false},
        {"margb", "margbsxn", page.bottomTw, none.bottomTw, false},
    };
    auto isAlpha = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    auto isDigit = [](char c) { return c >= '0' && c <= '9'; };

    const char *p = bytes.constData();
    const qsizetype n = bytes.size();
    QByteArray out;
    out.reserve(n + 96);
    // copied marks how far the input has been moved into out. insertAt is the output position just
    // after the \rtf word and its number.
    qsizetype copied = 0, i = 0, insertAt = -1;
    // Per open group: inside a destination. A group's first word decides whether it opens one.
    std::vector<bool> inDestination{false};
    bool groupStart = false;
    while (i < n) {
        const char c = p[i];
        // A new group starts with its parent's destination state.
        if (c == '{') {
            inDestination.push_back(inDestination.back());
            groupStart = true;
            ++i;
            continue;
        }
        if (c == '}') {
            // A surplus closing brace never pops the outermost level.
            if (inDestination.size() > 1)
                inDestination.pop_back();
            groupStart = false;
            ++i;
            continue;
        }
        if (c != '\\') {
            // Line breaks are ignored in RTF, so they do not end the group's start.
            if (c != '\r' && c != '\n')
                groupStart = false;
            ++i;
            continue;
        }
        // A lone trailing backslash ends the scan, and the copy after the loop keeps it.
        if (i + 1 >= n)
            break;
        if (!isAlpha(p[i + 1])) {   // a control symbol; \'hh leaves only hex digits behind
            if (p[i + 1] == '*' && groupStart)
                inDestination.back() = true;
            groupStart = false;
            i += 2;
            continue;
        }
        qsizetype j = i + 1;
        while (j < n && isAlpha(p[j]))
            ++j;
        const QByteArray name(p + i + 1, j - i - 1);
        const qsizetype numStart = j;
        if (j < n && p[j] == '-')
            ++j;
        qint64 param = 0;
        while (j < n && isDigit(p[j])) {
            // Clamped to the input size so long digit runs cannot overflow. Only \bin uses the
            // value, and it cannot skip past the end anyway.
            param = std::min<qint64>(param * 10 + (p[j] - '0'), qint64(n));
            ++j;
        }
        const qsizetype numEnd = j;
        if (groupStart && isDestinationWord(name))
            inDestination.back() = true;
        groupStart = false;
        if (name == "bin") {
            // Raw picture bytes follow the delimiter; they are not read as words.
            if (j < n && p[j] == ' ')
                ++j;
            // A negative \bin count skips nothing beyond the word itself.
            i = numStart < n && p[numStart] == '-' ? j : std::min<qsizetype>(n, j + qsizetype(param));
            continue;
        }
        // For "{\rtf1\ansi" with nothing copied yet, numEnd is 6, so insertAt is 6, right after
        // "1".
        if (insertAt < 0 && name == "rtf")
            insertAt = out.size() + (numEnd - copied);
        if (!inDestination.back()) {
            for (Word &w : words) {
                // A document word and its section form, such as paperw and pgwsxn, both get the
                // same new value, and every occurrence is replaced. A word written without a
                // number gets the value inserted after it.
                if ((name == w.name || name == w.section) && !w.kept) {
                    w.seen = true;
                    out.append(p + copied, numStart - copied);
                    out += QByteArray::number(w.value);
                    copied = numEnd;
                }
            }
        }
        i = j;
    }
    out.append(p + copied, n - copied);

    QByteArray added;
    // A word is added only if never seen and not kept, and only if its value differs from the
    // default. An absent \margl equal to the default adds nothing.
    for (const Word &w : words)
        if (!w.seen && !w.kept && w.value != w.absent)
            added += '\\' + QByteArray(w.name) + QByteArray::number(w.value);
    // Without an \rtf word there is nowhere to insert, so missing words are not added.
    if (!added.isEmpty() && insertAt >= 0)
        out.insert(insertAt, added);
    return out;
}

}  // namespace richtext
