#include "datastore/waitloaddb.h"

#include "datastore/WaitForms_p.h"

#include <QCoreApplication>
#include <QFrame>
#include <QLabel>
#include <QProgressBar>

#include <algorithm>

namespace {

using datastore::waitforms::arial;
using datastore::waitforms::centreOnScreen;

constexpr int kClientWidth = 270;
constexpr int kClientHeight = 60;
constexpr int kPanel1Height = 29;
constexpr int kPanel2Height = 31;
constexpr int kMessageFitWidth = 246;
constexpr int kTextMargin = 10;

}  // namespace

TWaitForm::TWaitForm(QWidget *Owner)
    : QWidget(Owner, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                         | Qt::WindowStaysOnTopHint)
{
    setWindowTitle(QStringLiteral("Loading Database..."));
    setFont(arial(13, false));

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Panel1->setLineWidth(1);

    Gauge1 = new QProgressBar(Panel1);
    Gauge1->setObjectName(QStringLiteral("Gauge1"));
    Gauge1->setRange(0, 100);
    Gauge1->setValue(0);
    Gauge1->setFormat(QStringLiteral("%p%"));
    Gauge1->setTextVisible(true);
    Gauge1->setAlignment(Qt::AlignCenter);
    Gauge1->setFont(arial(13, true));

    Panel2 = new QFrame(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setAutoFillBackground(true);
    Panel2->setBackgroundRole(QPalette::Highlight);
    Panel2->setForegroundRole(QPalette::HighlightedText);
    Panel2->setFont(arial(13, true));
    Panel2->setGeometry(0, kPanel1Height, kClientWidth, kPanel2Height);

    Label1 = new QLabel(Panel2);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setForegroundRole(QPalette::HighlightedText);

    // Never seen: it only measures the message at the form's font.
    Label2 = new QLabel(this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->hide();

    setClientSize(kClientWidth, kClientHeight);
    centreOnScreen(this);
    FormCreate();
    show();
    FormShow();
}

void TWaitForm::FormCreate()
{
    Step = 5;
    ShowDetail(QString());
}

void TWaitForm::FormShow()
{
    QCoreApplication::processEvents();
}

void TWaitForm::setClientSize(int width, int height)
{
    setFixedSize(width, height);
    layoutPanels();
}

void TWaitForm::layoutPanels()
{
    Panel1->setGeometry(0, 0, width(), kPanel1Height);
    Gauge1->setGeometry(Panel1->contentsRect());
    if (m_panel2Aligned)
        Panel2->setGeometry(0, kPanel1Height, width(), std::max(0, height() - kPanel1Height));
    Label1->move(0, (Panel2->height() - Label1->height()) / 2);
}

void TWaitForm::SetProgress(int Done, int Total)
{
    int percent = 0;
    if (Done > Total)
        percent = 100;
    else if (Done > 0 && Total != 0)
        percent = int(qint64(Done) * 100 / Total);   // exact: no float rounding below a step
    if (percent % Step == 0 || percent == 100) {
        Gauge1->setValue(percent);
        Gauge1->repaint();
    }
}

void TWaitForm::SetMessage(const QString &Text)
{
    setWindowTitle(Text);
    Label2->setText(Text);
    Label2->adjustSize();
    if (Label2->width() + kTextMargin > kMessageFitWidth)
        setClientSize(Label2->width() + kTextMargin, height());
    centreOnScreen(this);
}

void TWaitForm::SetStep(int Percent)
{
    Step = std::max(1, Percent);
}

void TWaitForm::ShowDetail(const QString &Text)
{
    if (!Text.isEmpty()) {
        m_panel2Aligned = true;
        Panel2->show();
        Label1->setText(QLatin1Char(' ') + Text);
        Label1->adjustSize();
        setClientSize(width(), Panel1->height() + Panel2->height());
        if (width() < Label1->width() + kTextMargin)
            setClientSize(Label1->width() + kTextMargin, height());
        centreOnScreen(this);
    } else {
        Panel2->hide();
        m_panel2Aligned = false;
        setClientSize(width(), Panel2->height());
    }
    repaint();
}
