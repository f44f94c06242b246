#include "measure/RozuvStringGrid.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QResizeEvent>
#include <gtest/gtest.h>

using namespace measure;

namespace {

TRozuvStringGrid *calculationGrid(QWidget &parent)
{
    auto *g = new TRozuvStringGrid(&parent);
    g->SetColCount(3);
    g->SetRowCount(2);
    g->setColumnWidth(0, 64);
    g->setColumnWidth(1, 251);
    g->setColumnWidth(2, 69);
    return g;
}

}  // namespace

TEST(RozuvStringGrid, CellFormatFromItsObjectElseTheDefaults)
{
    QWidget w;
    TRozuvStringGrid *g = calculationGrid(w);
    g->FixedRows = 1;
    g->FixedCols = 1;
    g->SetDefaultRowFormat(cellFormat(cfCenter));
    g->SetDefaultColFormat(cellFormat(cfRight) | cellFormat(cfBottom));
    g->SetDefaultCellFormat(cellFormat(cfRight) | cellFormat(cfVCenter));
    EXPECT_EQ(g->CellFormatFlags(1, 0), int(Qt::AlignHCenter | Qt::AlignTop));
    EXPECT_EQ(g->CellFormatFlags(0, 1), int(Qt::AlignRight | Qt::AlignBottom));
    EXPECT_EQ(g->CellFormatFlags(1, 1), int(Qt::AlignRight | Qt::AlignVCenter));

    QFont bold = g->font();
    bold.setBold(true);
    TMgCellFormat own(cellFormat(cfCenter) | cellFormat(cfWordWrap), bold, 42);
    g->SetObject(2, 1, &own);
    QFont drawn;
    EXPECT_EQ(g->CellFormatFlags(2, 1, &drawn), int(Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap));
    EXPECT_TRUE(drawn.bold());
    g->SetObject(2, 1, nullptr);
    EXPECT_EQ(g->CellFormatFlags(2, 1), int(Qt::AlignRight | Qt::AlignVCenter));
}

TEST(RozuvStringGrid, WrappedCellGrowsItsRow)
{
    QWidget w;
    TRozuvStringGrid *g = calculationGrid(w);
    g->AutoFormat = true;
    TMgCellFormat wrap(cellFormat(cfCenter) | cellFormat(cfWordWrap));
    g->SetObject(0, 1, &wrap);
    const QString text = QStringLiteral("Cut-up gable over the rear addition");
    g->SetCell(0, 1, text);
    const int wrapped = QFontMetrics(g->font())
                            .boundingRect(QRect(0, 0, 64, 1 << 20), Qt::AlignHCenter | Qt::TextWordWrap, text)
                            .height();
    EXPECT_GT(wrapped, QFontMetrics(g->font()).height());
    EXPECT_EQ(g->rowHeight(1), wrapped + 4);
    // Wider column, fewer lines: every width change sizes the rows again.
    g->setColumnWidth(0, 400);
    EXPECT_EQ(g->rowHeight(1), QFontMetrics(g->font()).height() + 4);
    // An empty row takes the default height.
    g->SetCell(0, 1, QString());
    EXPECT_EQ(g->rowHeight(1), g->DefaultRowHeight());

    // The cell is drawn: something inked in its rectangle.
    g->SetCell(0, 1, text);
    g->resize(420, 200);
    QImage img(g->viewport()->size(), QImage::Format_RGB32);
    img.fill(Qt::white);
    g->viewport()->render(&img);
    const QRect cell = g->visualRect(g->model()->index(1, 0));
    int dark = 0;
    for (int y = cell.top(); y <= cell.bottom(); ++y)
        for (int x = cell.left(); x <= cell.right(); ++x)
            dark += qGray(img.pixel(x, y)) < 128;
    EXPECT_GT(dark, 10);
}

TEST(RozuvStringGrid, ResizableColumnsStretch)
{
    QWidget w;
    TRozuvStringGrid *g = calculationGrid(w);
    w.show();
    g->resize(300, 200);
    g->ResizableColumns = "";
    g->resize(500, 200);
    EXPECT_EQ(g->columnWidth(1), 251) << "no resizable columns, no change";

    g->ResizableColumns = "1";
    g->resize(300, 200);
    g->resize(500, 200);
    EXPECT_EQ(g->columnWidth(0), 64);
    EXPECT_EQ(g->columnWidth(1), 362);   // 500 - 5 - 133
    EXPECT_EQ(g->columnWidth(2), 69);

    // Too little room (at most 20 pixels a column) leaves the widths.
    g->resize(150, 200);
    EXPECT_EQ(g->columnWidth(1), 362);

    // Two columns share in proportion, halves to the even neighbour.
    g->setColumnWidth(1, 100);
    g->setColumnWidth(2, 101);
    g->ResizableColumns = "1,2";
    g->resize(269, 200);   // A = 200 for R = 201
    EXPECT_EQ(g->columnWidth(1), 100);   // 99.5 -> 100
    EXPECT_EQ(g->columnWidth(2), 100);   // 100.497...
}

TEST(RozuvStringGrid, ResizableColumnNumbers)
{
    QWidget w;
    TRozuvStringGrid g(&w);
    g.ResizableColumns = "1,3";
    EXPECT_TRUE(g.IsResizableColumn(1));
    EXPECT_TRUE(g.IsResizableColumn(3));
    EXPECT_FALSE(g.IsResizableColumn(2));
    EXPECT_FALSE(g.IsResizableColumn(13));
    g.ResizableColumns = "a12b3";
    EXPECT_TRUE(g.IsResizableColumn(12));
    EXPECT_TRUE(g.IsResizableColumn(3));
    EXPECT_FALSE(g.IsResizableColumn(1));
}
