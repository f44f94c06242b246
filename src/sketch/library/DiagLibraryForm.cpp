/*
 * Runs the library dialog in one of three modes, picked by LoadMode, SaveMode or neither
 * (maintain) before it is shown. FormShow purges old rows and fillLists builds the entries:
 * m_entries mirrors the grid row for row, each category header followed by its templates;
 * m_categoryRows maps list rows to header rows; a template's Link is its header's row. Handlers
 * keep the list and grid selections in step under signal blockers. Save and Load end with
 * kResultYes and SelectedId, which SaveSketchToLibrary and LoadSketchFromLibrary then use to write
 * or read the template; dragging a template onto a category moves it.
 */
#include "sketch/library/DiagLibraryForm.h"

#include "platform/db/DbError.h"
#include "platform/db/ParadoxTable.h"
#include "platform/db/Table.h"
#include "platform/image/ImageLoader.h"
#include "platform/text/Cp1252.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guard.h"
#include "sketch/QKDraw.h"
#include "sketch/QKDrawTableSource.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

namespace sketch {

namespace {

// Results passed to done(); only kResultYes counts as a choice for the two library helpers.
constexpr int kResultYes = 6;
constexpr int kResultOk = 1;
constexpr int kResultCancel = 2;
// A drag carries the template id as decimal text under this type, and only the category list's
// viewport accepts it.
const char *const kTemplateMime = "application/x-claimprint-diaglib-template";

// The conversion goes through QString, so cp1252 letters beyond ASCII are upper-cased as well; the
// result is converted back to cp1252.
std::string upperCased(const std::string &cp1252)
{
    return text::fromQString(text::toQString(cp1252).toUpper());
}

// The object name lets Button() find the button later by name.
QPushButton *button(const char *caption, const char *name, QWidget *parent)
{
    auto *b = new QPushButton(QString::fromLatin1(caption), parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

// Category items: button face (highlight when selected), a black line under each.
class CategoryDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // save() and restore() keep the pen and font changes from reaching the next item painted.
    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const bool selected = option.state & QStyle::State_Selected;
        const QPalette &pal = option.palette;
        p->save();
        p->fillRect(option.rect, selected ? pal.highlight() : pal.button());
        p->setPen(selected ? pal.highlightedText().color() : pal.buttonText().color());
        p->setFont(option.font);
        p->drawText(option.rect.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, index.data().toString());
        p->setPen(Qt::black);
        p->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
        p->restore();
    }
};

// Grid rows: a category header centred on button face, a template 2 pixels from the left on
// the window colour; highlight colours when selected.
class GridDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Item data flag set by fillLists; true marks a category header row.
    static constexpr int kCategoryRole = Qt::UserRole + 1;
    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const bool selected = option.state & QStyle::State_Selected;
        const bool category = index.data(kCategoryRole).toBool();
        const QPalette &pal = option.palette;
        p->save();
        p->fillRect(option.rect, selected ? pal.highlight() : category ? pal.button() : pal.base());
        p->setPen(selected ? pal.highlightedText().color() : category ? pal.buttonText().color() : pal.text().color());
        if (category)
            p->drawText(option.rect, Qt::AlignCenter | Qt::TextWordWrap, index.data().toString());
        else
            p->drawText(option.rect.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, index.data().toString());
        p->restore();
    }
};

// Empty until SetDiagLibraryRunner sets it. When set, it replaces ShowModal, so FormShow runs only
// if the runner calls it, and its return value is taken as the dialog result.
TDiagLibraryRunner &runner()
{
    static TDiagLibraryRunner r;
    return r;
}

int runForm(TDiagLibraryForm &form)
{
    return runner() ? runner()(form) : form.ShowModal();
}

}  // namespace

