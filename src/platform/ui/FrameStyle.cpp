#include "platform/ui/FrameStyle.h"

#include <QPaintDevice>
#include <QPainter>
#include <QStyleOption>

#include <algorithm>
#include <cmath>

namespace ui {

void FrameStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                               const QWidget* widget) const
{
    // A combo box's popup has a frame of its own making.
    if (element != PE_Frame || (widget && widget->inherits("QComboBoxPrivateContainer"))) {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        return;
    }
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    // Whole device pixels, never less than one; in the painter's logical units.
    const qreal edge = std::max<qreal>(1, std::round(ratio)) / ratio;
    const QRectF r(option->rect);   // right() and bottom() are the far edges here
    const QColor outline = option->palette.color(QPalette::Window).darker(140).lighter(108);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->fillRect(QRectF(r.left(), r.top(), r.width(), edge), outline);
    painter->fillRect(QRectF(r.left(), r.bottom() - edge, r.width(), edge), outline);
    painter->fillRect(QRectF(r.left(), r.top(), edge, r.height()), outline);
    painter->fillRect(QRectF(r.right() - edge, r.top(), edge, r.height()), outline);
    painter->restore();
}

}  // namespace ui
