/*
 * Implements the grid. A delegate paints each cell with the flags and font that CellFormatFlags
 * picks, each row's height follows its tallest wrapped text, and resizing the grid rescales the
 * columns listed in ResizableColumns. Format objects sit in a map keyed by (column, row) and are
 * not owned, and rows that SetRowCount removes drop their entries. Every default-format setter and
 * every column resize re-fits all rows, because both change how text wraps.
 */
#include "measure/RozuvStringGrid.h"
#include "platform/ui/Guard.h"

#include <QHeaderView>
#include <QPainter>
#include <QResizeEvent>
#include <QStyledItemDelegate>

#include <cmath>
#include <vector>

namespace measure {

// Draws a cell's text with its flags inside the cell less 2 pixels a side, and sizes the row
// when the in-place editor hands its text back.
class TRozuvCellDelegate : public QStyledItemDelegate {
public:
    explicit TRozuvCellDelegate(TRozuvStringGrid *Grid) : QStyledItemDelegate(Grid), m_grid(Grid) {}

    void paint(QPainter *Painter, const QStyleOptionViewItem &Option, const QModelIndex &Index) const override
    {
        const int col = Index.column(), row = Index.row();
        QFont font = m_grid->font();
        const int flags = m_grid->CellFormatFlags(col, row, &font);
        // Fixed cells get button colours and are never shown as highlighted.
        const bool fixed = row < m_grid->FixedRows || col < m_grid->FixedCols;
        const bool selected = Option.state & QStyle::State_Selected;
        const QPalette &pal = Option.palette;
        Painter->save();
        QColor text = pal.color(QPalette::Text);
        if (fixed) {
            Painter->fillRect(Option.rect, pal.color(QPalette::Button));
            text = pal.color(QPalette::ButtonText);
        } else if (selected && m_grid->DrawFocusSelected) {
            Painter->fillRect(Option.rect, pal.color(QPalette::Highlight));
            text = pal.color(QPalette::HighlightedText);
        } else {
            Painter->fillRect(Option.rect, pal.color(QPalette::Base));
        }
        Painter->setFont(font);
        Painter->setPen(text);
        // AutoSizeRow's extra 4 pixels of height make room for this 2-pixel inset.
        Painter->drawText(Option.rect.adjusted(2, 2, -2, -2), flags, Index.data(Qt::DisplayRole).toString());
        Painter->restore();
    }

    void setModelData(QWidget *Editor, QAbstractItemModel *Model, const QModelIndex &Index) const override
    {
        QStyledItemDelegate::setModelData(Editor, Model, Index);
        // Re-fits the row once the editor's text is in the cell, because a longer text may wrap
        // onto more lines.
        ui::guarded([&] { m_grid->AutoSizeRow(Index.row()); });
    }

private:
    TRozuvStringGrid *m_grid;
};

TRozuvStringGrid::TRozuvStringGrid(QWidget *parent) : QTableWidget(parent)
{
    setItemDelegate(new TRozuvCellDelegate(this));
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(24);
    // A minimum of 1 lets AutoSizeRow make rows lower than the default height.
    verticalHeader()->setMinimumSectionSize(1);
    // A wider or narrower column wraps text differently, so every row is measured again.
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, ui::guard([this] { AutoSizeAllRows(); }));
}

int TRozuvStringGrid::DefaultRowHeight() const { return verticalHeader()->defaultSectionSize(); }

void TRozuvStringGrid::SetRowCount(int Count)
{
    setRowCount(Count);
    // Slots are keyed (column, row). Entries on rows at or past the new count are removed, so rows
    // added later start without a format.
    for (auto it = m_objects.begin(); it != m_objects.end();)
        it = it->first.second >= Count ? m_objects.erase(it) : std::next(it);
}

QString TRozuvStringGrid::GetCell(int Col, int Row) const
{
    const QTableWidgetItem *i = item(Row, Col);
    return i ? i->text() : QString();
}

void TRozuvStringGrid::SetCell(int Col, int Row, const QString &Text)
{
    QTableWidgetItem *i = item(Row, Col);
    if (!i) {
        i = new QTableWidgetItem;
        setItem(Row, Col, i);
    }
    i->setText(Text);
    if (AutoFormat)
        AutoSizeRow(Row);
}

void TRozuvStringGrid::SetObject(int Col, int Row, TMgCellFormat *Format)
{
    if (Format)
        m_objects[{Col, Row}] = Format;
    else
        m_objects.erase({Col, Row});
    // Repaints at once, because changing a format alters no cell data that would trigger a
    // repaint.
    viewport()->update();
}

TMgCellFormat *TRozuvStringGrid::Object(int Col, int Row) const
{
    const auto it = m_objects.find({Col, Row});
    return it == m_objects.end() ? nullptr : it->second;
}

void TRozuvStringGrid::SetDefaultCellFormat(TMgCellFormatSet Format)
{
    m_cellFormat = Format;
    AutoSizeAllRows();
}

