#include "platform/richtext/RichText.h"
#include "platform/richtext/PagePainter.h"
#include <QFontMetricsF>
#include <QTextLayout>
#include "platform/report/FontMetrics.h"
#include "platform/report/Recording.h"
#include "platform/report/ReportOutput.h"
#include "platform/report/ReportStream.h"
#include "platform/report/TBaseReport.h"
#include "platform/metafile/Metafile.h"
#include "TestSupport.h"
#include <QProcess>
#include "../metafile/WmfWriter.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>
#include <QImage>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextFrame>
#include <QTextTable>

using namespace richtext;

namespace {

QByteArray rtf(const char *body)
{
    return QByteArray("{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Arial;}{\\f1\\froman Times New Roman;}}"
                      "{\\colortbl;\\red255\\green0\\blue0;}")
        + body + "}";
}

QString plain(const QTextDocument &doc) { return doc.toPlainText(); }

// The character format at the first occurrence of `needle`.
QTextCharFormat formatAt(const QTextDocument &doc, const QString &needle)
{
    QTextCursor c = doc.find(needle);
    EXPECT_FALSE(c.isNull()) << needle.toStdString();
    QTextCursor at(const_cast<QTextDocument *>(&doc));
    at.setPosition(c.selectionStart() + 1);
    return at.charFormat();
}

// The text of a table cell, nested tables included.
QString cellText(QTextTable *table, int r, int c)
{
    QTextCursor cur = table->cellAt(r, c).firstCursorPosition();
    cur.setPosition(table->cellAt(r, c).lastPosition(), QTextCursor::KeepAnchor);
    return cur.selectedText();
}

QTextTable *firstTable(QTextFrame *frame)
{
    for (QTextFrame *f : frame->childFrames())
        if (auto *t = qobject_cast<QTextTable *>(f)) return t;
    return nullptr;
}

QByteArray pngHex(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::blue);
    QByteArray png;
    QBuffer buf(&png);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return png.toHex();
}

}  // namespace

TEST(RtfReader, TextAndCharacterFormats)
{
    struct Case {
        const char *rtf;
        const char *text;
        const char *probe;
        bool bold, italic, underline, strike;
        QColor color;
        double points;
        const char *family;
    };
    const Case cases[] = {
        {"\\f0\\fs20 plain \\b bold\\b0  after", "plain bold after", "bold", true, false, false, false, Qt::black, 10, "Arial"},
        {"{\\i\\ul\\fs28 it}{\\strike s}", "its", "it", false, true, true, false, Qt::black, 14, "Arial"},
        {"{\\strike gone}", "gone", "gone", false, false, false, true, Qt::black, 12, "Arial"},
        {"{\\cf1 red}{\\cf0 auto}", "redauto", "red", false, false, false, false, QColor(255, 0, 0), 12, "Arial"},
        {"{\\cf0 auto}", "auto", "auto", false, false, false, false, Qt::black, 12, "Arial"},
        {"{\\f1\\b\\i both\\plain  none}", "both none", "both", true, true, false, false, Qt::black, 12, "Times New Roman"},
        {"caf\\'e9 \\u8364? x", "caf\u00e9 \u20ac x", "caf", false, false, false, false, Qt::black, 12, "Arial"},
        {"\\uc2 a\\u8212\\'97\\'97b", "a\u2014b", "a", false, false, false, false, Qt::black, 12, "Arial"},
        {"\\uc0 a\\u-3913 b", "a\uf0b7b", "a", false, false, false, false, Qt::black, 12, "Arial"},
        {"a\\~b\\{c\\}\\\\d", "a b{c}\\d", "a", false, false, false, false, Qt::black, 12, "Arial"},
        {"{\\*\\unknowndest hidden}{\\zzunknown shown}", "shown", "shown", false, false, false, false, Qt::black, 12, "Arial"},
        // \* marks a destination only right after the brace; elsewhere it passes over one word
        {"{\\b bold \\*\\zzunknown rest}", "bold rest", "rest", true, false, false, false, Qt::black, 12, "Arial"},
        {"{a\\*\\b b}", "ab", "b", false, false, false, false, Qt::black, 12, "Arial"},
        {"{\\*\\b hidden}{x\\*\\fldinst y}", "xy", "y", false, false, false, false, Qt::black, 12, "Arial"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.rtf);
        RichDocument doc;
        load(doc, rtf(c.rtf));
        EXPECT_EQ(plain(*doc.body), QString::fromUtf8(c.text));
        const QTextCharFormat f = formatAt(*doc.body, QString::fromUtf8(c.probe));
        EXPECT_EQ(f.fontWeight() >= QFont::Bold, c.bold);
        EXPECT_EQ(f.fontItalic(), c.italic);
        EXPECT_EQ(f.fontUnderline(), c.underline);
        EXPECT_EQ(f.fontStrikeOut(), c.strike);
        EXPECT_EQ(f.foreground().color(), c.color);
        EXPECT_DOUBLE_EQ(f.fontPointSize(), c.points);
        EXPECT_EQ(f.fontFamilies().toStringList().value(0), QString::fromUtf8(c.family));
    }
}

