#include "datastore/AnimationThread.h"

#include <QImage>
#include <QPainter>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <utility>

namespace datastore {

void BarSweep::advance(int width, int step)
{
    switch (phase) {
    case 0:
        right += step;
        if (right > width) {
            right = width;
            phase = 1;
        }
        break;
    case 1:
        left += step;
        if (left >= right) {
            left = right;
            phase = 2;
        }
        break;
    case 2:
        left -= step;
        if (left <= 0) {
            left = 0;
            phase = 3;
        }
        break;
    default:
        right -= step;
        if (right <= 0) {
            right = 0;
            phase = 0;
        }
        break;
    }
}

// The newest frame the worker has drawn and the UI thread has not yet taken. Only one post is
// outstanding at a time, so a UI thread busy with a long step finds one frame waiting, not a
// queue of them.
class FrameMailbox {
public:
    // Returns true when the caller must post a notice (none is outstanding).
    bool put(const QImage &frame)
    {
        std::lock_guard lock(m_mutex);
        m_latest = frame;
        const bool mustPost = !m_posted;
        m_posted = true;
        return mustPost;
    }

    QImage take()
    {
        std::lock_guard lock(m_mutex);
        m_posted = false;
        return std::exchange(m_latest, QImage());
    }

private:
    std::mutex m_mutex;
    QImage m_latest;
    bool m_posted = false;
};

namespace {

// Child of the panel over the bar's rectangle. Until the first frame, and after the bar has
// ended, it paints nothing, so the panel's own face shows through.
class FrameOverlay : public QWidget {
public:
    explicit FrameOverlay(QWidget *panel) : QWidget(panel)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    void setFrame(const QImage &frame)
    {
        if (frame.isNull())
            return;
        m_frame = frame;
        update();
    }

    void clearFrame()
    {
        m_frame = QImage();
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (m_frame.isNull())
            return;
        QPainter painter(this);
        painter.drawImage(0, 0, m_frame);
    }

private:
    QImage m_frame;
};

}  // namespace
}  // namespace datastore

TAnimationThread::TAnimationThread(QWidget *Panel, const QRect &Rect, const QColor &BackColor,
                                   const QColor &BarColor, int DelayMs)
    : m_rect(Rect),
      m_backColor(BackColor),
      m_barColor(BarColor),
      m_delayMs(DelayMs),
      m_mailbox(std::make_shared<datastore::FrameMailbox>())
{
    if (!Panel)
        return;
    auto *overlay = new datastore::FrameOverlay(Panel);
    overlay->setGeometry(Rect);
    overlay->show();
    m_overlay = overlay;

    // The overlay is the context of both connections: once it is gone, Qt drops the
    // connections and any frame still queued for it.
    auto mailbox = m_mailbox;
    connect(this, &TAnimationThread::frameReady, overlay,
            [overlay, mailbox] { overlay->setFrame(mailbox->take()); }, Qt::QueuedConnection);
    connect(this, &TAnimationThread::sweepEnded, overlay, [overlay] { overlay->clearFrame(); },
            Qt::QueuedConnection);
}

TAnimationThread::~TAnimationThread()
{
    requestStop();
    wait();
    delete m_overlay;   // the panel repaints its own face where the bar was
}

void TAnimationThread::requestStop()
{
    {
        std::lock_guard lock(m_stopMutex);
        m_stopRequested = true;
    }
    m_stopWake.notify_all();
}

void TAnimationThread::run()
{
    Execute();
}

// Waits one frame's time. Returns false, at once, when a stop has been asked for, so closing a
// wait form never waits out the rest of a frame.
bool TAnimationThread::waitForNextFrame()
{
    std::unique_lock lock(m_stopMutex);
    return !m_stopWake.wait_for(lock, std::chrono::milliseconds(std::max(m_delayMs, 0)),
                                [this] { return m_stopRequested; });
}

void TAnimationThread::Execute()
{
    const int width = m_rect.width();
    const int height = m_rect.height();
    const int step = datastore::barStep(width);

    QImage bitmap;
    if (width > 0 && height > 0)
        bitmap = QImage(width, height, QImage::Format_RGB32);
    datastore::BarSweep bar;

    for (;;) {
        {
            std::lock_guard lock(m_stopMutex);
            if (m_stopRequested)
                break;
        }
        bar.advance(width, step);
        if (!bitmap.isNull()) {
            bitmap.fill(m_backColor);
            {
                QPainter painter(&bitmap);
                painter.fillRect(QRect(bar.left, 0, bar.right - bar.left, height), m_barColor);
            }
            if (m_mailbox->put(bitmap))
                emit frameReady();
        }
        if (!waitForNextFrame())
            break;
    }
    emit sweepEnded();
}
