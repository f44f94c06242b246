/*
 * Builds the length calculator dialog and keeps it in step with a TCalcLMState. Every key button,
 * menu action and setter passes to the state object. Then refresh copies the key enables,
 * captions, inch-key visibility, OK enable and the two display halves back into the widgets. The
 * key and unit handlers catch conversion errors from the state and show them in an error box.
 * Execute runs the dialog modally and rewrites the display once it is accepted.
 */
#include "measure/Dzcalclm.h"

#include "platform/text/Cp1252.h"
#include "platform/text/NumberText.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guard.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace measure {

using Key = TCalcLMState::Key;

TRozuvCalcLM::TRozuvCalcLM(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("RozuvCalcLM"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);

    auto *menuBar = new QMenuBar(this);
    QMenu *file = menuBar->addMenu(QStringLiteral("&File"));
    // Return accepts the dialog even while the OK button is disabled.
    connect(file->addAction(QStringLiteral("&Return")), &QAction::triggered, this, &QDialog::accept);
    connect(file->addAction(QStringLiteral("&Cancel")), &QAction::triggered, this, &QDialog::reject);
    QMenu *edit = menuBar->addMenu(QStringLiteral("&Edit"));
    Copy1 = edit->addAction(QStringLiteral("&Copy"));
    Paste1 = edit->addAction(QStringLiteral("&Paste"));
    connect(Copy1, &QAction::triggered, this, ui::guard(this, &TRozuvCalcLM::Copy1Click));
    connect(Paste1, &QAction::triggered, this, ui::guard(this, &TRozuvCalcLM::Paste1Click));
    QMenu *units = menuBar->addMenu(QStringLiteral("&Units"));
    English1 = units->addAction(QStringLiteral("&English"));
    Metric1 = units->addAction(QStringLiteral("&Metric"));
    English1->setCheckable(true);
    Metric1->setCheckable(true);
    // English starts checked to match the state's initial mode.
    English1->setChecked(true);
    connect(English1, &QAction::triggered, this, ui::guard([this] { unitsClick(false); }));
    connect(Metric1, &QAction::triggered, this, ui::guard([this] { unitsClick(true); }));

    // The display: the text left of the cursor, then the text right of it, right-aligned.
    auto *display = new QFrame(this);
    display->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    display->setMinimumHeight(22);
    auto *displayLayout = new QHBoxLayout(display);
    displayLayout->setContentsMargins(1, 1, 1, 1);
    displayLayout->setSpacing(2);
    DisplayLeft = new QLabel(display);
    DisplayRight = new QLabel(display);
    DisplayLeft->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    DisplayRight->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The left border of the right half draws the editing cursor between the two halves.
    DisplayRight->setStyleSheet(QStringLiteral("border-left: 1px solid palette(text);"));
    displayLayout->addWidget(DisplayLeft, 1);
    displayLayout->addWidget(DisplayRight, 0);

    auto *keypad = new QFrame(this);
    keypad->setFrameStyle(QFrame::Box | QFrame::Sunken);
    auto *grid = new QGridLayout(keypad);
    grid->setSpacing(3);
    // These are the grid positions of the keys; row 4 leaves columns 0 and 5 empty.
    const struct { Key key; int row, col; } layout[] = {
        {Key::MemoryClear, 0, 0}, {Key::Back, 0, 1}, {Key::Left, 0, 2}, {Key::Right, 0, 3}, {Key::ClearEntry, 0, 4},
        {Key::Clear, 0, 5},
        {Key::MemoryRecall, 1, 0}, {Key::Digit7, 1, 1}, {Key::Digit8, 1, 2}, {Key::Digit9, 1, 3}, {Key::Divide, 1, 4},
        {Key::ChangeSign, 1, 5},
        {Key::MemoryStore, 2, 0}, {Key::Digit4, 2, 1}, {Key::Digit5, 2, 2}, {Key::Digit6, 2, 3},
        {Key::Multiply, 2, 4}, {Key::Feet, 2, 5},
        {Key::MemoryAdd, 3, 0}, {Key::Digit1, 3, 1}, {Key::Digit2, 3, 2}, {Key::Digit3, 3, 3},
        {Key::Subtract, 3, 4}, {Key::Inch, 3, 5},
        {Key::Digit0, 4, 1}, {Key::Point, 4, 2}, {Key::Equals, 4, 3}, {Key::Add, 4, 4},
    };
    for (const auto &k : layout) {
        auto *b = new QToolButton(keypad);
        b->setText(text::toQString(m_state.caption(k.key)));
        b->setMinimumSize(32, 25);
        // Keys take no focus, so clicking one leaves the keyboard focus where it was.
        b->setFocusPolicy(Qt::NoFocus);
        grid->addWidget(b, k.row, k.col);
        // Every key, the inch key included, goes into m_keys, which refresh and KeyButton index.
        m_keys[k.key] = b;
        // Each button's slot captures its own key by value.
        connect(b, &QToolButton::clicked, this, ui::guard([this, key = k.key] { keyClick(key); }));
    }

    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
    HelpBtn = new QPushButton(QStringLiteral("&Help"), this);
    OKBtn->setDefault(true);
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(HelpBtn, &QPushButton::clicked, this, ui::guard(this, &TRozuvCalcLM::HelpBtnClick));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(HelpBtn);
    buttons->addStretch();
    buttons->addWidget(CancelBtn);
    buttons->addWidget(OKBtn);

    auto *main = new QVBoxLayout(this);
    main->setMenuBar(menuBar);
    main->addWidget(display);
    main->addWidget(keypad);
    main->addLayout(buttons);
    main->setSizeConstraint(QLayout::SetFixedSize);
    // Sets the captions, enables and display from the initial state.
    refresh();
}

