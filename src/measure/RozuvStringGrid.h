// A string grid that draws each cell with its own alignment and font, grows rows to fit
// wrapped text, and stretches chosen columns when it is resized. A cell's format comes from a
// TMgCellFormat placed in its object slot, else from the grid's default for fixed rows, fixed
// columns or other cells. UI thread only.
#pragma once

#include <QFont>
#include <QTableWidget>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>

namespace measure {

// Cell format flags, in this order; a set is 16 bits, bit n for the n-th flag.
enum TMgCellFormats {
    cfBottom, cfCenter, cfExtLeading, cfLeft, cfNoPrefix, cfRight, cfSingleLine, cfTop, cfVCenter, cfWordWrap,
};
using TMgCellFormatSet = std::uint16_t;
constexpr TMgCellFormatSet cellFormat(TMgCellFormats f) { return TMgCellFormatSet(1u << f); }
// Left and top: the defaults.
constexpr TMgCellFormatSet kDefaultCellFormat = cellFormat(cfLeft) | cellFormat(cfTop);

// A cell's own format and font. The third value is carried for the caller; drawing ignores it.
class TMgCellFormat {
public:
    TMgCellFormat(TMgCellFormatSet Format, std::optional<QFont> Font = std::nullopt, std::int32_t Value = 0)
        : Format(Format), Font(std::move(Font)), Value(Value) {}
    TMgCellFormatSet Format;
    std::optional<QFont> Font;
    std::int32_t Value;
};

class TRozuvStringGrid : public QTableWidget {
    Q_OBJECT
public:
    explicit TRozuvStringGrid(QWidget *parent = nullptr);

    int ColCount() const { return columnCount(); }
    void SetColCount(int Count) { setColumnCount(Count); }
    int RowCount() const { return rowCount(); }
    void SetRowCount(int Count);
    // Leading rows and columns drawn and formatted as headings.
    int FixedRows = 0;
    int FixedCols = 0;
    int DefaultRowHeight() const;

    QString GetCell(int Col, int Row) const;
    // With AutoFormat the row is sized to its text afterwards.
    void SetCell(int Col, int Row, const QString &Text);
    // The cell's object slot; not owned. nullptr clears it.
    void SetObject(int Col, int Row, TMgCellFormat *Format);
    TMgCellFormat *Object(int Col, int Row) const;

    TMgCellFormatSet DefaultCellFormat() const { return m_cellFormat; }
    void SetDefaultCellFormat(TMgCellFormatSet Format);
    TMgCellFormatSet DefaultRowFormat() const { return m_rowFormat; }
    void SetDefaultRowFormat(TMgCellFormatSet Format);
    TMgCellFormatSet DefaultColFormat() const { return m_colFormat; }
    void SetDefaultColFormat(TMgCellFormatSet Format);
    // Column numbers ("1,3"): runs of digits, anything else separates them.
    std::string ResizableColumns;
    bool AutoFormat = false;
    // Highlight the selected cells (with the highlight colours); otherwise other cells are
    // filled with the window colour.
    bool DrawFocusSelected = true;

    // The cell's Qt text flags and the font it is drawn with.
    int CellFormatFlags(int Col, int Row, QFont *Font = nullptr) const;
    static int QtFlags(TMgCellFormatSet Format);
    void AutoSizeRow(int Row);
    void AutoSizeAllRows();
    bool IsResizableColumn(int Index) const;

protected:
    void resizeEvent(QResizeEvent *Event) override;

private:
    friend class TRozuvCellDelegate;
    TMgCellFormatSet m_cellFormat = kDefaultCellFormat;
    TMgCellFormatSet m_rowFormat = kDefaultCellFormat;
    TMgCellFormatSet m_colFormat = kDefaultCellFormat;
    std::map<std::pair<int, int>, TMgCellFormat *> m_objects;
};

}  // namespace measure
