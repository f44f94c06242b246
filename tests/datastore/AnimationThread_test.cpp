#include "datastore/AnimationThread.h"

#include "WaitFormsTestSupport.h"

#include <QElapsedTimer>
#include <QFrame>
#include <QPointer>
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <set>
#include <tuple>

using datastore::BarSweep;
using waitformstest::blueColumns;
using waitformstest::processEventsUntil;

namespace {

struct Frame {
    int left, right, phase;
};

void expectSweep(int width, int step, std::initializer_list<Frame> frames)
{
    BarSweep bar;
    int n = 0;
    for (const Frame &want : frames) {
        bar.advance(width, step);
        SCOPED_TRACE(testing::Message() << "frame " << ++n);
        EXPECT_EQ(bar.left, want.left);
        EXPECT_EQ(bar.right, want.right);
        EXPECT_EQ(bar.phase, want.phase);
    }
}

}  // namespace

TEST(BarSweep, RunsThroughTheFourPhasesAndClampsAtTheEdges)
{
    // 12 wide, 5 a step: no edge lands on a multiple of the step, so every phase ends by
    // clamping (to the width, to the right edge, to 0) and turning to the next.
    expectSweep(12, 5, {
        {0, 5, 0}, {0, 10, 0}, {0, 12, 1},    // grows right; 15 would pass 12
        {5, 12, 1}, {10, 12, 1}, {12, 12, 2}, // left edge follows up to the right one
        {7, 12, 2}, {2, 12, 2}, {0, 12, 3},   // left edge returns
        {0, 7, 3}, {0, 2, 3}, {0, 0, 0},      // right edge returns: back at the start
        {0, 5, 0},
    });
}

TEST(BarSweep, AnEdgeLandingOnTheLimitTurnsOnlyWhenItWouldPassIt)
{
    // Growing stops at the width only when the next step would pass it: landing exactly on
    // 10 keeps phase 0 for one more frame. The other three turn on reaching their limit.
    expectSweep(10, 5, {
        {0, 5, 0}, {0, 10, 0}, {0, 10, 1},
        {5, 10, 1}, {10, 10, 2},
        {5, 10, 2}, {0, 10, 3},
        {0, 5, 3}, {0, 0, 0},
    });
}

TEST(BarSweep, ANarrowPanelGivesNoStepAndNoBar)
{
    EXPECT_EQ(datastore::barStep(49), 0);
    EXPECT_EQ(datastore::barStep(50), 1);
    EXPECT_EQ(datastore::barStep(268), 5);   // the wait panel's inside
    BarSweep bar;
    for (int i = 0; i < 100; ++i)
        bar.advance(49, datastore::barStep(49));
    EXPECT_EQ(std::tie(bar.left, bar.right, bar.phase), std::make_tuple(0, 0, 0));
}

TEST(BarSweep, StaysInsideAndCyclesForAnyWidth)
{
    for (int width : {50, 51, 99, 268, 1000, 1024}) {
        SCOPED_TRACE(width);
        const int step = datastore::barStep(width);
        BarSweep bar;
        std::set<int> phasesSeen;
        int frames = 0;
        do {
            bar.advance(width, step);
            ASSERT_LE(0, bar.left);
            ASSERT_LE(bar.left, bar.right);
            ASSERT_LE(bar.right, width);
            phasesSeen.insert(bar.phase);
            ++frames;
        } while ((bar.left || bar.right || bar.phase) && frames < 1000);
        EXPECT_EQ(phasesSeen.size(), 4u);
        // Each phase crosses the width once, plus the frame that clamps and turns.
        EXPECT_NEAR(frames, 4.0 * width / step, 5.0);
    }
}

namespace {

// A panel the size of the wait form's, with the bar inside its one-pixel bevel.
std::unique_ptr<QFrame> makePanel(int width, int height)
{
    auto panel = std::make_unique<QFrame>();
    panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    panel->setAutoFillBackground(true);
    panel->resize(width, height);
    return panel;
}

}  // namespace

TEST(AnimationThread, PaintsAMovingBarOnThePanelAndClearsItWhenDestroyed)
{
    auto panel = makePanel(270, 27);
    const QRect inside(1, 1, 268, 25);
    auto thread = std::make_unique<TAnimationThread>(panel.get(), inside,
                                                     panel->palette().color(QPalette::Window),
                                                     QColor(Qt::blue), 5);
    std::atomic_bool finished = false;
    QObject::connect(thread.get(), &QThread::finished, thread.get(),
                     [&finished] { finished = true; }, Qt::DirectConnection);
    EXPECT_TRUE(blueColumns(panel.get()).empty()) << "nothing drawn before the start";

    thread->start();
    ASSERT_TRUE(processEventsUntil([&] { return !blueColumns(panel.get()).empty(); }));
    const auto first = blueColumns(panel.get());
    EXPECT_EQ(first.from, 1) << "the bar grows from the left edge inside the bevel";
    EXPECT_LE(first.to, 269) << "and never covers the bevel";
    ASSERT_TRUE(processEventsUntil([&] { return !(blueColumns(panel.get()) == first); }))
        << "the bar moves";

    thread.reset();
    EXPECT_TRUE(finished);
    QCoreApplication::processEvents();
    EXPECT_TRUE(blueColumns(panel.get()).empty()) << "the panel shows its own face again";
}

TEST(AnimationThread, ANarrowPanelDrawsNoBarAndStillStops)
{
    auto panel = makePanel(40, 20);
    auto thread = std::make_unique<TAnimationThread>(panel.get(), QRect(1, 1, 38, 18),
                                                     QColor(Qt::white), QColor(Qt::blue), 2);
    std::atomic_int frames = 0;
    QObject::connect(thread.get(), &TAnimationThread::frameReady, thread.get(),
                     [&frames] { ++frames; }, Qt::DirectConnection);
    thread->start();
    ASSERT_TRUE(processEventsUntil([&] { return frames >= 5; }));
    EXPECT_TRUE(blueColumns(panel.get()).empty());
    thread.reset();   // returns: the loop ends though the bar never moved
}

TEST(AnimationThread, OutlivingItsPanelDeliversNoFrameToIt)
{
    auto panel = makePanel(270, 27);
    auto thread = std::make_unique<TAnimationThread>(panel.get(), QRect(1, 1, 268, 25),
                                                     QColor(Qt::white), QColor(Qt::blue), 1);
    std::atomic_int frames = 0;
    QObject::connect(thread.get(), &TAnimationThread::frameReady, thread.get(),
                     [&frames] { ++frames; }, Qt::DirectConnection);
    thread->start();
    ASSERT_TRUE(processEventsUntil([&] { return frames >= 3; }));
    // Frames may be queued for the overlay right now; deleting the panel must drop them.
    panel.reset();
    processEventsUntil([] { return false; }, 50);   // the thread draws on meanwhile
    EXPECT_TRUE(thread->isRunning());
    thread.reset();
    QCoreApplication::processEvents();
}

TEST(AnimationThread, StoppingDoesNotWaitOutTheFrameDelay)
{
    auto panel = makePanel(270, 27);
    auto thread = std::make_unique<TAnimationThread>(panel.get(), QRect(1, 1, 268, 25),
                                                     QColor(Qt::white), QColor(Qt::blue),
                                                     60'000);
    thread->start();
    ASSERT_TRUE(processEventsUntil([&] { return !blueColumns(panel.get()).empty(); }));
    // The thread now sleeps a minute before its next frame; a stop must wake it.
    QElapsedTimer timer;
    timer.start();
    thread.reset();
    EXPECT_LT(timer.elapsed(), 20'000);
}
