// Helpers for the wait-form tests: run the event loop until something shows, and find where
// the bar is in a grabbed picture of a panel.
#pragma once

#include <QColor>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QThread>
#include <QWidget>

namespace waitformstest {

// Processes events until `done()` holds or `timeoutMs` passes; returns `done()`.
template <class Predicate>
bool processEventsUntil(Predicate done, int timeoutMs = 5000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents();
        QThread::msleep(2);
    }
    return true;
}

// Columns of the picture holding a pure blue pixel: first and one past the last, or {-1, -1}.
struct Span {
    int from = -1;
    int to = -1;
    bool empty() const { return from < 0; }
    bool operator==(const Span &) const = default;
};

inline Span blueColumns(QWidget *panel)
{
    const QImage image = panel->grab().toImage().convertToFormat(QImage::Format_RGB32);
    Span span;
    for (int x = 0; x < image.width(); ++x) {
        for (int y = 0; y < image.height(); ++y) {
            if (image.pixel(x, y) == QColor(Qt::blue).rgb()) {
                if (span.from < 0)
                    span.from = x;
                span.to = x + 1;
                break;
            }
        }
    }
    return span;
}

}  // namespace waitformstest
