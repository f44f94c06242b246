/*
 * Builds the global print screen: two source trees list the open claim's printable items, and a
 * third tree holds the ordered print list, whose nodes each own a print form. The current list
 * item's form is hosted in an options panel, and runs a report that walks the list. FormShow scans
 * the enclosure tree and the claim folder's tables to decide which items are offered. A print run
 * goes beginRun, then RunReport, whose page events switch CurrentForm from item to item, then
 * endRun (abandonRun on failure). The upload and WQPN roads push the same run to a PDF file. Busy
 * tells TV_DestChange to ignore selection changes while nodes are freed or moved.
 */
#include "driver/GPrint.h"

#include "datastore/ClaimGlobals.h"
#include "datastore/ClaimLogo.h"
#include "datastore/Misc_Funcs.h"
#include "datastore/Qjvdata.h"
#include "datastore/TableGuards.h"
#include "datastore/UserPrefs.h"
#include "driver/EnclosureTree.h"
#include "driver/FloodAudit.h"
#include "driver/MTSetupForm.h"
#include "driver/PrintFormFactory.h"
#include "driver/PrintTemplates.h"
#include "driver/UploadRoads.h"
#include "driver/csFormPanel.h"
#include "platform/db/Session.h"
#include "platform/db/Table.h"
#include "platform/fs/AtomicFile.h"
#include "platform/fs/NoCase.h"
#include "platform/fs/ProgramFolder.h"
#include "platform/image/ImageLoader.h"
#include "platform/ini/IniFiles.h"
#include "platform/plugin/Library.h"
#include "platform/text/Ascii.h"
#include "platform/text/Cp1252.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guard.h"
#include "printbase/Common.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFile>
#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QKeyEvent>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>

#include <algorithm>
#include <exception>
#include <filesystem>

// Set after a logo is saved and loaded and cleared when it is deleted; FormShow enables the
// delete-logo button from it.
bool ClaimLogoPresent = false;

namespace {

// Message identifier handed to the table open and close guards of every table this file opens.
constexpr int kIdent = kMsgGeneralDatabaseException;
// A logo passes when both sides are at most this: 300 x 300 is accepted, 301 x 10 is refused.
constexpr int kMaxLogoSide = 300;

const char* const kNothingToPrint = "Nothing to print";
const char* const kSelectItem = "Please select an item to print";
const char* const kLogoTooLarge =
    "The image you selected is to large, the image size \r\nmust be less than 300 x 300 pixels."
    "\r\n\r\nPlease edit your logo to fit in these dimensions.";
const char* const kDeleteLogo = "Are you sure you want to delete the logo\r\nassociated with this claim file?";

// Node kinds of the screen's trees.
constexpr int kSourceNodeType = QTreeWidgetItem::UserType + 1;
// The node type is what SourceIdentOf and PrintFormOf check before their static_cast, so a node of
// any other kind yields null instead of a bad cast.
constexpr int kPrintNodeType = QTreeWidgetItem::UserType + 2;

// An available item (or a group, which carries no ident).
class SourceNode : public QTreeWidgetItem {
public:
    // Ident is null for a group node; only leaf nodes carry a kind and id.
    SourceNode(const std::string& Caption, std::unique_ptr<TSourceIdent> Ident)
        : QTreeWidgetItem(QStringList{text::toQString(Caption)}, kSourceNodeType), ident(std::move(Ident))
    {
    }
    // Owned by the node, so clearing or deleting the tree item frees it too.
    std::unique_ptr<TSourceIdent> ident;
};

// A print-list item: owns its print form.
class PrintNode : public QTreeWidgetItem {
public:
    // The node takes ownership of Form; deleting the node destroys the form, so the options panel
    // must stop showing it first.
    PrintNode(const QString& Caption, std::unique_ptr<TForm_QUEPrint> Form)
        : QTreeWidgetItem(QStringList{Caption}, kPrintNodeType), form(std::move(Form))
    {
    }
    // Destroyed with the node; removePrintNode, ClearPrintList, FormClose and the destructor all
    // unhost it from OptionFP before the node goes.
    std::unique_ptr<TForm_QUEPrint> form;
};

using ui::guarded;

// Yields 0 when no current-user hook is installed.
int currentUserId()
{
    const auto& hook = common::claimAccess().currentUserId;
    return hook ? hook() : 0;
}

// The extension of a file name from its last ".", or empty.
std::string extensionOf(const std::string& Name)
{
    const auto dot = Name.find_last_of('.');
    const auto slash = Name.find_last_of("\\/:");
    // A separator after the last dot means the dot belongs to a folder name: "a.b\\c" gives empty,
    // "Doc.pdf" gives ".pdf", and the dot stays in the result.
    if (dot == std::string::npos || (slash != std::string::npos && slash > dot))
        return {};
    return Name.substr(dot);
}

// An empty folder finds nothing; the name is resolved without regard to case, and only a regular
// file counts, so a folder named like the table does not.
std::optional<std::filesystem::path> claimFile(const std::string& Folder, std::string_view Name)
{
    if (Folder.empty())
        return std::nullopt;
    auto found = winfs::ResolveNoCase(db::nativeFolder(Folder), Name);
    if (found && std::filesystem::is_regular_file(*found))
        return found;
    return std::nullopt;
}

// The name must be set before opening; the guard reports a failed open under kIdent.
void openGuarded(db::TTable& Table, const std::string& Name)
{
    Table.SetTableName(Name);
    OpenTableOrAbort(&Table, kIdent);
}

void closeGuarded(db::TTable& Table) { CloseTableOrAbort(&Table, kIdent); }

// One left-to-right pass over non-overlapping matches; the inserted text is not searched again, so
// "___" with "__" to "_" gives "__". From must not be empty: an empty pattern matches at the same
// position forever.
void replaceAll(std::string& Text, std::string_view From, std::string_view To)
{
    std::string out;
    std::size_t pos = 0;
    for (;;) {
        const auto hit = Text.find(From, pos);
        if (hit == std::string::npos)
            break;
        out.append(Text, pos, hit - pos).append(To);
        pos = hit + From.size();
    }
    out.append(Text, pos, std::string::npos);
    Text = std::move(out);
}

// Empty when there is no row or the row has no such field.
std::string claimsField(const common::RowSource* Row, std::string_view Name)
{
    if (!Row)
        return {};
    const auto value = Row->findField(Name);
    return value ? value->text : std::string();
}

// Matched on the upper-cased display name against three fixed names, so case in the renderer's
// name does not matter.
bool isPdfRenderer(const TRenderer& Renderer)
{
    const std::string upper = text::upperAscii(Renderer.DisplayName());
    return upper == "ADOBE ACROBAT (PDF)" || upper == "ADOBE PDF FILES" ||
           upper == "ADOBE ACROBAT DOCUMENT (*.PDF)";
}

}  // namespace

// --- Helpers -------------------------------------------------------------------------------

std::string CleanFileNamePart(const std::string& Text)
{
    // Worked example: "Smith & Jones, Inc." becomes "Smith__AND__Jones__Inc_" after the
    // replacements, then "Smith_AND_Jones_Inc_" after collapsing.
    if (Text.empty())
        return {};
    std::string s = Text;
    replaceAll(s, " ", "_");
    replaceAll(s, "&", "_AND_");
    for (const char* c : {"+", "-", "=", "*", "/", "\\", "(", ")", "[", "]", "`", "\"", "'", "!", ":",
                          "<", ">", "?", "|", ",", "."})
        replaceAll(s, c, "_");
    // A single pass halves a run of underscores, so two passes are needed: "____" becomes "__" and
    // then "_".
    replaceAll(s, "__", "_");
    replaceAll(s, "__", "_");
    // Only one leading underscore is dropped; trailing ones stay.
    if (!s.empty() && s.front() == '_')
        s.erase(0, 1);
    return s;
}

// Empty unless AutoCreate is set; otherwise three parts joined by "_": the cleaned user claim name
// (or NoUserClaimNumber), the cleaned insured name (or NoPrimIns) and Now as yyyyMMdd_HHmmss.
std::string PrintOutputFileName(bool AutoCreate, const QDateTime& Now)
{
    if (!AutoCreate)
        return {};
    const auto& hook = common::claimAccess().claimsRow;
    const common::RowSource* row = hook ? hook() : nullptr;
    std::string a = CleanFileNamePart(claimsField(row, "UsersClaimName"));
    if (a.empty())
        a = "NoUserClaimNumber";
    std::string b;
    // The insured name is only fetched when the primary insured's last name is filled in.
    if (claimsField(row, "Primary Ins Last Name").empty()) {
        b = "NoPrimIns";
    } else {
        std::string insured;
        GetInsuredName(1, true, insured);
        b = CleanFileNamePart(insured);
    }
    const std::string c = text::fromQString(Now.toString(QStringLiteral("yyyyMMdd_HHmmss")));
    return a + "_" + b + "_" + c;
}

