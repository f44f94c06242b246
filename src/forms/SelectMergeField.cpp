/*
 * A modal dialog lets the user pick one merge field from the catalogue RPTFIELD.DB. The left grid
 * lists the groups of RFGROUPS.DB marked InQJV, and each change of its current row refills the
 * right grid with that group's fields. Each field item keeps its UniqueIndex and FieldCode as item
 * data, so CurrentField reads the choice from the grid rather than the table. Accept or a
 * double-click on a field closes the dialog, and SelectMergeField returns the chosen field's
 * values.
 */
#include "forms/SelectMergeField.h"

#include "datastore/Misc_Funcs.h"
#include "datastore/Qjvdata.h"
#include "datastore/TableGuards.h"
#include "platform/text/Cp1252.h"
#include "platform/ui/Guard.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Builds a one-column, read-only grid that selects one whole row at a time; its row indicator
// starts black and eventFilter switches it to yellow while the grid has focus.
QTableWidget* grid(QWidget* parent, const QString& column)
{
    auto* g = new QTableWidget(0, 1, parent);
    g->setHorizontalHeaderLabels({column});
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->horizontalHeader()->setStretchLastSection(true);
    g->verticalHeader()->setDefaultSectionSize(18);
    g->verticalHeader()->setFixedWidth(12);
    g->verticalHeader()->setStyleSheet(QStringLiteral("QHeaderView::section { background: black; }"));
    return g;
}

// Reads the named field of the table's current row and converts its text with text::toQString.
QString fieldText(db::TTable& t, const char* name) { return text::toQString(t.FieldByName(name).AsString()); }

}  // namespace

// The grids are connected before the groups are loaded, so setting the first cell at the end fires
// currentCellChanged and SelectGroup(0) fills the field grid before the dialog is shown.
TSelectFieldDlg::TSelectFieldDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("SelectFieldDlg"));
    setWindowTitle(QStringLiteral("Select Merge Field"));
    setFixedSize(453, 419);
    setWindowFlags(windowFlags() & ~Qt::WindowMaximizeButtonHint);
    setFont(QFont(QStringLiteral("Arial")));

    auto* layout = new QVBoxLayout(this);
    auto* panel = new QHBoxLayout;
    HelpBtn = new QPushButton(QStringLiteral("Help"), this);
    HelpBtn->setToolTip(QStringLiteral("Help"));
    CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
    CancelBtn->setToolTip(QStringLiteral("Cancel All Changes To Data And Exit"));
    OKBtn = new QPushButton(QStringLiteral("Accept"), this);
    OKBtn->setToolTip(QStringLiteral("Accept Current Data And Exit"));
    OKBtn->setDefault(true);
    panel->addWidget(HelpBtn);
    panel->addStretch();
    panel->addWidget(CancelBtn);
    panel->addWidget(OKBtn);
    layout->addLayout(panel);
    auto* grids = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    auto* right = new QVBoxLayout;
    left->addWidget(new QLabel(QStringLiteral("Available Field Groups"), this));
    GroupGrid = grid(this, QStringLiteral("GroupName"));
    left->addWidget(GroupGrid);
    right->addWidget(new QLabel(QStringLiteral("Available Fields"), this));
    FieldGrid = grid(this, QStringLiteral("Field Name"));
    right->addWidget(FieldGrid);
    grids->addLayout(left);
    grids->addLayout(right);
    layout->addLayout(grids);
    GroupGrid->installEventFilter(this);
    FieldGrid->installEventFilter(this);

    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(HelpBtn, &QPushButton::clicked, this, ui::guard([this] {
        // The dialog's help context is the topic; the help viewer shows it on F1.
        QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
        QApplication::sendEvent(this, &f1);
    }));
    connect(GroupGrid, &QTableWidget::currentCellChanged, this, ui::guard([this](int row) { SelectGroup(row); }));
    // The chosen field is accepted through Timer1, about 500 ms after the double-click.
    connect(FieldGrid, &QTableWidget::cellDoubleClicked, this, ui::guard([this] {
        // The click's own handling ends first; the timer closes the dialog.
        QMetaObject::invokeMethod(this, ui::guard([this] { FieldGridDblClick(); }), Qt::QueuedConnection);
    }));
    Timer1.setInterval(500);
    connect(&Timer1, &QTimer::timeout, this, ui::guard(this, &TSelectFieldDlg::TimerTick));

    HelpTopic = GetHelpTopic("Report Merge Field QJV");
    const std::string folder = GetAliasPath("QJVCLAIMSDB");
    FieldTable.SetDatabaseName(folder);
    FieldTable.SetTableName("RPTFIELD.DB");
    FieldTable.SetReadOnly(true);
    // SelectGroup replaces this filter with a filter for one group each time a group row becomes
    // current.
    FieldTable.SetFilter("FieldKind < 10000");
    FieldTable.SetFiltered(true);
    OpenTableOrAbort(&FieldTable, 999);
    GroupTable.SetDatabaseName(folder);
    GroupTable.SetTableName("RFGROUPS.DB");
    GroupTable.SetReadOnly(true);
    GroupTable.SetFilter("InQJV = True");
    GroupTable.SetFiltered(true);
    OpenTableOrAbort(&GroupTable, 999);

    for (GroupTable.First(); !GroupTable.Eof(); GroupTable.Next()) {
        const int row = GroupGrid->rowCount();
        GroupGrid->insertRow(row);
        auto* item = new QTableWidgetItem(fieldText(GroupTable, "GroupName"));
        item->setData(Qt::UserRole, GroupTable.FieldByName("FJPGroup").AsInteger());
        GroupGrid->setItem(row, 0, item);
    }
    if (GroupGrid->rowCount() > 0)
        GroupGrid->setCurrentCell(0, 0);
}