TDiagLibraryForm::TDiagLibraryForm(QWidget *parent, std::string databaseName)
    : QDialog(parent), m_databaseName(std::move(databaseName)),
      m_library(db::databaseResolver(m_databaseName))
{
    setObjectName(QStringLiteral("DiagLibraryForm"));
    setWindowTitle(QStringLiteral("Import / Export Diagram Library"));
    setModal(true);

    auto *main = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    main->addLayout(top, 1);

    // Lists: categories at the left, templates and the mode's panel beside them.
    pnlLists = new QWidget(this);
    auto *lists = new QHBoxLayout(pnlLists);
    lists->setContentsMargins(0, 0, 0, 0);
    auto *catColumn = new QVBoxLayout;
    lbCatBox = new QListWidget(pnlLists);
    lbCatBox->setObjectName(QStringLiteral("lbCatBox"));
    lbCatBox->setItemDelegate(new CategoryDelegate(lbCatBox));
    lbCatBox->setFixedWidth(200);
    lbCatBox->setAcceptDrops(true);
    // Drag events arrive at the viewport, which eventFilter watches; the widget flag alone is not
    // where they are handled.
    lbCatBox->viewport()->setAcceptDrops(true);
    lbCatBox->viewport()->installEventFilter(this);
    catColumn->addWidget(lbCatBox, 1);
    auto *catButtons = new QHBoxLayout;
    btnCategoriesAdd = button("Add", "btnCategoriesAdd", pnlLists);
    btnCategoriesRename = button("Rename", "btnCategoriesRename", pnlLists);
    btnCategoriesDelete = button("Delete", "btnCategoriesDelete", pnlLists);
    // Rename and Delete stay disabled until updateCategoryButtons sees a selected user category.
    btnCategoriesRename->setEnabled(false);
    btnCategoriesDelete->setEnabled(false);
    for (QPushButton *b : {btnCategoriesAdd, btnCategoriesRename, btnCategoriesDelete})
        catButtons->addWidget(b);
    catColumn->addLayout(catButtons);
    lists->addLayout(catColumn, 0);

    auto *diagColumn = new QVBoxLayout;
    lblHintCreate = new QLabel(QStringLiteral("Create Categories to Organize Your Drawings and Diagrams..."), pnlLists);
    lblHintCreate->setObjectName(QStringLiteral("lblHintCreate"));
    lblHintPick = new QLabel(QStringLiteral("Pick a category to save your drawing / diagram to..."), pnlLists);
    lblHintPick->setObjectName(QStringLiteral("lblHintPick"));
    for (QLabel *l : {lblHintCreate, lblHintPick})
        l->setWordWrap(true);
    diagColumn->addWidget(lblHintCreate);
    diagColumn->addWidget(lblHintPick);
    sgDiagrams = new QTableWidget(0, 1, pnlLists);
    sgDiagrams->setObjectName(QStringLiteral("sgDiagrams"));
    sgDiagrams->horizontalHeader()->hide();
    sgDiagrams->verticalHeader()->hide();
    sgDiagrams->horizontalHeader()->setStretchLastSection(true);
    sgDiagrams->setSelectionBehavior(QAbstractItemView::SelectRows);
    sgDiagrams->setSelectionMode(QAbstractItemView::SingleSelection);
    sgDiagrams->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sgDiagrams->setItemDelegate(new GridDelegate(sgDiagrams));
    sgDiagrams->viewport()->installEventFilter(this);
    diagColumn->addWidget(sgDiagrams, 1);

    pnlSave = new QWidget(pnlLists);
    pnlSave->setObjectName(QStringLiteral("pnlSave"));
    auto *save = new QHBoxLayout(pnlSave);
    save->addWidget(new QLabel(QStringLiteral("Name:"), pnlSave));
    edtName = new QLineEdit(pnlSave);
    edtName->setObjectName(QStringLiteral("edtName"));
    save->addWidget(edtName, 1);
    btnDiagItemsSave = button("Save", "btnDiagItemsSave", pnlSave);
    save->addWidget(btnDiagItemsSave);

    pnlLoad = new QWidget(pnlLists);
    pnlLoad->setObjectName(QStringLiteral("pnlLoad"));
    auto *load = new QHBoxLayout(pnlLoad);
    btnLoadRename = button("Rename", "btnLoadRename", pnlLoad);
    btnLoadDelete = button("Delete", "btnLoadDelete", pnlLoad);
    btnDiagItemsLoad = button("Load", "btnDiagItemsLoad", pnlLoad);
    btnView = button("View", "btnView", pnlLoad);
    // View stays hidden, but setTemplateButtons still enables and disables it along with Load.
    btnView->setVisible(false);
    for (QPushButton *b : {btnLoadRename, btnLoadDelete, btnDiagItemsLoad, btnView})
        load->addWidget(b);

    pnlMaintain = new QWidget(pnlLists);
    pnlMaintain->setObjectName(QStringLiteral("pnlMaintain"));
    auto *maintain = new QHBoxLayout(pnlMaintain);
    btnMaintainRename = button("Rename", "btnMaintainRename", pnlMaintain);
    btnMaintainDelete = button("Delete", "btnMaintainDelete", pnlMaintain);
    maintain->addWidget(btnMaintainRename);
    maintain->addWidget(btnMaintainDelete);
    for (QWidget *w : {pnlSave, pnlLoad, pnlMaintain})
        diagColumn->addWidget(w);
    lists->addLayout(diagColumn, 1);
    top->addWidget(pnlLists, 3);

    // The read-only sketch view that "View" shows in place of the lists.
    pnlView = new QWidget(this);
    pnlView->setObjectName(QStringLiteral("pnlView"));
    auto *view = new QVBoxLayout(pnlView);
    qkView = new TQKDraw(pnlView);
    qkView->setObjectName(QStringLiteral("qkView"));
    qkView->SetReadOnly(true);
    view->addWidget(qkView, 1);
    Button1 = button("Close", "Button1", pnlView);
    view->addWidget(Button1);
    // btnViewClick swaps this panel in for the lists, and Button1Click swaps it back.
    pnlView->setVisible(false);
    top->addWidget(pnlView, 3);

    imgPreview = new QLabel(this);
    imgPreview->setObjectName(QStringLiteral("imgPreview"));
    imgPreview->setAlignment(Qt::AlignCenter);
    imgPreview->setMinimumSize(200, 200);
    imgPreview->setAutoFillBackground(true);
    QPalette white = imgPreview->palette();
    white.setColor(QPalette::Window, Qt::white);
    imgPreview->setPalette(white);
    top->addWidget(imgPreview, 1);

    auto *bottom = new QHBoxLayout;
    bottom->addStretch(1);
    btnOK = button("OK", "btnOK", this);
    btnCancel = button("Cancel", "btnCancel", this);
    btnHelp = button("Help", "btnHelp", this);
    for (QPushButton *b : {btnOK, btnCancel, btnHelp})
        bottom->addWidget(b);
    main->addLayout(bottom);

    auto on = [this](QPushButton *b, void (TDiagLibraryForm::*handler)()) {
        connect(b, &QPushButton::clicked, this, ui::guard(this, handler));
    };
    on(btnCategoriesAdd, &TDiagLibraryForm::btnCategoriesAddClick);
    on(btnCategoriesRename, &TDiagLibraryForm::btnCategoriesRenameClick);
    on(btnCategoriesDelete, &TDiagLibraryForm::btnCategoriesDeleteClick);
    // Load-mode and maintain-mode panels share one Rename handler and one Delete handler.
    on(btnLoadRename, &TDiagLibraryForm::btnDiagItemsEditClick);
    on(btnMaintainRename, &TDiagLibraryForm::btnDiagItemsEditClick);
    on(btnLoadDelete, &TDiagLibraryForm::btnDiagItemsDeleteClick);
    on(btnMaintainDelete, &TDiagLibraryForm::btnDiagItemsDeleteClick);
    on(btnDiagItemsSave, &TDiagLibraryForm::btnDiagItemsSaveClick);
    on(btnDiagItemsLoad, &TDiagLibraryForm::btnDiagItemsLoadClick);
    on(btnView, &TDiagLibraryForm::btnViewClick);
    on(Button1, &TDiagLibraryForm::Button1Click);
    // OK and Cancel give results other than kResultYes, so the library helpers treat both as no
    // choice.
    connect(btnOK, &QPushButton::clicked, this, ui::guard([this] { done(kResultOk); }));
    connect(btnCancel, &QPushButton::clicked, this, ui::guard([this] { done(kResultCancel); }));
    // A click or a key that moves the selection, as the list's click event is raised for both.
    connect(lbCatBox, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0)
            ui::guarded([this] { lbCatBoxClick(); });
    });
    connect(lbCatBox, &QListWidget::itemDoubleClicked, this, [this] { ui::guarded([this] { lbCatBoxDblClick(); }); });
    connect(sgDiagrams, &QTableWidget::cellClicked, this, [this] { ui::guarded([this] { sgDiagramsClick(); }); });
    // Updates the buttons and preview for the new row first, then moves the category list to match
    // when the row holds an entry.
    connect(sgDiagrams, &QTableWidget::currentCellChanged, this, [this](int row) {
        ui::guarded([this, row] {
            sgDiagramsSelectCell(row);
            if (EntryOfRow(row))
                sgDiagramsClick();
        });
    });
    resize(760, 460);
}

