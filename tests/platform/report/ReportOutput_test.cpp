#include "platform/report/FontMetrics.h"
#include "platform/report/Recording.h"
#include "platform/report/ReportOutput.h"
#include "platform/report/ReportStream.h"
#include "platform/report/TBaseReport.h"
#include "SampleJobs.h"
#include "TestSupport.h"
#include "platform/text/Cp1252.h"

#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <cmath>
#include <tuple>
#include <vector>

using namespace report;

namespace {

// Runs a tool, returning its exit code and standard output.
std::pair<int, QString> run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000))
        return {-1, {}};
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput())};
}

QString pathOf(const testsupport::ScratchDir &dir, const char *name)
{
    return QString::fromStdString((dir / name).string());
}

void expectEveryText(const QString &text)
{
    for (const char *want : {"HEADER 1", "HEADER 2", "Left text", "Right text", "Centre text", "Second page",
                             "Opaque", "FOOTER 1", "FOOTER 2"})
        EXPECT_TRUE(text.contains(want)) << want;
}

}  // namespace

TEST(ReportOutput, PdfIsValidAndItsTextExtractable)
{
    testsupport::ScratchDir dir;
    const QString pdf = pathOf(dir, "job.pdf");
    savePdf(pdf, reporttest::everyPrimitiveDocument(), "Test job");
    const auto [check, checkOut] = run("qpdf", {"--check", pdf});
    EXPECT_EQ(check, 0) << checkOut.toStdString();
    const auto [rc, text] = run("pdftotext", {"-layout", pdf, "-"});
    ASSERT_EQ(rc, 0);
    expectEveryText(text);
    // Two Letter pages.
    const auto [infoRc, info] = run("pdfinfo", {pdf});
    EXPECT_TRUE(info.contains(QRegularExpression("Pages:\\s+2"))) << info.toStdString();
    EXPECT_TRUE(info.contains("612 x 792")) << info.toStdString();
    // Every font is embedded (the PDF looks the same without our fonts) and has a Unicode map
    // (its text can be extracted): the "emb" and "uni" columns.
    const auto [fontsRc, fonts] = run("pdffonts", {pdf});
    ASSERT_EQ(fontsRc, 0);
    const QStringList rows = fonts.split('\n', Qt::SkipEmptyParts).mid(2);
    ASSERT_FALSE(rows.isEmpty());
    for (const QString &row : rows) {
        EXPECT_TRUE(row.contains("Liberation")) << row.toStdString();
        EXPECT_TRUE(row.contains(QRegularExpression("\\byes\\s+(yes|no)\\s+yes\\s+\\d+"))) << row.toStdString();
    }
}

TEST(ReportOutput, PdfPlacesTextWhereThePageModelSaysIt)
{
    // pdftotext's bounding boxes give each word's place in points: the left-aligned text must
    // start at 1 in and the right-aligned text end at 7.5 in.
    testsupport::ScratchDir dir;
    const QString pdf = pathOf(dir, "job.pdf");
    savePdf(pdf, reporttest::everyPrimitiveDocument());
    const auto [rc, html] = run("pdftotext", {"-bbox", "-f", "1", "-l", "1", pdf, "-"});
    ASSERT_EQ(rc, 0);
    QRegularExpression left("xMin=\"([0-9.]+)\"[^>]*>Left<");
    QRegularExpression right("xMax=\"([0-9.]+)\"[^>]*>text<");
    const auto l = left.match(html);
    ASSERT_TRUE(l.hasMatch());
    EXPECT_NEAR(l.captured(1).toDouble(), 72.0, 1.0);
    bool foundRightEdge = false;
    for (auto it = right.globalMatch(html); it.hasNext();)
        if (std::abs(it.next().captured(1).toDouble() - 7.5 * 72) < 1.5)
            foundRightEdge = true;
    EXPECT_TRUE(foundRightEdge) << html.toStdString();
}

