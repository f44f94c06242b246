// A canvas over a white image, for drawing objects and reading back the geometry they record.
#pragma once

#include "sketch/SketchCanvas.h"

#include <QImage>
#include <QPainter>

namespace sketchtest {

inline QImage whiteImage(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

struct ImageCanvas {
    explicit ImageCanvas(int w = 400, int h = 400)
        : image(whiteImage(w, h))
    {
    }
    QImage image;
    QPainter painter{&image};
    sketch::SketchCanvas canvas{painter};
};

}  // namespace sketchtest