TDiagLibraryForm::~TDiagLibraryForm() = default;

QPushButton *TDiagLibraryForm::Button(const char *objectName) const
{
    return findChild<QPushButton *>(QString::fromLatin1(objectName));
}

// Out-of-range rows, including -1 when nothing is current, give nullptr instead of throwing.
const TIDObject *TDiagLibraryForm::EntryOfRow(int gridRow) const
{
    if (gridRow < 0 || gridRow >= int(m_entries.size()))
        return nullptr;
    return m_entries[std::size_t(gridRow)].get();
}

// FormShow must run before exec so the mode, title and lists are set when the dialog appears.
int TDiagLibraryForm::ShowModal()
{
    FormShow();
    return exec();
}

void TDiagLibraryForm::FormShow()
{
    // Purging before the lists are read keeps purged rows out of view. A failure here leaves
    // ShowModal before the dialog is shown.
    m_library.Purge();
    pnlSave->setVisible(false);
    pnlLoad->setVisible(false);
    pnlMaintain->setVisible(false);
    // LoadMode wins when both flags are set.
    if (LoadMode) {
        setWindowTitle(QStringLiteral("Load Diagram from Library"));
    } else if (SaveMode) {
        setWindowTitle(QStringLiteral("Save Diagram to Library"));
        edtName->setText(text::toQString(DiagramName));
    } else {
        setWindowTitle(QStringLiteral("Maintain Diagram Library"));
    }
    fillLists();
    // With no categories selectCategory does nothing, and updateCategoryButtons just disables
    // Rename and Delete.
    selectCategory(0);
    updateCategoryButtons();
    // The name field gets focus only when there is a category to save into.
    if (SaveMode && lbCatBox->count() > 0) {
        edtName->setFocus();
        edtName->selectAll();
    }
    imgPreview->setVisible(!SaveMode);
}

