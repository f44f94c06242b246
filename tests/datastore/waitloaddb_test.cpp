#include "datastore/waitloaddb.h"

#include <QFontMetrics>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <gtest/gtest.h>

namespace {

QProgressBar *gauge(TWaitForm &form)
{
    return form.findChild<QProgressBar *>(QStringLiteral("Gauge1"));
}

QPoint centredPosition(const QWidget &form)
{
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    return {screen.width() / 2 - form.width() / 2, screen.height() / 2 - form.height() / 2};
}

}  // namespace

TEST(WaitForm, ShowsItselfWithAnEmptyBarAndNoDetailLine)
{
    TWaitForm form;
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Loading Database..."));
    EXPECT_TRUE(form.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(gauge(form)->text(), QStringLiteral("0%"));
    EXPECT_EQ(form.size(), QSize(270, 31)) << "one panel high until a detail is shown";
    EXPECT_FALSE(form.findChild<QFrame *>(QStringLiteral("Panel2"))->isVisible());
}

TEST(WaitForm, ProgressMovesTheBarOnlyOnAStepOrAtTheEnd)
{
    // The calls run in order on one form; "want" is the bar after each call, so a call that
    // must not move the bar expects the value the previous row left.
    const struct {
        int step;
        int done;
        int total;
        int want;
        const char *why;
    } rows[] = {
        {5, 5, 4, 100, "done past total is complete"},
        {5, 0, 10, 0, "0 is a multiple of every step"},
        {5, 3, 100, 0, "3% is not a multiple of 5: unchanged"},
        {5, 10, 100, 10, "10% is"},
        {5, 1, 3, 10, "33% is not shown with step 5"},
        {1, 1, 3, 33, "with step 1 every whole percent shows"},
        {1, 29, 100, 29, "29/100 is 29%, not 28% from a float that falls just short"},
        {5, 7, 0, 100, "a zero total with work done counts as complete"},
        {5, -3, 10, 0, "nothing done yet"},
        {5, 2'000'000'000, 2'000'000'000, 100, "large counts do not overflow"},
        {5, 1'000'000'000, 2'000'000'000, 50, "nor halfway"},
        {0, 1, 3, 33, "a step below 1 counts as 1, not a division by zero"},
    };
    TWaitForm form;
    for (const auto &row : rows) {
        SCOPED_TRACE(row.why);
        form.SetStep(row.step);
        form.SetProgress(row.done, row.total);
        EXPECT_EQ(gauge(form)->value(), row.want);
    }
    EXPECT_EQ(gauge(form)->text(), QStringLiteral("33%"));
}

TEST(WaitForm, DetailLineGrowsTheFormAndHidingItShrinksItBack)
{
    TWaitForm form;
    auto *panel2 = form.findChild<QFrame *>(QStringLiteral("Panel2"));
    auto *label1 = form.findChild<QLabel *>(QStringLiteral("Label1"));

    form.ShowDetail(QStringLiteral("gmt.res"));
    EXPECT_TRUE(panel2->isVisible());
    EXPECT_EQ(label1->text(), QStringLiteral(" gmt.res"));
    EXPECT_EQ(form.size(), QSize(270, 60));
    EXPECT_EQ(panel2->geometry(), QRect(0, 29, 270, 31));
    EXPECT_EQ(form.pos(), centredPosition(form));

    const QString longText(60, QLatin1Char('W'));
    form.ShowDetail(longText);
    EXPECT_GE(form.width(), label1->fontMetrics().horizontalAdvance(QLatin1Char(' ') + longText) + 10)
        << "widened so the whole detail shows";
    EXPECT_EQ(form.height(), 60);
    EXPECT_EQ(panel2->width(), form.width());
    EXPECT_EQ(form.pos(), centredPosition(form));

    form.ShowDetail(QString());
    EXPECT_FALSE(panel2->isVisible());
    EXPECT_EQ(form.height(), 31);
}

TEST(WaitForm, MessageTakesTheTitleAndWidensTheFormToFit)
{
    TWaitForm form;
    form.SetMessage(QStringLiteral("Loading"));
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Loading"));
    EXPECT_EQ(form.width(), 270) << "a short message leaves the width";
    EXPECT_EQ(form.pos(), centredPosition(form));

    const QString longMessage =
        QStringLiteral("Loading Database Residential Building Prices, Region 14, Second Quarter");
    form.SetMessage(longMessage);
    EXPECT_EQ(form.windowTitle(), longMessage);
    EXPECT_GT(form.width(), 270);
    EXPECT_GE(form.width(), form.fontMetrics().horizontalAdvance(longMessage) + 10);
    EXPECT_EQ(form.pos(), centredPosition(form));
}