namespace {

// Return and keypad Enter both count; any modifier other than the keypad flag, such as Shift,
// makes it not Enter.
bool isEnterKey(const QKeyEvent* Event)
{
    return (Event->key() == Qt::Key_Return || Event->key() == Qt::Key_Enter) &&
           !(Event->modifiers() & ~Qt::KeypadModifier);
}

// Qt makes a dialog's push buttons default on their own; on this screen Enter belongs to the
// control that has the focus.
void clearDefaultButtons(QWidget* Root)
{
    for (QPushButton* b : Root->findChildren<QPushButton*>()) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
}

// The controls inside Root that Tab stops at, in their tab order.
QList<QWidget*> tabStopsIn(QWidget* Root)
{
    // Walks Root's focus chain until it comes back to Root or repeats a widget, so a chain that
    // never returns still ends; widgets with a focus proxy are skipped so the proxy's target
    // counts once.
    QList<QWidget*> out;
    for (QWidget* w = Root->nextInFocusChain(); w != Root && !out.contains(w); w = w->nextInFocusChain())
        if (Root->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy())
            out << w;
    return out;
}

}  // namespace

// --- The trees -----------------------------------------------------------------------------

TGPrintTree::TGPrintTree(QWidget* Parent) : QTreeWidget(Parent)
{
    // Single selection matters: every handler reads currentItem() as "the" selected item.
    setHeaderHidden(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::CopyAction);
    setFocusPolicy(Qt::StrongFocus);
    // Captions are shown whole: the column grows with the longest and the tree scrolls sideways.
    setTextElideMode(Qt::ElideNone);
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

// A drag is accepted only when the screen's OnDragOver approves the source tree, and always as a
// copy, so Qt never deletes the dragged row.
void TGPrintTree::dragEnterEvent(QDragEnterEvent* Event)
{
    if (OnDragOver && OnDragOver(Event->source())) {
        Event->setDropAction(Qt::CopyAction);
        Event->accept();
    } else {
        Event->ignore();
    }
}

void TGPrintTree::dragMoveEvent(QDragMoveEvent* Event)
{
    if (OnDragOver && OnDragOver(Event->source())) {
        Event->setDropAction(Qt::CopyAction);
        Event->accept();
    } else {
        Event->ignore();
    }
}

void TGPrintTree::dropEvent(QDropEvent* Event)
{
    // The drop never moves the dragged row itself: the screen decides what a drop means.
    Event->setDropAction(Qt::CopyAction);
    Event->accept();
    // Target is null when the drop lands below the last row.
    if (OnDragDrop)
        OnDragDrop(Event->source(), itemAt(Event->position().toPoint()));
}

void TGPrintTree::mouseReleaseEvent(QMouseEvent* Event)
{
    // The base class runs first so the selection is updated before OnMouseUp reads it.
    QTreeWidget::mouseReleaseEvent(Event);
    if (OnMouseUp)
        OnMouseUp(this, Event->position().toPoint());
}

void TGPrintTree::keyPressEvent(QKeyEvent* Event)
{
    // OnKeyDown returning true consumes the key; otherwise the tree's usual keys apply.
    if (OnKeyDown && OnKeyDown(Event)) {
        Event->accept();
        return;
    }
    QTreeWidget::keyPressEvent(Event);
}

// --- The screen ----------------------------------------------------------------------------

TForm_GPrint::TForm_GPrint(QWidget* Owner) : QDialog(Owner), OwnerForm(Owner)
{
    setObjectName(QStringLiteral("Form_GPrint"));
    setWindowTitle(QStringLiteral("Global Print Screen"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint);
    // The size is fixed because buildControls places every control at absolute coordinates.
    setFixedSize(926, 616);
    buildControls();

    ReportSystem1.TitleSetup = "Report Setup";
    ReportSystem1.TitleStatus = "Report Status";
    ReportSystem1.TitlePreview = "Report Preview";
    ReportSystem1.StatusFormat = "Generating page %p";
    ReportSystem1.PrinterStatusFormat = "Printing page %p";
    ReportSystem1.TitlePrint = "ReportPrinter Report";
    // The report system is set up once here; BLOBDataField and JobDataField name fields of the
    // table it runs from.
    ReportSystem1.SystemOptions |= soUseFiler;
    ReportSystem1.BLOBDataField = "MTFile";
    ReportSystem1.JobDataField = "MTName";
    // Must be called again whenever something else takes the report system's events, as
    // Btn_FloodClick does.
    bindPrintEvents();

    // The file dialog and the clock are held as callables; BitBtn4Click treats a null OpenDialog1
    // as nothing picked.
    OpenDialog1 = [](QWidget* Parent, const QString& Folder) {
        return QFileDialog::getOpenFileName(Parent, QStringLiteral("Select a BMP Format Image"), Folder,
                                            QStringLiteral("Bitmap (*.BMP *.bmp);;BMP (*.BMP *.bmp)"));
    };
    Now = [] { return QDateTime::currentDateTime(); };
}

TForm_GPrint::~TForm_GPrint()
{
    // Freeing the children moves the focus; by then this is no screen any more.
    disconnect(m_focusWatch);
    // The hosted form is unhosted before the list is cleared, and Busy set so TV_DestChange
    // ignores the selection changes the clear causes.
    OptionFP->ShowForm(nullptr);
    Busy = true;
    TV_Dest->clear();
}

void TForm_GPrint::buildControls()
{
    // Every top button sits at y 8; auto-default is off so Enter never clicks one.
    auto button = [this](QPushButton*& Member, const char* Name, const char* Caption, const char* Hint,
                         int X, int Width) {
        Member = new QPushButton(QString::fromLatin1(Caption), this);
        Member->setObjectName(QString::fromLatin1(Name));
        if (*Hint)
            Member->setToolTip(QString::fromLatin1(Hint));
        Member->setGeometry(X, 8, Width, 28);
        Member->setAutoDefault(false);
    };
    button(BitBtn_Print, "BitBtn_Print", "Print", "Print Report", 8, 80);
    button(Btn_Flood, "Btn_Flood", "Flood Checks", "", 91, 100);
    button(BTN_EDS, "BTN_EDS", "EDS", "Create EDS Export Files", 194, 70);
    button(BitBtn1, "BitBtn1", "Wirelink", "Create Wirelink Upload Packet", 267, 90);
    button(BitBtn3, "BitBtn3", "WQPN Print", "", 360, 90);
    button(BitBtn2, "BitBtn2", "Restore", "Restore Last Print Settings", 440, 80);
    button(BitBtn4, "BitBtn4", "Claim Logo", "Attach Claim Logo", 526, 90);
    button(BitBtn5, "BitBtn5", "Delete Claim Logo", "Delete Claim Logo", 622, 150);
    button(BB_Help, "BB_Help", "Help", "", 778, 65);
    button(BB_Done, "BB_Done", "Done", "Exit Printing Screen", 849, 70);
    // The optional buttons start hidden and FormShow decides which show; the tags equal the
    // argument each button's click handler passes to BitBtn1Click.
    Btn_Flood->hide();
    BTN_EDS->hide();
    BTN_EDS->setProperty("tag", 1);
    BitBtn1->hide();
    BitBtn1->setProperty("tag", 0);
    BitBtn3->hide();
    BitBtn5->setEnabled(false);

    auto label = [this](const char* Caption, int X, int Y) {
        auto* l = new QLabel(QString::fromLatin1(Caption), this);
        l->setGeometry(X, Y, 250, 16);
        return l;
    };
    // Each tree is a TGPrintTree so its drag, key and mouse callbacks can be set below.
    auto tree = [this](TGPrintTree*& Member, const char* Name, int X, int Y, int W, int H) {
        Member = new TGPrintTree(this);
        Member->setObjectName(QString::fromLatin1(Name));
        Member->setGeometry(X, Y, W, H);
    };
    label("Available Print Items", 8, 44);
    tree(TV_Source, "TV_Source", 8, 62, 260, 330);
    label("Additional Print Items", 8, 398);
    tree(TV_Contractor, "TV_Contractor", 8, 416, 260, 192);
    label("Selected Print Items", 310, 44);
    tree(TV_Dest, "TV_Dest", 310, 62, 260, 330);
    label("Print Options", 576, 44);

    auto speed = [this](QToolButton*& Member, const char* Name, QStyle::StandardPixmap Icon, const char* Hint,
                        int Y) {
        Member = new QToolButton(this);
        Member->setObjectName(QString::fromLatin1(Name));
        Member->setIcon(style()->standardIcon(Icon));
        Member->setToolTip(QString::fromLatin1(Hint));
        // The arrow buttons sit in the 274..304 column between the left lists and the print list.
        Member->setGeometry(274, Y, 30, 30);
        // Tab reaches them; a click leaves the focus in the list, which Include reads.
        Member->setFocusPolicy(Qt::TabFocus);
    };
    speed(IncludeBtn, "IncludeBtn", QStyle::SP_ArrowRight, "Add Selected Item to Print List", 120);
    speed(ExcludeBtn, "ExcludeBtn", QStyle::SP_ArrowLeft, "Remove Selected Item from Print List", 156);
    speed(MoveUp, "MoveUp", QStyle::SP_ArrowUp, "Move Selected Item up in Print Order", 220);
    speed(MoveDown, "MoveDown", QStyle::SP_ArrowDown, "Move Selected Item down in the Print Order", 256);
    // Enabled again once the print list has an item.
    ExcludeBtn->setEnabled(false);

    OptionFP = new TcsFormPanel(this);
    OptionFP->setObjectName(QStringLiteral("OptionFP"));
    OptionFP->setFrameShape(QFrame::StyledPanel);
    OptionFP->setGeometry(576, 62, 342, 330);

    // Covers OptionFP exactly; showGenerating raises it over the options during a run.
    Panel_Hide = new QFrame(this);
    Panel_Hide->setObjectName(QStringLiteral("Panel_Hide"));
    Panel_Hide->setAutoFillBackground(true);
    Panel_Hide->setGeometry(OptionFP->geometry());
    Label_Gen = new QLabel(QStringLiteral("Generating..."), Panel_Hide);
    Label_Gen->setObjectName(QStringLiteral("Label_Gen"));
    Label_Gen->setAlignment(Qt::AlignCenter);
    Label_Gen->setGeometry(0, 0, Panel_Hide->width(), Panel_Hide->height());
    Panel_Hide->hide();

    // The templates get the screen itself, whose PrintList methods let them read and rebuild the
    // print list.
    Templates = new TPrintTemplates(*this, this);
    Templates->setObjectName(QStringLiteral("Templates"));
    Templates->setGeometry(310, 398, 608, 210);

    PopupMenu_Source = new QMenu(this);
    AddPrintItem1 = PopupMenu_Source->addAction(QStringLiteral("Add Print Item"));
    PopupMenu_Dest = new QMenu(this);
    RemovePrintItem1 = PopupMenu_Dest->addAction(QStringLiteral("Remove Print Item"));
    MoveItemUp1 = PopupMenu_Dest->addAction(QStringLiteral("Move Item Up"));
    MoveItemDown1 = PopupMenu_Dest->addAction(QStringLiteral("Move Item Down"));

    // Wiring: every handler runs guarded.
    auto on = [this](auto* Sender, auto Signal, void (TForm_GPrint::*Handler)()) {
        connect(Sender, Signal, this, [this, Handler] { guarded([&] { (this->*Handler)(); }); });
    };
    on(BitBtn_Print, &QPushButton::clicked, &TForm_GPrint::BitBtn_PrintClick);
    on(Btn_Flood, &QPushButton::clicked, &TForm_GPrint::Btn_FloodClick);
    // EDS and Wirelink share one handler, told apart by the tag passed: 1 for EDS, 0 for Wirelink.
    connect(BTN_EDS, &QPushButton::clicked, this, [this] { guarded([&] { BitBtn1Click(1); }); });
    connect(BitBtn1, &QPushButton::clicked, this, [this] { guarded([&] { BitBtn1Click(0); }); });
    on(BitBtn3, &QPushButton::clicked, &TForm_GPrint::BitBtn3Click);
    on(BitBtn4, &QPushButton::clicked, &TForm_GPrint::BitBtn4Click);
    on(BitBtn5, &QPushButton::clicked, &TForm_GPrint::BitBtn5Click);
    on(BitBtn2, &QPushButton::clicked, &TForm_GPrint::BitBtn2Click);
    on(BB_Help, &QPushButton::clicked, &TForm_GPrint::BB_HelpClick);
    on(BB_Done, &QPushButton::clicked, &TForm_GPrint::BB_DoneClick);
    on(IncludeBtn, &QToolButton::clicked, &TForm_GPrint::IncludeBtnClick);
    on(ExcludeBtn, &QToolButton::clicked, &TForm_GPrint::ExcludeBtnClick);
    on(MoveUp, &QToolButton::clicked, &TForm_GPrint::MoveUpClick);
    on(MoveDown, &QToolButton::clicked, &TForm_GPrint::MoveDownClick);
    on(AddPrintItem1, &QAction::triggered, &TForm_GPrint::AddPrintItem1Click);
    on(RemovePrintItem1, &QAction::triggered, &TForm_GPrint::RemovePrintItem1Click);
    on(MoveItemUp1, &QAction::triggered, &TForm_GPrint::MoveUpClick);
    on(MoveItemDown1, &QAction::triggered, &TForm_GPrint::MoveDownClick);

    // Changing the current print item hosts that item's form in the options panel.
    connect(TV_Dest, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* Current, QTreeWidgetItem*) { guarded([&] { TV_DestChange(Current); }); });
    TV_Dest->OnDragOver = [this](QObject* Source) { return TV_DestDragOver(Source); };
    TV_Dest->OnDragDrop = [this](QObject* Source, QTreeWidgetItem* Target) {
        guarded([&] { TV_DestDragDrop(Source, Target); });
    };
    // The result of TV_DestKeyDown decides whether the tree's own key handling is skipped.
    TV_Dest->OnKeyDown = [this](QKeyEvent* Event) {
        bool used = false;
        guarded([&] { used = TV_DestKeyDown(Event); });
        return used;
    };
    for (TGPrintTree* source : {TV_Source, TV_Contractor}) {
        // Enter and a double click on an item add it, as the arrow button does.
        source->OnKeyDown = [this, source](QKeyEvent* Event) {
            if (!isEnterKey(Event))
                return false;
            guarded([&] { includeFrom(source); });
            return true;
        };
        connect(source, &QTreeWidget::itemDoubleClicked, this, [this, source](QTreeWidgetItem* Item) {
            if (Item->childCount() == 0)   // a group's double click opens or closes it
                guarded([&] { includeFrom(source); });
        });
        // The source trees accept drops only from TV_Dest, and such a drop means removing the
        // item.
        source->setDragDropMode(QAbstractItemView::DragDrop);
        source->OnDragOver = [this](QObject* Source) { return TV_SourceDragOver(Source); };
        source->OnDragDrop = [this](QObject* Source, QTreeWidgetItem*) {
            guarded([&] { TV_SourceDragDrop(Source); });
        };
    }
    for (TGPrintTree* t : {TV_Source, TV_Contractor, TV_Dest}) {
        // A mouse-up in any tree makes the row under the pointer current and hides a generating
        // panel left showing.
        t->OnMouseUp = [this](QTreeWidget* Tree, const QPoint& Pos) {
            guarded([&] { TV_SourceMouseUp(Tree, Pos); });
        };
        t->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(t, &QTreeWidget::customContextMenuRequested, this, [this, t](const QPoint& Pos) {
            // The focus moves first so AddPrintItem1Click can tell which source tree the menu came
            // from.
            t->setFocus(Qt::PopupFocusReason);
            if (QTreeWidgetItem* item = t->itemAt(Pos))
                t->setCurrentItem(item);
            QMenu* menu = t == TV_Dest ? PopupMenu_Dest : PopupMenu_Source;
            menu->popup(t->viewport()->mapToGlobal(Pos));
        });
    }
    // The arrow buttons take the focus from the keyboard; Include then adds from the list left last.
    m_focusWatch = connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* Now) {
        if (Now == TV_Source || Now == TV_Contractor)
            m_lastSourceTree = static_cast<QTreeWidget*>(Now);
    });
    // Run again for each form hosted later, in TV_DestChange.
    clearDefaultButtons(this);
    orderTabs();
}

