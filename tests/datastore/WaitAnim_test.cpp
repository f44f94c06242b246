#include "datastore/WaitAnim.h"

#include "datastore/AnimationThread.h"
#include "WaitFormsTestSupport.h"

#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <gtest/gtest.h>

#include <atomic>

using waitformstest::blueColumns;
using waitformstest::processEventsUntil;

namespace {

constexpr int kTestDelayMs = 5;

QWidget *panelOf(TForm_WaitAnim *form)
{
    return form->findChild<QFrame *>(QStringLiteral("Panel1"));
}

// Watches a form's bar thread from the outside: whether it ran to its end before going away.
struct ThreadWatch {
    explicit ThreadWatch(TAnimationThread *thread) : object(thread)
    {
        QObject::connect(thread, &QThread::finished, thread, [this] { finished = true; },
                         Qt::DirectConnection);
    }
    QPointer<TAnimationThread> object;
    std::atomic_bool finished = false;
};

// Shows the bar moving on the form, then closes the form and checks the thread is gone.
void expectBarRunsAndStopsWithTheForm(TForm_WaitAnim *form)
{
    QWidget *panel = panelOf(form);
    ASSERT_TRUE(panel);
    ASSERT_TRUE(processEventsUntil([&] { return form->BarThread != nullptr; }))
        << "the bar starts once the form is shown";
    ThreadWatch watch(form->BarThread.get());
    ASSERT_TRUE(processEventsUntil([&] { return !blueColumns(panel).empty(); }));
    const auto first = blueColumns(panel);
    ASSERT_TRUE(processEventsUntil([&] { return !(blueColumns(panel) == first); }));

    CloseWaitAnimation(form);
    EXPECT_TRUE(watch.finished);
    EXPECT_TRUE(watch.object.isNull());
    QCoreApplication::processEvents();   // a frame queued for the dead form must be dropped
}

}  // namespace

TEST(WaitAnim, PanelShowsItsTextAndARunningBarUntilClosed)
{
    TForm_WaitAnim *form = ShowWaitPanel(QStringLiteral("Totalling"),
                                         QStringLiteral("Building estimate totals"), kTestDelayMs);
    ASSERT_TRUE(form);
    EXPECT_TRUE(form->PanelMode);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Totalling"));
    EXPECT_EQ(form->size(), QSize(334, 212));
    EXPECT_TRUE(form->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(panelOf(form)->geometry(), QRect(29, 24, 270, 27));

    // The form keeps its own line; the caller's message is not shown.
    QStringList shown;
    for (QLabel *label : form->findChildren<QLabel *>())
        if (label->isVisible())
            shown << label->text();
    EXPECT_EQ(shown, QStringList{QStringLiteral("Processing please wait ...")});

    expectBarRunsAndStopsWithTheForm(form);
}

TEST(WaitAnim, AnimationShowsTheBarNearTheTopWithoutTheMessage)
{
    TForm_WaitAnim *form = ShowWaitAnimation(QStringLiteral("Storing templates"), 5, kTestDelayMs);
    ASSERT_TRUE(form);
    EXPECT_FALSE(form->PanelMode);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Storing templates"));
    EXPECT_EQ(form->y(), 40);
    EXPECT_FALSE(form->findChild<QLabel *>(QStringLiteral("Label2"))->isVisible());
    expectBarRunsAndStopsWithTheForm(form);
}

TEST(WaitAnim, ClosingAtOnceAfterShowingLeavesNoThread)
{
    // Closed before the event loop ran the start: no thread may appear afterwards.
    TForm_WaitAnim *form = ShowWaitAnimation(QStringLiteral("Please wait"), 5);
    ASSERT_TRUE(form);
    QPointer<TForm_WaitAnim> watch(form);
    CloseWaitAnimation(form);
    EXPECT_TRUE(watch.isNull());
    QCoreApplication::processEvents();

    // The real frame delay: closing must not wait it out.
    form = ShowWaitPanel(QStringLiteral("Please wait"), QString());
    ASSERT_TRUE(form);
    ASSERT_TRUE(processEventsUntil([&] { return !blueColumns(panelOf(form)).empty(); }));
    CloseWaitAnimation(form);

    CloseWaitAnimation(nullptr);
}

TEST(WaitAnim, ShowingTheFormAgainKeepsOneThread)
{
    TForm_WaitAnim *form = ShowWaitPanel(QStringLiteral("Please wait"), QString(), kTestDelayMs);
    ASSERT_TRUE(form);
    ASSERT_TRUE(processEventsUntil([&] { return form->BarThread != nullptr; }));
    TAnimationThread *first = form->BarThread.get();
    form->hide();
    form->show();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(form->BarThread.get(), first);
    CloseWaitAnimation(form);
}
