#include "platform/ui/FrameStyle.h"
#include "TestSupport.h"

#include <QApplication>
#include <QFrame>
#include <QImage>
#include <QPixmap>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <memory>

namespace {

// Whether the pixel at (x, y) is a frame line: darker than the window behind it.
bool isLine(const QImage& image, int x, int y, const QColor& window)
{
    return image.pixelColor(x, y).lightness() < window.lightness() - 20;
}

}  // namespace

// At a ratio of 1.5 the outline's edges lie on the widget's outermost device pixels, on all four
// sides; the size of the lists and the options panel of the print screen.
TEST(FrameStyle, FramesKeepAllFourEdgesAtAFractionalRatio)
{
    if (testsupport::rerunAtScaleFactor("1.5"))
        return;
    ui::FrameStyle style;
    QTreeWidget tree;
    tree.setStyle(&style);
    tree.resize(260, 330);
    QFrame panel;
    panel.setStyle(&style);
    panel.setFrameShape(QFrame::StyledPanel);
    panel.resize(342, 330);
    for (QWidget* w : {static_cast<QWidget*>(&tree), static_cast<QWidget*>(&panel)}) {
        SCOPED_TRACE(w->metaObject()->className());
        w->show();
        QApplication::processEvents();
        const QImage image = w->grab().toImage();
        ASSERT_DOUBLE_EQ(image.devicePixelRatio(), 1.5);
        const QColor window = w->palette().color(QPalette::Window);
        const int right = image.width() - 1, bottom = image.height() - 1;
        const int midX = image.width() / 2, midY = image.height() / 2;
        EXPECT_TRUE(isLine(image, 0, midY, window));
        EXPECT_TRUE(isLine(image, right, midY, window));
        EXPECT_TRUE(isLine(image, midX, 0, window));
        EXPECT_TRUE(isLine(image, midX, bottom, window));
    }
}
