#include "platform/richtext/RichText.h"

#include "platform/richtext/PagePainter.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextFrame>
#include <QTextTable>

#include <algorithm>
#include <cmath>

namespace richtext {

namespace {

std::unique_ptr<QTextDocument> newDocument()
{
    // The layout is made when the pages are laid out, not on every insertion while loading.
    auto doc = std::make_unique<QTextDocument>();
    doc->setDocumentMargin(0);
    doc->setUndoRedoEnabled(false);
    // Fractional advances, as the report draws the texts, so a line ends where Qt laid it out.
    doc->setUseDesignMetrics(true);
    QFont f(QStringLiteral("Arial"));
    f.setPointSizeF(10);
    doc->setDefaultFont(f);
    return doc;
}

void attachLayout(QTextDocument &doc)
{
    if (doc.documentLayout()->paintDevice() != &layoutDevice())
        doc.documentLayout()->setPaintDevice(&layoutDevice());
}

// The least room kept between the page edge and a header or footer.
constexpr int kMinEdgeTw = 360;

// Every fragment of the document, table cells included, in document order.
template <typename F>
void forEachFragment(const QTextDocument &doc, F &&f)
{
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it) f(it.fragment());
}

}  // namespace

RichDocument::RichDocument() : body(newDocument()), header(newDocument()), footer(newDocument()) {}

void RichDocument::clear()
{
    body = newDocument();
    header = newDocument();
    footer = newDocument();
    page = PageSetup{};
    pageHeightGiven = false;
    warnings.clear();
    geometry = Geometry{};
}

std::vector<MergeField> mergeFields(const QTextDocument &doc)
{
    std::vector<MergeField> fields;
    int lastId = -1;
    forEachFragment(doc, [&](const QTextFragment &frag) {
        const QTextCharFormat f = frag.charFormat();
        if (!f.hasProperty(MergeFieldName)) {
            lastId = -1;
            return;
        }
        const int id = f.intProperty(MergeFieldId);
        if (id == lastId && !fields.empty()) {
            fields.back().shown += frag.text();
        } else {
            fields.push_back({f.stringProperty(MergeFieldName), frag.text()});
        }
        lastId = id;
    });
    return fields;
}

void applyMerge(QTextDocument &doc, const std::function<QString(const QString &, const QString &)> &value)
{
    struct Span {
        int start, end;
        QString name, shown;
        QTextCharFormat format;
    };
    std::vector<Span> spans;
    int lastId = -1;
    forEachFragment(doc, [&](const QTextFragment &frag) {
        const QTextCharFormat f = frag.charFormat();
        if (!f.hasProperty(MergeFieldName)) {
            lastId = -1;
            return;
        }
        const int id = f.intProperty(MergeFieldId);
        if (id == lastId && !spans.empty() && spans.back().end == frag.position()) {
            spans.back().end = frag.position() + frag.length();
            spans.back().shown += frag.text();
        } else {
            spans.push_back({frag.position(), frag.position() + frag.length(), f.stringProperty(MergeFieldName), frag.text(), f});
        }
        lastId = id;
    });
    // From the end, so earlier positions stay valid.
    for (auto it = spans.rbegin(); it != spans.rend(); ++it) {
        QString text = value(it->name, it->shown);
        text.replace(QLatin1String("\r\n"), QString(QChar::LineSeparator));
        text.replace(u'\n', QChar::LineSeparator).replace(u'\r', QChar::LineSeparator);
        QTextCursor cur(&doc);
        cur.setPosition(it->start);
        cur.setPosition(it->end, QTextCursor::KeepAnchor);
        cur.insertText(text, it->format);
    }
}

void layoutPages(RichDocument &doc)
{
    const PageSetup &p = doc.page;
    RichDocument::Geometry &g = doc.geometry;
    for (QTextDocument *d : {doc.header.get(), doc.footer.get(), doc.body.get()})
        attachLayout(*d);
    const double pageW = twipsToUnits(p.widthTw), pageH = twipsToUnits(p.heightTw);
    g.left = twipsToUnits(p.leftTw);
    g.textWidth = std::max(twipsToUnits(720), pageW - g.left - twipsToUnits(p.rightTw));
    doc.header->setTextWidth(g.textWidth);
    doc.footer->setTextWidth(g.textWidth);
    const double headerH = doc.header->isEmpty() ? 0 : doc.header->size().height();
    const double footerH = doc.footer->isEmpty() ? 0 : doc.footer->size().height();
    g.headerTop = twipsToUnits(std::max(p.headerTw, kMinEdgeTw));
    g.bodyTop = std::max(twipsToUnits(p.topTw), headerH > 0 ? g.headerTop + headerH : 0.0);
    g.footerTop = pageH - twipsToUnits(std::max(p.footerTw, kMinEdgeTw)) - footerH;
    double bodyBottom = pageH - twipsToUnits(p.bottomTw);
    if (footerH > 0) bodyBottom = std::min(bodyBottom, g.footerTop);
    g.bodyHeight = std::max(twipsToUnits(720), bodyBottom - g.bodyTop);
    doc.body->setPageSize(QSizeF(g.textWidth, g.bodyHeight));
}