void TRozuvStringGrid::SetDefaultRowFormat(TMgCellFormatSet Format)
{
    m_rowFormat = Format;
    AutoSizeAllRows();
}

void TRozuvStringGrid::SetDefaultColFormat(TMgCellFormatSet Format)
{
    m_colFormat = Format;
    AutoSizeAllRows();
}

int TRozuvStringGrid::QtFlags(TMgCellFormatSet Format)
{
    // Where two alignments on one axis are set, right wins over centre over left, and bottom over
    // vertical centre over top.
    auto has = [Format](TMgCellFormats f) { return (Format & cellFormat(f)) != 0; };
    int flags = 0;
    flags |= has(cfRight) ? Qt::AlignRight : has(cfCenter) ? Qt::AlignHCenter : Qt::AlignLeft;
    flags |= has(cfBottom) ? Qt::AlignBottom : has(cfVCenter) ? Qt::AlignVCenter : Qt::AlignTop;
    if (has(cfWordWrap))
        flags |= Qt::TextWordWrap;
    if (has(cfSingleLine))
        flags |= Qt::TextSingleLine;
    // "&" is drawn as it stands unless mnemonics are asked for, so cfNoPrefix is the default;
    // external leading has no Qt counterpart.
    return flags;
}

int TRozuvStringGrid::CellFormatFlags(int Col, int Row, QFont *Font) const
{
    // A cell's own format wins even in fixed rows and columns. Its font applies only when set;
    // otherwise *Font is left as the caller passed it.
    if (const TMgCellFormat *f = Object(Col, Row)) {
        if (Font && f->Font)
            *Font = *f->Font;
        return QtFlags(f->Format);
    }
    if (Font)
        *Font = font();
    // A cell in both a fixed row and a fixed column takes the row format.
    if (Row < FixedRows)
        return QtFlags(m_rowFormat);
    if (Col < FixedCols)
        return QtFlags(m_colFormat);
    return QtFlags(m_cellFormat);
}

void TRozuvStringGrid::AutoSizeRow(int Row)
{
    // Rows are not resized while an editor is open, and rows out of range are ignored.
    if (state() == QAbstractItemView::EditingState || Row < 0 || Row >= rowCount())
        return;
    int tallest = 0;
    for (int col = 0; col < columnCount(); ++col) {
        QFont f = font();
        const int flags = CellFormatFlags(col, Row, &f);
        const QString t = GetCell(col, Row);
        if (t.isEmpty())
            continue;
        // A rectangle as wide as the column and 1,048,576 pixels high lets wrapped text take every
        // line it needs; only the height is used.
        const QRect r = QFontMetrics(f).boundingRect(QRect(0, 0, columnWidth(col), 1 << 20), flags, t);
        tallest = std::max(tallest, r.height());
    }
    // The 4 pixels cover paint's 2-pixel inset at top and bottom. A row whose cells are all empty
    // returns to the default height.
    setRowHeight(Row, tallest > 0 ? tallest + 4 : DefaultRowHeight());
}

void TRozuvStringGrid::AutoSizeAllRows()
{
    for (int row = 0; row < rowCount(); ++row)
        AutoSizeRow(row);
}

bool TRozuvStringGrid::IsResizableColumn(int Index) const
{
    std::string number;
    // Runs of ten or more digits are skipped, which keeps std::stoi within int range. Example:
    // "1,3" tests "1" at the comma and "3" after the loop.
    auto matches = [&] { return !number.empty() && number.size() < 10 && std::stoi(number) == Index; };
    for (char c : ResizableColumns) {
        if (c >= '0' && c <= '9') {
            number += c;
            continue;
        }
        if (matches())
            return true;
        number.clear();
    }
    return matches();
}

void TRozuvStringGrid::resizeEvent(QResizeEvent *Event)
{
    QTableWidget::resizeEvent(Event);
    ui::guarded([this] {
        if (ResizableColumns.empty())
            return;
        int resizable = 0, others = 0, n = 0;
        for (int col = 0; col < columnCount(); ++col) {
            if (IsResizableColumn(col)) {
                resizable += columnWidth(col);
                ++n;
            } else {
                others += columnWidth(col);
            }
        }
        if (n == 0 || resizable == 0)
            return;
        // The grid's own width: the event may carry the viewport's, inside the frame.
        const int space = width() - 5 - others;
        // Example: width 505 with 100 pixels in other columns leaves 400, and two resizable
        // columns of 100 become 100 × 400 / 200 = 200 each. Nothing changes when that space gives
        // 20 pixels or fewer per column, or when it already equals their width.
        if (space <= 20 * n || space == resizable)
            return;
        for (int col = 0; col < columnCount(); ++col)
            if (IsResizableColumn(col))
                setColumnWidth(col, int(std::nearbyint(double(columnWidth(col)) * space / resizable)));
    });
}

}  // namespace measure