TEST(RtfReader, BytesAreDecodedInTheCodePageOfTheirFont)
{
    struct Case {
        const char *header;   // after "{\rtf1"
        const char *body;
        const char *text;
    };
    const char *fonts = "{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}{\\f1\\fnil\\fcharset238 Arial CE;}"
                        "{\\f2\\fnil\\fcharset204 Arial Cyr;}{\\f3\\fnil\\fcharset128 MS Mincho;}"
                        "{\\f4\\fnil\\fcharset161 Arial Greek;}{\\f5\\fnil\\cpg936 SimSun;}"
                        "{\\f6\\fnil\\fcharset177 Arial Hebrew;}{\\f7\\fnil\\fcharset163 Arial Vn;}}";
    const Case cases[] = {
        // the document's code page, escaped and raw bytes
        {"\\ansi\\ansicpg1250", "\\'8a\\'9d\\'ec\\'f8 \xa3\xf3\x64\x9f", "\u0160\u0165\u011b\u0159 \u0141\u00f3d\u017a"},
        // each font's character set, the ANSI set following the document
        {"\\ansi\\ansicpg1252", "\\f0\\'e8 \\f1\\'e8 \\f2\\'cf\\'f0\\'e8 {\\f4\\'c1\\'e8}\\'e8", "\u00e8 \u010d \u041f\u0440\u0438 \u0391\u03b8\u0438"},
        {"\\ansi\\ansicpg1251", "\\f0\\'cf \\f1\\'e8", "\u041f \u010d"},
        // double-byte: lead and trail escaped, a raw trail byte, a trail byte that is a backslash,
        // a single-byte katakana, and a font's own code page
        {"\\ansi\\ansicpg1252", "\\f3\\'93\\'fa\\'96\\'7b \\'83A \\'95\\'5c\\'95\\\\ \\'b1 \\f5\\'d6\\'d0\\'ce\\'c4", "\u65e5\u672c \u30a2 \u8868\u8868 \uff71 \u4e2d\u6587"},
        {"\\ansi\\ansicpg932", "\\'93\\'fa", "\u65e5"},
        // UTF-8: sequences of up to four bytes, a broken one keeps the byte that broke it
        {"\\ansi\\ansicpg65001", "\\'e2\\'82\\'ac \\'f0\\'9f\\'98\\'80 \\'e2A", "\u20ac \U0001F600 \ufffdA"},
        // \u text stays as it is, its fallback bytes skipped whole
        {"\\ansi\\ansicpg1252", "\\f3\\uc2\\u26085\\'93\\'fa\\'96\\'7b", "\u65e5\u672c"},
        // a lead byte cut off by a paragraph end or a group
        {"\\ansi\\ansicpg1252", "\\f3 a\\'93\\par b{\\'96}c", "a\ufffd\nb\ufffdc"},
        // Every other code page a document or font may name, with its own letters. The Hebrew
        // and Vietnamese converters hold a letter back for a combining mark: each byte still
        // gives its letter, the marks following as they are stored.
        {"\\ansi\\ansicpg874", "\\'e4\\'b7\\'c2", "\u0e44\u0e17\u0e22"},
        {"\\ansi\\ansicpg1254", "\\'dd\\'fe\\'f0 \\'c7ay", "\u0130\u015f\u011f \u00c7ay"},
        {"\\ansi\\ansicpg1255", "\\'f9\\'ec\\'e5\\'ed abc", "\u05e9\u05dc\u05d5\u05dd abc"},
        {"\\ansi\\ansicpg1256", "\\'d3\\'e1\\'c7\\'e3", "\u0633\u0644\u0627\u0645"},
        {"\\ansi\\ansicpg1257", "\\'c0\\'e8\\'eb", "\u0104\u010d\u0117"},
        {"\\ansi\\ansicpg1258", "Ti\\'ea\\'ecng Vi\\'ea\\'f2t", "Ti\u00ea\u0301ng Vi\u00ea\u0323t"},
        {"\\ansi\\ansicpg949", "\\'c7\\'d1\\'b1\\'b9", "\ud55c\uad6d"},
        {"\\ansi\\ansicpg950", "\\'a4\\'a4\\'a4\\'e5", "\u4e2d\u6587"},
        {"\\ansi\\ansicpg1361", "\\'d0e", "\ud55c"},
        {"\\pc", "caf\\'82\\'b3", "caf\u00e9\u2502"},
        {"\\ansi\\ansicpg1252", "\\f6\\'f9\\'ec\\'e5\\'ed \\f7 Vi\\'ea\\'f2t", "\u05e9\u05dc\u05d5\u05dd Vi\u00ea\u0323t"},
        // Macintosh, and code pages nobody knows (cp1252)
        {"\\mac", "caf\\'8e", "caf\u00e9"},
        {"\\ansi\\ansicpg99999", "caf\\'e9\\'80", "caf\u00e9\u20ac"},
        {"\\ansi", "caf\\'e9", "caf\u00e9"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.header) + " " + c.body);
        RichDocument doc;
        load(doc, QByteArray("{\\rtf1") + c.header + "\\deff0" + fonts + c.body + "}");
        EXPECT_EQ(plain(*doc.body), QString::fromUtf8(c.text));
    }
    // Font names are in their own character set.
    RichDocument doc;
    load(doc, "{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f0\\fnil\\fcharset204 \\'c0\\'f0\\'e8\\'e0\\'eb;}}\\f0 x}");
    EXPECT_EQ(formatAt(*doc.body, "x").fontFamilies().toStringList().value(0), QString::fromUtf8("\u0410\u0440\u0438\u0430\u043b"));
}

TEST(RtfReader, ParagraphsTabsAndPage)
{
    RichDocument doc;
    load(doc, rtf("\\paperw12240\\paperh15840\\margl1080\\margr1080\\margt2520\\margb720"
                  "\\pard\\qc Title\\par"
                  "\\pard\\qj\\li720\\ri360\\fi-360\\sb120\\sa240 Justified\\par"
                  "\\pard\\tx1440\\tqr\\tx7200\\tqdec\\tx8640 Item\\tab Qty\\tab 1,234.50\\par"
                  "\\pard\\qr Right\\page Next"));
    EXPECT_EQ(doc.page, (PageSetup{12240, 15840, 1080, 1080, 2520, 720, 0, 0}));
    QTextBlock b = doc.body->begin();
    EXPECT_EQ(b.text(), "Title");
    EXPECT_TRUE(b.blockFormat().alignment() & Qt::AlignHCenter);
    b = b.next();
    const QTextBlockFormat j = b.blockFormat();
    EXPECT_TRUE(j.alignment() & Qt::AlignJustify);
    EXPECT_DOUBLE_EQ(j.leftMargin(), 300);   // 720 twips at 600 dpi
    EXPECT_DOUBLE_EQ(j.rightMargin(), 150);
    EXPECT_DOUBLE_EQ(j.textIndent(), -150);
    EXPECT_DOUBLE_EQ(j.topMargin(), 8);
    EXPECT_DOUBLE_EQ(j.bottomMargin(), 16);
    b = b.next();
    EXPECT_EQ(b.text(), "Item\tQty\t1,234.50");
    const QList<QTextOption::Tab> tabs = b.blockFormat().tabPositions();
    ASSERT_EQ(tabs.size(), 3);
    EXPECT_EQ(tabs[0].type, QTextOption::LeftTab);
    EXPECT_DOUBLE_EQ(tabs[0].position, 96);   // Qt counts tabs in 96-dpi pixels
    EXPECT_EQ(tabs[1].type, QTextOption::RightTab);
    EXPECT_EQ(tabs[2].type, QTextOption::DelimiterTab);
    EXPECT_EQ(tabs[2].delimiter, u'.');
    b = b.next();
    EXPECT_EQ(b.text(), "Right");
    EXPECT_TRUE(b.blockFormat().alignment() & Qt::AlignRight);
    b = b.next();
    EXPECT_EQ(b.text(), "Next");
    EXPECT_TRUE(b.blockFormat().pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore);
    layoutPages(doc);
    EXPECT_EQ(pageCount(doc), 2);
}