// Rebuilt each time a form is hosted, so the hosted form's controls sit between the print list and
// the additional items.
void TForm_GPrint::orderTabs()
{
    // Left to right: the available items, the arrows, the print list and the selected item's
    // options; then the additional items and the templates below them.
    QList<QWidget*> chain{TV_Source, IncludeBtn, ExcludeBtn, MoveUp, MoveDown, TV_Dest};
    if (QWidget* form = OptionFP->Form())
        chain += tabStopsIn(form);
    chain << TV_Contractor;
    chain += tabStopsIn(Templates);
    // Chains neighbours pairwise: a,b then b,c and so on.
    for (qsizetype i = 0; i + 1 < chain.size(); ++i)
        QWidget::setTabOrder(chain[i], chain[i + 1]);
}

void TForm_GPrint::bindPrintEvents()
{
    ReportSystem1.OnPrint = [this](report::TBaseReport& Report) { ReportSystem1Print(Report); };
    ReportSystem1.OnNewPage = [this](report::TBaseReport& Report) { ReportSystem1NewPage(Report); };
    ReportSystem1.OnPrintHeader = [this](report::TBaseReport& Report) { ReportSystem1PrintHeader(Report); };
    ReportSystem1.OnPrintFooter = [this](report::TBaseReport& Report) { ReportSystem1PrintFooter(Report); };
}