TEST(ReportOutput, PostScriptIsValid)
{
    testsupport::ScratchDir dir;
    const QString ps = pathOf(dir, "job.PRN");
    savePostScript(ps, reporttest::everyPrimitiveDocument(), "Test job");
    const std::string bytes = testsupport::readFile(dir / "job.PRN");
    ASSERT_GT(bytes.size(), 1000u);
    EXPECT_EQ(bytes.substr(0, 4), "%!PS");
    EXPECT_NE(bytes.find("%%Pages: 2"), std::string::npos);
    EXPECT_NE(bytes.find("%%EOF"), std::string::npos);
    // Its text is drawn with the PDF's CID fonts, which carry no text a PostScript reader can
    // recover: the pages are checked by their looks. Ghostscript draws them as the PDF is drawn.
    const QString pdf = pathOf(dir, "job.pdf");
    savePdf(pdf, reporttest::everyPrimitiveDocument(), "Test job");
    const QString psPng = pathOf(dir, "ps-%d.png");
    const auto [gs, gsOut] = run("gs", {"-q", "-dSAFER", "-dNOPAUSE", "-dBATCH", "-sDEVICE=png16m", "-r100",
                                        "-dTextAlphaBits=4", "-dGraphicsAlphaBits=4", "-sOutputFile=" + psPng, ps});
    ASSERT_EQ(gs, 0) << "ghostscript (scripts/setup installs it): " << gsOut.toStdString();
    const auto [pp, ppOut] = run("pdftoppm", {"-r", "100", "-png", pdf, pathOf(dir, "pdf")});
    ASSERT_EQ(pp, 0) << ppOut.toStdString();
    for (int page = 1; page <= 2; ++page) {
        SCOPED_TRACE("page " + std::to_string(page));
        const QImage a(pathOf(dir, ("ps-" + std::to_string(page) + ".png").c_str()));
        const QImage b(pathOf(dir, ("pdf-" + std::to_string(page) + ".png").c_str()));
        ASSERT_EQ(a.size(), b.size());
        // Compared in cells of 10 x 10 pixels (a tenth of an inch), which smooths out the two
        // renderers' antialiasing but not a missing word or shape.
        auto inkedCells = [](const QImage &img) {
            std::vector<int> out;
            for (int cy = 0; cy + 10 <= img.height(); cy += 10)
                for (int cx = 0; cx + 10 <= img.width(); cx += 10) {
                    int dark = 0;
                    for (int y = cy; y < cy + 10; ++y)
                        for (int x = cx; x < cx + 10; ++x)
                            dark += img.pixelColor(x, y).lightness() < 200;
                    out.push_back(dark);
                }
            return out;
        };
        const std::vector<int> ca = inkedCells(a), cb = inkedCells(b);
        int inked = 0, differ = 0;
        for (std::size_t i = 0; i < cb.size(); ++i) {
            inked += cb[i] >= 8;
            differ += std::abs(ca[i] - cb[i]) > 25;
        }
        EXPECT_GT(inked, 20);
        EXPECT_LT(differ * 20, inked) << differ << " of " << inked << " inked cells differ";
    }
}

TEST(ReportOutput, PngPageShowsTheDrawing)
{
    const Document doc = reporttest::everyPrimitiveDocument();
    const QImage image = renderPageImage(doc.pages[0], 100);
    ASSERT_EQ(image.size(), QSize(850, 1100));
    // The solid black fill from (7, 4) to (7.5, 4.5) and the grey rectangle at (1..2, 2.5..3).
    EXPECT_EQ(image.pixelColor(725, 425), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(150, 275), QColor(0xDD, 0xDD, 0xDD));
    // The red picture stretched into (1..2, 5.5..6.5); outside all drawings the paper is white.
    EXPECT_EQ(image.pixelColor(150, 600), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(800, 1000), QColor(Qt::white));
    // The rectangle clip kept the magenta fill inside (2.5..3.5, 5.5..6.5).
    EXPECT_EQ(image.pixelColor(300, 600), QColor(Qt::magenta));
    EXPECT_EQ(image.pixelColor(220, 520), QColor(Qt::white));
}

TEST(ReportOutput, OutlinesOfOneShapeFillByTheirRuleOnEveryOutput)
{
    // The second page's two squares with a square inside (5..6 and 6.5..7.5 across, 7..8 down):
    // the alternate one keeps its hole, the winding one does not; on a PNG page and in a PDF.
    testsupport::ScratchDir dir;
    const Document doc = reporttest::everyPrimitiveDocument();
    const QString pdf = pathOf(dir, "rings.pdf");
    savePdf(pdf, doc);
    const auto [rc, out] = run("pdftoppm", {"-r", "50", "-f", "2", "-l", "2", "-png", "-singlefile", pdf, pathOf(dir, "rings")});
    ASSERT_EQ(rc, 0);
    const QImage fromPdf(pathOf(dir, "rings.png"));
    const QImage fromPng = renderPageImage(doc.pages[1], 50);
    for (const QImage &page : {fromPng, fromPdf}) {
        ASSERT_EQ(page.size(), QSize(425, 550));
        EXPECT_EQ(page.pixelColor(255, 375), QColor(Qt::blue));    // alternate: the ring
        EXPECT_EQ(page.pixelColor(275, 375), QColor(Qt::white));   // its hole
        EXPECT_EQ(page.pixelColor(350, 375), QColor(Qt::blue));    // winding: no hole
    }
}

