// The application's style with the frames of lists and panels drawn as filled edges of whole
// device pixels inside the widget. A one-pixel outline stroked at a fractional device pixel
// ratio (1.5) lands between pixels and loses its right or bottom edge; filled edges do not.
// Everything else is the wrapped style's. UI thread only.
#pragma once

#include <QProxyStyle>

namespace ui {

class FrameStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
};

}  // namespace ui