TEST(RtfReader, ParagraphBordersHeaderAndFooter)
{
    RichDocument doc;
    load(doc, rtf("{\\header \\pard\\qc Head text\\par}{\\footer \\pard Foot text\\par}"
                  "\\pard\\brdrt\\brdrs\\brdrw15\\brdrl\\brdrs\\brdrw15\\brdrb\\brdrs\\brdrw15\\brdrr\\brdrs\\brdrw15\\brsp40 Boxed\\par"
                  "\\pard\\brdrb\\brdrs\\brdrw30\\brdrcf1 Underlined\\par\\pard Free"));
    EXPECT_EQ(plain(*doc.header).trimmed(), "Head text");
    EXPECT_EQ(plain(*doc.footer).trimmed(), "Foot text");
    QTextBlock b = doc.body->begin();
    EXPECT_EQ(b.blockFormat().intProperty(BorderSides), 15);
    EXPECT_DOUBLE_EQ(b.blockFormat().doubleProperty(BorderWidth), 6.25);
    b = b.next();
    EXPECT_EQ(b.blockFormat().intProperty(BorderSides), 8);
    EXPECT_EQ(b.blockFormat().colorProperty(BorderColor), QColor(255, 0, 0));
    EXPECT_FALSE(b.next().blockFormat().hasProperty(BorderSides));

    // The page shows header, body and footer, and the box's four sides as lines.
    layoutPages(doc);
    metafile::Metafile page;
    paintPage(doc, 0, page);
    int lines = 0;
    std::vector<std::string> texts;
    for (const report::Command &c : page.commands) {
        if (auto *t = std::get_if<report::cmd::Text>(&c)) texts.push_back(t->text);
        if (auto *s = std::get_if<report::cmd::Shape>(&c); s && s->kind == report::cmd::ShapeKind::Line) ++lines;
    }
    std::string all;
    for (const std::string &t : texts) all += t + " ";
    EXPECT_NE(all.find("Head text"), std::string::npos) << all;
    EXPECT_NE(all.find("Boxed"), std::string::npos) << all;
    EXPECT_NE(all.find("Foot text"), std::string::npos) << all;
    EXPECT_GE(lines, 5);
}

TEST(RtfReader, TableWithBordersAndCells)
{
    RichDocument doc;
    load(doc, rtf("\\pard Before\\par"
                  "\\trowd\\trgaph108\\clbrdrt\\brdrs\\brdrw10\\clbrdrb\\brdrs\\brdrw10\\cellx2880\\cellx7200"
                  "\\pard\\intbl Room\\cell\\pard\\intbl\\qr 12.50\\cell\\row"
                  "\\trowd\\trgaph108\\cellx2880\\cellx7200"
                  "\\pard\\intbl Kitchen\\cell\\pard\\intbl\\qr 1,200.00\\cell\\row"
                  "\\pard After"));
    QTextTable *table = firstTable(doc.body->rootFrame());
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->rows(), 2);
    EXPECT_EQ(table->columns(), 2);
    EXPECT_EQ(cellText(table, 0, 0), "Room");
    EXPECT_EQ(cellText(table, 1, 1), "1,200.00");
    const QList<QTextLength> widths = table->format().columnWidthConstraints();
    EXPECT_DOUBLE_EQ(widths[0].rawValue(), 192);
    EXPECT_DOUBLE_EQ(widths[1].rawValue(), 288);
    const QTextTableCellFormat cf = table->cellAt(0, 0).format().toTableCellFormat();
    EXPECT_GT(cf.topBorder(), 0);
    EXPECT_EQ(cf.leftBorder(), 0);
    EXPECT_TRUE(plain(*doc.body).startsWith("Before"));
    EXPECT_TRUE(plain(*doc.body).endsWith("After"));
}