TEST(ReportOutput, PrinterOutputDrawsThePages)
{
    // A printer in PDF mode stands for the print queue: the same pages and texts arrive.
    testsupport::ScratchDir dir;
    const QString pdf = pathOf(dir, "printed.pdf");
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    printDocument(reporttest::everyPrimitiveDocument(), printer, {2, true, false, "Printed", {}});
    EXPECT_EQ(printer.copyCount(), 2);
    EXPECT_TRUE(printer.collateCopies());
    const auto [rc, text] = run("pdftotext", {pdf, "-"});
    ASSERT_EQ(rc, 0);
    expectEveryText(text);
}

TEST(ReportOutput, SavedReportFileRendersLikeTheJob)
{
    testsupport::ScratchDir dir;
    const Document doc = reporttest::everyPrimitiveDocument();
    const QString qjn = pathOf(dir, "job.QJN");
    saveReportFile(qjn, doc);
    const Document loaded = loadReportFile(qjn);
    EXPECT_EQ(renderPageImage(loaded.pages[1], 50), renderPageImage(doc.pages[1], 50));
    EXPECT_EQ(describePage(loaded.pages[0]), describePage(doc.pages[0]));
}

TEST(ReportOutput, JobSettingsFollowThePrinter)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setPageSize(QPageSize(QPageSize::Legal));
    printer.setPageOrientation(QPageLayout::Landscape);
    const JobSettings settings = printerJobSettings(printer);
    EXPECT_NEAR(settings.pageWidthIn, 8.5, 1e-6);
    EXPECT_NEAR(settings.pageHeightIn, 14, 1e-6);
    EXPECT_EQ(settings.orientation, Orientation::Landscape);
    EXPECT_GE(settings.leftWaste, 0);
    TBaseReport report(settings);
    EXPECT_NEAR(report.PageWidth(), 14, 1e-6);
}

TEST(ReportOutput, PlainTextInPdfLooksAsShapedTextLooks)
{
    // Plain text goes into a PDF as runs of glyphs placed by our cached widths; rendered, it
    // must look as the same strings shaped by Qt at the same places look.
    const std::string text = "Invoice 4760.25 \xE9t\xE9 \x80 12 \x92s WAVY fill";   // é, €, ’ in cp1252
    FontSpec plain{"Arial", 10};
    FontSpec boldUnderlined{"Arial", 11};
    boldUnderlined.bold = boldUnderlined.underline = true;
    FontSpec italicStruck{"Times New Roman", 12};
    italicStruck.italic = italicStruck.strikeout = true;
    FontSpec fixed{"Courier New", 9};
    const FontSpec fonts[] = {plain, boldUnderlined, italicStruck, fixed};
    Document doc;
    doc.pages.emplace_back();
    Page &page = doc.pages.back();
    page.widthIn = 6;
    page.heightIn = 3;
    double y = 0.5;
    for (const FontSpec &f : fonts) {
        page.commands.push_back(cmd::SetFont{f});
        page.commands.push_back(cmd::Text{0.3, y, text});
        y += 0.6;
    }
    testsupport::ScratchDir dir;
    savePdf(pathOf(dir, "runs.pdf"), doc, "runs");
    {
        QPdfWriter writer(pathOf(dir, "shaped.pdf"));
        writer.setResolution(1200);
        writer.setPageLayout(QPageLayout(QPageSize(QSizeF(6, 3), QPageSize::Inch), QPageLayout::Portrait, QMarginsF()));
        QPainter p(&writer);
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setRenderHint(QPainter::TextAntialiasing, true);
        p.setPen(Qt::black);
        y = 0.5;
        for (const FontSpec &f : fonts) {
            p.setFont(FontMetrics::qfont(f));
            p.drawText(QPointF(0.3 * 1200, y * 1200), text::toQString(text));
            y += 0.6;
        }
    }
    for (const char *name : {"runs", "shaped"})
        if (run("pdftoppm", {"-r", "200", "-png", "-singlefile", pathOf(dir, (std::string(name) + ".pdf").c_str()),
                             pathOf(dir, name)}).first != 0)
            GTEST_SKIP() << "pdftoppm is not installed";
    const QImage drawn(pathOf(dir, "runs.png")), shaped(pathOf(dir, "shaped.png"));
    ASSERT_EQ(drawn.size(), shaped.size());
    // Shaping rounds its advances to 1/1200 inch; over a line that moves a glyph by up to a
    // pixel at 200 dpi, so a pixel matches its neighbour on either side too.
    int ink = 0, differing = 0;
    for (int row = 0; row < drawn.height(); ++row)
        for (int col = 1; col + 1 < drawn.width(); ++col) {
            const int a = qGray(drawn.pixel(col, row));
            ink += a < 128;
            bool near = false;
            for (int dx : {-1, 0, 1})
                near = near || std::abs(a - qGray(shaped.pixel(col + dx, row))) <= 96;
            differing += near ? 0 : 1;
        }
    ASSERT_GT(ink, 2000);
    EXPECT_LT(differing, ink / 100) << differing << " of " << ink;
    // And the text is still text.
    const auto [rc, extracted] = run("pdftotext", {pathOf(dir, "runs.pdf"), "-"});
    ASSERT_EQ(rc, 0);
    EXPECT_EQ(extracted.count(QString::fromUtf8("Invoice 4760.25 \u00e9t\u00e9 \u20ac 12 \u2019s WAVY fill")), 4) << extracted.toStdString();
}