TSourceIdent* TForm_GPrint::SourceIdentOf(const QTreeWidgetItem* Node)
{
    // Groups and other kinds give null, as does a null node.
    if (!Node || Node->type() != kSourceNodeType)
        return nullptr;
    return static_cast<const SourceNode*>(Node)->ident.get();
}

TForm_QUEPrint* TForm_GPrint::PrintFormOf(const QTreeWidgetItem* Node)
{
    if (!Node || Node->type() != kPrintNodeType)
        return nullptr;
    return static_cast<const PrintNode*>(Node)->form.get();
}

// FormShow runs on the first show only; later shows, such as after a minimise, do not rescan.
void TForm_GPrint::showEvent(QShowEvent* Event)
{
    QDialog::showEvent(Event);
    if (m_shown)
        return;
    m_shown = true;
    guarded([&] { FormShow(); });
}

// --- Showing: the available items ----------------------------------------------------------

void TForm_GPrint::addSourceItem(const std::string& Caption, std::int32_t Kind, std::int32_t Id,
                                 bool InContractorTree)
{
    // Id -1 marks an item not tied to a table record.
    auto ident = std::make_unique<TSourceIdent>();
    ident->Kind = Kind;
    ident->Id = Id;
    auto* node = new SourceNode(Caption, std::move(ident));
    node->setIcon(0, style()->standardIcon(QStyle::SP_FileIcon));
    (InContractorTree ? TV_Contractor : TV_Source)->addTopLevelItem(node);
}

void TForm_GPrint::addSourceGroup(const std::string& Caption, const std::string& TableName, std::int32_t Kind,
                                  db::TTable& Table)
{
    // The group node carries no ident, so AddToPrintList expands it into its children.
    auto* group = new SourceNode(Caption, nullptr);
    group->setIcon(0, style()->standardIcon(QStyle::SP_DirIcon));
    TV_Source->addTopLevelItem(group);
    openGuarded(Table, TableName);
    for (Table.First(); !Table.Eof(); Table.Next()) {
        const std::int32_t id = Table.FieldByName("UniqueTransaction").AsInteger();
        const std::string description = Table.FieldByName("Description").AsString();
        // Rows with a negative UniqueTransaction are left out.
        if (id < 0)
            continue;
        // Kind 21 keeps only rows whose Description ends in .pdf, in any case.
        if (Kind == 21 && text::upperAscii(extensionOf(description)) != ".PDF")
            continue;
        auto ident = std::make_unique<TSourceIdent>();
        ident->Kind = Kind;
        ident->Id = id;
        auto* child = new SourceNode(description, std::move(ident));
        child->setIcon(0, style()->standardIcon(QStyle::SP_FileIcon));
        group->addChild(child);
    }
    // Closed again so the caller can reuse the same table object; the group is expanded only after
    // its children are added.
    closeGuarded(Table);
    group->setExpanded(true);
}

void TForm_GPrint::FormShow()
{
    // Made without the close command already: changing the flags of a shown modal dialog
    // would hide it and end its modal loop.
    if (windowFlags() & Qt::WindowCloseButtonHint)
        DisableCloseButton(this);
    Busy = false;

    // One table object, bound to the claim folder, serves every probe and group below.
    const std::string claimFolder = GetClaimFolder();
    db::TTable scratch;
    scratch.SetDatabaseName(claimFolder);

    // Reset so a value from an earlier show cannot leak into this one.
    ScanResult = ClaimPrintScan{};
    ClaimPrintScan& s = ScanResult;

    // What the enclosure tree holds, by the tag of each enclosure node's table.
    if (EnclosureTree) {
        // Walks two levels: each child of a root that has a table and at least one child sets the
        // flag for its table's tag; the first grandchild's value becomes the id for tags 2, 8, 9
        // and 10.
        for (int r = 0; r < EnclosureTree->topLevelItemCount(); ++r) {
            QTreeWidgetItem* root = EnclosureTree->topLevelItem(r);
            for (int i = 0; i < root->childCount(); ++i) {
                QTreeWidgetItem* node = root->child(i);
                const EnclosureTableObject* table = EnclosureNodeTable(node);
                if (!table || node->childCount() == 0)
                    continue;
                std::int32_t firstId = -1;
                EnclosureNodeValue(node->child(0), firstId);
                switch (table->Tag) {
                case 2: s.HasBuilding = true; s.BuildingId = firstId; break;
                case 8: s.HasAPS = true; s.APSId = firstId; break;
                case 9: s.HasContents = true; s.ContentsId = firstId; break;
                case 10: s.HasALE = true; s.ALEId = firstId; break;
                case 3: s.HasReports = true; break;
                case 4: s.HasForms = true; break;
                case 6: s.HasValuations = true; break;
                case 7: s.HasDiagrams = true; break;
                case 11: s.HasNotebooks = true; break;
                case 16: s.HasScannedDocs = true; break;
                default: break;
                }
            }
        }
    }

    // Probes of the claim folder.
    if (claimFile(claimFolder, "MTINV.DB")) {
        openGuarded(scratch, "MTINV.DB");
        scratch.First();
        if (!scratch.Eof()) {
            for (const char* field : {"Commision", "Expense", "Time and Expense cost", "Schedule cost"})
                if (scratch.FieldByName(field).AsFloat() > 0)
                    s.HasInvoice = true;
        }
        closeGuarded(scratch);
    }
    if (claimFile(claimFolder, "MTTS.DB")) {
        openGuarded(scratch, "MTTS.DB");
        // The activity log is offered when the table has any record.
        s.HasActivityLog = scratch.RecordCount() > 0;
        closeGuarded(scratch);
    }
    if (claimFile(claimFolder, "SOL.DB")) {
        // The filter is set before opening so RecordCount counts only matching rows; the statement
        // of loss needs exactly one such row.
        scratch.SetFilter("EstimateType = 100");
        scratch.SetFiltered(true);
        openGuarded(scratch, "SOL.DB");
        s.HasSOL = scratch.RecordCount() == 1;
        closeGuarded(scratch);
        // The filter is cleared after closing so later opens of the same table object see all
        // rows.
        scratch.SetFiltered(false);
        scratch.SetFilter("");
    }
    if (claimFile(claimFolder, "AttachDoc.DB")) {
        // The loop stops at the first PDF; rows with UniqueTransaction 0 or below are filtered
        // out.
        scratch.SetFilter("UniqueTransaction > 0");
        scratch.SetFiltered(true);
        openGuarded(scratch, "AttachDoc.DB");
        for (scratch.First(); !scratch.Eof() && !s.HasAttachments; scratch.Next())
            if (text::upperAscii(extensionOf(scratch.FieldByName("Description").AsString())) == ".PDF")
                s.HasAttachments = true;
        closeGuarded(scratch);
        scratch.SetFiltered(false);
        scratch.SetFilter("");
    }

    // The available items.
    TV_Source->clear();
    TV_Contractor->clear();
    if (s.HasInvoice)
        addSourceItem("Invoice", 13, -1, false);
    if (s.HasActivityLog)
        addSourceItem("Activity Log Summary", 12, -1, false);
    if (s.HasSOL)
        addSourceItem("Statement Of Loss", 14, -1, false);
    if (s.HasForms)
        addSourceGroup("Forms", "Form.DB", 5, scratch);
    if (s.HasReports)
        addSourceGroup("Reports", "Report.DB", 6, scratch);
    if (s.HasValuations)
        addSourceGroup("Square Foot Valuations", "Value.DB", 11, scratch);
    if (s.HasDiagrams)
        addSourceGroup("Diagrams", "Diags.DB", 2, scratch);
    if (s.HasBuilding) {
        addSourceItem("Building Estimate", 7, s.BuildingId, false);
        addSourceItem("Bldg Single column (RCV) Estimate", 22, s.BuildingId, true);
        addSourceItem("Contractor Materials Listing", 16, s.BuildingId, true);
        addSourceItem("Contractor Work Order", 15, s.BuildingId, true);
    }
    if (s.HasAPS)
        addSourceItem("A.P.S Estimate", 9, s.APSId, false);
    if (s.HasContents) {
        addSourceItem("Contents Estimate", 8, s.ContentsId, false);
        addSourceItem("Contents Single column (RCV) Estimate", 23, s.ContentsId, true);
    }
    if (s.HasALE)
        addSourceItem("A.L.E Estimate", 10, s.ALEId, false);
    if (claimFile(claimFolder, "Image.db"))
        addSourceItem("Photo Sheets", 4, -1, false);
    if (s.HasScannedDocs)
        addSourceItem("Scanned Document", 17, -1, false);
    if (s.HasNotebooks)
        addSourceGroup("NoteBooks", "Books.DB", 1, scratch);
    if (s.HasAttachments)
        addSourceGroup("Attachments", "AttachDoc.DB", 21, scratch);
    // Offered always, whatever the scan found.
    addSourceItem("Loss Control Sheet", 3, -1, false);

    Templates->OpenTemplates();
    if (TV_Source->topLevelItemCount() > 0)
        TV_Source->scrollToItem(TV_Source->topLevelItem(0));

    // The optional buttons.
    IsFlood = IsFloodPolicy();
    Btn_Flood->hide();
    if (IsFlood) {
        m_floodAudit = std::make_unique<driver::TFloodAudit>(
            claimFolder, EstimateTable, [](const std::string& DatabaseName, const std::string& GMTName) {
                // Its database resolver yields an empty path when there is no registry or nothing
                // was selected.
                if (!DBRegistry)
                    return std::string();
                DBRegistry->SelectDatabase(DatabaseName, GMTName);
                return DBRegistry->Selected() ? DBRegistry->GetDatabasePath() : std::string();
            });
        if (m_floodAudit->RunFloodAudit())
            Btn_Flood->show();
    }
    std::string taskId;
    // With no stored task id the default "0" keeps the Wirelink button hidden; it also needs the
    // library to be found.
    ReadClaimExtra("Wirelink", "ClaimTask_TaskID", "0", taskId);
    BitBtn1->setVisible(taskId != "0" && !plugin::findLibrary(QStringLiteral("wirelink.dll")).isEmpty());
    // EDS needs a flood policy, the preference not disabling it, and the export not suppressed.
    BTN_EDS->setVisible(!ReadUserPrefBool("Disable_EDS", false) && !IsEdsExportSuppressed() && IsFlood);
    // Must follow the visibility changes, since only shown buttons are placed.
    layoutOptionalButtons();

    PdfExport.ShowSetupDialog = true;
    BitBtn5->setEnabled(ClaimLogoPresent);
    setProperty("HelpContext", GetHelpTopic("Global Print Screen"));
}

