// The moving bar of the wait panels: a worker thread that keeps the bar's timing and draws each
// frame into an image of its own, and an overlay on the panel that paints the newest frame.
//
// Thread rule: widgets are touched on the UI thread only. The worker never sees the panel; it
// hands finished frames across through a queued signal, and a frame that arrives after the
// panel is gone is dropped by Qt with the panel's pending events. Frames are coalesced: while
// the UI thread is busy, only the newest undelivered frame is kept.
#pragma once

#include <QColor>
#include <QPointer>
#include <QRect>
#include <QThread>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

class QWidget;

namespace datastore {

// Where the bar stands: its left and right edges in pixels from the rectangle's left side,
// and which of the four sweeps it is in (0 grows right, 1 left edge follows, 2 left edge
// returns, 3 right edge returns).
struct BarSweep {
    int left = 0;
    int right = 0;
    int phase = 0;

    // One frame's move over a rectangle `width` pixels wide. Keeps 0 <= left <= right <= width
    // for any step >= 0; a step of 0 leaves the bar where it is.
    void advance(int width, int step);
};

// Pixels the bar moves per frame over a rectangle `width` wide: one sweep in about 50 frames.
inline int barStep(int width) { return width / 50; }

class FrameMailbox;

}  // namespace datastore

// The bar thread. Made stopped; start() runs the bar until requestStop(). The object is not
// freed by the thread: its owner deletes it on the UI thread, and the destructor stops the
// loop and waits for it, so no thread outlives it.
class TAnimationThread : public QThread {
    Q_OBJECT
public:
    // Panel: the widget the bar shows on (may be null: frames then go nowhere). Rect: the
    // bar's area in the panel's coordinates. DelayMs: time between frames.
    TAnimationThread(QWidget *Panel, const QRect &Rect, const QColor &BackColor,
                     const QColor &BarColor, int DelayMs);
    ~TAnimationThread() override;

    // Asks the loop to end; wakes it from its wait between frames. Does not wait. Any thread.
    void requestStop();

signals:
    // Emitted from the worker thread; connected queued to the panel's overlay.
    void frameReady();
    void sweepEnded();

protected:
    void run() override;

private:
    void Execute();
    bool waitForNextFrame();

    QPointer<QWidget> m_overlay;          // UI thread only
    const QRect m_rect;
    const QColor m_backColor;
    const QColor m_barColor;
    const int m_delayMs;
    std::shared_ptr<datastore::FrameMailbox> m_mailbox;

    std::mutex m_stopMutex;
    std::condition_variable m_stopWake;
    bool m_stopRequested = false;         // guarded by m_stopMutex
};
