#include "platform/report/PreviewWidget.h"
#include "SampleJobs.h"
#include "TestSupport.h"

#include <QComboBox>
#include <QScreen>
#include <QToolButton>
#include <gtest/gtest.h>

#include <cmath>

using report::PreviewWidget;

TEST(PreviewWidget, PagesAndZoom)
{
    PreviewWidget preview;
    preview.resize(800, 600);
    EXPECT_EQ(preview.currentPage(), 0);
    preview.setDocument(reporttest::everyPrimitiveDocument());
    EXPECT_EQ(preview.pageCount(), 2);
    EXPECT_EQ(preview.currentPage(), 1);
    preview.setCurrentPage(5);   // past the end: the last page
    EXPECT_EQ(preview.currentPage(), 2);
    preview.setCurrentPage(0);
    EXPECT_EQ(preview.currentPage(), 1);

    preview.setZoomPercent(200);
    EXPECT_DOUBLE_EQ(preview.displayDpi(), 192);
    preview.show();
    preview.setZoomMode(PreviewWidget::ZoomMode::PageWidth);
    const double byWidth = preview.displayDpi();
    preview.setZoomMode(PreviewWidget::ZoomMode::WholePage);
    const double whole = preview.displayDpi();
    // A portrait page in a landscape window: the whole page is smaller than the page width.
    EXPECT_LT(whole, byWidth);
    EXPECT_GT(whole, 10);
}

TEST(PreviewWidget, TheZoomBoxShowsTheZoomInEffect)
{
    PreviewWidget preview;
    preview.resize(800, 600);
    preview.setDocument(reporttest::everyPrimitiveDocument());
    auto *box = preview.findChild<QComboBox *>();
    ASSERT_NE(box, nullptr);
    auto press = [&](const char *caption) {
        for (QToolButton *b : preview.findChildren<QToolButton *>())
            if (b->text() == caption)
                b->click();
    };
    EXPECT_EQ(box->currentText(), "100%");
    press("Zoom In");
    EXPECT_EQ(box->currentText(), "125%");
    press("Zoom In");
    EXPECT_EQ(box->currentText(), "156%");
    press("Zoom Out");
    press("Zoom Out");
    EXPECT_EQ(box->currentText(), "100%");
    // The odd zoom is no longer offered once a listed one is in effect.
    EXPECT_EQ(box->findText("125%"), -1);
    preview.setZoomMode(PreviewWidget::ZoomMode::PageWidth);
    EXPECT_EQ(box->currentText(), "Page Width");
    // Choosing the odd zoom again keeps it.
    press("Zoom Out");
    const QString odd = box->currentText();
    EXPECT_TRUE(odd.endsWith('%'));
    box->activated(box->currentIndex());
    EXPECT_EQ(box->currentText(), odd);
}

// The page drawn at the screen's pixels: at a device pixel ratio of 2 the image has twice the
// pixels of the page at the zoom and says so.
TEST(PreviewWidget, ThePageIsDrawnAtTheDevicePixelRatio)
{
    if (testsupport::rerunAtScaleFactor("2"))
        return;
    PreviewWidget preview;
    preview.resize(800, 600);
    preview.show();
    ASSERT_DOUBLE_EQ(preview.devicePixelRatioF(), 2);
    preview.setDocument(reporttest::everyPrimitiveDocument());
    preview.setZoomPercent(100);
    const report::Page &page = preview.document().pages.front();
    const QImage image = preview.pageImage();
    EXPECT_DOUBLE_EQ(image.devicePixelRatio(), 2);
    EXPECT_EQ(image.width(), int(std::lround(page.widthIn * 96 * 2)));
    EXPECT_EQ(image.height(), int(std::lround(page.heightIn * 96 * 2)));
    // Shown at the page's size in the window's own pixels.
    EXPECT_EQ(image.deviceIndependentSize().toSize(),
              QSize(int(std::lround(page.widthIn * 96)), int(std::lround(page.heightIn * 96))));
}

TEST(PreviewWidget, TheWindowFitsTheScreen)
{
    QWidget window;
    const QRect room = window.screen()->availableGeometry();
    // Asked for more than the screen holds: it gets less, centred; asked for less: that.
    for (const QSize wanted : {room.size() + QSize(100, 400), QSize(300, 200)}) {
        PreviewWidget::fitWindow(window, wanted);
        EXPECT_LE(window.width(), std::min(wanted.width(), room.width()));
        EXPECT_LE(window.height(), std::min(wanted.height(), room.height()));
        EXPECT_TRUE(room.contains(QRect(window.pos(), window.size())));
        EXPECT_NEAR(window.geometry().center().x(), room.center().x(), 16);
    }
    EXPECT_EQ(window.size(), QSize(300, 200));
}