void TForm_GPrint::layoutOptionalButtons()
{
    // right() + 1 is x + width, so with Print at 8 and 80 wide the first shown button lands at 91,
    // and each next one at the previous x plus its width plus 3: 91 + 100 + 3 gives 194 for EDS.
    int x = BitBtn_Print->geometry().right() + 1 + 3;
    for (QPushButton* b : {Btn_Flood, BTN_EDS, BitBtn1}) {
        if (b->isHidden())
            continue;
        b->move(x, b->y());
        x += b->width() + 3;
    }
}

// --- The print list ------------------------------------------------------------------------

QTreeWidgetItem* TForm_GPrint::insertPrintNode(const std::string& Caption, std::unique_ptr<TForm_QUEPrint> Form,
                                               QTreeWidgetItem* BeforeNode)
{
    auto* node = new PrintNode(text::toQString(Caption), std::move(Form));
    node->setIcon(0, style()->standardIcon(QStyle::SP_FileIcon));
    // BeforeNode is used only if it is a top-level item of the print list; otherwise the node is
    // appended.
    const int at = BeforeNode ? TV_Dest->indexOfTopLevelItem(BeforeNode) : -1;
    if (at >= 0)
        TV_Dest->insertTopLevelItem(at, node);
    else
        TV_Dest->addTopLevelItem(node);
    return node;
}

void TForm_GPrint::AddToPrintList(QTreeWidgetItem* SourceNode, QTreeWidgetItem* BeforeNode)
{
    if (!SourceNode)
        return;
    std::vector<QTreeWidgetItem*> items;
    // A group adds each of its children; a leaf adds itself. Only one level is expanded.
    if (SourceNode->childCount() > 0)
        for (int i = 0; i < SourceNode->childCount(); ++i)
            items.push_back(SourceNode->child(i));
    else
        items.push_back(SourceNode);
    QTreeWidgetItem* last = nullptr;
    for (QTreeWidgetItem* item : items) {
        // A group without records stands for nothing printable.
        const TSourceIdent* ident = SourceIdentOf(item);
        if (!ident)
            continue;
        // Items for which no print form is created are skipped silently.
        std::unique_ptr<TForm_QUEPrint> form = CreatePrintForm(ident);
        if (!form)
            continue;
        last = insertPrintNode(text::fromQString(item->text(0)), std::move(form), BeforeNode);
    }
    if (last) {
        // The last added item becomes current, which hosts its form through currentItemChanged.
        TV_Dest->setCurrentItem(last);
        ExcludeBtn->setEnabled(true);
    }
}

void TForm_GPrint::hostNode(QTreeWidgetItem* Node)
{
    if (!Node)
        return;
    // setCurrentItem emits no change when the node is already current, so the form is hosted
    // directly in that case.
    if (TV_Dest->currentItem() == Node)
        TV_DestChange(Node);
    else
        TV_Dest->setCurrentItem(Node);
}

void TForm_GPrint::removePrintNode(QTreeWidgetItem* Node)
{
    // Unhosting before the delete keeps the panel from holding a freed form; Busy keeps the
    // selection change the delete causes from hosting a neighbour mid-delete.
    Busy = true;
    OptionFP->ShowForm(nullptr);
    delete Node;   // frees the print form
    Busy = false;
    // Only an emptied list resets the panel and label and disables Exclude; otherwise the caller
    // picks which item to host.
    if (TV_Dest->topLevelItemCount() == 0) {
        ExcludeBtn->setEnabled(false);
        TV_DestChange(nullptr);
    }
}

void TForm_GPrint::RemovePrintItem1Click()
{
    QTreeWidgetItem* node = TV_Dest->currentItem();
    if (!node)
        return;
    // Removal from the menu or a drag asks first, and afterwards the first item is hosted.
    if (!ui::confirm("Remove " + text::fromQString(node->text(0)) + " from Print List"))
        return;
    removePrintNode(node);
    if (TV_Dest->topLevelItemCount() > 0)
        hostNode(TV_Dest->topLevelItem(0));
}

// The item before the removed one is hosted next: removing index 2 of 4 hosts index 1, removing
// index 0 hosts the new first item. No confirmation is asked here.
void TForm_GPrint::ExcludeBtnClick()
{
    QTreeWidgetItem* node = TV_Dest->currentItem();
    if (!node)
        return;
    const int index = TV_Dest->indexOfTopLevelItem(node);
    QTreeWidgetItem* previous = index > 0 ? TV_Dest->topLevelItem(index - 1) : nullptr;
    removePrintNode(node);
    if (previous)
        hostNode(previous);
    else if (TV_Dest->topLevelItemCount() > 0)
        hostNode(TV_Dest->topLevelItem(0));
}

void TForm_GPrint::moveSelected(int Direction)
{
    QTreeWidgetItem* node = TV_Dest->currentItem();
    if (!node)
        return;
    const int index = TV_Dest->indexOfTopLevelItem(node);
    const int to = index + Direction;
    // Out-of-range moves do nothing: up at index 0 or down at the last index.
    if (index < 0 || to < 0 || to >= TV_Dest->topLevelItemCount())
        return;
    // Taking the item out changes the current item; Busy makes those transient changes host
    // nothing.
    Busy = true;
    TV_Dest->takeTopLevelItem(index);
    TV_Dest->insertTopLevelItem(to, node);
    Busy = false;
    TV_Dest->setCurrentItem(node);
    // When the node was already current again no signal fires, so the form is hosted by hand if
    // the panel shows another one.
    if (TV_Dest->currentItem() == node && OptionFP->Form() != PrintFormOf(node))
        TV_DestChange(node);
}

void TForm_GPrint::MoveUpClick()
{
    moveSelected(-1);
}

void TForm_GPrint::MoveDownClick()
{
    moveSelected(+1);
}

bool TForm_GPrint::TV_DestKeyDown(QKeyEvent* Event)
{
    // Delete with no modifier removes the current item without asking.
    if (Event->key() == Qt::Key_Delete && !(Event->modifiers() & ~Qt::KeypadModifier)) {
        ExcludeBtnClick();
        return true;
    }
    // Only the Control flag is tested, so Ctrl with other modifiers also moves items.
    if (!(Event->modifiers() & Qt::ControlModifier))
        return false;
    if (Event->key() == Qt::Key_Up) {
        MoveUpClick();
        return true;
    }
    if (Event->key() == Qt::Key_Down) {
        MoveDownClick();
        return true;
    }
    return false;
}

void TForm_GPrint::TV_DestChange(QTreeWidgetItem* Node)
{
    // Busy is set while nodes are freed or moved; a change then must not host a form.
    if (Busy)
        return;
    if (TForm_QUEPrint* form = PrintFormOf(Node)) {
        Label_Gen->setText(QStringLiteral("Generating ") + Node->text(0));
        OptionFP->ShowForm(form);
        clearDefaultButtons(form);
        // Run after hosting so the new form's controls join the tab chain.
        orderTabs();
    } else {
        Label_Gen->setText(QStringLiteral("Generating..."));
        OptionFP->ShowForm(nullptr);
    }
    OptionFP->update();
}

