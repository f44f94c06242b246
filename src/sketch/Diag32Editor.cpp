// The editor side of the diagram form: the palette and nudging form beside the sketch, the
// buttons and their dialogs, the orientation and mode panels, and the hint labels.
#include "sketch/Diag32.h"

#include "platform/ui/Guard.h"
#include "sketch/QKDrawDialogs.h"

#include "datastore/Qjvdata.h"
#include "datastore/TableGuards.h"
#include "platform/text/Cp1252.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTreeWidget>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace sketch {

namespace {

// Neither message number is passed to any of the calls below: every button in this file posts and
// edits with kMsgGeneralDatabaseException.
constexpr int kMsgPostDiagram = 2303;
constexpr int kMsgEditDiagram = 2304;

// A label that reports clicks.
class ClickLabel : public QLabel {
public:
    // Any mouse button released over the label runs the handler, even without a press on it first.
    // The pointing-hand cursor is the only sign that the label can be clicked.
    ClickLabel(const QString &text, QWidget *parent, std::function<void()> onClick)
        : QLabel(text, parent), m_onClick(std::move(onClick))
    {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void mouseReleaseEvent(QMouseEvent *) override { m_onClick(); }

private:
    std::function<void()> m_onClick;
};

// Hides the sketch while a dialog is up and shows and focuses it again afterwards.
struct SketchHidden {
    // Hiding happens in the constructor and showing in the destructor, so the canvas comes back
    // visible and focused even when the code between them throws.
    explicit SketchHidden(TQKDraw &draw) : draw(draw) { draw.setVisible(false); }
    ~SketchHidden()
    {
        draw.setVisible(true);
        draw.setFocus();
    }
    TQKDraw &draw;
};

}  // namespace

// A single function-local object, built on first call, is shared by every diagram form. Whoever
// installs the callbacks writes its fields, and each click reads them at that moment.
TDiagramEditorActions &DiagramEditorActions()
{
    static TDiagramEditorActions actions;
    return actions;
}

// An unset RunModal falls back to the dialog's own exec, so outside tests every dialog runs its
// real modal loop.
int TForm_Diag32::runModal(QDialog &dialog) { return RunModal ? RunModal(dialog) : dialog.exec(); }

// The layout is cast to QBoxLayout without a check. GS_Scale, GS_Free, Label3, QKDraw1 and
// CheckBox1 must already exist when this runs, because each is used without a null test.
void TForm_Diag32::buildEditor(QLayout *layout)
{
    auto *buttons = new QHBoxLayout;
    // Each button calls its member handler inside ui::guarded, like every other callback in this
    // file.
    auto button = [&](const char *caption, void (TForm_Diag32::*handler)()) {
        auto *b = new QPushButton(QString::fromLatin1(caption), this);
        buttons->addWidget(b);
        connect(b, &QPushButton::clicked, this, [this, handler] { ui::guarded([&] { (this->*handler)(); }); });
        return b;
    };
    // Not added to the button row and hidden; its only effect is to focus the sketch.
    BtnTools = new QPushButton(QStringLiteral("Tools"), this);
    BtnTools->hide();
    connect(BtnTools, &QPushButton::clicked, this, ui::guard([this] { QKDraw1->setFocus(); }));
    BtnSettings = button("Settings", &TForm_Diag32::SettingsClick);
    BtnNotes = button("Notes", &TForm_Diag32::NotesClick);
    BtnOrient = button("Orient.", &TForm_Diag32::OrientClick);
    BtnCalc = button("Calc", &TForm_Diag32::CalcClick);
    BtnSave = button("Save", &TForm_Diag32::SaveClick);
    BtnLoad = button("Load", &TForm_Diag32::LoadClick);
    BtnHelp = button("Help", &TForm_Diag32::HelpClick);
    EDescription = new QLineEdit(this);
    connect(EDescription, &QLineEdit::textEdited, this,
            [this](const QString &text) { ui::guarded([&] { DescriptionEdited(text::fromQString(text)); }); });
    buttons->addWidget(EDescription, 1);
    // Each click moves the stored orientation one step through CycleOrientation.
    OrientLabel = new ClickLabel({}, this, [this] { ui::guarded([&] { CycleOrientation(); }); });
    // "No Clue" is the longest of the five headings, so reserving its width plus 8 pixels keeps
    // the button row from shifting as the heading cycles.
    OrientLabel->setMinimumWidth(OrientLabel->fontMetrics().horizontalAdvance(QStringLiteral("No Clue")) + 8);
    buttons->addWidget(OrientLabel);
    static_cast<QBoxLayout *>(layout)->addLayout(buttons);

    // The mode panels switch between CAD to scale and freehand.
    for (QLabel *mode : {GS_Scale, GS_Free}) {
        mode->setCursor(Qt::PointingHandCursor);
        mode->installEventFilter(this);
    }

    auto *body = new QHBoxLayout;
    Panel_Tools = new QWidget(this);
    FP1a = new QWidget(this);
    GS_QuickDraw = new QWidget(this);
    auto *quick = new QVBoxLayout(GS_QuickDraw);
    quick->setContentsMargins(0, 0, 0, 0);
    // Label3 lives inside the QuickSketch panel, which starts hidden; surfaceKey shows it.
    Label3->setParent(GS_QuickDraw);
    quick->addWidget(Label3);
    GS_QuickDraw->hide();
    auto *side = new QVBoxLayout;
    side->addWidget(Panel_Tools);
    side->addWidget(FP1a);
    side->addStretch();
    body->addLayout(side);
    auto *sketch = new QVBoxLayout;
    sketch->addWidget(GS_QuickDraw);
    sketch->addWidget(QKDraw1, 1);
    body->addLayout(sketch, 1);
    static_cast<QBoxLayout *>(layout)->addLayout(body, 1);

    // A canvas shown at zoom 100 fills 600 pixels; the zoom setting scales from there.
    QKDraw1->SetDrawSurfaceStartSize(600);
    // QCheckBox::clicked fires only on user interaction, so a programmatic setChecked does not
    // change the join setting.
    connect(CheckBox1, &QCheckBox::clicked, this,
            [this](bool on) { ui::guarded([&] { QKDraw1->SetDrawSurfaceJoinObjects(on); }); });
    // The second mouse argument is ignored; the key handler likewise ignores the key code and
    // never sets the handled flag.
    QKDraw1->OnSurfaceMouse = [this](int phase, unsigned) { surfaceMouse(phase); };
    QKDraw1->OnKeyStroke = [this](TQKDraw &, int, unsigned, bool &) { surfaceKey(); };
}

// The second call returns at once, because m_palette is assigned only after both forms exist. The
// resize form writes its hints into Label1, and the palette drives the GS_QuickDraw panel.
void TForm_Diag32::embedEditorForms()
{
    if (m_palette)
        return;
    auto fill = [](QWidget *host, QWidget *child) {
        auto *l = new QVBoxLayout(host);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(child);
    };
    m_resize = new TForm_QKResize(*QKDraw1, Label1, FP1a);
    fill(FP1a, m_resize);
    m_palette = new TForm_QKDrawMode(*QKDraw1, GS_QuickDraw, Panel_Tools);
    fill(Panel_Tools, m_palette);
    m_resize->show();
    m_palette->show();
}

// Null pointers are skipped, so this may run when the forms were never embedded. Both pointers are
// reset afterwards, so embedEditorForms can build them again.
void TForm_Diag32::releaseEditorForms()
{
    for (QWidget *w : std::initializer_list<QWidget *>{m_palette, m_resize}) {
        if (w) {
            w->hide();
            w->setParent(nullptr);
            delete w;
        }
    }
    m_palette = nullptr;
    m_resize = nullptr;
}

// Before the palette is embedded this does nothing, so the auto-dimension button only follows the
// mode once the forms exist.
void TForm_Diag32::layOutPalette(bool Scale)
{
    if (!m_palette)
        return;
    // Freehand draws no auto-dimension lines.
    m_palette->Buttons[TForm_QKDrawMode::cmAutoDim]->setVisible(Scale);
}

// On phase 2 the hint text shows only while the drawing mode is 0 and is cleared otherwise; on any
// other phase it always shows. Label3 keeps its text only in mode 10, phase 0 hides it, and phase
// 2 also refreshes the palette's edit buttons.
void TForm_Diag32::surfaceMouse(int Phase)
{
    const int mode = QKDraw1->DrawSurfaceMode();
    if (Phase == 2)
        Label1->setText(mode == 0 ? text::toQString(QKDraw1->GetHintText()) : QString());
    else
        Label1->setText(text::toQString(QKDraw1->GetHintText()));
    if (mode != 10)
        Label3->clear();
    if (Phase == 0)
        Label3->hide();
    if (Phase == 2 && m_palette)
        m_palette->UpdateEditButtons();
}

// Status text from a keystroke is shown only in drawing mode 10; in other modes Label3 keeps
// whatever surfaceMouse left.
void TForm_Diag32::surfaceKey()
{
    if (QKDraw1->DrawSurfaceMode() != 10)
        return;
    Label3->setText(text::toQString(QKDraw1->GetStatusText()));
    Label3->show();
}

// A table that is neither in edit state nor open is left untouched, with false returned. A truthy
// result from a guarded step counts as failure, so a failed post skips the edit.
bool TForm_Diag32::PostAndEdit(int PostIdent, int EditIdent)
{
    if (!IsTableEditing(TblDiagram) && !TblDiagram.Active())
        return false;
    if (PostTableGuarded(&TblDiagram, PostIdent))
        return false;
    return !EditTableGuarded(&TblDiagram, EditIdent);
}

// The canvas button is usable only in CAD-to-scale mode. The options dialog's own sub-dialogs also
// go through runModal and count as confirmed only when Accepted. The outer result is ignored.
void TForm_Diag32::SettingsClick()
{
    SketchHidden hidden(*QKDraw1);
    TForm_QKDrawOptions options(*QKDraw1, this);
    options.CanvasBtn->setEnabled(QKDraw1->ScaleMode());
    options.RunDialog = [this](QDialog &d) { return runModal(d) == QDialog::Accepted; };
    runModal(options);
}

// The sketch's pending edit is pushed into the control before the row is posted and reopened. The
// Notes callback therefore sees the stored sketch with the row in edit state again. When posting
// fails, the sketch is never hidden.
void TForm_Diag32::NotesClick()
{
    QKDraw1->PostEdit();
    if (!PostAndEdit(kMsgGeneralDatabaseException, kMsgGeneralDatabaseException))
        return;
    SketchHidden hidden(*QKDraw1);
    if (DiagramEditorActions().Notes)
        DiagramEditorActions().Notes(*this);
}

// The heading label is re-read from the field after the dialog, whatever the dialog returned.
void TForm_Diag32::OrientClick()
{
    if (!IsTableEditing(TblDiagram))
        return;
    SketchHidden hidden(*QKDraw1);
    TForm_MTOrient orient(TblDiagram, this);
    runModal(orient);
    OrientLabel->setText(text::toQString(TblDiagram.FieldByName("Orientation").AsString()));
}

// Calc and Load need the row in edit state but do not post it first, unlike Notes and Save.
void TForm_Diag32::CalcClick()
{
    if (!IsTableEditing(TblDiagram))
        return;
    if (DiagramEditorActions().Calc)
        DiagramEditorActions().Calc(*this);
}

// Posting first means the library saves what is stored in the row, not an unposted sketch.
void TForm_Diag32::SaveClick()
{
    QKDraw1->PostEdit();
    if (!PostAndEdit(kMsgGeneralDatabaseException, kMsgGeneralDatabaseException))
        return;
    if (DiagramEditorActions().Save)
        DiagramEditorActions().Save(*this);
}

void TForm_Diag32::LoadClick()
{
    if (!IsTableEditing(TblDiagram))
        return;
    if (DiagramEditorActions().Load)
        DiagramEditorActions().Load(*this);
}

// The first lookup is cached. A failed lookup caches kDefaultHelpTopic, so the help table is asked
// only once per form. A synthetic F1 key press is then sent to the form.
void TForm_Diag32::HelpClick()
{
    if (HelpContext == 0) {
        try {
            HelpContext = GetHelpTopic("Diagram QJV");
        } catch (const std::exception &) {
            HelpContext = kDefaultHelpTopic;   // the help table has said why
        }
    }
    // The program's help viewer answers F1 in any window.
    QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
    QApplication::sendEvent(this, &f1);
}

// The row is written only in edit state. The tree node is renamed only for non-empty text, so
// clearing the box leaves the node's old name.
void TForm_Diag32::DescriptionEdited(const std::string &Text)
{
    if (IsTableEditing(TblDiagram))
        TblDiagram.FieldByName("Description").SetAsString(Text);
    if (m_treeView && !Text.empty() && m_treeView->currentItem())
        m_treeView->currentItem()->setText(0, text::toQString(Text));
}

// The loop stops at index 3 because "West" has no successor and falls to the default. For example,
// "South" matches at i = 2 and gives "East"; "West" or unknown text gives "No Clue".
void TForm_Diag32::CycleOrientation()
{
    if (!IsTableEditing(TblDiagram))
        return;
    static const char *const order[] = {"No Clue", "North", "South", "East", "West"};
    db::TField &field = TblDiagram.FieldByName("Orientation");
    const std::string now = field.AsString();
    std::string next = "No Clue";
    for (int i = 0; i < 4; ++i) {
        if (now == order[i])
            next = order[i + 1];
    }
    field.SetAsString(next);
    OrientLabel->setText(text::toQString(next));
}

// The canvas is hidden while the mode changes, so the in-between state is not painted. Entering
// freehand also sets zoom 40 before RefreshModeDisplay applies the rest.
void TForm_Diag32::ToggleScaleMode()
{
    QKDraw1->setVisible(false);
    QKDraw1->SetScaleMode(!QKDraw1->ScaleMode());
    if (!QKDraw1->ScaleMode())
        QKDraw1->SetDrawSurfaceZoom(40);
    RefreshModeDisplay();
    QKDraw1->setVisible(true);
}

// A release on either mode panel is consumed and toggles the mode; other events go to the base
// filter.
bool TForm_Diag32::eventFilter(QObject *watched, QEvent *event)
{
    if ((watched == GS_Scale || watched == GS_Free) && event->type() == QEvent::MouseButtonRelease) {
        ui::guarded([&] { ToggleScaleMode(); });
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace sketch

namespace sketch {

// Stretch printing stays off after this, for every later print of the sketch.
void TForm_Diag32::PrintForm()
{
    QKDraw1->SetStretchPrinting(false);
    if (DiagramEditorActions().PrintBlank)
        DiagramEditorActions().PrintBlank(*this);
}

}  // namespace sketch