// Texts and rules share the painter's pen: a text takes its font's colour whatever pen the
// rule before it left, and a rule its own pen whatever text came before.
TEST(ReportOutput, TextAndRulesKeepTheirOwnColoursWhateverCameBefore)
{
    using namespace report::cmd;
    const FontSpec black{.name = "Arial", .sizePt = 40, .bold = true};
    const FontSpec red{.name = "Arial", .sizePt = 40, .bold = true, .color = 0xFF0000};
    const PenSpec redPen{.color = 0xFF0000, .widthIn = 0.05}, blackPen{.color = 0x000000, .widthIn = 0.05};
    PenSpec clearPen = blackPen;
    clearPen.style = PenStyle::Clear;
    auto rule = [](double y) { return Shape{ShapeKind::Line, {1, y}, {7, y}, {}, {}}; };
    Page page;
    page.commands = {SetPen{redPen},   rule(1),
                     SetFont{black},   Text{1, 2, "MMM"},          // black text after a red rule
                     SetFont{red},     Text{1, 3, "MMM"},          // red text with the red pen
                     rule(3.5),                                    // red rule after red text
                     SetPen{blackPen}, Text{1, 4.5, "MMM"},        // red text after a black pen
                     rule(5),                                      // black rule after red text
                     SetFont{black},   Text{1, 6, "MMM"},          // black text with the black pen
                     SetPen{clearPen}, Text{1, 7, "MMM"}};         // text drawn without a pen
    for (const double dpi : {100.0, 300.0}) {
        SCOPED_TRACE(dpi);
        const QImage image = renderPageImage(page, dpi);
        // The prevailing ink of a band across the page: red, black or none.
        auto ink = [&](double top, double bottom) {
            int reds = 0, blacks = 0;
            for (int y = int(top * dpi); y < int(bottom * dpi); ++y)
                for (int x = int(1 * dpi); x < int(7 * dpi); ++x) {
                    const QColor c = image.pixelColor(x, y);
                    reds += c.red() > 200 && c.green() < 60 && c.blue() < 60;
                    blacks += c.red() < 60 && c.green() < 60 && c.blue() < 60;
                }
            return reds > 10 * (blacks + 1) ? "red" : blacks > 10 * (reds + 1) ? "black" : "none";
        };
        EXPECT_STREQ(ink(0.95, 1.05), "red");
        EXPECT_STREQ(ink(1.5, 2.05), "black");
        EXPECT_STREQ(ink(2.5, 3.05), "red");
        EXPECT_STREQ(ink(3.45, 3.55), "red");
        EXPECT_STREQ(ink(4.0, 4.55), "red");
        EXPECT_STREQ(ink(4.95, 5.05), "black");
        EXPECT_STREQ(ink(5.5, 6.05), "black");
        EXPECT_STREQ(ink(6.5, 7.05), "black");
    }
}

