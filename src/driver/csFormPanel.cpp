#include "driver/csFormPanel.h"
#include "platform/ui/Guard.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

#include <cctype>
#include <stdexcept>

TcsFormPanel::TcsFormPanel(QWidget* parent) : QFrame(parent)
{
    resize(width(), 82);
    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    // The forms lay themselves out to the panel's width; only a tall one scrolls.
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Tab goes from the list straight to the form's first control, and the area follows it.
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_focusWatch = connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* Now) {
        if (Now && m_form && m_form->isAncestorOf(Now))
            m_scroll->ensureWidgetVisible(Now);
    });
    m_scroll->setGeometry(contentsRect());
}

TcsFormPanel::~TcsFormPanel()
{
    // Hiding the form and freeing the area move the focus; by then this is no panel any more.
    disconnect(m_focusWatch);
    release();
}

void TcsFormPanel::release()
{
    if (!m_form)
        return;
    QWidget* old = m_scroll->takeWidget();
    if (old) {
        for (QWidget* w : wheelTakers(old))
            w->removeEventFilter(this);
        old->hide();
        // Back where it came from; a form without a parent stays a hidden window.
        old->setParent(m_formParent, m_formParent ? Qt::Widget : Qt::Window);
        old->hide();
    }
    m_form = nullptr;
    m_formParent = nullptr;
}

void TcsFormPanel::ShowForm(QWidget* NewForm)
{
    if (NewForm == m_form.data())
        return;
    DoBeforeFormChanged();
    release();
    if (NewForm) {
        m_formParent = NewForm->parentWidget();
        m_form = NewForm;
        NewForm->setWindowFlags(Qt::Widget);
        m_scroll->setWidget(NewForm);
        for (QWidget* w : wheelTakers(NewForm))
            w->installEventFilter(this);
        m_scroll->setGeometry(contentsRect());
        NewForm->show();
    }
    DoAfterFormChanged();
}

QList<QWidget*> TcsFormPanel::wheelTakers(QWidget* Form)
{
    QList<QWidget*> out;
    for (QWidget* w : Form->findChildren<QWidget*>())
        if (qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractSpinBox*>(w))
            out << w;
    return out;
}

bool TcsFormPanel::eventFilter(QObject* Watched, QEvent* Event)
{
    // Scrolling the options with the wheel must not change a list or a number it passes over:
    // only the control with the focus takes the wheel, under any other the area scrolls.
    if (Event->type() == QEvent::Wheel && !static_cast<QWidget*>(Watched)->hasFocus()) {
        QCoreApplication::sendEvent(m_scroll->verticalScrollBar(), Event);
        return true;
    }
    return QFrame::eventFilter(Watched, Event);
}

void TcsFormPanel::SetFormName(const std::string& Value)
{
    std::string name = Value;
    if (!name.empty())
        name[0] = char(std::toupper(static_cast<unsigned char>(name[0])));
    if (name == m_formName)
        return;
    m_formName = name;
    ShowForm(nullptr);
    update();
}

void TcsFormPanel::SetFormInDLL(bool Value)
{
    if (Value)
        throw std::invalid_argument("Forms in a library are not supported");
}

void TcsFormPanel::DoAfterFormChanged()
{
    if (OnAfterFormChanged)
        OnAfterFormChanged(this);
}

void TcsFormPanel::DoBeforeFormChanged()
{
    if (OnBeforeFormChanged)
        OnBeforeFormChanged(this);
}

QWidget* TcsFormPanel::findNamedForm() const
{
    const QString wanted = QStringLiteral("T") + QString::fromLatin1(m_formName.c_str()).toUpper();
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != window() && QString::fromLatin1(w->metaObject()->className()).toUpper() == wanted)
            return w;
    return nullptr;
}

void TcsFormPanel::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    if (m_form || m_lookupQueued || m_formName.empty())
        return;
    // Re-parenting while painting is not allowed: the form is shown once the paint is over.
    m_lookupQueued = true;
    QTimer::singleShot(0, this, ui::guard([this] {
        m_lookupQueued = false;
        if (!m_form)
            ShowForm(findNamedForm());
    }));
}

void TcsFormPanel::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    m_scroll->setGeometry(contentsRect());
}