TEST(RtfReader, NestedTablesKeepTheirOwnCells)
{
    // As word processors write them: the nested row's definition after its cells, a fallback
    // for readers without nested tables, the outer row defined again before its end.
    const char *nestedRow = "{\\*\\nesttableprops\\trowd\\clbrdrb\\brdrs\\brdrw10\\cellx1440\\cellx4320\\nestrow}"
                            "{\\nonesttables fallback\\par}";
    RichDocument doc;
    load(doc, rtf((std::string("\\pard Before\\par"
                               "\\trowd\\cellx2880\\cellx8640"
                               "\\pard\\intbl Outer\\cell"
                               "\\pard\\intbl\\itap2 date\\nestcell comment\\nestcell") + nestedRow +
                   "\\pard\\intbl\\itap2 12/03\\nestcell {\\b smoke}\\nestcell" + nestedRow +
                   "\\pard\\intbl\\itap1 Under\\cell"
                   "{\\trowd\\cellx2880\\cellx8640\\row}"
                   "\\pard\\intbl Second\\cell\\pard\\intbl row\\cell\\row"
                   "\\pard After").c_str()));
    const QString all = plain(*doc.body);
    EXPECT_FALSE(all.contains("datecomment")) << all.toStdString();
    EXPECT_FALSE(all.contains("fallback")) << all.toStdString();
    QTextTable *outer = firstTable(doc.body->rootFrame());
    ASSERT_NE(outer, nullptr);
    EXPECT_EQ(outer->rows(), 2);
    EXPECT_EQ(outer->columns(), 2);
    EXPECT_EQ(cellText(outer, 0, 0), "Outer");
    EXPECT_EQ(cellText(outer, 1, 1), "row");
    QTextTable *inner = firstTable(outer);
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->rows(), 2);
    EXPECT_EQ(inner->columns(), 2);
    EXPECT_EQ(cellText(inner, 0, 0), "date");
    EXPECT_EQ(cellText(inner, 0, 1), "comment");
    EXPECT_EQ(cellText(inner, 1, 0), "12/03");
    EXPECT_EQ(cellText(inner, 1, 1), "smoke");
    EXPECT_TRUE(formatAt(*doc.body, "smoke").fontWeight() >= QFont::Bold);
    const QList<QTextLength> widths = inner->format().columnWidthConstraints();
    ASSERT_EQ(widths.size(), 2);
    EXPECT_DOUBLE_EQ(widths[0].rawValue(), 96);
    EXPECT_DOUBLE_EQ(widths[1].rawValue(), 192);
    EXPECT_GT(inner->cellAt(1, 0).format().toTableCellFormat().bottomBorder(), 0);
    EXPECT_EQ(inner->cellAt(1, 1).format().toTableCellFormat().bottomBorder(), 0);
    // the outer cell goes on after the nested table
    EXPECT_TRUE(cellText(outer, 0, 1).endsWith("Under")) << cellText(outer, 0, 1).toStdString();
    EXPECT_TRUE(all.startsWith("Before"));
    EXPECT_TRUE(all.endsWith("After"));
    layoutPages(doc);
    EXPECT_EQ(pageCount(doc), 1);

    // A nested table defined wider than its cell is narrowed to fit it.
    RichDocument wide;
    load(wide, rtf("\\trowd\\cellx1440\\cellx4320\\pard\\intbl a\\cell\\pard\\intbl\\itap2 b\\nestcell c\\nestcell"
                   "{\\*\\nesttableprops\\trowd\\cellx2880\\cellx8640\\nestrow}\\pard\\intbl\\itap1\\cell\\row"));
    QTextTable *wideOuter = firstTable(wide.body->rootFrame());
    ASSERT_NE(wideOuter, nullptr);
    QTextTable *wideInner = firstTable(wideOuter);
    ASSERT_NE(wideInner, nullptr);
    const QList<QTextLength> narrowed = wideInner->format().columnWidthConstraints();
    ASSERT_EQ(narrowed.size(), 2);
    EXPECT_NEAR(narrowed[0].rawValue() + narrowed[1].rawValue(), 192 - 2 * 4.8, 1e-9);
    EXPECT_NEAR(narrowed[0].rawValue() * 2, narrowed[1].rawValue(), 1e-9);
}

namespace {

// A red square over the whole window, as a word processor stores a drawing: no placeable
// header, the size in hundredths of a millimetre or as a goal in twips.
QByteArray redSquareWmfHex()
{
    wmftest::WmfWriter w;
    w.record(0x020C, {100, 100});                    // window extent
    w.record(0x02FA, {5, 0, 0, 0, 0});               // null pen
    w.record(0x02FC, {0, 0x00FF, 0x0000, 0});        // red brush
    w.record(0x012D, {0});
    w.record(0x012D, {1});
    w.record(0x041B, {100, 100, 0, 0});              // rectangle
    return w.finish().toHex();
}

}  // namespace

TEST(RtfReader, PicturesTakeTheirGoalSizeOrBecomeAFramedBox)
{
    struct Case {
        QByteArray pict;
        double w, h;   // 96-dpi pixels, as Qt sizes images
        bool warns;
        QColor centre = {};   // of the picture as drawn, when it says
    };
    const QByteArray wmf = redSquareWmfHex();
    const Case cases[] = {
        {"{\\pict\\wmetafile8\\picw2540\\pich1270 " + wmf + "}", 96, 48, false, Qt::red},
        {"{\\pict\\wmetafile8\\picw2540\\pich1270\\picwgoal720\\pichgoal720 " + wmf + "}", 48, 48, false, Qt::red},
        {"{\\pict\\pngblip\\picw4\\pich2\\picwgoal1440\\pichgoal720 " + pngHex(4, 2) + "}", 96, 48, false},
        {"{\\pict\\pngblip\\picwgoal1440\\pichgoal720\\picscalex50\\picscaley50 " + pngHex(4, 2) + "}", 48, 24, false},
        {"{\\pict\\wmetafile8\\picw2540\\pich1270 0100090000}", 96, 48, true},
        {"{\\pict\\pngblip\\picwgoal1440\\pichgoal1440 0badbeef}", 96, 96, true},
        // a picture claiming gigabytes of pixels and a page-sized frame: refused, kept to the page
        {"{\\pict\\dibitmap0\\picw99999999\\pich99999999\\picwgoal999999999\\pichgoal999999999 "
         "28000000ffffff7fffffff7f01001800000000000000000000000000000000000000000000}", 816, 1056, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pict.left(60).toStdString());
        RichDocument doc;
        load(doc, rtf(("A" + c.pict + "B").constData()));
        EXPECT_EQ(plain(*doc.body), QString("A") + QChar::ObjectReplacementCharacter + "B");
        QTextCursor cur(doc.body.get());
        cur.setPosition(2);
        const QTextImageFormat f = cur.charFormat().toImageFormat();
        ASSERT_TRUE(f.isValid());
        EXPECT_DOUBLE_EQ(f.width(), c.w);
        EXPECT_DOUBLE_EQ(f.height(), c.h);
        const QImage img = doc.body->resource(QTextDocument::ImageResource, QUrl(f.name())).value<QImage>();
        ASSERT_FALSE(img.isNull());
        if (c.centre.isValid()) {
            EXPECT_EQ(img.pixelColor(img.width() / 2, img.height() / 2), c.centre);
        }
        EXPECT_EQ(!doc.warnings.empty(), c.warns) << doc.warnings;
    }
}

