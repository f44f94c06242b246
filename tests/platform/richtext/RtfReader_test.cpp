#include "platform/richtext/RichText.h"
#include "platform/richtext/PagePainter.h"
#include <QFontMetricsF>
#include <QTextLayout>
#include "platform/report/Recording.h"

#include <gtest/gtest.h>

#include <QBuffer>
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
    QTextTable *table = nullptr;
    for (QTextFrame *f : doc.body->rootFrame()->childFrames())
        if ((table = qobject_cast<QTextTable *>(f))) break;
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->rows(), 2);
    EXPECT_EQ(table->columns(), 2);
    auto cellText = [&](int r, int c) {
        QTextCursor cur = table->cellAt(r, c).firstCursorPosition();
        cur.setPosition(table->cellAt(r, c).lastPosition(), QTextCursor::KeepAnchor);
        return cur.selectedText();
    };
    EXPECT_EQ(cellText(0, 0), "Room");
    EXPECT_EQ(cellText(1, 1), "1,200.00");
    const QList<QTextLength> widths = table->format().columnWidthConstraints();
    EXPECT_DOUBLE_EQ(widths[0].rawValue(), 192);
    EXPECT_DOUBLE_EQ(widths[1].rawValue(), 288);
    const QTextTableCellFormat cf = table->cellAt(0, 0).format().toTableCellFormat();
    EXPECT_GT(cf.topBorder(), 0);
    EXPECT_EQ(cf.leftBorder(), 0);
    EXPECT_TRUE(plain(*doc.body).startsWith("Before"));
    EXPECT_TRUE(plain(*doc.body).endsWith("After"));
}

TEST(RtfReader, PicturesTakeTheirGoalSizeOrBecomeAFramedBox)
{
    struct Case {
        QByteArray pict;
        double w, h;   // 96-dpi pixels, as Qt sizes images
        bool warns;
    };
    const Case cases[] = {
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
        EXPECT_FALSE(doc.body->resource(QTextDocument::ImageResource, QUrl(f.name())).value<QImage>().isNull());
        EXPECT_EQ(!doc.warnings.empty(), c.warns) << doc.warnings;
    }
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
