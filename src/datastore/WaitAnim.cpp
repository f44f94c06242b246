#include "datastore/WaitAnim.h"

#include "datastore/AnimationThread.h"
#include "datastore/WaitForms_p.h"
#include "platform/ui/Guard.h"

#include <QCoreApplication>
#include <QFrame>
#include <QLabel>

#include <exception>

namespace {

using datastore::waitforms::arial;
using datastore::waitforms::centreOnScreen;

constexpr int kClientWidth = 334;
constexpr int kClientHeight = 212;
constexpr int kAnimationTop = 40;

}  // namespace

TForm_WaitAnim::TForm_WaitAnim(QWidget *Owner, int BarDelayMs)
    : QWidget(Owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      m_barDelayMs(BarDelayMs)
{
    setWindowTitle(QStringLiteral("Please wait"));
    setFixedSize(kClientWidth, kClientHeight);
    setFont(arial(0, false));

    Animate1 = new QWidget(this);
    Animate1->setObjectName(QStringLiteral("Animate1"));
    Animate1->setGeometry(0, 0, 304, 60);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->move(0, 0);
    Image1->adjustSize();

    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setFont(arial(15, true));
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setWordWrap(true);
    Label1->setGeometry(8, 100, kClientWidth - 16, 60);
    Label1->hide();

    Label2 = new QLabel(QStringLiteral("Processing please wait ..."), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setFont(arial(17, true));
    Label2->setAlignment(Qt::AlignCenter);
    Label2->setGeometry(0, 64, kClientWidth, 28);
    Label2->hide();

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Panel1->setLineWidth(1);   // the bevel width: the bar stays inside it
    Panel1->setAutoFillBackground(true);
    Panel1->setGeometry(29, 24, 270, 27);
    Panel1->hide();

    centreOnScreen(this);
}

TForm_WaitAnim::~TForm_WaitAnim()
{
    // Before the children go: the thread's overlay lives on Panel1.
    BarThread.reset();
}

void TForm_WaitAnim::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    ui::guarded([this] { FormShow(); });
}

void TForm_WaitAnim::FormShow()
{
    if (PanelMode)
        raise();
    // Started from the event loop, once the form is on screen, as a posted message would be.
    if (Panel1->isVisibleTo(this))
        QMetaObject::invokeMethod(this, ui::guard(this, &TForm_WaitAnim::StartBarAnimation), Qt::QueuedConnection);
}

void TForm_WaitAnim::StartBarAnimation()
{
    if (BarThread)
        return;
    const int bevel = Panel1->lineWidth();
    const QRect rect = Panel1->rect().adjusted(bevel, bevel, -bevel, -bevel);
    BarThread = std::make_unique<TAnimationThread>(
        Panel1, rect, Panel1->palette().color(QPalette::Window), QColor(Qt::blue), m_barDelayMs);
    BarThread->start();
}

TForm_WaitAnim *ShowWaitAnimation(const QString &Caption, int CommonAvi, int BarDelayMs)
{
    Q_UNUSED(CommonAvi);   // one animation here for every kind the caller names
    try {
        auto form = std::make_unique<TForm_WaitAnim>(nullptr, BarDelayMs);
        form->setWindowTitle(Caption);
        form->Animate1->setGeometry(form->rect());
        form->Panel1->show();
        form->Panel1->raise();
        form->PanelMode = false;
        form->move(form->x(), kAnimationTop);
        form->show();
        return form.release();
    } catch (const std::exception &) {
        return nullptr;   // a wait form is never worth failing the step it decorates
    }
}

TForm_WaitAnim *ShowWaitPanel(const QString &Caption, const QString &Message, int BarDelayMs)
{
    Q_UNUSED(Message);
    try {
        auto form = std::make_unique<TForm_WaitAnim>(nullptr, BarDelayMs);
        form->setWindowTitle(Caption);
        form->Animate1->hide();
        form->Label1->hide();
        form->Image1->hide();
        form->Panel1->show();
        form->Label2->show();
        form->PanelMode = true;
        form->setWindowFlag(Qt::WindowStaysOnTopHint);
        form->setAttribute(Qt::WA_ShowWithoutActivating);
        form->show();
        QCoreApplication::processEvents();
        return form.release();
    } catch (const std::exception &) {
        return nullptr;
    }
}

void CloseWaitAnimation(TForm_WaitAnim *Form)
{
    if (!Form)
        return;
    Form->hide();
    delete Form;
}
