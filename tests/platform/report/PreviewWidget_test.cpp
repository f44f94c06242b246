#include "platform/report/PreviewWidget.h"
#include "SampleJobs.h"

#include <gtest/gtest.h>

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