TSelectFieldDlg::~TSelectFieldDlg()
{
    CloseTableGuarded(&FieldTable, 999);
    CloseTableGuarded(&GroupTable, 999);
}

// Clearing comes first, so a row outside the grid (for example -1 when no group is current) leaves
// the field grid empty. For group 3 the filter reads "(FJPGroup = 3) and ((InQJV = True) and
// (FieldKind <> 4) )", so rows of kind 4 are never offered.
void TSelectFieldDlg::SelectGroup(int Row)
{
    FieldGrid->setRowCount(0);
    if (Row < 0 || Row >= GroupGrid->rowCount())
        return;
    const int group = GroupGrid->item(Row, 0)->data(Qt::UserRole).toInt();
    FieldTable.SetFilter("(FJPGroup = " + std::to_string(group) + ") and ((InQJV = True) and (FieldKind <> 4) )");
    FieldTable.SetFiltered(true);
    for (FieldTable.First(); !FieldTable.Eof(); FieldTable.Next()) {
        const int row = FieldGrid->rowCount();
        FieldGrid->insertRow(row);
        auto* item = new QTableWidgetItem(fieldText(FieldTable, "FieldName"));
        item->setData(Qt::UserRole, FieldTable.FieldByName("UniqueIndex").AsInteger());
        item->setData(Qt::UserRole + 1, fieldText(FieldTable, "FieldCode"));
        FieldGrid->setItem(row, 0, item);
    }
    if (FieldGrid->rowCount() > 0)
        FieldGrid->setCurrentCell(0, 0);
}

// Returns false and leaves the outputs untouched when the field grid has no current row.
// UniqueIndex is narrowed from the stored int to int16.
bool TSelectFieldDlg::CurrentField(std::int16_t& UniqueIndex, std::string& FieldCode, std::string& FieldName)
{
    const QTableWidgetItem* item = FieldGrid->item(FieldGrid->currentRow(), 0);
    if (!item)
        return false;
    UniqueIndex = static_cast<std::int16_t>(item->data(Qt::UserRole).toInt());
    FieldCode = text::fromQString(item->data(Qt::UserRole + 1).toString());
    FieldName = text::fromQString(item->text());
    return true;
}

// Centres the dialog on its screen's available area each time it is shown, then disables the close
// button.
void TSelectFieldDlg::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (const QScreen* screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
    DisableCloseButton(this);
}

// The event is always passed on to QDialog, so focus handling in the grids is unchanged.
bool TSelectFieldDlg::eventFilter(QObject* watched, QEvent* e)
{
    // The row indicator of the grid with the focus is yellow.
    if ((e->type() == QEvent::FocusIn || e->type() == QEvent::FocusOut)
        && (watched == GroupGrid || watched == FieldGrid)) {
        auto* g = static_cast<QTableWidget*>(watched);
        g->verticalHeader()->setStyleSheet(e->type() == QEvent::FocusIn
                                               ? QStringLiteral("QHeaderView::section { background: yellow; }")
                                               : QStringLiteral("QHeaderView::section { background: black; }"));
    }
    return QDialog::eventFilter(watched, e);
}

void TSelectFieldDlg::FieldGridDblClick() { Timer1.start(); }

// Stopping the timer on its first tick makes it act once per double-click before the dialog
// accepts.
void TSelectFieldDlg::TimerTick()
{
    Timer1.stop();
    accept();
}

// The outputs are written only when the dialog is accepted and a field row is current.
bool SelectMergeField(std::int16_t& UniqueIndex, std::string& FieldCode, std::string& FieldName)
{
    bool accepted = false;
    {
        TSelectFieldDlg dlg(QApplication::activeWindow());
        if (dlg.exec() == QDialog::Accepted)
            accepted = dlg.CurrentField(UniqueIndex, FieldCode, FieldName);
    }
    QApplication::processEvents();
    return accepted;
}