bool TForm_GPrint::TV_DestDragOver(QObject* Source)
{
    return Source == TV_Source || Source == TV_Contractor || Source == TV_Dest;
}

void TForm_GPrint::TV_DestDragDrop(QObject* Source, QTreeWidgetItem* Target)
{
    // From a source tree, that tree's current item is added just before Target, or appended when
    // Target is null.
    if (Source == TV_Source || Source == TV_Contractor) {
        AddToPrintList(static_cast<QTreeWidget*>(Source)->currentItem(), Target);
        return;
    }
    if (Source != TV_Dest)
        return;
    QTreeWidgetItem* node = TV_Dest->currentItem();
    if (!node || !Target || node == Target)
        return;
    Busy = true;
    // A drag within the list always lands the node just before Target: with A,B,C,D, dragging A
    // onto C gives B,A,C,D, and D onto B gives A,D,B,C. A drop on empty space or on itself does
    // nothing.
    TV_Dest->takeTopLevelItem(TV_Dest->indexOfTopLevelItem(node));
    TV_Dest->insertTopLevelItem(TV_Dest->indexOfTopLevelItem(Target), node);
    Busy = false;
    TV_Dest->setCurrentItem(node);
}

bool TForm_GPrint::TV_SourceDragOver(QObject* Source)
{
    return Source == TV_Dest;
}

void TForm_GPrint::TV_SourceDragDrop(QObject* Source)
{
    // Dropping a print item back on a source list removes it from the print list, after asking.
    if (Source == TV_Dest)
        RemovePrintItem1Click();
}

void TForm_GPrint::TV_SourceMouseUp(QTreeWidget* Tree, const QPoint& Pos)
{
    // A click anywhere in a tree hides a generating panel left up.
    if (Panel_Hide->isVisible())
        showGenerating(false);
    if (Tree)
        Tree->setCurrentItem(Tree->itemAt(Pos));
}

void TForm_GPrint::AddPrintItem1Click()
{
    // The context menu gave the focus to its tree, so a tree without focus here means the
    // contractor tree.
    QTreeWidget* tree = TV_Source->hasFocus() ? static_cast<QTreeWidget*>(TV_Source) : TV_Contractor;
    if (QTreeWidgetItem* node = tree->currentItem())
        AddToPrintList(node, nullptr);
}

void TForm_GPrint::IncludeBtnClick()
{
    QTreeWidget* tree = nullptr;
    // A mouse click leaves the focus in the list, since the arrow buttons take focus only by Tab;
    // a button with the focus means it was reached from the keyboard and uses the list left last.
    if (TV_Source->hasFocus())
        tree = TV_Source;
    else if (TV_Contractor->hasFocus())
        tree = TV_Contractor;
    else if (IncludeBtn->hasFocus())   // reached by Tab from a list
        tree = m_lastSourceTree;
    if (!tree) {
        ui::showInformation(kSelectItem);
        return;
    }
    includeFrom(tree);
}

void TForm_GPrint::includeFrom(QTreeWidget* tree)
{
    // After adding, the selection steps to the next sibling, or after a group's last child to the
    // group's next sibling, so repeated Enter walks down the list; at the end it stays put.
    QTreeWidgetItem* node = tree->currentItem();
    if (!node)
        return;
    AddToPrintList(node, nullptr);
    QTreeWidgetItem* parent = node->parent();
    auto nextSibling = [tree](QTreeWidgetItem* Item) -> QTreeWidgetItem* {
        if (QTreeWidgetItem* p = Item->parent()) {
            const int i = p->indexOfChild(Item);
            return i + 1 < p->childCount() ? p->child(i + 1) : nullptr;
        }
        const int i = tree->indexOfTopLevelItem(Item);
        return i + 1 < tree->topLevelItemCount() ? tree->topLevelItem(i + 1) : nullptr;
    };
    QTreeWidgetItem* next = nextSibling(node);
    if (!next && parent)
        next = nextSibling(parent);
    if (next)
        tree->setCurrentItem(next);
}

// --- TPrintListHost ------------------------------------------------------------------------

int TForm_GPrint::PrintListCount() const
{
    // These let the templates read the print list; an index out of range gives an empty caption or
    // a null form.
    return TV_Dest->topLevelItemCount();
}

std::string TForm_GPrint::PrintListCaption(int Index) const
{
    const QTreeWidgetItem* node = TV_Dest->topLevelItem(Index);
    return node ? text::fromQString(node->text(0)) : std::string();
}

TForm_QUEPrint* TForm_GPrint::PrintListForm(int Index) const
{
    return PrintFormOf(TV_Dest->topLevelItem(Index));
}

void TForm_GPrint::ClearPrintList()
{
    // Busy is restored rather than cleared, so this can run inside a section that is already busy.
    const bool wasBusy = Busy;
    Busy = true;
    OptionFP->ShowForm(nullptr);
    TV_Dest->clear();
    Busy = wasBusy;
}

void TForm_GPrint::AppendPrintListItem(const std::string& Caption, std::unique_ptr<TForm_QUEPrint> Form)
{
    // The current item is not changed; SelectFirstPrintListItem hosts a form afterwards.
    insertPrintNode(Caption, std::move(Form), nullptr);
    ExcludeBtn->setEnabled(true);
}

void TForm_GPrint::SelectFirstPrintListItem()
{
    if (TV_Dest->topLevelItemCount() > 0)
        hostNode(TV_Dest->topLevelItem(0));
}

// --- Closing -------------------------------------------------------------------------------

void TForm_GPrint::FormClose()
{
    // Runs once even if both done and a close event reach it; Busy stays set so the clears host
    // nothing.
    if (m_closed)
        return;
    m_closed = true;
    OptionFP->ShowForm(nullptr);
    Busy = true;
    TV_Dest->clear();
    TV_Source->clear();
    TV_Contractor->clear();
    Templates->CloseTemplates();
}

void TForm_GPrint::BB_DoneClick()
{
    // Done is the only way out: a list that cannot be saved is reported, and the screen
    // closes all the same.
    guarded([&] { SaveLastPrintList(*this); });
    // Accepted is the one result that done lets through.
    done(QDialog::Accepted);
}

void TForm_GPrint::done(int Result)
{
    // Only Done closes the screen (Escape and the window's close command do not).
    if (Result != QDialog::Accepted)
        return;
    guarded([&] { FormClose(); });
    QDialog::done(Result);
}

void TForm_GPrint::closeEvent(QCloseEvent* Event)
{
    // Once FormClose has run the close goes ahead; before that it is refused.
    if (m_closed) {
        QDialog::closeEvent(Event);
        return;
    }
    Event->ignore();
}

void TForm_GPrint::keyPressEvent(QKeyEvent* Event)
{
    // Escape is swallowed so it cannot reject the dialog.
    if (Event->key() == Qt::Key_Escape) {
        Event->accept();
        return;
    }
    QDialog::keyPressEvent(Event);
}

void TForm_GPrint::BB_HelpClick()
{
    // The screen's help context is the topic; the help viewer shows it on F1.
    QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
    QApplication::sendEvent(this, &f1);
}

void TForm_GPrint::BitBtn2Click()
{
    RestoreLastPrintList(*this);
}

// --- The claim logo ------------------------------------------------------------------------

void TForm_GPrint::BitBtn4Click()
{
    // The folder is kept the Windows way ("C:\\" by default); one that is not here starts the
    // dialog in the home folder instead of showing a Windows path in its file-name box.
    const std::string kept = db::nativeFolder(ReadUserPref("LogoPrint-Dir", "C:\\"));
    // A stored folder that does not exist here falls back to the home folder.
    const QString startFolder = std::filesystem::is_directory(kept) ? QString::fromStdString(kept) : QDir::homePath();
    const QString picked = OpenDialog1 ? OpenDialog1(this, startFolder) : QString();
    if (picked.isEmpty())
        return;
    try {
        QFile in(picked);
        // The whole file is read first; the format check looks at its bytes, not its extension.
        if (!in.open(QIODevice::ReadOnly))
            throw std::runtime_error(text::fromQString(in.errorString()));
        const QByteArray bytes = in.readAll();
        if (image::detectFormat(bytes) != image::Format::Bmp)
            throw std::runtime_error("The file is not a Windows bitmap.");
        const QImage bitmap = image::load(bytes);
        if (bitmap.height() > kMaxLogoSide || bitmap.width() > kMaxLogoSide) {
            ui::showError(kLogoTooLarge);
        } else {
            const std::string claimFolder = GetClaimFolder();
            if (claimFolder.empty())
                throw std::runtime_error("No claim is open.");
            const std::filesystem::path folder = db::nativeFolder(claimFolder);
            // An existing CL.dat in another letter case is overwritten, so the folder never holds
            // two logo files.
            const auto existing = winfs::ResolveNoCase(folder, "CL.dat");
            const std::filesystem::path target = existing ? *existing : folder / "CL.dat";
            // The raw bytes are written atomically, then read back from disk so the logo in memory
            // is what was saved.
            winfs::WriteFileAtomic(target, std::string(bytes.constData(), std::size_t(bytes.size())));
            QFile saved(QString::fromStdString(target.string()));
            if (!saved.open(QIODevice::ReadOnly))
                throw std::runtime_error(text::fromQString(saved.errorString()));
            QImage logo = image::load(saved.readAll());
            // The previous logo stays until the new one has loaded.
            if (!ClaimLogo)
                ClaimLogo = std::make_unique<QImage>();
            *ClaimLogo = std::move(logo);
            ClaimLogoPresent = true;
            BitBtn5->setEnabled(true);
        }
        // The folder is remembered also when the image was too large, but not when reading or
        // saving failed.
        WriteUserPref("LogoPrint-Dir", text::fromQString(QFileInfo(picked).absolutePath() + QLatin1Char('/')));
    } catch (const std::exception& e) {
        ui::showError(std::string(e.what()) + "\r\n" + "Please select another image.");
    }
}