TEST(RtfReader, APictureShownInABoxOfAnotherShapeKeepsItsLettersApart)
{
    // "embedded", a letter at a time from the position, in 353-unit Arial under a window of
    // 10160 x 474 units shown 4 inches by 0.75: four times larger per unit down than across.
    wmftest::WmfWriter w;
    w.record(0x020C, {474, 10160});
    std::vector<int> font = {-353, 0, 0, 0, 400, 0, 0, 0, 0, 'A' | 'r' << 8, 'i' | 'a' << 8, 'l'};
    font.resize(9 + 16, 0);
    w.record(0x02FB, font);
    w.record(0x012D, {0});
    w.record(0x012E, {1});   // the position updated
    w.record(0x0214, {0, 100});
    for (char letter : std::string("embedded"))
        w.record(0x0521, {1, letter, 0, 0});
    RichDocument doc;
    load(doc, rtf(("{\\pict\\wmetafile8\\picwgoal5760\\pichgoal1080 " + w.finish().toHex() + "}").constData()));
    QTextCursor cur(doc.body.get());
    cur.setPosition(1);
    const QTextImageFormat f = cur.charFormat().toImageFormat();
    ASSERT_TRUE(f.isValid());
    const QImage img = doc.body->resource(QTextDocument::ImageResource, QUrl(f.name())).value<QImage>();
    ASSERT_FALSE(img.isNull());

    // At the font's own advances the word is as wide as the font sets it, one line high.
    const double em = 353 * 0.75 / 474 * 150;   // pixels of the 150-dpi picture
    const double width = report::FontMetrics::textWidthIn({"Arial", em * 72 / 150}, "embedded") * 150;
    QRect ink;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (qGray(img.pixel(x, y)) < 128)
                ink |= QRect(x, y, 1, 1);
    EXPECT_GT(ink.width(), 0.9 * width);
    EXPECT_LT(ink.width(), 1.1 * width);
    EXPECT_LE(ink.height(), em);
}

TEST(RtfReader, MergeFieldsAndOtherFields)
{
    RichDocument doc;
    load(doc, rtf("Dear {\\field{\\*\\fldinst { MERGEFIELD InsuredName \\\\* MERGEFORMAT }}{\\fldrslt {\\b \\'abInsuredName\\'bb}}},"
                  " loss {\\field{\\*\\fldinst MERGEFIELD \"TAG140\"}{\\fldrslt}}"
                  " page {\\field{\\*\\fldinst PAGE}{\\fldrslt 3}}"));
    const std::vector<MergeField> fields = mergeFields(*doc.body);
    ASSERT_EQ(fields.size(), 2u);
    EXPECT_EQ(fields[0].name, "InsuredName");
    EXPECT_EQ(fields[0].shown, "\u00abInsuredName\u00bb");
    EXPECT_EQ(fields[1].name, "TAG140");
    EXPECT_EQ(fields[1].shown, "\u00abTAG140\u00bb");
    EXPECT_EQ(plain(*doc.body), "Dear \u00abInsuredName\u00bb, loss \u00abTAG140\u00bb page 3");

    applyMerge(*doc.body, [](const QString &name, const QString &shown) {
        return name == "InsuredName" ? QStringLiteral("John Smith") : "[" + shown + "]";
    });
    EXPECT_EQ(plain(*doc.body), "Dear John Smith, loss [\u00abTAG140\u00bb] page 3");
    EXPECT_TRUE(formatAt(*doc.body, "John").fontWeight() >= QFont::Bold);
    EXPECT_EQ(mergeFields(*doc.body)[0].shown, "John Smith");   // still a field after merging
}

// A field's shown text stays, whether its result group is marked \\* or not.
TEST(RtfReader, FieldResultsKeepTheirText)
{
    struct Case {
        const char *rtf;
        const char *text;
    };
    const Case cases[] = {
        {"See {\\field{\\*\\fldinst HYPERLINK \"http://example.com\"}{\\*\\fldrslt {\\ul the site}}} now.", "See the site now."},
        {"See {\\field{\\*\\fldinst HYPERLINK \"x\"}{\\fldrslt the site}} now.", "See the site now."},
        {"{\\field{\\*\\fldinst MERGEFIELD Name}{\\*\\fldrslt \\'abName\\'bb}}", "\u00abName\u00bb"},
        // outside a field a result group has nothing to show
        {"a{\\*\\fldrslt lost}b", "ab"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.rtf);
        RichDocument doc;
        load(doc, rtf(c.rtf));
        EXPECT_EQ(plain(*doc.body), QString::fromUtf8(c.text));
    }
    RichDocument doc;
    load(doc, rtf("{\\field{\\*\\fldinst MERGEFIELD Name}{\\*\\fldrslt Shown}}"));
    ASSERT_EQ(mergeFields(*doc.body).size(), 1u);
    EXPECT_EQ(mergeFields(*doc.body)[0].shown, "Shown");
}

TEST(RtfReader, PlainTextIsDetectedAndRead)
{
    EXPECT_EQ(detectFormat("  {\\rtf1 x}"), Format::Rtf);
    EXPECT_EQ(detectFormat("{rtf"), Format::PlainText);
    RichDocument doc;
    load(doc, QByteArray("Line one\r\nLine \xe9two\r\n"));
    EXPECT_EQ(plain(*doc.body), "Line one\nLine \u00e9two\n");
}

TEST(RtfReader, DamagedInputLoadsWhatItCanWithinLimits)
{
    ReadLimits small;
    small.maxTextChars = 100;
    small.maxDepth = 20;
    struct Case {
        QByteArray bytes;
        QString starts;
        bool warns;
    };
    const Case cases[] = {
        {"{\\rtf1 unclosed {\\b group", "unclosed group", false},
        {"{\\rtf1 extra}}} closes} x", "extra", false},
        {"{\\rtf1\\fs999999999999999999 huge \\li-99999999999 numbers}", "huge numbers", false},
        {"{\\rtf1 deep" + QByteArray(5000, '{') + "inside" + QByteArray(5000, '}') + " end}", "deep", true},
        {"{\\rtf1 " + QByteArray(1000, 'x') + "}", QString(100, u'x'), true},
        {"{\\rtf1 \\'", "", false},
        {"{\\rtf1 \\u", "", false},
        {"{\\rtf1 {\\pict\\bin999999 ab", "", true},
        {"{\\rtf1 \\trowd\\cellx-5\\cellx-99999\\intbl a\\cell b\\cell c\\cell\\row after", "a", false},
        {"{\\rtf1 \\cell\\row\\cell orphan", "", false},
        {"{\\rtf1 \\intbl\\itap99999 a\\nestcell b\\nestrow\\nestcell\\itap0 c\\cell\\row\\nestrow after", "a", false},
        {"{\\rtf1 {\\*\\nesttableprops\\trowd\\cellx-9\\cellx99999\\nestrow}\\nestcell x\\row", "x", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.bytes.left(50).toStdString());
        RichDocument doc;
        ASSERT_NO_THROW(load(doc, c.bytes, small));
        EXPECT_TRUE(plain(*doc.body).trimmed().startsWith(c.starts)) << plain(*doc.body).left(80).toStdString();
        EXPECT_EQ(!doc.warnings.empty(), c.warns) << doc.warnings;
        layoutPages(doc);
        metafile::Metafile page;
        paintPage(doc, 0, page);
    }
    ReadLimits tiny;
    tiny.maxInputBytes = 10;
    RichDocument doc;
    EXPECT_THROW(load(doc, "{\\rtf1 more than ten bytes}", tiny), RichTextError);
}