// Dotted and dashed pens measure their dashes in points, not in device pixels: a thin dotted
// rule is about a point on and two off on the page, however fine the device.
TEST(ReportOutput, DotsShowAtPrintSizeOnEveryOutput)
{
    using namespace report::cmd;
    PenSpec thinDots{.style = PenStyle::Dot};
    PenSpec twoDotDots{.widthIn = 2 / kDotsPerInch, .style = PenStyle::Dot};
    PenSpec thinDashes{.style = PenStyle::Dash};
    Document doc;
    doc.pages.emplace_back();
    Page &page = doc.pages.back();
    page.widthIn = 4;
    page.heightIn = 2;
    page.commands = {SetPen{thinDots},   Shape{ShapeKind::Line, {0.5, 0.5}, {3.5, 0.5}, {}, {}},
                     SetPen{twoDotDots}, Shape{ShapeKind::Line, {0.5, 1.0}, {3.5, 1.0}, {}, {}},
                     SetPen{thinDashes}, Shape{ShapeKind::Line, {0.5, 1.5}, {3.5, 1.5}, {}, {}}};

    // The lengths of the runs of ink and of paper along a rule, in points; the runs cut by the
    // ends of the stretch looked at are left out.
    struct Runs {
        std::vector<double> ink, gaps;
    };
    auto runsAlong = [](const QImage &image, double yIn, double dpi) {
        const int row = int(std::lround(yIn * dpi));
        std::vector<bool> inked;
        for (int x = int(0.6 * dpi); x < int(3.4 * dpi); ++x) {
            int darkest = 255;
            for (int y = row - 2; y <= row + 2; ++y)
                darkest = std::min(darkest, qGray(image.pixel(x, y)));
            inked.push_back(darkest < 200);
        }
        Runs runs;
        std::size_t start = 0;
        for (std::size_t x = 1; x <= inked.size(); ++x) {
            if (x < inked.size() && inked[x] == inked[start])
                continue;
            if (start > 0 && x < inked.size())
                (inked[start] ? runs.ink : runs.gaps).push_back(double(x - start) * 72 / dpi);
            start = x;
        }
        return runs;
    };

    testsupport::ScratchDir dir;
    const QString pdf = pathOf(dir, "dots.pdf");
    savePdf(pdf, doc, "dots");
    const QString printed = pathOf(dir, "printed.pdf");
    {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(printed);
        printDocument(doc, printer, {1, false, false, "dots", {}});
    }
    constexpr double dpi = 300;
    std::vector<std::pair<const char *, QImage>> outputs = {{"png", renderPageImage(page, dpi)}};
    for (const auto &[name, file] : {std::pair{"pdf", pdf}, {"printer", printed}}) {
        const QString png = pathOf(dir, name);
        if (run("pdftoppm", {"-r", "300", "-png", "-singlefile", file, png}).first != 0)
            GTEST_SKIP() << "pdftoppm is not installed";
        outputs.emplace_back(name, QImage(png + ".png"));
    }
    for (const auto &[name, image] : outputs) {
        ASSERT_FALSE(image.isNull()) << name;
        for (const auto &[yIn, on, off] : {std::tuple{0.5, 1.0, 2.0}, {1.0, 1.0, 2.0}, {1.5, 4.0, 2.0}}) {
            const Runs runs = runsAlong(image, yIn, dpi);
            ASSERT_GT(runs.ink.size(), 10u) << name << " at " << yIn << ": the rule reads as solid";
            for (double d : runs.ink)
                EXPECT_NEAR(d, on, 0.5) << name << " at " << yIn;
            for (double g : runs.gaps)
                EXPECT_NEAR(g, off, 0.5) << name << " at " << yIn;
        }
    }

    // In the PDF the thin dotted pen's pattern is a point on and two off, in the page's
    // 1/1200 inch units.
    const auto [rc, content] = run("qpdf", {"--qdf", "--object-streams=disable", pdf, "-"});
    ASSERT_EQ(rc, 0);
    const QRegularExpressionMatch dash = QRegularExpression("\\[([0-9.]+) ([0-9.]+) \\]").match(content);
    ASSERT_TRUE(dash.hasMatch()) << content.toStdString();
    EXPECT_NEAR(dash.captured(1).toDouble(), 1200 / 72.0, 0.01);
    EXPECT_NEAR(dash.captured(2).toDouble(), 2 * 1200 / 72.0, 0.01);
}