void TForm_GPrint::BitBtn5Click()
{
    if (!ui::confirm(kDeleteLogo))
        return;
    const std::string claimFolder = GetClaimFolder();
    // Only an existing logo file clears the loaded logo; a failed file removal is ignored, and the
    // logo is then reloaded from the folder.
    if (const auto file = claimFile(claimFolder, "CL.dat")) {
        ClaimLogo.reset();
        ClaimLogoPresent = false;
        std::error_code ignored;
        std::filesystem::remove(*file, ignored);
        LoadClaimLogo();
    }
    // Disabled whether or not a file was found.
    BitBtn5->setEnabled(false);
}

// --- Flood checks --------------------------------------------------------------------------

void TForm_GPrint::Btn_FloodClick()
{
    // Without a flood policy FormShow built no audit, so one is made here with no database
    // resolver.
    if (!m_floodAudit)
        m_floodAudit = std::make_unique<driver::TFloodAudit>(GetClaimFolder(), EstimateTable, nullptr);
    // The audit borrows the report system for its own job; the print list's events come back
    // however that job ends.
    struct Rebind {
        TForm_GPrint* screen;
        // The destructor restores the screen's print events on return and on an exception alike.
        ~Rebind() { screen->bindPrintEvents(); }
    } rebind{this};
    m_floodAudit->Btn_FloodClick(ReportSystem1, CurrentUserSection, currentUserId());
}

// --- The print run -------------------------------------------------------------------------

void TForm_GPrint::showGenerating(bool Show)
{
    if (Show) {
        Panel_Hide->show();
        Panel_Hide->raise();
    } else {
        Panel_Hide->hide();
        // Lowered as well as hidden so it never covers the options panel.
        Panel_Hide->lower();
    }
}

void TForm_GPrint::beginRun()
{
    // Callers check that the list is not empty first: the first item is read without a null check.
    showGenerating(true);
    QTreeWidgetItem* first = TV_Dest->topLevelItem(0);
    TV_Dest->setCurrentItem(first);
    Label_Gen->setText(QStringLiteral("Generating ") + first->text(0));
    CurrentIndex = 0;
    CurrentForm = PrintFormOf(first);
    ItemBegun = false;
    if (CurrentForm) {
        CurrentForm->BeginItem();
        ItemBegun = true;
        // Page numbers count from 1 for each item; ReportSystem1PrintFooter raises them.
        CurrentForm->PageNo = 1;
    }
    // Cleared so the first NewPage does not end the item just begun.
    ItemDone = false;
    // The proposed name only spares typing: a program folder that cannot be written does not
    // stop the run.
    try {
        ini::TIniFile defaults(PrintDefaultsFile());
        // With AutoCreateFN off an empty name is stored, replacing the previous proposal.
        defaults.WriteString(CurrentUserSection, "PrintDefault_OutFileName",
                             PrintOutputFileName(ReadUserPrefBool("AutoCreateFN", false), Now()));
    } catch (const ini::IniError& e) {
        ui::showWarning(std::string(e.what()) + "\r\nThe print defaults are not remembered.");
    } catch (const std::filesystem::filesystem_error& e) {
        ui::showWarning(std::string(e.what()) + "\r\nThe print defaults are not remembered.");
    }
}

void TForm_GPrint::endItem()
{
    // ItemBegun keeps EndItem to one call per BeginItem, however the run ends.
    if (CurrentForm && ItemBegun) {
        ItemBegun = false;
        CurrentForm->EndItem();
    }
}

void TForm_GPrint::abandonRun()
{
    // The run failed: the item it was on still gets its end, whose own failure adds nothing to
    // the message already shown.
    try {
        // Errors of the end are swallowed; the run's own error was already shown.
        endItem();
    } catch (const std::exception&) {
    }
}

void TForm_GPrint::endRun()
{
    endItem();
    showGenerating(false);
}

void TForm_GPrint::BitBtn_PrintClick()
{
    // The list is saved before printing, even when it is empty.
    SaveLastPrintList(*this);
    try {
        if (TV_Dest->topLevelItemCount() == 0) {
            ui::showInformation(kNothingToPrint);
        } else {
            beginRun();
            ReportSystem1.RunReport(CurrentUserSection, currentUserId());
            endRun();
        }
    } catch (const std::exception& e) {
        // The run ends where it failed; a failure with something to say is not passed over
        // as if the list had printed.
        if (*e.what())
            ui::showError(e.what());
        abandonRun();
    }
    // Puts the first item back in the options panel, since the run moved the current item.
    SelectFirstPrintListItem();
}

void TForm_GPrint::ReportSystem1Print(report::TBaseReport& Report)
{
    // Example with A and B: A's form was begun in beginRun and prints at index 0; at index 1
    // NewPage finds ItemDone set, ends A, begins B at CurrentIndex and B prints.
    for (int index = 0; index < TV_Dest->topLevelItemCount(); ++index) {
        CurrentIndex = index;
        // Items with no form are skipped and get no page.
        if (!PrintFormOf(TV_Dest->topLevelItem(index)))
            continue;
        if (index != 0)
            Report.NewPage();   // its event makes this item current
        if (CurrentForm)
            CurrentForm->PrintBody(Report);
        ItemDone = true;
    }
}

void TForm_GPrint::ReportSystem1NewPage(report::TBaseReport& Report)
{
    if (QWidget* status = ReportSystem1.StatusWindow(); status && !status->isActiveWindow()) {
        status->raise();
        status->repaint();
    }
    // Page breaks inside one item only forward to its form; a break after ItemDone switches to the
    // item at CurrentIndex.
    if (ItemDone) {
        ItemDone = false;
        endItem();
        QTreeWidgetItem* node = TV_Dest->topLevelItem(CurrentIndex);
        TV_Dest->setCurrentItem(node);
        CurrentForm = PrintFormOf(node);
        if (CurrentForm) {
            CurrentForm->BeginItem();
            ItemBegun = true;
            CurrentForm->PageNo = 1;
        }
    }
    if (CurrentForm)
        CurrentForm->NewPage(Report);
}

void TForm_GPrint::ReportSystem1PrintHeader(report::TBaseReport& Report)
{
    if (CurrentForm)
        CurrentForm->PrintHeader(Report);
}

void TForm_GPrint::ReportSystem1PrintFooter(report::TBaseReport& Report)
{
    if (CurrentForm) {
        CurrentForm->PrintFooter(Report);
        // Counts the pages printed for the item after each footer.
        ++CurrentForm->PageNo;
    }
}

// --- The forced-PDF roads ------------------------------------------------------------------

std::filesystem::path TForm_GPrint::printListToPdf(const std::function<std::filesystem::path()>& OutputFile)
{
    beginRun();
    std::filesystem::path pdfPath;
    {
        // The report system and the PDF export go back to what they were, also when the job
        // fails.
        struct Restore {
            TDBReportSystem& system;
            PdfExportSettings& pdf;
            // The kept values are read when Restore is built, before any setting below changes;
            // the destructor puts them back on success and on an exception.
            ReportDest dest = system.DefaultDest;
            bool native = system.DoNativeOutput;
            TRenderer* render = system.RenderObject;
            unsigned setups = system.SystemSetups;
            PdfExportSettings pdfKept = pdf;
            ~Restore()
            {
                system.DefaultDest = dest;
                system.DoNativeOutput = native;
                system.RenderObject = render;
                system.SystemSetups = setups;
                pdf = pdfKept;
            }
        } restore{ReportSystem1, PdfExport};

        TRenderer* pdfRenderer = nullptr;
        // The last renderer whose name matches wins.
        for (TRenderer* r : RegisteredRenderers())
            if (r && isPdfRenderer(*r))
                pdfRenderer = r;
        if (!pdfRenderer)
            throw std::runtime_error(kNoPdfRenderer);
        ReportSystem1.RenderObject = pdfRenderer;
        PdfExport.ShowSetupDialog = false;
        PdfExport.OpenAfterCreate = false;
        ReportSystem1.DefaultDest = ReportDest::File;
        ReportSystem1.DoNativeOutput = false;
        // OutputFile is asked only after the settings are in place and a PDF renderer was found.
        pdfPath = OutputFile();
        // A native path: UTF-8, not cp1252.
        ReportSystem1.OutputFileName = QString::fromStdString(pdfPath.string());
        // The setup dialog is turned off so the run writes without asking.
        ReportSystem1.SystemSetups &= ~ssAllowSetup;
        ReportSystem1.RunReport(CurrentUserSection, currentUserId());
        endItem();
    }
    // Reached only on success; a thrown error leaves the generating panel to the caller's
    // handling.
    showGenerating(false);
    return pdfPath;
}