int pageCount(RichDocument &doc)
{
    if (doc.body->isEmpty() && doc.body->blockCount() <= 1) return 1;
    return doc.body->pageCount();
}

namespace {

struct BorderBox {
    QRectF rect;
    int sides;
    double width;
    QColor color;
};

// Paragraph borders: consecutive paragraphs with the same border form one box.
std::vector<BorderBox> borderBoxes(QTextDocument &doc)
{
    std::vector<BorderBox> boxes;
    QAbstractTextDocumentLayout *layout = doc.documentLayout();
    bool open = false;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        const QTextBlockFormat f = b.blockFormat();
        const bool inTable = QTextCursor(b).currentTable() != nullptr;
        if (!f.hasProperty(BorderSides) || inTable) {
            open = false;
            continue;
        }
        const int sides = f.intProperty(BorderSides);
        const double width = f.doubleProperty(BorderWidth);
        const QColor color = f.colorProperty(BorderColor);
        const double space = f.doubleProperty(BorderSpace);
        QRectF r = layout->blockBoundingRect(b);
        r.adjust(-space, 0, space, 0);
        if (open && boxes.back().sides == sides && boxes.back().width == width && boxes.back().color == color) {
            boxes.back().rect = boxes.back().rect.united(r);
        } else {
            boxes.push_back({r, sides, width, color});
            open = true;
        }
    }
    return boxes;
}

void drawBorders(QPainter &painter, QTextDocument &doc, const QRectF &clip)
{
    for (const BorderBox &box : borderBoxes(doc)) {
        const QRectF r = box.rect.intersected(clip);
        if (r.isEmpty()) continue;
        QPen pen(box.color);
        pen.setWidthF(box.width);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        if (box.sides & 1) painter.drawLine(r.topLeft(), r.bottomLeft());
        if (box.sides & 2) painter.drawLine(r.topLeft(), r.topRight());
        if (box.sides & 4) painter.drawLine(r.topRight(), r.bottomRight());
        if (box.sides & 8) painter.drawLine(r.bottomLeft(), r.bottomRight());
    }
}

void drawDocument(QPainter &painter, QTextDocument &doc, const QRectF &clip)
{
    QAbstractTextDocumentLayout::PaintContext ctx;
    ctx.clip = clip;
    ctx.palette.setColor(QPalette::Text, Qt::black);
    doc.documentLayout()->draw(&painter, ctx);
    drawBorders(painter, doc, clip);
}

}  // namespace

void paintPage(RichDocument &doc, int index, metafile::Metafile &out)
{
    const RichDocument::Geometry &g = doc.geometry;
    out.frame = QRectF(0, 0, twipsToUnits(doc.page.widthTw), twipsToUnits(doc.page.heightTw));
    RecordingDevice &device = layoutDevice();
    device.setTarget(&out);
    {
        QPainter painter(&device);
        if (!doc.header->isEmpty()) {
            painter.save();
            painter.translate(g.left, g.headerTop);
            drawDocument(painter, *doc.header, QRectF(0, 0, g.textWidth, doc.header->size().height()));
            painter.restore();
        }
        const double pageTop = index * g.bodyHeight;
        out.commands.push_back(report::cmd::Clip{report::cmd::ClipKind::Rectangle,
                                                 {{g.left - twipsToUnits(100), g.bodyTop},
                                                  {g.left + g.textWidth + twipsToUnits(100), g.bodyTop + g.bodyHeight}}});
        painter.save();
        painter.translate(g.left, g.bodyTop - pageTop);
        // The layout paints every line that touches the band, also the first line of the next
        // page, which starts right on its edge: the clip would hide it from the paper but not
        // from the text the file carries. The band is narrowed by a hair so that only the
        // lines that lie in it are painted.
        const double edge = twipsToUnits(1);
        drawDocument(painter, *doc.body,
                     QRectF(-twipsToUnits(100), pageTop + edge, g.textWidth + twipsToUnits(200), g.bodyHeight - 2 * edge));
        painter.restore();
        out.commands.push_back(report::cmd::Clip{report::cmd::ClipKind::None, {}});
        if (!doc.footer->isEmpty()) {
            painter.save();
            painter.translate(g.left, g.footerTop);
            drawDocument(painter, *doc.footer, QRectF(0, 0, g.textWidth, doc.footer->size().height()));
            painter.restore();
        }
    }
    device.setTarget(nullptr);
}

}  // namespace richtext