TEST(RtfReader, WrittenDocumentReadsBackTheSame)
{
    RichDocument doc;
    load(doc, rtf("\\paperw12240\\paperh15840\\margl1440\\margr1440\\margt2520\\margb1440"
                  "{\\header Head\\par}"
                  "\\pard\\qc{\\b\\fs24 Title}\\par\\pard\\tx1440\\tqr\\tx7200 A\\tab {\\cf1 red}\\tab \\u8364?5\\par"
                  "\\pard\\brdrt\\brdrs\\brdrw15\\brdrb\\brdrs\\brdrw15 Boxed\\par"
                  "\\trowd\\cellx2880\\cellx5760\\pard\\intbl x\\cell\\pard\\intbl y\\cell\\row"
                  "\\pard {\\field{\\*\\fldinst MERGEFIELD Name}{\\fldrslt Shown}} and "
                  "{\\pict\\pngblip\\picwgoal720\\pichgoal720 " + pngHex(3, 3) + "}"));
    RichDocument back;
    load(back, writeRtf(doc));
    EXPECT_EQ(back.page, doc.page);
    EXPECT_EQ(plain(*back.body), plain(*doc.body));
    EXPECT_EQ(plain(*back.header).trimmed(), "Head");
    EXPECT_EQ(mergeFields(*back.body).size(), 1u);
    EXPECT_EQ(formatAt(*back.body, "red").foreground().color(), QColor(255, 0, 0));
    QTextBlock b = back.body->findBlock(back.body->find("Boxed").position());
    EXPECT_EQ(b.blockFormat().intProperty(BorderSides), 10);
    b = back.body->findBlock(back.body->find("red").position());
    EXPECT_EQ(b.blockFormat().tabPositions().size(), 2);
    EXPECT_TRUE(back.warnings.empty()) << back.warnings;
}


TEST(RtfPageSetup, OnlyThePageWordsChangeAndEveryOtherByteStays)
{
    PageSetup page;
    page.topTw = 2880;
    page.leftTw = 1080;
    struct Case {
        const char *in;
        const char *out;
        bool readsBack = true;   // the reader passes over \bin data only inside a picture
    };
    const Case cases[] = {
        // Values replaced in place, the same value written back unchanged.
        {"{\\rtf1\\ansi\\paperw12240\\paperh15840\\margl1440\\margr1440\\margt1000\\margb1440 A}",
         "{\\rtf1\\ansi\\paperw12240\\paperh15840\\margl1080\\margr1440\\margt2880\\margb1440 A}"},
        // Section words too; missing words added after \rtf1 only where they differ.
        {"{\\rtf1 \\sectd\\margtsxn900 A}", "{\\rtf1\\margl1080 \\sectd\\margtsxn2880 A}"},
        {"{\\rtf1 A}", "{\\rtf1\\margl1080\\margt2880 A}"},
        // Raw picture bytes and escaped text are not words.
        {"{\\rtf1\\margt0\\margl0{\\pict\\wmetafile8\\bin10 \\margt1440}\\\\margl1 \\'5cmargt7}",
         "{\\rtf1\\margt2880\\margl1080{\\pict\\wmetafile8\\bin10 \\margt1440}\\\\margl1 \\'5cmargt7}"},
        // Picture bytes running past the end, a word cut by the end.
        {"{\\rtf1\\bin99 \\margt0}", "{\\rtf1\\margl1080\\margt2880\\bin99 \\margt0}", false},
        {"{\\rtf1\\margl1080\\margt7\\bin", "{\\rtf1\\margl1080\\margt2880\\bin"},
        // Unknown destinations and trailing bytes stay as they are.
        {"{\\rtf1\\margl1080\\margt2880{\\*\\wpextra {\\x1}}}\r\ntail", nullptr},
        // Page words of destinations are theirs: a "\\*" group, a field instruction.
        {"{\\rtf1\\margl5\\margt9{\\*\\wpextra \\margt100 x}{\\info{\\title \\margl3 t}}}",
         "{\\rtf1\\margl1080\\margt2880{\\*\\wpextra \\margt100 x}{\\info{\\title \\margl3 t}}}"},
        {"{\\rtf1\\margl1080\\margt2880{\\field{\\*\\fldinst MERGEFIELD a \\margt5}{\\fldrslt x}}}", nullptr},
        // The only page words in a table the reader skips: the document-level ones are added.
        {"{\\rtf1{\\*\\pgdsctbl{\\pgdsc0\\margt100\\margl100}} A}",
         "{\\rtf1\\margl1080\\margt2880{\\*\\pgdsctbl{\\pgdsc0\\margt100\\margl100}} A}"},
        // Negative values, section forms after a closed destination.
        {"{\\rtf1\\margl-50\\margt-1{\\fonttbl{\\f0 A;}}\\sectd\\margtsxn-3 A}",
         "{\\rtf1\\margl1080\\margt2880{\\fonttbl{\\f0 A;}}\\sectd\\margtsxn2880 A}"},
        {"plain text \\margt100", nullptr},
        {"", nullptr},
    };
    for (const Case &c : cases) {
        const QByteArray in(c.in);
        const QByteArray out = withPageSetup(in, page);
        EXPECT_EQ(out, c.out ? QByteArray(c.out) : in) << c.in;
        if (c.readsBack && in.startsWith("{\\rtf1")) {
            RichDocument back;
            load(back, out);
            EXPECT_EQ(back.page.topTw, 2880) << c.in;
            EXPECT_EQ(back.page.leftTw, 1080) << c.in;
        }
    }
    // A width or height of 0 leaves the document's page size as it stands.
    PageSetup keepSize = page;
    keepSize.widthTw = 0;
    keepSize.heightTw = 0;
    EXPECT_EQ(withPageSetup("{\\rtf1\\paperw11906\\paperh16838\\margl1080\\margt2880 A}", keepSize),
              "{\\rtf1\\paperw11906\\paperh16838\\margl1080\\margt2880 A}");
    EXPECT_EQ(withPageSetup("{\\rtf1 A}", keepSize), "{\\rtf1\\margl1080\\margt2880 A}");
    // What comes back reads with the new page.
    RichDocument doc;
    load(doc, withPageSetup(QByteArray(cases[2].in), page));
    EXPECT_EQ(doc.page.topTw, 2880);
    EXPECT_EQ(doc.page.leftTw, 1080);
    EXPECT_EQ(plain(*doc.body).trimmed(), "A");
}