// Signals are blocked so clearing and refilling do not fire the click handlers on half-built
// entries. Example: category A with t1 and t2, and B with none, give grid rows 0 A, 1 t1, 2 t2, 3
// B, m_categoryRows {0, 3}, Link 0 for A, t1 and t2, and Link 3 for B.
void TDiagLibraryForm::fillLists()
{
    const QSignalBlocker quietGrid(sgDiagrams);
    const QSignalBlocker quietList(lbCatBox);
    lbCatBox->clear();
    m_categoryRows.clear();
    m_entries.clear();
    sgDiagrams->clearContents();
    sgDiagrams->setRowCount(0);

    const std::vector<TDiagLibCategory> categories = m_library.Categories(CurrentUserLevel, CurrentUserId);
    // Only the current mode's panel is shown, and only when at least one category exists.
    QWidget *panel = LoadMode ? pnlLoad : SaveMode ? pnlSave : pnlMaintain;
    const bool any = !categories.empty();
    lblHintCreate->setVisible(!any);
    lblHintPick->setVisible(any);
    panel->setVisible(any);
    // Save mode picks just a category, so the grid is hidden there.
    sgDiagrams->setVisible(any && !SaveMode);

    auto addRow = [this](std::unique_ptr<TIDObject> entry) {
        const int row = sgDiagrams->rowCount();
        sgDiagrams->insertRow(row);
        auto *item = new QTableWidgetItem(text::toQString(entry->Name));
        item->setData(GridDelegate::kCategoryRole, entry->IsCategory);
        sgDiagrams->setItem(row, 0, item);
        m_entries.push_back(std::move(entry));
        return row;
    };
    for (const TDiagLibCategory &c : categories) {
        auto entry = std::make_unique<TIDObject>();
        entry->Id = c.Id;
        entry->IsCategory = true;
        entry->Name = upperCased(c.Name);
        entry->IsSystem = c.IsSystem;
        // The row count before addRow is the header's own row, so a category's Link is its own
        // grid row.
        entry->Link = sgDiagrams->rowCount();
        const int categoryRow = addRow(std::move(entry));
        // The list shows the same upper-cased name as the grid header.
        lbCatBox->addItem(text::toQString(m_entries[std::size_t(categoryRow)]->Name));
        m_categoryRows.push_back(categoryRow);
        for (const TDiagLibTemplate &t : m_library.Templates(c.Id)) {
            auto item = std::make_unique<TIDObject>();
            item->Id = t.Id;
            item->Name = t.Name;
            item->IsSystem = t.IsSystem;
            item->Link = categoryRow;
            addRow(std::move(item));
        }
    }
}