void TRozuvCalcLM::SetDisplayText(const std::string &Text)
{
    m_state.SetDisplayText(Text);
    refresh();
}

bool TRozuvCalcLM::Execute()
{
    // Any rejection returns false and leaves the display as it was.
    if (exec() != QDialog::Accepted)
        return false;
    try {
        // The display is read and written again in the current mode, so in English mode "10.5"
        // becomes 10 feet 6 inches. An unreadable display, such as "Error" after Return, shows the
        // error box and returns false.
        m_state.SetDisplayText(m_state.FormatLinear(ParseLinear(m_state.DisplayText())));
    } catch (const text::ConversionError &e) {
        ui::showError(e.what());
        return false;
    }
    refresh();
    return true;
}

void TRozuvCalcLM::keyClick(Key K)
{
    try {
        // A ConversionError from the state, as from the memory store and add keys, shows an error
        // box; the display refreshes either way.
        m_state.press(K);
    } catch (const text::ConversionError &e) {
        ui::showError(e.what());
    }
    refresh();
}

void TRozuvCalcLM::unitsClick(bool Metric)
{
    // The check marks follow the choice before the conversion, and so does the state's mode, so
    // both stay changed when the display fails to convert.
    English1->setChecked(!Metric);
    Metric1->setChecked(Metric);
    try {
        Metric ? m_state.setMetric() : m_state.setEnglish();
    } catch (const text::ConversionError &e) {
        ui::showError(e.what());
    }
    refresh();
}

void TRozuvCalcLM::Copy1Click()
{
    // Copies the whole display, "Error" included.
    QGuiApplication::clipboard()->setText(text::toQString(m_state.DisplayText()));
}

void TRozuvCalcLM::Paste1Click()
{
    // A clipboard text that is not a length is ignored.
    m_state.Paste(text::fromQString(QGuiApplication::clipboard()->text()));
    refresh();
}

void TRozuvCalcLM::HelpBtnClick()
{
    // The help viewer shows the form's help context on F1.
    QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
    // The synthetic F1 key press goes to the dialog itself.
    QApplication::sendEvent(this, &f1);
}

void TRozuvCalcLM::refresh()
{
    for (auto &[key, button] : m_keys) {
        button->setEnabled(m_state.enabled(key));
        // Captions are set again each time because the feet key reads "m" in metric mode.
        button->setText(text::toQString(m_state.caption(key)));
    }
    // The inch key is hidden in metric mode.
    m_keys[Key::Inch]->setVisible(m_state.inchKeyVisible());
    OKBtn->setEnabled(m_state.okEnabled());
    DisplayLeft->setText(text::toQString(m_state.LeftText()));
    DisplayRight->setText(text::toQString(m_state.RightText()));
}

}  // namespace measure