// Letters of another code page reach the page, the report stream and the PDF as they are, not
// as the '?' cp1252 would give them; plain text stays cp1252.
TEST(RtfReader, LettersCp1252LacksReachThePdf)
{
    RichDocument doc;
    load(doc, "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Arial;}{\\f1\\fswiss\\fcharset238 Arial CE;}"
              "{\\f2\\fswiss\\fcharset204 Arial Cyr;}}"
              "\\f0 Plain caf\\'e9\\par \\f1 \\'8a\\'9dastn\\'fd \\'a3\\'f3d\\'9f\\par \\f2 \\'cf\\'f0\\'e8\\'e2\\'e5\\'f2}");
    layoutPages(doc);
    metafile::Metafile drawing;
    paintPage(doc, 0, drawing);

    report::ReportJob job;
    job.OnPrint = [&](report::TBaseReport &r) {
        // Drawn in 600ths of an inch, as the report print places its pages.
        metafile::replay(drawing, metafile::Placement::atResolution(600, 600, 0, 0), r);
    };
    const report::Document printed = job.run();
    const report::Document back = report::readStream(report::writeStream(printed));
    EXPECT_EQ(back, printed);

    std::string utf8, cp1252;
    bool plainIsCp1252 = false;
    for (const report::Recorded &t : report::recordedTexts(back.pages.at(0))) {
        utf8 += t.utf8Text + " ";
        cp1252 += t.text + " ";
    }
    for (const report::Command &c : back.pages.at(0).commands)
        if (auto *t = std::get_if<report::cmd::Text>(&c); t && t->text == "caf\xe9")
            plainIsCp1252 = !t->utf8;
    EXPECT_TRUE(plainIsCp1252);
    for (const char *word : {"caf\u00e9", "\u0160\u0165astn\u00fd", "\u0141\u00f3d\u017a", "\u041f\u0440\u0438\u0432\u0435\u0442"})
        EXPECT_NE(utf8.find(word), std::string::npos) << word << " in " << utf8;
    EXPECT_NE(cp1252.find("caf\xe9"), std::string::npos) << cp1252;

    testsupport::ScratchDir dir;
    const QString pdf = QString::fromStdString((dir.path() / "letters.pdf").string());
    report::savePdf(pdf, back);
    QProcess p;
    p.start("pdftotext", {pdf, "-"});
    ASSERT_TRUE(p.waitForFinished(30000));
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    for (const char *word : {"\u0160\u0165astn\u00fd", "\u0141\u00f3d\u017a", "\u041f\u0440\u0438\u0432\u0435\u0442"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(word))) << word << " in " << text.toStdString();
}

namespace {

// Where the first text drawn with `word` in it sits on page 0 (its baseline), in device units.
double baselineOf(const metafile::Metafile &page, const std::string &word)
{
    for (const report::Command &c : page.commands)
        if (auto *t = std::get_if<report::cmd::Text>(&c); t && t->text.find(word) != std::string::npos)
            return t->y;
    ADD_FAILURE() << word << " not drawn";
    return 0;
}

metafile::Metafile paintedFirstPage(const std::string &body)
{
    RichDocument doc;
    load(doc, rtf(body.c_str()));
    layoutPages(doc);
    metafile::Metafile page;
    paintPage(doc, 0, page);
    return page;
}

}  // namespace