// Throws when no list row is current or the row has no entry in m_categoryRows.
const TIDObject &TDiagLibraryForm::selectedCategory() const
{
    const int row = lbCatBox->currentRow();
    if (row < 0 || row >= int(m_categoryRows.size()))
        throw db::EDatabaseError("An error occurred while Loading the Category Object");
    return *m_entries[std::size_t(m_categoryRows[std::size_t(row)])];
}

const TIDObject &TDiagLibraryForm::selectedGridEntry() const
{
    const TIDObject *entry = EntryOfRow(sgDiagrams->currentRow());
    if (!entry)
        throw db::EDatabaseError("An error occurred while Loading the Item Object");
    return *entry;
}

// A system category keeps Rename and Delete disabled. Delete is enabled only when the header is
// last or is followed by another header, that is, when the category has no templates. Example: A's
// next row holds t1, so Delete is disabled; B's next row 4 is past the 4 entries, so Delete is
// enabled.
void TDiagLibraryForm::updateCategoryButtons()
{
    if (lbCatBox->count() == 0) {
        btnCategoriesRename->setEnabled(false);
        btnCategoriesDelete->setEnabled(false);
        return;
    }
    const TIDObject &category = selectedCategory();
    if (category.IsSystem) {
        btnCategoriesRename->setEnabled(false);
        btnCategoriesDelete->setEnabled(false);
        return;
    }
    btnCategoriesRename->setEnabled(true);
    const int next = category.Link + 1;
    btnCategoriesDelete->setEnabled(next >= int(m_entries.size()) || m_entries[std::size_t(next)]->IsCategory);
}

// The row is set with signals blocked so currentRowChanged does not run lbCatBoxClick a second
// time; it is then called once directly.
void TDiagLibraryForm::selectCategory(int listRow)
{
    if (listRow < 0 || listRow >= lbCatBox->count())
        return;
    {
        const QSignalBlocker quiet(lbCatBox);
        lbCatBox->setCurrentRow(listRow);
    }
    lbCatBoxClick();
}

// The Load-panel and maintain-panel buttons are set together; only the visible panel's buttons
// matter.
void TDiagLibraryForm::setTemplateButtons(bool renameDelete, bool loadView)
{
    for (QPushButton *b : {btnLoadRename, btnLoadDelete, btnMaintainRename, btnMaintainDelete})
        b->setEnabled(renameDelete);
    btnDiagItemsLoad->setEnabled(loadView);
    btnView->setEnabled(loadView);
}

void TDiagLibraryForm::lbCatBoxClick()
{
    const TIDObject &category = selectedCategory();
    const int header = category.Link;
    // The category has templates when the row after its header exists and is not another header.
    const bool hasTemplates = header + 1 < int(m_entries.size()) && !m_entries[std::size_t(header + 1)]->IsCategory;
    sgDiagrams->scrollToItem(sgDiagrams->item(header, 0), QAbstractItemView::PositionAtTop);
    {
        const QSignalBlocker quiet(sgDiagrams);
        // Selecting the first template, or else the header, with grid signals blocked keeps
        // currentCellChanged from moving the list back; buttons and preview are then updated by
        // hand.
        sgDiagrams->setCurrentCell(hasTemplates ? header + 1 : header, 0);
    }
    sgDiagramsSelectCell(sgDiagrams->currentRow());
    updateCategoryButtons();
}

void TDiagLibraryForm::lbCatBoxDblClick()
{
    btnCategoriesRenameClick();
}

void TDiagLibraryForm::sgDiagramsClick()
{
    const TIDObject &entry = selectedGridEntry();
    // A header row is its own category row; a template row uses its Link.
    const int header = entry.IsCategory ? sgDiagrams->currentRow() : entry.Link;
    for (std::size_t i = 0; i < m_categoryRows.size(); ++i)
        if (m_categoryRows[i] == header) {
            // List signals are blocked so that matching the list does not rerun lbCatBoxClick and
            // reset the grid selection.
            const QSignalBlocker quiet(lbCatBox);
            lbCatBox->setCurrentRow(int(i));
        }
    updateCategoryButtons();
}

