#include "BareTextPdf.h"

#include "platform/report/FontMetrics.h"
#include "platform/report/Recording.h"
#include "platform/text/Cp1252.h"

#include <QBuffer>
#include <QPainter>
#include <QPdfWriter>

QByteArray BareTextPdf(const report::Document& doc)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setResolution(1200);
    writer.setPageSize(QPageSize(QPageSize::Letter));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter painter(&writer);
    const double dpi = writer.resolution();
    bool first = true;
    for (const report::Page& page : doc.pages) {
        if (!first)
            writer.newPage();
        first = false;
        for (const report::Recorded& r : report::recordedTexts(page)) {
            painter.setFont(report::FontMetrics::qfont(r.font));
            painter.drawText(QPointF(r.x * dpi, r.y * dpi), text::toQString(r.text));
        }
    }
    painter.end();
    return bytes;
}