// The space between two paragraphs is the space after the one plus the space before the other,
// also where the one above is a table: measured on the painted page against the same document
// without the spacing.
TEST(RtfPages, SpaceBetweenParagraphsAddsUpAndFollowsATable)
{
    const std::string table = "\\trowd\\clbrdrb\\brdrs\\brdrw10\\cellx4000\\pard\\intbl Kitchen\\cell\\row";
    struct Case {
        const char *name;
        std::string above;     // ends in the paragraph or table measured from ("Kitchen")
        std::string spacing;   // the paragraph words of "Heading"
        int twips;
    };
    const Case cases[] = {
        {"after and before add up", "\\pard\\sa120 Kitchen\\par", "\\sb120", 240},
        {"before only", "\\pard Kitchen\\par", "\\sb200", 200},
        {"after only", "\\pard\\sa200 Kitchen\\par", "", 200},
        {"before, after a table", "\\pard Intro\\par" + table, "\\sb200", 200},
        {"before, after a table ending a row of two", "\\trowd\\cellx2000\\cellx4000\\pard\\intbl Kitchen\\cell\\pard\\intbl x\\cell\\row",
         "\\sb240", 240},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string spaced = c.above + "\\pard" + c.spacing + " Heading\\par\\pard End";
        const metafile::Metafile with = paintedFirstPage(spaced);
        std::string without = c.above;
        // the same document with no space asked anywhere
        for (const char *word : {"\\sa120", "\\sa200"})
            for (std::size_t at; (at = without.find(word)) != std::string::npos;)
                without.erase(at, std::strlen(word));
        const metafile::Metafile none = paintedFirstPage(without + "\\pard Heading\\par\\pard End");
        const double gap = baselineOf(with, "Heading") - baselineOf(with, "Kitchen");
        const double gapWithout = baselineOf(none, "Heading") - baselineOf(none, "Kitchen");
        EXPECT_NEAR(gap - gapWithout, twipsToUnits(c.twips), 1.0);
    }

    // Written back, each paragraph keeps its own space before.
    RichDocument doc;
    load(doc, rtf("\\pard\\sa120 A\\par\\pard\\sb120 B\\par"));
    RichDocument back;
    load(back, writeRtf(doc));
    const QTextBlock b = back.body->findBlock(back.body->find("B").position());
    EXPECT_DOUBLE_EQ(b.blockFormat().topMargin(), twipsToFormat(240));
    EXPECT_DOUBLE_EQ(b.blockFormat().doubleProperty(SpaceBefore), twipsToFormat(120));

    // After a table too, and as one paragraph: what the reader adds for the layout stays out.
    RichDocument afterTable;
    load(afterTable, rtf(("\\pard Intro\\par" + table + "\\pard\\sb200 Heading\\par\\pard End").c_str()));
    const QByteArray written = writeRtf(afterTable);
    EXPECT_NE(written.indexOf("\\row\n\\pard\\sb200 {\\plain\\f0\\fs24 Heading}\\par\n\\pard {"), -1) << written.toStdString();
    RichDocument again;
    load(again, written);
    EXPECT_EQ(writeRtf(again), written);
}

// Each page paints the lines it shows and no other: the first line of the next page starts
// right on the page's lower edge, and the clip alone would keep it off the paper but not out of
// the file's text.
TEST(RtfPages, EachPagePaintsOnlyTheLinesItShows)
{
    std::string body = "\\paperw12240\\paperh15840\\margl1440\\margr1440\\margt1440\\margb1440";
    for (int i = 1; i <= 90; ++i) {
        char para[40];
        std::snprintf(para, sizeof para, "\\pard Para%03d\\par", i);
        body += para;
    }
    body += "\\pard\\page HEADING OF THE LAST PAGE\\par\\pard Closing words";
    RichDocument doc;
    load(doc, rtf(body.c_str()));
    layoutPages(doc);
    const int pages = pageCount(doc);
    ASSERT_GE(pages, 3);
    std::vector<std::string> painted;   // the texts of each page, joined
    for (int p = 0; p < pages; ++p) {
        metafile::Metafile page;
        paintPage(doc, p, page);
        std::string all;
        for (const report::Command &c : page.commands)
            if (auto *t = std::get_if<report::cmd::Text>(&c))
                all += t->text + " ";
        painted.push_back(all);
    }
    auto pagesOf = [&](const std::string &text) {
        std::vector<int> on;
        for (int p = 0; p < pages; ++p)
            if (painted[std::size_t(p)].find(text) != std::string::npos)
                on.push_back(p);
        return on;
    };
    for (int i = 1; i <= 90; ++i) {
        char para[16];
        std::snprintf(para, sizeof para, "Para%03d", i);
        EXPECT_EQ(pagesOf(para).size(), 1u) << para;
    }
    EXPECT_EQ(pagesOf("HEADING"), std::vector<int>{pages - 1});
    EXPECT_EQ(pagesOf("Closing"), std::vector<int>{pages - 1});
}

namespace {

struct Spot {
    int page = -1;
    double y = 0;   // baseline
};

// Where the first text that is `word` is painted, on any page.
Spot spotOf(RichDocument &doc, const std::string &word)
{
    for (int p = 0; p < pageCount(doc); ++p) {
        metafile::Metafile page;
        paintPage(doc, p, page);
        for (const report::Command &c : page.commands)
            if (auto *t = std::get_if<report::cmd::Text>(&c); t && t->text == word) return {p, t->y};
    }
    return {};
}

}  // namespace

// A paragraph after a table that ends low on a page: on the same page it keeps its space before;
// moved to the next page it starts at the page's top without it, as it does after a paragraph.
// The filler moves the table over the end of the first page, line by line.
TEST(RtfPages, SpaceBeforeAfterATableAtAPageEnd)
{
    const std::string table = "\\trowd\\clbrdrb\\brdrs\\brdrw10\\cellx4000\\pard\\intbl Kitchen\\cell\\row";
    for (const std::string &above : {std::string("\\pard Kitchen\\par"), table}) {
        SCOPED_TRACE(above);
        const auto make = [&](int lines, const char *spacing) {
            std::string body = "\\paperw12240\\paperh15840\\margl1440\\margr1440\\margt1440\\margb1440";
            for (int i = 0; i < lines; ++i) body += "\\pard Filler\\par";
            return body + above + "\\pard" + spacing + " Heading\\par\\pard End";
        };
        RichDocument unspaced;
        load(unspaced, rtf(make(0, "").c_str()));
        layoutPages(unspaced);
        const double gapWithout = spotOf(unspaced, "Heading").y - spotOf(unspaced, "Kitchen").y;
        bool samePage = false, nextPage = false;
        for (int lines = 40; lines <= 48; ++lines) {
            SCOPED_TRACE(lines);
            RichDocument doc;
            load(doc, rtf(make(lines, "\\sb200").c_str()));
            layoutPages(doc);
            const Spot kitchen = spotOf(doc, "Kitchen"), heading = spotOf(doc, "Heading"), end = spotOf(doc, "End");
            ASSERT_GE(kitchen.page, 0);
            ASSERT_GE(heading.page, kitchen.page);
            if (heading.page == kitchen.page) {
                samePage = true;
                EXPECT_NEAR(heading.y - kitchen.y - gapWithout, twipsToUnits(200), 1.0);
            } else {
                nextPage = true;
                EXPECT_EQ(heading.page, kitchen.page + 1);
                EXPECT_NEAR(heading.y, spotOf(doc, "Filler").y, 0.5);   // as the first page's top line
            }
            EXPECT_EQ(pageCount(doc), end.page + 1);   // no page left empty
        }
        EXPECT_TRUE(samePage && nextPage);
    }
}