void TDiagLibraryForm::sgDiagramsSelectCell(int row)
{
    const TIDObject *entry = EntryOfRow(row);
    if (!entry) {
        setTemplateButtons(false, false);
        return;
    }
    if (entry->IsCategory) {
        setTemplateButtons(false, false);
        imgPreview->setVisible(false);
        return;
    }
    // Rename and Delete need a user template; Load and View accept system templates too.
    setTemplateButtons(!entry->IsSystem, true);
    showPreview(entry->Id);
}

void TDiagLibraryForm::showPreview(int templateId)
{
    const std::optional<QByteArray> picture = m_library.PreviewImage(templateId);
    // A template that is no longer there leaves the current preview as it was.
    if (!picture)
        return;
    QImage image;
    if (!picture->isEmpty()) {
        try {
            image = image::load(*picture);
        } catch (const std::exception &) {
            // Empty or undecodable bytes both end in a null image, which hides the preview.
            image = QImage();   // a damaged picture shows as none
        }
    }
    if (image.isNull()) {
        imgPreview->clear();
        imgPreview->setVisible(false);
        return;
    }
    // Scales to the label's current size, but not below its 200 by 200 minimum, keeping the aspect
    // ratio: an 800 by 400 picture in 200 by 200 becomes 200 by 100.
    const QSize box = imgPreview->size().expandedTo(imgPreview->minimumSize());
    imgPreview->setPixmap(QPixmap::fromImage(image.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    // The preview stays hidden in save mode even when a picture exists.
    imgPreview->setVisible(!SaveMode);
}

// Only user templates can be dragged; headers and system templates cannot.
bool TDiagLibraryForm::sgDiagramsCanDrag() const
{
    const TIDObject *entry = EntryOfRow(sgDiagrams->currentRow());
    return entry && !entry->IsCategory && !entry->IsSystem;
}

bool TDiagLibraryForm::lbCatBoxDragOver(int row) const
{
    // Dropping onto the category that is already current is refused, since it would move nothing.
    return row >= 0 && row < lbCatBox->count() && row != lbCatBox->currentRow() && sgDiagramsCanDrag();
}

void TDiagLibraryForm::lbCatBoxDragDrop(int row)
{
    // Rechecks the drop, since the selection may have changed after the last drag-over.
    if (!lbCatBoxDragOver(row))
        return;
    const TIDObject &target = *m_entries[std::size_t(m_categoryRows[std::size_t(row)])];
    const TIDObject &dragged = selectedGridEntry();
    // The list row is kept so the same position can be selected after the refill, clamped to the
    // last row when the list has shrunk.
    const int current = lbCatBox->currentRow();
    m_library.MoveTemplate(dragged.Id, target.Id);
    fillLists();
    selectCategory(std::min(current, lbCatBox->count() - 1));
}

// Falls back to list row 0 when no category has that id.
void TDiagLibraryForm::refillAndSelectCategory(int id)
{
    fillLists();
    int row = 0;
    for (std::size_t i = 0; i < m_categoryRows.size(); ++i)
        if (m_entries[std::size_t(m_categoryRows[i])]->Id == id)
            row = int(i);
    selectCategory(row);
    updateCategoryButtons();
}

void TDiagLibraryForm::btnCategoriesAddClick()
{
    std::string name;
    if (!ui::inputQuery("Add New Category", "Enter a Name for a New Category", name))
        return;
    // After adding, the first category is selected, not the new one.
    m_library.AddCategory(name, CurrentUserId);
    fillLists();
    selectCategory(0);
    updateCategoryButtons();
}

void TDiagLibraryForm::btnCategoriesRenameClick()
{
    const TIDObject &category = selectedCategory();
    // Double-clicking the list also reaches this handler, which is why the disabled button alone
    // does not cover system categories.
    if (category.IsSystem)
        return;   // a system category keeps its name
    // The id is copied because the refill clears m_entries, which leaves the `category` reference
    // pointing to a freed entry.
    const int id = category.Id;
    std::string name;
    if (!ui::inputQuery("Rename Category", "Enter a New Name for the Category", name))
        return;
    m_library.RenameCategory(id, name);
    refillAndSelectCategory(id);
}

void TDiagLibraryForm::btnCategoriesDeleteClick()
{
    const TIDObject &category = selectedCategory();
    if (category.IsSystem) {
        ui::showError("You cannot delete a SYSTEM category.");
        return;
    }
    // The prompt shows the upper-cased name held in the entry.
    if (!ui::confirm("Delete Category:" + category.Name + "?"))
        return;
    // Uses the entry's id before fillLists frees that entry.
    m_library.DeleteCategory(category.Id);
    fillLists();
    selectCategory(0);
    updateCategoryButtons();
}

void TDiagLibraryForm::btnDiagItemsEditClick()
{
    const TIDObject &entry = selectedGridEntry();
    if (entry.IsCategory || entry.IsSystem)
        return;
    const int id = entry.Id;
    // The owning category's id is read through Link now, while the entry still exists.
    const int category = m_entries[std::size_t(entry.Link)]->Id;
    std::string name;
    if (!ui::inputQuery("Rename Diagram", "Enter a new name for the Diagram", name))
        return;
    m_library.RenameTemplate(id, name);
    refillAndSelectCategory(category);
}

void TDiagLibraryForm::btnDiagItemsDeleteClick()
{
    const TIDObject &entry = selectedGridEntry();
    if (entry.IsCategory || entry.IsSystem)
        return;
    if (!ui::confirm("Delete Diagram:" + entry.Name + "?"))
        return;
    // Read before the refill, which frees `entry`.
    const int category = m_entries[std::size_t(entry.Link)]->Id;
    m_library.DeleteTemplate(entry.Id);
    refillAndSelectCategory(category);
    // Leaves the template buttons disabled after the refill's own selection, until the next
    // selection.
    setTemplateButtons(false, false);
}

void TDiagLibraryForm::btnDiagItemsSaveClick()
{
    // Throws when no category is selected, and the dialog stays open. The name is taken as typed,
    // even when it is empty.
    SelectedId = selectedCategory().Id;
    DiagramName = text::fromQString(edtName->text());
    done(kResultYes);
}

void TDiagLibraryForm::btnDiagItemsLoadClick()
{
    const TIDObject &entry = selectedGridEntry();
    // A header row reaches here because Load is a panel button; only templates set SelectedId.
    if (entry.IsCategory) {
        ui::showError("Cannot load a category into current diagram.  Please select a \r\n"
                      "diagram template to load into current diagram.");
        return;
    }
    SelectedId = entry.Id;
    done(kResultYes);
}

void TDiagLibraryForm::btnViewClick()
{
    // Panels are swapped before the lookup, so on a header row the empty view stays until Close.
    pnlLists->setVisible(false);
    pnlView->setVisible(true);
    const TIDObject &entry = selectedGridEntry();
    if (entry.IsCategory)
        return;
    auto table = std::make_unique<db::TTable>();
    table->SetDatabaseName(m_databaseName);
    table->SetTableName("DiagLib.db");
    table->SetReadOnly(true);
    table->Open();
    // On failure the exception is raised before the table is kept, so the local unique_ptr frees
    // it.
    if (!table->Locate("Unique", {db::Variant(entry.Id)}))
        throw db::EDatabaseError("An error occurred while Locating Template");
    // The source refers to *table, and moving the unique_ptr afterwards keeps that object at the
    // same address, so the reference stays valid while m_viewTable holds it.
    m_viewSource = std::make_unique<TTableBlobSource>(*table);
    m_viewTable = std::move(table);
    qkView->SetViewOnly(true);
    qkView->SetDataSource(m_viewSource.get());
    qkView->SetDataField("DiagramBlob");
}

void TDiagLibraryForm::Button1Click()
{
    pnlView->setVisible(false);
    pnlLists->setVisible(true);
    // The view is detached before its source is destroyed, and the source is dropped before its
    // table closes.
    qkView->SetDataSource(nullptr);
    m_viewSource.reset();
    if (m_viewTable)
        m_viewTable->Close();
    m_viewTable.reset();
}

// Closes an open view and then empties the lists with signals blocked, so no handler runs on
// entries being freed.
void TDiagLibraryForm::FormClose()
{
    if (m_viewTable)
        Button1Click();
    const QSignalBlocker quietGrid(sgDiagrams);
    const QSignalBlocker quietList(lbCatBox);
    lbCatBox->clear();
    m_categoryRows.clear();
    m_entries.clear();
    sgDiagrams->clearContents();
    sgDiagrams->setRowCount(0);
}

// Every way out through OK, Cancel, Save and Load passes through here, so FormClose always runs
// first.
void TDiagLibraryForm::done(int result)
{
    // A failure is shown; the dialog closes all the same.
    ui::guarded([this] { FormClose(); });
    QDialog::done(result);
}

// exec blocks until the drag ends; a drop on the category list runs MoveTemplate and the refill
// before it returns.
void TDiagLibraryForm::startDrag()
{
    auto *drag = new QDrag(sgDiagrams);
    auto *mime = new QMimeData;
    mime->setData(QString::fromLatin1(kTemplateMime), QByteArray::number(selectedGridEntry().Id));
    drag->setMimeData(mime);
    drag->exec(Qt::MoveAction);
}

bool TDiagLibraryForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == sgDiagrams->viewport()) {
        if (event->type() == QEvent::MouseButtonPress) {
            auto *mouse = static_cast<QMouseEvent *>(event);
            // Only a left press arms a drag; the press point is kept to measure the distance
            // moved.
            m_dragArmed = mouse->button() == Qt::LeftButton;
            m_dragStart = mouse->position().toPoint();
        } else if (event->type() == QEvent::MouseButtonRelease) {
            m_dragArmed = false;
        } else if (event->type() == QEvent::MouseMove && m_dragArmed) {
            auto *mouse = static_cast<QMouseEvent *>(event);
            // A drag starts when the left button is still down, the mouse has moved at least the
            // platform drag distance, the press began on the current row and that row may be
            // dragged. Returning true keeps the grid from also treating the move as a selection
            // drag.
            if ((mouse->buttons() & Qt::LeftButton)
                && (mouse->position().toPoint() - m_dragStart).manhattanLength() >= QApplication::startDragDistance()
                && sgDiagrams->rowAt(m_dragStart.y()) == sgDiagrams->currentRow() && sgDiagramsCanDrag()) {
                m_dragArmed = false;
                ui::guarded([this] { startDrag(); });
                return true;
            }
        }
    } else if (watched == lbCatBox->viewport()) {
        if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
            auto *drag = static_cast<QDragMoveEvent *>(event);
            const QListWidgetItem *item = lbCatBox->itemAt(drag->position().toPoint());
            bool accept = false;
            // accept stays false if the check throws, so the drag is ignored.
            ui::guarded([&] {
                accept = drag->mimeData()->hasFormat(QString::fromLatin1(kTemplateMime)) && item
                         && lbCatBoxDragOver(lbCatBox->row(item));
            });
            if (accept)
                drag->acceptProposedAction();
            else
                drag->ignore();
            // Returning true in both cases keeps the list's own drag handling out.
            return true;
        }
        if (event->type() == QEvent::Drop) {
            auto *drop = static_cast<QDropEvent *>(event);
            const QListWidgetItem *item = lbCatBox->itemAt(drop->position().toPoint());
            if (item && drop->mimeData()->hasFormat(QString::fromLatin1(kTemplateMime))) {
                const int row = lbCatBox->row(item);
                // The event is accepted once the drop is handed on; lbCatBoxDragDrop still
                // rechecks the target.
                ui::guarded([this, row] { lbCatBoxDragDrop(row); });
                drop->acceptProposedAction();
            }
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Returns the previous runner, so a caller can put it back.
TDiagLibraryRunner SetDiagLibraryRunner(TDiagLibraryRunner r)
{
    std::swap(runner(), r);
    return r;
}

bool SaveSketchToLibrary(QWidget *parent, const std::string &proposedName, const TDiagLibSketch &sketch,
                         const std::string &databaseName)
{
    TDiagLibraryForm form(parent, databaseName);
    form.SaveMode = true;
    form.DiagramName = proposedName;
    // A SelectedId of 0 counts as no category chosen, the same as a result other than kResultYes.
    if (runForm(form) != kResultYes || form.SelectedId == 0)
        return false;
    // Writes through a fresh library on the same database, under the name as edited in the dialog.
    TDiagLibrary(db::databaseResolver(databaseName)).SaveTemplate(form.SelectedId, form.DiagramName, sketch);
    return true;
}

std::optional<TDiagLibSketch> LoadSketchFromLibrary(QWidget *parent, const std::string &databaseName)
{
    TDiagLibraryForm form(parent, databaseName);
    form.LoadMode = true;
    if (runForm(form) != kResultYes || form.SelectedId == 0)
        return std::nullopt;
    // Still empty when the chosen template has gone since the dialog read it.
    return TDiagLibrary(db::databaseResolver(databaseName)).LoadTemplate(form.SelectedId);
}

}  // namespace sketch