void TForm_GPrint::BitBtn1Click(int Tag)
{
    SaveLastPrintList(*this);
    // The wait cursor lasts for the whole handler, message boxes included.
    ui::WaitCursor hourglass;
    try {
        if (TV_Dest->topLevelItemCount() == 0) {
            ui::showInformation(kNothingToPrint);
        } else {
            const std::filesystem::path pdfPath =
                printListToPdf([Tag] { return std::filesystem::path(UploadRoadPdfPath(Tag)); });
            FinishUploadRoad(Tag, pdfPath.string(), *this);
        }
    } catch (const std::exception& e) {
        if (*e.what())
            ui::showError(e.what());
        abandonRun();
    }
    SelectFirstPrintListItem();
}

// --- The WQPN print ------------------------------------------------------------------------

namespace {

using OptionKeys = std::vector<std::pair<std::string, std::string>>;

// Formal, 10% shading, the cover page with recap, comments and vitals, the Total Page, and
// user notes, depreciation and item numbers with each line item.
const OptionKeys kEstimateProfile = {
    {"RGFormat", "1"}, {"RGShading", "2"}, {"CBEst", "1"},   {"CBBreak", "0"},
    {"CBCover", "1"},  {"CBRecap", "1"},   {"CBENote", "1"}, {"CBVital", "1"},
    {"CBTPage", "1"},  {"CBUNotes", "1"},  {"CBDep", "1"},   {"CBTrackNum", "1"}};
// Building and A.P.S. estimates add the building information and valuation to the cover page
// and the wall and height information to the line items.
const OptionKeys kBuildingProfile = {{"CBInfo", "1"}, {"CBVal", "1"}, {"CBWall", "1"}};
// What the estimate form's "Clear" leaves: no appendix reports.
// (Both trade-breakdown buttons off cannot be stored; with the breakdown off they do not count.)
const OptionKeys kEstimateClear = {
    {"CBAddons", "0"}, {"CBAST", "0"},      {"CBAST2", "0"}, {"CBLessTrades", "0"}, {"CBTrades", "0"},
    {"RBDetailed", "0"}, {"CBRemProt", "0"}, {"CBMold", "0"}, {"CBNonMold", "0"},   {"CBAreaDimSum", "0"}};

// One options blob held in memory for a form to write into and read from.
class OptionsBuffer : public db::FieldOwner {
public:
    // The field is bound to def and to this object as owner; it is declared after def and value so
    // both exist before it is built.
    OptionsBuffer() : field(def, this, 0) {}
    OptionsBuffer(const OptionsBuffer&) = delete;
    // Copying is refused because the field points back at this object.
    OptionsBuffer& operator=(const OptionsBuffer&) = delete;

    const db::Variant& fieldValue(int) override { return value; }
    // Stored values are converted to the memo field's type.
    void setFieldValue(int, const db::Variant& Value) override { value = db::coerceToField(def, Value); }
    bool fieldCanModify(int) const override { return true; }

    const db::FieldDef def{"StoredOptions", db::FieldType::Memo, 1};
    db::Variant value;
    db::TField field;
};

// Sets Keys of Section over the form's own options, so whatever they do not name keeps the
// form's set-up: SaveOptions, the keys written, LoadOptions.
void overlayOptions(TForm_QUEPrint& Form, const std::string& Section, const std::vector<OptionKeys>& Keys)
{
    // The form writes its options into the buffer, the keys are set on top in order, so a later
    // list wins for a repeated key, and the form reloads the result.
    OptionsBuffer blob;
    Form.SaveOptions(blob.field);
    ini::TMemIniFile ini;
    ReadOptionsBlob(blob.field, ini);
    for (const OptionKeys& keys : Keys)
        for (const auto& [key, value] : keys)
            ini.WriteString(Section, key, value);
    WriteOptionsBlob(blob.field, ini);
    Form.LoadOptions(blob.field);
}

// The dual-list forms' options naming every picture or document of the claim's table, in table
// order ("Name0", "Name1", ...): loading them includes them all.
OptionKeys allNamesOf(const std::string& ClaimFolder, const char* TableName)
{
    OptionKeys keys;
    // A missing table gives no keys, so the form's own selection stays.
    if (!claimFile(ClaimFolder, TableName))
        return keys;
    db::TTable table;
    table.SetDatabaseName(ClaimFolder);
    table.SetReadOnly(true);
    openGuarded(table, TableName);
    // Names are numbered by kept rows, so skipped rows leave no gaps: rows with ids 5, -1 and 7
    // give Name0 and Name1.
    for (table.First(); !table.Eof(); table.Next())
        if (table.FieldByName("UniqueTransaction").AsInteger() >= 0)
            keys.emplace_back("Name" + std::to_string(keys.size()),
                              table.FieldByName("Description").AsString());
    closeGuarded(table);
    return keys;
}

}  // namespace

std::filesystem::path WqpnPdfPath(const std::string& ClaimNumber, const QDateTime& Now)
{
    // At most the first six characters are used; slashes and nulls become underscores before the
    // name leaves cp1252.
    std::string number = ClaimNumber.substr(0, 6);
    for (char& c : number)
        if (c == '/' || c == '\\' || c == '\0')
            c = '_';
    const std::string name =
        text::cp1252ToUtf8(number) + "_01_" + Now.toString(QStringLiteral("yyyyMMdd_HHmmss")).toStdString() + ".PDF";
    std::filesystem::path folder;
    try {
        const std::filesystem::path program = winfs::ProgramFolder();
        const ini::TIniFile settings(program / "QJTLP.ini");
        const std::string configured = settings.ReadString("WQPN", "OPath", "");
        // The folder comes from QJTLP.ini's WQPN OPath, or the program folder when none is set.
        folder = configured.empty() ? program : std::filesystem::path(db::nativeFolder(configured));
    } catch (const std::exception&) {
        // When reading the settings throws, the folder is empty and the result is the bare file
        // name.
        folder.clear();
    }
    return folder / name;
}

void TForm_GPrint::applyWqpnProfiles()
{
    const std::string claimFolder = GetClaimFolder();
    // Options are chosen by caption; captions with no profile keep the form's own set-up.
    for (int i = 0; i < PrintListCount(); ++i) {
        TForm_QUEPrint* form = PrintListForm(i);
        if (!form)
            continue;
        const std::string caption = PrintListCaption(i);
        if (caption == "Building Estimate" || caption == "A.P.S Estimate")
            overlayOptions(*form, "EstPrint", {kEstimateProfile, kBuildingProfile, kEstimateClear});
        else if (caption == "Contents Estimate")
            overlayOptions(*form, "EstPrint", {kEstimateProfile, kEstimateClear});
        else if (caption == "Photo Sheets")
            overlayOptions(*form, "PhotoPrint", {allNamesOf(claimFolder, "Image.db")});
        else if (caption == "Scanned Document")
            overlayOptions(*form, "ScanDocPrint", {allNamesOf(claimFolder, "ScnDoc.db")});
    }
}

void TForm_GPrint::BitBtn3Click()
{
    try {
        // Every top-level item of the available list is added, a group as its children; the
        // contractor list is not read.
        for (int i = 0; i < TV_Source->topLevelItemCount(); ++i)
            AddToPrintList(TV_Source->topLevelItem(i), nullptr);
        SaveLastPrintList(*this);
        applyWqpnProfiles();
        // An empty list is reported through the catch below with the printing-error prefix.
        if (TV_Dest->topLevelItemCount() == 0)
            throw std::runtime_error(kNothingToPrint);
        const auto& row = common::claimAccess().claimsRow;
        const std::string claimNumber = claimsField(row ? row() : nullptr, "ClaimNumber");
        // Read once so the file name uses a single time.
        const QDateTime now = Now();
        printListToPdf([&] { return WqpnPdfPath(claimNumber, now); });
    } catch (const std::exception& e) {
        // A silent database error has had its box from the failed step.
        if (*e.what())
            ui::showError(std::string("Printing Error: ") + e.what());
    }
    SelectFirstPrintListItem();
}
